// The printer database engine, its schema, the string pools and the opening
// of the database.
#include "printing/printer_database.h"

#include <algorithm>
#include <cstring>

#include "platform/little_endian.h"
#include "printing/device_selection.h"
#include "printing/driver_state.h"
#include "printing/driver_system.h"
#include "printing/page_layout.h"

namespace {

// Kept apart from db_file_name because opening the database overwrites that array;
// reset_printer_database copies this text back.
constexpr char DEFAULT_DB_NAME[] = "\\KARVO\\KARVO.PDB";
// The file row of the schema points at this array, so writing a new path here changes what
// load_db_object opens without touching the row.
char db_file_name[DB_NAME_SIZE] = "\\KARVO\\KARVO.PDB";

// Element buffers of the rows that keep their elements.
uint8_t buffer_102[6 * 12], buffer_103[1 * 30], buffer_104[1 * 72], buffer_105[6 * 12];
uint8_t buffer_106[1 * 30], buffer_107[12 * 12], buffer_108[1 * 22], buffer_109[1 * 72];
uint8_t buffer_110[1 * 182], buffer_111[1 * 12], buffer_112[1 * 22], buffer_113[1 * 26];
uint8_t buffer_119[1 * 16], buffer_121[1 * 66], buffer_126[1 * 12], buffer_127[6 * 12];
uint8_t buffer_134[1 * 92];

// A row left without a buffer still loads its header and position, but it keeps no elements and
// cannot be stepped through.
constexpr DbObjectDescriptor row(uint16_t kind, uint16_t tag, uint16_t parent, uint8_t* buffer = nullptr,
                                 uint16_t capacity = 0, uint16_t size = 0, uint16_t open_mode = 0) {
  DbObjectDescriptor d;
  d.kind = kind;
  d.tag = tag;
  d.open_mode = open_mode;
  d.file_id = DB_FILE;
  d.parent_id = parent;
  d.buffer = buffer;
  d.capacity = capacity;
  d.element_size = size;
  return d;
}

constexpr uint16_t L = DB_KIND_LIST, R = DB_KIND_RECORD, D = DB_KIND_DIRECTORY;

DbObjectDescriptor file_row() {
  DbObjectDescriptor d = row(DB_KIND_FILE, 0, 0, nullptr, 0, 0, 2);
  d.file_name = db_file_name;
  return d;
}

// Position is identity: the row at index n has id 100 + n, and the third column names a parent by
// that id. Inserting or removing a row shifts the later ids and breaks these parent links. The end
// row, index 39, stops the searches that walk the table.
const DbObjectDescriptor schema_start[] = {
    row(DB_KIND_NONE, 0, 0),  // 100
    file_row(),               // 101
    row(D, 200, 101, buffer_102, 6, 12),
    row(L, 201, 102, buffer_103, 1, 30),
    row(L, 202, 103, buffer_104, 1, 72),
    row(D, 203, 104, buffer_105, 6, 12),
    row(L, 210, 105, buffer_106, 1, 30),
    row(D, 211, 106, buffer_107, 12, 12),
    row(R, 220, 102, buffer_108, 1, 22),
    row(L, 230, 102, buffer_109, 1, 72),
    row(R, 204, 105, buffer_110, 1, 182),
    row(R, 212, 107, buffer_111, 1, 12),
    row(R, 213, 107, buffer_112, 1, 22),
    row(R, 214, 107, buffer_113, 1, 26),
    row(R, 215, 107),  // 114: buffers of 114-117 are set by the font feature installers
    row(R, 216, 107),
    row(R, 217, 107),
    row(R, 218, 107),
    row(R, 219, 107),  // 118: not read
    row(R, 240, 107, buffer_119, 1, 16),
    row(R, 241, 105, nullptr, 0, 0, 2),  // 120: not read
    row(R, 231, 109, buffer_121, 1, 66),
    row(L, 250, 105),  // 122-125: not read
    row(D, 251, 122),
    row(R, 252, 123),
    row(R, 253, 123),
    row(L, 260, 102, buffer_126, 1, 12),
    row(D, 261, 126, buffer_127, 6, 12),
    row(L, 270, 127),  // 128-131: not read
    row(R, 271, 128),
    row(L, 272, 127),
    row(R, 273, 130),
    row(R, 242, 107),  // 132-133: set by the scalable font installer
    row(R, 243, 107),
    row(L, 280, 127, buffer_134, 1, 92),
    row(L, 290, 127),  // 135-138: set by the symbol set installer
    row(D, 291, 135),
    row(R, 292, 136),
    row(R, 293, 136),
    row(DB_KIND_END, 0, 0),
};
constexpr size_t SCHEMA_ROWS = sizeof schema_start / sizeof schema_start[0];

// String pool storage: pool 0 128 bytes and 4 entries, pool 1 256 and 34,
// pool 2 128 and 12.
uint8_t pool_buffer_0[128], pool_buffer_1[256], pool_buffer_2[128];
// Entry 0 of an index is reserved for the fallback text, so 4 entries have room for three strings.
PoolEntry pool_index_0[4], pool_index_1[34], pool_index_2[12];

const char EMPTY_TEXT[] = "";

// Successes are recorded too, so db_error describes the latest call and not the latest failure.
// Returning the code lets callers record and return in one statement.
int16_t note(uint16_t id, int16_t code) {
  db_error.code = code;
  db_error.object = id;
  return code;
}

bool is_element_kind(uint16_t kind) {
  return kind == DB_KIND_LIST || kind == DB_KIND_RECORD || kind == DB_KIND_DIRECTORY;
}
// Elements of these two kinds refer to child objects. Their slots start with a prefix built in
// memory, holding the element index and the child's offset.
bool has_prefix(uint16_t kind) { return kind == DB_KIND_LIST || kind == DB_KIND_DIRECTORY; }

void clear_buffer(DbObjectDescriptor& d) {
  if (d.buffer) std::memset(d.buffer, 0, static_cast<size_t>(d.capacity) * d.element_size);
}
uint8_t* slot(DbObjectDescriptor& d, uint16_t n) { return d.buffer + static_cast<size_t>(n) * d.element_size; }

// The end of the element table, computed in 16 bits as the format says.
uint16_t table_end(const DbObjectDescriptor& d) {
  // The sum wraps at 65,536: 3,000 elements of 30 bytes make 90,000, which becomes 24,464 plus the
  // header size. Child objects and record strings are located from this value.
  return static_cast<uint16_t>(DB_HEADER_SIZE + uint32_t{d.header.element_count} * d.header.element_size);
}

// State -1 counts as not loaded, so a later access tries the load again. The buffer is cleared so
// that a half-filled one is not taken for data.
int16_t fail(uint16_t id, DbObjectDescriptor& d, int16_t code) {
  d.state = -1;
  clear_buffer(d);
  return note(id, code);
}

// The stored length of a buffered list or directory element's child.
uint32_t child_length(DbObjectDescriptor& d, uint16_t n) { return read_le32(slot(d, n) + DB_PREFIX_SIZE); }
// This offset is not stored in the file; read_element writes it into the prefix. It counts from
// the start of the object that owns the list or directory.
uint32_t child_offset(DbObjectDescriptor& d, uint16_t n) { return read_le32(slot(d, n) + 2); }

// Reads element `index` into buffer slot `n`; a list or directory slot gets
// its prefix with the child offset given.
int16_t read_element(DbObjectDescriptor& d, uint16_t n, uint16_t index, uint32_t child_at) {
  uint8_t* s = slot(d, n);
  // The stride is the element size from the file's header, not the slot size, so the address stays
  // right when the two differ.
  const uint32_t at = d.position + DB_HEADER_SIZE + static_cast<uint32_t>(index) * d.header.element_size;
  if (has_prefix(d.header.kind)) {
    write_le16(s, index);
    write_le32(s + 2, child_at);
    // The test keeps the unsigned subtraction from wrapping when a slot is no larger than the
    // prefix. File elements longer than the room are cut, and shorter ones leave the rest of the
    // slot as the caller cleared it.
    const uint16_t room = d.element_size > DB_PREFIX_SIZE ? d.element_size - DB_PREFIX_SIZE : 0;
    const uint16_t count = std::min(d.header.element_size, room);
    return count ? read_db_at(d.file_id, at, s + DB_PREFIX_SIZE, count) : DB_OK;
  }
  const uint16_t count = std::min(d.element_size, d.header.element_size);
  return count ? read_db_at(d.file_id, at, s, count) : DB_OK;
}

// For a record the offset is that of the current element itself; for a list or directory it is
// that of the current element's child. If that element is outside the buffered window, the former
// offset stays.
void recompute_offset(DbObjectDescriptor& d) {
  if (d.header.kind == DB_KIND_RECORD) {
    d.offset = DB_HEADER_SIZE + static_cast<uint32_t>(d.current) * d.header.element_size;
  } else if (d.current >= d.first && d.current - d.first < d.capacity && d.current < d.header.element_count) {
    d.offset = child_offset(d, static_cast<uint16_t>(d.current - d.first));
  }
  // The optional outputs tell the buffer's owner which slot is current and how many slots hold
  // elements, capped by the capacity.
  if (d.current_slot_out) *d.current_slot_out = static_cast<uint16_t>(d.current - d.first);
  if (d.valid_slots_out) *d.valid_slots_out = std::min<uint16_t>(d.capacity, d.header.element_count);
}

// Closes every object of the id's group whose parent is the id.
void close_children(uint16_t id) {
  DbObjectDescriptor* group = db_groups[(id / 100) % DB_GROUPS];
  if (!group) return;
  // close_db_object calls back into this function, so whole subtrees close. The index test keeps a
  // row that names itself as parent from recursing forever.
  for (uint16_t i = 0; group[i].kind != DB_KIND_END; ++i)
    if (group[i].parent_id == id && i != id % 100) close_db_object(static_cast<uint16_t>((id / 100) * 100 + i));
}

}  // namespace

// The hundreds of an id choose the group. Group 1 stays null until open_printer_database sets it,
// and until then ids 100-199 resolve to nothing.
DbObjectDescriptor* db_groups[DB_GROUPS] = {};
// The working copy takes state, headers and installed buffers, while schema_start stays unchanged
// for reset_printer_database to copy again.
DbObjectDescriptor printer_db_schema[SCHEMA_ROWS];
namespace {
// The schema's run-time copy starts as the static rows.
const bool schema_copied = (std::copy(std::begin(schema_start), std::end(schema_start), printer_db_schema), true);
}  // namespace
DbError db_error;
StringPool string_pools[STRING_POOLS];
PrinterDatabase printer_db;

// Fields are assembled from little-endian bytes at fixed offsets, so the result does not depend on
// the struct's padding or the host's byte order.
DbObjectHeader unpack_db_header(const uint8_t* bytes) {
  DbObjectHeader h;
  h.kind = read_le16(bytes);
  h.tag = read_le16(bytes + 2);
  h.length = read_le32(bytes + 4);
  h.element_size = read_le16(bytes + 8);
  h.element_count = read_le16(bytes + 10);
  return h;
}

DbObjectDescriptor* db_object(uint16_t id) {
  // The modulo keeps this index in range even for an oversized id, which the next line then
  // rejects.
  DbObjectDescriptor* group = db_groups[(id / 100) % DB_GROUPS];
  if (id >= 100 * DB_GROUPS || !group) return nullptr;
  // The walk refuses the end row and whatever lies behind it: id 139 meets the end row at index 39
  // and gives null.
  for (uint16_t i = 0; i <= id % 100; ++i)
    if (group[i].kind == DB_KIND_END) return nullptr;
  return &group[id % 100];
}

// The pointer leads into the row's own buffer, so moving to another element or closing the object
// changes the bytes behind it. Nothing is loaded here; an unloaded or empty object gives null.
const uint8_t* db_current_element(uint16_t id) {
  DbObjectDescriptor* d = db_object(id);
  if (!d || !d->buffer || d->state <= 0 || d->current < d->first || d->current - d->first >= d->capacity ||
      d->current >= d->header.element_count)
    return nullptr;
  uint8_t* s = slot(*d, static_cast<uint16_t>(d->current - d->first));
  return has_prefix(d->kind) ? s + DB_PREFIX_SIZE : s;
}

int16_t read_db_at(uint16_t file_id, uint32_t position, uint8_t* buffer, uint16_t size) {
  DbObjectDescriptor* f = db_object(file_id);
  if (!f || f->kind != DB_KIND_FILE) return note(file_id, DB_ERR_NOT_FILE);
  if (f->state <= 0 || f->handle < 0) return note(file_id, DB_ERR_NOT_OPEN);
  // Objects share one file handle, so each read seeks first and does not rely on where the last
  // one stopped.
  if (driver_seek_file(f->handle, static_cast<int32_t>(position), 0) < 0) return note(file_id, DB_ERR_READ);
  const int32_t got = driver_read_file(f->handle, buffer, size);
  if (got < 0) return note(file_id, DB_ERR_READ);
  if (got < size) return note(file_id, DB_ERR_SHORT_READ);
  return note(file_id, DB_OK);
}

// Loading works from the top down: an unloaded parent is loaded first, up to the file. The object
// is then located through the parent's current element or, under a directory, by its tag.
int16_t load_db_object(uint16_t id) {
  DbObjectDescriptor* dp = db_object(id);
  if (!dp) return note(id, DB_ERR_NO_OBJECT);
  DbObjectDescriptor& d = *dp;
  if (d.state > 0) return note(id, DB_LOADED);
  if (d.kind < 1 || d.kind > 6) return note(id, DB_ERR_BAD_KIND);

  if (d.kind == DB_KIND_FILE) {
    const int16_t handle = driver_open_file(d.file_name, DRV_FILE_READ, 0);
    if (handle < 0) {
      d.state = -1;
      return note(id, DB_ERR_OPEN);
    }
    uint8_t bytes[DB_HEADER_SIZE] = {};
    const int32_t got = driver_read_file(handle, bytes, DB_HEADER_SIZE);
    const int32_t size = driver_seek_file(handle, 0, 2);
    const DbObjectHeader h = unpack_db_header(bytes);
    // The length in the file's header must equal the real file size, which catches truncated
    // files. The handle is closed before the error return so that it does not leak.
    if (got < DB_HEADER_SIZE || size < 0 || h.length != static_cast<uint32_t>(size)) {
      driver_close_file(handle);
      d.state = -1;
      return note(id, DB_ERR_BAD_FILE);
    }
    d.header = h;
    d.handle = handle;
    d.state = DB_KIND_FILE;
    return note(id, DB_OK);
  }

  clear_buffer(d);
  DbObjectDescriptor* parent = db_object(d.parent_id);
  if (!parent) return fail(id, d, DB_ERR_NO_OBJECT);
  if (parent->state <= 0) {
    const int16_t r = load_db_object(d.parent_id);
    // The parent's error code is passed on, but recorded under the id that was asked for.
    if (r < 0) return fail(id, d, r);
  }
  // An object directly under the file starts at position 0, so its header is the same bytes as the
  // file's header.
  uint32_t position = 0;
  bool absent = false;
  if (parent->kind == DB_KIND_FILE) {
    absent = parent->header.length == 13;
  } else if (parent->kind == DB_KIND_LIST) {
    // A list's child belongs to the list's current element, and its offset is known only while
    // that element is in the buffer.
    if (parent->current >= parent->header.element_count || !parent->buffer ||
        parent->current < parent->first || parent->current - parent->first >= parent->capacity)
      return fail(id, d, DB_ERR_NO_OBJECT);
    const uint16_t n = static_cast<uint16_t>(parent->current - parent->first);
    position = parent->position + child_offset(*parent, n);
    // A stored length of 0 marks an element that has no child object.
    absent = child_length(*parent, n) == 0;
  } else if (parent->kind == DB_KIND_DIRECTORY) {
    bool found = false;
    uint16_t n = 0;
    // The tag follows the element's four-byte child length. Only buffered entries are searched: a
    // directory with 6 slots does not find a tag in its seventh entry, so the capacity must cover
    // the entries needed.
    for (; parent->buffer && n < parent->header.element_count && n < parent->capacity; ++n)
      if (read_le16(slot(*parent, n) + DB_PREFIX_SIZE + 4) == d.tag) {
        found = true;
        break;
      }
    if (!found) return fail(id, d, DB_ERR_NO_OBJECT);
    // Finding a child also makes its entry the directory's current one. Siblings loaded earlier
    // stay loaded.
    parent->current = n;
    recompute_offset(*parent);
    position = parent->position + child_offset(*parent, n);
    absent = child_length(*parent, n) == 0;
  } else {
    return fail(id, d, DB_ERR_NO_OBJECT);
  }
  if (absent) return fail(id, d, DB_ERR_NO_OBJECT);

  uint8_t bytes[DB_HEADER_SIZE] = {};
  if (read_db_at(d.file_id, position, bytes, DB_HEADER_SIZE) != DB_OK) return fail(id, d, DB_ERR_OPEN);
  const DbObjectHeader h = unpack_db_header(bytes);
  // A schema tag of 0 accepts whatever tag the file has; the kind must match in either case.
  if (h.kind != d.kind || (d.tag != 0 && h.tag != d.tag)) return fail(id, d, DB_ERR_OPEN);
  d.header = h;
  d.position = position;
  // This has to be set before first_db_element is called, which would otherwise see an unloaded
  // object and call load_db_object again without end.
  d.state = static_cast<int16_t>(h.kind);
  d.offset = DB_HEADER_SIZE;
  d.first = d.current = 0;
  if (d.buffer) {
    const int16_t r = first_db_element(id);
    if (r < 0) return r;
  }
  return note(id, DB_OK);
}

int16_t first_db_element(uint16_t id) {
  DbObjectDescriptor* dp = db_object(id);
  if (!dp || !dp->buffer || !is_element_kind(dp->kind)) return note(id, DB_ERR_NO_OBJECT);
  DbObjectDescriptor& d = *dp;
  if (d.state <= 0) {
    const int16_t r = load_db_object(id);
    if (r < 0) return r;
  }
  // A list's children describe its current element and go stale when it moves. A directory's
  // children have their own entries and remain open.
  if (d.kind == DB_KIND_LIST) close_children(id);
  clear_buffer(d);
  d.first = d.current = 0;
  const int16_t result = d.header.element_count == 0 ? DB_END : DB_OK;
  const uint16_t held = std::min(d.capacity, d.header.element_count);
  // Child offsets are running sums of the stored lengths. With a table end of T and lengths 40, 0
  // and 25, the children lie at T, T + 40 and T + 40.
  uint32_t child_at = table_end(d);
  for (uint16_t n = 0; n < held; ++n) {
    const int16_t r = read_element(d, n, n, child_at);
    if (r != DB_OK) return fail(id, d, r);
    if (has_prefix(d.header.kind)) child_at += child_length(d, n);
  }
  recompute_offset(d);
  return note(id, result);
}

int16_t next_db_element(uint16_t id, uint16_t child_id) {
  DbObjectDescriptor* dp = db_object(id);
  if (!dp) return note(id, DB_ERR_NO_OBJECT);
  DbObjectDescriptor& d = *dp;
  if (d.state <= 0) {
    const int16_t r = load_db_object(id);
    if (r < 0) return r;
  }
  if (!d.buffer || (d.kind != DB_KIND_LIST && d.kind != DB_KIND_RECORD)) return note(id, DB_ERR_NO_OBJECT);
  // At the last element nothing moves, and since this comes before close_children, that element's
  // children stay loaded.
  if (d.current + 1 >= d.header.element_count) return note(id, DB_END);
  if (d.kind == DB_KIND_LIST) close_children(id);
  ++d.current;
  // The window slides by one slot. With capacity 3 and first 0, moving to element 3 shifts slots
  // 1-2 down to 0-1, makes first 1 and reads element 3 into slot 2.
  if (d.current >= d.first + d.capacity) {
    const uint16_t last = static_cast<uint16_t>(d.capacity - 1);
    // Taken before the shift, because the new child starts where the child of the element now in
    // the last slot ends. With capacity 1 that slot is overwritten entirely.
    const uint32_t child_at = has_prefix(d.kind) ? child_offset(d, last) + child_length(d, last) : 0;
    ++d.first;
    std::memmove(d.buffer, d.buffer + d.element_size, static_cast<size_t>(last) * d.element_size);
    std::memset(slot(d, last), 0, d.element_size);
    const int16_t r = read_element(d, last, static_cast<uint16_t>(d.first + last), child_at);
    if (r != DB_OK) return fail(id, d, r);
  }
  recompute_offset(d);
  // The step is already done at this point, so a failure to load the child does not undo it.
  if (child_id) return load_db_object(child_id);
  return note(id, DB_OK);
}

// The strings lie behind the record's element table. The buffer is zeroed first, so bytes that are
// not read stay 0.
int16_t read_db_record_strings(uint16_t id, uint8_t* buffer, uint16_t size) {
  if (buffer) std::memset(buffer, 0, size);
  DbObjectDescriptor* dp = db_object(id);
  if (!dp) return note(id, DB_ERR_NO_OBJECT);
  DbObjectDescriptor& d = *dp;
  if (d.state <= 0) {
    const int16_t r = load_db_object(id);
    if (r < 0) return r;
  }
  if (d.kind != DB_KIND_RECORD) return note(id, DB_ERR_NO_OBJECT);
  const uint16_t start = table_end(d);
  // The object's last byte is left out. Signed 64-bit arithmetic lets a length smaller than the
  // table become negative, which the clamp turns into 0. Length 100 with a table end of 40 gives
  // 59 bytes; for a size of 128 those are read and DB_SHORT is returned.
  const int64_t usable = static_cast<int64_t>(d.header.length) - start - 1;
  const uint16_t count = static_cast<uint16_t>(std::clamp<int64_t>(usable, 0, size));
  if (count) {
    const int16_t r = read_db_at(d.file_id, d.position + start, buffer, count);
    if (r != DB_OK) return note(id, r);
  }
  return note(id, usable < size ? DB_SHORT : DB_OK);
}

int16_t close_db_object(uint16_t id) {
  DbObjectDescriptor* dp = db_object(id);
  if (!dp) return note(id, DB_ERR_NO_OBJECT);
  DbObjectDescriptor& d = *dp;
  // Children are closed first, so closing the file row takes down the whole tree beneath it.
  close_children(id);
  if (d.kind == DB_KIND_FILE) {
    if (d.handle >= 0) driver_close_file(d.handle);
    d.handle = -1;
  } else {
    d.first = d.current = 0;
    d.header.element_count = 0;
    clear_buffer(d);
  }
  d.state = -1;
  return note(id, DB_OK);
}

void clear_db_error() { db_error.code = 0; }

// ---------------------------------------------------------------- string pools

void set_up_string_pools() {
  // The zero counts make find_pool_string build the index at the first lookup. The buffers'
  // contents are not touched.
  string_pools[0] = StringPool{POOL_PACKED, pool_buffer_0, sizeof pool_buffer_0, 0, pool_index_0, 4, 0};
  string_pools[1] = StringPool{POOL_PACKED, pool_buffer_1, sizeof pool_buffer_1, 0, pool_index_1, 34, 0};
  string_pools[2] = StringPool{POOL_PACKED, pool_buffer_2, sizeof pool_buffer_2, 0, pool_index_2, 12, 0};
}

// The index holds pointers into the buffer. After the buffer is refilled this must run again,
// since lookups build the index only while the entry count is 0.
void index_string_pool(uint16_t pool) {
  if (pool >= STRING_POOLS) return;
  StringPool& sp = string_pools[pool];
  if (sp.type == POOL_NONE || sp.type > POOL_EMPTY || !sp.buffer || !sp.size || !sp.index || !sp.capacity) return;
  uint8_t* b = sp.buffer;
  // The forced final 0 keeps the strlen calls below inside the buffer.
  b[sp.size - 1] = 0;
  for (uint16_t i = 0; i < sp.capacity; ++i) sp.index[i] = PoolEntry{0, EMPTY_TEXT, 1};
  // An id carries the pool number in its top three bits and an offset or key in the lower 13:
  // offset 5 in pool 2 is 16,389.
  const uint16_t base = static_cast<uint16_t>(pool * 8192);
  uint16_t n = 1;
  uint16_t used = 1;
  if (sp.type == POOL_PACKED) {
    // Packed strings begin at offset 1 behind a 0 byte. Text found at offset 0 is dropped up to
    // its terminator and the rest moves down: AB, 0, CD, 0 becomes 0, CD, 0.
    if (b[0] != 0) {
      const size_t nul = std::strlen(reinterpret_cast<char*>(b));  // the last byte is 0
      std::memmove(b, b + nul, sp.size - nul);
      std::memset(b + (sp.size - nul), 0, nul);
    }
    uint16_t offset = 1;
    // An empty string ends the list. In pool 1, the bytes 0, AB, 0, C, 0, 0 give ids 8193 and 8196
    // with lengths 3 and 2, and 6 bytes used.
    while (n < sp.capacity && offset < sp.size && b[offset] != 0) {
      const char* text = reinterpret_cast<const char*>(b + offset);
      const uint16_t length = static_cast<uint16_t>(std::strlen(text) + 1);
      sp.index[n++] = PoolEntry{static_cast<uint16_t>(base + offset), text, length};
      offset = static_cast<uint16_t>(offset + length);
    }
    used = std::min(offset, sp.size);
  } else if (sp.type == POOL_KEYED) {
    // A keyed pool starts with a string of one-byte keys, followed by one string per key in the
    // same order. In pool 1, key a (97) gives id 8289.
    const uint16_t keys = static_cast<uint16_t>(std::strlen(reinterpret_cast<char*>(b)));
    uint16_t offset = static_cast<uint16_t>(keys + 1);
    for (uint16_t k = 0; k < keys && n < sp.capacity && offset < sp.size; ++k) {
      const char* text = reinterpret_cast<const char*>(b + offset);
      const uint16_t length = static_cast<uint16_t>(std::strlen(text) + 1);
      const int8_t key = static_cast<int8_t>(b[k]);
      sp.index[n++] = PoolEntry{static_cast<uint16_t>(base + key), text, length};
      offset = static_cast<uint16_t>(offset + length);
    }
    used = std::min(offset, sp.size);
  } else {
    b[0] = 0;
  }
  sp.used = used;
  sp.entries = n;
}

void reset_string_pool(uint16_t pool) {
  if (pool >= STRING_POOLS) return;
  StringPool& sp = string_pools[pool];
  if (sp.buffer) std::memset(sp.buffer, 0, sp.size);
  index_string_pool(pool);
}

const char* find_pool_string(uint16_t string_id) {
  const uint16_t pool = (string_id >> 13) & 7;
  StringPool& sp = string_pools[pool];
  if (sp.type < POOL_PACKED || sp.type > POOL_EMPTY || !sp.index) return EMPTY_TEXT;
  if (sp.entries == 0) index_string_pool(pool);
  for (uint16_t i = 0; i < sp.entries; ++i)
    if (sp.index[i].id == string_id) return sp.index[i].text;
  // An unknown id yields entry 0's text, so callers do not have to test for null.
  return sp.entries ? sp.index[0].text : EMPTY_TEXT;
}

// ---------------------------------------------------------------- opening

void set_printer_database_path(const char* path) { printer_db.caller_path = path; }

// The title record's slot has no prefix; its text starts after two bytes. The fallback text is
// written at the same offset when no database opens.
const char* printer_db_title() { return reinterpret_cast<const char*>(buffer_108 + 2); }

void close_printer_database() {
  if (db_groups[1]) close_db_object(DB_FILE);
  printer_db.open = false;
  drv.selection_flags = 0;
}

int16_t open_printer_database(uint16_t device_entry_id) {
  // The group must be set first, because closing and loading find their rows through it.
  db_groups[1] = printer_db_schema;
  set_up_string_pools();
  // The running job is ended while the previous database is still open. The close that follows is
  // also needed for a new path to take effect, since load_db_object leaves a loaded file row as it
  // is.
  end_print_job();
  close_printer_database();
  drv.last_error = 0;

  if (printer_db.caller_path) {
    copy_field_text(printer_db.caller_path, db_file_name, DB_NAME_SIZE, 0);
  } else {
    get_env_text("KV_PDB", db_file_name, DB_NAME_SIZE);
  }

  int16_t result = 0;
  if (load_db_object(DB_FILE) < 0) {
    std::memset(buffer_108, 0, sizeof buffer_108);
    // The 20 bytes include the terminator and end exactly at the end of the 22-byte buffer.
    std::memcpy(buffer_108 + 2, "No Printer Database", 20);
    result = 1;
  } else {
    printer_db.open = true;
    drv.selection_flags = SELECT_DATABASE;
    load_db_object(DB_TITLE);
  }
  // Device selection runs even without a database, but its code is returned only if the database
  // opened; otherwise the result is 1.
  const int16_t selected = start_device_selection(device_entry_id);
  return result ? result : selected;
}

void reset_printer_database() {
  // Closing must come before the groups are cleared and the rows overwritten, or the open file
  // handle would be lost.
  if (db_groups[1]) close_db_object(DB_FILE);
  for (DbObjectDescriptor*& g : db_groups) g = nullptr;
  // Copying the static rows also drops the buffers that installers had set in the working copy.
  std::copy(std::begin(schema_start), std::end(schema_start), printer_db_schema);
  for (DbObjectDescriptor& d : printer_db_schema) clear_buffer(d);
  std::memset(db_file_name, 0, sizeof db_file_name);
  std::memcpy(db_file_name, DEFAULT_DB_NAME, sizeof DEFAULT_DB_NAME);
  for (StringPool& sp : string_pools) {
    if (sp.buffer) std::memset(sp.buffer, 0, sp.size);
    sp = StringPool{};
  }
  db_error = DbError{};
  printer_db = PrinterDatabase{};
}

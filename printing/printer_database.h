// The printer database: one read-only file holding a tree of objects
// (directories of tagged children, lists whose elements each own a child,
// records with a string pool), read on demand by a small record-file engine.
// Objects are named by numeric ids (group * 100 + index); a static schema
// says for every id its kind, the tag its header carries, its parent and
// where its elements are kept in memory. Every number in the file is
// little-endian and is read field by field.
#pragma once
#include <cstdint>

// Kinds of DbObjectHeader and schema rows.
constexpr uint16_t DB_KIND_NONE = 0;
constexpr uint16_t DB_KIND_FILE = 1;
constexpr uint16_t DB_KIND_LIST = 3;
constexpr uint16_t DB_KIND_RECORD = 5;
constexpr uint16_t DB_KIND_DIRECTORY = 6;
constexpr uint16_t DB_KIND_END = 255;  // ends a schema

// Results of the engine (the last database error).
constexpr int16_t DB_OK = 0;
constexpr int16_t DB_LOADED = 1;
constexpr int16_t DB_END = 2;
constexpr int16_t DB_SHORT = 5;
constexpr int16_t DB_ERR_READ = -1;
constexpr int16_t DB_ERR_OPEN = -3;
constexpr int16_t DB_ERR_NOT_OPEN = -4;
constexpr int16_t DB_ERR_NOT_FILE = -6;
constexpr int16_t DB_ERR_SHORT_READ = -7;
constexpr int16_t DB_ERR_BAD_FILE = -9;
constexpr int16_t DB_ERR_BAD_KIND = -10;
constexpr int16_t DB_ERR_NO_OBJECT = -11;

// Object ids of the printer database schema (group 1).
enum DbObjectId : uint16_t {
  DB_FILE = 101,
  DB_TOP_DIRECTORY = 102,
  DB_MANUFACTURERS = 103,
  DB_MODELS = 104,
  DB_MODEL_DIRECTORY = 105,
  DB_FONTS = 106,
  DB_FONT_DIRECTORY = 107,
  DB_TITLE = 108,
  DB_DEVICE_ENTRIES = 109,
  DB_PRINTER_RECORD = 110,
  DB_DEVICE_RECORD = 121,
  DB_SHARED_LIST = 126,
  DB_SHARED_DIRECTORY = 127,
  DB_SEARCH_PATHS = 134,
};

constexpr uint16_t DB_HEADER_SIZE = 12;
constexpr uint16_t DB_PREFIX_SIZE = 6;  // in-memory prefix of a list or directory element
constexpr int DB_NAME_SIZE = 80;
constexpr int DB_TITLE_SIZE = 20;
constexpr int DB_GROUPS = 10;

struct DbObjectHeader {
  uint16_t kind = 0;
  uint16_t tag = 0;
  uint32_t length = 0;  // the whole object, header included
  uint16_t element_size = 0;
  uint16_t element_count = 0;
};
// The 12 bytes of a header, little-endian.
DbObjectHeader unpack_db_header(const uint8_t* bytes);

struct DbObjectDescriptor {
  uint16_t kind = 0;
  uint16_t tag = 0;
  uint16_t open_mode = 0;  // not used by this read-only engine
  uint16_t file_id = 0;
  uint16_t parent_id = 0;
  char* file_name = nullptr;  // the file object only
  uint8_t* buffer = nullptr;  // null: the elements are not kept
  uint16_t capacity = 0;      // elements
  uint16_t element_size = 0;  // bytes of one element in memory
  uint16_t* current_slot_out = nullptr;  // optional result words
  uint16_t* valid_slots_out = nullptr;
  // Run-time state.
  int16_t state = 0;  // 0 never loaded, -1 closed or failed, > 0 loaded (the header's kind)
  int16_t handle = -1;  // the file object's DOS handle
  DbObjectHeader header;
  uint32_t position = 0;
  uint32_t offset = 0;
  uint16_t first = 0;    // index of the first buffered element
  uint16_t current = 0;  // index of the current element
};

// The group table: groups 0-9, each null or a schema ended by DB_KIND_END.
extern DbObjectDescriptor* db_groups[DB_GROUPS];
extern DbObjectDescriptor printer_db_schema[];

// The last database error and the object it concerned.
struct DbError {
  int16_t code = 0;
  uint16_t object = 0;
};
extern DbError db_error;

// The row of an id, or null.
DbObjectDescriptor* db_object(uint16_t id);
// The buffered bytes of the current element (after the prefix for lists and
// directories), or null when the object keeps none or has no current element.
const uint8_t* db_current_element(uint16_t id);

int16_t load_db_object(uint16_t id);
int16_t first_db_element(uint16_t id);
int16_t next_db_element(uint16_t id, uint16_t child_id);
int16_t read_db_record_strings(uint16_t id, uint8_t* buffer, uint16_t size);
int16_t close_db_object(uint16_t id);
int16_t read_db_at(uint16_t file_id, uint32_t position, uint8_t* buffer, uint16_t size);
void clear_db_error();

// ---- String pools ----
constexpr uint16_t POOL_NONE = 0;
constexpr uint16_t POOL_PACKED = 1;
constexpr uint16_t POOL_KEYED = 2;
constexpr uint16_t POOL_EMPTY = 3;
constexpr int STRING_POOLS = 10;
constexpr uint16_t POOL_DEVICE = 0;
constexpr uint16_t POOL_PRINTER = 1;
constexpr uint16_t POOL_FONT = 2;

struct PoolEntry {
  uint16_t id = 0;
  const char* text = nullptr;
  uint16_t length = 0;  // with the closing NUL
};

struct StringPool {
  uint16_t type = POOL_NONE;
  uint8_t* buffer = nullptr;
  uint16_t size = 0;
  uint16_t used = 0;
  PoolEntry* index = nullptr;
  uint16_t capacity = 0;
  uint16_t entries = 0;
};
extern StringPool string_pools[STRING_POOLS];

// Pools 0, 1 and 2 set up as packed pools of 128, 256 and 128 bytes.
void set_up_string_pools();
const char* find_pool_string(uint16_t string_id);
void index_string_pool(uint16_t pool);
void reset_string_pool(uint16_t pool);

// ---- Opening ----
struct PrinterDatabase {
  bool open = false;
  const char* caller_path = nullptr;  // the path the calling program gave, or null
};
extern PrinterDatabase printer_db;

// The path the calling program wants used (copied when the database opens);
// null uses "KV_PDB" or the name the file object holds.
void set_printer_database_path(const char* path);
// 0 ready, 1 no database, else the device selection's result.
int16_t open_printer_database(uint16_t device_entry_id);
// The title text of the title record (object 108).
const char* printer_db_title();
// Closes the file object and with it the whole tree.
void close_printer_database();

// The engine, the schema's state, the pools and the name back to their start (tests).
void reset_printer_database();

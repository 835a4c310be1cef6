// The printer database engine: the file's layout, loading objects by id,
// directories, lists and records, errors with their codes, string pools.
#include <gtest/gtest.h>

#include "tests/printing/print_db_fixture.h"

namespace {

class PrintDbEngine : public PrintDbFixture {};

std::string element_name(uint16_t id, int at = 0) {
  const uint8_t* e = db_current_element(id);
  if (!e) return "<none>";
  return std::string(reinterpret_cast<const char*>(e + at), strnlen(reinterpret_cast<const char*>(e + at), 20));
}

// The builder lays objects out as the file format does.
TEST_F(PrintDbEngine, BuilderLaysOutHeadersTablesPoolsAndChildrenByteForByte) {
  const Bytes record = db_record(231, {0x01, 0x02}, packed_pool({"AB"}));
  EXPECT_EQ(record, (Bytes{5, 0, 0xE7, 0, 19, 0, 0, 0, 2, 0, 1, 0,  // kind, tag, length, size, count
                           1, 2,                                    // the element
                           0, 'A', 'B', 0,                          // the pool
                           0}));                                    // the last byte
  const Bytes list = db_list(201, 6, {{{0x33, 0x44}, {0xAA}}, {{}, {}}});
  EXPECT_EQ(list, (Bytes{3, 0, 0xC9, 0, 25, 0, 0, 0, 6, 0, 2, 0,  //
                         1, 0, 0, 0, 0x33, 0x44,                  // child of 1 byte
                         0, 0, 0, 0, 0, 0,                        // no child
                         0xAA}));
  const Bytes dir = db_directory(200, {{220, {0xBB, 0xCC}}});
  EXPECT_EQ(dir, (Bytes{6, 0, 0xC8, 0, 20, 0, 0, 0, 6, 0, 1, 0, 2, 0, 0, 0, 0xDC, 0, 0xBB, 0xCC}));

  // The fixture database: the top directory's header names the file's size
  // and its table the four children in order.
  const Bytes db = fixture_database();
  ASSERT_GE(db.size(), 36u);
  EXPECT_EQ(read_le16(&db[0]), DB_KIND_DIRECTORY);
  EXPECT_EQ(read_le16(&db[2]), 200);
  EXPECT_EQ(read_le32(&db[4]), db.size());
  EXPECT_EQ(read_le16(&db[8]), 6);
  EXPECT_EQ(read_le16(&db[10]), 4);
  const uint16_t tags[] = {201, 220, 230, 260};
  uint32_t at = 12 + 4 * 6;
  for (int i = 0; i < 4; ++i) {
    const uint32_t length = read_le32(&db[12 + 6 * i]);
    EXPECT_EQ(read_le16(&db[12 + 6 * i + 4]), tags[i]);
    EXPECT_EQ(read_le16(&db[at + 2]), tags[i]) << "child " << i << " starts at " << at;
    EXPECT_EQ(read_le32(&db[at + 4]), length);
    at += length;
  }
  EXPECT_EQ(at, db.size());
  EXPECT_EQ(db.size(), 1399u);  // 36 + makers 728 + title 35 + devices 380 + shared 220
}

TEST_F(PrintDbEngine, FileOpensWhenItsFirstHeaderNamesItsSizeAndClosesWithTheTree) {
  write_db("GOOD.DB", fixture_database());
  use_db_file("D:\\GOOD.DB");
  EXPECT_EQ(load_db_object(DB_FILE), DB_OK);
  EXPECT_GT(db_object(DB_FILE)->state, 0);
  EXPECT_EQ(load_db_object(DB_FILE), DB_LOADED);
  EXPECT_EQ(load_db_object(DB_TITLE), DB_OK);
  EXPECT_EQ(element_name(DB_TITLE, 2), "Test Printers");
  EXPECT_EQ(db_object(DB_TOP_DIRECTORY)->state, DB_KIND_DIRECTORY);  // the parent came first

  EXPECT_EQ(close_db_object(DB_FILE), DB_OK);
  EXPECT_EQ(db_object(DB_FILE)->state, -1);
  EXPECT_EQ(db_object(DB_TITLE)->state, -1);
  EXPECT_EQ(db_object(DB_TOP_DIRECTORY)->state, -1);
  EXPECT_EQ(read_db_at(DB_FILE, 0, nullptr, 0), DB_ERR_NOT_OPEN);
  EXPECT_EQ(load_db_object(DB_TITLE), DB_OK);  // a closed tree loads again
  EXPECT_EQ(element_name(DB_TITLE, 2), "Test Printers");
}

TEST_F(PrintDbEngine, BadFilesAndHeadersFailWithTheirCodes) {
  struct Case {
    const char* what;
    Bytes bytes;
    uint16_t object;
    int16_t code;
  };
  Bytes longer = fixture_database();
  longer.push_back(0);
  Bytes wrong_kind = fixture_database();
  wrong_kind[0] = DB_KIND_LIST;  // the top directory's kind
  Bytes wrong_tag = fixture_database();
  wrong_tag[2] = 199;
  Bytes empty = db_header(DB_KIND_DIRECTORY, 200, 13, 6, 0);
  empty.push_back(0);
  const Case cases[] = {
      {"length differs from the size", longer, DB_FILE, DB_ERR_BAD_FILE},
      {"shorter than a header", Bytes{6, 0, 200, 0, 5, 0}, DB_FILE, DB_ERR_BAD_FILE},
      {"top directory of the wrong kind", wrong_kind, DB_TOP_DIRECTORY, DB_ERR_OPEN},
      {"top directory with the wrong tag", wrong_tag, DB_TOP_DIRECTORY, DB_ERR_OPEN},
      {"a 13-byte file is empty", empty, DB_TOP_DIRECTORY, DB_ERR_NO_OBJECT},
  };
  for (const Case& c : cases) {
    reset_printer_database();
    write_db("BAD.DB", c.bytes);
    use_db_file("D:\\BAD.DB");
    EXPECT_EQ(load_db_object(c.object), c.code) << c.what;
    EXPECT_EQ(db_error.code, c.code) << c.what;
    EXPECT_EQ(db_error.object, c.object) << c.what;
    EXPECT_EQ(db_object(c.object)->state, -1) << c.what;
    close_db_object(DB_FILE);
  }
  reset_printer_database();
  use_db_file("D:\\MISSING.DB");
  EXPECT_EQ(load_db_object(DB_FILE), DB_ERR_OPEN);
  EXPECT_EQ(db_object(DB_FILE)->state, -1);

  // Rows outside the schema and kinds outside 1-6.
  EXPECT_EQ(db_object(139), nullptr);
  EXPECT_EQ(db_object(250), nullptr);
  EXPECT_EQ(load_db_object(100), DB_ERR_BAD_KIND);
  EXPECT_EQ(load_db_object(305), DB_ERR_NO_OBJECT);
  EXPECT_EQ(first_db_element(122), DB_ERR_NO_OBJECT);  // a row that keeps no elements
}

TEST_F(PrintDbEngine, ReadAtAsksTheFileObjectAndReportsShortReads) {
  write_db("GOOD.DB", fixture_database());
  use_db_file("D:\\GOOD.DB");
  uint8_t bytes[12] = {};
  EXPECT_EQ(read_db_at(DB_FILE, 0, bytes, 12), DB_ERR_NOT_OPEN);
  ASSERT_EQ(load_db_object(DB_FILE), DB_OK);
  EXPECT_EQ(read_db_at(DB_TITLE, 0, bytes, 12), DB_ERR_NOT_FILE);
  EXPECT_EQ(read_db_at(DB_FILE, 0, bytes, 12), DB_OK);
  EXPECT_EQ(read_le16(bytes + 2), 200);
  EXPECT_EQ(read_db_at(DB_FILE, 1399 - 4, bytes, 12), DB_ERR_SHORT_READ);
}

TEST_F(PrintDbEngine, ListsStepOneElementAtATimeAndMoveTheirChildren) {
  write_db("GOOD.DB", fixture_database());
  use_db_file("D:\\GOOD.DB");
  EXPECT_EQ(first_db_element(DB_DEVICE_ENTRIES), DB_OK);
  EXPECT_EQ(element_name(DB_DEVICE_ENTRIES, 6), "Office Laser");
  ASSERT_EQ(load_db_object(DB_DEVICE_RECORD), DB_OK);
  EXPECT_EQ(read_le16(db_current_element(DB_DEVICE_RECORD) + 0), OUTPUT_FILE);

  // The child follows the list's element: it is closed by the step and loads from the new one.
  EXPECT_EQ(next_db_element(DB_DEVICE_ENTRIES, DB_DEVICE_RECORD), DB_OK);
  EXPECT_EQ(element_name(DB_DEVICE_ENTRIES, 6), "Draft");
  EXPECT_EQ(read_le16(db_current_element(DB_DEVICE_RECORD) + 0), OUTPUT_PARALLEL);
  EXPECT_EQ(read_le16(db_current_element(DB_DEVICE_RECORD) + 2), 2);

  // An element without a child: its child is absent.
  EXPECT_EQ(next_db_element(DB_DEVICE_ENTRIES, DB_DEVICE_RECORD), DB_ERR_NO_OBJECT);
  EXPECT_EQ(element_name(DB_DEVICE_ENTRIES, 6), "Nowhere");
  EXPECT_EQ(db_object(DB_DEVICE_RECORD)->state, -1);

  // Past the end: DB_END, the current element stays.
  EXPECT_EQ(next_db_element(DB_DEVICE_ENTRIES, 0), DB_END);
  EXPECT_EQ(db_object(DB_DEVICE_ENTRIES)->current, 2);
  EXPECT_EQ(element_name(DB_DEVICE_ENTRIES, 6), "Nowhere");

  // Back to the first.
  EXPECT_EQ(first_db_element(DB_DEVICE_ENTRIES), DB_OK);
  EXPECT_EQ(element_name(DB_DEVICE_ENTRIES, 6), "Office Laser");

  // Nested lists: the models of the second maker.
  EXPECT_EQ(first_db_element(DB_MANUFACTURERS), DB_OK);
  EXPECT_EQ(db_current_element(DB_MODELS), nullptr);  // children load when asked
  EXPECT_EQ(first_db_element(DB_MODELS), DB_OK);
  EXPECT_EQ(element_name(DB_MODELS, 4), "Jet 100");
  EXPECT_EQ(next_db_element(DB_MODELS, 0), DB_OK);
  EXPECT_EQ(element_name(DB_MODELS, 4), "Jet 200");
  EXPECT_EQ(next_db_element(DB_MANUFACTURERS, DB_MODELS), DB_OK);
  EXPECT_EQ(element_name(DB_MANUFACTURERS, 4), "Bolt");
  EXPECT_EQ(element_name(DB_MODELS, 4), "Dot 9");
  EXPECT_EQ(next_db_element(DB_MODELS, 0), DB_END);

  // A directory does not step.
  EXPECT_EQ(next_db_element(DB_TOP_DIRECTORY, 0), DB_ERR_NO_OBJECT);
}

TEST_F(PrintDbEngine, DirectoriesFindChildrenOnlyAmongTheirBufferedEntries) {
  // Seven children, the title last: a directory keeps only six entries.
  std::vector<std::pair<uint16_t, Bytes>> children;
  for (uint16_t t = 0; t < 6; ++t) children.push_back({static_cast<uint16_t>(300 + t), db_record(300, {1})});
  Bytes title;
  put16(title, 1);
  put_text(title, "Hidden", 20);
  children.push_back({220, db_record(220, title)});
  write_db("WIDE.DB", db_directory(200, children));
  use_db_file("D:\\WIDE.DB");
  EXPECT_EQ(load_db_object(DB_TITLE), DB_ERR_NO_OBJECT);

  // A child of length 0 is absent; a missing tag is not found.
  write_db("ABSENT.DB", db_directory(200, {{220, {}}}));
  reset_printer_database();
  use_db_file("D:\\ABSENT.DB");
  EXPECT_EQ(load_db_object(DB_TITLE), DB_ERR_NO_OBJECT);
  EXPECT_EQ(load_db_object(DB_DEVICE_ENTRIES), DB_ERR_NO_OBJECT);
}

TEST_F(PrintDbEngine, RecordElementsAreCutOrZeroFilledToTheRowsSize) {
  // The title row keeps 22 bytes: a longer element is cut, a shorter one
  // leaves the rest 0.
  Bytes longer;
  put16(longer, 1);
  put_text(longer, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26);
  write_db("LONG.DB", db_directory(200, {{220, db_record(220, longer)}}));
  use_db_file("D:\\LONG.DB");
  ASSERT_EQ(load_db_object(DB_TITLE), DB_OK);
  const uint8_t* e = db_current_element(DB_TITLE);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 2), 20), "ABCDEFGHIJKLMNOPQRST");

  reset_printer_database();
  write_db("SHORT.DB", db_directory(200, {{220, db_record(220, {7, 0, 'H', 'i'})}}));
  use_db_file("D:\\SHORT.DB");
  ASSERT_EQ(load_db_object(DB_TITLE), DB_OK);
  e = db_current_element(DB_TITLE);
  EXPECT_EQ(read_le16(e), 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 2)), "Hi");
  for (int i = 4; i < 22; ++i) EXPECT_EQ(e[i], 0) << i;
}

TEST_F(PrintDbEngine, RecordStringsReadThePoolAndSayWhenItIsShorterThanTheBuffer) {
  write_db("GOOD.DB", fixture_database());
  use_db_file("D:\\GOOD.DB");
  ASSERT_EQ(first_db_element(DB_DEVICE_ENTRIES), DB_OK);
  uint8_t buffer[16];
  std::memset(buffer, 0x55, sizeof buffer);
  EXPECT_EQ(read_db_record_strings(DB_DEVICE_RECORD, buffer, sizeof buffer), DB_SHORT);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(buffer + 1), "D:\\OUT.PRN");
  for (size_t i = 12; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 0) << i;
  EXPECT_EQ(read_db_record_strings(DB_DEVICE_RECORD, buffer, 5), DB_OK);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer + 1), 4), "D:\\O");

  ASSERT_EQ(next_db_element(DB_DEVICE_ENTRIES, 0), DB_OK);  // a record without a pool
  EXPECT_EQ(read_db_record_strings(DB_DEVICE_RECORD, buffer, sizeof buffer), DB_SHORT);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(read_db_record_strings(DB_DEVICE_ENTRIES, buffer, sizeof buffer), DB_ERR_NO_OBJECT);
}

// ---- String pools ----

void fill_pool(uint16_t pool, uint16_t type, const Bytes& bytes) {
  StringPool& sp = string_pools[pool];
  sp.type = type;
  std::memset(sp.buffer, 0, sp.size);
  std::memcpy(sp.buffer, bytes.data(), std::min<size_t>(bytes.size(), sp.size));
  index_string_pool(pool);
}

TEST_F(PrintDbEngine, PackedPoolsNameTextsByOffsetAndDropBytesBeforeTheFirstNul) {
  set_up_string_pools();
  fill_pool(1, POOL_PACKED, packed_pool({"\x1b" "E", "two", "three"}));
  EXPECT_STREQ(find_pool_string(8192 + 1), "\x1b" "E");
  EXPECT_STREQ(find_pool_string(8192 + 4), "two");
  EXPECT_STREQ(find_pool_string(8192 + 8), "three");
  EXPECT_STREQ(find_pool_string(8192 + 2), "");  // not the start of a text
  EXPECT_STREQ(find_pool_string(0), "");
  EXPECT_EQ(string_pools[1].entries, 4);
  EXPECT_EQ(string_pools[1].index[2].length, 4);

  fill_pool(1, POOL_PACKED, Bytes{'x', 'y', 0, 'o', 'k', 0});  // no leading 0
  EXPECT_STREQ(find_pool_string(8192 + 1), "ok");
  EXPECT_EQ(string_pools[1].buffer[0], 0);

  // Pool 0 keeps four entries: the empty text and three texts.
  fill_pool(0, POOL_PACKED, packed_pool({"a", "b", "c", "d"}));
  EXPECT_STREQ(find_pool_string(5), "c");
  EXPECT_STREQ(find_pool_string(7), "");

  // A pool full to its last byte: the last byte becomes the terminator.
  Bytes full(128, 'z');
  full[0] = 0;
  fill_pool(2, POOL_PACKED, full);
  EXPECT_EQ(std::strlen(find_pool_string(2 * 8192 + 1)), 126u);
}

TEST_F(PrintDbEngine, KeyedEmptyAndUnsetPoolsAnswerWithTheirTextsOrTheEmptyOne) {
  set_up_string_pools();
  fill_pool(1, POOL_KEYED, Bytes{'A', 'B', 0, 'o', 'n', 'e', 0, 't', 'w', 'o', 0});
  EXPECT_STREQ(find_pool_string(8192 + 'A'), "one");
  EXPECT_STREQ(find_pool_string(8192 + 'B'), "two");
  EXPECT_STREQ(find_pool_string(8192 + 1), "");

  fill_pool(1, POOL_EMPTY, Bytes{'q', 0, 'r', 0});
  EXPECT_EQ(string_pools[1].entries, 1);
  EXPECT_STREQ(find_pool_string(8192 + 2), "");

  EXPECT_STREQ(find_pool_string(5 * 8192 + 1), "");  // pool of type 0
  reset_string_pool(0);
  EXPECT_STREQ(find_pool_string(1), "");
}

}  // namespace

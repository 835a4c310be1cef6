// The C runtime's streams: text mode (CR LF, Ctrl-Z) and binary mode.
#include <string>

#include "dos_test_fixture.h"

using DosStreams = DosFixture;

namespace {

// Writes, reads and seeks DOS streams, and compares the results with the raw host bytes that put
// and get handle outside the stream layer. That split is what shows the translation: a text stream
// changes line ends and obeys Ctrl-Z, while the host side shows the bytes as stored. lines_of
// gathers what repeated dos_fgets calls return, so a line too long for the buffer arrives as
// several entries. Files opened with "w" are compared after dos_fclose.
std::vector<std::string> lines_of(DosFile* f, int size = 128) {
  std::vector<std::string> lines;
  std::vector<char> buf(static_cast<std::size_t>(size));
  while (dos_fgets(buf.data(), size, f)) lines.emplace_back(buf.data());
  return lines;
}

}  // namespace

TEST_F(DosStreams, TextWritesLineEndsAsCrLfBinaryAsTheyAre) {
  DosFile* t = dos_fopen("TEXT.TXT", "w");
  ASSERT_NE(t, nullptr);
  dos_fputs("one\ntwo\n", t);
  // The count is of characters before translation: "n=007\n" is 6, though the added CR makes it 7
  // bytes in the file.
  EXPECT_EQ(dos_fprintf(t, "%s=%03d\n", "n", 7), 6);
  dos_fputc('\n', t);
  EXPECT_EQ(dos_fclose(t), 0);
  EXPECT_EQ(get("TEXT.TXT"), "one\r\ntwo\r\nn=007\r\n\r\n");

  DosFile* b = dos_fopen("BIN.DAT", "wb");
  ASSERT_NE(b, nullptr);
  // The literal is split after \x1a because a hex escape takes in every hex digit that follows,
  // and 'c' is one.
  const char raw[] = "a\nb\r\n\x1a" "c";
  EXPECT_EQ(dos_fwrite(raw, 1, sizeof raw - 1, b), sizeof raw - 1);
  dos_fclose(b);
  EXPECT_EQ(get("BIN.DAT"), std::string(raw, sizeof raw - 1));
}

TEST_F(DosStreams, TextReadsCrLfAsNewLineAndStopsAtCtrlZ) {
  put("IN.TXT", "first\r\nlone\rcr\r\nlast line\r\n\x1ahidden after ctrl-z\r\n");
  DosFile* f = dos_fopen("IN.TXT", "r");
  ASSERT_NE(f, nullptr);
  // Just the CR LF pair becomes a new line; the CR inside "lone\rcr" comes through as data.
  EXPECT_EQ(lines_of(f), (std::vector<std::string>{"first\n", "lone\rcr\n", "last line\n"}));
  EXPECT_TRUE(dos_feof(f));
  EXPECT_EQ(dos_fgetc(f), -1);
  dos_fclose(f);

  // The same bytes in binary mode come through untouched.
  f = dos_fopen("IN.TXT", "rb");
  std::string all;
  // c is an int so that the -1 at the end stays distinct from a byte 0xFF.
  for (int c; (c = dos_fgetc(f)) >= 0;) all.push_back(static_cast<char>(c));
  EXPECT_EQ(all, get("IN.TXT"));
  dos_fclose(f);
}

TEST_F(DosStreams, LinesAcrossBufferEdgesAndShortBuffers) {
  std::string long_line(511, 'x');  // its CR ends one read-ahead block, its LF starts the next
  // The x's fill offsets 0 to 510, the CR is at 511 and the LF at 512.
  put("EDGE.TXT", long_line + "\r\n" + "tail\r" );
  DosFile* f = dos_fopen("EDGE.TXT", "rt");
  ASSERT_NE(f, nullptr);
  // 600 leaves room for the 512 characters of the first line and the closing zero, so it comes
  // back in one piece.
  auto lines = lines_of(f, 600);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], long_line + "\n");
  EXPECT_EQ(lines[1], "tail\r");  // a CR at the very end stays a CR
  dos_fclose(f);

  put("SHORT.TXT", "abcdefgh\r\n");
  f = dos_fopen("SHORT.TXT", "r");
  // A size of 4 gives three characters and a zero per call, so the nine characters after
  // translation make three pieces.
  EXPECT_EQ(lines_of(f, 4), (std::vector<std::string>{"abc", "def", "gh\n"}));
  dos_fclose(f);
}

TEST_F(DosStreams, AppendModes) {
  put("LOG.TXT", "old\r\n\x1a");
  DosFile* f = dos_fopen("LOG.TXT", "a");
  ASSERT_NE(f, nullptr);
  dos_fputs("new\n", f);
  dos_fclose(f);
  // The new text lands behind the Ctrl-Z, where a text mode read would not reach it.
  EXPECT_EQ(get("LOG.TXT"), "old\r\n\x1anew\r\n");  // plain "a" keeps the Ctrl-Z

  put("LOG2.TXT", "old\r\n\x1a");
  f = dos_fopen("LOG2.TXT", "a+");
  ASSERT_NE(f, nullptr);
  dos_fputs("new\n", f);
  dos_fclose(f);
  EXPECT_EQ(get("LOG2.TXT"), "old\r\nnew\r\n");  // "a+" text removes it

  f = dos_fopen("FRESH.TXT", "a");  // a missing file is created
  ASSERT_NE(f, nullptr);
  dos_fputs("x", f);
  dos_fclose(f);
  EXPECT_EQ(get("FRESH.TXT"), "x");
}

TEST_F(DosStreams, UpdateModesSeekAndTell) {
  put("REC.DAT", "0123456789");
  DosFile* f = dos_fopen("REC.DAT", "r+b");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dos_fgetc(f), '0');
  EXPECT_EQ(dos_ftell(f), 1);
  ASSERT_EQ(dos_fseek(f, 4, DOS_SEEK_SET), 0);
  dos_fputs("ab", f);
  EXPECT_EQ(dos_ftell(f), 6);
  // No seek stands between the write and this read: the stream itself has to switch direction and
  // go on at offset 6.
  EXPECT_EQ(dos_fgetc(f), '6');  // reading after writing sees the file as written
  ASSERT_EQ(dos_fseek(f, -1, DOS_SEEK_END), 0);
  EXPECT_EQ(dos_fgetc(f), '9');
  EXPECT_EQ(dos_fgetc(f), -1);
  EXPECT_TRUE(dos_feof(f));
  ASSERT_EQ(dos_fseek(f, 0, DOS_SEEK_SET), 0);
  // The failed read set the end-of-file mark; a successful seek has to clear it.
  EXPECT_FALSE(dos_feof(f));
  // The eleventh byte stays zero and ends the string for the comparison.
  char buf[11] = {};
  EXPECT_EQ(dos_fread(buf, 1, 10, f), 10u);
  EXPECT_STREQ(buf, "0123ab6789");
  dos_fclose(f);
}

TEST_F(DosStreams, FailuresAndWrongDirections) {
  EXPECT_EQ(dos_fopen("MISSING.TXT", "r"), nullptr);
  EXPECT_EQ(dos_stream_error(), DOS_ERR_FILE_NOT_FOUND);
  EXPECT_EQ(dos_fopen("NODIR\\X.TXT", "w"), nullptr);
  EXPECT_EQ(dos_stream_error(), DOS_ERR_PATH_NOT_FOUND);
  EXPECT_EQ(dos_fopen("X.TXT", "q"), nullptr);

  put("R.TXT", "r");
  DosFile* f = dos_fopen("R.TXT", "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dos_fputc('x', f), -1);
  // A refused write also sets the error mark, and the file keeps its contents.
  EXPECT_TRUE(dos_ferror(f));
  dos_fclose(f);
  EXPECT_EQ(get("R.TXT"), "r");

  f = dos_fopen("W.TXT", "w");
  EXPECT_EQ(dos_fgetc(f), -1);
  dos_fclose(f);
  EXPECT_EQ(dos_fclose(nullptr), -1);

  // Streams go back with every other handle on a reset.
  f = dos_fopen("W.TXT", "w");
  ASSERT_NE(f, nullptr);
  // Five handles are left after the reset below, so the stream counts as the sixth.
  EXPECT_EQ(dos_open_handle_count(), 6);
  dos_reset_files();
  EXPECT_EQ(dos_open_handle_count(), 5);
}

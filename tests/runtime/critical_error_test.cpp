// The critical-error box: its message, the answers DOS allows, the codes
// handed back through INT 24h, the screen put back, and the clock held
// while the box is up.
#include <array>
#include <cstring>
#include <string>

#include "platform/dos_files.h"
#include "runtime/critical_error.h"
#include "screen_setup_fixture.h"

namespace {

// These are bits of AH as INT 24h passes it; ask() moves them into the high byte of AX, giving
// 0x3800.
constexpr uint16_t ALL_ANSWERS = 0x38;  // fail, retry and ignore allowed

class CriticalError : public RuntimeScreenTest {
 protected:
  // The box's title row, or -1 when no box is on the screen.
  static int box_row() {
    // Finds the box by its title text. Callers assert that the row is not negative before they do
    // arithmetic or index with it.
    for (int r = 0; r <= tk.last_row; ++r)
      if (line(r).find(" DOS Error ") != std::string::npos) return r;
    return -1;
  }
  // Returns the full row from column 0, so a position found in the string is also a screen column.
  static std::string line(int row) { return row_text(row, 0, tk.last_col + 1); }
  static std::string trimmed(int row) {
    std::string text = line(row);
    // Strips blanks and the 0xB3 side borders from both ends. A row with nothing else yields an
    // empty string; without that check, substr would throw on npos.
    const std::size_t first = text.find_first_not_of(" \xb3");
    const std::size_t last = text.find_last_not_of(" \xb3");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
  }
  // Packs AX as INT 24h does, flags above and drive number below: flags 0x39 with drive 2 give
  // 0x3902. The device header is null, so only disk errors can be asked for this way.
  static int16_t ask(uint16_t flags, uint16_t code = 0, uint8_t drive = 0) {
    return handle_critical_error(code, static_cast<uint16_t>(flags << 8 | drive), nullptr);
  }
};

TEST_F(CriticalError, WriteProtectOnDriveAShowsTheMessageAndAllThreeAnswers) {
  // No answer key is scripted, so the box's key read meets the end of the script and unwinds,
  // leaving the box on the screen for the checks below.
  run_until_script_ends([] { ask(ALL_ANSWERS | CRITICAL_WRITING, 0, 0); });
  const int top = box_row();
  ASSERT_GE(top, 0);
  // 4 rows, message length + 4 columns, centred; title and message centred in it.
  const std::string frame = line(top);
  const auto left = static_cast<int>(frame.find('\xda'));
  const auto right = static_cast<int>(frame.find('\xbf'));
  // The message is 35 characters long, so the box is 39 wide. From that, the left edge is 41 / 2 =
  // 20 and the top row 21 / 2 = 10, both rounded down.
  EXPECT_EQ(right - left + 1, 35 + 4);
  EXPECT_EQ(left, (80 - 39) / 2);
  EXPECT_EQ(top, (25 - 4) / 2);
  // The cast matters where char is signed: 0xC0 would otherwise compare as a negative number.
  EXPECT_EQ(static_cast<unsigned char>(line(top + 3)[static_cast<std::size_t>(left)]), 0xC0);
  // The title is 11 characters with its blanks: 20 + 28 / 2 = column 34.
  EXPECT_EQ(static_cast<int>(frame.find(" DOS Error ")), left + (39 - 11) / 2);
  EXPECT_EQ(static_cast<int>(line(top + 1).find("Write protect")), left + (39 - 35) / 2);
  EXPECT_EQ(trimmed(top + 1), "Write protect error writing drive A");
  EXPECT_EQ(trimmed(top + 2), "Retry, Ignore, Fail ?");
  EXPECT_EQ(idle.in_error_count, 0);  // lowered again when the read unwound

  // Error class 1: normal 21h, highlight (reverse) 31h, hot (bright) 41h.
  const std::string answers = line(top + 2);
  const auto r = static_cast<int>(answers.find("Retry"));
  const auto i = static_cast<int>(answers.find("Ignore"));
  const auto f = static_cast<int>(answers.find("Fail"));
  const auto q = static_cast<int>(answers.find('?'));
  // 20 + 11 / 2 = column 25, rounding down.
  EXPECT_EQ(r, left + (38 - 27) / 2);  // (W - (w - 1)) / 2 with W = 38, w = 28
  EXPECT_EQ(attr_at(top + 2, r), 0x41);
  // Only the first letter of an answer is hot; the letters after it have the normal colour.
  EXPECT_EQ(attr_at(top + 2, r + 1), 0x21);
  EXPECT_EQ(attr_at(top + 2, i), 0x41);
  EXPECT_EQ(attr_at(top + 2, f), 0x41);
  EXPECT_EQ(attr_at(top + 2, q), 0x31);
  EXPECT_EQ(q, f + 5);  // one column after the last answer
  // Searches without the leading blank, so the attribute is read at the D itself.
  const auto title = static_cast<int>(line(top).find("DOS Error"));
  EXPECT_EQ(attr_at(top, title), 0x41);
}

TEST_F(CriticalError, OnlyTheAllowedAnswersAreShownAndTaken) {
  struct Case {
    uint16_t flags;
    const char* keys;
    int16_t answer;
    const char* line;
  };
  const Case cases[] = {
      {ALL_ANSWERS, "I", CRITICAL_IGNORE, "Retry, Ignore, Fail ?"},
      {ALL_ANSWERS, "r", CRITICAL_RETRY, "Retry, Ignore, Fail ?"},
      {ALL_ANSWERS, "A Esc Enter F", CRITICAL_FAIL, "Retry, Ignore, Fail ?"},
      {CRITICAL_RETRY_ALLOWED | CRITICAL_FAIL_ALLOWED, "I i f", CRITICAL_FAIL, "Retry, Fail ?"},
      {CRITICAL_IGNORE_ALLOWED | CRITICAL_FAIL_ALLOWED, "R i", CRITICAL_IGNORE, "Ignore, Fail ?"},
      {CRITICAL_FAIL_ALLOWED, "R I F", CRITICAL_FAIL, "Fail ?"},
      // DOS before 3.0 sets no bits: Retry and Ignore, as it always took.
      {0x00, "F R", CRITICAL_RETRY, "Retry, Ignore ?"},
  };
  // Each case runs twice: first with keys, to learn the answer, then with an empty script, which
  // leaves the box standing so that its answer line can be read.
  for (const Case& c : cases) {
    begin(headless::Script().keys(c.keys));
    int16_t answer = -1;
    // If none of the keys were accepted, the script would run out and the read would unwind by
    // throwing, so EXPECT_NO_THROW also proves that an answer was taken.
    EXPECT_NO_THROW(answer = ask(c.flags)) << c.keys;
    EXPECT_EQ(answer, c.answer) << c.keys;

    begin(headless::Script());
    run_until_script_ends([&] { ask(c.flags); });
    const int top = box_row();
    ASSERT_GE(top, 0);
    EXPECT_EQ(trimmed(top + 2), c.line) << std::hex << c.flags;
  }
}

TEST_F(CriticalError, MessagesNameTheErrorTheOperationAndTheDriveOrDevice) {
  // A DOS device header: the attribute word is at offset 4, so bit 7 of byte 5 marks a character
  // device, and its blank-padded name fills bytes 10 to 17.
  std::array<uint8_t, 18> lpt1{};
  lpt1[5] = 0x80;  // character device
  std::memcpy(&lpt1[10], "LPT1    ", 8);
  std::array<uint8_t, 18> clock{};
  clock[5] = 0x80;
  std::memcpy(&clock[10], "CLOCK$  ", 8);
  // The attribute bit stays clear for a block device. Byte 10 then holds the unit count, and the
  // name starts one byte later, at 11.
  std::array<uint8_t, 18> block{};
  block[10] = 1;
  std::memcpy(&block[11], "DISK   ", 7);
  struct Case {
    uint16_t code, ax;
    const uint8_t* header;
    const char* text;
  };
  // In AX, bit 8 tells writing from reading, bit 15 says that the error is not a disk's, and the
  // low byte is the drive. 0x3802 is thus a read on drive C, and 0xB900 a write to the device in
  // the header.
  const Case cases[] = {
      {0, 0x3900, nullptr, "Write protect error writing drive A"},
      {2, 0x3802, nullptr, "Not ready error reading drive C"},
      {0x19, 0x3803, nullptr, "Printer out of paper error reading drive D"},  // low 4 bits only
      {13, 0x3800, nullptr, "General failure error reading drive A"},         // no text of its own
      {15, 0x3800, nullptr, "General failure error reading drive A"},
      {9, 0xB900, lpt1.data(), "Printer out of paper error writing device LPT1"},
      {11, 0xB800, clock.data(), "Read fault error reading device CLOCK$"},
      {12, 0xB800, block.data(), "General failure error reading device DISK"},
  };
  char out[CRITICAL_MESSAGE_SIZE];
  for (const Case& c : cases)
    EXPECT_STREQ(format_critical_error_message(out, c.code, c.ax, c.header), c.text) << c.text;
}

TEST_F(CriticalError, InjectedDosErrorsReachTheBoxThroughInt24) {
  install_critical_error_handler();
  EXPECT_EQ(get_vector(INT_CRITICAL_ERROR), &critical_error_interrupt);
  struct Case {
    const char* key;
    uint16_t result;
  };
  // Retry needs just the one R, so the repeated write does not meet the error again. Ignore
  // reports success as well, and only Fail reaches the caller as an error code.
  for (const Case& c : {Case{"R", DOS_OK}, Case{"I", DOS_OK}, Case{"F", DOS_ERR_FAIL_ON_INT24}}) {
    begin(headless::Script().key(c.key));
    // The handler is installed again after each begin(), before the DOS call that is to fail.
    install_critical_error_handler();
    uint16_t handle = 0, done = 0;
    ASSERT_EQ(dos_open("NUL", DOS_OPEN_WRITE, handle), DOS_OK);
    dos_inject_device_error("NUL", 9, 1);
    EXPECT_EQ(dos_write(handle, "x", 1, done), c.result) << c.key;
    dos_close(handle);
  }

  // What the box says for a device and for a disk.
  begin(headless::Script());
  install_critical_error_handler();
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(dos_open("NUL", DOS_OPEN_WRITE, handle), DOS_OK);
  dos_inject_device_error("NUL", 9, 1);
  // The write never returns its result here: the box waits for a key, the script is at its end,
  // and the box stays up to be read.
  run_until_script_ends([&] { dos_write(handle, "x", 1, done); });
  ASSERT_GE(box_row(), 0);
  EXPECT_EQ(trimmed(box_row() + 1), "Printer out of paper error writing device NUL");

  begin(headless::Script());
  install_critical_error_handler();
  // The drive number counts from 0, so 2 is C, and a directory search is enough to touch the
  // drive.
  dos_inject_drive_error(2, 2, 1);
  run_until_script_ends([] { dos_find_first("C:\\*.*", 0); });
  ASSERT_GE(box_row(), 0);
  EXPECT_EQ(trimmed(box_row() + 1), "Not ready error reading drive C");
}

TEST_F(CriticalError, TheScreenTheWindowAndTheCursorComeBack) {
  begin(headless::Script().key("R"));
  // Gives neighbouring cells different contents, with attributes from 1 to 7 and letters that
  // change along both rows and columns, so a restore that is shifted or leaves cells out shows up
  // in the comparison.
  for (int r = 0; r <= tk.last_row; ++r)
    for (int c = 0; c <= tk.last_col; ++c)
      poke_word(tk.screen_segment, static_cast<uint16_t>((r * (tk.last_col + 1) + c) * 2),
                static_cast<uint16_t>((r + c) % 7 + 1) << 8 | ('A' + (r * 3 + c) % 26));
  const int16_t pane = create_window(2, 2, 8, 30);
  select_window(pane);
  hide_cursor();
  // Taken after the window is made and the cursor hidden, so it holds exactly the state that the
  // box must give back.
  const std::vector<uint8_t> before = video();
  EXPECT_EQ(ask(ALL_ANSWERS), CRITICAL_RETRY);
  EXPECT_EQ(video(), before);
  EXPECT_EQ(tk.current_window_id, pane);
  EXPECT_EQ(tk.cursor_visible, 0);
  // Only the pane is left, so the box has removed its own window.
  EXPECT_EQ(window_count(), 1);
}

int clock_draws = 0;
void count_clock_draw() { ++clock_draws; }
// Starts at -1, a value the counter should not have, to tell a hook that was never called from one
// called with a count of 0.
int16_t in_error_at_refresh = -1;
void note_refresh() { in_error_at_refresh = idle.in_error_count; }

TEST_F(CriticalError, TheClockHoldsWhileTheBoxIsUpButTheIdleHookStillServes) {
  // Two seconds pass while the box waits, time enough for the clock to be due, before F closes it.
  begin(headless::Script().advance_seconds(1).advance_seconds(1).key("F"));
  install_idle_hook(-1, 0, 0, 71, 0x07, 0x07);
  idle.actions.draw_time = count_clock_draw;
  idle.actions.refresh_after_suspend = note_refresh;
  clock_draws = 0;
  in_error_at_refresh = -1;
  idle.suspend_count = 1;  // a suspension waits to be picked up

  EXPECT_EQ(ask(ALL_ANSWERS), CRITICAL_FAIL);
  EXPECT_EQ(clock_draws, 0);
  // The count is already raised when the idle hook runs from the box's key read, and that is what
  // holds the clock back.
  EXPECT_EQ(in_error_at_refresh, 1);  // served while the box was up
  EXPECT_EQ(idle.in_error_count, 0);

  run_idle_hook();  // the box is gone: the clock runs again
  EXPECT_EQ(clock_draws, 1);
}

}  // namespace

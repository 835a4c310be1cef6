// BIOS key words and KeyCodes, key lists and cursor shapes.
#include "platform/bios_video.h"
#include "platform/pc_memory.h"
#include "screen_test_fixture.h"
#include "toolkit/keyboard.h"

namespace {

// The tests work on the global toolkit state tk and the emulated BIOS that the base fixture
// prepares; only the cursor test starts the machine again for each of its cases.
class KeyboardCodesTest : public ToolkitMachineTest {};

// A BIOS key word has the scan code in its high byte and the character in its low byte. The two
// results are those expected with tk.grey_keys at 0 and at 1.
struct DecodeCase {
  uint16_t word;
  KeyCode grey_off;
  KeyCode grey_on;
};

TEST_F(KeyboardCodesTest, DecodeBiosKeyWithAndWithoutGreyKeys) {
  // A low byte other than 0 is normally the character itself, so 0x1E61 gives 'a'. With 0, E0h or
  // F0h there, the scan code decides, and if that is 0 as well there is no key. The grey keys
  // differ from the main ones only in the scan code: 0x372A against 0x092A for the star.
  const DecodeCase cases[] = {
      {0x0000, 0, 0},
      {0x1E61, 'a', 'a'},
      {0x1C0D, KEY_ENTER, KEY_ENTER},
      {0x011B, KEY_ESC, KEY_ESC},
      {0x0E08, KEY_BACKSPACE, KEY_BACKSPACE},
      {0x1C0A, KEY_CTRL_ENTER, KEY_CTRL_ENTER},
      {0x3B00, KEY_F1, KEY_F1},
      {0x4400, KEY_F10, KEY_F10},
      {0x0F00, KEY_SHIFT_TAB, KEY_SHIFT_TAB},
      {0x48E0, KEY_UP, KEY_UP},             // grey cursor keys: E0h low byte
      {0x53E0, KEY_DEL, KEY_DEL},
      {0x84F0, KEY_CTRL_PGUP, KEY_CTRL_PGUP},
      {0x1E00, KEY_ALT_A, KEY_ALT_A},
      {0x372A, '*', KEY_GREY_STAR},
      {0x4A2D, '-', KEY_GREY_MINUS},
      {0x4E2B, '+', KEY_GREY_PLUS},
      {0xE02F, '/', KEY_GREY_SLASH},
      {0x092A, '*', '*'},                   // the main keyboard's keys stay characters
      {0x0C2D, '-', '-'},
      {0x352F, '/', '/'},
      {0x00E0, 0, 0},                       // Alt+keypad E0h and F0h are lost
      {0x00F0, 0, 0},
      {0x0082, 130, 130},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.word);
    // Each word is decoded under both settings, since the switch may change only the four grey
    // keys.
    tk.grey_keys = 0;
    EXPECT_EQ(decode_bios_key(c.word), c.grey_off);
    tk.grey_keys = 1;
    EXPECT_EQ(decode_bios_key(c.word), c.grey_on);
  }
}

TEST_F(KeyboardCodesTest, EncodeRoundTripsEveryCharacterAndNamedKey) {
  // Needed for the round trip: with the switch off, the grey keys in the list below would come
  // back as plain characters.
  tk.grey_keys = 1;
  for (int ch = 1; ch <= 255; ++ch) {
    // These two values mark extended keys in the low byte, so as characters they cannot survive
    // the round trip.
    if (ch == 0xE0 || ch == 0xF0) continue;
    EXPECT_EQ(decode_bios_key(encode_bios_key(static_cast<KeyCode>(ch))), ch) << ch;
  }
  std::vector<KeyCode> named = {KEY_MOUSE, KEY_SHIFT_TAB, KEY_HOME, KEY_UP, KEY_PGUP, KEY_LEFT,
                                KEY_RIGHT, KEY_END, KEY_DOWN, KEY_PGDN, KEY_INS, KEY_DEL,
                                KEY_CTRL_LEFT, KEY_CTRL_RIGHT, KEY_CTRL_END, KEY_CTRL_PGDN,
                                KEY_CTRL_HOME, KEY_CTRL_PGUP, KEY_GREY_STAR, KEY_GREY_MINUS,
                                KEY_GREY_PLUS, KEY_GREY_SLASH};
  // Adds F1 to F10 plain and with Shift, Ctrl and Alt, forty keys in all.
  for (int n = 1; n <= 10; ++n) {
    named.push_back(key_f(n));
    named.push_back(key_shift_f(n));
    named.push_back(key_ctrl_f(n));
    named.push_back(key_alt_f(n));
  }
  for (KeyCode alt : {KEY_ALT_A, KEY_ALT_B, KEY_ALT_C, KEY_ALT_D, KEY_ALT_E, KEY_ALT_F, KEY_ALT_G,
                      KEY_ALT_H, KEY_ALT_I, KEY_ALT_J, KEY_ALT_K, KEY_ALT_L, KEY_ALT_M, KEY_ALT_N,
                      KEY_ALT_O, KEY_ALT_P, KEY_ALT_Q, KEY_ALT_R, KEY_ALT_S, KEY_ALT_T, KEY_ALT_U,
                      KEY_ALT_V, KEY_ALT_W, KEY_ALT_X, KEY_ALT_Y, KEY_ALT_Z})
    named.push_back(alt);
  for (KeyCode key : named) EXPECT_EQ(decode_bios_key(encode_bios_key(key)), key) << key;

  // Without the grey-key switch the grey keys come back as their characters.
  tk.grey_keys = 0;
  // The encoded word still carries the grey scan code; it is the decoding that ignores it when the
  // switch is off.
  EXPECT_EQ(decode_bios_key(encode_bios_key(KEY_GREY_STAR)), '*');
  EXPECT_EQ(decode_bios_key(encode_bios_key(KEY_GREY_MINUS)), '-');
  EXPECT_EQ(decode_bios_key(encode_bios_key(KEY_GREY_PLUS)), '+');
  EXPECT_EQ(decode_bios_key(encode_bios_key(KEY_GREY_SLASH)), '/');
}

TEST_F(KeyboardCodesTest, EncodeUsesUsKeyboardScanCodes) {
  // Upper and lower case share the scan code 1Eh and differ only in the low byte.
  EXPECT_EQ(encode_bios_key('a'), 0x1E61);
  EXPECT_EQ(encode_bios_key('A'), 0x1E41);
  EXPECT_EQ(encode_bios_key(1), 0x1E01);  // Ctrl-A on the A key
  EXPECT_EQ(encode_bios_key(KEY_ENTER), 0x1C0D);
  EXPECT_EQ(encode_bios_key(KEY_ESC), 0x011B);
  EXPECT_EQ(encode_bios_key(127), 0x0E7F);
  EXPECT_EQ(encode_bios_key(' '), 0x3920);
  // No key of the US keyboard types character 200, so its scan code is 0.
  EXPECT_EQ(encode_bios_key(200), 0x00C8);
  EXPECT_EQ(encode_bios_key(KEY_F1), 0x3B00);
  EXPECT_EQ(encode_bios_key(KEY_GREY_SLASH), 0xE02F);
}

TEST_F(KeyboardCodesTest, FindKeyInAKeyList) {
  // Positions count from 0, and the closing 0 is not an entry, so looking for key 0 gives -1 like
  // any key that is not in the list.
  const KeyCode list[] = {KEY_ESC, KEY_F9, 'x', 0};
  EXPECT_EQ(find_key(KEY_ESC, list), 0);
  EXPECT_EQ(find_key('x', list), 2);
  EXPECT_EQ(find_key(KEY_F10, list), -1);
  EXPECT_EQ(find_key(0, list), -1);
  EXPECT_EQ(find_key(KEY_ENTER, tk.keys_enter_esc.data()), 0);
  EXPECT_EQ(find_key(KEY_ESC, tk.keys_enter_esc.data()), 1);
  EXPECT_EQ(find_key(KEY_ESC, tk.keys_enter.data()), -1);
}

// first and last are the top and bottom scan lines of the cursor within the character cell.
struct CursorModeCase {
  MachineAdapter machine;
  int16_t mode;
  uint8_t first, last;
};

TEST_F(KeyboardCodesTest, CursorModesGiveTheirShapes) {
  const CursorModeCase cases[] = {
      {MachineAdapter::VGA, 0, 6, 7},   {MachineAdapter::VGA, 1, 4, 7},
      {MachineAdapter::VGA, 2, 1, 7},   {MachineAdapter::VGA, 9, 6, 7},
      {MachineAdapter::MONO, 0, 11, 12}, {MachineAdapter::MONO, 1, 7, 12},
      {MachineAdapter::MONO, 2, 1, 12},
  };
  for (const CursorModeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.machine) << " mode " << c.mode);
    start(headless::Script{});
    // Chosen after start and before init_screen, so that the toolkit is set up on the adapter
    // under test.
    set_machine_adapter(c.machine);
    init_screen();
    set_cursor_mode(c.mode);
    // The shape is read back from the BIOS, which shows that the mode reached the machine and not
    // just the toolkit's own state.
    BiosCursor cursor = bios_read_cursor();
    EXPECT_EQ(cursor.first_line, c.first);
    EXPECT_EQ(cursor.last_line, c.last);
  }
}

TEST_F(KeyboardCodesTest, ShiftStateComesFromTheBiosByte) {
  // The byte is put straight into the BIOS data area, and the result must be the same value
  // widened to 16 bits with a high byte of 0.
  poke_byte(SEG_BIOS_DATA, BDA_SHIFT_STATE, 0x23);
  EXPECT_EQ(get_shift_state(), 0x0023);
}

}  // namespace

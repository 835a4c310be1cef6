// The key reader: source order, hot keys, the idle hook and flushing.
#include <vector>

#include "platform/bios_keyboard.h"
#include "screen_test_fixture.h"
#include "toolkit/keyboard.h"

namespace {

class KeyboardReaderTest : public ToolkitMachineTest {
 protected:
  void begin(const headless::Script& script) {
    start(script);
    init_screen();
    ASSERT_EQ(start_mouse(), 1);
  }
};

// Handlers record the keys they were called with.
std::vector<KeyCode> calls;
int16_t swallow(KeyCode key) {
  calls.push_back(key);
  return 1;
}
int16_t pass_on(KeyCode key) {
  calls.push_back(-1000 - key);
  return 0;
}
int16_t outer(KeyCode key) {
  calls.push_back(1000 + key);
  return 1;
}
// Reads a key inside the handler: the same hot key is not served again.
KeyCode read_inside = 0;
int16_t reads_a_key(KeyCode key) {
  calls.push_back(key);
  read_inside = get_key();
  return 1;
}

TEST_F(KeyboardReaderTest, QueuedMouseKeyComesBeforeTheBiosKey) {
  begin(headless::Script{});
  keyboard_buffer_push(encode_bios_key('a'));
  put_mouse_key(encode_bios_key('m'));
  EXPECT_EQ(is_key_waiting(), 1);
  EXPECT_EQ(poll_key(), encode_bios_key('m'));
  EXPECT_EQ(tk.last_key_from_queue, 1);
  EXPECT_EQ(poll_key(), encode_bios_key('a'));
  EXPECT_EQ(tk.last_key_from_queue, 0);
}

TEST_F(KeyboardReaderTest, GetKeyMergesSourcesInOrder) {
  begin(headless::Script{}.text("bc"));
  put_mouse_key(encode_bios_key(KEY_F2));
  put_mouse_key(encode_bios_key('a'));
  EXPECT_EQ(get_key(), KEY_F2);
  EXPECT_EQ(get_key(), 'a');
  EXPECT_EQ(get_key(), 'b');
  EXPECT_EQ(get_key(), 'c');
  EXPECT_THROW(get_key(), headless::ScriptEnded);  // no key ever comes: it keeps waiting
}

TEST_F(KeyboardReaderTest, HotKeysSwallowOrPassOn) {
  begin(headless::Script{}.keys("F1 x F2 y"));
  calls.clear();
  ASSERT_EQ(set_hotkey(KEY_F1, swallow), 1);
  ASSERT_EQ(set_hotkey(KEY_F2, pass_on), 1);
  EXPECT_EQ(get_key(), 'x');  // F1 used by its handler
  EXPECT_EQ(get_key(), KEY_F2);  // handler returned 0: an ordinary key
  EXPECT_EQ(get_key(), 'y');
  EXPECT_EQ(calls, (std::vector<KeyCode>{KEY_F1, static_cast<KeyCode>(-1000 - KEY_F2)}));

  EXPECT_EQ(set_hotkey(KEY_F1, nullptr), 1);
  EXPECT_EQ(set_hotkey(KEY_F1, nullptr), 0);  // nothing left to remove
  EXPECT_EQ(set_hotkey(KEY_F3, nullptr), 0);
  EXPECT_EQ(set_hotkey(KEY_F2, nullptr), 1);
  EXPECT_EQ(tk.hot_keys, nullptr);
}

TEST_F(KeyboardReaderTest, HotKeysNestAndUnwind) {
  begin(headless::Script{}.keys("F9 z F9 z F9"));
  calls.clear();
  ASSERT_EQ(set_hotkey(KEY_F9, outer), 1);   // the outer box's key
  ASSERT_EQ(set_hotkey(KEY_F9, swallow), 1);  // a box inside it
  EXPECT_EQ(get_key(), 'z');  // F9 went to the inner handler
  EXPECT_EQ(calls, (std::vector<KeyCode>{KEY_F9}));

  ASSERT_EQ(set_hotkey(KEY_F9, nullptr), 1);  // the inner box closes
  EXPECT_EQ(get_key(), 'z');  // the outer box has its key again
  EXPECT_EQ(calls, (std::vector<KeyCode>{KEY_F9, static_cast<KeyCode>(1000 + KEY_F9)}));

  ASSERT_EQ(set_hotkey(KEY_F9, nullptr), 1);
  EXPECT_EQ(get_key(), KEY_F9);  // no handler left
  EXPECT_EQ(set_hotkey(KEY_F9, nullptr), 0);
}

TEST_F(KeyboardReaderTest, AHotKeyInsideItsOwnHandlerIsAnOrdinaryKey) {
  begin(headless::Script{}.keys("F1 F1 q"));
  calls.clear();
  read_inside = 0;
  ASSERT_EQ(set_hotkey(KEY_F1, reads_a_key), 1);
  EXPECT_EQ(get_key(), 'q');
  EXPECT_EQ(read_inside, KEY_F1);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(tk.hot_keys->handler, reads_a_key);  // put back after the call
}

TEST_F(KeyboardReaderTest, SetHotkeyWithoutMemoryFails) {
  begin(headless::Script{});
  fail_allocation_after(1);
  EXPECT_EQ(set_hotkey(KEY_F1, swallow), 0);
  EXPECT_EQ(tk.error, TK_ERR_NO_MEMORY);
  EXPECT_EQ(tk.hot_keys, nullptr);
  EXPECT_EQ(set_hotkey(KEY_F1, swallow), 1);
  EXPECT_EQ(tk.error, TK_ERR_NONE);
}

int idle_calls = 0;
KeyCode idle_key = 0;
int idle_key_on_call = 0;
KeyCode idle_hook_for_test() {
  ++idle_calls;
  return idle_calls == idle_key_on_call ? idle_key : 0;
}

TEST_F(KeyboardReaderTest, IdleHookRunsWhileNoKeyWaitsAndGivesItsKey) {
  begin(headless::Script{});
  tk.idle_hook = idle_hook_for_test;
  // Inside check_key: the hook's key passes the hot-key list.
  idle_calls = 0;
  idle_key = KEY_F5;
  idle_key_on_call = 1;
  calls.clear();
  ASSERT_EQ(set_hotkey(KEY_F5, pass_on), 1);
  EXPECT_EQ(get_key(), KEY_F5);
  EXPECT_EQ(calls.size(), 1u);

  // In get_key's own call (the second while nothing waits): taken as it is.
  // (Writing a cell first: a poll right after an empty one would be a busy
  // wait, which the headless machine ends when the script is used up.)
  put_char(0, 0, 'w');
  idle_calls = 0;
  idle_key = 'k';
  idle_key_on_call = 2;
  ASSERT_EQ(set_hotkey('k', swallow), 1);
  EXPECT_EQ(get_key(), 'k');  // not handed to the hot key
  EXPECT_EQ(idle_calls, 2);
  EXPECT_EQ(calls.size(), 1u);

  // A typed key comes first; the hook is not asked.
  put_char(0, 0, 'w');
  idle_calls = 0;
  keyboard_buffer_push(encode_bios_key('t'));
  EXPECT_EQ(check_key(), 't');
  EXPECT_EQ(idle_calls, 0);
  tk.idle_hook = nullptr;
}

TEST_F(KeyboardReaderTest, FlushKeysEmptiesBothSourcesAndBeepsUnlessTheKeyWasAClick) {
  begin(headless::Script{}.text("rest"));
  keyboard_buffer_push(encode_bios_key('a'));
  EXPECT_EQ(get_key(), 'a');
  keyboard_buffer_push(encode_bios_key('b'));
  put_mouse_key(encode_bios_key('c'));
  size_t tones = headless::tones().size();
  flush_keys_beep();
  EXPECT_EQ(keyboard_buffer_count(), 0);
  EXPECT_EQ(tk.queue_read, 0);
  EXPECT_EQ(tk.queue_write, 0);
  ASSERT_EQ(headless::tones().size(), tones + 1);
  EXPECT_EQ(headless::tones().back().frequency, 1193180u / (1193180u / 400u));
  EXPECT_EQ(headless::tones().back().ticks, 1u);
  EXPECT_EQ(get_key(), 'r');  // the script's later keys are not lost

  put_mouse_key(encode_bios_key(KEY_ENTER));
  EXPECT_EQ(get_key(), KEY_ENTER);
  flush_keys_beep();
  EXPECT_EQ(headless::tones().size(), tones + 1);  // a refused click is silent
}

}  // namespace

// The key reader. Keys come from the mouse key queue first, then the BIOS
// keyboard, then the idle hook; hot keys are served inside the reader.
#include "toolkit/keyboard.h"

#include <array>
#include <new>

#include "platform/bios_keyboard.h"
#include "platform/memory.h"
#include "platform/ports.h"
#include "toolkit/screen.h"

namespace {

// Scan codes of the keys that type characters 0..127 on a US keyboard:
// control characters on their letter keys, 13 on Enter, 27 on Esc, 127 on
// Backspace. Only the low byte of a key word matters when it is decoded.
constexpr std::array<uint8_t, 128> US_SCAN_CODES = {
    // 0..15: NUL, Ctrl-A .. Ctrl-O (8 Ctrl-H, 9 Ctrl-I, 10 Ctrl-J, 13 Enter)
    0x00, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x1C, 0x31, 0x18,
    // 16..31: Ctrl-P .. Ctrl-Z, Esc, Ctrl-\, Ctrl-], Ctrl-^, Ctrl-_
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x01, 0x2B, 0x1B, 0x07, 0x0C,
    // 32..47: space ! " # $ % & ' ( ) * + , - . /
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    // 48..63: 0-9 : ; < = > ?
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    // 64..79: @ A-O
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // 80..95: P-Z [ \ ] ^ _
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    // 96..111: ` a-o
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // 112..127: p-z { | } ~ DEL (Backspace)
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29, 0x0E,
};

// The grey keypad keys and their BIOS words.
struct GreyKey {
  uint16_t word;
  KeyCode key;
};
constexpr std::array<GreyKey, 4> GREY_KEYS = {{
    {0x372A, KEY_GREY_STAR},
    {0x4A2D, KEY_GREY_MINUS},
    {0x4E2B, KEY_GREY_PLUS},
    {0xE02F, KEY_GREY_SLASH},
}};

bool mouse_queue_has_word() {
  return tk.mouse_queue != nullptr && tk.queue_size != 0 && tk.queue_read < tk.queue_size &&
         tk.queue_read != tk.queue_write;
}

// The newest registration of a key whose handler is not running.
HotKey* find_hotkey(KeyCode key) {
  for (HotKey* node = tk.hot_keys; node != nullptr; node = node->next)
    if (node->key == key && node->handler != nullptr) return node;
  return nullptr;
}

}  // namespace

uint16_t poll_key() {
  disable_interrupts();
  if (mouse_queue_has_word()) {
    uint16_t word = tk.mouse_queue[tk.queue_read];
    tk.last_key_from_queue = 1;
    uint16_t next = static_cast<uint16_t>(tk.queue_read + 1);
    tk.queue_read = next >= tk.queue_size ? 0 : next;
    enable_interrupts();
    return word;
  }
  enable_interrupts();
  if (!bios_key_available()) return 0;
  uint16_t word = bios_read_key();
  tk.last_key_from_queue = 0;
  return word;
}

int16_t is_key_waiting() {
  if (mouse_queue_has_word()) return 1;
  return bios_key_available() ? 1 : 0;
}

KeyCode decode_bios_key(uint16_t word) {
  if (tk.grey_keys) {
    for (const GreyKey& grey : GREY_KEYS)
      if (grey.word == word) return grey.key;
  }
  if (word == 0) return 0;
  uint8_t ch = static_cast<uint8_t>(word & 0xFF);
  if (ch == 0 || ch == 0xE0 || ch == 0xF0) return static_cast<KeyCode>(-(word >> 8));
  return ch;
}

uint16_t encode_bios_key(KeyCode key) {
  for (const GreyKey& grey : GREY_KEYS)
    if (grey.key == key) return grey.word;
  if (key < 0) return static_cast<uint16_t>((-key) << 8);
  uint8_t ch = static_cast<uint8_t>(key);
  uint8_t scan = ch < US_SCAN_CODES.size() ? US_SCAN_CODES[ch] : 0;
  return static_cast<uint16_t>(scan << 8 | ch);
}

int16_t find_key(KeyCode key, const KeyCode* list) {
  if (list == nullptr) return -1;
  for (int16_t i = 0; list[i] != 0; ++i)
    if (list[i] == key) return i;
  return -1;
}

KeyCode check_key() {
  for (;;) {
    uint16_t word = poll_key();
    KeyCode key = word != 0 ? decode_bios_key(word) : 0;
    if (key == 0 && tk.idle_hook != nullptr) key = tk.idle_hook();
    if (key == 0) return 0;
    HotKey* node = find_hotkey(key);
    if (node == nullptr) return key;
    // While its handler runs the node is passed over, so the same key read
    // inside the handler goes to the handler's own key reader. The node
    // cannot be removed meanwhile: removal skips running nodes.
    HotKeyHandler handler = node->handler;
    node->handler = nullptr;
    int16_t used = handler(key);
    node->handler = handler;
    if (used == 0) return key;
  }
}

KeyCode get_key() {
  for (;;) {
    KeyCode key = check_key();
    if (key != 0) return key;
    if (tk.idle_hook != nullptr) {
      key = tk.idle_hook();
      if (key != 0) return key;
    }
  }
}

int16_t set_hotkey(KeyCode key, HotKeyHandler handler) {
  tk.error = TK_ERR_NONE;
  if (handler == nullptr) {
    // Removes the newest registration; an older one for the same key, if
    // any, is served again.
    HotKey* node = find_hotkey(key);
    if (node == nullptr) return 0;
    HotKey** link = &tk.hot_keys;
    while (*link != node) link = &(*link)->next;
    *link = node->next;
    node->~HotKey();
    far_free(node);
    return 1;
  }
  // Registrations nest: a new handler hides an earlier one for the same key
  // until it is removed, so a box opened inside another keeps the outer
  // box's keys for when it closes.
  void* block = far_calloc(1, sizeof(HotKey));
  if (block == nullptr) {
    tk.error = TK_ERR_NO_MEMORY;
    return 0;
  }
  HotKey* node = new (block) HotKey{};
  node->key = key;
  node->handler = handler;
  node->next = tk.hot_keys;
  tk.hot_keys = node;
  return 1;
}

void flush_keys() {
  disable_interrupts();
  tk.queue_read = 0;
  tk.queue_write = 0;
  enable_interrupts();
  // Reads what the BIOS buffer holds without asking for more input, so that
  // the flush cannot wait or pull in keys that had not arrived yet.
  while (keyboard_buffer_count() > 0) bios_read_key();
}

void flush_keys_beep() {
  flush_keys();
  if (tk.last_key_from_queue == 0) play_tone(400, 1);
}

void set_cursor_mode(int16_t mode) {
  uint8_t bottom = tk.adapter == ADAPTER_MONO ? 12 : 7;
  uint8_t first;
  if (mode == 1) first = static_cast<uint8_t>(bottom / 2 + 1);
  else if (mode == 2) first = 1;
  else first = static_cast<uint8_t>(bottom - 1);
  set_cursor_shape(first, bottom);
}

uint16_t get_shift_state() { return bios_shift_state(); }

// The mouse: driver primitives, mouse support, the mouse key queue, the
// pointer visibility stack and mouse zones. Clicks become BIOS key words in
// the mouse key queue, which the key reader hands out before any BIOS key.
#include "toolkit/mouse.h"

#include <new>

#include "platform/memory.h"
#include "platform/ports.h"
#include "toolkit/keyboard.h"

namespace {

// Wraps the mouse driver and turns button releases into key words. start_mouse resets the driver,
// allocates the queue, fills tk.hooks and installs handle_mouse_event last; stop_mouse removes the
// handler first and then takes down the rest. On a release, the handler looks in the current zone
// set for the cell under the pointer and writes that zone's key into the ring buffer held in tk.
// Zones are heap blocks owned either by the current list or by a saved set, and push_zones and
// pop_zones move a whole list between the two.
constexpr uint16_t MOUSE_QUEUE_WORDS = 30;
// Both bits are used twice, in the mask given to the driver and in the handler's tests, so the two
// places must agree.
constexpr uint16_t EVENT_LEFT_RELEASED = 0x04;
constexpr uint16_t EVENT_RIGHT_RELEASED = 0x10;
constexpr int PIXELS_PER_CELL = 8;

MouseZone* zone_head = nullptr;       // the current set, newest first
ZoneSetSave* saved_sets = nullptr;    // saved sets, oldest first
// Non-null also serves as the flag that a state is saved.
void* saved_driver_state = nullptr;   // while a child program runs

// The count is only read here, so it must be filled in before start_mouse is called.
bool no_mouse() { return tk.pointer_button_count == 0; }

// Zones are built by placement new in far_calloc memory, so each needs an explicit destructor call
// and far_free, not delete. The next pointer is read before the block goes.
void free_zone_list(MouseZone* zone) {
  while (zone != nullptr) {
    MouseZone* next = zone->next;
    zone->~MouseZone();
    far_free(zone);
    zone = next;
  }
}

// Unlinks and frees every zone of the current set the predicate accepts;
// returns how many went.
template <typename Predicate>
int16_t remove_zones_where(Predicate accept) {
  int16_t removed = 0;
  // Pointing at the link instead of the zone lets the head be removed like any other zone. After a
  // removal the link stays put, because it already leads to the following zone.
  MouseZone** link = &zone_head;
  while (*link != nullptr) {
    MouseZone* zone = *link;
    if (accept(*zone)) {
      *link = zone->next;
      zone->~MouseZone();
      far_free(zone);
      ++removed;
    } else {
      link = &zone->next;
    }
  }
  return removed;
}

int16_t window_row(int16_t row) { return static_cast<int16_t>(row + tk.win_top); }
int16_t window_col(int16_t column) { return static_cast<int16_t>(column + tk.win_left); }

}  // namespace

// --- Driver primitives --------------------------------------------------------

uint16_t reset_mouse() {
  if (no_mouse()) return 0;
  uint16_t buttons = 0;
  uint16_t ax = mouse_reset(buttons);
  return ax == 0xFFFF ? buttons : ax;
}

uint16_t init_mouse() {
  if (no_mouse()) return 0;
  uint16_t buttons = reset_mouse();
  set_mouse_position(0, 0);
  // The upper limit is the first pixel of the last cell: with last_col 79 it is 632, and 632 / 8
  // gives column 79 again.
  mouse_set_x_range(0, static_cast<int16_t>(tk.last_col * PIXELS_PER_CELL));
  mouse_set_y_range(0, static_cast<int16_t>(tk.last_row * PIXELS_PER_CELL));
  // A driver reset leaves the pointer hidden, so the flag has to follow.
  tk.pointer_shown = 0;
  return buttons;
}

int16_t set_mouse_position(int16_t x, int16_t y) {
  if (no_mouse()) return 0;
  mouse_set_position(x, y);
  return 0;
}

int16_t show_mouse() {
  if (no_mouse()) return 0;
  mouse_show();
  tk.pointer_shown = 1;
  return 0;
}

int16_t hide_mouse() {
  if (no_mouse()) return 0;
  mouse_hide();
  tk.pointer_shown = 0;
  return 0;
}

int16_t get_mouse_state(uint16_t* three_words) {
  if (no_mouse() || three_words == nullptr) return 0;
  uint16_t buttons = 0;
  int16_t x = 0, y = 0;
  mouse_get_state(buttons, x, y);
  three_words[0] = buttons;
  three_words[1] = static_cast<uint16_t>(x);
  three_words[2] = static_cast<uint16_t>(y);
  return static_cast<int16_t>(buttons);
}

void set_mouse_handler(uint16_t event_mask, MouseEventHandler handler) {
  if (no_mouse()) return;
  mouse_set_event_handler(event_mask, handler);
}

void set_mouse_text_pointer(uint16_t type, uint16_t screen_mask, uint16_t cursor_mask) {
  if (no_mouse()) return;
  mouse_set_text_pointer(type, screen_mask, cursor_mask);
}

int16_t get_mouse_row() {
  if (no_mouse()) return 0;
  uint16_t buttons = 0;
  int16_t x = 0, y = 0;
  mouse_get_state(buttons, x, y);
  return static_cast<int16_t>(y / PIXELS_PER_CELL);
}

int16_t get_mouse_col() {
  if (no_mouse()) return 0;
  uint16_t buttons = 0;
  int16_t x = 0, y = 0;
  mouse_get_state(buttons, x, y);
  return static_cast<int16_t>(x / PIXELS_PER_CELL);
}

// The result is negative when the pointer is above the window, since nothing is clamped.
int16_t get_mouse_row_in_window() {
  if (no_mouse()) return 0;
  return static_cast<int16_t>(get_mouse_row() - tk.win_top);
}

int16_t get_mouse_col_in_window() {
  if (no_mouse()) return 0;
  return static_cast<int16_t>(get_mouse_col() - tk.win_left);
}

// --- Mouse support --------------------------------------------------------------

int16_t start_mouse() {
  tk.error = TK_ERR_NONE;
  if (init_mouse() == 0) return 0;
  // The queue comes first, so that a refusal leaves everything as it was.
  auto* queue = static_cast<uint16_t*>(far_calloc(MOUSE_QUEUE_WORDS, sizeof(uint16_t)));
  if (queue == nullptr) {
    tk.error = TK_ERR_NO_MEMORY;
    return 0;
  }
  // From here on, screen code works with the mouse through these hooks. The before-write and
  // after-write pair must be called in balance, because each pushes or pops one bit of the
  // visibility stack.
  ScreenHooks& h = tk.hooks;
  h.add_zone = add_zone;
  h.remove_zone = remove_zone;
  h.add_screen_zone = add_screen_zone;
  h.remove_screen_zone = remove_screen_zone;
  h.remove_zones_in_rect = remove_zones_in_rect;
  h.remove_screen_zones_in_rect = remove_screen_zones_in_rect;
  h.remove_window_zones = remove_window_zones;
  h.hide_pointer = hide_mouse;
  h.show_pointer = show_mouse;
  h.before_write = push_mouse_visibility;
  h.after_write = pop_mouse_visibility;
  h.pointer_row_in_window = get_mouse_row_in_window;
  h.pointer_col_in_window = get_mouse_col_in_window;
  h.pointer_state = get_mouse_state;
  h.move_pointer = set_mouse_position;

  if (tk.mouse_queue != nullptr) far_free(tk.mouse_queue);
  tk.mouse_queue = queue;
  tk.using_mouse = 1;
  tk.queue_size = MOUSE_QUEUE_WORDS;
  tk.queue_read = 0;
  tk.queue_write = 0;

  // In colour, the high byte of the cursor mask is made from the reverse attribute: 0x70 gives
  // 0x6F00.
  if (tk.colour_screen == 0)
    set_mouse_text_pointer(0, 0x77FF, 0x7700);
  else
    set_mouse_text_pointer(0, 0x7FFF, static_cast<uint16_t>((tk.attr_reverse - 1) * 256));
  set_mouse_position(static_cast<int16_t>((tk.last_col - 2) * PIXELS_PER_CELL),
                     static_cast<int16_t>((tk.last_row - 2) * PIXELS_PER_CELL));
  show_mouse();
  // The handler may run as soon as it is installed, so the queue and its indexes must be ready by
  // now.
  set_mouse_handler(EVENT_LEFT_RELEASED | EVENT_RIGHT_RELEASED, handle_mouse_event);
  return 1;
}

void stop_mouse() {
  // The handler goes first, so that no click can walk the zone list while it is being freed.
  set_mouse_handler(0, nullptr);
  hide_mouse();
  tk.visibility_stack = 0;
  remove_window_zones(0);
  drop_zone_sets();
  tk.hooks = null_screen_hooks();
  // The pointer, size and indexes change together with interrupts off, so that no interrupt code
  // sees a null queue with a non-zero size. The block itself is freed afterwards through the local
  // copy.
  disable_interrupts();
  uint16_t* queue = tk.mouse_queue;
  tk.mouse_queue = nullptr;
  tk.queue_size = 0;
  tk.queue_read = 0;
  tk.queue_write = 0;
  enable_interrupts();
  if (queue != nullptr) far_free(queue);
  tk.using_mouse = 0;
}

void save_mouse_state() {
  // A second save before a restore is ignored, which keeps the first buffer from being overwritten
  // and lost.
  if (!tk.using_mouse || no_mouse() || saved_driver_state != nullptr) return;
  uint16_t size = mouse_state_size();
  // At least one byte is requested, so that a driver reporting size 0 still yields a pointer to
  // mark the state as saved.
  void* buffer = far_calloc(size != 0 ? size : 1, 1);
  // Without memory the driver is left running as it is; the reset below happens only once its
  // state can be restored.
  if (buffer == nullptr) return;
  mouse_save_state(buffer);
  saved_driver_state = buffer;
  uint16_t buttons = 0;
  mouse_software_reset(buttons);
}

void restore_mouse_state() {
  if (saved_driver_state == nullptr) return;
  mouse_restore_state(saved_driver_state);
  far_free(saved_driver_state);
  saved_driver_state = nullptr;
}

// Each call shifts in one bit, 1 if the pointer was shown. Two nested calls with a visible pointer
// make the stack 1 and then 10 binary, as the second finds it already hidden. The first pop then
// takes 0 and changes nothing, and the second takes 1 and shows the pointer.
int16_t push_mouse_visibility() {
  if (no_mouse()) return 0;
  tk.visibility_stack <<= 1;
  if (tk.pointer_shown == 1) {
    tk.visibility_stack |= 1;
    hide_mouse();
    return 1;
  }
  return 0;
}

int16_t pop_mouse_visibility() {
  if (no_mouse()) return 0;
  int16_t bit = static_cast<int16_t>(tk.visibility_stack & 1);
  tk.visibility_stack >>= 1;
  // Comparing with pointer_shown avoids a second show or hide in a row, and also corrects a
  // pointer whose visibility changed between push and pop.
  if (bit && !tk.pointer_shown) show_mouse();
  else if (!bit && tk.pointer_shown) hide_mouse();
  return bit;
}

// One slot stays empty so that a full ring differs from an empty one, where both indexes are
// equal; 30 words thus hold 29 keys. From slot 29 the write index wraps to 0.
void put_mouse_key(uint16_t bios_word) {
  if (tk.mouse_queue == nullptr || tk.queue_size == 0 || tk.queue_write >= tk.queue_size) return;
  uint16_t next = static_cast<uint16_t>(tk.queue_write + 1);
  if (next >= tk.queue_size) next = 0;
  if (next == tk.queue_read) return;  // full: the new key is dropped
  // The word is stored before the index moves, so the index never exposes an unwritten slot.
  tk.mouse_queue[tk.queue_write] = bios_word;
  tk.queue_write = next;
}

// This is called by the driver, and so is any zone callback it invokes. When both releases arrive
// in one event, only the left one is handled.
void handle_mouse_event(uint16_t events, uint16_t, int16_t x, int16_t y) {
  if (events & EVENT_LEFT_RELEASED) {
    if (zone_head == nullptr) {
      put_mouse_key(tk.left_click_key);
      return;
    }
    MouseZone* zone = find_zone(static_cast<int16_t>(y / PIXELS_PER_CELL), static_cast<int16_t>(x / PIXELS_PER_CELL));
    // Once zones exist, a click outside them is ignored; the default left-click key applies only
    // to an empty set.
    if (zone == nullptr) return;
    // A callback returns a finished key word that is queued unchanged, while a plain zone key
    // still has to be encoded. Pixels 100, 60 look up row 7, column 12.
    put_mouse_key(zone->callback != nullptr ? zone->callback(zone->key) : encode_bios_key(zone->key));
  } else if (events & EVENT_RIGHT_RELEASED) {
    put_mouse_key(tk.right_click_key);
  }
}

// --- Zones ----------------------------------------------------------------------

int16_t add_zone(int16_t top, int16_t left, int16_t bottom, int16_t right, KeyCode key, ZoneCallback callback) {
  tk.error = TK_ERR_NONE;
  if (no_mouse()) return 0;
  int16_t screen_top = window_row(top), screen_bottom = window_row(bottom);
  int16_t screen_left = window_col(left), screen_right = window_col(right);
  // Coordinates are relative to the window and inclusive. With win_top 5 and win_bottom 14, row 9
  // becomes 14 and passes, while row 10 becomes 15 and fails.
  if (top < 0 || bottom < 0 || screen_top > tk.win_bottom || screen_bottom > tk.win_bottom || bottom < top) {
    tk.error = TK_ERR_ROWS;
    return 0;
  }
  if (left < 0 || right < 0 || screen_left > tk.win_right || screen_right > tk.win_right || right < left) {
    tk.error = TK_ERR_COLUMNS;
    return 0;
  }
  return add_screen_zone(screen_top, screen_left, screen_bottom, screen_right, key, callback);
}

// Takes screen coordinates without checking them. The current window becomes the owner, which the
// removals by window rely on.
int16_t add_screen_zone(int16_t top, int16_t left, int16_t bottom, int16_t right, KeyCode key, ZoneCallback callback) {
  tk.error = TK_ERR_NONE;
  if (no_mouse()) return 0;
  void* block = far_calloc(1, sizeof(MouseZone));
  if (block == nullptr) {
    tk.error = TK_ERR_NO_MEMORY;
    return 0;
  }
  MouseZone* zone = new (block) MouseZone{};
  zone->top = top;
  zone->left = left;
  zone->bottom = bottom;
  zone->right = right;
  zone->key = key;
  zone->callback = callback;
  zone->owner = static_cast<int16_t>(tk.current_window_id);
  zone->next = zone_head;
  zone_head = zone;
  return 1;
}

// An unknown window id returns 0 without setting tk.error.
int16_t add_window_zone(int16_t window_id, KeyCode key, ZoneCallback callback) {
  for (Window* window = &tk.screen_window; window != nullptr; window = window->next)
    if (window->id == window_id) return add_screen_zone(window->top, window->left, window->bottom, window->right, key, callback);
  return 0;
}

int16_t remove_zone(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  return remove_screen_zone(window_row(top), window_col(left), window_row(bottom), window_col(right));
}

int16_t remove_screen_zone(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  // Stops after the first match, so of several identical zones only the newest goes and an outer
  // caller's zone survives.
  bool done = false;
  return remove_zones_where([&](const MouseZone& zone) {
    if (done || zone.top != top || zone.left != left || zone.bottom != bottom || zone.right != right) return false;
    done = true;
    return true;
  });
}

int16_t remove_zones_in_rect(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  return remove_screen_zones_in_rect(window_row(top), window_col(left), window_row(bottom), window_col(right),
                                     static_cast<int16_t>(tk.current_window_id));
}

// A zone must lie wholly inside the rectangle and belong to the window; one that only overlaps the
// edge stays.
int16_t remove_screen_zones_in_rect(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t window_id) {
  return remove_zones_where([&](const MouseZone& zone) {
    return zone.owner == window_id && zone.top >= top && zone.bottom <= bottom && zone.left >= left &&
           zone.right <= right;
  });
}

int16_t remove_window_zones(int16_t window_id) {
  return remove_zones_where([&](const MouseZone& zone) { return window_id == 0 || zone.owner == window_id; });
}

// Searching newest first means that the latest of overlapping zones wins.
MouseZone* find_zone(int16_t row, int16_t column) {
  for (MouseZone* zone = zone_head; zone != nullptr; zone = zone->next)
    if (zone->top <= row && row <= zone->bottom && zone->left <= column && column <= zone->right) return zone;
  return nullptr;
}

MouseZone* current_zones() { return zone_head; }

// --- Zone sets --------------------------------------------------------------------

int16_t push_zones() {
  tk.error = TK_ERR_NONE;
  void* block = far_calloc(1, sizeof(ZoneSetSave));
  if (block == nullptr) {
    tk.error = TK_ERR_NO_MEMORY;
    return 0;
  }
  ZoneSetSave* save = new (block) ZoneSetSave{};
  // Ownership of the whole list moves to the saved set, and the current set starts empty. The save
  // is appended at the tail, where pop_zones looks for it.
  save->head = zone_head;
  ZoneSetSave** link = &saved_sets;
  while (*link != nullptr) link = &(*link)->next;
  *link = save;
  zone_head = nullptr;
  return 1;
}

void pop_zones() {
  // The current set is freed even when no saved set is left to replace it.
  remove_window_zones(0);
  if (saved_sets == nullptr) return;
  ZoneSetSave** link = &saved_sets;
  while ((*link)->next != nullptr) link = &(*link)->next;
  ZoneSetSave* last = *link;
  zone_head = last->head;
  *link = nullptr;
  last->~ZoneSetSave();
  far_free(last);
}

// Frees the saved sets only; stop_mouse clears the current one separately.
void drop_zone_sets() {
  while (saved_sets != nullptr) {
    ZoneSetSave* save = saved_sets;
    saved_sets = save->next;
    free_zone_list(save->head);
    save->~ZoneSetSave();
    far_free(save);
  }
}

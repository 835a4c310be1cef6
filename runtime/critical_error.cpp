// The critical-error box and its INT 24h entry.
#include "runtime/critical_error.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "runtime/common_boxes.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_config.h"
#include "runtime/screen_setup.h"
#include "toolkit/dialogs.h"
#include "toolkit/keyboard.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

constexpr int CRITICAL_TEXT_COUNT = 13;  // error codes 0..12 have texts of their own
constexpr int BOX_ROWS = 4;
// Cells under the box: 4 rows of at most a whole screen row.
constexpr int MAX_SAVED_CELLS = BOX_ROWS * 256;

// Raised for as long as the box is up, also when a key read unwinds.
struct InErrorGuard {
  // A count instead of a flag, so a second error raised while the first box is up does not clear
  // the state when it ends.
  InErrorGuard() { idle.in_error_count = static_cast<int16_t>(idle.in_error_count + 1); }
  ~InErrorGuard() { idle.in_error_count = static_cast<int16_t>(idle.in_error_count - 1); }
  InErrorGuard(const InErrorGuard&) = delete;
  InErrorGuard& operator=(const InErrorGuard&) = delete;
};

const char* error_text(uint16_t error_code) {
  // Only the low four bits choose the text: 0x13 gives code 3, and 14 falls back to 12, "General
  // failure".
  int code = error_code & 0x0F;
  // Codes 13 to 15 have no text of their own.
  if (code >= CRITICAL_TEXT_COUNT) code = CRITICAL_TEXT_COUNT - 1;
  const char* text = message_b(MSG_B_CRITICAL_ERRORS + code);
  return text != nullptr ? text : "";
}

// An applet's table may leave an entry null; an empty string keeps the drawing and strlen calls
// below valid.
const char* table_text(int index) {
  const char* text = message_b(index);
  return text != nullptr ? text : "";
}

// The device's name from its header, blanks at its end removed.
void device_name(const uint8_t* header, char* out, std::size_t size) {
  out[0] = 0;
  if (header == nullptr || size == 0) return;
  // The attribute word sits at offset 4 of a DOS device header, low byte first, so its top bit is
  // in byte 5. Character devices have an 8-byte name at offset 10; block devices have a unit count
  // there and up to 7 name bytes after it.
  const bool character_device = (header[5] & 0x80) != 0;  // bit 15 of the attribute word
  const uint8_t* name = header + (character_device ? 10 : 11);
  const std::size_t length = std::min<std::size_t>(character_device ? 8 : 7, size - 1);
  std::size_t used = 0;
  while (used < length && name[used] != 0) {
    out[used] = static_cast<char>(name[used]);
    ++used;
  }
  while (used > 0 && out[used - 1] == ' ') --used;
  out[used] = 0;
}

struct Answers {
  bool retry = false, ignore = false, fail = false;
};

// The flags are the high byte of the AX that DOS passes to INT 24h.
Answers allowed_answers(uint8_t flags) {
  Answers a{(flags & CRITICAL_RETRY_ALLOWED) != 0, (flags & CRITICAL_IGNORE_ALLOWED) != 0,
            (flags & CRITICAL_FAIL_ALLOWED) != 0};
  // DOS before 3.0 sets none of the bits; it always takes Retry and Ignore.
  if (!a.retry && !a.ignore && !a.fail) a.retry = a.ignore = true;
  return a;
}

// The answers on row 2 of the current window, then the "?".
void draw_answers(const Answers& answers, int16_t column) {
  const std::array<std::pair<bool, const char*>, 3> items{{{answers.retry, table_text(MSG_B_RETRY)},
                                                           {answers.ignore, table_text(MSG_B_IGNORE)},
                                                           {answers.fail, table_text(MSG_B_FAIL)}}};
  const auto row = static_cast<int16_t>(tk.win_top + 2);
  auto col = static_cast<int16_t>(tk.win_left + column);
  bool first = true;
  // With Retry not allowed, the row reads "Ignore, Fail": Ignore loses its separator and Fail
  // keeps its own.
  for (const auto& [allowed, item] : items) {
    if (!allowed) continue;
    const char* text = item;
    // The first answer shown has no separator before it.
    if (first && text[0] == ',' && text[1] == ' ') text += 2;
    first = false;
    draw_hot_text(row, col, tk.attr_normal, tk.attr_bright, text);
    col = static_cast<int16_t>(col + static_cast<int16_t>(std::strlen(text)));
  }
  // One blank cell is left between the last answer and the question mark.
  put_char_attr(row, static_cast<int16_t>(col + 1), tk.attr_reverse, '?');
}

// Loops until a letter for an allowed answer comes, in either case. Other keys, Esc and Enter
// among them, are ignored, so there is no way to leave without an answer.
int16_t read_answer(const Answers& answers) {
  for (;;) {
    KeyCode key = get_key();
    if (key >= 'a' && key <= 'z') key = static_cast<KeyCode>(key - 32);
    if (key == 'R' && answers.retry) return CRITICAL_RETRY;
    if (key == 'I' && answers.ignore) return CRITICAL_IGNORE;
    if (key == 'F' && answers.fail) return CRITICAL_FAIL;
  }
}

// Without a box to show the question in: the answer that ends the error
// soonest among those allowed.
int16_t answer_without_box(const Answers& answers) {
  // Retry comes last because it repeats the operation and may raise the same error again.
  if (answers.fail) return CRITICAL_FAIL;
  if (answers.ignore) return CRITICAL_IGNORE;
  return CRITICAL_RETRY;
}

}  // namespace

void install_critical_error_handler() { set_vector(INT_CRITICAL_ERROR, &critical_error_interrupt); }

void critical_error_interrupt(Registers& regs) {
  // The error code is the low byte of DI, and AX holds the flags and the drive number.
  const int16_t answer =
      handle_critical_error(regs.di & 0xFF, regs.ax, static_cast<const uint8_t*>(regs.pointer));
  // DOS takes the answer from AL; AH is kept as it was.
  regs.ax = static_cast<uint16_t>((regs.ax & 0xFF00) | (static_cast<uint16_t>(answer) & 0xFF));
}

char* format_critical_error_message(char* out, uint16_t error_code, uint16_t dos_ax, const uint8_t* device_header) {
  const auto flags = static_cast<uint8_t>(dos_ax >> 8);
  const char* operation = (flags & CRITICAL_WRITING) != 0 ? "writing" : "reading";
  if ((flags & CRITICAL_NOT_DISK) == 0) {
    // Drive 0 is A, so 2 gives C; the remainder keeps the letter within A to Z.
    const char drive = static_cast<char>('A' + (dos_ax & 0xFF) % 26);
    std::snprintf(out, CRITICAL_MESSAGE_SIZE, "%s error %s drive %c", error_text(error_code), operation, drive);
  } else {
    char name[9];
    device_name(device_header, name, sizeof name);
    std::snprintf(out, CRITICAL_MESSAGE_SIZE, "%s error %s device %s", error_text(error_code), operation, name);
  }
  return out;
}

int16_t handle_critical_error(uint16_t error_code, uint16_t dos_ax, const uint8_t* device_header) {
  InErrorGuard in_error;
  const Answers answers = allowed_answers(static_cast<uint8_t>(dos_ax >> 8));
  // The width the answer row asks for: 7 plus a share for each allowed answer, 28 when all three
  // are offered.
  const int w = 7 + (answers.retry ? 7 : 0) + (answers.ignore ? 8 : 0) + (answers.fail ? 6 : 0);

  char message[CRITICAL_MESSAGE_SIZE];
  format_critical_error_message(message, error_code, dos_ax, device_header);
  // The wider of message and answer row decides. "Not ready error reading drive A" has 31
  // characters, so with Retry and Fail (20) the result is 34, and the box covers 35 columns.
  const int big_w = std::max(static_cast<int>(std::strlen(message)), w) + 3;

  const int16_t top = place_row(-1, BOX_ROWS);
  const int16_t left = place_col(-1, static_cast<int16_t>(big_w + 1));
  const auto bottom = static_cast<int16_t>(top + BOX_ROWS - 1);
  // A long message may reach past the screen, so the right edge stops at the last column.
  const auto right = static_cast<int16_t>(std::min(left + big_w, static_cast<int>(tk.last_col)));
  std::array<uint16_t, MAX_SAVED_CELLS> under{};
  // The cells are saved before the window is created, while they still show what the box will
  // cover.
  save_rect(top, left, bottom, right, under.data());

  push_window(static_cast<int16_t>(tk.current_window_id));
  const int16_t box = create_coloured_window(top, left, bottom, right, -1, COLOUR_CLASS_ERROR);
  // No window was made, so the remembered one is dropped and an answer is chosen without asking.
  if (box <= 0) {
    pop_window();
    return answer_without_box(answers);
  }
  select_window(box);
  print_centred(0, tk.attr_bright, "%s", table_text(MSG_B_DOS_ERROR_TITLE));
  print_centred(1, tk.attr_bright, "%s", message);
  draw_answers(answers, static_cast<int16_t>((big_w - (w - 1)) / 2));

  // Keys typed before the box appeared must not answer a question the user has not seen.
  flush_keys();
  const int16_t cursor_was_visible = show_cursor();
  const int16_t answer = read_answer(answers);
  set_cursor_visible(cursor_was_visible);

  // The box goes first and the saved cells are put back over its place; only then does the
  // interrupted window become current again.
  delete_window(box);
  restore_rect(top, left, bottom, right, under.data());
  pop_window();
  return answer;
}

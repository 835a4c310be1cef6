// The print formatter's engine: templates, print lines, pages and the run
// that sends a text file to the DOS printer device.
#include "editor/print_formatter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "editor/editor_screen.h"
#include "editor/editor_state.h"
#include "editor/editor_versions.h"
#include "editor/line_list.h"
#include "editor/text_files.h"
#include "runtime/common_boxes.h"
#include "runtime/kernel_config.h"
#include "runtime/path_utils.h"
#include "runtime/screen_setup.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

// Turns a text file into printed pages. print_text repairs the settings, fills print_run and, for
// each copy, lets InputReader fetch pieces of input, from which format_print_line cuts one output
// line at a time. start_page and end_page put the margins and template lines around the body, and
// page_line in print_run tells when they are due. The page and template functions read the
// settings through print_run.settings, so that pointer must be set before they are called. Setting
// print_run.cancelled stops the output at the next line sent.
PrintRunState print_run;

namespace {

constexpr int INPUT_LINE_SIZE = 256;
constexpr int INPUT_CHUNK = 254;  // characters read at a time
constexpr int EXPANSION_SIZE = 256;
constexpr int CTRL_Z = 0x1A;
const char* const PRINTER_DEVICE = "PRN";

const PrintSettings& settings() { return *print_run.settings; }
int16_t body_last_line() { return static_cast<int16_t>(settings().page_length - settings().bottom_margin); }

// Bounded appends into the expansion of a template part.
struct Expansion {
  char text[EXPANSION_SIZE] = {};
  int length = 0;
  // Text past 255 characters is dropped without notice; the result is terminated after each
  // append.
  void add(const char* s) {
    while (*s != '\0' && length < EXPANSION_SIZE - 1) text[length++] = *s++;
    text[length] = '\0';
  }
  void add(char c) {
    const char s[2] = {c, '\0'};
    add(s);
  }
};

void add_date(Expansion& out, const DosDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%2d-%02d-%4d", date.month, date.day, date.year);
  out.add(text);
}

void add_time(Expansion& out, const DosTime& time) {
  // Hours 0 and 12 both show as 12, so 0:05 becomes "12:05am", 12:05 "12:05pm" and 13:05 "
  // 1:05pm".
  const int hour = time.hour % 12 == 0 ? 12 : time.hour % 12;
  char text[16];
  std::snprintf(text, sizeof text, "%2d:%02d%s", hour, time.minute, time.hour >= 12 ? "pm" : "am");
  out.add(text);
}

// What DOS records for a file; false when it cannot be opened.
bool file_stamp(const char* path, DosDate& date, DosTime& time) {
  uint16_t handle = 0;
  if (path == nullptr || *path == '\0' || dos_open(path, DOS_OPEN_READ, handle) != DOS_OK) return false;
  uint16_t t = 0, d = 0;
  const bool ok = dos_get_file_time(handle, t, d) == DOS_OK;
  dos_close(handle);
  if (!ok) return false;
  // DOS packs the year since 1980 into the top 7 bits, then 4 bits of month and 5 of day. The time
  // word below counts seconds in twos, so 29 there means 58.
  date = DosDate{static_cast<uint16_t>(1980 + (d >> 9)), static_cast<uint8_t>((d >> 5) & 0x0F),
                 static_cast<uint8_t>(d & 0x1F), 0};
  time = DosTime{static_cast<uint8_t>(t >> 11), static_cast<uint8_t>((t >> 5) & 0x3F),
                 static_cast<uint8_t>((t & 0x1F) * 2), 0};
  return true;
}

// The settings a run can work with: a bad value from anywhere (the form's
// checks let a left margin of 0 through) is brought into range.
PrintSettings usable_settings(const PrintSettings& given) {
  PrintSettings s = given;
  // The order matters: the right margin is raised to the corrected left one, and the page length
  // is measured against the corrected top and bottom margins.
  s.left_margin = std::max<int16_t>(s.left_margin, 1);
  s.right_margin = std::max<int16_t>(s.right_margin, s.left_margin);
  s.copies = std::max<int16_t>(s.copies, 1);
  s.line_spacing = std::max<int16_t>(s.line_spacing, 1);
  if (s.tab_expand < 1 || s.tab_expand > 32) s.tab_expand = 4;
  s.top_margin = std::max<int16_t>(s.top_margin, 0);
  s.bottom_margin = std::max<int16_t>(s.bottom_margin, 0);
  // Keeps at least one body line: margins of 3 and 3 with a length of 6 give a length of 7.
  if (s.page_length <= s.top_margin + s.bottom_margin) s.page_length = static_cast<int16_t>(s.top_margin + s.bottom_margin + 1);
  // An offset outside its margin becomes 0, which start_page and end_page take as no such line.
  if (s.header_offset < 0 || s.header_offset > s.top_margin) s.header_offset = 0;
  if (s.subheader_offset < 0 || s.subheader_offset > s.top_margin) s.subheader_offset = 0;
  if (s.footer_offset < 0 || s.footer_offset > s.bottom_margin) s.footer_offset = 0;
  s.header.back() = s.subheader.back() = s.footer.back() = '\0';
  return s;
}

// Sends one line and its line end to the printer; a failed write (the
// critical-error box has had its say) cancels the run.
void send_line(const char* text, int length) {
  if (print_run.cancelled != 0) return;
  DosFile* printer = print_run.printer;
  // The device is opened in binary mode, so the carriage return and line feed are written out
  // here.
  if ((length > 0 && dos_fwrite(text, 1, static_cast<std::size_t>(length), printer) != static_cast<std::size_t>(length)) ||
      dos_fwrite("\r\n", 1, 2, printer) != 2) {
    print_run.cancelled = 1;
  }
}

// Empty lines until the page line counter reaches line.
void empty_lines_until(int16_t line) {
  // Stops with page_line equal to line, which is then the next one to print. If the page is
  // already there or beyond, nothing is sent.
  while (print_run.page_line < line && print_run.cancelled == 0) {
    send_line("", 0);
    ++print_run.page_line;
  }
}

void send_template(const HeaderTemplate& text) {
  const int width = settings().right_margin;
  std::unique_ptr<char[]> line(new char[static_cast<std::size_t>(width) + 1]);
  format_template(text.data(), line.get());
  send_line(line.get(), width);
  ++print_run.page_line;
}

void show_progress(int16_t row, int16_t column, long value) {
  if (print_run.window <= 0) return;
  select_window(print_run.window);
  print_at(row, column, tk.attr_bright, "%-5ld", value);
}

// Reads one input line of at most 254 characters (a longer line goes on
// as the next input line). The line end is kept. A line of exactly 254
// characters takes its own line end, so it is not followed by an empty one.
// The temporary file is read in binary: its line ends are LF or CR LF, as
// the text's own, and only a Ctrl-Z that is its last byte ends it; any
// other Ctrl-Z is a character of the text.
struct InputReader {
  DosFile* file = nullptr;
  int pending = -1;  // a character read ahead
  int ahead = -1;    // a byte read ahead
  void rewind() {
    dos_fseek(file, 0, DOS_SEEK_SET);
    pending = ahead = -1;
  }
  int byte() {
    if (ahead >= 0) {
      const int b = ahead;
      ahead = -1;
      return b;
    }
    return dos_fgetc(file);
  }
  int next() {
    if (pending >= 0) {
      const int c = pending;
      pending = -1;
      return c;
    }
    const int c = byte();
    if (c != '\r' && c != CTRL_Z) return c;
    ahead = byte();
    if (c == '\r' && ahead == '\n') {
      ahead = -1;
      return '\n';
    }
    if (c == CTRL_Z && ahead < 0) return -1;
    return c;
  }
  // false at the end of the file. ended: the line end was read.
  bool read(char* line, bool& ended) {
    int n = 0, c = 0;
    ended = false;
    while (n < INPUT_CHUNK && (c = next()) >= 0) {
      line[n++] = static_cast<char>(c);
      if (c == '\n') {
        ended = true;
        break;
      }
    }
    line[n] = '\0';
    if (n == INPUT_CHUNK && !ended) {
      c = next();
      if (c == '\n' || c < 0) {
        ended = true;
      } else {
        pending = c;
      }
    }
    return n > 0;
  }
  // Drops the rest of the current line.
  void skip_line() {
    int c = 0;
    while ((c = next()) >= 0 && c != '\n') {
    }
  }
};

}  // namespace

void expand_template_part(char* output, int16_t alignment, const char* part_start, const char* part_end) {
  Expansion text;
  for (const char* p = part_start; p < part_end; ++p) {
    if (*p != '^') {
      text.add(*p);
      continue;
    }
    if (p + 1 < part_end && p[1] == '^') {  // one caret; the second starts a code
      text.add('^');
      continue;
    }
    // The rest of the part is dropped, so "Page ^P" prints "Page ". A complete pair that matches
    // no code below adds nothing.
    if (p + 2 >= part_end) break;  // a caret without its letter pair
    const char a = p[1], b = p[2];
    p += 2;
    if (a == 'C' && b == 'D') {
      add_date(text, dos_get_date());
    } else if (a == 'C' && b == 'T') {
      add_time(text, dos_get_time());
    } else if (a == 'F' && b == 'D') {
      add_date(text, print_run.file_date);
    } else if (a == 'F' && b == 'T') {
      add_time(text, print_run.file_time);
    } else if (a == 'F' && b == 'N') {
      const char* slash = std::strrchr(print_run.file_name, '\\');
      text.add(slash != nullptr ? slash + 1 : print_run.file_name);
    } else if (a == 'F' && b == 'P') {
      text.add(print_run.file_name);
    } else if (a == 'P' && b == 'N') {
      char number[8];
      std::snprintf(number, sizeof number, "%d", print_run.page_number);
      text.add(number);
    }
  }
  const int left = settings().left_margin - 1, right = settings().right_margin;
  const int usable = right - left;
  const int length = std::min(text.length, usable);
  int position = left;
  // With margins 5 and 75, usable is 71 and an 11-character text starts at 5 + 30 - 2 = 33,
  // counted from 0. The two spare columns asked for keep the start from falling left of the
  // margin; a wider text starts at the left margin.
  if (alignment == TEMPLATE_CENTRE && usable >= length + 2) {
    position = settings().left_margin + (usable - length) / 2 - 2;
  } else if (alignment == TEMPLATE_RIGHT) {
    position = right - length;
  }
  for (int i = 0; i < length; ++i) {
    // Parts share one line, so where they overlap the one expanded later overwrites the earlier.
    if (position + i >= 0 && position + i < right) output[position + i] = text.text[i];
  }
}

void format_template(const char* template_text, char* output) {
  const int width = settings().right_margin;
  std::memset(output, ' ', static_cast<std::size_t>(width));
  output[width] = '\0';
  const std::size_t size = strnlen(template_text, HEADER_TEMPLATE_SIZE - 1);
  const char* end = template_text + size;
  const char* first_bar = std::find(template_text, end, '|');
  expand_template_part(output, TEMPLATE_LEFT, template_text, first_bar);
  if (first_bar == end) return;
  // The first two bars split the template into left, centre and right; any further bar is printed
  // as part of the right text.
  const char* second_bar = std::find(first_bar + 1, end, '|');
  expand_template_part(output, TEMPLATE_CENTRE, first_bar + 1, second_bar);
  if (second_bar == end) return;
  expand_template_part(output, TEMPLATE_RIGHT, second_bar + 1, end);
}

void format_print_line(int16_t number, char* input, char* output) {
  const PrintSettings& s = settings();
  const int right = s.right_margin;
  std::memset(output, ' ', static_cast<std::size_t>(right));
  output[right] = '\0';
  // A column counted from 0. As the left margin is never above the right one in usable settings,
  // there is room for at least one character, so each call shortens the input and the loop in
  // print_text comes to an end.
  int position = s.left_margin - 1;
  if (s.line_numbers != 0) {
    // The number in 6 columns and two blanks. A right margin too close to
    // the left one leaves one column for text: the padding goes first, then
    // the blank after the number, then its leading digits.
    const int room = std::max(right - position - 1, 0);
    char text[24];
    int length = std::snprintf(text, sizeof text, "%6d  ", number);
    if (length > room) {
      const int digits = std::snprintf(text, sizeof text, "%d", number);
      // With margins 1 and 6, room is 5 and number 42 becomes "  42 ". With room for only the
      // digits, the blank after them goes too.
      length = room > digits ? std::snprintf(text, sizeof text, "%*d ", room - 1, number) : digits;
    }
    // Cuts leading digits: number 123 in a room of 2 shows as "23".
    const int skip = std::max(length - room, 0);
    for (int i = skip; i < length; ++i) output[position++] = text[i];
  }
  const char* in = input;
  while (*in != '\0' && *in != '\n' && position < right) {
    const auto c = static_cast<unsigned char>(*in++);
    if (c == '\t') {
      // Tab stops count from the paper's first column, not from the left margin or the text: with
      // a size of 8, column 10 moves to 16.
      position = std::min((position / s.tab_expand + 1) * s.tab_expand, right);
    } else {
      output[position++] = static_cast<char>(s.strip_high_bit != 0 ? c & 0x7F : c);
    }
  }
  // A line that exactly fills the width ends here as well, so its line end does not cause an extra
  // empty line.
  if (*in == '\n' || *in == '\0') {
    input[0] = '\0';
  } else {
    // The rest moves to the front for the next call; the ranges overlap, which memcpy would not
    // allow.
    std::memmove(input, in, std::strlen(in) + 1);
  }
}

void start_page() {
  const PrintSettings& s = settings();
  if (s.pause_pages != 0) {
    static const char* const lines[] = {"Please insert a sheet of paper into the printer and", "select desired action:",
                                        nullptr};
    static const char* const buttons[] = {"Print page", "Cancel print", nullptr};
    if (run_action_prompt_editor(lines, buttons, 1, " Paper Needed! ") != 1) {
      print_run.cancelled = 1;
      return;
    }
  }
  print_run.page_line = 1;
  if (s.header_offset > 0) {
    empty_lines_until(s.header_offset);
    send_template(s.header);
  }
  if (s.subheader_offset > 0) {
    empty_lines_until(s.subheader_offset);
    send_template(s.subheader);
  }
  empty_lines_until(static_cast<int16_t>(s.top_margin + 1));
}

void end_page() {
  const PrintSettings& s = settings();
  if (s.footer_offset > 0) {
    empty_lines_until(static_cast<int16_t>(body_last_line() + s.footer_offset));
    send_template(s.footer);
  }
  // The page is finished with empty lines, not a form feed, so page_length must match the paper.
  // For 66 lines the counter ends at 67.
  empty_lines_until(static_cast<int16_t>(s.page_length + 1));
  ++print_run.page_number;
  // The next page starts only when there is another line to print, so text that ends with a full
  // page is not followed by a blank one.
  print_run.page_line = 0;
}

int16_t print_text(const char* current_name, const char* temporary_name, const PrintSettings* given) {
  DosFile* input = dos_fopen(temporary_name, "rb");
  if (input == nullptr) {
    char shown[64];
    show_error_box_editor("Unable to open '%.55s'!", shorten_path(temporary_name, shown, 55, 0));
    return -1;
  }
  DosFile* printer = dos_fopen(PRINTER_DEVICE, "wb");
  if (printer == nullptr) {
    dos_fclose(input);
    show_error_box_editor("Unable to open '%.55s'!", PRINTER_DEVICE);
    return -1;
  }
  const PrintSettings s = usable_settings(*given);
  print_run = PrintRunState{};
  print_run.settings = &s;
  print_run.printer = printer;
  print_run.file_name = current_name != nullptr ? current_name : "";
  if (!file_stamp(print_run.file_name, print_run.file_date, print_run.file_time) &&
      !file_stamp(temporary_name, print_run.file_date, print_run.file_time)) {
    print_run.file_date = dos_get_date();
    print_run.file_time = dos_get_time();
  }
  std::unique_ptr<char[]> line(new char[INPUT_LINE_SIZE]);
  std::unique_ptr<char[]> output(new char[static_cast<std::size_t>(s.right_margin) + 1]);

  const int16_t previous = static_cast<int16_t>(tk.current_window_id);
  print_run.window = open_window(7, 15, 13, 65, " Printing! ", -1, COLOUR_CLASS_DIALOG);
  if (print_run.window > 0) {
    char shown[40];
    print_at(1, 2, tk.attr_normal, "File: %s", shorten_path(print_run.file_name, shown, 30, 0));
    print_at(3, 2, tk.attr_normal, "%s", "Copy:");
    print_at(3, 17, tk.attr_normal, "%s", "Page:");
    print_at(3, 32, tk.attr_normal, "%s", "Line:");
    print_centred(5, tk.attr_bright, "%s", "Press Esc to cancel!");
  }

  InputReader reader{input};
  for (int16_t copy = 1; copy <= s.copies && print_run.cancelled == 0; ++copy) {
    show_progress(3, 8, copy);
    reader.rewind();
    print_run.page_number = s.first_page;
    print_run.printed_line = 1;
    print_run.page_line = 0;
    bool ended = false;
    while (print_run.cancelled == 0 && reader.read(line.get(), ended)) {
      if (check_escape() != 0) {
        print_run.cancelled = 1;
        break;
      }
      show_progress(3, 38, print_run.page_line + 1);
      do {
        if (print_run.page_line == 0) {
          show_progress(3, 23, print_run.page_number);
          start_page();
          if (print_run.cancelled != 0) break;
        }
        if (check_escape() != 0) {
          print_run.cancelled = 1;
          break;
        }
        format_print_line(print_run.printed_line, line.get(), output.get());
        send_line(output.get(), s.right_margin);
        ++print_run.page_line;
        for (int16_t extra = 1; extra < s.line_spacing && print_run.page_line <= body_last_line(); ++extra) {
          send_line("", 0);
          ++print_run.page_line;
        }
        if (print_run.page_line > body_last_line()) end_page();
        ++print_run.printed_line;
        if (s.truncate_lines != 0) {
          line[0] = '\0';
          if (!ended) reader.skip_line();
        }
      } while (line[0] != '\0' && print_run.cancelled == 0);
    }
    if (print_run.cancelled == 0 && print_run.page_line != 0) end_page();
  }
  if (print_run.cancelled != 0 && print_run.page_line != 0) {
    // The sheet that was started is fed out.
    print_run.cancelled = 0;
    empty_lines_until(static_cast<int16_t>(s.page_length + 1));
    print_run.cancelled = 1;
  }
  if (print_run.window > 0) close_window(print_run.window);
  select_window(previous);
  const bool closed = dos_fclose(printer) == 0;
  dos_fclose(input);
  const int16_t result = print_run.cancelled == 0 && closed ? 1 : -1;
  print_run.window = 0;
  print_run.printer = nullptr;
  print_run.settings = nullptr;
  return result;
}

void print_command(int16_t block_flag) {
  if (block_flag != 0 && ed.block_marked == 0) return;
  ed.help_topic = "Print Formatter";
  const int16_t accepted = print_setup(&ed.config.print, ed.file_name.data());
  update_key_bar_editor();
  if (accepted == 0) return;
  // A name of our own in the work directory that no file has yet.
  char temporary[FILE_NAME_SIZE + 16] = {};
  for (unsigned n = 0; n < 0x10000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "EDPR%04X.TMP", n);
    make_work_path(temporary, name);
    uint8_t attributes = 0;
    if (dos_get_attributes(temporary, attributes) != DOS_OK) break;
  }
  store_line();
  if (write_text(temporary, block_flag) == 1) print_text(ed.file_name.data(), temporary, &ed.config.print);
  dos_delete(temporary);
}

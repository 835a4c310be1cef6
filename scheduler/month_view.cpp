// Month At A Glance. A page shows two rows of three month blocks; each
// block has a heading row and six rows of 3-column day cells, Sunday first.
#include "scheduler/month_view.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "runtime/idle_hook.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/screen_setup.h"
#include "scheduler/dates.h"
#include "scheduler/main_menu.h"
#include "scheduler/main_screen.h"
#include "scheduler/scheduler_state.h"
#include "toolkit/dialogs.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// The four buttons opened by open_month_view post these codes, and the switch in run_month_view
// acts on them; they lie outside 1-6, which the month blocks' mouse zones use.
constexpr KeyCode KEY_QUARTER_BACK = 129;
constexpr KeyCode KEY_MONTH_BACK = 130;
constexpr KeyCode KEY_QUARTER_ON = 131;
constexpr KeyCode KEY_MONTH_ON = 132;
// Pop-up rows of the two month headings. Six day rows follow each, 6-11 and 14-19, which leaves
// row 12 free for the line between them.
constexpr int16_t UPPER_HEADING_ROW = 5, LOWER_HEADING_ROW = 13;

// Shared by all the functions here. popup and buttons hold window ids, 0 when closed; draw_months
// alone sets the other fields, and the first and last keys are the yyyymm bounds that tell whether
// a date is on the page.
struct MonthViewState {
  int16_t popup = 0;
  std::array<int16_t, 4> buttons{};
  int16_t first_month = 1, first_year = 1980;
  long first_key = 0;
  long last_key = 0;
};
MonthViewState page;

// A month as the number yyyymm, which orders as the months do.
long month_key(int16_t month, int16_t year) { return year * 100L + month; }

bool is_menu_key(KeyCode key) {
  return key == KEY_F2 || key == KEY_F10 || key == KEY_ALT_F || key == KEY_ALT_O || key == KEY_ALT_Q ||
         key == KEY_ALT_W;
}

// Place of a month on the page: 0-2 the upper row, 3-5 the lower.
int16_t page_index(int16_t month, int16_t year) {
  // The year term carries the count over New Year: on a page starting October 1993, January 1994
  // gives 12 + 1 - 10 = 3, the first block of the lower row.
  return static_cast<int16_t>((year - page.first_year) * 12 + month - page.first_month);
}

// Works from the month alone because a page starts on a quarter, so a month's place in its quarter
// is its place in the row: January 4, February 28, March 52.
int16_t block_column(int16_t month) { return static_cast<int16_t>(((month - 1) % 3) * 24 + 4); }

int16_t clamp_day(int16_t month, int16_t day, int16_t year) {
  const int16_t length = get_days_in_month(month, year);
  return day > length ? length : day;
}

// Paints just the two digit columns, so the gap to the next day keeps its colour. The pop-up must
// be the selected window and the month must be on the page.
void paint_cell(int16_t month, int16_t day, int16_t year, uint8_t attr) {
  int16_t row = 0, column = 0;
  month_cell_position(month, day, year, &row, &column);
  paint_rect_in_window(row, column, row, static_cast<int16_t>(column + 1), attr);
}

}  // namespace

void month_page(int16_t* first_month, int16_t* first_year) {
  *first_month = page.first_month;
  *first_year = page.first_year;
}

void month_cell_position(int16_t month, int16_t day, int16_t year, int16_t* row, int16_t* column) {
  const int16_t f = compute_weekday(month, 1, year);
  const int16_t h = page_index(month, year) >= 3 ? LOWER_HEADING_ROW + 1 : UPPER_HEADING_ROW + 1;
  // f is the weekday of the 1st, Sunday being 0, so the first row holds 7 - f days. With f = 3,
  // day 1 stands at column (1 + 3 - 1) * 3 = 9 of the block and day 4 ends the row.
  if (day <= 7 - f) {
    *row = h;
    *column = static_cast<int16_t>((day + f - 1) * 3);
  } else {
    // Counts days from the first cell of the second row: with f = 3, day 5 gives 0, the Sunday
    // cell. The latest case, day 31 with f = 6, gives 29 and so the sixth row.
    const int16_t d = static_cast<int16_t>(day + f - 8);
    *row = static_cast<int16_t>(h + 1 + d / 7);
    *column = static_cast<int16_t>((d % 7) * 3);
  }
  *column = static_cast<int16_t>(*column + block_column(month));
}

uint8_t month_day_colour(int16_t month, int16_t day, int16_t year) {
  const int16_t weekday = compute_weekday(month, day, year);
  uint8_t attr = weekday == 0 || weekday == 6 ? tk.attr_bright : tk.attr_normal;
  int16_t today_month = 0, today_day = 0, today_year = 0;
  get_today(&today_month, &today_day, &today_year);
  // Setting the high bit on top of the colour already chosen keeps a weekend bright when it is
  // also today.
  if (month == today_month && day == today_day && year == today_year) attr = static_cast<uint8_t>(attr | 0x80);
  return attr;
}

int16_t month_day_at_pointer(int16_t month, int16_t year) {
  const int16_t r = get_mouse_row_in_window(), x = get_mouse_col_in_window();
  const int16_t offset = block_column(month);
  // Without this test the division below, which truncates towards zero, would count a pointer one
  // or two columns left of the block as being on Sunday.
  if (x < offset) return -1;
  // Rounds down to the start of a 3-column cell, so the gap after a day counts as that day: with
  // offset 4, x = 9 gives 7, the Monday cell.
  const auto column = static_cast<int16_t>(offset + ((x - offset) / 3) * 3);
  const int16_t length = get_days_in_month(month, year);
  // Hits are found through month_cell_position, so they follow the same layout as the painting; a
  // blank cell matches no day and ends in -1.
  for (int16_t d = 1; d <= length; ++d) {
    int16_t cell_row = 0, cell_column = 0;
    month_cell_position(month, d, year, &cell_row, &cell_column);
    if (cell_row == r && cell_column == column) return d;
  }
  return -1;
}

void open_month_view() {
  set_clock_enabled(0);
  const int16_t top = place_row(-1, MONTH_VIEW_ROWS);
  const auto right = static_cast<int16_t>(tk.last_col - 2);
  page.popup = open_window(top, 1, static_cast<int16_t>(top + MONTH_VIEW_ROWS - 1), right, MONTH_VIEW_TITLE,
                           static_cast<int16_t>(DEFAULT_CLASS_WINDOW_FLAGS | WF_SHADOW), COLOUR_CLASS_SCREEN);
  if (page.popup <= 0) return;
  // Width and colours are read while the pop-up is the current window, before the buttons open
  // windows of their own.
  const auto width = static_cast<int16_t>(tk.win_width);
  const uint8_t normal = tk.attr_normal, bright = tk.attr_bright;

  struct Button {
    int16_t column;
    const char* label;
    KeyCode key;
  };
  // The forward buttons are placed from the right edge, so they follow the window's width; on both
  // sides the quarter button is the outer one.
  const std::array<Button, 4> buttons{{{3, " \x11\x11 ", KEY_QUARTER_BACK},
                                       {12, " \x11 ", KEY_MONTH_BACK},
                                       {static_cast<int16_t>(width - 9), " \x10\x10 ", KEY_QUARTER_ON},
                                       {static_cast<int16_t>(width - 17), " \x10 ", KEY_MONTH_ON}}};
  for (std::size_t b = 0; b < 4; ++b)
    page.buttons[b] = open_button(static_cast<int16_t>(top + 1), buttons[b].column, COLOUR_CLASS_DIALOG, normal,
                                  buttons[b].label, buttons[b].key);
  select_window(page.popup);

  // One heading line serves both rows of months, since their columns coincide. A block is 20
  // columns wide with a gap of 4, the same step of 24 as in block_column.
  print_at(3, 4, normal, "%s", "Su Mo Tu We Th Fr Sa    Su Mo Tu We Th Fr Sa    Su Mo Tu We Th Fr Sa");
  for (int16_t block = 0; block < 3; ++block) {
    const auto column = static_cast<int16_t>(4 + block * 24);
    paint_rect_in_window(3, column, 3, static_cast<int16_t>(column + 1), bright);
    paint_rect_in_window(3, static_cast<int16_t>(column + 18), 3, static_cast<int16_t>(column + 19), bright);
  }

  for (int16_t row = 4; row <= 20; ++row) {
    put_char_attr_in_window(row, 2, normal, 221);
    put_char_attr_in_window(row, static_cast<int16_t>(width - 3), normal, 222);
  }
  // Runs after the side edges and over their end cells too, so the corners take the horizontal
  // edge's characters.
  for (int16_t column = 2; column <= width - 3; ++column) {
    put_char_attr_in_window(4, column, normal, 220);
    put_char_attr_in_window(20, column, normal, 223);
  }
  // The line functions get screen positions, hence win_top and win_left, while the calls above use
  // positions in the window. Columns 26 and 50 lie in the gaps between blocks, which the day cells
  // never write to.
  draw_hline(static_cast<int16_t>(tk.win_top + 12), static_cast<int16_t>(tk.win_left + 3),
             static_cast<int16_t>(width - 6), 1, normal, 1);
  for (int16_t column : {26, 50})
    draw_vline(static_cast<int16_t>(tk.win_top + 5), static_cast<int16_t>(tk.win_left + column), 15, 1, normal, 1);
}

// Undoes open_month_view in reverse order, buttons before the pop-up beneath them. Each id is set
// to 0, so a second call closes nothing twice.
void close_month_view() {
  for (auto it = page.buttons.rbegin(); it != page.buttons.rend(); ++it) {
    if (*it > 0) {
      remove_window_zones(*it);
      close_window(*it);
    }
    *it = 0;
  }
  if (page.popup > 0) {
    select_window(page.popup);
    remove_window_zones(page.popup);
    close_window(page.popup);
    page.popup = 0;
  }
  set_clock_enabled(1);
}

void draw_months(int16_t month, int16_t year) {
  select_window(page.popup);
  // The old page's zones go first; otherwise each page turn would add six more over the same
  // blocks.
  remove_zones_in_rect(6, 0, 19, static_cast<int16_t>(tk.win_width - 1));
  // A month outside 1-12 only tells the direction, not the distance: -2 and 0 both give October of
  // the year before. A month in range drops to its quarter start, as 5 becomes 4.
  if (month <= 0) {
    month = 10;
    --year;
  } else if (month > 12) {
    month = 1;
    ++year;
  } else {
    month = static_cast<int16_t>(((month - 1) / 3) * 3 + 1);
  }
  page.first_month = month;
  page.first_year = year;
  page.first_key = month_key(month, year);
  int16_t last_month = month, last_year = year;
  for (int16_t block = 0; block < 6; ++block) {
    const int16_t heading = block < 3 ? UPPER_HEADING_ROW : LOWER_HEADING_ROW;
    const int16_t column = block_column(month);
    print_at(heading, column, tk.attr_bright, "%-11s %8d", month_names[static_cast<std::size_t>(month)], year);
    const int16_t f = compute_weekday(month, 1, year);
    const int16_t length = get_days_in_month(month, year);
    // All 42 cells are written for every month, blanks included, so nothing of the previous page
    // remains. With f = 3, cell 3 is day 1.
    for (int16_t cell = 0; cell < 42; ++cell) {
      const auto row = static_cast<int16_t>(heading + 1 + cell / 7);
      const auto cell_column = static_cast<int16_t>(column + (cell % 7) * 3);
      const auto day = static_cast<int16_t>(cell - f + 1);
      if (day < 1 || day > length) {
        // A blank Saturday is one column shorter, which keeps the block within its 20 columns.
        print_at(row, cell_column, tk.attr_normal, "%s", cell % 7 == 6 ? "  " : "   ");
      } else {
        print_at(row, cell_column, month_day_colour(month, day, year), "%2d", day);
        // The gap is written apart in the normal colour, so that bright or blinking does not
        // spread beyond the digits.
        if (cell % 7 != 6) put_char_attr_in_window(row, static_cast<int16_t>(cell_column + 2), tk.attr_normal, ' ');
      }
    }
    // The zone's key is the block number 1-6, which run_month_view turns back into a month; the
    // heading row is left out.
    add_zone(static_cast<int16_t>(heading + 1), column, static_cast<int16_t>(heading + 6),
             static_cast<int16_t>(column + 19), static_cast<KeyCode>(block + 1), nullptr);
    // Kept because the loop steps month past the page's end: a page from October ends with month
    // at April, while its last month is March.
    last_month = month;
    last_year = year;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  page.last_key = month_key(last_month, last_year);
  clear_window_span(2, 1, static_cast<int16_t>(tk.win_width - 2));
  print_centred(2, tk.attr_bright, "%-11s %4d - %-11s %4d", month_names[static_cast<std::size_t>(page.first_month)],
                page.first_year, month_names[static_cast<std::size_t>(last_month)], last_year);
}

void run_month_view() {
  open_month_view();
  if (page.popup <= 0) {
    sched.view = VIEW_CALENDAR;
    return;
  }
  draw_months(sched.current_month, sched.current_year);
  // Each pass highlights the current date, reads a key, and works out the new date in local
  // variables. sched keeps the old date until the end, so its cell can be repainted first.
  while (sched.view == VIEW_MONTH) {
    sched.help_topic = MONTH_VIEW_HELP;
    select_window(page.popup);
    paint_cell(sched.current_month, sched.current_day, sched.current_year, tk.attr_reverse);
    const KeyCode key = get_key();
    select_window(page.popup);
    int16_t month = sched.current_month, day = sched.current_day, year = sched.current_year;
    bool day_moved = false, month_moved = false, jumped = false;
    switch (key) {
      case 1: case 2: case 3: case 4: case 5: case 6: {
        // On a page from October 1993, key 5 gives 10 + 4 = 14, thus February 1994. A click on a
        // blank cell leaves the date as it was.
        int16_t m = static_cast<int16_t>(page.first_month + key - 1), y = page.first_year;
        if (m > 12) {
          m = static_cast<int16_t>(m - 12);
          ++y;
        }
        const int16_t d = month_day_at_pointer(m, y);
        if (d != -1) {
          month = m;
          day = d;
          year = y;
        }
        break;
      }
      case KEY_ENTER:
      case KEY_ESC:
      case KEY_F3: sched.view = VIEW_CALENDAR; break;
      case KEY_CTRL_U: sched.view = VIEW_USAGE_GRAPH; break;
      // The month may leave 1-12 here, down to -2 or up to 15; it is brought back into range after
      // the switch.
      case KEY_QUARTER_BACK: month = static_cast<int16_t>(month - 3); month_moved = true; break;
      case KEY_MONTH_BACK:
      case KEY_PGUP: --month; month_moved = true; break;
      case KEY_QUARTER_ON: month = static_cast<int16_t>(month + 3); month_moved = true; break;
      case KEY_MONTH_ON:
      case KEY_PGDN: ++month; month_moved = true; break;
      case KEY_CTRL_HOME: {
        get_today(&month, &day, &year);
        const long today_key = month_key(month, year);
        // Only when today is off the page is a new page drawn, and jumped then skips the steps
        // below, which would paint the old date's cell on a page that no longer holds it.
        if (today_key < page.first_key || today_key > page.last_key) {
          paint_cell(sched.current_month, sched.current_day, sched.current_year,
                     month_day_colour(sched.current_month, sched.current_day, sched.current_year));
          draw_months(month, year);
          jumped = true;
        }
        break;
      }
      case KEY_DOWN: day = static_cast<int16_t>(day + 7); day_moved = true; break;
      case KEY_UP: day = static_cast<int16_t>(day - 7); day_moved = true; break;
      case KEY_RIGHT: ++day; day_moved = true; break;
      case KEY_LEFT: --day; day_moved = true; break;
      case KEY_END: day = get_days_in_month(month, year); break;
      case KEY_HOME: day = 1; break;
      case KEY_F9: switch_task(&update_key_bar); break;
      case KEY_F4:
      case KEY_F5:
      case KEY_F6:
      case KEY_F7:
        // Leaves for the calendar and puts the key back, to be read again once this view has
        // closed.
        sched.view = VIEW_CALENDAR;
        push_key(key);
        break;
      default:
        if (is_menu_key(key)) run_menu_command(key);
        break;
    }
    if (!jumped) {
      select_window(page.popup);
      paint_cell(sched.current_month, sched.current_day, sched.current_year,
                 month_day_colour(sched.current_month, sched.current_day, sched.current_year));
      if (day_moved) normalise_date(&month, &day, &year);
      if (month_moved) {
        if (month < 1) {
          month = static_cast<int16_t>(month + 12);
          --year;
        } else if (month > 12) {
          month = static_cast<int16_t>(month - 12);
          ++year;
        }
      }
      // Comes after the month and year are settled, since the length depends on both: January 31
      // moved on a month becomes February 28, or 29 in a leap year.
      day = clamp_day(month, day, year);
      const long new_key = month_key(month, year);
      // Going back turns the page by one quarter: from a January page, 1 - 3 = -2 makes
      // draw_months start at October of the year before. A month step is at most 3, so the new
      // month is on that page.
      if (new_key < page.first_key) {
        draw_months(static_cast<int16_t>(page.first_month - 3), page.first_year);
      } else if (new_key > page.last_key) {
        int16_t last_month = static_cast<int16_t>(page.first_month + 5), last_year = page.first_year;
        if (last_month > 12) {
          last_month = static_cast<int16_t>(last_month - 12);
          ++last_year;
        }
        // Going on turns a whole page: January to June has last month 6, and 6 + 3 = 9 drops to
        // July. After December, 15 gives January of the next year.
        draw_months(static_cast<int16_t>(last_month + 3), last_year);
      }
    }
    sched.current_month = month;
    sched.current_day = day;
    sched.current_year = year;
  }
  close_month_view();
}

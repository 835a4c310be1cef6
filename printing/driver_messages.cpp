// Driver messages: the message table, formatting, the display and prompt
// hooks with their standard-output defaults, and the job context that a
// fatal message returns to.
#include "printing/driver_messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/bios_keyboard.h"
#include "platform/dos.h"
#include "printing/driver_system.h"

// Turns a message code and one argument into text, shows it, and for severities from MSG_FATAL up
// leaves the print job. The show functions fill one shared buffer and pass it to
// emit_driver_message, which picks the severity prefix, displays, collects a reply if asked, and
// only then acts on a fatal severity. Hooks in driver_hooks replace the console steps one by one.
// The fatal path runs cleanup first, then throws to the recorded job context, and ends the program
// only if none is recorded.
DriverHooks driver_hooks;
JobContext job_context;

// The catch-all row has to stay last: the first matching row wins, so placed higher it would hide
// the rows below it. A text's conversion must suit the argument its callers pass; a "%s" text
// given only a number prints an empty string there.
const DriverMessageRow driver_message_table[] = {
    {1, 1, ""},
    {10, 10, "%s - Any key to cont."},
    {11, 11, "Unable to load Select File %s"},
    {20, 20, "Unable to Open Parallel Printer Port %d"},
    {21, 21, "Unable to Open Serial Printer Port %d"},
    {22, 22, "Unable to Open Printer %d"},
    {23, 23, "Unable to Open File/Device %s"},
    {24, 24, "Unable to Open Network Printer %d"},
    {25, 25, "Unable to get Buffer Space"},
    {29, 29, "Unknown Printer Open Error %d"},
    {30, 30, "Unable to Close Parallel Printer Port %d"},
    {31, 31, "Unable to Close Serial Printer Port %d"},
    {32, 32, "Unable to Close Printer %d"},
    {33, 33, "Unable to Close File/Device %s"},
    {34, 34, "Unable to Spool Printer %d"},
    {35, 35, "Unable to Spool Printer File %s"},
    {39, 39, "Unknown Printer Close Error %d"},
    {40, 40, "Printer Busy. ('A' to Abort, 'I' to Ignore)"},
    {41, 41, "Printer Out of Paper. ('A' to Abort, 'I' to Ignore)"},
    {42, 42, "Printer not On Line. ('A' to Abort, 'I' to Ignore)"},
    {43, 43, "Printer Write Error."},
    {44, 44, "Printer OK"},
    {45, 45, "Printer Abort"},
    {46, 46, "Printer Ignored"},
    {0, 65535, "Unknown Message"},
};

// Searched with the severity bits alone: flags 110h give 10h and so "WARNING - ". Severities below
// 10h fall through to the last row and get no prefix.
const DriverMessageRow severity_prefix_table[] = {
    {0x10, 0x1F, "WARNING - "},
    {0x20, 0x2F, "ERROR - "},
    {0x30, 0x7F, "FATAL ERROR - "},
    {0, 65535, ""},
};

namespace {

// Overwritten by the next formatted message, so a display hook that wants to keep the text must
// copy it.
char message_buffer[DRIVER_MESSAGE_SIZE];
char reply_buffer[DRIVER_REPLY_SIZE];

bool flag_character(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// printf rules for the conversions the message texts use: "%d" takes the
// argument's number, "%s" its text, "%%" is a percent sign; flags, width and
// precision are honoured. Anything else is copied as it stands, so a
// format can never read an argument that is not there.
void format_message(char* out, std::size_t size, const char* format, const DriverArgument& argument) {
  // One byte is held back for the terminator throughout, so size must be at least 1.
  std::size_t n = 0;
  const char* p = format ? format : "";
  while (*p && n + 1 < size) {
    if (*p != '%') {
      out[n++] = *p++;
      continue;
    }
    if (p[1] == '%') {
      out[n++] = '%';
      p += 2;
      continue;
    }
    // q runs over flags, width and precision to the conversion letter. A "*" width is not skipped,
    // so such a conversion is copied as text and snprintf needs just the one argument it is given.
    const char* q = p + 1;
    while (flag_character(*q)) ++q;
    while (digit(*q)) ++q;
    if (*q == '.') {
      ++q;
      while (digit(*q)) ++q;
    }
    const std::size_t spec_length = static_cast<std::size_t>(q - p);
    char spec[24];
    // The 3 leaves room for "ld" and the terminator, so at most 21 characters of the conversion,
    // percent sign included, are accepted. On rejection only the percent sign is copied here; the
    // rest follows as ordinary characters.
    if ((*q != 'd' && *q != 's') || spec_length + 3 > sizeof spec) {
      out[n++] = *p++;
      continue;
    }
    std::memcpy(spec, p, spec_length);
    int written = 0;
    if (*q == 'd') {
      // The number is a long, so "%05d" is rebuilt as "%05ld".
      std::memcpy(spec + spec_length, "ld", 3);
      written = std::snprintf(out + n, size - n, spec, argument.number);
    } else {
      std::memcpy(spec + spec_length, "s", 2);
      written = std::snprintf(out + n, size - n, spec, argument.text ? argument.text : "");
    }
    // snprintf reports the length it wanted, not what fitted. With size 260, n at 250 and 40
    // wanted, n becomes 259 and the loop ends.
    if (written > 0) n = std::min(n + static_cast<std::size_t>(written), size - 1);
    p = q + 1;
  }
  out[n] = '\0';
}

}  // namespace

// The loop has no bound of its own: a table without a closing 0 .. 65535 row would be read past
// its end.
const char* find_message_text(const DriverMessageRow* table, uint16_t code) {
  if (!table) return "";
  for (const DriverMessageRow* row = table;; ++row) {
    // The last row of every table (0 .. 65535) holds every code.
    if (code >= row->low && code <= row->high) return row->text ? row->text : "";
  }
}

const char* show_driver_message(const DriverMessageRow* table, uint16_t code, uint16_t flags,
                                DriverArgument argument) {
  return show_driver_text(find_message_text(table, code), flags, argument);
}

const char* show_driver_text(const char* format, uint16_t flags, DriverArgument argument) {
  format_message(message_buffer, sizeof message_buffer, format, argument);
  return emit_driver_message(message_buffer, flags);
}

// Returns the reply, or null when none was asked for. A reply to a fatal message is read but never
// reaches the caller, since control does not come back.
const char* emit_driver_message(const char* text, uint16_t flags) {
  const uint16_t severity = flags & MSG_SEVERITY_MASK;
  const char* prefix = find_message_text(severity_prefix_table, severity);
  if (!text) text = "";
  if (driver_hooks.display) {
    driver_hooks.display(prefix, text, flags);
  } else {
    dos_write_stdout(prefix);
    dos_write_stdout(text);
    // Keys typed before the message appeared are discarded so that they cannot answer it. This
    // belongs to the default display; a display hook has to do its own flushing.
    if (flags & (MSG_REPLY | MSG_WAIT)) {
      while (poll_reply_key() != 0) {
      }
      dos_write_stdout(" ");
    } else {
      dos_write_stdout("\r\n");
    }
  }
  const char* reply = nullptr;
  // MSG_WAIT overrides MSG_REPLY: flags 80h ask for a reply, 180h do not.
  if ((flags & (MSG_REPLY | MSG_WAIT)) == MSG_REPLY) {
    reply = driver_hooks.prompt ? driver_hooks.prompt() : read_reply_line();
  }
  if (severity < MSG_FATAL) return reply;
  // Cleanup must come before the unwind, which throws when a context is recorded. The exit code
  // keeps the low byte of the flags, so 130h ends with 30h.
  if (driver_hooks.cleanup) driver_hooks.cleanup();
  unwind_job_context(job_context, flags);
  dos_terminate(static_cast<uint8_t>(flags));
}

uint8_t poll_reply_key() {
  if (driver_hooks.key) return driver_hooks.key();
  return poll_driver_key() ? driver_key.character : 0;
}

// The result points into reply_buffer and is overwritten by the next reply. Input ends at Enter
// or, without Enter, once 127 characters are held.
const char* read_reply_line() {
  int n = 0;
  while (n < DRIVER_REPLY_SIZE - 1) {
    uint8_t c = 0;
    if (driver_hooks.key) {
      c = driver_hooks.key();
      // A key hook does not wait, so 0 means no key yet and the idle routine runs between polls.
      if (c == 0) {
        driver_idle();
        continue;
      }
    } else {
      c = static_cast<uint8_t>(bios_read_key() & 0xFF);
    }
    if (c == '\r') break;
    if (c == '\b') {
      // With nothing typed, backspace is ignored, which keeps it from erasing the message in front
      // of the reply.
      if (n > 0) {
        --n;
        dos_write_stdout("\b \b");
      }
      continue;
    }
    // Enter and backspace are themselves below 32, so they have to be tested before this filter.
    if (c < 32) continue;
    reply_buffer[n++] = static_cast<char>(c);
    const char echo[2] = {static_cast<char>(c), '\0'};
    dos_write_stdout(echo);
  }
  dos_write_stdout("\r\n");
  reply_buffer[n] = '\0';
  return reply_buffer;
}

// ---------------------------------------------------------------- job context

int save_job_context(JobContext& context) {
  // Only marks the context; the 0 stands for the first pass, as with setjmp. The mark survives an
  // unwind, so the same context can be unwound to repeatedly until it is cleared.
  context.recorded = 1;
  return 0;
}

void unwind_job_context(JobContext& context, uint16_t value) {
  // 0 is reserved for the first pass, so an unwind must carry something else.
  if (value == 0) value = 1;
  if (context.recorded == 0) return;
  // The catching side compares the context's address, so the object recorded must be the very one
  // passed here, not a copy.
  throw JobUnwind{value, &context};
}

// From here on a fatal message ends the program instead of unwinding.
void clear_job_context(JobContext& context) { context.recorded = 0; }

void reset_driver_messages() {
  driver_hooks = DriverHooks{};
  job_context = JobContext{};
  message_buffer[0] = '\0';
  reply_buffer[0] = '\0';
}

// Driver messages and the job context. The print driver never writes to the
// screen itself: every message is a numbered text of the driver message
// table, shown through the calling program's display hook, with the reply
// (when one is wanted) from its prompt hook. A fatal message calls the
// cleanup hook and returns to the job context the program recorded before
// printing; with none recorded it ends the program with the flags as exit
// code.
#pragma once
#include <cstdint>

// ---- Hooks (null = the default) ----
using DriverDisplayHook = void (*)(const char* prefix, const char* text, uint16_t flags);
using DriverPromptHook = const char* (*)();
using DriverKeyHook = uint8_t (*)();  // character, 0 when none waits
using DriverCleanupHook = void (*)();
struct DriverHooks {
  DriverDisplayHook display = nullptr;  // default: prefix and text on standard output
  DriverPromptHook prompt = nullptr;    // default: read_reply_line
  DriverKeyHook key = nullptr;          // default: the keyboard
  DriverCleanupHook cleanup = nullptr;  // default: nothing
};
extern DriverHooks driver_hooks;

// ---- Message flags ----
constexpr uint16_t MSG_SEVERITY_MASK = 0x7F;
constexpr uint16_t MSG_WARNING = 0x10;
constexpr uint16_t MSG_ERROR = 0x20;
constexpr uint16_t MSG_FATAL = 0x30;   // 30h and above
constexpr uint16_t MSG_REPLY = 0x80;   // ask for a reply (unless MSG_WAIT is set)
constexpr uint16_t MSG_WAIT = 0x100;   // flush pending keys, keep the line
constexpr uint16_t MSG_WARNING_WAIT = MSG_WAIT | MSG_WARNING;

// ---- Message table: rows searched in order for the first range holding the code ----
struct DriverMessageRow {
  uint16_t low;
  uint16_t high;
  const char* text;
};
extern const DriverMessageRow driver_message_table[];
extern const DriverMessageRow severity_prefix_table[];

// Message codes of the driver.
enum DriverMessageCode : uint16_t {
  DMSG_CLOSE = 1,
  DMSG_ANY_KEY = 10,
  DMSG_SELECT_FILE = 11,
  DMSG_OPEN_PARALLEL = 20,
  DMSG_OPEN_SERIAL = 21,
  DMSG_OPEN_PRINTER = 22,
  DMSG_OPEN_FILE = 23,
  DMSG_OPEN_NETWORK = 24,
  DMSG_NO_BUFFER = 25,
  DMSG_OPEN_UNKNOWN = 29,
  DMSG_CLOSE_PARALLEL = 30,
  DMSG_CLOSE_SERIAL = 31,
  DMSG_CLOSE_PRINTER = 32,
  DMSG_CLOSE_FILE = 33,
  DMSG_SPOOL_PRINTER = 34,
  DMSG_SPOOL_FILE = 35,
  DMSG_CLOSE_UNKNOWN = 39,
  DMSG_BUSY = 40,
  DMSG_OUT_OF_PAPER = 41,
  DMSG_OFF_LINE = 42,
  DMSG_WRITE_ERROR = 43,
  DMSG_PRINTER_OK = 44,
  DMSG_ABORT = 45,
  DMSG_IGNORED = 46,
};

// The argument of a message: a number for "%d" texts, a text for "%s" texts.
struct DriverArgument {
  long number = 0;
  const char* text = "";
  DriverArgument() = default;
  DriverArgument(int n) : number(n) {}                       // NOLINT: implicit on purpose
  DriverArgument(const char* t) : text(t ? t : "") {}        // NOLINT
};

constexpr int DRIVER_MESSAGE_SIZE = 260;  // at most 259 characters
constexpr int DRIVER_REPLY_SIZE = 128;    // at most 127 characters

const char* show_driver_message(const DriverMessageRow* table, uint16_t code, uint16_t flags,
                                DriverArgument argument = {});
const char* show_driver_text(const char* format, uint16_t flags, DriverArgument argument = {});
const char* emit_driver_message(const char* text, uint16_t flags);
const char* find_message_text(const DriverMessageRow* table, uint16_t code);
uint8_t poll_reply_key();
const char* read_reply_line();

// ---- The job context ----
// The resumption point of a print job. A context whose first word is 0 is
// not recorded.
struct JobContext {
  uint16_t recorded = 0;
};
extern JobContext job_context;  // the driver's one context

// What an unwind carries up to the recorded point: the unwind value.
struct JobUnwind {
  uint16_t value;
  const JobContext* context;
};

// Records the context; 0. The caller's recovery point catches JobUnwind for
// this context (with_job_context does both).
int save_job_context(JobContext& context);
// Resumes the recorded context, where the value (0 becomes 1) comes back as
// the result of save_job_context; returns to its caller only when the
// context is not recorded.
void unwind_job_context(JobContext& context, uint16_t value);
void clear_job_context(JobContext& context);

// Runs `after_save(value)` as the code that follows save_job_context: first
// with 0, then, each time an unwind reaches the context, again with the
// unwind value, as if save_job_context had returned once more. When it
// leaves, the context is no longer recorded: its resumption point is gone.
template <class AfterSave>
void with_job_context(JobContext& context, AfterSave&& after_save) {
  struct Forget {
    JobContext& context;
    ~Forget() { clear_job_context(context); }
  } forget{context};
  uint16_t value = static_cast<uint16_t>(save_job_context(context));
  for (;;) {
    try {
      after_save(value);
      return;
    } catch (const JobUnwind& unwind) {
      if (unwind.context != &context) throw;
      value = unwind.value;
    }
  }
}

// The message state (hooks, reply line, job context) back to its start (tests).
void reset_driver_messages();

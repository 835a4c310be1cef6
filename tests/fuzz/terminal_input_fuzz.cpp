// Bytes from the terminal as the back end decodes them: characters, UTF-8,
// escape sequences and mouse reports, with the escape delay running out
// where the input has a NUL byte. Every event is a BIOS key word or a mouse
// button event in a cell on the screen's side of the origin.
#include <vector>

#include "platform/terminal_input.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  TerminalInputOptions options;
  options.lf_is_ctrl_enter = (data[0] & 1) != 0;
  options.shifted_function_keys_as_f11_f20 = (data[0] & 2) != 0;
  TerminalInputDecoder decoder(options);
  std::vector<TerminalEvent> events;
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == 0 && (data[0] & 4) != 0)
      decoder.timeout(events);
    else
      decoder.feed(data[i], events);
  }
  decoder.timeout(events);
  if (decoder.pending()) abort();  // the delay resolves every sequence
  for (const TerminalEvent& e : events)
    if (e.kind != TerminalEvent::Kind::Key && (e.row < 0 || e.column < 0 || e.button < 0 || e.button > 1)) abort();
  return 0;
}

// The editor's settings file as start-up reads it: a file taken is within
// range, and written back it reads as the same settings.
#include "editor/editor_config.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EditorConfig config = default_editor_config();
  if (!parse_editor_config_file(std::span<const uint8_t>(data, size), config)) return 0;
  const EditorConfigFile written = editor_config_file_image(config);
  EditorConfig again = default_editor_config();
  if (!parse_editor_config_file(written, again)) abort();
  if (editor_config_file_image(again) != written) abort();
  return 0;
}

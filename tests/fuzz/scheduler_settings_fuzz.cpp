// The scheduler's settings file as start-up reads it, and a good file's
// record written back and read again: the round trip keeps every field.
#include "scheduler/scheduler_config.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<uint8_t> image(data + 1, data + size);
  if ((data[0] & 1) != 0 && image.size() >= SCHEDULER_CONFIG_FILE_SIZE) {
    const auto record = std::span<const uint8_t>(image).subspan(SCHEDULER_HEADER_SIZE, SCHEDULER_CONFIG_SIZE);
    fuzz::put_le32(image.data() + SFH_CHECKSUM, fuzz::sum16(record));
  }
  const std::optional<SchedulerConfig> config = parse_scheduler_config_file(image);
  if (config) {
    const auto written = scheduler_config_file_image(*config);
    const std::optional<SchedulerConfig> again = parse_scheduler_config_file(written);
    if (!again || scheduler_config_bytes(*again) != scheduler_config_bytes(*config)) abort();
  }
  return 0;
}

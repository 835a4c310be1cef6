// The active back end, and the do-nothing one used when none is installed.
#include "platform/backend.h"

namespace {

class NullBackend final : public Backend {
 public:
  void flush_screen() override {}
  void pump_input(int) override {}
  void tone(uint32_t, uint32_t) override {}
  void suspend() override {}
  void release_terminal() override {}
  void reclaim_terminal() override {}
  void shut_down() override {}
  bool interactive() const override { return false; }
};

NullBackend null_backend;
Backend* current_backend = nullptr;

}  // namespace

Backend& active_backend() { return current_backend ? *current_backend : null_backend; }

void set_active_backend(Backend* backend) { current_backend = backend; }

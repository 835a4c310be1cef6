// The appointment file as the scheduler reads it: the image checked and
// taken into the tables, then sorted and asked on which days and at what
// time each entry occurs, as the views ask.
#include <vector>

#include "platform/memory.h"
#include "scheduler/appointment_file.h"
#include "scheduler/appointment_records.h"
#include "scheduler/dates.h"
#include "scheduler/scheduler_state.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte says whether to make the sums right, so that both the
  // check and the fields behind it are explored.
  const bool fix_sum = (data[0] & 1) != 0;
  std::vector<uint8_t> image(data + 1, data + size);
  if (fix_sum && image.size() >= APPOINTMENT_FILE_SIZE)
    fuzz::put_le32(image.data() + AF_HEADER + HDR_CHECKSUM, appointment_file_checksum(image));

  fuzz::fresh_machine();
  reset_scheduler_state();
  sched.appointments = static_cast<Appointment*>(far_calloc(MAX_APPOINTMENTS, sizeof(Appointment)));
  sched.memo_index = static_cast<MemoIndexEntry*>(far_calloc(MAX_MEMOS, sizeof(MemoIndexEntry)));
  sched.todo_items = static_cast<TodoItem*>(far_calloc(MAX_TODO_ITEMS, sizeof(TodoItem)));
  if (load_appointment_file_image(image) == 1) {
    sort_appointments();
    for (int16_t i = 0; i < sched.appointment_count; ++i)
      for (int16_t day : {1, 15, 29, 31})
        get_occurrence_minutes(2, day, 2028, &sched.appointments[i]);
  }
  far_free(sched.appointments);
  far_free(sched.memo_index);
  far_free(sched.todo_items);
  sched.appointments = nullptr;
  sched.memo_index = nullptr;
  sched.todo_items = nullptr;
  headless::uninstall();
  return 0;
}

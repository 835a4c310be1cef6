// The far heap: zero-filled blocks and the failures tests arrange.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/memory.h"
#include "platform/program.h"

namespace {

// Checks that far heap blocks come zero-filled and that allocation failures strike exactly where a
// test arranges them. outcomes allocates and frees one small block per step and records which
// steps got one, so a failure pattern reads as a row of booleans. The arranged failures outlive a
// call, so the machine is reset before and after each test.
class FarHeapTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
  void TearDown() override { reset_machine(); }
  // Which of the next `n` allocations succeed.
  static std::vector<bool> outcomes(int n) {
    std::vector<bool> result;
    for (int i = 0; i < n; ++i) {
      void* block = far_calloc(4, 8);
      result.push_back(block != nullptr);
      far_free(block);
    }
    return result;
  }
};

TEST_F(FarHeapTest, BlocksAreZeroFilled) {
  auto* block = static_cast<uint8_t*>(far_calloc(100, 3));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(block[i], 0);
  far_free(block);
  // A block of no bytes still gets a pointer, so null means failure alone.
  void* empty = far_calloc(0, 16);
  EXPECT_NE(empty, nullptr);
  far_free(empty);
  // Four times half of SIZE_MAX does not fit a size_t.
  EXPECT_EQ(far_calloc(SIZE_MAX / 2, 4), nullptr) << "a size that overflows is refused";
}

TEST_F(FarHeapTest, InjectedFailures) {
  // The count starts at 1 for the very next allocation, and later ones succeed again.
  fail_allocation_after(1);
  EXPECT_EQ(outcomes(3), (std::vector<bool>{false, true, true}));
  fail_allocation_after(3);
  EXPECT_EQ(outcomes(4), (std::vector<bool>{true, true, false, true}));
  // With true the failure lasts: the second allocation fails and so do those after it.
  fail_allocation_after(2, true);
  EXPECT_EQ(outcomes(4), (std::vector<bool>{true, false, false, false}));
  // 0 lifts the lasting failure set just above.
  fail_allocation_after(0);
  EXPECT_EQ(outcomes(2), (std::vector<bool>{true, true}));
  fail_allocation_after(1, true);
  reset_machine();
  EXPECT_EQ(outcomes(1), (std::vector<bool>{true})) << "a reset machine has a healthy heap";
}

}  // namespace

// The RPN stack: lift and drop rules over key sequences, the stack keys,
// LAST X, register arithmetic and clearing register sets.
#include <cmath>
#include <string>

#include "calc_fixture.h"

namespace {

// Checks how the RPN stack moves, through typed key strings and through direct calls on a stack of
// distinct values that show where each level came from. All of it acts on the global calc,
// including the lift_pending and entry_active flags that outlast a single key, so the loops set up
// their state again for each case. The register tests share one bank of 30 registers between
// storing, recalling and clearing by set. Calls expected to stop with an error go through
// run_calculation, which returns 1 when one was reported.
struct StackCase {
  const char* keys;
  double x, y, z, t, last_x;
};

class CalcStackTest : public CalcTest {};

TEST_F(CalcStackTest, KeySequencesLiftAndDropTheStack) {
  // In the strings n is Enter. For "1n2n3n4+++" the stack X to T goes from 4 3 2 1 to 7 2 1 1,
  // then 9 1 1 1, then 10 1 1 1, and LAST X is the 9 added last.
  const StackCase cases[] = {
      // Enter copies X into Y; the next number overwrites X.
      {"3n4+", 7, 0, 0, 0, 4},
      // Enter clears the pending lift and * does not set it again.
      {"5nn*", 25, 5, 0, 0, 5},
      // A drop copies T down, so T keeps 1 through three additions.
      {"1n2n3n4+++", 10, 1, 1, 1, 9},
      {"8n2-", 6, 0, 0, 0, 2},
      {"8n2/", 4, 0, 0, 0, 2},
      // A number after an operation lifts the result.
      {"2n3*4+", 10, 0, 0, 0, 4},
      {"2n3*4", 4, 6, 0, 0, 3},
      // Four numbers fill the stack; a fifth pushes the first out of T.
      {"1n2n3n4n5", 5, 4, 3, 2, 0},
  };
  for (const StackCase& c : cases) {
    SCOPED_TRACE(c.keys);
    // A new stack alone would not do: a pending lift or an open entry left by the previous string
    // would change where the first digit lands.
    reset_calc_state();
    calc.calculator_type = CALC_TYPE_RPN;
    EXPECT_EQ(type(c.keys), 0);
    EXPECT_DOUBLE_EQ(calc.stack.x, c.x);
    EXPECT_DOUBLE_EQ(calc.stack.y, c.y);
    EXPECT_DOUBLE_EQ(calc.stack.z, c.z);
    EXPECT_DOUBLE_EQ(calc.stack.t, c.t);
    EXPECT_DOUBLE_EQ(calc.stack.last_x, c.last_x);
  }
}

TEST_F(CalcStackTest, StackKeysRollSwapAndRecallLastX) {
  struct Case {
    void (*op)();
    const char* name;
    double x, y, z, t;
  };
  // The rolls and the swap only rearrange 4 3 2 1. Recalling LAST X lifts, so the 1 in T is lost,
  // and clearing X does not drop the stack.
  const Case cases[] = {
      {roll_down, "roll down", 3, 2, 1, 4},
      {roll_up, "roll up", 1, 4, 3, 2},
      {swap_x_y, "swap", 3, 4, 2, 1},
      {recall_last_x, "last x", 9, 4, 3, 2},
      {clear_x, "clear x", 0, 3, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calc.stack = RpnStack{4, 3, 2, 1, 9};
    calc.entry_active = 1;
    c.op();
    EXPECT_DOUBLE_EQ(calc.stack.x, c.x);
    EXPECT_DOUBLE_EQ(calc.stack.y, c.y);
    EXPECT_DOUBLE_EQ(calc.stack.z, c.z);
    EXPECT_DOUBLE_EQ(calc.stack.t, c.t);
    EXPECT_DOUBLE_EQ(calc.stack.last_x, 9);
    EXPECT_EQ(calc.entry_active, 0);
  }
}

TEST_F(CalcStackTest, TapeCalculatorNeverMovesTheStack) {
  calc.calculator_type = CALC_TYPE_TAPE;
  calc.stack = RpnStack{4, 3, 2, 1, 0};
  // Both functions check the calculator type themselves. The tape calculator keeps its running
  // total in Y, which a lift would overwrite.
  stack_lift();
  stack_drop();
  EXPECT_DOUBLE_EQ(calc.stack.y, 3);
  EXPECT_DOUBLE_EQ(calc.stack.z, 2);
  EXPECT_DOUBLE_EQ(calc.stack.t, 1);
  // A number typed into the tape calculator does not lift either.
  type("5");
  EXPECT_DOUBLE_EQ(calc.stack.x, 5);
  EXPECT_DOUBLE_EQ(calc.stack.y, 3);
}

TEST_F(CalcStackTest, PushResultLiftsOnceMoreWhenALiftIsPending) {
  calc.stack = RpnStack{4, 3, 2, 1, 0};
  calc.lift_pending = 0;
  push_result();
  EXPECT_DOUBLE_EQ(calc.stack.y, 4);
  EXPECT_EQ(calc.lift_pending, 1);
  push_result();
  // T tells one lift from two: the first push left 4 4 3 2, one more lift would put 3 in T, and
  // only a second brings the 4 up there.
  EXPECT_DOUBLE_EQ(calc.stack.t, 4);
  EXPECT_DOUBLE_EQ(calc.stack.z, 4);
}

TEST_F(CalcStackTest, StoreAndRecallWithRegisterArithmetic) {
  struct Case {
    int16_t op;
    // Store computes register op X and recall computes X op register, so '-' stores 5 - 2 = 3 but
    // recalls 2 - 5 = -3. Operator 0 is a plain copy.
    double stored, recalled;
  };
  // Register 5, X = 2.
  const Case cases[] = {
      {0, 2, 5}, {'+', 7, 7}, {'-', 3, -3}, {'*', 10, 10}, {'/', 2.5, 0.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<char>(c.op ? c.op : '0'));
    calc.regs.registers[25] = 5;
    calc.stack = RpnStack{2, 7, 8, 9, 1};
    store_into_register(25, c.op);
    EXPECT_DOUBLE_EQ(calc.regs.registers[25], c.stored);
    EXPECT_DOUBLE_EQ(calc.stack.x, 2);
    EXPECT_DOUBLE_EQ(calc.stack.y, 7);
    EXPECT_DOUBLE_EQ(calc.stack.last_x, 1);

    // The store changed the register, so it is set back to 5. The stack still holds 2 7 8 9, and
    // the recall goes on from there.
    calc.regs.registers[25] = 5;
    recall_from_register(25, c.op);
    EXPECT_DOUBLE_EQ(calc.stack.x, c.recalled);
    EXPECT_DOUBLE_EQ(calc.stack.y, 2);  // recall lifts first, whatever the operator
    EXPECT_DOUBLE_EQ(calc.stack.t, 8);
    EXPECT_DOUBLE_EQ(calc.stack.last_x, 1);
  }
}

TEST_F(CalcStackTest, StoreDivideByZeroReportsAndKeepsTheRegister) {
  calc.regs.registers[20] = 6;
  calc.stack = RpnStack{0, 1, 0, 0, 0};
  EXPECT_EQ(run_calculation([] { store_into_register(20, '/'); }), 1);
  EXPECT_EQ(error_text(), "Attempt to divide by zero!");
  EXPECT_DOUBLE_EQ(calc.regs.registers[20], 6);
}

TEST_F(CalcStackTest, RegisterIndexOutsideTheBankIsIgnored) {
  calc.stack.x = 3;
  store_into_register(30, 0);
  store_into_register(-1, 0);
  recall_from_register(30, 0);
  EXPECT_DOUBLE_EQ(calc.stack.x, 3);
  // Y is still 0, so recall checks the index before it lifts; otherwise the 3 in X would have been
  // copied here. Index 30 is one past the last register.
  EXPECT_DOUBLE_EQ(calc.stack.y, 0);
}

TEST_F(CalcStackTest, ClearingARegisterSetClearsItsRangeAndTheStack) {
  struct Case {
    int16_t letter;
    int first, last;  // cleared range, last < first for none
  };
  const Case cases[] = {{'A', 0, 29}, {'S', 0, 9}, {'F', 10, 19}, {'U', 20, 29}, {'X', 1, 0}, {0, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    // Starting at i + 1 keeps every register nonzero, so one that was not cleared cannot pass for
    // one that was.
    for (int i = 0; i < REGISTER_COUNT; ++i) calc.regs.registers[static_cast<std::size_t>(i)] = i + 1;
    calc.stack = RpnStack{1, 2, 3, 4, 5};
    clear_register_letter(c.letter);
    for (int i = 0; i < REGISTER_COUNT; ++i) {
      bool cleared = i >= c.first && i <= c.last;
      EXPECT_DOUBLE_EQ(calc.regs.registers[static_cast<std::size_t>(i)], cleared ? 0 : i + 1) << i;
    }
    // A known letter also clears the whole stack and LAST X; an unknown one leaves registers and
    // stack alone.
    bool any = c.last >= c.first;
    EXPECT_DOUBLE_EQ(calc.stack.x, any ? 0 : 1);
    EXPECT_DOUBLE_EQ(calc.stack.t, any ? 0 : 4);
    EXPECT_DOUBLE_EQ(calc.stack.last_x, any ? 0 : 5);
  }
}

TEST_F(CalcStackTest, RegisterSetBaseFromMenuLetter) {
  EXPECT_EQ(register_base_for_letter('S'), 0);
  EXPECT_EQ(register_base_for_letter('F'), 10);
  EXPECT_EQ(register_base_for_letter('U'), 20);
}

TEST_F(CalcStackTest, Factorial) {
  struct Case {
    double n, result;
    int16_t error;
  };
  // A refused argument comes back unchanged, with the reason in pending_error: -1 returns -1.
  const Case cases[] = {
      {0, 1, 0}, {1, 1, 0}, {5, 120, 0}, {10, 3628800, 0},
      {-1, -1, CALC_ERR_NEGATIVE_FACTORIAL}, {2.5, 2.5, CALC_ERR_NONINTEGER_FACTORIAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    calc.pending_error = 0;
    EXPECT_DOUBLE_EQ(factorial(c.n), c.result);
    EXPECT_EQ(calc.pending_error, c.error);
  }
  double f170 = factorial(170);
  // 170! is the largest factorial a double can hold. Dividing by the expected value makes the
  // tolerance relative, as an absolute one means nothing near 7e306.
  EXPECT_NEAR(f170 / 7.257415615e306, 1.0, 1e-9);
  EXPECT_DOUBLE_EQ(calc.stack.last_x, 170);
  EXPECT_EQ(run_calculation([] { factorial(171); }), 1);
  EXPECT_EQ(error_text(), "Overflow!");
}

}  // namespace

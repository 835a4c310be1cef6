// The calculator's one program-globals block and its reset.
#include "calculator/calc_state.h"

CalcState calc;

void reset_calc_state() { calc = CalcState{}; }

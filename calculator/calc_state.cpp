#include "calculator/calc_state.h"

CalcState calc;

void reset_calc_state() { calc = CalcState{}; }

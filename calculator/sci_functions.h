// The scientific/statistical calculator's functions: powers, logarithms,
// the trigonometric and hyperbolic families, angle conversions, the
// statistics accumulators and their results, combinations, permutations
// and the general functions (absolute value, integer, fraction, factorial,
// percent, change of sign).
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"

// Handles one key; returns 1 when handled, 0 when refused (the toolkit's
// beep, nothing else changes). Also serves the Function menu entries.
int16_t scientific_key(KeyCode key);

// The inverse hyperbolic functions, computed from logarithms.
double inverse_sinh(double x);
double inverse_cosh(double x);
double inverse_tanh(double x);

// The statistics keys (Alt-F1 to Alt-F10).
void stat_accumulate();     // Σ+
void stat_remove();         // Σ-
void stat_mean();
void stat_weighted_mean();
void stat_std_deviation();
void stat_linear_regression();
void stat_estimate_x();
void stat_estimate_y();
void combinations();
void permutations();

// "DEG" or "RAD" on row 1 at column 46 of the calculator window.
void show_angle_mode();

// Key codes: a character 1..255 as itself, an extended key as minus its
// BIOS scan code, the grey keypad keys with codes of their own while
// grey_keys is on, and KEY_MOUSE for a click on a form's or list's zone.
#pragma once
#include <cstdint>

using KeyCode = int16_t;

constexpr KeyCode KEY_NONE = 0;
constexpr KeyCode KEY_MOUSE = -2;
constexpr KeyCode KEY_BACKSPACE = 8;
constexpr KeyCode KEY_TAB = 9;
constexpr KeyCode KEY_CTRL_ENTER = 10;
constexpr KeyCode KEY_ENTER = 13;
constexpr KeyCode KEY_ESC = 27;
constexpr KeyCode KEY_SHIFT_TAB = -15;
constexpr KeyCode KEY_F1 = -59, KEY_F2 = -60, KEY_F3 = -61, KEY_F4 = -62, KEY_F5 = -63,
                  KEY_F6 = -64, KEY_F7 = -65, KEY_F8 = -66, KEY_F9 = -67, KEY_F10 = -68;
constexpr KeyCode KEY_SHIFT_F1 = -84, KEY_SHIFT_F10 = -93;
constexpr KeyCode KEY_CTRL_F1 = -94, KEY_CTRL_F10 = -103;
constexpr KeyCode KEY_ALT_F1 = -104, KEY_ALT_F10 = -113;
constexpr KeyCode KEY_HOME = -71, KEY_UP = -72, KEY_PGUP = -73, KEY_LEFT = -75, KEY_RIGHT = -77,
                  KEY_END = -79, KEY_DOWN = -80, KEY_PGDN = -81, KEY_INS = -82, KEY_DEL = -83;
constexpr KeyCode KEY_CTRL_LEFT = -115, KEY_CTRL_RIGHT = -116, KEY_CTRL_END = -117,
                  KEY_CTRL_PGDN = -118, KEY_CTRL_HOME = -119, KEY_CTRL_PGUP = -132;
constexpr KeyCode KEY_GREY_STAR = -55, KEY_GREY_MINUS = -74, KEY_GREY_PLUS = -78,
                  KEY_GREY_SLASH = -224;
constexpr KeyCode KEY_ALT_A = -30, KEY_ALT_B = -48, KEY_ALT_C = -46, KEY_ALT_D = -32,
                  KEY_ALT_E = -18, KEY_ALT_F = -33, KEY_ALT_G = -34, KEY_ALT_H = -35,
                  KEY_ALT_I = -23, KEY_ALT_J = -36, KEY_ALT_K = -37, KEY_ALT_L = -38,
                  KEY_ALT_M = -50, KEY_ALT_N = -49, KEY_ALT_O = -24, KEY_ALT_P = -25,
                  KEY_ALT_Q = -16, KEY_ALT_R = -19, KEY_ALT_S = -31, KEY_ALT_T = -20,
                  KEY_ALT_U = -22, KEY_ALT_V = -47, KEY_ALT_W = -17, KEY_ALT_X = -45,
                  KEY_ALT_Y = -21, KEY_ALT_Z = -44;

// Shift-Fn, Ctrl-Fn and Alt-Fn for n = 1..10.
constexpr KeyCode key_shift_f(int n) { return static_cast<KeyCode>(KEY_SHIFT_F1 - (n - 1)); }
constexpr KeyCode key_ctrl_f(int n) { return static_cast<KeyCode>(KEY_CTRL_F1 - (n - 1)); }
constexpr KeyCode key_alt_f(int n) { return static_cast<KeyCode>(KEY_ALT_F1 - (n - 1)); }
constexpr KeyCode key_f(int n) { return static_cast<KeyCode>(KEY_F1 - (n - 1)); }

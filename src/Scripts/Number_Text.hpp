// Number_Text: the one way numbers become text and text becomes a number.
//
// The numeric input dialog, the keypad, the result text and the sizing tool all go through
// these two functions, so a number typed, stored and shown reads the same everywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text of a number as C's "%.14g" writes it: at most 14 significant digits, no trailing
// zeros, whole numbers without a point (86, 13.65, 0.5), exponent form when the decimal
// exponent is 14 or more or below -4 (1e+14, 1e-05).
std::string Number_To_Text(double Value);

// The number that a text denotes, when the whole text is a decimal number: digits with at
// most one point, which may stand first or last (".5", "5."), leading zeros counting for
// nothing ("007"), optionally followed by an exponent part ("1e+14", "2E-3"). No sign, no
// blanks. A lone point, an empty text, anything else, or a number too large for a double
// reads as nothing. A number too small for a double reads as the nearest double, which may
// be 0.
std::optional<double> Read_Number(std::string_view Text);

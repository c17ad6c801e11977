#pragma once
// Numbers as the print and movie dialogs read and show them, in the C
// locale whatever the user's locale: an integer read as "%d" reads it, and
// fixed and shortest forms as "%.Nf" and "%.Ng" write them.
#include <string>

// Reads an integer from the start of text (leading blanks and one sign
// allowed, the rest ignored), held to the range of an int: false when the
// text does not start with a number.
bool LfReadInt(const std::string &text, int &value);
// value with decimals digits after the point ("%.2f" for 2).
std::string LfFormatFixed(double value, int decimals);
// value in its shortest form with digits significant digits ("%.4g" for 4).
std::string LfFormatShortest(double value, int digits);

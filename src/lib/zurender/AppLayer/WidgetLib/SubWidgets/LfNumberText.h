#pragma once
// Numbers as the value boxes and menus show and read them, always in the
// C locale: the application object sets the user's locale for the whole
// process, so printf and strtod would write and read "2,5" under a German
// locale where a document and the kit mean 2.5.
#include <string>

// A value as its kit value type shows it: types 1 and 2 the value
// truncated toward zero ("%d", held to the range of an int), types 3, 4, 8,
// 9, 42 and 43 "%.6g"; false for any other type (the text stays as it is).
bool LfFormatValue(unsigned valueType, double value, std::string &text);
// "%.3f" of value.
std::string LfFormatFixed3(double value);

enum class LtNumberRead
{
    Number,    // a number was read from the start of the text
    NotNumber, // nothing at the start of the text reads as a number
    OutOfRange // a number too large for a double ("1e999")
};
// Reads a double from the start of text as "%lf" does (leading blanks and
// one sign allowed, the rest of the text ignored); value is 0 unless a
// number was read.
LtNumberRead LfReadNumber(const std::string &text, double &value);

// The text forms of kit data records shared by the text writer and
// reader. Numbers use the C locale whatever the process locale is (reals
// are written as the shortest text that reads back the same double, a
// not-a-number as its bits); signed and unsigned words must fit 32 bits;
// byte arrays are Base64; a text that is empty or has spaces around it
// opens with the mark U+E000 and is read back exactly.
#pragma once

#include "lisystem.h"

#include <string>

namespace LcTxtValue
{
// Appends the value's text; nothing for a type without a text form.
// 0x20000102 for a text array whose text holds a comma or a line break
// (the form could not tell it from two texts).
LtStatus Format(const LtData &value, std::string &out);
// Reads a value of `type` from `text` (spaces around it ignored): 0, 2
// when it does not scan (nothing is kept), 0x20000012 for a type without
// a text form, 0x20000006 without memory. Owned memory goes to `value`.
LtStatus Scan(LtNat32 type, const char *text, LtData &value);
} // namespace LcTxtValue

// LcAuBstr: length-prefixed UTF-16 strings. A BSTR is allocated as a
// 32-bit byte length, the units and a terminating 0; the pointer handed out
// is that of the first unit, so a BSTR also reads as a plain 0-terminated
// text. Null is the empty string everywhere a BSTR is read.
#pragma once

#include <string>

#include "base/LcAuTypes.h"

BSTR SysAllocString(const OLECHAR *text);
BSTR SysAllocString(const char16_t *text);
// `length` units of `text` (which may hold 0 units); null text gives
// `length` zeroed units. Null when out of memory or length is too large.
BSTR SysAllocStringLen(const OLECHAR *text, unsigned length);
// `length` bytes of `data` taken as they are (null data gives zeroed
// bytes), followed by a terminating 0 unit; the length prefix is the byte
// count, which may be odd. Null when out of memory or length is too large.
BSTR SysAllocStringByteLen(const char *data, unsigned length);
void SysFreeString(BSTR text);
// Units of the string (0 for null), from its length prefix.
unsigned SysStringLen(BSTR text);
unsigned SysStringByteLen(BSTR text);

// Conversions at the edges: UTF-8 in and out. Ill-formed UTF-8 or unpaired
// surrogates give false and leave the output empty.
bool LcAuUtf8ToBstr(const char *text, std::size_t length, BSTR *out);
bool LcAuBstrToUtf8(BSTR text, std::string *out);
// The UTF-8 form of a BSTR; unpaired surrogates become U+FFFD.
std::string LcAuNarrowBstr(BSTR text);
// A BSTR of plain ASCII (test and table helper); null when out of memory.
BSTR LcAuBstrFromAscii(const char *text);

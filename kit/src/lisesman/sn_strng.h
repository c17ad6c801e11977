// Session strings: the texts the session manager keeps and hands out, in
// the session's current text encoding (0 narrow, 1 wide, 2 multibyte,
// 3 UTF-8; 4 names the current one), the table of string operations of
// each encoding, conversions between them, and the kit-wide buffers the
// conversions use. Internal to the kit.
//
// Narrow text is Latin-1; wide text is UTF-16 code units (characters above
// U+FFFF as surrogate pairs); multibyte text follows the user's LC_CTYPE
// (taken with newlocale, used with uselocale, so nothing in the process's
// global locale changes); UTF-8 is strict (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF).
#pragma once

#include "lisystem.h"

#include <cstdarg>
#include <cstddef>

enum RlTextEncoding : int
{
    RlEncodingNarrow = 0,
    RlEncodingWide = 1,
    RlEncodingMultiByte = 2,
    RlEncodingUtf8 = 3,
    RlEncodingCurrent = 4
};

// The operations of one encoding. Strings are byte pointers whatever the
// encoding; a wide string points at 16-bit units. Every operation accepts
// none for a string.
struct RlStringOps
{
    char *(*allocate)(size_t characters);
    LtStatus (*free)(char *s);
    char *(*duplicate)(const char *s);
    LtStatus (*copy)(char *dst, const char *src);
    // Copies n characters; the result is always terminated.
    LtStatus (*copy_n)(char *dst, const char *src, size_t n);
    LtStatus (*concatenate)(char *dst, const char *src);
    int (*is_empty)(const char *s);
    int (*length)(const char *s, size_t *bytes);
    int (*compare)(const char *a, const char *b, int n);
    int (*equal)(const char *a, const char *b);
    int (*find_char)(const char *s, int c, int *position);
    const char *(*from_narrow)(const char *literal);
    const char *(*convert)(const char *s, int encoding);
    LtStatus (*set_char)(char *p, int c);
    char *(*put_char_before)(char *p, int c);
    int (*get_char)(const char *p);
    char *(*skip)(const char *p, int n);
    char *(*offset_max)(const char *p, size_t n);
    // Formats into dst, which holds `size` bytes; 0x20000012 when the text
    // does not fit.
    LtStatus (*format)(char *dst, size_t size, const char *format, va_list arguments);
    size_t (*max_char_bytes)();
    int encoding;
    int char_bytes;
};

// Size of the string-object read buffer and the wide formatting limit.
constexpr size_t kRlStringObjectBufferSize = 2052;
constexpr size_t kRlWideFormatLimit = 2048;

LtStatus RlSessionStringsInitialise();
LtStatus RlSessionStringsPurge();
LtStatus RlSessionStringsTerminate();
int RlSessionGetTextEncoding();
LtStatus RlSessionSetTextEncoding(int encoding);
// The current table; the narrow one while the strings are not initialised.
const RlStringOps *RlSessionStringOps();
// The table of encoding 0 to 3 (4: the current one), none for others.
const RlStringOps *RlSessionStringOpsFor(int encoding);
const char *RlSessionStringConvert(const char *s, int from, int to);
const char *RlSessionStringFromMultiByte(const char *s);
char *RlSessionStringDuplicate(const char *s);
LtStatus RlSessionStringFormat(char *dst, size_t size, const char *format, ...);
const char *RlSessionGetFixedString(int n);
char *RlSessionScratchBuffer(size_t characters);
char **RlSessionWorkBuffer(int slot, size_t characters);
char *RlSessionConversionBuffer(int encoding, size_t characters);
const char *RlMultiByteStringConvert(const char *s, int encoding);
const char *RlWideStringConvert(const char *s, int encoding);
const char *RlUtf8StringConvert(const char *s, int encoding);
const char *RlNarrowStringConvert(const char *s, int encoding);
// Multibyte text follows this LC_CTYPE locale name from now on; none takes
// the user's environment again. 0x20000012 when the locale is not there.
LtStatus RlSessionSetMultiByteLocale(const char *name);

// Strings in stored data: object kind 6 in object streams, and string
// attributes of archive elements, always UTF-8.
LtStatus RlSessionDataObjectWrite(const char *s, void *stream);
LtStatus RlSessionDataObjectRead(char **out, void *stream);
class LcTagAttributes;
struct LcElementFrame;
LtStatus RlArchiveAttributeSetString(LcTagAttributes *set, LtNat32 number, const char *s);
LtStatus RlArchiveElementGetString(char **out, LcElementFrame *element, LtNat32 number);

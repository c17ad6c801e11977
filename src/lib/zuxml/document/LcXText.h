#pragma once
// LcXText: the strict conversions between our texts and the texts of an XML
// document, and the C-locale forms of numbers in it.
//
// XML 1.0 can hold only the characters #x9, #xA, #xD, #x20-#xD7FF,
// #xE000-#xFFFD and #x10000-#x10FFFF, in well-formed UTF-8. A text holding
// anything else (a control character, a lone surrogate, bad UTF-8) cannot be
// written so that it reads back, so the conversions refuse it (result 0)
// instead of writing a document that no parser accepts.
//
// Doubles are written in the shortest form that reads back to the same bits
// ("NaN", "INF" and "-INF" for the values that have no digits) and read
// exactly; integers are plain decimal. Readers accept the blanks around a
// number that XML Schema allows, a leading "+", and "nan"/"inf" in any case.

#include <cstdint>
#include <string>
#include <vector>

class LcXText
{
public:
    // UTF-16 to UTF-8; 0 for a lone surrogate or a character XML cannot hold.
    static int WideToXML(const unsigned short *text, std::string *out);
    // UTF-8 as kept in an 8-bit text; 0 for bad UTF-8 or a character XML
    // cannot hold.
    static int CheckXMLText(const char *text, size_t length);
    // UTF-8 (as a parser delivers it) to UTF-16 units followed by a
    // terminator; 0 for bad UTF-8 or a zero character.
    static int XMLToWide(const char *text, size_t length, std::vector<unsigned short> *out);

    static void FormatDouble(double value, std::string *out);
    static void FormatInt(long long value, std::string *out);
    static void FormatNat(std::uint64_t value, std::string *out);
    // 1 and the value when the whole text is one number of the kind.
    static int ParseDouble(const std::string &text, double *value);
    static int ParseInt32(const std::string &text, int *value);
    static int ParseNat32(const std::string &text, unsigned *value);
    static int ParseNat64(const std::string &text, std::uint64_t *value);

private:
    LcXText() = delete;
};

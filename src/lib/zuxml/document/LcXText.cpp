// LcXText: strict UTF-8/UTF-16 conversions for XML texts and C-locale numbers.

#include "document/LcXText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace
{
// 1 when XML 1.0 allows the scalar value c in a document.
int IsXMLChar(unsigned c)
{
    if (c == 0x9 || c == 0xA || c == 0xD)
        return 1;
    // The ranges leave out the other control characters, 0 included, the surrogates D800 to DFFF,
    // and FFFE and FFFF.
    if (c >= 0x20 && c <= 0xD7FF)
        return 1;
    if (c >= 0xE000 && c <= 0xFFFD)
        return 1;
    return c >= 0x10000 && c <= 0x10FFFF;
}

// Decodes one UTF-8 sequence at text[*i]; 0 for a bad or truncated one.
int DecodeOne(const unsigned char *text, size_t length, size_t *i, unsigned *value)
{
    unsigned c = text[*i];
    if (c < 0x80) {
        *value = c;
        *i += 1;
        return 1;
    }
    int more;
    unsigned min;
    // C0 and C1 could only begin over-long forms, and F5 and above only values past 10FFFF, so
    // they are refused along with stray continuation bytes.
    if (c >= 0xC2 && c <= 0xDF) {
        more = 1;
        c &= 0x1F;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        more = 2;
        c &= 0x0F;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        more = 3;
        c &= 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // The sequence needs more + 1 bytes: with 2 bytes left, a three-byte lead gives 2 <= 2 and is
    // refused before anything past the end is read.
    if (length - *i <= static_cast<size_t>(more))
        return 0;
    for (int k = 1; k <= more; ++k) {
        unsigned b = text[*i + k];
        if ((b & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC starts at 2, becomes 82 and ends at 20AC,
        // all in hex.
        c = (c << 6) | (b & 0x3F);
    }
    // The lead byte alone does not settle the range: E0 80 80 decodes to 0, below 800; ED A0 80 to
    // the surrogate D800; F4 90 80 80 to 110000. On a refusal *i has not moved.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    *value = c;
    *i += static_cast<size_t>(more) + 1;
    return 1;
}

void AppendUTF8(unsigned c, std::string *out)
{
    // Expects a value that has already been checked. Six bits go into each continuation byte and
    // the rest into the lead: E9 becomes C3 A9.
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The text between the blanks XML Schema allows around a number, without
// one leading "+" (which from_chars does not take).
void Strip(const std::string &text, const char **begin, const char **end)
{
    const char *b = text.data();
    const char *e = b + text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (b < e && blank(*b))
        ++b;
    while (e > b && blank(e[-1]))
        --e;
    // "+5" becomes "5". A lone "+" and "+-5" keep their sign and are then refused by the number
    // parsers.
    if (e - b > 1 && *b == '+' && b[1] != '-' && b[1] != '+')
        ++b;
    *begin = b;
    *end = e;
}

template <typename T>
int ParseInteger(const std::string &text, T *value)
{
    const char *b;
    const char *e;
    Strip(text, &b, &e);
    if (b == e)
        return 0;
    T parsed{};
    auto result = std::from_chars(b, e, parsed, 10);
    // Both tests are needed: ec catches 4294967296 for a 32-bit unsigned, ptr catches the rest of
    // "12abc". A minus is taken only for signed types, so "-1" is refused as unsigned.
    if (result.ec != std::errc() || result.ptr != e)
        return 0;
    *value = parsed;
    return 1;
}

int EqualNoCase(const char *b, const char *e, const char *word)
{
    size_t n = std::strlen(word);
    // Comparing the lengths first keeps "info" from matching "inf". The word has to be given in
    // lower case, as only the text is folded, and only for ASCII letters.
    if (static_cast<size_t>(e - b) != n)
        return 0;
    for (size_t i = 0; i < n; ++i) {
        char c = b[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return 0;
    }
    return 1;
}
} // namespace

int LcXText::WideToXML(const unsigned short *text, std::string *out)
{
    out->clear();
    // A null text counts as an empty one and succeeds.
    if (text == nullptr)
        return 1;
    for (size_t i = 0; text[i] != 0; ++i) {
        unsigned c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // Reading one unit ahead stays inside the text: at its end the unit is the closing 0,
            // which is no low surrogate and is refused.
            unsigned low = text[i + 1];
            if (low < 0xDC00 || low > 0xDFFF)
                return 0;
            // Each half carries ten bits: D83D DE00 gives 10000 + F400 + 200 = 1F600 in hex. The
            // extra step of i then skips the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return 0;
        }
        // On a refusal *out keeps what was converted before the bad character, so callers must
        // look at the result first.
        if (!IsXMLChar(c))
            return 0;
        AppendUTF8(c, out);
    }
    return 1;
}

int LcXText::CheckXMLText(const char *text, size_t length)
{
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text);
    size_t i = 0;
    while (i < length) {
        unsigned c;
        // DecodeOne moves i forward on success, which is what ends the loop; an empty text passes.
        if (!DecodeOne(bytes, length, &i, &c) || !IsXMLChar(c))
            return 0;
    }
    return 1;
}

int LcXText::XMLToWide(const char *text, size_t length, std::vector<unsigned short> *out)
{
    out->clear();
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text);
    size_t i = 0;
    while (i < length) {
        unsigned c;
        // Only 0 is refused beyond bad UTF-8, as it would end the wide text early. Other
        // characters XML forbids pass here, unlike in CheckXMLText.
        if (!DecodeOne(bytes, length, &i, &c) || c == 0) {
            out->clear();
            // Even after a failure the result is a terminated, empty text.
            out->push_back(0);
            return 0;
        }
        if (c >= 0x10000) {
            // Splits the value into two halves of ten bits: 1F600 less 10000 is F600, giving D83D
            // and DE00.
            c -= 0x10000;
            out->push_back(static_cast<unsigned short>(0xD800 + (c >> 10)));
            out->push_back(static_cast<unsigned short>(0xDC00 + (c & 0x3FF)));
        } else {
            out->push_back(static_cast<unsigned short>(c));
        }
    }
    out->push_back(0);
    return 1;
}

void LcXText::FormatDouble(double value, std::string *out)
{
    // NaN and the infinities are handled apart because to_chars would write "nan" and "inf", not
    // the spellings XML Schema uses.
    if (std::isnan(value)) {
        *out = "NaN";
        return;
    }
    if (std::isinf(value)) {
        *out = value < 0 ? "-INF" : "INF";
        return;
    }
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // such as 0.1, whatever the locale. That is at most 24 characters, so the buffer cannot
    // overflow.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out->assign(buffer, result.ptr);
}

void LcXText::FormatInt(long long value, std::string *out)
{
    char buffer[32];
    // The longest result, that of the smallest 64-bit value, has 20 characters with its sign.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out->assign(buffer, result.ptr);
}

void LcXText::FormatNat(std::uint64_t value, std::string *out)
{
    char buffer[32];
    // Takes the full unsigned range; values above the signed maximum would come out negative
    // through FormatInt.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out->assign(buffer, result.ptr);
}

int LcXText::ParseDouble(const std::string &text, double *value)
{
    const char *b;
    const char *e;
    Strip(text, &b, &e);
    if (b == e)
        return 0;
    // The spellings of XML Schema and of the C library, in any case.
    const char *digits = (*b == '-') ? b + 1 : b;
    // Only the infinities may carry a minus. "-nan" matches neither test and is refused by the
    // character check below.
    if (EqualNoCase(digits, e, "inf") || EqualNoCase(digits, e, "infinity")) {
        *value = (*b == '-') ? -HUGE_VAL : HUGE_VAL;
        return 1;
    }
    if (EqualNoCase(b, e, "nan")) {
        *value = std::nan("");
        return 1;
    }
    // Only decimal numbers from here: from_chars would also take "nan(…)"
    // and hexadecimal-looking forms we never write.
    for (const char *p = b; p < e; ++p) {
        char c = *p;
        // This only sifts characters; order and count are left to from_chars, so "1e" and "1-2"
        // pass here and fail on the pointer test.
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
            return 0;
    }
    double parsed = 0.0;
    auto result = std::from_chars(b, e, parsed, std::chars_format::general);
    // A number outside the range of double, such as 1e999, is refused rather than turned into
    // infinity, and *value is left alone.
    if (result.ec != std::errc() || result.ptr != e)
        return 0;
    *value = parsed;
    return 1;
}

int LcXText::ParseInt32(const std::string &text, int *value)
{
    // The type of value selects the range and whether a minus is taken.
    return ParseInteger(text, value);
}

int LcXText::ParseNat32(const std::string &text, unsigned *value)
{
    return ParseInteger(text, value);
}

int LcXText::ParseNat64(const std::string &text, std::uint64_t *value)
{
    return ParseInteger(text, value);
}

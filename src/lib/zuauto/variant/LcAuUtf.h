#pragma once
// Private to the automation layer: one step of the UTF-8 and UTF-16 codecs
// that the text conversions of BSTRs and error information share. The
// callers decide what a bad sequence means (refusal, or U+FFFD).

#include <cstddef>
#include <string>

// Decodes the UTF-8 sequence at p, of which left bytes may be read. A
// positive result is the sequence's length and *cp its scalar value (never a
// surrogate, an overlong form or a value past U+10FFFF). A negative result
// says the sequence is bad and how many bytes it spans: the lead byte and the
// continuation bytes read before the fault.
inline int LcAuDecodeUtf8(const unsigned char *p, std::size_t left, unsigned *cp)
{
    unsigned c = p[0];
    unsigned need;
    unsigned v;
    if (c < 0x80) {
        *cp = c;
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
        v = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        v = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        v = c & 0x07;
    } else {
        return -1;
    }
    for (unsigned k = 1; k <= need; ++k) {
        if (k >= left || (p[k] & 0xC0) != 0x80)
            return -int(k);
        v = (v << 6) | (p[k] & 0x3F);
    }
    if ((need == 2 && v < 0x800) || (need == 3 && (v < 0x10000 || v > 0x10FFFF)) ||
        (v >= 0xD800 && v <= 0xDFFF))
        return -int(need + 1);
    *cp = v;
    return int(need + 1);
}

// Appends a scalar value to a UTF-16 text: one unit, or a surrogate pair.
template <class Units>
inline void LcAuAppendUtf16(Units *out, unsigned cp)
{
    using Unit = typename Units::value_type;
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out->push_back(Unit(0xD800 + (cp >> 10)));
        out->push_back(Unit(0xDC00 + (cp & 0x3FF)));
    } else {
        out->push_back(Unit(cp));
    }
}

// Reads the UTF-16 unit at text[i] as a scalar value: a surrogate pair gives
// its value and the count 2; a lone surrogate gives the count 0 (the caller
// refuses it or replaces it); any other unit itself and the count 1.
template <class Unit>
inline int LcAuDecodeUtf16(const Unit *text, std::size_t length, std::size_t i, unsigned *cp)
{
    unsigned u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        *cp = 0x10000 + ((u - 0xD800) << 10) + (unsigned(text[i + 1]) - 0xDC00);
        return 2;
    }
    *cp = u;
    return (u >= 0xD800 && u <= 0xDFFF) ? 0 : 1;
}

// Appends a scalar value to a UTF-8 text in one to four bytes.
inline void LcAuAppendUtf8(std::string *out, unsigned cp)
{
    if (cp < 0x80) {
        out->push_back(char(cp));
    } else if (cp < 0x800) {
        out->push_back(char(0xC0 | (cp >> 6)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(char(0xE0 | (cp >> 12)));
        out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (cp >> 18)));
        out->push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    }
}

#include "find/LcOpFindText.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <memory>
#include <string_view>

namespace
{

const char16_t kEmpty[] = u"";

const char16_t *AsU16(const unsigned short *text)
{
    return text ? reinterpret_cast<const char16_t *>(text) : kEmpty;
}

// The root collator at secondary strength (case differences ignored),
// made once; null when ICU cannot open it.
const UCollator *Collator()
{
    struct Close
    {
        void operator()(UCollator *c) const { ucol_close(c); }
    };
    static std::unique_ptr<UCollator, Close> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator *c = ucol_open("", &status);
        if (U_FAILURE(status)) {
            if (c)
                ucol_close(c);
            return std::unique_ptr<UCollator, Close>();
        }
        ucol_setStrength(c, UCOL_SECONDARY);
        return std::unique_ptr<UCollator, Close>(c);
    }();
    return collator.get();
}

int Length(const char16_t *text)
{
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

// The number of code units of the character that starts at text[i].
int CharLength(const char16_t *text, int i, int length)
{
    return (U16_IS_LEAD(text[i]) && i + 1 < length && U16_IS_TRAIL(text[i + 1])) ? 2 : 1;
}

} // namespace

int LcOpFindText::WildcardMatch(const unsigned short *pattern, const unsigned short *text)
{
    const char16_t *p = AsU16(pattern);
    const char16_t *t = AsU16(text);
    return WildcardMatch(p, Length(p), t, Length(t));
}

int LcOpFindText::WildcardMatch(const char16_t *pattern, int patternLength, const char16_t *text,
                                int textLength)
{
    int p = 0;
    int t = 0;
    // The position after the last "*" seen and the text position it has
    // been tried at; -1 while no "*" has been seen.
    int starPattern = -1;
    int starText = 0;
    while (t < textLength) {
        if (p < patternLength && pattern[p] == u'*') {
            starPattern = ++p;
            starText = t;
            continue;
        }
        if (p < patternLength) {
            int n = CharLength(text, t, textLength);
            if (pattern[p] == u'?') {
                ++p;
                t += n;
                continue;
            }
            // One character is one or two code units; compared unit by
            // unit (a library call per character would cost more than the
            // match itself).
            int m = CharLength(pattern, p, patternLength);
            if (m == n && pattern[p] == text[t] && (m == 1 || pattern[p + 1] == text[t + 1])) {
                p += m;
                t += n;
                continue;
            }
        }
        // Mismatch: let the last "*" swallow one more character.
        if (starPattern < 0)
            return 0;
        starText += CharLength(text, starText, textLength);
        t = starText;
        p = starPattern;
    }
    while (p < patternLength && pattern[p] == u'*')
        ++p;
    return p == patternLength;
}

int LcOpFindText::Contains(const unsigned short *haystack, const unsigned short *needle)
{
    std::u16string_view h(AsU16(haystack));
    std::u16string_view n(AsU16(needle));
    return h.find(n) != std::u16string_view::npos;
}

int LcOpFindText::Contains(const std::u16string &haystack, const std::u16string &needle)
{
    return haystack.find(needle) != std::u16string::npos;
}

void LcOpFindText::UpperCase(const unsigned short *text, std::u16string *out)
{
    const char16_t *source = AsU16(text);
    int length = Length(source);
    // Full mappings may grow a text (one German sharp s becomes "SS"); try
    // in the room there is, then once more in the room ICU asked for.
    if ((int)out->capacity() < length)
        out->reserve(length);
    for (int attempt = 0; attempt < 2; ++attempt) {
        out->resize(out->capacity());
        UErrorCode status = U_ZERO_ERROR;
        int n = u_strToUpper(out->data(), (int32_t)out->size(), source, length, "", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out->resize(n);
            continue;
        }
        if (U_FAILURE(status)) {
            out->assign(source, length);
            return;
        }
        out->resize(n);
        return;
    }
    out->assign(source, length);
}

int LcOpFindText::EqualNoCase(const unsigned short *a, const unsigned short *b)
{
    return CompareNoCase(a, b) == 0;
}

int LcOpFindText::CompareNoCase(const unsigned short *a, const unsigned short *b)
{
    UErrorCode status = U_ZERO_ERROR;
    int r = u_strCaseCompare(AsU16(a), -1, AsU16(b), -1, U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status))
        return std::u16string_view(AsU16(a)).compare(AsU16(b));
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int LcOpFindText::CollateNoCase(const unsigned short *a, const unsigned short *b)
{
    const UCollator *collator = Collator();
    if (!collator)
        return CompareNoCase(a, b);
    UCollationResult r = ucol_strcoll(collator, AsU16(a), -1, AsU16(b), -1);
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

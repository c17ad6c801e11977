// LcOpFindText: the text tests of find conditions and the text orderings
// of the find caches, on UTF-16 texts.
//
// Case folding and collation go through ICU (root locale), so that "Wall"
// and "WALL" agree whatever the user's locale. The wildcard matcher knows
// "*" (any run of characters, none included) and "?" (exactly one
// character; a surrogate pair counts as one) and matches the whole text.
// It keeps one backtracking point, the last "*", so it runs in time
// proportional to pattern length times text length at worst instead of
// trying every split of the text for every "*" in turn, which is
// exponential on patterns like "*a*a*a*b".
#pragma once

#include <string>

class LcOpFindText
{
public:
    // Whether the whole of text matches the pattern; null counts as empty.
    static int WildcardMatch(const unsigned short *pattern, const unsigned short *text);
    static int WildcardMatch(const char16_t *pattern, int patternLength, const char16_t *text,
                             int textLength);

    // Whether needle occurs in haystack (an empty needle always does).
    static int Contains(const unsigned short *haystack, const unsigned short *needle);
    static int Contains(const std::u16string &haystack, const std::u16string &needle);

    // The full upper-case mapping of text into out (out's room is kept for
    // the next call, so repeated calls stop allocating). A text that ICU
    // refuses is copied unchanged.
    static void UpperCase(const unsigned short *text, std::u16string *out);

    // Equality and order under case folding (ICU default folding).
    static int EqualNoCase(const unsigned short *a, const unsigned short *b);
    static int CompareNoCase(const unsigned short *a, const unsigned short *b);
    // The order in which lists show names: ICU's root collation, letters
    // before their accented forms, case ignored ("apfel" < "Äpfel" <
    // "Banana"). Falls back to CompareNoCase when ICU has no collator.
    static int CollateNoCase(const unsigned short *a, const unsigned short *b);
};

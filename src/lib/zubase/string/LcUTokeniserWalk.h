#pragma once
// Private to the tokenisers: the walk over a text that both
// LcUStringTokeniser and LcUWideStringTokeniser make, over the character type.

namespace LcUTokeniserWalk
{

template <class T>
inline bool Contains(const T *set, T c)
{
    if (set)
        for (; *set; ++set)
            if (*set == c)
                return true;
    return false;
}

// The state of one tokeniser, as references to its fields.
template <class T>
struct Walk
{
    const T *text;
    int length;
    int &position;
    const T *separators;
    int emptyTokens;
    int quotes;
    int &inQuote;
    T &quoteChar;

    // The end of the text always separates, so that an unclosed quote ends
    // there; inside a quote nothing else does.
    bool IsSeparator(int pos) const
    {
        if (pos >= length)
            return true;
        if (inQuote)
            return false;
        return Contains(separators, text[pos]);
    }

    bool IsQuote(int pos)
    {
        if (!quotes || pos >= length)
            return false;
        T c = text[pos];
        if (inQuote)
            return c == quoteChar;
        if (c == T('"') || c == T('\'') || c == T('`')) {
            quoteChar = c;
            return true;
        }
        return false;
    }

    bool More() const
    {
        if (emptyTokens)
            return position < length;
        for (int i = position; i < length; ++i)
            if (!Contains(separators, text[i]))
                return true;
        return false;
    }

    // Gives the token as [*start, *end); false when there is none.
    bool Next(int *start, int *end)
    {
        inQuote = 0;
        if (!More())
            return false;
        int begin = position;
        bool content = false;
        for (int pos = position;; ++pos) {
            if (IsSeparator(pos)) {
                if (content || emptyTokens) {
                    *start = begin;
                    *end = pos;
                    position = pos < length ? pos + 1 : length;
                    return true;
                }
                // A leading separator: the token starts after it.
                begin = pos + 1;
                if (pos >= length) {
                    position = length;
                    return false;
                }
                continue;
            }
            if (IsQuote(pos))
                inQuote = !inQuote;
            content = true;
        }
    }
};

} // namespace LcUTokeniserWalk

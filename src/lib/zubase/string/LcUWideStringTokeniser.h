#pragma once
// LcUWideStringTokeniser: the UTF-16 twin of LcUStringTokeniser (same rules,
// 16-bit units, LcUWideStringBuffer tokens). Its component is that of
// LcUStringTokeniser.

#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

class LcUWideStringTokeniser
{
public:
    // Separators " \t\n\r\f", empty tokens off, quotes on.
    explicit LcUWideStringTokeniser(const unsigned short *text);
    LcUWideStringTokeniser(const unsigned short *text, const unsigned short *separators);
    LcUWideStringTokeniser(const unsigned short *text, const unsigned short *separators, int emptyTokens,
                           int quotes);

    int MoreTokens() const;
    LcUWideStringBuffer NextToken();

private:
    int IsQuote(int pos);
    int IsToken(int pos) const;

    LcUWideString m_text;
    int m_position;
    LcUWideString m_separators;
    int m_empty_tokens;
    int m_quotes;
    int m_in_quote;
    unsigned short m_quote_char;
};

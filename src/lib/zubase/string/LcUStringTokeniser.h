#pragma once
// LcUStringTokeniser: splits an 8-bit text into tokens at separator
// characters, keeping quoted stretches ("…", '…' or `…`) together. Quote
// characters stay part of their token. With empty tokens on, two adjacent
// separators give an empty token between them.

#include "string/LcUString.h"
#include "string/LcUStringBuffer.h"

class LcUStringTokeniser
{
public:
    // Separators " \t\n\r\f", empty tokens off, quotes on.
    explicit LcUStringTokeniser(const char *text);
    LcUStringTokeniser(const char *text, const char *separators);
    LcUStringTokeniser(const char *text, const char *separators, int emptyTokens, int quotes);

    // Component "LcUStringTokeniser": starts LcUError.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    int MoreTokens() const;
    // The next token; an empty buffer when there are no more.
    LcUStringBuffer NextToken();

private:
    int IsQuote(int pos);
    int IsToken(int pos) const;

    LcUString m_text;
    int m_position;
    LcUString m_separators;
    int m_empty_tokens;
    int m_quotes;
    int m_in_quote;
    char m_quote_char;
};

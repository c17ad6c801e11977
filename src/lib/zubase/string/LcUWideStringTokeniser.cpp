// LcUWideStringTokeniser: splitting UTF-16 texts into tokens at separators,
// keeping quoted stretches together (the walk of LcUStringTokeniser).

#include "string/LcUWideStringTokeniser.h"

#include "string/LcUTokeniserWalk.h"

namespace
{
// The closing 0 ends the set, since separators are passed on as a plain terminated text with no
// length.
const unsigned short kWideSeparators[] = {' ', '\t', '\n', '\r', '\f', 0};
} // namespace

LcUWideStringTokeniser::LcUWideStringTokeniser(const unsigned short *text)
    : LcUWideStringTokeniser(text, kWideSeparators, 0, 1)
{}

LcUWideStringTokeniser::LcUWideStringTokeniser(const unsigned short *text, const unsigned short *separators)
    : LcUWideStringTokeniser(text, separators, 0, 1)
{}

LcUWideStringTokeniser::LcUWideStringTokeniser(const unsigned short *text, const unsigned short *separators,
                                               int emptyTokens, int quotes)
    : m_text(text), m_position(0), m_separators(separators), m_empty_tokens(emptyTokens), m_quotes(quotes),
      m_in_quote(0), m_quote_char(0)
{}

// Not const, unlike IsToken: the walk is built on the members' own position and quote state
// instead of on copies.
int LcUWideStringTokeniser::IsQuote(int pos)
{
    LcUTokeniserWalk::Walk<unsigned short> w{m_text,         m_text.GetLength(), m_position, m_separators,
                                             m_empty_tokens, m_quotes,           m_in_quote, m_quote_char};
    return w.IsQuote(pos);
}

int LcUWideStringTokeniser::IsToken(int pos) const
{
    // The walk gets copies of the position and quote state, so asking about a character leaves the
    // tokeniser where it was.
    int position = m_position, inQuote = m_in_quote;
    unsigned short quoteChar = m_quote_char;
    LcUTokeniserWalk::Walk<unsigned short> w{m_text,         m_text.GetLength(), position, m_separators,
                                             m_empty_tokens, m_quotes,           inQuote,  quoteChar};
    return w.IsSeparator(pos);
}

int LcUWideStringTokeniser::MoreTokens() const
{
    // Copies again: looking ahead for a token must not consume it, so this can be called
    // repeatedly between two NextToken calls.
    int position = m_position, inQuote = m_in_quote;
    unsigned short quoteChar = m_quote_char;
    LcUTokeniserWalk::Walk<unsigned short> w{m_text,         m_text.GetLength(), position, m_separators,
                                             m_empty_tokens, m_quotes,           inQuote,  quoteChar};
    return w.More();
}

LcUWideStringBuffer LcUWideStringTokeniser::NextToken()
{
    // The result starts as an empty text, not a null one, and stays so when the walk finds
    // nothing. With empty tokens on, a real token can look the same, so loops should ask
    // MoreTokens instead of testing the result.
    static const unsigned short empty[1] = {0};
    LcUWideStringBuffer token(empty);
    // Here the walk works on the members themselves, so the next call resumes where this one
    // stopped, with the same quote state.
    LcUTokeniserWalk::Walk<unsigned short> w{m_text,         m_text.GetLength(), m_position, m_separators,
                                             m_empty_tokens, m_quotes,           m_in_quote, m_quote_char};
    int start, end;
    // The end is exclusive: a start of 4 and an end of 7 give a token of 3 units.
    if (w.Next(&start, &end))
        token.SetString(m_text.GetString() + start, end - start);
    return token;
}

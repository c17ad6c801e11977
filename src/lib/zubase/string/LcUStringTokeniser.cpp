// LcUStringTokeniser: splitting 8-bit texts into tokens at separators,
// keeping quoted stretches together; also the "LcUStringTokeniser" component.

#include "string/LcUStringTokeniser.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "string/LcUStringCore.h"
#include "string/LcUTokeniserWalk.h"

namespace
{
LcUComponent s_component;
const char s_info[] = "$Id: LcUStringTokeniser.cpp $";

// Unlike LcUStringBuffer::IsSpaceUTF8, this set leaves out the vertical tab (byte 11).
const char kSeparators[] = " \t\n\r\f";

} // namespace

int LcUStringTokeniser::Initialise()
{
    if (s_component.Initialise("LcUStringTokeniser", s_info))
        LcUError::Initialise();
    return 1;
}

int LcUStringTokeniser::Terminate()
{
    // LcUError is ended only when s_component gives non-zero, mirroring the condition under which
    // Initialise starts it.
    if (!s_component.Terminate())
        return 0;
    LcUError::Terminate();
    return 1;
}

int LcUStringTokeniser::IsInitialised()
{
    return s_component.IsInitialised();
}

// By default empty tokens are off and quotes are on.
LcUStringTokeniser::LcUStringTokeniser(const char *text) : LcUStringTokeniser(text, kSeparators, 0, 1) {}

LcUStringTokeniser::LcUStringTokeniser(const char *text, const char *separators)
    : LcUStringTokeniser(text, separators, 0, 1)
{}

LcUStringTokeniser::LcUStringTokeniser(const char *text, const char *separators, int emptyTokens, int quotes)
    : m_text(text), m_position(0), m_separators(separators), m_empty_tokens(emptyTokens), m_quotes(quotes),
      m_in_quote(0), m_quote_char(0)
{}

// Not const, unlike IsToken: the walk is given the object's own position and quote state instead
// of local copies.
int LcUStringTokeniser::IsQuote(int pos)
{
    LcUTokeniserWalk::Walk<char> w{m_text,         m_text.GetLength(), m_position, m_separators,
                                   m_empty_tokens, m_quotes,           m_in_quote, m_quote_char};
    return w.IsQuote(pos);
}

int LcUStringTokeniser::IsToken(int pos) const
{
    // The walk works on copies of the position and quote state, so asking about a character cannot
    // disturb the next NextToken.
    int position = m_position, inQuote = m_in_quote;
    char quoteChar = m_quote_char;
    LcUTokeniserWalk::Walk<char> w{m_text,         m_text.GetLength(), position, m_separators,
                                   m_empty_tokens, m_quotes,           inQuote,  quoteChar};
    return w.IsSeparator(pos);
}

int LcUStringTokeniser::MoreTokens() const
{
    // Copies again, so MoreTokens can be called repeatedly without using up a token.
    int position = m_position, inQuote = m_in_quote;
    char quoteChar = m_quote_char;
    LcUTokeniserWalk::Walk<char> w{m_text,         m_text.GetLength(), position, m_separators,
                                   m_empty_tokens, m_quotes,           inQuote,  quoteChar};
    return w.More();
}

LcUStringBuffer LcUStringTokeniser::NextToken()
{
    // Starting from "" rather than null makes the result an empty text when no token is left. An
    // empty token looks the same, so callers that ask for empty tokens need MoreTokens to tell the
    // two apart.
    LcUStringBuffer token("");
    LcUTokeniserWalk::Walk<char> w{m_text,         m_text.GetLength(), m_position, m_separators,
                                   m_empty_tokens, m_quotes,           m_in_quote, m_quote_char};
    int start, end;
    if (w.Next(&start, &end)) {
        token.Reserve(end - start);
        // The pointer is null if the storage could not be had, and the token is then returned
        // null.
        if (char *dst = token.BeginEditBuffer()) {
            std::memcpy(dst, m_text.GetString() + start, size_t(end - start));
            // memcpy writes no terminator, so this call must follow it to end the text and set the
            // length; start 4 and end 7 give 3 characters.
            token.EndEditBuffer(end - start);
        }
    }
    return token;
}

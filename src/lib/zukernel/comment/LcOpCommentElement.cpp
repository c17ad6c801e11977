/*
 * Copies the comments on show and ties the start and stop of the class to a counted component. The
 * component tells whether a start is the first or a stop the last; only then are the base and the
 * class template started, or stopped in reverse order.
 */
#include "comment/LcOpCommentElement.h"

#include "error/LcUComponent.h"
#include "string/LcUWideLiteral.h"

namespace
{
LcUComponent s_component;
}

const unsigned short *LcOpCommentElement::ClassUserName()
{
    static constexpr LcUWideLiteral kUserName(u"LcOpCommentElement");
    return kUserName;
}

LcOpCommentElement::LcOpCommentElement(const LcOpCommentElement &other)
    : LcOpElementT(other), m_comments(other.m_comments), m_text(other.m_text), m_kept(other.m_kept),
      m_current(other.m_current)
{}

LcOpCommentElement &LcOpCommentElement::operator=(const LcOpCommentElement &other)
{
    if (this != &other) {
        m_comments = other.m_comments;
        m_text = other.m_text;
        m_kept = other.m_kept;
        m_current = other.m_current;
    }
    return *this;
}

void LcOpCommentElement::WriteContents(LcOpElementWriteContext *, void *) const {}

void LcOpCommentElement::ReadContents(LcOpElementReadContext *, void *) {}

int LcOpCommentElement::Initialise()
{
    // A repeated start answers 1 as well, so the result does not tell a caller whether it was the
    // first.
    if (!s_component.Initialise("LcOpCommentElement", ""))
        return 1;
    LcOpElement::Initialise();
    LcOpElementT::Initialise();
    return 1;
}

int LcOpCommentElement::Terminate()
{
    if (!s_component.Terminate())
        return 1;
    LcOpElementT::Terminate();
    LcOpElement::Terminate();
    return 1;
}

int LcOpCommentElement::IsInitialised()
{
    return s_component.IsInitialised();
}

/*
 * Each iterator, new or copied, takes one reference on its plug-in and gives it back when
 * destroyed; a null plug-in is allowed.
 */
#include "comment/LcOpCommentIt.h"

#include "comment/LcOpCommentPlugin.h"

LcOpCommentIt::LcOpCommentIt(LcOpCommentPlugin *creator) : m_creator(creator)
{
    if (m_creator)
        m_creator->Ref();
}

LcOpCommentIt::LcOpCommentIt(const LcOpCommentIt &other) : m_creator(other.m_creator)
{
    if (m_creator)
        m_creator->Ref();
}

LcOpCommentIt::~LcOpCommentIt()
{
    if (m_creator)
        m_creator->Unref();
    m_creator = nullptr;
}

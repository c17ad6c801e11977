#include "topology/ZugLoop.h"

#include "topology/LcOgCoedge.h"

ZugLoop::ZugLoop(const ZugLoop &other) : LcOgBase(), m_face(other.m_face)
{
    SetUserData(other.GetUserData());
}

ZugLoop &ZugLoop::operator=(const ZugLoop &other)
{
    // The ring stays this loop's own; only the face link and user data copy.
    if (this != &other) {
        SetUserData(other.GetUserData());
        m_face = other.m_face;
    }
    return *this;
}

ZugLoop::~ZugLoop()
{
    LcOgCoedge *first = m_first;
    LcOgCoedge *c = first;
    while (c) {
        LcOgCoedge *next = c->Forward();
        // A coedge kept alive by someone else must not lead back here.
        if (c->Loop() == this)
            c->SetLoop(nullptr);
        c->Unref();
        if (next == first)
            break;
        c = next;
    }
    m_first = nullptr;
}

void ZugLoop::AddCoedge(LcOgCoedge *c)
{
    if (!c)
        return;
    c->Ref();
    c->SetLoop(this);
    if (!m_first) {
        m_first = c;
        c->SetForward(c);
        c->SetBackward(c);
        return;
    }
    LcOgCoedge *last = m_first->Backward();
    last->SetForward(c);
    m_first->SetBackward(c);
    c->SetForward(m_first);
    c->SetBackward(last);
}

/*
 * Keeps a face's surface and loops alive by counted references. Loops enter the list through Hold
 * and leave it through ReleaseAll, so each non-null entry stands for one reference.
 */
#include "topology/LcOgFace.h"

#include "topology/ZugLoop.h"

namespace
{

void ReleaseAll(LcUPtrVector<ZugLoop> *loops)
{
    for (int k = 0; k < loops->Size(); ++k)
        if ((*loops)[k])
            (*loops)[k]->Unref();
    loops->Clear();
}

// Appends the loop with a reference of its own.
void Hold(LcUPtrVector<ZugLoop> *loops, ZugLoop *loop)
{
    if (loop)
        loop->Ref();
    // A failed append leaves no entry to release later, so the reference is given back here.
    if (!loops->PushBack(loop) && loop)
        loop->Unref();
}

} // namespace

LcOgFace::LcOgFace(LcOgSurface *surface, LtOgSense sense) : m_sense(sense)
{
    SetSurface(surface);
}

LcOgFace::LcOgFace(const LcOgFace &other) : LcOgBase(), m_sense(other.m_sense)
{
    SetUserData(other.GetUserData());
    SetSurface(other.m_surface);
    for (int k = 0; k < other.m_loops.Size(); ++k)
        Hold(&m_loops, other.m_loops[k]);
}

LcOgFace &LcOgFace::operator=(const LcOgFace &other)
{
    if (this != &other) {
        SetUserData(other.GetUserData());
        m_sense = other.m_sense;
        SetSurface(other.m_surface);
        LcUPtrVector<ZugLoop> old;
        // The old loops stay referenced until the new list is built, so a loop in both lists never
        // drops to a count of 0.
        old.Swap(m_loops);
        for (int k = 0; k < other.m_loops.Size(); ++k)
            Hold(&m_loops, other.m_loops[k]);
        ReleaseAll(&old);
    }
    return *this;
}

LcOgFace::~LcOgFace()
{
    SetSurface(nullptr);
    ReleaseLoops();
}

void LcOgFace::ReleaseLoops()
{
    ReleaseAll(&m_loops);
}

void LcOgFace::SetSurface(LcOgSurface *surface)
{
    if (surface)
        surface->Ref();
    if (m_surface)
        m_surface->Unref();
    m_surface = surface;
}

void LcOgFace::AddLoop(ZugLoop *loop)
{
    // Only this path sets the loop's face; copying goes straight to Hold and leaves that link
    // alone.
    if (loop)
        loop->SetFace(this);
    Hold(&m_loops, loop);
}

/*
 * Keeps a shell's faces alive, with one counted reference per non-null list entry. AddFace takes
 * it, for copies too, and ReleaseAll gives it back.
 */
#include "topology/LcOgShell.h"

#include "topology/LcOgFace.h"

namespace
{

void ReleaseAll(LcUPtrVector<LcOgFace> *faces)
{
    // AddFace can store a null entry, so each one is tested before Unref.
    for (int k = 0; k < faces->Size(); ++k)
        if ((*faces)[k])
            (*faces)[k]->Unref();
    faces->Clear();
}

} // namespace

LcOgShell::LcOgShell(const LcOgShell &other) : LcOgBase()
{
    SetUserData(other.GetUserData());
    for (int k = 0; k < other.m_faces.Size(); ++k)
        AddFace(other.m_faces[k]);
}

LcOgShell &LcOgShell::operator=(const LcOgShell &other)
{
    // Without this test, self-assignment would swap the list away and then copy from the emptied
    // one, losing all faces.
    if (this != &other) {
        SetUserData(other.GetUserData());
        // Take the new references before releasing the old ones, so that a
        // face in both lists survives.
        LcUPtrVector<LcOgFace> old;
        old.Swap(m_faces);
        for (int k = 0; k < other.m_faces.Size(); ++k)
            AddFace(other.m_faces[k]);
        ReleaseAll(&old);
    }
    return *this;
}

LcOgShell::~LcOgShell()
{
    ReleaseFaces();
}

void LcOgShell::ReleaseFaces()
{
    ReleaseAll(&m_faces);
}

void LcOgShell::AddFace(LcOgFace *face)
{
    if (face)
        face->Ref();
    if (!m_faces.PushBack(face) && face)
        face->Unref();
}

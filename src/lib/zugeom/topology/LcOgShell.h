// LcOgShell: a boundary representation's set of faces, each held.
#pragma once

#include "container/LcUPtrVector.h"
#include "mesh/LcOgBase.h"

class LcOgFace;

class LcOgShell : public LcOgBase
{
public:
    LcOgShell() = default;
    // A copy takes its own reference to every face.
    LcOgShell(const LcOgShell &other);
    LcOgShell &operator=(const LcOgShell &other);
    ~LcOgShell() override;

    // Takes a reference to the face and appends it.
    void AddFace(LcOgFace *face);
    const LcUPtrVector<LcOgFace> &Faces() const { return m_faces; }

private:
    void ReleaseFaces();

    LcUPtrVector<LcOgFace> m_faces;
};

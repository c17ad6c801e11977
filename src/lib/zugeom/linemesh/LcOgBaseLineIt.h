// LcOgBaseLineIt: a position on one line of a line mesh.
#pragma once

#include "linemesh/ZugLineMesh.h"
#include "linemesh/ZugLinePtIt.h"
#include "mesh/LcOgBaseEntIt.h"

class LcOgBaseLineIt : public LcOgBaseEntIt
{
public:
    LcOgBaseLineIt() = default;
    LcOgBaseLineIt(ZugLineMesh *mesh, int line) : LcOgBaseEntIt(mesh, line) {}

    ZugLineMesh *GetMesh() const { return static_cast<ZugLineMesh *>(m_mesh); }
    int GetLineIndex() const { return m_index; }
    void SetLineIndex(int line) { m_index = line; }
    // The first line at the point of the given end.
    ZugLinePtIt GetFirstForPt(int end) const
    {
        int p = GetPointIndex(end);
        const int *first = GetMesh() ? GetMesh()->GetPLList(p) : nullptr;
        return ZugLinePtIt(GetMesh(), first ? *first : -1, p);
    }
};

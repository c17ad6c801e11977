// LcOgTriFanIt: walks the triangles around a centre point across manifold
// edges.
//
// Next crosses the edge between the centre and the corner before it, Prev the
// edge between the centre and the corner after it. A step across a boundary
// edge (no neighbour) or a non-manifold edge (several neighbours) makes the
// iterator invalid.
#pragma once

#include "trimesh/LcOgBaseTriPtIt.h"

class LcOgTriFanIt : public LcOgBaseTriPtIt
{
public:
    LcOgTriFanIt() {}
    LcOgTriFanIt(const LcOgTriMesh *mesh, int tri, int point) : LcOgBaseTriPtIt(mesh, tri, point) {}
    LcOgTriFanIt(const LcOgBaseTriPtIt &it) : LcOgBaseTriPtIt(it) {}
    LcOgTriFanIt &operator=(const LcOgBaseTriPtIt &it)
    {
        LcOgBaseTriPtIt::operator=(it);
        return *this;
    }

    void Next();
    void Prev();

private:
    void Step(int cornerOffset);
};

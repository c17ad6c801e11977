// LcOgTriEdgeIt: walks the triangles that hold both points of an edge.
#pragma once

#include "trimesh/LcOgBaseTriEdgeIt.h"

class LcOgTriEdgeIt : public LcOgBaseTriEdgeIt
{
public:
    LcOgTriEdgeIt() {}
    LcOgTriEdgeIt(const LcOgTriMesh *mesh, int tri, int p1, int p2) : LcOgBaseTriEdgeIt(mesh, tri, p1, p2) {}
    LcOgTriEdgeIt(const LcOgBaseTriEdgeIt &it) : LcOgBaseTriEdgeIt(it) {}
    LcOgTriEdgeIt &operator=(const LcOgBaseTriEdgeIt &it)
    {
        LcOgBaseTriEdgeIt::operator=(it);
        return *this;
    }

    // Continues the edge search after the current triangle.
    void Next();
    LcOgTriEdgeIt &operator++()
    {
        Next();
        return *this;
    }
};

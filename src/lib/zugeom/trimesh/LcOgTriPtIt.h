// LcOgTriPtIt: walks the triangles in one point's list.
#pragma once

#include "trimesh/LcOgBaseTriPtIt.h"

class LcOgTriPtIt : public LcOgBaseTriPtIt
{
public:
    LcOgTriPtIt() {}
    LcOgTriPtIt(const LcOgTriMesh *mesh, int tri, int point) : LcOgBaseTriPtIt(mesh, tri, point) {}
    LcOgTriPtIt(const LcOgBaseTriPtIt &it) : LcOgBaseTriPtIt(it) {}
    LcOgTriPtIt &operator=(const LcOgBaseTriPtIt &it)
    {
        LcOgBaseTriPtIt::operator=(it);
        return *this;
    }

    // Follows the link of the corner that holds the point; -1 at the end
    // (also when the current triangle does not hold the point).
    void Next();
    LcOgTriPtIt &operator++()
    {
        Next();
        return *this;
    }
};

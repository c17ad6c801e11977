// LcOgTriIt: walks the active triangles of a mesh in list order.
#pragma once

#include "trimesh/LcOgBaseTriIt.h"

class LcOgTriIt : public LcOgBaseTriIt
{
public:
    LcOgTriIt() {}
    LcOgTriIt(const LcOgTriMesh *mesh, int tri) : LcOgBaseTriIt(mesh, tri) {}
    LcOgTriIt(const LcOgBaseTriIt &it) : LcOgBaseTriIt(it) {}
    LcOgTriIt &operator=(const LcOgBaseTriIt &it)
    {
        LcOgBaseTriIt::operator=(it);
        return *this;
    }

    // Follow the entity links; past the end the triangle becomes -1.
    void Next();
    void Prev();
    LcOgTriIt &operator++()
    {
        Next();
        return *this;
    }
};

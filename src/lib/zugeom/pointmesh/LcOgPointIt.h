// LcOgPointIt: walks the active entities of a point mesh in list order.
#pragma once

#include "pointmesh/LcOgBasePointIt.h"

class LcOgPointIt : public LcOgBasePointIt
{
public:
    LcOgPointIt() {}
    LcOgPointIt(const LcOgPointMesh *mesh, int entity) : LcOgBasePointIt(mesh, entity) {}
    LcOgPointIt(const LcOgBasePointIt &it) : LcOgBasePointIt(it) {}
    void Next();
    void Prev();
};

// LcOgPointPtIt: walks the entities drawn at one point.
#pragma once

#include "pointmesh/LcOgBasePointPtIt.h"

class LcOgPointPtIt : public LcOgBasePointPtIt
{
public:
    LcOgPointPtIt() {}
    LcOgPointPtIt(const LcOgPointMesh *mesh, int entity, int point) : LcOgBasePointPtIt(mesh, entity, point)
    {}
    LcOgPointPtIt(const LcOgBasePointPtIt &it) : LcOgBasePointPtIt(it) {}
    void Next();
};

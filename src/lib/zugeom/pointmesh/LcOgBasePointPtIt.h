// LcOgBasePointPtIt: an entity of a point mesh together with its point.
#pragma once

#include "pointmesh/LcOgBasePointIt.h"

class LcOgBasePointPtIt : public LcOgBasePointIt
{
public:
    LcOgBasePointPtIt() : m_point(-1) {}
    LcOgBasePointPtIt(const LcOgPointMesh *mesh, int entity, int point)
        : LcOgBasePointIt(mesh, entity), m_point(point)
    {}
    int GetPt() const { return m_point; }

protected:
    int m_point;
};

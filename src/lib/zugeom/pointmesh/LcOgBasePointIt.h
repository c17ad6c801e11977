// LcOgBasePointIt: a position on one entity of a point mesh.
#pragma once

#include "vector/LcLPos3f.h"

class LcOgPointMesh;
class LcOgPointPtIt;

class LcOgBasePointIt
{
public:
    LcOgBasePointIt() : m_mesh(nullptr), m_entity(-1) {}
    LcOgBasePointIt(const LcOgPointMesh *mesh, int entity) : m_mesh(mesh), m_entity(entity) {}

    bool IsValid() const { return m_entity >= 0; }
    const LcOgPointMesh *GetMesh() const { return m_mesh; }
    int GetEntityIndex() const { return m_entity; }
    void SetEntityIndex(int entity) { m_entity = entity; }
    // The entity's vertex, its point and the point's position (-1 or the
    // origin when the iterator is not on an entity of the mesh).
    int GetVertex() const;
    int GetPointIndex() const;
    LcLPos3f GetPoint() const;
    // A point iterator on the list of the entity's point.
    LcOgPointPtIt GetFirstForPt() const;

protected:
    bool IsInMesh() const;

    const LcOgPointMesh *m_mesh;
    int m_entity;
};

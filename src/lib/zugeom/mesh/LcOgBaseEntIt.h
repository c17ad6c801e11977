// LcOgBaseEntIt: a position on one entity of an entity mesh, with access to
// the entity's corners (vertices), their points and positions.
// Corner queries of an invalid position or out-of-range corner give -1 (or a
// null position).
#pragma once

#include "mesh/LcOgEntityMesh.h"

class LcOgBaseEntIt
{
public:
    LcOgBaseEntIt() = default;
    LcOgBaseEntIt(LcOgEntityMesh *mesh, int index) : m_mesh(mesh), m_index(index) {}

    int IsValid() const { return m_index >= 0; }
    LcOgEntityMesh *GetMesh() const { return m_mesh; }
    void SetMesh(LcOgEntityMesh *mesh) { m_mesh = mesh; }
    int GetEntityIndex() const { return m_index; }
    void SetEntityIndex(int index) { m_index = index; }

    // Vertex of corner k, or -1.
    int GetVertex(int k) const
    {
        const int *c = m_mesh ? m_mesh->GetECorners(m_index) : nullptr;
        return (c && k >= 0 && k < m_mesh->GetDimension()) ? c[k] : -1;
    }
    // Point of corner k, or -1.
    int GetPointIndex(int k) const { return GetPointFromVertex(GetVertex(k)); }
    // Position of corner k, or null.
    const LcLPos3f *GetPoint(int k) const { return m_mesh ? m_mesh->GetPoint3f(GetPointIndex(k)) : nullptr; }
    // Corner of this entity at `point`, or -1.
    int FindWhichVertex(int point) const { return m_mesh ? m_mesh->FindWhichVertex(m_index, point) : -1; }
    // Point of vertex v, or -1.
    int GetPointFromVertex(int v) const
    {
        const int *p = m_mesh ? m_mesh->GetVIndex(v) : nullptr;
        return p ? *p : -1;
    }
    // Vertex of this entity at point p, or -1 when p is not a point of it.
    int GetVertexFromPoint(int p) const { return GetVertex(FindWhichVertex(p)); }

protected:
    LcOgEntityMesh *m_mesh = nullptr;
    int m_index = -1;
};

// ZugLinePtIt: walks the lines that meet at one point of a line mesh.
#pragma once

#include "linemesh/ZugLineMesh.h"

class ZugLinePtIt
{
public:
    ZugLinePtIt() = default;
    ZugLinePtIt(ZugLineMesh *mesh, int line, int point) : m_mesh(mesh), m_line(line), m_point(point) {}

    int IsValid() const { return m_line >= 0; }
    ZugLineMesh *GetMesh() const { return m_mesh; }
    int GetLineIndex() const { return m_line; }
    int GetPt() const { return m_point; }
    // The end of the current line that lies at the point, or -1.
    int GetWhichVertex() const { return m_mesh ? m_mesh->FindWhichVertex(m_line, m_point) : -1; }
    void Next()
    {
        int w = GetWhichVertex();
        const ZugLineMesh::LPList *l = w >= 0 ? m_mesh->GetLPList(m_line) : nullptr;
        m_line = l ? l->next[w] : -1;
    }

private:
    ZugLineMesh *m_mesh = nullptr;
    int m_line = -1;
    int m_point = -1;
};

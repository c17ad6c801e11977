// LcOgPatchTriangulator: triangulates trimmed patches in their parameter
// plane with the GLU polygon tessellator (odd winding, so holes stay empty)
// and hands each triangle to the virtual Triangle operation.
//
// Each triangle corner carries its (u, v) and the dictionary number of its
// model-space point; points the tessellator makes where contours cross are
// evaluated on the patch and merged into the dictionary. The tessellator is
// made on first use and kept for every later patch. Triangles with two
// corners on one point (the closing repeat of a contour's first point can
// produce them) have no area and are not passed on.
#pragma once

#include "patch/LcOgPatchVertex.h"

class LcOgPatch;
class LcOgPointDict;
class GLUtesselator;

class LcOgPatchTriangulator
{
public:
    enum Status
    {
        eOK = 0,
        eREJECTED = -6,         // Triangle returned 0
        eTESSELLATOR_ERROR = -7 // the tessellator reported an error
    };

    explicit LcOgPatchTriangulator(LcOgPointDict *dict);
    LcOgPatchTriangulator(const LcOgPatchTriangulator &) = delete;
    LcOgPatchTriangulator &operator=(const LcOgPatchTriangulator &) = delete;
    virtual ~LcOgPatchTriangulator();

    // Receives one triangle of the patch; nonzero to go on. The default
    // accepts every triangle.
    virtual int Triangle(LcOgPatch *patch, const LcOgPatchVertex &a, const LcOgPatchVertex &b,
                         const LcOgPatchVertex &c);

    // Triangulates every loop of the patch; 0, -6 or -7.
    int Triangulate(LcOgPatch *patch);

    int GetStatus() const { return m_status; }
    LcOgPointDict *PointDict() const { return m_dict; }
    void SetPointDict(LcOgPointDict *dict) { m_dict = dict; }

private:
    struct Block;

    LcOgPatchVertex *NewVertex();
    void Begin(unsigned type);
    void Vertex(LcOgPatchVertex *v);
    void Emit(LcOgPatchVertex *a, LcOgPatchVertex *b, LcOgPatchVertex *c);
    void Combine(const double coords[3], void **out);

    static void BeginCB(unsigned type, void *data);
    static void VertexCB(void *vertex, void *data);
    static void EndCB(void *data);
    static void ErrorCB(unsigned error, void *data);
    static void CombineCB(double coords[3], void *vertexData[4], float weight[4], void **out, void *data);

    LcOgPointDict *m_dict;
    GLUtesselator *m_tess = nullptr;
    Block *m_first_block = nullptr;
    Block *m_block = nullptr;
    int m_used = 0;
    unsigned m_type = 0;
    LcOgPatchVertex *m_p0 = nullptr;
    LcOgPatchVertex *m_p1 = nullptr;
    int m_count = 0;
    LcOgPatch *m_patch = nullptr;
    int m_status = 0;
};

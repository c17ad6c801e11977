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
//
// A patch's triangles are gathered before they are passed on, because the
// tessellator may join three boundary points that lie on one straight line
// in (u, v) (an edge split after the patch was refined: a rim, a seam) into
// one triangle. Such a triangle has no area in the parameter plane but does
// in space, across the chord of the curved edge, where it stands at an
// angle to the surface. It is taken out by turning it and its neighbour
// across its long side into two triangles that share the middle point.
// Where several contour points are one point in space (a collapsed edge
// such as a cone's apex, a seam), each triangle's corner takes the (u, v)
// of the one nearest its other corners, so that the surface normal at the
// corner is the one of the surface beside the triangle.
#pragma once

#include <vector>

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
    // Whether flat triangles are turned and corners on shared points take
    // their nearest (u, v) before the triangles are passed on (the
    // default). A trial triangulation that judges a patch by its worst
    // triangle leaves them as the tessellator made them, so that a patch
    // whose edges will be split later is refined as if they were.
    void SetTidyTriangles(int on) { m_tidy = on ? 1 : 0; }
    LcOgPointDict *PointDict() const { return m_dict; }
    void SetPointDict(LcOgPointDict *dict) { m_dict = dict; }

private:
    struct Block;

    LcOgPatchVertex *NewVertex();
    void Begin(unsigned type);
    void Vertex(LcOgPatchVertex *v);
    void Emit(LcOgPatchVertex *a, LcOgPatchVertex *b, LcOgPatchVertex *c);
    // Replaces each gathered triangle whose corners lie on one line in the
    // parameter plane, with its neighbour across the long side, by two
    // triangles through the middle corner.
    void ResolveCollinear();
    // Gives each corner on a point that several contour points share the
    // (u, v) of the one nearest the triangle's other corners.
    void ChooseNearestTwins();
    // Hands the gathered triangles on until the receiver says stop.
    void PassOn();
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
    int m_tidy = 1;
    // The current patch's triangles, in the tessellator's winding.
    struct Gathered
    {
        LcOgPatchVertex *m_v[3];
    };
    std::vector<Gathered> m_gathered;
    // The current patch's contour points.
    std::vector<LcOgPatchVertex *> m_contour;
};

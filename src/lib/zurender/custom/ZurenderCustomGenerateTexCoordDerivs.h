// ZurenderCustomGenerateTexCoordDerivs: the texture-coordinate derivatives
// a material pass asks for per triangle (the directions in which the
// texture's s and t grow across the surface), computed by the kit for each
// triangle of a geometry and kept with the geometry's other generated
// arrays. A vertex shared by several triangles keeps the values of the last
// one; vertices of degenerate triangles keep the defaults, (1, 0, 0) for s
// and (0, 1, 0) for t.
#pragma once

#include "geometry/ZuglSimplePrimitives.h"

class ZuglGeometry;
class ZurenderCustomCache;
struct RlOpenGLProcRenContext;

class ZurenderCustomGenerateTexCoordDerivs : public ZuglSimplePrimitives
{
public:
    // The cache's set identifiers of the two arrays: s, then t.
    static constexpr unsigned kSetS = 0x400, kSetT = 0x401;

    ZurenderCustomGenerateTexCoordDerivs(RlOpenGLProcRenContext *pass, const ZuglGeometry *geometry,
                                         int vertices, ZurenderCustomCache *cache);
    ~ZurenderCustomGenerateTexCoordDerivs() override;

    // Adds the two arrays (three floats a vertex) to the front of the
    // cache's list and fills them; 0 when there is nothing to fill.
    int Generate();

    void IndexedTriangle(int a, int b, int c) override;

private:
    RlOpenGLProcRenContext *m_pass;
    const ZuglGeometry *m_geometry;
    int m_vertices;
    ZurenderCustomCache *m_cache;
    float *m_s = nullptr;
    float *m_t = nullptr;
};

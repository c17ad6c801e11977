// ZurenderCustomGenerateTexCoordDerivs: per-triangle texture-coordinate
// derivatives from the kit.

#include "custom/ZurenderCustomGenerateTexCoordDerivs.h"

#include "og_texco.h"

#include "custom/ZurenderCustomCache.h"
#include "geometry/ZuglGeometry.h"
#include "geometry/ZuglVertexArrayContext.h"
#include "value/ZuglVec2f.h"
#include "value/ZuglVec3f.h"

#include <cfenv>

// Computes the directions in which s and t grow for each triangle and stores them per vertex in
// two cache arrays. Generate adds the arrays, fills in defaults and has the geometry replay its
// triangles, which come back one at a time through IndexedTriangle. The arrays belong to the
// cache; this object only borrows their data pointers.
ZurenderCustomGenerateTexCoordDerivs::ZurenderCustomGenerateTexCoordDerivs(RlOpenGLProcRenContext *pass,
                                                                           const ZuglGeometry *geometry,
                                                                           int vertices,
                                                                           ZurenderCustomCache *cache)
    : m_pass(pass), m_geometry(geometry), m_vertices(vertices), m_cache(cache)
{
    SetVertexProps(4);
}

ZurenderCustomGenerateTexCoordDerivs::~ZurenderCustomGenerateTexCoordDerivs() = default;

int ZurenderCustomGenerateTexCoordDerivs::Generate()
{
    if (!m_geometry || !m_cache || m_vertices <= 0)
        return 0;
    // Set t is added last, so it ends up ahead of s in the cache's list.
    ZurenderCustomCache::Array *s = m_cache->Add(kSetS, 3, m_vertices);
    ZurenderCustomCache::Array *t = s ? m_cache->Add(kSetT, 3, m_vertices) : nullptr;
    if (!s || !t)
        return 0;
    m_s = s->m_data;
    m_t = t->m_data;
    // Every vertex gets its default first, because IndexedTriangle writes only to corners of
    // triangles the kit accepts.
    for (int v = 0; v < m_vertices; ++v) {
        m_s[3 * v] = 1.0f;
        m_t[3 * v + 1] = 1.0f;
    }
    // Degenerate input gives values, never traps, and leaves no flags set.
    std::fenv_t saved;
    std::feholdexcept(&saved);
    m_geometry->GenerateSimplePrimitives(this);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetenv(&saved);
    return 1;
}

// Gathers the three corners as doubles, asks the kit for both derivatives and writes the same pair
// to each corner, so a later triangle overwrites a shared vertex.
void ZurenderCustomGenerateTexCoordDerivs::IndexedTriangle(int a, int b, int c)
{
    const ZuglVertexArrayContext *arrays = GetArrayContext();
    if (!arrays || !m_s)
        return;
    const ZuglVec3f *coords = arrays->GetCoord3f();
    const ZuglVec2f *uv = arrays->GetTexCoord2f(0);
    const int n = arrays->GetArraySize();
    // Indices below n, with n at most m_vertices, keep the writes inside the arrays: with 4
    // vertices each array has 12 floats, and index 3 writes floats 9 to 11.
    if (!coords || !uv || a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n || n > m_vertices)
        return;
    const int index[3] = {a, b, c};
    double positions[9], texture[6];
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 3; ++j)
            positions[3 * k + j] = coords[index[k]][j];
        texture[2 * k] = uv[index[k]][0];
        texture[2 * k + 1] = uv[index[k]][1];
    }
    double ds[3] = {0, 0, 0}, dt[3] = {0, 0, 0};
    double *out[2] = {ds, dt};
    // A degenerate triangle (no plane) is refused by the kit and skipped.
    if (LiOpenGLEvaluateTexDerivs(m_pass, 0, positions, texture, out) & 2)
        return;
    for (int v : index)
        for (int j = 0; j < 3; ++j) {
            m_s[3 * v + j] = (float)ds[j];
            m_t[3 * v + j] = (float)dt[j];
        }
}

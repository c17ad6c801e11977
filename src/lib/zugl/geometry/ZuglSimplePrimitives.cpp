// The base sink: indexed primitives become vertices read from the array
// context; everything else does nothing.
#include "geometry/ZuglSimplePrimitives.h"

#include "geometry/ZuglVertexArrayContext.h"

// Turns each indexed primitive into complete vertices and passes them to the matching unindexed
// call, so that a derived sink can override either level. BeginIndexed has to run before the first
// indexed primitive, because it stores the array context that BuildVertex dereferences without a
// check. The sink only borrows that context, which therefore has to live until the last primitive
// has been replayed.
ZuglSimplePrimitives::~ZuglSimplePrimitives() = default;

void ZuglSimplePrimitives::BeginIndexed(ZuglContext::PrimitiveFlags kind,
                                        const ZuglVertexArrayContext *arrays, int, int)
{
    // Stored before Begin, so that an overriding Begin can already look at the array context.
    m_array_context = arrays;
    Begin(kind);
}

void ZuglSimplePrimitives::EndIndexed()
{
    End();
}

void ZuglSimplePrimitives::IndexedTriangle(int a, int b, int c)
{
    ZuglSimpleVertex va, vb, vc;
    BuildVertex(a, &va);
    BuildVertex(b, &vb);
    BuildVertex(c, &vc);
    Triangle(va, vb, vc);
}

void ZuglSimplePrimitives::IndexedLine(int a, int b)
{
    ZuglSimpleVertex va, vb;
    BuildVertex(a, &va);
    BuildVertex(b, &vb);
    Line(va, vb);
}

void ZuglSimplePrimitives::IndexedPoint(int a)
{
    ZuglSimpleVertex va;
    BuildVertex(a, &va);
    Point(va);
}

void ZuglSimplePrimitives::IndexedSnapPoint(int a)
{
    ZuglSimpleVertex va;
    BuildVertex(a, &va);
    SnapPoint(va);
}

void ZuglSimplePrimitives::Begin(ZuglContext::PrimitiveFlags) {}

void ZuglSimplePrimitives::End() {}

void ZuglSimplePrimitives::Triangle(const ZuglSimpleVertex &, const ZuglSimpleVertex &,
                                    const ZuglSimpleVertex &)
{}

void ZuglSimplePrimitives::Line(const ZuglSimpleVertex &, const ZuglSimpleVertex &) {}

void ZuglSimplePrimitives::Point(const ZuglSimpleVertex &) {}

void ZuglSimplePrimitives::SnapPoint(const ZuglSimpleVertex &) {}

void ZuglSimplePrimitives::BuildVertex(const ZuglVertexArrayContext &arrays, int i, ZuglSimpleVertex *vertex)
{
    if (const ZuglVec3f *coords = arrays.GetCoord3f())
        vertex->m_coord = coords[i];
    // Texture unit 0 gives s and t; the unit's own component count is the
    // stride, so a unit of one or three components is read in its layout
    // (t is 0 for a one-component unit).
    if (const float *tex = arrays.GetTexCoordf(0)) {
        int n = arrays.GetTexCoordNumComponents(0);
        // With three components vertex 2 reads tex[6] and tex[7] and skips tex[8]. The index is
        // widened before the multiplication, so the product is formed in long rather than int.
        if (n >= 2)
            vertex->m_tex_coord.SetValue(tex[(long)i * n], tex[(long)i * n + 1]);
        else if (n == 1)
            vertex->m_tex_coord.SetValue(tex[i], 0.0f);
    }
    if (const ZuglVec3f *normals = arrays.GetNormal3f())
        vertex->m_normal = normals[i];
    if (const ZuglVec3f *c3 = arrays.GetColor3f()) {
        vertex->m_color = ZuglVec4f(c3[i].x, c3[i].y, c3[i].z, 1.0f);
    } else if (arrays.GetColor4ub()) {
        const unsigned char(*ub)[4] = arrays.GetColor4ub();
        // Maps 0 to 255 onto 0 to 1: a byte of 51 becomes about 0.2.
        const float scale = 1.0f / 255.0f;
        vertex->m_color = ZuglVec4f(ub[i][0] * scale, ub[i][1] * scale, ub[i][2] * scale, ub[i][3] * scale);
    } else if (const ZuglVec4f *c4 = arrays.GetColor4f()) {
        vertex->m_color = c4[i];
    }
}

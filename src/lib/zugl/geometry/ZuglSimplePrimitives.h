// ZuglSimplePrimitives: the sink into which a geometry replays itself as
// indexed (and, rarely, unindexed) triangles, lines, points and snap points.
//
// A generator builds a vertex array context with the sink's vertex
// properties, calls BeginIndexed once, emits indexed primitives against that
// context and calls EndIndexed. The base class turns each indexed primitive
// into vertices read from the array context and hands them to Triangle,
// Line, Point or SnapPoint; derived sinks override the level they need.
// Drawing, bounding, counting and picking in the drawing layer are sinks;
// other modules derive their own.
#pragma once

#include "geometry/ZuglSimpleVertex.h"
#include "state/ZuglContext.h"

class ZuglSimpleCriteria;
class ZuglVertexArrayContext;

class ZuglSimplePrimitives
{
public:
    // No vertex properties, no criteria, no array context.
    ZuglSimplePrimitives() = default;
    ZuglSimplePrimitives(const ZuglSimplePrimitives &) = default;
    ZuglSimplePrimitives &operator=(const ZuglSimplePrimitives &) = default;
    virtual ~ZuglSimplePrimitives();

    // The vertex properties (1 normals, 2 colours, 4 texture coordinates)
    // the sink wants; generators build their array context with them.
    unsigned GetVertexProps() const { return m_vertex_props; }
    void SetVertexProps(unsigned props) { m_vertex_props = props; }
    const ZuglSimpleCriteria *GetCriteria() const { return m_criteria; }
    void SetCriteria(const ZuglSimpleCriteria *criteria) { m_criteria = criteria; }
    const ZuglVertexArrayContext *GetArrayContext() const { return m_array_context; }

    // Stores arrays as the array context, then Begin(kind). first and last
    // bound the vertices the primitives use (last is one past the end).
    virtual void BeginIndexed(ZuglContext::PrimitiveFlags kind, const ZuglVertexArrayContext *arrays,
                              int first, int last);
    // End().
    virtual void EndIndexed();
    // Build vertices from the array context and call Triangle, Line, Point
    // or SnapPoint.
    virtual void IndexedTriangle(int a, int b, int c);
    virtual void IndexedLine(int a, int b);
    virtual void IndexedPoint(int a);
    virtual void IndexedSnapPoint(int a);
    // Each does nothing here.
    virtual void Begin(ZuglContext::PrimitiveFlags kind);
    virtual void End();
    virtual void Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b, const ZuglSimpleVertex &c);
    virtual void Line(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b);
    virtual void Point(const ZuglSimpleVertex &a);
    virtual void SnapPoint(const ZuglSimpleVertex &a);

    // Vertex i of arrays: the coordinate, texture unit 0 as two floats, the
    // normal, and the colour from the first present of 3-float colours
    // (alpha 1), byte colours (each byte / 255) and 4-float colours.
    // Attributes without an array are left as they were.
    static void BuildVertex(const ZuglVertexArrayContext &arrays, int i, ZuglSimpleVertex *vertex);

protected:
    void SetArrayContext(const ZuglVertexArrayContext *arrays) { m_array_context = arrays; }
    // BuildVertex from the array context.
    void BuildVertex(int i, ZuglSimpleVertex *vertex) const { BuildVertex(*m_array_context, i, vertex); }

private:
    unsigned m_vertex_props = 0;
    const ZuglSimpleCriteria *m_criteria = nullptr;
    const ZuglVertexArrayContext *m_array_context = nullptr;
};

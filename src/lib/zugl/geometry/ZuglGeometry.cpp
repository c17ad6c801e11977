// Generic geometry: drawing, bounding, counting, picking and array set-up,
// each by running the geometry's generator into a sink of its own.
#include "geometry/ZuglGeometry.h"

#include <GL/gl.h>

#include "error/LcUComponent.h"
#include "geometry/ZuglSimplePrimitives.h"
#include "geometry/ZuglVertexArray.h"
#include "geometry/ZuglVertexArrayContext.h"
#include "pick/LcLPickSweep.h"
#include "pick/ZuglPickFrustumContext.h"
#include "state/ZuglContext.h"
#include "vertex/ZuglColorSet.h"
#include "vertex/ZuglCoordSet.h"
#include "vertex/ZuglNormalSet.h"
#include "vertex/ZuglTexCoordSet.h"
#include "vector/LcLVec3f.h"

namespace
{

// Primitives reach the sinks here by two routes: BeginIndexed and the Indexed calls carry indices
// into an array context, while Triangle, Line and Point carry whole vertices. Each sink handles
// the routes it needs and keeps its result or target in its own members, so a sink lives for one
// pass of the generator. GLRender has the context set its state first and then picks one of two
// drawing sinks by the feature bits; GLRenderArrayContext uses the same two with arrays the caller
// has prepared. Class types are registered parent first and unregistered in reverse.
LcUComponent s_component;

// Extends a box by everything emitted; an indexed run adds its whole vertex
// range at once.
class BoundsSink : public ZuglSimplePrimitives
{
public:
    // An empty box takes the first coordinate as it is; a geometry that emits nothing returns the
    // box still empty.
    BoundsSink() { m_box.MakeEmpty(); }
    // The vertices are all taken here, which is why the Indexed calls below do nothing. Vertices
    // in the range that no primitive names count as well, so the box can be larger than what is
    // drawn.
    void BeginIndexed(ZuglContext::PrimitiveFlags, const ZuglVertexArrayContext *arrays, int first,
                      int last) override
    {
        const ZuglVec3f *coords = arrays ? arrays->GetCoord3f() : nullptr;
        if (!coords)
            return;
        // Cuts the run to the arrays, last being exclusive: with 10 vertices, a run from -2 to 12
        // reads 0 to 9.
        if (first < 0)
            first = 0;
        if (last > arrays->GetArraySize())
            last = arrays->GetArraySize();
        for (int i = first; i < last; ++i)
            m_box.ExtendBy(coords[i]);
    }
    void EndIndexed() override {}
    void IndexedTriangle(int, int, int) override {}
    void IndexedLine(int, int) override {}
    void IndexedPoint(int) override {}
    void IndexedSnapPoint(int) override {}
    void Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b, const ZuglSimpleVertex &c) override
    {
        m_box.ExtendBy(a.m_coord);
        m_box.ExtendBy(b.m_coord);
        m_box.ExtendBy(c.m_coord);
    }
    void Line(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b) override
    {
        m_box.ExtendBy(a.m_coord);
        m_box.ExtendBy(b.m_coord);
    }
    void Point(const ZuglSimpleVertex &a) override { m_box.ExtendBy(a.m_coord); }
    void SnapPoint(const ZuglSimpleVertex &a) override { m_box.ExtendBy(a.m_coord); }

    ZuglBox3f m_box;
};

// Counts primitives and collects their kinds.
class CountSink : public ZuglSimplePrimitives
{
public:
    void IndexedTriangle(int, int, int) override { Add(ZuglContext::eTRIANGLE_STRIPS); }
    void IndexedLine(int, int) override { Add(ZuglContext::eLINE_STRIPS); }
    void IndexedPoint(int) override { Add(ZuglContext::ePOINTS); }
    void IndexedSnapPoint(int) override { Add(ZuglContext::eSNAP_POINTS); }
    void Triangle(const ZuglSimpleVertex &, const ZuglSimpleVertex &, const ZuglSimpleVertex &) override
    {
        Add(ZuglContext::eTRIANGLE_STRIPS);
    }
    void Line(const ZuglSimpleVertex &, const ZuglSimpleVertex &) override { Add(ZuglContext::eLINE_STRIPS); }
    void Point(const ZuglSimpleVertex &) override { Add(ZuglContext::ePOINTS); }
    void SnapPoint(const ZuglSimpleVertex &) override { Add(ZuglContext::eSNAP_POINTS); }

    unsigned m_count = 0;
    unsigned m_kinds = 0;

private:
    void Add(unsigned kind)
    {
        ++m_count;
        // Kinds are collected as bits so that GLRender can mask them with the context's primitive
        // bits.
        m_kinds |= kind;
    }
};

// Feeds coordinates to a frustum pick until it asks to stop.
class PickSink : public ZuglSimplePrimitives
{
public:
    explicit PickSink(ZuglPickFrustumContext *pick) : m_pick(pick) {}
    void IndexedTriangle(int a, int b, int c) override
    {
        const ZuglVec3f *p = Coords();
        // A nonzero result is kept and blocks every later test. The generator is not interrupted;
        // its remaining primitives just pass through without being picked.
        if (!m_result && p)
            m_result = m_pick->PickTriangle(p[a], p[b], p[c]);
    }
    void IndexedLine(int a, int b) override
    {
        const ZuglVec3f *p = Coords();
        if (!m_result && p)
            m_result = m_pick->PickLine(p[a], p[b]);
    }
    void IndexedPoint(int a) override
    {
        const ZuglVec3f *p = Coords();
        if (!m_result && p)
            m_result = m_pick->PickPoint(p[a]);
    }
    void IndexedSnapPoint(int a) override { IndexedPoint(a); }
    void Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b, const ZuglSimpleVertex &c) override
    {
        if (!m_result)
            m_result = m_pick->PickTriangle(a.m_coord, b.m_coord, c.m_coord);
    }
    void Line(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b) override
    {
        if (!m_result)
            m_result = m_pick->PickLine(a.m_coord, b.m_coord);
    }
    void Point(const ZuglSimpleVertex &a) override
    {
        if (!m_result)
            m_result = m_pick->PickPoint(a.m_coord);
    }
    void SnapPoint(const ZuglSimpleVertex &a) override { Point(a); }

private:
    // Null before a run has set its arrays or when they hold no coordinates; the callers then skip
    // the primitive.
    const ZuglVec3f *Coords() const { return GetArrayContext() ? GetArrayContext()->GetCoord3f() : nullptr; }

    ZuglPickFrustumContext *m_pick;
    int m_result = 0;
};

// Sweeps triangles; other primitives are ignored.
class SweepSink : public ZuglSimplePrimitives
{
public:
    explicit SweepSink(LcLPickSweep *sweep) : m_sweep(sweep) {}
    void IndexedTriangle(int a, int b, int c) override
    {
        const ZuglVec3f *p = GetArrayContext() ? GetArrayContext()->GetCoord3f() : nullptr;
        // The return value is dropped, so unlike PickSink this goes on through every triangle.
        if (p)
            ZuglGeometry::PickTriangle(m_sweep, p[a], p[b], p[c]);
    }
    void IndexedLine(int, int) override {}
    void IndexedPoint(int) override {}
    void IndexedSnapPoint(int) override {}
    void Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b, const ZuglSimpleVertex &c) override
    {
        ZuglGeometry::PickTriangle(m_sweep, a.m_coord, b.m_coord, c.m_coord);
    }

private:
    LcLPickSweep *m_sweep;
};

// Copies the generator's arrays into a caller's context, without ownership.
class InitArraySink : public ZuglSimplePrimitives
{
public:
    explicit InitArraySink(ZuglVertexArrayContext *target) : m_target(target) {}
    // Each run writes over the one before, and an optional array that a run lacks leaves the
    // target's entry untouched. The target holds plain pointers, so it may be used only while the
    // generator's arrays exist.
    void BeginIndexed(ZuglContext::PrimitiveFlags, const ZuglVertexArrayContext *arrays, int, int) override
    {
        m_target->SetArraySize(arrays->GetArraySize());
        m_target->SetColorMaterial(arrays->GetColorMaterial());
        m_target->SetCoord3f(static_cast<const ZuglVec3f *>(arrays->GetCoord3f()));
        if (arrays->GetNormal3f())
            m_target->SetNormal3f(static_cast<const ZuglVec3f *>(arrays->GetNormal3f()));
        if (arrays->GetTexCoordf(0))
            m_target->SetTexCoord2f(static_cast<const ZuglVec2f *>(arrays->GetTexCoord2f(0)), 0);
        // At most one colour array is handed over: float RGB if there is one, then float RGBA,
        // then byte RGBA.
        if (arrays->GetColor3f())
            m_target->SetColor3f(static_cast<const ZuglVec3f *>(arrays->GetColor3f()));
        else if (arrays->GetColor4f())
            m_target->SetColor4f(static_cast<const ZuglVec4f *>(arrays->GetColor4f()));
        else if (arrays->GetColor4ub())
            m_target->SetColor4ub(static_cast<const unsigned char(*)[4]>(arrays->GetColor4ub()));
    }
    void EndIndexed() override {}
    void IndexedTriangle(int, int, int) override {}
    void IndexedLine(int, int) override {}
    void IndexedPoint(int) override {}
    void IndexedSnapPoint(int) override {}

private:
    ZuglVertexArrayContext *m_target;
};

// The generator has already split strips into single triangles and lines, so the separate OpenGL
// modes are used and not the strip modes. Points and snap points both end in GL_POINTS.
GLenum GLMode(ZuglContext::PrimitiveFlags kind)
{
    if (kind == ZuglContext::eTRIANGLE_STRIPS)
        return GL_TRIANGLES;
    if (kind == ZuglContext::eLINE_STRIPS)
        return GL_LINES;
    return GL_POINTS;
}

// Immediate mode: glBegin and glEnd around each indexed run, one call per
// vertex attribute. Attributes the sink's properties ask for but the array
// context lacks (absent, or hidden for this draw) are not sent, so OpenGL
// keeps its current value exactly as a disabled client array would.
class ImmediateSink : public ZuglSimplePrimitives
{
public:
    // fixed: the arrays are given (already begun by the caller); BeginIndexed
    // then only begins the primitives.
    ImmediateSink(unsigned props, const ZuglVertexArrayContext *fixed) : m_fixed(fixed != nullptr)
    {
        SetVertexProps(props);
        // BeginIndexed does not store arrays in the fixed case, so the Indexed calls depend on the
        // context set here.
        if (fixed)
            SetArrayContext(fixed);
    }
    void BeginIndexed(ZuglContext::PrimitiveFlags kind, const ZuglVertexArrayContext *arrays, int first,
                      int last) override
    {
        // Calling Begin directly keeps the generator's own arrays from replacing those of the
        // caller.
        if (m_fixed)
            Begin(kind);
        else
            ZuglSimplePrimitives::BeginIndexed(kind, arrays, first, last);
    }
    void Begin(ZuglContext::PrimitiveFlags kind) override { glBegin(GLMode(kind)); }
    void End() override { glEnd(); }
    void IndexedTriangle(int a, int b, int c) override
    {
        const unsigned props = IndexedProps();
        SendIndexed(a, props);
        SendIndexed(b, props);
        SendIndexed(c, props);
    }
    void IndexedLine(int a, int b) override
    {
        const unsigned props = IndexedProps();
        SendIndexed(a, props);
        SendIndexed(b, props);
    }
    void IndexedPoint(int a) override { SendIndexed(a, IndexedProps()); }
    void IndexedSnapPoint(int a) override { SendIndexed(a, IndexedProps()); }
    void Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b, const ZuglSimpleVertex &c) override
    {
        Send(a, GetVertexProps());
        Send(b, GetVertexProps());
        Send(c, GetVertexProps());
    }
    void Line(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b) override
    {
        Send(a, GetVertexProps());
        Send(b, GetVertexProps());
    }
    void Point(const ZuglSimpleVertex &a) override { Send(a, GetVertexProps()); }
    void SnapPoint(const ZuglSimpleVertex &a) override { Send(a, GetVertexProps()); }

    // Static and free of sink state, so that ArraySink can send loose vertices with it too.
    static void Send(const ZuglSimpleVertex &v, unsigned props)
    {
        if (props & ZuglContext::eNORMALS)
            glNormal3fv(v.m_normal.GetValue());
        if (props & ZuglContext::eCOLORS)
            glColor4fv(v.m_color.v);
        if (props & ZuglContext::eTEXCOORDS)
            glTexCoord2fv(v.m_tex_coord.GetValue());
        // The position goes last because it is what emits the vertex, with the normal, colour and
        // texture coordinates current at that moment. An attribute sent after it would land on the
        // next vertex.
        glVertex3fv(v.m_coord.GetValue());
    }

private:
    // The sink's properties that the array context can fill.
    unsigned IndexedProps() const
    {
        // Needs an array context, from the constructor or from BeginIndexed. If normals and
        // colours are asked for and the arrays have no normals, only the colour bit remains.
        const ZuglVertexArrayContext *arrays = GetArrayContext();
        unsigned props = GetVertexProps();
        if (!arrays->GetNormal3f())
            props &= ~ZuglContext::eNORMALS;
        if (!arrays->GetColor3f() && !arrays->GetColor4f() && !arrays->GetColor4ub())
            props &= ~ZuglContext::eCOLORS;
        if (!arrays->GetTexCoordf(0))
            props &= ~ZuglContext::eTEXCOORDS;
        return props;
    }
    void SendIndexed(int i, unsigned props)
    {
        ZuglSimpleVertex v;
        BuildVertex(i, &v);
        Send(v, props);
    }

    bool m_fixed;
};

// Client vertex arrays: one glDrawElements per indexed primitive from the
// arrays sent at BeginIndexed (or already sent by the caller).
class ArraySink : public ZuglSimplePrimitives
{
public:
    ArraySink(ZuglContext *ctx, unsigned props, const ZuglVertexArrayContext *fixed)
        : m_ctx(ctx), m_fixed(fixed != nullptr)
    {
        SetVertexProps(props);
        if (fixed)
            SetArrayContext(fixed);
    }
    void BeginIndexed(ZuglContext::PrimitiveFlags, const ZuglVertexArrayContext *arrays, int, int) override
    {
        // Fixed arrays were sent by the caller; sending the generator's here would replace them.
        if (m_fixed)
            return;
        SetArrayContext(arrays);
        arrays->SendGLArrays(m_ctx);
        // Locking follows sending because it applies to the arrays set at that time. It covers the
        // whole array and not just the run's range, so every valid index falls inside.
        m_ctx->LockArraysEXT(0, arrays->GetArraySize());
    }
    void EndIndexed() override { m_ctx->UnlockArraysEXT(); }
    void IndexedTriangle(int a, int b, int c) override
    {
        // A local array will do, since glDrawElements reads client-side indices before it returns.
        // This holds only while no element array buffer is bound; with one bound, the pointer
        // would be taken as an offset.
        const GLuint indices[3] = {(GLuint)a, (GLuint)b, (GLuint)c};
        glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, indices);
    }
    void IndexedLine(int a, int b) override
    {
        const GLuint indices[2] = {(GLuint)a, (GLuint)b};
        glDrawElements(GL_LINES, 2, GL_UNSIGNED_INT, indices);
    }
    void IndexedPoint(int a) override
    {
        const GLuint index = (GLuint)a;
        glDrawElements(GL_POINTS, 1, GL_UNSIGNED_INT, &index);
    }
    void IndexedSnapPoint(int a) override { IndexedPoint(a); }
    void Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b, const ZuglSimpleVertex &c) override
    {
        // Loose vertices lie in no client array, so each primitive is sent by value inside a
        // glBegin and glEnd of its own.
        glBegin(GL_TRIANGLES);
        ImmediateSink::Send(a, GetVertexProps());
        ImmediateSink::Send(b, GetVertexProps());
        ImmediateSink::Send(c, GetVertexProps());
        glEnd();
    }
    void Line(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b) override
    {
        glBegin(GL_LINES);
        ImmediateSink::Send(a, GetVertexProps());
        ImmediateSink::Send(b, GetVertexProps());
        glEnd();
    }
    void Point(const ZuglSimpleVertex &a) override
    {
        glBegin(GL_POINTS);
        ImmediateSink::Send(a, GetVertexProps());
        glEnd();
    }
    void SnapPoint(const ZuglSimpleVertex &a) override { Point(a); }

private:
    ZuglContext *m_ctx;
    bool m_fixed;
};

} // namespace

int ZuglGeometry::m_class_type = 0;

int ZuglGeometry::Initialise()
{
    // The return value is 1 whether or not this body runs, so it does not tell a first call from a
    // later one.
    if (s_component.Initialise("ZuglGeometry", "ZuglGeometry.cpp")) {
        ZuglNode::Initialise();
        ZuglColorSet::Initialise();
        ZuglNormalSet::Initialise();
        ZuglCoordSet::Initialise();
        ZuglTexCoordSet::Initialise();
        // ZuglNode must be registered by now, as its type is passed as the parent; the next line
        // in turn needs m_class_type filled in. Neither class supplies a create function.
        RegisterSubClass(&m_class_type, "ZuglGeometry", ZuglNode::GetClassType(), nullptr);
        RegisterSubClass(&ZuglVertexArray::m_class_type, "ZuglVertexArray", m_class_type, nullptr);
    }
    return 1;
}

int ZuglGeometry::Terminate()
{
    if (s_component.Terminate()) {
        // The subclass goes before its parent, and ZuglNode, on which the others rest, goes last.
        UnregisterSubClass(&ZuglVertexArray::m_class_type);
        UnregisterSubClass(&m_class_type);
        ZuglTexCoordSet::Terminate();
        ZuglCoordSet::Terminate();
        ZuglNormalSet::Terminate();
        ZuglColorSet::Terminate();
        ZuglNode::Terminate();
    }
    return 1;
}

int ZuglGeometry::IsInitialised()
{
    return s_component.IsInitialised();
}

int ZuglGeometry::GetType() const
{
    return m_class_type;
}

void ZuglGeometry::ReleaseGLBuffers() const {}

ZuglGeometry::~ZuglGeometry() = default;

int ZuglGeometry::HasTranslucentColors() const
{
    // Geometry counts as opaque unless a subclass says otherwise. GLRender passes this answer to
    // BeginGeometry, so a class with translucent colours has to override it.
    return 0;
}

// Nothing is cached: this, GetTris and GetPrimitiveTypes each run the whole generator at every
// call, so a caller that asks often should keep the answer.
ZuglBox3f ZuglGeometry::GetBoundingBox() const
{
    BoundsSink sink;
    GenerateSimplePrimitives(&sink);
    return sink.m_box;
}

// Counts primitives of every kind, not triangles alone: two triangles and a line give 3.
unsigned ZuglGeometry::GetTris() const
{
    CountSink sink;
    GenerateSimplePrimitives(&sink);
    return sink.m_count;
}

unsigned ZuglGeometry::GetPrimitiveTypes() const
{
    CountSink sink;
    GenerateSimplePrimitives(&sink);
    return sink.m_kinds;
}

void ZuglGeometry::GLRenderAt(ZuglContext *ctx, const LcLVec3f &base, const LcLVec3f &offset)
{
    // Ends any placement the context still holds before the matrix is saved, so that its
    // translation does not add to the one applied here.
    ctx->EndPlacement();
    glPushMatrix();
    const LcLVec3f t = base + offset;
    glTranslated(t[0], t[1], t[2]);
    GLRender(ctx);
    glPopMatrix();
}

int ZuglGeometry::GetBufferedDraw(ZuglContext *, const LcLVec3f &, const LcLVec3f &, ZuglBufferedDraw *) const
{
    // Tells the caller there is no buffered draw to join to a run; the output is left unfilled and
    // must not be used.
    return 0;
}

void ZuglGeometry::GLRender(ZuglContext *ctx)
{
    const unsigned kinds = GetPrimitiveTypes();
    // One kind in common is enough to go on. Otherwise the method leaves before it has changed any
    // OpenGL state.
    if (!(kinds & ctx->GetPrimitiveBits()))
        return;
    // The size has to be set before a sink runs, because OpenGL does not accept it between glBegin
    // and glEnd. Where both point kinds occur, the ordinary point size is used for both.
    if (kinds & ZuglContext::ePOINTS)
        ctx->SendPointSize(ctx->GetDefaultPointSize());
    else if (kinds & ZuglContext::eSNAP_POINTS)
        ctx->SendPointSize(ctx->GetDefaultSnapPointSize());
    const unsigned own = GetVertexProps();
    // The sinks get the properties BeginGeometry returns, not the geometry's own, so the context
    // has the last word on what is sent. Without colours the colour material is 0.
    const unsigned props = ctx->BeginGeometry(
        own, (own & ZuglContext::eCOLORS) ? (ZuglContext::ColorMaterial)GL_AMBIENT_AND_DIFFUSE : 0,
        HasTranslucentColors());
    if (ctx->GetFeatureBits() & ZuglContext::eVERTEX_ARRAYS) {
        ArraySink sink(ctx, props, nullptr);
        GenerateSimplePrimitives(&sink);
    } else {
        ImmediateSink sink(props, nullptr);
        GenerateSimplePrimitives(&sink);
    }
}

// Sets neither point size nor geometry state, which is left to the caller. With the vertex array
// feature on, the arrays must also have been sent already, since a sink given fixed arrays sends
// none. The generator's indices are applied to these arrays, so their vertices must be in the
// order the generator counts in.
void ZuglGeometry::GLRenderArrayContext(ZuglContext *ctx, ZuglVertexArrayContext *arrays) const
{
    if (!(GetPrimitiveTypes() & ctx->GetPrimitiveBits()))
        return;
    if (ctx->GetFeatureBits() & ZuglContext::eVERTEX_ARRAYS) {
        ArraySink sink(ctx, arrays->GetVertexProps(), arrays);
        GenerateSimplePrimitives(&sink);
    } else {
        ImmediateSink sink(arrays->GetVertexProps(), arrays);
        GenerateSimplePrimitives(&sink);
    }
}

void ZuglGeometry::PickFrustum(ZuglPickFrustumContext *pick)
{
    // The sink's result only serves to end the testing; the outcome for the caller is whatever the
    // pick context has recorded.
    PickSink sink(pick);
    GenerateSimplePrimitives(&sink);
}

void ZuglGeometry::PickSweep(LcLPickSweep *sweep)
{
    SweepSink sink(sweep);
    GenerateSimplePrimitives(&sink);
}

// Only BeginIndexed fills the target, so a generator that emits nothing but loose primitives
// leaves arrays as it was. A class whose generator itself calls InitArrayContext must override
// this method, or the two would call each other without end.
void ZuglGeometry::InitArrayContext(ZuglVertexArrayContext *arrays, unsigned props) const
{
    InitArraySink sink(arrays);
    // The sink does not look at props itself; they are there for a generator that asks the sink
    // which attributes to prepare.
    sink.SetVertexProps(props);
    GenerateSimplePrimitives(&sink);
}

// Refuses by default, as Merge does. A subclass that can merge has to override both, or a yes from
// here would be followed by a Merge that does nothing.
int ZuglGeometry::CanMerge(const ZuglGeometry *) const
{
    return 0;
}

int ZuglGeometry::Merge(const ZuglGeometry *, const ZuglVec3f &)
{
    return 0;
}

int ZuglGeometry::PickTriangle(LcLPickSweep *sweep, const ZuglVec3f &a, const ZuglVec3f &b,
                               const ZuglVec3f &c)
{
    // Converts the corners to the sweep's position type and passes its answer on; SweepSink sends
    // both indexed and loose triangles through here.
    return sweep->PickTriangle(LcLPos3f(a), LcLPos3f(b), LcLPos3f(c));
}

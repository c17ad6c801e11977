// Point sets: drawing all points with one OpenGL call, counting, picking,
// generation, equality, sizes and stream form.
#include "strip/ZuglPointSet.h"

#include <GL/gl.h>

#include "error/LcUComponent.h"
#include "geometry/ZuglSimplePrimitives.h"
#include "geometry/ZuglVertexArrayContext.h"
#include "memory/LcUMemory.h"
#include "pick/ZuglPickFrustumContext.h"
#include "state/ZuglContext.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "vertex/ZuglCoordSet3f.h"

namespace
{

// Draws, picks and generates the vertices of a vertex array as separate points. The snap flag
// selects the primitive kind, the point size and the call made on the sink, while the coordinate
// set gives the count. Both render entries end in GLRenderLoop: GLRender sets up and closes its
// own array context, GLRenderArrayContext uses the one it is handed.
LcUComponent s_component;

// The snap flag is stored from this format version on.
constexpr int kSnapVersion = 14;

} // namespace

int ZuglPointSet::m_class_type = 0;

ZuglPointSet::ZuglPointSet() = default;

ZuglPointSet::~ZuglPointSet() = default;

int ZuglPointSet::Initialise()
{
    // Registration runs only when the component call returns non-zero; the count is returned
    // either way.
    if (s_component.Initialise("ZuglPointSet", "ZuglPointSet.cpp")) {
        RegisterSet(&m_class_type, "ZuglPointSet4", "ZuglPointSet", &ZuglCreateStub, &ZuglCreateStubTK3);
    }
    return s_component.IsInitialised();
}

int ZuglPointSet::Terminate()
{
    if (s_component.Terminate()) {
        UnregisterSet(&m_class_type);
    }
    return s_component.IsInitialised();
}

int ZuglPointSet::IsInitialised()
{
    return s_component.IsInitialised();
}

int ZuglPointSet::GetType() const
{
    return m_class_type;
}

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, which is why ZuglCreateStub tests its pointer.
void *ZuglPointSet::operator new(std::size_t size) noexcept
{
    return LcUMemory::Alloc((unsigned)size, 4);
}

void ZuglPointSet::operator delete(void *p, std::size_t size)
{
    LcUMemory::Dealloc(p, (unsigned)size, 4);
}

void *ZuglPointSet::ZuglCreateStub(LcUReadStream *, int)
{
    ZuglPointSet *set = new ZuglPointSet;
    // Converted to the node base before the type is lost in void *, so the address is that of the
    // ZuglNode part.
    return set ? static_cast<ZuglNode *>(set) : nullptr;
}

void *ZuglPointSet::ZuglCreateStubTK3(LcUReadStream *, int)
{
    return CreateRefWithSet(new ZuglPointSet);
}

int ZuglPointSet::PointCount() const
{
    const ZuglCoordSet3f *coords = GetCoordSet3f();
    return coords ? coords->Coord().GetNum() : 0;
}

unsigned ZuglPointSet::GetTris() const
{
    return (unsigned)PointCount();
}

unsigned ZuglPointSet::GetPrimitiveTypes() const
{
    // A single bit, which the render entries test against the context's primitive bits: with only
    // ePOINTS enabled there, a snap set draws nothing.
    return m_snap ? ZuglContext::eSNAP_POINTS : ZuglContext::ePOINTS;
}

void ZuglPointSet::GLRender(ZuglContext *ctx)
{
    if (!(ctx->GetPrimitiveBits() & GetPrimitiveTypes()) || !GetCoordSet())
        return;
    ZuglVertexArrayContext arrays;
    arrays.SetVertexArray(this, 255);
    arrays.BeginGL(this, ctx);
    GLRenderLoop(ctx, arrays);
    arrays.EndGL(this, ctx);
}

// Sends no BeginGL or EndGL, so the caller must have them around this call.
void ZuglPointSet::GLRenderArrayContext(ZuglContext *ctx, ZuglVertexArrayContext *arrays) const
{
    if (ctx->GetPrimitiveBits() & GetPrimitiveTypes())
        GLRenderLoop(ctx, *arrays);
}

void ZuglPointSet::GLRenderLoop(ZuglContext *ctx, const ZuglVertexArrayContext &arrays) const
{
    if (!GetCoordSet())
        return;
    const int size = arrays.GetArraySize();
    // Must come before glBegin, since OpenGL accepts no point size change between glBegin and
    // glEnd.
    ctx->SendPointSize(m_snap ? ctx->GetDefaultSnapPointSize() : ctx->GetDefaultPointSize());
    if (ctx->GetFeatureBits() & ZuglContext::eVERTEX_ARRAYS) {
        glDrawArrays(GL_POINTS, 0, size);
    } else {
        glBegin(GL_POINTS);
        for (int i = 0; i < size; ++i)
            arrays.SendGLVertex(ctx, i);
        glEnd();
    }
}

void ZuglPointSet::PickFrustum(ZuglPickFrustumContext *pick)
{
    const ZuglCoordSet3f *coords = GetCoordSet3f();
    if (!coords)
        return;
    const ZuglVec3f *p = coords->Coord().GetData();
    // The first non-zero PickPoint ends the loop, leaving later points untested.
    for (int i = 0, n = coords->Coord().GetNum(); i < n; ++i)
        if (pick->PickPoint(p[i]))
            return;
}

void ZuglPointSet::GenerateSimplePrimitives(ZuglSimplePrimitives *sink) const
{
    const int count = PointCount();
    if (count == 0)
        return;
    ZuglVertexArrayContext arrays;
    InitArrayContext(&arrays, sink->GetVertexProps());
    const ZuglContext::PrimitiveFlags kind = m_snap ? ZuglContext::eSNAP_POINTS : ZuglContext::ePOINTS;
    // The kind announced here must agree with the calls in the loop, so both follow m_snap.
    sink->BeginIndexed(kind, &arrays, 0, count);
    for (int i = 0; i < count; ++i) {
        if (m_snap)
            sink->IndexedSnapPoint(i);
        else
            sink->IndexedPoint(i);
    }
    sink->EndIndexed();
}

unsigned ZuglPointSet::InternalSizeOf() const
{
    return 28;
}

std::uint64_t ZuglPointSet::ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location location) const
{
    return ZuglVertexArray::ExternalSizeOf(visited, type, location);
}

int ZuglPointSet::EqualsImpl(const ZuglNode *other) const
{
    // The cast is unchecked, so other must be a ZuglPointSet. Plain == is enough because SetSnap
    // and ReadContents store only 0 or 1.
    return ZuglVertexArray::EqualsImpl(other) && m_snap == static_cast<const ZuglPointSet *>(other)->m_snap;
}

void ZuglPointSet::WriteContents(LcUWriteStream *stream) const
{
    ZuglVertexArray::WriteContents(stream);
    // Written to version 13, a snap set loses its flag and reads back as ordinary points.
    if (stream->GetFormatVersion() >= kSnapVersion)
        stream->WriteBoolean(m_snap);
}

void ZuglPointSet::ReadContents(LcUReadStream *stream)
{
    ZuglVertexArray::ReadContents(stream);
    // The version test must match the one in WriteContents, or the stream position would be off
    // for whatever follows. Older data sets 0, so no earlier flag survives in the object.
    m_snap = stream->GetCurrentReadVersion() >= kSnapVersion ? (stream->ReadBoolean() ? 1 : 0) : 0;
}

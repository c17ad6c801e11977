// Triangle-strip sets: strip walk, drawing one OpenGL call per strip,
// counting, picking, generation, merging, equality, sizes and stream form.
#include "strip/ZuglTriStripSet.h"

#include <GL/gl.h>

#include "error/LcUComponent.h"
#include "geometry/ZuglSimplePrimitives.h"
#include "geometry/ZuglVertexArrayContext.h"
#include "memory/LcUMemory.h"
#include "pick/ZuglPickFrustumContext.h"
#include "state/ZuglContext.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "strip/ZuglStripWalk.h"
#include "vertex/ZuglCoordSet3f.h"
#include "vertex/ZuglStreamCompress.h"

namespace {

LcUComponent s_component;

// Strip indices are stored from this format version on.
constexpr int kStripIndicesVersion = 20;

} // namespace

int ZuglTriStripSet::m_class_type = 0;

ZuglTriStripSet::ZuglTriStripSet() = default;

ZuglTriStripSet::~ZuglTriStripSet() = default;

int ZuglTriStripSet::Initialise()
{
    if (s_component.Initialise("ZuglTriStripSet", "ZuglTriStripSet.cpp")) {
        RegisterSet(&m_class_type, "ZuglTriStripSet4", "ZuglTriStripSet", &ZuglCreateStub, &ZuglCreateStubTK3);
    }
    return 1;
}

int ZuglTriStripSet::Terminate()
{
    if (s_component.Terminate()) {
        UnregisterSet(&m_class_type);
    }
    return 1;
}

int ZuglTriStripSet::IsInitialised() { return s_component.IsInitialised(); }

int ZuglTriStripSet::GetType() const { return m_class_type; }

void *ZuglTriStripSet::operator new(std::size_t size) noexcept { return LcUMemory::Alloc((unsigned)size, 4); }

void ZuglTriStripSet::operator delete(void *p, std::size_t size) { LcUMemory::Dealloc(p, (unsigned)size, 4); }

void *ZuglTriStripSet::ZuglCreateStub(LcUReadStream *, int)
{
    ZuglTriStripSet *set = new ZuglTriStripSet;
    return set ? static_cast<ZuglNode *>(set) : nullptr;
}

void *ZuglTriStripSet::ZuglCreateStubTK3(LcUReadStream *, int) { return CreateRefWithSet(new ZuglTriStripSet); }

int ZuglTriStripSet::IsValid() const
{
    const ZuglCoordSet3f *coords = GetCoordSet3f();
    const int numVertices = coords ? coords->Coord().GetNum() : 0;
    return ZuglStripWalk::IsWithin(m_strip_length.GetData(), GetNumStrips(), m_strip_indices.GetData(),
                                   m_strip_indices.GetNum(), numVertices);
}

unsigned ZuglTriStripSet::GetTris() const
{
    unsigned tris = 0;
    const int *lengths = m_strip_length.GetData();
    for (int k = 0, n = GetNumStrips(); k < n; ++k)
        if (lengths[k] > 2)
            tris += (unsigned)(lengths[k] - 2);
    return tris;
}

unsigned ZuglTriStripSet::GetPrimitiveTypes() const { return ZuglContext::eTRIANGLE_STRIPS; }

void ZuglTriStripSet::GLRender(ZuglContext *ctx)
{
    if (!(ctx->GetPrimitiveBits() & ZuglContext::eTRIANGLE_STRIPS) || !GetCoordSet() || GetNumStrips() == 0)
        return;
    ZuglVertexArrayContext arrays;
    arrays.SetVertexArray(this, 255);
    arrays.BeginGL(this, ctx);
    GLRenderLoop(ctx, arrays);
    arrays.EndGL(this, ctx);
}

void ZuglTriStripSet::GLRenderArrayContext(ZuglContext *ctx, ZuglVertexArrayContext *arrays) const
{
    if (ctx->GetPrimitiveBits() & ZuglContext::eTRIANGLE_STRIPS)
        GLRenderLoop(ctx, *arrays);
}

// One call per strip. A strip that would reach beyond the arrays (a table
// filled wrongly in memory) ends the draw.
void ZuglTriStripSet::GLRenderLoop(ZuglContext *ctx, const ZuglVertexArrayContext &arrays) const
{
    const int numStrips = GetNumStrips();
    if (!GetCoordSet() || numStrips == 0)
        return;
    const int *lengths = m_strip_length.GetData();
    const int *indices = m_strip_indices.GetData();
    const int numIndices = m_strip_indices.GetNum();
    const int size = arrays.GetArraySize();
    const int limit = numIndices > 0 ? numIndices : size;
    const int clientArrays = ctx->GetFeatureBits() & ZuglContext::eVERTEX_ARRAYS;
    int first = 0;
    for (int k = 0; k < numStrips; ++k) {
        const int n = lengths[k];
        if (n < 0 || n > limit - first)
            return;
        if (clientArrays) {
            if (numIndices > 0)
                glDrawElements(GL_TRIANGLE_STRIP, n, GL_UNSIGNED_INT, indices + first);
            else
                glDrawArrays(GL_TRIANGLE_STRIP, first, n);
        } else {
            glBegin(GL_TRIANGLE_STRIP);
            for (int p = first; p < first + n; ++p) {
                const int v = numIndices > 0 ? indices[p] : p;
                if (v >= 0 && v < size)
                    arrays.SendGLVertex(ctx, v);
            }
            glEnd();
        }
        first += n;
    }
}

void ZuglTriStripSet::PickFrustum(ZuglPickFrustumContext *pick)
{
    const ZuglCoordSet3f *coords = GetCoordSet3f();
    if (!coords || GetNumStrips() == 0)
        return;
    const ZuglVec3f *p = coords->Coord().GetData();
    ZuglStripWalk::Triangles(m_strip_length.GetData(), GetNumStrips(), m_strip_indices.GetData(),
                             m_strip_indices.GetNum(), coords->Coord().GetNum(),
                             [&](int a, int b, int c) { return pick->PickTriangle(p[a], p[b], p[c]); });
}

void ZuglTriStripSet::PickSweep(LcLPickSweep *sweep)
{
    const ZuglCoordSet3f *coords = GetCoordSet3f();
    if (!coords || GetNumStrips() == 0)
        return;
    const ZuglVec3f *p = coords->Coord().GetData();
    ZuglStripWalk::Triangles(m_strip_length.GetData(), GetNumStrips(), m_strip_indices.GetData(),
                             m_strip_indices.GetNum(), coords->Coord().GetNum(), [&](int a, int b, int c) {
                                 PickTriangle(sweep, p[a], p[b], p[c]);
                                 return 0;
                             });
}

void ZuglTriStripSet::GenerateSimplePrimitives(ZuglSimplePrimitives *sink) const
{
    const ZuglCoordSet3f *coords = GetCoordSet3f();
    if (!coords || GetNumStrips() == 0)
        return;
    ZuglVertexArrayContext arrays;
    arrays.SetVertexArray(this, sink->GetVertexProps());
    sink->BeginIndexed(ZuglContext::eTRIANGLE_STRIPS, &arrays, 0, arrays.GetArraySize());
    ZuglStripWalk::Triangles(m_strip_length.GetData(), GetNumStrips(), m_strip_indices.GetData(),
                             m_strip_indices.GetNum(), arrays.GetArraySize(), [&](int a, int b, int c) {
                                 sink->IndexedTriangle(a, b, c);
                                 return 0;
                             });
    sink->EndIndexed();
}

int ZuglTriStripSet::CanMerge(const ZuglGeometry *other) const
{
    const ZuglTriStripSet *o = static_cast<const ZuglTriStripSet *>(other);
    return ZuglVertexArray::CanMerge(other) && (m_strip_indices.GetNum() == 0) == (o->m_strip_indices.GetNum() == 0);
}

void ZuglTriStripSet::Merge(const ZuglGeometry *other, const ZuglVec3f &offset)
{
    const ZuglTriStripSet *o = static_cast<const ZuglTriStripSet *>(other);
    const ZuglCoordSet3f *coords = GetCoordSet3f();
    const int m = coords ? coords->Coord().GetNum() : 0;
    ZuglVertexArray::Merge(other, offset);
    m_strip_length.Append(o->m_strip_length);
    const int add = o->m_strip_indices.GetNum();
    if (m_strip_indices.GetNum() > 0 || add > 0) {
        const int base = m_strip_indices.GetNum();
        if (add > ZuglArrayi::kMaxNum - base || !m_strip_indices.SetNum(base + add))
            return;
        int *to = m_strip_indices.GetData() + base;
        const int *from = o->m_strip_indices.GetData();
        for (int i = 0; i < add; ++i)
            to[i] = from[i] + m;
    }
}

unsigned ZuglTriStripSet::InternalSizeOf() const { return 40; }

std::uint64_t ZuglTriStripSet::ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location location) const
{
    std::uint64_t size = ZuglVertexArray::ExternalSizeOf(visited, type, location);
    if (IsSizeOfType(type))
        size += (std::uint64_t)m_strip_length.GetArray().GetSize() + (std::uint64_t)m_strip_indices.GetArray().GetSize();
    return size;
}

int ZuglTriStripSet::EqualsImpl(const ZuglNode *other) const
{
    const ZuglTriStripSet *o = static_cast<const ZuglTriStripSet *>(other);
    return ZuglVertexArray::EqualsImpl(other) && m_strip_indices.Equals(o->m_strip_indices) &&
           m_strip_length.Equals(o->m_strip_length);
}

void ZuglTriStripSet::WriteContents(LcUWriteStream *stream) const
{
    ZuglVertexArray::WriteContents(stream);
    const ZuglCompress &compress = ZuglStreamCompress(stream);
    compress.WriteStripLengths(stream, m_strip_length);
    if (stream->GetFormatVersion() >= kStripIndicesVersion)
        compress.WriteStripIndices(stream, m_strip_indices);
}

// A table that does not fit the coordinates read with it is bad data: the
// stream fails and the set keeps no strips.
void ZuglTriStripSet::ReadContents(LcUReadStream *stream)
{
    ZuglVertexArray::ReadContents(stream);
    const ZuglCompress &compress = ZuglStreamCompress(stream);
    compress.ReadStripLengths(stream, &m_strip_length);
    if (stream->GetCurrentReadVersion() >= kStripIndicesVersion)
        compress.ReadStripIndices(stream, &m_strip_indices);
    else
        m_strip_indices.SetNum(0);
    if (!stream->IsError() && !IsValid()) {
        PostError(1, "ZuglTriStripSet: strip table beyond its %d vertices", GetCoordSet3f() ? GetCoordSet3f()->Coord().GetNum() : 0);
        stream->SetError(LcUStream::ePARSE_ERROR);
    }
    if (stream->IsError()) {
        m_strip_length.SetNum(0);
        m_strip_indices.SetNum(0);
    }
}

// Line-strip sets: segment walk, drawing one OpenGL call per strip,
// counting, picking, generation, merging, equality, sizes and stream form.
#include "strip/ZuglLineStripSet.h"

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

namespace
{

// Shared by the three static lifetime methods. Its count of starts decides when the class is
// registered and unregistered, so each Initialise needs its own Terminate.
LcUComponent s_component;

} // namespace

// Stays 0 until RegisterSet has been given its address; GetType and GetClassType both read it, so
// neither identifies the class before Initialise.
int ZuglLineStripSet::m_class_type = 0;

ZuglLineStripSet::ZuglLineStripSet() = default;

ZuglLineStripSet::~ZuglLineStripSet() = default;

int ZuglLineStripSet::Initialise()
{
    if (s_component.Initialise("ZuglLineStripSet", "ZuglLineStripSet.cpp")) {
        RegisterSet(&m_class_type, "ZuglLineStripSet4", "ZuglLineStripSet", &ZuglCreateStub,
                    &ZuglCreateStubTK3);
    }
    return s_component.IsInitialised();
}

int ZuglLineStripSet::Terminate()
{
    if (s_component.Terminate()) {
        UnregisterSet(&m_class_type);
    }
    return s_component.IsInitialised();
}

int ZuglLineStripSet::IsInitialised()
{
    return s_component.IsInitialised();
}

int ZuglLineStripSet::GetType() const
{
    return m_class_type;
}

// Being noexcept, a null result makes the new expression skip the constructor and yield null, so
// code that creates a set has to test the pointer.
void *ZuglLineStripSet::operator new(std::size_t size) noexcept
{
    return LcUMemory::Alloc((unsigned)size, 4);
}

// Dealloc is told the size and the same last argument that Alloc received; the two operators must
// change together.
void ZuglLineStripSet::operator delete(void *p, std::size_t size)
{
    LcUMemory::Dealloc(p, (unsigned)size, 4);
}

void *ZuglLineStripSet::ZuglCreateStub(LcUReadStream *, int)
{
    ZuglLineStripSet *set = new ZuglLineStripSet;
    return set ? static_cast<ZuglNode *>(set) : nullptr;
}

void *ZuglLineStripSet::ZuglCreateStubTK3(LcUReadStream *, int)
{
    return CreateRefWithSet(new ZuglLineStripSet);
}

// A set without coordinates is measured against 0 vertices. With lengths 3 and 2 the strips need
// five vertices, so four coordinates make the answer 0.
int ZuglLineStripSet::IsValid() const
{
    const ZuglCoordSet3f *coords = GetCoordSet3f();
    return ZuglStripWalk::IsWithin(m_strip_length.GetData(), GetNumStrips(), nullptr, 0,
                                   coords ? coords->Coord().GetNum() : 0);
}

unsigned ZuglLineStripSet::GetTris() const
{
    unsigned segments = 0;
    const int *lengths = m_strip_length.GetData();
    // Strips of length 0 or 1 have no segment, and the test also keeps 0 - 1 from wrapping to a
    // huge unsigned value. Lengths 4, 1 and 3 give 3 + 0 + 2 = 5.
    for (int k = 0, n = GetNumStrips(); k < n; ++k)
        if (lengths[k] > 1)
            segments += (unsigned)(lengths[k] - 1);
    return segments;
}

unsigned ZuglLineStripSet::GetPrimitiveTypes() const
{
    return ZuglContext::eLINE_STRIPS;
}

void ZuglLineStripSet::GLRender(ZuglContext *ctx)
{
    // Leaves before BeginGL, so a hidden or empty set sends no state to the context.
    if (!(ctx->GetPrimitiveBits() & ZuglContext::eLINE_STRIPS) || !GetCoordSet() || GetNumStrips() == 0)
        return;
    ZuglVertexArrayContext arrays;
    arrays.SetVertexArray(this, 255);
    arrays.BeginGL(this, ctx);
    GLRenderLoop(ctx, arrays);
    arrays.EndGL(this, ctx);
}

// Draws from arrays the caller has already prepared: unlike GLRender it neither fills them nor
// calls BeginGL and EndGL.
void ZuglLineStripSet::GLRenderArrayContext(ZuglContext *ctx, ZuglVertexArrayContext *arrays) const
{
    if (ctx->GetPrimitiveBits() & ZuglContext::eLINE_STRIPS)
        GLRenderLoop(ctx, *arrays);
}

// One call per strip, over the strips the shared walk lets through.
void ZuglLineStripSet::GLRenderLoop(ZuglContext *ctx, const ZuglVertexArrayContext &arrays) const
{
    const int numStrips = GetNumStrips();
    if (!GetCoordSet() || numStrips == 0)
        return;
    const int clientArrays = ctx->GetFeatureBits() & ZuglContext::eVERTEX_ARRAYS;
    // Lengths 3 and 2 become the calls (0, 3) and (3, 2). The array size bounds the walk, so
    // neither drawing path reads past the vertices.
    ZuglStripWalk::Strips(m_strip_length.GetData(), numStrips, nullptr, 0, arrays.GetArraySize(),
                          [&](int first, int n) {
                              if (clientArrays) {
                                  glDrawArrays(GL_LINE_STRIP, first, n);
                              } else {
                                  // Without client arrays each vertex is sent singly, and one
                                  // glBegin and glEnd pair per strip keeps neighbouring strips
                                  // from being joined by a line.
                                  glBegin(GL_LINE_STRIP);
                                  for (int v = first; v < first + n; ++v)
                                      arrays.SendGLVertex(ctx, v);
                                  glEnd();
                              }
                              return 0;
                          });
}

void ZuglLineStripSet::PickFrustum(ZuglPickFrustumContext *pick)
{
    const ZuglCoordSet3f *coords = GetCoordSet3f();
    if (!coords || GetNumStrips() == 0)
        return;
    const ZuglVec3f *p = coords->Coord().GetData();
    // Bounding the walk by the coordinate count keeps p[a] and p[b] inside the array. PickLine's
    // result is handed back to the walk, whereas the drawing walk returns 0 each time.
    ZuglStripWalk::Segments(m_strip_length.GetData(), GetNumStrips(), coords->Coord().GetNum(),
                            [&](int a, int b) { return pick->PickLine(p[a], p[b]); });
}

void ZuglLineStripSet::GenerateSimplePrimitives(ZuglSimplePrimitives *sink) const
{
    const ZuglCoordSet3f *coords = GetCoordSet3f();
    if (!coords || GetNumStrips() == 0)
        return;
    ZuglVertexArrayContext arrays;
    // The sink chooses the vertex properties, and the pairs passed to IndexedLine index these
    // arrays, which therefore have to live until EndIndexed.
    arrays.SetVertexArray(this, sink->GetVertexProps());
    sink->BeginIndexed(ZuglContext::eLINE_STRIPS, &arrays, 0, arrays.GetArraySize());
    ZuglStripWalk::Segments(m_strip_length.GetData(), GetNumStrips(), arrays.GetArraySize(),
                            [&](int a, int b) {
                                sink->IndexedLine(a, b);
                                return 0;
                            });
    sink->EndIndexed();
}

// All or nothing, as for triangle strips.
int ZuglLineStripSet::Merge(const ZuglGeometry *other, const ZuglVec3f &offset)
{
    MergedArrays merged;
    ZuglArrayi lengths;
    // Both steps that can fail build into locals, so returning 0 here leaves the set as it was.
    // Vertices and lengths are then replaced together, keeping them in step.
    if (!BuildMerge(static_cast<const ZuglVertexArray *>(other), offset, &merged) ||
        !lengths.SetJoined(m_strip_length, static_cast<const ZuglLineStripSet *>(other)->m_strip_length))
        return 0;
    CommitMerge(&merged);
    m_strip_length.GetArray().Swap(lengths.GetArray());
    return 1;
}

unsigned ZuglLineStripSet::InternalSizeOf() const
{
    return 32;
}

std::uint64_t ZuglLineStripSet::ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location location) const
{
    std::uint64_t size = ZuglVertexArray::ExternalSizeOf(visited, type, location);
    if (IsSizeOfType(type))
        size += (std::uint64_t)m_strip_length.GetArray().GetSize();
    return size;
}

int ZuglLineStripSet::EqualsImpl(const ZuglNode *other) const
{
    // The base comparison runs first, and the cast to a line strip set is reached only when it
    // succeeds.
    return ZuglVertexArray::EqualsImpl(other) &&
           m_strip_length.Equals(static_cast<const ZuglLineStripSet *>(other)->m_strip_length);
}

void ZuglLineStripSet::WriteContents(LcUWriteStream *stream) const
{
    // ReadContents takes the vertex array and then the lengths in this same order; changing one
    // side alone breaks the stream form.
    ZuglVertexArray::WriteContents(stream);
    ZuglStreamCompress(stream).WriteStripLengths(stream, m_strip_length);
}

// Strips that claim more vertices than the coordinates hold are bad data:
// the stream fails and the set keeps no strips.
void ZuglLineStripSet::ReadContents(LcUReadStream *stream)
{
    // The coordinates must be read before the lengths, because IsValid compares the two.
    ZuglVertexArray::ReadContents(stream);
    ZuglStreamCompress(stream).ReadStripLengths(stream, &m_strip_length);
    // Skipped when the stream has already failed, so an earlier error is not replaced by this one.
    if (!stream->IsError() && !IsValid()) {
        PostError(1, "ZuglLineStripSet: strip table beyond its %d vertices",
                  GetCoordSet3f() ? GetCoordSet3f()->Coord().GetNum() : 0);
        stream->SetError(LcUStream::ePARSE_ERROR);
    }
    // Covers earlier read errors as well as the bad table above. With no strips left, drawing,
    // picking and generation all return early.
    if (stream->IsError())
        m_strip_length.SetNum(0);
}

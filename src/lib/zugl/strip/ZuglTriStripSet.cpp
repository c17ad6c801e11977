// Triangle-strip sets: strip walk, drawing one OpenGL call per strip,
// counting, picking, generation, merging, equality, sizes and stream form.
#include "strip/ZuglTriStripSet.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "error/LcUComponent.h"
#include "geometry/ZuglBufferedDraw.h"
#include "geometry/ZuglDrawRun.h"
#include "geometry/ZuglSimplePrimitives.h"
#include "geometry/ZuglVertexArrayContext.h"
#include "memory/LcUMemory.h"
#include "pick/ZuglPickFrustumContext.h"
#include "state/ZuglContext.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "strip/ZuglStripWalk.h"
#include "vector/LcLVec3f.h"
#include "vertex/ZuglCoordSet3f.h"
#include "vertex/ZuglStreamCompress.h"

namespace
{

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
        RegisterSet(&m_class_type, "ZuglTriStripSet4", "ZuglTriStripSet", &ZuglCreateStub,
                    &ZuglCreateStubTK3);
    }
    return s_component.IsInitialised();
}

int ZuglTriStripSet::Terminate()
{
    if (s_component.Terminate()) {
        UnregisterSet(&m_class_type);
    }
    return s_component.IsInitialised();
}

int ZuglTriStripSet::IsInitialised()
{
    return s_component.IsInitialised();
}

int ZuglTriStripSet::GetType() const
{
    return m_class_type;
}

void *ZuglTriStripSet::operator new(std::size_t size) noexcept
{
    return LcUMemory::Alloc((unsigned)size, 4);
}

void ZuglTriStripSet::operator delete(void *p, std::size_t size)
{
    LcUMemory::Dealloc(p, (unsigned)size, 4);
}

void *ZuglTriStripSet::ZuglCreateStub(LcUReadStream *, int)
{
    ZuglTriStripSet *set = new ZuglTriStripSet;
    return set ? static_cast<ZuglNode *>(set) : nullptr;
}

void *ZuglTriStripSet::ZuglCreateStubTK3(LcUReadStream *, int)
{
    return CreateRefWithSet(new ZuglTriStripSet);
}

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

unsigned ZuglTriStripSet::GetPrimitiveTypes() const
{
    return ZuglContext::eTRIANGLE_STRIPS;
}

namespace
{

// The strips joined into one (see GLRenderJoined) into joined, which holds
// at least the strip positions plus 3 a strip: the count written.
std::int64_t JoinStrips(const int *lengths, int numStrips, const int *indices, int numIndices, int arraySize,
                        unsigned *joined)
{
    std::int64_t count = 0;
    ZuglStripWalk::Strips(lengths, numStrips, indices, numIndices, arraySize, [&](int first, int n) {
        if (n < 3)
            return 0;
        const unsigned head = unsigned(indices ? indices[first] : first);
        if (count > 0) {
            const unsigned tail = joined[count - 1];
            if (count & 1)
                joined[count++] = tail;
            joined[count++] = tail;
            joined[count++] = head;
        }
        if (indices) {
            std::memcpy(joined + count, indices + first, sizeof(int) * std::size_t(n));
            count += n;
        } else {
            for (int p = first; p < first + n; ++p)
                joined[count++] = unsigned(p);
        }
        return 0;
    });
    return count;
}

// The joined strip as the indices uploaded after a set's vertices.
int BuildJoined(const ZuglVertexArray *array, const ZuglVertexArrayContext &arrays,
                std::vector<unsigned> *out)
{
    const ZuglTriStripSet *set = static_cast<const ZuglTriStripSet *>(array);
    const int *indices = set->StripIndices().GetData();
    const std::int64_t positions = indices ? set->StripIndices().GetNum() : arrays.GetArraySize();
    try {
        out->resize(std::size_t(positions + 3 * std::int64_t(set->GetNumStrips())));
    } catch (const std::bad_alloc &) {
        return 0;
    }
    const std::int64_t count = JoinStrips(set->StripLength().GetData(), set->GetNumStrips(), indices,
                                          set->StripIndices().GetNum(), arrays.GetArraySize(), out->data());
    out->resize(std::size_t(count));
    return 1;
}

} // namespace

const ZuglVertexBuffer *ZuglTriStripSet::AcquireBuffers(ZuglContext *ctx,
                                                        const ZuglVertexArrayContext &arrays,
                                                        const double *offset) const
{
    StripTables tables;
    tables.m_indices = m_strip_indices.GetData();
    tables.m_num_indices = m_strip_indices.GetNum();
    tables.m_lengths = m_strip_length.GetData();
    tables.m_num_strips = GetNumStrips();
    return AcquireGLBuffers(ctx, arrays, tables, offset, &BuildJoined);
}

void ZuglTriStripSet::GLRenderBuffered(ZuglContext *ctx, ZuglVertexArrayContext &arrays,
                                       const ZuglVertexBuffer *buffers) const
{
    arrays.SetBuffers(buffers);
    // Filled strips are drawn as the uploaded joined strip, whose indices
    // count from the buffer's first vertex (16-bit ones from the block's,
    // given as the draw's base vertex); anything else draws strip by
    // strip with the set's own indices, counted from the block's.
    const int joined = buffers && buffers->m_index_count > 0;
    arrays.SetFromBufferStart(joined);
    arrays.BeginGL(this, ctx);
    if (joined && !ctx->IsFillingPolygons()) {
        arrays.SetFromBufferStart(0);
        arrays.SendGLArrays(ctx);
    }
    GLRenderLoop(ctx, arrays);
    arrays.EndGL(this, ctx);
}

void ZuglTriStripSet::GLRender(ZuglContext *ctx)
{
    if (!(ctx->GetPrimitiveBits() & ZuglContext::eTRIANGLE_STRIPS) || !GetCoordSet() || GetNumStrips() == 0)
        return;
    ZuglVertexArrayContext arrays;
    arrays.SetVertexArray(this, 255);
    // The vertices (and the joined strip) live in buffer objects of the
    // context from the first draw on, so a draw copies nothing.
    const ZuglVertexBuffer *buffers = AcquireBuffers(ctx, arrays, nullptr);
    const double *baked = buffers ? buffers->m_baked : nullptr;
    if (baked && (baked[0] != 0.0 || baked[1] != 0.0 || baked[2] != 0.0)) {
        // Uploaded for a placed draw: moved back here.
        glPushMatrix();
        glTranslated(-baked[0], -baked[1], -baked[2]);
        GLRenderBuffered(ctx, arrays, buffers);
        glPopMatrix();
        return;
    }
    GLRenderBuffered(ctx, arrays, buffers);
}

void ZuglTriStripSet::GLRenderAt(ZuglContext *ctx, const LcLVec3f &base, const LcLVec3f &offset)
{
    if (!(ctx->GetPrimitiveBits() & ZuglContext::eTRIANGLE_STRIPS) || !GetCoordSet() || GetNumStrips() == 0)
        return;
    ZuglVertexArrayContext arrays;
    arrays.SetVertexArray(this, 255);
    const ZuglVertexBuffer *buffers = AcquireBuffers(ctx, arrays, offset.GetValue());
    if (!buffers) {
        // From client memory, at its own translation.
        ctx->EndPlacement();
        glPushMatrix();
        const LcLVec3f t = base + offset;
        glTranslated(t[0], t[1], t[2]);
        GLRenderBuffered(ctx, arrays, nullptr);
        glPopMatrix();
        return;
    }
    // The coordinates were moved by the baked offset when uploaded: what
    // remains is the same for every geometry of the run whose offset shares
    // the anchor, exactly (base plus the anchor).
    const double t[3] = {base[0] + (offset[0] - buffers->m_baked[0]),
                         base[1] + (offset[1] - buffers->m_baked[1]),
                         base[2] + (offset[2] - buffers->m_baked[2])};
    ctx->PlaceAt(t);
    GLRenderBuffered(ctx, arrays, buffers);
}

int ZuglTriStripSet::GetBufferedDraw(ZuglContext *ctx, const LcLVec3f &base, const LcLVec3f &offset,
                                     ZuglBufferedDraw *out) const
{
    if (!(ctx->GetPrimitiveBits() & ZuglContext::eTRIANGLE_STRIPS) || !GetCoordSet() || GetNumStrips() == 0 ||
        !(ctx->GetFeatureBits() & ZuglContext::eVERTEX_ARRAYS) || !ctx->IsFillingPolygons())
        return 0;
    ZuglVertexArrayContext arrays;
    arrays.SetVertexArray(this, 255);
    const ZuglVertexBuffer *buffers = AcquireBuffers(ctx, arrays, offset.GetValue());
    if (!buffers || buffers->m_index_count <= 0)
        return 0;
    const void *colours = arrays.GetColor3f()   ? static_cast<const void *>(arrays.GetColor3f())
                          : arrays.GetColor4f() ? static_cast<const void *>(arrays.GetColor4f())
                                                : static_cast<const void *>(arrays.GetColor4ub());
    const void *const data[ZuglBufferedDraw::kNumArrays] = {arrays.GetCoord3f(), arrays.GetNormal3f(),
                                                            colours, arrays.GetTexCoordf(0)};
    const std::int64_t start = std::int64_t(buffers->m_first) * buffers->m_stride;
    for (int k = 0; k < ZuglBufferedDraw::kNumArrays; ++k) {
        if (!data[k]) {
            out->m_within[k] = -1;
            continue;
        }
        // An array drawn from client memory would be another's in a run.
        if (data[k] != buffers->m_source[k])
            return 0;
        out->m_within[k] = buffers->m_offset[k] - start;
    }
    out->m_block = buffers;
    out->m_buffer = buffers->m_name;
    out->m_stride = buffers->m_stride;
    out->m_vertex_props = arrays.GetVertexProps();
    out->m_colour_kind = arrays.GetColor3f() ? 1 : arrays.GetColor4f() ? 2 : arrays.GetColor4ub() ? 3 : 0;
    out->m_tex_components = arrays.GetTexCoordf(0) ? arrays.GetTexCoordNumComponents(0) : 0;
    out->m_colour_material = int(arrays.GetColorMaterial());
    out->m_translucent = colours && HasTranslucentColors();
    // As GLRenderAt places it.
    for (int k = 0; k < 3; ++k)
        out->m_place[k] = base[k] + (offset[k] - buffers->m_baked[k]);
    out->m_index_count = buffers->m_index_count;
    out->m_index_offset = buffers->m_offset[ZuglVertexBuffer::eINDICES];
    out->m_index_bytes = buffers->m_index_bytes;
    out->m_byte_normals = buffers->m_byte_normals;
    out->m_base_vertex = int(buffers->m_first);
    return 1;
}

void ZuglTriStripSet::GLRenderArrayContext(ZuglContext *ctx, ZuglVertexArrayContext *arrays) const
{
    if (ctx->GetPrimitiveBits() & ZuglContext::eTRIANGLE_STRIPS)
        GLRenderLoop(ctx, *arrays);
}

// The strips the shared walk lets through, so drawing stops at the same
// strip as picking and generation: the first one that would reach beyond
// the arrays (a table filled wrongly in memory). From client arrays, filled
// triangles go out as one joined strip (see GLRenderJoined): the uploaded
// one when the arrays come from buffers pointed at from the buffer's start,
// else one built now; otherwise the strips go out together, as many as
// kBatch a call where the driver draws several at once (so it reads the
// vertices once, not once a strip), else one call a strip, their indices
// from client memory. Without client arrays each strip is sent vertex by
// vertex.
void ZuglTriStripSet::GLRenderLoop(ZuglContext *ctx, const ZuglVertexArrayContext &arrays) const
{
    const int numStrips = GetNumStrips();
    if (!GetCoordSet() || numStrips == 0)
        return;
    const int *indices = m_strip_indices.GetData();
    const int clientArrays = ctx->GetFeatureBits() & ZuglContext::eVERTEX_ARRAYS;
    if (clientArrays && ctx->IsFillingPolygons()) {
        const ZuglVertexBuffer *buffers = arrays.GetBuffers();
        if (buffers && arrays.IsFromBufferStart() && buffers->m_index_count > 0) {
            DrawUploadedStrip(ctx, arrays, buffers);
            return;
        }
        if (GLRenderJoined(ctx, arrays))
            return;
    }
    const int multi = clientArrays && ctx->HasMultiDraw();
    constexpr int kBatch = 64;
    int firsts[kBatch];
    int counts[kBatch];
    const void *starts[kBatch];
    int batched = 0;
    auto flush = [&]() {
        if (indices)
            ctx->MultiDrawElementsEXT(GL_TRIANGLE_STRIP, counts, starts, batched);
        else
            ctx->MultiDrawArraysEXT(GL_TRIANGLE_STRIP, firsts, counts, batched);
        batched = 0;
    };
    ZuglStripWalk::Strips(m_strip_length.GetData(), numStrips, indices, m_strip_indices.GetNum(),
                          arrays.GetArraySize(), [&](int first, int n) {
                              if (multi) {
                                  firsts[batched] = first;
                                  counts[batched] = n;
                                  starts[batched] = indices ? indices + first : nullptr;
                                  if (++batched == kBatch)
                                      flush();
                              } else if (clientArrays) {
                                  if (indices)
                                      glDrawElements(GL_TRIANGLE_STRIP, n, GL_UNSIGNED_INT, indices + first);
                                  else
                                      glDrawArrays(GL_TRIANGLE_STRIP, first, n);
                              } else {
                                  glBegin(GL_TRIANGLE_STRIP);
                                  for (int p = first; p < first + n; ++p)
                                      arrays.SendGLVertex(ctx, indices ? indices[p] : p);
                                  glEnd();
                              }
                              return 0;
                          });
    if (batched)
        flush();
}

void ZuglTriStripSet::DrawUploadedStrip(ZuglContext *ctx, const ZuglVertexArrayContext &arrays,
                                        const ZuglVertexBuffer *buffers)
{
    ctx->BindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, buffers->m_name);
    // A run handed over by the caller is drawn in this draw's place, with
    // the state and pointers just sent for this set, when they are all the
    // run's: every array from that buffer.
    ZuglDrawRun *run = ctx->GetDrawRun();
    // 16-bit indices count from their block's first vertex.
    if (run && !run->m_drawn && run->m_num > 0 && run->m_buffer == buffers->m_name &&
        arrays.IsAllFromBuffers() && run->m_index_bytes == buffers->m_index_bytes &&
        (run->m_index_bytes == 4 || run->m_base_vertices)) {
        if (run->m_index_bytes == 2 && ctx->HasMultiDraw())
            ctx->MultiDrawElementsBaseVertex(GL_TRIANGLE_STRIP, run->m_counts, GL_UNSIGNED_SHORT,
                                             run->m_indices, run->m_num, run->m_base_vertices);
        else if (run->m_index_bytes == 2)
            for (int i = 0; i < run->m_num; ++i)
                ctx->DrawElementsBaseVertex(GL_TRIANGLE_STRIP, run->m_counts[i], GL_UNSIGNED_SHORT,
                                            run->m_indices[i], run->m_base_vertices[i]);
        else if (ctx->HasMultiDraw())
            ctx->MultiDrawElementsEXT(GL_TRIANGLE_STRIP, run->m_counts, run->m_indices, run->m_num);
        else
            for (int i = 0; i < run->m_num; ++i)
                glDrawElements(GL_TRIANGLE_STRIP, GLsizei(run->m_counts[i]), GL_UNSIGNED_INT,
                               run->m_indices[i]);
        run->m_drawn = 1;
    } else if (buffers->m_index_bytes == 2) {
        ctx->DrawElementsBaseVertex(
            GL_TRIANGLE_STRIP, buffers->m_index_count, GL_UNSIGNED_SHORT,
            reinterpret_cast<const void *>(buffers->m_offset[ZuglVertexBuffer::eINDICES]),
            int(buffers->m_first));
    } else {
        glDrawElements(GL_TRIANGLE_STRIP, GLsizei(buffers->m_index_count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void *>(buffers->m_offset[ZuglVertexBuffer::eINDICES]));
    }
    ctx->BindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
}

// The arrays are pointed at the block's sources: each is then sent from the
// block (what the set's own arrays were compared with), so no client
// memory is read.
int ZuglTriStripSet::GLRenderBlock(ZuglContext *ctx, const ZuglVertexBuffer *block,
                                   const ZuglBufferedDraw &draw, const double *place)
{
    if (!block || block->m_index_count <= 0 || block->m_pool != ctx->GetBufferPool() ||
        !(ctx->GetPrimitiveBits() & ZuglContext::eTRIANGLE_STRIPS) ||
        !(ctx->GetFeatureBits() & ZuglContext::eVERTEX_ARRAYS) || !ctx->IsFillingPolygons())
        return 0;
    ZuglVertexArrayContext arrays;
    using Slot = ZuglVertexBuffer::Slot;
    auto source = [&](Slot slot) { return draw.m_within[slot] >= 0 ? block->m_source[slot] : nullptr; };
    arrays.SetCoord3f(static_cast<const ZuglVec3f *>(source(ZuglVertexBuffer::eCOORDS)));
    arrays.SetNormal3f(static_cast<const ZuglVec3f *>(source(ZuglVertexBuffer::eNORMALS)));
    if (const void *colours = source(ZuglVertexBuffer::eCOLORS)) {
        if (draw.m_colour_kind == 1)
            arrays.SetColor3f(static_cast<const ZuglVec3f *>(colours));
        else if (draw.m_colour_kind == 2)
            arrays.SetColor4f(static_cast<const ZuglVec4f *>(colours));
        else if (draw.m_colour_kind == 3)
            arrays.SetColor4ub(static_cast<const unsigned char(*)[4]>(colours));
    }
    if (const void *tex = source(ZuglVertexBuffer::eTEXCOORDS))
        arrays.SetTexCoordf(static_cast<float *>(const_cast<void *>(tex)), draw.m_tex_components, 0, 0);
    arrays.SetVertexProps(draw.m_vertex_props);
    arrays.SetColorMaterial(ZuglContext::ColorMaterial(draw.m_colour_material));
    arrays.SetArraySize(block->m_count);
    arrays.SetBuffers(block);
    arrays.SetFromBufferStart(1);
    const double *baked = block->m_baked;
    const int moved = !place && (baked[0] != 0.0 || baked[1] != 0.0 || baked[2] != 0.0);
    if (place) {
        ctx->PlaceAt(place);
    } else if (moved) {
        glPushMatrix();
        glTranslated(-baked[0], -baked[1], -baked[2]);
    }
    arrays.BeginGLTranslucent(draw.m_translucent, ctx);
    DrawUploadedStrip(ctx, arrays, block);
    arrays.EndGL(nullptr, ctx);
    if (moved)
        glPopMatrix();
    return 1;
}

// The strips joined into one: between two strips the last vertex of the
// one and the first of the next are repeated (once more when the first
// strip has odd length, so that every strip starts at an even position and
// its triangles keep their winding and their vertex order). Each triangle
// across a joint has a repeated vertex, so it has no area and fills no
// pixel; the filled triangles are exactly those of the strips. The
// software rasteriser pays per draw and per strip in a draw rather than
// per triangle, so one strip a geometry draws the same picture several
// times faster than a multi-draw of short strips. Strips of fewer than
// three vertices draw nothing and are left out. Built here in the
// context's scratch array (client memory) for arrays that do not come from
// an uploaded block. Returns 0 (nothing drawn) only when that array cannot
// be had.
int ZuglTriStripSet::GLRenderJoined(ZuglContext *ctx, const ZuglVertexArrayContext &arrays) const
{
    const int numStrips = GetNumStrips();
    const int *indices = m_strip_indices.GetData();
    const std::int64_t positions = indices ? m_strip_indices.GetNum() : arrays.GetArraySize();
    unsigned *joined = ctx->ScratchIndexArray(positions + 3 * std::int64_t(numStrips));
    if (!joined)
        return 0;
    const std::int64_t count = JoinStrips(m_strip_length.GetData(), numStrips, indices,
                                          m_strip_indices.GetNum(), arrays.GetArraySize(), joined);
    // No element buffer is bound here, so the indices are read from the
    // scratch array.
    if (count > 0)
        glDrawElements(GL_TRIANGLE_STRIP, GLsizei(count), GL_UNSIGNED_INT, joined);
    return 1;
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
    return ZuglVertexArray::CanMerge(other) &&
           (m_strip_indices.GetNum() == 0) == (o->m_strip_indices.GetNum() == 0);
}

// All or nothing: the vertex arrays and both tables are built aside first,
// so that a merge that runs out of memory leaves no table claiming vertices
// the arrays do not hold.
int ZuglTriStripSet::Merge(const ZuglGeometry *other, const ZuglVec3f &offset)
{
    const ZuglTriStripSet *o = static_cast<const ZuglTriStripSet *>(other);
    const ZuglCoordSet3f *coords = GetCoordSet3f();
    const int m = coords ? coords->Coord().GetNum() : 0;
    MergedArrays merged;
    ZuglArrayi lengths;
    if (!BuildMerge(o, offset, &merged) || !lengths.SetJoined(m_strip_length, o->m_strip_length))
        return 0;
    const int base = m_strip_indices.GetNum();
    const int add = o->m_strip_indices.GetNum();
    const int withIndices = base > 0 || add > 0;
    ZuglArrayi indices;
    if (withIndices) {
        if (!indices.SetJoined(m_strip_indices, o->m_strip_indices))
            return 0;
        int *to = indices.GetData() + base;
        for (int i = 0; i < add; ++i)
            to[i] += m;
    }
    ReleaseGLBuffers();
    CommitMerge(&merged);
    m_strip_length.GetArray().Swap(lengths.GetArray());
    if (withIndices)
        m_strip_indices.GetArray().Swap(indices.GetArray());
    return 1;
}

unsigned ZuglTriStripSet::InternalSizeOf() const
{
    return 40;
}

std::uint64_t ZuglTriStripSet::ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location location) const
{
    std::uint64_t size = ZuglVertexArray::ExternalSizeOf(visited, type, location);
    if (IsSizeOfType(type))
        size += (std::uint64_t)m_strip_length.GetArray().GetSize() +
                (std::uint64_t)m_strip_indices.GetArray().GetSize();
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
    ReleaseGLBuffers();
    ZuglVertexArray::ReadContents(stream);
    const ZuglCompress &compress = ZuglStreamCompress(stream);
    compress.ReadStripLengths(stream, &m_strip_length);
    if (stream->GetCurrentReadVersion() >= kStripIndicesVersion)
        compress.ReadStripIndices(stream, &m_strip_indices);
    else
        m_strip_indices.SetNum(0);
    if (!stream->IsError() && !IsValid()) {
        PostError(1, "ZuglTriStripSet: strip table beyond its %d vertices",
                  GetCoordSet3f() ? GetCoordSet3f()->Coord().GetNum() : 0);
        stream->SetError(LcUStream::ePARSE_ERROR);
    }
    if (stream->IsError()) {
        m_strip_length.SetNum(0);
        m_strip_indices.SetNum(0);
    }
}

// ZuglTriStripSet: triangle strips over a vertex array, the usual geometry
// of a model's shapes.
//
// Strip lengths are vertex counts, one per strip, in drawing order. The
// strip index table is either empty (strip k takes the next length-k
// vertices after those of the strips before it) or holds one vertex index
// per strip position, strip after strip. Every triangle keeps the strip's
// winding: a strip a, b, c, d, e yields (a, b, c), (c, b, d), (c, d, e).
//
// Reading a set checks its tables against its coordinates: a table that
// claims more vertices than the coordinates hold, or an index beyond them,
// fails the stream (error 16) and leaves the set without strips, so that
// nothing is ever drawn or picked out of bounds.
#pragma once

#include "geometry/ZuglVertexArray.h"
#include "value/ZuglArrayi.h"

class ZuglTriStripSet : public ZuglVertexArray
{
public:
    // No data sets, no strips.
    ZuglTriStripSet();

    // Component of the class: starts the geometry classes and registers
    // "ZuglTriStripSet4" (old layout "ZuglTriStripSet").
    // Both return the count of starts still in force, as IsInitialised.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *ZuglCreateStub(LcUReadStream *stream, int entry);

    int GetType() const override;

    ZuglArrayi &StripIndices() { return m_strip_indices; }
    const ZuglArrayi &StripIndices() const { return m_strip_indices; }
    ZuglArrayi &StripLength() { return m_strip_length; }
    const ZuglArrayi &StripLength() const { return m_strip_length; }
    int GetNumStrips() const { return m_strip_length.GetArray().GetSize() / 4; }

    // Whether every strip position names a vertex of the coordinates (the
    // tables are within the arrays): 1, or 0 with nothing drawable.
    int IsValid() const;

    // Sum of (length - 2) over strips longer than 2.
    unsigned GetTris() const override;
    void GLRender(ZuglContext *ctx) override;
    // From buffers whose coordinates were uploaded moved by the offset less
    // its placement anchor, at the context's placement base plus the anchor;
    // from client memory (no buffers) at its own translation.
    void GLRenderAt(ZuglContext *ctx, const LcLVec3f &base, const LcLVec3f &offset) override;
    // The joined strip GLRenderAt draws from buffers, for filled polygons
    // with client arrays only (what it draws strip by strip or from client
    // memory joins no run).
    int GetBufferedDraw(ZuglContext *ctx, const LcLVec3f &base, const LcLVec3f &offset,
                        ZuglBufferedDraw *out) const override;
    void GLRenderArrayContext(ZuglContext *ctx, ZuglVertexArrayContext *arrays) const override;
    void PickFrustum(ZuglPickFrustumContext *pick) override;
    void PickSweep(LcLPickSweep *sweep) override;
    void GenerateSimplePrimitives(ZuglSimplePrimitives *sink) const override;
    // 1 (triangles).
    unsigned GetPrimitiveTypes() const override;
    // The vertex array test, and both index tables empty or both not.
    int CanMerge(const ZuglGeometry *other) const override;
    // The vertex array merge, other's strip lengths appended and, when either
    // index table is not empty, other's indices appended shifted past this
    // set's coordinates. 0 with nothing changed when memory runs out.
    int Merge(const ZuglGeometry *other, const ZuglVec3f &offset) override;

    unsigned InternalSizeOf() const override;
    std::uint64_t ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location location) const override;
    // The vertex array contents, the strip lengths and (format version 20
    // or more) the strip indices through the stream's compressor.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *p, std::size_t size);

    // Draws the joined strip of a block alone, once the set it was uploaded
    // from has gone: draw gives the arrays' kinds (as GetBufferedDraw gave
    // them for the set), place the model-view translation of a placed draw
    // (ZuglContext::PlaceAt) or null for a draw at the current matrix (the
    // block's baked offset moved back). A run handed to the context is
    // drawn in its place as the set draws it. 0, with nothing drawn, when
    // the context cannot draw it so (the block is another context's, it
    // has no joined strip, no strips or vertex arrays are drawn, polygons
    // are not filled): the caller then draws the set itself.
    static int GLRenderBlock(ZuglContext *ctx, const ZuglVertexBuffer *block, const ZuglBufferedDraw &draw,
                             const double *place);

protected:
    ~ZuglTriStripSet() override;
    int EqualsImpl(const ZuglNode *other) const override;

private:
    static void *ZuglCreateStubTK3(LcUReadStream *stream, int entry);
    void GLRenderLoop(ZuglContext *ctx, const ZuglVertexArrayContext &arrays) const;
    int GLRenderJoined(ZuglContext *ctx, const ZuglVertexArrayContext &arrays) const;
    // The uploaded joined strip of buffers (or the run the context holds),
    // the arrays sent.
    static void DrawUploadedStrip(ZuglContext *ctx, const ZuglVertexArrayContext &arrays,
                                  const ZuglVertexBuffer *buffers);
    // The set's buffers for arrays (null: draw from client memory), their
    // coordinates moved by the rest of the offset the set is placed by
    // (null: not moved) when uploaded now.
    const ZuglVertexBuffer *AcquireBuffers(ZuglContext *ctx, const ZuglVertexArrayContext &arrays,
                                           const double *offset) const;
    // BeginGL, GLRenderLoop, EndGL with arrays sent from buffers (may be
    // null).
    void GLRenderBuffered(ZuglContext *ctx, ZuglVertexArrayContext &arrays,
                          const ZuglVertexBuffer *buffers) const;

    ZuglArrayi m_strip_indices;
    ZuglArrayi m_strip_length;
};

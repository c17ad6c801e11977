// ZuglLineStripSet: polylines over consecutive vertices of a vertex array
// (edges, wires and outlines). A strip of n vertices has n - 1 segments.
//
// Reading a set checks its strip lengths against its coordinates: a table
// that claims more vertices than the coordinates hold fails the stream
// (error 16) and leaves the set without strips.
#pragma once

#include "geometry/ZuglVertexArray.h"
#include "value/ZuglArrayi.h"

class ZuglLineStripSet : public ZuglVertexArray
{
public:
    ZuglLineStripSet();

    // Component of the class: starts the geometry classes and registers
    // "ZuglLineStripSet4" (old layout "ZuglLineStripSet").
    // Both return the count of starts still in force, as IsInitialised.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *ZuglCreateStub(LcUReadStream *stream, int entry);

    int GetType() const override;

    ZuglArrayi &StripLength() { return m_strip_length; }
    const ZuglArrayi &StripLength() const { return m_strip_length; }
    int GetNumStrips() const { return m_strip_length.GetArray().GetSize() / 4; }

    // Whether the strips stay within the coordinates.
    int IsValid() const;

    // Sum of (length - 1) over strips longer than 1.
    unsigned GetTris() const override;
    void GLRender(ZuglContext *ctx) override;
    void GLRenderArrayContext(ZuglContext *ctx, ZuglVertexArrayContext *arrays) const override;
    void PickFrustum(ZuglPickFrustumContext *pick) override;
    void GenerateSimplePrimitives(ZuglSimplePrimitives *sink) const override;
    // 2 (lines).
    unsigned GetPrimitiveTypes() const override;
    // The vertex array merge and other's strip lengths appended; 0 with
    // nothing changed when memory runs out.
    int Merge(const ZuglGeometry *other, const ZuglVec3f &offset) override;

    unsigned InternalSizeOf() const override;
    std::uint64_t ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location location) const override;
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *p, std::size_t size);

protected:
    ~ZuglLineStripSet() override;
    int EqualsImpl(const ZuglNode *other) const override;

private:
    static void *ZuglCreateStubTK3(LcUReadStream *stream, int entry);
    void GLRenderLoop(ZuglContext *ctx, const ZuglVertexArrayContext &arrays) const;

    ZuglArrayi m_strip_length;
};

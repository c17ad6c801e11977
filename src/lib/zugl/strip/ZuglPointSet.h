// ZuglPointSet: single points, each vertex of the array one point, marked
// either as ordinary points or as snap points (offered to measuring and
// snapping, drawn in their own size).
#pragma once

#include "geometry/ZuglVertexArray.h"

class ZuglPointSet : public ZuglVertexArray
{
public:
    // No data sets, snap 0.
    ZuglPointSet();

    // Component of the class: starts the geometry classes and registers
    // "ZuglPointSet4" (old layout "ZuglPointSet").
    // Both return the count of starts still in force, as IsInitialised.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *ZuglCreateStub(LcUReadStream *stream, int entry);

    int GetType() const override;

    int IsSnap() const { return m_snap; }
    void SetSnap(int snap) { m_snap = snap ? 1 : 0; }

    // The number of points.
    unsigned GetTris() const override;
    void GLRender(ZuglContext *ctx) override;
    void GLRenderArrayContext(ZuglContext *ctx, ZuglVertexArrayContext *arrays) const override;
    void PickFrustum(ZuglPickFrustumContext *pick) override;
    void GenerateSimplePrimitives(ZuglSimplePrimitives *sink) const override;
    // 8 for snap points, else 4.
    unsigned GetPrimitiveTypes() const override;

    unsigned InternalSizeOf() const override;
    std::uint64_t ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location location) const override;
    // The vertex array contents and (format version 14 or more) the snap flag.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *p, std::size_t size);

protected:
    ~ZuglPointSet() override;
    int EqualsImpl(const ZuglNode *other) const override;

private:
    static void *ZuglCreateStubTK3(LcUReadStream *stream, int entry);
    void GLRenderLoop(ZuglContext *ctx, const ZuglVertexArrayContext &arrays) const;
    int PointCount() const;

    int m_snap = 0;
};

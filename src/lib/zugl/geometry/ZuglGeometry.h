// ZuglGeometry: the abstract base of all geometry of the drawing layer.
//
// Apart from a few queries its interface rests on one generator,
// GenerateSimplePrimitives, which replays the geometry as indexed
// triangles, lines, points and snap points into a ZuglSimplePrimitives sink.
// The base class draws, bounds, counts and picks generically by handing its
// own sinks to the generator; concrete classes override what they can do
// faster.
//
// Component "ZuglGeometry": starts the vertex data sets and registers the
// geometry classes.
#pragma once

#include "node/ZuglNode.h"
#include "value/ZuglBox3f.h"

class LcLPickSweep;
class LcLVec3f;
class ZuglContext;
struct ZuglBufferedDraw;
class ZuglPickFrustumContext;
class ZuglSimplePrimitives;
class ZuglVertexArrayContext;
class ZuglVec3f;

class ZuglGeometry : public ZuglNode
{
public:
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

    int GetType() const override;

    // Vertex properties present: 1 normals, 2 colours, 4 texture coordinates.
    virtual unsigned GetVertexProps() const = 0;
    // Whether the geometry's vertex colours let what is behind show through
    // (an alpha below 1); 0 here.
    virtual int HasTranslucentColors() const;
    // Replays the geometry into sink: builds an array context with the
    // sink's vertex properties, BeginIndexed once, the indexed primitives,
    // EndIndexed once. A geometry without usable coordinates emits nothing.
    virtual void GenerateSimplePrimitives(ZuglSimplePrimitives *sink) const = 0;
    // The box of everything the generator emits (empty when nothing).
    virtual ZuglBox3f GetBoundingBox() const;
    // The number of primitives of every kind.
    virtual unsigned GetTris() const;
    // Draws through the context's state: client arrays with feature bit 2,
    // immediate mode otherwise. Nothing when the geometry's primitive kinds
    // share no bit with the context's primitive bits.
    virtual void GLRender(ZuglContext *ctx);
    // Draws as GLRender with the model-view translated by base + offset
    // (summed in double precision). Here: ends the context's placement and
    // translates around GLRender. Geometry that uploads its coordinates
    // moved by its offset draws at one placement with the other geometry
    // of a run (ZuglContext::PlaceAt) instead.
    virtual void GLRenderAt(ZuglContext *ctx, const LcLVec3f &base, const LcLVec3f &offset);
    // Where GLRenderAt with the same arguments would draw from the context's
    // buffer objects, uploading the geometry first when needed: 1 with *out
    // filled when that draw is one joined strip from one block, so it may
    // join a run with others (ZuglDrawRun); 0 otherwise (always here).
    virtual int GetBufferedDraw(ZuglContext *ctx, const LcLVec3f &base, const LcLVec3f &offset,
                                ZuglBufferedDraw *out) const;
    // Feeds the primitives to pick until it asks to stop.
    virtual void PickFrustum(ZuglPickFrustumContext *pick);
    // Sweeps the triangles.
    virtual void PickSweep(LcLPickSweep *sweep);
    // Primitive kinds emitted: 1 triangles, 2 lines, 4 points, 8 snap points.
    virtual unsigned GetPrimitiveTypes() const;
    // Points arrays at the geometry's arrays for props, without ownership.
    virtual void InitArrayContext(ZuglVertexArrayContext *arrays, unsigned props) const;
    // Draws with arrays that the caller has already begun (BeginGL, or its
    // own PushArrays and SendGLArrays); no point size, no BeginGeometry.
    virtual void GLRenderArrayContext(ZuglContext *ctx, ZuglVertexArrayContext *arrays) const;
    // Whether Merge can append other to this geometry (0 here).
    virtual int CanMerge(const ZuglGeometry *other) const;
    // Appends other, moved by offset: 1 when done, 0 when nothing was
    // appended (always here; a geometry that runs out of memory stays as it
    // was).
    virtual int Merge(const ZuglGeometry *other, const ZuglVec3f &offset);

    // Lets go of the buffer objects the geometry keeps in an OpenGL context
    // (nothing here); the next draw uploads again. Called when the
    // geometry is paged out or edited.
    virtual void ReleaseGLBuffers() const;

    // The sweep's triangle test on float points.
    static int PickTriangle(LcLPickSweep *sweep, const ZuglVec3f &a, const ZuglVec3f &b, const ZuglVec3f &c);

protected:
    ZuglGeometry() = default;
    ~ZuglGeometry() override;
};

// ZurenderPrimitives: the sink into which one fragment's drawing-layer
// geometry replays itself to become kit primitives: its triangles one kit
// polygonal primitive, each of its line segments a kit polyline of two
// vertices. Without clipping, indexed triangles share numbered kit vertices;
// with clipping, every triangle is cut against the planes and what remains
// is added as one polygon of its own vertices.
//
// Every position handed to the kit is the stored one plus the geometry's
// origin offset (the primitive's transform takes the offset off again).
// The result (End) is a reference to the polygonal primitive, or the chain
// of polyline references, with the transform, material, sidedness, texture
// space and primitive flags attached; null when nothing was made.
#pragma once

#include "geometry/ZuglSimplePrimitives.h"
#include "geometry/ZurenderClippingPlanes.h"
#include "lisystem.h"

struct LtReference;
struct _LtMaterial;
struct _LtPrimitive;
struct _LtShader;
struct _LtTransform;

class ZurenderPrimitives : public ZuglSimplePrimitives
{
public:
    // Vertex properties the sink passes on (those of the drawing layer).
    enum : unsigned
    {
        kColours = 2,
        kTexCoords = 4
    };
    // The kit's vertex property ids.
    enum : LtNat32
    {
        kKitPosition = 1025,
        kKitColour = 1028,
        kKitTexCoords = 1034,
        kKitLineWidth = 299
    };

    ZurenderPrimitives(_LtTransform *transform, _LtMaterial *material, _LtShader *textureSpace,
                       const LcLVec3f &offset, unsigned primitiveFlags);
    ZurenderPrimitives(const ZurenderPrimitives &) = delete;
    ZurenderPrimitives &operator=(const ZurenderPrimitives &) = delete;
    ~ZurenderPrimitives() override;

    // Sidedness (1 two-sided), the first-and-third swap of every triangle,
    // clipping against the planes, and the vertex properties (kColours,
    // kTexCoords) sent to the kit.
    void SetTwoSided(int twoSided) { m_two_sided = twoSided; }
    void SetFlip(int flip) { m_flip = flip; }
    void SetClip(int clip) { m_clip = clip; }
    int GetClip() const { return m_clip; }
    void SetKitVertexProps(unsigned props);
    unsigned GetKitVertexProps() const { return m_props; }
    void SetLineWidth(unsigned width) { m_line_width = width; }
    ZurenderClippingPlanes &Planes() { return m_planes; }

    void BeginIndexed(ZuglContext::PrimitiveFlags kind, const ZuglVertexArrayContext *arrays, int first,
                      int last) override;
    void IndexedTriangle(int a, int b, int c) override;
    void Begin(ZuglContext::PrimitiveFlags kind) override;
    void End() override;
    void Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b, const ZuglSimpleVertex &c) override;
    void Line(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b) override;

    // The reference (chain) made; the caller owns it from then on.
    LtReference *TakeResult();

private:
    // Adds the vertex as kit vertex number key (0: an unnumbered one).
    void AddVertex(LtNat32 key, const ZurenderClipVertex &v) const;
    void AddTriangle(const ZurenderClipVertex &a, const ZurenderClipVertex &b, const ZurenderClipVertex &c);
    // Material, transform, sidedness, texture space and flags on primitive.
    void Attach(_LtPrimitive *primitive) const;

    _LtTransform *m_transform;
    _LtMaterial *m_material;
    _LtShader *m_texture_space;
    LcLVec3f m_offset;
    unsigned m_primitive_flags;
    int m_two_sided = 1;
    int m_flip = 0;
    int m_clip = 0;
    unsigned m_props = 0;
    unsigned m_line_width = 1;
    int m_polygonal = 0;
    LtReference *m_result = nullptr;
    ZurenderClippingPlanes m_planes;
};

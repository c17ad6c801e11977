/*
 * Receives the triangles and lines a geometry generates and builds kit primitives from them.
 * Triangles between Begin and End gather in one polygonal primitive, as numbered shared vertices,
 * as loose triples, or as separate polygons when clipping is on. Lines need no Begin: each becomes
 * its own polyline, appended to the result chain. Attach puts the same material, transform and
 * flags on both kinds, and TakeResult hands the finished chain to the caller.
 */
#include "geometry/ZurenderPrimitives.h"

#include "ligeom.h"
#include "lipoly.h"
#include "lishader.h"
#include "lixform.h"
// The kit library binds transforms to primitives.
#define RL_XFORM_PRIMITIVE_BINDING
#include "xf_procl.h"

#include <cstdint>
#include <utility>

namespace
{

// Separate triangles share numbered vertices; clipped polygons are built
// one at a time.
constexpr LtNat32 kSeparateTriangles = 4, kPolygons = 0;
// The kit's form of a pointer to packed doubles.
constexpr LtNat32 kDoublesType = 14;

// The number itself serves as the pointer value and is not an address to read from; 0 gives a null
// key.
LtGenericPtr Key(LtNat32 number)
{
    return reinterpret_cast<LtGenericPtr>(static_cast<std::uintptr_t>(number));
}

} // namespace

ZurenderPrimitives::ZurenderPrimitives(_LtTransform *transform, _LtMaterial *material,
                                       _LtShader *textureSpace, const LcLVec3f &offset,
                                       unsigned primitiveFlags)
    : m_transform(transform), m_material(material), m_texture_space(textureSpace), m_offset(offset),
      m_primitive_flags(primitiveFlags)
{
    SetVertexProps(1);
}

// Cleans up after an abandoned build: a polygonal still open is ended to get hold of its
// primitive, which is then destroyed. A result nobody took is released too.
ZurenderPrimitives::~ZurenderPrimitives()
{
    if (m_polygonal)
        LiPrimitiveDestroy(LiPrimitiveEndPolygonal());
    LiPrimitiveReferenceDestroy(m_result, 1);
}

// Keeps only the colour and texture coordinate bits. Begin, AddVertex and AddTriangle all go by
// m_props, so this must be set before Begin for declared and sent properties to agree.
void ZurenderPrimitives::SetKitVertexProps(unsigned props)
{
    m_props = props & (kColours | kTexCoords);
    // Normals always; colours and texture coordinates only when sent.
    SetVertexProps(1 | m_props);
}

// Leaves null behind, so a second call answers null and the destructor does not release what the
// caller now owns.
LtReference *ZurenderPrimitives::TakeResult()
{
    return std::exchange(m_result, nullptr);
}

void ZurenderPrimitives::Begin(ZuglContext::PrimitiveFlags kind)
{
    // Kinds without the triangle bit open nothing, and a Begin while a polygonal is open keeps
    // feeding that one.
    if (!(kind & ZuglContext::eTRIANGLE_STRIPS) || m_polygonal)
        return;
    // The clip setting is fixed here for the whole primitive, since a cut triangle can have up to
    // nine vertices and no longer fits the separate-triangle form. If the start is refused,
    // m_polygonal stays 0 and later triangles are ignored.
    if (LiPrimitiveBeginPolygonal(m_clip ? kPolygons : kSeparateTriangles) & 2)
        return;
    m_polygonal = 1;
    LtNat32 ids[2];
    LtNat32 count = 0;
    if (m_props & kColours)
        ids[count++] = kKitColour;
    if (m_props & kTexCoords)
        ids[count++] = kKitTexCoords;
    if (count)
        LiPolygonalSetProperties(count, ids);
}

void ZurenderPrimitives::BeginIndexed(ZuglContext::PrimitiveFlags kind, const ZuglVertexArrayContext *arrays,
                                      int first, int last)
{
    SetArrayContext(arrays);
    Begin(kind);
    // Vertices are sent ahead only when unclipped triangles will refer to them by number. With
    // clipping on, IndexedTriangle builds its corners from the array context set above.
    if (!(kind & ZuglContext::eTRIANGLE_STRIPS) || m_clip || !m_polygonal || !arrays)
        return;
    LiPolygonalBeginAddVertices();
    ZuglSimpleVertex v;
    for (int i = first; i < last; ++i) {
        BuildVertex(i, &v);
        // Keys are the index plus one, because key 0 means an unnumbered vertex: index 0 gets key
        // 1. IndexedTriangle must add the same one.
        AddVertex(LtNat32(i + 1), ZurenderClipVertex(v));
    }
    LiPolygonalEndAddVertices();
}

void ZurenderPrimitives::AddVertex(LtNat32 key, const ZurenderClipVertex &v) const
{
    // Vertices arrive in stored coordinates, from the clipper as well, so the offset is added just
    // once, here.
    LtPoint position = {v.m_position[0] + m_offset[0], v.m_position[1] + m_offset[1],
                        v.m_position[2] + m_offset[2]};
    LtVector normal = {v.m_normal[0], v.m_normal[1], v.m_normal[2]};
    LiPolygonalAddNewVertex(Key(key), &position, &normal);
    if (m_props & kColours) {
        // The kit's vertex colour is RGB: the alpha stays behind.
        double rgb[3] = {v.m_colour[0], v.m_colour[1], v.m_colour[2]};
        LtData value{};
        value.type = kDoublesType;
        value.value.ptr = rgb;
        LiPolygonalAddVertexData(key ? Key(key) : nullptr, kKitColour, &value);
    }
    if (m_props & kTexCoords) {
        double st[2] = {v.m_tex_coord[0], v.m_tex_coord[1]};
        LtData value{};
        value.type = kDoublesType;
        value.value.ptr = st;
        LiPolygonalAddVertexData(key ? Key(key) : nullptr, kKitTexCoords, &value);
    }
}

void ZurenderPrimitives::IndexedTriangle(int a, int b, int c)
{
    if (!m_polygonal)
        return;
    // Swapping the outer two reverses the winding: 1, 2, 3 becomes 3, 2, 1. It is done before the
    // clip branch so both paths get the reversed order.
    if (m_flip)
        std::swap(a, c);
    if (!m_clip) {
        LiPolygonalAddVertexRef(Key(LtNat32(a + 1)));
        LiPolygonalAddVertexRef(Key(LtNat32(b + 1)));
        LiPolygonalAddVertexRef(Key(LtNat32(c + 1)));
        return;
    }
    ZuglSimpleVertex va, vb, vc;
    BuildVertex(a, &va);
    BuildVertex(b, &vb);
    BuildVertex(c, &vc);
    AddTriangle(ZurenderClipVertex(va), ZurenderClipVertex(vb), ZurenderClipVertex(vc));
}

void ZurenderPrimitives::Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b,
                                  const ZuglSimpleVertex &c)
{
    if (!m_polygonal)
        return;
    if (m_flip)
        AddTriangle(ZurenderClipVertex(c), ZurenderClipVertex(b), ZurenderClipVertex(a));
    else
        AddTriangle(ZurenderClipVertex(a), ZurenderClipVertex(b), ZurenderClipVertex(c));
}

// Corners come already flipped by the callers. Unclipped ones go out as three unnumbered vertices,
// clipped ones as a polygon of their own.
void ZurenderPrimitives::AddTriangle(const ZurenderClipVertex &a, const ZurenderClipVertex &b,
                                     const ZurenderClipVertex &c)
{
    if (!m_clip) {
        AddVertex(0, a);
        AddVertex(0, b);
        AddVertex(0, c);
        return;
    }
    ZurenderClipVertex kept[ZurenderClippingPlanes::kMaxVertices];
    const int count = m_planes.ClipTriangle(a, b, c, m_props & kColours, m_props & kTexCoords, kept);
    // Leaves before a polygon is opened, so a triangle wholly outside adds no empty polygon.
    if (count == 0)
        return;
    LiPolygonalBeginPolygon();
    for (int i = 0; i < count; ++i)
        AddVertex(0, kept[i]);
    LiPolygonalEndPolygon();
}

void ZurenderPrimitives::Line(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b)
{
    double ends[2][3] = {{a.m_coord[0], a.m_coord[1], a.m_coord[2]},
                         {b.m_coord[0], b.m_coord[1], b.m_coord[2]}};
    if (m_clip) {
        double clipped[2][3];
        // The clipper works from and returns stored coordinates; the offset is added only below.
        // With offset 10, an end at x 2 is tested at 12, returned as 2 and sent as 12.
        if (m_planes.ClipLine(ends[0], ends[1], clipped) == 0)
            return;
        for (int e = 0; e < 2; ++e)
            for (int i = 0; i < 3; ++i)
                ends[e][i] = clipped[e][i];
    }
    double coordinates[6];
    for (int e = 0; e < 2; ++e)
        for (int i = 0; i < 3; ++i)
            coordinates[3 * e + i] = ends[e][i] + m_offset[i];
    const LtNat32 ids[1] = {kKitPosition};
    const double *data[1] = {coordinates};
    LtPrimitive line = LiPrimitiveCreatePolyLine(2, 1, ids, data);
    if (!line)
        return;
    // A property's value is handed over as the address of its bytes.
    LtNat32 widthValue = m_line_width;
    LtData width = RlDataPointer(&widthValue);
    LiPrimitiveSetProperty(line, kKitLineWidth, &width);
    Attach(line);
    // Each segment extends the chain, and the head returned by the append replaces m_result, which
    // is null before the first line.
    m_result = LiPrimitiveReferenceAppend(m_result, LiPrimitiveReferenceCreate(line));
}

void ZurenderPrimitives::Attach(_LtPrimitive *primitive) const
{
    // A property the primitive's layout lacks widens it (its records are
    // copied), so only what differs from the kit's defaults is set.
    if (m_material)
        LiPrimitiveSetMaterial(primitive, m_material);
    if (m_transform)
        LiPrimitiveSetTransform(primitive, m_transform);
    if (LiPrimitiveGetSidedness(primitive) != LtNat32(m_two_sided))
        LiPrimitiveSetSidedness(primitive, LtNat32(m_two_sided));
    if (m_texture_space)
        LiPrimitiveSetTextureSpace(primitive, m_texture_space);
    // Combined with the flags the primitive already has, so those stay set.
    if (m_primitive_flags)
        LiPrimitiveSetFlags(primitive, LiPrimitiveGetFlags(primitive) | m_primitive_flags);
}

void ZurenderPrimitives::End()
{
    if (m_result || !m_polygonal)
        return;
    // Cleared before the primitive is checked, so the destructor will not end the polygonal a
    // second time even when the kit returns none.
    m_polygonal = 0;
    LtPrimitive primitive = LiPrimitiveEndPolygonal();
    if (!primitive)
        return;
    Attach(primitive);
    m_result = LiPrimitiveReferenceCreate(primitive);
}

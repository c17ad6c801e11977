// Small real fragments for the geometry and session tests: core shapes over
// triangle-strip sets with coordinates, normals, colours and texture
// coordinates, placed by their geometry's origin offset; a traversable that
// hands its fragments to a visitor; and readers of what the kit built
// (polygons, their corners, vertex values) through the kit's own calls.
#pragma once

#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "ligeom.h"
#include "node/LcOcTraversable.h"
#include "node/LcOcVisitor.h"
#include "paged/ZuglGeomRef.h"
#include "pick/LcLPickFrustum3f.h"
#include "shape/LcOaCoreShape.h"
#include "strip/ZuglTriStripSet.h"
#include "transform/LcOaRunTranslation.h"
#include "vertex/ZuglColorSet4f.h"
#include "vertex/ZuglCoordSet3f.h"
#include "vertex/ZuglNormalSet3f.h"
#include "vertex/ZuglTexCoordSet2f.h"

#include <array>
#include <vector>

struct TestVertex
{
    std::array<float, 3> position;
    std::array<float, 3> normal;
    std::array<float, 4> colour;
    std::array<float, 2> tex;
};

// The components the fragments need, started for a scope.
class FragmentComponents
{
public:
    FragmentComponents()
    {
        LcOcTraversable::Initialise();
        LcOaCoreShape::Initialise();
        ZuglGeomRef::Initialise();
        ZuglTriStripSet::Initialise();
    }
    ~FragmentComponents()
    {
        ZuglTriStripSet::Terminate();
        ZuglGeomRef::Terminate();
        LcOaCoreShape::Terminate();
        LcOcTraversable::Terminate();
    }
    FragmentComponents(const FragmentComponents &) = delete;
    FragmentComponents &operator=(const FragmentComponents &) = delete;
};

// A fragment of one strip per three vertices (each one triangle), with
// colours and texture coordinates when asked for, placed at offset; it
// draws triangles (primitive kind 1). The caller deletes it.
inline LcOaCoreShape *MakeFragment(const std::vector<TestVertex> &vertices, const LcLVec3f &offset,
                                   bool colours, bool tex, unsigned shapeFlags = 0, bool oneStrip = false)
{
    auto *set = new ZuglTriStripSet;
    auto *coords = new ZuglCoordSet3f;
    auto *normals = new ZuglNormalSet3f;
    const int n = int(vertices.size());
    coords->Coord().SetNum(n);
    normals->Normal().SetNum(n);
    ZuglBox3f box;
    LcLBox3f lbox;
    for (int i = 0; i < n; ++i) {
        const TestVertex &v = vertices[size_t(i)];
        coords->Coord().Set(i, v.position.data());
        normals->Normal().Set(i, v.normal.data());
        lbox.ExtendBy(LcLPos3f(v.position[0], v.position[1], v.position[2]));
    }
    set->SetCoordSet(coords);
    set->SetNormalSet(normals);
    if (colours) {
        auto *c = new ZuglColorSet4f;
        c->Color().SetNum(n);
        for (int i = 0; i < n; ++i)
            c->Color().Set(i, vertices[size_t(i)].colour.data());
        set->SetColorSet(c);
    }
    if (tex) {
        auto *t = new ZuglTexCoordSet2f;
        t->Coord().SetNum(n);
        for (int i = 0; i < n; ++i)
            t->Coord().Set(i, vertices[size_t(i)].tex.data());
        set->SetTexCoordSet(t);
    }
    const int strips = oneStrip ? 1 : n / 3;
    set->StripLength().SetNum(strips);
    for (int s = 0; s < strips; ++s)
        set->StripLength().Set(s, oneStrip ? n : 3);
    auto *ref = new ZuglGeomRef;
    ref->Ref();
    ref->SetGeometry(set);
    box.SetValue(lbox);
    ref->SetUserBox(box);
    ref->SetUserOffset(offset);
    auto *shape = new LcOaCoreShape;
    shape->SetGeometryRef(ref);
    ref->Unref();
    shape->SetRunTransform(new LcOaRunTranslation(offset));
    shape->SetPrimitives(1);
    shape->SetShapeFlags(shape->GetShapeFlags() | shapeFlags);
    return shape;
}

// A node that hands its fragments to the visitor as a model's nodes do:
// BeginVisit, each fragment unless the visitor prunes, EndVisit.
class FragmentList : public LcOcTraversable
{
public:
    void Visit(LcOcVisitor *visitor) override
    {
        if (visitor->BeginVisit(this) == LcOcVisitor::eCONTINUE)
            for (LcOaFragment *f : m_fragments)
                f->Visit(visitor);
        visitor->EndVisit(this);
    }
    std::vector<LcOaFragment *> m_fragments;
};

// The kit's view of what was built.
namespace kitread
{

inline std::vector<LtPrimitive> Primitives(LtReference *ring)
{
    std::vector<LtPrimitive> out;
    auto *r = reinterpret_cast<RlGenericReference *>(ring);
    if (!r)
        return out;
    RlGenericReference *n = r->next;
    do {
        out.push_back(static_cast<LtPrimitive>(n->data));
        n = n->next;
    } while (n != r->next && out.size() < 100000);
    return out;
}

// The object a link property of the record names: its place holds a key.
inline void *Link(LtData &place, LtNat32 kind)
{
    return place.value.ptr ? RlGeomKeyObjectAt(place.value.ptr, kind) : nullptr;
}

inline std::vector<void *> Polygons(LtPrimitive p)
{
    std::vector<void *> out;
    LtData d{};
    if (LiPrimitiveGetProperty(p, LI_PROP_PRIM_POLYS, &d) & 2)
        return out;
    void *first = Link(d, kRlKeyPolygon);
    for (void *poly = first; poly && out.size() < 100000;) {
        out.push_back(poly);
        LtData next{};
        if (LiPolygonGetProperty(p, poly, LI_PROP_POLY_NEXT, &next) & 2)
            break;
        poly = Link(next, kRlKeyPolygon);
        if (poly == first)
            break;
    }
    return out;
}

// A polygon's corners in order, from the node after the ring's handle.
inline std::vector<void *> Corners(LtPrimitive p, void *polygon)
{
    std::vector<void *> out;
    LtData d{};
    if (LiPolygonGetProperty(p, polygon, LI_PROP_POLY_VREFS, &d) & 2)
        return out;
    auto *ring = static_cast<RlGenericReference *>(Link(d, kRlKeyReferenceRing));
    if (!ring)
        return out;
    RlGenericReference *n = ring->next;
    do {
        out.push_back(n->data);
        n = n->next;
    } while (n != ring->next && out.size() < 100);
    return out;
}

// count doubles of the vertex's property; empty when it has none.
inline std::vector<double> Values(LtPrimitive p, void *vertex, LtNat32 id, int count)
{
    LtData d{};
    if ((LiVertexGetProperty(p, vertex, id, &d) & 2) || d.type != LtTypeGenericPtr || !d.value.ptr)
        return {};
    const auto *v = static_cast<const double *>(d.value.ptr);
    return std::vector<double>(v, v + count);
}

} // namespace kitread

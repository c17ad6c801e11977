// Polygon meshes from any bytes, for the mesh operators' fuzz target and
// the test that replays its seeds. Byte 0: bit 0 gives some coordinates
// NaN, bit 1 puts every point on one line, bit 2 turns every third polygon
// round, bit 3 duplicates the sides first, bit 4 gives the primitive a
// refinement that orients by vertex normals (which it lacks); bytes 1-2:
// the vertex count (at most 2,000); bytes 3-4: the polygon count (at most
// 10,000); then per polygon one byte whose low two bits add 0 to 3 corners
// to three, and one 16-bit word per corner (taken modulo the vertex count:
// repeated and coincident corners, self-crossing faces and edges of three
// or more polygons all come out); the rest of the bytes jitter the
// positions. With at most 40 polygons the mesh is first cut where it passes
// through a copy of itself moved a little (bit 5: and where it passes
// through itself). Consistent parts, simplification and reversal then run,
// and every polygon of every result must name vertices of its own primitive.
// Answers whether that held and every status was one the calls give.
#pragma once

#include "ge_model.h"
#include "ligeops.h"
#include "lipoly.h"

#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace meshopfuzz
{

inline bool OwnVertices(LtPrimitive p)
{
    std::unordered_set<void *> own;
    void *first = RlModelFirst(p, LI_PROP_PRIM_VERTS);
    for (void *v = first; v && own.size() < 1000000;) {
        own.insert(v);
        v = RlModelNext(p, v, LI_PROP_VERT_NEXT);
        if (v == first)
            break;
    }
    void *entry = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    size_t polygons = 0;
    for (void *polygon = entry; polygon && polygons < 1000000; ++polygons) {
        RlGenericReference *ring = RlPolygonRing(p, polygon);
        size_t n = 0;
        for (RlGenericReference *r = ring ? ring->next : nullptr; r && n < 1000000; ++n) {
            if (!own.count(r->data))
                return false;
            r = r->next;
            if (r == ring->next)
                break;
        }
        polygon = RlModelNext(p, polygon, LI_PROP_POLY_NEXT);
        if (polygon == entry)
            break;
    }
    return true;
}

inline bool MeshOperatorBytes(const uint8_t *data, size_t size)
{
    if (size < 5)
        return true;
    const uint8_t mode = data[0];
    size_t vertices = size_t(data[1]) | size_t(data[2]) << 8, polygons = size_t(data[3]) | size_t(data[4])
                                                                                               << 8;
    vertices = vertices > 2000 ? 2000 : vertices;
    polygons = polygons > 10000 ? 10000 : polygons;
    if (vertices == 0 || polygons == 0)
        return true;
    size_t at = 5;
    auto byte = [&]() -> size_t { return at < size ? data[at++] : 0; };
    auto word = [&]() -> size_t { return byte() | byte() << 8; };
    std::vector<LtNat32> counts(polygons), indices;
    for (size_t k = 0; k < polygons; ++k) {
        counts[k] = LtNat32(3 + (byte() & 3));
        for (LtNat32 c = 0; c < counts[k]; ++c)
            indices.push_back(LtNat32(word() % vertices));
        if ((mode & 4) && k % 3 == 2)
            for (LtNat32 a = 0, b = counts[k] - 1; a < b; ++a, --b)
                std::swap(indices[indices.size() - counts[k] + a], indices[indices.size() - counts[k] + b]);
    }
    std::vector<double> xyz(vertices * 3);
    for (size_t i = 0; i < vertices; ++i) {
        const double jitter = double(byte()) / 64.0;
        xyz[3 * i] = double(i % 13) + jitter;
        xyz[3 * i + 1] = (mode & 2) ? 2 * xyz[3 * i] : double((i / 13) % 11);
        xyz[3 * i + 2] = (mode & 2) ? 0 : double(i % 7) - jitter;
        if ((mode & 1) && i % 17 == 3)
            xyz[3 * i + 1] = std::nan("");
    }
    const LtNat32 world = LI_PROP_VERT_WORLD;
    const double *values = xyz.data();
    LtPrimitive p =
        LiPrimitiveCreateMesh(LtNat32(polygons), nullptr, counts.data(), indices.data(), 1, &world, &values);
    if (!p)
        return true;
    bool known = true;
    if (mode & 8) {
        const LtStatus s = LiPrimitiveDuplicateSides(p);
        known = known && (s == 0 || s == 0x20000006);
    }
    if (mode & 0x10) {
        if (_LtMeshingRefinement *r = LiMeshingRefinementCreate()) {
            LtData rule{};
            rule.type = LtTypeEnum;
            rule.value.n32 = 1;
            LiMeshingRefinementSetCriterion(r, 7, &rule);
            LiPrimitiveSetMeshingRefinement(p, r);
            LiMeshingRefinementDestroy(r);
        }
    }
    if (polygons <= 40) {
        std::vector<double> moved(xyz);
        for (size_t i = 0; i < moved.size(); ++i)
            moved[i] += 0.37 - 0.11 * double(i % 3);
        const double *shifted = moved.data();
        LtPrimitive other = LiPrimitiveCreateMesh(LtNat32(polygons), nullptr, counts.data(), indices.data(),
                                                  1, &world, &shifted);
        LtData self{};
        self.type = LtTypeBoolean;
        self.value.n32 = (mode & 0x20) ? 1 : 0;
        LiControlSet(0x160002, &self);
        LtPrimitive both[2] = {p, other};
        if (LtReference *list = other ? LiPrimitiveListCreate(2, both) : nullptr) {
            LtReference *before = LiPrimitiveListGet();
            LiPrimitiveListSet(list);
            const LtStatus s = LiExecute(0x160002);
            LiPrimitiveListSet(before);
            LiPrimitiveReferenceDestroy(list, 0);
            known = known && (s == 0 || s == 16 || s == 0x40000002 || s == 0x40000006) && OwnVertices(p) &&
                    OwnVertices(other);
        }
        if (other)
            LiPrimitiveDestroy(other);
    }
    std::vector<LtPrimitive> results{p};
    if (LtReference *ring = LiPrimitiveConsistentParts(p)) {
        auto *r = reinterpret_cast<RlGenericReference *>(ring);
        RlGenericReference *n = r->next;
        do {
            auto *q = static_cast<LtPrimitive>(n->data);
            if (q && q != p)
                results.push_back(q);
            n = n->next;
        } while (n != r->next);
        LiPrimitiveReferenceDestroy(ring, 0);
    }
    for (LtPrimitive q : results) {
        known = known && OwnVertices(q);
        LtPrimitive s = LiPrimitiveSimplifyMesh(q, 0);
        known = known && (s == nullptr || s == q) && OwnVertices(q);
        const LtStatus r = LiPrimitiveReverse(q);
        known = known && (r == 0 || r == 0x40000002 || r == 0x40000012) && OwnVertices(q);
    }
    for (LtPrimitive q : results)
        LiPrimitiveDestroy(q);
    return known;
}

} // namespace meshopfuzz

// One-shot creation: a whole polygon, polyline, polyline set or mesh from
// arrays of vertex data. Consecutive corners that coincide within the
// coincidence tolerance are left out of a ring (their vertices stay);
// degenerate faces are dropped silently, and only a build that keeps no
// face, or runs out of memory, yields none.
//
// The arrays come from documents through the interpreter: counts are summed
// and the vertex count (largest index + 1) is found in 64 bits, so an index
// of 0xFFFFFFFF or counts that wrap 32 bits give none instead of a short
// table.
#include "po_state.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace
{

// Builds a polygon or polyline from vertices taken in order, and a mesh or polyline set from an
// index table, in two internal creators that the four public calls select by type. Both check the
// arrays first, then make the primitive, turn the data blocks into a closed vertex chain, gather
// corner references into rings and hang the rings on polygons. An object is linked to its owner as
// soon as it is complete; until then the creator holds it alone and must destroy it itself on each
// way out. The resets and flags come last, once the chains are closed.
constexpr LtNat32 kDiagnosticNoMemory = 0x20000006;
constexpr LtNat32 kMessageNoMemory = 104;

void NoMemory(const char *call)
{
    LiDiagnosticBegin(kDiagnosticNoMemory, kMessageNoMemory, kLiPolygonsModule);
    LiDiagnosticString(call);
    LiDiagnosticEnd();
}

// The vertex data: each property's byte size and its next value.
struct VertexData
{
    // Parallel to at: entry i of both belongs to ids[i], and the cursor in at moves on by sizes[i]
    // after each vertex.
    std::vector<LtNat32> sizes;
    std::vector<const unsigned char *> at;
};

// Appends to out, so out must start empty. On false it may be partly filled, which is harmless
// because the callers give up and discard it.
bool DataRead(LtNat32 count, const LtNat32 *ids, const double *const *data, VertexData &out)
{
    for (LtNat32 i = 0; i < count; ++i) {
        if (!data[i] || (ids[i] & 0x700) != 0x400)
            return false;
        const char *name = nullptr;
        LtNat32 type = 0, elements = 0, size = 0;
        // A zero size would leave the cursor where it is and give every vertex the first value, so
        // it is refused along with ids the enquiry doesn't know.
        if (LiPropertyEnquire(ids[i], &name, &type, &elements, &size) != 0 || size == 0)
            return false;
        out.sizes.push_back(size);
        out.at.push_back(reinterpret_cast<const unsigned char *>(data[i]));
    }
    return true;
}

// A vertex with the next values of every property, linked after last into
// the primitive's vertex chain (creation order, round to the first).
void *VertexMake(LtPrimitive p, LtNat32 count, const LtNat32 *ids, VertexData &d, void *first, void *last)
{
    // The cursors in d move with every call, so the vertices must be made once each and in index
    // order. With a property of 24 bytes, the third vertex reads its value at byte 48 of the
    // block.
    void *v = LiVertexCreate(p);
    if (!v)
        return nullptr;
    for (LtNat32 i = 0; i < count; ++i) {
        LtData value{};
        value.type = LtTypeGenericPtr;
        value.value.ptr = const_cast<unsigned char *>(d.at[i]);
        LiVertexSetProperty(p, v, ids[i], &value);
        d.at[i] += d.sizes[i];
    }
    // The new vertex is pointed at the first one before the old last is pointed at it, so the
    // chain is a closed ring after each call. A first vertex points to itself and becomes the
    // primitive's entry.
    bool linked = RlModelSetLink(p, v, LI_PROP_VERT_NEXT, first ? first : v);
    linked = linked && (last ? RlModelSetLink(p, last, LI_PROP_VERT_NEXT, v)
                             : RlModelSetLink(p, p->record, LI_PROP_PRIM_VERTS, v));
    if (!linked) {
        // The vertex isn't reachable from the chain, so destroying the primitive later can't be
        // relied on to find it.
        LiVertexDestroy(p, v);
        return nullptr;
    }
    return v;
}

const double *Position(LtPrimitive p, void *vertex)
{
    // Stands in for a position that can't be read. It is static because callers keep the returned
    // pointer after the call ends.
    static const double kOrigin[3] = {0, 0, 0};
    const double *w = RlModelDoubles(p, vertex, LI_PROP_VERT_WORLD);
    return w ? w : kOrigin;
}

// The bound grows with the coordinates: for 1 and 1.0005 with a tolerance of 0.001 it is (1 +
// 1.0005 + 1) * 0.001 = 0.0030005, so they coincide. The 1 in the sum keeps the bound above zero
// near the origin.
bool Coincide(LtPrimitive p, void *x, void *y)
{
    const RlPolygonalControls *c = RlPolygonalControlsGet();
    const double tolerance = c ? c->tolerance : 0;
    const double *a = Position(p, x), *b = Position(p, y);
    // The comparison is strict, so with a tolerance of 0 not even equal points coincide. It is
    // negated rather than turned round so that a NaN also means "does not coincide" and the corner
    // is kept for the plane test to judge.
    for (int k = 0; k < 3; ++k)
        if (!(std::fabs(a[k] - b[k]) < (std::fabs(a[k]) + std::fabs(b[k]) + 1) * tolerance))
            return false;
    return true;
}

// Appends a reference to v unless it coincides with the last corner kept.
// False without memory.
bool RingAdd(LtPrimitive p, RlGenericReference *&ring, LtNat32 &kept, void *v)
{
    if (ring && Coincide(p, ring->data, v))
        return true;
    RlGenericReference *r = LiGenericReferenceCreate(v);
    if (!r)
        return false;
    // ring moves to the node just added, which is what makes ring->data the last corner kept on
    // the next call.
    ring = LiGenericReferenceAppend(ring, r);
    ++kept;
    return true;
}

// To be called after the vertex and polygon chains are complete, since the bounds, counts and
// polygon measures depend on them.
void CountsReset(LtPrimitive p)
{
    for (LtNat32 id : {LI_PROP_PRIM_BOUNDS, LI_PROP_PRIM_NPOLYS, LI_PROP_PRIM_NEDGES, LI_PROP_PRIM_NVERTS})
        LiPrimitiveResetProperty(p, id);
    for (LtNat32 id : {LI_PROP_POLY_NVERTS, LI_PROP_POLY_AREA, LI_PROP_POLY_SQRTAREA, LI_PROP_POLY_ANGLE})
        LiPolygonResetProperty(p, nullptr, id);
}

LtPrimitive CreateOne(LtNat32 type, LtNat32 vertexCount, LtNat32 count, const LtNat32 *ids,
                      const double *const *data)
{
    static const char kCall[] = "LiPrimitiveCreatePolygon";
    // Two vertices are the least for both types here; a polygon has to pass the plane test below
    // as well.
    if (vertexCount < 2 || count == 0 || !ids || !data)
        return nullptr;
    VertexData d;
    if (!DataRead(count, ids, data, d))
        return nullptr;
    LtContents contents = RlPolygonalCreationContents(type, count, ids);
    LtPrimitive p = contents ? LiPrimitiveCreate(contents, type) : nullptr;
    // Missing contents and a failed creation both end here and are reported as lack of memory.
    if (!p) {
        NoMemory(kCall);
        return nullptr;
    }
    void *polygon = LiPolygonCreate(p);
    // Once this link is made the polygon goes with the primitive, so later exits destroy only the
    // primitive. If the link fails, the polygon is still separate and is destroyed first.
    if (!polygon || !RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, polygon)) {
        if (polygon)
            LiPolygonDestroy(p, polygon);
        LiPrimitiveDestroy(p);
        return nullptr;
    }
    LiPolygonResetProperty(p, polygon, LI_PROP_POLY_NEXT);
    RlGenericReference *ring = nullptr;
    LtNat32 kept = 0;
    void *first = nullptr, *last = nullptr;
    for (LtNat32 i = 0; i < vertexCount; ++i) {
        void *v = VertexMake(p, count, ids, d, first, last);
        // The ring isn't attached to the polygon until all its corners are in, so a failure midway
        // has to destroy it here.
        if (!v || !RingAdd(p, ring, kept, v)) {
            if (ring)
                LiGenericReferenceDestroy(ring, nullptr);
            NoMemory(kCall);
            LiPrimitiveDestroy(p);
            return nullptr;
        }
        first = first ? first : v;
        last = v;
    }
    // The test on kept comes first, so no link is made for a ring that is too short. Either way
    // the ring is still unattached inside this block.
    if (kept < 2 || !RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring)) {
        LiGenericReferenceDestroy(ring, nullptr);
        LiPrimitiveDestroy(p);
        return nullptr;
    }
    // A polyline has no plane to find. For a polygon only bit 2 of the status is fatal, and by
    // then the ring belongs to the polygon, so destroying the primitive is enough.
    const LtStatus plane = type == kRlTypePolyLine ? 0 : RlPolygonalPlaneReset(p, polygon);
    if (plane & 2) {
        LiPrimitiveDestroy(p);
        return nullptr;
    }
    CountsReset(p);
    if (type == kRlTypePolygon && vertexCount == 3)
        RlPrimitiveFlagsApply(p, 0x80, 1);
    if (type == kRlTypePolyLine)
        RlPrimitiveFlagsApply(p, kRlPrimOpenLine, 1);
    return p;
}

// Two passes over the faces: the first only totals and checks, the second builds. A face that
// can't be used is skipped and the build goes on; lack of memory goes through fail and ends the
// whole build.
LtPrimitive CreateIndexed(LtNat32 type, LtNat32 faceCount, const LtNat32 *loops, const LtNat32 *counts,
                          const LtNat32 *indices, LtNat32 count, const LtNat32 *ids,
                          const double *const *data)
{
    static const char kCall[] = "LiPrimitiveCreateMesh";
    if (!faceCount || !count || !counts || !ids || !data || !indices)
        return nullptr;
    if (type != kRlTypeMesh && type != kRlTypePolyLineSet)
        return nullptr;
    const LtNat32 least = type == kRlTypeMesh ? 3 : 2;
    // Without a loops array each face has exactly one loop, so counts is then indexed by face.
    auto loopsOf = [&](LtNat32 f) -> uint64_t { return loops ? loops[f] : 1; };
    // Loop and corner totals, in 64 bits.
    uint64_t loopTotal = 0, cornerTotal = 0;
    bool usable = false, holes = false;
    for (LtNat32 f = 0; f < faceCount; ++f) {
        const uint64_t n = loopsOf(f);
        // loopTotal is at this point the index of the face's first loop. With loops {1, 2} and
        // counts {3, 4, 4}, face 1 looks at counts[1]. A face with no loops must not read counts,
        // as the entry there belongs to the next face or lies past the end.
        if (n > 0 && counts[loopTotal] >= least)
            usable = true;
        // Decided by the loops given, so it stays set even if every hole is dropped later.
        if (n > 1)
            holes = true;
        loopTotal += n;
    }
    if (!usable)
        return nullptr;
    for (uint64_t l = 0; l < loopTotal; ++l)
        cornerTotal += counts[l];
    if (cornerTotal == 0)
        return nullptr;
    uint64_t vertexTotal = 0;
    for (uint64_t i = 0; i < cornerTotal; ++i)
        vertexTotal = std::max<uint64_t>(vertexTotal, uint64_t(indices[i]) + 1);
    // A vertex count beyond 32 bits names vertices no array can describe.
    if (vertexTotal > UINT32_MAX)
        return nullptr;
    VertexData d;
    if (!DataRead(count, ids, data, d))
        return nullptr;
    std::vector<void *> table;
    try {
        // The table is made before the primitive, so a huge index that asks for too much memory
        // fails while there is nothing to release.
        table.resize(size_t(vertexTotal));
    } catch (const std::bad_alloc &) {
        NoMemory(kCall);
        return nullptr;
    }
    LtContents contents = RlPolygonalCreationContents(type, count, ids);
    // The edges property has to be in the contents before the primitive is created from them; it
    // is reset at the end, when the polygons exist.
    if (contents && holes) {
        const LtNat32 id = LI_PROP_PRIM_EDGES;
        contents = LiContentsUnion(contents, 1, &id);
    }
    LtPrimitive p = contents ? LiPrimitiveCreate(contents, type) : nullptr;
    if (!p) {
        NoMemory(kCall);
        return nullptr;
    }
    auto fail = [&]() -> LtPrimitive {
        LiPrimitiveDestroy(p);
        NoMemory(kCall);
        return nullptr;
    };
    for (size_t i = 0; i < table.size(); ++i) {
        // Every index up to the largest gets a vertex, used by a face or not, so table[index] is
        // always filled when the faces are read.
        table[i] = VertexMake(p, count, ids, d, i ? table[0] : nullptr, i ? table[i - 1] : nullptr);
        if (!table[i])
            return fail();
    }
    uint64_t loopAt = 0, cornerAt = 0;
    void *firstPolygon = nullptr, *lastPolygon = nullptr;
    for (LtNat32 f = 0; f < faceCount; ++f) {
        const uint64_t given = loopsOf(f), faceLoopAt = loopAt;
        loopAt += given;
        // Passes over the corners of the face's loops from the given one on.
        auto passOver = [&](uint64_t from) {
            for (uint64_t l = from; l < given; ++l)
                cornerAt += counts[faceLoopAt + l];
        };
        if (given == 0)
            continue;
        if (counts[faceLoopAt] < least) {
            passOver(0);
            continue;
        }
        void *polygon = LiPolygonCreate(p);
        if (!polygon)
            return fail();
        RlPolygonalLoop *faceLoops = nullptr;
        RlGenericReference *firstRing = nullptr;
        LtNat32 ringsKept = 0;
        // Lives across the loops of one face, so that a later loop can fall back on the normal an
        // earlier one left.
        double normal[3] = {0, 0, 0};
        bool dropped = false;
        for (uint64_t l = 0; l < given; ++l) {
            const LtNat32 n = counts[faceLoopAt + l];
            // A loop this short is passed over without dropping the face.
            if (n < 2) {
                cornerAt += n;
                continue;
            }
            RlGenericReference *ring = nullptr;
            LtNat32 kept = 0;
            for (LtNat32 k = 0; k < n; ++k)
                if (!RingAdd(p, ring, kept, table[indices[cornerAt + k]])) {
                    if (ring)
                        LiGenericReferenceDestroy(ring, nullptr);
                    RlPolygonalLoopsDrop(p, faceLoops, true);
                    LiPolygonDestroy(p, polygon);
                    return fail();
                }
            cornerAt += n;
            if (kept < 2) {
                LiGenericReferenceDestroy(ring, nullptr);
                continue;
            }
            ++ringsKept;
            // A face with one loop needs no projection or merge, so its ring skips the loop
            // records and goes straight to the polygon.
            if (given == 1) {
                firstRing = ring;
                continue;
            }
            RlPolygonalLoop *loop = RlPolygonalLoopTake(p, ring);
            if (!loop) {
                LiGenericReferenceDestroy(ring, nullptr);
                RlPolygonalLoopsDrop(p, faceLoops, true);
                LiPolygonDestroy(p, polygon);
                return fail();
            }
            if (RlPolygonalLoopPlane(p, loop, normal) & 2) {
                // No usable normal: the face goes, its other loops unread.
                RlPolygonalLoopRelease(loop);
                LiGenericReferenceDestroy(ring, nullptr);
                RlPolygonalLoopsDrop(p, faceLoops, true);
                faceLoops = nullptr;
                // cornerAt is already past loop l, so passing over starts with the one after it.
                passOver(l + 1);
                dropped = true;
                break;
            }
            if (!faceLoops) {
                faceLoops = loop;
            } else {
                // Later loops go in right behind the entry, which stays the first loop kept: an
                // outer loop O with holes A and then B gives the ring O, B, A.
                loop->next = faceLoops->next;
                faceLoops->next = loop;
            }
        }
        if (!dropped && faceLoops) {
            // A loop whose next is itself is the only one left, and there is nothing to merge.
            if (faceLoops->next != faceLoops) {
                const LtStatus status = RlPolygonalMergeLoops(p, &faceLoops);
                // Only this status means lack of memory and ends the build; any other failure to
                // merge costs just this face.
                if (status == 0x40000006) {
                    RlPolygonalLoopsDrop(p, faceLoops, true);
                    LiPolygonDestroy(p, polygon);
                    return fail();
                }
                if (status) {
                    RlPolygonalLoopsDrop(p, faceLoops, true);
                    faceLoops = nullptr;
                    dropped = true;
                }
            }
            if (faceLoops) {
                // The ring is taken out before its record is released, because from here on it
                // belongs to the polygon.
                firstRing = faceLoops->head;
                RlPolygonalLoopRelease(faceLoops);
            }
        }
        if (dropped || ringsKept == 0 || !firstRing) {
            LiPolygonDestroy(p, polygon);
            continue;
        }
        if (!RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, firstRing)) {
            LiGenericReferenceDestroy(firstRing, nullptr);
            LiPolygonDestroy(p, polygon);
            return fail();
        }
        LiPolygonResetProperty(p, polygon, LI_PROP_POLY_NVERTS);
        const LtStatus plane = type == kRlTypeMesh ? RlPolygonalPlaneReset(p, polygon) : 0;
        // The ring was handed over by the link above, so unlike the failed link this exit doesn't
        // destroy it separately. The polygon isn't in the chain yet and can be removed alone.
        if (plane & 2) {
            LiPolygonDestroy(p, polygon);
            continue;
        }
        if (!lastPolygon) {
            firstPolygon = polygon;
            RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, polygon);
        } else {
            RlModelSetLink(p, lastPolygon, LI_PROP_POLY_NEXT, polygon);
        }
        lastPolygon = polygon;
    }
    // No face survived. This isn't lack of memory, so no diagnostic is raised.
    if (!firstPolygon) {
        LiPrimitiveDestroy(p);
        return nullptr;
    }
    // Closes the polygon chain into a ring; a single polygon is linked to itself.
    RlModelSetLink(p, lastPolygon, LI_PROP_POLY_NEXT, firstPolygon);
    if (holes)
        LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES);
    CountsReset(p);
    if (type == kRlTypeMesh && !holes && cornerTotal == 3 * uint64_t(faceCount))
        RlPrimitiveFlagsApply(p, 0x80, 1);
    if (type == kRlTypePolyLineSet)
        RlPrimitiveFlagsApply(p, kRlPrimOpenLine, 1);
    return p;
}

} // namespace

// Each data block must hold vertexCount values of its property, since the vertices are read from
// it in order.
LtPrimitive LiPrimitiveCreatePolygon(LtNat32 vertexCount, LtNat32 count, const LtNat32 *ids,
                                     const double *const *data)
{
    return CreateOne(kRlTypePolygon, vertexCount, count, ids, data);
}

LtPrimitive LiPrimitiveCreatePolyLine(LtNat32 vertexCount, LtNat32 count, const LtNat32 *ids,
                                      const double *const *data)
{
    return CreateOne(kRlTypePolyLine, vertexCount, count, ids, data);
}

// Each line is a single run of corners, so no loops array is passed and counts holds one entry a
// line.
LtPrimitive LiPrimitiveCreatePolyLineSet(LtNat32 lineCount, const LtNat32 *counts, const LtNat32 *indices,
                                         LtNat32 count, const LtNat32 *ids, const double *const *data)
{
    return CreateIndexed(kRlTypePolyLineSet, lineCount, nullptr, counts, indices, count, ids, data);
}

// counts holds one entry a loop, so its length is the sum of loops, or faceCount when loops is
// null; indices holds the sum of counts. Neither length is passed in, so the caller must make sure
// of them.
LtPrimitive LiPrimitiveCreateMesh(LtNat32 faceCount, const LtNat32 *loops, const LtNat32 *counts,
                                  const LtNat32 *indices, LtNat32 count, const LtNat32 *ids,
                                  const double *const *data)
{
    return CreateIndexed(kRlTypeMesh, faceCount, loops, counts, indices, count, ids, data);
}

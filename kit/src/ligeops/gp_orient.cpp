// Consistent orientation, parts and reversal of polygon meshes. Two
// polygons that share an edge are consistent when they run along it in
// opposite directions. The orientation walks the polygons depth first from
// the primitive's first polygon, which keeps its facing, across every edge
// that exactly two polygons share, and turns each neighbour that runs the
// edge the same way as the polygon it was reached from. An edge used by
// more than two polygons is not walked across: which side is which is not
// defined there. Polygons the walk does not reach make further parts, each
// moved into a primitive of its own with its own vertices and oriented the
// same way from its first polygon.
#include "ge_model.h"
#include "gp_walk.h"
#include "gp_mesh.h"
#include "gp_state.h"
#include "lipoly.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{

constexpr LtNat32 kModule = kLiGeometryOperatorsModule;
constexpr LtStatus kRefused = 0x40000012, kNotDone = 0x40000002, kNotReversible = 0x40000102;
constexpr LtNat32 kConsistent = 0x1000000;
constexpr LtNat32 kSurfaceFlags = 279, kSurfaceReversed = 0x400;
using gpwalk::Chain;
using gpwalk::Corners;
using gpwalk::kRingLimit;

void Post(LtStatus code, LtNat32 message, std::initializer_list<LtData> arguments = {})
{
    LiDiagnosticBegin(code, message, kModule);
    for (const LtData &a : arguments)
        if (a.type == LtTypeNat32)
            LiDiagnosticNat32(a.value.n32);
        else
            LiDiagnosticGenericPtr(a.value.ptr);
    LiDiagnosticEnd();
}

LtData Ptr(void *p)
{
    LtData d{};
    d.type = LtTypeGenericPtr;
    d.value.ptr = p;
    return d;
}

LtData Nat(LtNat32 n)
{
    LtData d{};
    d.type = LtTypeNat32;
    d.value.n32 = n;
    return d;
}

// Lets go of the primitive's triangle mesh: its strips name vertices that
// are about to go, and whoever draws the primitive builds a new one.
void DropTriMesh(LtPrimitive p)
{
    _LtTriMesh *mesh = RlPrimitiveTriMesh(p);
    if (!mesh)
        return;
    LtData none{};
    none.type = LtTypeGenericPtr;
    none.value.ptr = nullptr;
    LiPrimitiveSetProperty(p, RL_PROP_PRIM_TRI_MESH, &none);
    RlTriMeshRelease(p, mesh);
}

LtNat32 Kind(LtPrimitive p)
{
    return LiPrimitiveGetFlags(p) & 0xF;
}

void *KeyVertex(LtPrimitive p, void *vertex)
{
    void *covert = vertex ? RlModelLink(p, vertex, LI_PROP_VERT_COVERT) : nullptr;
    return covert ? covert : vertex;
}

// Re-links every node of the ring to its former predecessor; the handle
// stays on the same node.
void ReverseRing(RlGenericReference *handle)
{
    if (!handle || !handle->next)
        return;
    RlGenericReference *first = handle->next, *previous = handle, *at = first;
    size_t n = 0;
    do {
        RlGenericReference *next = at->next;
        at->next = previous;
        previous = at;
        at = next;
    } while (at && at != first && ++n < kRingLimit);
}

// Turns one polygon round: its plane negated, its rings reversed.
LtStatus Flip(LtPrimitive p, void *polygon)
{
    if (!RlModelStores(p, LI_PROP_POLY_VREFS))
        return kRefused;
    if (double *plane = RlModelDoubles(p, polygon, LI_PROP_POLY_PLANE))
        for (int i = 0; i < 4; ++i)
            plane[i] = -plane[i];
    RlGenericReference *ring = RlPolygonRing(p, polygon);
    ReverseRing(ring);
    auto *clip = static_cast<RlGenericReference *>(RlModelLink(p, polygon, LI_PROP_POLY_VREFSCLIP));
    if (clip && clip != ring)
        ReverseRing(clip);
    return 0;
}

// Removes from a polygon's ring each corner that repeats its predecessor's
// position (within 1e-15 on every axis), so that no side has zero length.
void DropRepeats(LtPrimitive p, void *polygon)
{
    RlGenericReference *ring = RlPolygonRing(p, polygon);
    if (!ring)
        return;
    auto same = [&](void *a, void *b) {
        const double *u = RlModelDoubles(p, a, LI_PROP_VERT_WORLD),
                     *v = RlModelDoubles(p, b, LI_PROP_VERT_WORLD);
        if (!u || !v)
            return a == b;
        return std::fabs(u[0] - v[0]) <= 1e-15 && std::fabs(u[1] - v[1]) <= 1e-15 &&
               std::fabs(u[2] - v[2]) <= 1e-15;
    };
    size_t count = RlRingCount(ring);
    for (size_t guard = 0; count > 1 && guard < kRingLimit; ++guard) {
        // The node after `at` repeats `at`: take it out.
        RlGenericReference *at = ring;
        bool removed = false;
        for (size_t k = 0; k < count; ++k, at = at->next) {
            RlGenericReference *next = at->next;
            if (next != at && same(at->data, next->data)) {
                // Removing the node after `at`; the handle moves back to
                // `at` when it was the one removed.
                LtReference *node = nullptr;
                LiVertexReferenceRemove(reinterpret_cast<LtReference *>(at), &node);
                if (next == ring) {
                    RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, at);
                    ring = at;
                }
                if (node)
                    LiVertexReferenceDestroy(p, node, 0);
                removed = true;
                break;
            }
        }
        if (!removed || !ring)
            break;
        count = RlRingCount(ring);
    }
}

struct Orientation
{
    std::vector<void *> polygons;
    std::vector<int> part;  // part number of each polygon, in order of first polygon
    std::vector<char> flip; // turned relative to the part's first polygon
    int parts = 0;
};

// Labels the polygons with their parts and the flips that make each part
// consistent.
void Orient(LtPrimitive p, Orientation &o)
{
    o.polygons = Chain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    const size_t n = o.polygons.size();
    o.part.assign(n, -1);
    o.flip.assign(n, 0);
    struct Use
    {
        int polygon;
        bool forward; // runs from the smaller key to the larger
    };
    using gpwalk::PairHash;
    std::unordered_map<std::pair<void *, void *>, std::vector<Use>, PairHash> uses;
    std::vector<std::vector<std::pair<void *, void *>>> sides(n);
    for (size_t k = 0; k < n; ++k) {
        const std::vector<void *> c = Corners(p, o.polygons[k]);
        for (size_t i = 0; c.size() >= 2 && i < c.size(); ++i) {
            void *a = KeyVertex(p, c[i]), *b = KeyVertex(p, c[(i + 1) % c.size()]);
            if (a == b)
                continue;
            const std::pair<void *, void *> key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
            uses[key].push_back({int(k), a < b});
            sides[k].push_back(key);
        }
    }
    std::vector<int> stack;
    for (size_t start = 0; start < n; ++start) {
        if (o.part[start] >= 0)
            continue;
        const int part = o.parts++;
        o.part[start] = part;
        stack.push_back(int(start));
        while (!stack.empty()) {
            const int k = stack.back();
            stack.pop_back();
            for (const auto &key : sides[size_t(k)]) {
                const std::vector<Use> &u = uses[key];
                if (u.size() != 2)
                    continue;
                const Use &mine = u[0].polygon == k ? u[0] : u[1], &other = u[0].polygon == k ? u[1] : u[0];
                if (other.polygon == k || o.part[size_t(other.polygon)] >= 0)
                    continue;
                o.part[size_t(other.polygon)] = part;
                // Same direction in the stored rings: the neighbour's facing
                // is the opposite of this polygon's.
                o.flip[size_t(other.polygon)] =
                    char(o.flip[size_t(k)] ^ (mine.forward == other.forward ? 1 : 0));
                stack.push_back(other.polygon);
            }
        }
    }
}

void Relink(LtPrimitive p, LtNat32 first, LtNat32 next, const std::vector<void *> &ring)
{
    RlModelSetLink(p, p->record, first, ring.empty() ? nullptr : ring.front());
    if (RlModelStores(p, next))
        for (size_t i = 0; i < ring.size(); ++i)
            RlModelSetLink(p, ring[i], next, ring[(i + 1) % ring.size()]);
}

// A new primitive holding the polygons given, over copies of their
// vertices, built by the polygon module; none when it cannot be built.
LtPrimitive Build(LtPrimitive p, const std::vector<void *> &polygons)
{
    // Every check of the construction, on this thread only.
    RlPolygonalCheckFlagsOverride(true, 15);
    std::vector<void *> vertices;
    std::unordered_set<void *> seen;
    for (void *polygon : polygons)
        for (void *v : Corners(p, polygon))
            if (seen.insert(v).second)
                vertices.push_back(v);
    std::vector<LtNat32> carried;
    for (LtNat32 id = 1025; id < 1280; ++id)
        if (id != LI_PROP_VERT_WORLD && id != LI_PROP_VERT_NEXT && id != LI_PROP_VERT_COVERT &&
            id != LI_PROP_VERT_NORMAL && id != LI_PROP_VERT_SCREEN && RlModelStores(p, id))
            carried.push_back(id);
    const bool normals = RlModelStores(p, LI_PROP_VERT_NORMAL);
    LtStatus status = LiPrimitiveBeginPolygonal(0);
    if (!carried.empty())
        status |= LiPolygonalSetProperties(LtNat32(carried.size()), carried.data());
    status |= LiPolygonalBeginAddVertices();
    for (void *v : vertices) {
        LtPoint position = {0, 0, 0};
        LtVector normal = {0, 0, 0};
        if (const double *w = RlModelDoubles(p, v, LI_PROP_VERT_WORLD))
            position[0] = w[0], position[1] = w[1], position[2] = w[2];
        if (const double *m = normals ? RlModelDoubles(p, v, LI_PROP_VERT_NORMAL) : nullptr)
            normal[0] = m[0], normal[1] = m[1], normal[2] = m[2];
        status |= LiPolygonalAddNewVertex(v, &position, normals ? &normal : nullptr);
    }
    status |= LiPolygonalEndAddVertices();
    for (void *v : vertices)
        for (LtNat32 id : carried) {
            LtData value{};
            if (LiVertexGetProperty(p, v, id, &value) == 0)
                status |= LiPolygonalAddVertexData(v, id, &value);
        }
    for (void *polygon : polygons) {
        status |= LiPolygonalBeginPolygon();
        for (void *v : Corners(p, polygon))
            status |= LiPolygonalAddVertexRef(v);
        status |= LiPolygonalEndPolygon();
    }
    LtPrimitive made = LiPrimitiveEndPolygonal();
    RlPolygonalCheckFlagsOverride(false, 0);
    if (made && (status & 2)) {
        LiPrimitiveDestroy(made);
        return nullptr;
    }
    if (made) {
        // The part keeps the source's sidedness and what else its flags
        // say beyond the kind.
        LiPrimitiveSetFlags(made, (LiPrimitiveGetFlags(made) & 0xF) |
                                      (LiPrimitiveGetFlags(p) & ~0xFu & ~kConsistent));
        LtData material{};
        if (RlModelStores(p, LI_PROP_PRIM_MATERIAL) &&
            LiPrimitiveGetProperty(p, LI_PROP_PRIM_MATERIAL, &material) == 0)
            LiPrimitiveSetProperty(made, LI_PROP_PRIM_MATERIAL, &material);
    }
    return made;
}

// Moves the polygons of every part but the first into primitives of their
// own; the new primitives in part order, or false when one cannot be made
// (the primitive then keeps them).
bool Split(LtPrimitive p, const Orientation &o, std::vector<LtPrimitive> &made)
{
    std::vector<std::vector<void *>> byPart(size_t(o.parts));
    for (size_t k = 0; k < o.polygons.size(); ++k)
        byPart[size_t(o.part[k])].push_back(o.polygons[k]);
    for (int part = 1; part < o.parts; ++part) {
        LtPrimitive q = Build(p, byPart[size_t(part)]);
        if (!q) {
            for (LtPrimitive m : made)
                LiPrimitiveDestroy(m);
            made.clear();
            return false;
        }
        made.push_back(q);
    }
    // The moved polygons and the vertices only they used leave the primitive.
    DropTriMesh(p);
    Relink(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT, byPart[0]);
    std::unordered_set<void *> kept;
    for (void *polygon : byPart[0])
        for (void *v : Corners(p, polygon))
            kept.insert(v);
    std::unordered_set<void *> moved;
    for (int part = 1; part < o.parts; ++part)
        for (void *polygon : byPart[size_t(part)]) {
            for (void *v : Corners(p, polygon))
                if (!kept.count(v))
                    moved.insert(v);
            LiPolygonDestroy(p, polygon);
        }
    std::vector<void *> vertices;
    for (void *v : Chain(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT))
        if (!moved.count(v))
            vertices.push_back(v);
    Relink(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT, vertices);
    for (void *v : moved)
        LiVertexDestroy(p, v);
    return true;
}

// Whether the primitive asks, through its meshing refinement, to be
// oriented by its vertex normals; false with *failed set when the
// criterion cannot be read.
bool ByNormals(LtPrimitive p, bool *failed)
{
    *failed = false;
    _LtMeshingRefinement *r = LiPrimitiveGetMeshingRefinement(p);
    if (!r)
        return false;
    if (LiMeshingRefinementCriterionState(r, 7) != 1)
        return false;
    LtData value{};
    if (LiMeshingRefinementGetCriterion(r, 7, &value) != 0) {
        *failed = true;
        return false;
    }
    return value.value.n32 == 1;
}

// Makes the primitive ready: the properties the walk needs, its edges
// dropped (they are built again at the end), repeated corners removed.
bool Prepare(LtPrimitive p)
{
    const LtNat32 ids[] = {LI_PROP_POLY_NEXT, LI_PROP_POLY_PLANE};
    LtContents wider = LiContentsUnion(LiPrimitiveGetContents(p), 2, ids);
    if (!wider || (LiPrimitiveSetContents(p, wider) & 2) || !RlModelStores(p, LI_PROP_POLY_NEXT))
        return false;
    if (RlModelFirst(p, LI_PROP_PRIM_EDGES))
        LiEdgeDestroy(p, nullptr);
    for (void *polygon : Chain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT))
        DropRepeats(p, polygon);
    return true;
}

void RebuildEdges(LtPrimitive p)
{
    if (RlModelStores(p, LI_PROP_PRIM_EDGES))
        LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES);
}

// Orients by vertex normals: each polygon is turned when its plane normal
// points away from the sum of its corners' normals. False without normals
// or planes (diagnostic 1124).
bool OrientByNormals(LtPrimitive p)
{
    if (!RlModelStores(p, LI_PROP_VERT_NORMAL) || !RlModelStores(p, LI_PROP_POLY_PLANE)) {
        Post(0x20000000, 1124, {Ptr(p)});
        return false;
    }
    for (void *polygon : Chain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT)) {
        double sum[3] = {0, 0, 0};
        for (void *v : Corners(p, polygon))
            if (const double *n = RlModelDoubles(p, v, LI_PROP_VERT_NORMAL))
                sum[0] += n[0], sum[1] += n[1], sum[2] += n[2];
        const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
        if (!(length >= 1e-6))
            continue;
        double plane[4] = {};
        if (!RlPolygonPlaneRead(p, polygon, plane))
            continue;
        if (!((plane[0] * sum[0] + plane[1] * sum[1] + plane[2] * sum[2]) / length >= 0))
            Flip(p, polygon);
    }
    RebuildEdges(p);
    return true;
}

// Flips what the orientation says; the number that could not be flipped.
LtNat32 ApplyFlips(LtPrimitive p, const Orientation &o)
{
    LtNat32 failed = 0;
    for (size_t k = 0; k < o.polygons.size(); ++k)
        if (o.flip[k] && Flip(p, o.polygons[k]) != 0)
            ++failed;
    if (failed)
        Post(0x20000000, 1123, {Nat(failed), Ptr(p)});
    return failed;
}

LtReference *Append(LtReference *ring, LtPrimitive p)
{
    LtReference *node = LiPrimitiveReferenceCreate(p);
    return node ? LiPrimitiveReferenceAppend(ring, node) : ring;
}

// The parts routine: the primitive and its split-off parts, each
// consistent, in a new reference ring; none on failure.
LtReference *Parts(LtPrimitive p)
{
    bool failed = false;
    const bool normals = ByNormals(p, &failed);
    if (failed || !Prepare(p))
        return nullptr;
    if (normals)
        return OrientByNormals(p) ? Append(nullptr, p) : nullptr;
    // Each new part is oriented in its own pass from its first polygon.
    std::vector<LtPrimitive> work{p};
    LtReference *result = nullptr;
    for (size_t w = 0; w < work.size(); ++w) {
        LtPrimitive q = work[w];
        if (w > 0 && !Prepare(q))
            continue;
        Orientation o;
        Orient(q, o);
        ApplyFlips(q, o);
        std::vector<LtPrimitive> made;
        if (o.parts > 1 && Split(q, o, made))
            work.insert(work.end(), made.begin(), made.end());
        RebuildEdges(q);
        result = Append(result, q);
    }
    return result;
}

void Mark(LtReference *ring)
{
    auto *r = reinterpret_cast<RlGenericReference *>(ring);
    if (!r)
        return;
    RlGenericReference *n = r->next;
    size_t guard = 0;
    do {
        if (auto *q = static_cast<LtPrimitive>(n->data))
            LiPrimitiveSetFlags(q, LiPrimitiveGetFlags(q) | kConsistent);
        n = n->next;
    } while (n && n != r->next && ++guard < kRingLimit);
}

bool Meshy(LtPrimitive p)
{
    const LtNat32 kind = Kind(p);
    return kind == 3 || kind == 4;
}

LtStatus Reverse(LtPrimitive p)
{
    const LtNat32 kind = Kind(p);
    if (kind == LI_PRIM_TYPE_SURFACE) {
        auto *word = reinterpret_cast<LtNat32 *>(RlModelPlace(p, p->record, kSurfaceFlags));
        if (!word)
            return 2;
        *word ^= kSurfaceReversed;
        return 0;
    }
    if (kind < 1 || kind > 4)
        return kNotReversible;
    void *first = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    if (RlModelStores(p, LI_PROP_PRIM_EDGES)) {
        const LtStatus status = LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES);
        if (status & 2)
            return status;
        if (!RlModelStores(p, LI_PROP_EDGE_NEXT))
            return kRefused;
        for (void *e : Chain(p, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT)) {
            void *a = RlModelLink(p, e, LI_PROP_EDGE_POLYS, 0), *b = RlModelLink(p, e, LI_PROP_EDGE_POLYS, 1);
            RlModelSetLink(p, e, LI_PROP_EDGE_POLYS, b, 0);
            RlModelSetLink(p, e, LI_PROP_EDGE_POLYS, a, 1);
            void *c = RlModelLink(p, e, LI_PROP_EDGE_EDGES, 0), *d = RlModelLink(p, e, LI_PROP_EDGE_EDGES, 1);
            RlModelSetLink(p, e, LI_PROP_EDGE_EDGES, d, 0);
            RlModelSetLink(p, e, LI_PROP_EDGE_EDGES, c, 1);
            for (LtNat32 id : {LtNat32(LI_PROP_EDGE_VREFS), LtNat32(LI_PROP_EDGE_VREFSCLIP)})
                if (auto *node = static_cast<RlGenericReference *>(RlModelLink(p, e, id)); node && node->next)
                    RlModelSetLink(p, e, id, node->next);
        }
    }
    if (kind == 1) {
        if (first && Flip(p, first) != 0)
            return kRefused;
    } else if (first) {
        if (!RlModelStores(p, LI_PROP_POLY_NEXT))
            return kNotDone;
        size_t guard = 0;
        for (void *polygon = first;;) {
            if (Flip(p, polygon) != 0)
                return kRefused;
            polygon = RlModelNext(p, polygon, LI_PROP_POLY_NEXT);
            if (!polygon || ++guard >= kRingLimit)
                return kNotDone;
            if (polygon == first)
                break;
        }
    }
    if (RlModelStores(p, LI_PROP_VERT_NORMAL))
        for (void *v : Chain(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT))
            if (double *n = RlModelDoubles(p, v, LI_PROP_VERT_NORMAL))
                n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
    return 0;
}

} // namespace

LtReference *LiPrimitiveConsistentParts(LtPrimitive primitive)
{
    RlPrimitiveChanged(primitive);
    if (!primitive)
        return nullptr;
    if (LiPrimitiveGetFlags(primitive) & kConsistent)
        return LiPrimitiveReferenceCreate(primitive);
    if (!Meshy(primitive))
        return nullptr;
    try {
        LtReference *ring = Parts(primitive);
        Mark(ring);
        return ring;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

LtReference *LiPrimitiveReferenceConsistentParts(LtReference *reference)
{
    RlPrimitiveRingChanged(reference);
    if (!reference)
        return nullptr;
    std::vector<LtPrimitive> members;
    auto *ring = reinterpret_cast<RlGenericReference *>(reference);
    for (RlGenericReference *n = ring->next; n && members.size() < kRingLimit;) {
        members.push_back(static_cast<LtPrimitive>(n->data));
        n = n->next;
        if (n == ring->next)
            break;
    }
    LtReference *out = nullptr;
    LtNat32 failures = 0;
    for (LtPrimitive member : members) {
        LtReference *parts = nullptr;
        if (member && (LiPrimitiveGetFlags(member) & kConsistent))
            parts = LiPrimitiveReferenceCreate(member);
        else if (member && Meshy(member))
            parts = LiPrimitiveConsistentParts(member);
        if (!parts) {
            ++failures;
            continue;
        }
        out = LiPrimitiveReferenceAppend(out, parts);
    }
    if (failures)
        Post(0x20000000, 1117, {Nat(failures)});
    return out;
}

LtStatus LiPrimitiveConsistentPolygon(LtPrimitive primitive, void *polygon, LtNat32 keep)
{
    RlPrimitiveChanged(primitive);
    if (!primitive || !polygon) {
        Post(0x40000000, 1128);
        return kRefused;
    }
    if (!Meshy(primitive)) {
        Post(0x40000000, 1130);
        return kRefused;
    }
    if (LiPrimitiveGetFlags(primitive) & kConsistent)
        return keep ? 0 : Reverse(primitive);
    bool found = false;
    for (void *each : Chain(primitive, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT))
        found = found || each == polygon;
    if (!found || !RlModelStores(primitive, LI_PROP_POLY_NEXT)) {
        Post(0x40000000, 1129, {Ptr(polygon), Ptr(primitive)});
        return kRefused;
    }
    try {
        // The polygon is known by its place in the ring: preparing may
        // move the records.
        size_t index = 0;
        for (void *each : Chain(primitive, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT)) {
            if (each == polygon)
                break;
            ++index;
        }
        double before[4] = {};
        RlPolygonPlaneRead(primitive, polygon, before);
        bool failed = false;
        const bool normals = ByNormals(primitive, &failed);
        if (failed || !Prepare(primitive))
            return kNotDone;
        if (normals) {
            if (!OrientByNormals(primitive))
                return kNotDone;
        } else {
            Orientation o;
            Orient(primitive, o);
            ApplyFlips(primitive, o);
            RebuildEdges(primitive);
            if (o.parts > 1)
                return kNotDone;
        }
        const std::vector<void *> polygons = Chain(primitive, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
        if (index >= polygons.size())
            return kNotDone;
        double after[4] = {};
        RlPolygonPlaneRead(primitive, polygons[index], after);
        const double dot = before[0] * after[0] + before[1] * after[1] + before[2] * after[2];
        if ((dot >= 0 && !keep) || (dot < 0 && keep))
            return Reverse(primitive);
        return 0;
    } catch (const std::bad_alloc &) {
        return kNotDone;
    }
}

LtStatus LiPrimitiveReverse(LtPrimitive primitive)
{
    RlPrimitiveChanged(primitive);
    return primitive ? Reverse(primitive) : kRefused;
}

LtStatus LiPrimitiveReferenceReverse(LtReference *reference)
{
    RlPrimitiveRingChanged(reference);
    if (!reference)
        return kRefused;
    auto *ring = reinterpret_cast<RlGenericReference *>(reference);
    LtNat32 failures = 0;
    LtStatus status = 0;
    size_t guard = 0;
    for (RlGenericReference *n = ring->next;; n = n->next) {
        if (!n) {
            status = 0x40000000;
            break;
        }
        auto *p = static_cast<LtPrimitive>(n->data);
        if (!p || Reverse(p) != 0)
            ++failures;
        if (n == ring || ++guard >= kRingLimit)
            break;
    }
    if (failures)
        Post(0x20000000, 1115, {Nat(failures)});
    return status;
}

// Element sampling.
#include "rp_elrcv.h"

#include "ge_model.h"
#include "limemman.h"
#include "rp_shoot.h"
#include "rp_state.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// kInterrupted is the one non-zero status that does not stop an entity: it is remembered while the
// remaining elements are received.
constexpr LtStatus kInterrupted = 64, kNoMemory = 0x40000006, kRefused = 0x40000012;

// One array serves one entity at a time, and elements and vertices draw their indexes from the
// same sequence. The first element takes 0 before any vertex takes one, so 0 can mean "no entry"
// for a vertex while being a real entry for an element.
RlRadiosityDeltaArray g_deltas;
// The entity the array's entries belong to.
const RlRadiosityEntity *g_owner = nullptr;

// A record without the property reads as 0, which for a vertex means no entry.
LtNat32 Index(LtPrimitive mesh, void *record, LtNat32 id)
{
    LtNat32 value = 0;
    if (const unsigned char *place = RlModelPlace(mesh, record, id))
        std::memcpy(&value, place, sizeof value);
    return value;
}

void SetIndex(LtPrimitive mesh, void *record, LtNat32 id, LtNat32 value)
{
    if (unsigned char *place = RlModelPlace(mesh, record, id))
        std::memcpy(place, &value, sizeof value);
}

// Whether the index names an entry of the entity now receiving.
bool Taken(LtNat32 index)
{
    // While last is -1 nothing is taken, so even index 0 is rejected.
    return index < g_deltas.capacity && static_cast<long long>(index) <= g_deltas.last;
}

// Handles both rings and null-terminated chains. The next record is read after f returns, so f
// must leave the current record linked.
template <class F>
void EachRecord(LtPrimitive mesh, LtNat32 firstId, LtNat32 nextId, F &&f)
{
    void *first = RlModelFirst(mesh, firstId);
    for (void *r = first; r;) {
        f(r);
        r = RlModelNext(mesh, r, nextId);
        if (r == first)
            break;
    }
}

// Room for every index the entity will take, made at once, so that its
// elements never make the array grow one step at a time.
LtStatus Reserve(size_t count)
{
    // Contents are not carried over when the array is replaced, so the caller must restart the
    // numbering afterwards. The new block is obtained before the old one is freed, so a failure
    // leaves the old array intact.
    if (count <= g_deltas.capacity)
        return 0;
    if (count > SIZE_MAX / sizeof(double[3]))
        return kNoMemory;
    auto *entries = static_cast<double(*)[3]>(LiAllocate(count * sizeof(double[3])));
    if (!entries)
        return kNoMemory;
    std::memset(entries, 0, count * sizeof(double[3]));
    LiDeallocate(g_deltas.entries);
    g_deltas.entries = entries;
    g_deltas.capacity = count;
    return 0;
}

} // namespace

bool RlRadiosityElementReceiver(const RlRadiosityEntity *e, void *element, bool shadows,
                                RlRadiosityReceiver *r)
{
    const std::vector<void *> corners = RlRadiosityElementCorners(e->mesh, element);
    if (corners.size() != 3)
        return false;
    double centre[3] = {0, 0, 0}, n[3] = {0, 0, 0};
    // One corner without a normal turns smoothing off for the whole element; the partial sum is
    // then overwritten by the plane's normal.
    bool smooth = (e->flags & kRlEntitySmooth) != 0;
    for (void *v : corners) {
        const double *p = RlModelDoubles(e->mesh, v, LI_PROP_VERT_WORLD);
        if (!p)
            return false;
        for (int i = 0; i < 3; ++i)
            centre[i] += p[i] * 0.3333333333;
        const double *vn = smooth ? RlModelDoubles(e->mesh, v, LI_PROP_VERT_NORMAL) : nullptr;
        if (!vn)
            smooth = false;
        else
            for (int i = 0; i < 3; ++i)
                n[i] += vn[i];
    }
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Corner normals that cancel out have length 0 and cannot be normalised, so they fall back to
    // the plane too.
    if (smooth && length > 0) {
        for (double &c : n)
            c /= length;
    } else {
        const double *plane = RlModelDoubles(e->mesh, element, LI_PROP_POLY_PLANE);
        if (!plane)
            return false;
        std::memcpy(n, plane, sizeof n);
    }
    std::memcpy(r->p, centre, sizeof centre);
    std::memcpy(r->plane.n, n, sizeof n);
    // Only the normal comes from the corners or the polygon; d is recomputed so that the plane
    // passes through the centre. With n = (0, 0, 1) and centre (1, 1, 2), d is -2 and the centre's
    // height is 0.
    r->plane.d = -(n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2]);
    r->shadows = shadows;
    return true;
}

LtStatus RlRadiosityEntityReceiveAtElements(RlRadiosityEntity *e, const RlRadiositySource *batch, double k,
                                            bool shadows, uint64_t *received, uint64_t interval)
{
    if (!e || !e->mesh)
        return 0x40000012;
    LtPrimitive mesh = e->mesh;
    size_t elements = 0, vertices = 0;
    EachRecord(mesh, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT, [&](void *) { ++elements; });
    EachRecord(mesh, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT, [&](void *v) {
        ++vertices;
        // An index left by an earlier pass could fall within the new numbering and name another
        // record's entry, so each one is reset before any is handed out.
        SetIndex(mesh, v, kRlPropDeltaVradIndex, 0);
    });
    // Two triangles sharing an edge need 2 + 4 + 1 = 7: the first takes 0 and its corners 1 to 3,
    // the second takes 4 and its new corner 5.
    const size_t needed = elements + vertices + 1;
    if (const LtStatus status = Reserve(needed))
        return status;
    // Only the entries this entity can take are cleared: a large entity
    // before many small ones does not make each of them clear its room.
    if (g_deltas.entries)
        std::memset(g_deltas.entries, 0, needed * sizeof(double[3]));
    g_deltas.last = -1;
    // Must be set before the loop, because storing is refused for an entity that is not the owner.
    g_owner = e;
    LtStatus interrupt = 0, failed = 0;
    EachRecord(mesh, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT, [&](void *element) {
        // The walk cannot be broken off from here, so after a failure the remaining elements are
        // passed over.
        if (failed)
            return;
        size_t index = 0;
        if ((failed = RlRadiosityDeltaArrayTake(&g_deltas, &index)))
            return;
        SetIndex(mesh, element, kRlPropDeltaPradIndex, static_cast<LtNat32>(index));
        RlRadiosityReceiver receiver{};
        if (!RlRadiosityElementReceiver(e, element, shadows, &receiver)) {
            const double black[3] = {0, 0, 0};
            // The element still gets a black entry and its corners still get indexes, but it does
            // not count as a receiver.
            failed = RlRadiosityElementDeltaStore(e, element, black, false);
            return;
        }
        const LtStatus status = RlRadiosityReceiveAtElement(batch, receiver, k, e, element);
        if (status == kInterrupted)
            interrupt = kInterrupted;
        else if ((failed = status))
            return;
        // The count belongs to the caller and runs on across entities: with an interval of 100 and
        // a start at 95, the check comes after the fifth receiver. The interval is a divisor and
        // must not be 0.
        if (++*received % interval == 0)
            interrupt |= RlRadiosityCheckInterrupt();
    });
    return failed ? failed : interrupt;
}

// The entries are not cleared here, so a second call for the same pass would add them to the
// colours again.
void RlRadiosityElementDeltasApply(RlRadiosityEntity *e)
{
    if (!e || e != g_owner || !g_deltas.entries)
        return;
    EachRecord(e->mesh, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT, [&](void *v) {
        double *colour = RlModelDoubles(e->mesh, v, LI_PROP_VERT_COLOUR);
        if (const double *entry = RlRadiosityVertexDeltaEntry(e, v); entry && colour)
            for (int i = 0; i < 3; ++i)
                colour[i] += entry[i];
    });
}

bool RlRadiosityElementDeltasOf(const RlRadiosityEntity *e)
{
    return e && e == g_owner && g_deltas.entries;
}

LtStatus RlRadiosityElementDeltaIndexNew(RlRadiosityEntity *e, void *record, LtNat32 id)
{
    if (!e || !record)
        return kRefused;
    if (!RlRadiosityElementDeltasOf(e)) {
        SetIndex(e->mesh, record, id, 0);
        return 0;
    }
    size_t index = 0;
    // Taking may move the array: at capacity 7 with all entries used, it is reallocated to 32.
    // Entry pointers obtained earlier are then invalid.
    if (const LtStatus status = RlRadiosityDeltaArrayTake(&g_deltas, &index))
        return status;
    // The entry may hold what an earlier, larger entity left there.
    g_deltas.entries[index][0] = g_deltas.entries[index][1] = g_deltas.entries[index][2] = 0;
    SetIndex(e->mesh, record, id, static_cast<LtNat32>(index));
    return 0;
}

double *RlRadiosityVertexDeltaEntry(RlRadiosityEntity *e, void *vertex)
{
    if (!RlRadiosityElementDeltasOf(e) || !vertex)
        return nullptr;
    const LtNat32 vi = Index(e->mesh, vertex, kRlPropDeltaVradIndex);
    return vi && Taken(vi) ? g_deltas.entries[vi] : nullptr;
}

// The element's entry is replaced but the vertex entries are added to, so an accumulated arrival
// must be retracted before another is stored. c must not point into the array, which may move
// while corners take indexes.
LtStatus RlRadiosityElementDeltaStore(RlRadiosityEntity *e, void *element, const double c[3], bool accumulate)
{
    if (!RlRadiosityElementDeltasOf(e) || !element)
        return kRefused;
    LtPrimitive mesh = e->mesh;
    const LtNat32 index = Index(mesh, element, kRlPropDeltaPradIndex);
    if (!Taken(index))
        return kRefused;
    std::memcpy(g_deltas.entries[index], c, 3 * sizeof(double));
    for (void *w : RlRadiosityElementCorners(mesh, element)) {
        LtNat32 vi = Index(mesh, w, kRlPropDeltaVradIndex);
        if (vi == 0) {
            size_t taken = 0;
            if (const LtStatus status = RlRadiosityDeltaArrayTake(&g_deltas, &taken))
                return status;
            vi = static_cast<LtNat32>(taken);
            SetIndex(mesh, w, kRlPropDeltaVradIndex, vi);
        }
        if (!accumulate || !Taken(vi))
            continue;
        const double *share = RlModelDoubles(mesh, w, kRlPropInverseFaceCount);
        // Weighting by the inverse face count makes a vertex entry the mean of its elements'
        // arrivals: 4 and 8 at a share of 0.5 give 2 + 4 = 6.
        const double f = share ? *share : 0.0;
        for (int i = 0; i < 3; ++i)
            g_deltas.entries[vi][i] += f * c[i];
    }
    return 0;
}

// Works from the stored entry and the current inverse face counts, so it must run before either
// changes. The element's entry itself stays, and a second call would subtract it again. A vertex
// at 6 that gave 0.5 to an arrival of 8 returns to 2.
void RlRadiosityElementDeltaRetract(RlRadiosityEntity *e, void *element)
{
    if (!RlRadiosityElementDeltasOf(e) || !element)
        return;
    LtPrimitive mesh = e->mesh;
    const LtNat32 index = Index(mesh, element, kRlPropDeltaPradIndex);
    if (!Taken(index))
        return;
    double d[3];
    std::memcpy(d, g_deltas.entries[index], sizeof d);
    for (void *w : RlRadiosityElementCorners(mesh, element)) {
        const LtNat32 vi = Index(mesh, w, kRlPropDeltaVradIndex);
        if (!vi || !Taken(vi))
            continue;
        const double *share = RlModelDoubles(mesh, w, kRlPropInverseFaceCount);
        const double f = share ? *share : 0.0;
        for (int i = 0; i < 3; ++i) {
            double &entry = g_deltas.entries[vi][i];
            entry -= f * d[i];
            // Rounding never leaves a negative arrival where only light
            // arrived; a twin's negated arrival is taken back exactly.
            if (d[i] >= 0 && entry < 0)
                entry = 0;
        }
    }
}

LtStatus RlRadiosityReceiveAtElement(const RlRadiositySource *batch, const RlRadiosityReceiver &receiver,
                                     double k, RlRadiosityEntity *e, void *element)
{
    double arrived[3] = {0, 0, 0};
    int lit = 0;
    const LtStatus status = RlRadiosityIlluminatePoint(batch, receiver, arrived, &lit);
    // An interrupt still comes with an arrival worth storing, so only other statuses leave before
    // the store.
    if (status && status != kInterrupted)
        return status;
    double c[3] = {0, 0, 0};
    if (lit)
        for (int i = 0; i < 3; ++i)
            c[i] = k * arrived[i];
    if (const LtStatus stored = RlRadiosityElementDeltaStore(e, element, c, lit != 0))
        return stored;
    return status;
}

void RlRadiosityElementDelta(RlRadiosityEntity *e, void *element, double delta[3])
{
    delta[0] = delta[1] = delta[2] = 0;
    if (!e || e != g_owner || !g_deltas.entries)
        return;
    // Index 0 is accepted here, unlike for a vertex, because it is the first element's entry.
    const LtNat32 index = Index(e->mesh, element, kRlPropDeltaPradIndex);
    if (index < g_deltas.capacity && static_cast<long long>(index) <= g_deltas.last)
        std::memcpy(delta, g_deltas.entries[index], 3 * sizeof(double));
}

void RlRadiosityElementDeltasFree()
{
    RlRadiosityDeltaArrayFree(&g_deltas);
    // With no owner, the indexes still held by the model's records are ignored until an entity
    // receives again.
    g_owner = nullptr;
}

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

constexpr LtStatus kInterrupted = 64, kNoMemory = 0x40000006;

RlRadiosityDeltaArray g_deltas;
// The entity the array's entries belong to.
const RlRadiosityEntity *g_owner = nullptr;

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
        SetIndex(mesh, v, kRlPropDeltaVradIndex, 0);
    });
    const size_t needed = elements + vertices + 1;
    if (const LtStatus status = Reserve(needed))
        return status;
    // Only the entries this entity can take are cleared: a large entity
    // before many small ones does not make each of them clear its room.
    if (g_deltas.entries)
        std::memset(g_deltas.entries, 0, needed * sizeof(double[3]));
    g_deltas.last = -1;
    g_owner = e;
    LtStatus interrupt = 0, failed = 0;
    EachRecord(mesh, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT, [&](void *element) {
        if (failed)
            return;
        size_t index = 0;
        if ((failed = RlRadiosityDeltaArrayTake(&g_deltas, &index)))
            return;
        SetIndex(mesh, element, kRlPropDeltaPradIndex, static_cast<LtNat32>(index));
        double arrived[3] = {0, 0, 0};
        int lit = 0;
        RlRadiosityReceiver receiver{};
        if (RlRadiosityElementReceiver(e, element, shadows, &receiver)) {
            const LtStatus status = RlRadiosityIlluminatePoint(batch, receiver, arrived, &lit);
            if (status == kInterrupted)
                interrupt = kInterrupted;
            else if (status) {
                failed = status;
                return;
            }
            if (++*received % interval == 0)
                interrupt |= RlRadiosityCheckInterrupt();
        }
        double c[3] = {0, 0, 0};
        if (lit)
            for (int i = 0; i < 3; ++i)
                c[i] = k * arrived[i];
        std::memcpy(g_deltas.entries[index], c, sizeof c);
        for (void *w : RlRadiosityElementCorners(mesh, element)) {
            LtNat32 vi = Index(mesh, w, kRlPropDeltaVradIndex);
            if (vi == 0) {
                size_t taken = 0;
                if ((failed = RlRadiosityDeltaArrayTake(&g_deltas, &taken)))
                    return;
                vi = static_cast<LtNat32>(taken);
                SetIndex(mesh, w, kRlPropDeltaVradIndex, vi);
            }
            if (!lit)
                continue;
            const double *share = RlModelDoubles(mesh, w, kRlPropInverseFaceCount);
            const double f = share ? *share : 0.0;
            for (int i = 0; i < 3; ++i)
                g_deltas.entries[vi][i] += f * c[i];
        }
    });
    if (failed)
        return failed;
    EachRecord(mesh, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT, [&](void *v) {
        const LtNat32 vi = Index(mesh, v, kRlPropDeltaVradIndex);
        double *colour = RlModelDoubles(mesh, v, LI_PROP_VERT_COLOUR);
        if (vi && colour && vi < g_deltas.capacity)
            for (int i = 0; i < 3; ++i)
                colour[i] += g_deltas.entries[vi][i];
    });
    return interrupt;
}

void RlRadiosityElementDelta(RlRadiosityEntity *e, void *element, double delta[3])
{
    delta[0] = delta[1] = delta[2] = 0;
    if (!e || e != g_owner || !g_deltas.entries)
        return;
    const LtNat32 index = Index(e->mesh, element, kRlPropDeltaPradIndex);
    if (index < g_deltas.capacity && static_cast<long long>(index) <= g_deltas.last)
        std::memcpy(delta, g_deltas.entries[index], 3 * sizeof(double));
}

void RlRadiosityElementDeltasFree()
{
    RlRadiosityDeltaArrayFree(&g_deltas);
    g_owner = nullptr;
}

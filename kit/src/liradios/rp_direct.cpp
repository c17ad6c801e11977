// Removing and putting back direct illumination: the two light lists, the
// per-entity colour arithmetic, the single-copy calls and the passes over
// every mesh copy of the current primitive list.
#include "rp_direct.h"

#include "ge_model.h"
#include "rp_prog.h"
#include "rp_recv.h"
#include "rp_scene.h"
#include "rp_shoot.h"
#include "rp_source.h"
#include "rp_elrcv.h"
#include "rp_state.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr LtStatus kRefused = 0x40000012;
constexpr LtNat32 kNoShadowsFlag = 0x8000;

// Copies of the source list's point sources and of its other sources.
RlRadiositySource *g_direct = nullptr;
// Both lists are built together on first use and kept until RlRadiosityDirectReset, so that
// removing and putting back work from the same copies of the lights. A null list means the
// solution has no light of that sort, and the code below tests for it before any arithmetic.
RlRadiositySource *g_area = nullptr;

// Whether the operation may run: 0 with *nothing set for an empty source
// list; 0x40000012 without the module, or while a light is still to be
// shot (a batch being shot or waiting, or the cursor short of the end).
LtStatus Preconditions(bool *nothing)
{
    *nothing = false;
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s)
        return kRefused;
    // An empty source list counts as success with nothing to do, so callers stop on either a
    // status or the nothing mark, before they reach RlRadiosityDirectListsMake, which refuses an
    // empty list.
    if (!RlRadiositySourcesFirst()) {
        *nothing = true;
        return 0;
    }
    if (s->solutionState == 8 || RlRadiosityShootPendingBatch() || RlRadiositySourcesCursor())
        return kRefused;
    return 0;
}

// Adds (or, removing, takes off, never below black) the sources' light at
// the vertices: k E at every vertex, or with element sampling k E at every
// element's centre shared among its corners by their inverse face counts.
LtStatus Work(RlRadiosityEntity *e, const RlRadiositySource *sources, bool remove, bool elements)
{
    const double k = RlRadiosityEntityDiffuseFactor(e);
    // A diffuse factor of 0 means the lights added nothing to these colours, so the costly
    // illumination is skipped. RlRadiosityDirectApply still updates the marks afterwards.
    if (k == 0 || !sources)
        return 0;
    const bool shadows = !(LiPrimitiveGetFlags(e->mesh) & kNoShadowsFlag);
    LtStatus status = 0;
    if (elements) {
        void *first = RlModelFirst(e->mesh, LI_PROP_PRIM_POLYS);
        for (void *q = first; q;) {
            RlRadiosityReceiver receiver{};
            if (RlRadiosityElementReceiver(e, q, shadows, &receiver)) {
                double E[3];
                int lit = 0;
                const LtStatus st = RlRadiosityIlluminatePoint(sources, receiver, E, &lit);
                // Status 64 does not stop the walk: it is gathered into the result and the
                // remaining elements are still handled. Any other nonzero status ends the walk at
                // once.
                if (st && st != 64)
                    return st;
                status |= st;
                if (lit)
                    for (void *w : RlRadiosityElementCorners(e->mesh, q)) {
                        double *colour = RlModelDoubles(e->mesh, w, LI_PROP_VERT_COLOUR);
                        const double *share = RlModelDoubles(e->mesh, w, kRlPropInverseFaceCount);
                        if (!colour || !share)
                            continue;
                        // Each corner takes its inverse face count's part, so a vertex shared by
                        // four elements gathers a quarter from each, the average of their light.
                        // With k 0.5, share 0.25 and E 0.8 the part is 0.1; removing it from a
                        // colour of 0.05 stops at 0.
                        for (int i = 0; i < 3; ++i) {
                            const double part = k * *share * E[i];
                            colour[i] = remove ? std::max(0.0, colour[i] - part) : colour[i] + part;
                        }
                    }
            }
            q = RlModelNext(e->mesh, q, LI_PROP_POLY_NEXT);
            // The model's rings are circular, so coming back to the first element ends the walk;
            // the loop condition covers an empty mesh and a null link.
            if (q == first)
                break;
        }
        return status;
    }
    void *first = RlModelFirst(e->mesh, LI_PROP_PRIM_VERTS);
    for (void *v = first; v;) {
        RlRadiosityReceiver receiver{};
        double *colour = RlModelDoubles(e->mesh, v, LI_PROP_VERT_COLOUR);
        // A vertex without a colour, or for which no receiver can be made, is passed over and
        // keeps what it has. Here E is taken at the vertex itself, so no inverse face count is
        // needed.
        if (colour && RlRadiosityVertexReceiver(e, v, shadows, &receiver)) {
            double E[3];
            int lit = 0;
            const LtStatus st = RlRadiosityIlluminatePoint(sources, receiver, E, &lit);
            if (st && st != 64)
                return st;
            status |= st;
            if (lit)
                for (int i = 0; i < 3; ++i)
                    colour[i] = remove ? std::max(0.0, colour[i] - k * E[i]) : colour[i] + k * E[i];
        }
        v = RlModelNext(e->mesh, v, LI_PROP_VERT_NEXT);
        if (v == first)
            break;
    }
    return status;
}

// Fills the module's active record for this entity. The primitive's own record is looked up on the
// scene primitive, not on the mesh copy. The active record is shared by all entities, so this must
// run before AreaRemoval or the receive bit is read for the next one.
LtStatus ActiveFor(RlRadiosityEntity *e)
{
    RlRadiosityRefinement *own = e->scene ? LiPrimitiveGetRadiosityRefinement(e->scene) : nullptr;
    return RlRadiosityRefinementForEntity(own, e->elementCount);
}

// Answers for the entity last given to ActiveFor. It also needs the lists to be made already,
// because a null g_area gives false whatever the record asks for.
bool AreaRemoval()
{
    const RlRadiosityState *s = RlRadiosityStateGet();
    return s && s->active && (s->active->bits & kRlRefRemoveAreaDirect) && g_area;
}

LtStatus ApplyInPass(RlRadiosityEntity *e, LtNat32 mode)
{
    RlRadiosityPropertyOffsetsLoad(e->mesh);
    LtStatus status = RlRadiosityPassBegin();
    // Bit 2 in the begin status means the arithmetic must not run, but the pass is still closed,
    // so that begin and end stay paired.
    if (!(status & 2))
        status |= RlRadiosityDirectApply(e, mode, RlRadiosityStateGet()->elementSampling != 0);
    return status | RlRadiosityPassEnd();
}

// The walk order of the scene build: the list's own reference first.
std::vector<LtPrimitive> WalkOrder(LtReference *ring)
{
    // The walk is copied into a vector so that the number of primitives is known before the first
    // step, which the progress needs. For a ring whose own reference holds A, followed by B and C,
    // the order is A, B, C.
    std::vector<LtPrimitive> out;
    RlGenericReference *last = RlRing(ring);
    if (!last)
        return out;
    out.push_back(static_cast<LtPrimitive>(last->data));
    for (RlGenericReference *n = last->next; n != last; n = n->next)
        out.push_back(static_cast<LtPrimitive>(n->data));
    return out;
}

// Runs one operation over the whole primitive list: it checks the preconditions, makes the lists,
// then for each mesh copy resolves the active record, picks a mode and lets RlRadiosityDirectApply
// do the colours. The loop status is kept apart from the pass status, so that any stop leaves
// through a single exit that closes the pass.
LtStatus AllPass(bool remove)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    bool nothing = false;
    if (const LtStatus status = Preconditions(&nothing); status || nothing)
        return status;
    const LtNat32 stage = remove ? kRlProgressRemoveDirect : kRlProgressReplaceDirect;
    LtStatus status = RlRadiosityProgressBegin(stage, true) | RlRadiosityProgressValue(stage, 0, true);
    if (status)
        return status;
    if ((status = RlRadiosityDirectListsMake()))
        return status;
    const std::vector<LtPrimitive> list = WalkOrder(LiPrimitiveListGet());
    if (list.empty())
        return 0;
    // Every primitive in the list advances the progress equally, taken or not: eight primitives
    // give 12.5 each.
    const double step = 100.0 / double(list.size());
    double progress = 0;
    status = RlRadiosityPassBegin();
    if (status & 2)
        return status | RlRadiosityPassEnd();
    // Interrupts are looked for by elements handled rather than by primitive, and not before more
    // than 100 have gone by. With an updateBudget of 20 and entities of 60 elements, the count
    // reaches 60, then 120, which triggers the check and starts again from 0.
    const LtNat32 budget = std::max<LtNat32>(100, s->updateBudget);
    LtNat32 counted = 0;
    LtStatus loop = 0;
    for (LtPrimitive p : list) {
        const LtNat32 flags = p ? LiPrimitiveGetFlags(p) : 0;
        const bool take = (flags & kRlRadiosityMeshCopy) && (remove || (flags & kRlDirectRemoved));
        if (take) {
            RlRadiosityEntity *e = RlRadiosityEntityOfPrimitive(p);
            if (!e)
                return RlRadiosityPassEnd() | kRefused;
            RlRadiosityPropertyOffsetsLoad(p);
            if ((loop = ActiveFor(e)))
                break;
            // An entity whose active record has the receive bit clear keeps its colours and marks,
            // though its elements still count towards the interrupt check.
            if (s->active->bits & kRlRefReceive) {
                // Mode 0 means nothing is left to do. When removing, a copy whose point lights are
                // already out gets at most mode 2, so that their light is not subtracted twice; a
                // copy without that mark gets 4, or 6 when the area lights go as well.
                LtNat32 mode = 0;
                if (!remove)
                    mode = 1;
                else if (!(flags & kRlDirectRemoved))
                    mode = AreaRemoval() ? 6 : 4;
                else if (!(flags & kRlAreaDirectRemoved) && AreaRemoval())
                    mode = 2;
                if (mode && (loop = RlRadiosityDirectApply(e, mode, s->elementSampling != 0)))
                    break;
            }
            counted += e->elementCount;
            if (counted > budget) {
                counted = 0;
                if ((loop = RlRadiosityCheckInterrupt()))
                    break;
            }
        }
        progress += step;
        if ((loop = RlRadiosityProgressValue(stage, progress, true)))
            break;
    }
    // Entities handled before the stop keep their new colours and marks; nothing is rolled back.
    if (loop)
        return loop | RlRadiosityPassEnd();
    return RlRadiosityPassEnd() | RlRadiosityProgressEnd(stage, true);
}

} // namespace

LtStatus RlRadiosityDirectListsMake()
{
    if (g_direct || g_area)
        return 0;
    if (!RlRadiositySourcesFirst())
        return kRefused;
    // Each of these points at the link that the next copy will fill, first the list head and then
    // the last copy's next, so appending needs no walk and no case for an empty list.
    RlRadiositySource **direct = &g_direct, **area = &g_area;
    for (RlRadiositySource *s = RlRadiositySourcesFirst(); s; s = s->next) {
        if (s->kind < kRlSourceArea || s->kind > kRlSourceAreaSky)
            return 0x40000102;
        RlRadiositySource *c = RlRadiositySourceCopy(s);
        if (!c)
            return 0x40000002;
        c->next = nullptr;
        // Selects which of the two tails moves on. Sources P1, A1, P2, with A1 an area light, give
        // g_direct P1, P2 and g_area A1, both in source order.
        RlRadiositySource ***tail = s->kind == kRlSourcePoint ? &direct : &area;
        **tail = c;
        *tail = &c->next;
    }
    return 0;
}

void RlRadiosityDirectReset()
{
    // A restart keeps the mesh copies but shoots every light again: none
    // of them has its direct light removed any more.
    for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next)
        if (e->mesh) {
            const LtNat32 flags = LiPrimitiveGetFlags(e->mesh);
            if (flags & (kRlDirectRemoved | kRlAreaDirectRemoved))
                LiPrimitiveSetFlags(e->mesh, flags & ~(kRlDirectRemoved | kRlAreaDirectRemoved));
        }
    // The copies belong to this unit and are freed here. The heads must become null as well, since
    // RlRadiosityDirectListsMake takes a list that is not null as already made.
    RlRadiositySourcesFreeBatch(g_direct);
    RlRadiositySourcesFreeBatch(g_area);
    g_direct = g_area = nullptr;
}

// Expects the lists to be made, the property offsets loaded for this mesh and a pass to be open;
// ApplyInPass and AllPass see to all three. It works on a local copy of the flags and stores the
// marks after the colours are done.
LtStatus RlRadiosityDirectApply(RlRadiosityEntity *e, LtNat32 mode, bool elementMode)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s || !e || !e->mesh)
        return kRefused;
    LtNat32 flags = LiPrimitiveGetFlags(e->mesh);
    // Only the lights were shot: what is left after removing every light
    // is nothing at all.
    const bool everything = mode == 6 || (mode == 4 && !g_area) || (mode == 2 && (flags & kRlDirectRemoved));
    // With as many shooters shot as there are scene lights, and no emitter source on this entity,
    // its colours hold direct light alone. Writing zeros then gives exact black without computing
    // any illumination, where subtraction could leave rounding residue.
    if (s->shootersShot == s->sceneLights && !e->emitterSource && everything) {
        void *first = RlModelFirst(e->mesh, LI_PROP_PRIM_VERTS);
        for (void *v = first; v;) {
            if (double *c = RlModelDoubles(e->mesh, v, LI_PROP_VERT_COLOUR))
                c[0] = c[1] = c[2] = 0;
            v = RlModelNext(e->mesh, v, LI_PROP_VERT_NEXT);
            if (v == first)
                break;
        }
        return LiPrimitiveSetFlags(
            e->mesh, flags | (g_area ? kRlDirectRemoved | kRlAreaDirectRemoved : kRlDirectRemoved));
    }
    LtStatus status = 0;
    // Mode 1 adds the point lights without looking at their mark, so callers use it only on a copy
    // that carries kRlDirectRemoved. The area lights do depend on their mark: they return only if
    // they were taken out.
    if (mode == 1) {
        if (g_direct)
            status |= Work(e, g_direct, false, elementMode);
        flags &= ~kRlDirectRemoved;
        if (flags & kRlAreaDirectRemoved) {
            if (g_area)
                status |= Work(e, g_area, false, elementMode);
            flags &= ~kRlAreaDirectRemoved;
        }
    } else {
        // The mode is a set of bits, 4 for point lights and 2 for area lights, so 6 runs both
        // branches. A mark is set only when its list exists.
        if ((mode & 4) && g_direct) {
            status |= Work(e, g_direct, true, elementMode);
            flags |= kRlDirectRemoved;
        }
        if ((mode & 2) && g_area) {
            status |= Work(e, g_area, true, elementMode);
            flags |= kRlAreaDirectRemoved;
        }
    }
    return status | LiPrimitiveSetFlags(e->mesh, flags);
}

LtStatus RlRadiosityDirectRemoveAll()
{
    return AllPass(true);
}

LtStatus RlRadiosityDirectReplaceAll()
{
    return AllPass(false);
}

LtStatus LiPrimitiveRemoveDirect(_LtPrimitive *copy)
{
    bool nothing = false;
    if (!copy)
        return kRefused;
    if (const LtStatus status = Preconditions(&nothing); status || nothing)
        return status;
    RlRadiosityEntity *e = RlRadiosityEntityOfPrimitive(copy);
    if (!e)
        return kRefused;
    if (const LtStatus status = RlRadiosityDirectListsMake())
        return status;
    if (const LtStatus status = ActiveFor(e))
        return status;
    // Must follow both calls above: it reads g_area, made by the first, and the active record,
    // filled by the second.
    const bool area = AreaRemoval();
    const LtNat32 flags = LiPrimitiveGetFlags(copy);
    if ((flags & kRlDirectRemoved) && ((flags & kRlAreaDirectRemoved) || !area))
        return 0;
    // Point lights already out leave only the area lights, mode 2; the test above has returned if
    // those are not wanted or are gone too.
    const LtNat32 mode = (flags & kRlDirectRemoved) ? 2 : area ? 6 : 4;
    return ApplyInPass(e, mode);
}

LtStatus LiPrimitiveReplaceDirect(_LtPrimitive *copy)
{
    bool nothing = false;
    if (!copy)
        return kRefused;
    if (const LtStatus status = Preconditions(&nothing); status || nothing)
        return status;
    // A copy without the point lights' mark is answered with 0 before an entity is looked up or
    // lists are made.
    if (!(LiPrimitiveGetFlags(copy) & kRlDirectRemoved))
        return 0;
    RlRadiosityEntity *e = RlRadiosityEntityOfPrimitive(copy);
    if (!e)
        return kRefused;
    if (const LtStatus status = RlRadiosityDirectListsMake())
        return status;
    if (const LtStatus status = ActiveFor(e))
        return status;
    return ApplyInPass(e, 1);
}

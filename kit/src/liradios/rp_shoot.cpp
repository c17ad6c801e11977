// The shooting loop: illumination of a receiver by a batch, vertex-mode
// receiving, the batch's progress reports and the step routine with its
// resume fields.
#include "rp_shoot.h"

#include "ge_model.h"
#include "rp_elrcv.h"
#include "rp_prog.h"
#include "rp_recv.h"
#include "rp_shadow.h"
#include "rp_split.h"
#include "rp_state.h"
#include "si_light.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr LtStatus kRefused = 0x40000012;
constexpr LtStatus kNotNow = 0x40000022;
// A single bit, so it can be ORed into a status that is 0 or 64. Other failures are sorted out
// before most of the ORs below, because a mixed value would no longer compare equal to 64.
constexpr LtStatus kInterrupted = 64;
// Primitive flag: the primitive casts no shadow onto itself (its
// receivers are not shadow tested).
constexpr LtNat32 kNoShadowsFlag = 0x8000;

// Set when the execute's goal is reached.
bool g_stop = false;
// The step's accumulators: what the receivers of the batch reflected and
// what the batch carries.
double g_reflected = 0;
double g_batchPower = 0;
// The number of the current shooting call, so that what an entity's
// subdivision settled is trusted only within the call that settled it.
uint64_t g_shootCall = 0;
// The resume fields of an interrupted step.
RlRadiosityEntity *g_resume = nullptr;
// Owned here between calls: a set batch is received before a new one is asked for, and g_resume
// counts only while this is set. A null g_resume beside a batch means that the entity list was
// already finished.
RlRadiositySource *g_pending = nullptr;
double g_reflectedSoFar = 0;

// The shape a patch source shoots from: its three corners in its mesh
// copy, the plane and area of the element it was made from.
bool PatchShape(const RlRadiosityPatch *patch, RlRadiosityPatchShape *shape)
{
    if (!patch || !patch->entity || !patch->entity->mesh || !patch->plane)
        return false;
    for (int k = 0; k < 3; ++k) {
        // A corner without a world position makes the whole shape unusable. SourceColour then lets
        // the patch send nothing, with status 0, instead of failing the step.
        const double *v = patch->vertices[k]
                              ? RlModelDoubles(patch->entity->mesh, patch->vertices[k], LI_PROP_VERT_WORLD)
                              : nullptr;
        if (!v)
            return false;
        std::memcpy(shape->v[k], v, 3 * sizeof(double));
    }
    std::memcpy(shape->plane.n, patch->plane, 3 * sizeof(double));
    shape->plane.d = patch->plane[3];
    shape->area = patch->area;
    return true;
}

RlRadiosityTransferCriteria ActiveCriteria()
{
    const RlRadiosityState *s = RlRadiosityStateGet();
    const RlRadiosityRefinement *r = s ? s->active : nullptr;
    // Without a live refinement the answer is accuracy 2, the exact form factor, with row 0 and a
    // sample range of 1 to 1.
    if (!r || !RlRadiosityRefinementIsLive(r))
        return {2, 0, 1, 1};
    return {r->formFactorAccuracy, static_cast<int>(r->minSamplesIndex), double(r->minSamples),
            double(r->maxSamples)};
}

// What one source sends to the receiver.
LtStatus SourceColour(const RlRadiositySource *source, const RlRadiosityReceiver &receiver,
                      const RlRadiosityTransferCriteria &criteria, double colour[3], int *lit)
{
    *lit = 0;
    // Cleared first because the shadowed patch transfer adds to the colour it is given.
    colour[0] = colour[1] = colour[2] = 0;
    // Both bounds are valid kinds. A kind outside them posts message 379 and answers 0x100, which
    // is not an interrupt and so ends the receiver's whole sum.
    if (source->kind < kRlSourcePatch || source->kind > kRlSourceAreaSky) {
        LiDiagnosticBegin(0x40000000, 379, kRlRadiosityModule);
        LiDiagnosticInt32(source->kind);
        LiDiagnosticEnd();
        return 0x100;
    }
    if (source->kind == kRlSourcePatch) {
        RlRadiosityPatchSource shooter{};
        if (!source->data ||
            !PatchShape(static_cast<RlRadiosityPatch *>(source->data->geometry), &shooter.shape))
            return 0;
        std::memcpy(shooter.colour, source->data->unshot, sizeof shooter.colour);
        // The shadowed transfer negates its factor for a twin, so the patch removes light from the
        // receiver. Light sources get the same effect from the sign change further down.
        shooter.twin = source->takesBack;
        const RlRadiosityState *s = RlRadiosityStateGet();
        // The state, the source and the receiver must all ask for shadows; one refusal is enough
        // to take the cheaper transfer without shadow rays.
        if (!(s && s->shadows && source->shadows && receiver.shadows))
            return RlRadiosityPatchTransfer(shooter, criteria, receiver.p, receiver.plane, colour, lit);
        // Bit 0 alone picks the test, while the whole word travels along as flags. A word of 3
        // gives the transparent test with flags 3; a word of 2 gives the opaque test, which does
        // not read the flags.
        const RlRadiosityShadowing shadowing{(source->data->transparentShadow & 1) != 0,
                                             static_cast<LtNat32>(source->data->transparentShadow)};
        return RlRadiosityPatchTransferShadowed(shooter, criteria, receiver.p, receiver.plane, shadowing,
                                                colour, lit);
    }
    if (!source->light)
        return 0;
    const RlRadiosityState *s = RlRadiosityStateGet();
    const LtInt32 shadows = s && s->shadows && source->shadows && receiver.shadows ? 1 : 0;
    LtNat32 on = 0;
    const LtStatus status = LiLightIrradianceAtPoint(source->light, shadows, nullptr, nullptr, receiver.p,
                                                     receiver.plane.n, 0.0, 1.0, 0.01, colour, &on);
    *lit = on ? 1 : 0;
    // A source that takes back what its light delivered shoots negated.
    if (*lit && source->takesBack)
        for (int i = 0; i < 3; ++i)
            colour[i] = -colour[i];
    // The colour is filled in before an interrupt is passed on, so the caller can still add what
    // this light delivered.
    return status;
}

LtNat32 CountOf(const RlRadiositySource *chain)
{
    LtNat32 n = 0;
    for (; chain; chain = chain->next)
        ++n;
    return n;
}

// Whether a primitive's own record sets the adaptive criterion, and how.
bool SetsAdaptive(const RlRadiosityRefinement *r)
{
    // The setbits word tells whether the record decides the criterion, the bits word which way. A
    // null record decides nothing.
    return r && (r->setbits & RlRadiosityCriterionBit(LI_RP_CRIT_ADAP_MESHING));
}

// Whether adaptive subdivision can happen at all in this step (each
// entity's effective criteria decide again).
bool AdaptiveCanHappen(const RlRadiosityState &s)
{
    // The scene's record replaces the global one only when it sets the criterion itself; otherwise
    // the global setting holds.
    const RlRadiosityRefinement *R = SetsAdaptive(s.scene) ? s.scene : s.global;
    const bool on = R && (R->bits & kRlRefAdaptive);
    // Two facts are gathered in one walk: whether a primitive turns the criterion on, and whether
    // every one turns it off. A primitive that leaves it unset breaks allOff without raising
    // anyOn.
    bool anyOn = false, allOff = true;
    for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next) {
        const RlRadiosityRefinement *own = e->scene ? LiPrimitiveGetRadiosityRefinement(e->scene) : nullptr;
        const bool sets = SetsAdaptive(own);
        anyOn = anyOn || (sets && (own->bits & kRlRefAdaptive));
        allOff = allOff && sets && !(own->bits & kRlRefAdaptive);
    }
    // With the default off, one primitive that turns it on is enough. With the default on, the
    // answer is no only if all turn it off: with three entities of which two refuse, subdivision
    // can still happen.
    if (!on)
        return s.primitivesWithRecord && anyOn;
    return !(s.primitivesWithRecord && allOff);
}

void ForgetResume()
{
    // Only drops the pointers. Whoever calls this must already have freed the batch or still hold
    // it in order to retire it.
    g_resume = nullptr;
    g_pending = nullptr;
    g_reflectedSoFar = 0;
}

// Keeps the batch for the next step, to be received from entity on.
void KeepPending(RlRadiositySource *batch, RlRadiosityEntity *entity)
{
    g_pending = batch;
    g_resume = entity;
    // The partial sum is kept with the batch, so that the convergence computed after a resume
    // covers the entities received before the interruption too.
    g_reflectedSoFar = g_reflected;
}

} // namespace

// Fills a receiver from a mesh vertex. False means no position, or neither a vertex normal nor a
// patch plane to face by; the shooting loop then passes over the vertex.
bool RlRadiosityVertexReceiver(const RlRadiosityEntity *e, void *vertex, bool shadows, RlRadiosityReceiver *r)
{
    const double *p = RlModelDoubles(e->mesh, vertex, LI_PROP_VERT_WORLD);
    if (!p)
        return false;
    std::memcpy(r->p, p, sizeof r->p);
    const double *n = nullptr;
    double normal[3];
    if (e->flags & kRlEntitySmooth)
        if (const double *v = RlModelDoubles(e->mesh, vertex, LI_PROP_VERT_NORMAL)) {
            // Normalised in a local copy, so the mesh keeps its own normal. The test is on the
            // squared length: (0, 0, 2) gives 4 and becomes (0, 0, 1), while a normal already
            // close to unit length skips the root. A zero normal is left as it is.
            std::memcpy(normal, v, sizeof normal);
            const double q = normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2];
            if (q < 0.999999 || q > 1.000001) {
                const double length = std::sqrt(q);
                if (length > 0)
                    for (double &c : normal)
                        c /= length;
            }
            n = normal;
        }
    if (!n) {
        // Flat entities, and smooth ones whose vertex has no normal, take the plane of the
        // entity's first patch.
        if (!e->patches || !e->patches->plane)
            return false;
        n = e->patches->plane;
    }
    std::memcpy(r->plane.n, n, 3 * sizeof(double));
    // Puts the plane through the vertex, so that n.p + d is 0. For n = (0, 0, 1) and p = (2, 3,
    // 5), d is -5.
    r->plane.d = -(n[0] * p[0] + n[1] * p[1] + n[2] * p[2]);
    r->shadows = shadows;
    return true;
}

LtStatus RlRadiosityIlluminatePoint(const RlRadiositySource *sources, const RlRadiosityReceiver &receiver,
                                    double colour[3], int *lit)
{
    colour[0] = colour[1] = colour[2] = 0;
    *lit = 0;
    const RlRadiosityTransferCriteria criteria = ActiveCriteria();
    LtStatus status = 0;
    bool latched = false;
    for (const RlRadiositySource *s = sources; s; s = s->next) {
        double c[3];
        int one = 0;
        const LtStatus st = SourceColour(s, receiver, criteria, c, &one);
        // A real failure returns at once, leaving a partial sum in colour that the caller must not
        // use. The latch has to be ended on this way out as well.
        if (st && st != kInterrupted) {
            RlRadiosityLatchEnd(latched);
            return st;
        }
        // An interrupt lets the receiver's other sources finish: those
        // that poll the application's callback meet the latch.
        if (st == kInterrupted && !latched && s->next)
            latched = RlRadiosityLatchBegin();
        status |= st;
        if (one) {
            for (int i = 0; i < 3; ++i)
                colour[i] += c[i];
            *lit = 1;
        }
    }
    return status | RlRadiosityLatchEnd(latched);
}

LtStatus RlRadiosityReceiveAtVertex(const RlRadiositySource *sources, const RlRadiosityReceiver &receiver,
                                    double k, LtPrimitive mesh, void *vertex)
{
    // Both properties are looked up before any light is computed, so a mesh lacking one is refused
    // with nothing changed.
    double *delta = RlModelDoubles(mesh, vertex, kRlPropDeltaRad);
    double *colour = RlModelDoubles(mesh, vertex, LI_PROP_VERT_COLOUR);
    if (!delta || !colour)
        return kRefused;
    double e[3];
    int lit = 0;
    const LtStatus status = RlRadiosityIlluminatePoint(sources, receiver, e, &lit);
    // An interrupt still falls through to the store, because its sum covers all the sources. Any
    // other failure leaves the delta and the colour untouched.
    if (status && status != kInterrupted)
        return status;
    for (int i = 0; i < 3; ++i) {
        // The delta is replaced while the colour accumulates. An unlit vertex gets 0, which wipes
        // the previous batch's delta before subdivision and reflection look at it. With k = 0.5
        // and e = 4, the delta is 2 and the colour grows by 2.
        delta[i] = lit ? k * e[i] : 0.0;
        colour[i] += delta[i];
    }
    return status;
}

LtStatus RlRadiosityStepProgressBegin(RlRadiosityPlanEntry **plan, bool *convergingBegun, bool parent,
                                      double *weight)
{
    *weight = 1.0;
    RlRadiosityPlanEntry *e = plan ? *plan : nullptr;
    if (!e)
        return 0;
    const RlRadiosityState *s = RlRadiosityStateGet();
    if (e->kind == kRlProgressStep) {
        LtStatus status = 0;
        if (parent) {
            // Under a parent the order is begin, share, value 0, and the plan moves on so that the
            // next batch uses the next entry. Without a parent the entry stays in place for every
            // batch.
            status |= RlRadiosityProgressBegin(kRlProgressStep, false);
            status |= RlRadiosityProgressShare(kRlProgressStep, e->weight);
            status |= RlRadiosityProgressValue(kRlProgressStep, 0, false);
            *plan = e->next;
        } else {
            status |= RlRadiosityProgressBegin(kRlProgressStep, true);
            // The zero report is left out when the previous call was interrupted, so a resumed
            // display does not jump back to the start.
            if (s && !s->interruptedCode)
                status |= RlRadiosityProgressValue(kRlProgressStep, 0, true);
        }
        *weight = e->weight;
        return status;
    }
    if (e->kind == kRlProgressConverging) {
        *weight = e->weight;
        // One converging bracket spans all batches of a shooting call, so later batches only pick
        // up the weight. The plan entry is not advanced.
        if (*convergingBegun)
            return 0;
        *convergingBegun = true;
        if (parent)
            return RlRadiosityProgressBegin(kRlProgressConverging, false) |
                   RlRadiosityProgressShare(kRlProgressConverging, e->weight) |
                   RlRadiosityProgressValue(kRlProgressConverging, 0, false);
        LtStatus status = RlRadiosityProgressBegin(kRlProgressConverging, true);
        if (s && !s->interruptedCode)
            status |= RlRadiosityProgressValue(kRlProgressConverging, 0, true);
        return status;
    }
    return 0;
}

LtStatus RlRadiosityShoot(LtNat32 code, RlRadiosityPlanEntry **plan)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s)
        return kNotNow;
    if (!RlRadiositySourcesListCount() && !g_pending)
        return kRefused;
    // Outdates every entity's settledCall, so no subdivision result from an earlier call is
    // trusted.
    ++g_shootCall;
    const bool elements = s->elementSampling != 0;
    const bool adaptive = AdaptiveCanHappen(*s);
    const bool parent = s->parentProgress != 0;
    LtNat32 N = s->shootersToShoot;
    const LtNat32 savedPerStep = s->shootersPerStep;
    LtNat32 effective = code;
    // Makes one batch large enough for every source that can shoot, then follows the 0x60001 path.
    // With 37 such sources, both N and shootersPerStep become 37. The state's own value comes back
    // through finish, so every return from here on must go through it.
    if (code == 0x60009) {
        N = static_cast<LtNat32>(RlRadiositySourcesCanShoot(nullptr));
        s->shootersPerStep = N;
        effective = 0x60001;
    }
    g_stop = false;
    // A waiting batch has to be completed whatever the goal says, so the early stop tests apply
    // only when there is none.
    if (!g_pending) {
        if (effective == 0x60001)
            g_stop = N < 1;
        else if (code == 0x60007)
            g_stop = s->shootersShot >= 1 && s->convergence >= s->targetConvergence;
    }
    const double P = s->entities ? 100.0 / s->entities : 0.0;
    const double C0 = s->convergence;
    // Maps the stretch from the present convergence to the target onto 0 to 100. From 40 to 90 the
    // scale is 2, so reaching 65 reports 50. It stays 0 when there is no distance to cover, which
    // avoids a division by zero.
    const double K =
        code == 0x60007 && !g_stop && s->targetConvergence > C0 ? 100.0 / (s->targetConvergence - C0) : 0.0;

    bool converging = false;
    LtStatus interrupt = 0;
    double weight = 1.0, lastValue = 0.0;
    auto finish = [&](LtStatus status) {
        if (code == 0x60009)
            s->shootersPerStep = savedPerStep;
        return status;
    };
    // A failure between entities: the solution is idle again (so light
    // changes are not refused after it) and the batch waits, freed by the
    // next reset when no step finishes it.
    auto fail = [&](LtStatus status, RlRadiositySource *batch, RlRadiosityEntity *at) {
        s->solutionState = 2;
        KeepPending(batch, at);
        return finish(status);
    };
    while (!g_stop && !interrupt && !RlRadiosityOutOfMemory()) {
        RlRadiositySource *batch = g_pending;
        if (!batch) {
            if (const LtStatus status = RlRadiositySourcesNextBatch(&batch, effective, N))
                return finish(status);
            if (!batch) {
                ForgetResume();
                g_stop = true;
                break;
            }
            g_reflectedSoFar = 0;
        }
        RlRadiosityEntity *e = g_pending ? g_resume : RlRadiosityEntitiesFirst();
        LtNat32 done = 0;
        // Counts the entities already served, so progress goes on where it stopped: with 8
        // entities and 3 done, the next report is 4 * 12.5 = 50.
        for (RlRadiosityEntity *x = RlRadiosityEntitiesFirst(); x && x != e; x = x->next)
            ++done;
        const LtStatus begun = RlRadiosityStepProgressBegin(plan, &converging, parent, &weight);
        g_reflected = g_reflectedSoFar;
        if (begun == kInterrupted) {
            // No entity receives: the whole batch waits.
            interrupt = kInterrupted;
        } else if (begun) {
            return fail(begun, batch, e);
        }
        const LtNat32 n = CountOf(batch);
        const double budget = double(s->updateBudget) * 5.0 / (n ? n : 1);
        // Spaces the interrupt polls by the work per vertex: a budget of 1000 with 10 sources
        // polls every 500 vertices, with 100 sources every 50. The floor of 10 also keeps the
        // modulus below from being zero.
        const uint64_t interval = budget < 10 ? 10 : static_cast<uint64_t>(budget);
        // Taken before anything is received, because the batch is retired before the convergence
        // is computed and is not read after that.
        g_batchPower = RlRadiositySourcesPower(batch);
        s->solutionState = 8;
        s->maxRadiosityValid = 0;
        uint64_t received = 0;
        LtStatus failed = 0;
        // An interrupt is looked at only between entities. The current one finishes its vertices,
        // splits and reflection, and the loop then steps on, so the entity kept for the resume is
        // the first that has received nothing.
        for (; e && !interrupt && !failed; e = e->next) {
            RlRadiosityRefinement *own = e->scene ? LiPrimitiveGetRadiosityRefinement(e->scene) : nullptr;
            if ((failed = RlRadiosityRefinementForEntity(own, e->elementCount)))
                break;
            const LtNat32 bits = s->active->bits;
            if ((bits & kRlRefReceive) && e->mesh) {
                RlRadiosityPropertyOffsetsLoad(e->mesh);
                const double k = RlRadiosityEntityDiffuseFactor(e);
                const bool shadows = !(LiPrimitiveGetFlags(e->mesh) & kNoShadowsFlag);
                if (elements) {
                    const LtStatus status =
                        RlRadiosityEntityReceiveAtElements(e, batch, k, shadows, &received, interval);
                    if (status == kInterrupted)
                        interrupt = kInterrupted;
                    else if ((failed = status))
                        break;
                }
                // Whether a vertex of the copy holds a delta this step: with
                // none its colours are as they were, it reflects nothing new,
                // and a subdivision settled since in this call would split
                // nothing again, so both are left out.
                bool changed = elements;
                void *first = elements ? nullptr : RlModelFirst(e->mesh, LI_PROP_PRIM_VERTS);
                // The vertices may form a ring: the walk ends on null or on return to the first.
                // In element mode first is null and the walk is skipped.
                for (void *v = first; v && !failed;) {
                    RlRadiosityReceiver receiver{};
                    if (RlRadiosityVertexReceiver(e, v, shadows, &receiver)) {
                        const LtStatus status = RlRadiosityReceiveAtVertex(batch, receiver, k, e->mesh, v);
                        if (status == kInterrupted)
                            interrupt = kInterrupted;
                        else if (status)
                            failed = status;
                        if (++received % interval == 0)
                            interrupt |= RlRadiosityCheckInterrupt();
                    }
                    if (!changed)
                        if (const double *delta = RlModelDoubles(e->mesh, v, kRlPropDeltaRad))
                            changed = delta[0] != 0 || delta[1] != 0 || delta[2] != 0;
                    v = RlModelNext(e->mesh, v, LI_PROP_VERT_NEXT);
                    if (v == first)
                        break;
                }
                if (failed)
                    break;
                // The call number is raised before use, so 0 never matches it and stands for not
                // settled.
                if (changed)
                    e->settledCall = 0;
                const LtNat32 elementsBefore = e->elementCount;
                // An entity is left out only if this batch changed none of its vertices and an
                // earlier batch of the same call found nothing more to split.
                if (adaptive && (changed || e->settledCall != g_shootCall)) {
                    const LtStatus status = elements ? RlRadiosityAdaptiveSubdivideDelta(e, batch)
                                                     : RlRadiosityAdaptiveSubdivide(e, batch);
                    e->settledCall =
                        !elements && status == 0 && RlRadiosityLastSubdivideSettled() ? g_shootCall : 0;
                    if (status == kInterrupted)
                        interrupt = kInterrupted;
                    else if ((failed = status))
                        break;
                }
                if (bits & kRlRefBounce) {
                    RlRadiosityEntityReflectances(e);
                    // Runs after the splits, so that new elements are counted. A grown element
                    // count forces it even when no vertex delta was seen.
                    if (changed || e->elementCount != elementsBefore)
                        RlRadiosityEntityReflectedPower(e, &g_reflected);
                }
                // What the elements received reaches the colours after the
                // splits, which share it out to the new vertices.
                if (elements)
                    RlRadiosityElementDeltasApply(e);
            }
            // Over a full entity list this adds up to n: 4 sources and 8 entities add 0.5 each
            // time. It returns to 0 once the batch is counted in shootersShot.
            s->stepProgress += s->entities ? double(n) / s->entities : 0.0;
            if (!converging) {
                ++done;
                double value = done * P;
                // Without a parent, weighting and offset are applied here: 2 of 8 entities at
                // weight 0.5 after an interruption at 20 gives 0.5 * 25 + 20 = 32.5.
                if (!parent)
                    value = weight * value + s->interruptedPercentage;
                lastValue = value;
                const LtStatus status = RlRadiosityProgressValue(kRlProgressStep, value, !parent);
                if (status == kInterrupted)
                    interrupt = kInterrupted;
                else if (status) {
                    failed = status;
                    // This entity has already received the batch, so the resume must start after
                    // it or its light would be added twice. After the last entity this is null,
                    // and the next call goes straight to retiring the batch.
                    e = e->next;
                    break;
                }
            }
        }
        if (failed)
            return fail(failed, batch, e);
        s->solutionState = 2;
        // An interrupt raised during the last entity still completes the batch, since nobody is
        // left to receive it.
        if (!e && begun != kInterrupted) {
            ForgetResume();
            for (LtNat32 i = 0; i < n; ++i) {
                ++s->shootersShot;
                // N is unsigned, and a resumed batch may hold more sources than N asks for;
                // without the test it would wrap round to a huge count.
                if (N)
                    --N;
            }
            s->stepProgress = 0;
            LtStatus status = RlRadiositySourcesRetire(batch);
            const double convergence = RlRadiosityConvergence(g_reflected, g_batchPower);
            if (converging) {
                double value = (convergence - C0) * K;
                if (!parent)
                    value = weight * value + s->interruptedPercentage;
                lastValue = value;
                const LtStatus reported = RlRadiosityProgressValue(kRlProgressConverging, value, !parent);
                if (reported == kInterrupted)
                    interrupt = kInterrupted;
                else
                    status |= reported;
            }
            if (status)
                return finish(status);
            // Close enough counts as complete: the state gets a round 100 and the loop stops,
            // whichever execute is running.
            if (convergence > 99.999999) {
                g_stop = true;
                s->convergence = 100.0;
            } else if (code == 0x60009) {
                g_stop = true;
            } else if (effective == 0x60001) {
                g_stop = N < 1;
            } else if (code == 0x60007) {
                g_stop = convergence >= s->targetConvergence;
            }
            interrupt |= RlRadiosityCheckInterrupt();
        } else {
            KeepPending(batch, e ? e : RlRadiosityEntitiesFirst());
        }
        LtStatus ended = 0;
        // The step bracket closes after each batch, the converging one only when the loop is about
        // to end, to match how they were begun.
        if (!converging)
            ended = RlRadiosityProgressEnd(kRlProgressStep, !parent);
        else if (interrupt || g_stop)
            ended = RlRadiosityProgressEnd(kRlProgressConverging, !parent);
        if (ended && ended != kInterrupted)
            return finish(ended);
        interrupt |= ended;
    }
    if (interrupt) {
        s->interruptedCode = code;
        // Under a parent lastValue is unweighted and relative to this step, so it is weighted and
        // added. Otherwise it already holds the old offset and replaces it. With nothing reported,
        // the earlier percentage stays.
        if (parent)
            s->interruptedPercentage += weight * lastValue;
        else if (lastValue != 0)
            s->interruptedPercentage = lastValue;
    } else {
        s->interruptedCode = 0;
        s->interruptedPercentage = 0;
    }
    return finish(interrupt);
}

// Sets the start values without freeing a waiting batch; RlRadiosityShootReset is the one that
// frees it.
void RlRadiosityShootInitialise()
{
    g_stop = false;
    ForgetResume();
    g_reflected = g_batchPower = 0;
    if (RlRadiosityState *s = RlRadiosityStateGet()) {
        s->stepProgress = 0;
        s->shootersShot = 0;
        s->shootersToShoot = 10;
    }
}

void RlRadiosityShootReset(LtNat32 code)
{
    g_stop = false;
    // Must come before ForgetResume, which clears the only pointer to the batch kept here.
    RlRadiositySourcesFreeBatch(g_pending);
    ForgetResume();
    if (RlRadiosityState *s = RlRadiosityStateGet()) {
        s->stepProgress = 0;
        s->shootersShot = 0;
        // Just these two codes bring the count back to 10; after others the value that was set
        // stays.
        if (code == 0x60003 || code == 0x60006)
            s->shootersToShoot = 10;
    }
}

void RlRadiosityShootPendingSet(RlRadiositySource *batch, RlRadiosityEntity *entity, double reflected)
{
    // Takes over the new batch and frees the old one first, so the batch passed in must not be the
    // one already waiting.
    RlRadiositySourcesFreeBatch(g_pending);
    g_pending = batch;
    g_resume = batch ? entity : nullptr;
    g_reflectedSoFar = batch ? reflected : 0.0;
}

RlRadiosityEntity *RlRadiosityShootResumeEntity()
{
    // Null has two meanings: no batch waits, or one waits that every entity has received.
    // RlRadiosityShootPendingBatch tells them apart.
    return g_pending ? g_resume : nullptr;
}

const RlRadiositySource *RlRadiosityShootPendingBatch()
{
    // Ownership stays here; the pointer is good only until the next shoot, reset or pending set.
    return g_pending;
}

double RlRadiosityShootPendingReflected()
{
    return g_pending ? g_reflectedSoFar : 0.0;
}

// Vertex-mode receiving and the hand-over of reflected power to patches.
#include "rp_recv.h"

#include "ge_model.h"
#include "liphoto.h"
#include "lishader.h"
#include "si_ray.h"
#include "rp_elrcv.h"
#include "rp_source.h"
#include "rp_state.h"

#include <cmath>
#include <cstring>

namespace
{

// Falls back to 1 when the query fails or gives zero, a negative value or a NaN, which the negated
// comparison also catches. Reflected and unshot power both go through this factor, so they stay
// comparable.
double SquareScale()
{
    LtFloat scale = 1.0;
    if (!LiUnitsSquareScale(&scale) || !(scale > 0))
        return 1.0;
    return scale;
}

} // namespace

LtStatus RlRadiosityEntityReceivePatches(RlRadiosityEntity *entity, const RlRadiosityPatchSource *sources,
                                         size_t count, const RlRadiosityTransferCriteria &criteria, double k)
{
    if (!entity || !entity->mesh || !entity->patches || !entity->patches->plane)
        return 0x40000012;
    RlRadiosityPlane plane{};
    // Every vertex receives with this one normal; the plane's fourth value is replaced per vertex
    // below.
    std::memcpy(plane.n, entity->patches->plane, 3 * sizeof(double));
    plane.d = entity->patches->plane[3];
    LtPrimitive mesh = entity->mesh;
    void *first = RlModelFirst(mesh, LI_PROP_PRIM_VERTS);
    // The vertex list may end in null or close into a ring, and the walk stops on either; without
    // the test against the first record a ring would never end.
    for (void *v = first; v;) {
        const double *p = RlModelDoubles(mesh, v, LI_PROP_VERT_WORLD);
        double *delta = RlModelDoubles(mesh, v, kRlPropDeltaRad);
        double *colour = RlModelDoubles(mesh, v, LI_PROP_VERT_COLOUR);
        if (p && delta && colour) {
            // The vertex's own plane through its position.
            RlRadiosityPlane receiver = plane;
            // Puts the receiving plane through the vertex itself: with n = (0, 0, 1) and p = (2,
            // 3, 5), d is -5 and n . p + d is 0.
            receiver.d = -(plane.n[0] * p[0] + plane.n[1] * p[1] + plane.n[2] * p[2]);
            // Gathers over all the sources, so it is cleared once per vertex and not once per
            // source.
            double e[3] = {0, 0, 0};
            int lit = 0;
            for (size_t s = 0; s < count; ++s) {
                int one = 0;
                // A failing transfer leaves at once: vertices already visited keep their new delta
                // and colour, while this one and the rest keep the old.
                if (LtStatus status = RlRadiosityPatchTransfer(sources[s], criteria, p, receiver, e, &one))
                    return status;
                lit |= one;
            }
            for (int i = 0; i < 3; ++i) {
                // The delta is replaced by each batch, whereas the colour sums them, so receiving
                // one batch twice would count it twice in the colour.
                delta[i] = lit ? k * e[i] : 0.0;
                colour[i] += delta[i];
            }
        }
        v = RlModelNext(mesh, v, LI_PROP_VERT_NEXT);
        if (v == first)
            break;
    }
    return 0;
}

// Besides returning power this changes the patch, so it must run once per element and batch. An
// element of area 2 in a patch of area 8 whose corner deltas sum to 6 adds 2/8 * 6/3 = 0.5 to the
// unshot radiosity; with a reflectance of 0.5 in that channel it returns 2 * 0.5 * 6/3 = 2 before
// unit scaling.
double RlRadiosityElementToPatch(RlRadiosityEntity *entity, void *element)
{
    RlRadiosityPatch *patch = RlRadiosityElementPatch(entity->mesh, element);
    const double *area = RlModelDoubles(entity->mesh, element, LI_PROP_POLY_AREA);
    if (!patch || !area || !(patch->area > 0))
        return 0;
    double D[3] = {0, 0, 0};
    // What the element received: its own delta with element sampling, else
    // the mean of its corners'.
    const RlRadiosityState *state = RlRadiosityStateGet();
    const bool elements = state && state->elementSampling;
    const double third = elements ? 1.0 : 0.3333333333;
    if (elements) {
        RlRadiosityElementDelta(entity, element, D);
    } else {
        void *corners[3];
        const size_t n = RlRadiosityElementCornersInto(entity->mesh, element, corners, 3);
        if (n > 3) {
            for (void *v : RlRadiosityElementCorners(entity->mesh, element))
                if (const double *delta = RlModelDoubles(entity->mesh, v, kRlPropDeltaRad))
                    for (int i = 0; i < 3; ++i)
                        D[i] += delta[i];
        } else {
            for (size_t k = 0; k < n; ++k)
                if (const double *delta = RlModelDoubles(entity->mesh, corners[k], kRlPropDeltaRad))
                    for (int i = 0; i < 3; ++i)
                        D[i] += delta[i];
        }
    }
    // Without a cached reflectance the returned power is 0, yet the unshot radiosity below still
    // grows, so RlRadiosityUnshotPower can count it once the reflectance is there.
    const double rho[3] = {patch->reflectanceCached ? patch->reflectance[0] : 0.0,
                           patch->reflectanceCached ? patch->reflectance[1] : 0.0,
                           patch->reflectanceCached ? patch->reflectance[2] : 0.0};
    const double share = *area / patch->area;
    for (int i = 0; i < 3; ++i)
        patch->unshot[i] += share * third * D[i];
    return *area * (rho[0] * D[0] + rho[1] * D[1] + rho[2] * D[2]) * third * SquareScale();
}

// Adds to *power without clearing it, so one total can run over several entities; the caller sets
// the starting value.
void RlRadiosityEntityReflectedPower(RlRadiosityEntity *entity, double *power)
{
    if (!entity || !entity->mesh)
        return;
    void *first = RlModelFirst(entity->mesh, LI_PROP_PRIM_POLYS);
    for (void *e = first; e;) {
        *power += RlRadiosityElementToPatch(entity, e);
        e = RlModelNext(entity->mesh, e, LI_PROP_POLY_NEXT);
        if (e == first)
            break;
    }
}

LtStatus RlRadiosityPatchReflectance(RlRadiosityPatch *patch, double colour[3])
{
    colour[0] = colour[1] = colour[2] = 0;
    // An incomplete patch counts as black and is no error: the colour is already zeroed and the
    // status is 0.
    if (!patch || !patch->entity || !patch->plane)
        return 0;
    // While the flag stands the material is not asked again, so a changed material shows only
    // after the flag has been cleared.
    if (!patch->reflectanceCached) {
        RlRadiosityEntity *e = patch->entity;
        auto *material = static_cast<LtMaterial>(e->material);
        // A missing material takes the failure path below, since 0x40000012 has bit 2 set, the bit
        // tested as the error mark.
        LtStatus status = material ? LiMaterialReset(material) : 0x40000012;
        double c[3] = {0, 0, 0};
        // The vertices are the mesh copy's records: the copy is the
        // primitive they are read through.
        if (!(status & 2))
            status = LiShadingEvalPatchColour(material, e->mesh, 3, patch->vertices, patch->plane, c);
        if (status & 2) {
            LiDiagnosticBegin(status, 1272, kRlRadiosityModule);
            LiDiagnosticGenericPtr(patch);
            LiDiagnosticEnd();
            return 0;
        }
        std::memcpy(patch->reflectance, c, sizeof c);
        patch->reflectanceCached = 1;
    }
    std::memcpy(colour, patch->reflectance, 3 * sizeof(double));
    return 0;
}

void RlRadiosityEntityReflectances(RlRadiosityEntity *entity)
{
    double colour[3];
    // Only the cache filled by the call matters here; the colour it hands back is dropped.
    for (RlRadiosityPatch *p = entity ? entity->patches : nullptr; p; p = p->next)
        if (!p->reflectanceCached)
            RlRadiosityPatchReflectance(p, colour);
}

// A NaN or infinite factor also counts as 1, which keeps it out of the sums it multiplies.
double RlRadiosityEntityDiffuseFactor(const RlRadiosityEntity *e)
{
    const double *k = e && e->mesh ? RlModelDoubles(e->mesh, e->mesh->record, kRlPropDiffuseFactor) : nullptr;
    return k && std::isfinite(*k) ? *k : 1.0;
}

double RlRadiosityUnshotPower(RlRadiosityEntity *first)
{
    double total = 0;
    for (RlRadiosityEntity *e = first; e; e = e->next) {
        if (e->emitterSource)
            continue;
        for (RlRadiosityPatch *p = e->patches; p; p = p->next) {
            if (!p->reflectanceCached)
                continue;
            total += p->area * (p->reflectance[0] * p->unshot[0] + p->reflectance[1] * p->unshot[1] +
                                p->reflectance[2] * p->unshot[2]);
        }
    }
    // Scaled before the lights' power is added, so that power enters as RlRadiositySourcesPower
    // gives it.
    total *= SquareScale();
    const RlRadiosityState *s = RlRadiosityStateGet();
    if (s && s->lightsWaiting)
        total += RlRadiositySourcesPower(nullptr);
    return total;
}

double RlRadiosityConvergence(double R, double S)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    // While lights wait the stored powers and percentage stay untouched, not just the result 0.
    if (!s || s->lightsWaiting)
        return 0;
    // The update works on a copy of the state's three values, which are written back once the
    // percentage has been rounded up.
    RlRadiosityConvergenceState c{s->lastUnshotPower, s->convergedPower, s->convergence};
    double percentage =
        RlRadiosityConvergenceUpdate(&c, RlRadiosityUnshotPower(RlRadiosityEntitiesFirst()), R, S);
    if (percentage > 99.999999)
        percentage = 100.0;
    s->lastUnshotPower = c.lastUnshot;
    s->convergedPower = c.converged;
    s->convergence = percentage;
    return percentage;
}

void RlRadiosityEnergyRestart(LtNat32 execute)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s)
        return;
    s->maxRadiosityValid = 0;
    std::memset(s->maxRadiosity, 0, sizeof s->maxRadiosity);
    std::memset(s->ambient, 0, sizeof s->ambient);
    s->convergedPower = 0;
    s->convergence = 0;
    // A restart keeps the ambient option and the scene size. A full reset forgets the size, after
    // which RlRadiosityRefinementResolve refuses to work until it is known again.
    if (execute == 0x60004) {
        s->lastUnshotPower = s->initialUnshotPower;
        return;
    }
    s->lastUnshotPower = 0;
    s->ambientTerm = 0;
    s->sceneSizeKnown = 0;
}

namespace
{

double TotalArea(const RlRadiosityState *s)
{
    return s->emitterArea + s->receiverArea;
}

} // namespace

// Patches without a cached reflectance add nothing to the sum but still count in the area, so they
// act as black: one cached patch of area 10, reflectance 0.5 and factor 1 in a total area of 40
// averages 0.125.
void RlRadiosityAverageReflectance()
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s)
        return;
    double sum[3] = {0, 0, 0};
    for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next) {
        const double k = RlRadiosityEntityDiffuseFactor(e);
        for (RlRadiosityPatch *p = e->patches; p; p = p->next)
            if (p->reflectanceCached)
                for (int i = 0; i < 3; ++i)
                    sum[i] += p->area * p->reflectance[i] * k;
    }
    const double area = TotalArea(s);
    for (int i = 0; i < 3; ++i)
        s->averageReflectance[i] = area > 0 && std::isfinite(sum[i] / area) ? sum[i] / area : 0.0;
    // The clamp comes before the luminance, so the ratio describes the same colour that the
    // ambient term later uses.
    RlRadiosityReflectanceClamp(s->averageReflectance);
    const double white[3] = {1, 1, 1};
    const double reference = LiPhotoConvertToPhoto(white);
    s->reflectanceLuminance = reference > 0 ? LiPhotoConvertToPhoto(s->averageReflectance) / reference : 0.0;
}

void RlRadiosityAmbientUpdate()
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s)
        return;
    // Zero stands for not yet computed, so a scene that really is black is averaged anew on each
    // call.
    if (s->reflectanceLuminance == 0)
        RlRadiosityAverageReflectance();
    double sum[3] = {0, 0, 0};
    for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next)
        for (RlRadiosityPatch *p = e->patches; p; p = p->next)
            if (p->reflectanceCached)
                for (int i = 0; i < 3; ++i)
                    sum[i] += p->area * p->reflectance[i] * p->unshot[i];
    RlRadiosityAmbient(sum, TotalArea(s), s->averageReflectance, s->ambient);
}

// Vertex-mode receiving and the hand-over of reflected power to patches.
#include "rp_recv.h"

#include "ge_model.h"

#include <cstring>

namespace
{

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
    std::memcpy(plane.n, entity->patches->plane, 3 * sizeof(double));
    plane.d = entity->patches->plane[3];
    LtPrimitive mesh = entity->mesh;
    void *first = RlModelFirst(mesh, LI_PROP_PRIM_VERTS);
    for (void *v = first; v;) {
        const double *p = RlModelDoubles(mesh, v, LI_PROP_VERT_WORLD);
        double *delta = RlModelDoubles(mesh, v, kRlPropDeltaRad);
        double *colour = RlModelDoubles(mesh, v, LI_PROP_VERT_COLOUR);
        if (p && delta && colour) {
            // The vertex's own plane through its position.
            RlRadiosityPlane receiver = plane;
            receiver.d = -(plane.n[0] * p[0] + plane.n[1] * p[1] + plane.n[2] * p[2]);
            double e[3] = {0, 0, 0};
            int lit = 0;
            for (size_t s = 0; s < count; ++s) {
                int one = 0;
                if (LtStatus status = RlRadiosityPatchTransfer(sources[s], criteria, p, receiver, e, &one))
                    return status;
                lit |= one;
            }
            for (int i = 0; i < 3; ++i) {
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

double RlRadiosityElementToPatch(RlRadiosityEntity *entity, void *element)
{
    RlRadiosityPatch *patch = RlRadiosityElementPatch(entity->mesh, element);
    const double *area = RlModelDoubles(entity->mesh, element, LI_PROP_POLY_AREA);
    if (!patch || !area || !(patch->area > 0))
        return 0;
    double D[3] = {0, 0, 0};
    for (void *v : RlRadiosityElementCorners(entity->mesh, element))
        if (const double *delta = RlModelDoubles(entity->mesh, v, kRlPropDeltaRad))
            for (int i = 0; i < 3; ++i)
                D[i] += delta[i];
    const double rho[3] = {patch->reflectanceCached ? patch->reflectance[0] : 0.0,
                           patch->reflectanceCached ? patch->reflectance[1] : 0.0,
                           patch->reflectanceCached ? patch->reflectance[2] : 0.0};
    const double share = *area / patch->area;
    for (int i = 0; i < 3; ++i)
        patch->unshot[i] += share * 0.3333333333 * D[i];
    return *area * (rho[0] * D[0] + rho[1] * D[1] + rho[2] * D[2]) * 0.3333333333 * SquareScale();
}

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

// The affine family of 2D texture spaces. Only the 2D part of the argument
// transform is used: its upper-left 2 x 2 block and the s and t entries of
// its translation row. A map without shear or rotation scales and shifts
// each axis on its own; a general map transforms the point and, when the
// caller gives the surface's two derivative vectors, carries them through
// the same map expressed in the frame of those vectors. That carried map
// depends only on the primitive and the two vectors, so each shading
// thread keeps the last one in its own slot of the image shader table.
#include "si_tf2d.h"

#include "limemman.h"
#include "sh_pipe.h"
#include "si_thred.h"

#include <cmath>
#include <cstring>

LI_EXPORT _LtTransform *LiTransformCopy(_LtTransform *transform);
LI_EXPORT LtStatus LiTransformDestroy(_LtTransform *transform);
LI_EXPORT LtStatus LiTransformGetMatrix(_LtTransform *transform, LtFloat matrix[16]);

namespace
{

constexpr LtNat32 kTransformArgument = 12;

void *MainTable()
{
    RlShadingContext *context = RlShadingContextGet();
    return context ? &context->imageShaderTable : nullptr;
}

void Identity(double *m)
{
    LiMatrixSetIdentity(m);
}

void DropTransform(RlTextureSpace2DAffine *r)
{
    if (r->transform)
        LiTransformDestroy(r->transform);
    r->transform = nullptr;
}

void Cross(const double *a, const double *b, double *out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// C = M0 T M0^-1, with M0's rows D1, D2 and D1 x D2; the identity when M0
// is singular.
void BuildCarry(const double *forward, const double *d1, const double *d2, RlTextureSpaceState *out)
{
    double *m0 = out->m0;
    Identity(m0);
    double n[3];
    Cross(d1, d2, n);
    for (int i = 0; i < 3; ++i) {
        m0[i] = d1[i];
        m0[4 + i] = d2[i];
        m0[8 + i] = n[i];
    }
    const double determinant = LiMatrixDeterminant(m0);
    if (determinant == 0 || !std::isfinite(determinant)) {
        Identity(out->m0Inverse);
        Identity(out->carry);
        return;
    }
    LiMatrixInverse(m0, determinant, out->m0Inverse);
    double product[16];
    LiMatrixMultiply(product, m0, forward);
    LiMatrixMultiply(out->carry, product, out->m0Inverse);
}

void Apply(const double *c, const double *v, double *out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = c[4 * i] * v[0] + c[4 * i + 1] * v[1] + c[4 * i + 2] * v[2];
}

} // namespace

RlTextureSpace2DAffine *RlTextureSpace2DAffineCreate(void)
{
    auto *r = static_cast<RlTextureSpace2DAffine *>(LiAllocate(sizeof(RlTextureSpace2DAffine)));
    if (!r)
        return nullptr;
    std::memset(r, 0, sizeof *r);
    Identity(r->forward);
    Identity(r->inverse);
    void *table = MainTable();
    r->slot = table ? RlImageTextureSpaceSlotAllocate(table) : -1;
    return r;
}

void RlTextureSpace2DAffineDestroy(RlTextureSpace2DAffine *r)
{
    if (!r)
        return;
    if (void *table = MainTable(); table && r->slot >= 0)
        RlImageTextureSpaceSlotFree(table, static_cast<LtNat32>(r->slot));
    DropTransform(r);
    LiDeallocate(r);
}

RlTextureSpace2DAffine *RlTextureSpace2DAffineCopy(const RlTextureSpace2DAffine *source)
{
    RlTextureSpace2DAffine *r = RlTextureSpace2DAffineCreate();
    if (!r)
        return nullptr;
    const LtInt32 slot = r->slot;
    std::memcpy(r, source, sizeof *r);
    r->slot = slot;
    r->transform = nullptr;
    if (source->transform) {
        r->transform = LiTransformCopy(source->transform);
        if (!r->transform) {
            RlTextureSpace2DAffineDestroy(r);
            return nullptr;
        }
    }
    return r;
}

bool RlTextureSpace2DAffineSet(RlTextureSpace2DAffine *r, LtNat32 argument, const LtData *value)
{
    if (argument != kTransformArgument || value->type != LtTypeGenericPtr || !value->value.ptr)
        return false;
    _LtTransform *copy = LiTransformCopy(static_cast<_LtTransform *>(value->value.ptr));
    if (!copy)
        return false;
    DropTransform(r);
    r->transform = copy;
    return true;
}

bool RlTextureSpace2DAffineGet(const RlTextureSpace2DAffine *r, LtNat32 argument, LtData *value)
{
    if (argument != kTransformArgument)
        return false;
    value->type = LtTypeGenericPtr;
    value->value.ptr = r->transform ? LiTransformCopy(r->transform) : nullptr;
    return true;
}

LtStatus RlTextureSpace2DAffineReset(RlTextureSpace2DAffine *r)
{
    if (r->kind != 5)
        return 0;
    // A carried map cached for the old transform must not outlive it: the
    // resetting thread's state starts again (render threads copy fresh
    // states when they start).
    if (void *table = MainTable(); table && r->slot >= 0)
        if (RlTextureSpaceState *state = RlImageTextureSpaceSlotGet(table, static_cast<LtNat32>(r->slot))) {
            std::memset(state, 0, sizeof *state);
            Identity(state->m0);
            Identity(state->m0Inverse);
            Identity(state->carry);
        }
    Identity(r->forward);
    Identity(r->inverse);
    r->flip = 0;
    r->general = 0;
    if (!r->transform)
        return 0;
    double m[16];
    if ((LiTransformGetMatrix(r->transform, m) & 2))
        return 10;
    // Keep the upper-left 2 x 2 block and the s, t translation.
    double a[16];
    Identity(a);
    a[0] = m[0];
    a[1] = m[1];
    a[4] = m[4];
    a[5] = m[5];
    a[12] = m[12];
    a[13] = m[13];
    const double determinant = a[0] * a[5] - a[4] * a[1];
    if (determinant == 0 || !std::isfinite(determinant) || !std::isfinite(a[12]) || !std::isfinite(a[13]))
        return 10;
    std::memcpy(r->forward, a, sizeof a);
    r->inverse[0] = a[5] / determinant;
    r->inverse[1] = -a[1] / determinant;
    r->inverse[4] = -a[4] / determinant;
    r->inverse[5] = a[0] / determinant;
    r->inverse[12] = -(a[12] * r->inverse[0] + a[13] * r->inverse[4]);
    r->inverse[13] = -(a[12] * r->inverse[1] + a[13] * r->inverse[5]);
    r->flip = determinant < 0;
    r->general = a[4] != 0 || a[1] != 0;
    return 0;
}

LtStatus RlTextureSpace2DAffineSample(const RlTextureSpace2DAffine *r, double *s, double *t, double *ds,
                                      double *dt, double *d1, double *d2)
{
    const double *m = r->forward;
    RlShaderGlobals *globals = LiShaderGetGlobals();
    if (!r->general) {
        *s = m[0] * *s + m[12];
        *t = m[5] * *t + m[13];
        if (ds)
            *ds /= m[0];
        if (dt)
            *dt /= m[5];
    } else {
        const double s0 = *s, t0 = *t;
        *s = s0 * m[0] + t0 * m[4] + m[12];
        *t = s0 * m[1] + t0 * m[5] + m[13];
        if (d1 && d2) {
            RlTextureSpaceState local;
            RlTextureSpaceState *state = nullptr;
            if (r->slot >= 0)
                if (RlShadingContext *context = RlShadingContextGet())
                    state =
                        RlImageTextureSpaceSlotGet(&context->imageShaderTable, static_cast<LtNat32>(r->slot));
            void *primitive = globals ? globals->prim : nullptr;
            const bool cached = state && state->primitive == primitive &&
                                std::memcmp(state->inputs[0], d1, 3 * sizeof(double)) == 0 &&
                                std::memcmp(state->inputs[1], d2, 3 * sizeof(double)) == 0;
            if (!state)
                state = &local;
            if (!cached) {
                BuildCarry(m, d1, d2, state);
                state->primitive = primitive;
                std::memcpy(state->inputs[0], d1, 3 * sizeof(double));
                std::memcpy(state->inputs[1], d2, 3 * sizeof(double));
                Apply(state->carry, d1, state->carried[0]);
                Apply(state->carry, d2, state->carried[1]);
                for (int k = 0; k < 2; ++k) {
                    const double *v = state->carried[k];
                    state->ratios[k] = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                }
            }
            std::memcpy(d1, state->carried[0], 3 * sizeof(double));
            std::memcpy(d2, state->carried[1], 3 * sizeof(double));
            if (ds && dt) {
                double *vectors[2] = {d1, d2};
                double *lengths[2] = {ds, dt};
                for (int k = 0; k < 2; ++k) {
                    double *v = vectors[k];
                    for (int i = 0; i < 3; ++i)
                        v[i] *= *lengths[k];
                    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                    *lengths[k] = length;
                    if (length > 0)
                        for (int i = 0; i < 3; ++i)
                            v[i] /= length;
                }
            }
        } else {
            if (ds)
                *ds = 0;
            if (dt)
                *dt = 0;
        }
    }
    if (r->flip && globals)
        globals->textureOrientation[0] = !globals->textureOrientation[0];
    return 0;
}

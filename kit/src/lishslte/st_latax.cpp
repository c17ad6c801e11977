// "local auto axis": per shading point, the axis plane that faces the
// normal best in the primitive's own coordinates. For a primitive whose
// "P" is the world point (flag 0x20000000) the point is carried back
// through the primitive's transform and stretched by its scale factors,
// so the texture keeps its size on a scaled primitive; ds and dt undo
// those factors.
//
// One instance is evaluated by every render thread at once, so the
// evaluate entry writes nothing of the instance: the scale factors of the
// last transform a thread decomposed are kept per thread, keyed by that
// transform's matrix. Factors come only from a decomposition that
// succeeded; a transform that cannot be taken apart, and every primitive
// without the flag, see factors of 1, so ds and dt are never divided by 0
// or by another primitive's factors. The uniforms keep the cache's reset
// state, which the prepare entry writes.
#include "st_axis.h"
#include "st_space.h"
#include "lixform.h"

#include <cmath>
#include <cstring>

struct _LtPrimitive;
LI_EXPORT LtTransform LiPrimitiveGetTransform(_LtPrimitive *primitive);
LI_EXPORT LtNat32 LiPrimitiveGetFlags(_LtPrimitive *primitive);

namespace
{

enum : LtNat32
{
    kCachedPrimitive = 2, // uniforms after the two of the axis planes
    kFactorX,
    kFactorY,
    kFactorZ,
};
// The primitive flag of primitives whose "P" is the world point.
constexpr LtNat32 kWorldPoint = 0x20000000;

LtStatus Prepare(void *data)
{
    LtStatus status = RlStAxisPrepare(data, 0);
    LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStUniform, kCachedPrimitive, &none);
    for (LtNat32 slot : {kFactorX, kFactorY, kFactorZ})
        RlStSetReal(data, kRlStUniform, slot, 1.0);
    return status;
}

// The scale factors of the transform, from the calling thread's cache when
// its matrix is the one decomposed last.
struct Factors
{
    double matrix[16];
    double scale[3];
    bool valid;
};

void ScaleFactors(LtTransform transform, double *out)
{
    thread_local Factors cached{};
    out[0] = out[1] = out[2] = 1;
    double m[16];
    if (LiTransformGetMatrix(transform, m) & 2)
        return;
    if (!cached.valid || std::memcmp(cached.matrix, m, sizeof m) != 0) {
        double components[16];
        double scale[3] = {1, 1, 1};
        if (!(LiTransformGetComponents(transform, components) & 2))
            for (int i = 0; i < 3; ++i)
                if (std::isfinite(components[i]) && components[i] != 0)
                    scale[i] = components[i];
        std::memcpy(cached.matrix, m, sizeof m);
        std::memcpy(cached.scale, scale, sizeof scale);
        cached.valid = true;
    }
    std::memcpy(out, cached.scale, sizeof cached.scale);
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    auto *primitive = static_cast<_LtPrimitive *>(g->prim);
    const LtTransform transform = primitive ? LiPrimitiveGetTransform(primitive) : nullptr;
    double q[3] = {g->P[0], g->P[1], g->P[2]}, n[3] = {g->N[0], g->N[1], g->N[2]};
    double factors[3] = {1, 1, 1};
    if (transform) {
        if (LiPrimitiveGetFlags(primitive) & kWorldPoint) {
            ScaleFactors(transform, factors);
            double local[3];
            if (!(LiTransformInverseDoublePoint(local, g->P, transform) & 2))
                for (int i = 0; i < 3; ++i)
                    q[i] = local[i] * factors[i];
        }
        double normal[3];
        if (!(LiTransformInverseDoubleNormal(normal, g->P, g->N, transform) & 2))
            std::memcpy(n, normal, sizeof normal);
    }
    bool negative = false;
    const RlStAxis axis = RlStAxisFacing(n, &negative);
    RlStAxisProject(g, data, q, axis, negative);
    // The factors along the axes s and t follow.
    const int sAxis = axis == RlStAxis::X ? 1 : 0, tAxis = axis == RlStAxis::Z ? 1 : 2;
    const double scale = g->ds;
    g->ds = scale / factors[sAxis];
    g->dt = scale / factors[tAxis];
    return 0;
}

} // namespace

LtStatus rls_local_auto_axis_texture_spa(void)
{
    static constexpr RlStRange kLimits = RlStAtLeast(0);
    const RlStArgument arguments[] = {RlStSpaceReal(23, "scale", 1, kRlVersion56, &kLimits)};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100},      {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeGenericPtr, 0x100}, {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},      {"Unnamed", LtTypeFloat, 0x100},
    };
    static const char *const kGlobals[] = {"P", "N", "s", "t", "dPds", "dPdt", "ds", "dt"};
    RlStDeclaration d = RlStSpaceDeclaration("local auto axis", Evaluate, Prepare);
    d.arguments = arguments;
    d.uniforms = kUniforms;
    d.globals = kGlobals;
    return RlStConstruct(d);
}

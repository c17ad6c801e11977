// The projection onto the axis planes that the planes and the axis-fitted
// spaces make, and the declaration the three planes share.
#include "st_axis.h"
#include "st_space.h"

#include <cmath>

namespace
{

double Uniform(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, index, &v);
    return v.value.d;
}

void Set(double *out, double x, double y, double z)
{
    out[0] = x, out[1] = y, out[2] = z;
}

} // namespace

LtStatus RlStAxisPrepare(void *data, LtNat32 scaleArgument)
{
    const double scale = RlStReal(data, scaleArgument);
    RlStSetReal(data, kRlStUniform, kRlStAxisReciprocal, scale == 0 ? 1.0 : 1 / scale);
    RlStSetReal(data, kRlStUniform, kRlStAxisScale, scale == 0 ? 1.0 : scale);
    return 0;
}

RlStAxis RlStAxisFacing(const double *n, bool *negative)
{
    const double x = std::fabs(n[0]), y = std::fabs(n[1]), z = std::fabs(n[2]);
    if (x > y && x > z) {
        *negative = n[0] < 0;
        return RlStAxis::X;
    }
    if (x <= y && y > z) {
        *negative = n[1] < 0;
        return RlStAxis::Y;
    }
    *negative = n[2] < 0;
    return RlStAxis::Z;
}

void RlStAxisProject(RlShaderGlobals *g, void *data, const double *q, RlStAxis axis, bool negative)
{
    const double r = Uniform(data, kRlStAxisReciprocal);
    // t runs against the plane's second axis; on the far side of X and Y
    // s turns round, on the far side of Z t does.
    switch (axis) {
    case RlStAxis::X:
        g->s = negative ? -q[1] * r : q[1] * r;
        g->t = -q[2] * r;
        Set(g->dPds, 0, negative ? -1 : 1, 0);
        Set(g->dPdt, 0, 0, -1);
        break;
    case RlStAxis::Y:
        g->s = negative ? q[0] * r : -q[0] * r;
        g->t = -q[2] * r;
        Set(g->dPds, negative ? 1 : -1, 0, 0);
        Set(g->dPdt, 0, 0, -1);
        break;
    case RlStAxis::Z:
        g->s = q[0] * r;
        g->t = negative ? q[1] * r : -q[1] * r;
        Set(g->dPds, 1, 0, 0);
        Set(g->dPdt, 0, negative ? 1 : -1, 0);
        break;
    }
    g->ds = g->dt = Uniform(data, kRlStAxisScale);
}

namespace
{

LtStatus PrepareScale(void *data)
{
    return RlStAxisPrepare(data, 0);
}

} // namespace

LtStatus RlStAxisPlaneConstruct(const char *name, RlStEvaluateFunc evaluate)
{
    static constexpr RlStRange kLimits = RlStAtLeast(0);
    const RlStArgument arguments[] = {RlStSpaceReal(23, "scale", 1, kRlVersion56, &kLimits)};
    RlStDeclaration d = RlStSpaceDeclaration(name, evaluate, PrepareScale);
    d.arguments = arguments;
    d.uniforms = kRlStAxisUniforms;
    d.globals = kRlStPointGlobals;
    return RlStConstruct(d);
}

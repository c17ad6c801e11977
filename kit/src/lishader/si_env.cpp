// Environment maps, and the surface curvature estimate that widens
// reflection look-ups on curved surfaces.
#include "si_pixpl.h"
#include "lishader.h"

#include <cmath>

struct _LtPrimitive;
LI_EXPORT LtStatus LiPolygonGetProperty(_LtPrimitive *primitive, void *polygon, LtNat32 id, LtData *value)
    __attribute__((weak));

namespace
{

constexpr LtNat32 kPropSqrtArea = 533, kPropAngle = 534;

// A polygon's single-double property, 0 when it cannot be read.
double PolygonScalar(void *primitive, void *polygon, LtNat32 id)
{
    LtData value{};
    if (!LiPolygonGetProperty ||
        LiPolygonGetProperty(static_cast<_LtPrimitive *>(primitive), polygon, id, &value) & 2 ||
        !value.value.ptr)
        return 0;
    return *static_cast<const double *>(value.value.ptr);
}

} // namespace

double LiSurfaceCurvature(void)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!g || !g->prim || !g->poly)
        return 0;
    const double K = PolygonScalar(g->prim, g->poly, kPropAngle);
    if (!(K > 0))
        return 0;
    const double A = PolygonScalar(g->prim, g->poly, kPropSqrtArea);
    double p;
    if (c->perspectiveView) {
        p = c->viewParam26 ? *c->viewParam26 * g->modI : 0;
    } else {
        const double *x = c->pixelStepX;
        p = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    }
    const double d = g->I[0] * g->Ng[0] + g->I[1] * g->Ng[1] + g->I[2] * g->Ng[2];
    // Seen exactly edge-on (d = 0), or over a polygon of no area, the
    // quotient has no finite value: the surface counts as fully curved.
    if (d == 0 || A == 0)
        return M_PI;
    const double k = -(K * p / d) / A;
    return std::isnan(k) || k > M_PI ? M_PI : k;
}

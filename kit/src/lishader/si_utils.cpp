// The smooth step, the rectangular wave's integral, the noise perturbation
// of the pattern generators and the shader prototype queries.
#include "si_utils.h"
#include "sh_pipe.h"

#include <algorithm>
#include <cmath>

// The noise service.
LI_EXPORT double LiNoise2(double x, double y);

double LiSmoothStep(double edge0, double edge1, double x)
{
    // For a numeric x, equal edges always end in one of these two tests, so the division below
    // never meets a zero width.
    if (x <= edge0)
        return 0;
    if (x >= edge1)
        return 1;
    const double t = (x - edge0) / (edge1 - edge0);
    // Two parabolas meet at t = 0.5 with the same value and slope: t = 0.25 gives 0.125, t = 0.75
    // gives 0.875.
    if (t <= 0.5)
        return 2 * t * t;
    return 1 - 2 * (1 - t) * (1 - t);
}

double LiRectWaveIntegration(double x0, double x1, double duty)
{
    const double k0 = std::floor(x0), k1 = std::floor(x1);
    const double f0 = x0 - k0, f1 = x1 - k1;
    // Both ends lie in one period, so the result is the part of [f0, f1] below duty.
    if (k0 == k1) {
        if (duty < f0)
            return 0;
        if (duty < f1)
            return duty - f0;
        return f1 - f0;
    }
    // Tail of the first period, head of the last, then the whole periods between: 0.25 to 2.5 at
    // duty 0.5 gives 0.25 + 0.5 + 0.5 = 1.25.
    return std::max(duty - f0, 0.0) + std::min(duty, f1) + duty * (k1 - k0 - 1);
}

double RlNoise2Perturb(double value, double x, double y, double frequency, double amplitude)
{
    value += (LiNoise2(x * frequency, y * frequency) - 0.5) * amplitude;
    // A value that is not a number is not within [0, 1] either.
    if (!(value >= 0))
        return 0;
    return std::min(value, 1.0);
}

LtNat32 RlShaderGetArgCount(LtShader shader)
{
    LtShaderPrototype prototype = shader ? LiShaderGetShaderPrototype(shader) : nullptr;
    return prototype ? RlShaderPrototypeGetArgCount(prototype) : 0;
}

LtNat32 RlShaderGetClass(LtShader shader)
{
    LtShaderPrototype prototype = shader ? LiShaderGetShaderPrototype(shader) : nullptr;
    LtData out{};
    // Only the status bit of value 2 counts as failure here; 0 also answers a null shader.
    if (!prototype || LiShaderPrototypeEnquire(prototype, 0x9B0002, nullptr, &out) & 2)
        return 0;
    return out.value.n32;
}

const char *RlShaderGetName(LtShader shader)
{
    LtShaderPrototype prototype = shader ? LiShaderGetShaderPrototype(shader) : nullptr;
    LtData out{};
    if (!prototype || LiShaderPrototypeEnquire(prototype, 0x9B0001, nullptr, &out) & 2)
        return nullptr;
    return out.value.str;
}

double RlShadePixelSize(const RlShadingContext *c, const RlShaderGlobals *g)
{
    // A perspective view without its parameter or globals answers 0; the other branch never reads
    // g.
    if (c->perspectiveView)
        return c->viewParam26 && g ? *c->viewParam26 * g->modI : 0;
    const double *x = c->pixelStepX;
    return std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
}

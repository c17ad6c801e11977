// Mirror reflection and refraction of directions, and the reversal and
// clamping of shading normals, for reflectance, environment and
// anti-aliasing code and compiled shaders.
#include "si_fres.h"
#include "lishader.h"

#include <cmath>

namespace
{

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

void LiReflect(double *out, const double *I, const double *N)
{
    if (!out || !I || !N)
        return;
    const double c = 2 * Dot(I, N);
    const double r[3] = {I[0] - c * N[0], I[1] - c * N[1], I[2] - c * N[2]};
    out[0] = r[0], out[1] = r[1], out[2] = r[2];
}

LtInt32 LiRefract(double *out, const double *I, const double *N, double n)
{
    if (!out || !I || !N)
        return 0;
    const double b = Dot(I, N);
    const bool front = b <= 0;
    // n is the ratio seen from the front (N against I) and is inverted when the ray leaves through
    // the back, where N also counts as flipped.
    const double index = front ? n : 1 / n;
    const double cosine = front ? -b : b;
    const double g2 = index * index - 1 + cosine * cosine;
    // Total internal reflection leaves out untouched: leaving n = 1.5 at cosine 0.6 gives 0.444 -
    // 1 + 0.36 = -0.196. The negated test also stops a NaN.
    if (!(g2 >= 0))
        return 0;
    const double g = std::sqrt(g2);
    const double scale = front ? 1 / n : n, along = front ? cosine - g : g - cosine;
    double t[3];
    for (int i = 0; i < 3; ++i)
        t[i] = scale * (I[i] + along * N[i]);
    out[0] = t[0], out[1] = t[1], out[2] = t[2];
    return 1;
}

void LiReverseNormals(void)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!g || !g->reverse)
        return;
    for (int i = 0; i < 3; ++i) {
        if (g->N)
            g->N[i] = -g->N[i];
        // The flag stays set, so a second call turns both normals back.
        g->Ng[i] = -g->Ng[i];
    }
}

void LiClampNormal(double *N, const double *M, const double *V)
{
    if (!N || !M || !V)
        return;
    const double h = Dot(N, M);
    if (h >= 0.999)
        return;
    const double mv = Dot(M, V);
    const double s2 = 1 - mv * mv;
    const double s = s2 > 0 ? std::sqrt(s2) : 0;
    // r is the least allowed squared cosine between N and M: 0.5 (45 degrees) when V lies along M,
    // 1 when V is at right angles to it, which forces N onto M.
    const double r = (s + 1) / 2;
    if (h > 0 && h * h >= r)
        return;
    const double rest = 1 - h * h;
    if (rest > 0) {
        // N keeps its component across M and gets the cosine sqrt(r) with it.
        const double o = std::sqrt((1 - r) / rest);
        const double m = std::sqrt(r) - h * o;
        for (int i = 0; i < 3; ++i)
            N[i] = o * N[i] + m * M[i];
    } else {
        // N is exactly opposed to M here and has no direction across it to keep.
        N[0] = M[0], N[1] = M[1], N[2] = M[2];
    }
}

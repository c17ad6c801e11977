// Normals of displaced surfaces: the shading normal of a relief given as a
// height function, by finite differences along two tangents of the
// current normal (a function of the 3D point) or along the texture axes (a
// function of s and t).
#include "si_disp.h"
#include "sh_pipe.h"
#include "si_utils.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kStep2D = 0.01;

void Cross(const double *a, const double *b, double *out)
{
    const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
    out[0] = x, out[1] = y, out[2] = z;
}

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Normalises v in place; a zero vector stays zero.
void Normalise(double *v)
{
    const double length = std::sqrt(Dot(v, v));
    if (length > 0)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
}

void Copy(double *out, const double *v)
{
    out[0] = v[0], out[1] = v[1], out[2] = v[2];
}

const double kZero[3] = {0, 0, 0};

const double *Or(const double *v)
{
    return v ? v : kZero;
}

// a × b (b × a when swapped) of the two tangents U·0.01 + ds·N and
// V·0.01 + dt·N, normalised.
void TangentCross(const double *u, const double *v, const double *n, double ds, double dt, bool swapped,
                  double *out)
{
    double a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = kStep2D * u[i] + ds * n[i];
        b[i] = kStep2D * v[i] + dt * n[i];
    }
    if (swapped)
        Cross(b, a, out);
    else
        Cross(a, b, out);
    Normalise(out);
}

} // namespace

double *LiCalculateNormal3D(double *normal, const double *point, RlHeightFunction3D height, void *data)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!normal || !point || !height || !g)
        return normal;
    const double *n = Or(g->N);
    // Two tangents of the normal.
    double t1[3], t2[3];
    if (std::fabs(n[0]) >= 0.001 || std::fabs(n[1]) >= 0.001) {
        t1[0] = -n[1], t1[1] = n[0], t1[2] = 0;
    } else {
        t1[0] = -n[2], t1[1] = 0, t1[2] = n[0];
    }
    Cross(n, t1, t2);
    // A fiftieth of the pixel at the point, within [0.0001, 0.01].
    const double size = RlShadePixelSize(c, g);
    const double step = std::clamp(std::isfinite(size) ? 0.02 * size : 0.01, 0.0001, 0.01);
    Normalise(t1);
    Normalise(t2);
    double p1[3], p2[3];
    for (int i = 0; i < 3; ++i) {
        t1[i] *= step, t2[i] *= step;
        p1[i] = point[i] + t1[i], p2[i] = point[i] + t2[i];
    }
    const double h0 = height(point, data), h1 = height(p1, data), h2 = height(p2, data);
    double a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = (t1[i] + (h1 - h0) * n[i]) / step;
        b[i] = (t2[i] + (h2 - h0) * n[i]) / step;
    }
    Cross(a, b, normal);
    Normalise(normal);
    return normal;
}

double *LiCalculateNormal2D(double *normal, double s, double t, RlHeightFunction2D height, void *data)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!normal || !height || !g)
        return normal;
    const double *n = Or(g->N);
    const double h0 = height(s, t, data);
    const double ds = height(s + kStep2D, t, data) - h0, dt = height(s, t + kStep2D, data) - h0;
    if (ds == 0 && dt == 0) {
        Copy(normal, n);
        return normal;
    }
    const bool swapped = (g->textureOrientation[0] != 0) != (g->textureOrientation[1] != 0);
    const double *u = Or(g->dPds), *v = Or(g->dPdt);
    const bool vertexFrame =
        g->vertexOffsets[kRlVertexNormal] >= 0 && g->vertexOffsets[kRlVertexTextureCoordinates] >= 0;
    if (!vertexFrame) {
        TangentCross(u, v, n, ds, dt, swapped, normal);
        return normal;
    }
    // With interpolated normals the relief is built on the geometric normal
    // and then turned with it onto the shading normal.
    double built[3];
    TangentCross(u, v, g->Ng, ds, dt, swapped, built);
    const double q = Dot(n, g->Ng);
    if (1 - q < 1e-6) {
        Copy(normal, built);
        return normal;
    }
    if (q > 0.85 && Dot(built, g->Ng) > 0.85) {
        for (int i = 0; i < 3; ++i)
            normal[i] = built[i] - g->Ng[i] + n[i];
        Normalise(normal);
        return normal;
    }
    // Turn the relief's normal by the rotation that takes Ng onto N (about
    // Ng × N by acos q): a normal sees only the rotation's linear part, so
    // the axis's place does not matter.
    double axis[3];
    Cross(g->Ng, n, axis);
    Normalise(axis);
    const double angle = std::acos(std::clamp(q, -1.0, 1.0));
    const double cosine = std::cos(angle), sine = std::sin(angle), along = Dot(axis, built);
    double across[3];
    Cross(axis, built, across);
    for (int i = 0; i < 3; ++i)
        normal[i] = built[i] * cosine + across[i] * sine + axis[i] * along * (1 - cosine);
    return normal;
}

// Fresnel reflectance: the dielectric form of a real refractive index, the
// conductor form of a complex one (n + ik, per colour channel) and a form
// over the wave impedances of the two media, which also tracks the medium a
// ray leaves.
//
// The shader globals' I is the vector from the eye to the point, of length
// modI rather than 1; the formulas need the cosine of the incidence angle,
// so the Li forms work with I made a unit vector.
#include "si_fres.h"
#include "lishader.h"

#include <cmath>

namespace
{

// The wave impedance of free space, in ohms.
constexpr double kFreeSpaceImpedance = 376.7;

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The unit copy of v; a zero vector stays zero.
void Unit(const double *v, double *out)
{
    const double length = std::sqrt(Dot(v, v));
    for (int i = 0; i < 3; ++i)
        out[i] = length > 0 ? v[i] / length : 0;
}

RlShaderGlobals *Globals()
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? c->shaderGlobals : nullptr;
}

// The dielectric form over unit I and N: 1, or 0 on total internal
// reflection (reflectance 1.0, refracted untouched).
LtInt32 Dielectric(const double *I, const double *N, double n, double *reflectance, double *reflected,
                   double *refracted)
{
    const double c = Dot(I, N);
    if (reflected)
        for (int i = 0; i < 3; ++i)
            reflected[i] = I[i] - 2 * c * N[i];
    const bool front = c <= 0;
    const double cosine = front ? -c : c;
    const double index = front ? n : 1 / n;
    const double g2 = index * index - 1 + cosine * cosine;
    if (!(g2 >= 0)) {
        *reflectance = 1.0;
        return 0;
    }
    const double g = std::sqrt(g2);
    if (refracted) {
        const double scale = front ? 1 / n : n, along = front ? cosine - g : g - cosine;
        for (int i = 0; i < 3; ++i)
            refracted[i] = scale * (I[i] + along * N[i]);
    }
    // Grazing incidence on a matched index (no interface at all) would
    // divide 0 by 0: nothing is reflected there.
    if (g + cosine == 0) {
        *reflectance = 0.0;
        return 1;
    }
    const double a = (g - cosine) / (g + cosine);
    const double b = (cosine * (g + cosine) - 1) / (cosine * (g - cosine) + 1);
    *reflectance = 0.5 * a * a * (1 + b * b);
    return 1;
}

void Conductor(const double *I, const double *N, const double *n, const double *k, double *reflectance,
               double *reflected)
{
    double c = Dot(I, N);
    if (reflected)
        for (int i = 0; i < 3; ++i)
            reflected[i] = I[i] - 2 * c * N[i];
    c = std::fabs(c);
    const double s2 = 1 - c * c;
    for (int channel = 0; channel < 3; ++channel) {
        const double nn = n[channel], kk = k[channel];
        const double h = nn * nn - kk * kk - s2, q = -2 * nn * kk;
        const double a2 = (std::sqrt(q * q + h * h) + h) / 2;
        double a, b;
        if (a2 > 0) {
            a = std::sqrt(a2);
            b = q / (2 * a);
        } else {
            a = a2;
            b = std::sqrt(-h);
        }
        const double rs = ((a - c) * (a - c) + b * b) / 2 / ((a + c) * (a + c) + b * b);
        const double bc = b * c, plus = (a + c) * c - 1, minus = (a - c) * c + 1;
        reflectance[channel] = rs + rs * (bc * bc + plus * plus) / (bc * bc + minus * minus);
    }
}

// One amplitude ratio; a vanishing denominator (grazing on both sides)
// reflects everything.
double Ratio(double numerator, double denominator)
{
    return denominator != 0 ? numerator / denominator : 1.0;
}

// The impedance form over unit I and a normal made unit in place.
LtInt32 Impedance(const double *I, double *N, double n, double Z, double *reflectance, double *reflected,
                  double *refracted, double *outSlot, double *mediumSlot)
{
    Unit(N, N);
    const double V[3] = {-I[0], -I[1], -I[2]};
    double t = Dot(N, V);
    if (reflected)
        for (int i = 0; i < 3; ++i)
            reflected[i] = 2 * t * N[i] - V[i];
    double z1, z2, scale, w, normal[3];
    if (t >= 0) {
        z1 = Z, z2 = kFreeSpaceImpedance, scale = n, w = 1 / n;
        for (int i = 0; i < 3; ++i)
            normal[i] = -N[i];
    } else {
        if (outSlot && mediumSlot)
            *outSlot = *mediumSlot;
        if (mediumSlot)
            *mediumSlot = 0;
        t = -t;
        z1 = kFreeSpaceImpedance, z2 = Z, scale = 1 / n, w = n;
        for (int i = 0; i < 3; ++i)
            normal[i] = N[i];
    }
    const double H = 1 - (1 - t * t) * w * w;
    if (!(H >= 0 && H <= 1)) {
        *reflectance = 1.0;
        return 0;
    }
    const double u = std::sqrt(H);
    if (refracted)
        for (int i = 0; i < 3; ++i)
            refracted[i] = I[i] + u * scale * normal[i];
    const double rs = Ratio(t * z1 - u * z2, t * z1 + u * z2);
    const double rp = Ratio(u * z1 - t * z2, t * z2 + u * z1);
    *reflectance = (rs * rs + rp * rp) / 2;
    return 1;
}

} // namespace

LtInt32 LiFresnelSolidReflect(double *reflectance, double *reflected, double *refracted, double n)
{
    RlShaderGlobals *g = Globals();
    if (!reflectance || !g || !g->N)
        return 0;
    double I[3], N[3];
    Unit(g->I, I);
    N[0] = g->N[0], N[1] = g->N[1], N[2] = g->N[2];
    return Dielectric(I, N, n, reflectance, reflected, refracted);
}

void LiFresnelReflect(double *reflectance, double *reflected, const double *n, const double *k)
{
    RlShaderGlobals *g = Globals();
    if (!reflectance || !n || !k || !g || !g->N)
        return;
    double I[3], N[3];
    Unit(g->I, I);
    N[0] = g->N[0], N[1] = g->N[1], N[2] = g->N[2];
    Conductor(I, N, n, k, reflectance, reflected);
}

LtInt32 LiFresnelReflectCoeff(double *reflectance, double *reflected, double *refracted, double n, double Z,
                              double *outSlot, double *mediumSlot)
{
    RlShaderGlobals *g = Globals();
    if (!reflectance || !g || !g->N)
        return 0;
    double I[3];
    Unit(g->I, I);
    return Impedance(I, g->N, n, Z, reflectance, reflected, refracted, outSlot, mediumSlot);
}

LtStatus RlFresnelSolidReflect(double index, const double *I, const double *N, double *reflectance)
{
    if (!I || !N || !reflectance)
        return 0x20000012;
    return Dielectric(I, N, index, reflectance, nullptr, nullptr) ? 0 : 1;
}

LtStatus RlFresnelReflect(const double *n, const double *k, const double *I, const double *N, double *colour)
{
    if (!n || !k || !I || !N || !colour)
        return 0x20000012;
    Conductor(I, N, n, k, colour, nullptr);
    return 0;
}

double RlFresnelReflectCoeff(const double *I, double index, double Z, double *outSlot, double *mediumSlot)
{
    RlShaderGlobals *g = Globals();
    if (!I || !g || !g->N)
        return 1.0;
    double reflectance = 1.0;
    Impedance(I, g->N, index, Z, &reflectance, nullptr, nullptr, outSlot, mediumSlot);
    return reflectance;
}

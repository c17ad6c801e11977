// Anisotropic reflectance terms: the coefficient table of F(u), the exact
// integral where the table's series does not hold, and the thread surface
// model for one light direction.
#include "limemman.h"
#include "pr_aniso.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr int kSeriesTerms = 10;
// The series is used where it holds F within this much at every probe.
constexpr double kSeriesTolerance = 1e-5;
constexpr int kSeriesProbes = 33;
constexpr double kLargestExponent = 1e6;
constexpr double kWidestSpacing = 1e6;

double Dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Cross(const double a[3], const double b[3], double out[3])
{
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x, out[1] = y, out[2] = z;
}

bool Normalise(double v[3])
{
    const double length = std::sqrt(Dot(v, v));
    if (!(length > 0))
        return false;
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
    return true;
}

double SafeAsin(double x)
{
    return std::asin(std::clamp(x, -1.0, 1.0));
}

double SafeAcos(double x)
{
    return std::acos(std::clamp(x, -1.0, 1.0));
}

// cos^p of an angle, 0 where the cosine is not above 0.
double CosPower(double angle, double p)
{
    const double c = std::cos(angle);
    return c > 0 ? std::pow(c, p) : 0.0;
}

// The continued fraction of the incomplete beta function (modified Lentz).
double BetaFraction(double a, double b, double x)
{
    constexpr double kTiny = 1e-300;
    constexpr double kEpsilon = 1e-16;
    const double qab = a + b, qap = a + 1, qam = a - 1;
    double c = 1, d = 1 - qab * x / qap;
    if (std::fabs(d) < kTiny)
        d = kTiny;
    d = 1 / d;
    double h = d;
    // Converges in about sqrt(max(a, b)) steps; the cap is for bad input.
    for (int m = 1; m <= 100000; ++m) {
        const int m2 = 2 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < kTiny)
            d = kTiny;
        c = 1 + aa / c;
        if (std::fabs(c) < kTiny)
            c = kTiny;
        d = 1 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < kTiny)
            d = kTiny;
        c = 1 + aa / c;
        if (std::fabs(c) < kTiny)
            c = kTiny;
        d = 1 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1) < kEpsilon)
            break;
    }
    return h;
}

void BuildSeries(RlAnisotropicTable *table, double n)
{
    double f[kSeriesTerms], c[kSeriesTerms];
    for (int k = 0; k < kSeriesTerms; ++k) {
        const double x = std::cos((k + 0.5) * kPi / kSeriesTerms);
        const double base = std::cos(x * kHalfPi);
        f[k] = base > 0 ? std::pow(base, n + 1) : 0.0;
    }
    for (int j = 0; j < kSeriesTerms; ++j) {
        double sum = 0;
        for (int k = 0; k < kSeriesTerms; ++k)
            sum += std::cos(j * (k + 0.5) * 0.3141592653589793) * f[k];
        c[j] = 0.2 * sum;
    }
    double *C = table->coefficients;
    for (int j = 1; j <= 8; ++j)
        C[j] = (c[j - 1] - c[j + 1]) * (kPi / 4) / j;
    C[9] = c[8] * 0.0872664625997164739;
    C[0] = 2 * (C[1] - C[2] + C[3] - C[4] + C[5] - C[6] + C[7] - C[8] + C[9]);
    table->count = kSeriesTerms;
}

} // namespace

void RlAnisotropicTermSettings(double *exponent, double *spacing, double *height)
{
    // The exponent is 1 / roughness: never below 0 (the lobe would not
    // integrate), and held where the exact integral stays finite. The
    // spacing is held as far apart as any surface could want.
    *exponent = *exponent >= 0 ? std::min(*exponent, kLargestExponent) : 0.0;
    *spacing = *spacing >= 0.01 ? std::min(*spacing, kWidestSpacing) : 0.01;
    *height = *height >= 0 ? std::min(*height, 0.99) : 0.0;
}

double RlIncompleteBeta(double a, double b, double x)
{
    if (!(x > 0))
        return 0;
    if (!(x < 1))
        return 1;
    const double front =
        std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x));
    if (x < (a + 1) / (a + b + 2))
        return front * BetaFraction(a, b, x) / a;
    return 1 - front * BetaFraction(b, a, 1 - x) / b;
}

double RlAnisotropicExactIntegral(double m, double u)
{
    u = std::clamp(u, -kHalfPi, kHalfPi);
    // The integral of cos^m over -pi/2 to pi/2 is B(1/2, (m + 1)/2); the
    // part from 0 to |u| is half the incomplete beta at sin^2 u.
    const double a = 0.5, b = (m + 1) / 2;
    const double whole = std::exp(std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b));
    const double s = std::sin(u), c = std::cos(u);
    if (u >= 0)
        return whole * (1 + RlIncompleteBeta(a, b, s * s)) / 2;
    // Below 0, 1 - I(sin^2) is taken as I(b, a, cos^2), which keeps its
    // precision where the integral is tiny.
    return whole * RlIncompleteBeta(b, a, c * c) / 2;
}

double RlAnisotropicSeries(const RlAnisotropicTable *table, double u)
{
    const double *C = table->coefficients;
    const double x = 2 * u / kPi;
    double b = 0, previous = 0;
    for (int j = kSeriesTerms - 1; j >= 1; --j) {
        const double next = 2 * x * b - previous + C[j];
        previous = b;
        b = next;
    }
    return x * b - previous + C[0] / 2;
}

double RlAnisotropicIntegral(const RlAnisotropicTable *table, double u)
{
    if (table->coefficients[kRlAnisotropicSeriesHoldsSlot] != 0)
        return RlAnisotropicSeries(table, u);
    return RlAnisotropicExactIntegral(table->coefficients[kRlAnisotropicExponentSlot] + 1, u);
}

RlAnisotropicTable *LiAnisotropicTermUniforms(double exponent)
{
    auto *table = static_cast<RlAnisotropicTable *>(LiAllocate(sizeof(RlAnisotropicTable)));
    if (!table)
        return nullptr;
    std::memset(table, 0, sizeof *table);
    const double n = std::isfinite(exponent) ? exponent : 0.0;
    BuildSeries(table, n);
    table->coefficients[kRlAnisotropicExponentSlot] = n;
    // The series is kept where it holds; elsewhere F is the exact integral.
    bool holds = n > -1;
    for (int i = 0; holds && i < kSeriesProbes; ++i) {
        const double u = -kHalfPi + i * kPi / (kSeriesProbes - 1);
        holds = std::fabs(RlAnisotropicSeries(table, u) - RlAnisotropicExactIntegral(n + 1, u)) <
                kSeriesTolerance;
    }
    table->coefficients[kRlAnisotropicSeriesHoldsSlot] = holds ? 1.0 : 0.0;
    return table;
}

void RlAnisotropicModel(const RlAnisotropicTermData &data, const double N[3], const double I[3], double L[3],
                        RlAnisotropicModelResult *out)
{
    const double h = data.height, d = data.spacing, n = data.exponent;
    // The cross direction square to the normal.
    double A[3], C[3];
    Cross(data.cross, N, A);
    if (!(std::sqrt(Dot(A, A)) >= 1e-20)) {
        // The cross direction lies along the normal: any axis away from the
        // normal gives a cross direction square to it.
        const double x = std::fabs(N[0]), y = std::fabs(N[1]), z = std::fabs(N[2]);
        int axis = x < y ? 0 : 1;
        if (z <= (axis == 0 ? x : y))
            axis = 2;
        A[0] = A[1] = A[2] = 0;
        A[axis] = 1;
    } else {
        Normalise(A);
    }
    Cross(N, A, C);
    Normalise(C);
    std::memcpy(data.cross, C, sizeof C);

    Normalise(L);
    const double cL = Dot(L, N), tL = Dot(L, C);
    const double sL = tL >= 0 ? 1.0 : -1.0;
    const double rL = std::sqrt(tL * tL + cL * cL);
    const double thetaL = rL > 0 ? std::fabs(SafeAsin(sL * tL / rL)) : 0.0;
    const double cE = -Dot(I, N), tE = -Dot(I, C);
    const double sE = tE >= 0 ? 1.0 : -1.0;
    const double rE = std::sqrt(tE * tE + cE * cE);
    const double thetaE = rE > 0 ? std::fabs(SafeAsin(tE / rE)) : 0.0;

    const double phiM = std::min(std::acos(h), d < 2 ? std::asin(d / 2) : kHalfPi);
    const double w = std::sqrt(1 - h * h);
    const double g = std::max(0.0, d - 2 * w);

    // How far round the thread a neighbour lets light in (or the eye see),
    // and the part of the gap that is lit (or seen).
    auto bounds = [&](double theta, double *lower, double *upper, double *gap) {
        if (kHalfPi - theta <= phiM) {
            const double ct = std::cos(theta);
            *lower = kHalfPi - theta;
            const double up = d - 1 <= 1 / ct ? SafeAsin(d * ct - 1) + theta : kHalfPi;
            *upper = std::min(up, phiM);
            const double k = std::clamp((1 - h * std::sin(theta)) / ct - w, 0.0, g);
            *gap = g - (std::isnan(k) ? g : k);
        } else {
            *lower = *upper = phiM;
            *gap = g;
        }
    };
    double lL, uL, gL, lE, uE, gE;
    bounds(thetaL, &lL, &uL, &gL);
    bounds(thetaE, &lE, &uE, &gE);

    const bool same = sL == sE;
    const double a = same ? std::min(lL, lE) : std::min(uE, lL);
    const double b = same ? std::min(uL, uE) : std::min(lE, uL);
    const double cosE = std::max(std::cos(thetaE), 1e-12);
    const double Wv = (std::sin(uE - thetaE) + std::sin(lE + thetaE)) / cosE;
    const double Wlv = same ? (std::sin(a + thetaE) + std::sin(b - thetaE)) / cosE
                            : (std::sin(a - thetaE) + std::sin(b + thetaE)) / cosE;

    const double alpha1 = kHalfPi - b, alpha2 = a + kHalfPi;
    const double beta = same ? kHalfPi - thetaE : thetaE + kHalfPi;
    const double s1 = std::sin(alpha1), c1 = std::cos(alpha1), s2 = std::sin(alpha2), c2 = std::cos(alpha2);
    const double sb = std::sin(beta), cb = std::cos(beta);
    double W = (s2 - s1) * cb + (c1 - c2) * sb;
    if (std::fabs(W) < 1e-6)
        W = 1e-6;
    const double Dt =
        (0.5 * std::fabs(tL) * ((s2 * s2 - s1 * s1) * sb + (alpha2 - alpha1 + s2 * c2 - s1 * c1) * cb) +
         0.5 * cL * ((s2 * s2 - s1 * s1) * cb + (alpha2 - alpha1 - s2 * c2 + s1 * c1) * sb)) /
        W;

    double H[3], B[3];
    for (int i = 0; i < 3; ++i)
        H[i] = L[i] - I[i];
    Normalise(H);
    Cross(N, C, B);
    const double hN = Dot(H, N), hT = sL * Dot(H, C);
    const double psi = SafeAsin(Dot(H, B));
    const double rH = std::sqrt(hT * hT + hN * hN);
    const double alphaH = rH > 0 ? SafeAcos(hT / rH) : kHalfPi;
    const double u1 = std::clamp(alphaH - alpha1, -kHalfPi, kHalfPi);
    const double u2 = std::clamp(alphaH - alpha2, -kHalfPi, kHalfPi);
    double D = 0;
    if (data.table)
        D = RlAnisotropicIntegral(data.table, u1) - RlAnisotropicIntegral(data.table, u2);
    const double V = (CosPower(u2, n + 1) - CosPower(u1, n + 1)) / (n + 1);
    const double St = CosPower(psi, n) * (D * std::cos(alphaH - beta) + V * std::sin(alphaH - beta)) / W;

    const double G = same ? std::min(gL, gE) : std::max(0.0, gL + gE - g);
    const double width = std::max(Wv + gE, 1e-12);
    const double k1 = Wlv / width, k2 = G / width;
    out->diffuse = k1 * Dt + k2 * cL;
    out->specular = k1 * St + k2 * (hN > 0 ? std::pow(hN, n) : 0.0);
    out->lightLower = lL, out->lightUpper = uL, out->eyeLower = lE, out->eyeUpper = uE;
    out->litGap = gL, out->seenGap = gE, out->maxAngle = phiM;
}

double RlAnisotropicSampleValue(const RlAnisotropicTermData &data, const double N[3], const double I[3],
                                double L[3], bool diffuse)
{
    // Below this cosine of the eye to the normal the eye grazes the surface
    // and the model gives way to the plain terms.
    constexpr double kGrazingEye = 0.001;
    if (-Dot(N, I) >= kGrazingEye) {
        RlAnisotropicModelResult r;
        RlAnisotropicModel(data, N, I, L, &r);
        return diffuse ? r.diffuse : r.specular;
    }
    if (diffuse)
        return Dot(N, L);
    double h[3];
    for (int i = 0; i < 3; ++i)
        h[i] = (L[i] - I[i]) / 2;
    const double b = Dot(N, h);
    return b > 0 ? std::pow(b, data.exponent) : 0.0;
}

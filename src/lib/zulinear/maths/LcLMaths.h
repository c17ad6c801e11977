// LcLMaths: the scalar helpers of the linear-algebra library: the quadratic
// solver of the pick sweep, the inverse hyperbolic functions of the
// geometry library's hyperbolas, factorials and binomials, and angle
// conversion. Statics only.
#pragma once

#include "error/LcUComponent.h"

class LcLMaths
{
public:
    // Component "LcLMaths"; the first Initialise starts the error service.
    static void Initialise();
    static void Terminate();
    static int IsInitialised();

    static float sqrt(float x);
    static double sqrt(double x);
    static float abs(float x);
    static double abs(double x);

    // ln(x + √(x² − 1)); NaN below 1.
    static double acosh(double x);
    // ln(x + √(x² + 1)), taken as −asinh(−x) for negative x so that it does
    // not cancel.
    static double asinh(double x);
    // ½ · ln((1 + x) / (1 − x)); infinite at ±1, NaN beyond.
    static double atanh(double x);

    // n! as a double: the table up to 9!, then repeated multiplication;
    // infinity beyond 170!. NaN for a negative n, which has no factorial.
    static double fact(long n);
    // 1 when k = 0 or n = k; 0 when n = 0, n < k or k < 0; otherwise
    // fact(n) / (fact(k) · fact(n − k)).
    static double binomial(long n, long k);

    static double DegToRad(double x) { return x * 0.017453292519943295; }
    static double RadToDeg(double x) { return x * 57.29577951308232; }

    // The real roots of a·x² + b·x + c = 0 (all tests against 0 exact). Returns
    // how many were stored: 0 (no real root, or a = b = 0), 1 (a linear
    // equation or a double root, in *r1) or 2 (the root of larger magnitude in
    // *r1, refined by one Newton step, and the other from the product of the
    // roots in *r2, so that neither loses precision to cancellation).
    static int FindQuadraticRoots(double a, double b, double c, double *r1, double *r2);

    static const LcUComponent *GetComponent() { return &m_component; }

private:
    LcLMaths() = delete;
    static LcUComponent m_component;
};

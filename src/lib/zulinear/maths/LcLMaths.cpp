// LcLMaths: scalar helpers: the quadratic solver, inverse hyperbolic
// functions, factorials, binomials.
#include "maths/LcLMaths.h"

#include <cmath>

#include "error/LcUError.h"

LcUComponent LcLMaths::m_component;

namespace
{

const double kFactorials[10] = {1.0, 1.0, 2.0, 6.0, 24.0, 120.0, 720.0, 5040.0, 40320.0, 362880.0};

// 171! is the first factorial a double cannot hold.
const long kLargestFiniteFactorial = 170;

} // namespace

void LcLMaths::Initialise()
{
    if (m_component.Initialise("LcLMaths", "zulinear maths/LcLMaths.cpp"))
        LcUError::Initialise();
}

void LcLMaths::Terminate()
{
    if (m_component.Terminate())
        LcUError::Terminate();
}

int LcLMaths::IsInitialised()
{
    return m_component.IsInitialised();
}

float LcLMaths::sqrt(float x)
{
    return std::sqrt(x);
}

double LcLMaths::sqrt(double x)
{
    return std::sqrt(x);
}

float LcLMaths::abs(float x)
{
    return std::fabs(x);
}

double LcLMaths::abs(double x)
{
    return std::fabs(x);
}

double LcLMaths::acosh(double x)
{
    return std::log(x + std::sqrt(x * x - 1.0));
}

double LcLMaths::asinh(double x)
{
    // For negative x the sum x + √(x² + 1) cancels (to 0 below about -1e8,
    // giving -infinity); the function is odd, so take the positive side.
    if (x < 0.0)
        return -std::log(-x + std::sqrt(x * x + 1.0));
    return std::log(x + std::sqrt(x * x + 1.0));
}

double LcLMaths::atanh(double x)
{
    return 0.5 * std::log((1.0 + x) / (1.0 - x));
}

double LcLMaths::fact(long n)
{
    if (n < 0)
        return std::nan("");
    if (n <= 9)
        return kFactorials[n];
    // Past 170! every product is infinite; stop there instead of
    // multiplying up to a huge n.
    if (n > kLargestFiniteFactorial)
        return HUGE_VAL;
    double f = kFactorials[9];
    for (long i = 10; i <= n; ++i)
        f *= static_cast<double>(i);
    return f;
}

double LcLMaths::binomial(long n, long k)
{
    if (k == 0 || n == k)
        return 1.0;
    if (n == 0 || n < k || k < 0)
        return 0.0;
    return fact(n) / (fact(k) * fact(n - k));
}

int LcLMaths::FindQuadraticRoots(double a, double b, double c, double *r1, double *r2)
{
    if (a == 0.0) {
        if (b == 0.0)
            return 0;
        *r1 = -c / b;
        return 1;
    }
    if (c == 0.0) {
        *r1 = 0.0;
        *r2 = -b / a;
        return 2;
    }
    double disc = b * b - 4.0 * a * c;
    if (!(disc >= 0.0))
        return 0;
    if (disc == 0.0) {
        *r1 = -b / (2.0 * a);
        return 1;
    }
    // The root of larger magnitude: no cancellation between -b and √disc.
    double root = std::sqrt(disc);
    double h = b > 0.0 ? (-b - root) / (2.0 * a) : (-b + root) / (2.0 * a);
    double slope = 2.0 * a * h + b;
    if (slope != 0.0)
        h -= (c + h * (b + a * h)) / slope;
    *r1 = h;
    *r2 = c / (a * h);
    return 2;
}

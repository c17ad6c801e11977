// LcOgBSplineLib: static functions on knot vectors and B-spline basis
// functions.
//
// A knot vector is a flat array U[0..m] of non-decreasing values, a repeated
// knot appearing once per multiplicity; with degree p it carries m − p basis
// functions N(i, p). The library gives the basis functions by the Cox–de Boor
// recursion and by its triangular scheme, their derivatives, rational basis
// functions, the construction of periodic and open knot vectors and the
// conversion to and from the form (distinct knots, multiplicities). Arrays a
// function creates are allocated with new[] and belong to the caller.
//
// The functions of the basis itself test nothing: indices and array lengths
// are the caller's responsibility. FindSpan and CurvePoint are the checked
// entry points with which the free-form curves evaluate themselves: they
// refuse a parameter outside the knot range instead of extrapolating.
#pragma once

#include "error/LcUComponent.h"
#include "vector/LcLPos2f.h"

class LcOgBSplineLib
{
public:
    // Component "LcOgBSplineLib"; the first Initialise starts the error service.
    static void Initialise();
    static void Terminate();
    static int IsInitialised();

    // U[p] and U[m − p]: the ends of the parameter range.
    static double MinParameter(int p, double const *U) { return U[p]; }
    static double MaxParameter(int p, int m, double const *U) { return U[m - p]; }

    // N(i, p)(u) by the recursion; degree-0 spans are half-open [U[i], U[i+1]).
    static double Nip(int i, int p, double u, double const *U);
    // The k-th derivative of N(i, p) at u.
    static double Ndip(int i, int p, int k, double u, double const *U);
    // R(i, p)(u) for the weights W[0..n]; 0 when n < 0 or the weighted sum is 0.
    static double Rip(int i, int p, double u, double const *U, int n, double const *W);
    // N(i, p)(u) by the triangular scheme (same value as Nip).
    static double Basis(int i, int p, double u, double const *U);
    // Writes the m − p basis functions at u to N; at u ≥ U[m] the last is 1.
    static void AllBasis(int p, double u, int m, double const *U, double *N);

    // Sum of mults[0 .. n − 1].
    static int CountMults(int n, int *mults);
    // a + b + 1: the number of knots for a poles of degree b.
    static int CalculateNumFlatKnots(int a, int b) { return a + b + 1; }
    // Writes knots[i] mults[i] times to flat; returns the number written.
    static int GenerateFlatKnotVector(int n, double const *knots, int const *mults, double *flat);
    // The distinct knots and multiplicities of flat[0..m] (m is the index of
    // the last knot) as two new arrays; returns the number of distinct knots.
    static int CompressFlatKnotVector(int m, double const *flat, double **knots, int **mults);
    // New array 0, 1, …, m; returns m + 1.
    static int MakePeriodicKnotVector(int m, double **U);
    // New clamped uniform array of m + 1 knots for order k; returns m + 1.
    static int MakeOpenUniformKnotVector(int m, int k, double **U);
    // New clamped chord-length array of m + 1 knots for order k and the
    // points P[0..n]; the caller passes m = n + k, k ≥ 2 and one chord of
    // positive length at least.
    static int MakeOpenNonUniformKnotVector(int m, int k, int n, LcLPos2f const *P, double **U);

    // The knot span of u for degree p over U[0..m]: the index s with
    // p ≤ s ≤ m − p − 1 and U[s] ≤ u < U[s + 1], the last non-empty span for
    // u = U[m − p]. Returns -1 when u lies outside [U[p], U[m − p]], is not a
    // number, or the range is empty. A binary search: it cannot run away on
    // a bad parameter.
    static int FindSpan(int p, int m, double const *U, double u);

    // The p + 1 basis functions that are non-zero in span s and their
    // derivatives up to order n (n ≤ p gives exact values, higher orders 0):
    // ders[k * (p + 1) + j] = N^(k)(s − p + j, p)(u). p ≤ 25.
    static void DersBasisFuns(int s, int p, double u, double const *U, int n, double *ders);

    // Point (and first derivative when deriv is not null) of the free-form
    // curve of degree p with numPoles poles of dim doubles each (stored one
    // after the other), numPoles + p + 1 knots and optional weights (null for
    // a polynomial curve). Returns 1, or 0 without touching the outputs when
    // the curve data are unusable or u lies outside the knot range by more
    // than a rounding tolerance (a parameter within it is clamped).
    static int CurvePoint(int p, int numPoles, double const *U, int dim, double const *poles, double const *W,
                          double u, double *point, double *deriv);

    // Largest degree CurvePoint and DersBasisFuns accept.
    static int MaxDegree() { return 25; }

private:
    static LcUComponent m_component;
};

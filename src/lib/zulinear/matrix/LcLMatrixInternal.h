// Private helpers of the matrix code: the singular-matrix post, the 3×3 and
// 4×4 cofactor inverses, LU inversion, the Jacobi eigen solver and the polar
// factorisation. Not part of the library's interface.
#pragma once

class LcLRotation3f;
class LcUComponent;

namespace LcLMatrixInternal
{

// The quaternion of the rotation in the upper left 3×3 of the rows m; `one`
// stands in for the 1 under the square roots (m33 for a 4×4 matrix).
LcLRotation3f ConvertRotation(const double *const *m, double one);

// Posts a warning against the LcLMatrix component (or no component while it is
// not initialised) with the matrix as the data pointer.
void PostWarning(int id, const void *object, const char *text);
// The component to post against: LcLMatrix once initialised, else none.
const LcUComponent *PostComponent();

// Six-term 3×3 determinant.
double Det3(const double m[3][3]);

// Cofactor inverse with the relative precision test: returns 0 (out untouched)
// when det is 0 or |det / (pos − neg)| is below the precision the method
// can keep (kCofactorPrecision in the source).
int CofactorInverse3(const double m[3][3], double out[3][3]);

// Cofactor inverse of a 4×4 row-major matrix with a relative precision test
// like that of CofactorInverse3. Returns 0 (out untouched) when that test
// fails, an element is not finite, or a row's magnitude is beyond the range
// the products keep their precision in; an inverse it returns is always one
// that LUInverse would accept.
int CofactorInverse4(const double *m, double *out);

// Crout LU decomposition with implicit row scaling and partial pivoting, then
// the inverse column by column. Returns 0 (out untouched) when a row is zero or
// a pivot is exactly 0.
int LUInverse(int n, const double *m, double *out);

// Jacobi eigen solver on a symmetric n×n matrix (n = 2 or 3), row-major.
// values receives the eigenvalues, vectors the matrix V whose column k is the
// eigenvector of value k. Returns 0 (outputs untouched) after 50 sweeps
// without convergence.
int Jacobi(int n, const double *a, double *values, double *vectors);

// Polar factorisation of an n×n matrix: M = rᵀ · diag(s) · r · u. Returns 0
// when the eigen solver did not converge (outputs: s = 1, r = u = identity).
int Factor(int n, const double *m, double *s, double *r, double *u);

} // namespace LcLMatrixInternal

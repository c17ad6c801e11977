// The classification of a matrix into the transform levels: identity,
// similarity (rotation, uniform positive scale, translation), affine,
// projective and singular, with the inverse each level needs and the
// similarity scale that tells whether normals stay unit length. The
// cheap forms of the inverse (transpose over the squared scale, negated
// translation) are used where the level allows them.
#include "xf_vars.h"

#include <cmath>
#include <cstring>

namespace
{

double Determinant3(const double *m)
{
    return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
           m[2] * (m[4] * m[9] - m[5] * m[8]);
}

// The 4 x 4 inverse with the 3 x 3 inverse in place, no translation, and
// the given weight.
void PadInverse(const double *inverse3, double weight, double *out)
{
    LiMatrixSetZero(out);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[4 * i + j] = inverse3[3 * i + j];
    out[15] = weight;
}

void Adjugate(const double *m, double *out)
{
    LiMatrixInverse(m, 1.0, out);
}

} // namespace

LtNat32 RlMatrix3Classify(const double *m, double *determinant, double *inverse, double *scale)
{
    const double d3 = Determinant3(m);
    *determinant = d3;
    *scale = 0;
    if (!(std::fabs(d3) >= kRlXformSingularDeterminant))
        return kLiTransformSingular;
    double g[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            g[i][j] = m[4 * i] * m[4 * j] + m[4 * i + 1] * m[4 * j + 1] + m[4 * i + 2] * m[4 * j + 2];
    const bool conformal = std::fabs(g[0][1]) < kRlXformEpsilon && std::fabs(g[0][2]) < kRlXformEpsilon &&
                           std::fabs(g[1][2]) < kRlXformEpsilon && RlXformNear(g[0][0], g[1][1]) &&
                           RlXformNear(g[0][0], g[2][2]);
    if (!conformal) {
        // Cofactors over the determinant.
        const double f = 1.0 / d3;
        inverse[0] = (m[5] * m[10] - m[6] * m[9]) * f;
        inverse[1] = (m[2] * m[9] - m[1] * m[10]) * f;
        inverse[2] = (m[1] * m[6] - m[2] * m[5]) * f;
        inverse[3] = (m[6] * m[8] - m[4] * m[10]) * f;
        inverse[4] = (m[0] * m[10] - m[2] * m[8]) * f;
        inverse[5] = (m[2] * m[4] - m[0] * m[6]) * f;
        inverse[6] = (m[4] * m[9] - m[5] * m[8]) * f;
        inverse[7] = (m[1] * m[8] - m[0] * m[9]) * f;
        inverse[8] = (m[0] * m[5] - m[1] * m[4]) * f;
        return kLiTransformAffine;
    }
    // Rows of equal length at right angles: the inverse is the transpose
    // over the squared length.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            inverse[3 * i + j] = m[4 * j + i] / g[0][0];
    const double s = (d3 < 0 ? -1.0 : 1.0) * std::sqrt(g[0][0]);
    if (RlXformNearOne(s)) {
        *scale = 1;
        const bool diagonal = std::fabs(m[1]) < kRlXformEpsilon && std::fabs(m[2]) < kRlXformEpsilon &&
                              std::fabs(m[4]) < kRlXformEpsilon && std::fabs(m[6]) < kRlXformEpsilon &&
                              std::fabs(m[8]) < kRlXformEpsilon && std::fabs(m[9]) < kRlXformEpsilon;
        return diagonal && RlXformNearOne(m[0]) && RlXformNearOne(m[5]) ? 0 : kLiTransformSimilarity;
    }
    if (s > 0) {
        *scale = s;
        return kLiTransformSimilarity;
    }
    return kLiTransformAffine;
}

void RlMatrixClassify(const double *m, RlMatrixClass *out)
{
    out->reflection = false;
    out->scale = 0;
    for (int i = 0; i < 16; ++i) {
        if (!std::isfinite(m[i])) {
            // Nothing can be computed from such a matrix, not even its
            // adjugate: it maps nothing anywhere.
            out->level = kLiTransformSingular;
            LiMatrixSetZero(out->inverse);
            return;
        }
    }
    if (std::fabs(m[3]) >= kRlXformEpsilon || std::fabs(m[7]) >= kRlXformEpsilon ||
        std::fabs(m[11]) >= kRlXformEpsilon) {
        const double d = LiMatrixDeterminant(m);
        if (!(std::fabs(d) >= kRlXformSingularDeterminant)) {
            Adjugate(m, out->inverse);
            out->level = kLiTransformSingular;
            return;
        }
        out->reflection = d < 0;
        LiMatrixInverse(m, d, out->inverse);
        out->level = kLiTransformProjective;
        return;
    }
    const bool translation = std::fabs(m[12]) >= kRlXformEpsilon || std::fabs(m[13]) >= kRlXformEpsilon ||
                             std::fabs(m[14]) >= kRlXformEpsilon;
    double d3 = 0, inverse3[9], scale = 0;
    const LtNat32 level3 = RlMatrix3Classify(m, &d3, inverse3, &scale);
    if (level3 == kLiTransformSingular) {
        Adjugate(m, out->inverse);
        out->level = kLiTransformSingular;
        return;
    }
    const double w = m[15];
    if (RlXformNearOne(w)) {
        out->scale = scale;
        if (level3 == 0) {
            if (!translation) {
                out->level = 0;
                return;
            }
            LiMatrixSetIdentity(out->inverse);
            for (int i = 0; i < 3; ++i)
                out->inverse[12 + i] = -m[12 + i];
            out->level = kLiTransformSimilarity;
            return;
        }
        out->reflection = d3 < 0;
        if (translation) {
            out->scale = 0;
            LiMatrixInverse(m, d3, out->inverse);
        } else {
            PadInverse(inverse3, 1, out->inverse);
        }
        out->level = level3;
        return;
    }
    if (std::fabs(w) >= kRlXformEpsilon) {
        if (d3 * w >= 0)
            out->scale = level3 == 0 ? 1 / w : 1;
        else
            out->reflection = true;
        if (translation)
            LiMatrixInverse(m, d3 * w, out->inverse);
        else
            PadInverse(inverse3, 1 / w, out->inverse);
        out->level = kLiTransformProjective;
        return;
    }
    Adjugate(m, out->inverse);
    out->level = kLiTransformSingular;
}

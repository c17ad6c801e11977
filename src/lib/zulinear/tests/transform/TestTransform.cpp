// Composite transforms: every way to compose agrees with the 4×4 product,
// inverses and factors stay right for every kind, Evaluate reduces to the
// cheapest kind, and non-finite parts are removed with a warning.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "LinearTestSupport.h"
#include "transform/LcLTransform3f.h"

namespace
{

using LinearTest::PostRecorder;

const double kPi = 3.141592653589793;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

LcLMatrix3f Diag3(double a, double b, double c)
{
    LcLMatrix3f m;
    m.MakeScale(LcLVec3f(a, b, c));
    return m;
}

LcLMatrix4f Identity4()
{
    LcLMatrix4f m;
    m.MakeIdentity();
    return m;
}

LcLRotation3f Rot(double x, double y, double z, double angle)
{
    return LcLRotation3f(LcLUnitVec3f(x, y, z), angle);
}

// One transform of each kind the constructors make, plus composites.
struct Named
{
    const char *name;
    LcLTransform3f t;
    // Expected bit mask from GetTraits. In this table 1 is a rotation, 2 a uniform scale, 7 a
    // general linear part, 16 a translation and 32 a projective part. They combine by OR: rigid is
    // 1 + 16 = 17 and affine is 7 + 16 = 23. Projective is 32 + 7 = 39, without the 16, even if
    // the matrix has a translation row.
    uint32_t traits;
};

// Returns a fresh table, so a test may alter its entries. Each entry has to be invertible, because
// the inverse test runs over the whole table and expects the product with the inverse to be the
// identity. The determinant of the linear entry is 8, that of the affine one 7 and that of the
// projective one 0.6.
std::vector<Named> Kinds()
{
    std::vector<Named> k;
    k.push_back({"identity", LcLTransform3f(), 0});
    LcLTransform3f t;
    t.MakeTranslation(LcLVec3f(1, -2, 3));
    k.push_back({"translation", t, 16});
    k.push_back({"rotation", LcLTransform3f(Rot(1, 2, 3, 0.7)), 1});
    // t still holds the translation made above. The expected traits of 2, not 18, depend on each
    // Make call replacing the whole value.
    t.MakeUniformScale(2.5);
    k.push_back({"uniform scale", t, 2});
    t.MakeUniformScale(-0.5);
    k.push_back({"negative uniform scale", t, 2});
    t.MakeScale(LcLVec3f(1, 2, 3));
    k.push_back({"scale", t, 7});
    k.push_back({"linear", LcLTransform3f(LcLMatrix3f(1, 2, 0, 0, 1, 3, 1, 0, 2)), 7});
    k.push_back({"rigid", LcLTransform3f(Rot(0, 1, 1, -1.2), LcLVec3f(4, 5, 6)), 17});
    k.push_back({"affine", LcLTransform3f(LcLMatrix3f(2, 1, 0, 0, 1, 1, 1, 0, 3), LcLVec3f(-1, 0, 2)), 23});
    // Vectors are rows, so the bottom row (1, 2, 3) is the translation and the last column (0.1,
    // 0, 0.2, 1) is the projective part.
    LcLMatrix4f p(1, 0, 0, 0.1, 0, 2, 0, 0, 0, 0, 1, 0.2, 1, 2, 3, 1);
    k.push_back({"projective", LcLTransform3f(p), 39});
    return k;
}

TEST(LcLTransform3fTest, ConstructorsMarkTheirTraits)
{
    for (const Named &n : Kinds())
        EXPECT_EQ(n.t.GetTraits(), n.traits) << n.name;
    LcLTransform3f t;
    EXPECT_TRUE(t.IsIdentity());
    t.MakeTranslation(LcLVec3f(1, 2, 3));
    // A translation does not change direction vectors, so IsVecTransformed is false although
    // positions move.
    EXPECT_TRUE(t.IsTranslation() && t.IsAffine() && !t.IsVecTransformed() && !t.IsLinear());
    t.MakeRotation(Rot(0, 0, 1, 1));
    EXPECT_TRUE(t.IsRotation() && t.IsLinear() && t.IsVecTransformed());
    // A 4×4 value is marked projective by its type alone, even when it holds the identity.
    // Evaluate is the call that lowers such a mark.
    t.SetValue(Identity4());
    EXPECT_TRUE(t.HasProj() && !t.IsAffine());
    // No constructor inspects the values.
    LcLMatrix3f id;
    id.MakeIdentity();
    t.MakeLinear(id);
    EXPECT_EQ(t.GetTraits(), 7u);
    EXPECT_FALSE(t.IsIdentity());
}

TEST(LcLTransform3fTest, ApplicationMatchesTheMatrixForm)
{
    LcLPos3f p(0.3, -1.2, 2.5);
    LcLVec3f v(1.5, 0.5, -2);
    for (const Named &n : Kinds()) {
        LcLMatrix4f m = n.t.GetMatrix();
        EXPECT_TRUE((p * n.t).Equals(p * m, 1e-13)) << n.name;
        // Vectors ignore the translation row, so they are compared with multVecAffineMatrix and
        // not with the full product used for positions.
        EXPECT_TRUE((v * n.t).Equals(m.multVecAffineMatrix(v), 1e-13)) << n.name;
    }
    LcLTransform3f t;
    t.MakeTranslation(LcLVec3f(1, 2, 3));
    EXPECT_TRUE((LcLVec3f(1, 1, 1) * t).Equals(LcLVec3f(1, 1, 1), 0));
    EXPECT_TRUE((LcLPos3f(1, 1, 1) * t).Equals(LcLPos3f(2, 3, 4), 0));
}

TEST(LcLTransform3fTest, EveryCompositionAgreesWithTheMatrixProduct)
{
    std::vector<Named> kinds = Kinds();
    for (const Named &a : kinds) {
        // All 100 ordered pairs of the ten kinds are run, so each kind is met both as the left and
        // as the right operand.
        for (const Named &b : kinds) {
            LcLMatrix4f expected = a.t.GetMatrix() * b.t.GetMatrix();
            std::string what = std::string(a.name) + " * " + b.name;
            LcLTransform3f ab = a.t * b.t;
            EXPECT_TRUE(ab.GetMatrix().Equals(expected, 1e-13)) << what;
            // Traits of a product are the OR of both operands: rotation 1 and translation 16 give
            // 17. Once either side is projective the result is a flat 39, so projective times
            // translation gives 39 and not 39 | 16 = 55.
            uint32_t proj = (a.traits | b.traits) & 32 ? 39u : (a.traits | b.traits);
            EXPECT_EQ(ab.GetTraits(), proj) << what;
            LcLTransform3f left = b.t;
            // Starts from b and puts a in front, so the expected matrix is the same a * b as
            // before.
            left.MultLeft(a.t);
            EXPECT_TRUE(left.GetMatrix().Equals(expected, 1e-13)) << what << " (MultLeft)";
            // The typed operand forms.
            LcLTransform3f m4 = a.t;
            m4.MultRight(b.t.GetMatrix());
            EXPECT_TRUE(m4.GetMatrix().Equals(expected, 1e-13)) << what << " (4x4)";
            // The 4×4 operand is not inspected, so the result is projective even when both
            // transforms are affine. That is why the exact traits of ab are not expected here.
            EXPECT_TRUE(m4.HasProj()) << what;
            if (!b.t.HasProj()) {
                LcLTransform3f aff = a.t;
                aff.MultRight(b.t.GetAffine());
                EXPECT_TRUE(aff.GetMatrix().Equals(expected, 1e-13)) << what << " (affine)";
                LcLTransform3f affL = b.t;
                affL.MultLeftAffine(a.t.GetAffine(), a.traits);
                // MultLeftAffine gets only the affine part of a, so the full product can be
                // expected only when a has no projective part.
                if (!a.t.HasProj()) {
                    EXPECT_TRUE(affL.GetMatrix().Equals(expected, 1e-13)) << what << " (affine left)";
                }
            }
            // Traits below 8 mean that neither the translation bit 16 nor the projective bit 32 is
            // set, so GetLinear carries the whole of b.
            if (b.traits < 8) {
                LcLTransform3f lin = a.t;
                lin.MultRight(b.t.GetLinear());
                EXPECT_TRUE(lin.GetMatrix().Equals(expected, 1e-13)) << what << " (mat3)";
            }
        }
    }
}

TEST(LcLTransform3fTest, SelfCompositionUsesACopy)
{
    LcLTransform3f t(Rot(1, 0, 0, 0.3), LcLVec3f(1, 2, 3));
    LcLMatrix4f m = t.GetMatrix();
    // The operand is the object being written. Without a copy, later terms would read elements
    // that are already overwritten.
    t *= t;
    EXPECT_TRUE(t.GetMatrix().Equals(m * m, 1e-14));
    // t now holds m², so multiplying by itself again gives m⁴.
    t.MultLeft(t);
    EXPECT_TRUE(t.GetMatrix().Equals(m * m * m * m, 1e-13));
}

TEST(LcLTransform3fTest, RotateScaleTranslateOnEachSide)
{
    for (const Named &n : Kinds()) {
        LcLMatrix4f m = n.t.GetMatrix();
        LcLRotation3f r = Rot(0, 1, 0, 0.4);
        LcLMatrix4f rm(r);
        LcLTransform3f a = n.t, b = n.t;
        a.RotateRight(r);
        b.RotateLeft(r);
        EXPECT_TRUE(a.GetMatrix().Equals(m * rm, 1e-13)) << n.name;
        EXPECT_TRUE(b.GetMatrix().Equals(rm * m, 1e-13)) << n.name;
        LcLMatrix4f tm;
        tm.MakeTranslation(LcLVec3f(1, 2, 3));
        a = n.t;
        b = n.t;
        // The right form adds the vector to the translation; the left form sends it through the
        // linear part first. For the uniform scale 2.5, TranslateRight of (1, 2, 3) gives a
        // translation of (1, 2, 3), and TranslateLeft gives (2.5, 5, 7.5).
        a.TranslateRight(LcLVec3f(1, 2, 3));
        b.TranslateLeft(LcLVec3f(1, 2, 3));
        EXPECT_TRUE(a.GetMatrix().Equals(m * tm, 1e-13)) << n.name;
        EXPECT_TRUE(b.GetMatrix().Equals(tm * m, 1e-13)) << n.name;
        // One uniform and one non-uniform scale, because the two are marked with different traits.
        for (LcLVec3f s : {LcLVec3f(2, 2, 2), LcLVec3f(1, 2, 3)}) {
            LcLMatrix4f sm;
            sm.MakeScale(s);
            a = n.t;
            b = n.t;
            a.ScaleRight(s);
            b.ScaleLeft(s);
            EXPECT_TRUE(a.GetMatrix().Equals(m * sm, 1e-13)) << n.name;
            EXPECT_TRUE(b.GetMatrix().Equals(sm * m, 1e-13)) << n.name;
        }
    }
}

TEST(LcLTransform3fTest, ScalesMarkUniformOnlyWhenUniform)
{
    struct Case
    {
        // Uniform means all three factors are equal, whatever their sign. Two equal factors, as in
        // (2, 2, 3), still make a general linear part.
        LcLVec3f s;
        uint32_t traits;
    } cases[] = {
        {{2, 2, 2}, 2},
        {{-1, -1, -1}, 2},
        {{1, 2, 3}, 7},
        {{2, 2, 3}, 7},
    };
    for (const Case &c : cases) {
        LcLTransform3f right, left;
        right.ScaleRight(c.s);
        left.ScaleLeft(c.s);
        EXPECT_EQ(right.GetTraits(), c.traits);
        EXPECT_EQ(left.GetTraits(), c.traits);
        // Factor and Inverse stay right whatever was marked.
        LcLVec3f s, t;
        LcLMatrix3f r, u;
        ASSERT_EQ(right.Factor(&s, &r, &u, &t), 1);
        // Factor splits the linear part into a stretch by s along the rows of r, followed by the
        // rotation u. Read for row vectors: into the axes of r, scale, back out, then turn.
        LcLMatrix3f rebuilt = r.Transpose() * Diag3(s[0], s[1], s[2]) * r * u;
        EXPECT_TRUE(rebuilt.Equals(right.GetLinear(), 1e-14));
        EXPECT_TRUE((right * right.Inverse()).GetMatrix().Equals(Identity4(), 1e-15));
    }
    // A rotation followed by a non-uniform scale is a general linear map.
    LcLTransform3f rs(Rot(0, 0, 1, 0.5));
    rs.ScaleRight(LcLVec3f(1, 1, 4));
    EXPECT_EQ(rs.GetTraits(), 7u);
}

TEST(LcLTransform3fTest, InverseOfEveryKindUndoesIt)
{
    for (const Named &n : Kinds()) {
        LcLTransform3f inv = n.t.Inverse();
        EXPECT_TRUE((n.t * inv).GetMatrix().Equals(Identity4(), 1e-14)) << n.name;
        EXPECT_TRUE((inv * n.t).GetMatrix().Equals(Identity4(), 1e-14)) << n.name;
        // Inverting keeps the kind: the inverse of a rigid motion is rigid, and that of a uniform
        // scale is a uniform scale.
        EXPECT_EQ(inv.GetTraits(), n.traits) << n.name;
    }
    // A rigid motion keeps its traits through T · T⁻¹ although the value is
    // the identity; the inverse uses the transposed rotation.
    LcLTransform3f t(Rot(1, 1, 0, 2.0), LcLVec3f(3, 2, 1));
    LcLTransform3f inv = t.Inverse();
    EXPECT_TRUE(inv.GetLinear().Equals(t.GetLinear().Transpose(), 0));
    // From y = x·R + t follows x = (y − t)·Rᵀ, so the inverse translation is −t·Rᵀ. Zero tolerance
    // requires the same arithmetic, not just a close value.
    EXPECT_TRUE(inv.GetTranslation().Equals(-t.GetTranslation() * t.GetLinear().Transpose(), 0));
    EXPECT_EQ((t * inv).GetTraits(), 17u);
    LcLTransform3f same = t;
    same.Invert();
    EXPECT_EQ(same, inv);
}

TEST(LcLTransform3fTest, SingularInverseWarnsAndUsesTheIdentity)
{
    PostRecorder rec;
    LcLTransform3f flat;
    // The zero y factor makes the linear part singular. The inverse then takes the identity in its
    // place but still undoes the translation, giving −(1, 2, 3).
    flat.MakeScale(LcLVec3f(1, 0, 1));
    flat.TranslateRight(LcLVec3f(1, 2, 3));
    LcLTransform3f inv = flat.Inverse();
    EXPECT_TRUE(inv.GetLinear().IsIdentity());
    EXPECT_TRUE(inv.GetTranslation().Equals(LcLVec3f(-1, -2, -3), 0));
    // The edits leave the second and fourth rows all zero, so the 4×4 matrix has no inverse and
    // the whole result falls back to the identity.
    LcLMatrix4f z(Identity4());
    z[1][1] = 0.0;
    z[1][3] = 0.0;
    z[2][3] = 1.0;
    z[3][3] = 0.0;
    z[2][2] = 0.0;
    LcLTransform3f proj(z);
    EXPECT_TRUE(proj.Inverse().GetMatrix().IsIdentity());
    // One warning for each of the two failed inversions.
    ASSERT_EQ(rec.GetPosts().size(), 2u);
    for (const auto &p : rec.GetPosts())
        EXPECT_EQ(p.severity, LcUError::eWARNING);
}

TEST(LcLTransform3fTest, FactorOfEveryKindRebuildsTheLinearPart)
{
    for (const Named &n : Kinds()) {
        LcLVec3f s, t;
        LcLMatrix3f r, u;
        LcLMatrix4f proj;
        ASSERT_EQ(n.t.Factor(&s, &r, &u, &t, &proj), 1) << n.name;
        LcLMatrix3f rebuilt = r.Transpose() * Diag3(s[0], s[1], s[2]) * r * u;
        EXPECT_TRUE(rebuilt.Equals(n.t.GetLinear(), 1e-13)) << n.name;
        EXPECT_TRUE(t.Equals(n.t.GetTranslation(), 0)) << n.name;
        LcLMatrix4f a = n.t.GetMatrix();
        // Resetting the last column to (0, 0, 0, 1) leaves the affine part a, and proj is the
        // factor to its right that restores the full matrix. For the projective entry proj is the
        // identity with last column (0.1, 0, 0.2, 0.3): its last row gives 1·0.1 + 2·0 + 3·0.2 +
        // 0.3 = 1.
        a[0][3] = a[1][3] = a[2][3] = 0.0;
        a[3][3] = 1.0;
        EXPECT_TRUE((a * proj).Equals(n.t.GetMatrix(), 1e-14)) << n.name;
        LcLRotation3f rq, uq;
        ASSERT_EQ(n.t.Factor(&s, &rq, &uq, &t), 1);
        // A quaternion holds only proper rotations, so u must not contain a reflection. For the
        // negative uniform scale the sign therefore has to be in s.
        EXPECT_TRUE(LcLMatrix3f(uq).Equals(u, 1e-13)) << n.name;
    }
}

TEST(LcLTransform3fTest, EvaluateReducesToTheCheapestKind)
{
    LcLMatrix3f id;
    id.MakeIdentity();
    LcLMatrix3f rz(Rot(0, 0, 1, kPi / 2));
    LcLMatrix4f almostAffine(Identity4());
    almostAffine[2][3] = 1e-9;
    LcLMatrix4f perspective(Identity4());
    perspective[2][3] = 0.5;
    LcLMatrix4f translated4(Identity4());
    translated4[3][0] = 5.0;
    LcLMatrix3f scaledRotation = rz * Diag3(3, 3, 3);
    struct Case
    {
        const char *name;
        LcLTransform3f t;
        // Traits expected after Evaluate. diag(−1, −1, −1) is a uniform scale of −1, hence 2.
        // diag(1, 1, −1) is that same scale times a half turn about z, hence 1 + 2 = 3. The scaled
        // rotation with a translation is 1 + 2 + 16 = 19.
        uint32_t traits;
    } cases[] = {
        {"identity matrix", LcLTransform3f(id), 0},
        {"rotation with tiny translation", LcLTransform3f(rz, LcLVec3f(1e-7, 0, 0)), 1},
        {"almost affine 4x4", LcLTransform3f(almostAffine), 0},
        {"translated 4x4", LcLTransform3f(translated4), 16},
        {"perspective", LcLTransform3f(perspective), 39},
        {"uniform scale", LcLTransform3f(Diag3(2, 2, 2)), 2},
        {"non-uniform scale", LcLTransform3f(Diag3(2, 2, 3)), 7},
        {"point reflection", LcLTransform3f(Diag3(-1, -1, -1)), 2},
        {"mirror", LcLTransform3f(Diag3(1, 1, -1)), 3},
        {"scaled rotation", LcLTransform3f(scaledRotation, LcLVec3f(0, 1, 0)), 19},
        {"zero scale", LcLTransform3f(Diag3(0, 0, 0)), 2},
    };
    for (Case &c : cases) {
        LcLMatrix4f before = c.t.GetMatrix();
        // Declared inside the loop so that each case starts with no recorded posts. Dropping a
        // merely small part must not warn.
        PostRecorder rec;
        c.t.Evaluate(1e-5);
        EXPECT_EQ(c.t.GetTraits(), c.traits) << c.name;
        // Evaluate may alter the value by the small parts it drops, here up to 1e-7, so the
        // matrices are compared within 1e-6 and not exactly.
        EXPECT_TRUE(c.t.GetMatrix().Equals(before, 1e-6)) << c.name;
        EXPECT_TRUE(rec.GetPosts().empty()) << c.name;
    }
}

TEST(LcLTransform3fTest, EvaluateRemovesNonFiniteParts)
{
    double inf = std::numeric_limits<double>::infinity();
    PostRecorder rec;
    LcLTransform3f t;
    t.MakeTranslation(LcLVec3f(kNaN, 0, 0));
    t.Evaluate(1e-5);
    EXPECT_EQ(t.GetTraits(), 0u);
    // One infinite element discards the whole linear part, while the finite translation stays. The
    // traits go from 23 to 16.
    LcLTransform3f l(LcLMatrix3f(1, 0, 0, 0, inf, 0, 0, 0, 1), LcLVec3f(1, 2, 3));
    l.Evaluate(1e-5);
    EXPECT_EQ(l.GetTraits(), 16u);
    EXPECT_TRUE(l.GetTranslation().Equals(LcLVec3f(1, 2, 3), 0));
    LcLMatrix4f m(Identity4());
    m[1][3] = kNaN;
    LcLTransform3f p(m);
    p.Evaluate(1e-5);
    EXPECT_EQ(p.GetTraits(), 0u);
    // One post for each Evaluate call, in call order, which the indices in the text checks rely
    // on.
    ASSERT_EQ(rec.GetPosts().size(), 3u);
    EXPECT_NE(rec.GetPosts()[0].text.find("Translation in LcLTransform3f contained non-finite"),
              std::string::npos);
    EXPECT_NE(rec.GetPosts()[1].text.find("Linear matrix in LcLTransform3f"), std::string::npos);
    EXPECT_NE(rec.GetPosts()[2].text.find("Fourth column in LcLTransform3f"), std::string::npos);
    for (const auto &post : rec.GetPosts())
        EXPECT_EQ(post.severity, LcUError::eWARNING);
}

TEST(LcLTransform3fTest, ComparisonAndQueries)
{
    LcLMatrix3f id;
    id.MakeIdentity();
    LcLTransform3f a(id), b;
    // a holds an identity matrix marked 7 and b is a default identity marked 0. Operator == tells
    // them apart, while Equals compares the values alone.
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a.Equals(b, 0));
    LcLTransform3f c(Rot(0, 0, 1, 1), LcLVec3f(1, 2, 3)), d = c;
    EXPECT_TRUE(c == d);
    d.TranslateRight(LcLVec3f(0, 0, 1e-12));
    EXPECT_TRUE(c != d);
    EXPECT_TRUE(c.Equals(d, 1e-11));
    EXPECT_NEAR(c.Determinant(), 1.0, 1e-15);
    LcLTransform3f s;
    s.MakeUniformScale(2);
    EXPECT_EQ(s.Determinant(), 8.0);
    LcLTransform3f tr;
    tr.MakeTranslation(LcLVec3f(1, 2, 3));
    EXPECT_EQ(tr.Determinant(), 1.0);
    // Transposing moves the translation row into the last column, which makes the result
    // projective. A pure rotation has nothing there and stays a rotation.
    EXPECT_TRUE(tr.Transpose().HasProj());
    EXPECT_TRUE(tr.Transpose().GetMatrix().Equals(tr.GetMatrix().Transpose(), 0));
    LcLTransform3f rot(Rot(1, 2, 3, 0.5));
    EXPECT_EQ(rot.Transpose().GetTraits(), 1u);
    EXPECT_TRUE(rot.ConvertRotation().EqualsAbs(Rot(1, 2, 3, 0.5), 1e-15));
    EXPECT_TRUE(LcLTransform3f().ConvertRotation().IsIdentity());
    // The filling accessors leave the value alone.
    EXPECT_TRUE(tr.AffineLinear().IsIdentity());
    // Asking for the linear part must not add the linear bits 7 to the traits.
    EXPECT_EQ(tr.GetTraits(), 16u);
    LcLTransform3f pr(Identity4());
    pr.AffineTrans();
    EXPECT_TRUE(pr.GetMatrix().IsIdentity());
}

} // namespace

// Transform records: the classification of defined matrices, the
// reference counts of creators and holders (records counted in the
// module's free lists), copies, reset, update, inversion, the type word
// and the debug print.
#include "TransformTestFixture.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;

// Points are row vectors: the first row is the image of the x axis and the translation sits in
// elements 12 to 14. At 90 degrees (1, 0, 0) goes to (0, 1, 0), up to rounding.
Matrix RotationZ(double degrees, double tx = 0, double ty = 0, double tz = 0)
{
    const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
    return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, tx, ty, tz, 1};
}

// The last argument is the weight, element 15. With a weight of 2 the mapped point is divided by
// 2, so Diagonal(1, 1, 1, 2) halves coordinates.
Matrix Diagonal(double a, double b, double c, double w = 1)
{
    return {a, 0, 0, 0, 0, b, 0, 0, 0, 0, c, 0, 0, 0, 0, w};
}

// Takes the matrix by value, so calls can be nested to change several elements and the argument
// stays as it was.
Matrix With(Matrix m, int index, double value)
{
    m[index] = value;
    return m;
}

// Checks one order of the product, which is enough for square matrices. The tolerance absorbs
// rounding in the computed inverse, for example with the sines and cosines of a turn.
void ExpectInverse(const Matrix &m, const Matrix &inverse, const char *name)
{
    double product[16];
    LiMatrixMultiply(product, m.data(), inverse.data());
    const Matrix identity = Identity();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], identity[i], 1e-12) << name << " element " << i;
}

} // namespace

// Defined matrices fall into three families: 0x21 for turns, moves and positive uniform scales,
// 0x41 for other affine ones, 0x81 once the last column differs from the identity's. The bit
// 0x1000 joins in the cases with a negative determinant, such as (-2)(-2)(-2) = -8.
TEST_F(TransformTest, DefineClassifiesMatrices)
{
    struct Case
    {
        const char *name;
        Matrix matrix;
        LtNat32 type;
        // The stored uniform factor, or 0 where the record keeps none. A weight of 2 counts as the
        // factor 1/2 = 0.5.
        double scale;
    };
    const Case cases[] = {
        {"translation", With(With(With(Identity(), 12, 1), 13, 2), 14, 3), 0x21, 1},
        {"turn", RotationZ(30), 0x21, 1},
        // A translation beside a turn leaves normals to be normalised.
        {"turn and move", RotationZ(30, 4, 5, 6), 0x21, 0},
        {"uniform scale", Diagonal(2, 2, 2), 0x21, 2},
        {"negative uniform scale", Diagonal(-2, -2, -2), 0x1041, 0},
        {"axis scales", Diagonal(1, 2, 3), 0x41, 0},
        {"mirror", Diagonal(-1, 1, 1), 0x1041, 0},
        {"perspective column", With(Identity(), 3, 0.5), 0x81, 0},
        {"weight 2", Diagonal(1, 1, 1, 2), 0x81, 0.5},
        {"weight -1", Diagonal(1, 1, 1, -1), 0x1081, 0},
        {"scaled weight", With(Diagonal(2, 3, 4, 2), 13, 7), 0x81, 1},
    };
    for (const Case &c : cases) {
        LtTransform t = LiTransformDefine(c.matrix.data());
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(LiTransformGetType(t), c.type) << c.name;
        EXPECT_EQ(RlLinear(t)->scale, c.scale) << c.name;
        // The matrix must come back bit for bit, whereas its inverse is computed and is therefore
        // compared with a tolerance.
        EXPECT_EQ(MatrixOf(t), c.matrix) << c.name;
        ExpectInverse(c.matrix, InverseOf(t), c.name);
        EXPECT_EQ(LiTransformDestroy(t), 0u);
    }
    // The two types are counted separately: 0xF0001 for the transforms themselves, 0xF0002 for the
    // matrix data that non-identity ones carry. Zero in both means that destroying a transform
    // returned its data too.
    EXPECT_EQ(RecordsInUse(0xF0001), 0);
    EXPECT_EQ(RecordsInUse(0xF0002), 0);
}

TEST_F(TransformTest, DefineRefusesWhatHasNoInverse)
{
    const double nan = std::nan(""), inf = INFINITY;
    // Besides exactly singular matrices, the list holds values a plain determinant test can miss:
    // the infinite translation leaves the 3x3 part with determinant 1. The last one is invertible
    // on paper, but its determinant of 1e-24 is treated as zero.
    const Matrix cases[] = {
        Diagonal(1, 0, 1),
        Diagonal(1, 1, 1, 0),
        // Projective and singular: the last column repeats the first.
        {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1},
        With(Identity(), 5, nan),
        With(Identity(), 12, inf),
        With(Identity(), 3, nan),
        Diagonal(1e-8, 1e-8, 1e-8),
    };
    // Elements 3, 5 and 12 together differ from case to case, so they identify the matrix that
    // failed.
    for (const Matrix &m : cases)
        EXPECT_EQ(LiTransformDefine(m.data()), nullptr) << m[3] << ' ' << m[5] << ' ' << m[12];
    EXPECT_EQ(LiTransformDefine(nullptr), nullptr);
    // A refused definition must not keep a record it took before it found the matrix unusable.
    EXPECT_EQ(RecordsInUse(0xF0001), 0);
    EXPECT_EQ(RecordsInUse(0xF0002), 0);
}

// Defining the identity gives a fresh record per call, not a shared one. Constructors change a
// record in place, so a shared identity would be altered for its other users.
TEST_F(TransformTest, IdentityMatrixGivesAnIdentityRecordOfItsOwn)
{
    const Matrix identity = Identity();
    LtTransform a = LiTransformDefine(identity.data());
    LtTransform b = LiTransformDefine(identity.data());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(LiTransformGetType(a), 0u);
    EXPECT_EQ(MatrixOf(a), identity);
    EXPECT_EQ(DebugCode(a), "I#----#----");
    // A constructor on one leaves the other, and later ones, the identity.
    const double move[3] = {1, 2, 3};
    EXPECT_EQ(LiTransformTranslate(a, move), 0u);
    EXPECT_EQ(MatrixOf(b), identity);
    LtTransform c = LiTransformDefine(identity.data());
    EXPECT_EQ(MatrixOf(c), identity);
    // A holder's release frees only its own record; each creator destroys
    // its own once.
    LtTransform slot = nullptr;
    // The slot adds a reference to b, so the creator's destroy doesn't free it; clearing the slot
    // does.
    EXPECT_EQ(LiTransformAssign(&slot, b), 0u);
    EXPECT_EQ(LiTransformDestroy(b), 0u);
    EXPECT_EQ(LiTransformAssign(&slot, nullptr), 0u);
    EXPECT_EQ(LiTransformDestroy(c), 0u);
    EXPECT_EQ(LiTransformDestroy(a), 0u);
    EXPECT_EQ(RecordsInUse(0xF0001), 0);
}

// The creator's reference and those of the holders are counted together, but the creator can give
// its own back once. The record lives until the last holder lets go, and it stays fully usable in
// between.
TEST_F(TransformTest, CreatorAndHoldersEachGiveBackTheirReference)
{
    LtTransform t = LiTransformCreate();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->references, 1);
    EXPECT_EQ(DebugCode(t), "I#----#----");
    const double move[3] = {1, 2, 3};
    ASSERT_EQ(LiTransformTranslate(t, move), 0u);
    LtTransform first = nullptr, second = nullptr;
    EXPECT_EQ(LiTransformAssign(&first, t), 0u);
    // Assigning what the slot already holds leaves the count unchanged: one creator and two slots
    // make 3, not 4.
    EXPECT_EQ(LiTransformAssign(&first, t), 0u);
    EXPECT_EQ(LiTransformAssign(&second, t), 0u);
    EXPECT_EQ(t->references, 3);
    EXPECT_EQ(LiTransformDestroy(t), 0u);
    // The creator's reference is already gone, so a second destroy is refused. If it lowered the
    // count, it would take a reference that belongs to a holder.
    EXPECT_EQ(LiTransformDestroy(t), 0x40000012u);
    // Reading the record here is valid because the two slots still keep it alive.
    EXPECT_EQ(t->references, 2);
    // Destroyed by its creator, it keeps working for its holders and keeps
    // the mark through a concatenation; the type word never shows it.
    EXPECT_EQ(LiTransformGetType(t), 0x21u);
    EXPECT_EQ(DebugCode(t), "L#R---#--D-");
    const double p[3] = {1, 1, 1};
    double q[3];
    EXPECT_EQ(LiTransformPoint(q, p, first), 0u);
    // The translation (1, 2, 3) takes (1, 1, 1) to (2, 3, 4).
    EXPECT_EQ(q[0], 2);
    EXPECT_EQ(q[2], 4);
    EXPECT_EQ(LiTransformScale(t, 2, 2, 2), 0u);
    EXPECT_EQ(LiTransformReset(t), 0u);
    EXPECT_EQ(DebugCode(t), "I#----#--D-");
    EXPECT_EQ(LiTransformTranslate(t, move), 0u);
    EXPECT_EQ(DebugCode(t), "L#R---#--D-");
    EXPECT_EQ(RecordsInUse(0xF0001), 1);
    EXPECT_EQ(LiTransformAssign(&first, nullptr), 0u);
    // One holder is left, so the record is still in use; the next release frees it with its matrix
    // data.
    EXPECT_EQ(RecordsInUse(0xF0001), 1);
    EXPECT_EQ(LiTransformAssign(&second, nullptr), 0u);
    EXPECT_EQ(RecordsInUse(0xF0001), 0);
    EXPECT_EQ(RecordsInUse(0xF0002), 0);
    EXPECT_EQ(LiTransformDestroy(nullptr), 0x40000012u);
    EXPECT_EQ(LiTransformAssign(nullptr, nullptr), 0x40000012u);
}

TEST_F(TransformTest, CopyHasItsOwnData)
{
    const Matrix m = RotationZ(30, 1, 2, 3);
    LtTransform t = LiTransformDefine(m.data());
    // The slot keeps t alive after its creator destroys it, so the copy is taken from a record
    // that carries the destroyed mark.
    LtTransform slot = nullptr;
    LiTransformAssign(&slot, t);
    LiTransformDestroy(t);
    LtTransform copy = LiTransformCopy(t);
    ASSERT_NE(copy, nullptr);
    // The copy starts with a creator's reference of its own and without the source's mark, so it
    // can be destroyed in the normal way.
    EXPECT_EQ(copy->references, 1);
    EXPECT_EQ(LiTransformGetType(copy), LiTransformGetType(t));
    EXPECT_EQ(copy->flags & kLiTransformDestroyed, 0);
    // One matrix record for t and one for the copy. Translating the copy below must therefore
    // leave t's matrix untouched.
    EXPECT_EQ(RecordsInUse(0xF0002), 2);
    const double move[3] = {5, 0, 0};
    EXPECT_EQ(LiTransformTranslate(copy, move), 0u);
    EXPECT_EQ(MatrixOf(t), m);
    EXPECT_NE(MatrixOf(copy), m);
    LtTransform identity = LiTransformCreate();
    LtTransform identityCopy = LiTransformCopy(identity);
    ASSERT_NE(identityCopy, nullptr);
    EXPECT_NE(identityCopy, identity);
    EXPECT_EQ(LiTransformGetType(identityCopy), 0u);
    EXPECT_EQ(LiTransformCopy(nullptr), nullptr);
    // These are t, its copy, the identity and the identity's copy.
    EXPECT_EQ(RecordsInUse(0xF0001), 4);
    LiTransformDestroy(identityCopy);
    LiTransformDestroy(identity);
    LiTransformDestroy(copy);
    LiTransformAssign(&slot, nullptr);
    EXPECT_EQ(RecordsInUse(0xF0001), 0);
    EXPECT_EQ(RecordsInUse(0xF0002), 0);
}

// A null transform is read as the identity by queries, update, inversion and reset. Setting a type
// is refused for null and for a built-in record alike.
TEST_F(TransformTest, QueriesOfNoneAndOfTheIdentity)
{
    Matrix m;
    // Filled with 7 so that the comparison fails unless all sixteen elements are written.
    m.fill(7);
    EXPECT_EQ(LiTransformGetMatrix(nullptr, m.data()), 0u);
    EXPECT_EQ(m, Identity());
    EXPECT_EQ(LiTransformGetMatrix(nullptr, nullptr), 0x40000012u);
    EXPECT_EQ(LiTransformGetType(nullptr), 0u);
    EXPECT_EQ(LiTransformUpdate(nullptr), 1u);
    EXPECT_EQ(LiTransformInvert(nullptr), 0u);
    EXPECT_EQ(LiTransformReset(nullptr), 0u);
    EXPECT_EQ(LiTransformDebug(nullptr), 0u);
    LtTransform t = LiTransformCreate();
    EXPECT_EQ(LiTransformUpdate(t), 1u);
    EXPECT_EQ(LiTransformInvert(t), 0u);
    for (LtNat32 type : {0u, 0x21u, 0x41u})
        EXPECT_EQ(LiTransformSetType(t, type), 0x40000012u);
    EXPECT_EQ(LiTransformSetType(nullptr, 0), 0x40000012u);
    EXPECT_EQ(LiTransformGetType(t), 0u);
    LiTransformDestroy(t);
}

TEST_F(TransformTest, InvertSwapsTheMappingAndUpdateReclassifies)
{
    const Matrix m = With(Diagonal(1, 2, 4), 12, 3);
    LtTransform t = LiTransformDefine(m.data());
    ASSERT_EQ(LiTransformInvert(t), 0u);
    const Matrix inverse = MatrixOf(t);
    // The point mapping was scale by (1, 2, 4), then x + 3, so the inverse has the scales 1, 1/2,
    // 1/4 and moves x by -3. These numbers are exact in binary, which allows comparison without a
    // tolerance.
    EXPECT_EQ(inverse, (Matrix{1, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.25, 0, -3, 0, 0, 1}));
    EXPECT_EQ(LiTransformInvert(t), 0u);
    // Two inversions restore the matrix exactly, since the record swaps its stored matrix and
    // inverse.
    EXPECT_EQ(MatrixOf(t), m);
    EXPECT_EQ(LiTransformUpdate(t), 1u);
    EXPECT_EQ(LiTransformGetType(t), 0x41u);
    // The scale and its inverse, concatenated by constructors, leave the
    // identity matrix; the update then makes the record the identity.
    EXPECT_EQ(LiTransformScale(t, 1, 0.5, 0.25), 0u);
    // After the scale, y has the factor 2 * 0.5 = 1 and z has 4 * 0.25 = 1; this move cancels the
    // remaining 3 in x.
    const double back[3] = {-3, 0, 0};
    EXPECT_EQ(LiTransformTranslate(t, back), 0u);
    // The constructors concatenate without looking for an identity result, so the old type stands
    // until an update classifies the matrix anew.
    EXPECT_EQ(LiTransformGetType(t), 0x41u);
    EXPECT_EQ(LiTransformUpdate(t), 1u);
    EXPECT_EQ(LiTransformGetType(t), 0u);
    // On becoming the identity the transform has given back its matrix data, although the
    // transform itself is still held.
    EXPECT_EQ(RecordsInUse(0xF0002), 0);
    LiTransformDestroy(t);
}

TEST_F(TransformTest, DebugPrintsCodeCountScaleAndBothMatrices)
{
    LtTransform t = LiTransformCreate();
    const double p[3] = {0, 0, 0}, n[3] = {1, 0, 0};
    // A mirror through the origin along x has the matrix diagonal (-1, 1, 1), which supplies the
    // values checked below.
    ASSERT_EQ(LiTransformMirror(t, p, n), 0u);
    Recorded().clear();
    EXPECT_EQ(LiTransformDebug(t), 0u);
    const std::vector<LtNat32> order = {386, 366, 895, 367, 367};
    ASSERT_EQ(Recorded().size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(Recorded()[i].message, order[i]);
        EXPECT_EQ(Recorded()[i].module, 15u);
        EXPECT_EQ(Recorded()[i].status, 0x10000000u);
    }
    EXPECT_EQ(Recorded()[0].arguments[0].value.ptr, static_cast<void *>(t));
    EXPECT_STREQ(Recorded()[1].arguments[0].value.str, "L#-A--#R---");
    EXPECT_EQ(Recorded()[1].arguments[1].value.i32, 1);
    // A mirror has no uniform factor, so the scale is printed as 0.
    EXPECT_EQ(Recorded()[2].arguments[0].value.d, 0.0);
    EXPECT_STREQ(Recorded()[3].arguments[0].value.str, "Transformation matrix");
    EXPECT_STREQ(Recorded()[4].arguments[0].value.str, "Inverse transformation matrix");
    // The title followed by sixteen elements. Argument 1 is therefore element 0, the mirrored -1,
    // and argument 16 is element 15, the weight 1.
    ASSERT_EQ(Recorded()[3].arguments.size(), 17u);
    EXPECT_EQ(Recorded()[3].arguments[1].value.d, -1.0);
    EXPECT_EQ(Recorded()[4].arguments[16].value.d, 1.0);
    Recorded().clear();
    EXPECT_EQ(LiTransformDebug(nullptr), 0u);
    // For null the print stops after the first message, as there is no record to describe.
    ASSERT_EQ(Recorded().size(), 1u);
    EXPECT_EQ(Recorded()[0].message, 386u);
    LiTransformDestroy(t);
}

TEST_F(TransformTest, NothingIsMadeBeforeTheModuleIsInitialised)
{
    ASSERT_EQ(RlTransformModuleTerminate(), 0u);
    // Initialisation is a plain on/off state, not a nested count: a second terminate is refused
    // here, and so is a second initialise below.
    EXPECT_EQ(RlTransformModuleTerminate(), 0x40000012u);
    const Matrix m = Diagonal(2, 3, 4);
    EXPECT_EQ(LiTransformCreate(), nullptr);
    EXPECT_EQ(LiTransformDefine(m.data()), nullptr);
    const double v[3] = {1, 0, 0};
    EXPECT_EQ(LiTransformTranslate(nullptr, v), 0x40000012u);
    // Brings the module back to the initialised state in which the test found it.
    ASSERT_EQ(RlTransformModuleInitialise(), 0u);
    EXPECT_EQ(RlTransformModuleInitialise(), 0x40000012u);
}

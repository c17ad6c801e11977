// Run transforms: the kind chosen for a placement, what it does to the
// model-view matrix of a real OpenGL context (render offset included, in
// double precision), to boxes and pick frusta, and its stream form.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <vector>

#include "archive/LcOaArchive.h"
#include "box/LcLBox3f.h"
#include "context/ZuglOffscreenContext.h"
#include "pick/LcLPickFrustum3f.h"
#include "plane/LcLPlane3f.h"
#include "stream/LcUStreamBuffer.h"
#include "transform/LcLTransform3f.h"
#include "transform/LcOaRunDynamicTransform.h"
#include "transform/LcOaRunMatrix.h"
#include "transform/LcOaRunTransRot.h"
#include "transform/LcOaRunTransRotScale.h"
#include "transform/LcOaRunTranslation.h"
#include "transform/TkGLState.h"
#include "vector/LcLUnitVec3f.h"

namespace
{

LcLTransform3f Translation(double x, double y, double z)
{
    LcLTransform3f t;
    t.MakeTranslation(LcLVec3f(x, y, z));
    return t;
}

// The axis lies along no coordinate axis, so a rotation by a general angle fills all nine linear
// entries and a transposed or sign-flipped matrix shows up in the comparisons.
LcLTransform3f Rotation(double angle)
{
    return LcLTransform3f(LcLRotation3f(LcLUnitVec3f(1.0, 2.0, 3.0), angle));
}

LcLTransform3f Scale(double s)
{
    LcLTransform3f t;
    t.MakeUniformScale(s);
    return t;
}

LcLTransform3f Affine(const LcLMatrix3f &linear, const LcLVec3f &translation)
{
    LcLTransform3f t;
    t.MakeAffine(linear, translation);
    return t;
}

// The model-view matrix that applying transform with offset should leave:
// the transform, then the offset.
LcLMatrix4f Expected(const LcLTransform3f &transform, const LcLVec3f &offset)
{
    // TranslateRight changes its object in place, so it works on a copy. Points are row vectors (p
    // * transform), so what is multiplied on the right happens last: a translation of (1.5, -2,
    // 30) with the offset (-100, 250, -3) gives (-98.5, 248, 27).
    LcLTransform3f moved(transform);
    moved.TranslateRight(offset);
    return moved.GetMatrix();
}

// Compares by flat index, so gl[12], the x translation, is held against expected[3][0]. The checks
// are non-fatal, and one failing call reports each entry that differs.
void ExpectMatrixNear(const double *gl, const LcLMatrix4f &expected, double tolerance)
{
    // Row vectors in row-major order lay out as OpenGL's column-major
    // matrices for column vectors: element i of one is element i of the other.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(gl[i], expected[i / 4][i % 4], tolerance) << "element " << i;
}

// Sets up the class registry and an OpenGL context afresh for each test, and gives the tests Apply
// as their way to see what a run transform does to the model-view matrix.
class RunTransformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOaArchive::Initialise();
        LcOaRunTransform::Initialise();
        ZuglOffscreenContext::Initialise();
        // A fatal failure here or on Load makes the test body be skipped, but TearDown still runs,
        // so it is also reached with a context that was not created.
        ASSERT_EQ(m_gl.Create(8, 8), 1) << m_gl.GetErrorText();
        ASSERT_EQ(m_state.Load(), 1);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the context goes before the offscreen support it was made with,
        // and the run transform classes before the archive.
        m_gl.Destroy();
        ZuglOffscreenContext::Terminate();
        LcOaRunTransform::Terminate();
        LcOaArchive::Terminate();
    }

    // Applies the run transform on a fresh model-view matrix; its answer and
    // the matrix OpenGL then holds.
    int Apply(const LcOaRunTransform *run, const LcLVec3f &offset, double matrix[16])
    {
        // Without the reset, a case would be measured on top of the matrix left by the case before
        // it.
        m_state.ResetModelView();
        int renormalise = run->GLApply(offset);
        m_state.m_get_doublev(GL_MODELVIEW_MATRIX, matrix);
        // Reading the error also clears it, so an error from one case is not blamed on the next.
        EXPECT_EQ(m_state.m_get_error(), (GLenum)GL_NO_ERROR);
        return renormalise;
    }

    ZuglOffscreenContext m_gl;
    TkGLState m_state;
};

// One row of the table shared by the kind, box and round-trip tests. The last two append a row for
// the dynamic kind.
struct KindCase
{
    const char *m_what;
    LcLTransform3f m_transform;
    int (*m_type)(); // the kind's GetClassType, or null for no run transform
    // The expected answer of GLApply, read by the kind test alone; the appended dynamic rows carry
    // a 0 here that nothing compares.
    int m_renormalise;
    double m_tolerance; // of the drawn matrix (single-precision parts)
};

// Near-identities count as identity: a move of -2e-6 must yield no run transform at all, just as
// an exact identity does.
std::vector<KindCase> KindCases()
{
    // The order of the steps fixes the numbers. The translation comes after the turn and the
    // scale, so scaledTurn moves by (1, 2, 3) and not by the doubled (2, 4, 6).
    LcLTransform3f turnAndMove = Rotation(0.7);
    turnAndMove.TranslateRight(LcLVec3f(4.0, -5.0, 6.0));
    LcLTransform3f scaledTurn = Rotation(-1.2);
    scaledTurn.MultRight(Scale(2.0));
    scaledTurn.TranslateRight(LcLVec3f(1.0, 2.0, 3.0));
    // The determinant is 1, as for a rotation, so this row fails if the choice of kind looks at
    // volume alone and misses the 0.5 off the diagonal.
    LcLMatrix3f shear(1.0, 0.0, 0.0, 0.5, 1.0, 0.0, 0.0, 0.0, 1.0);
    return {
        {"identity", LcLTransform3f(), nullptr, 0, 0.0},
        {"a translation within the tolerance", Translation(1e-7, 0.0, -2e-6), nullptr, 0, 0.0},
        {"a translation", Translation(1.5, -2.0, 30.0), &LcOaRunTranslation::GetClassType, 0, 1e-12},
        {"a rotation alone", Rotation(0.7), &LcOaRunTransRot::GetClassType, 0, 1e-6},
        {"a rotation and a translation", turnAndMove, &LcOaRunTransRot::GetClassType, 0, 1e-5},
        {"a uniform scale of 2 with a rotation", scaledTurn, &LcOaRunTransRotScale::GetClassType, 1, 1e-5},
        {"a shear", Affine(shear, LcLVec3f(7.0, 8.0, 9.0)), &LcOaRunMatrix::GetClassType, 1, 1e-5},
        {"a non-uniform scale", Affine(LcLMatrix3f(1, 0, 0, 0, 2, 0, 0, 0, 3), LcLVec3f(0, 0, 1)),
         &LcOaRunMatrix::GetClassType, 1, 1e-5},
    };
}

TEST_F(RunTransformTest, EachPlacementTakesItsKindAndDrawsItsMatrix)
{
    const LcLVec3f offset(-100.0, 250.0, -3.0);
    for (const KindCase &c : KindCases()) {
        SCOPED_TRACE(c.m_what);
        // The test takes no reference of its own, so the object is let go with TakeAndRelease, not
        // Unref. The deleter also covers the early exits, and unique_ptr does not call it for the
        // null result of the identity rows.
        std::unique_ptr<LcOaRunTransform, void (*)(LcOaRunTransform *)> run(
            LcOaRunTransform::CreateFromTransform(c.m_transform),
            [](LcOaRunTransform *r) { LcOaBase::TakeAndRelease(r); });
        if (!c.m_type) {
            EXPECT_EQ(run.get(), nullptr);
            continue;
        }
        ASSERT_NE(run.get(), nullptr);
        EXPECT_EQ(run->GetType(), c.m_type());
        double gl[16];
        EXPECT_EQ(Apply(run.get(), offset, gl), c.m_renormalise);
        // The offset makes the drawn translation large, up to 8 + 250 = 258 in the shear row, so
        // the allowance grows with it: 1e-5 becomes 3e-3.
        ExpectMatrixNear(gl, Expected(c.m_transform, offset), c.m_tolerance * 300.0);

        // The transform read back has no offset in it, so here the row's tolerance applies
        // unscaled.
        LcLTransform3f back;
        run->GetTransform(&back);
        LcLMatrix4f want = c.m_transform.GetMatrix();
        LcLMatrix4f got = back.GetMatrix();
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(got[i / 4][i % 4], want[i / 4][i % 4], c.m_tolerance) << i;
        if (c.m_type == &LcOaRunMatrix::GetClassType) {
            EXPECT_EQ(back.GetTraits(), 23u);
        }
    }
}

TEST_F(RunTransformTest, TheRenderOffsetIsAddedInDoublePrecision)
{
    // A shape a hundred million units out, seen from a camera beside it:
    // the drawn translation is the small difference, exactly.
    const LcLVec3f far(1e8 + 0.25, -1e8 - 0.5, 1e8 + 0.125);
    // The fractions are sums of powers of two, so 1e8 + 0.25 is exact in a double and adding -1e8
    // leaves exactly 0.25. Floats near 1e8 are 8 apart, so a single-precision step before the
    // addition would lose the fraction. This is why the checks below use EXPECT_EQ.
    const LcLVec3f offset(-1e8, 1e8, -1e8);
    LcLTransform3f turned = Rotation(0.3);
    turned.TranslateRight(far);
    LcLTransform3f sheared = Affine(LcLMatrix3f(1, 0.25, 0, 0, 1, 0, 0, 0, 1), far);
    for (const LcLTransform3f &transform : {Translation(far[0], far[1], far[2]), turned, sheared}) {
        LcOaRunTransform *run = LcOaRunTransform::CreateFromTransform(transform);
        ASSERT_NE(run, nullptr);
        double gl[16];
        Apply(run, offset, gl);
        EXPECT_EQ(gl[12], 0.25);
        EXPECT_EQ(gl[13], -0.5);
        EXPECT_EQ(gl[14], 0.125);
        LcOaBase::TakeAndRelease(run);
    }
}

TEST_F(RunTransformTest, DynamicTransformsApplyByTheirTraits)
{
    const LcLVec3f offset(1.0, 2.0, 3.0);
    LcLTransform3f scaled = Scale(3.0);
    scaled.TranslateRight(LcLVec3f(5.0, 0.0, 0.0));
    LcLMatrix4f perspective;
    perspective.MakeIdentity();
    // With row vectors, column 3 yields w, so w = 1 - 0.5 * z. The offset then reaches more than
    // the translation row: multiplying by a translation of (1, 2, 3) turns row 2 from (0, 0, 1,
    // -0.5) into (-0.5, -1, -0.5, -0.5).
    perspective[2][3] = -0.5;
    struct Case
    {
        const char *m_what;
        LcLTransform3f m_transform;
        int m_result;
    };
    // The projective row derives its answer from the transform's own traits with bits 1 and 16
    // cleared; a traits value of 23, for example, would give 6. The scale answers 2 here, whereas
    // the fixed kinds in KindCases answer 1.
    const Case cases[] = {
        {"identity", LcLTransform3f(), 0},
        {"a pure translation", Translation(4.0, 5.0, 6.0), 0},
        {"a rotation", Rotation(1.0), 0},
        {"a scale and a translation", scaled, 2},
        {"a projective matrix", LcLTransform3f(perspective),
         (int)LcLTransform3f(perspective).GetTraits() & ~17},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_what);
        // Built directly, so the identity also gets an object and must draw correctly;
        // CreateFromTransform would return null for it.
        LcOaRunDynamicTransform *run = new LcOaRunDynamicTransform(c.m_transform);
        double gl[16];
        EXPECT_EQ(Apply(run, offset, gl), c.m_result);
        ExpectMatrixNear(gl, Expected(c.m_transform, offset), 1e-6);
        LcOaBase::TakeAndRelease(run);
    }
}

TEST_F(RunTransformTest, BoxesGoToTheParentAndFrustaToTheShape)
{
    const LcLBox3f box(LcLPos3f(-1.0, 0.0, 2.0), LcLPos3f(3.0, 1.0, 4.0));
    // A pick volume of four planes around the z axis, in the parent frame.
    const LcLPlane3f planes[4] = {
        LcLPlane3f(LcLUnitVec3f(1, 0, 0), -2.0), LcLPlane3f(LcLUnitVec3f(-1, 0, 0), -2.0),
        LcLPlane3f(LcLUnitVec3f(0, 1, 0), -2.0), LcLPlane3f(LcLUnitVec3f(0, -1, 0), -2.0)};
    // The volume is the square column |x| < 2, |y| < 2, unbounded in z.
    const LcLPickFrustum3f parent(planes, 4);
    std::vector<KindCase> cases = KindCases();
    LcLTransform3f dynamic = Rotation(0.4);
    dynamic.MultRight(Scale(0.5));
    dynamic.TranslateRight(LcLVec3f(0.5, 0.0, 0.0));
    cases.push_back({"a dynamic transform", dynamic, &LcOaRunDynamicTransform::GetClassType, 0, 1e-6});
    for (const KindCase &c : cases) {
        if (!c.m_type)
            continue;
        SCOPED_TRACE(c.m_what);
        // The table expects no dynamic kind from CreateFromTransform, so that row has to be
        // constructed by hand.
        LcOaRunTransform *run = c.m_type == &LcOaRunDynamicTransform::GetClassType
                                    ? new LcOaRunDynamicTransform(c.m_transform)
                                    : LcOaRunTransform::CreateFromTransform(c.m_transform);
        LcLBox3f moved = run->TransformBoxToParent(box);
        LcLBox3f want = box.TransformedBy(c.m_transform);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(moved.GetMin()[i], want.GetMin()[i], 1e-5);
            EXPECT_NEAR(moved.GetMax()[i], want.GetMax()[i], 1e-5);
        }
        // A shape point is inside the local volume exactly when its place in
        // the parent frame is inside the parent volume.
        LcLPickFrustum3f local = run->TransformFrustumToLocal(parent);
        int inside = 0;
        // The grid reaches well past the origin because the column moves in the local frame: for
        // the translation (1.5, -2, 30) it covers x from -3.5 to 0.5 and y from 0 to 4. Tying z to
        // x and y lets the z terms of the planes count too.
        for (double x = -15.0; x <= 15.0; x += 0.37)
            for (double y = -15.0; y <= 15.0; y += 0.41) {
                LcLPos3f p(x, y, 0.3 * x - 0.2 * y);
                LcLPos3f q = p * c.m_transform;
                // Points within rounding of a plane may fall either way.
                double margin = 1e-4;
                if (std::fabs(std::fabs(q[0]) - 2.0) < margin || std::fabs(std::fabs(q[1]) - 2.0) < margin)
                    continue;
                int parentOut = parent.Classify(q, 0);
                // Compares just inside against not inside, since the two volumes may give
                // different non-zero answers for the same outside point.
                EXPECT_EQ(local.Classify(p, 0) == 0, parentOut == 0) << x << ", " << y;
                inside += parentOut == 0;
            }
        // Guards against an empty check: if no grid point fell inside, the comparisons above could
        // all agree without testing the volume.
        EXPECT_GT(inside, 0);
        LcOaBase::TakeAndRelease(run);
    }
    // The uniform scale of 2 scales the frustum by one half.
    LcOaRunTransRotScale scaled(LcLVec3f(0, 0, 0), LcLRotation3f(0, 0, 0, 1), 2.0);
    // The object lives on the stack, so its count is raised for the call and dropped with
    // UnrefNoDelete; a release that deletes would free memory that was not allocated with new.
    scaled.Ref();
    LcLPickFrustum3f half = scaled.TransformFrustumToLocal(parent);
    // 0.9 * 2 = 1.8 lies within the parent's limit of 2, while 1.1 * 2 = 2.2 lies beyond it.
    EXPECT_EQ(half.Classify(LcLPos3f(0.9, 0.0, 0.0), 0), 0);
    EXPECT_NE(half.Classify(LcLPos3f(1.1, 0.0, 0.0), 0), 0);
    scaled.UnrefNoDelete();
}

// Writes one object as a whole document and returns a copy of the bytes, which outlives the local
// buffer. The inner block destroys the archive before the buffer is read.
std::vector<unsigned char> WriteObject(const LcOaBase *object, int version)
{
    LcUStreamBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        // These checks cannot be ASSERTs, because a fatal assertion needs a function returning
        // void.
        EXPECT_EQ(archive.SetWriteVersion(version), 1);
        EXPECT_EQ(archive.BeginWrite(0), 1);
        EXPECT_EQ(LcOaBase::Write(&archive, object), 1);
        EXPECT_EQ(archive.EndWrite(), 1);
    }
    const unsigned char *data = buffer.GetAlignedBuffer();
    return std::vector<unsigned char>(data, data + buffer.GetAlignedUsed());
}

// Returns the object with a reference that the caller must drop with Unref, or null if the read
// cannot begin or yields no object.
LcOaBase *ReadObject(const std::vector<unsigned char> &bytes)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    if (!archive.BeginRead(0))
        return nullptr;
    LcOaBase *object = LcOaBase::ReadChecked(archive.GetReadStream(), LcOaRunTransform::GetClassType());
    // Taken before EndRead and the end of the archive, so the object does not depend on them to
    // stay alive.
    if (object)
        object->Ref();
    archive.EndRead(1);
    return object;
}

TEST_F(RunTransformTest, EveryKindRoundTripsThroughADocument)
{
    std::vector<KindCase> cases = KindCases();
    cases.push_back({"a dynamic transform", Rotation(0.2), &LcOaRunDynamicTransform::GetClassType, 0, 1e-6});
    for (int version : {6, (int)LcOaBase::eCURRENT_VERSION}) {
        for (const KindCase &c : cases) {
            if (!c.m_type)
                continue;
            SCOPED_TRACE(c.m_what);
            LcOaRunTransform *run = c.m_type == &LcOaRunDynamicTransform::GetClassType
                                        ? new LcOaRunDynamicTransform(c.m_transform)
                                        : LcOaRunTransform::CreateFromTransform(c.m_transform);
            // Holds the object across the write and the comparisons; the Unref at the end of the
            // loop body matches it.
            run->Ref();
            std::vector<unsigned char> bytes = WriteObject(run, version);
            LcOaBase *read = ReadObject(bytes);
            ASSERT_NE(read, nullptr);
            // Fatal because the casts below rely on it: the same type as run means the object is a
            // run transform.
            ASSERT_EQ(read->GetType(), run->GetType());
            LcOaRunTransform *back = static_cast<LcOaRunTransform *>(read);
            LcLTransform3f a, b;
            run->GetTransform(&a);
            back->GetTransform(&b);
            // Both sides come from run transforms, so any rounding on creation has already
            // happened and the stream must keep each value exactly; no tolerance is allowed.
            EXPECT_EQ(a.GetTraits(), b.GetTraits());
            LcLMatrix4f ma = a.GetMatrix(), mb = b.GetMatrix();
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(ma[i / 4][i % 4], mb[i / 4][i % 4]) << i;
            if (read->IsOfType(LcOaRunTransRot::GetClassType())) {
                const LcOaRunTransRot *x = static_cast<const LcOaRunTransRot *>(run);
                const LcOaRunTransRot *y = static_cast<const LcOaRunTransRot *>(back);
                EXPECT_EQ(x->GetGLAngle(), y->GetGLAngle());
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(x->GetGLAxis()[i], y->GetGLAxis()[i]);
            }
            // Writing the copy again must give the same bytes, which also catches a stored value
            // that the comparisons above do not look at.
            EXPECT_EQ(WriteObject(back, version), bytes);
            read->Unref();
            run->Unref();
        }
    }
}

} // namespace

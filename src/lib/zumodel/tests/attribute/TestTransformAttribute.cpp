// Transform attributes: the smallest explicit form of a transform, the
// description each explicit class runs, the graph records, OpenGL, picking
// and boxes, conversion to explicit form and the stored layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>
#include <algorithm>

#include "TkAttributeDocument.h"
#include "attribute/LcOaExTrans.h"
#include "attribute/LcOaExTransRot.h"
#include "attribute/LcOaExTransform.h"
#include "context/ZuglOffscreenContext.h"
#include "instance/LcOaGraphAccumData.h"
#include "instance/LcOaGraphAttribData.h"
#include "node/LcOcShape.h"
#include "object/LcOaExplicitDict.h"
#include "partition/LcOaPartition.h"
#include "transform/LcLTransform3f.h"
#include "transform/TkGLState.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"
#include "vector/LcLVec.h"

namespace
{

constexpr LcUWideLiteral kTurn(u"turn");
constexpr LcUWideLiteral kGeneral(u"general");

// An implicit transform: its description is a list of building steps.
class TkStepTransform : public LcOaTransform
{
public:
    using LcOaTransform::Execute;
    // The defaults describe the identity: unit scale, no turn, no translation, no reversal. A test
    // sets just the members it is about.
    LcLVec3f m_translation{0.0, 0.0, 0.0};
    LcLVec3f m_scale{1.0, 1.0, 1.0};
    double m_angle = 0.0;
    int m_reverses = 0;

protected:
    // This override takes no argument and would hide the inherited Execute that fills a transform
    // and returns the reversing flag. The using declaration above keeps that one callable on this
    // class. The inherited call is the way in, and it runs these steps to build its result.
    void Execute() const override
    {
        // Each step is applied after those before it, so the order is part of the meaning. With
        // the translation first, the offset would itself be scaled and turned.
        Scale(m_scale);
        Rotate(LcLRotation3f(LcLUnitVec3f(0.0, 0.0, 1.0), m_angle));
        Translate(m_translation);
        if (m_reverses)
            Reverses();
    }
};

LcLTransform3f Affine(const LcLMatrix3f &linear, const LcLVec3f &t)
{
    LcLTransform3f transform;
    transform.MakeAffine(linear, t);
    return transform;
}

// Nine independent values make a linear part that is practically never a rotation, so Create has
// to pick the general form for it. C++ leaves the order in which arguments are evaluated open, so
// a seed does not settle which cell gets which number, and checks must hold for any draw.
LcLTransform3f RandomAffine(std::mt19937_64 &random)
{
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    LcLMatrix3f linear(value(random), value(random), value(random), value(random), value(random),
                       value(random), value(random), value(random), value(random));
    return Affine(linear, LcLVec3f(value(random), value(random), value(random)));
}

LcLTransform3f RandomRigid(std::mt19937_64 &random)
{
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    LcLRotation3f rotation(value(random), value(random), value(random), value(random));
    // Four random components do not have unit length. Normalising makes them a pure rotation,
    // without which the transform would not be rigid and Create could not choose the form with a
    // turn and a translation.
    rotation.Normalize();
    LcLTransform3f transform;
    transform.SetValue(rotation, LcLVec3f(value(random), value(random), value(random)));
    return transform;
}

// Compares all sixteen entries with an absolute tolerance and goes on after a mismatch, so a
// failure names each wrong cell as row and column.
void ExpectSameMatrix(const LcLTransform3f &a, const LcLTransform3f &b, double tolerance)
{
    LcLMatrix4f ma = a.GetMatrix(), mb = b.GetMatrix();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(ma[i][j], mb[i][j], tolerance) << i << "," << j;
}

class TransformAttributeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TearDown ends these in the opposite order, so an addition here belongs at the mirrored
        // place there.
        LcOaArchive::Initialise();
        LcOcShape::Initialise();
        LcOaTransform::Initialise();
        LcOaPartition::Initialise();
    }
    void TearDown() override
    {
        LcOaPartition::Terminate();
        LcOaTransform::Terminate();
        LcOcShape::Terminate();
        LcOaArchive::Terminate();
    }
};

// Create returns null when there is nothing to store, and otherwise the narrowest class that can
// hold the transform. The identity that reverses must still give an object, because null would
// lose the flag. A uniform scale needs the general class, since a turn and a translation cannot
// express it.
TEST_F(TransformAttributeTest, CreateChoosesTheSmallestExplicitForm)
{
    LcLTransform3f quarterTurn;
    quarterTurn.MakeRotation(LcLRotation3f(LcLUnitVec3f(0.0, 0.0, 1.0), M_PI / 2));
    LcLTransform3f nearlyStill(quarterTurn);
    // A quarter of the library's length tolerance is too short to count as a translation, so this
    // has to end up the same as the plain quarter turn.
    nearlyStill.TranslateRight(LcLVec3f(LcLVec::GetResop() / 4, 0.0, 0.0));
    LcLTransform3f scale;
    scale.MakeUniformScale(2.0);
    LcLTransform3f move;
    move.MakeTranslation(LcLVec3f(5.0, 0.0, 0.0));
    struct Case
    {
        const char *m_what;
        LcLTransform3f m_transform;
        int m_reverses;
        int (*m_type)(); // null: no object
    };
    const Case cases[] = {
        {"identity", LcLTransform3f(), 0, nullptr},
        {"identity that reverses", LcLTransform3f(), 1, &LcOaExTransform::GetClassType},
        {"translation", move, 0, &LcOaExTrans::GetClassType},
        {"quarter turn", quarterTurn, 0, &LcOaExTransRot::GetClassType},
        {"turn with a translation within tolerance", nearlyStill, 0, &LcOaExTransRot::GetClassType},
        {"uniform scale", scale, 0, &LcOaExTransform::GetClassType},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_what);
        LcOaExBaseTransform *made = LcOaExBaseTransform::Create(c.m_transform, c.m_reverses);
        if (!c.m_type) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        made->Ref();
        EXPECT_EQ(made->GetType(), c.m_type());
        LcLTransform3f back;
        EXPECT_EQ(made->Execute(&back), c.m_reverses);
        // The tolerance is wider than rounding alone would need, because one case loses its tiny
        // translation on the way.
        ExpectSameMatrix(back, c.m_transform, 1e-6);
        if (made->GetType() == LcOaExTransRot::GetClassType()) {
            const LcLVec3f &t = static_cast<LcOaExTransRot *>(made)->GetTranslation();
            // The comparison is exact on purpose: a translation within tolerance is stored as
            // zero, not as the small number that came in.
            EXPECT_EQ(t[0], 0.0);
        }
        if (made->GetType() == LcOaExTransform::GetClassType()) {
            EXPECT_EQ(static_cast<LcOaExTransform *>(made)->GetReverses(), c.m_reverses);
        }
        made->Unref();
    }
}

// Odd passes use a general matrix and even ones a rigid transform, and every fifth pass reverses.
// Pass 2 is rigid without reversal and gives a turn with a translation. Pass 10 is just as rigid
// but reverses, so it needs the general class. The fixed seed makes a failing pass repeatable.
TEST_F(TransformAttributeTest, RandomTransformsExecuteBackExactly)
{
    std::mt19937_64 random(17);
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        LcLTransform3f transform = (i % 2) ? RandomAffine(random) : RandomRigid(random);
        int reverses = (i % 5) == 0;
        LcOaExBaseTransform *made = LcOaExBaseTransform::Create(transform, reverses);
        ASSERT_NE(made, nullptr);
        made->Ref();
        EXPECT_EQ(made->GetType(),
                  (i % 2 || reverses) ? LcOaExTransform::GetClassType() : LcOaExTransRot::GetClassType());
        LcLTransform3f back;
        EXPECT_EQ(made->Execute(&back), reverses);
        ExpectSameMatrix(back, transform, 1e-12);
        made->Unref();
    }
}

TEST_F(TransformAttributeTest, DescriptionsRunTheirStepsOnTheRight)
{
    TkStepTransform *steps = new TkStepTransform;
    steps->Ref();
    steps->m_scale = LcLVec3f(2.0, 3.0, 4.0);
    steps->m_angle = M_PI / 2;
    steps->m_translation = LcLVec3f(10.0, 0.0, 0.0);
    LcLTransform3f out;
    EXPECT_EQ(steps->Execute(&out), 0);
    // Points are row vectors: scaled first, then turned, then moved.
    LcLPos3f p = LcLPos3f(1.0, 1.0, 1.0) * out;
    EXPECT_NEAR(p[0], 10.0 - 3.0, 1e-12);
    EXPECT_NEAR(p[1], 2.0, 1e-12);
    EXPECT_NEAR(p[2], 4.0, 1e-12);
    // The same object is changed and executed again, so the second result has to come from running
    // the description anew.
    steps->m_reverses = 1;
    EXPECT_EQ(steps->Execute(&out), 1);
    steps->Unref();
}

TEST_F(TransformAttributeTest, InstanceRecordsFoldIntoThePath)
{
    LcOaExTransform *mirror = new LcOaExTransform(
        Affine(LcLMatrix3f(-1, 0, 0, 0, 1, 0, 0, 0, 1), LcLVec3f(0, 0, 0)).GetAffine(), 1);
    LcOaExTrans *move = new LcOaExTrans(LcLVec3f(1.0, 2.0, 3.0));
    mirror->Ref();
    move->Ref();
    LcOaGraphAccumData root;
    // The caller owns the records that MakeInstanceData returns and deletes them at the end. The
    // same record may be applied more than once, as the mirror's is below.
    LcOaGraphAttribData *mirrorData = mirror->MakeInstanceData();
    LcOaGraphAttribData *moveData = move->MakeInstanceData();
    // Parent above child: the parent's record is applied first, and a
    // child's transform goes on the left of what is above it.
    move->ApplyInstanceData(moveData, &root);
    mirror->ApplyInstanceData(mirrorData, &root);
    // The accumulated data points at the record applied last, here the child's.
    EXPECT_EQ(root.m_transform_data, mirrorData);
    EXPECT_EQ(root.m_reverses, 1);
    // The child acts first: the mirror takes (1, 0, 0) to (-1, 0, 0), and the parent's translation
    // then gives (0, 2, 3). Folding in the other order would give (-2, 2, 3), so the x value shows
    // a swap.
    LcLPos3f p = LcLPos3f(1.0, 0.0, 0.0) * root.m_transform;
    EXPECT_DOUBLE_EQ(p[0], 0.0);
    EXPECT_DOUBLE_EQ(p[1], 2.0);
    EXPECT_DOUBLE_EQ(p[2], 3.0);
    // Two reversing transforms cancel.
    mirror->ApplyInstanceData(mirrorData, &root);
    EXPECT_EQ(root.m_reverses, 0);
    delete mirrorData;
    delete moveData;
    mirror->Unref();
    move->Unref();
}

TEST_F(TransformAttributeTest, BoxesAndPickFrustaPassThroughTheTransform)
{
    LcOaExTrans *move = new LcOaExTrans(LcLVec3f(1.0, 2.0, 3.0));
    move->Ref();
    LcLBox3f box(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1));
    LcLBox3f moved = move->ApplyTransform(box);
    EXPECT_DOUBLE_EQ(moved.GetMin()[0], 1.0);
    EXPECT_DOUBLE_EQ(moved.GetMax()[2], 4.0);
    LcLTransform3f t;
    move->Execute(&t);
    // Both normals have a part along the translation (1, 2, 3), 1 for the first and -3 for the
    // second, so both distances must change. The check for inequality below relies on this; a
    // plane parallel to the translation would keep its distance.
    const LcLPlane3f planes[] = {LcLPlane3f(LcLUnitVec3f(1.0, 0.0, 0.0), 0.5),
                                 LcLPlane3f(LcLUnitVec3f(0.0, 0.0, -1.0), 2.0)};
    LcLPickFrustum3f frustum(planes, 2);
    LcLPickFrustum3f expected = frustum.TransformedBy(t);
    LcLPickFrustum3f got = move->ApplyTransform(frustum);
    ASSERT_EQ(got.GetNumPlanes(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(got.GetPlane(i).GetDistance(), expected.GetPlane(i).GetDistance());
        EXPECT_NE(got.GetPlane(i).GetDistance(), frustum.GetPlane(i).GetDistance());
    }
    move->Unref();
}

// The dictionary remembers which copy belongs to which original, so converting the same transform
// twice gives one object. Flags and user name go over to the copy.
TEST_F(TransformAttributeTest, ImplicitTransformsBecomeOneExplicitCopy)
{
    TkStepTransform *still = new TkStepTransform;
    TkStepTransform *turn = new TkStepTransform;
    turn->m_angle = 0.5;
    turn->m_translation = LcLVec3f(1.0, 0.0, 0.0);
    still->Ref();
    turn->Ref();
    turn->SetUserName(kTurn);
    {
        LcOaExplicitDict dict;
        LcOaSceneBase *stillCopy = still->MakeExplicit(&dict);
        // Unlike Create, which gives null for an identity, the conversion must return an object to
        // stand in for the original. It is a translation by zero.
        ASSERT_EQ(stillCopy->GetType(), LcOaExTrans::GetClassType());
        const LcLVec3f &t = static_cast<LcOaExTrans *>(stillCopy)->GetTranslation();
        EXPECT_EQ(t[0] + t[1] + t[2], 0.0);
        EXPECT_EQ(still->MakeExplicit(&dict), stillCopy);
        LcOaSceneBase *turnCopy = turn->MakeExplicit(&dict);
        ASSERT_EQ(turnCopy->GetType(), LcOaExTransRot::GetClassType());
        EXPECT_EQ(static_cast<LcOaAttribute *>(turnCopy)->GetFlags(), turn->GetFlags());
        LcUWideStringBuffer name;
        turnCopy->GetUserNameA(&name);
        EXPECT_EQ(std::u16string((const char16_t *)name.GetString()), u"turn");
        // An explicit transform answers itself and enters nothing.
        EXPECT_EQ(turnCopy->MakeExplicit(&dict), turnCopy);
        // The two entries are the two implicit originals. Neither the repeated call for the first
        // nor the call on an explicit copy added one.
        EXPECT_EQ(dict.Size(), 2);
    }
    still->Unref();
    turn->Unref();
}

TEST_F(TransformAttributeTest, DocumentsRoundTripEveryExplicitForm)
{
    const int versions[] = {0, 3, 21, 22, 40, 41, LcOaBase::eCURRENT_VERSION};
    for (int version : versions) {
        SCOPED_TRACE(version);
        // 1e300 is far beyond the range of single precision, so it survives only if the
        // coordinates are stored as doubles.
        LcOaExTrans *move = new LcOaExTrans(LcLVec3f(1.5, -2.0, 1e300));
        move->SetDynamic(1);
        LcOaExTransRot *turn =
            new LcOaExTransRot(LcLVec3f(0.1, 0.2, 0.3), LcLRotation3f(LcLUnitVec3f(0.0, 1.0, 0.0), 1.0));
        // The last entry is 10 rather than 9 because rows 1 to 9 in sequence would make a singular
        // matrix; with 10 the determinant is -3. All nine entries differ, so swapped rows or
        // columns would show.
        LcOaExTransform *general = new LcOaExTransform(
            Affine(LcLMatrix3f(1, 2, 3, 4, 5, 6, 7, 8, 10), LcLVec3f(-1, -2, -3)).GetAffine(), 1);
        general->SetUserName(kGeneral);
        LcOaExGroup *root = TkHolder({move, turn, general});
        std::vector<unsigned char> bytes = TkWriteDocument(root, version == 0 ? 3 : version);
        root->Unref();
        if (version == 0)
            continue; // no writer makes the first layout
        ASSERT_FALSE(bytes.empty());
        LcOaExGroup *read = TkReadDocument(bytes);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->GetNumAttributes(), 3);
        const int types[] = {LcOaExTrans::GetClassType(), LcOaExTransRot::GetClassType(),
                             LcOaExTransform::GetClassType()};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(read->GetAttribute(i)->GetType(), types[i]);
            EXPECT_TRUE(read->GetAttribute(i)->IsInternal());
        }
        auto *readMove = static_cast<LcOaExTrans *>(read->GetAttribute(0));
        EXPECT_EQ(readMove->GetTranslation()[2], 1e300);
        // Dynamic only where the document can say so.
        EXPECT_EQ(readMove->IsDynamic(), version >= 41 ? 1 : 0);
        auto *readGeneral = static_cast<LcOaExTransform *>(read->GetAttribute(2));
        EXPECT_EQ(readGeneral->GetReverses(), 1);
        EXPECT_EQ(readGeneral->GetMatrix().GetLinear()[2][2], 10.0);
        LcUWideStringBuffer name;
        readGeneral->GetUserNameA(&name);
        EXPECT_EQ(std::u16string((const char16_t *)name.GetString()), u"general");
        auto *readTurn = static_cast<LcOaExTransRot *>(read->GetAttribute(1));
        // Compared without tolerance: the rotation has to come back bit for bit, not recomputed
        // from a matrix.
        EXPECT_EQ(readTurn->GetRotation(), LcLRotation3f(LcLUnitVec3f(0.0, 1.0, 0.0), 1.0));
        // Writing what was read must give the same bytes. This also covers values not compared
        // above, such as the translation of the turn.
        EXPECT_EQ(TkWriteDocument(read, version), bytes);
        read->Unref();
    }
}

// An owner that records what it is told.
class TkOwner : public LcOaSceneBase
{
public:
    void ProcessUpdate(LcOaGraphBaseData *) override {}
    // Keeps the flags in the order they arrive, so a test can check both how often an owner was
    // told and what it was told.
    void Notify(unsigned int flags) override { m_heard.push_back(flags); }
    std::vector<unsigned> m_heard;
};

TEST_F(TransformAttributeTest, SettersTellTheOwnersOfADynamicTransform)
{
    LcOaExTransRot *turn = new LcOaExTransRot;
    turn->Ref();
    EXPECT_EQ(turn->GetLocalModified(), 1u);
    // A new transform starts out modified. Clearing that first makes sure the flag seen after the
    // setters comes from them.
    turn->ProcessUpdate(nullptr);
    EXPECT_FALSE(turn->IsModified());
    TkOwner a, b;
    // The transform is made dynamic before the owners are added, and switching this off again
    // further down makes it forget them.
    turn->SetDynamic(1);
    turn->AddOwner(&a);
    turn->AddOwner(&b);
    turn->SetTranslation(LcLVec3f(1.0, 0.0, 0.0));
    turn->SetRotation(LcLRotation3f(0.0, 0.0, 1.0, 0.0));
    // The flag is a bit and not a count: two changes leave it at 1, while each owner hears of
    // both.
    EXPECT_EQ(turn->GetLocalModified(), 1u);
    EXPECT_EQ(a.m_heard, (std::vector<unsigned>{1u, 1u}));
    EXPECT_EQ(b.m_heard, (std::vector<unsigned>{1u, 1u}));
    // Forgetting the owners: later changes reach nobody.
    turn->SetDynamic(0);
    turn->SetTranslation(LcLVec3f(2.0, 0.0, 0.0));
    EXPECT_EQ(a.m_heard.size(), 2u);
    turn->Unref();
}

class TransformGLTest : public TransformAttributeTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the context, then the GL functions, which are loaded
        // once a context exists. A fatal failure here skips the test body but not TearDown, which
        // takes things down in the opposite order.
        TransformAttributeTest::SetUp();
        ZuglOffscreenContext::Initialise();
        ASSERT_EQ(m_gl.Create(8, 8), 1) << m_gl.GetErrorText();
        ASSERT_EQ(m_state.Load(), 1);
    }
    void TearDown() override
    {
        m_gl.Destroy();
        ZuglOffscreenContext::Terminate();
        TransformAttributeTest::TearDown();
    }
    ZuglOffscreenContext m_gl;
    TkGLState m_state;
};

// SendGL multiplies the current matrix by the transform followed by the offset, returns whether
// normals need renormalising and reports the reversing flag through its argument. Lengths change
// under the last two cases, so those ask for renormalising; a translation or a rigid transform
// does not.
TEST_F(TransformGLTest, SendGLMultipliesTheModelViewMatrix)
{
    const LcLVec3f offset(-100.0, 250.0, -3.0);
    std::mt19937_64 random(4);
    struct Case
    {
        const char *m_what;
        LcLTransform3f m_transform;
        int m_reverses;
        int m_renormalise;
    };
    LcLTransform3f move;
    move.MakeTranslation(LcLVec3f(1.0, 2.0, 3.0));
    LcLTransform3f scale;
    scale.MakeUniformScale(3.0);
    const Case cases[] = {
        {"translation", move, 0, 0},
        {"rigid", RandomRigid(random), 0, 0},
        {"uniform scale", scale, 0, 1},
        {"general that reverses", RandomAffine(random), 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_what);
        // None of the cases is an identity without reversal, the one input for which Create
        // returns null.
        LcOaExBaseTransform *made = LcOaExBaseTransform::Create(c.m_transform, c.m_reverses);
        made->Ref();
        // SendGL multiplies onto what is there, so the matrix has to start from a known state for
        // each case.
        m_state.ResetModelView();
        int reverses = 0;
        int renormalise = made->SendGL(offset, &reverses);
        EXPECT_EQ(renormalise != 0, c.m_renormalise != 0);
        EXPECT_EQ(reverses, c.m_reverses);
        double gl[16];
        m_state.m_get_doublev(GL_MODELVIEW_MATRIX, gl);
        EXPECT_EQ(m_state.m_get_error(), (GLenum)GL_NO_ERROR);
        LcLTransform3f expected(c.m_transform);
        expected.TranslateRight(offset);
        // OpenGL returns its matrix column by column for column vectors, which is the same
        // sequence as this row vector matrix read row by row. In the first case the translation
        // (1, 2, 3) plus the offset gives (-99, 252, 0) at gl[12] to gl[14]. The tolerance grows
        // with the entry, about 2.5e-4 for 252, and stays at 1e-6 for entries below 1.
        LcLMatrix4f m = expected.GetMatrix();
        // OpenGL keeps the matrix in single precision.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(gl[i], m[i / 4][i % 4], 1e-6 * std::max(1.0, std::fabs(m[i / 4][i % 4]))) << i;
        made->Unref();
    }
}

} // namespace

// Orientations: the transforms against an independent reference (the
// table below comes from tests/data/orientation_reference.py, which builds
// each case with python3-transforms3d and numpy), the frames of the axis
// kinds with the view's up vector and its ties, copies that hold their own
// reference to the archive element, and both stored forms through a light
// studio, with damaged streams refused exactly.
#include "../../lirlaio/LcUnknownElement.h"
#include "StoredClassFixture.h"
#include "descriptions/LightStudioIndex.h"
#include "lixform.h"
#include "sn_api.h"
#include "sn_light.h"
#include "sn_orien.h"
#include "sn_sess.h"

#include <array>
#include <algorithm>
#include <cmath>

namespace
{

using Vec = std::array<double, 3>;

// Checks with EXPECT because ASSERT needs a function returning void; a failed initialisation is
// reported, yet the orientation is still returned.
RlOrientation Fresh(LtNat32 kind, LtNat32 mode)
{
    RlOrientation o{};
    EXPECT_EQ(RlOrientationInitialise(&o, kind, mode), 0u);
    return o;
}

// Copies three doubles into an array that can be compared as a whole; comparing the raw arrays
// would compare addresses.
Vec Of(const double v[3])
{
    return {v[0], v[1], v[2]};
}

} // namespace

// A studio describes itself with the interfaces module's "light studio",
// which the test index lists as the kit's own index does.
class Orientations : public StoredClassTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, then the studio's entry, and only then is the index
        // installed, so that it already holds the entry.
        StoredClassTest::SetUp();
        AddLightStudioToIndex();
        FakeShaderIndexInstall();
    }
    void TearDown() override
    {
        // The base tears down while the fake index is still installed; the index is cleared last.
        StoredClassTest::TearDown();
        FakeShaderIndexClear();
    }
};

TEST_F(Orientations, TransformsMatchTheReference)
{
    struct Case
    {
        // The user values count only where their flag is set. The last case gives 10 degrees about
        // x and 15 about z, but its flags 0x99 leave out the x turn: the matrix holds 1.5 cos 15 =
        // 1.4489 and no tilt.
        LtNat32 kind, mode, flags;
        // Lower and upper bound in turn for x, y and z, so {0, 2, 0, 4, 0, 1} has the extents 2,
        // 4, 1 and the centre 1, 2, 0.5.
        double bounds[6];
        Vec scale, rotation, offset;
        // Rows of four, with the translation in elements 12 to 14. In the kind 1 case the extents
        // 4 and 5, turned 70 degrees about y, span 4 cos 70 + 5 sin 70 = 6.0665, and 6.0665 cos 70
        // = 2.0749 is the first element.
        double matrix[16];
    } cases[] = {
        // Kind 0 without views: a translation to the bounds' centre.
        {0,
         0,
         0x0000,
         {0, 2, 0, 4, 0, 1},
         {1, 1, 1},
         {0, 0, 0},
         {0, 0, 0},
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 0.5, 1}},
        // Scale mode 1 on extents (2, 4, 1): uniformly by 4 ...
        {0,
         1,
         0x0000,
         {0, 2, 0, 4, 0, 1},
         {1, 1, 1},
         {0, 0, 0},
         {0, 0, 0},
         {4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 4, 0, 1, 2, 0.5, 1}},
        // ... and base-aligned, moved up by (4 - 1) / 2.
        {0,
         1,
         0x0080,
         {0, 2, 0, 4, 0, 1},
         {1, 1, 1},
         {0, 0, 0},
         {0, 0, 0},
         {4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 4, 0, 1, 2, 2, 1}},
        {3,
         3,
         0x001F,
         {-1, 3, 0, 2, -2, 2},
         {2, 1, 0.5},
         {30, 45, 60},
         {1, -2, 3},
         {5.7112696328923906, 6.4926406871192848, -0.41005071066725263, 0, -2.5112115731815239,
          2.4963203435596433, 4.549448598598298, 0, 1.8061862178478976, -1.4747448713915892,
          1.8061862178478978, 0, 2, -1, 3, 1}},
        {4,
         2,
         0x008B,
         {0, 1, 0, 3, 0, 2},
         {1.5, 1.5, 2},
         {20, 0, -35},
         {0, 0, 0},
         {4.2307108059043514, -2.7837224896994894, -1.0131921267080193, 0, 2.962375598279503,
          3.9755677249875228, 1.4469883162048616, 0, 0, -1.9874418900161446, 5.4604517152975749, 0, 0.5,
          1.0031395274959638, 2.3651129288243937, 1}},
        {1,
         3,
         0x0014,
         {-2, 2, -1, 1, 0, 5},
         {1, 1, 1},
         {0, 70, 0},
         {0.5, 0.25, -1},
         {2.0748801379783934, 0, -5.7006863271705246, 0, 0, 2, 0, 0, 5.139057910454305, 0, 1.8704641115756344,
          0, 0.5, 0.25, 1.5, 1}},
        // A flat extent is sized with the minimum 0.1.
        {2,
         1,
         0x0099,
         {0, 1e-12, 0, 2, 0, 3},
         {0.5, 0.5, 0.5},
         {10, 0, 15},
         {2, 0, 0},
         {1.4488887394336025, 0.38822856765378111, 0, 0, -0.38822856765378111, 1.4488887394336025, 0, 0, 0, 0,
          1.5, 0, 2.0000000000005, 1, 0.75, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " mode " << c.mode << " flags " << c.flags);
        // A new orientation for each case, because fitting the transform writes the bounds into
        // it.
        RlOrientation o = Fresh(c.kind, c.mode);
        o.flags = c.flags;
        for (int i = 0; i < 3; ++i) {
            o.user_scale[i] = c.scale[i];
            o.user_rotation[i] = c.rotation[i];
            o.user_offset[i] = c.offset[i];
        }
        // The caller owns the transform and destroys it below. No view is passed, so the frame
        // comes from the default vectors.
        LtTransform t = RlOrientationGetTransform(&o, c.bounds, nullptr);
        ASSERT_NE(t, nullptr);
        double m[16];
        ASSERT_EQ(LiTransformGetMatrix(t, m), 0u);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(m[i], c.matrix[i], 1e-12) << "element " << i;
        LiTransformDestroy(t);
        // The fitted bounds stay in the orientation.
        for (int i = 0; i < 3; ++i) {
            // The centre goes to offset and the plain extent to scale, apart from the user's own
            // values. The flat case keeps its 1e-12 here, whatever minimum the sizing uses.
            EXPECT_DOUBLE_EQ(o.offset[i], (c.bounds[2 * i] + c.bounds[2 * i + 1]) / 2);
            EXPECT_DOUBLE_EQ(o.scale[i], c.bounds[2 * i + 1] - c.bounds[2 * i]);
        }
    }
}

// No session has been created, so there is no view to turn the frame, and every kind listed gives
// the world axes. Kind 9 is in the table to show that it gets the same frame and no error.
TEST_F(Orientations, KindsGiveTheirFramesFromTheDefaultViewVectors)
{
    struct Case
    {
        LtNat32 kind;
        Vec u, v, w;
    } cases[] = {
        {0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {2, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {3, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {4, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {9, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        double u[3], v[3], w[3];
        ASSERT_EQ(RlOrientationComputeAxes(c.kind, nullptr, u, v, w), 0u);
        // Compared exactly, since the axes are whole numbers and need no tolerance.
        EXPECT_EQ(Of(u), c.u);
        EXPECT_EQ(Of(v), c.v);
        EXPECT_EQ(Of(w), c.w);
    }
}

// The current session's view gives the up vector: a tie of x with z picks
// x, one of y with z picks y; pointing down mirrors kind 1's pair; up
// along the view direction makes kinds 3 and 4 fail.
TEST_F(Orientations, TheSessionsViewChoosesTheDominantAxis)
{
    // The axes are asked for below without a view, so they are taken from the current session,
    // which must be this one.
    LtEntity session = LiEntityCreateSession("session", nullptr);
    ASSERT_EQ(RlSessionCurrentEntity(), session);
    struct Case
    {
        Vec eye, at, up;
        LtNat32 kind;
        LtStatus status;
        // The dominant axis becomes w, and u and v follow in cyclic order: for kind 2 with up (1,
        // 0, 1), x wins and the frame is y, z, x. On failure these stay empty and are not
        // compared.
        Vec u, v, w;
    } cases[] = {
        {{0, -5, 0}, {0, 0, 0}, {1, 0, 1}, 2, 0, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{-5, 0, 0}, {0, 0, 0}, {0, 1, 1}, 2, 0, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{5, 0, 0}, {0, 0, 0}, {0, 0, -1}, 1, 0, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 5}, {0, 0, 0}, {0, 1, 0}, 3, 0x20000012, {}, {}, {}},
        {{0, 0, 5}, {0, 0, 0}, {0, 1, 0}, 4, 0x20000012, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " up " << c.up[0] << c.up[1] << c.up[2]);
        LtView view = LiViewCreate();
        ASSERT_EQ(LiViewSetPinhole(view, c.eye.data(), c.at.data(), c.up.data(), 2, 40), 0u);
        // Must run before the parameters are read and changed, since evaluation works out the up
        // vector; a hand-made one set earlier would be replaced.
        LiViewEvaluate(view);
        LtData given{}, direction{};
        // Parameter 18 is the up vector and 19 the direction. Both come back as pointers to three
        // doubles, and the failing cases write through the first to change the view itself.
        ASSERT_EQ(LiViewGetParameter(view, 18, &given), 0u);
        ASSERT_EQ(LiViewGetParameter(view, 19, &direction), 0u);
        // The evaluated camera's up is square to its direction; a camera
        // whose up runs along its direction is made by hand.
        if (c.status != 0)
            std::copy_n(static_cast<const double *>(direction.value.ptr), 3,
                        static_cast<double *>(given.value.ptr));
        LtData cv{};
        cv.type = LtTypeGenericPtr;
        cv.value.ptr = view;
        // Hands the view to the session, where the null view argument in the next calls makes the
        // lookup find it.
        ASSERT_EQ(LiEntitySetVariable(session, 0xC0800D, &cv), 0u);
        // Zeroed so that the arrays hold defined values even when the call fails.
        double u[3] = {}, v[3] = {}, w[3] = {};
        ASSERT_EQ(RlOrientationComputeAxes(c.kind, nullptr, u, v, w), c.status);
        if (c.status == 0) {
            EXPECT_EQ(Of(u), c.u);
            EXPECT_EQ(Of(v), c.v);
            EXPECT_EQ(Of(w), c.w);
        }
        // A frame that cannot be had gives no transform.
        RlOrientation o = Fresh(c.kind, 0);
        const double box[6] = {0, 1, 0, 1, 0, 1};
        LtTransform t = RlOrientationGetTransform(&o, box, nullptr);
        // The transform must be missing in just the cases where the axes fail, so a caller has to
        // check for null before using it.
        EXPECT_EQ(t != nullptr, c.status == 0);
        if (t)
            LiTransformDestroy(t);
    }
    LiEntityDestroy(session);
}

// Starts with bits that do not match the values. The offset is all zero, so its user bit goes; the
// scale of 2 and the turn of -5 set theirs; 1e-11 counts as no turn about z; and the derive
// requests are gone afterwards.
TEST_F(Orientations, DerivedBitsFollowTheUsersValues)
{
    RlOrientation o = Fresh(0, 0);
    o.user_scale[1] = 2;
    o.user_rotation[2] = 1e-11;
    o.user_rotation[0] = -5;
    o.flags = kRlOrientDeriveScale | kRlOrientDeriveRotation | kRlOrientDeriveOffset | kRlOrientUserOffset;
    RlOrientationUpdateFlags(&o);
    EXPECT_EQ(o.flags, kRlOrientUserScale | kRlOrientRotateX);
}

// A copy holds a reference of its own to the archive element: both can
// release theirs (a copy sharing one reference would release it twice).
TEST_F(Orientations, ACopyHoldsItsOwnReferenceToTheArchiveElement)
{
    RlOrientation a = Fresh(3, 3), b = Fresh(0, 0);
    LcUnknownElement *kept = RlArchiveUnknownElementCreate();
    ASSERT_NE(kept, nullptr);
    // The orientation takes over the reference from creation, so the test does not release the
    // element itself.
    a.archive_object = kept;
    a.user_offset[2] = 4;
    ASSERT_EQ(RlOrientationCopy(&b, &a), 0u);
    EXPECT_EQ(b.archive_object, kept);
    EXPECT_EQ(b.kind, 3u);
    EXPECT_EQ(b.user_offset[2], 4.0);
    EXPECT_EQ(kept->references, 2u);
    RlOrientationRelease(&a);
    // Releasing the original must leave the copy's element alive. After the second release only
    // the cleared pointer is checked, as the element may be gone by then.
    EXPECT_EQ(kept->references, 1u);
    RlOrientationRelease(&b);
    EXPECT_EQ(b.archive_object, nullptr);
}

// A studio's orientation through both stored forms: the packed word, the
// groups its flags announce, and the third axis made again from the two
// stored ones.
TEST_F(Orientations, AStudiosOrientationSurvivesBothStoredForms)
{
    for (LtNat32 version : {kStream, kArchive}) {
        SCOPED_TRACE(version);
        LtEntity studio = LiEntityCreateLightStudio("studio");
        ASSERT_NE(studio, nullptr);
        auto *r = RlLightDataOf<RlLightStudioRecord>(studio);
        ASSERT_NE(r, nullptr);
        // Refers to the studio's own data, so the changes below are what gets written; it is not
        // valid once the studio is destroyed.
        RlOrientation &o = *RlLightStudioGetData(r);
        o.kind = 2;
        o.scale_mode = 1;
        // Gives the extents 2, 4, 1 and the centre 0, 2, 2.5, which are expected back as scale and
        // offset. These values are exact in binary, so equality is enough.
        const double box[6] = {-1, 1, 0, 4, 2, 3};
        ASSERT_EQ(RlOrientationSetBounds(&o, box, 1, nullptr), 0u);
        const double u[3] = {0, 1, 0}, v[3] = {0, 0, 1};
        std::copy(u, u + 3, o.u_axis);
        std::copy(v, v + 3, o.v_axis);
        // Cleared so that the w read back can only have been computed: (0, 1, 0) x (0, 0, 1) = (1,
        // 0, 0).
        o.w_axis[0] = o.w_axis[1] = o.w_axis[2] = 0;
        o.user_scale[0] = 3;
        o.user_rotation[1] = 15;
        // Added with |= so that bits already set stay; the two fixed bits expected after reading
        // are not set by hand here.
        o.flags |= kRlOrientUserScale | kRlOrientRotateY | kRlOrientBaseAligned;
        const Bytes bytes = Write(studio, version);
        // Destroyed before reading, so the result can come only from the bytes.
        LiEntityDestroy(studio);
        LtEntity back = Read(bytes);
        ASSERT_NE(back, nullptr);
        const RlOrientation &b = *RlLightStudioGetData(RlLightDataOf<RlLightStudioRecord>(back));
        EXPECT_EQ(b.kind, 2u);
        EXPECT_EQ(b.scale_mode, 1u);
        EXPECT_EQ(b.flags, kRlOrientBoundsFixed | kRlOrientFrameFixed | kRlOrientUserScale |
                               kRlOrientRotateY | kRlOrientBaseAligned);
        EXPECT_EQ(Of(b.scale), (Vec{2, 4, 1}));
        EXPECT_EQ(Of(b.offset), (Vec{0, 2, 2.5}));
        EXPECT_EQ(Of(b.u_axis), (Vec{0, 1, 0}));
        EXPECT_EQ(Of(b.w_axis), (Vec{1, 0, 0})) << "u x v";
        EXPECT_EQ(b.user_scale[0], 3.0);
        EXPECT_EQ(b.user_rotation[1], 15.0);
        LiEntityDestroy(back);
    }
}

// Writes and reads an orientation on its own, without an entity around it, so the length and
// content of the stream depend on its groups alone.
class OrientationStreams : public Orientations
{
protected:
    std::vector<unsigned char> WriteBare(RlOrientation *o)
    {
        // The version is applied before the stream is written, as it governs the stored form.
        EXPECT_EQ(RlEntityWriteVersionApply(0x07010300), 0u);
        RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
        EXPECT_EQ(RlObjectStreamHeader(w), 0u);
        EXPECT_EQ(RlOrientationWrite(o, w), 0u);
        EXPECT_EQ(RlObjectStreamWriteEnd(w), 0u);
        // Copied out before the close, because the buffer belongs to the stream.
        std::vector<unsigned char> out(RlObjectStreamBuffer(w),
                                       RlObjectStreamBuffer(w) + RlObjectStreamLength(w));
        RlObjectStreamClose(w, true);
        return out;
    }
    // Takes the bytes by value: the stream reads from this memory, which must stay in place until
    // the close. A bad header skips the read, but the stream is closed on both paths.
    LtStatus ReadBare(std::vector<unsigned char> bytes, RlOrientation *o)
    {
        RlObjectStream *r = RlObjectStreamCreate(kObjectStreamRead);
        RlObjectStreamSetMemory(r, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
        LtStatus status = RlObjectStreamHeader(r);
        if (status == 0)
            status = RlOrientationRead(o, r);
        RlObjectStreamClose(r, false);
        return status;
    }
};

TEST_F(OrientationStreams, OnlyTheAnnouncedGroupsAreWrittenAndRead)
{
    RlOrientation o = Fresh(4, 2);
    o.user_scale[0] = 5;
    // Set without its flag, so this 7 must not reach the stream. The reader starts with 9 in the
    // same place, which shows that the field is neither overwritten nor reset.
    o.user_offset[0] = 7;
    o.flags = kRlOrientUserScale;
    const std::vector<unsigned char> bytes = WriteBare(&o);
    RlOrientation back = Fresh(0, 0);
    back.user_offset[0] = 9;
    ASSERT_EQ(ReadBare(bytes, &back), 0u);
    EXPECT_EQ(back.kind, 4u);
    EXPECT_EQ(back.scale_mode, 2u);
    EXPECT_EQ(back.flags, kRlOrientUserScale);
    EXPECT_EQ(back.user_scale[0], 5.0);
    EXPECT_EQ(back.user_offset[0], 9.0) << "not announced, not read";
}

TEST_F(OrientationStreams, ACutStreamFailsAtTheMissingGroup)
{
    RlOrientation o = Fresh(1, 3);
    const double box[6] = {0, 1, 0, 1, 0, 1};
    // Fixes the bounds, so that there are more groups to cut into than the single rotation.
    ASSERT_EQ(RlOrientationSetBounds(&o, box, 1, nullptr), 0u);
    o.user_rotation[0] = 10;
    o.flags |= kRlOrientRotateX;
    const std::vector<unsigned char> bytes = WriteBare(&o);
    RlOrientation whole = Fresh(0, 0);
    // The uncut stream must read well first; otherwise the failures counted below would prove
    // nothing about cutting.
    ASSERT_EQ(ReadBare(bytes, &whole), 0u);
    EXPECT_EQ(Of(whole.w_axis), (Vec{0, 0, 1}));
    size_t failed = 0;
    // Tries each length from 0 up to nine bytes short of the whole. A stream of 100 bytes would
    // give 92 cuts, of which at least 51 must fail.
    for (size_t cut = 0; cut + 8 < bytes.size(); ++cut) {
        RlOrientation part = Fresh(0, 0);
        const LtStatus status =
            ReadBare(std::vector<unsigned char>(bytes.begin(), bytes.begin() + cut), &part);
        // Counts a status with bit 2 set, as in 0x20000012. Not every cut has to fail, so a total
        // is checked and not each result.
        failed += (status & 2) != 0;
    }
    EXPECT_GT(failed, bytes.size() / 2);
}

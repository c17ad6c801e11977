// The camera against OpenGL (frustum matrix, screen projection), its fitting
// and clip-plane rules, and its stream and XML forms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "NavTestSupport.h"
#include "camera/GLCameraReference.h"
#include "camera/LcNvCamera.h"

namespace
{

// Builds cameras, runs one operation on each and compares the outcome with OpenGL, with geometric
// conditions or with tabulated numbers. MakeCamera supplies posed cameras to most tests, and
// SampleBox a box that is not centred on the origin. The OpenGL test collects all its cases first,
// because the child process answers them in one batch, and matches answers to cameras by index.
// The stream and XML tests pass the camera's own write and read methods to the helpers as
// callbacks, then compare the camera read back and its output when written again.
constexpr double kPi = 3.141592653589793;
// Mesa keeps its matrices in single precision.
constexpr double kGLTolerance = 2e-6;

// The height is the full vertical angle in radians for a perspective camera and the full height of
// the view for an orthographic one.
LcNvCamera MakeCamera(int ortho, LcLPos3f eye, LcLPos3f target, double roll, double aspect, double height,
                      double near, double far)
{
    LcNvCamera c;
    c.SetProjection(ortho ? LcNvCamera::eORTHOGRAPHIC : LcNvCamera::ePERSPECTIVE);
    c.SetPosition(eye);
    // The position has to be set before this, since the direction to the target is measured from
    // it.
    c.PointAt(target);
    // The roll turns about the view direction, so it must follow PointAt; the camera still looks
    // at the target afterwards.
    c.EditRotation()->operator*=(LcLRotation3f(LcLUnitVec3f(c.ViewDir()), roll));
    c.SetAspectRatio(aspect);
    c.SetHeightField(height);
    c.SetNear(near);
    c.SetFar(far);
    return c;
}

LcLBox3f SampleBox()
{
    // The sides are 3.5, 1.75 and 2.5 long, all different, so swapped axes would change the
    // results.
    return LcLBox3f(LcLPos3f(-1.5, -0.5, -2.0), LcLPos3f(2.0, 1.25, 0.5));
}

} // namespace

// The world-space frustum matrix is gluPerspective or glOrtho times the
// look-at view of the camera's axes, and ProjectToScreen is the extent of
// gluProject of the box's corners.
TEST(Camera, FrustumAndProjectionMatchOpenGL)
{
    // The third camera has its near plane behind the eye, which only an orthographic view permits.
    // The last one looks almost straight down the Y axis.
    const LcNvCamera cameras[] = {
        MakeCamera(0, LcLPos3f(1, 2, 10), LcLPos3f(0, 0, 0), 0.3, 1.5, 0.6, 0.5, 40.0),
        MakeCamera(0, LcLPos3f(-6, 3, -4), LcLPos3f(0.5, 0, 0.25), -1.1, 0.7, 1.2, 2.0, 25.0),
        MakeCamera(1, LcLPos3f(4, -3, 5), LcLPos3f(0, 0, 0), 0.8, 1.25, 6.0, -2.0, 20.0),
        MakeCamera(1, LcLPos3f(0, 9, 0.001), LcLPos3f(0, 0, 0), 0.0, 0.5, 3.0, 1.0, 30.0),
    };
    LcLBox3f box = SampleBox();
    std::vector<NavTest::GLCameraCase> cases;
    for (const LcNvCamera &c : cameras) {
        NavTest::GLCameraCase g{};
        g.ortho = c.GetProjection() == LcNvCamera::eORTHOGRAPHIC;
        // GLU takes degrees while the camera holds radians: 0.6 becomes about 34.38.
        g.fovyDegrees = c.GetHeightField() * 180.0 / kPi;
        g.aspect = c.GetAspectRatio();
        // For the orthographic camera of height 6 and aspect 1.25, h is 3, so the sides are at
        // -3.75 and 3.75. Perspective cases fill these fields too, but the child ignores them.
        double h = c.GetHeightField() / 2.0;
        g.left = -h * c.GetAspectRatio();
        g.right = h * c.GetAspectRatio();
        g.bottom = -h;
        g.top = h;
        g.near = c.GetNear();
        g.far = c.GetFar();
        LcLVec3f v = c.ViewDir(), u = c.UpVector();
        for (int i = 0; i < 3; ++i) {
            g.eye[i] = c.GetPosition()[i];
            // Only the direction from eye to center matters to gluLookAt, so a point one view
            // vector ahead is enough.
            g.center[i] = c.GetPosition()[i] + v[i];
            g.up[i] = u[i];
        }
        for (int k = 0; k < 8; ++k) {
            // The bits of k choose the corner: k = 5 is binary 101 and gives max x, min y, max z.
            g.points[k][0] = k & 1 ? box.GetMax()[0] : box.GetMin()[0];
            g.points[k][1] = k & 2 ? box.GetMax()[1] : box.GetMin()[1];
            g.points[k][2] = k & 4 ? box.GetMax()[2] : box.GetMin()[2];
        }
        cases.push_back(g);
    }
    std::vector<NavTest::GLCameraAnswer> answers;
    std::string reason;
    if (!NavTest::ReadGLCameraAnswers(cases, &answers, &reason))
        GTEST_SKIP() << reason;

    for (size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(n);
        LcLFrustum3f frustum;
        // An aspect argument of 0 makes the camera use its own aspect ratio.
        ASSERT_EQ(cameras[n].Frustum(&frustum, 0.0), 1);
        LcLMatrix4f m = frustum.GetMatrix();
        // The camera's matrix multiplies row vectors from the left and OpenGL's multiplies column
        // vectors, stored by columns. The two differences cancel, so element [i][j] lines up with
        // combined[i * 4 + j] without a transpose.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(m[i][j], answers[n].combined[i * 4 + j],
                            kGLTolerance * (1.0 + std::fabs(m[i][j])))
                    << i << "," << j;

        // The extremes start reversed, so the first corner replaces all four values.
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        for (int k = 0; k < 8; ++k)
            for (int a = 0; a < 2; ++a) {
                lo[a] = std::min(lo[a], answers[n].window[k][a]);
                hi[a] = std::max(hi[a], answers[n].window[k][a]);
            }
        // Both sides use a unit square with y growing upwards, so no flip or scaling is needed
        // before comparing.
        LcLBox2f screen = cameras[n].ProjectToScreen(box, 0.0);
        EXPECT_NEAR(screen.GetMin()[0], lo[0], kGLTolerance);
        EXPECT_NEAR(screen.GetMin()[1], lo[1], kGLTolerance);
        EXPECT_NEAR(screen.GetMax()[0], hi[0], kGLTolerance);
        EXPECT_NEAR(screen.GetMax()[1], hi[1], kGLTolerance);
    }
}

TEST(Camera, DefaultsAndFrustumValidity)
{
    LcNvCamera c;
    EXPECT_EQ(c.GetProjection(), LcNvCamera::ePERSPECTIVE);
    // This is a quarter of pi rounded to six decimals, compared exactly; a more precise quarter of
    // pi would fail here.
    EXPECT_EQ(c.GetHeightField(), 0.785398);
    EXPECT_EQ(c.HasValidFrustum(0.0), 1);

    // Each row changes little from a valid one. Near 0 is refused for perspective but accepted for
    // orthographic, and equal planes, zero height and zero aspect are refused. A non-zero
    // askAspect replaces the camera's own: 2.0 rescues an aspect of 0, while -1.0 spoils an aspect
    // of 1.
    struct Case
    {
        int ortho;
        double aspect, height, near, far, askAspect;
        int valid;
    } cases[] = {
        {0, 1.0, 0.785398, 1.0, 10.0, 0.0, 1}, {0, 1.0, 0.785398, 0.0, 10.0, 0.0, 0},
        {1, 1.0, 2.0, 0.0, 10.0, 0.0, 1},      {1, 1.0, 2.0, -5.0, 10.0, 0.0, 1},
        {0, 1.0, 0.785398, 5.0, 5.0, 0.0, 0},  {0, 0.0, 0.785398, 1.0, 10.0, 0.0, 0},
        {0, 0.0, 0.785398, 1.0, 10.0, 2.0, 1}, {0, 1.0, 0.0, 1.0, 10.0, 0.0, 0},
        {0, 1.0, 1.0, 1.0, 10.0, -1.0, 0},
    };
    for (const Case &k : cases) {
        LcNvCamera cam;
        cam.SetProjection(k.ortho ? LcNvCamera::eORTHOGRAPHIC : LcNvCamera::ePERSPECTIVE);
        cam.SetAspectRatio(k.aspect);
        cam.SetHeightField(k.height);
        cam.SetNear(k.near);
        cam.SetFar(k.far);
        EXPECT_EQ(cam.HasValidFrustum(k.askAspect), k.valid)
            << k.near << " " << k.aspect << " " << k.askAspect;
        LcLFrustum3f f;
        // The output starts as a known frustum, so a refused call can be checked for leaving it
        // alone.
        f.MakePerspective(1.0, 1.0, 3.0, 4.0);
        // Frustum and HasValidFrustum must agree for every row.
        EXPECT_EQ(cam.Frustum(&f, k.askAspect), k.valid);
        if (!k.valid) {
            EXPECT_EQ(f.GetViewpoint()[2], 0.0); // untouched
        }
    }
}

// ViewAll leaves the box inside the picture, filling it along its governing
// axis up to the 1% margin, and the clip planes chosen for the box enclose it.
TEST(Camera, ViewAllFitsTheBox)
{
    // Besides the sample there is a tall box away from the origin and a rod 200 long and 2 thick,
    // so either screen axis can govern the fit.
    const LcLBox3f boxes[] = {SampleBox(), LcLBox3f(LcLPos3f(10, 10, 10), LcLPos3f(10.5, 14, 11)),
                              LcLBox3f(LcLPos3f(-100, -1, -1), LcLPos3f(100, 1, 1))};
    const LcLPos3f eyes[] = {LcLPos3f(0, 0, 30), LcLPos3f(5, -7, 3), LcLPos3f(-20, 4, -9)};
    for (int ortho = 0; ortho < 2; ++ortho)
        for (const LcLBox3f &box : boxes)
            for (const LcLPos3f &eye : eyes)
                for (double aspect : {0.6, 1.0, 1.8}) {
                    SCOPED_TRACE(testing::Message() << ortho << " " << eye[0] << " " << aspect);
                    LcNvCamera c =
                        MakeCamera(ortho, eye, LcLPos3f(0, 0, 0), 0.2, aspect, ortho ? 4.0 : 0.7, 1, 10);
                    LcLVec3f dir = c.ViewDir();
                    c.ViewAll(box, 0.0);
                    // Fitting may move the camera or resize its view, but must not turn it.
                    EXPECT_TRUE(c.ViewDir().Equals(dir, 1e-12));
                    // The planes are set after the fit because depths depend on the final
                    // position; the starting 1 and 10 need not enclose the box. Zero for the
                    // second and third arguments means no limit on near or far.
                    c.AdjustClipPlanes(box, 0.0, 0.0, 0.001);
                    // A perspective view is centred at the near depth only,
                    // so the cross axis may overhang by a little.
                    LcLBox2f s = c.ProjectToScreen(box, 0.0);
                    double overhang = ortho ? 1e-9 : 0.01;
                    EXPECT_GE(s.GetMin()[0], -overhang);
                    EXPECT_GE(s.GetMin()[1], -overhang);
                    EXPECT_LE(s.GetMax()[0], 1.0 + overhang);
                    EXPECT_LE(s.GetMax()[1], 1.0 + overhang);
                    // An orthographic view fills the governing axis to the
                    // margin exactly and centres the box; a perspective one
                    // fits the depth range conservatively.
                    double fill = std::max(s.GetMax()[0] - s.GetMin()[0], s.GetMax()[1] - s.GetMin()[1]);
                    // The governing axis is the one with the larger share of the picture, hence
                    // the maximum of width and height. A 1% margin leaves 1 / 1.01, about 0.9901,
                    // of the picture covered.
                    if (ortho) {
                        EXPECT_NEAR(fill, 1.0 / 1.01, 1e-9);
                        EXPECT_NEAR((s.GetMin()[0] + s.GetMax()[0]) * 0.5, 0.5, 1e-9);
                        EXPECT_NEAR((s.GetMin()[1] + s.GetMax()[1]) * 0.5, 0.5, 1e-9);
                    } else {
                        // The lower bound still catches a perspective camera that backs away much
                        // too far.
                        EXPECT_GT(fill, 0.6);
                        EXPECT_LE(fill, 1.0 / 1.01 + 1e-9);
                    }
                    LcLUnitVec3f n(c.ViewDir());
                    for (int k = 0; k < 8; ++k) {
                        LcLPos3f p(k & 1 ? box.GetMax()[0] : box.GetMin()[0],
                                   k & 2 ? box.GetMax()[1] : box.GetMin()[1],
                                   k & 4 ? box.GetMax()[2] : box.GetMin()[2]);
                        // Depth is the signed distance along the unit view direction, the same
                        // measure as near and far, so it may be negative in an orthographic view.
                        double depth = n.Dot(p - c.GetPosition());
                        EXPECT_GE(depth, c.GetNear());
                        EXPECT_LE(depth, c.GetFar());
                    }
                    // An orthographic near plane may lie behind the eye, so the sign is only
                    // required for perspective.
                    if (!ortho) {
                        EXPECT_GT(c.GetNear(), 0.0);
                    }
                }
}

TEST(Camera, PlacementEdgeCases)
{
    // Empty box: nothing moves. One point: the camera slides onto its line of sight.
    LcNvCamera c = MakeCamera(0, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0), 0.0, 1.0, 0.7, 1, 10);
    LcNvCamera before = c;
    LcLBox3f empty;
    empty.MakeEmpty();
    c.ViewAll(empty, 0.0);
    EXPECT_TRUE(c == before);
    // The camera looks along -Z, so sliding onto the line through (2, 3, -4) changes x and y and
    // keeps z at 10. A point has no size from which to derive a distance.
    c.ViewAll(LcLBox3f(LcLPos3f(2, 3, -4), LcLPos3f(2, 3, -4)), 0.0);
    EXPECT_NEAR(c.GetPosition()[0], 2.0, 1e-12);
    EXPECT_NEAR(c.GetPosition()[1], 3.0, 1e-12);
    EXPECT_NEAR(c.GetPosition()[2], 10.0, 1e-12);

    LcLBox2f s = c.ProjectToScreen(empty, 0.0);
    // The result for an empty box is inverted, with min 1 above max 0.5 on both axes, so callers
    // can recognise it by comparing the two.
    EXPECT_EQ(s.GetMin()[0], 1.0);
    EXPECT_EQ(s.GetMin()[1], 1.0);
    EXPECT_EQ(s.GetMax()[0], 0.5);
    EXPECT_EQ(s.GetMax()[1], 0.5);

    // AlignUp with the view direction itself changes nothing; with a tilted
    // up it rolls the camera until that up is upright in the view.
    LcNvCamera a = c;
    // An up vector along the view has no part across it and so defines no roll. The comparison is
    // exact: not even rounding may alter the camera.
    a.AlignUp(a.ViewDir());
    EXPECT_TRUE(a == c);
    a.AlignUp(LcLVec3f(1, 1, 0));
    LcLVec3f right = a.RightVector();
    // A right vector perpendicular to the wanted up allows two rolls, upright and upside down; the
    // next check rules out the second.
    EXPECT_NEAR(right.Dot(LcLVec3f(1, 1, 0)), 0.0, 1e-12);
    EXPECT_GT(a.UpVector().Dot(LcLVec3f(1, 1, 0)), 0.0);

    // PointAt turns the view onto the target; the position stays.
    a.PointAt(LcLPos3f(-3, 5, 1));
    // From (2, 3, 10) this is (-5, 2, -9), normalised because ViewDir has unit length.
    LcLVec3f to = LcLPos3f(-3, 5, 1) - a.GetPosition();
    to.Normalize();
    EXPECT_TRUE(a.ViewDir().Equals(to, 1e-12));
}

TEST(Camera, AdjustClipPlanesRules)
{
    // In the third row the far plane 100 widens by 0.001 of itself to 100.1, and near rises to
    // 100.1 * 0.001 = 0.1001. In the fourth, 2 shrinks to 1.998, already above that floor. Where
    // max near 0.05 wins over the floor, far comes down to 0.05 / 0.001 = 50, which keeps the
    // ratio. An unusable perspective range becomes near 1, or max near if given, with far ten
    // times that.
    struct Case
    {
        int ortho;
        double near, far;
        int emptyBox;
        double maxNear, minFar, ratio;
        double wantNear, wantFar;
    } cases[] = {
        {0, 1, 10, 1, 0, 0, 0.001, 1.0, 10.0},             // empty box, perspective
        {1, 1, 10, 1, 0, 0, 0.001, -1.001, -0.999},        // empty box, orthographic
        {0, 0.0005, 100, 0, 0, 0, 0.001, 0.1001, 100.1},   // raised to the ratio
        {0, 2, 100, 0, 0, 0, 0.001, 1.998, 100.1},         // widened only
        {0, 5, 1, 0, 0, 0, 0.001, 1.0, 10.0},              // inverted range
        {0, 5, 1, 0, 2.0, 0, 0.001, 2.0, 20.0},            // inverted with a max near
        {0, -5, -1, 0, 0, 0, 0.001, 1.0, 10.0},            // all behind the eye
        {0, 0.0005, 100, 0, 0.05, 0, 0.001, 0.05, 50},     // max near below the ratio near
        {0, 0.0005, 100, 0, 0.05, 50, 0.001, 0.05, 50},    // min far caps far
        {0, 0.0005, 100, 0, 0, 50, 0.001, 0.05, 50},       // min far without max near
        {0, 0.0005, 100, 0, 0.2, 0, 0.001, 0.1001, 100.1}, // max near above the ratio near
        {1, 3, 3, 0, 0, 0, 0.001, 2.997, 3.003},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.near << " " << k.far << " " << k.maxNear << " " << k.minFar);
        LcNvCamera c;
        c.SetProjection(k.ortho ? LcNvCamera::eORTHOGRAPHIC : LcNvCamera::ePERSPECTIVE);
        c.SetNear(k.near);
        c.SetFar(k.far);
        // The overload with a box takes its range from the box; the one without works on the near
        // and far already set in the camera.
        if (k.emptyBox) {
            LcLBox3f empty;
            empty.MakeEmpty();
            c.AdjustClipPlanes(empty, k.maxNear, k.minFar, k.ratio);
        } else {
            c.AdjustClipPlanes(k.maxNear, k.minFar, k.ratio);
        }
        // Orthographic planes are widened but not raised to the ratio, so 3 and 3 become 2.997 and
        // 3.003, a range that is no longer empty.
        EXPECT_NEAR(c.GetNear(), k.wantNear, 1e-12);
        EXPECT_NEAR(c.GetFar(), k.wantFar, 1e-12);
    }
}

TEST(Camera, TransformCarriesThePose)
{
    LcNvCamera c = MakeCamera(1, LcLPos3f(1, 2, 3), LcLPos3f(0, 0, 0), 0.4, 1.0, 2.0, 1, 10);
    LcLTransform3f t(LcLRotation3f(LcLUnitVec3f(0, 0, 1), 0.5), LcLVec3f(4, 0, -1));
    // The scale is the same on all axes, so one factor applies to the height as well.
    t.ScaleRight(LcLVec3f(2, 2, 2));
    LcNvCamera moved = c;
    moved.Transform(t);
    // The position is a row vector times the whole matrix, so it picks up the translation.
    LcLPos3f expected = c.GetPosition() * t.GetMatrix();
    EXPECT_TRUE(moved.GetPosition().Equals(expected, 1e-9));
    // A direction takes only the linear part. The scale doubles its length, so it is normalised
    // before comparing.
    LcLVec3f dir = c.ViewDir() * t.GetLinear();
    dir.Normalize();
    EXPECT_TRUE(moved.ViewDir().Equals(dir, 1e-9));
    // The orthographic height is a length in the scene and grows with the scale: 2 times 2 is 4.
    EXPECT_NEAR(moved.GetHeightField(), 4.0, 1e-9);
}

TEST(Camera, StreamRoundTripAndBadProjection)
{
    LcNvCamera c = MakeCamera(1, LcLPos3f(1, -2, 3.5), LcLPos3f(0, 1, 0), 0.3, 1.6, 2.5, -1, 7);
    std::string bytes = NavTest::WriteBytes(72, [&](LcUWriteStream *s) { c.Write(s); });
    ASSERT_FALSE(bytes.empty());
    LcNvCamera back;
    // The reader must be given the version the bytes were written at.
    EXPECT_EQ(NavTest::ReadBytes(bytes, 72, [&](LcUReadStream *s) { back.Read(s); }), 0);
    EXPECT_TRUE(back == c);
    // Writing the copy again and comparing bytes does not rely on what operator== covers.
    EXPECT_EQ(NavTest::WriteBytes(72, [&](LcUWriteStream *s) { back.Write(s); }), bytes);

    // A projection of 2 is kept, never used as orthographic, and reported.
    LcNvCamera odd = c;
    // The cast makes a value outside the two named projections, which SetProjection stores
    // unchanged.
    odd.SetProjection(static_cast<LcNvCamera::Projection>(2));
    bytes = NavTest::WriteBytes(72, [&](LcUWriteStream *s) { odd.Write(s); });
    EXPECT_EQ(NavTest::ReadBytes(bytes, 72, [&](LcUReadStream *s) { back.Read(s); }),
              LcUStream::ePARSE_ERROR);
    EXPECT_EQ(static_cast<int>(back.GetProjection()), 2);
    EXPECT_EQ(back.GetNear(), -1.0);
    EXPECT_EQ(back.HasValidFrustum(0.0), 0); // a near of -1 is only valid for orthographic

    // Every truncation reads without fault.
    for (size_t n = 0; n < bytes.size(); n += 3) {
        // The cuts fall at lengths 0, 3, 6 and so on below the full size, each read into a fresh
        // camera. The error code is not compared; the reads only have to return.
        LcNvCamera t;
        NavTest::ReadBytes(bytes.substr(0, n), 72, [&](LcUReadStream *s) { t.Read(s); });
    }
}

TEST(Camera, XMLRoundTripAndUnknownProjection)
{
    LcNvCamera c = MakeCamera(1, LcLPos3f(1, -2, 3.5), LcLPos3f(0, 1, 0), 0.3, 1.6, 2.5, -1, 7.25);
    std::string text = NavTest::WriteXML([&](LcUXMLStream *s) { c.SerialiseXML(s); });
    EXPECT_NE(text.find("projection=\"ortho\""), std::string::npos) << text;
    EXPECT_NE(text.find("<position>"), std::string::npos) << text;
    EXPECT_NE(text.find("<rotation>"), std::string::npos) << text;
    LcNvCamera back;
    ASSERT_EQ(NavTest::ReadXML(text, [&](LcUXMLStream *s) { back.SerialiseXML(s); }), 1);
    EXPECT_EQ(back.GetProjection(), LcNvCamera::eORTHOGRAPHIC);
    // 7.25 has an exact binary and a short decimal form, so the text can carry it without
    // rounding.
    EXPECT_EQ(back.GetFar(), 7.25);
    EXPECT_TRUE(back.GetPosition().Equals(c.GetPosition(), 0.0));
    // The rotation gets a tolerance in the last digits, unlike the position, which must match
    // exactly.
    EXPECT_TRUE(back.GetRotation().EqualsAbs(c.GetRotation(), 1e-15));
    EXPECT_EQ(NavTest::WriteXML([&](LcUXMLStream *s) { back.SerialiseXML(s); }), text);

    // The capture must exist before the first bad read. It stays alive to the end of the test, so
    // the counts below add up: 1 after the read, 2 after the write.
    NavTest::PostCapture posts("LcNvCamera");
    std::string capital = text;
    // The 7 characters are the five letters and both quotes. The names are case-sensitive, so a
    // capital letter is enough to make the value unknown.
    capital.replace(capital.find("\"ortho\""), 7, "\"Ortho\"");
    LcNvCamera read;
    // Starting from orthographic shows that an unknown name resets the projection to perspective
    // instead of leaving the old value.
    read.SetProjection(LcNvCamera::eORTHOGRAPHIC);
    // An unknown name only posts a warning; the read itself still counts as successful.
    ASSERT_EQ(NavTest::ReadXML(capital, [&](LcUXMLStream *s) { read.SerialiseXML(s); }), 1);
    EXPECT_EQ(read.GetProjection(), LcNvCamera::ePERSPECTIVE);
    ASSERT_EQ(posts.Texts().size(), 1u);
    EXPECT_EQ(posts.Texts()[0], "Invalid projection value: Ortho");

    LcNvCamera odd;
    odd.SetProjection(static_cast<LcNvCamera::Projection>(2));
    std::string oddText = NavTest::WriteXML([&](LcUXMLStream *s) { odd.SerialiseXML(s); });
    // When writing, a value without a name leaves the attribute out, and the warning gives the
    // number instead.
    EXPECT_EQ(oddText.find("projection="), std::string::npos) << oddText;
    ASSERT_EQ(posts.Texts().size(), 2u);
    EXPECT_EQ(posts.Texts()[1], "Invalid projection value: 2");
}

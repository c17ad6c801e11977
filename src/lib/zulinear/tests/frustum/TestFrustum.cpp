// Frusta: construction, planes and corners, narrowing, transforms, the view
// and projection matrices against a real OpenGL context, and pick lines
// against gluUnProject.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#ifdef TK_HAVE_EGL_GL
#include <GL/glu.h>
#endif

#include "frustum/GLReference.h"
#include "frustum/LcLFrustum3f.h"
#include "matrix/LcLAffine3f.h"
#include "matrix/LcLMatrix3f.h"
#include "matrix/LcLMatrix4f.h"
#include "rotation/LcLRotation3f.h"

namespace
{

constexpr double kPi = 3.141592653589793;
// Relative resolution of matrices that went through the driver's float stacks.
constexpr double kFloatTol = 1e-6;

void ExpectPos(const LcLPos3f &p, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(p[0], x, tol);
    EXPECT_NEAR(p[1], y, tol);
    EXPECT_NEAR(p[2], z, tol);
}

void ExpectPos(const LcLPos3f &p, const LcLPos3f &q, double tol)
{
    ExpectPos(p, q[0], q[1], q[2], tol);
}

// Relative element-wise comparison of a matrix in storage order with 16 doubles.
void ExpectMatrix(const LcLMatrix4f &m, const double *ref, double tol, const char *what)
{
    const double *e = &m.GetValue()[0][0];
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(e[i], ref[i], tol * (1.0 + std::fabs(ref[i]))) << what << " element " << i;
}

// The eye-to-world motion of gluLookAt(eye, center, up): rows s, u, −f and
// the eye as translation.
LcLAffine3f LookAtMotion(const double *eye, const double *center, const double *up)
{
    LcLVec3f f(center[0] - eye[0], center[1] - eye[1], center[2] - eye[2]);
    f.Normalize();
    LcLVec3f s = f.Cross(LcLVec3f(up[0], up[1], up[2]));
    s.Normalize();
    LcLVec3f u = s.Cross(f);
    return LcLAffine3f(LcLMatrix3f(s[0], s[1], s[2], u[0], u[1], u[2], -f[0], -f[1], -f[2]),
                       LcLVec3f(eye[0], eye[1], eye[2]));
}

LcLFrustum3f MakeCase(const LinearTest::GLCameraCase &c)
{
    LcLFrustum3f f(c.ortho ? LcLFrustum3f::FRUSTUM_ORTHOGRAPHIC : LcLFrustum3f::FRUSTUM_PERSPECTIVE, c.left,
                   c.right, c.bottom, c.top, c.near, c.far);
    f.Transform(LookAtMotion(c.eye, c.center, c.up));
    if (c.pick[2] != 0.0) {
        // The pick aperture as fractions of the viewport.
        double w = c.viewport[2], h = c.viewport[3];
        double x0 = (c.pick[0] - c.viewport[0] - c.pick[2] * 0.5) / w;
        double y0 = (c.pick[1] - c.viewport[1] - c.pick[3] * 0.5) / h;
        f.Narrow(x0, x0 + c.pick[2] / w, y0, y0 + c.pick[3] / h);
    }
    return f;
}

std::vector<LinearTest::GLCameraCase> CameraCases()
{
    return {
        // type, l, r, b, t, n, f, eye, center, up, pick, viewport
        {0, -1, 1, -1, 1, 1, 10, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, 0, 0}, {0, 0, 640, 480}},
        {0,
         -0.3,
         0.7,
         -0.2,
         0.4,
         0.5,
         250,
         {3, -2, 7},
         {-1, 4, 0.5},
         {0.2, 0.1, 1},
         {0, 0, 0, 0},
         {0, 0, 640, 480}},
        {1, -1, 1, -1, 1, 1, 10, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, 0, 0}, {0, 0, 640, 480}},
        {1, -4, 2, -1.5, 3, -2, 40, {10, 5, -3}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0, 0}, {0, 0, 640, 480}},
        // Narrowed to a 5-pixel aperture around pixel (100, 300), and a 9×3 one at (639, 0).
        {0,
         -0.3,
         0.7,
         -0.2,
         0.4,
         0.5,
         250,
         {3, -2, 7},
         {-1, 4, 0.5},
         {0.2, 0.1, 1},
         {100.5, 300.5, 5, 5},
         {0, 0, 640, 480}},
        {1, -4, 2, -1.5, 3, -2, 40, {10, 5, -3}, {0, 0, 0}, {0, 0, 1}, {639.5, 0.5, 9, 3}, {0, 0, 640, 480}},
    };
}

class FrustumGL : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_cases = CameraCases();
        s_ok = LinearTest::ReadGLCameraMatrices(s_cases, &s_gl, &s_reason);
    }
    void SetUp() override
    {
        if (!s_ok)
            GTEST_SKIP() << "no OpenGL reference: " << s_reason;
    }

    static std::vector<LinearTest::GLCameraCase> s_cases;
    static std::vector<LinearTest::GLCameraMatrices> s_gl;
    static std::string s_reason;
    static int s_ok;
};

std::vector<LinearTest::GLCameraCase> FrustumGL::s_cases;
std::vector<LinearTest::GLCameraMatrices> FrustumGL::s_gl;
std::string FrustumGL::s_reason;
int FrustumGL::s_ok = 0;

} // namespace

TEST(Frustum, PerspectiveCornersPlanesAndDepth)
{
    LcLFrustum3f f(kPi / 2, 2.0, 1.0, 100.0);
    EXPECT_EQ(f.GetFrustumType(), LcLFrustum3f::FRUSTUM_PERSPECTIVE);
    ExpectPos(f.GetNearBottomLeft(), -2, -1, -1);
    ExpectPos(f.GetNearTopRight(), 2, 1, -1);
    ExpectPos(f.GetFarTopRight(), 200, 100, -100, 1e-10);
    ExpectPos(f.GetFarBottomLeft(), -200, -100, -100, 1e-10);
    LcLPlane3f nearPlane = f.GetNearPlane(), farPlane = f.GetFarPlane();
    ExpectPos(nearPlane.GetNormal().Vec().Pos(), 0, 0, -1);
    EXPECT_DOUBLE_EQ(nearPlane.GetDistance(), 1.0);
    ExpectPos(farPlane.GetNormal().Vec().Pos(), 0, 0, 1);
    EXPECT_DOUBLE_EQ(farPlane.GetDistance(), -100.0);
    EXPECT_NEAR(f.GetDepth(), 99.0, 1e-12);
    EXPECT_NEAR(f.GetWidth(), 4.0, 1e-12);
    EXPECT_NEAR(f.GetHeight(), 2.0, 1e-12);
    EXPECT_EQ(f.IsReflected(), 0);
}

// Every plane faces into the volume: the centre and all eight corners have a
// non-negative signed distance from all six, points just outside each face
// a negative one from that face.
TEST(Frustum, PlanesFaceInwardsForBothKinds)
{
    LcLFrustum3f frusta[] = {
        LcLFrustum3f(LcLFrustum3f::FRUSTUM_PERSPECTIVE, -0.3, 0.7, -0.2, 0.4, 0.5, 20),
        LcLFrustum3f(LcLFrustum3f::FRUSTUM_ORTHOGRAPHIC, -4, 2, -1.5, 3, 1, 10),
    };
    LcLAffine3f motion(LcLMatrix3f(LcLRotation3f(LcLUnitVec3f(1, 2, 3), 0.7)), LcLVec3f(5, -1, 2));
    for (LcLFrustum3f f : frusta) {
        for (int moved = 0; moved < 2; ++moved) {
            if (moved)
                f.Transform(motion);
            LcLPlane3f planes[6];
            LcLPos3f corners[8];
            f.GetPlanes(planes);
            f.GetCorners(corners);
            LcLVec3f sum(0, 0, 0);
            for (const LcLPos3f &c : corners)
                sum += c.Vec();
            LcLPos3f centre = (sum * 0.125).Pos();
            for (int i = 0; i < 6; ++i) {
                EXPECT_GT(planes[i].DistanceFromPlane(centre), 0.0) << "plane " << i;
                for (const LcLPos3f &c : corners)
                    EXPECT_GT(planes[i].DistanceFromPlane(c), -1e-9) << "plane " << i;
                // A point pushed outside through the plane's face.
                LcLPos3f outside = planes[i].GetNormal().Vec().Pos();
                outside = centre - planes[i].GetNormal().Vec() * (planes[i].DistanceFromPlane(centre) + 1e-3);
                EXPECT_LT(planes[i].DistanceFromPlane(outside), 0.0) << "plane " << i;
            }
            // Near corners on the near plane, far corners on the far plane.
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR(planes[4].DistanceFromPlane(corners[k]), 0.0, 1e-9);
                EXPECT_NEAR(planes[5].DistanceFromPlane(corners[k + 4]), 0.0, 1e-9);
            }
        }
    }
}

TEST(Frustum, OrthoLayoutAndMatrix)
{
    LcLFrustum3f f(LcLFrustum3f::FRUSTUM_ORTHOGRAPHIC, -1, 1, -1, 1, 1, 10);
    ExpectPos(f.GetViewpoint(), 0, 0, -1);
    ExpectPos(f.GetFarBottomLeft(), -1, -1, -10);
    ExpectPos(f.GetFarTopRight(), 1, 1, -10);
    EXPECT_NEAR(f.GetDepth(), 9.0, 1e-12);
    LcLAffine3f view;
    LcLMatrix4f projection;
    f.GetMatrices(&view, &projection);
    // The projection alone is that of the window with near 0 and far 9.
    const double ortho09[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2.0 / 9, 0, 0, 0, -1, 1};
    ExpectMatrix(projection, ortho09, 1e-15, "projection");
    // glOrtho(−1, 1, −1, 1, 1, 10) in its column-major memory order.
    const double glOrtho[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2.0 / 9, 0, 0, 0, -11.0 / 9, 1};
    ExpectMatrix(f.GetMatrix(), glOrtho, 1e-15, "view x projection");
}

// A world point goes to clip space by p · GetMatrix(), the perspective
// division included, and back by GetInverseMatrix.
TEST(Frustum, MatrixAndInverse)
{
    LcLFrustum3f f(LcLFrustum3f::FRUSTUM_PERSPECTIVE, -0.3, 0.7, -0.2, 0.4, 0.5, 20);
    f.Transform(LcLAffine3f(LcLMatrix3f(LcLRotation3f(LcLUnitVec3f(0, 1, 1), 1.1)), LcLVec3f(1, 2, 3)));
    LcLMatrix4f m, mi;
    f.GetMatrixAndInverse(&m, &mi);
    EXPECT_TRUE((m * mi).Equals(LcLMatrix4f(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), 1e-12));
    EXPECT_TRUE(m.Equals(f.GetMatrix(), 0.0));
    EXPECT_TRUE(mi.Equals(f.GetInverseMatrix(), 0.0));
    // Near corners land on clip z = −1 at the window's corners, far ones on z = +1.
    LcLPos3f corners[8];
    f.GetCorners(corners);
    const double expect[8][3] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                                 {-1, -1, 1},  {1, -1, 1},  {-1, 1, 1},  {1, 1, 1}};
    for (int i = 0; i < 8; ++i)
        ExpectPos(corners[i] * m, expect[i][0], expect[i][1], expect[i][2], 1e-9);
}

TEST(Frustum, NarrowComposesAndFullWindowChangesNothing)
{
    LcLFrustum3f f(kPi / 3, 1.5, 0.1, 50);
    LcLFrustum3f same = f.NarrowedBy(0, 1, 0, 1);
    ExpectPos(same.GetNearBottomLeft(), f.GetNearBottomLeft(), 0);
    ExpectPos(same.GetNearTopRight(), f.GetNearTopRight(), 0);
    ExpectPos(same.GetFarTopRight(), f.GetFarTopRight(), 0);

    // [0.2, 0.6] of [0.5, 1] is [0.6, 0.8]; [0.25, 0.5] of [0, 0.4] is [0.1, 0.2].
    LcLFrustum3f twice = f.NarrowedBy(0.5, 1, 0, 0.4).NarrowedBy(0.2, 0.6, 0.25, 0.5);
    LcLFrustum3f once = f.NarrowedBy(0.6, 0.8, 0.1, 0.2);
    LcLPos3f a[8], b[8];
    twice.GetCorners(a);
    once.GetCorners(b);
    for (int i = 0; i < 8; ++i)
        ExpectPos(a[i], b[i], 1e-12);
    // The eye and the far plane stay.
    ExpectPos(twice.GetViewpoint(), f.GetViewpoint(), 0);
    EXPECT_NEAR(twice.GetFarPlane().GetDistance(), f.GetFarPlane().GetDistance(), 1e-12);
}

TEST(Frustum, ReflectionAndTransformKeepType)
{
    LcLFrustum3f kinds[] = {
        LcLFrustum3f(1.0, 1.3, 1, 100),
        LcLFrustum3f(LcLFrustum3f::FRUSTUM_PERSPECTIVE, -1, 2, -1, 1, 1, 5),
        LcLFrustum3f(LcLFrustum3f::FRUSTUM_ORTHOGRAPHIC, -1, 2, -1, 1, 1, 5),
    };
    LcLMatrix3f mirror(-1, 0, 0, 0, 1, 0, 0, 0, 1);
    for (const LcLFrustum3f &f : kinds) {
        EXPECT_EQ(f.IsReflected(), 0);
        LcLFrustum3f m = f.TransformedBy(mirror);
        EXPECT_EQ(m.IsReflected(), 1);
        EXPECT_EQ(m.GetFrustumType(), f.GetFrustumType());
    }
    // A translation moves the viewpoint only, as does the translation part of a transform.
    LcLFrustum3f t = kinds[0].TranslatedBy(LcLVec3f(1, 2, 3));
    ExpectPos(t.GetViewpoint(), 1, 2, 3);
    LcLTransform3f tr;
    tr.MakeTranslation(LcLVec3f(1, 2, 3));
    ExpectPos(kinds[0].TransformedBy(tr).GetNearTopRight(), t.GetNearTopRight(), 1e-15);
}

TEST(Frustum, CentreLineAndDistancePoints)
{
    LcLFrustum3f f(kPi / 2, 1.0, 1.0, 10.0);
    LcLLine3f axis = f.ProjectPointToLine(LcLPos2f(0.5, 0.5));
    EXPECT_NEAR(axis.DistanceFromLine(LcLPos3f(0, 0, 0)), 0.0, 1e-12);
    ExpectPos(axis.GetDirection().Vec().Pos(), 0, 0, -1, 1e-12);
    // The top-right window corner at distance 5 lies on the side planes' edge.
    ExpectPos(f.ProjectPointToDist(LcLPos2f(1, 1), 5.0), 5, 5, -5, 1e-9);
    ExpectPos(f.ProjectClipPointToDist(LcLPos2f(0, 0), 3.0), 0, 0, -3, 1e-12);
}

// The projection of glFrustum / glOrtho and the modelview of gluLookAt equal
// the frustum's projection and view in memory order: the frustum works with
// row vectors and row-major storage, OpenGL with column vectors and
// column-major storage, so each matrix is the other's transpose stored the
// other way round. The driver keeps its matrix stacks in single precision,
// so the comparison is at float resolution; a transposed or misplaced
// element would differ by far more.
TEST_F(FrustumGL, MatricesMatchOpenGL)
{
    for (size_t i = 0; i < s_cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const LinearTest::GLCameraCase &c = s_cases[i];
        LcLFrustum3f f = MakeCase(c);
        LcLAffine3f view;
        LcLMatrix4f projection;
        f.GetMatrices(&view, &projection);
        ExpectMatrix(f.GetMatrix(), s_gl[i].combined, kFloatTol, "view x projection");
        // An orthographic frustum's eye sits on its near plane, so only the
        // product of its view and projection is glOrtho's.
        if (!c.ortho) {
            ExpectMatrix(LcLMatrix4f(view), s_gl[i].modelview, kFloatTol, "view");
            ExpectMatrix(projection, s_gl[i].projection, kFloatTol, "projection");
        }
    }
}

#ifdef TK_HAVE_EGL_GL
// Pick lines through pixel centres contain the points gluUnProject gives at
// window depths 0 and 1, and a frustum narrowed to a pick aperture has the
// unprojected aperture corners as its corners.
TEST_F(FrustumGL, PickLinesAndApertureMatchUnProject)
{
    const int pixels[][2] = {{0, 0}, {320, 240}, {17, 401}, {639, 479}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const LinearTest::GLCameraCase &c = s_cases[i];
        const LinearTest::GLCameraMatrices &gl = s_gl[i];
        LcLFrustum3f f = MakeCase(c);
        double w = c.viewport[2], h = c.viewport[3];
        for (const auto &px : pixels) {
            double wx = px[0] + 0.5, wy = px[1] + 0.5;
            LcLPos3f ends[2];
            for (int z = 0; z < 2; ++z) {
                double x, y, zz;
                ASSERT_EQ(gluUnProject(wx, wy, z, gl.modelview, gl.projection, c.viewport, &x, &y, &zz),
                          GL_TRUE);
                ends[z].SetValue(x, y, zz);
            }
            LcLLine3f line = f.ProjectPointToLine(LcLPos2f(wx / w, wy / h));
            // Unprojection through float matrices loses precision with depth.
            double scale = 1.0 + ends[1].Distance();
            EXPECT_NEAR(line.DistanceFromLine(ends[0]), 0.0, 1e-5 * scale);
            EXPECT_NEAR(line.DistanceFromLine(ends[1]), 0.0, 1e-5 * scale);
            EXPECT_GT(line.GetDirection().Dot(ends[1] - ends[0]), 0.0);

            const double aperture = 5.0;
            double x0 = (wx - aperture / 2) / w, y0 = (wy - aperture / 2) / h;
            LcLFrustum3f pick = f.NarrowedBy(x0, x0 + aperture / w, y0, y0 + aperture / h);
            LcLPos3f corners[8];
            pick.GetCorners(corners);
            for (int k = 0; k < 8; ++k) {
                double x, y, zz;
                gluUnProject(wx + ((k & 1) ? 1 : -1) * aperture / 2, wy + ((k & 2) ? 1 : -1) * aperture / 2,
                             k < 4 ? 0.0 : 1.0, gl.modelview, gl.projection, c.viewport, &x, &y, &zz);
                ExpectPos(corners[k], LcLPos3f(x, y, zz), 1e-5 * scale);
            }
        }
    }
}
#endif

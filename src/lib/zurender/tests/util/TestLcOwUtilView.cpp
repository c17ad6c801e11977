// The viewer's camera as a kit view configuration and back, over the kit as
// the module starts it. The configuration's evaluated world-to-screen matrix
// is checked against Mesa's GLU (gluLookAt with gluPerspective or glOrtho,
// mapped onto the kit's unit screen) and against GLU's documented formulas
// evaluated in double precision.
#include "KitTestRun.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "TkTestChildProcess.h"
#include "camera/LcNvCamera.h"
#include "context/ZuglOffscreenContext.h"
#include "liview.h"
#include "util/LcOwUtil.h"
#include "vector/LcLVecTypes.h"
#include "viewpoint/LcNvViewPoint.h"
#include "attribute/LcOaTransform.h"
#include "driver/LcNvNavigator.h"
#include "time/LcUTime.h"
#include "viewer/LcOaOffscreenViewer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

// One row per camera, filled by position in the tables below, so a new or moved field shifts the
// values of each existing row. MakeCamera turns a row into a camera, and the tests judge results
// against the row's own numbers.
struct CameraCase
{
    const char *what;
    LcNvCamera::Projection projection;
    // The up vector need not be perpendicular to the line of sight: "perspective wide" gives (0.3,
    // 0, 1). AlignUp makes the camera's real up from it, so compare with the camera's UpVector,
    // not with this field.
    double position[3], target[3], up[3];
    // The meaning follows the projection: 0.785398 is a 45 degree vertical angle in a perspective
    // row, while 8 in an orthographic row is a height in world units.
    double heightField; // radians, or the viewed height
    double nearDistance, farDistance;
    int width, height;
};

// Landscape and square windows, where the kit's angle across the smaller side
// is the vertical angle gluPerspective takes.
const CameraCase kCameras[] = {
    {"perspective 45",
     LcNvCamera::ePERSPECTIVE,
     {3, -4, 2},
     {0, 0, 0.5},
     {0, 0, 1},
     0.785398,
     0.5,
     50,
     640,
     480},
    {"perspective narrow",
     LcNvCamera::ePERSPECTIVE,
     {10, 2, -3},
     {0, 1, 0},
     {0, 1, 0},
     0.1,
     1,
     1000,
     800,
     600},
    {"perspective wide",
     LcNvCamera::ePERSPECTIVE,
     {-2, 7, 1},
     {0, 0, 0},
     {0.3, 0, 1},
     2.5,
     0.01,
     300,
     1024,
     256},
    {"perspective square",
     LcNvCamera::ePERSPECTIVE,
     {0.5, 0.5, 9},
     {0, 0, 0},
     {0, 1, 0},
     1.0,
     2,
     20,
     500,
     500},
    {"perspective far away",
     LcNvCamera::ePERSPECTIVE,
     {1e4, -2e4, 5e3},
     {1e4, 0, 5e3},
     {0, 0, 1},
     0.6,
     10,
     1e5,
     1280,
     720},
    {"orthographic", LcNvCamera::eORTHOGRAPHIC, {0, -20, 3}, {0, 0, 0}, {0, 0, 1}, 8, 1, 60, 640, 480},
    {"orthographic portrait", LcNvCamera::eORTHOGRAPHIC, {5, 5, 5}, {0, 0, 0}, {0, 0, 1}, 8, 2, 60, 480, 640},
    {"orthographic near 0", LcNvCamera::eORTHOGRAPHIC, {1, 2, 30}, {1, 2, 0}, {0, 1, 0}, 3, 0, 40, 300, 200},
};
// Taken from the table itself, so a row added above is picked up by the loop and by the check on
// the number of Mesa's answers.
constexpr size_t kCameraCount = sizeof kCameras / sizeof kCameras[0];

// Builds the camera a row describes. The order counts: the direction of PointAt depends on the
// position already set, and AlignUp turns the up vector about that direction, so placing the
// camera last would leave it aimed elsewhere.
LcNvCamera MakeCamera(const CameraCase &c)
{
    LcNvCamera camera;
    camera.SetProjection(c.projection);
    camera.SetPosition(LcLPos3f(c.position));
    camera.PointAt(LcLPos3f(c.target));
    camera.AlignUp(LcLVec3f(c.up));
    camera.SetHeightField(c.heightField);
    camera.SetAspectRatio(double(c.width) / c.height);
    camera.SetNear(c.nearDistance);
    camera.SetFar(c.farDistance);
    return camera;
}

// What GLU is given for a camera: its own frame, the eye one unit from the
// point looked at, and the viewing volume.
struct GLInput
{
    double eye[3], center[3], up[3];
    int perspective;
    // Both sets of values are filled for each camera, but only one has a meaning: the angle and
    // aspect for a perspective camera, the half sizes for an orthographic one. Readers must branch
    // on the perspective flag first.
    double fovyDegrees, aspect, halfWidth, halfHeight, nearDistance, farDistance;
};

// Reads the frame back from the finished camera instead of copying the row's target and up, so GLU
// is given the same direction and up vector that ConvertView sees.
GLInput Input(const CameraCase &c)
{
    const LcNvCamera camera = MakeCamera(c);
    GLInput in{};
    const LcLVec3f d = camera.ViewDir(), u = camera.UpVector();
    for (int i = 0; i < 3; ++i) {
        in.eye[i] = camera.GetPosition()[i];
        in.center[i] = in.eye[i] + d[i];
        in.up[i] = u[i];
    }
    in.perspective = c.projection == LcNvCamera::ePERSPECTIVE;
    in.fovyDegrees = c.heightField * 180 / M_PI;
    in.aspect = double(c.width) / c.height;
    in.halfHeight = c.heightField / 2;
    // For "orthographic", height 8 at 640x480 gives half sizes 4 and 5.333; for the portrait row
    // at 480x640 they are 4 and 3.
    in.halfWidth = in.halfHeight * in.aspect;
    in.nearDistance = c.nearDistance;
    in.farDistance = c.farDistance;
    return in;
}

// Row-vector products (a applied first), as the kit keeps its matrices.
void Multiply(const double *a, const double *b, double *out)
{
    // Element (r, c) lies at r * 4 + c. The output is written while both inputs are still being
    // read, so it must be a different array from either.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = s;
        }
}

// OpenGL's device cube onto the kit's unit screen: x right, y down, z near
// to far.
const double kScreenFromDevice[16] = {0.5, 0, 0, 0, 0, -0.5, 0, 0, 0, 0, 0.5, 0, 0.5, 0.5, 0.5, 1};

// gluLookAt and gluPerspective (or glOrtho) as their manual pages give them,
// in double precision, in OpenGL's memory order (the kit's row-vector form).
void FormulaMatrix(const GLInput &in, double *out)
{
    // Builds the eye's frame: f looks forward, s points right and u is the up vector made
    // perpendicular to both. The up vector given must not be parallel to f, or the cross product
    // has no length to normalise.
    LcLVec3f f = LcLPos3f(in.center) - LcLPos3f(in.eye);
    f.Normalize();
    LcLVec3f up(in.up);
    up.Normalize();
    LcLVec3f s = f.Cross(up);
    s.Normalize();
    const LcLVec3f u = s.Cross(f);
    const LcLVec3f eye = LcLPos3f(in.eye).Vec();
    // Column-vector forms, element [row][column].
    const double look[4][4] = {{s[0], s[1], s[2], -s.Dot(eye)},
                               {u[0], u[1], u[2], -u.Dot(eye)},
                               {-f[0], -f[1], -f[2], f.Dot(eye)},
                               {0, 0, 0, 1}};
    const double n = in.nearDistance, fa = in.farDistance;
    double p[4][4] = {};
    if (in.perspective) {
        // The factor 360 turns the full angle in degrees into half of it in radians: 90 degrees
        // gives tan(pi / 4), hence a cotangent of 1.
        const double cot = 1 / std::tan(in.fovyDegrees * M_PI / 360);
        p[0][0] = cot / in.aspect;
        p[1][1] = cot;
        p[2][2] = -(fa + n) / (fa - n);
        p[2][3] = -2 * fa * n / (fa - n);
        // Puts the negated eye-space z, which is the depth in front of the eye, into the
        // homogeneous factor. The orthographic branch keeps that factor at 1 instead.
        p[3][2] = -1;
    } else {
        p[0][0] = 1 / in.halfWidth;
        p[1][1] = 1 / in.halfHeight;
        p[2][2] = -2 / (fa - n);
        p[2][3] = -(fa + n) / (fa - n);
        p[3][3] = 1;
    }
    // Forms projection times look-at, so a point meets the look-at matrix first. Writing element
    // [r][c] to c * 4 + r stores it by columns: the translation of an orthographic camera ends up
    // in elements 12 to 14, as in what glGetDoublev returns.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double v = 0;
            for (int k = 0; k < 4; ++k)
                v += p[r][k] * look[k][c];
            out[c * 4 + r] = v;
        }
}

// Mesa's answers for every camera, computed in a child process with a
// headless context; empty with the reason when none could be made.
std::vector<std::array<double, 16>> MesaMatrices(const std::vector<GLInput> &inputs, std::string *reason)
{
    // Sized before the child runs, because the reading side fills one matrix per input, in the
    // same order. The two callbacks below are the ends of one stream: what the first writes, the
    // second must read with the same sizes and sequence.
    std::vector<std::array<double, 16>> answers(inputs.size());
    const int ok = TkTestRunInChild(
        [&](int fd) {
            ZuglOffscreenContext::Initialise();
            ZuglOffscreenContext context;
            // This flag goes out ahead of the matrices, so the reader can tell a machine without a
            // context from a stream that broke off later.
            int current = context.Create(4, 4) && context.MakeCurrent();
            if (!TkTestWriteAll(fd, &current, sizeof current) || !current)
                return;
            for (const GLInput &in : inputs) {
                // Both factors are gathered on the projection stack: gluLookAt multiplies onto the
                // current matrix from the right, which leaves projection times look-at, the same
                // product FormulaMatrix forms. The identity must be reloaded for each camera, or
                // the products would pile up.
                glMatrixMode(GL_PROJECTION);
                glLoadIdentity();
                if (in.perspective)
                    gluPerspective(in.fovyDegrees, in.aspect, in.nearDistance, in.farDistance);
                else
                    glOrtho(-in.halfWidth, in.halfWidth, -in.halfHeight, in.halfHeight, in.nearDistance,
                            in.farDistance);
                gluLookAt(in.eye[0], in.eye[1], in.eye[2], in.center[0], in.center[1], in.center[2], in.up[0],
                          in.up[1], in.up[2]);
                std::array<double, 16> m;
                glGetDoublev(GL_PROJECTION_MATRIX, m.data());
                if (!TkTestWriteAll(fd, m.data(), sizeof(double) * 16))
                    return;
            }
        },
        [&](int fd) {
            int current = 0;
            if (!TkTestReadAll(fd, &current, sizeof current) || !current) {
                *reason = "no headless OpenGL context";
                return 0;
            }
            for (auto &m : answers)
                if (!TkTestReadAll(fd, m.data(), sizeof(double) * 16))
                    return 0;
            return 1;
        },
        reason);
    // Drops partly read answers too, so a caller needs to check only the size: it is either the
    // number of inputs or 0.
    if (!ok)
        answers.clear();
    return answers;
}

// Mesa keeps its matrices in single precision: its answers are met to float
// precision, GLU's formulas in double precision within 1e-9.
constexpr double kMesaTolerance = 2e-6;
// Used relative to 1 plus the size of the expected element: near 0 the allowance is about 1e-9, at
// 20000 about 2e-5. This keeps the far-away camera from failing on ordinary rounding.
constexpr double kDoubleTolerance = 1e-9;

// A vector as text, rounding noise below 1e-12 shown as 0.
std::string Vector(const double *v)
{
    // Replacing small values by a plain 0 also removes negative zeros, which would print as "-0"
    // and break the comparisons of text.
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = std::fabs(v[i]) < 1e-12 ? 0 : v[i];
    char text[128];
    std::snprintf(text, sizeof text, "(%.12g %.12g %.12g)", r[0], r[1], r[2]);
    return text;
}

// The pinhole, clipping and resolution of a view, as text.
std::string Describe(LtView view)
{
    double e[3], t[3], u[3], value = 0, n = 0, f = 0, aspect = 0;
    LtNat32 projection = 0, w = 0, h = 0;
    // The single | evaluates each getter even when one fails, and the joined status is 0 only if
    // all three succeeded. The variables start at 0, so none is printed uninitialised.
    const LtStatus status = LiViewGetPinhole(view, e, t, u, &projection, &value) |
                            LiViewGetClipping(view, &n, &f) | LiViewGetResolution(view, &w, &h, &aspect);
    char text[512];
    std::snprintf(
        text, sizeof text,
        "status %x eye %s target %s up %s projection %u value %.14g near %.12g far %.12g %ux%u %.3g", status,
        Vector(e).c_str(), Vector(t).c_str(), Vector(u).c_str(), projection, value, n, f, w, h, aspect);
    return text;
}

TEST(LcOwUtilView, WorldToScreenEqualsGLU)
{
    // Mesa's matrices are fetched before the kit's run, which captures them by reference. Each
    // camera's kit matrix is then held against two references, and only elements that differ add a
    // line to the text.
    std::vector<GLInput> inputs;
    for (const CameraCase &c : kCameras)
        inputs.push_back(Input(c));
    std::string reason;
    const auto mesa = MesaMatrices(inputs, &reason);
    ASSERT_EQ(mesa.size(), kCameraCount) << reason;

    const std::string text = RunWithModule([&] {
        std::string out;
        for (size_t n = 0; n < kCameraCount; ++n) {
            const CameraCase &c = kCameras[n];
            LtView view = LiViewCreate();
            LtStatus status = LcOwUtil::ConvertView(MakeCamera(c), c.width, c.height, view, nullptr);
            // The matrices are asked for after the evaluation, which derives them from the
            // configuration. The statuses are joined so that one check covers all the calls.
            status |= LiViewEvaluate(view);
            double worldToScreen[16];
            status |= LiViewGetMatrices(view, worldToScreen, nullptr);
            // Destroyed ahead of the status check, so the early continue leaks no view.
            LiViewDestroy(view);
            if (status != 0) {
                out += std::string(c.what) + ": status " + std::to_string(status) + "\n";
                continue;
            }
            double formula[16], fromFormula[16], fromMesa[16];
            FormulaMatrix(inputs[n], formula);
            Multiply(formula, kScreenFromDevice, fromFormula);
            Multiply(mesa[n].data(), kScreenFromDevice, fromMesa);
            // A perspective view's homogeneous factor is the depth over the
            // near distance, OpenGL's the depth.
            const double factor = c.projection == LcNvCamera::ePERSPECTIVE ? c.nearDistance : 1;
            // A homogeneous matrix may be scaled as a whole, so the factor applies to all 16
            // elements. With near 0.5, a point at depth 10 has factor 20 in the kit and 10 in
            // OpenGL; 20 * 0.5 matches. Orthographic cameras use 1, so "orthographic near 0" is
            // not multiplied down to nothing.
            for (int i = 0; i < 16; ++i) {
                const double kit = worldToScreen[i] * factor;
                char line[256];
                if (std::fabs(kit - fromFormula[i]) > kDoubleTolerance * (1 + std::fabs(fromFormula[i]))) {
                    std::snprintf(line, sizeof line, "%s element %d: %.17g, GLU's formula %.17g\n", c.what, i,
                                  kit, fromFormula[i]);
                    out += line;
                }
                if (std::fabs(kit - fromMesa[i]) > kMesaTolerance * (1 + std::fabs(fromMesa[i]))) {
                    std::snprintf(line, sizeof line, "%s element %d: %.17g, Mesa %.17g\n", c.what, i, kit,
                                  fromMesa[i]);
                    out += line;
                }
            }
        }
        return out;
    });
    EXPECT_EQ(text, "");
}

// The camera holds a vertical angle of 0.5 radians, 28.6479 degrees. At 800x400 and 600x600 the
// height is the smaller side or equal to it, and the angle stays. At 400x800 the expected value is
// the angle itself times 400 / 800, 14.3239, and not an angle worked out through its tangent.
TEST(LcOwUtilView, AngleIsTakenAcrossTheSmallerSide)
{
    struct Case
    {
        int width, height;
        double degrees;
    } cases[] = {{400, 800, 14.32394487827058}, {800, 400, 28.64788975654116}, {600, 600, 28.64788975654116}};
    const std::string text = RunWithModule([&] {
        std::string out;
        for (const Case &c : cases) {
            LcNvCamera camera;
            camera.SetHeightField(0.5);
            camera.SetNear(1);
            camera.SetFar(100);
            LtView view = LiViewCreate();
            const LtStatus status = LcOwUtil::ConvertView(camera, c.width, c.height, view, nullptr);
            double e[3], t[3], u[3], value = 0;
            // Starts at a value the check below rejects, so a pinhole that was never filled in is
            // reported as well.
            LtNat32 projection = 0;
            LiViewGetPinhole(view, e, t, u, &projection, &value);
            LiViewDestroy(view);
            char line[160];
            if (status != 0 || projection != 2 || std::fabs(value - c.degrees) > 1e-12) {
                std::snprintf(line, sizeof line, "%dx%d: status %x projection %u value %.17g\n", c.width,
                              c.height, status, projection, value);
                out += line;
            }
        }
        return out;
    });
    EXPECT_EQ(text, "");
}

// With near -5 the eye goes five units back along the view, from y = 2 to y = -3, and the near
// distance becomes 0. The target is reported one unit ahead of the new eye, at y = -2, and the
// viewed height of 6 is unchanged.
TEST(LcOwUtilView, OrthographicNegativeNearMovesTheEyeBack)
{
    const std::string text = RunWithModule([] {
        LcNvCamera camera;
        camera.SetProjection(LcNvCamera::eORTHOGRAPHIC);
        camera.SetPosition(LcLPos3f(1, 2, 3));
        camera.PointAt(LcLPos3f(1, 12, 3)); // looking along +y
        camera.AlignUp(LcLVec3f(0, 0, 1));
        camera.SetHeightField(6);
        camera.SetNear(-5);
        camera.SetFar(40);
        LtView view = LiViewCreate();
        const LtStatus status = LcOwUtil::ConvertView(camera, 640, 480, view, nullptr);
        const std::string described = Describe(view);
        LiViewDestroy(view);
        return "convert " + std::to_string(status) + " " + described;
    });
    EXPECT_EQ(text,
              "convert 0 status 0 eye (1 -3 3) target (1 -2 3) up (0 0 1) projection 1 value 6 near 0 far 40 "
              "640x480 1");
}

TEST(LcOwUtilView, CameraRoundTripsThroughTheConfiguration)
{
    std::vector<CameraCase> cases(std::begin(kCameras), std::end(kCameras));
    // In a portrait window the angle changes on the way in and must be restored on the way out:
    // 0.5 radians at 400x800 is kept as 0.25 across the width, and reading it back has to double
    // it.
    cases.push_back({"perspective portrait",
                     LcNvCamera::ePERSPECTIVE,
                     {3, 1, -2},
                     {0, 0, 0},
                     {0, 1, 0},
                     0.5,
                     1,
                     80,
                     400,
                     800});
    cases.push_back(
        {"looking up", LcNvCamera::ePERSPECTIVE, {0, 0, -5}, {0, 0, 10}, {1, 0, 0}, 0.9, 0.1, 30, 320, 240});
    const std::string text = RunWithModule([&] {
        std::string out;
        for (const CameraCase &c : cases) {
            const LcNvCamera camera = MakeCamera(c);
            LtView view = LiViewCreate();
            LtStatus status = LcOwUtil::ConvertView(camera, c.width, c.height, view, nullptr);
            LcNvCamera back;
            // Sizes no window can have, so a conversion that leaves them unwritten fails the
            // comparison.
            int w = -1, h = -1;
            status |= LcOwUtil::ConvertView(view, &back, &w, &h);
            LiViewDestroy(view);
            const LcLVec3f d = camera.ViewDir(), bd = back.ViewDir(), u = camera.UpVector(),
                           bu = back.UpVector();
            const double positionError = (back.GetPosition() - camera.GetPosition()).Length();
            // Position, direction and up pass through vector arithmetic and get a tolerance. The
            // aspect ratio, near and far must come back exactly; the aspect is compared with the
            // same division MakeCamera used.
            const bool same =
                status == 0 && back.GetProjection() == camera.GetProjection() && w == c.width &&
                h == c.height && positionError < 1e-9 && (bd - d).Length() < 1e-9 &&
                (bu - u).Length() < 1e-9 &&
                std::fabs(back.GetHeightField() - c.heightField) < 1e-12 * (1 + c.heightField) &&
                back.GetAspectRatio() == double(c.width) / c.height && back.GetNear() == c.nearDistance &&
                back.GetFar() == c.farDistance;
            if (!same) {
                char line[320];
                std::snprintf(
                    line, sizeof line,
                    "%s: status %x projection %d size %dx%d position off %.3g direction off %.3g up off "
                    "%.3g height %.17g aspect %.17g near %.17g far %.17g\n",
                    c.what, status, int(back.GetProjection()), w, h, positionError, (bd - d).Length(),
                    (bu - u).Length(), back.GetHeightField(), back.GetAspectRatio(), back.GetNear(),
                    back.GetFar());
                out += line;
            }
        }
        return out;
    });
    EXPECT_EQ(text, "");
}

TEST(LcOwUtilView, WorldUpIsUsedUnlessParallelToTheView)
{
    struct Case
    {
        const char *what;
        double target[3]; // from (0, 0, 10), camera up aligned to +y
        // Two separate conditions: whether the viewpoint has a world up at all, and whether the
        // caller asks for it. The last two rows switch off one each and both expect the camera's
        // own up.
        int worldUpPart, useWorldUp;
        const char *up;
    } cases[] = {
        // Straight down a z-up model: the camera's own up.
        {"parallel", {0, 0, 0}, 1, 1, "(0 1 0)"},
        {"oblique", {0, 8, 0}, 1, 1, "(0 0 1)"},
        {"flag off", {0, 8, 0}, 1, 0, "(0 0.780868809443 0.624695047554)"},
        {"no world-up part", {0, 8, 0}, 0, 1, "(0 0.780868809443 0.624695047554)"},
    };
    // In the oblique rows the camera looks along (0, 8, -10), normalised (0, 0.6247, -0.7809).
    // Taking that part out of +y and normalising gives the camera's up, (0, 0.7809, 0.6247). The
    // world up is expected as it was set, (0, 0, 1), without being made perpendicular to the view.
    const std::string text = RunWithModule([&] {
        std::string out;
        for (const Case &c : cases) {
            LcNvViewPoint viewpoint;
            LcNvCamera camera;
            camera.SetPosition(LcLPos3f(0, 0, 10));
            camera.PointAt(LcLPos3f(c.target));
            camera.AlignUp(LcLVec3f(0, 1, 0));
            camera.SetHeightField(0.8);
            camera.SetNear(1);
            camera.SetFar(50);
            viewpoint.SetCamera(camera);
            if (c.worldUpPart)
                viewpoint.SetWorldUpVector(LcLUnitVec3f(0, 0, 1));
            LtView view = LiViewCreate();
            const LtStatus status = LcOwUtil::ConvertView(viewpoint, 300, 200, view, c.useWorldUp);
            double e[3], t[3], u[3], value = 0;
            LtNat32 projection = 0;
            LiViewGetPinhole(view, e, t, u, &projection, &value);
            LiViewDestroy(view);
            out += std::string(c.what) + " " + std::to_string(status) + " " + Vector(u) + "\n";
        }
        return out;
    });
    // Built from the same table in the same order as the text above; the 0 in each line is the
    // status, so a failed conversion shows up as a mismatch too.
    std::string expected;
    for (const Case &c : cases)
        expected += std::string(c.what) + " 0 " + c.up + "\n";
    EXPECT_EQ(text, expected);
}

TEST(LcOwUtilView, FailedReadLeavesTheCameraUntouched)
{
    const std::string text = RunWithModule([] {
        // An off-centre OpenGL volume has no pinhole form.
        LtView view = LiViewCreate();
        // The volume runs from -0.5 to 1.5 across, centred on 0.5 and not on the line of sight.
        // Its status is printed apart from the conversion's, to show that the view accepted the
        // volume and that the refusal comes from reading it back as a camera.
        LtStatus set = LiViewSetOpenGLViewingVolume(view, 2, -0.5, 1.5, -0.2, 0.7, 0.3, 40);
        LcNvCamera camera;
        camera.SetPosition(LcLPos3f(7, 8, 9));
        camera.SetHeightField(0.25);
        // The camera is given values of its own first, so that a reset to defaults would be
        // noticed as well as a partial write. The two sizes start out different for the same
        // reason and must both survive.
        const LcNvCamera before = camera;
        int w = -1, h = -2;
        const LtStatus status = LcOwUtil::ConvertView(view, &camera, &w, &h);
        LiViewDestroy(view);
        char line[128];
        std::snprintf(line, sizeof line, "set %x status %x same %d size %d %d", set, status,
                      int(camera == before), w, h);
        return std::string(line);
    });
    EXPECT_EQ(text, "set 0 status 20000012 same 1 size -1 -2");
}

} // namespace

namespace
{

// The viewer form: the off-screen viewer's window size and its navigator's
// viewpoint, with the world up when asked for; no viewer is refused.
TEST(LcOwUtilView, ViewerFormTakesTheWindowAndTheNavigatorsViewpoint)
{
    const std::string text = RunWithModule([] {
        // The three Initialise calls are undone in reverse order at the end, and the inner block
        // makes sure the viewer is gone before the classes it relies on are terminated.
        LcUTime::Initialise();
        LcOaViewer::Initialise();
        LcOaTransform::Initialise();
        std::string out;
        {
            LcOaOffscreenViewer viewer;
            if (!viewer.Create(400, 800))
                return std::string("no off-screen viewer: ") + viewer.GetErrorText();
            LcNvNavigator *navigator = viewer.GetNavigator();
            // This is a local object: the camera and world up set on it reach the viewer only
            // through the SetViewPoint call below.
            LcNvViewPoint viewpoint = navigator->GetViewPoint();
            LcNvCamera camera;
            camera.SetPosition(LcLPos3f(0, 0, 10));
            camera.AlignUp(LcLVec3f(1, 0, 0)); // looking down -z, up along x
            camera.SetHeightField(0.5);
            camera.SetAspectRatio(0.5);
            camera.SetNear(1);
            camera.SetFar(50);
            viewpoint.SetCamera(camera);
            // The world up is parallel to the view along -z, so the camera's own up, (1, 0, 0), is
            // used even when the world up is asked for. Both passes of the loop therefore expect
            // the same line.
            viewpoint.SetWorldUpVector(LcLUnitVec3f(0, 0, 1));
            navigator->SetViewPoint(viewpoint);
            for (int useWorldUp : {1, 0}) {
                LtView view = LiViewCreate();
                const LtStatus status = LcOwUtil::ConvertView(&viewer, view, useWorldUp);
                out += std::to_string(status) + " " + Describe(view) + "\n";
                LiViewDestroy(view);
            }
            viewer.Destroy();
        }
        // A real view is passed along with the null viewer, so the status printed is about the
        // viewer alone.
        LtView view = LiViewCreate();
        char line[64];
        std::snprintf(line, sizeof line, "no viewer %x\n", LcOwUtil::ConvertView(nullptr, view, 1));
        LiViewDestroy(view);
        LcOaTransform::Terminate();
        LcOaViewer::Terminate();
        LcUTime::Terminate();
        return out + line;
    });
    // The size comes from the viewer's window, since no width or height is passed in. At 400x800
    // the angle of 0.5 radians is again halved to 14.3239 degrees across the narrower side.
    const std::string described = "0 status 0 eye (0 0 10) target (0 0 9) up (1 0 0) projection 2 value "
                                  "14.323944878271 near 1 far 50 400x800 1\n";
    EXPECT_EQ(text, described + described + "no viewer 40000012\n");
}

} // namespace

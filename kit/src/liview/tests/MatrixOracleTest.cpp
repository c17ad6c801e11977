// Views' matrices against Mesa's GLU: gluLookAt with gluPerspective,
// glOrtho or glFrustum, read back with glGetDoublev in a surfaceless EGL
// context. OpenGL's matrices are column-major for column vectors, so their
// memory order is the kit's row-vector form; mapped to the unit screen
// (x right, y down, z near to far) they must equal the view's
// world-to-screen matrix up to the homogeneous factor a perspective view
// carries (its w is the depth over the near distance, OpenGL's the depth).
// OpenGL runs in a child process, whose driver allocations stay out of the
// leak checker's sight.
#include "TkTestChildProcess.h"
#include "ViewFixture.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr double kDegree = M_PI / 180;

// Owns a display connection and a context that draws to no surface. A constructor step that fails
// just returns, and Current() then stays false. The object has to outlive the OpenGL calls,
// because its destructor takes the context away.
class GLContext
{
public:
    GLContext()
    {
        const char *client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        // The query without a display may answer null where client extensions are unknown, so the
        // pointer is tested before the search.
        if (!client || !std::strstr(client, "EGL_MESA_platform_surfaceless"))
            return;
        // An extension function is fetched by name at run time; the EGL library need not export it
        // for linking.
        auto getDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getDisplay)
            return;
        m_display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        // EGL creates OpenGL ES contexts unless told otherwise, so desktop OpenGL has to be bound
        // before eglCreateContext.
        if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, &major, &minor) ||
            !eglBindAPI(EGL_OPENGL_API))
            return;
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_BIT, EGL_NONE};
        EGLConfig config;
        EGLint count = 0;
        if (!eglChooseConfig(m_display, configAttributes, &config, 1, &count) || count < 1)
            return;
        // The matrix stacks used here, glMatrixMode, glFrustum and glOrtho, exist only in the
        // compatibility profile; a core context would refuse them.
        const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                            EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
        m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, contextAttributes);
        // No surface is needed for drawing or reading, since only matrix state is set and read
        // back.
        m_current = m_context != EGL_NO_CONTEXT &&
                    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context);
    }
    ~GLContext()
    {
        if (m_context != EGL_NO_CONTEXT) {
            // The context is released first; EGL puts off destroying a context that is still
            // current.
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(m_display, m_context);
        }
        if (m_display != EGL_NO_DISPLAY)
            eglTerminate(m_display);
    }
    bool Current() const { return m_current; }

private:
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
    bool m_current = false;
};

// Describes one view twice over: GLMatrix turns it into OpenGL calls and MakeView into kit calls,
// so a new field has to be handled in both.
struct Case
{
    const char *what;
    double eye[3], at[3], up[3];
    LtNat32 projection;
    double dimension; // degrees across the smaller side, or the parallel width
    LtNat32 width, height;
    double pixelAspect;
    bool subImage;
    bool viewport; // the top-left quarter
    double nearDistance, farDistance;
};

// The child answers in the order of this table and the tests pair answer n with row n. The number
// of rows is taken from the array, so a row can be added without other changes.
const Case kCases[] = {
    {"perspective 10", {3, -4, 2}, {0, 0, 0.5}, {0, 0, 1}, 2, 10, 640, 480, 1, false, false, 1, 1000},
    {"perspective 45", {3, -4, 2}, {1, 1, 0.5}, {0, 0, 1}, 2, 45, 640, 480, 1, false, false, 0.5, 50},
    {"perspective 90", {-2, 7, 1}, {0, 0, 0}, {0.3, 0, 1}, 2, 90, 640, 480, 1, false, false, 2, 300},
    {"perspective 170", {10, 0, 0}, {0, 0, 0}, {0, 1, 1}, 2, 170, 640, 480, 1, false, false, 1, 1000},
    {"portrait", {3, -4, 2}, {0, 0, 0.5}, {0, 0, 1}, 2, 60, 480, 640, 1, false, false, 1, 100},
    {"pixel aspect 2", {3, -4, 2}, {0, 0, 0.5}, {0, 0, 1}, 2, 60, 640, 480, 2, false, false, 1, 100},
    {"sub-image", {3, -4, 2}, {0, 0, 0.5}, {0, 0, 1}, 2, 60, 640, 480, 1, true, false, 1, 100},
    {"viewport", {3, -4, 2}, {0, 0, 0.5}, {0, 0, 1}, 2, 60, 640, 480, 1, false, true, 1, 100},
    {"parallel", {0, -20, 3}, {0, 0, 0}, {0, 0, 1}, 1, 8, 640, 480, 1, false, false, 1, 60},
    {"parallel portrait", {5, 5, 5}, {0, 0, 0}, {0, 0, 1}, 1, 8, 480, 640, 1, false, false, 2, 60},
};

// Mesa keeps its matrices in single precision: its answers are met to
// float precision, and the same documented formulas evaluated in double
// precision here are met within 1e-9.
constexpr double kMesaTolerance = 2e-6;
// Used as an absolute bound, whereas Mesa's tolerance is scaled by 1 plus the size of the expected
// element, because single precision loses digits in proportion to the value.
constexpr double kDoubleTolerance = 1e-9;

// A matrix given for column vectors (row r, column c) in OpenGL's memory
// order.
void Memory(const double (&a)[4][4], double *out)
{
    // Elements of one column lie next to each other: the x translation at row 0, column 3 goes to
    // out[12].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[c * 4 + r] = a[r][c];
}

// gluLookAt's and glFrustum's or glOrtho's matrices as their manual pages
// give them, in double precision and memory order.
void DoubleReference(const Case &c, const double *volume, double *combined, double *model)
{
    // Forward, side and up directions of the camera. The given up vector need not be perpendicular
    // to the forward one, so the true up is rebuilt from the other two by a second cross product.
    double f[3], s[3], u[3], up[3];
    for (int i = 0; i < 3; ++i)
        f[i] = c.at[i] - c.eye[i];
    vc::Normalize(f);
    // Normalize works in place, so the constant case's vector is copied first.
    vc::Copy3(up, c.up);
    vc::Normalize(up);
    vc::Cross(f, up, s);
    vc::Normalize(s);
    vc::Cross(s, f, u);
    // The rows are the camera's axes, and the last column moves the eye to the origin. The third
    // row is negated because OpenGL's camera looks down -z.
    const double look[4][4] = {{s[0], s[1], s[2], -vc::Dot(s, c.eye)},
                               {u[0], u[1], u[2], -vc::Dot(u, c.eye)},
                               {-f[0], -f[1], -f[2], vc::Dot(f, c.eye)},
                               {0, 0, 0, 1}};
    // The planes come from the answer made in the child, so both references describe the same
    // volume. The far plane is called fa because f already names the forward direction.
    const double l = volume[0], r = volume[1], b = volume[2], t = volume[3], n = volume[4], fa = volume[5];
    double p[4][4] = {};
    if (c.projection == 2) {
        p[0][0] = 2 * n / (r - l);
        p[0][2] = (r + l) / (r - l);
        p[1][1] = 2 * n / (t - b);
        p[1][2] = (t + b) / (t - b);
        p[2][2] = -(fa + n) / (fa - n);
        p[2][3] = -2 * fa * n / (fa - n);
        // Makes w equal to -z in eye space, which is the depth in front of the eye; the test later
        // accounts for this factor.
        p[3][2] = -1;
    } else {
        p[0][0] = 2 / (r - l);
        p[0][3] = -(r + l) / (r - l);
        p[1][1] = 2 / (t - b);
        p[1][3] = -(t + b) / (t - b);
        p[2][2] = -2 / (fa - n);
        p[2][3] = -(fa + n) / (fa - n);
        p[3][3] = 1;
    }
    double pm[4][4] = {};
    // For column vectors the projection stands on the left, so the camera matrix is applied to a
    // point first.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                pm[i][j] += p[i][k] * look[k][j];
    Memory(pm, combined);
    Memory(look, model);
}

// GL's projection times model-view for a case, in memory order.
void GLMatrix(const Case &c, double *out, double *model, double *volume)
{
    // The shape of the image as seen, with the pixels' own aspect included: 640 × 2 / 480 is about
    // 2.67.
    const double aspect = double(c.width) * c.pixelAspect / c.height;
    const double n = c.nearDistance, f = c.farDistance;
    double halfHeight;
    if (c.projection == 2) {
        // The angle lies across the smaller side. At 480 × 640 the aspect is 0.75, so for 60
        // degrees and near 1 the half width is tan 30° ≈ 0.577 and the half height 0.577 / 0.75 ≈
        // 0.770.
        const double half = n * std::tan(c.dimension * kDegree / 2);
        halfHeight = aspect >= 1 ? half : half / aspect;
    } else {
        halfHeight = aspect >= 1 ? c.dimension / 2 : c.dimension / 2 / aspect;
    }
    double l = -halfHeight * aspect, r = halfHeight * aspect, b = -halfHeight, t = halfHeight;
    // The top-left quarter keeps the left half, so the right plane moves to 0, and the upper half,
    // so the bottom plane moves to 0.
    if (c.viewport) {
        r = 0;
        b = 0;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (c.projection == 2)
        glFrustum(l, r, b, t, n, f);
    else
        glOrtho(l, r, b, t, n, f);
    // Multiplied onto the projection stack on purpose, so that OpenGL forms the product itself and
    // one read gives both together. The model matrix alone is then made on its own stack.
    gluLookAt(c.eye[0], c.eye[1], c.eye[2], c.at[0], c.at[1], c.at[2], c.up[0], c.up[1], c.up[2]);
    glGetDoublev(GL_PROJECTION_MATRIX, out);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(c.eye[0], c.eye[1], c.eye[2], c.at[0], c.at[1], c.at[2], c.up[0], c.up[1], c.up[2]);
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    const double v[6] = {l, r, b, t, n, f};
    std::memcpy(volume, v, sizeof v);
}

// Builds the same view through the kit's calls. The caller has to destroy it.
LtView MakeView(const Case &c)
{
    LtView view = LiViewCreate();
    EXPECT_EQ(LiViewSetPinhole(view, c.eye, c.at, c.up, c.projection, c.dimension), 0u);
    EXPECT_EQ(LiViewSetResolution(view, c.width, c.height, c.pixelAspect), 0u);
    EXPECT_EQ(LiViewSetClipping(view, c.nearDistance, c.farDistance), 0u);
    if (c.subImage) {
        const LtNat32 rectangle[4] = {100, 199, 50, 149};
        EXPECT_EQ(LiViewSetSubImage(view, rectangle), 0u);
    }
    if (c.viewport) {
        // The last pixel is included in a region, so the top-left quarter of 640 × 480 is 0 to 319
        // and 0 to 239.
        const double region[4] = {0, c.width / 2.0 - 1, 0, c.height / 2.0 - 1};
        EXPECT_EQ(LiViewSetViewport(view, region, 0x2), 0u);
    }
    return view;
}

// What OpenGL answers for one case.
struct GLAnswer
{
    // Travels between the processes as raw bytes, so it may hold plain numbers only; a pointer or
    // a string would mean nothing on the other side.
    double combined[16], model[16], volume[6], frustum[16];
};

constexpr size_t kCaseCount = sizeof kCases / sizeof kCases[0];

// Writes one int that says whether a context was made and, if so, one GLAnswer per case. ReadGL
// expects exactly this sequence.
void AnswerInChild(int fd)
{
    GLContext gl;
    int ok = gl.Current() ? 1 : 0;
    if (!TkTestWriteAll(fd, &ok, sizeof ok) || !ok)
        return;
    for (const Case &c : kCases) {
        GLAnswer a{};
        GLMatrix(c, a.combined, a.model, a.volume);
        // GLMatrix leaves the camera multiplied into the projection stack, so the stack is reset
        // before the projection is read alone.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const double *v = a.volume;
        if (c.projection == 2)
            glFrustum(v[0], v[1], v[2], v[3], v[4], v[5]);
        else
            glOrtho(v[0], v[1], v[2], v[3], v[4], v[5]);
        glGetDoublev(GL_PROJECTION_MATRIX, a.frustum);
        if (!TkTestWriteAll(fd, &a, sizeof a))
            return;
    }
}

// OpenGL's answers for every case, or none with the reason.
std::vector<GLAnswer> ReadGL(std::string *reason)
{
    // Sized in advance, because the bytes from the child are read straight into the elements.
    std::vector<GLAnswer> answers(kCaseCount);
    const int ok = TkTestRunInChild(
        AnswerInChild,
        [&](int fd) {
            int current = 0;
            // A short read and a reported 0 are treated alike: without a context no answers
            // follow, so reading on would be pointless.
            if (!TkTestReadAll(fd, &current, sizeof current) || !current) {
                *reason = "no surfaceless EGL context with desktop OpenGL";
                return 0;
            }
            return TkTestReadAll(fd, answers.data(), answers.size() * sizeof(GLAnswer));
        },
        reason);
    // A partly filled vector is dropped, so the callers' size check fails and prints the reason.
    if (!ok)
        answers.clear();
    return answers;
}

TEST_F(ViewTest, WorldToScreenEqualsGLU)
{
    std::string reason;
    const std::vector<GLAnswer> answers = ReadGL(&reason);
    ASSERT_EQ(answers.size(), kCaseCount) << reason;
    // Maps OpenGL's -1 to 1 onto 0 to 1 for row vectors: x' = 0.5x + 0.5, y' = 0.5 - 0.5y, z' =
    // 0.5z + 0.5. The device's top-left near corner (-1, 1, -1) becomes (0, 0, 0).
    static const double screenFromDevice[16] = {0.5, 0, 0, 0, 0, -0.5, 0, 0, 0, 0, 0.5, 0, 0.5, 0.5, 0.5, 1};
    for (size_t n = 0; n < kCaseCount; ++n) {
        const Case &c = kCases[n];
        const double *g = answers[n].combined;
        double reference[16], referenceModel[16];
        DoubleReference(c, answers[n].volume, reference, referenceModel);
        double expected[16], exact[16];
        // With row vectors the matrix applied later stands on the right, so the screen mapping
        // comes second.
        vc::Multiply(expected, g, screenFromDevice);
        vc::Multiply(exact, reference, screenFromDevice);
        // The kit's w is the depth divided by the near distance, so multiplying by that distance
        // gives OpenGL's scale. With near 0.5, the kit's elements are twice as large before this.
        const double factor = c.projection == 2 ? c.nearDistance : 1;
        // The reference knows nothing of the sub-image, so for that case the comparison also shows
        // that a sub-image leaves the world-to-screen matrix alone.
        LtView view = MakeView(c);
        const RlViewImageMap &m = Map(view);
        for (int i = 0; i < 16; ++i) {
            const double kit = m.worldToScreen[i] * factor;
            EXPECT_NEAR(kit, expected[i], kMesaTolerance * (1 + std::fabs(expected[i])))
                << c.what << " element " << i;
            EXPECT_NEAR(kit, exact[i], kDoubleTolerance) << c.what << " element " << i;
        }
        double product[16];
        // The two stored matrices have to be inverses. Every fifth element of the product lies on
        // the diagonal and must be 1, the others 0.
        vc::Multiply(product, m.worldToScreen, m.screenToWorld);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(product[i], i % 5 == 0 ? 1 : 0, 1e-12) << c.what << " element " << i;
        EXPECT_EQ(LiViewDestroy(view), 0u);
    }
}

TEST_F(ViewTest, OpenGLMatricesAndVolumeEqualGLU)
{
    std::string reason;
    const std::vector<GLAnswer> answers = ReadGL(&reason);
    ASSERT_EQ(answers.size(), kCaseCount) << reason;
    for (size_t n = 0; n < kCaseCount; ++n) {
        const Case &c = kCases[n];
        if (c.viewport)
            continue; // the viewport does not enter the OpenGL matrices
        const double *model = answers[n].model, *volume = answers[n].volume, *frustum = answers[n].frustum;
        double reference[16], referenceModel[16];
        DoubleReference(c, volume, reference, referenceModel);
        if (c.subImage)
            continue;
        LtView view = MakeView(c);
        double kitModel[16], kitProjection[16];
        ASSERT_EQ(LiViewGetOpenGLMatrices(view, kitModel, kitProjection), 0u) << c.what;
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(kitModel[i], model[i], kMesaTolerance * (1 + std::fabs(model[i])))
                << c.what << " model " << i;
            // The tighter check uses the double precision reference; Mesa's single precision
            // values could not show errors this small.
            EXPECT_NEAR(kitModel[i], referenceModel[i], kDoubleTolerance) << c.what << " model " << i;
        }
        // The frustum: OpenGL's projection alone, to the homogeneous factor.
        const double factor = c.projection == 2 ? c.nearDistance : 1;
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(kitProjection[i] * factor, frustum[i], kMesaTolerance * (1 + std::fabs(frustum[i])))
                << c.what << " projection " << i;
        LtNat32 kind = 0;
        double v[6];
        // The order is left, right, bottom, top, near, far, the same as in the child's volume
        // array, so the two compare element by element.
        ASSERT_EQ(LiViewGetOpenGLViewingVolume(view, &kind, v, v + 1, v + 2, v + 3, v + 4, v + 5), 0u);
        EXPECT_EQ(kind, c.projection) << c.what;
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(v[i], volume[i], 1e-9 * (1 + std::fabs(volume[i]))) << c.what << " volume " << i;
        EXPECT_EQ(LiViewDestroy(view), 0u);
    }
}

TEST_F(ViewTest, OpenGLViewReadsBackAsItWasSet)
{
    struct Case
    {
        LtNat32 projection;
        double volume[6];
    } cases[] = {
        {2, {-1, 1, -1, 1, 1, 100}}, {1, {-1, 1, -1, 1, 1, 100}}, {2, {-0.5, 1.5, -0.2, 0.7, 0.3, 40}}};
    for (const Case &c : cases) {
        LtView view = LiViewCreate();
        const double *v = c.volume;
        ASSERT_EQ(LiViewSetOpenGLViewingVolume(view, c.projection, v[0], v[1], v[2], v[3], v[4], v[5]), 0u);
        LtNat32 type = 0;
        ASSERT_EQ(LiViewGetType(view, &type, nullptr), 0u);
        EXPECT_EQ(type, 3u);
        LtNat32 kind = 0;
        double r[6];
        ASSERT_EQ(LiViewGetOpenGLViewingVolume(view, &kind, r, r + 1, r + 2, r + 3, r + 4, r + 5), 0u);
        EXPECT_EQ(kind, c.projection);
        // Compared exactly: the six planes must be answered as they were given, not worked out
        // again from a matrix.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(r[i], v[i]) << i;
        // Evaluated without a model matrix, the eye sits at the projection's
        // centre, the origin, looking down -z; an off-centre volume is
        // oblique and its pinhole form says so.
        const bool centred = v[0] == -v[1] && v[2] == -v[3];
        double e[3], t[3], u[3], d = 0;
        LtNat32 p = 0;
        Recorded().clear();
        EXPECT_EQ(LiViewGetPinhole(view, e, t, u, &p, &d), centred ? 0u : 0x20000012u);
        EXPECT_EQ(RecordedWith(1099).size(), centred ? 0u : 1u);
        // The projection kind is filled in even when the call refuses an oblique volume, and so is
        // the eye checked next.
        EXPECT_EQ(p, c.projection);
        if (c.projection == 2) {
            ExpectVector(e, 0, 0, 0, 1e-9);
            if (centred) {
                // The planes reach 1 to each side at near distance 1, so the full angle is 2 ·
                // atan(1) = 90 degrees.
                EXPECT_NEAR(d, 90, 1e-9);
            }
        }
        double direction[3];
        for (int i = 0; i < 3; ++i)
            direction[i] = t[i] - e[i];
        vc::Normalize(direction);
        if (centred) {
            ExpectVector(direction, 0, 0, -1, 1e-9);
        }
        EXPECT_EQ(LiViewDestroy(view), 0u);
    }
    // Only a projection matrix: the model matrix reads back as the identity.
    LtView view = LiViewCreate();
    double projection[16];
    vc::Identity(projection);
    // Differs from the identity in one element, so a projection that was ignored or replaced by
    // the identity would be noticed.
    projection[0] = 0.5;
    ASSERT_EQ(LiViewSetOpenGLMatrices(view, nullptr, projection), 0u);
    double model[16], back[16];
    ASSERT_EQ(LiViewGetOpenGLMatrices(view, model, back), 0u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(model[i], i % 5 == 0 ? 1 : 0) << i;
        EXPECT_EQ(back[i], projection[i]) << i;
    }
    // Flags 0: the identity clip transform followed by the screen mapping.
    ASSERT_EQ(LiViewSetOpenGLMatrices(view, nullptr, nullptr), 0u);
    LiViewSetResolution(view, 640, 480, 1);
    EXPECT_EQ(LiViewDestroy(view), 0u);
}

} // namespace

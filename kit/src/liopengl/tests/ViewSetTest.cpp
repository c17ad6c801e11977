// The view of the frame in OpenGL: projection and model-view from a kit
// view, the viewport and scissor at the viewport origin, the eye and the
// viewing direction; and the frame options: scene passes and pass lists,
// polygon offset, draw buffer and annotation functions.
#include "OpenGLFixture.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

namespace
{

// Holds the one view a test works with and destroys it before the base fixture takes the rest
// down.
class ViewSetTest : public OpenGLDrawTest
{
protected:
    void TearDown() override
    {
        if (m_view)
            LiViewDestroy(m_view);
        OpenGLDrawTest::TearDown();
    }
    // A pinhole view: 90 degrees across the smaller side in perspective
    // (projection 2), or a view 4 units across (projection 1).
    LtView MakeView(const double *eye, const double *at, LtNat32 projection, LtNat32 width, LtNat32 height)
    {
        // Call this once per test: a second call would overwrite m_view, and TearDown would
        // destroy only the later view.
        m_view = LiViewCreate();
        // The up vector must not be parallel to the line of sight, so an eye straight above or
        // below the point looked at will not do.
        const double up[3] = {0, 1, 0};
        EXPECT_EQ(LiViewSetPinhole(m_view, eye, at, up, projection, projection == 2 ? 90 : 4), 0u);
        EXPECT_EQ(LiViewSetResolution(m_view, width, height, 1.0), 0u);
        // Default clipping distances; a test that needs others sets them again on the returned
        // view.
        EXPECT_EQ(LiViewSetClipping(m_view, 0.5, 50), 0u);
        return m_view;
    }
    LtView m_view = nullptr;
};

// OpenGL keeps its matrices in single precision.
void ExpectMatrix(GLenum which, const double *expected, const char *what)
{
    double actual[16];
    glGetDoublev(which, actual);
    // The tolerance is absolute near zero and relative for large values: 1e-6 for an expected 0,
    // about 1e-4 for an expected 100.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6 * (1 + std::fabs(expected[i]))) << what << " [" << i << "]";
}

// What glFrustum or glOrtho of a volume gives, from OpenGL itself.
std::vector<double> VolumeMatrix(LtNat32 projection, const double *v)
{
    // Leaves the matrix mode at GL_PROJECTION, so a test that checks the mode must do so before
    // calling this.
    glMatrixMode(GL_PROJECTION);
    // The push and pop keep the projection that the test is about to compare; without them the
    // expected matrix would replace the one under test.
    glPushMatrix();
    // glFrustum and glOrtho multiply onto the current matrix, so it has to be the identity first.
    glLoadIdentity();
    if (projection == 2)
        glFrustum(v[0], v[1], v[2], v[3], v[4], v[5]);
    else
        glOrtho(v[0], v[1], v[2], v[3], v[4], v[5]);
    std::vector<double> m(16);
    glGetDoublev(GL_PROJECTION_MATRIX, m.data());
    glPopMatrix();
    return m;
}

TEST_F(ViewSetTest, APerspectiveViewBecomesTheFrustumModelViewAndViewport)
{
    const double eye[3] = {3, 4, 0}, at[3] = {0, 0, 0};
    LtView view = MakeView(eye, at, 2, 48, 32);
    ASSERT_EQ(LiOpenGLViewSet(view), 0u);
    EXPECT_EQ(LiOpenGLViewGet(), view);
    GLint mode = 0;
    // Read before VolumeMatrix below, which changes the mode.
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    LtNat32 projection = 0;
    double v[6];
    // The six values come in the order glFrustum and glOrtho take them, so v is handed on
    // unchanged.
    ASSERT_EQ(LiViewGetOpenGLViewingVolume(view, &projection, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 0u);
    ASSERT_EQ(projection, 2u);
    EXPECT_EQ(State().projection, 2u);
    // The argument is computed before ExpectMatrix reads OpenGL, and the temporary vector lives
    // until the call returns, so the pointer stays valid.
    ExpectMatrix(GL_PROJECTION_MATRIX, VolumeMatrix(2, v).data(), "projection");
    double model[16], ignored[16];
    ASSERT_EQ(LiViewGetOpenGLMatrices(view, model, ignored), 0u);
    ExpectMatrix(GL_MODELVIEW_MATRIX, model, "model-view");
    // The state keeps the doubles it was given, so these compare exactly, unlike the matrix read
    // back from OpenGL.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(State().modelView[i], model[i]);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 48);
    EXPECT_EQ(viewport[3], 32);
    // With the viewport origin at 0, 0 the scissor stays off.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(State().viewportSize[0], 48u);
    EXPECT_EQ(State().viewportSize[1], 32u);
    // The eye, and the unit direction towards the point looked at.
    EXPECT_DOUBLE_EQ(State().eye[0], 3);
    EXPECT_DOUBLE_EQ(State().eye[1], 4);
    // The eye is 5 from the origin, so the direction is (-3, -4, 0) / 5 = (-0.6, -0.8, 0).
    EXPECT_NEAR(State().direction[0], -0.6, 1e-15);
    EXPECT_NEAR(State().direction[1], -0.8, 1e-15);
    EXPECT_NEAR(State().direction[2], 0, 1e-15);
    // Outside an image the default context's record is the one selected.
    EXPECT_EQ(State().current, State().contexts[0]);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ViewSetTest, AParallelViewBecomesAnOrthographicVolume)
{
    const double eye[3] = {0, 0, 10}, at[3] = {0, 0, 0};
    LtView view = MakeView(eye, at, 1, 40, 40);
    ASSERT_EQ(LiOpenGLViewSet(view), 0u);
    LtNat32 projection = 0;
    double v[6];
    ASSERT_EQ(LiViewGetOpenGLViewingVolume(view, &projection, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 0u);
    // Only a value other than 2 is required here; the state must then hold the same number the kit
    // reports.
    ASSERT_NE(projection, 2u);
    EXPECT_EQ(State().projection, projection);
    ExpectMatrix(GL_PROJECTION_MATRIX, VolumeMatrix(projection, v).data(), "projection");
    double m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    // OpenGL stores matrices by column, so element 11 is the third column's entry in the bottom
    // row. glFrustum puts -1 there, which makes w depend on depth; glOrtho leaves 0.
    EXPECT_EQ(m[11], 0.0) << "no perspective divide";
    EXPECT_NEAR(State().direction[2], -1, 1e-15);
}

TEST_F(ViewSetTest, ANullViewIsTheKitsCurrentView)
{
    const double eye[3] = {0, 0, 5}, at[3] = {0, 0, 0};
    LtView view = MakeView(eye, at, 2, 16, 16);
    ASSERT_EQ(LiViewSet(view), 0u);
    // The expected view is what the kit itself reports as current, since that is what a null
    // argument stands for.
    LtView current = LiViewGet();
    ASSERT_EQ(LiOpenGLViewSet(nullptr), 0u);
    EXPECT_EQ(LiOpenGLViewGet(), current);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 16);
}

TEST_F(ViewSetTest, TheViewportOriginMovesTheViewportAndTurnsTheScissorOn)
{
    const double eye[3] = {0, 0, 5}, at[3] = {0, 0, 0};
    LtView view = MakeView(eye, at, 2, 20, 10);
    struct Case
    {
        LtInt32 x, y;
        bool scissor;
    };
    // An origin other than zero on either axis turns the scissor on, negative values included. The
    // 0, 0 case follows one with the scissor on, so it also shows that it is turned off again.
    const Case cases[] = {{10, 0, true}, {0, 0, false}, {0, 7, true}, {-3, 2, true}};
    for (const Case &c : cases) {
        // The signed origin travels as the bits of an unsigned value: -3 goes in as 0xFFFFFFFD,
        // and the type tag LtTypeInt32 has it read as -3 again.
        ASSERT_EQ(Set(0x6F0400, RlDataNat32(static_cast<LtNat32>(c.x), LtTypeInt32)), 0u);
        ASSERT_EQ(Set(0x6F0401, RlDataNat32(static_cast<LtNat32>(c.y), LtTypeInt32)), 0u);
        ASSERT_EQ(LiOpenGLViewSet(view), 0u);
        GLint viewport[4], scissor[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], c.x);
        EXPECT_EQ(viewport[1], c.y);
        EXPECT_EQ(viewport[2], 20);
        EXPECT_EQ(viewport[3], 10);
        EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST) != 0, c.scissor) << c.x << "," << c.y;
        // The box is compared only where the scissor is expected to be on.
        if (c.scissor) {
            glGetIntegerv(GL_SCISSOR_BOX, scissor);
            EXPECT_EQ(scissor[0], c.x);
            EXPECT_EQ(scissor[1], c.y);
            EXPECT_EQ(scissor[2], 20);
            EXPECT_EQ(scissor[3], 10);
        }
    }
}

TEST_F(ViewSetTest, AResolutionBeyondTheContextsLimitsSetsNoViewport)
{
    GLint dims[2] = {};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    const double eye[3] = {0, 0, 5}, at[3] = {0, 0, 0};
    // One pixel wider than the context allows, with a height well within the limit, so the width
    // alone causes the refusal.
    LtView view = MakeView(eye, at, 2, static_cast<LtNat32>(dims[0]) + 1, 8);
    // A recognisable viewport, so that it can be seen to be unchanged after the refusal.
    glViewport(1, 2, 3, 4);
    EXPECT_EQ(LiOpenGLViewSet(view), 2u);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[2], 3);
    // The matrices are set all the same.
    double model[16], ignored[16];
    ASSERT_EQ(LiViewGetOpenGLMatrices(view, model, ignored), 0u);
    ExpectMatrix(GL_MODELVIEW_MATRIX, model, "model-view");
    // At the limit it fits.
    ASSERT_EQ(LiViewSetResolution(view, static_cast<LtNat32>(dims[0]), 8, 1.0), 0u);
    // The limit is inclusive: a width equal to the maximum is accepted.
    EXPECT_EQ(LiOpenGLViewSet(view), 0u);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], dims[0]);
}

TEST_F(ViewSetTest, AVolumeOpenGLWouldRefuseIsRefusedBeforeAnyCall)
{
    // Clipping distances of 1e308 make a parallel volume whose near and
    // far planes are one and the same in single precision.
    const double eye[3] = {0, 0, 5}, at[3] = {0, 0, 0};
    LtView view = MakeView(eye, at, 1, 16, 16);
    ASSERT_EQ(LiViewSetClipping(view, 1e308, 1e308), 0u);
    // Puts a translation in the projection matrix, so that even a stray glLoadIdentity would be
    // noticed below.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslated(1, 2, 3);
    double before[16];
    glGetDoublev(GL_PROJECTION_MATRIX, before);
    EXPECT_EQ(LiOpenGLViewSet(view), 0x20000012u);
    // glOrtho with equal near and far planes raises GL_INVALID_VALUE, so a clear error state shows
    // that the volume was refused before OpenGL saw it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ExpectMatrix(GL_PROJECTION_MATRIX, before, "projection");
    // The same view with ordinary clipping is taken.
    ASSERT_EQ(LiViewSetClipping(view, 1, 20), 0u);
    EXPECT_EQ(LiOpenGLViewSet(view), 0u);
}

TEST_F(ViewSetTest, WithProgrammableShadingTheInverseModelViewIsKept)
{
    ASSERT_EQ(Set(0x6F0020, RlDataNat32(1, LtTypeBoolean)), 0u);
    const double eye[3] = {1, 2, 7}, at[3] = {0, 0, 0};
    LtView view = MakeView(eye, at, 2, 16, 16);
    // Without a usable Cg run time the inverse is left as it was.
    ASSERT_EQ(LiOpenGLViewSet(view), 0u);
    // Element 12 is the x translation, which in the inverse model-view is the eye's x. A computed
    // inverse would hold 1 here for the eye (1, 2, 7), so 0 means that none was made.
    EXPECT_EQ(State().modelViewInverse[12], 0.0);
    // With one (a record marked usable stands for it) it is the inverse.
    State().contexts[0]->cgUsable = 1;
    ASSERT_EQ(LiOpenGLViewSet(view), 0u);
    const double *m = State().modelView, *inverse = State().modelViewInverse;
    // Multiplies the two matrices and expects the identity. An inverse works from either side, so
    // it does not matter whether the elements are stored by row or by column.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += m[r * 4 + k] * inverse[k * 4 + c];
            EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-12) << r << "," << c;
        }
    // The mark has no run time behind it, so it is taken back before the fixture tears the context
    // down.
    State().contexts[0]->cgUsable = 0;
}

// --- Scene passes ---------------------------------------------------------------

struct PassLog
{
    // One list for every kind of call, so that the order shows too: 1000 plus the argument for the
    // factory, 3 for a begin and -3 for an end.
    std::vector<int> calls;
    int destroyed = 0;
};
// Global because the factory receives only a number. The other callbacks reach it through their
// data pointer, which shows that the list hands on what the factory returned. Tests that use it
// reset it first.
PassLog g_log;

void *Factory(LtNat32 argument)
{
    g_log.calls.push_back(1000 + static_cast<int>(argument));
    return &g_log;
}
// Only counts, as the data is the global log and there is nothing to free.
LtStatus Destroy(void *data)
{
    ++static_cast<PassLog *>(data)->destroyed;
    return 0;
}
LtStatus BeginThree(void *data)
{
    static_cast<PassLog *>(data)->calls.push_back(3);
    // A status other than 0, so that the test can see it passed through to the caller of the scene
    // function.
    return 0x40;
}
LtStatus EndThree(void *data)
{
    static_cast<PassLog *>(data)->calls.push_back(-3);
    return 0;
}

TEST_F(OpenGLModuleTest, WithoutAPassListThereIsOnePassThatDoesNothing)
{
    EXPECT_EQ(LiOpenGLSceneGetNumPasses(), 1u);
    EXPECT_EQ(LiOpenGLSceneBeginPass(0), 0u);
    EXPECT_EQ(LiOpenGLSceneEndPass(0), 0u);
    // Without a list any number tried here is accepted, whereas a list refuses numbers from its
    // count upwards.
    EXPECT_EQ(LiOpenGLSceneBeginPass(4), 0u);
}

TEST_F(OpenGLModuleTest, APassListRunsItsPassesAndGoesAtTheNextCount)
{
    g_log = PassLog{};
    RlOpenGLPassList *list = RlOpenGLPassListCreate(7, Factory, Destroy);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(g_log.calls, std::vector<int>{1000}) << "the factory is called with 0";
    EXPECT_EQ(list->data, &g_log);
    EXPECT_EQ(list->kind, 7u);
    // Setting pass 3 on a new list makes it four long; the slots before it stay empty.
    ASSERT_EQ(RlOpenGLPassListSetPass(list, 3, BeginThree, EndThree), 0u);
    EXPECT_EQ(list->count, 4u);
    EXPECT_EQ(list->passes[1].begin, nullptr);
    // From here on the state owns the list and destroys it at the next count, so the test must not
    // free it.
    State().passList = list;
    EXPECT_EQ(LiOpenGLSceneBeginPass(3), 0x40u);
    EXPECT_EQ(LiOpenGLSceneEndPass(3), 0u);
    EXPECT_EQ(LiOpenGLSceneBeginPass(1), 0u) << "an empty pass";
    // The list has passes 0 to 3, so 4 is the first number out of range.
    EXPECT_EQ(LiOpenGLSceneBeginPass(4), 0x20000012u);
    EXPECT_EQ(LiOpenGLSceneEndPass(9), 0x20000012u);
    // Neither the empty pass nor the refused numbers added a call.
    EXPECT_EQ(g_log.calls, (std::vector<int>{1000, 3, -3}));
    // The next frame's count destroys it; without shadows it answers 1.
    EXPECT_EQ(LiOpenGLSceneGetNumPasses(), 1u);
    EXPECT_EQ(g_log.destroyed, 1);
    // The pointer has to be cleared as well, or a later count or terminate would destroy the list
    // twice.
    EXPECT_EQ(State().passList, nullptr);
}

TEST_F(OpenGLModuleTest, ModuleTerminateDestroysTheFramesPassList)
{
    g_log = PassLog{};
    State().passList = RlOpenGLPassListCreate(1, Factory, Destroy);
    LtData f{};
    // Item 9 answers the module's terminate step as a function; the next line calls it directly,
    // with the list still in the state.
    LiEntryOpenGL(9, &f);
    EXPECT_EQ(reinterpret_cast<LtStepFunc>(f.value.func)(), 0u);
    EXPECT_EQ(g_log.destroyed, 1);
}

// --- Polygon offset and draw buffer ---------------------------------------------

TEST_F(OpenGLDrawTest, PolygonOffsetEnablesByModeAndOffsetsBySense)
{
    struct Case
    {
        LtNat32 mode, sense;
        LtStatus status;
        GLenum enabled;
        float factor;
    };
    // Sense 0 gives -1 and sense 1 gives 1, used for both the factor and the units.
    const Case cases[] = {
        {1, 0, 0, GL_POLYGON_OFFSET_POINT, -1.0f},
        {2, 1, 0, GL_POLYGON_OFFSET_LINE, 1.0f},
        {3, 0, 0, GL_POLYGON_OFFSET_FILL, -1.0f},
        // A bad sense leaves the offset enabled and its values unchanged.
        {3, 5, 256, GL_POLYGON_OFFSET_FILL, 7.0f},
        {4, 0, 256, 0, 7.0f},
        {0, 1, 256, 0, 7.0f},
    };
    for (const Case &c : cases) {
        // All three are turned off first, as the case before leaves its own enabled.
        for (GLenum e : {GL_POLYGON_OFFSET_POINT, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_FILL})
            glDisable(e);
        // 7 is a value no sense produces, so finding it again means that the offset was not
        // touched.
        glPolygonOffset(7.0f, 7.0f);
        EXPECT_EQ(LiOpenGLPolygonOffsetEnable(c.mode, c.sense), c.status) << c.mode << "," << c.sense;
        // Mode and sense are recorded even when the call is refused, as with mode 4.
        EXPECT_EQ(State().polygonOffsetMode, c.mode);
        EXPECT_EQ(State().polygonOffsetSense, c.sense);
        // Exactly the expected capability may be on; the 0 in the table matches none of the three,
        // so there all must be off.
        for (GLenum e : {GL_POLYGON_OFFSET_POINT, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_FILL})
            EXPECT_EQ(glIsEnabled(e) != 0, e == c.enabled) << c.mode << "," << c.sense;
        GLfloat factor = 0, units = 0;
        glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
        glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
        EXPECT_EQ(factor, c.factor) << c.mode << "," << c.sense;
        EXPECT_EQ(units, c.factor) << c.mode << "," << c.sense;
    }
    ASSERT_EQ(LiOpenGLPolygonOffsetEnable(2, 0), 0u);
    EXPECT_EQ(LiOpenGLPolygonOffsetDisable(2), 0u);
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_LINE));
    EXPECT_EQ(State().polygonOffsetMode, 0u);
    ASSERT_EQ(LiOpenGLPolygonOffsetEnable(3, 1), 0u);
    EXPECT_EQ(LiOpenGLPolygonOffsetDisable(6), 256u);
    // The record is cleared although mode 6 is refused, so the state and OpenGL differ until the
    // fill offset is disabled.
    EXPECT_EQ(State().polygonOffsetMode, 0u);
    EXPECT_EQ(State().polygonOffsetSense, 0u);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL)) << "another mode disables nothing";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLDrawTest, ADrawBufferOutsideFrontAndBackIsRecordedAndRefused)
{
    EXPECT_EQ(LiOpenGLGetDrawBuffer(), 0u);
    GLint before = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &before);
    EXPECT_EQ(LiOpenGLSetDrawBuffer(2), 0x20000012u);
    EXPECT_EQ(LiOpenGLGetDrawBuffer(), 2u);
    EXPECT_EQ(LiOpenGLSetDrawBuffer(9), 0x20000012u);
    // 2 is refused but recorded, while 9 is refused and leaves the recorded 2 in place.
    EXPECT_EQ(LiOpenGLGetDrawBuffer(), 2u);
    GLint after = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &after);
    EXPECT_EQ(after, before) << "no OpenGL call";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The test draws into a framebuffer object, where front and back are
    // not buffers: the values are recorded, the OpenGL errors dropped.
    EXPECT_EQ(LiOpenGLSetDrawBuffer(1), 0u);
    EXPECT_EQ(LiOpenGLGetDrawBuffer(), 1u);
    EXPECT_EQ(LiOpenGLSetDrawBuffer(0), 0u);
    EXPECT_EQ(LiOpenGLGetDrawBuffer(), 0u);
    // Each call to glGetError takes away one recorded error, so it is repeated until none is left.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Points drawing back at the framebuffer object's colour attachment, in case the calls above
    // changed it.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
}

// --- Annotation functions -------------------------------------------------------

std::vector<std::pair<int, void *>> g_annotations;
void AnnotateA(void *data)
{
    g_annotations.emplace_back(1, data);
}
void AnnotateB(void *data)
{
    g_annotations.emplace_back(2, data);
}

// Copies the state's linked list from its head, so the comparisons below check the order as well
// as the contents.
std::vector<std::pair<LtOpenGLAnnotationFunc, void *>> Annotations()
{
    std::vector<std::pair<LtOpenGLAnnotationFunc, void *>> out;
    for (RlOpenGLAnnotation *a = RlOpenGLStateGet()->annotations; a; a = a->next)
        out.emplace_back(a->function, a->data);
    return out;
}

TEST_F(OpenGLModuleTest, AnnotationFunctionsAreReplacedAppendedAndRemoved)
{
    // Only the addresses are used, as data pointers that tell the entries apart.
    int one = 1, two = 2;
    using List = std::vector<std::pair<LtOpenGLAnnotationFunc, void *>>;
    EXPECT_EQ(LiOpenGLSetAnnotationFunction(AnnotateA, &one, 1), 0u);
    EXPECT_EQ(LiOpenGLSetAnnotationFunction(AnnotateB, &two, 1), 0u);
    // The same function may be listed twice when its data differs; appending does not replace the
    // earlier entry.
    EXPECT_EQ(LiOpenGLSetAnnotationFunction(AnnotateA, &two, 1), 0u);
    EXPECT_EQ(Annotations(), (List{{AnnotateA, &one}, {AnnotateB, &two}, {AnnotateA, &two}}));
    // Replace: the list holds the one function afterwards.
    EXPECT_EQ(LiOpenGLSetAnnotationFunction(AnnotateB, &one, 0), 0u);
    EXPECT_EQ(Annotations(), (List{{AnnotateB, &one}}));
    EXPECT_EQ(LiOpenGLSetAnnotationFunction(AnnotateA, &one, 1), 0u);
    // Removal matches function and data; a miss answers 0.
    EXPECT_EQ(LiOpenGLRemoveAnnotationFunction(AnnotateA, &two), 0u);
    // AnnotateA is listed with &one, not &two, so the removal above found no match and changed
    // nothing.
    EXPECT_EQ(Annotations(), (List{{AnnotateB, &one}, {AnnotateA, &one}}));
    // This entry is the head of the list, so the removal has to move the head to the next entry.
    EXPECT_EQ(LiOpenGLRemoveAnnotationFunction(AnnotateB, &one), 0u);
    EXPECT_EQ(Annotations(), (List{{AnnotateA, &one}}));
    EXPECT_EQ(LiOpenGLRemoveAnnotationFunction(nullptr, &one), 0u);
    // A null function: appending refuses, replacing empties the list.
    EXPECT_EQ(LiOpenGLSetAnnotationFunction(nullptr, &one, 1), 2u);
    // The refused append left the existing entry in place.
    EXPECT_EQ(Annotations().size(), 1u);
    EXPECT_EQ(LiOpenGLSetAnnotationFunction(nullptr, &one, 0), 0u);
    EXPECT_TRUE(Annotations().empty());
    // Entries left at terminate are freed with the state (the leak check
    // of the sanitizer build sees it).
    EXPECT_EQ(LiOpenGLSetAnnotationFunction(AnnotateA, &one, 1), 0u);
}

} // namespace

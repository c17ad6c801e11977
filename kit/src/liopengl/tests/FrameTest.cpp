// The frame: LiOpenGLRender with the default image begin and end over the
// stand-in driver in mode 2, the scene set-up of every image, the kit
// settings a frame changes and puts back, OpenGL errors at image end, the
// buffer swap and annotation functions, and a trace of a frame's calls.
#include "OpenGLFixture.h"

#include "TkTestRunProgram.h"

#include <GL/gl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// A stand-in of the optional kit module 13: objects made and destroyed by
// callbacks, numbered parameters, and two controls.
struct Preset
{
    // Number and value are kept in call order, so a test can check the order of the settings as
    // well as their values.
    std::vector<std::pair<LtNat32, double>> parameters;
};
struct Module13
{
    // Pointers in order of creation, not owned here. PresetDestroy deletes the object but leaves
    // its pointer in the list, so after a terminate the entries may be compared or cleared but not
    // followed.
    std::vector<Preset *> made;
    int destroyed = 0;
    // What control 0xD0001 last set. Tests put a pointer of their own here to see whether a frame
    // gives it back.
    LtData inForce = RlDataPointer(nullptr);
    LtData flag = RlDataNat32(1, LtTypeBoolean);
} g_module13;

void *PresetCreate()
{
    auto *p = new Preset;
    g_module13.made.push_back(p);
    return p;
}
LtStatus PresetDestroy(void *preset)
{
    ++g_module13.destroyed;
    delete static_cast<Preset *>(preset);
    return 0;
}
LtStatus PresetParameter(void *preset, LtNat32 number, const LtData *value)
{
    // The value is read as a double without a look at its type, so the caller must pass one.
    static_cast<Preset *>(preset)->parameters.emplace_back(number, value->value.d);
    return 0;
}
// One callback that does nothing serves the codes 0xD000C, 0xD000D and 0xD000F. Calls through them
// succeed and leave no trace in g_module13.
LtStatus PresetOther()
{
    return 0;
}
// The stand-in modules answer only once initialised.
LtStatus Ready()
{
    return 0;
}

LtStatus Module13CallBacks(int set, LtNat32 code, LtFunc *value)
{
    // These callbacks can be read but not replaced: a set request or a null result pointer gets 2,
    // the same answer as an unknown code.
    if (set || !value)
        return 2;
    switch (code) {
    case 0xD000A:
        *value = reinterpret_cast<LtFunc>(PresetCreate);
        return 0;
    case 0xD000B:
        *value = reinterpret_cast<LtFunc>(PresetDestroy);
        return 0;
    case 0xD000C:
    case 0xD000D:
    case 0xD000F:
        *value = reinterpret_cast<LtFunc>(PresetOther);
        return 0;
    case 0xD000E:
        *value = reinterpret_cast<LtFunc>(PresetParameter);
        return 0;
    default:
        return 2;
    }
}
LtStatus Module13Set(LtNat32 code, const LtData *value)
{
    // An unknown control code answers 258 and changes nothing, unlike the callback table above,
    // which answers 2.
    if (code == 0xD0001)
        g_module13.inForce = *value;
    else if (code == 0xD0002)
        g_module13.flag = *value;
    else
        return 258;
    return 0;
}
LtStatus Module13Get(LtNat32 code, LtData *value)
{
    if (code == 0xD0001)
        *value = g_module13.inForce;
    else if (code == 0xD0002)
        *value = g_module13.flag;
    else
        return 258;
    return 0;
}
LtStatus Module13Entry(LtNat32 query, LtData *answer)
{
    // The table is static, so a pointer taken from it stays valid after the call returns.
    static constexpr RlModuleEntry kEntry{.controlSet = Module13Set,
                                          .controlGet = Module13Get,
                                          .interfaceVersion = {LtTypeNat32, 8},
                                          .number = {LtTypeNat32, 13},
                                          .initialise = Ready,
                                          .name = "test presets",
                                          .callBacks = Module13CallBacks};
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// A stand-in of the geometry operators' control 0x16000E.
LtData g_geometryControl = RlDataNat32(0xF, LtTypeBitfield);
LtStatus GeometrySet(LtNat32 code, const LtData *value)
{
    if (code != 0x16000E)
        return 258;
    g_geometryControl = *value;
    return 0;
}
LtStatus GeometryGet(LtNat32 code, LtData *value)
{
    if (code != 0x16000E)
        return 258;
    *value = g_geometryControl;
    return 0;
}
LtStatus GeometryEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{.controlSet = GeometrySet,
                                          .controlGet = GeometryGet,
                                          .interfaceVersion = {LtTypeNat32, 8},
                                          .number = {LtTypeNat32, 22},
                                          .initialise = Ready,
                                          .name = "test geometry operators"};
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// What the primitive-list hook saw of each pass.
struct Pass
{
    LtReference *list;
    // Copies taken while the pass runs. They keep the values of the frame after image end has put
    // the globals back.
    LtData inForce, flag, geometry;
    // The driver's swap count when the pass began.
    int swaps;
};
std::vector<Pass> g_passes;
// Draws a quad over the middle half of the viewport in white.
bool g_draw = true;
// The hook returns this, so a test can follow a pass's status into the answer of the whole frame.
LtStatus g_passStatus = 0;
bool g_makeGLError = false;

LtStatus RecordingListRender(LtReference *list)
{
    // The snapshot comes before any drawing and is taken even when g_draw is off, so the size of
    // g_passes counts the passes.
    Pass p{list, g_module13.inForce, g_module13.flag, g_geometryControl, FakeOGLDrv().swaps};
    g_passes.push_back(p);
    if (g_draw) {
        // With both matrices at identity the vertices are already clip coordinates. In a 64 by 64
        // viewport, -0.5 to 0.5 covers pixels 16 to 47 each way. Push and pop keep the view's own
        // matrices unchanged for the rest of the frame.
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        // With lighting on, OpenGL would ignore the plain colour set next and the quad might not
        // come out white.
        RlOpenGLSetLighting(0);
        glColor3f(1, 1, 1);
        glBegin(GL_QUADS);
        glVertex3f(-0.5f, -0.5f, 0);
        glVertex3f(0.5f, -0.5f, 0);
        glVertex3f(0.5f, 0.5f, 0);
        glVertex3f(-0.5f, 0.5f, 0);
        glEnd();
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    // 0x7FFF is no OpenGL capability, so glEnable does nothing but record GL_INVALID_ENUM. The
    // error then waits until something calls glGetError.
    if (g_makeGLError)
        glEnable(0x7FFF);
    return g_passStatus;
}

std::vector<std::pair<int, void *>> g_annotations;
void Annotate(void *data)
{
    // Storing the swap count tells when the call came: 0 in the first frame means the buffers were
    // not yet swapped.
    g_annotations.emplace_back(FakeOGLDrv().swaps, data);
}

class FrameTest : public OpenGLDrawTest
{
protected:
    void InstallMore() override
    {
        g_module13 = Module13{};
        g_geometryControl = RlDataNat32(0xF, LtTypeBitfield);
        ASSERT_EQ(LiInstallModule(Module13Entry), 0u);
        ASSERT_EQ(LiInstallModule(GeometryEntry), 0u);
    }
    void SetUp() override
    {
        OpenGLDrawTest::SetUp();
        // The base may skip the test. Then m_view stays null and m_started false, and TearDown
        // goes straight to the base.
        if (IsSkipped())
            return;
        g_passes.clear();
        g_annotations.clear();
        g_draw = true;
        g_passStatus = 0;
        g_makeGLError = false;
        m_view = LiViewCreate();
        // The eye stands 5 units from the origin, which lies inside the clipping range of 1 to 20
        // set below.
        const double eye[3] = {0, 0, 5}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        ASSERT_EQ(LiViewSetPinhole(m_view, eye, at, up, 2, 90), 0u);
        ASSERT_EQ(LiViewSetResolution(m_view, 64, 64, 1.0), 0u);
        ASSERT_EQ(LiViewSetClipping(m_view, 1, 20), 0u);
        ASSERT_EQ(LiViewSet(m_view), 0u);
        LtData f{};
        // Query 12 answers the module's callback function. Called with 1 as its first argument it
        // sets a callback, here 0x6F0009, which makes each pass run RecordingListRender.
        LiEntryOpenGL(12, &f);
        LtFunc hook = reinterpret_cast<LtFunc>(RecordingListRender);
        ASSERT_EQ(reinterpret_cast<LtCallBackFunc>(f.value.func)(1, 0x6F0009, &hook), 0u);
        ASSERT_EQ(LiOpenGLInitialise(), 0u);
        // Set only after a successful initialise. If an assertion above fails, SetUp returns early
        // and TearDown does not call terminate.
        m_started = true;
    }
    void TearDown() override
    {
        // The reverse of SetUp: the renderer is ended while its view still exists, then the view
        // goes, then the base cleans up.
        if (m_started)
            LiOpenGLTerminate();
        if (m_view)
            LiViewDestroy(m_view);
        OpenGLDrawTest::TearDown();
    }
    static void Pixel(int x, int y, uint8_t rgba[4])
    {
        // OpenGL counts y from the bottom of the window. One RGBA pixel of bytes is exactly the
        // four bytes the caller supplies.
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
    LtView m_view = nullptr;
    bool m_started = false;
};

// Built on OpenGLModuleTest because the SetUp of FrameTest already initialises the renderer.
TEST_F(OpenGLModuleTest, RenderBeforeInitialiseAnswers2AndOpensNoImage)
{
    EXPECT_EQ(LiOpenGLRender(), 2u);
    EXPECT_EQ(FakeOGLDrv().imageBegins, 0);
}

TEST_F(FrameTest, AFrameClearsDrawsItsPassAndSwaps)
{
    LtData clear{};
    clear.type = LtTypeColour;
    clear.value.v[0] = 0.0;
    clear.value.v[1] = 0.5;
    clear.value.v[2] = 1.0;
    ASSERT_EQ(Set(0x6F000A, clear), 0u);
    EXPECT_EQ(LiOpenGLRender(), 0u);
    ASSERT_EQ(g_passes.size(), 1u);
    EXPECT_EQ(g_passes[0].list, LiPrimitiveListGet());
    EXPECT_EQ(FakeOGLDrv().imageBegins, 1);
    EXPECT_EQ(FakeOGLDrv().imageEnds, 1);
    EXPECT_EQ(FakeOGLDrv().swaps, 1);
    // The view stays set after the frame, while the open image and the current entry last only
    // from image begin to image end.
    EXPECT_FALSE(State().imageOpen);
    EXPECT_EQ(State().current, nullptr);
    EXPECT_EQ(State().view, m_view);
    uint8_t corner[4], centre[4];
    // Pixel (2, 2) lies outside the quad and shows the clear colour; (32, 32) lies inside and
    // shows white.
    Pixel(2, 2, corner);
    Pixel(32, 32, centre);
    EXPECT_EQ(corner[0], 0);
    // 0.5 of 255 is 127.5, which may be stored as 127 or 128, hence the tolerance of 1.
    EXPECT_NEAR(corner[1], 128, 1);
    EXPECT_EQ(corner[2], 255);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 255);
    EXPECT_EQ(centre[2], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrameTest, PassesRunWhateverEachAnswersAndTheirStatusesAreOred)
{
    struct Hooks
    {
        // Three passes are asked for. Pass begin fails at index 1, pass end at index 2, and the
        // hook answers 0x40 every time: 0x100 | 0x20000000 | 0x40 = 0x20000140. Three recorded
        // passes show that the failed begin did not skip its pass.
        static LtStatus Count() { return 3; }
        static LtStatus Begin(LtNat32 index) { return index == 1 ? 0x100u : 0u; }
        static LtStatus End(LtNat32 index) { return index == 2 ? 0x20000000u : 0u; }
    };
    LtData f{};
    LiEntryOpenGL(12, &f);
    auto callBacks = reinterpret_cast<LtCallBackFunc>(f.value.func);
    LtFunc count = reinterpret_cast<LtFunc>(Hooks::Count), begin = reinterpret_cast<LtFunc>(Hooks::Begin),
           end = reinterpret_cast<LtFunc>(Hooks::End);
    ASSERT_EQ(callBacks(1, 0x6F001D, &count), 0u);
    ASSERT_EQ(callBacks(1, 0x6F001E, &begin), 0u);
    ASSERT_EQ(callBacks(1, 0x6F001F, &end), 0u);
    g_passStatus = 0x40;
    EXPECT_EQ(LiOpenGLRender(), 0x20000140u);
    EXPECT_EQ(g_passes.size(), 3u);
    EXPECT_EQ(FakeOGLDrv().imageEnds, 1);
}

TEST_F(FrameTest, AFailedViewSkipsTheRestButEndsTheImage)
{
    GLint dims[2] = {};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    // Twice the widest viewport the driver allows, so the view cannot be set up on any machine,
    // whatever its limit.
    ASSERT_EQ(LiViewSetResolution(m_view, static_cast<LtNat32>(dims[0]) * 2, 64, 1.0), 0u);
    EXPECT_EQ(LiOpenGLRender(), 2u);
    EXPECT_TRUE(g_passes.empty());
    EXPECT_EQ(FakeOGLDrv().imageEnds, 1);
    EXPECT_FALSE(State().imageOpen);
}

TEST_F(FrameTest, ImageBeginAndEndRefuseOutOfTurn)
{
    EXPECT_EQ(LiOpenGLImageEnd(), 2u);
    ASSERT_EQ(LiOpenGLImageBegin(), 0u);
    EXPECT_TRUE(State().imageOpen);
    EXPECT_NE(State().current, nullptr);
    // The second begin is refused before it reaches the driver, whose count stays at 1, and the
    // open image is still there to be ended.
    EXPECT_EQ(LiOpenGLImageBegin(), 2u);
    EXPECT_EQ(FakeOGLDrv().imageBegins, 1);
    EXPECT_EQ(LiOpenGLImageEnd(), 0u);
    EXPECT_EQ(LiOpenGLImageEnd(), 2u);
    EXPECT_EQ(FakeOGLDrv().imageEnds, 1);
    // A driver that cannot begin: its status, no image end.
    FakeOGLDrv().imageBeginStatus = 0x20000012;
    EXPECT_EQ(LiOpenGLRender(), 0x20000012u);
    EXPECT_FALSE(State().imageOpen);
    EXPECT_EQ(FakeOGLDrv().imageEnds, 1);
    EXPECT_TRUE(g_passes.empty());
}

TEST_F(FrameTest, SceneSetUpFollowsDrawStyleAndTextureQuality)
{
    struct Case
    {
        LtNat32 style, quality;
        GLint polygonMode, shadeModel, hint;
    };
    // Style 1 fills with smooth shading, 2 and 4 draw lines, and 0 and 3 fill with flat shading.
    // Quality 1 and 3 give the fastest hint, 2 and 5 the nicest, and with 0 the hint reads as
    // GL_DONT_CARE, the value set just before.
    const Case cases[] = {
        {1, 1, GL_FILL, GL_SMOOTH, GL_FASTEST}, {2, 2, GL_LINE, GL_FLAT, GL_NICEST},
        {4, 3, GL_LINE, GL_FLAT, GL_FASTEST},   {0, 5, GL_FILL, GL_FLAT, GL_NICEST},
        {3, 0, GL_FILL, GL_FLAT, GL_DONT_CARE},
    };
    for (const Case &c : cases) {
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_DONT_CARE);
        // Smoothing and a width of 3 are left behind on purpose, so that the line styles pass only
        // if image begin resets both.
        glEnable(GL_LINE_SMOOTH);
        glLineWidth(3.0f);
        ASSERT_EQ(Set(0x6F0002, RlDataNat32(c.style, LtTypeEnum)), 0u);
        ASSERT_EQ(Set(0x6F0007, RlDataNat32(c.quality, LtTypeEnum)), 0u);
        ASSERT_EQ(LiOpenGLImageBegin(), 0u);
        // GL_POLYGON_MODE returns two values, front and back, so it needs an array of two. The
        // state is read while the image is open.
        GLint modes[2] = {}, shade = 0, hint = 0;
        glGetIntegerv(GL_POLYGON_MODE, modes);
        glGetIntegerv(GL_SHADE_MODEL, &shade);
        glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &hint);
        EXPECT_EQ(modes[0], c.polygonMode) << "style " << c.style;
        EXPECT_EQ(modes[1], c.polygonMode) << "style " << c.style;
        EXPECT_EQ(shade, c.shadeModel) << "style " << c.style;
        EXPECT_EQ(hint, c.hint) << "quality " << c.quality;
        if (c.polygonMode == GL_LINE) {
            GLfloat width = 0;
            glGetFloatv(GL_LINE_WIDTH, &width);
            EXPECT_EQ(width, 1.0f);
            EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
        }
        // Without this the next turn of the loop would get 2 from LiOpenGLImageBegin.
        ASSERT_EQ(LiOpenGLImageEnd(), 0u);
    }
}

TEST_F(FrameTest, SceneSetUpPutsOpenGLIntoTheFramesStartingState)
{
    // Each setting is given a value other than the one expected later, so a check cannot pass on
    // state that was left alone.
    glDisable(GL_CULL_FACE);
    glEnable(GL_NORMALIZE);
    glFrontFace(GL_CW);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_DEPTH_TEST);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 30.0f);
    LtData word{};
    ASSERT_EQ(LiControlGet(0x10007, &word), 0u);
    // The control answers a pointer to the error word itself, so the test can write a stale error
    // through it and later see it cleared.
    auto *errors = static_cast<LtStatus *>(word.value.ptr);
    *errors = 0x20000006;
    ASSERT_EQ(Set(0x6F0013, RlDataNat32(3, LtTypeEnum)), 0u);
    ASSERT_EQ(LiOpenGLImageBegin(), 0u);
    EXPECT_EQ(*errors, 0u) << "the kit's error word starts the frame clear";
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    GLint front = 0, local = 0;
    glGetIntegerv(GL_FRONT_FACE, &front);
    glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &local);
    EXPECT_EQ(front, GL_CCW);
    EXPECT_EQ(local, 1);
    struct Material
    {
        GLenum which;
        float value;
    };
    // These are OpenGL's own default material values, with alpha 1. Both faces are read, since a
    // front-only reset would leave the back face as it was.
    for (const Material &m : {Material{GL_AMBIENT, 0.2f}, Material{GL_DIFFUSE, 0.8f},
                              Material{GL_SPECULAR, 0.0f}, Material{GL_EMISSION, 0.0f}})
        for (GLenum face : {GL_FRONT, GL_BACK}) {
            GLfloat v[4] = {};
            glGetMaterialfv(face, m.which, v);
            EXPECT_FLOAT_EQ(v[0], m.value) << m.which;
            EXPECT_FLOAT_EQ(v[2], m.value) << m.which;
            EXPECT_FLOAT_EQ(v[3], 1.0f) << m.which;
        }
    GLfloat shininess = -1;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_EQ(shininess, 0.0f);
    // The option is taken from control 0x6F0013 at image begin.
    EXPECT_EQ(State().frameLightingOption, 3u);
    EXPECT_EQ(State().normaliseCount, 0);
    ASSERT_EQ(LiOpenGLImageEnd(), 0u);
    // Without material detail the frame's lighting option is 0.
    ASSERT_EQ(Set(0x6F0005, RlDataNat32(0, LtTypeEnum)), 0u);
    ASSERT_EQ(LiOpenGLImageBegin(), 0u);
    // Control 0x6F0013 still holds 3 here; 0x6F0005 at 0 overrides it for the frame.
    EXPECT_EQ(State().frameLightingOption, 0u);
    ASSERT_EQ(LiOpenGLImageEnd(), 0u);
}

TEST_F(FrameTest, PresetsAreMadeAtInitialiseAndPutInForceDuringFrames)
{
    ASSERT_EQ(g_module13.made.size(), 2u);
    using Parameters = std::vector<std::pair<LtNat32, double>>;
    // The two presets are told apart by the values for 3, 6 and 4, and the order of the calls
    // counts too. They exist already because SetUp initialised the renderer.
    EXPECT_EQ(g_module13.made[0]->parameters, (Parameters{{3, 0.0}, {6, 20.0}, {0, 0.0}, {4, 30.0}}));
    EXPECT_EQ(g_module13.made[1]->parameters, (Parameters{{3, 0.15}, {6, 8.0}, {0, 0.0}, {4, 15.0}}));
    struct Case
    {
        LtNat32 faceting;
        void *inForce;
    };
    // Faceting 1 takes the first preset and 2 the second. With 0 and 3 the frame leaves the
    // module's controls as it found them.
    const Case cases[] = {{1, g_module13.made[0]}, {2, g_module13.made[1]}, {0, nullptr}, {3, nullptr}};
    // Only the address matters: a pointer that is surely neither of the presets. Its value is
    // never read.
    int outside = 7;
    for (const Case &c : cases) {
        g_passes.clear();
        g_module13.inForce = RlDataPointer(&outside);
        g_module13.flag = RlDataNat32(1, LtTypeBoolean);
        ASSERT_EQ(Set(0x6F0003, RlDataNat32(c.faceting, LtTypeEnum)), 0u);
        ASSERT_EQ(LiOpenGLRender(), 0u);
        ASSERT_EQ(g_passes.size(), 1u);
        if (c.inForce) {
            // Checked on the copy the pass made, since by now the globals hold the outside values
            // again.
            EXPECT_EQ(g_passes[0].inForce.value.ptr, c.inForce) << c.faceting;
            EXPECT_EQ(g_passes[0].flag.value.n32, 0u) << c.faceting;
        } else {
            EXPECT_EQ(g_passes[0].inForce.value.ptr, &outside) << c.faceting;
            EXPECT_EQ(g_passes[0].flag.value.n32, 1u) << c.faceting;
        }
        // Put back at image end.
        EXPECT_EQ(g_module13.inForce.value.ptr, &outside) << c.faceting;
        EXPECT_EQ(g_module13.flag.value.n32, 1u) << c.faceting;
    }
    // Called here so the destroy count can be checked. TearDown calls terminate once more, as
    // m_started stays true.
    EXPECT_EQ(LiOpenGLTerminate(), 0u);
    EXPECT_EQ(g_module13.destroyed, 2);
    // The objects have been deleted, so their pointers are dropped.
    g_module13.made.clear();
}

TEST_F(FrameTest, TheGeometryOperatorsBitThreeIsClearedForTheFrameOnly)
{
    ASSERT_EQ(LiOpenGLRender(), 0u);
    ASSERT_EQ(g_passes.size(), 1u);
    // 0xF without bit 3, which is worth 8, leaves 0x7: the other bits pass through unchanged, and
    // so does the bitfield type.
    EXPECT_EQ(g_passes[0].geometry.value.n32, 0x7u);
    EXPECT_EQ(g_passes[0].geometry.type, LtTypeBitfield);
    EXPECT_EQ(g_geometryControl.value.n32, 0xFu);
}

TEST_F(FrameTest, AnOpenGLErrorOfTheFrameIsReportedOnceAtImageEnd)
{
    g_makeGLError = true;
    // Drops whatever was recorded during set-up, so that the count below belongs to this frame.
    Recorded().clear();
    // The pass itself answered 0, so this status comes from the OpenGL error alone.
    EXPECT_EQ(LiOpenGLRender(), 0x20000000u);
    const auto posted = RecordedWith(939);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].status, 0x20000000u);
    EXPECT_EQ(posted[0].module, 111u);
    ASSERT_EQ(posted[0].arguments.size(), 1u);
    // The text is GLU's wording for GL_INVALID_ENUM.
    EXPECT_STREQ(posted[0].arguments[0].value.str, "invalid enumerant");
    EXPECT_EQ(FakeOGLDrv().imageEnds, 1) << "the image is ended all the same";
    // The next frame starts clean.
    g_makeGLError = false;
    EXPECT_EQ(LiOpenGLRender(), 0u);
    // Still one message: the second frame found no leftover error and posted nothing.
    EXPECT_EQ(RecordedWith(939).size(), 1u);
}

TEST_F(FrameTest, AnnotationsRunBeforeTheSwapUnlessSwappingIsOff)
{
    int a = 1, b = 2;
    ASSERT_EQ(LiOpenGLSetAnnotationFunction(Annotate, &a, 1), 0u);
    ASSERT_EQ(LiOpenGLSetAnnotationFunction(Annotate, &b, 1), 0u);
    ASSERT_EQ(LiOpenGLRender(), 0u);
    // Both calls saw a swap count of 0, so they ran before the swap, in the order they were
    // registered.
    EXPECT_EQ(g_annotations, (std::vector<std::pair<int, void *>>{{0, &a}, {0, &b}}));
    EXPECT_EQ(FakeOGLDrv().swaps, 1);
    g_annotations.clear();
    // With this control at 1 neither the annotations nor the swap take place, yet the image is
    // still ended: one swap against two image ends.
    ASSERT_EQ(Set(0x6F000D, RlDataNat32(1, LtTypeBoolean)), 0u);
    ASSERT_EQ(LiOpenGLRender(), 0u);
    EXPECT_TRUE(g_annotations.empty());
    EXPECT_EQ(FakeOGLDrv().swaps, 1);
    EXPECT_EQ(FakeOGLDrv().imageEnds, 2);
}

TEST(OpenGLQuirk, OnlyTheExactRendererNamesSetTheQuirk)
{
    struct Case
    {
        const char *renderer;
        bool quirk;
    };
    // The match is exact. A blank at either end, lower case or a longer name fails it, and a null
    // name answers false.
    const Case cases[] = {{"PERMEDIA2", true},   {"PERMEDIA3", true},  {"GLINT R3", true},
                          {"PERMEDIA2 ", false}, {"permedia2", false}, {"GLINT R3 PRO", false},
                          {" PERMEDIA3", false}, {"", false},          {nullptr, false}};
    for (const Case &c : cases)
        EXPECT_EQ(RlOpenGLRendererHasQuirk(c.renderer), c.quirk) << (c.renderer ? c.renderer : "(null)");
}

TEST_F(FrameTest, TheRendererIsTestedOnTheFirstImage)
{
    EXPECT_FALSE(State().rendererTested) << "a new state knows only after its first image";
    ASSERT_EQ(LiOpenGLRender(), 0u);
    EXPECT_TRUE(State().rendererTested);
    // On failure the message names the renderer in use. The cast is needed because glGetString
    // returns unsigned characters.
    EXPECT_FALSE(State().deviceQuirk) << reinterpret_cast<const char *>(glGetString(GL_RENDERER));
}

// --- A frame's calls, traced --------------------------------------------------

constexpr const char *kTraceChild = "ZURTKIT_OPENGL_TRACE_CHILD";

TEST_F(FrameTest, ChildDrawsOneFrame)
{
    if (!std::getenv(kTraceChild))
        GTEST_SKIP() << "runs in the child process of TheTraceOfAFrameShowsTheViewsFrustum";
    // Without the quad the trace holds no matrix calls from the hook, so those the parent finds
    // were not made by it.
    g_draw = false;
    ASSERT_EQ(LiOpenGLRender(), 0u);
    LtNat32 projection = 0;
    double v[6];
    ASSERT_EQ(LiViewGetOpenGLViewingVolume(m_view, &projection, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]),
              0u);
    // 17 significant digits are enough to read a double back exactly, so printing adds no error to
    // the parent's comparison.
    std::printf("volume %u %.17g %.17g %.17g %.17g %.17g %.17g\n", projection, v[0], v[1], v[2], v[3], v[4],
                v[5]);
}

// The six numbers of the first call of name in an apitrace dump.
std::vector<double> CallArguments(const std::string &dump, const std::string &name)
{
    std::vector<double> values;
    // The blank before and the bracket after keep a longer name that contains this one from
    // matching.
    const size_t at = dump.find(" " + name + "(");
    if (at == std::string::npos)
        return values;
    // The text ends at the first closing bracket, so this suits calls whose arguments contain
    // none.
    const size_t end = dump.find(')', at);
    std::string text = dump.substr(at, end - at);
    // Each argument is dumped as name = value, and strtod skips the blank after the sign.
    // "glViewport(x = 0, y = 0, width = 64, height = 64)" gives 0, 0, 64, 64. A symbolic constant
    // would read as 0.
    for (size_t eq = text.find('='); eq != std::string::npos; eq = text.find('=', eq + 1))
        values.push_back(std::strtod(text.c_str() + eq + 1, nullptr));
    return values;
}

TEST_F(FrameTest, TheTraceOfAFrameShowsTheViewsFrustum)
{
    char self[4096] = {};
    // readlink writes no terminator. The zeroed buffer with one byte held back supplies it.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    char folder[] = "/tmp/ogla-trace.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string trace = std::string(folder) + "/frame.trace";
    std::string out;
    // Runs this same program under the tracer, limited to the child test. The environment variable
    // is what keeps that test from skipping itself.
    const int traced = TkTestRunProgram(
        {"apitrace", "trace", "--api", "egl", "--output", trace, self,
         "--gtest_filter=FrameTest.ChildDrawsOneFrame"},
        // A sanitized build cannot have its runtime first once the tracer is
        // preloaded; the child's own leaks are not this test's subject.
        &out, {{kTraceChild, "1"}, {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}});
    std::string dump;
    const int dumped =
        traced == 0 ? TkTestRunProgram({"apitrace", "dump", "--color=never", trace}, &dump) : -1;
    // Removed before the skip and the assertions below, any of which may leave the function. rmdir
    // needs the folder empty, so the trace goes first.
    unlink(trace.c_str());
    rmdir(folder);
    if (traced == -1)
        GTEST_SKIP() << "apitrace cannot be run here";
    ASSERT_EQ(traced, 0) << out;
    ASSERT_EQ(dumped, 0);
    const size_t at = out.find("volume ");
    ASSERT_NE(at, std::string::npos) << out;
    // "volume " is 7 characters long, so reading starts at the projection number.
    std::istringstream line(out.substr(at + 7));
    LtNat32 projection = 0;
    double volume[6];
    line >> projection;
    for (double &v : volume)
        line >> v;
    ASSERT_EQ(projection, 2u);
    const std::vector<double> frustum = CallArguments(dump, "glFrustum");
    ASSERT_EQ(frustum.size(), 6u) << dump.substr(0, 2000);
    // The tolerance grows with the value: 2e-12 at 1 and 2.1e-11 at 20.
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(frustum[i], volume[i], 1e-12 * (1 + std::fabs(volume[i]))) << i;
    EXPECT_EQ(dump.find(" glOrtho("), std::string::npos);
    // The model-view follows the projection, the viewport the view's size.
    const size_t frustumAt = dump.find(" glFrustum(");
    // Searching from the position of glFrustum checks the order of the calls, not just that they
    // occur.
    EXPECT_NE(dump.find(" glMultMatrixd(", frustumAt), std::string::npos);
    // Cutting the dump at glFrustum skips any viewport set earlier, so the first one found is the
    // one that follows the projection.
    const std::vector<double> viewport = CallArguments(dump.substr(frustumAt), "glViewport");
    EXPECT_EQ(viewport, (std::vector<double>{0, 0, 64, 64}));
}

} // namespace

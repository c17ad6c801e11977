// Image targets: automatic mode's context per image with its pixels read
// back into the kit image (rows turned over, RGB as the image holds it),
// explicit targets, the application's own context (mode 2), share groups
// and identifiers, making contexts current by identifier with what was
// current put back, and the answers about the current context.
#define GL_GLEXT_PROTOTYPES 1
#include "DriverFixture.h"
#include "OGLDrvFixture.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cfenv>
#include <cstring>

namespace
{

void *CurrentContext()
{
    // EGL keeps a current context per client API and the default is OpenGL ES. Without this bind
    // the answer would not be about the OpenGL context.
    eglBindAPI(EGL_OPENGL_API);
    return eglGetCurrentContext();
}

// Counts the contexts in the driver's own table. The application's context is not among them,
// which is why mode 2 can expect 0 while one is current.
size_t ContextCount()
{
    size_t n = 0;
    for (RlOGLDrvContext *c = RlOGLDrvStateGet()->table->contexts; c; c = c->next)
        ++n;
    return n;
}

// Groups are counted apart from contexts because a group stays after its last image context is
// gone.
size_t GroupCount()
{
    size_t n = 0;
    for (RlOGLDrvShareGroup *g = RlOGLDrvStateGet()->table->groups; g; g = g->next)
        ++n;
    return n;
}

// Clears the whole target to red, its bottom OpenGL row to blue and the
// top-left pixel to green.
void DrawMarks(LtNat32 width, LtNat32 height)
{
    // glClear respects the scissor box, so the test must be off for the full clear and on for the
    // two marks.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, GLsizei(width), 1);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // OpenGL counts rows from the bottom, the image from the top. With a height of 4 this pixel
    // has y 3 and ends up in image row 0, while the blue row at y 0 ends up in image row 3.
    glScissor(0, GLint(height) - 1, 1, 1);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// The order of the entries matters here: the sharing test checks in which order contexts and
// groups are destroyed.
std::vector<LtInt32> g_destroyed;
LtStatus RecordDestroy(LtInt32 identifier)
{
    g_destroyed.push_back(identifier);
    return 0;
}

class ImageTargetTest : public DrawingTest
{
protected:
    void HookDestroy()
    {
        // Cleared before the hook goes in, so that entries from an earlier test are not counted.
        g_destroyed.clear();
        LtFunc f = reinterpret_cast<LtFunc>(RecordDestroy);
        ASSERT_EQ(CallBacks()(1, RL_OGLDRV_CB_CONTEXT_DESTROY, &f), 0u);
    }
};

TEST_F(ImageTargetTest, AutomaticModeMakesAContextPerImageAndCopiesItBack)
{
    LtImage image = Make(8, 4);
    ASSERT_NO_FATAL_FAILURE(UseImageDriver(image));
    // Kept as the reference: after each image end this very context must be current again.
    void *application = CurrentContext();
    ASSERT_EQ(application, m_gl.Handle());
    GLuint list = 0;
    // The second frame runs in a new context, since the first was destroyed at image end. It
    // proves that the share group keeps the display list and the identifier 1 from frame to frame.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(LiOGLDrvImageBegin(), 0u);
        EXPECT_EQ(ContextCount(), 1u);
        EXPECT_NE(CurrentContext(), application);
        EXPECT_EQ(LiOGLDrvContextGetCurrentID(), 1) << "one share group for every frame";
        if (frame == 0) {
            list = glGenLists(1);
            glNewList(list, GL_COMPILE);
            glColor3f(0.5f, 0.5f, 0.5f);
            glEndList();
        } else {
            EXPECT_TRUE(glIsList(list)) << "the display list lives on in the group";
        }
        DrawMarks(8, 4);
        ASSERT_EQ(LiOGLDrvImageEnd(), 0u);
        EXPECT_EQ(ContextCount(), 0u) << "image end destroys the context";
        EXPECT_EQ(GroupCount(), 1u);
        EXPECT_EQ(CurrentContext(), application) << "what was current is back";
        struct Pixel
        {
            LtNat32 x, y;
            unsigned char rgb[3];
        };
        // Coordinates are those of the image, with row 0 at the top. Pixel (1, 0) next to the
        // green one must be red, which shows that the mark is one pixel wide, and both ends of row
        // 3 must be blue.
        const Pixel pixels[] = {{0, 0, {0, 255, 0}},
                                {1, 0, {255, 0, 0}},
                                {7, 2, {255, 0, 0}},
                                {0, 3, {0, 0, 255}},
                                {7, 3, {0, 0, 255}}};
        for (const Pixel &p : pixels)
            EXPECT_EQ(std::memcmp(At(image, p.x, p.y), p.rgb, 3), 0)
                << p.x << "," << p.y << ": " << int(At(image, p.x, p.y)[0]) << " "
                << int(At(image, p.x, p.y)[1]) << " " << int(At(image, p.x, p.y)[2]);
        // Wipes the result, so the second frame cannot pass on pixels the first one left behind.
        std::memset(image->data, 0x55, size_t(image->stride) * image->height);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ImageTargetTest, ImagesOutOfTurnAnswer18)
{
    LtImage image = Make(4, 4);
    ASSERT_NO_FATAL_FAILURE(UseImageDriver(image));
    // Begin and end have to alternate. An end without a begin and a second begin both answer 18,
    // and the refused begin makes no further context, so the count stays at 1.
    EXPECT_EQ(LiOGLDrvImageEnd(), 18u);
    ASSERT_EQ(LiOGLDrvImageBegin(), 0u);
    EXPECT_EQ(LiOGLDrvImageBegin(), 18u);
    EXPECT_EQ(ContextCount(), 1u);
    EXPECT_EQ(LiOGLDrvImageEnd(), 0u);
    EXPECT_EQ(LiOGLDrvImageEnd(), 18u);
    EXPECT_EQ(CurrentContext(), m_gl.Handle());
}

TEST_F(ImageTargetTest, ModeTwoTouchesNoContext)
{
    LtImage image = Make(4, 4);
    ASSERT_NO_FATAL_FAILURE(UseImageDriver(image));
    ASSERT_EQ(Mode(2), 0u);
    // The image gets a known filling and the application's context is cleared to green. If the
    // pixels were read back, the first byte would change from 0x55 to 0.
    std::memset(image->data, 0x55, size_t(image->stride) * image->height);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(LiOGLDrvImageBegin(), 0u);
    EXPECT_EQ(CurrentContext(), m_gl.Handle());
    // The rule that begin and end alternate holds in mode 2 as well, though no context is
    // switched.
    EXPECT_EQ(LiOGLDrvImageBegin(), 18u);
    EXPECT_EQ(LiOGLDrvSwapBuffers(), 0u);
    EXPECT_EQ(LiOGLDrvImageEnd(), 0u);
    EXPECT_EQ(CurrentContext(), m_gl.Handle());
    EXPECT_EQ(ContextCount(), 0u);
    EXPECT_EQ(GroupCount(), 0u);
    EXPECT_EQ(At(image, 0, 0)[0], 0x55) << "the image is not written";
    EXPECT_EQ(LiOGLDrvContextGetCurrentID(), -1);
    // Targets are left alone.
    EXPECT_EQ(LiOGLDrvImageInitialise(image, 0), 0u);
    EXPECT_EQ(ContextCount(), 0u);
    // Starts at 9, so the 0 expected below must have been written by the call.
    LtNat32 kind = 9;
    EXPECT_EQ(LiOGLDrvTargetGetCurrent(&kind), nullptr);
    EXPECT_EQ(kind, 0u);
    // What is asked of the current context comes from the application's.
    LtData bits{};
    EXPECT_EQ(LiOGLDrvContextGetData(1, &bits), 0u);
    EXPECT_EQ(bits.value.n32, 8u);
    EXPECT_EQ(LiOGLDrvContextGetData(5, &bits), 0u);
    EXPECT_EQ(bits.value.n32, 24u);
    // Item 7 is refused here although items 1 and 5 are answered. With an explicit target, as in
    // the next test, it has a value.
    EXPECT_EQ(LiOGLDrvContextGetData(7, &bits), 16u);
    EXPECT_EQ(LiOGLDrvContextGetData(1, nullptr), 16u);
}

TEST_F(ImageTargetTest, ExplicitTargetsAnswerForTheirContext)
{
    ASSERT_EQ(Mode(1), 0u);
    // Item 8 depends on the machine: 0 is expected with Mesa's software renderer llvmpipe, 1 with
    // another. The string is read while the application's context is current, because glGetString
    // needs one.
    const bool software = std::strstr(reinterpret_cast<const char *>(glGetString(GL_RENDERER)), "llvmpipe");
    LtImage image = Make(6, 5, 32);
    EXPECT_EQ(LiOGLDrvImageBegin(), 2u) << "no target yet";
    ASSERT_EQ(LiOGLDrvImageInitialise(image, 0), 0u);
    LtNat32 kind = 0;
    EXPECT_EQ(LiOGLDrvTargetGetCurrent(&kind), image);
    EXPECT_EQ(kind, 2u);
    ASSERT_EQ(LiOGLDrvImageBegin(), 0u);
    struct Item
    {
        LtNat32 item, type, value;
    };
    // Both the type and the value of each answer are checked, so a right number under a wrong type
    // still fails.
    const Item items[] = {
        {1, LtTypeNat32, 8},       {2, LtTypeNat32, 8},
        {3, LtTypeNat32, 8},       {4, LtTypeNat32, 8},
        {5, LtTypeNat32, 24},      {6, LtTypeNat32, 8},
        {7, LtTypeNat32, GL_RGBA}, {8, LtTypeEnum, software ? 0u : 1u},
        {9, LtTypeEnum, 2},        {10, LtTypeEnum, 0},
        {11, LtTypeEnum, 0},
    };
    for (const Item &i : items) {
        LtData answer{};
        EXPECT_EQ(LiOGLDrvContextGetData(i.item, &answer), 0u) << i.item;
        EXPECT_EQ(answer.type, i.type) << i.item;
        EXPECT_EQ(answer.value.n32, i.value) << i.item;
    }
    LtData answer{};
    // 12 and 0 lie on either side of the valid items 1 to 11.
    EXPECT_EQ(LiOGLDrvContextGetData(12, &answer), 16u);
    EXPECT_EQ(LiOGLDrvContextGetData(0, &answer), 16u);
    LtInt32 x, y, w, h;
    EXPECT_EQ(LiOGLDrvContextGetPosition(&x, &y, &w, &h), 2u) << "an image has no window";
    // Alpha 0.5 becomes 0.5 * 255 = 127.5, which is expected as 128 in the image. The 32-bit image
    // keeps this fourth byte.
    glClearColor(0, 0, 1, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(LiOGLDrvImageEnd(), 0u);
    EXPECT_EQ(ContextCount(), 1u) << "explicit targets stay";
    const unsigned char expected[4] = {0, 0, 255, 128};
    // Column 5 is the last of the six, so a wrong row length would show in one of the five rows.
    for (LtNat32 row = 0; row < 5; ++row)
        EXPECT_EQ(std::memcmp(At(image, 5, row), expected, 4), 0) << row;
    EXPECT_EQ(LiOGLDrvImageTerminate(image), 0u);
    // The first call took the target away, so the second finds nothing to end.
    EXPECT_EQ(LiOGLDrvImageTerminate(image), 2u);
    EXPECT_EQ(LiOGLDrvTargetGetCurrent(&kind), nullptr);
    // Target kinds.
    EXPECT_EQ(LiOGLDrvTargetSetCurrent(image, 2), 0u);
    EXPECT_EQ(LiOGLDrvTargetGetCurrent(&kind), image);
    EXPECT_EQ(LiOGLDrvTargetSetCurrent(image, 0), 0u);
    EXPECT_EQ(LiOGLDrvTargetGetCurrent(&kind), nullptr);
    EXPECT_EQ(kind, 0u);
    Recorded().clear();
    EXPECT_EQ(LiOGLDrvTargetSetCurrent(image, 3), 2u);
    ASSERT_EQ(RecordedWith(1068).size(), 1u);
    EXPECT_EQ(RecordedWith(1068)[0].module, 116u);
}

TEST_F(ImageTargetTest, EachImageDepthReadsBackAsTheImageHoldsIt)
{
    ASSERT_EQ(Mode(1), 0u);
    struct Case
    {
        LtNat32 depth;
        std::vector<unsigned char> pixel;
    };
    // The clear colour below gives 0.2 * 255 = 51, 0.4 * 255 = 102, 0.6 * 255 = 153 and 0.8 * 255
    // = 204. Depth 8 keeps only the red value, 24 drops alpha and 32 keeps all four.
    const Case cases[] = {{8, {51}}, {24, {51, 102, 153}}, {32, {51, 102, 153, 204}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.depth);
        LtImage image = Make(3, 2, c.depth);
        ASSERT_EQ(LiOGLDrvImageInitialise(image, 0), 0u);
        ASSERT_EQ(LiOGLDrvImageBegin(), 0u);
        glClearColor(0.2f, 0.4f, 0.6f, 0.8f);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_EQ(LiOGLDrvImageEnd(), 0u);
        // Pixel (2, 1) is the last one of the 3 by 2 image.
        EXPECT_EQ(std::memcmp(At(image, 2, 1), c.pixel.data(), c.pixel.size()), 0);
        EXPECT_EQ(LiOGLDrvImageTerminate(image), 0u);
    }
    // Other depths have no format: the context is not made.
    LtImage deep = Make(3, 2, 16);
    Recorded().clear();
    EXPECT_EQ(LiOGLDrvImageInitialise(deep, 0), 2u);
    ASSERT_EQ(RecordedWith(1048).size(), 1u);
    EXPECT_EQ(RecordedWith(1048)[0].module, 116u);
    EXPECT_EQ(ContextCount(), 0u);
    // A format given that does not fit the image is refused too.
    LtImage rgb = Make(3, 2, 24);
    // The refusal leaves the image usable: the same image is accepted with format 2 right after.
    EXPECT_EQ(LiOGLDrvImageInitialise(rgb, 3), 2u);
    EXPECT_EQ(LiOGLDrvImageInitialise(rgb, 2), 0u);
}

TEST_F(ImageTargetTest, AnImageWithoutASizeGetsTheFallbackSize)
{
    ASSERT_EQ(Mode(1), 0u);
    LtImage image = Make(0, 0);
    // The driver writes the size into the image itself and gives it memory, so the caller's image
    // is changed by this call.
    ASSERT_EQ(LiOGLDrvImageInitialise(image, 0), 0u);
    EXPECT_EQ(image->width, 8u);
    EXPECT_EQ(image->height, 8u);
    EXPECT_NE(image->data, nullptr);
}

TEST_F(ImageTargetTest, SharingGivesOneIdentifierPerFormatAndReleaseStartsAgain)
{
    ASSERT_EQ(Mode(1), 0u);
    ASSERT_NO_FATAL_FAILURE(HookDestroy());
    // a and b differ only in size and land in the same group, so both answer identifier 1. c has
    // another depth, needs another format and gets identifier 2.
    LtImage a = Make(4, 4), b = Make(5, 5), c = Make(4, 4, 8);
    struct Case
    {
        LtImage image;
        LtInt32 identifier;
    };
    for (const Case &k : {Case{a, 1}, Case{b, 1}, Case{c, 2}}) {
        ASSERT_EQ(LiOGLDrvImageSetCurrent(k.image), 0u);
        EXPECT_EQ(LiOGLDrvContextGetCurrentID(), k.identifier);
    }
    EXPECT_EQ(GroupCount(), 2u);
    EXPECT_EQ(LiOGLDrvImageTerminate(b), 0u);
    EXPECT_TRUE(g_destroyed.empty()) << "with sharing on, only the group's end is told";
    EXPECT_EQ(LiOGLDrvReleaseState(), 0u);
    // The groups are told newest first, 2 before 1. The earlier end of b left no entry.
    EXPECT_EQ(g_destroyed, (std::vector<LtInt32>{2, 1}));
    EXPECT_EQ(ContextCount(), 0u);
    EXPECT_EQ(GroupCount(), 0u);
    // Without sharing each context has an identifier of its own, told
    // when it is destroyed; identifiers start again after the release.
    g_destroyed.clear();
    // Sharing is switched off only after the release, when no context or group from the first half
    // is left.
    ASSERT_EQ(Set(RL_OGLDRV_CONTROL_SHARE_LISTS, RlDataNat32(0, LtTypeBoolean)), 0u);
    for (const Case &k : {Case{a, 1}, Case{b, 2}, Case{c, 3}}) {
        ASSERT_EQ(LiOGLDrvImageSetCurrent(k.image), 0u);
        EXPECT_EQ(LiOGLDrvContextGetCurrentID(), k.identifier);
    }
    EXPECT_EQ(GroupCount(), 0u);
    EXPECT_EQ(LiOGLDrvImageTerminate(a), 0u);
    EXPECT_EQ(g_destroyed, std::vector<LtInt32>{1});
    EXPECT_EQ(LiOGLDrvReleaseState(), 0u);
    // The list was not cleared after a ended, so its 1 still leads. The release then adds the two
    // remaining contexts, newest first: 3, then 2.
    EXPECT_EQ(g_destroyed, (std::vector<LtInt32>{1, 3, 2}));
}

TEST_F(ImageTargetTest, MakeCurrentByIdentifierPutsBackWhatWasCurrent)
{
    ASSERT_EQ(Mode(1), 0u);
    ASSERT_EQ(Set(RL_OGLDRV_CONTROL_SHARE_LISTS, RlDataNat32(0, LtTypeBoolean)), 0u);
    LtImage a = Make(4, 4), b = Make(4, 4);
    // The order decides the identifiers: with sharing off, b gets 1 and a gets 2. As the last one
    // initialised, a is the target from here on.
    ASSERT_EQ(LiOGLDrvImageInitialise(b, 0), 0u);
    // The handle has to be read now, because the table's target moves on to a with the next
    // initialise.
    void *contextB = RlOGLDrvStateGet()->table->target->eglContext;
    ASSERT_EQ(LiOGLDrvImageInitialise(a, 0), 0u);
    void *contextA = RlOGLDrvStateGet()->table->target->eglContext;
    ASSERT_EQ(LiOGLDrvContextGetCurrentID(), 2);
    // Outside an image: the application's context comes back.
    EXPECT_EQ(LiOGLDrvContextRelease(), 2u) << "nothing made current";
    // Identifier 1 belongs to b, which is not the target, so this is a real switch of contexts.
    ASSERT_EQ(LiOGLDrvContextMakeCurrent(1), 0u);
    EXPECT_EQ(CurrentContext(), contextB);
    EXPECT_EQ(LiOGLDrvContextRelease(), 0u);
    EXPECT_EQ(CurrentContext(), m_gl.Handle());
    // Inside an image: the target comes back.
    ASSERT_EQ(LiOGLDrvImageBegin(), 0u);
    EXPECT_EQ(CurrentContext(), contextA);
    EXPECT_EQ(LiOGLDrvContextMakeCurrent(0), 0u) << "the target is already current";
    ASSERT_EQ(LiOGLDrvContextMakeCurrent(1), 0u);
    EXPECT_EQ(CurrentContext(), contextB);
    EXPECT_EQ(LiOGLDrvContextRelease(), 0u);
    EXPECT_EQ(CurrentContext(), contextA);
    // Neither -1 nor 99 names a context. Both are refused, and the target stays current, as the
    // check after them shows.
    EXPECT_EQ(LiOGLDrvContextMakeCurrent(-1), 2u);
    EXPECT_EQ(LiOGLDrvContextMakeCurrent(99), 2u);
    EXPECT_EQ(CurrentContext(), contextA);
    ASSERT_EQ(LiOGLDrvImageEnd(), 0u);
    EXPECT_EQ(CurrentContext(), m_gl.Handle());
}

TEST_F(ImageTargetTest, ImageEndReadsAndReleasesTheTargetWhileAnotherContextIsCurrentByIdentifier)
{
    ASSERT_EQ(Mode(1), 0u);
    ASSERT_EQ(Set(RL_OGLDRV_CONTROL_SHARE_LISTS, RlDataNat32(0, LtTypeBoolean)), 0u);
    LtImage other = Make(4, 4), image = Make(4, 4);
    // Initialised first, so this image's context has identifier 1; the second image becomes the
    // target.
    ASSERT_EQ(LiOGLDrvImageInitialise(other, 0), 0u);
    ASSERT_EQ(LiOGLDrvImageInitialise(image, 0), 0u);
    ASSERT_EQ(LiOGLDrvImageBegin(), 0u);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Leaves the wrong context current on purpose. Image end has to go back to the target before
    // it reads pixels, or it would copy what the other context holds.
    ASSERT_EQ(LiOGLDrvContextMakeCurrent(1), 0u);
    ASSERT_EQ(LiOGLDrvImageEnd(), 0u);
    EXPECT_EQ(CurrentContext(), m_gl.Handle()) << "neither context is left current";
    EXPECT_EQ(At(image, 2, 2)[1], 255) << "the target was read";
    // The driver's own record must match EGL: once the application's context is back, no context
    // in the table may still be marked as current.
    for (RlOGLDrvContext *c = RlOGLDrvStateGet()->table->contexts; c; c = c->next)
        EXPECT_FALSE(c->current);
}

// Mode 2 guards the floating-point environment around the application's
// OpenGL use: the invalid-operation trap is masked from the outermost
// make-current to its release, an invalid operation meanwhile is reported,
// and the environment comes back as it was.
TEST_F(ImageTargetTest, ModeTwoMasksTheInvalidOperationTrapAroundNestedUse)
{
    ASSERT_EQ(Mode(2), 0u);
    // The flags are cleared before the trap is enabled, as an invalid flag that is already up
    // could raise a signal as soon as the trap is on.
    std::feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_INVALID);
    ASSERT_EQ(LiOGLDrvImageBegin(), 0u);
    EXPECT_EQ(fegetexcept() & FE_INVALID, 0);
    // No context with identifier 3 was made here. In mode 2 the contexts are the application's,
    // and the call counts as a nested use inside the image.
    ASSERT_EQ(LiOGLDrvContextMakeCurrent(3), 0u);
    ASSERT_EQ(LiOGLDrvContextRelease(), 0u);
    EXPECT_EQ(fegetexcept() & FE_INVALID, 0) << "the inner release keeps the mask";
    // With the trap masked this only sets the flag. Unmasked it would end the test program with a
    // signal.
    std::feraiseexcept(FE_INVALID);
    Recorded().clear();
    ASSERT_EQ(LiOGLDrvImageEnd(), 0u);
    // Traps and flags are read first, then the trap is switched off, and only then are they
    // checked. The checks thus run without the trap, and a failure does not leave it on for later
    // tests.
    const int traps = fegetexcept();
    const int raised = std::fetestexcept(FE_INVALID);
    fedisableexcept(FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_NE(traps & FE_INVALID, 0) << "the trap is back";
    EXPECT_EQ(raised, 0) << "the flags are as they were";
    const auto warned = RecordedWith(1057);
    // One warning is expected for the whole image. The operation was raised after the inner
    // release, so the report comes from the outermost one at image end.
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0].status, 0x8000000u);
    EXPECT_EQ(warned[0].module, 116u);
}

TEST_F(ImageTargetTest, AGroupMasterServesItsIdentifierOnceTheImageContextsAreGone)
{
    LtImage image = Make(4, 4);
    ASSERT_NO_FATAL_FAILURE(UseImageDriver(image));
    ASSERT_EQ(LiOGLDrvImageBegin(), 0u);
    // The list is made in the image's context, which image end destroys a few lines below.
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEnd();
    glEndList();
    ASSERT_EQ(LiOGLDrvImageEnd(), 0u);
    ASSERT_EQ(ContextCount(), 0u);
    // The renderer deletes lists and textures in the context of their
    // identifier: the group's master holds them.
    ASSERT_EQ(LiOGLDrvContextMakeCurrent(1), 0u);
    EXPECT_NE(CurrentContext(), m_gl.Handle());
    EXPECT_TRUE(glIsList(list));
    glDeleteLists(list, 1);
    EXPECT_FALSE(glIsList(list));
    EXPECT_EQ(LiOGLDrvContextRelease(), 0u);
    EXPECT_EQ(CurrentContext(), m_gl.Handle());
    // Only one group was made, so identifier 2 was never given out.
    EXPECT_EQ(LiOGLDrvContextMakeCurrent(2), 2u);
}

TEST_F(ImageTargetTest, AnotherOutputDriverGetsThePictureThroughAPrivateImage)
{
    // A driver of scan lines with no image of its own: the picture is drawn
    // into a private image at the fallback size and copied to the driver.
    LtDriver other = MakeTestDriver<1>("testdrv", CoreCallbacks(), {{0x1A0001, RlDataText("testdrv")}});
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(LiDriverSet(other), 0u);
    ASSERT_EQ(LiOGLDrvImageBegin(), 0u);
    // The private image exists only between begin and end. Here it must be there, and after the
    // end the pointer must be null again.
    LtImage own = RlOGLDrvStateGet()->table->privateImage;
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->width, 8u);
    EXPECT_EQ(own->height, 8u);
    DrawMarks(8, 8);
    ASSERT_EQ(LiOGLDrvImageEnd(), 0u);
    EXPECT_EQ(RlOGLDrvStateGet()->table->privateImage, nullptr);
    EXPECT_EQ(ContextCount(), 0u);
    EXPECT_EQ(CurrentContext(), m_gl.Handle());
    const auto &lines = TestDriver<1>().lines;
    // One line for each of the 8 rows, each with 8 pixels of 3 values, which makes 24.
    ASSERT_EQ(lines.size(), 8u);
    for (const auto &line : lines) {
        SCOPED_TRACE(line.first);
        ASSERT_EQ(line.second.size(), 24u);
        // Row 0 starts green, the last row is blue, the rest red.
        const std::vector<LtInt32> first(line.second.begin(), line.second.begin() + 3);
        // The last three values are the last pixel of the row. In row 0 it must be red although
        // the first pixel is green.
        const std::vector<LtInt32> last(line.second.end() - 3, line.second.end());
        if (line.first == 0) {
            EXPECT_EQ(first, (std::vector<LtInt32>{0, 255, 0}));
            EXPECT_EQ(last, (std::vector<LtInt32>{255, 0, 0}));
        } else if (line.first == 7) {
            EXPECT_EQ(first, (std::vector<LtInt32>{0, 0, 255}));
        } else {
            EXPECT_EQ(last, (std::vector<LtInt32>{255, 0, 0}));
        }
    }
    LiDriverDestroy(other);
}

TEST_F(ImageTargetTest, ExtensionsAreReadFromTheCurrentContext)
{
    EXPECT_EQ(LiOGLDrvExtensionQuery("GL_ARB_framebuffer_object"), 0u);
    // This name is the beginning of the one above. A plain search for the text in the extension
    // list would find it, so the whole name has to match.
    EXPECT_EQ(LiOGLDrvExtensionQuery("GL_ARB_framebuffer"), 256u);
    EXPECT_EQ(LiOGLDrvExtensionQuery(nullptr), 256u);
    LtFunc f = nullptr;
    EXPECT_EQ(LiOGLDrvExtensionGetFunction("glGenFramebuffers", &f), 0u);
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(LiOGLDrvExtensionGetFunction("glGenFramebuffers", nullptr), 16u);
    // The pointer still holds glGenFramebuffers from the call above, so the null checked next
    // shows that a failed lookup clears it.
    EXPECT_EQ(LiOGLDrvExtensionGetFunction(nullptr, &f), 256u);
    EXPECT_EQ(f, nullptr);
    m_gl.Release();
    EXPECT_EQ(LiOGLDrvExtensionQuery("GL_ARB_framebuffer_object"), 256u) << "no context, no extensions";
    // Makes the application's context current again for whatever runs after the check, such as the
    // fixture's clean-up.
    m_gl.MakeCurrent();
}

TEST_F(ImageTargetTest, GLDevicesNameATargetAndMakeItCurrent)
{
    ASSERT_EQ(Mode(1), 0u);
    LtImage image = Make(4, 4);
    RlOGLDrvGLDevice *device = LiOGLDrvGLDeviceCreate();
    ASSERT_NE(device, nullptr);
    LtData answer{};
    // Item 64 is the kind of target. It is 0 on a new device, and initialising in that state is
    // refused with 258.
    EXPECT_EQ(LiOGLDrvGLDeviceGetArg(device, 64, &answer), 0u);
    EXPECT_EQ(answer.type, LtTypeEnum);
    EXPECT_EQ(answer.value.n32, 0u);
    EXPECT_EQ(LiOGLDrvGLDeviceInitialise(device), 258u) << "no kind yet";
    const LtData value = RlDataPointer(image);
    // Setting the image also sets the kind: item 64 reads 2 in the table below though it was never
    // set by itself.
    ASSERT_EQ(LiOGLDrvGLDeviceSetArg(device, 2, &value), 0u);
    const LtData format = RlDataNat32(2, LtTypeInt32);
    ASSERT_EQ(LiOGLDrvGLDeviceSetArg(device, 3, &format), 0u);
    struct Item
    {
        LtNat32 item, type;
        uintptr_t value;
    };
    const Item items[] = {{1, LtTypeGenericPtr, 0},
                          {2, LtTypeGenericPtr, reinterpret_cast<uintptr_t>(image)},
                          {3, LtTypeInt32, 2},
                          {64, LtTypeEnum, 2}};
    for (const Item &i : items) {
        EXPECT_EQ(LiOGLDrvGLDeviceGetArg(device, i.item, &answer), 0u);
        EXPECT_EQ(answer.type, i.type) << i.item;
        // Pointers are compared through the pointer member, because the 32-bit number would hold
        // only part of an address on a 64-bit platform.
        EXPECT_EQ(i.type == LtTypeGenericPtr ? reinterpret_cast<uintptr_t>(answer.value.ptr)
                                             : answer.value.n32,
                  i.value)
            << i.item;
    }
    // An item the device does not know has a status of its own in both directions, different from
    // the 2 for a missing device or missing data.
    EXPECT_EQ(LiOGLDrvGLDeviceGetArg(device, 4, &answer), 0x20000100u);
    EXPECT_EQ(LiOGLDrvGLDeviceSetArg(device, 4, &value), 0x20000100u);
    EXPECT_EQ(LiOGLDrvGLDeviceSetArg(nullptr, 2, &value), 2u);
    EXPECT_EQ(LiOGLDrvGLDeviceSetArg(device, 2, nullptr), 2u);
    EXPECT_EQ(LiOGLDrvGLDeviceGetCurrent(), nullptr);
    // Besides making the device current, this makes its image the driver's target, as the target
    // query shows.
    ASSERT_EQ(LiOGLDrvGLDeviceInitialise(device), 0u);
    EXPECT_EQ(LiOGLDrvGLDeviceGetCurrent(), device);
    EXPECT_EQ(LiOGLDrvTargetGetCurrent(nullptr), image);
    EXPECT_EQ(LiOGLDrvGLDeviceTerminate(device), 0u);
    EXPECT_EQ(LiOGLDrvGLDeviceGetCurrent(), nullptr);
    // The device was already terminated, so the second call is refused, but the device itself
    // stays valid and can be set again.
    EXPECT_EQ(LiOGLDrvGLDeviceTerminate(device), 2u);
    // A null window clears the kind.
    const LtData none = RlDataPointer(nullptr);
    // Setting item 1 to null also drops the image set earlier: item 2 reads null afterwards and
    // the kind is back at 0.
    ASSERT_EQ(LiOGLDrvGLDeviceSetArg(device, 1, &none), 0u);
    EXPECT_EQ(LiOGLDrvGLDeviceGetArg(device, 64, &answer), 0u);
    EXPECT_EQ(answer.value.n32, 0u);
    EXPECT_EQ(LiOGLDrvGLDeviceGetArg(device, 2, &answer), 0u);
    EXPECT_EQ(answer.value.ptr, nullptr);
    EXPECT_EQ(LiOGLDrvGLDeviceDestroy(device), 0u);
}

} // namespace

// Capability records: chosen by the driver's context identifier, filled
// from the current context (limits, extensions by whole name with every
// entry point, shadow techniques, Cg, the shading language), and forgotten
// for slot 0 when the application's context changes.
#include "OpenGLFixture.h"

#include "TkTestRunProgram.h"

// This has to precede the GL headers, because glext.h declares its function prototypes only where
// the macro is already defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// The record of a fresh slot for the context as the stand-in driver shows it.
RlOpenGLContext *Select(LtInt32 id)
{
    // The fixed identifier stays in force after the call, so a later direct selection in the same
    // test asks for this id until another one is set.
    FakeOGLDrv().fixedId = true;
    FakeOGLDrv().id = id;
    // A failed selection becomes a null pointer and its status is lost. Tests that need the status
    // call RlOpenGLContextCurrentSelect themselves.
    if (RlOpenGLContextCurrentSelect() != 0)
        return nullptr;
    return RlOpenGLStateGet()->current;
}

// The expected limits are read straight from GL and compared with the record, so the test holds on
// any renderer. Only the figures inside the llvmpipe branch are fixed numbers.
TEST_F(OpenGLDrawTest, ARecordHoldsTheContextsLimits)
{
    RlOpenGLContext *r = Select(1);
    ASSERT_NE(r, nullptr);
    GLint dims[2] = {}, lights = 0, texture = 0, stack = 0, units = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    glGetIntegerv(GL_MAX_LIGHTS, &lights);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &stack);
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    // The locals start at zero, so two zeros would also compare equal. This line proves that a
    // context really answered before the comparisons below are trusted to mean something.
    EXPECT_GT(dims[0], 0);
    EXPECT_EQ(r->viewportLimits[0], dims[0]);
    EXPECT_EQ(r->viewportLimits[1], dims[1]);
    EXPECT_EQ(r->lightLimit, lights);
    EXPECT_EQ(r->textureSizeLimit, texture);
    EXPECT_EQ(r->modelViewStackDepth, stack);
    EXPECT_STREQ(r->versionText, reinterpret_cast<const char *>(glGetString(GL_VERSION)));
    // The test framebuffer has 8 stencil bits, read through the driver.
    EXPECT_EQ(r->stencilBits, 8);
    // Mesa offers multitexture in the compatibility profile.
    EXPECT_TRUE(r->multitexture);
    EXPECT_EQ(r->textureUnits, units);
    EXPECT_NE(r->multitextureFunctions[0], nullptr);
    EXPECT_TRUE(r->shadingLanguageUsable);
    EXPECT_FALSE(r->cgUsable) << "this machine has no Cg run time";
    const char *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    // Which shadow techniques are found depends on the renderer's extensions, so exact bits are
    // expected only where the renderer is known. The value 4 is the depth texture technique, as in
    // the table of the next test.
    if (renderer && std::strstr(renderer, "llvmpipe")) {
        EXPECT_EQ(r->shadowCapabilities, 4u);
        EXPECT_TRUE(r->shadowCompare);
        EXPECT_TRUE(r->depthTextures);
        EXPECT_FALSE(r->registerCombiners);
    }
    // A second selection of the slot keeps the record.
    EXPECT_EQ(Select(1), r);
}

// The bits follow a fixed order of preference. Shadow plus depth texture gives 4 and nothing else.
// Otherwise multitexture with either texture combine extension gives 1, and register combiners add
// 2 to that, so the fourth case gives 1 + 2 = 3. Combiners alone add nothing.
TEST_F(OpenGLDrawTest, ShadowTechniquesFollowTheExtensionsOffered)
{
    struct Case
    {
        const char *extensions;
        // One GL entry point the driver is to withhold although its extension is listed, or null
        // to withhold none.
        const char *hidden;
        LtNat32 bits;
        bool multitexture;
    };
    const Case cases[] = {
        // Depth textures win, even with everything the other techniques need.
        {"GL_ARB_shadow GL_ARB_depth_texture GL_ARB_multitexture GL_EXT_texture_env_combine "
         "GL_NV_register_combiners",
         nullptr, 4, true},
        {"GL_ARB_depth_texture GL_ARB_shadow", nullptr, 4, false},
        {"GL_ARB_multitexture GL_EXT_texture_env_combine", nullptr, 1, true},
        {"GL_ARB_multitexture GL_ARB_texture_env_combine GL_NV_register_combiners", nullptr, 3, true},
        // Register combiners without texture combine give nothing.
        {"GL_ARB_multitexture GL_NV_register_combiners", nullptr, 0, true},
        // Names count only whole: "GL_ARB_shadow_ambient" is not "GL_ARB_shadow".
        {"GL_ARB_shadow_ambient GL_ARB_depth_texture", nullptr, 0, false},
        {"GL_ARB_shadowX GL_ARB_depth_texture GL_ARB_multitextures", nullptr, 0, false},
        {"GL_ARB_shadow", nullptr, 0, false},
        // One multitexture entry point missing: no multitexture, so nothing.
        {"GL_ARB_multitexture GL_EXT_texture_env_combine", "glMultiTexCoord3dvARB", 0, false},
        // One register-combiner entry point missing: the dual-texture bit only.
        {"GL_ARB_multitexture GL_EXT_texture_env_combine GL_NV_register_combiners",
         "glGetCombinerOutputParameterivNV", 1, true},
        {"", nullptr, 0, false},
    };
    LtInt32 id = 1;
    // Each case takes an identifier of its own, 1 to 11, because a slot that already has a record
    // keeps it. Reusing an identifier would test the extensions of an earlier case.
    for (const Case &c : cases) {
        FakeOGLDrv().useExtensions = true;
        FakeOGLDrv().extensions = c.extensions;
        // The hidden names live in the driver and would otherwise carry over from one case to the
        // next.
        FakeOGLDrv().hidden.clear();
        if (c.hidden)
            FakeOGLDrv().hidden.push_back(c.hidden);
        RlOpenGLContext *r = Select(id++);
        ASSERT_NE(r, nullptr) << c.extensions;
        EXPECT_EQ(r->shadowCapabilities, c.bits)
            << c.extensions << " without " << (c.hidden ? c.hidden : "-");
        EXPECT_EQ(r->multitexture != 0, c.multitexture) << c.extensions;
        // Without multitexture the record still counts one texture unit, not zero, so code that
        // loops over the units keeps its single one.
        if (!c.multitexture) {
            EXPECT_EQ(r->textureUnits, 1) << c.extensions;
        }
    }
}

// Usability is all or nothing, but the table of functions is not: the withheld entry stays null at
// its own index, 22, while entries that were found keep their pointers. Callers therefore have to
// test the usable flag and not a single pointer.
TEST_F(OpenGLDrawTest, OneMissingShadingLanguageFunctionMakesItUnusable)
{
    FakeOGLDrv().hidden = {"glUniformMatrix4fvARB"};
    RlOpenGLContext *r = Select(2);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->shadingLanguageUsable);
    EXPECT_EQ(r->shadingFunctions[22], nullptr);
    EXPECT_NE(r->shadingFunctions[0], nullptr);
}

// The array grows to the next multiple of 16 above the identifier. For 40 that is (40 / 16 + 1) *
// 16 = 48; 47 still fits in 48, and 48 itself needs 64.
TEST_F(OpenGLDrawTest, ContextIdentifierFortyGrowsTheArrayToFortyEight)
{
    RlOpenGLState &s = State();
    ASSERT_EQ(s.contextCapacity, 16u);
    RlOpenGLContext *r = Select(40);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(s.contextCapacity, 48u);
    EXPECT_EQ(s.contexts[40], r);
    // The slots gained by growing have to be null, since a null slot is what marks a record as not
    // yet filled.
    for (LtNat32 slot = 0; slot < 48; ++slot)
        if (slot != 40) {
            EXPECT_EQ(s.contexts[slot], nullptr) << slot;
        }
    // Identifiers below 1 share slot 0; a negative one takes the default.
    EXPECT_NE(Select(0), nullptr);
    // Identifier -1 finds the record that 0 has just made, yet currentContext keeps the identifier
    // as given, -1, and not the slot number.
    EXPECT_EQ(Select(-1), s.contexts[0]);
    EXPECT_EQ(s.currentContext, -1);
    EXPECT_EQ(Select(47), s.contexts[47]);
    EXPECT_EQ(s.contextCapacity, 48u);
    EXPECT_NE(Select(48), nullptr);
    EXPECT_EQ(s.contextCapacity, 64u);
    // An absurd identifier is answered as memory running out, the array
    // and the current record left as they were.
    RlOpenGLContext *current = s.current;
    // The identifier is set directly because Select would hide the status that is compared here.
    FakeOGLDrv().id = 0x7FFFFFFF;
    EXPECT_EQ(RlOpenGLContextCurrentSelect(), 0x20000006u);
    EXPECT_EQ(s.contextCapacity, 64u);
    EXPECT_EQ(s.current, current);
    // This is the upper bound of the accepted range. By the same rounding, 65536 needs (4096 + 1)
    // * 16 = 65552 slots.
    FakeOGLDrv().id = 1 << 16;
    EXPECT_EQ(RlOpenGLContextCurrentSelect(), 0u) << "the largest identifier taken";
    EXPECT_EQ(s.contextCapacity, (1u << 16) + 16);
}

TEST_F(OpenGLDrawTest, InvalidatingWithSixteenRefillsSlotZeroFromTheContextThenCurrent)
{
    FakeOGLDrv().useExtensions = true;
    FakeOGLDrv().extensions = "GL_ARB_multitexture GL_EXT_texture_env_combine";
    RlOpenGLContext *first = Select(-1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->shadowCapabilities, 1u);
    // Cleared so that the full mask seen after the invalidation can only have been set by it.
    State().dirty = 0;
    FakeOGLDrv().extensions = "GL_ARB_shadow GL_ARB_depth_texture";
    EXPECT_EQ(Select(-1)->shadowCapabilities, 1u) << "the record is kept until invalidated";
    // The value 16 drops the record of slot 0 and the current pointer together, so nothing is left
    // pointing at the old record. The next selection has to fill a new one, which then sees the
    // changed extensions.
    EXPECT_EQ(LiOpenGLInvalidateState(16), 0u);
    EXPECT_EQ(State().contexts[0], nullptr);
    EXPECT_EQ(State().current, nullptr);
    EXPECT_EQ(State().dirty, 0xFFFFFFFFu);
    RlOpenGLContext *second = Select(-1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->shadowCapabilities, 4u);
    // Other slots are left alone.
    RlOpenGLContext *other = Select(3);
    EXPECT_EQ(LiOpenGLInvalidateState(16), 0u);
    EXPECT_EQ(State().contexts[3], other);
}

// No record is selected beforehand: each query opens a driver image, selects the record for itself
// and closes the image again. The fixed extension string makes query 7 answer 1, the dual-texture
// bit.
TEST_F(OpenGLDrawTest, QueriesAnswerFromTheDriversCurrentContext)
{
    FakeOGLDrv().useExtensions = true;
    FakeOGLDrv().extensions = "GL_ARB_multitexture GL_EXT_texture_env_combine";
    LtData answer{};
    ASSERT_EQ(LiOpenGLQuery(2, nullptr, &answer), 0u);
    ASSERT_EQ(answer.type, LtTypeString);
    EXPECT_STREQ(answer.value.str, reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
    ASSERT_EQ(LiOpenGLQuery(1, nullptr, &answer), 0u);
    EXPECT_STREQ(answer.value.str, reinterpret_cast<const char *>(glGetString(GL_VENDOR)));
    ASSERT_EQ(LiOpenGLQuery(3, nullptr, &answer), 0u);
    EXPECT_STREQ(answer.value.str, reinterpret_cast<const char *>(glGetString(GL_VERSION)));
    struct Case
    {
        LtNat32 query, type, value;
    };
    const Case cases[] = {
        {4, LtTypeBitfield, 0}, {5, LtTypeNat32, 6}, {6, LtTypeNat32, 3}, {7, LtTypeBitfield, 1}};
    for (const Case &c : cases) {
        // The answer is emptied each time so that a value left by the previous query cannot pass
        // for this one's.
        answer = LtData{};
        EXPECT_EQ(LiOpenGLQuery(c.query, nullptr, &answer), 0u) << c.query;
        EXPECT_EQ(answer.type, c.type) << c.query;
        EXPECT_EQ(answer.value.n32, c.value) << c.query;
    }
    // Each query is one image of the driver, and puts back the record.
    EXPECT_EQ(FakeOGLDrv().imageBegins, FakeOGLDrv().imageEnds);
    EXPECT_FALSE(FakeOGLDrv().begun);
    EXPECT_EQ(State().current, nullptr);
    // Outside the table: 2, with the driver's image ended too.
    answer = RlDataNat32(77);
    // The 77 is only a marker. Finding it afterwards shows that a rejected query number writes
    // nothing to the answer.
    EXPECT_EQ(LiOpenGLQuery(9, nullptr, &answer), 2u);
    EXPECT_EQ(answer.value.n32, 77u);
    EXPECT_FALSE(FakeOGLDrv().begun);
}

// The image opened here makes the query's own attempt to begin one fail, and that status, 18,
// comes back unchanged.
TEST_F(OpenGLDrawTest, AQueryInsideAnImageAnswersTheDriversStatusAndLeavesTheAnswer)
{
    ASSERT_EQ(LiOGLDrvImageBegin(), 0u);
    LtData answer = RlDataNat32(77);
    EXPECT_EQ(LiOpenGLQuery(2, nullptr, &answer), 18u);
    EXPECT_EQ(answer.type, LtTypeNat32);
    EXPECT_EQ(answer.value.n32, 77u);
    // The end still succeeds, so the refused query did not close the image that belongs to its
    // caller.
    EXPECT_EQ(LiOGLDrvImageEnd(), 0u);
}

// The answer is a boolean in every case, and a null object or one that is no light gives 0 with a
// successful status instead of an error.
TEST_F(OpenGLDrawTest, QueryEightTellsLightsWithADirection)
{
    LtShader eye = State().defaultLight;
    LtData answer{};
    ASSERT_EQ(LiOpenGLQuery(8, eye, &answer), 0u);
    EXPECT_EQ(answer.type, LtTypeBoolean);
    EXPECT_EQ(answer.value.n32, 0u) << "an eye light";
    ASSERT_EQ(LiOpenGLQuery(8, nullptr, &answer), 0u);
    EXPECT_EQ(answer.value.n32, 0u) << "no object";
    ASSERT_EQ(LiOpenGLQuery(8, State().coverage, &answer), 0u);
    EXPECT_EQ(answer.value.n32, 0u) << "not a light";
    // Test lights of the three directional prototypes and one point light.
    const LtFunc reset = reinterpret_cast<LtFunc>(opengltest::Nothing);
    // A prototype is constructed only if its name is not found, since one of that name may already
    // exist in the process.
    for (const char *name : {"sun", "spot", "distant", "point"}) {
        if (!LiShaderPrototypeFindFromName(0x50008, name)) {
            ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50008, .name = name, .entries = {{4, reset}}}),
                      0u);
        }
    }
    for (const char *name : {"sun", "spot", "distant", "point"}) {
        LtShader light = LiShaderCreate(0x50008, name);
        ASSERT_NE(light, nullptr) << name;
        ASSERT_EQ(LiOpenGLQuery(8, light, &answer), 0u) << name;
        // The comparison is non-zero for sun, spot and distant, which gives 1, and zero for point,
        // which gives 0.
        EXPECT_EQ(answer.value.n32, std::strcmp(name, "point") != 0 ? 1u : 0u) << name;
        LiShaderDestroy(light);
    }
}

// --- Cg ----------------------------------------------------------------------

std::string CgLibrary(const char *stem)
{
    return std::string(ZURTKIT_FAKE_CG_DIR) + "/" + stem + ".so";
}

// Returns -1 when the library is not loaded or has no such counter, which keeps both apart from a
// true count of zero.
int CgCount(const char *stem, const char *counter)
{
    // RTLD_NOLOAD gives a handle only to a library already in the process, so the counter read is
    // the one the driver's calls have moved. It still takes a reference, which the dlclose below
    // gives back.
    void *library = dlopen(CgLibrary(stem).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return -1;
    auto count = reinterpret_cast<int (*)()>(dlsym(library, counter));
    const int n = count ? count() : -1;
    dlclose(library);
    return n;
}

// The three usable libraries have to give both the flag and a Cg context; the other four have to
// give neither, so a null context and a clear flag go together.
TEST_F(OpenGLDrawTest, CgIsUsableOnlyWithEveryEntryPointAProfilePairAndAContext)
{
    struct Case
    {
        const char *stem;
        bool usable;
    };
    const Case cases[] = {{"complete", true},   {"arb", true},        {"nv30", true},      {"mixed", false},
                          {"nolisting", false}, {"nosupport", false}, {"nocontext", false}};
    LtInt32 id = 1;
    for (const Case &c : cases) {
        ASSERT_TRUE(FakeOGLDrvCgLibrarySet(CgLibrary(c.stem).c_str())) << c.stem << ": " << dlerror();
        // A fresh identifier makes the record look at the library just set, and query 4 then reads
        // the same record because the identifier stays fixed.
        RlOpenGLContext *r = Select(id++);
        ASSERT_NE(r, nullptr) << c.stem;
        EXPECT_EQ(r->cgUsable != 0, c.usable) << c.stem;
        EXPECT_EQ(r->cgContext != nullptr, c.usable) << c.stem;
        LtData answer{};
        FakeOGLDrv().fixedId = true;
        ASSERT_EQ(LiOpenGLQuery(4, nullptr, &answer), 0u) << c.stem;
        EXPECT_EQ(answer.value.n32, c.usable ? 1u : 0u) << c.stem;
    }
    // The complete library's context goes when its record does.
    ASSERT_TRUE(FakeOGLDrvCgLibrarySet(CgLibrary("complete").c_str()));
    // The counts are compared as differences, because the first case has already made a context in
    // this library.
    const int made = CgCount("complete", "fakeCgContextsMade");
    const int destroyed = CgCount("complete", "fakeCgContextsDestroyed");
    // Slot 0 is still unused, as the cases took 1 to 7, so this makes exactly one context. It is
    // also the slot that invalidating with 16 drops.
    Select(-1);
    EXPECT_EQ(CgCount("complete", "fakeCgContextsMade"), made + 1);
    EXPECT_EQ(LiOpenGLInvalidateState(16), 0u);
    EXPECT_EQ(CgCount("complete", "fakeCgContextsDestroyed"), destroyed + 1);
}

TEST_F(OpenGLDrawTest, ProgrammableShadingNeedsTheControlAndUsableCg)
{
    ASSERT_TRUE(FakeOGLDrvCgLibrarySet(CgLibrary("complete").c_str()));
    Select(5);
    EXPECT_FALSE(RlOpenGLProgramsActive()) << "control 0x6F0020 is off";
    ASSERT_EQ(Set(0x6F0020, RlDataNat32(1, LtTypeBoolean)), 0u);
    EXPECT_TRUE(RlOpenGLProgramsActive());
    ASSERT_TRUE(FakeOGLDrvCgLibrarySet(nullptr));
    // The control is still on here, so the lack of Cg alone turns programs off. Slot 6 is new;
    // slot 5 would have kept its usable record.
    Select(6);
    EXPECT_FALSE(RlOpenGLProgramsActive()) << "no Cg run time";
}

// --- A context whose driver leaves out the shadow comparison -----------------

constexpr const char *kChildVariable = "ZURTKIT_OPENGL_TEST_CHILD";

TEST_F(OpenGLDrawTest, ChildReportsTheShadowBits)
{
    // In an ordinary run the variable is absent and the test skips. Only the child started by
    // ShadowBitsInChild has it set.
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "runs in the child process of ShadowBitsWithoutTheShadowComparison";
    LtData answer{};
    ASSERT_EQ(LiOpenGLQuery(7, nullptr, &answer), 0u);
    // ShadowBitsInChild cuts this line apart by its words and spaces, so the two have to change
    // together.
    std::printf("shadow bits %u renderer %s\n", answer.value.n32, glGetString(GL_RENDERER));
}

// Mesa reads its extension override once per process, so each setting gets
// a process of its own: this program, running only the test above.
std::string ShadowBitsInChild(const char *override, std::string *renderer)
{
    // readlink writes no terminator. Reading one byte less than the zeroed buffer holds leaves a
    // zero at the end.
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "no program";
    std::map<std::string, std::string> env = {{kChildVariable, "1"}};
    if (override)
        env["MESA_EXTENSION_OVERRIDE"] = override;
    std::string out;
    const int status =
        TkTestRunProgram({self, "--gtest_filter=OpenGLDrawTest.ChildReportsTheShadowBits"}, &out, env);
    // Failures come back as text in place of the number, so the caller's comparison with "4" or
    // "1" prints the reason.
    if (status != 0)
        return "exit " + std::to_string(status);
    // A child whose test was skipped also exits with 0, so the status alone does not prove that
    // there is an answer.
    const size_t at = out.find("shadow bits ");
    if (at == std::string::npos)
        return "no answer";
    const size_t r = out.find(" renderer ", at);
    if (renderer && r != std::string::npos)
        *renderer = out.substr(r + 10, out.find('\n', r) - r - 10);
    // The label is 12 characters long and the number runs to the next space, so "shadow bits 4
    // renderer llvmpipe" gives "4". The renderer above is cut likewise after its 10 characters, up
    // to the end of the line.
    return out.substr(at + 12, out.find(' ', at + 12) - at - 12);
}

TEST_F(OpenGLDrawTest, ShadowBitsWithoutTheShadowComparison)
{
    const char *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    if (!renderer || !std::strstr(renderer, "llvmpipe"))
        GTEST_SKIP() << "the figures are llvmpipe's; this is " << (renderer ? renderer : "unknown");
    std::string childRenderer;
    // The run without an override is the control: it shows that the child gets the same renderer,
    // so the different answer below comes from the override alone.
    EXPECT_EQ(ShadowBitsInChild(nullptr, &childRenderer), "4");
    EXPECT_NE(childRenderer.find("llvmpipe"), std::string::npos) << childRenderer;
    // Without the comparison extension the dual-texture technique remains.
    EXPECT_EQ(ShadowBitsInChild("-GL_ARB_shadow", nullptr), "1");
}

} // namespace

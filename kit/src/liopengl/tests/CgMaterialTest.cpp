// Materials drawn by their generated Cg programs, over the library of Cg
// entry points the tests build (it logs every compile, load, bind, profile
// switch and parameter set): the representation compiles both programs,
// sets every uniform once and frees the texts; a compile error reports the
// run time's text and listing and frees the pair; a pass binds both
// programs, sets the per-pass uniforms, takes a pending colour change once
// and leaves blending alone unless the program writes transparency; a
// second build frees the first pair; the light list becomes the program
// lights.
#include "OpenGLFixture.h"
#include "ProgramPairShaders.h"
#include "og_cgmat.h"
#include "og_gpupr.h"
#include "og_light.h"

#include <GL/gl.h>
#include <dlfcn.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{

std::string CgLibrary(const char *stem)
{
    return std::string(ZURTKIT_FAKE_CG_DIR) + "/" + stem + ".so";
}

// The logging entry points of the loaded "complete" library.
struct CgLog
{
    // The handle is a reference of its own to the library. The four function pointers below are
    // good only while the library stays loaded.
    void *library = nullptr;
    const char *(*log)() = nullptr;
    void (*clear)() = nullptr;
    void (*failEntry)(const char *) = nullptr;
    int (*live)() = nullptr;

    // Works only after the driver has loaded the library, since RTLD_NOLOAD never loads one. That
    // way the log read is the one the code under test writes to. Success needs all four functions;
    // after a failed lookup the handle is still held, and Close gives it back.
    bool Open()
    {
        library = dlopen(CgLibrary("complete").c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!library)
            return false;
        log = reinterpret_cast<const char *(*)()>(dlsym(library, "fakeCgLog"));
        clear = reinterpret_cast<void (*)()>(dlsym(library, "fakeCgLogClear"));
        failEntry = reinterpret_cast<void (*)(const char *)>(dlsym(library, "fakeCgFailEntry"));
        live = reinterpret_cast<int (*)()>(dlsym(library, "fakeCgProgramsLive"));
        return log && clear && failEntry && live;
    }
    // May be called after a failed Open, or twice, because a null handle is skipped and the handle
    // is cleared once it is closed.
    void Close()
    {
        if (library)
            dlclose(library);
        library = nullptr;
    }
    // Splits the library's text into copies, so a result taken before clear stays valid after it.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(log());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // How many logged lines begin with the text.
    int Count(const std::string &prefix) const
    {
        int n = 0;
        // Searching backwards from position 0 can match only at the start of a line.
        // Count("compile") therefore takes in the compiles of both programs, while a longer prefix
        // such as "compile mainFragmentShader" picks out one.
        for (const std::string &line : Lines())
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
};

// The fixture owns what the helpers make: representations, materials, lights and the current light
// list. Tests use the returned pointers and leave the freeing to TearDown.
class CgMaterialTest : public OpenGLDrawTest
{
protected:
    void SetUp() override
    {
        OpenGLDrawTest::SetUp();
        // An assertion that fails in the base SetUp returns only from that function, so its
        // outcome has to be checked before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(programtest::PairShadersConstruct(), 0u);
        // A transparency whose program writes Alpha.
        FakeShaderDefinition coverageShader{.shaderClass = 0x50003,
                                            .name = "test cg coverage",
                                            .entries = {{4, reinterpret_cast<LtFunc>(lmtest::Nothing)}}};
        // The flag declares that this shader's program writes Alpha, and the Cg text given to it
        // below does the writing.
        coverageShader.defaultFlags[7] = kRlGpuAlpha;
        ASSERT_EQ(lmtest::Construct(coverageShader), 0u);
        LtShaderPrototype coverage = LiShaderPrototypeFindFromName(0x50003, "test cg coverage");
        ASSERT_NE(coverage, nullptr);
        ASSERT_EQ(programtest::WithCgText(0x50003, "test cg coverage", "  Alpha = 0.5;"), 0u);
        // The order matters from here on. The library has to be set before the log can be opened,
        // because Open only finds a loaded one, and before the context is selected, because the
        // record decides on Cg when it is filled.
        ASSERT_TRUE(FakeOGLDrvCgLibrarySet(CgLibrary("complete").c_str())) << dlerror();
        ASSERT_TRUE(m_cg.Open());
        // The log and the entry chosen to fail belong to the library and outlive a test, so both
        // are reset here.
        m_cg.clear();
        m_cg.failEntry(nullptr);
        // Live programs are counted from this figure, so programs that existed before the test do
        // not matter.
        m_live = m_cg.live();
        FakeOGLDrv().fixedId = true;
        FakeOGLDrv().id = 1;
        ASSERT_EQ(RlOpenGLContextCurrentSelect(), 0u);
        ASSERT_TRUE(State().current->cgUsable);
        ASSERT_EQ(Set(0x6F0020, RlDataNat32(1, LtTypeBoolean)), 0u);
        // The tests call the build and the passes directly, so the state is put by hand into the
        // one in which programs draw.
        State().programsInUse = 1;
        State().programsActive = 1;
    }
    // Whatever holds programs goes first, then the live count is checked, and only then are the
    // materials, the list and the lights destroyed. The library is closed after the last call into
    // it.
    void TearDown() override
    {
        for (LtOpenGLMaterialRep *rep : m_reps) {
            // The release frees what the representation holds, including its program pair; the
            // delete frees only the structure itself.
            RlGLMaterialRepRelease(rep);
            delete rep;
        }
        if (!IsSkipped()) {
            RlOpenGLProgramLightsFree();
            EXPECT_EQ(m_cg.live(), m_live) << "every program made was destroyed";
        }
        for (LtMaterial m : m_materials)
            LiMaterialDestroy(m);
        // The references go before the lights they refer to.
        if (m_list)
            LiShaderReferenceDestroy(m_list, 0);
        for (LtShader l : m_lights)
            LiShaderDestroy(l);
        m_cg.Close();
        OpenGLDrawTest::TearDown();
    }
    // Each material gets the same "test cg plastic" shader and the given colour. Without a
    // transparency name no transparency shader is set, which is the opaque case.
    LtMaterial Material(const char *colour, const char *transparency = nullptr)
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        m_materials.push_back(m);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50001, colour), 0u) << colour;
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50002, "test cg plastic"), 0u);
        if (transparency) {
            EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50003, transparency), 0u) << transparency;
        }
        return m;
    }
    // The structure starts zeroed, so a first build finds no earlier program pair to free.
    LtOpenGLMaterialRep *Rep()
    {
        m_reps.push_back(new LtOpenGLMaterialRep{});
        return m_reps.back();
    }
    // Each call destroys the list of the call before, so only the latest result may be used. The
    // lights themselves are kept until TearDown, in the order of the names, so the end of m_lights
    // always matches the newest list.
    LtShaderReference *Lights(std::initializer_list<const char *> names)
    {
        if (m_list)
            LiShaderReferenceDestroy(m_list, 0);
        m_list = nullptr;
        for (const char *name : names) {
            LtShader l = LiShaderCreate(0x50008, name);
            EXPECT_NE(l, nullptr) << name;
            m_lights.push_back(l);
            m_list = LiShaderReferenceAppend(m_list, LiShaderReferenceCreate(l));
        }
        return m_list;
    }
    CgLog m_cg;
    int m_live = 0;
    std::vector<LtOpenGLMaterialRep *> m_reps;
    std::vector<LtMaterial> m_materials;
    std::vector<LtShader> m_lights;
    LtShaderReference *m_list = nullptr;
};

// The lights are set before the build because the generated programs contain the light functions.
// The whole start of the log is compared, since its order matters: a program is loaded and bound
// only after its profile is enabled.
TEST_F(CgMaterialTest, ARepresentationCompilesBothProgramsAndSetsEveryUniformOnce)
{
    ASSERT_EQ(LiOpenGLLightListSet(Lights({"point", "distant"})), 0u);
    LtOpenGLMaterialRep *rep = Rep();
    ASSERT_EQ(RlOpenGLCgMaterialCreate(Material("test cg colour"), rep), 0u);
    const std::vector<std::string> lines = m_cg.Lines();
    // Keeps the range of eight lines below, and the look at the last two, inside the vector.
    ASSERT_GE(lines.size(), 8u);
    // Vertex program in arbvp1, fragment in the latest fragment profile,
    // both from source; then each profile enabled, program loaded, bound.
    const std::vector<std::string> start = {"compile mainVertexShader 6150 4112",
                                            "compile mainFragmentShader 7000 4112",
                                            "enable 6150",
                                            "load mainVertexShader",
                                            "bind mainVertexShader",
                                            "enable 7000",
                                            "load mainFragmentShader",
                                            "bind mainFragmentShader"};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8), start);
    EXPECT_EQ(m_cg.Count("set mainFragmentShader TestCgColourColour0tint 1 0.5 0"), 1);
    // The build leaves both profiles disabled, so no program stays in force between the build and
    // the first pass.
    EXPECT_EQ(lines[lines.size() - 2], "disable 6150");
    EXPECT_EQ(lines.back(), "disable 7000");
    EXPECT_EQ(m_cg.live(), m_live + 2);
    auto *pair = static_cast<RlOpenGLProgramPair *>(rep->program);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->vertex->buffer, nullptr) << "the run time keeps its own copy of the texts";
    EXPECT_EQ(pair->fragment->buffer, nullptr);
    EXPECT_EQ(rep->valid, 1);
    EXPECT_EQ(rep->num_passes_fn(rep), 1);
    EXPECT_EQ(rep->flags & kRlGLRepTransparent, 0u);
    // A pass binds both programs again; nothing pending sets no slot
    // uniform again.
    m_cg.clear();
    ASSERT_EQ(rep->begin_pass_fn(rep, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(m_cg.Count("bind mainVertexShader"), 1);
    EXPECT_EQ(m_cg.Count("bind mainFragmentShader"), 1);
    EXPECT_EQ(m_cg.Count("set mainFragmentShader TestCgColourColour0tint"), 0);
    // Unlike the slot uniforms, the texture matrix is set in the pass itself; here it is the
    // identity.
    EXPECT_EQ(m_cg.Count("matrix mainVertexShader textureMatrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"), 1);
    ASSERT_EQ(rep->end_pass_fn(rep, 0), 0u);
    EXPECT_EQ(m_cg.Lines().back(), "disable 7000");
}

// The pass takes the pending bit and clears it. The log is emptied before each pass so that each
// count covers that pass alone.
TEST_F(CgMaterialTest, APendingColourChangeSetsTheColoursUniformsAtTheNextPassOnly)
{
    LtOpenGLMaterialRep *rep = Rep();
    ASSERT_EQ(RlOpenGLCgMaterialCreate(Material("test cg colour"), rep), 0u);
    // The colour's arguments changed: the next pass reads its uniforms
    // again and sets them, the one after does not, and nothing compiles.
    rep->pending_updates = 0x01;
    m_cg.clear();
    ASSERT_EQ(rep->begin_pass_fn(rep, 0, nullptr, nullptr), 0u);
    rep->end_pass_fn(rep, 0);
    EXPECT_EQ(m_cg.Count("set mainFragmentShader TestCgColourColour0tint 1 0.5 0"), 1);
    m_cg.clear();
    ASSERT_EQ(rep->begin_pass_fn(rep, 0, nullptr, nullptr), 0u);
    rep->end_pass_fn(rep, 0);
    EXPECT_EQ(m_cg.Count("set mainFragmentShader TestCgColourColour0tint"), 0) << "nothing pending";
    EXPECT_EQ(m_cg.Count("compile"), 0);
}

TEST_F(CgMaterialTest, AreShadowsOnFollowsTheShadowControl)
{
    LtOpenGLMaterialRep *rep = Rep();
    ASSERT_EQ(RlOpenGLCgMaterialCreate(Material("test cg colour"), rep), 0u);
    // Going back to 0 at the end shows that the uniform is written on each pass, off as well as
    // on. No update is pending and nothing is rebuilt between the passes.
    for (const LtNat32 mode : {0u, 1u, 0u}) {
        State().shadowMode = mode;
        m_cg.clear();
        ASSERT_EQ(rep->begin_pass_fn(rep, 0, nullptr, nullptr), 0u);
        EXPECT_EQ(m_cg.Count(std::string("set mainFragmentShader AreShadowsOn ") + (mode ? "1" : "0")), 1)
            << mode;
        rep->end_pass_fn(rep, 0);
    }
}

TEST_F(CgMaterialTest, OnlyAProgramThatWritesTransparencyTouchesBlending)
{
    const struct
    {
        const char *transparency;
        // For a program that writes transparency, mode 4 turns blending on in the pass and mode 0
        // turns it off. The state before is chosen as the opposite each time, so the pass has to
        // change it. For an opaque program both columns are equal, as the pass leaves blending
        // alone.
        LtNat32 repMode;
        bool blendBefore, blendInPass, transparent;
    } cases[] = {
        {nullptr, 4, true, true, false},
        {nullptr, 0, false, false, false},
        {"test cg coverage", 4, false, true, true},
        {"test cg coverage", 0, true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.transparency ? c.transparency : "opaque") + " mode " +
                     std::to_string(c.repMode));
        LtOpenGLMaterialRep *rep = Rep();
        ASSERT_EQ(RlOpenGLCgMaterialCreate(Material("test cg colour", c.transparency), rep), 0u);
        EXPECT_EQ((rep->flags & kRlGLRepTransparent) != 0, c.transparent);
        State().materialRepMode = c.repMode;
        RlOpenGLSetBlend(c.blendBefore);
        ASSERT_EQ(rep->begin_pass_fn(rep, 0, nullptr, nullptr), 0u);
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blendInPass);
        rep->end_pass_fn(rep, 0);
        // Blending is off after the pass in all four cases, even in the first, where it was on
        // before and stayed on during the pass.
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
    }
}

// The second round matters most: the vertex program has already compiled when the fragment program
// fails, and it has to be destroyed as well for the live count to return to its start.
TEST_F(CgMaterialTest, ACompileErrorPostsTheRunTimesTextAndListingAndFreesThePair)
{
    for (const char *entry : {"mainVertexShader", "mainFragmentShader"}) {
        SCOPED_TRACE(entry);
        // The choice stays in the library until it is replaced; the next SetUp clears it.
        m_cg.failEntry(entry);
        Recorded().clear();
        LtOpenGLMaterialRep *rep = Rep();
        EXPECT_EQ(RlOpenGLCgMaterialCreate(Material("test cg colour"), rep), 2u);
        EXPECT_EQ(rep->program, nullptr);
        // The pass functions stay null after a failure, so a caller has to look at the returned
        // status before using the representation.
        EXPECT_EQ(rep->num_passes_fn, nullptr);
        EXPECT_EQ(rep->begin_pass_fn, nullptr);
        EXPECT_EQ(m_cg.live(), m_live) << "the program that compiled is destroyed";
        std::vector<std::string> texts;
        for (const RecordedDiagnostic &d : Recorded()) {
            EXPECT_EQ(d.message, kRlCgCompileMessage);
            EXPECT_EQ(d.module, 111u);
            ASSERT_EQ(d.arguments.size(), 1u);
            texts.push_back(d.arguments[0].value.str ? d.arguments[0].value.str : "");
        }
        // Each failure posts two messages in this order, the general error text and then the
        // listing, which names the entry that failed.
        const std::vector<std::string> expected = {
            "The compile returned an error.", std::string("(1) : error C0000: syntax error in ") + entry};
        EXPECT_EQ(texts, expected);
    }
}

// Building again on a representation in use destroys the old pair before compiling the new one.
// The live count is therefore two above the start and not four.
TEST_F(CgMaterialTest, ASecondBuildFreesTheFirstPair)
{
    LtOpenGLMaterialRep *rep = Rep();
    LtMaterial material = Material("test cg colour");
    ASSERT_EQ(RlOpenGLCgMaterialCreate(material, rep), 0u);
    m_cg.clear();
    ASSERT_EQ(RlOpenGLCgMaterialCreate(material, rep), 0u);
    const std::vector<std::string> lines = m_cg.Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "destroy mainVertexShader");
    EXPECT_EQ(lines[1], "destroy mainFragmentShader");
    EXPECT_EQ(lines[2], "compile mainVertexShader 6150 4112");
    EXPECT_EQ(m_cg.live(), m_live + 2);
}

TEST_F(CgMaterialTest, TheLightListBecomesProgramLightsAndAChangedKindRebuildsThePrograms)
{
    RlOpenGLState &s = State();
    // Turned on first so that the light list has a fixed-function light to switch off.
    glEnable(GL_LIGHT0);
    ASSERT_EQ(LiOpenGLLightListSet(Lights({"point", "distant"})), 0u);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0)) << "programs light through their own functions";
    EXPECT_EQ(s.glLightCount, 0u);
    ASSERT_EQ(s.programLightCount, 2u);
    // The stamp tells materials whether their programs still fit the lights. It has to stay the
    // same while the kinds of light do, and to move on when a kind changes.
    const LtNat32 stamp = s.lightListStamp;
    auto **functions = reinterpret_cast<RlOpenGLProgramFunction **>(s.programLights);
    RlOpenGLProgramFunction *first = functions[0];

    LtMaterial material = Material("test cg colour");
    // This representation comes from the library and not from Rep(), so the test destroys it
    // itself at the end.
    LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(material);
    ASSERT_NE(rep, nullptr);
    ASSERT_NE(rep->program, nullptr);
    ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
    m_cg.clear();

    // The same kinds again: the functions take the new shaders, the
    // programs stay.
    LtShaderReference *same = Lights({"point", "distant"});
    ASSERT_EQ(LiOpenGLLightListSet(same), 0u);
    EXPECT_EQ(s.lightListStamp, stamp);
    // The array is read again from the state, because setting a list may replace it; the function
    // inside has to be the same object.
    functions = reinterpret_cast<RlOpenGLProgramFunction **>(s.programLights);
    EXPECT_EQ(functions[0], first);
    // m_lights now holds four lights, two from each call. Index 4 - 2 = 2 is the new point light
    // and the last one is the new distant light.
    EXPECT_EQ(functions[0]->shader, m_lights[m_lights.size() - 2]);
    auto *matrices = static_cast<RlOpenGLProgramParameter *>(s.programShadowMatrices);
    // Two lights give only one shadow matrix, and its value is a pointer to the distant light. It
    // has to follow the new shader too, or it would go on naming the light of the earlier list.
    ASSERT_EQ(s.programShadowMatrixCount, 1u);
    EXPECT_EQ(matrices[0].value.value.ptr, m_lights.back());
    EXPECT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
    EXPECT_EQ(m_cg.Count("compile"), 0);

    // Another kind: new program lights, and the material's programs are
    // made again at its next use.
    ASSERT_EQ(LiOpenGLLightListSet(Lights({"point", "spot"})), 0u);
    EXPECT_EQ(s.lightListStamp, stamp + 1);
    // Asking for the number of passes counts as a use: it notices the changed stamp and rebuilds
    // the programs. Setting the light list does not compile anything by itself.
    EXPECT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
    EXPECT_EQ(m_cg.Count("compile mainFragmentShader"), 1);
    EXPECT_NE(std::string(static_cast<RlOpenGLProgramPair *>(rep->program)->fragment->lights[1]->name),
              "DistantLight");
    LiOpenGLMaterialDestroy(rep);
}

} // namespace

// Materials that bring their own GLSL program, compiled and linked by Mesa:
// the fixture's texts checked by glslangValidator, the material drawing its
// colour uniform (the centre pixel exact), a text that does not compile
// (diagnostic 1380 and the next kind), a pipeline named "none", a
// prototype that runs byte code, a program without the eye uniform, and two
// samplers each on a texture unit of its own with the environment map bound
// there.
#include "LightMaterialFixture.h"
#include "TkTestRunProgram.h"
#include "liiomgr.h"
#include "og_env.h"
#include "og_glsl.h"
#include "si_env.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using namespace lmtest;

// The shading language's queries, from the GL loader.
GLint UniformLocation(GLuint program, const char *name)
{
    // The entry point is looked up at every call, so a context has to be current. The answer -1 is
    // also what GL gives for a name that is not an active uniform, so a caller cannot tell a
    // missing entry point from a missing uniform.
    auto f = reinterpret_cast<PFNGLGETUNIFORMLOCATIONPROC>(eglGetProcAddress("glGetUniformLocation"));
    return f ? f(program, name) : -1;
}
void UniformFloats(GLuint program, const char *name, GLfloat *out)
{
    auto f = reinterpret_cast<PFNGLGETUNIFORMFVPROC>(eglGetProcAddress("glGetUniformfv"));
    // Without the entry point the output is left as it was. Callers therefore preset it with
    // values their checks reject, such as 0 for an eye component expected to be 1.
    if (f)
        f(program, UniformLocation(program, name), out);
}
void UniformInts(GLuint program, const char *name, GLint *out)
{
    auto f = reinterpret_cast<PFNGLGETUNIFORMIVPROC>(eglGetProcAddress("glGetUniformiv"));
    if (f)
        f(program, UniformLocation(program, name), out);
}
void ActiveUnit(GLenum unit)
{
    auto f = reinterpret_cast<PFNGLACTIVETEXTUREPROC>(eglGetProcAddress("glActiveTexture"));
    if (f)
        f(unit);
}

// The matrices come from the fixed-function stacks. DrawCentre loads identity into both, so
// corners at -1 and 1 are already clip coordinates and the quad fills the viewport.
constexpr const char *kVertexText = "#version 110\n"
                                    "void main()\n"
                                    "{\n"
                                    "    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                                    "}\n";
// The alpha reads E.w so that E counts as an active uniform; a uniform that is declared but never
// used may be dropped at link time, and its location would then be -1. With w at 1 the alpha is
// min(1, 1) = 1.
constexpr const char *kFragmentText = "#version 110\n"
                                      "uniform vec4 colour;\n"
                                      "uniform vec4 E;\n"
                                      "void main()\n"
                                      "{\n"
                                      "    gl_FragColor = vec4(colour.rgb, min(E.w, 1.0));\n"
                                      "}\n";
// Gives the same red, green and blue as kFragmentText but never declares E, so the two programs
// can be held to the same centre pixel while only the eye location differs.
constexpr const char *kNoEyeText = "#version 110\n"
                                   "uniform vec4 colour;\n"
                                   "void main()\n"
                                   "{\n"
                                   "    gl_FragColor = vec4(colour.rgb, 1.0);\n"
                                   "}\n";
// Two samplers of the environment map: the red of one unit and the green of
// the other.
constexpr const char *kSamplersText =
    "#version 110\n"
    "uniform samplerCube first;\n"
    "uniform samplerCube second;\n"
    "void main()\n"
    "{\n"
    "    vec3 d = vec3(1.0, 0.0, 0.0);\n"
    "    gl_FragColor = vec4(textureCube(first, d).r, textureCube(second, d).g, 0.0, 1.0);\n"
    "}\n";
// Only the fragment stage is at fault here: the name it reads is declared nowhere, while the
// vertex text paired with it by default compiles.
constexpr const char *kBrokenText = "#version 110\nvoid main() { gl_FragColor = undeclared; }\n";

// A prototype of a class with a GLSL text (code kind 3) and GLSL uniforms.
LtStatus GLSLShader(LtNat32 shaderClass, const char *name, const char *text,
                    std::vector<FakeShaderArg> uniforms)
{
    const LtFunc reset = reinterpret_cast<LtFunc>(lmtest::Nothing);
    LtNat32 id = 0;
    // The vector is a copy, so flagging and numbering its arguments leaves the caller's untouched.
    // Ids count from 0 in list order: for the two samplers, first gets 0 and second gets 1.
    for (FakeShaderArg &u : uniforms) {
        u.flags |= 0x400;
        u.id = id++;
    }
    LtStatus status =
        Construct({.shaderClass = shaderClass, .name = name, .uniforms = uniforms, .entries = {{4, reset}}});
    LtShaderPrototype prototype = LiShaderPrototypeFindFromName(shaderClass, name);
    // The prototype has to exist before code can be set on it. Adding 2 makes the result non-zero
    // even if Construct itself answered 0, so the caller's comparison with 0 still fails.
    if (!prototype)
        return status | 2;
    // The value type holds a pointer to non-const, hence the cast. The texts passed in are string
    // literals, so they must not be written through it, and they stay valid until the program
    // ends.
    const LtData value = RlDataPointer(const_cast<char *>(text));
    return status | LiShaderPrototypeSetEntryCode(prototype, 3, 3, &value);
}

FakeShaderArg Sampler(const char *name)
{
    FakeShaderArg a{name, RlDataNat32(0, LtTypeNat32)};
    a.application = 6;
    return a;
}

LtStatus GLSLShadersConstruct()
{
    const LtFunc reset = reinterpret_cast<LtFunc>(lmtest::Nothing);
    const FakeShaderArg colour{"colour", Triple({0.2, 0.4, 0.6}, LtTypeColour)};
    LtStatus status = 0;
    // Statuses are gathered with a bitwise or, so a failing prototype does not stop the later ones
    // from being made, yet any bit it sets reaches the single check in SetUp.
    status |= GLSLShader(0x5000F, "test glsl vertex", kVertexText, {});
    status |= GLSLShader(0x5000E, "test glsl pipeline", kFragmentText, {colour});
    status |= GLSLShader(0x5000E, "test glsl no eye", kNoEyeText, {colour});
    status |= GLSLShader(0x5000E, "test glsl broken", kBrokenText, {});
    status |= GLSLShader(0x5000E, "test glsl samplers", kSamplersText, {Sampler("first"), Sampler("second")});
    // The text is a valid one on purpose: when this prototype is refused, a missing or broken text
    // cannot be the cause.
    status |= GLSLShader(0x5000E, "none", kFragmentText, {});
    // A prototype whose evaluation is byte code: its text is not taken.
    status |= GLSLShader(0x5000E, "test glsl byte code", kNoEyeText, {colour});
    // GLSLShader has already stored a text and a function for entry 4; this replaces entry 4 with
    // code of kind 1 and leaves the text in place. The array is static so that the pointer handed
    // over stays valid after this function returns.
    if (LtShaderPrototype p = LiShaderPrototypeFindFromName(0x5000E, "test glsl byte code")) {
        static unsigned char code[16] = {};
        const LtData value = RlDataPointer(code);
        status |= LiShaderPrototypeSetEntryCode(p, 4, 1, &value);
    }
    (void)reset;
    return status;
}

class GLSLMaterialTest : public LightMaterialTest
{
protected:
    void SetUp() override
    {
        LightMaterialTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here; otherwise the lines below would go on with a fixture that was not set
        // up.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!s->current->shadingLanguageUsable)
            GTEST_SKIP() << "no shader objects on this context";
        ASSERT_EQ(GLSLShadersConstruct(), 0u);
        s->allowShaderPrograms = 1;
        s->materialDetail = 5;
        // Diagnostics posted while the prototypes were made are dropped, so a test that searches
        // the record finds only those of its own materials.
        Recorded().clear();
    }
    // The order matters: representations go before the materials they were made from, the
    // environment map is taken out of use before it is destroyed, and the base fixture comes down
    // last. GoogleTest also calls this after a skipped SetUp, when both lists are empty and there
    // is no map.
    void TearDown() override
    {
        for (LtOpenGLMaterialRep *rep : m_reps)
            LiOpenGLMaterialDestroy(rep);
        for (LtMaterial m : m_own)
            LiMaterialDestroy(m);
        LiEnvironmentSet(nullptr);
        if (m_map)
            LiEnvironmentDestroy(m_map);
        LightMaterialTest::TearDown();
    }
    // Returns a material the fixture owns; a test must not destroy it. It is recorded before its
    // shaders are set, so TearDown frees it even when one of those expectations fails.
    LtMaterial Material(const char *pipeline, const char *vertex = "test glsl vertex")
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        if (!m)
            return nullptr;
        m_own.push_back(m);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50001, "test colour"), 0u);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x5000F, vertex), 0u);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x5000E, pipeline), 0u);
        return m;
    }
    // The representation belongs to the fixture as well. Settings that decide which kind is made,
    // such as allowShaderPrograms, have to be in place before this call.
    LtOpenGLMaterialRep *Rep(LtMaterial m)
    {
        LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(m);
        EXPECT_NE(rep, nullptr);
        if (rep)
            m_reps.push_back(rep);
        return rep;
    }
    // A quad over the whole viewport drawn in the representation's pass;
    // the centre pixel.
    std::array<int, 3> DrawCentre(LtOpenGLMaterialRep *rep)
    {
        // Clearing to black means a quad that was not drawn reads back as (0, 0, 0), which none of
        // the expected colours equals. The depth test is off so that the depth buffer cannot
        // reject the quad.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        EXPECT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
        LiOpenGLMaterialBeginPass(rep, nullptr, 0, nullptr);
        glBegin(GL_QUADS);
        glVertex2d(-1, -1);
        glVertex2d(1, -1);
        glVertex2d(1, 1);
        glVertex2d(-1, 1);
        glEnd();
        EXPECT_EQ(LiOpenGLMaterialEndPass(rep), 0u);
        glFinish();
        uint8_t p[4];
        m_gl.Pixel(m_gl.Width() / 2, m_gl.Height() / 2, p);
        // Alpha is read but not returned, so callers compare red, green and blue only.
        return {p[0], p[1], p[2]};
    }

    std::vector<LtMaterial> m_own;
    std::vector<LtOpenGLMaterialRep *> m_reps;
    RlEnvironmentMap *m_map = nullptr;
};

TEST(GLSLTexts, TheFixturesTextsAreValidGLSL)
{
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/glsltexts.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const struct
    {
        const char *file, *text;
        bool valid;
    } texts[] = {{"shader.vert", kVertexText, true},
                 {"shader.frag", kFragmentText, true},
                 {"noeye.frag", kNoEyeText, true},
                 {"samplers.frag", kSamplersText, true},
                 {"broken.frag", kBrokenText, false}};
    bool ran = true;
    for (const auto &t : texts) {
        // The tool picks the shader stage from the file's extension, .vert or .frag. The stream on
        // the next line is a temporary that closes at the end of its statement, so the whole text
        // is on disk before the tool reads it.
        const std::string path = std::string(folder) + "/" + t.file;
        std::ofstream(path) << t.text;
        std::string out;
        const int status = TkTestRunProgram({"glslangValidator", path}, &out);
        // Removed before the status is looked at, so the folder is empty for rmdir even when the
        // loop breaks off.
        unlink(path.c_str());
        // Here -1 stands for a tool that could not be started, as opposed to one that rejected the
        // text. It ends the loop, and the test is skipped after the folder is gone.
        if (status == -1) {
            ran = false;
            break;
        }
        EXPECT_EQ(status == 0, t.valid) << t.file << ": " << out;
    }
    rmdir(folder);
    if (!ran)
        GTEST_SKIP() << "glslangValidator cannot be run here";
}

TEST_F(GLSLMaterialTest, TheMaterialDrawsItsColourUniform)
{
    LtOpenGLMaterialRep *rep = Rep(Material("test glsl pipeline"));
    ASSERT_NE(rep, nullptr);
    ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
    // The pass function shows which kind of representation was chosen; a fallback to another kind
    // could also have one pass.
    EXPECT_EQ(rep->begin_pass_fn, RlOpenGLGLSLBeginPass);
    auto *record = static_cast<RlOpenGLSuppliedProgram *>(rep->supplied_program);
    ASSERT_NE(record, nullptr);
    EXPECT_GE(record->eyeLocation, 0);
    // Counts the one argument the prototype declares, colour. E is in the text too but is reached
    // through eyeLocation.
    ASSERT_EQ(record->pipelineCount, 1u);
    // The components convert without rounding: 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 =
    // 153, so an exact comparison holds.
    EXPECT_EQ(DrawCentre(rep), (std::array<int, 3>{51, 102, 153}));
    // The eye uniform holds the eye with a homogeneous 1.
    GLfloat eye[4] = {0, 0, 0, 0};
    UniformFloats(record->program, "E", eye);
    EXPECT_EQ(eye[3], 1.0f);
    // The colour uniform holds four components, alpha 0.
    GLfloat colour[4] = {-1, -1, -1, -1};
    UniformFloats(record->program, "colour", colour);
    EXPECT_FLOAT_EQ(colour[1], 0.4f);
    EXPECT_FLOAT_EQ(colour[3], 0.0f);
    // Drawn again, the representation is current: the program is kept.
    const LtNat32 program = record->program;
    EXPECT_EQ(DrawCentre(rep), (std::array<int, 3>{51, 102, 153}));
    // The record is fetched from the representation again, because a rebuild during the second
    // drawing could have replaced the one held above.
    EXPECT_EQ(static_cast<RlOpenGLSuppliedProgram *>(rep->supplied_program)->program, program);
    GLint inUse = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
    // Ending the pass must put program 0 back, or later fixed-function drawing would still run
    // through this material's shaders.
    EXPECT_EQ(inUse, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The drawing the trace records: run only as the traced program.
TEST_F(GLSLMaterialTest, TracedColour)
{
    if (!std::getenv("TK_GLSL_TRACE"))
        GTEST_SKIP() << "drawn only under the trace of ATraceShowsTheColourUniformSetOnce";
    LtOpenGLMaterialRep *rep = Rep(Material("test glsl pipeline"));
    ASSERT_NE(rep, nullptr);
    ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
    // Prints the green component, so a correct run writes "centre 102" three times for the parent
    // test to count.
    for (int frame = 0; frame < 3; ++frame)
        std::printf("centre %d\n", DrawCentre(rep)[1]);
    glFinish();
}

TEST(GLSLTrace, ATraceShowsTheColourUniformSetOnce)
{
    char folder[] = "/tmp/tarnwick_glsl_traceXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder, trace = dir + "/glsl.trace", out = dir + "/run.txt",
                      dump = dir + "/dump.txt";
    // readlink does not terminate what it writes. The zeroed buffer and the size less one leave a
    // zero byte at the end.
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // The tracer is preloaded; a sanitized build lets it come first. The
    // tracer keeps the extension string it hands out for the life of the
    // program, which the leak checker would report as the traced run's; the
    // same drawing runs untraced under the leak checker in this program.
    const char *asan = std::getenv("ASAN_OPTIONS");
    // Options already in the environment are kept, with the two settings added behind them; with
    // none set the string just begins with a colon.
    const std::string sanitizer = std::string(asan ? asan : "") + ":verify_asan_link_order=0:detect_leaks=0";
    const std::string run = "ASAN_OPTIONS='" + sanitizer + "' TK_GLSL_TRACE=1 apitrace trace --api egl -o '" +
                            trace + "' '" + self + "' --gtest_filter=GLSLMaterialTest.TracedColour > '" +
                            out + "' 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0) << run;
    ASSERT_EQ(std::system(("apitrace dump '" + trace + "' > '" + dump + "' 2>&1").c_str()), 0);
    auto read = [](const std::string &path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string printed = read(out), calls = read(dump);
    // A printed line that is missing, or shows another green, lowers this count, so it checks that
    // the traced run really drew and was not skipped.
    size_t frames = 0;
    for (size_t at = printed.find("centre 102"); at != std::string::npos;
         at = printed.find("centre 102", at + 1))
        ++frames;
    EXPECT_EQ(frames, 3u) << printed;
    // The colour (0.2, 0.4, 0.6, 0) goes to its uniform once, when the
    // program is made; three frames draw with the program.
    size_t colourSets = 0, uses = 0;
    // Each step starts at a line break and takes the text after it up to the next break, so the
    // first line of the dump is not looked at. After the last break the line is empty and matches
    // nothing.
    for (size_t at = 0; (at = calls.find('\n', at)) != std::string::npos; ++at) {
        const size_t end = calls.find('\n', at + 1);
        const std::string line =
            calls.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        // Both texts must be in the same line, so a four-component set of another uniform, such as
        // the eye, is not counted.
        if (line.find("glUniform4fv") != std::string::npos &&
            line.find("{0.2, 0.4, 0.6, 0}") != std::string::npos)
            ++colourSets;
        // A call that puts program 0 back is dumped ending in "= 0)" and is left out. The total is
        // only bounded from below, since binding the program to set its uniforms may add to the
        // three frames.
        if (line.find("glUseProgram") != std::string::npos && line.find("= 0)") == std::string::npos)
            ++uses;
    }
    EXPECT_EQ(colourSets, 1u) << calls.substr(0, 6000);
    EXPECT_GE(uses, 3u);
    std::filesystem::remove_all(dir);
}

TEST_F(GLSLMaterialTest, AProgramWithoutTheEyeUniformRaisesNoError)
{
    LtOpenGLMaterialRep *rep = Rep(Material("test glsl no eye"));
    ASSERT_NE(rep, nullptr);
    auto *record = static_cast<RlOpenGLSuppliedProgram *>(rep->supplied_program);
    ASSERT_NE(record, nullptr);
    // GL answers -1 for a name the linked program does not have. The drawing below shows that such
    // a program still gives the full colour and leaves no GL error.
    EXPECT_EQ(record->eyeLocation, -1);
    EXPECT_EQ(DrawCentre(rep), (std::array<int, 3>{51, 102, 153}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLSLMaterialTest, ATextThatDoesNotCompilePostsItsDiagnosticAndTheNextKindDraws)
{
    LtMaterial m = Material("test glsl broken");
    // Starts with every field zero, so the null checks after the failed call show that nothing
    // half made was left in it.
    LtOpenGLMaterialRep direct{};
    EXPECT_EQ(RlOpenGLGLSLMaterialCreate(m, &direct), kRlGLSLUnavailable);
    EXPECT_EQ(direct.num_passes_fn, nullptr);
    EXPECT_EQ(direct.supplied_program, nullptr);
    bool posted = false;
    // The whole record is searched, so other diagnostics may come before or after this one;
    // message, module and status must all match in a single entry.
    for (const RecordedDiagnostic &d : Recorded())
        posted |= d.message == kRlGLSLProgramMessage && d.module == 111u && d.status == kRlGLSLUnavailable;
    EXPECT_TRUE(posted);
    LtOpenGLMaterialRep *rep = Rep(m);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
    // The general create call still succeeds for the same material: it ends with one pass of
    // another kind and no supplied program.
    EXPECT_NE(rep->begin_pass_fn, RlOpenGLGLSLBeginPass);
    EXPECT_EQ(rep->supplied_program, nullptr);
    // glGetError may hand back one flag at a time, so it is called until none is left. The errors
    // are discarded, not checked.
    while (glGetError() != GL_NO_ERROR) {
    }
}

TEST_F(GLSLMaterialTest, TextsAreTakenOnlyFromCompiledPrototypesWithBothShaders)
{
    const struct
    {
        const char *pipeline;
        LtStatus status;
    } cases[] = {
        {"test glsl pipeline", 0}, {"none", kRlGLSLUnavailable}, {"test glsl byte code", kRlGLSLUnavailable}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pipeline);
        // Both start as null for each case, so a refused case can show that no fragment text was
        // handed out.
        char *vertex = nullptr, *fragment = nullptr;
        EXPECT_EQ(RlOpenGLGLSLSourcesGet(Material(c.pipeline), &vertex, &fragment), c.status);
        if (c.status == 0) {
            ASSERT_NE(fragment, nullptr);
            EXPECT_STREQ(fragment, kFragmentText);
            EXPECT_STREQ(vertex, kVertexText);
        } else {
            EXPECT_EQ(fragment, nullptr);
        }
        // The texts handed out belong to the caller and go back through the kit's own deallocator.
        LiDeallocate(vertex);
        LiDeallocate(fragment);
    }
    EXPECT_EQ(RlOpenGLGLSLSourcesGet(nullptr, nullptr, nullptr), 0x20000012u);
    // A material without a vertex shader.
    LtMaterial bare = LiMaterialCreate();
    ASSERT_NE(bare, nullptr);
    m_own.push_back(bare);
    EXPECT_EQ(RlOpenGLGLSLSourcesGet(bare, nullptr, nullptr), kRlGLSLUnavailable);
    // Not allowed: the standard kind.
    s->allowShaderPrograms = 0;
    // The same pipeline gave its texts above, so the null program here comes from the setting
    // alone.
    LtOpenGLMaterialRep *rep = Rep(Material("test glsl pipeline"));
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->supplied_program, nullptr);
}

TEST_F(GLSLMaterialTest, TwoSamplersReadTheTexturesBoundOnTheirOwnUnits)
{
    if (!s->current->multitexture || s->current->textureUnits < 2)
        GTEST_SKIP() << "fewer than two texture units";
    // A cube of one colour a face: +x reads (255, 128, 0).
    LtImage faces[6] = {};
    // Only face 0 has colour; the other five are black, so a lookup that lands on a wrong face
    // reads 0.
    for (int f = 0; f < 6; ++f) {
        faces[f] = LiImageCreate();
        LtImageFields fields{};
        RlImageGetFields(faces[f], &fields);
        fields.width = fields.height = 16;
        fields.bitsPerPixel = 24;
        RlImageSetFields(faces[f], &fields);
        ASSERT_EQ(LiImageAllocateData(faces[f]), 0u);
        auto *p = static_cast<unsigned char *>(RlImageGetPixelBuffer(faces[f]));
        // At 24 bits a pixel takes three bytes and a row 16 * 3 = 48. Pixel k starts at byte 3k,
        // so the last, 255, fills bytes 765 to 767.
        for (int k = 0; k < 16 * 16; ++k) {
            p[3 * k] = f == 0 ? 255 : 0;
            p[3 * k + 1] = f == 0 ? 128 : 0;
            p[3 * k + 2] = 0;
        }
    }
    // Stored in the fixture at once, so TearDown destroys the map even if a later assertion ends
    // the test. The face images are freed right after and the drawing uses the map alone.
    m_map = LiEnvironmentCreateCube(faces);
    for (LtImage face : faces)
        LiImageDestroy(face);
    ASSERT_NE(m_map, nullptr);
    LiEnvironmentSet(m_map);
    LtOpenGLMaterialRep *rep = Rep(Material("test glsl samplers"));
    ASSERT_NE(rep, nullptr);
    auto *record = static_cast<RlOpenGLSuppliedProgram *>(rep->supplied_program);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->pipelineCount, 2u);
    // Units are given out in the order of the arguments: first gets 0, second gets 1.
    EXPECT_EQ(record->pipelineParameters[0].unit, 0);
    EXPECT_EQ(record->pipelineParameters[1].unit, 1);
    GLint units[2] = {-1, -1};
    // A GL sampler uniform is 0 until it is set, so the 1 read from second is what shows that the
    // units were really written to the program.
    UniformInts(record->program, "first", &units[0]);
    UniformInts(record->program, "second", &units[1]);
    EXPECT_EQ(units[0], 0);
    EXPECT_EQ(units[1], 1);
    const std::array<int, 3> centre = DrawCentre(rep);
    // Red comes through the first sampler and green through the second, so a unit with no map
    // bound would lose one of them. Green may be off by 1 for rounding on the way through texture
    // and framebuffer.
    EXPECT_EQ(centre[0], 255);
    EXPECT_NEAR(centre[1], 128, 1);
    // Both units are left unbound after the pass.
    GLint bound = -1;
    // The binding query answers for the active unit, so unit 1 is selected first and unit 0 is
    // made active again for the code that follows.
    ActiveUnit(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
    ActiveUnit(GL_TEXTURE0);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace

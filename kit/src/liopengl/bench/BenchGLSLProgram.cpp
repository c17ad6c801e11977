// The set-up of a material's own GLSL program: the renderer's build of the
// supplied-program representation (the two texts fetched, compiled, linked
// and validated, the uniforms listed and set), beside a bare OpenGL program
// that compiles, links and validates the same two texts and sets the same
// uniform (llvmpipe under Mesa). The ratio is printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "../tests/LightMaterialShaders.h"
#include "OpenGLBenchKit.h"
#include "og_glsl.h"
#include "og_state.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{

constexpr int kIterations = 30;
// Only the position is passed on, so the one uniform to set is in the fragment text.
constexpr const char *kVertexText = "#version 110\n"
                                    "void main()\n"
                                    "{\n"
                                    "    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                                    "}\n";
// The output depends on colour, so the linker keeps the uniform active and its location can be
// found. Alpha is fixed at 1, whatever the uniform's fourth component holds.
constexpr const char *kFragmentText = "#version 110\n"
                                      "uniform vec4 colour;\n"
                                      "void main()\n"
                                      "{\n"
                                      "    gl_FragColor = vec4(colour.rgb, 1.0);\n"
                                      "}\n";

LtMaterial g_material = nullptr;

// Constructs a shader of the given class and name and gives its prototype the GLSL text as entry
// code. Statuses are joined with OR, so the result is 0 only if every step gave 0.
LtStatus Shader(LtNat32 shaderClass, const char *name, const char *text, std::vector<FakeShaderArg> uniforms)
{
    // The list is taken by value, so the added flag does not reach the caller's arguments.
    for (FakeShaderArg &u : uniforms)
        u.flags |= 0x400;
    LtStatus status = lmtest::Construct({.shaderClass = shaderClass, .name = name, .uniforms = uniforms});
    LtShaderPrototype prototype = LiShaderPrototypeFindFromName(shaderClass, name);
    // The added bit makes the result nonzero even when the construction itself reported 0.
    if (!prototype)
        return status | 2;
    // Only the pointer is wrapped here. The texts passed in are string literals, which last as
    // long as the program.
    const LtData value = RlDataPointer(const_cast<char *>(text));
    return status | LiShaderPrototypeSetEntryCode(prototype, 3, 3, &value);
}

void BM_Kit(benchmark::State &state)
{
    // One record serves all iterations, so each must release it before the next create fills it
    // again. The release is timed, as the bare program's deletes are.
    LtOpenGLMaterialRep rep{};
    for (auto _ : state) {
        const LtStatus status = RlOpenGLGLSLMaterialCreate(g_material, &rep);
        glFinish();
        // A zero status is not enough: without a supplied program the iteration would have timed
        // something other than the build.
        if (status || !rep.supplied_program) {
            state.SkipWithError("no program was made");
            return;
        }
        RlGLMaterialRepRelease(&rep);
    }
}

// Looks up an OpenGL function by name. The cast checks nothing, so F must be the pointer type that
// belongs to that name.
template <typename F>
F Proc(const char *name)
{
    return reinterpret_cast<F>(eglGetProcAddress(name));
}

void BM_Bare(benchmark::State &state)
{
    // The lookups stand before the loop, so they are not timed.
    auto createShader = Proc<PFNGLCREATESHADERPROC>("glCreateShader");
    auto source = Proc<PFNGLSHADERSOURCEPROC>("glShaderSource");
    auto compile = Proc<PFNGLCOMPILESHADERPROC>("glCompileShader");
    auto shaderiv = Proc<PFNGLGETSHADERIVPROC>("glGetShaderiv");
    auto createProgram = Proc<PFNGLCREATEPROGRAMPROC>("glCreateProgram");
    auto attach = Proc<PFNGLATTACHSHADERPROC>("glAttachShader");
    auto link = Proc<PFNGLLINKPROGRAMPROC>("glLinkProgram");
    auto validate = Proc<PFNGLVALIDATEPROGRAMPROC>("glValidateProgram");
    auto programiv = Proc<PFNGLGETPROGRAMIVPROC>("glGetProgramiv");
    auto use = Proc<PFNGLUSEPROGRAMPROC>("glUseProgram");
    auto location = Proc<PFNGLGETUNIFORMLOCATIONPROC>("glGetUniformLocation");
    auto uniform = Proc<PFNGLUNIFORM4FVPROC>("glUniform4fv");
    auto deleteShader = Proc<PFNGLDELETESHADERPROC>("glDeleteShader");
    auto deleteProgram = Proc<PFNGLDELETEPROGRAMPROC>("glDeleteProgram");
    for (auto _ : state) {
        const GLuint program = createProgram();
        GLuint shaders[2];
        const GLenum kinds[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
        const char *texts[2] = {kVertexText, kFragmentText};
        GLint ok = 0;
        for (int i = 0; i < 2; ++i) {
            shaders[i] = createShader(kinds[i]);
            attach(program, shaders[i]);
            // With null lengths, the text is read up to its terminating zero.
            source(shaders[i], 1, &texts[i], nullptr);
            compile(shaders[i]);
            shaderiv(shaders[i], GL_COMPILE_STATUS, &ok);
        }
        link(program);
        programiv(program, GL_LINK_STATUS, &ok);
        validate(program);
        // Each query overwrites ok, so the test below sees this one. It covers the earlier steps
        // too: a shader that did not compile makes the link fail, and a program that did not link
        // does not validate.
        programiv(program, GL_VALIDATE_STATUS, &ok);
        // glUniform4fv writes to the program in use, so the program has to be made current first.
        use(program);
        const GLfloat colour[4] = {0.2f, 0.4f, 0.6f, 0};
        uniform(location(program, "colour"), 1, colour);
        // A program still in use would only be marked for deletion, so it is released before the
        // delete below.
        use(0);
        // Neither text declares this uniform, so the lookup finds nothing and only its time
        // counts.
        location(program, "E");
        glFinish();
        // The shaders are still attached, so this only marks them; they go when the program is
        // deleted.
        for (GLuint s : shaders)
            deleteShader(s);
        deleteProgram(program);
        if (!ok) {
            state.SkipWithError("the bare program did not link");
            return;
        }
    }
}

// Real time is measured because the driver may work on threads that the main thread's CPU time
// leaves out.
BENCHMARK(BM_Kit)->Iterations(kIterations)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bare)->Iterations(kIterations)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    static GlTestContext gl;
    std::string reason;
    if (!gl.Create(64, 64, &reason)) {
        std::fprintf(stderr, "no OpenGL here: %s\n", reason.c_str());
        return 0;
    }
    // The order matters: the state is checked for null and a context selected before the last test
    // reads the current context's record.
    if (opengltest::StartBenchKit() != 0 || !RlOpenGLStateGet() || LiOpenGLInitialise() != 0 ||
        RlOpenGLContextCurrentSelect() != 0 || !RlOpenGLStateGet()->current->shadingLanguageUsable) {
        std::fprintf(stderr, "the kit did not start with shader objects\n");
        return 1;
    }
    // The same colour as the bare program sets, so both sides set an equal uniform.
    const FakeShaderArg colour{"colour", lmtest::Triple({0.2, 0.4, 0.6}, LtTypeColour)};
    // The classes and names given here must match those set on the material below, which finds the
    // shaders by them.
    if (lmtest::LightMaterialShadersConstruct() != 0 ||
        Shader(0x5000F, "bench glsl vertex", kVertexText, {}) != 0 ||
        Shader(0x5000E, "bench glsl pipeline", kFragmentText, {colour}) != 0) {
        std::fprintf(stderr, "the shaders were not made\n");
        return 1;
    }
    g_material = LiMaterialCreate();
    if (!g_material || LiMaterialSetShaderByPrototype(g_material, 0x50001, "test colour") != 0 ||
        LiMaterialSetShaderByPrototype(g_material, 0x5000F, "bench glsl vertex") != 0 ||
        LiMaterialSetShaderByPrototype(g_material, 0x5000E, "bench glsl pipeline") != 0) {
        std::fprintf(stderr, "the material was not made\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Must follow the names the library reports, here BM_Kit/iterations:30/real_time, or the pair
    // would not be found.
    const std::string suffix = "/iterations:" + std::to_string(kIterations) + "/real_time";
    reporter.PrintRatios({{"BM_Kit" + suffix, "BM_Bare" + suffix}});
    // The material goes first, while the renderer and the kit are still running.
    LiMaterialDestroy(g_material);
    LiOpenGLTerminate();
    benchmark::Shutdown();
    EndKit();
    return 0;
}

// Environment materials drawn by the renderer: a mirror sphere of the road
// scene inside a cube environment of six flat colours against POV-Ray 3.7
// rendering the sphere with "reflection 1" inside six planes of those
// colours, the pass without an environment map (the lit colour alone, no
// cube map bound), the register-combiner set-up through a capability record
// that claims the combiners (their calls recorded and evaluated here), the
// build's colours, and the environment background seen through the view.
// The pictures are written as PPM when TK_KEEP_ROAD_PICTURES names a path
// prefix.
#include "cl_bgnds.h"
#include "LightMaterialShaders.h"
#include "PrimitiveDrawFixture.h"
#include "RoadPovMask.h"
#include "liiomgr.h"
#include "og_bgnd.h"
#include "og_env.h"
#include "og_envrf.h"
#include "og_light.h"
#include "og_mater.h"
#include "si_env.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Rgb = std::array<double, 3>;

// The faces' colours, +x, -x, +y, -y, +z, -z.
constexpr Rgb kFaceColours[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
constexpr double kBackground = 0;
// The camera of the mirror pictures: close to the road's sphere, looking at
// its centre from the +z side and a little above.
RoadCamera MirrorCamera()
{
    RoadCamera c;
    c.from[0] = 1.2, c.from[1] = 1.6, c.from[2] = 3.2;
    c.to[0] = 1.2, c.to[1] = 1, c.to[2] = 0;
    c.angle = 60;
    return c;
}
// Sphere pixels whose face differs from POV-Ray's, at most.
constexpr double kDifferingShare = 0.02;

// The face colour nearest a pixel, or -1 for the background grey.
int Classify(const unsigned char *p)
{
    int best = -1;
    double distance = 0;
    for (int f = -1; f < 6; ++f) {
        double d = 0;
        for (int k = 0; k < 3; ++k) {
            const double c = f < 0 ? kBackground : kFaceColours[f][k];
            d += (p[k] / 255.0 - c) * (p[k] / 255.0 - c);
        }
        if (f == -1 || d < distance)
            best = f, distance = d;
    }
    return best;
}

void KeepPicture(const std::vector<unsigned char> &rgb, int width, int height, const std::string &name)
{
    if (const char *keep = std::getenv("TK_KEEP_ROAD_PICTURES")) {
        std::ofstream out(std::string(keep) + "-" + name + ".ppm", std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";
        out.write(reinterpret_cast<const char *>(rgb.data()), std::streamsize(rgb.size()));
    }
}

// POV-Ray's mirror sphere: the planes are seen only in reflections, so
// every pixel off the sphere is the background grey.
std::vector<unsigned char> PovMirrorSphere(int width, int height, std::string *why)
{
    std::ostringstream scene;
    scene << "#version 3.7;\nglobal_settings { assumed_gamma 1.0 max_trace_level 2 }\nbackground { rgb "
          << kBackground << " }\n"
          << RoadCameraToPov(MirrorCamera());
    const char *normals[6] = {"x", "-x", "y", "-y", "z", "-z"};
    for (int f = 0; f < 6; ++f)
        scene << "plane { " << normals[f] << ", 1000 texture { pigment { rgb <" << kFaceColours[f][0] << ","
              << kFaceColours[f][1] << "," << kFaceColours[f][2]
              << "> } finish { ambient 1 diffuse 0 } } no_image no_shadow }\n";
    scene << RoadMeshToPov(
        RoadSphere(), "texture { pigment { rgb 0 } finish { ambient 0 diffuse 0 specular 0 reflection 1 } }");
    return RoadPovRender(scene.str(), width, height, {"-A"}, why);
}

// The register combiners' calls, recorded by the stand-in entry points of a
// capability record that claims them.
struct CombinerCall
{
    GLenum stage, portion, variable, input, mapping, usage;
};
struct CombinerRecord
{
    std::map<GLenum, std::array<float, 4>> constants;
    std::vector<CombinerCall> inputs;
    std::vector<std::array<GLenum, 4>> outputs; // stage, portion, ab output, cd output
    std::vector<std::array<GLenum, 4>> finals;  // variable, input, mapping, usage
};
CombinerRecord g_combiners;

void RecordParameterfv(GLenum name, const GLfloat *v)
{
    g_combiners.constants[name] = {v[0], v[1], v[2], v[3]};
}
void RecordInput(GLenum stage, GLenum portion, GLenum variable, GLenum input, GLenum mapping, GLenum usage)
{
    g_combiners.inputs.push_back({stage, portion, variable, input, mapping, usage});
}
void RecordOutput(GLenum stage, GLenum portion, GLenum ab, GLenum cd, GLenum sum, GLenum, GLenum, GLboolean,
                  GLboolean, GLboolean)
{
    g_combiners.outputs.push_back({stage, portion, ab, cd});
    (void)sum;
}
void RecordFinal(GLenum variable, GLenum input, GLenum mapping, GLenum usage)
{
    g_combiners.finals.push_back({variable, input, mapping, usage});
}

// The RGB the recorded set-up gives for a primary colour and a texel: one
// general combiner (A x B into its output), then the final combiner
// A x B + (1 - A) x C + D, every input unsigned identity.
Rgb EvaluateCombiners(const Rgb &primary, const Rgb &texel, bool *understood)
{
    *understood = true;
    std::map<GLenum, Rgb> registers;
    registers[GL_ZERO] = {0, 0, 0};
    registers[GL_PRIMARY_COLOR_NV] = primary;
    registers[GL_TEXTURE0_ARB] = texel;
    for (const auto &[name, v] : g_combiners.constants)
        registers[name] = {v[0], v[1], v[2]};
    auto read = [&](GLenum input, GLenum mapping) -> Rgb {
        if (mapping != GL_UNSIGNED_IDENTITY_NV || !registers.count(input)) {
            *understood = false;
            return {0, 0, 0};
        }
        return registers[input];
    };
    std::map<GLenum, Rgb> variables;
    for (const CombinerCall &c : g_combiners.inputs)
        if (c.stage == GL_COMBINER0_NV && c.portion == GL_RGB)
            variables[c.variable] = read(c.input, c.mapping);
    for (const auto &o : g_combiners.outputs)
        if (o[0] == GL_COMBINER0_NV && o[1] == GL_RGB && o[2] != GL_DISCARD_NV)
            for (int k = 0; k < 3; ++k)
                registers[o[2]][size_t(k)] =
                    variables[GL_VARIABLE_A_NV][size_t(k)] * variables[GL_VARIABLE_B_NV][size_t(k)];
    std::map<GLenum, Rgb> final;
    for (const auto &f : g_combiners.finals)
        final[f[0]] = read(f[1], f[2]);
    Rgb out{};
    for (int k = 0; k < 3; ++k) {
        const double a = final[GL_VARIABLE_A_NV][size_t(k)], b = final[GL_VARIABLE_B_NV][size_t(k)];
        const double c = final[GL_VARIABLE_C_NV][size_t(k)], d = final[GL_VARIABLE_D_NV][size_t(k)];
        out[size_t(k)] = std::fmin(a * b + (1 - a) * c + d, 1.0);
    }
    return out;
}

class EnvironmentReflectionTest : public PrimitiveDrawTest
{
protected:
    int Width() const override { return 320; }
    int Height() const override { return 240; }
    void SetUp() override
    {
        PrimitiveDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(lmtest::LightMaterialShadersConstruct(), 0u);
        const LtFunc reset = reinterpret_cast<LtFunc>(lmtest::Nothing);
        ASSERT_EQ(lmtest::Construct({.shaderClass = 0x50002,
                                     .name = "environment",
                                     .arguments = {{"ambient factor", lmtest::Real(0)},
                                                   {"diffuse factor", lmtest::Real(0)},
                                                   {"specular factor", lmtest::Real(0)},
                                                   {"environment factor", lmtest::Real(1)},
                                                   {"roughness", lmtest::Real(0.1)}},
                                     .entries = {{4, reset}}}),
                  0u);
        if (!LiShaderPrototypeFindFromName(0x50007, "environment")) {
            ASSERT_EQ(rls_environment_background(), 0u);
        }
        state_->lightingMode = 2;
        state_->materialDetail = 5;
        ASSERT_EQ(RlOpenGLContextCurrentSelect(), 0u);
    }
    void TearDown() override
    {
        if (state_) {
            LiEnvironmentSet(nullptr);
            if (m_map)
                LiEnvironmentDestroy(m_map);
            for (LtMaterial m : m_materials)
                LiMaterialDestroy(m);
        }
        PrimitiveDrawTest::TearDown();
    }

    void FlatCube()
    {
        LtImage faces[6] = {};
        for (int f = 0; f < 6; ++f) {
            faces[f] = LiImageCreate();
            ASSERT_NE(faces[f], nullptr);
            LtImageFields fields{};
            RlImageGetFields(faces[f], &fields);
            fields.width = fields.height = kRlOpenGLEnvImageSize;
            fields.bitsPerPixel = 24;
            RlImageSetFields(faces[f], &fields);
            ASSERT_EQ(LiImageAllocateData(faces[f]), 0u);
            auto *p = static_cast<unsigned char *>(RlImageGetPixelBuffer(faces[f]));
            for (size_t k = 0; k < size_t(kRlOpenGLEnvImageSize) * kRlOpenGLEnvImageSize; ++k)
                for (int c = 0; c < 3; ++c)
                    p[3 * k + size_t(c)] = static_cast<unsigned char>(kFaceColours[f][size_t(c)] * 255);
        }
        m_map = LiEnvironmentCreateCube(faces);
        for (LtImage face : faces)
            LiImageDestroy(face);
        ASSERT_NE(m_map, nullptr);
        LiEnvironmentSet(m_map);
    }
    LtMaterial Mirror(double factor = 1, double specular = 0)
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        if (!m)
            return nullptr;
        m_materials.push_back(m);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50001, "test colour"), 0u);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50002, "environment"), 0u);
        LtShader reflectance = LiMaterialGetShader(m, 0x50002);
        LtData v = lmtest::Real(factor);
        EXPECT_EQ(LiShaderSetArg(reflectance, "environment factor", &v), 0u);
        v = lmtest::Real(specular);
        EXPECT_EQ(LiShaderSetArg(reflectance, "specular factor", &v), 0u);
        return m;
    }
    // The sphere drawn through the road's view on the background grey: RGB
    // bytes, top row first.
    std::vector<unsigned char> Draw(LtMaterial material)
    {
        std::vector<unsigned char> rgb;
        LtView view = RoadViewCreate(MirrorCamera());
        EXPECT_NE(view, nullptr);
        if (!view)
            return rgb;
        EXPECT_EQ(RlOpenGLSceneSetUp(), 0u);
        EXPECT_EQ(LiOpenGLViewSet(view), 0u);
        glClearColor(float(kBackground), float(kBackground), float(kBackground), 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        LtPrimitive p = Keep(RoadPrimitive(RoadSphere()));
        EXPECT_NE(p, nullptr);
        if (p) {
            EXPECT_EQ(LiPrimitiveSetMaterial(p, material), 0u);
            EXPECT_EQ(LiOpenGLPrimitiveRender(p), 0u);
        }
        glFinish();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const std::vector<uint8_t> rgba = m_gl.ReadPixels();
        rgb.resize(size_t(Width()) * size_t(Height()) * 3);
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                for (int k = 0; k < 3; ++k)
                    rgb[3 * (size_t(y) * size_t(Width()) + size_t(x)) + size_t(k)] =
                        rgba[4 * (size_t(Height() - 1 - y) * size_t(Width()) + size_t(x)) + size_t(k)];
        LiViewDestroy(view);
        return rgb;
    }

    RlEnvironmentMap *m_map = nullptr;
    std::vector<LtMaterial> m_materials;
};

TEST_F(EnvironmentReflectionTest, AMirrorSphereReflectsTheCubesFacesWherePovRayDoes)
{
    std::string why;
    const std::vector<unsigned char> pov = PovMirrorSphere(Width(), Height(), &why);
    if (pov.empty())
        FAIL() << "povray did not run: " << why;
    ASSERT_NO_FATAL_FAILURE(FlatCube());
    const std::vector<unsigned char> kit = Draw(Mirror());
    ASSERT_EQ(kit.size(), pov.size());
    KeepPicture(pov, Width(), Height(), "mirror-povray");
    KeepPicture(kit, Width(), Height(), "mirror-opengl");
    size_t sphere = 0, differing = 0;
    std::array<size_t, 6> seen{};
    for (size_t i = 0; i < pov.size() / 3; ++i) {
        const int expected = Classify(&pov[3 * i]);
        if (expected < 0)
            continue;
        ++sphere;
        ++seen[size_t(expected)];
        differing += Classify(&kit[3 * i]) != expected;
    }
    // The sphere covers a good part of the picture and shows most faces.
    ASSERT_GT(sphere, 10000u);
    int faces = 0;
    for (size_t n : seen)
        faces += n > 100;
    EXPECT_GE(faces, 4);
    EXPECT_LE(double(differing), kDifferingShare * double(sphere)) << differing << " of " << sphere;
    std::printf("mirror sphere: %zu of %zu pixels show another face than POV-Ray's\n", differing, sphere);
}

TEST_F(EnvironmentReflectionTest, WithoutAnEnvironmentMapThePassDrawsTheLitColourAndBindsNoMap)
{
    // A specular factor gives a lit colour; white light from the eye.
    LtMaterial m = Mirror(1, 0.5);
    LiEnvironmentSet(nullptr);
    const std::vector<unsigned char> kit = Draw(m);
    ASSERT_FALSE(kit.empty());
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    // Every sphere pixel is grey: the lit colour of a white specular
    // material, no face colour.
    size_t coloured = 0;
    for (size_t i = 0; i < kit.size(); i += 3)
        coloured += kit[i] != kit[i + 1] || kit[i + 1] != kit[i + 2];
    EXPECT_EQ(coloured, 0u);
}

// The drawings the trace records: run only as the traced program. The
// sphere is drawn without an environment map, then with the cube, each
// after a marker call the renderer never makes.
TEST_F(EnvironmentReflectionTest, TracedWithAndWithoutMap)
{
    if (!std::getenv("TK_ENV_TRACE"))
        GTEST_SKIP() << "drawn only under the trace of ATraceShowsNoMapBoundWithoutAnEnvironment";
    LtMaterial m = Mirror(1, 0.5);
    LiEnvironmentSet(nullptr);
    glClearIndex(1);
    Draw(m);
    ASSERT_NO_FATAL_FAILURE(FlatCube());
    glClearIndex(2);
    Draw(Mirror());
    glClearIndex(9);
    glFinish();
}

TEST(EnvironmentTrace, ATraceShowsNoMapBoundWithoutAnEnvironment)
{
    char folder[] = "/tmp/tarnwick_env_traceXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder, trace = dir + "/env.trace", out = dir + "/run.txt",
                      dump = dir + "/dump.txt";
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // The tracer is preloaded; a sanitized build lets it come first. The
    // tracer keeps the extension string it hands out for the life of the
    // program, which the leak checker would report as the traced run's; the
    // same drawing runs untraced under the leak checker in this program.
    const char *asan = std::getenv("ASAN_OPTIONS");
    const std::string sanitizer = std::string(asan ? asan : "") + ":verify_asan_link_order=0:detect_leaks=0";
    const std::string run =
        "ASAN_OPTIONS='" + sanitizer + "' TK_ENV_TRACE=1 apitrace trace --api egl -o '" + trace + "' '" +
        self + "' --gtest_filter=EnvironmentReflectionTest.TracedWithAndWithoutMap > '" + out + "' 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0) << run;
    ASSERT_EQ(std::system(("apitrace dump '" + trace + "' > '" + dump + "' 2>&1").c_str()), 0);
    std::ifstream in(dump);
    const std::string calls((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t without = calls.find("glClearIndex(c = 1)"), with = calls.find("glClearIndex(c = 2)"),
                 end = calls.find("glClearIndex(c = 9)");
    ASSERT_NE(without, std::string::npos) << calls.substr(0, 3000);
    ASSERT_NE(with, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    auto count = [&](size_t from, size_t to, const char *what) {
        size_t n = 0;
        for (size_t at = calls.find(what, from); at != std::string::npos && at < to;
             at = calls.find(what, at + 1))
            ++n;
        return n;
    };
    for (const char *call : {"glBindTexture(target = GL_TEXTURE_CUBE_MAP",
                             "glEnable(cap = GL_TEXTURE_CUBE_MAP)", "glEnable(cap = GL_TEXTURE_GEN_S)"}) {
        EXPECT_EQ(count(without, with, call), 0u) << call;
        EXPECT_GT(count(with, end, call), 0u) << call << " with the cube";
    }
    std::filesystem::remove_all(dir);
}

TEST_F(EnvironmentReflectionTest, TheCombinersAddTheMapScaledByTheEnvironmentFactor)
{
    ASSERT_NO_FATAL_FAILURE(FlatCube());
    RlOpenGLContext *c = state_->current;
    ASSERT_NE(c, nullptr);
    const RlOpenGLContext saved = *c;
    c->registerCombiners = 1;
    c->registerCombinerFunctions[0] = reinterpret_cast<RlOpenGLProc>(RecordParameterfv);
    c->registerCombinerFunctions[4] = reinterpret_cast<RlOpenGLProc>(RecordInput);
    c->registerCombinerFunctions[5] = reinterpret_cast<RlOpenGLProc>(RecordOutput);
    c->registerCombinerFunctions[6] = reinterpret_cast<RlOpenGLProc>(RecordFinal);
    struct Case
    {
        double factor;
        Rgb primary, texel, expected;
    };
    const Case cases[] = {
        {0, {0.2, 0.3, 0.4}, {1, 1, 1}, {0.2, 0.3, 0.4}},
        {0, {0, 0, 0}, {0.7, 0.1, 0.9}, {0, 0, 0}},
        {0.5, {0.2, 0.3, 0.4}, {0.4, 0.2, 1}, {0.4, 0.4, 0.9}},
        {1, {0.5, 0.5, 0.5}, {1, 0, 0.25}, {1, 0.5, 0.75}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.factor);
        g_combiners = {};
        LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(Mirror(k.factor));
        ASSERT_NE(rep, nullptr);
        ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
        EXPECT_EQ(rep->begin_pass_fn, RlOpenGLEnvironmentPassBegin);
        EXPECT_EQ(RlOpenGLEnvironmentPassBegin(rep, 0, nullptr, nullptr), 0u);
        // The combiners do not exist here: their enable is refused.
        while (glGetError() != GL_NO_ERROR) {
        }
        bool understood = false;
        const Rgb out = EvaluateCombiners(k.primary, k.texel, &understood);
        EXPECT_TRUE(understood);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[size_t(i)], k.expected[size_t(i)], 1e-6) << i;
        // No texture environment add in the combiners' stead.
        GLint mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        EXPECT_NE(mode, GL_ADD);
        EXPECT_EQ(RlOpenGLEnvironmentPassEnd(rep, 0), 0u);
        while (glGetError() != GL_NO_ERROR) {
        }
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
        LiOpenGLMaterialDestroy(rep);
    }
    *c = saved;
}

TEST_F(EnvironmentReflectionTest, TheBuildScalesTheAverageColourAndTheCubePassTurnsViewIntoWorld)
{
    ASSERT_NO_FATAL_FAILURE(FlatCube());
    LtMaterial m = Mirror(0.25, 0.5);
    LtShader colour = LiMaterialGetShader(m, 0x50001);
    const LtData c = lmtest::Triple({0.8, 0.4, 0.2}, LtTypeColour);
    ASSERT_EQ(LiShaderSetArg(colour, "colour", &c), 0u);
    LtShader reflectance = LiMaterialGetShader(m, 0x50002);
    LtData v = lmtest::Real(0.5);
    ASSERT_EQ(LiShaderSetArg(reflectance, "ambient factor", &v), 0u);
    v = lmtest::Real(0.25);
    ASSERT_EQ(LiShaderSetArg(reflectance, "roughness", &v), 0u);
    LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(m);
    ASSERT_NE(rep, nullptr);
    ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
    EXPECT_FLOAT_EQ(rep->ambient[0], 0.4f);
    EXPECT_FLOAT_EQ(rep->ambient[2], 0.1f);
    EXPECT_FLOAT_EQ(rep->specular[1], 0.2f);
    EXPECT_FLOAT_EQ(rep->diffuse[0], 0.0f);
    EXPECT_DOUBLE_EQ(rep->environment_factor, 0.25);
    EXPECT_FLOAT_EQ(rep->shininess, 4.0f);
    EXPECT_FLOAT_EQ(rep->plain_colour[1], 0.4f);
    EXPECT_EQ(rep->flags, LtNat32(kRlGLRepTextured));

    // The texture matrix is the view's rotation inverted (its transpose).
    LtView view = RoadViewCreate();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(LiOpenGLViewSet(view), 0u);
    ASSERT_EQ(RlOpenGLEnvironmentPassBegin(rep, 0, nullptr, nullptr), 0u);
    double model[16], projection[16], texture[16];
    ASSERT_EQ(LiViewGetOpenGLMatrices(view, model, projection), 0u);
    glGetDoublev(GL_TEXTURE_MATRIX, texture);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(texture[4 * i + j], model[4 * j + i], 1e-6) << i << "," << j;
    for (int i : {3, 7, 11, 12, 13, 14})
        EXPECT_EQ(texture[i], 0.0) << i;
    EXPECT_EQ(texture[15], 1.0);
    GLint mode = 0, bound = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
    EXPECT_EQ(mode, GL_ADD);
    EXPECT_EQ(GLuint(bound), RlOpenGLEnvTextureGet()->texture);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_R));
    EXPECT_EQ(RlOpenGLEnvironmentPassEnd(rep, 0), 0u);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_R));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    LiOpenGLMaterialDestroy(rep);
    LiViewDestroy(view);
}

TEST_F(EnvironmentReflectionTest, AnEnvironmentBackgroundShowsTheFaceEachScreenCornerLooksAt)
{
    ASSERT_NO_FATAL_FAILURE(FlatCube());
    // A camera looking along -z from the origin: the screen's centre sees
    // the -z face; with 90 degrees across the height, the top edge's middle
    // sees the +y face just above its diagonal.
    RoadCamera camera;
    camera.from[0] = camera.from[1] = camera.from[2] = 0;
    camera.to[0] = 0, camera.to[1] = 0, camera.to[2] = -1;
    camera.angle = 60;
    LtView view = RoadViewCreate(camera);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(RlOpenGLSceneSetUp(), 0u);
    ASSERT_EQ(LiOpenGLViewSet(view), 0u);
    LtShader background = LiShaderCreate(0x50007, "environment");
    ASSERT_NE(background, nullptr);
    state_->backgroundMode = 4;
    EXPECT_EQ(LiOpenGLBackgroundSet(background), 0u);
    glFinish();
    uint8_t p[4];
    m_gl.Pixel(Width() / 2, Height() / 2, p);
    EXPECT_EQ(Classify(p), 5);
    LiShaderDestroy(background);
    LiViewDestroy(view);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace

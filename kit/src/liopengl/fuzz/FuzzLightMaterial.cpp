// Light and material values as documents give them (any double, NaN and
// infinities, any fall-off code, cone and opacity), set into the renderer
// and drawn into a 64 x 64 framebuffer under every lighting mode, option,
// detail level and representation mode: the light list answers 0 or 2,
// the representation is made or refused, the software lighting of the
// triangle's vertices is finite, and OpenGL reports no error after the
// frame.
#include "FakeOGLDrv.h"
#include "si_entry.h"
#include "GlTestContext.h"
#include "LightMaterialShaders.h"
#include "limemman.h"
#include "liogldrv.h"
#include "liopengl.h"
#include "lishslte.h"
#include "livm.h"
#include "liview.h"
#include "lixform.h"
#include "og_light.h"
#include "og_mater.h"
#include "og_state.h"
#include "si_slist.h"
#include "ss_entry.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// Both must keep the signature of LtEntryFunc, since LLVMFuzzerInitialize lists them with the
// other entry functions it installs.
LI_EXPORT LtStatus LiEntryShaderDatabase(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryGeometry(LtNat32 query, LtData *answer);

namespace
{

// Reads the input as a sequence of values; past its end every value is 0.
class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // A double: one of the troublesome values, or a small or a raw one.
    double Real()
    {
        static const double kSpecial[] = {0,      1,        -1,        0.5, 1e-7, 1e308,
                                          -1e308, INFINITY, -INFINITY, NAN, 90,   180};
        // The first byte picks the form, so a real takes one, two or nine bytes of input. At the
        // end of the input it reads 0 and gives kSpecial[0], which is 0.
        const uint8_t how = Byte();
        // The index wraps over the twelve values: 11 gives 180 and 12 gives 0 again.
        if (how < 64)
            return kSpecial[how % (sizeof kSpecial / sizeof kSpecial[0])];
        // One more byte in steps of a sixteenth: 0 gives -8, 128 gives 0 and 255 gives 7.9375. If
        // the input ends just before that byte, the result is -8, not 0.
        if (how < 192)
            return (static_cast<int>(Byte()) - 128) / 16.0;
        // Eight raw bytes in the machine's own order, so any bit pattern can come out, NaNs and
        // denormals included; missing bytes are 0.
        double v = 0;
        uint8_t bytes[8];
        for (uint8_t &b : bytes)
            b = Byte();
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
    LtInt32 Integer()
    {
        // Built up unsigned, highest byte first, so that the shifts cannot overflow a signed type:
        // bytes 0, 0, 1, 2 give 258.
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | Byte();
        return static_cast<LtInt32>(v);
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

LtStatus KitShaders()
{
    // Statuses are or-ed, here and in LLVMFuzzerInitialize, so a failing step does not stop the
    // later ones but still leaves the total nonzero.
    LtStatus status = 0;
    for (auto run : {rls_shader_arguments_dictionary, rls_constant_reflectance, rls_matte_reflectance,
                     rls_metal_reflectance, rls_phong_reflectance, rls_plastic_reflectance})
        status |= run();
    const LtFunc reset = reinterpret_cast<LtFunc>(lmtest::Nothing);
    status |= lmtest::Construct({.shaderClass = 0x50005, .name = "z plane", .entries = {{4, reset}}});
    status |= lmtest::Construct({.shaderClass = 0x50003,
                                 .name = "plain coverage",
                                 .arguments = {{"coverage", lmtest::Real(1)}},
                                 .entries = {{4, reset}}});
    return status | lmtest::LightMaterialShadersConstruct();
}

LtStatus KitShadersEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 243},
        .initialise = KitShaders,
        .name = "light and material fuzz shaders",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// Made once and never deleted, so the context lasts for the whole run.
GlTestContext *g_gl = nullptr;
// Stays false when there is no OpenGL context; each input then returns at once instead of failing.
bool g_ready = false;

// Aborting is what makes libFuzzer count the input as a crash and keep it.
void Fail(const char *what)
{
    std::fprintf(stderr, "FuzzLightMaterial: %s\n", what);
    std::abort();
}

// The order of the reads fixes what each input byte means, so reordering them changes what saved
// inputs do. Every argument is set whatever the kind of light, and the statuses are not looked at.
void SetLightArgs(LtShader light, Input &in)
{
    LtData d{};
    d.type = LtTypeColour;
    for (int i = 0; i < 3; ++i)
        d.value.v[i] = in.Real();
    LiShaderSetArg(light, "colour", &d);
    d = RlDataReal(in.Real(), LtTypeFloat);
    LiShaderSetArg(light, "intensity", &d);
    for (const char *name : {"location", "to"}) {
        d = {};
        d.type = LtTypePoint;
        for (int i = 0; i < 3; ++i)
            d.value.v[i] = in.Real();
        LiShaderSetArg(light, name, &d);
    }
    // The same LtData serves argument after argument, so it is cleared before a value of another
    // type goes in.
    d = {};
    d.type = LtTypeInt32;
    // A first byte under 200 takes a small code, 0 to 7, from the next byte; the rest take a full
    // 32-bit integer, negative ones included.
    d.value.i32 = in.Byte() < 200 ? in.Byte() % 8 : in.Integer();
    LiShaderSetArg(light, "fall off", &d);
    d = RlDataReal(in.Real(), LtTypeFloat);
    LiShaderSetArg(light, "cone angle", &d);
    d = RlDataReal(in.Real(), LtTypeFloat);
    LiShaderSetArg(light, "beam distribution", &d);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_gl = new GlTestContext;
    std::string reason;
    if (!g_gl->Create(64, 64, &reason)) {
        std::fprintf(stderr, "FuzzLightMaterial: no OpenGL here (%s); inputs are not drawn\n",
                     reason.c_str());
        return 0;
    }
    FakeOGLDrvReset();
    LtStatus status = LiSystemInitialise();
    for (LtEntryFunc entry : {LiEntryMemory, LiEntryShaderDatabase, LiEntryVirtualMachine})
        status |= LiInstallModule(entry);
    for (LtEntryFunc entry : {LiEntryGeometry, LiEntryTransforms, LiEntryView, LiEntryShader,
                              LiEntrySuperLiteShaders, KitShadersEntry, LiEntryOGLDrv, LiEntryOpenGL})
        status |= LiInstallModule(entry);
    status |= LiSystemStart();
    // The state is checked here because LLVMFuzzerTestOneInput uses it without a null check.
    if (status || !RlOpenGLStateGet())
        Fail("the kit does not start");
    g_ready = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!g_ready)
        return 0;
    Input in(data, size);
    // The state outlives the input, so the five fields below are written anew each time, before
    // the lights and the material are set up.
    RlOpenGLState *s = RlOpenGLStateGet();
    s->lightingMode = in.Byte() % 4;
    s->lightingOption = in.Byte() % 4;
    s->materialDetail = in.Byte() % 7;
    s->materialRepMode = in.Byte() % 7;
    s->drawStyle = in.Byte() % 5;

    static const char *const kLights[] = {"point",   "spot", "distant",     "eye",
                                          "ambient", "area", "test unknown"};
    std::vector<LtShader> lights;
    LtShaderReference *list = nullptr;
    // From 0 to 11 lights, and kinds may repeat. With none, the list stays null and is still set.
    const int count = in.Byte() % 12;
    for (int i = 0; i < count; ++i) {
        LtShader light = LiShaderCreate(0x50008, kLights[in.Byte() % 7]);
        if (!light)
            Fail("a light shader cannot be made");
        SetLightArgs(light, in);
        lights.push_back(light);
        list = LiShaderReferenceAppend(list, LiShaderReferenceCreate(light));
    }
    const LtStatus lightStatus = LiOpenGLLightListSet(list);
    if (lightStatus != 0 && lightStatus != 2)
        Fail("the light list answers a status other than 0 and 2");

    static const char *const kReflectances[] = {"plastic",  "matte", "metal",        "phong",
                                                "constant", "glass", "test generic", "surface brightness"};
    LtMaterial material = LiMaterialCreate();
    if (!material)
        Fail("a material cannot be made");
    LiMaterialSetShaderByPrototype(material, 0x50001, "test colour");
    LtData colour{};
    colour.type = LtTypeColour;
    for (int i = 0; i < 3; ++i)
        colour.value.v[i] = in.Real();
    LiShaderSetArg(LiMaterialGetShader(material, 0x50001), "colour", &colour);
    LiMaterialSetShaderByPrototype(material, 0x50002, kReflectances[in.Byte() % 8]);
    LtShader reflectance = LiMaterialGetShader(material, 0x50002);
    // All eight reals are read and set whichever reflectance was picked.
    for (const char *name : {"ambient factor", "diffuse factor", "specular factor", "roughness", "exponent",
                             "transmission factor", "mirror factor", "brightness"}) {
        LtData v = RlDataReal(in.Real(), LtTypeFloat);
        LiShaderSetArg(reflectance, name, &v);
    }
    // An odd byte adds a shader of class 0x50003, and a second byte picks which one. An input that
    // has run out adds none.
    if (in.Byte() & 1) {
        LiMaterialSetShaderByPrototype(material, 0x50003, in.Byte() & 1 ? "test tint" : "test opacity");
        LtData v = RlDataReal(in.Real(), LtTypeFloat);
        LiShaderSetArg(LiMaterialGetShader(material, 0x50003), "opacity", &v);
    }

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(material);
    // A null representation counts as a refusal, not a failure: drawing is skipped, but the error
    // check and the clean-up still run.
    if (rep) {
        LiOpenGLMaterialIsBlend(rep);
        const LtInt32 passes = LiOpenGLMaterialGetNumPasses(rep);
        if (passes < 0 || passes > 1)
            Fail("a standard representation answers other than 0 or 1 passes");
        const double points[3][3] = {{-0.5, -0.5, -1}, {0.5, -0.5, -2}, {0, 0.5, -3}};
        const double normal[3] = {0, 0, 1};
        for (LtInt32 pass = 0; pass < passes; ++pass) {
            LtNat32 flags = 0;
            LiOpenGLMaterialBeginPass(rep, nullptr, pass, &flags);
            glBegin(GL_TRIANGLES);
            for (const auto &p : points) {
                double a[3], d[3], sp[3];
                // This runs between glBegin and glEnd, where OpenGL allows little besides vertex
                // data. A state call made in there would raise an error that the glGetError below
                // finds.
                RlOpenGLLightingEvaluate(p, normal, static_cast<LtInt32>(s->softwareLighting), in.Byte() & 1,
                                         a, d, sp);
                for (int k = 0; k < 3; ++k)
                    if (!std::isfinite(a[k]) || !std::isfinite(d[k]) || !std::isfinite(sp[k]))
                        Fail("software lighting gives a value that is not finite");
                glNormal3dv(normal);
                glVertex3dv(p);
            }
            glEnd();
            LiOpenGLMaterialEndPass(rep);
        }
        // These are floats while the inputs are doubles: 1e308 is beyond the range of a float, so
        // a colour narrowed without a limit would be caught here.
        for (const float *c : {rep->ambient, rep->diffuse, rep->specular, rep->emission, rep->plain_colour})
            for (int k = 0; k < 4; ++k)
                if (!std::isfinite(c[k]))
                    Fail("a representation colour is not finite");
        // Only the low 16 bits of the flags are used. The pass count is then asked for again to
        // run that path on an invalidated representation; the answer is not checked.
        LiOpenGLMaterialRepInvalidate(rep, static_cast<LtNat32>(in.Integer()) & 0xFFFF);
        LiOpenGLMaterialGetNumPasses(rep);
        LiOpenGLMaterialDestroy(rep);
    }
    glFinish();
    // OpenGL keeps an error until it is read, so this one call covers everything since the
    // previous input's check.
    if (glGetError() != GL_NO_ERROR)
        Fail("OpenGL reports an error after the frame");

    // The renderer lets go of the list before its references and lights are destroyed.
    LiOpenGLLightListSet(nullptr);
    LiShaderReferenceDestroy(list, 0);
    for (LtShader light : lights) {
        // The cache is keyed by the light's address. An entry left behind could be found for a
        // later light made at the same address, so it goes before the light does.
        RlOpenGLCacheRemove(s->lightCache, light);
        LiShaderDestroy(light);
    }
    LiMaterialDestroy(material);
    return 0;
}

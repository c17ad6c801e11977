// Random codes, types and values into the OpenGL renderer's controls (both
// through the kit, which checks the type, and straight into the module's
// own set function, which does not), its callbacks, queries, state
// invalidation, state-cache setters, polygon offset, draw buffer,
// annotation functions, scene passes, kind tables and texture fitting,
// views with hostile values, and whole frames, in a surfaceless EGL
// context with a framebuffer object over the OpenGL driver in mode 2 (the
// context is the program's own; the recorder answers the identifiers and
// extension strings an input asks for). Every
// call answers a status; no frame reports an OpenGL error and none is left
// pending after the input.
#include "FakeOGLDrv.h"
#include "FakeShaderConstructors.h"
#include "si_entry.h"
#include "GlTestContext.h"
#include "OpenGLTestShaders.h"
#include "ligeom.h"
#include "limemman.h"
#include "liogldrv.h"
#include "liopengl.h"
#include "lishslte.h"
#include "liview.h"
#include "livm.h"
#include "lixform.h"
#include "og_state.h"
#include "ss_entry.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

LI_EXPORT LtStatus LiEntryShaderDatabase(LtNat32 query, LtData *answer);

namespace
{

LtStatus ShadersEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 242},
        .initialise = opengltest::MakeTestShaders,
        .name = "fuzz shaders",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// The OpenGL error text of the last frame that reported one, for the log.
std::string g_glError;
int g_glErrors = 0;
LtStatus RecordDiagnostic(LtStatus, LtNat32 message, LtNat32 module, LtNat32 count, const LtData *arguments)
{
    if (message == 939 && module == 111 && count > 0 && arguments[0].type == LtTypeString &&
        arguments[0].value.str)
        g_glError = arguments[0].value.str;
    if (message == 939 && module == 111)
        ++g_glErrors;
    return 0;
}

GlTestContext *g_gl = nullptr;
LtView g_view = nullptr;
LtStepFunc g_initialise = nullptr, g_terminate = nullptr;
LtControlSetFunc g_set = nullptr;
LtControlGetFunc g_get = nullptr;
LtCallBackFunc g_callBacks = nullptr;

bool Start()
{
    g_gl = new GlTestContext;
    std::string reason;
    if (!g_gl->Create(64, 64, &reason))
        std::abort();
    if (LiSystemInitialise() != 0)
        std::abort();
    for (LtEntryFunc entry : {LiEntryMemory, LiEntryShaderDatabase, LiEntryVirtualMachine})
        if (LiInstallModule(entry) != 0)
            std::abort();
    for (LtEntryFunc entry : {LiEntryGeometry, LiEntryTransforms, LiEntryView, LiEntryShader,
                              LiEntrySuperLiteShaders, ShadersEntry, LiEntryOGLDrv, LiEntryOpenGL})
        if (LiInstallModule(entry) != 0)
            std::abort();
    if (LiSystemStart() != 0)
        std::abort();
    LtData f{};
    LiEntryOpenGL(5, &f);
    g_initialise = reinterpret_cast<LtStepFunc>(f.value.func);
    LiEntryOpenGL(9, &f);
    g_terminate = reinterpret_cast<LtStepFunc>(f.value.func);
    LiEntryOpenGL(1, &f);
    g_set = reinterpret_cast<LtControlSetFunc>(f.value.func);
    LiEntryOpenGL(2, &f);
    g_get = reinterpret_cast<LtControlGetFunc>(f.value.func);
    LiEntryOpenGL(12, &f);
    g_callBacks = reinterpret_cast<LtCallBackFunc>(f.value.func);
    if (LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(RecordDiagnostic)) != 0)
        std::abort();
    g_view = LiViewCreate();
    if (!g_view || LiViewSet(g_view) != 0)
        std::abort();
    return true;
}

class Reader
{
public:
    Reader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint32_t Word()
    {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = w << 8 | Byte();
        return w;
    }
    double Real()
    {
        static const double kSpecial[] = {std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(),
                                          1e308,
                                          -1e308,
                                          0.0,
                                          -0.0,
                                          1e-308,
                                          1.0,
                                          10.0005};
        const uint8_t pick = Byte();
        if (pick < 2 * std::size(kSpecial))
            return kSpecial[pick % std::size(kSpecial)];
        return static_cast<int32_t>(Word()) / 1024.0;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

constexpr LtNat32 kTypes[] = {LtTypeNull,       LtTypeInt32,   LtTypeNat32,    LtTypeFloat,
                              LtTypeEnum,       LtTypeBoolean, LtTypeColour,   LtTypeString,
                              LtTypeGenericPtr, LtTypeFunc,    LtTypeBitfield, LtTypeDouble};

LtNat32 Code(Reader &r)
{
    const uint8_t pick = r.Byte();
    if (pick < 0x30)
        return 0x6F0000u + pick;
    if (pick < 0x38)
        return 0x6F0400u + (pick - 0x30);
    return r.Word();
}

LtData Value(Reader &r)
{
    LtData d{};
    d.type = kTypes[r.Byte() % std::size(kTypes)];
    switch (r.Byte() % 3) {
    case 0:
        d.value.n32 = r.Word();
        break;
    case 1:
        d.value.d = r.Real();
        break;
    default:
        for (double &v : d.value.v)
            v = r.Real();
        break;
    }
    // Pointers in values would be read by nobody here, but texts are: a
    // string value points at a real text.
    if (d.type == LtTypeString || d.type == LtTypeGenericPtr || d.type == LtTypeFunc)
        d.value.ptr = nullptr;
    return d;
}

int g_annotated = 0;
void Annotate(void *)
{
    ++g_annotated;
}
void AnnotateToo(void *)
{
    g_annotated += 2;
}

void Fail(const char *what)
{
    std::fprintf(stderr, "%s %s\n", what, g_glError.c_str());
    std::abort();
}

// A frame's OpenGL error is its diagnostic 939 (its status bit 0x20000000
// is part of other failure statuses too).
void CheckFrame(LtStatus)
{
    if (g_glErrors)
        Fail("a frame reported an OpenGL error:");
}

void Step(Reader &r)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    switch (r.Byte() % 17) {
    case 0: {
        const LtNat32 code = Code(r);
        const LtData value = Value(r);
        LiControlSet(code, &value);
        g_set(code, &value);
        break;
    }
    case 1: {
        LtData value{};
        LiControlGet(Code(r), &value);
        g_get(Code(r), &value);
        break;
    }
    case 2: {
        void *objects[] = {nullptr, s->defaultLight, s->coverage, s->textureSpace};
        LtData answer{};
        LiOpenGLQuery(r.Byte() % 12, objects[r.Byte() % 4], &answer);
        break;
    }
    case 3:
        // Bit 4 forgets the capabilities of slot 0 (another context).
        LiOpenGLInvalidateState(r.Word());
        break;
    case 4: {
        const LtNat32 on = r.Byte() % 3;
        switch (r.Byte() % 9) {
        case 0:
            RlOpenGLSetLighting(on);
            break;
        case 1:
            RlOpenGLSetDepthTest(on);
            break;
        case 2:
            RlOpenGLSetBlend(on);
            break;
        case 3:
            RlOpenGLSetPolygonStipple(on);
            break;
        case 4:
            RlOpenGLSetAlphaTest(on);
            break;
        case 5:
            RlOpenGLSetColourMaterial(on);
            break;
        case 6:
            RlOpenGLSetTexture2D(on);
            break;
        case 7:
            RlOpenGLSetShininess(r.Real());
            break;
        default:
            RlOpenGLSetLight(on, r.Byte());
            break;
        }
        break;
    }
    case 5:
        if (r.Byte() & 1)
            LiOpenGLPolygonOffsetEnable(r.Byte() % 6, r.Byte() % 4);
        else
            LiOpenGLPolygonOffsetDisable(r.Byte() % 6);
        break;
    case 6:
        // Front and back are no buffers of a framebuffer object: only the
        // refused values are drawn here.
        LiOpenGLSetDrawBuffer(2 + r.Byte());
        LiOpenGLGetDrawBuffer();
        break;
    case 7: {
        static int data[2];
        LtOpenGLAnnotationFunc functions[] = {nullptr, Annotate, AnnotateToo};
        LtOpenGLAnnotationFunc f = functions[r.Byte() % 3];
        if (r.Byte() & 1)
            LiOpenGLSetAnnotationFunction(f, &data[r.Byte() & 1], r.Byte() & 1);
        else
            LiOpenGLRemoveAnnotationFunction(f, &data[r.Byte() & 1]);
        break;
    }
    case 8:
        if (r.Byte() & 1)
            LiOpenGLImageBegin();
        else
            LiOpenGLImageEnd();
        break;
    case 9: {
        double eye[3], at[3], up[3];
        for (double *p : {eye, at, up})
            for (int i = 0; i < 3; ++i)
                p[i] = r.Real();
        LiViewSetPinhole(g_view, eye, at, up, r.Byte() % 4, r.Real());
        LiViewSetResolution(g_view, r.Word() % 20000, r.Word() % 20000, r.Real());
        LiViewSetClipping(g_view, r.Real(), r.Real());
        LiOpenGLViewSet(r.Byte() & 1 ? g_view : nullptr);
        break;
    }
    case 10:
        CheckFrame(LiOpenGLRender());
        break;
    case 11: {
        LtFunc f = nullptr;
        g_callBacks(0, Code(r), &f);
        // Only the module's own hooks are put back: the fuzzer hands out no
        // functions of its own.
        LtFunc hook = nullptr;
        const LtNat32 code = 0x6F0004 + (r.Byte() % 2);
        g_callBacks(0, code, &hook);
        g_callBacks(1, code, &hook);
        break;
    }
    case 12: {
        const LtNat32 index = r.Byte() % 4;
        LiOpenGLSceneGetNumPasses();
        LiOpenGLSceneBeginPass(index);
        LiOpenGLSceneEndPass(index);
        break;
    }
    case 13: {
        char name[16] = {};
        const size_t length = r.Byte() % 15;
        for (size_t i = 0; i < length; ++i)
            name[i] = static_cast<char>(' ' + r.Byte() % 95);
        RlOpenGLLightKind(name);
        RlOpenGLReflectanceKind(name);
        RlOpenGLBackgroundKind(name);
        RlOpenGLTextureSpaceKind(name);
        RlOpenGLShaderHasArg(s->coverage, name);
        RlOpenGLTextureSizeFit(r.Word(), r.Word());
        break;
    }
    case 15:
        // Another context, as the driver (or an application's identifier
        // hook) names it.
        FakeOGLDrv().fixedId = r.Byte() & 1;
        FakeOGLDrv().id = static_cast<LtInt32>(r.Word());
        break;
    case 16: {
        // An extension string of names whole, cut and run together.
        static const char *const kNames[] = {"GL_ARB_shadow",
                                             "GL_ARB_depth_texture",
                                             "GL_ARB_multitexture",
                                             "GL_EXT_texture_env_combine",
                                             "GL_NV_register_combiners",
                                             "GL_ARB_shadow_ambient",
                                             "GL_ARB_texture_cube_map",
                                             " ",
                                             ""};
        std::string text;
        for (int n = r.Byte() % 8; n > 0; --n) {
            const char *name = kNames[r.Byte() % std::size(kNames)];
            text.append(name, std::strlen(name) - r.Byte() % 3 * (std::strlen(name) > 3));
            if (r.Byte() & 1)
                text += ' ';
        }
        FakeOGLDrv().useExtensions = r.Byte() & 1;
        FakeOGLDrv().extensions = text;
        LiOpenGLInvalidateState(16);
        break;
    }
    default:
        LiOpenGLToneListInvalidate(nullptr, r.Word());
        LiOpenGLShaderInvalidate(r.Byte() & 1 ? s->defaultLight : s->coverage, r.Word());
        LiOpenGLGeneralInvalidate(nullptr, r.Byte() % 5, r.Word());
        LiOpenGLPrimitiveListInvalidate(nullptr, r.Word());
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    (void)started;
    // Each input starts from a fresh renderer state with its defaults.
    if (RlOpenGLStateGet())
        g_terminate();
    if (g_initialise() != 0 || LiOpenGLInitialise() != 0)
        Fail("the renderer does not start again");
    FakeOGLDrvReset();
    const double eye[3] = {0, 0, 5}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    LiViewSetPinhole(g_view, eye, at, up, 2, 90);
    LiViewSetResolution(g_view, 64, 64, 1.0);
    LiViewSetClipping(g_view, 1, 20);
    Reader r(data, size);
    for (int steps = 0; steps < 64 && r.More(); ++steps)
        Step(r);
    if (RlOpenGLStateGet()->imageOpen)
        LiOpenGLImageEnd();
    CheckFrame(LiOpenGLRender());
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::fprintf(stderr, "OpenGL error 0x%x left pending\n", error);
        std::abort();
    }
    return 0;
}

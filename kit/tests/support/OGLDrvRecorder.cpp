// The OpenGL renderer's tests run over the real OpenGL driver (module 116)
// in mode 2, the application's own context, through this recorder. The
// program is linked with --wrap for the driver calls the renderer and the
// tests make: each reference lands here, is counted, may be answered from
// what a test set (an extension string in place of GL_EXTENSIONS, entry
// points made to look missing, a failing image begin, a fixed context
// identifier, a Cg library by absolute path) and otherwise goes on to the
// driver. As the application's context-identifier hook, the recorder
// numbers the EGL contexts in the order it first sees them (1, 2, ...).
// For the shadow maps it counts pbuffer calls, can make every pbuffer
// request fail, answers a target size a test set, marks a pbuffer lost as
// a display change would (the driver's own are never lost), and can leave
// an OpenGL error behind in a pbuffer made current for drawing.
//
// It keeps the interface of the former stand-in (FakeOGLDrv.h), so the
// renderer's tests are unchanged.
#include "FakeOGLDrv.h"

#include "liogldrv.h"

#include <EGL/egl.h>
#include <GL/gl.h>

#include <algorithm>
#include <dlfcn.h>

extern "C" {
LtStatus __real_LiOGLDrvImageBegin(void);
LtStatus __real_LiOGLDrvImageEnd(void);
LtStatus __real_LiOGLDrvSwapBuffers(void);
LtStatus __real_LiOGLDrvContextMakeCurrent(LtInt32 identifier);
LtStatus __real_LiOGLDrvContextRelease(void);
LtInt32 __real_LiOGLDrvContextGetCurrentID(void);
LtStatus __real_LiOGLDrvContextGetData(LtNat32 item, LtData *answer);
LtStatus __real_LiOGLDrvReleaseState(void);
LtStatus __real_LiOGLDrvExtensionQuery(const char *name);
LtStatus __real_LiOGLDrvExtensionGetFunction(const char *name, LtFunc *out);
LtStatus __real_RlOGLDrvCgGetFunction(const char *name, LtFunc *out);
LtInt32 __real_RlOGLDrvPbufferCreate(LtInt32 width, LtInt32 height, LtInt32 kind);
LtStatus __real_RlOGLDrvPbufferDestroy(LtInt32 identifier);
LtStatus __real_RlOGLDrvPbufferBindTexture(LtInt32 identifier);
LtStatus __real_RlOGLDrvPbufferRestore(void);
LtStatus __real_RlOGLDrvPbufferMakeCurrent(LtInt32 identifier);
LtInt32 __real_RlOGLDrvPbufferIsValid(LtInt32 identifier);
LtStatus __real_LiOGLDrvContextGetPosition(LtInt32 *x, LtInt32 *y, LtInt32 *width, LtInt32 *height);
}

namespace
{

void *g_cg = nullptr;

bool Hidden(const char *name)
{
    const auto &hidden = FakeOGLDrv().hidden;
    return name && std::find(hidden.begin(), hidden.end(), name) != hidden.end();
}

// True when text holds name as one of its blank-separated words.
bool HasWord(const char *text, const char *name)
{
    const std::string words = std::string(" ") + text + " ";
    return words.find(std::string(" ") + name + " ") != std::string::npos;
}

// The application's identifier of the current EGL context.
LtInt32 ContextIdentifier()
{
    FakeOGLDrvRecord &r = FakeOGLDrv();
    if (r.fixedId)
        return r.id;
    eglBindAPI(EGL_OPENGL_API);
    void *context = eglGetCurrentContext();
    if (!context)
        return -1;
    auto found = std::find(r.contexts.begin(), r.contexts.end(), context);
    if (found == r.contexts.end()) {
        r.contexts.push_back(context);
        return static_cast<LtInt32>(r.contexts.size());
    }
    return static_cast<LtInt32>(found - r.contexts.begin()) + 1;
}

// Mode 2 and the identifier hook, once per driver state.
void Prepare()
{
    LtData entry{};
    LiEntryOGLDrv(12, &entry);
    auto callBacks = reinterpret_cast<LtCallBackFunc>(entry.value.func);
    LtFunc hook = nullptr;
    if (!callBacks || callBacks(0, RL_OGLDRV_CB_CONTEXT_ID, &hook) != 0 ||
        hook == reinterpret_cast<LtFunc>(ContextIdentifier))
        return;
    hook = reinterpret_cast<LtFunc>(ContextIdentifier);
    callBacks(1, RL_OGLDRV_CB_CONTEXT_ID, &hook);
    const LtData mode = RlDataNat32(2, LtTypeEnum);
    LiControlSet(RL_OGLDRV_CONTROL_MODE, &mode);
}

} // namespace

FakeOGLDrvRecord &FakeOGLDrv()
{
    static FakeOGLDrvRecord record;
    return record;
}

void FakeOGLDrvReset()
{
    FakeOGLDrv() = FakeOGLDrvRecord{};
    FakeOGLDrvCgLibrarySet(nullptr);
}

FakeOGLDrvPbufferRecord &FakeOGLDrvPbuffers()
{
    static FakeOGLDrvPbufferRecord record;
    return record;
}

void FakeOGLDrvPbuffersReset()
{
    FakeOGLDrvPbuffers() = FakeOGLDrvPbufferRecord{};
}

bool FakeOGLDrvPbufferLose(LtInt32 identifier)
{
    FakeOGLDrvPbufferRecord &r = FakeOGLDrvPbuffers();
    for (FakeOGLDrvPbufferRecord::Pbuffer &p : r.alive)
        if (p.id == identifier) {
            p.lost = true;
            return true;
        }
    return false;
}

bool FakeOGLDrvCgLibrarySet(const char *path)
{
    // Libraries stay loaded: capability records keep their entry points.
    g_cg = nullptr;
    if (!path || !*path)
        return true;
    g_cg = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    return g_cg != nullptr;
}

extern "C" {

LtStatus __wrap_LiOGLDrvImageBegin(void)
{
    Prepare();
    FakeOGLDrvRecord &r = FakeOGLDrv();
    if (r.begun)
        return __real_LiOGLDrvImageBegin();
    ++r.imageBegins;
    if (r.imageBeginStatus)
        return r.imageBeginStatus;
    const LtStatus status = __real_LiOGLDrvImageBegin();
    r.begun = status == 0;
    return status;
}

LtStatus __wrap_LiOGLDrvImageEnd(void)
{
    Prepare();
    FakeOGLDrvRecord &r = FakeOGLDrv();
    if (r.begun)
        ++r.imageEnds;
    const LtStatus status = __real_LiOGLDrvImageEnd();
    if (status == 0)
        r.begun = false;
    return status;
}

LtStatus __wrap_LiOGLDrvSwapBuffers(void)
{
    Prepare();
    ++FakeOGLDrv().swaps;
    return __real_LiOGLDrvSwapBuffers();
}

LtStatus __wrap_LiOGLDrvContextMakeCurrent(LtInt32 identifier)
{
    Prepare();
    ++FakeOGLDrv().makeCurrents;
    return __real_LiOGLDrvContextMakeCurrent(identifier);
}

LtStatus __wrap_LiOGLDrvContextRelease(void)
{
    Prepare();
    ++FakeOGLDrv().releases;
    return __real_LiOGLDrvContextRelease();
}

LtInt32 __wrap_LiOGLDrvContextGetCurrentID(void)
{
    Prepare();
    return __real_LiOGLDrvContextGetCurrentID();
}

LtStatus __wrap_LiOGLDrvContextGetData(LtNat32 item, LtData *answer)
{
    Prepare();
    return __real_LiOGLDrvContextGetData(item, answer);
}

LtStatus __wrap_LiOGLDrvReleaseState(void)
{
    Prepare();
    ++FakeOGLDrv().releaseStates;
    return __real_LiOGLDrvReleaseState();
}

LtStatus __wrap_LiOGLDrvExtensionQuery(const char *name)
{
    const FakeOGLDrvRecord &r = FakeOGLDrv();
    if (!r.useExtensions)
        return __real_LiOGLDrvExtensionQuery(name);
    return name && *name && HasWord(r.extensions.c_str(), name) ? 0 : 256;
}

LtStatus __wrap_LiOGLDrvExtensionGetFunction(const char *name, LtFunc *out)
{
    if (out && Hidden(name)) {
        *out = nullptr;
        return 256;
    }
    return __real_LiOGLDrvExtensionGetFunction(name, out);
}

LtStatus __wrap_RlOGLDrvCgGetFunction(const char *name, LtFunc *out)
{
    if (!out || !g_cg)
        return __real_RlOGLDrvCgGetFunction(name, out);
    *out = nullptr;
    if (!name || Hidden(name))
        return 256;
    *out = reinterpret_cast<LtFunc>(dlsym(g_cg, name));
    return *out ? 0 : 256;
}

LtInt32 __wrap_RlOGLDrvPbufferCreate(LtInt32 width, LtInt32 height, LtInt32 kind)
{
    FakeOGLDrvPbufferRecord &r = FakeOGLDrvPbuffers();
    ++r.creates;
    if (!r.available)
        return -1;
    const LtInt32 id = __real_RlOGLDrvPbufferCreate(width, height, kind);
    if (id >= 0)
        r.alive.push_back({id, width, height, kind, 0, 0, 0, false});
    return id;
}

LtStatus __wrap_RlOGLDrvPbufferDestroy(LtInt32 identifier)
{
    FakeOGLDrvPbufferRecord &r = FakeOGLDrvPbuffers();
    ++r.destroys;
    std::erase_if(r.alive,
                  [identifier](const FakeOGLDrvPbufferRecord::Pbuffer &p) { return p.id == identifier; });
    return __real_RlOGLDrvPbufferDestroy(identifier);
}

LtStatus __wrap_RlOGLDrvPbufferRestore(void)
{
    FakeOGLDrvPbufferRecord &r = FakeOGLDrvPbuffers();
    glGetDoublev(GL_PROJECTION_MATRIX, r.drawnProjection);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &r.drawnOffsetFactor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &r.drawnOffsetUnits);
    return __real_RlOGLDrvPbufferRestore();
}

LtStatus __wrap_RlOGLDrvPbufferMakeCurrent(LtInt32 identifier)
{
    const LtStatus status = __real_RlOGLDrvPbufferMakeCurrent(identifier);
    if (status == 0 && FakeOGLDrvPbuffers().errorInDrawing)
        glEnable(0);
    return status;
}

LtStatus __wrap_RlOGLDrvPbufferBindTexture(LtInt32 identifier)
{
    ++FakeOGLDrvPbuffers().binds;
    return __real_RlOGLDrvPbufferBindTexture(identifier);
}

LtInt32 __wrap_RlOGLDrvPbufferIsValid(LtInt32 identifier)
{
    for (const FakeOGLDrvPbufferRecord::Pbuffer &p : FakeOGLDrvPbuffers().alive)
        if (p.id == identifier && p.lost)
            return 0;
    return __real_RlOGLDrvPbufferIsValid(identifier);
}

LtStatus __wrap_LiOGLDrvContextGetPosition(LtInt32 *x, LtInt32 *y, LtInt32 *width, LtInt32 *height)
{
    const FakeOGLDrvPbufferRecord &r = FakeOGLDrvPbuffers();
    if (!r.targetWidth || !r.targetHeight || !x || !y || !width || !height)
        return __real_LiOGLDrvContextGetPosition(x, y, width, height);
    *x = *y = 0;
    *width = r.targetWidth;
    *height = r.targetHeight;
    return 0;
}

} // extern "C"

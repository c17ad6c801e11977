// The session's render context: filled by the session view update for
// its duration, read by the light lists, the entity classes and the
// radiosity display; and the OpenGL renderer's hooks that go with it.
#include "sn_rcntx.h"

#include "ligeom.h"
#include "sn_prim.h"
#include "sn_sess.h"

namespace
{

constexpr LtStatus kRefused = 0x20000012;
// The OpenGL module and its driver; the renderer's callbacks the hooks
// call: make a light's shadow map, tell whether it is still valid, forget
// a primitive's or shader's data, forget a texture made for an object.
constexpr LtNat32 kOpenGLModule = 111, kOpenGLDriverModule = 116;
constexpr LtNat32 kMakeShadowMap = 0x6F0020, kShadowMapValid = 0x6F0023;
constexpr LtNat32 kPrimitiveInvalidate = 0x6F000D, kShaderInvalidate = 0x6F000E,
                  kGeneralInvalidate = 0x6F002F;
// The primitive bits an OpenGL invalidation knows.
constexpr LtNat32 kAllPrimitiveBits = 0x0F;

struct Hooks
{
    RlRenderChangeHook change = nullptr;
    RlRenderShadowMapHook shadowMap = nullptr;
    RlRenderShadowValidHook shadowValid = nullptr;
    RlRenderTextureReleaseHook textureRelease = nullptr;
};

// The hooks installed last and the count of installations, which a
// session's context compares with the one it took.
Hooks g_hooks;
LtNat32 g_installation = 0;
// Update numbers: never 0, which stands for "no shadow made yet".
LtNat32 g_updates = 0;

template <typename F>
F Call(LtNat32 code)
{
    return reinterpret_cast<F>(LiCallBackGet(code));
}

// The light's map, drawn from the primitives the updating view shows (the
// kit's current list while the view is updated).
LtStatus MakeShadowMap(LtShader light, LtEntity)
{
    auto make = Call<LtStatus (*)(LtShader, LtReference *)>(kMakeShadowMap);
    return make ? make(light, LiPrimitiveListGet()) : kRefused;
}

int ShadowMapValid(LtShader light, LtEntity)
{
    auto valid = Call<int (*)(LtShader)>(kShadowMapValid);
    return valid ? valid(light) : 0;
}

// A primitive (code 255) or a shader (any other code: the bits of its
// data that are stale) changed or goes away: the renderer forgets what it
// made for it.
LtStatus Changed(void *object, LtNat32 code)
{
    if (!object)
        return 0;
    if (code == kRlRenderChangePrimitive) {
        auto forget = Call<LtStatus (*)(LtPrimitive, LtNat32)>(kPrimitiveInvalidate);
        return forget ? forget(static_cast<LtPrimitive>(object), kAllPrimitiveBits) : 0;
    }
    auto forget = Call<LtStatus (*)(LtShader, LtNat32)>(kShaderInvalidate);
    return forget ? forget(static_cast<LtShader>(object), code) : 0;
}

LtStatus ReleaseTextures(void *object, LtNat32 first, LtNat32 second)
{
    auto forget = Call<LtStatus (*)(void *, LtNat32, LtNat32)>(kGeneralInvalidate);
    return forget ? forget(object, first, second) : 0;
}

// The session manager's primitive change bits (material 0x01, texture
// space 0x02, transform 0x04, roles 0x08) as the OpenGL renderer's.
LtStatus PrimitiveChanged(LtPrimitive primitive, LtNat32 bits)
{
    const LtNat32 mapped =
        ((bits & 0x01) ? 0x02 : 0) | ((bits & 0x02) ? 0x08 : 0) | ((bits & 0x08) ? 0x01 : 0) | (bits & 0x04);
    if (!mapped)
        return 0;
    auto forget = Call<LtStatus (*)(LtPrimitive, LtNat32)>(kPrimitiveInvalidate);
    return forget ? forget(primitive, mapped) : 0;
}

bool OpenGLPresent()
{
    return LiModuleIsInitialised(kOpenGLModule, 0) == 0 &&
           LiModuleIsInitialised(kOpenGLDriverModule, 0) == 0 && LiCallBackGet(kMakeShadowMap) &&
           LiCallBackGet(kShadowMapValid);
}

void Install(const Hooks &hooks)
{
    if (hooks.change == g_hooks.change && hooks.shadowMap == g_hooks.shadowMap &&
        hooks.shadowValid == g_hooks.shadowValid && hooks.textureRelease == g_hooks.textureRelease &&
        g_installation)
        return;
    g_hooks = hooks;
    ++g_installation;
}

} // namespace

RlRenderContext *RlSessionRenderContext(LtEntity session)
{
    // Entities changed while no session is current still tell the
    // renderer: they read the session manager's own context.
    static RlRenderContext noSession{};
    RlSessionRecord *r = RlSessionRecordOf(session ? session : LiSessionGet());
    if (!r && session)
        return nullptr;
    RlRenderContext &c = r ? r->renderContext : noSession;
    if (c.hooksTaken != g_installation) {
        c.change = g_hooks.change;
        c.shadowMap = g_hooks.shadowMap;
        c.shadowValid = g_hooks.shadowValid;
        c.textureRelease = g_hooks.textureRelease;
        c.hooksTaken = g_installation;
    }
    return &c;
}

void RlRenderContextBeginUpdate(LtEntity session, LtEntity view, LtNat32 viewState, LtNat32 kind,
                                RlRenderMethodSlot *method, LtNat32 capabilities)
{
    RlRenderContext *c = RlSessionRenderContext(session);
    if (!c)
        return;
    if (++g_updates == 0)
        g_updates = 1;
    c->updatingView = view;
    c->viewState = viewState;
    c->updateKind = kind;
    c->updateNumber = g_updates;
    c->method = method;
    c->capabilities = capabilities;
}

void RlRenderContextEndUpdate(LtEntity session)
{
    RlRenderContext *c = RlSessionRenderContext(session);
    if (!c)
        return;
    c->updatingView = nullptr;
    c->viewState = c->updateKind = c->updateNumber = c->capabilities = 0;
    c->method = nullptr;
}

void RlRenderContextStart()
{
    if (OpenGLPresent()) {
        Install(Hooks{Changed, MakeShadowMap, ShadowMapValid, ReleaseTextures});
        RlPrimitiveSetChangeCallback(PrimitiveChanged);
    } else {
        Install(Hooks{});
        RlPrimitiveSetChangeCallback(nullptr);
    }
}

void RlRenderContextTerminate()
{
    Install(Hooks{});
    RlPrimitiveSetChangeCallback(nullptr);
}

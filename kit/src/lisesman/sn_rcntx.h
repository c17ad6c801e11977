// The session's render context: what a renderer and the entity classes
// read while a session view is updated (the view, its state, the update's
// kind and number, the render method and its capability bits) and the
// hooks by which the renderer in use hears of changes and makes OpenGL
// shadow maps. Internal to the kit.
#pragma once

#include "lisesman.h"

struct RlRenderMethodSlot;
struct _LtShader;
typedef _LtShader *LtShader;

typedef LtStatus (*RlRenderChangeHook)(void *object, LtNat32 code);
typedef LtStatus (*RlRenderShadowMapHook)(LtShader light, LtEntity view);
typedef int (*RlRenderShadowValidHook)(LtShader light, LtEntity view);
// Lets go of the textures a renderer made for an object (an environment
// object: arguments 1 and 0) before the object is filled again.
typedef LtStatus (*RlRenderTextureReleaseHook)(void *object, LtNat32 first, LtNat32 second);

// The change hook's codes: a shader that changed or goes (every bit of
// its renderer data is stale) and a primitive that changed or goes.
constexpr LtNat32 kRlRenderChangeShader = 7, kRlRenderChangePrimitive = 255;

// The updating view's fields are empty outside an update; each hook is
// none when the renderer installed none.
struct RlRenderContext
{
    LtEntity updatingView = nullptr;
    LtNat32 viewState = 0;
    LtNat32 updateKind = 0;
    LtNat32 updateNumber = 0;
    LtNat32 capabilities = 0;
    RlRenderMethodSlot *method = nullptr;
    RlRenderChangeHook change = nullptr;
    RlRenderShadowMapHook shadowMap = nullptr;
    RlRenderShadowValidHook shadowValid = nullptr;
    RlRenderTextureReleaseHook textureRelease = nullptr;
    // Which installation of the session manager's hooks the four above
    // hold (0: none taken yet).
    LtNat32 hooksTaken = 0;
};

// The render context of a session (none: the current session, or the
// session manager's own while no session is current); none for an entity
// that is no session.
LI_EXPORT RlRenderContext *RlSessionRenderContext(LtEntity session);

// Fills the session's context for the update of view (its state word, the
// request selector that chose the method, 0 for the current method) with
// a new update number; empties it again at the update's end.
void RlRenderContextBeginUpdate(LtEntity session, LtEntity view, LtNat32 viewState, LtNat32 kind,
                                RlRenderMethodSlot *method, LtNat32 capabilities);
void RlRenderContextEndUpdate(LtEntity session);

// Installs the renderer's hooks and the primitive-change function when the
// OpenGL modules are both initialised, and removes them otherwise (run by
// the session views' start); the terminate removes them.
void RlRenderContextStart();
void RlRenderContextTerminate();

// Shadow maps of the OpenGL renderer. For a distant, spot or sun light the
// shadow-casting primitives are drawn from the light into a depth image,
// kept as a texture (the light's map), and a frame then runs extra scene
// passes that add each shadowed light only where the map does not hide it.
//
// Three techniques exist, chosen at every scene set-up from the capability
// record of the current context: 3 dual texture (a ramp texture of the
// fragment's depth from the light against the map, compared by the alpha
// test), 4 register combiners with the stencil buffer, and 5 depth textures
// with the hardware's depth comparison. A map is drawn into a pbuffer of the
// OpenGL driver when one can be made, else in the current target.
//
// A map stays valid until its pbuffer is lost, the light is moved or
// reshaped, or the frame's pass set-up discards it (another technique, or
// the light's "shadows" off); a valid map is never redrawn.
#pragma once

#include "og_light.h"
#include "og_state.h"

struct LtReference;
struct LtShaderReference;

// The shadow map of one light (owned by its light record).
struct RlOpenGLShadowMap
{
    LtNat32 texture;   // the map, 0 when none
    LtInt32 context;   // driver context identifier the texture belongs to
    LtInt32 technique; // 3, 4 or 5
    // Texture-coordinate generation planes S, T, R, Q for looking up the
    // map, and for the depth ramp texture (techniques 3 and 4).
    float mapPlanes[16];
    float rampPlanes[16];
    // The light view's model-view times projection (row vectors).
    double lightMatrix[16];
    LtInt32 requestedResolution;
    LtInt32 size; // pixels of the square map
    LtInt32 quality;
    double tolerance;
    double softness;
    LtInt32 pbuffer; // driver pbuffer identifier, -1 when none
    LtBoolean shadows;
    LtBoolean valid;
};

LI_EXPORT LtStatus LiOpenGLShadowMapCreate(LtShader light, LtReference *primitives);
LI_EXPORT LtStatus LiOpenGLLightListShadowMapCreate(LtShaderReference *lights, LtReference *primitives);
LI_EXPORT int LiOpenGLShadowMapIsAvailable(LtShader light);
LI_EXPORT int LiOpenGLShadowMapIsValid(LtShader light);

// The technique a requested technique (control 0x6F001B) gives on a context
// (0: none; no context also gives 0).
LtNat32 RlOpenGLShadowTechnique(LtNat32 requested, const RlOpenGLContext *context);
// The frame's technique chosen into the state's lookup record.
LtStatus RlOpenGLShadowLookupChoose(void);
// The lookup texture of the frame's technique (258 for a technique without
// one).
LtStatus RlOpenGLShadowLookupMake(void);
// The frame's shadow passes (null when none can be made).
RlOpenGLPassList *RlOpenGLShadowPassListBuild(void);
// Releases a map: its texture in its context, its pbuffer and the record.
LtStatus RlOpenGLShadowMapDestroy(RlOpenGLShadowMap *map);

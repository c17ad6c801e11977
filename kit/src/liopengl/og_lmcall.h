// The calls the materials and lights make into the rest of the renderer
// (the state cache, the keyed caches, capability selection and the kind
// tables of the module state; the procedural render context and pass
// preparation of the primitive drawing), and the helpers that read shader
// arguments and ready the keyed caches.
#pragma once

#include "lishader.h"
#include "og_state.h"

#include <GL/gl.h>

struct RlOpenGLProcRenContext;

RlOpenGLProcRenContext *RlOpenGLProcRenContextGet();
LtStatus RlOpenGLPassPrepare(LtNat32 pass);

// The shader's prototype name (null when it has none).
inline const char *RlGLLmShaderName(LtShader shader)
{
    const char *name = nullptr;
    if (!shader || LiShaderEnquire(shader, nullptr, &name, nullptr, nullptr))
        return nullptr;
    return name;
}

// A numeric argument as a double, whatever its type; false when the shader
// has no such argument or it is not a number.
inline bool RlGLLmScalarArg(LtShader shader, const char *name, double *out)
{
    LtData d{};
    if (!shader || LiShaderGetArg(shader, name, &d))
        return false;
    switch (d.type) {
    case LtTypeInt32:
    case LtTypeEnum:
        *out = d.value.i32;
        return true;
    case LtTypeNat32:
    case LtTypeBoolean:
    case LtTypeBitfield:
        *out = d.value.n32;
        return true;
    case LtTypeFloat:
    case LtTypeDouble:
        *out = d.value.d;
        return true;
    default:
        return false;
    }
}

// A colour, point or vector argument's three doubles; false when the
// shader has no such argument.
inline bool RlGLLmTripleArg(LtShader shader, const char *name, double *out)
{
    LtData d{};
    if (!shader || LiShaderGetArg(shader, name, &d))
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = d.value.v[i];
    return true;
}

// A cache of the state made ready for its entries: made when the state has
// none, and given the compare and destroy functions of the entries this
// file keeps in it.
inline RlOpenGLCache *RlGLLmCacheReady(RlOpenGLCache **cache, RlOpenGLCacheCompare compare,
                                       RlOpenGLCacheDestroyEntry destroy)
{
    if (!*cache)
        *cache = RlOpenGLCacheCreate(compare, destroy);
    if (*cache) {
        (*cache)->compare = compare;
        (*cache)->destroy = destroy;
    }
    return *cache;
}

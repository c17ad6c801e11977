// Pixel polygons and pixel primitives: the queries guard against a hook
// that asks again from inside itself (the guard word is 0 while the hook
// runs), and answer nothing while secondary rays are shaded, which clear
// the pixel-polygon control.
#include "si_pixpl.h"
#include "lishader.h"

#include <cstdint>

struct _LtPrimitive;
LI_EXPORT LtNat32 LiPrimitiveGetFlags(_LtPrimitive *primitive);

namespace
{

// The primitive kinds whose faces are polygons: polygon primitives and
// meshes. Polylines, points and the others have no pixel polygon.
constexpr LtNat32 kPolygonKind = 1;
constexpr LtNat32 kMeshKind = 3;

bool HasPolygonFaces(LtNat32 kind)
{
    return kind == kPolygonKind || kind == kMeshKind;
}

bool PolygonPixel(RlShadingContext *c)
{
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!g || !g->prim || !c->pixelPolygonEnabled || !c->pixelPolygonService)
        return false;
    return HasPolygonFaces(LiPrimitiveGetFlags(static_cast<_LtPrimitive *>(g->prim)) & 0xF);
}

} // namespace

LtInt32 LiPixelPolygonAvailable(void)
{
    return PolygonPixel(RlShadingContextGet()) ? 1 : 0;
}

void *LiPixelPolygonGet(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!PolygonPixel(c) || !c->pixelPolygonState[0])
        return nullptr;
    auto hook = reinterpret_cast<RlPixelPolygonHook>(c->pixelPolygonState[1]);
    if (!hook)
        return nullptr;
    c->pixelPolygonState[0] = nullptr;
    void *polygon = hook();
    c->pixelPolygonState[0] = reinterpret_cast<void *>(uintptr_t(1));
    return polygon;
}

void *LiPixelPrimitiveGet(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !c->pixelPolygonEnabled || !c->pixelPrimitive)
        return nullptr;
    return reinterpret_cast<RlPixelPolygonHook>(c->pixelPrimitive)();
}

// The tests' shading: the entry points the ray-trace core calls when a
// shading service is linked.
#include "RayTestShading.h"

#include "rc_api.h"
#include "sh_pipe.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace
{

// The entries answer from one shared Shading record, while the results of a shade, globals and
// depth, belong to the calling thread. A hit goes through Paint, which may trace a shadow ray
// through the core before it writes colour and opacity. The lock covers the colour lookup, the
// lists and the counter; switches, light and background are read without it, so set them before
// rendering starts. While switched off, the shading entries refuse with 2.
std::mutex g_lock;
thread_local RlShaderGlobals t_globals{};
// 1e38 means no hit: the value at start and after an empty pixel.
thread_local double t_depth = 1e38;

void Paint(_LtPrimitive *primitive, void *polygon)
{
    raytest::Shading &s = raytest::TestShading();
    RlShaderGlobals *g = &t_globals;
    double colour[3] = {1, 1, 1};
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto found = s.colours.find(primitive);
        // Copies three doubles, so a colour in the map must hold at least three.
        if (found != s.colours.end())
            std::memcpy(colour, found->second.data(), sizeof colour);
    }
    // The depth of this hit, read before a shadow ray moves the last hit.
    t_depth = LiRayTraceIntersectDistance();
    double factor = 1.0;
    if (s.lit) {
        RlRayTraceContext *c = RlRayTraceContextGet();
        // Without a context or a polygon there is no normal, and the hit counts as facing the
        // light squarely.
        const RlRayPolygon *p = c ? RlRayTracePolygonOf(c, polygon) : nullptr;
        const double nl =
            p ? p->plane[0] * s.light[0] + p->plane[1] * s.light[1] + p->plane[2] * s.light[2] : 1;
        double visible = 1.0;
        // A face turned away gets none of the light's term, so its shadow ray is spared.
        if (s.shadows && nl > 0.0) {
            double point[3];
            _LtPrimitive *hit = nullptr;
            void *face = nullptr;
            LiRayTraceIntersect(&hit, &face, point);
            visible = 1.0 - LiRayTraceShadow(point, s.light, 0.0, 1e30, polygon);
        }
        // With ambient 0.2 and nl 0.5 this gives 0.6 in the open and 0.2 behind a full blocker.
        factor = s.ambient + (1.0 - s.ambient) * (nl > 0.0 ? nl : 0.0) * visible;
    }
    const bool clear = std::find(s.clear.begin(), s.clear.end(), primitive) != s.clear.end();
    for (int k = 0; k < 3; ++k) {
        // Co holds the colour for a clear primitive too; To and alpha are what mark it.
        g->Co[k] = colour[k] * factor;
        g->To[k] = clear ? 1.0 : 0.0;
    }
    g->alpha = clear ? 0.0 : 1.0;
}

} // namespace

namespace raytest
{

Shading &TestShading()
{
    static Shading shading;
    return shading;
}

void TestShadingReset()
{
    TestShading() = Shading{};
}

} // namespace raytest

extern "C" {

LI_EXPORT RlShaderGlobals *LiShaderGetGlobals(void)
{
    return raytest::TestShading().on ? &t_globals : nullptr;
}

LI_EXPORT LtStatus LiRayShade(const double *, const double *, _LtPrimitive *primitive, void *polygon)
{
    if (!raytest::TestShading().on || !primitive)
        return 2;
    Paint(primitive, polygon);
    return 0;
}

LI_EXPORT LtStatus LiEyeRayShade(const double *, const double *, _LtPrimitive *primitive, void *polygon,
                                 LtNat32, double, double)
{
    if (!raytest::TestShading().on || !primitive)
        return 2;
    Paint(primitive, polygon);
    // Taken only after Paint, which locks the same non-recursive mutex itself.
    std::lock_guard<std::mutex> guard(g_lock);
    ++raytest::TestShading().eyeHits;
    return 0;
}

LI_EXPORT LtStatus LiEmptyPixelShade(LtNat32 flags)
{
    raytest::Shading &s = raytest::TestShading();
    if (!s.on)
        return 2;
    std::memcpy(t_globals.Co, s.background, sizeof s.background);
    // Otherwise the depth of this thread's previous hit would be reported for the empty pixel.
    t_depth = 1e38;
    std::lock_guard<std::mutex> guard(g_lock);
    s.emptyFlags.push_back(flags);
    return 0;
}

LI_EXPORT LtStatus LiRayTraceAlpha(double *out, const double *origin, const double *direction)
{
    raytest::Shading &s = raytest::TestShading();
    if (!s.on)
        return 2;
    {
        // Released before the trace below, since a hit there may be painted on this thread and
        // need the lock.
        std::lock_guard<std::mutex> guard(g_lock);
        s.continuations.push_back(
            {origin[0], origin[1], origin[2], direction[0], direction[1], direction[2]});
    }
    LiRayTraceShade(out, 3, origin, direction, 1.0);
    return 0;
}

LI_EXPORT _LtShader *LiBackgroundGet(void)
{
    return raytest::TestShading().on ? raytest::TestShading().backgroundShader : nullptr;
}

LI_EXPORT _LtShader *LiForegroundGet(void)
{
    return raytest::TestShading().on ? raytest::TestShading().foregroundShader : nullptr;
}

// Any code but the image entry has no function here.
LI_EXPORT LtStatus LiShaderGetEntry(_LtShader *shader, LtNat32 code, LtData *out)
{
    const raytest::Shading &s = raytest::TestShading();
    if (!shader)
        return 18;
    *out = {};
    // A listed shader gets its own address as a non-null entry. For others the pointer stays null
    // and the status is still 0, so callers must look at the pointer.
    if (code == 2 &&
        std::find(s.withImageEntry.begin(), s.withImageEntry.end(), shader) != s.withImageEntry.end())
        out->value.ptr = shader;
    return 0;
}

LI_EXPORT double RlShadingGetOpaqueDepth(void)
{
    // Meaningful only on the thread that did the shading.
    return t_depth;
}

} // extern "C"

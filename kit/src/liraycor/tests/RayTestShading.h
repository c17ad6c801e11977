// A small shading of the tests' own for the ray-traced passes: while it is
// switched on, every thread gets its own shading globals, a hit is shaded
// with its primitive's colour (lit by one distant light when asked, so a
// picture shows its faces), a miss with the background colour, and the
// flags every empty pixel was shaded with are kept. Switched off, it
// answers as if no shading service were linked.
#pragma once

#include "lisystem.h"

#include <map>
#include <vector>

struct _LtPrimitive;
struct _LtShader;
struct RlShaderGlobals;

// The calling thread's shading globals while the tests' shading is on.
LI_EXPORT RlShaderGlobals *LiShaderGetGlobals(void);

namespace raytest
{

struct Shading
{
    bool on = false;
    // Colours by primitive; others are white.
    std::map<const _LtPrimitive *, std::vector<double>> colours;
    double background[3] = {0, 0, 0};
    // Lit: colour × (ambient + (1 − ambient) × max(0, n · light)).
    bool lit = false;
    double light[3] = {0, 0, 1};
    double ambient = 0.2;
    // Lit with shadows: the light's term counts only where a shadow ray
    // from the hit towards the light meets no blocker.
    bool shadows = false;
    // Primitives shaded fully transparent (opacity 0): the ray goes on
    // through LiRayTraceAlpha, which traces the continuation as the
    // shading service does (kind 3) and keeps where each one started and
    // where it went.
    std::vector<const _LtPrimitive *> clear;
    std::vector<std::vector<double>> continuations;
    // The flags of every empty-pixel shade, in order (all threads).
    std::vector<LtNat32> emptyFlags;
    // Eye-ray hits shaded.
    size_t eyeHits = 0;
    // The image's background and foreground shaders, and the shaders that
    // have an image entry (2).
    _LtShader *backgroundShader = nullptr;
    _LtShader *foregroundShader = nullptr;
    std::vector<const _LtShader *> withImageEntry;
};

// The tests' shading (none switched on at start). Turning it on or off
// takes effect for a context at its next update or copy.
Shading &TestShading();
void TestShadingReset();

} // namespace raytest

// The "decal" reflectance and the "decal" colour: a decal material laid
// over a base material, blended by the cover a selector gives, and its
// colour-only counterpart the OpenGL path builds from it. Both keep the
// state nested evaluations at one point share in the library's
// per-context block, so shading threads never share it.
#pragma once

#include "lishclas.h"

struct RlShaderGlobals;

// The six texture globals an evaluation saves and puts back as one unit,
// by value.
struct RlClTextureState
{
    double s, t, dPds[3], dPdt[3], ds, dt;
};

// The per-context decal nesting state. Every texture state is kept by
// value, so no state refers to a stack frame that has gone.
struct RlClDecalNesting
{
    double baseNormal[3];
    double point[3];
    LtNat32 pixelPolygon;
    // Decal reflectance evaluations active at the point; never below 0.
    LtNat32 depth;
    double transmission[3];
    double opacity;
    RlClTextureState outermostEntry;
    // The outermost active decal colour evaluation's entry texture state
    // and pixel-polygon flag; colourActive is 0 while none is active.
    LtNat32 colourActive, colourFlag;
    RlClTextureState colourEntry;
};
static_assert(sizeof(RlClDecalNesting) <= kRlClassicBlockBytes);

// The calling thread's nesting state: its kit context's block, or (no
// block registered) a state of the thread's own.
RlClDecalNesting *RlClDecalNestingGet(void);

inline constexpr LtNat32 kRlDecalArgumentCount = 26, kRlDecalColourArgumentCount = 8;

LI_EXPORT LtStatus rls_decal_reflectance(void);
LI_EXPORT LtStatus rls_decal_colour(void);

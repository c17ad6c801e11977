// The image shader table: every material and shader an image can reach,
// collected before the image is shaded and numbered, so that each render
// thread can work on private duplicates of them (a thread's copy of the
// shading context holds a copy of the table whose arrays point at that
// thread's duplicates, the materials re-pointed at the duplicate shaders).
// The table also lists the shaders the prerender and postrender passes
// visit, and keeps per-thread slots of 2D texture-space state.
//
// Beside it, the interrupt check that long shading loops call between
// items.
#pragma once

#include "lishaddb.h"

struct RlShadingContext;
struct _LtMaterial;

// A 2D texture space's per-thread state of the general affine sample: the
// matrix M0 made of the two input vectors and their cross product, its
// inverse, the carried transform C (all identities when made), then the
// primitive, the two input vectors, the two carried vectors and the two
// derivative ratios the cached C was made for (zero when made).
struct RlTextureSpaceState
{
    double m0[16], m0Inverse[16], carry[16];
    void *primitive;
    double inputs[2][3];
    double carried[2][3];
    double ratios[2];
};
LI_EXPORT RlTextureSpaceState *RlTextureSpaceStateCreate(void);
LI_EXPORT LtStatus RlTextureSpaceStateDestroy(RlTextureSpaceState *state);

// The table functions take the table as an untyped pointer (the address
// of the shading context's imageShaderTable), as the module entry and the
// image set-up hand it on.
struct RlImageShaderTable
{
    _LtMaterial **materials;
    LtShader *shaders;
    RlTextureSpaceState **textureSpaceSlots;
    LtNat32 materialCount;
    LtNat32 shaderCount;
    LtNat32 textureSpaceSlotCount;
    // The OR of the flag words of every material met.
    LtNat32 materialFlags;
};

// Every word := 0.
LI_EXPORT LtStatus RlImageShaderTableInitialise(void *table);
// Collects the materials of the scene's primitive list (and of the lists
// nested in groups and instances) with the shaders each holds, then the
// background, foreground, pipeline, vertex and shadow-map pipeline shaders
// and the tone list, with every shader-valued argument of a shader that
// passes its arguments on; numbers them in the walking order of the
// collecting hash tables (each material's image index, each shader's
// slot). Out of memory answers 0x40000006 and leaves the table empty.
LI_EXPORT LtStatus RlImageShaderTableBuild(void *table);
// Frees both arrays and clears the counts and flags; the texture-space
// slots stay.
LI_EXPORT LtStatus RlImageShaderTableClear(void *table);
// Frees both arrays and every texture-space state; clears all but the
// material flags.
LI_EXPORT LtStatus RlImageShaderTableTerminate(void *table);
// Whether some collected material's flag word is set (it needs rays).
LI_EXPORT LtNat32 RlImageShaderTableNeedsRayTracing(void *table);
// LiShaderPrerender (LiShaderPostrender) on every shader of the current
// shading context's table in index order; the OR of the results, every
// shader visited even after a failure.
LI_EXPORT LtStatus RlImageShadersPrerender(void);
LI_EXPORT LtStatus RlImageShadersPostrender(void);
// On the byte copy of the main table inside a new thread's shading
// context: duplicates every shader and material (materials re-pointed at
// the duplicate shaders by slot) and makes a fresh state for every
// texture-space slot in use. On failure (0x40000006) everything made is
// freed and the copy is left empty, holding nothing of the main table.
LI_EXPORT LtStatus RlImageShaderTableThreadCopy(void *table);
// Frees a thread copy's duplicates, states and arrays.
LI_EXPORT LtStatus RlImageShaderTableThreadFree(void *table);
// The first free slot gets a new state, else the array grows by one; the
// index, or -1 when memory runs out.
LI_EXPORT LtInt32 RlImageTextureSpaceSlotAllocate(void *table);
LI_EXPORT LtStatus RlImageTextureSpaceSlotFree(void *table, LtNat32 index);
LI_EXPORT RlTextureSpaceState *RlImageTextureSpaceSlotGet(void *table, LtNat32 index);

// Per-thread duplicates of material records: a duplicate shares every
// shader and list of the original until re-pointed, and owns none of them.
LI_EXPORT _LtMaterial *RlMaterialRecordDuplicate(_LtMaterial *material);
LI_EXPORT void RlMaterialRecordFree(_LtMaterial *material);

// The driver's interrupt poll: non-zero sets bit 0x40 of the kit's
// interrupt word and answers 0x40; otherwise 0.
LI_EXPORT LtStatus RlShadingInterruptCheck(void);

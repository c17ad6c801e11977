// The run-time library shaders of GPU programs (class 0x6F0001): seven
// prototypes whose Cg text holds noise and wood helper functions, each with
// one lookup table handed to the program as a rectangle texture of floats
// through its one private uniform (a texture description that the instance
// owns). The gradient tables are built once per process; the simple noise2
// table is computed from the kit's two-dimensional noise and shared by the
// live instances that use it, made by the first and freed by the last.
#pragma once

#include "lisystem.h"

struct RlTextureInfo;

inline constexpr LtNat32 kRlRtLibraryClass = 0x6F0001;
inline constexpr LtNat32 kRlRtLibraryVersion = 0x05060300;

// The tables: entries of four floats (three for noise2), as the GPU program
// reads them.
// Gradients with the permutation in the fourth channel, 514 entries (the
// first 258 repeated from 256 on).
const float *RlRtGradientTable();
inline constexpr LtNat32 kRlRtGradientEntries = 514;
// Two-dimensional gradients with the permutation in the third channel, 514
// entries of three floats.
const float *RlRtNoise2Table();
// Gradients and permutation of the perlin and simple noise, 256 entries.
const float *RlRtPerlinTable();
// The simple noise2 table, 256 x 256 texels of four floats: held by the
// instances alive (null when none holds it or it could not be made).
const float *RlRtSimpleNoise2Acquire();
void RlRtSimpleNoise2Release();
const float *RlRtSimpleNoise2Current();
// The table computed afresh (the caller frees it with LiDeallocate); null
// when it cannot be allocated.
float *RlRtSimpleNoise2Compute();

// The Cg text of rld_noise3, rld_turbulence3 and rld_rough3 over
// "rld_noise3_LUT", which "RLD noise" shares and "RLD wood" renames.
const char *RlRtNoise3Text();

// One library prototype: its name, its Cg text, its lookup uniform and the
// table description's data, width, height and pixel format (1 RGBA, 0
// RGB). An instance's description is made at its creation.
struct RlRtLibrary
{
    const char *name;
    const char *text;
    const char *uniform;
    const float *(*table)();
    LtNat32 width, height, format;
    // Reset: the generator flags the library's code reads (0 none).
    LtNat32 generatorFlags;
    // The table is the shared simple noise2 one.
    bool sharedTable;
};
// Builds and registers the library's prototype; slot (0 to 6) keeps the
// library for its entries.
inline constexpr LtNat32 kRlRtLibraryCount = 7;
LtStatus RlRtLibraryConstruct(LtNat32 slot, const RlRtLibrary &library);
// The description an instance holds (null when none).
RlTextureInfo *RlRtLibraryDescription(void *data);

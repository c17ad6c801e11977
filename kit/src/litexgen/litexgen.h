// Texture generation (module 102, "litexgen"): bakes the rendered look of
// flat geometry into image files. Every polygon or mesh primitive of the
// current primitive list is split into groups of polygons of one plane;
// each group is rendered face-on with the advanced renderer's "Full" pass
// into a file of the module's image driver, and the primitive is replaced
// by copies that carry texture coordinates and a material made of the
// "wrapped image" colour over the "constant" reflectance. The restore pass
// puts the source primitives back.
#pragma once

#include "lisystem.h"

enum : LtNat32
{
    kRlTexGenModule = 102,
    // Passes.
    kRlTexGenGenerate = 0x660001,
    kRlTexGenNothing = 0x660002,
    kRlTexGenRestore = 0x660003,
    // Controls.
    kRlTexGenTexelSize = 0x660001,
    kRlTexGenMaximumExtent = 0x660002,
    kRlTexGenPrimitiveLimit = 0x660003,
    kRlTexGenSquare = 0x660004,
    kRlTexGenPowerOfTwo = 0x660005,
    kRlTexGenDriver = 0x660006,
    kRlTexGenListOrder = 0x660007,
    kRlTexGenDestroySources = 0x660008,
    kRlTexGenBaseName = 0x660009,
    kRlTexGenStoredValue = 0x66000A,
    kRlTexGenMinimumPixels = 0x66000B,
    // Primitive states.
    kRlTexGenConvertedDestroyed = 0x660000,
    kRlTexGenFailed = 0x660002,
    kRlTexGenConvertedKept = 0x660003,
    kRlTexGenExtraGroup = 0x660005,
};

// What the module keeps with a converted primitive (its state property).
struct RlTexGenState
{
    void *source;
    LtNat32 state;
    void *material;
};

LI_EXPORT LtStatus LiEntryTexGen(LtNat32 query, LtData *answer);
// The state record of a primitive the module made, or none.
LI_EXPORT RlTexGenState *RlTexGenStateOf(void *primitive);

// Material comparison: whether a material now looks different from
// another, and which of its shaders changed, so an interactive renderer
// keeps what did not change between frames.
#pragma once

#include "lisystem.h"

struct _LtMaterial;
struct _LtModelStateObject;
struct _LtPrimitive;
struct _LtShader;

// Answers of LiMaterialCompare (type LtEnum) and its modes.
constexpr LtNat32 kRlCompareSame = 0x50000, kRlCompareChanged = 0x50001, kRlCompareFailed = 0x50005;
constexpr LtNat32 kRlCompareDifferenceMask = 0x50087, kRlCompareReflectanceFirst = 0x50088,
                  kRlCompareReflectanceLast = 0x5008F;
// Bits of the shader difference mask.
constexpr LtNat32 kRlDiffTransparency = 0x01, kRlDiffDisplacement = 0x02, kRlDiffColour = 0x04,
                  kRlDiffTextureSpace = 0x08, kRlDiffReflectance = 0x10, kRlDiffAll = 0x1F;

// Compares two materials in a mode (0 counts as 0x50000) into a typed
// answer: an LtEnum for 0x50000 and 0x50005, the LtBitfield difference mask
// for 0x50087, a list ended by 0x50000 (type 16) for the reflectance modes.
// Another mode answers type 11 with value 0 and 0x40000012.
LI_EXPORT LtStatus LiMaterialCompare(_LtMaterial *first, _LtMaterial *second, LtNat32 mode, LtData *out);
// The bits of the shaders that differ (colour, transparency, displacement,
// reflectance, texture space, compared in that order); a failing shader
// comparison ends the work with the mask built so far and its status.
LI_EXPORT LtStatus RlMaterialShaderDifferences(_LtMaterial *first, _LtMaterial *second, LtNat32 *mask);

// The item of a primitive's shading-state object: the primitive and the
// shader it was shaded with.
struct RlPrimitiveShadingItem
{
    _LtPrimitive *primitive;
    _LtShader *shader;
};
// Bits of the shading-state difference mask (mode 0x50090).
constexpr LtNat32 kRlShadingStateModelState = 0x1, kRlShadingStateShader = 0x2,
                  kRlShadingStateTransform = 0x4;
constexpr LtNat32 kRlCompareShadingStateMask = 0x50090;
// Compares two primitives' shading states, each a model-state object whose
// item is an RlPrimitiveShadingItem: the material the model states hold
// for the first primitive's tag, whether each primitive has a transform,
// and the two shaders. Modes 0 (as 0x50000) and 0x50005 answer an LtEnum
// at the first difference; 0x50090 runs every test and answers the
// LtBitfield of the differences.
LI_EXPORT LtStatus RlPrimitiveShadingStateCompare(_LtModelStateObject *first, _LtModelStateObject *second,
                                                  LtNat32 mode, LtData *out);

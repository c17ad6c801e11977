// Material comparison over the shader database's shader comparison.
#include "sh_compr.h"

#include "lishader.h"
#include "sh_state.h"
#include "sh_cmprf.h"

#include <cmath>
#include <initializer_list>

struct _LtTransform;
// The primitive model's tag and transform of a primitive, when that model
// is present.
LI_EXPORT LtNat32 LiPrimitiveGetTag(_LtPrimitive *primitive);
LI_EXPORT _LtTransform *LiPrimitiveGetTransform(_LtPrimitive *primitive);

namespace
{

constexpr LtStatus kBadArgument = 0x20000012, kBadMode = 0x40000012;
// Colours and reals closer than this are the same to the eye.
constexpr double kSameWithin = 0.0001;

// Whether two shader slots hold equal shaders: both empty, or both set and
// the database finds no difference. status receives a failing comparison.
bool SameShader(LtShader a, LtShader b, LtStatus *status)
{
    // An empty slot never reaches the database: two empty slots are equal and one empty slot
    // against a set one differs, with status left untouched. A caller that reads status must
    // therefore set it to 0 first.
    if (!a || !b)
        return !a && !b;
    LtNat32 different = 0;
    // A failed comparison also returns false, so only status tells a failure from a real
    // difference.
    if (LtStatus s = LiShaderCompare(a, b, &different, nullptr)) {
        *status = s;
        return false;
    }
    return different == 0;
}

bool Near(double a, double b)
{
    // The limit itself is outside: 0.5 and 0.50005 are near, 0.5 and 0.5002 are not. A NaN on
    // either side makes the test false and so counts as a difference.
    return std::fabs(a - b) < kSameWithin;
}

// Whatever looks the same once the shaders are: the seven flags, the
// average colour, the three reals and the override shaders.
bool SameBeyondShaders(const _LtMaterial *a, const _LtMaterial *b)
{
    // The two arrays are matched by position, so a flag added to one must go in the same place in
    // the other, and the loop bound of 7 must grow with them.
    const LtNat32 flagsA[] = {a->transparent,    a->displaces,       a->transmits,
                              a->reflects,       a->hasTextureSpace, a->needsTextureCoordinates,
                              a->needsRayTracing};
    const LtNat32 flagsB[] = {b->transparent,    b->displaces,       b->transmits,
                              b->reflects,       b->hasTextureSpace, b->needsTextureCoordinates,
                              b->needsRayTracing};
    for (int i = 0; i < 7; ++i)
        if (flagsA[i] != flagsB[i])
            return false;
    // The limit applies to the distance between the colours, not to each channel. Channels that
    // are each 0.00006 apart give about 0.000104 and count as different, although each alone would
    // pass.
    double squared = 0;
    for (int i = 0; i < 3; ++i)
        squared += (a->averageColour[i] - b->averageColour[i]) * (a->averageColour[i] - b->averageColour[i]);
    // Written as a negated less-than so that a NaN channel ends here as a difference.
    if (!(std::sqrt(squared) < kSameWithin))
        return false;
    if (!Near(a->specularTransmission, b->specularTransmission) ||
        !Near(a->diffuseReflectance, b->diffuseReflectance) || !Near(a->thirdReal, b->thirdReal))
        return false;
    for (RlOverrideSlot slot : {kRlOverrideAll, kRlOverrideColour, kRlOverrideDisplacement,
                                kRlOverrideReflectance, kRlOverrideTransparency}) {
        // The status is dropped: an override comparison that fails reads as not the same, and
        // LiMaterialCompare then answers changed, not failed.
        LtStatus ignored = 0;
        if (!SameShader(a->overrides.slots[slot], b->overrides.slots[slot], &ignored))
            return false;
    }
    return true;
}

} // namespace

// Starts from every bit set and clears a bit only once its pair of shaders is proved equal, so
// whatever was not compared stays marked as different.
LtStatus RlMaterialShaderDifferences(_LtMaterial *first, _LtMaterial *second, LtNat32 *mask)
{
    if (!mask)
        return kBadArgument;
    // One missing material differs in everything (0x1F); two missing ones do not differ (0).
    if (!first || !second) {
        *mask = first || second ? kRlDiffAll : 0;
        return 0;
    }
    *mask = kRlDiffAll;
    const struct
    {
        RlMaterialSlot slot;
        LtNat32 bit;
    } order[] = {{kRlSlotColour, kRlDiffColour},
                 {kRlSlotTransparency, kRlDiffTransparency},
                 {kRlSlotDisplacement, kRlDiffDisplacement},
                 {kRlSlotReflectance, kRlDiffReflectance},
                 {kRlSlotTextureSpace, kRlDiffTextureSpace}};
    for (const auto &o : order) {
        LtStatus status = 0;
        const bool same = SameShader(first->slots[o.slot], second->slots[o.slot], &status);
        // If colour is equal and transparency then fails, the mask left behind is 0x1F without
        // 0x04, which is 0x1B: the failing slot and those after it still count as different.
        if (status)
            return status;
        if (same)
            *mask &= ~o.bit;
    }
    return 0;
}

// Picks one of three answers by mode: a single verdict, the mask of differing shaders, or the term
// and ray lists of RlMaterialCompareReflectance. Once out is known to be set, each path gives it a
// typed answer or hands it to the reflectance comparison to fill.
LtStatus LiMaterialCompare(_LtMaterial *first, _LtMaterial *second, LtNat32 mode, LtData *out)
{
    if (!out)
        return kBadArgument;
    if (mode == 0)
        mode = kRlCompareSame;
    // Both modes take the same path and give the same answers.
    if (mode == kRlCompareSame || mode == kRlCompareFailed) {
        if (!first || !second) {
            *out = RlDataNat32(first || second ? kRlCompareChanged : kRlCompareSame, LtTypeEnum);
            return 0;
        }
        LtNat32 mask = 0;
        if (LtStatus status = RlMaterialShaderDifferences(first, second, &mask)) {
            *out = RlDataNat32(kRlCompareFailed, LtTypeEnum);
            return status;
        }
        // The flags, colour, reals and overrides are looked at only when the mask is 0, since one
        // differing shader already settles the verdict.
        const bool same = mask == 0 && SameBeyondShaders(first, second);
        *out = RlDataNat32(same ? kRlCompareSame : kRlCompareChanged, LtTypeEnum);
        return 0;
    }
    if (mode == kRlCompareDifferenceMask) {
        LtNat32 mask = 0;
        // The mask is handed out even when the status is a failure, with the bits of the
        // uncompared shaders still set.
        LtStatus status = RlMaterialShaderDifferences(first, second, &mask);
        *out = RlDataNat32(mask, LtTypeBitfield);
        return status;
    }
    if (mode >= kRlCompareReflectanceFirst && mode <= kRlCompareReflectanceLast) {
        // Running the reflectance shaders swaps the callbacks of the shading
        // context and of every event handler, which render threads read:
        // while an image is set up nothing is swapped.
        RlShadingContext *c = RlShadingContextGet();
        // A missing context passes this test and is refused by RlMaterialCompareReflectance
        // itself.
        if (c && (c->imageInitialised || c->threadInitialised)) {
            *out = RlDataNat32(kRlCompareFailed, LtTypeEnum);
            return kBadArgument;
        }
        return RlMaterialCompareReflectance(first, second, mode, out);
    }
    *out = RlDataPointer(nullptr);
    return kBadMode;
}

namespace
{

LtModelState StateOf(LtModelStateObject object)
{
    // The model state is two owners up from the object. A null object or a null first owner gives
    // null, which the caller treats as having no state.
    return object && object->owner ? object->owner->owner : nullptr;
}

const RlPrimitiveShadingItem *ItemOf(LtModelStateObject object)
{
    // Static, so the reference to an empty item outlives the call: an object without an item reads
    // as having no primitive and no shader. The object itself must not be null, which the caller
    // ensures by testing StateOf first.
    static constexpr RlPrimitiveShadingItem kNone{};
    return object->item ? static_cast<const RlPrimitiveShadingItem *>(object->item) : &kNone;
}

bool HasTransform(_LtPrimitive *primitive)
{
    return primitive && LiPrimitiveGetTransform(primitive);
}

} // namespace

// Tests the material, then the presence of a transform, then the shader. The plain modes return at
// the first difference, while the mask mode gathers a bit from each test, so a differing transform
// and shader give 0x4 | 0x2 = 0x6.
LtStatus RlPrimitiveShadingStateCompare(LtModelStateObject first, LtModelStateObject second, LtNat32 mode,
                                        LtData *out)
{
    if (!out)
        return kBadArgument;
    if (mode == 0)
        mode = kRlCompareSame;
    if (mode != kRlCompareSame && mode != kRlCompareFailed && mode != kRlCompareShadingStateMask) {
        *out = RlDataNat32(kRlCompareFailed, LtTypeEnum);
        return kBadMode;
    }
    LtModelState firstState = StateOf(first), secondState = StateOf(second);
    if (!firstState || !secondState) {
        *out = RlDataNat32(firstState ? kRlCompareChanged : kRlCompareSame, LtTypeEnum);
        return kBadMode;
    }
    const bool everyTest = mode == kRlCompareShadingStateMask;
    const RlPrimitiveShadingItem *a = ItemOf(first), *b = ItemOf(second);
    LtNat32 marked = 0;

    // The tag comes from the first primitive alone and is used for both model states; without a
    // primitive it is 0.
    const LtNat32 tag = a->primitive ? LiPrimitiveGetTag(a->primitive) : 0;
    LtData material{};
    const LtStatus stateStatus =
        LiModelStateCompare(firstState, secondState, kRlClassMaterials, tag, nullptr, &material);
    // A failed comparison sets the same bit as a difference, so the mask cannot tell them apart.
    if (stateStatus || material.value.n32 != kRlModelStateSame) {
        marked |= kRlShadingStateModelState;
        // The plain modes pass on the model states' own answer, or the failed answer. The function
        // still returns 0, so a caller has to read the answer and not just the status.
        if (!everyTest) {
            *out = RlDataNat32(stateStatus ? kRlCompareFailed : material.value.n32, LtTypeEnum);
            return 0;
        }
    }
    // Only having a transform is compared: two primitives with different transforms pass this
    // test.
    if (HasTransform(a->primitive) != HasTransform(b->primitive)) {
        marked |= kRlShadingStateTransform;
        if (!everyTest) {
            *out = RlDataNat32(kRlCompareChanged, LtTypeEnum);
            return 0;
        }
    }
    LtStatus shaderStatus = 0;
    if (!SameShader(a->shader, b->shader, &shaderStatus)) {
        marked |= kRlShadingStateShader;
        // A comparison that failed is not reported as a change.
        if (!everyTest) {
            *out = RlDataNat32(shaderStatus ? kRlCompareFailed : kRlCompareChanged, LtTypeEnum);
            return 0;
        }
    }
    *out = everyTest ? RlDataNat32(marked, LtTypeBitfield) : RlDataNat32(kRlCompareSame, LtTypeEnum);
    return 0;
}

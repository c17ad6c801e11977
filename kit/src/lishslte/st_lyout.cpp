// "layout": the current texture coordinates scaled, then rotated about
// the texture origin, then offset, as a 2D texture space built from five
// arguments.
#include "st_space.h"
#include "st_tx2d.h"
#include "lixform.h"

namespace
{

// Turns an angle, two scales and two offsets into one 2D placement and leaves the evaluation to
// the shared 2D space entries. Prepare has to run first: it stores the transform at kPlacement,
// the index that the flag and release entries are instantiated on. The enum lists positions, so it
// follows the order of the argument table.
enum : LtNat32
{
    kRotation, // arguments (degrees, then scales and offsets)
    kSScale,
    kTScale,
    kSOffset,
    kTOffset,
    kPlacement, // "texture transformation 2d", written by prepare
};

LtStatus Prepare(void *data)
{
    LtTransform placement = LiTransformCreate();
    // If no transform could be created, the steps are skipped and the null handle is still passed
    // on, with false as the last argument.
    if (placement) {
        static constexpr LtFloat kOrigin[3] = {0, 0, 0}, kAxis[3] = {0, 0, 1};
        const LtFloat offset[3] = {RlStReal(data, kSOffset), RlStReal(data, kTOffset), 0};
        // The order decides the result: with no rotation, an s scale of 2 and an s offset of 1,
        // 0.5 becomes 0.5 * 2 + 1 = 2, where offsetting first would give 3.
        LiTransformScale(placement, RlStReal(data, kSScale), RlStReal(data, kTScale), 1.0);
        LiTransformRotateAxis(placement, kOrigin, kAxis, RlStReal(data, kRotation));
        LiTransformTranslate(placement, offset);
    }
    return RlStSpace2DPlace(data, kPlacement, placement, placement != nullptr);
}

} // namespace

LtStatus rls_layout_texture_space(void)
{
    static constexpr RlStRange kRotationLimits = RlStBetween(-180, 180);
    const RlStArgument arguments[] = {
        RlStSpaceReal(23, "rotation", 0, kRlVersion56, &kRotationLimits),
        RlStSpaceReal(24, "s scale", 1, kRlVersion56, &kRlStOpen),
        RlStSpaceReal(25, "t scale", 1, kRlVersion56, &kRlStOpen),
        RlStSpaceReal(26, "s offset", 0, kRlVersion56, &kRlStOpen),
        RlStSpaceReal(27, "t offset", 0, kRlVersion56, &kRlStOpen),
        RlStSpace2DPlacementArgument(),
    };
    return RlStConstruct({
        .shaderClass = 0x50005,
        .name = "layout",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kRlStSpace2DUniforms,
        .globals = kRlStSpace2DGlobals,
        .defaultFlags = {1, 0, 3, 0x440023, 0, 0, 0, 0},
        .evaluate = RlStSpace2DEvaluate,
        .prepare = Prepare,
        .setFlags = RlStSpace2DSetFlags<kPlacement>,
        .release = RlStSpace2DReleaseEntry<kPlacement>,
    });
}

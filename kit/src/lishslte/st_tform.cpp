// "transformation": the current texture coordinates through a kit
// transform given as an argument (its 2D part).
#include "st_tx2d.h"
#include "lixform.h"

namespace
{

enum : LtNat32
{
    kTransformation, // arguments
    kPlacement,      // "texture transformation 2d", written by prepare
};

LtStatus Prepare(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, kTransformation, &v);
    auto *given = static_cast<LtTransform>(v.value.ptr);
    // The instance destroys its placement on release or on the next prepare, so it gets a copy and
    // the argument's transform stays untouched.
    LtTransform copy = given ? LiTransformCopy(given) : nullptr;
    // With no transform given, the null placement counts as made and means identity; only a failed
    // copy passes false, which leaves the instance without a space and returns 0x20000006.
    return RlStSpace2DPlace(data, kPlacement, copy, !given || copy);
}

} // namespace

LtStatus rls_transformation_texture_spac(void)
{
    // Entries must stay in the enum's order, because prepare, set-flags and release all reach them
    // by index.
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "transformation",
         .fallback = RlDataPointer(nullptr),
         .version = kRlVersion56},
        RlStSpace2DPlacementArgument(),
    };
    return RlStConstruct({
        .shaderClass = 0x50005,
        .name = "transformation",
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

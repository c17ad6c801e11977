// The 2D texture space of "transformation" and "layout", kept in their
// instance data.
#include "st_tx2d.h"
#include "lixform.h"
#include "si_txs2d.h"

namespace
{

constexpr LtStatus kNoMemory = 0x20000006;
constexpr LtNat32 kSpaceUniform = 0;
// The 2D space's arguments: the family (5, the affine transform) and the
// transform it copies.
constexpr LtNat32 kModeArgument = 1, kTransformArgument = 12;
constexpr LtInt32 kTransformMode = 5;

void *Pointer(void *data, LtNat32 kind, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v.value.ptr;
}

void SetPointer(void *data, LtNat32 kind, LtNat32 index, void *pointer)
{
    LtData v = RlDataPointer(pointer);
    RlShaderDataSetItem(data, kind, index, &v);
}

} // namespace

void RlStSpace2DForget(void *data, LtNat32 transformArgument)
{
    SetPointer(data, kRlStUniform, kSpaceUniform, nullptr);
    SetPointer(data, kRlStArgument, transformArgument, nullptr);
}

void RlStSpace2DRelease(void *data, LtNat32 transformArgument)
{
    if (auto *space = static_cast<LiTextureSpace2D *>(Pointer(data, kRlStUniform, kSpaceUniform)))
        LiTextureSpace2DDestroy(space);
    if (auto *transform = static_cast<LtTransform>(Pointer(data, kRlStArgument, transformArgument)))
        LiTransformDestroy(transform);
    RlStSpace2DForget(data, transformArgument);
}

// The 2D space maps through the inverse of the placement, as the OpenGL
// renderer does with "texture transformation 2d": a placement that scales
// by 2 maps s = 1 to 0.5. The space gets the inverted copy; a placement
// that cannot be inverted gives it the placement itself, which its reset
// then leaves without a mapping.
LtStatus RlStSpace2DPlace(void *data, LtNat32 transformArgument, _LtTransform *placement, bool made)
{
    RlStSetFlagSet(data, 5, 5);
    RlStSpace2DRelease(data, transformArgument);
    LiTextureSpace2D *space = made ? LiTextureSpace2DCreate() : nullptr;
    if (space) {
        const LtData mode = RlDataNat32(kTransformMode, LtTypeEnum);
        bool ready = LiTextureSpace2DSetArg(space, kModeArgument, &mode) == 0;
        if (ready && placement) {
            LtTransform inverse = LiTransformCopy(placement);
            if (inverse && LiTransformInvert(inverse) != 0) {
                LiTransformDestroy(inverse);
                inverse = LiTransformCopy(placement);
            }
            // The space keeps a copy of its own.
            const LtData transform = RlDataPointer(inverse);
            ready = inverse && LiTextureSpace2DSetArg(space, kTransformArgument, &transform) == 0;
            if (inverse)
                LiTransformDestroy(inverse);
        }
        if (!ready) {
            LiTextureSpace2DDestroy(space);
            space = nullptr;
        }
    }
    if (!space) {
        if (placement)
            LiTransformDestroy(placement);
        return kNoMemory;
    }
    // A singular placement leaves the space without a mapping: it then
    // passes the coordinates through unchanged.
    LiTextureSpace2DReset(space);
    SetPointer(data, kRlStUniform, kSpaceUniform, space);
    SetPointer(data, kRlStArgument, transformArgument, placement);
    return 0;
}

LtStatus RlStSpace2DEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    auto *space = static_cast<LiTextureSpace2D *>(Pointer(data, kRlStUniform, kSpaceUniform));
    if (space)
        LiTextureSpace2DTransform(space, nullptr, &g->s, &g->t, nullptr, &g->ds, &g->dt, g->dPds, g->dPdt);
    return 0;
}

// "wrapped mask" (an image's first channel as the coverage) and "wrapped
// image" (an image's colour as the transmitted colour) transparencies:
// the image, given or read from a file, tiled over the texture
// coordinates by "scale" and "aspect ratio" through the image handling the
// image colours share.
#include "lishlite.h"

#include "lidriver.h"
#include "lt_kit.h"
#include "si_tex.h"
#include "st_image.h"

#include <algorithm>
#include <vector>

namespace
{

// Builds two transparency shaders that differ in what they take from the image: the mask samples
// one channel into alpha, the other samples three channels into To. The RlStImage calls prepare
// and sample the picture, and the layout tells them which arguments and uniform slots to use.
// Flags stores an empty texture information for a new instance, Prepare points it at the current
// pixels and derives the tiling factors, and End gives both back. The CPU samplers work through
// the layout, while the GPU text reads uniform slots 3 and 4.
constexpr RlStImageLayout kLayout{.fileName = 0,
                                  .image = 1,
                                  .scale = 2,
                                  .aspectRatio = 3,
                                  .softness = 4,
                                  .mapPointer = 5,
                                  .xResolution = 5,
                                  .yResolution = 6,
                                  .imagePointer = 7,
                                  .imageFile = 8,
                                  .texture = 0,
                                  .softnessFactor = 1,
                                  .space = 2,
                                  .hasMapPointer = false};
// Equal to kLayout but for greyKeepsOneChannel. Flags and End serve both shaders with kLayout;
// Prepare and the mask samplers need this one.
constexpr RlStImageLayout kMaskLayout = [] {
    RlStImageLayout l = kLayout;
    l.greyKeepsOneChannel = true;
    return l;
}();
// The uniform slots after the three the layout takes (0 to 2). They are positions in kMaskUniforms
// and kImageUniforms, so those lists and these numbers have to change together.
constexpr LtNat32 kParams = 3, kInfoSlot = 4;

// Null when no texture information is stored: v starts zeroed, and End leaves a null pointer in
// the slot.
RlTextureInfo *Info(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kInfoSlot, &v);
    return static_cast<RlTextureInfo *>(v.value.ptr);
}

// Keys 0, 1 and 2 take the pixel address, the width and the height; the three have to describe the
// same image.
void SetInfo(RlTextureInfo *info, const void *pixels, LtNat32 width, LtNat32 height)
{
    const LtData d = RlDataPointer(pixels), w = RlDataNat32(width), h = RlDataNat32(height);
    LiTextureInfoSet(info, 0, &d);
    LiTextureInfoSet(info, 1, &w);
    LiTextureInfoSet(info, 2, &h);
}

// Every exit returns the status of the image handling, so a missing texture information or source
// image is not reported as a failure of its own.
template <bool Mask>
LtStatus Prepare(void *data)
{
    const RlStImageLayout &layout = Mask ? kMaskLayout : kLayout;
    const LtStatus status = RlStImagePrepare(data, layout);
    RlTextureInfo *info = Info(data);
    if (!info)
        return status;
    // Emptied first, so that when no source image is found below, the information does not keep
    // the pixels of an earlier one.
    SetInfo(info, nullptr, 0, 0);
    LtImage source = LiTextureGetSourceImage(RlStImageTexture(data, layout));
    if (!source)
        return status;
    SetInfo(info, source->data, source->width, source->height);
    if (Mask) {
        // An 8-bit source gets format 3, any other depth format 0. The plain image does not set
        // key 4 at all.
        const LtData format = RlDataNat32(source->depth == 8 ? 3 : 0, LtTypeEnum);
        LiTextureInfoSet(info, 4, &format);
    }
    const double scale = RlStReal(data, layout.scale), aspect = RlStReal(data, layout.aspectRatio);
    // The repeats per unit of texture coordinate; the GPU text multiplies s by y and t by x. Scale
    // 2 and aspect ratio 4 give (0.5, 0.125), so one copy of the image spans 8 in s and 2 in t.
    RlLtSetPointSlot(data, kParams, 1 / scale, 1 / (scale * aspect), 0, 0);
    return status;
}

LtStatus Flags(void *data)
{
    RlStImageClear(data, kLayout);
    // Made once and kept in its slot until End; Prepare only rewrites its contents, and returns
    // early when the slot holds null.
    const LtData info = RlDataPointer(LiTextureInfoCreate());
    RlShaderDataSetItem(data, kRlStUniform, kInfoSlot, &info);
    // The GPU code reads both texture coordinates and writes To and Alpha.
    RlStSetFlagSet(data, 7, 0x740);
    return 0;
}

LtStatus End(void *data)
{
    RlStImageRelease(data, kLayout);
    if (RlTextureInfo *info = Info(data))
        LiTextureInfoDestroy(info, 0);
    // Cleared so that a second call finds no information to destroy again.
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStUniform, kInfoSlot, &none);
    return 0;
}

// Used as evaluate, with MaskArea as evaluateFull; To is left alone by both.
LtStatus MaskPoint(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    RlStImageSamplePoint(g, data, kMaskLayout, &g->alpha, 1);
    return 0;
}

LtStatus MaskArea(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    RlStImageSampleArea(g, data, kMaskLayout, &g->alpha, 1);
    return 0;
}

// Writes the three channels of To and leaves alpha alone.
LtStatus ImagePoint(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    RlStImageSamplePoint(g, data, kLayout, g->To, 3);
    return 0;
}

LtStatus ImageArea(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    RlStImageSampleArea(g, data, kLayout, g->To, 3);
    return 0;
}

// Params and TextureMap are the names kMaskUniforms gives slots 3 and 4; a renamed uniform has to
// be renamed here too.
constexpr const char *kMaskGpu = R"(    float2 st = float2(Params.y * TexCoords.x, Params.x * TexCoords.y);
    Alpha = tex2D(TextureMap, st).r;
)";

// The image's colour is the transmitted colour, as on the CPU; its
// smallest channel is the coverage.
constexpr const char *kImageGpu = R"(    float2 st = float2(Params.y * TexCoords.x, Params.x * TexCoords.y);
    To = tex2D(Filter, st).rgb;
    Alpha = min(To.r, min(To.g, To.b));
)";

// The order of the argument list is what kLayout's numbers refer to: file name 0, image 1, scale
// 2, aspect ratio 3, softness 4, then the predefined entries 5 to 8. An argument inserted in
// between shifts the later ones.
LtStatus Construct(bool mask)
{
    // Static because the softness argument stores its address.
    static constexpr RlStRange kSoftness = RlStAtLeast(0);
    std::vector<RlStArgument> arguments = {
        RlStImageFileName(),
        RlStImageDictionary(10062),
        RlStImageDictionary(10001),
        RlStImageDictionary(10071),
        RlLtOwn(29, "softness", RlLtReal(1.0), &kSoftness),
    };
    LtData none{};
    none.type = LtTypeInt32;
    arguments.push_back(
        RlLtOwn(8, "wrapped x resolution", none, nullptr, nullptr, kRlVersion56, kRlLtPredefined));
    arguments.push_back(
        RlLtOwn(9, "wrapped y resolution", none, nullptr, nullptr, kRlVersion56, kRlLtPredefined));
    arguments.push_back(RlLtOwn(10, "shader image ptr", RlDataPointer(nullptr), nullptr, nullptr,
                                kRlVersion56, kRlLtPredefined));
    arguments.push_back(
        RlLtOwn(11, "shader image file", RlDataText(""), nullptr, nullptr, kRlVersion56, kRlLtPredefined));
    // Has to come after the nine arguments above: kHistories pairs arguments 0 and 1 with
    // positions 9 and 10.
    RlStImageAddOlder(arguments, 25, 26);
    static const RlStHistory kHistories[] = {{0, 9}, {1, 10}};
    static const RlStUniform kMaskUniforms[] = {{"Unnamed", LtTypeGenericPtr, 0x100},
                                                {"Unnamed", LtTypeFloat, 0x100},
                                                {"Unnamed", LtTypeGenericPtr, 0x100},
                                                {"Params", kRlStTypeHPoint, 0x700},
                                                {"TextureMap", LtTypeGenericPtr, 0xF00}};
    static const RlStUniform kImageUniforms[] = {{"Unnamed", LtTypeGenericPtr, 0x100},
                                                 {"Unnamed", LtTypeFloat, 0x100},
                                                 {"Unnamed", LtTypeGenericPtr, 0x100},
                                                 {"Params", kRlStTypeHPoint, 0x700},
                                                 {"Filter", LtTypeGenericPtr, 0xF00}};
    static const char *const kMaskGlobals[] = {"s", "t", "dPds", "dPdt", "alpha", "ds", "dt"};
    static const char *const kImageGlobals[] = {"To", "s", "t", "dPds", "dPdt", "ds", "dt"};
    RlStDeclaration d{
        .shaderClass = kRlLtTransparencyClass,
        .name = mask ? "wrapped mask" : "wrapped image",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms =
            mask ? std::span<const RlStUniform>(kMaskUniforms) : std::span<const RlStUniform>(kImageUniforms),
        .globals =
            mask ? std::span<const char *const>(kMaskGlobals) : std::span<const char *const>(kImageGlobals),
        .evaluate = mask ? MaskPoint : ImagePoint,
        .evaluateFull = mask ? MaskArea : ImageArea,
        .prepare = mask ? Prepare<true> : Prepare<false>,
        .setFlags = Flags,
        .release = End,
        .gpuText = mask ? kMaskGpu : kImageGpu,
    };
    // The two shaders differ only in the second word.
    const LtNat32 flags[8] = {1, mask ? 1u : 2u, 3, 0x440023, 0, 0, 0, 0};
    std::copy_n(flags, 8, d.defaultFlags);
    return RlStConstruct(d);
}

} // namespace

LtStatus rls_wrapped_mask_transparency(void)
{
    return Construct(true);
}

LtStatus rls_wrapped_image_transparency(void)
{
    return Construct(false);
}

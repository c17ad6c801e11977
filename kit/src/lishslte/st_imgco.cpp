// "wrapped image": an image wrapped over the surface by its texture
// coordinates, with a GPU text that scales the coordinates and reads the
// image through a texture description of its pixels.
#include "st_image.h"
#include "sh_pipe.h"
#include "si_tex.h"
#include "liiomgr.h"

namespace
{

// Arguments: the 7.1 definitions, the predefined reports, the 5.6 ones.
constexpr RlStImageLayout kLayout{.fileName = 0,
                                  .image = 1,
                                  .scale = 2,
                                  .aspectRatio = 3,
                                  .softness = 4,
                                  .mapPointer = 5,
                                  .xResolution = 6,
                                  .yResolution = 7,
                                  .imagePointer = 8,
                                  .imageFile = 9,
                                  .texture = 0,
                                  .softnessFactor = 1,
                                  .space = 2};
// Uniforms of the GPU text: "Params" and "TextureMap".
constexpr LtNat32 kParams = 3, kTextureMap = 4;
// Flag set 7: the GPU text writes Co and reads both texture coordinates.
constexpr LtNat32 kGpuGlobals = 0x620;
// Texture description items: pixel pointer, width, height.
constexpr LtNat32 kInfoData = 0, kInfoWidth = 1, kInfoHeight = 2;

// Null before SetFlags has stored a description and again after Release; callers test for it.
RlTextureInfo *Info(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kTextureMap, &v);
    return static_cast<RlTextureInfo *>(v.value.ptr);
}

// Sets pixels and size together so that they agree; a null pointer with zero sizes empties the
// description.
void SetInfo(RlTextureInfo *info, const void *pixels, LtNat32 width, LtNat32 height)
{
    const LtData d = RlDataPointer(pixels), w = RlDataNat32(width), h = RlDataNat32(height);
    LiTextureInfoSet(info, kInfoData, &d);
    LiTextureInfoSet(info, kInfoWidth, &w);
    LiTextureInfoSet(info, kInfoHeight, &h);
}

LtStatus Prepare(void *data)
{
    // This comes first because it replaces the texture, and with it the pixels the description
    // pointed at. Without a description only the GPU values are skipped; the lookups on the CPU
    // need none of them.
    const LtStatus status = RlStImagePrepare(data, kLayout);
    RlTextureInfo *info = Info(data);
    if (!info)
        return status;
    // The description points at the texture's own copy of its image,
    // which lives as long as the texture.
    SetInfo(info, nullptr, 0, 0);
    LtImage source = LiTextureGetSourceImage(RlStImageTexture(data, kLayout));
    // The two image entry points are tested as pointers before being called. If either is absent,
    // or there is no source image, the description stays empty.
    LtImageFields fields{};
    if (source && RlImageGetFields && RlImageGetPixelBuffer && RlImageGetFields(source, &fields) == 0)
        SetInfo(info, RlImageGetPixelBuffer(source), fields.width, fields.height);
    // These must match the scaling of the texture space. With scale 2 and aspect ratio 1.5,
    // Params.x is 1/2 and Params.y is 1/3; the GPU text multiplies t by Params.x and s by
    // Params.y, so the order is crosswise.
    const double scale = RlStReal(data, kLayout.scale), aspect = RlStReal(data, kLayout.aspectRatio);
    LtData params{};
    // The value is read first so that the components not set below keep what they held.
    RlShaderDataGetItem(data, kRlStUniform, kParams, &params);
    params.type = kRlStTypeHPoint;
    params.value.v[0] = 1 / scale;
    params.value.v[1] = 1 / (aspect * scale);
    RlShaderDataSetItem(data, kRlStUniform, kParams, &params);
    return status;
}

// The description is created once per instance here and only refilled by each Prepare.
LtStatus SetFlags(void *data)
{
    RlStImageClear(data, kLayout);
    const LtData info = RlDataPointer(LiTextureInfoCreate());
    RlShaderDataSetItem(data, kRlStUniform, kTextureMap, &info);
    RlStSetFlagSet(data, 7, kGpuGlobals);
    return 0;
}

LtStatus Release(void *data)
{
    // The description still points at the released texture's pixels for a moment, but nothing
    // reads them before it is destroyed below.
    RlStImageRelease(data, kLayout);
    // The pixels the description points at are the texture's image's.
    if (RlTextureInfo *info = Info(data))
        LiTextureInfoDestroy(info, 0);
    // Cleared so that Info answers null and a second release does not destroy the description
    // again.
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStUniform, kTextureMap, &none);
    return 0;
}

LtStatus EvaluatePoint(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    RlStImageLookupPoint(g, data, kLayout);
    return 0;
}

LtStatus EvaluateArea(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    RlStImageLookupArea(g, data, kLayout);
    return 0;
}

} // namespace

// Declares the shader. The order of the arguments and of the uniforms is a contract with kLayout,
// kParams and kTextureMap, which address them by position; inserting one means renumbering those.
LtStatus rls_wrapped_image_colour(void)
{
    static constexpr RlStRange kSoftness = RlStAtLeast(0);
    std::vector<RlStArgument> arguments = {
        RlStImageFileName(),
        RlStImageDictionary(10062),
        RlStImageDictionary(10001),
        RlStImageDictionary(10071),
        {.kind = RlStKind::Own,
         .id = 29,
         .name = "softness",
         .fallback = RlDataReal(1.0, LtTypeFloat),
         .version = kRlVersion56,
         .limits = &kSoftness},
    };
    // The reports take positions 5 to 9 and the older definitions 10 and 11, so these two calls
    // cannot be swapped.
    RlStImageAddReports(arguments);
    RlStImageAddOlder(arguments, 25, 26);
    // Pairs positions: the current "file name" at 0 with the older one at 10, and "image" at 1
    // with 11.
    static const RlStHistory kHistories[] = {{0, 10}, {1, 11}};
    // The first three entries are the texture, the softness factor and the texture space, the last
    // two the values the GPU text names.
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeGenericPtr, 0x100},
                                            {"Unnamed", LtTypeFloat, 0x100},
                                            {"Unnamed", LtTypeGenericPtr, 0x100},
                                            {"Params", kRlStTypeHPoint, 0x700},
                                            {"TextureMap", LtTypeGenericPtr, 0xF00}};
    // Besides the result, these are the globals that the area lookup maps and restores.
    static const char *const kGlobals[] = {"Co", "s", "t", "dPds", "dPdt", "ds", "dt"};
    return RlStConstruct({
        .shaderClass = 0x50001,
        .name = "wrapped image",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {1, 0, 3, 0x440023, 0, 0, 0, 0},
        .evaluate = EvaluatePoint,
        .evaluateFull = EvaluateArea,
        .prepare = Prepare,
        .setFlags = SetFlags,
        .release = Release,
        .gpuText = "   float2 st_Coords;  st_Coords.x = Params.y*TexCoords.x;  st_Coords.y = "
                   "Params.x*TexCoords.y;  Co = tex2D(TextureMap, st_Coords).rgb;",
    });
}

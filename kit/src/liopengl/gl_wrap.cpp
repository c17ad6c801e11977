// The wrapped image shaders' prototypes and entries.
#include "gl_wrap.h"

#include "liiomgr.h"
#include "limemman.h"
#include "lishaddb.h"
#include "si_tex.h"
#include "st_cnstr.h"

#include <cmath>

namespace
{

constexpr LtNat32 kVersion74 = 0x07040300, kVersion56 = 0x05060300;
// Arguments, in declaration order.
enum : LtNat32
{
    // Reset and Destroy use these values as positions of kind 1 items, so they must follow the
    // order of the arguments array in Build.
    kImage,
    kSScale,
    kTScale,
    kShaderImage,
    kShaderImageFile,
};

struct Kind
{
    LtNat32 shaderClass;
    const char *name;
    // Private positions of the texture and of "Params".
    LtNat32 texture, params;
    LtNat32 generatorFlags;
    const char *text;
};

// Indexed by RlGlWrapKind, so the rows must keep the enumerators' order. The sampler names in the
// text must match the uniform names given in Build. For transmission the image is inverted: a
// texel (1, 0.5, 0.25) gives To (0, 0.5, 0.75) and Alpha 0, the smallest of the three.
const Kind kKinds[3] = {
    {0x50001, "gl wrapped image", 0, 1, 0x620,
     "    Co = tex2D(TextureMap, float2(Params.x * TexCoords.x, Params.y * TexCoords.y)).rgb;\n"},
    {0x50003, "gl wrapped image", 1, 0, 0x740,
     "    To = float3(1.0, 1.0, 1.0) - tex2D(Filter, float2(Params.x * TexCoords.x, Params.y * "
     "TexCoords.y)).rgb;\n"
     "    Alpha = min(To.x, min(To.y, To.z));\n"},
    {0x50003, "gl wrapped mask", 1, 0, 0x640,
     "    Alpha = tex2D(TextureMap, float2(Params.x * TexCoords.x, Params.y * TexCoords.y)).a;\n"},
};

const Kind &Of(RlGlWrapKind kind)
{
    return kKinds[static_cast<int>(kind)];
}

LtData Item(void *data, LtNat32 kind, LtNat32 index)
{
    // Zeroed first because the status of the read is dropped.
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v;
}

void SetItem(void *data, LtNat32 kind, LtNat32 index, const LtData &value)
{
    RlShaderDataSetItem(data, kind, index, &value);
}

LtData Pointer(void *p)
{
    LtData d = RlDataPointer(p);
    d.type = LtTypeGenericPtr;
    return d;
}

template <RlGlWrapKind K>
LtStatus Create(void *data)
{
    const Kind &k = Of(K);
    // The description is made once per instance; Reset only refills it and Destroy frees it.
    SetItem(data, 2, k.texture, Pointer(LiTextureInfoCreate()));
    // Null tells the first Reset that no earlier image is held.
    SetItem(data, 1, kShaderImage, Pointer(nullptr));
    RlStSetFlagSet(data, 7, k.generatorFlags);
    return 0;
}

template <RlGlWrapKind K>
LtStatus Reset(void *data)
{
    const Kind &k = Of(K);
    auto *image = static_cast<LtImage>(Item(data, 1, kImage).value.ptr);
    // The instance owns the image it was given: one it held before and is
    // now replaced goes.
    auto *held = static_cast<LtImage>(Item(data, 1, kShaderImage).value.ptr);
    // A reset with the same image must keep it, as it is stored and read again below. A null image
    // still releases the held one.
    if (held && held != image)
        LiImageDestroy(held);
    SetItem(data, 1, kShaderImage, Pointer(image));
    // The file name's text is the instance's copy: freed before it is
    // cleared.
    LtData noFile = Item(data, 1, kShaderImageFile);
    // The pointer is cleared after the free, so a second reset does not free the text twice.
    if (noFile.type == LtTypeString && noFile.value.str)
        LiDeallocate(const_cast<char *>(noFile.value.str));
    noFile.type = LtTypeString;
    noFile.value.str = nullptr;
    SetItem(data, 1, kShaderImageFile, noFile);
    auto *info = static_cast<RlTextureInfo *>(Item(data, 2, k.texture).value.ptr);
    if (!info)
        return 0;
    const LtData none = RlDataPointer(nullptr), zero = RlDataNat32(0, LtTypeNat32);
    // Cleared before the checks below, so that an early return leaves no pixels or size of an
    // image just destroyed.
    LiTextureInfoSet(info, 0, &none);
    LiTextureInfoSet(info, 1, &zero);
    LiTextureInfoSet(info, 2, &zero);
    if (!image || !RlImageGetFields || !RlImageGetPixelBuffer)
        return 0;
    LtImageFields f{};
    RlImageGetFields(image, &f);
    const LtData pixels = RlDataPointer(RlImageGetPixelBuffer(image)),
                 width = RlDataNat32(f.width, LtTypeNat32), height = RlDataNat32(f.height, LtTypeNat32);
    LiTextureInfoSet(info, 0, &pixels);
    LiTextureInfoSet(info, 1, &width);
    LiTextureInfoSet(info, 2, &height);
    // Only the mask's text reads the texture's alpha, so only it sets this field.
    if (K == RlGlWrapKind::Mask) {
        const LtData alpha = RlDataNat32(3, LtTypeNat32);
        LiTextureInfoSet(info, 4, &alpha);
    }
    // Params multiplies the texture coordinates, so a scale is stored inverted: 2 gives 0.5 and
    // the image appears twice as large. A scale of 0, or one that is not finite, gives 0 instead
    // of an infinity.
    auto inverse = [](double v) { return v != 0 && std::isfinite(v) ? 1 / v : 0.0; };
    LtData params = Item(data, 2, k.params);
    params.type = kRlStTypeHPoint;
    params.value.v[0] = inverse(Item(data, 1, kSScale).value.d);
    params.value.v[1] = inverse(Item(data, 1, kTScale).value.d);
    SetItem(data, 2, k.params, params);
    return 0;
}

template <RlGlWrapKind K>
LtStatus Destroy(void *data)
{
    const Kind &k = Of(K);
    // The image goes before its description, and both items are set to null so that no dangling
    // pointer stays in the instance.
    if (auto *image = static_cast<LtImage>(Item(data, 1, kShaderImage).value.ptr)) {
        LiImageDestroy(image);
        SetItem(data, 1, kShaderImage, Pointer(nullptr));
    }
    if (auto *info = static_cast<RlTextureInfo *>(Item(data, 2, k.texture).value.ptr))
        LiTextureInfoDestroy(info, 0);
    SetItem(data, 2, k.texture, Pointer(nullptr));
    return 0;
}

template <RlGlWrapKind K>
LtStatus Build()
{
    const Kind &k = Of(K);
    // The arguments point to this local, so it has to live until RlStConstruct returns.
    const RlStRange atLeastZero = RlStAtLeast(0);
    RlStArgument s{.kind = RlStKind::Own,
                   .id = 24,
                   .name = "s scale",
                   .fallback = RlDataReal(1.0, LtTypeFloat),
                   .version = kVersion74,
                   .limits = &atLeastZero};
    // The copy shares the default 1.0, the version and the lower limit of 0; only the id and the
    // name differ.
    RlStArgument t = s;
    t.id = 25;
    t.name = "t scale";
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Dictionary, .id = 10062, .version = kVersion74},
        s,
        t,
        {.kind = RlStKind::Own,
         .id = 10,
         .name = "shader image ptr",
         .fallback = Pointer(nullptr),
         .flags = 0x5,
         .version = kVersion56},
        {.kind = RlStKind::Own,
         .id = 11,
         .name = "shader image file",
         .fallback =
             [] {
                 LtData d{};
                 d.type = LtTypeString;
                 d.value.str = "";
                 return d;
             }(),
         .flags = 0x5,
         .version = kVersion56},
    };
    const RlStUniform texture{.name = K == RlGlWrapKind::Transmission ? "Filter" : "TextureMap",
                              .type = LtTypeGenericPtr,
                              .flags = 0xF00};
    const RlStUniform params{.name = "Params", .type = kRlStTypeHPoint, .flags = 0x700};
    // The order must agree with the positions in kKinds, through which Create, Reset and the
    // queries find the items: colour has the texture at 0 and Params at 1, the other two the
    // reverse.
    const RlStUniform uniforms[2] = {k.texture == 0 ? texture : params, k.texture == 0 ? params : texture};
    // Create makes the description, Reset fills it from the arguments and Destroy releases what
    // the two left in the instance.
    return RlStConstruct({.shaderClass = k.shaderClass,
                          .name = k.name,
                          .version = kVersion56,
                          .arguments = arguments,
                          .uniforms = uniforms,
                          .defaultFlags = RL_ST_DEFAULT_FLAGS,
                          .prepare = Reset<K>,
                          .setFlags = Create<K>,
                          .release = Destroy<K>,
                          .gpuText = k.text});
}

} // namespace

LtStatus RlGlWrapConstruct(RlGlWrapKind kind)
{
    switch (kind) {
    case RlGlWrapKind::Colour:
        return Build<RlGlWrapKind::Colour>();
    case RlGlWrapKind::Transmission:
        return Build<RlGlWrapKind::Transmission>();
    // Mask is also the answer for a value outside the enumeration.
    default:
        return Build<RlGlWrapKind::Mask>();
    }
}

RlTextureInfo *RlGlWrapDescription(void *data, RlGlWrapKind kind)
{
    // The pointer still belongs to the instance; Destroy frees it.
    return data ? static_cast<RlTextureInfo *>(Item(data, 2, Of(kind).texture).value.ptr) : nullptr;
}

bool RlGlWrapParams(void *data, RlGlWrapKind kind, double out[4])
{
    if (!data)
        return false;
    const LtData v = Item(data, 2, Of(kind).params);
    // Reset computes only the first two values, the inverse s and t scales; the other two are
    // copied as they stand.
    for (int i = 0; i < 4; ++i)
        out[i] = v.value.v[i];
    return true;
}

// "wrapped bump map": the shading normal bent by the slopes of an image,
// given or read from a file, tiled over the texture coordinates by "scale"
// and "aspect ratio" through a texture space the instance owns; point or
// footprint sampling by the kit's bump services as "softness" chooses.
#include "lishlite.h"

#include "lidriver.h"
#include "limemman.h"
#include "lt_kit.h"
#include "si_bump.h"
#include "si_tex.h"
#include "si_txs2d.h"
#include "st_image.h"

#include <cstring>
#include <vector>

namespace
{

enum : LtNat32
{
    kFileName,
    kAmplitude,
    kScale,
    kAspect,
    kImage,
    kSoftness,
    kImagePointer,
    kImageFile,
};

enum : LtNat32
{
    kBumpSlot,
    kGainSlot,
    kFactorSlot,
    kSpaceSlot,
    kParamsSlot,
    kInfoSlot,
};

constexpr RlStImageLayout kLayout{.fileName = kFileName,
                                  .image = kImage,
                                  .scale = kScale,
                                  .aspectRatio = kAspect,
                                  .softness = kSoftness,
                                  .mapPointer = kImagePointer,
                                  .xResolution = kImagePointer,
                                  .yResolution = kImagePointer,
                                  .imagePointer = kImagePointer,
                                  .imageFile = kImageFile,
                                  .texture = kBumpSlot,
                                  .softnessFactor = kFactorSlot,
                                  .space = kSpaceSlot,
                                  .hasMapPointer = false};

void *Pointer(void *data, LtNat32 kind, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v.value.ptr;
}

void SetPointer(void *data, LtNat32 kind, LtNat32 index, const void *p)
{
    const LtData v = RlDataPointer(p);
    RlShaderDataSetItem(data, kind, index, &v);
}

RlTexture *Bump(void *data)
{
    return static_cast<RlTexture *>(Pointer(data, kRlStUniform, kBumpSlot));
}

RlTextureInfo *Info(void *data)
{
    return static_cast<RlTextureInfo *>(Pointer(data, kRlStUniform, kInfoSlot));
}

// The name copy is the instance's; the shader database frees string
// arguments it still holds when the instance goes, so it is cleared here.
void FreeImageFile(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, kImageFile, &v);
    if (v.type == LtTypeString && v.value.str)
        LiDeallocate(const_cast<char *>(v.value.str));
    const LtData none = RlDataText(nullptr);
    RlShaderDataSetItem(data, kRlStArgument, kImageFile, &none);
}

void SetImageFile(void *data, const char *name)
{
    const size_t n = std::strlen(name) + 1;
    auto *copy = static_cast<char *>(LiAllocate(n));
    if (!copy)
        return;
    std::memcpy(copy, name, n);
    const LtData v = RlDataText(copy);
    RlShaderDataSetItem(data, kRlStArgument, kImageFile, &v);
}

double SoftnessFactor(double softness)
{
    if (!(softness >= 0.001))
        return 0;
    if (softness > 0.9999 && softness < 1.0001)
        return 1;
    return 1 / softness;
}

LtStatus Flags(void *data)
{
    SetPointer(data, kRlStUniform, kBumpSlot, nullptr);
    SetPointer(data, kRlStUniform, kSpaceSlot, nullptr);
    RlTextureInfo *info = LiTextureInfoCreate();
    if (info) {
        const LtData no = RlDataNat32(0, LtTypeBoolean);
        LiTextureInfoSet(info, 12, &no);
    }
    SetPointer(data, kRlStUniform, kInfoSlot, info);
    RlStSetFlagSet(data, 7, 0x6602);
    return 0;
}

LtStatus End(void *data)
{
    if (RlTexture *bump = Bump(data))
        LiBumpDestroy(bump);
    SetPointer(data, kRlStUniform, kBumpSlot, nullptr);
    FreeImageFile(data);
    if (auto *space = static_cast<LiTextureSpace2D *>(Pointer(data, kRlStUniform, kSpaceSlot)))
        LiTextureSpace2DDestroy(space);
    SetPointer(data, kRlStUniform, kSpaceSlot, nullptr);
    if (RlTextureInfo *info = Info(data))
        LiTextureInfoDestroy(info, 0);
    SetPointer(data, kRlStUniform, kInfoSlot, nullptr);
    return 0;
}

LtStatus Prepare(void *data)
{
    const double amplitude = RlStReal(data, kAmplitude);
    RlLtSetSlot(data, kGainSlot, amplitude * 255);
    if (RlTexture *bump = Bump(data))
        LiBumpDestroy(bump);
    SetPointer(data, kRlStUniform, kBumpSlot, nullptr);
    FreeImageFile(data);
    RlTexture *bump = nullptr;
    bool fromImage = false;
    auto *image = static_cast<LtImage>(Pointer(data, kRlStArgument, kImage));
    LtData name{};
    RlShaderDataGetItem(data, kRlStArgument, kFileName, &name);
    if (image) {
        // The bump services may change what they are given: a copy.
        LtImage copy = nullptr;
        if (LiImageDup(image, &copy) == 0 && copy) {
            bump = LiBumpCreate(copy);
            LiImageDestroy(copy);
        }
        SetPointer(data, kRlStArgument, kImagePointer, image);
        fromImage = true;
    } else if (name.type == LtTypeString && name.value.str && *name.value.str) {
        bump = LiBumpRead(name.value.str);
        SetImageFile(data, name.value.str);
        SetPointer(data, kRlStArgument, kImagePointer, nullptr);
    } else {
        SetPointer(data, kRlStArgument, kImagePointer, nullptr);
    }
    SetPointer(data, kRlStUniform, kBumpSlot, bump);
    RlLtSetSlot(data, kFactorSlot, SoftnessFactor(RlStReal(data, kSoftness)));
    const LtStatus status = RlStImageRemakeSpace(data, kLayout);
    RlTextureInfo *info = Info(data);
    if (!info)
        return status;
    const LtData none = RlDataPointer(nullptr), zero = RlDataNat32(0), no = RlDataNat32(0, LtTypeBoolean);
    LiTextureInfoSet(info, 0, &none);
    LiTextureInfoSet(info, 1, &zero);
    LiTextureInfoSet(info, 2, &zero);
    LiTextureInfoSet(info, 13, &no);
    LtImage source = bump ? LiBumpGetSourceImage(bump) : nullptr;
    if (!source)
        return status;
    const LtData pixels = RlDataPointer(source->data), width = RlDataNat32(source->width),
                 height = RlDataNat32(source->height), target = RlDataNat32(fromImage ? 1 : 0, LtTypeBoolean);
    LiTextureInfoSet(info, 0, &pixels);
    LiTextureInfoSet(info, 1, &width);
    LiTextureInfoSet(info, 2, &height);
    LiTextureInfoSet(info, 13, &target);
    const double scale = RlStReal(data, kScale), aspect = RlStReal(data, kAspect);
    RlLtSetPointSlot(data, kParamsSlot, 1 / scale, amplitude * 255, 1 / (aspect * scale),
                     RlStReal(data, kSoftness));
    return status;
}

LiTextureSpace2D *Space(void *data)
{
    return static_cast<LiTextureSpace2D *>(Pointer(data, kRlStUniform, kSpaceSlot));
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    LiTextureSpace2D *space = Space(data);
    RlTexture *bump = Bump(data);
    if (!space || !bump || !g->N)
        return 0;
    const double s = g->s, t = g->t;
    LiTextureSpace2DTransform(space, nullptr, &g->s, &g->t, nullptr, nullptr, nullptr, nullptr, nullptr);
    LiBumpSamplePoint(g->N, RlLtSlot(data, kGainSlot), bump);
    g->s = s, g->t = t;
    return 0;
}

LtStatus EvaluateFiltered(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    LiTextureSpace2D *space = Space(data);
    RlTexture *bump = Bump(data);
    if (!space || !bump || !g->N)
        return 0;
    const double s = g->s, t = g->t, ds = g->ds, dt = g->dt;
    double dPds[3] = {}, dPdt[3] = {};
    if (g->dPds)
        std::memcpy(dPds, g->dPds, sizeof dPds);
    if (g->dPdt)
        std::memcpy(dPdt, g->dPdt, sizeof dPdt);
    LiTextureSpace2DTransform(space, nullptr, &g->s, &g->t, nullptr, &g->ds, &g->dt, g->dPds, g->dPdt);
    const double f = RlLtSlot(data, kFactorSlot), gain = RlLtSlot(data, kGainSlot);
    if (f == 1) {
        LiBumpSampleArea(g->N, gain, bump);
    } else if (f != 0) {
        g->ds *= f;
        g->dt *= f;
        LiBumpSampleArea(g->N, gain, bump);
    } else {
        LiBumpSamplePoint(g->N, gain, bump);
    }
    g->s = s, g->t = t, g->ds = ds, g->dt = dt;
    if (g->dPds)
        std::memcpy(g->dPds, dPds, sizeof dPds);
    if (g->dPdt)
        std::memcpy(g->dPdt, dPdt, sizeof dPdt);
    return 0;
}

constexpr const char *kBumpGpu = R"(    float2 st = float2(Params.z * TexCoords.x, Params.x * TexCoords.y);
    float2 disp = (tex2D(BumpMap, st).xy - 0.5) * 2.0 * Params.y;
    N = normalize(N - dPds * disp.x - dPdt * disp.y);
)";

} // namespace

LtStatus rls_wrapped_bump_map_displaceme(void)
{
    static constexpr RlStRange kSigned = RlStBetween(-1, 1), kSoftnessRange = RlStAtLeast(0);
    std::vector<RlStArgument> arguments = {
        RlStImageFileName(),
        RlLtOwn(25, "amplitude", RlLtReal(0.1), &kRlStOpen, &kSigned),
        RlStImageDictionary(10001),
        RlStImageDictionary(10071),
        RlStImageDictionary(10062),
        RlLtOwn(30, "softness", RlLtReal(1.0), &kSoftnessRange),
        RlLtOwn(10, "shader image ptr", RlDataPointer(nullptr), nullptr, nullptr, kRlVersion56,
                kRlLtPredefined),
        RlLtOwn(11, "shader image file", RlDataText(""), nullptr, nullptr, kRlVersion56, kRlLtPredefined),
    };
    RlStImageAddOlder(arguments, 24, 29);
    static const RlStHistory kHistories[] = {{0, 8}, {4, 9}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeGenericPtr, 0x100}, {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},      {"Unnamed", LtTypeGenericPtr, 0x100},
        {"Params", kRlStTypeHPoint, 0x700},   {"BumpMap", LtTypeGenericPtr, 0xF00}};
    static const char *const kGlobals[] = {"N", "s", "t", "dPds", "dPdt", "ds", "dt"};
    return RlStConstruct({
        .shaderClass = 0x50004,
        .name = "wrapped bump map",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .evaluateFull = EvaluateFiltered,
        .prepare = Prepare,
        .setFlags = Flags,
        .release = End,
        .gpuText = kBumpGpu,
    });
}

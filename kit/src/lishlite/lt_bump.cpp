// "wrapped bump map" and "wrapped height map": the shading normal bent by
// the slopes of an image, given or read from a file, tiled over the texture
// coordinates through a texture space the instance owns ("scale" and
// "aspect ratio" for the bump map; "scale" and a shifted tiling, as in
// brickwork, for the height map); point or footprint sampling by the kit's
// bump services as "softness" chooses.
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

// Where a shader keeps its arguments.
struct Layout
{
    // Positions in the shader's argument list. They must follow the order of the arguments vector
    // in the matching constructor function: scale is 2 for the bump map but 4 for the height map.
    LtNat32 fileName, amplitude, image, softness, scale, imagePointer, imageFile;
    // The bump map's aspect ratio; the height map's shift and depth scale.
    bool height;
    // aspect holds when height is false, the other three when it is true. The unused ones are 0,
    // which is the file name's position, so test height before reading an argument through them.
    LtNat32 aspect, shiftAxis, shift, depth;
};
constexpr Layout kBumpLayout{.fileName = 0,
                             .amplitude = 1,
                             .image = 4,
                             .softness = 5,
                             .scale = 2,
                             .imagePointer = 6,
                             .imageFile = 7,
                             .height = false,
                             .aspect = 3,
                             .shiftAxis = 0,
                             .shift = 0,
                             .depth = 0};
constexpr Layout kHeightLayout{.fileName = 0,
                               .amplitude = 1,
                               .image = 2,
                               .softness = 3,
                               .scale = 4,
                               .imagePointer = 8,
                               .imageFile = 9,
                               .height = true,
                               .aspect = 0,
                               .shiftAxis = 5,
                               .shift = 6,
                               .depth = 7};

// Uniform slots, in the order of the kUniforms tables of both shaders, so a new slot goes into the
// enum and both tables at the same place. The GPU text's BumpMap is kInfoSlot, the texture
// description, not the bump in kBumpSlot.
enum : LtNat32
{
    kBumpSlot,
    kGainSlot,
    kFactorSlot,
    kSpaceSlot,
    kParamsSlot,
    kInfoSlot,
};

// The image handling's layout, for the texture space of the bump map.
constexpr RlStImageLayout kImageLayout{.fileName = 0,
                                       .image = 4,
                                       .scale = 2,
                                       .aspectRatio = 3,
                                       .softness = 5,
                                       .mapPointer = 6,
                                       .xResolution = 6,
                                       .yResolution = 6,
                                       .imagePointer = 6,
                                       .imageFile = 7,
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
void FreeImageFile(void *data, const Layout &l)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, l.imageFile, &v);
    if (v.type == LtTypeString && v.value.str)
        LiDeallocate(const_cast<char *>(v.value.str));
    const LtData none = RlDataText(nullptr);
    RlShaderDataSetItem(data, kRlStArgument, l.imageFile, &none);
}

// Stores a copy of the name, terminator included. It overwrites the item without freeing it, so
// Prepare calls FreeImageFile first; if the allocation fails, the null text left by that call
// stays.
void SetImageFile(void *data, const Layout &l, const char *name)
{
    const size_t n = std::strlen(name) + 1;
    auto *copy = static_cast<char *>(LiAllocate(n));
    if (!copy)
        return;
    std::memcpy(copy, name, n);
    const LtData v = RlDataText(copy);
    RlShaderDataSetItem(data, kRlStArgument, l.imageFile, &v);
}

double SoftnessFactor(double softness)
{
    // The negated comparison also catches a NaN softness. The result 0 makes EvaluateFiltered take
    // a point sample and keeps small values away from the division below.
    if (!(softness >= 0.001))
        return 0;
    // Values next to 1 give exactly 1, which EvaluateFiltered tests with == to skip scaling.
    // Others give the factor for ds and dt: softness 0.5 gives 2.
    if (softness > 0.9999 && softness < 1.0001)
        return 1;
    return 1 / softness;
}

// The layout is a template argument, so one body serves both shaders and still has the plain
// signature the construct table takes. The slots have to be null before Prepare or End runs,
// because both destroy any pointer they find there.
template <const Layout &L>
LtStatus Flags(void *data)
{
    SetPointer(data, kRlStUniform, kBumpSlot, nullptr);
    SetPointer(data, kRlStArgument, L.imagePointer, nullptr);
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

// Gives back what Flags and Prepare stored and sets each slot to null after its object is gone.
// The image in the shader image ptr argument is not destroyed: Prepare puts the given image there,
// not a copy.
template <const Layout &L>
LtStatus End(void *data)
{
    if (RlTexture *bump = Bump(data))
        LiBumpDestroy(bump);
    SetPointer(data, kRlStUniform, kBumpSlot, nullptr);
    FreeImageFile(data, L);
    if (auto *space = static_cast<LiTextureSpace2D *>(Pointer(data, kRlStUniform, kSpaceSlot)))
        LiTextureSpace2DDestroy(space);
    SetPointer(data, kRlStUniform, kSpaceSlot, nullptr);
    if (RlTextureInfo *info = Info(data))
        LiTextureInfoDestroy(info, 0);
    SetPointer(data, kRlStUniform, kInfoSlot, nullptr);
    return 0;
}

// The height map's texture space: the shifted tiling of its bump map at
// its scale.
LtStatus MakeTiledSpace(void *data, const Layout &l, RlTexture *bump)
{
    if (auto *old = static_cast<LiTextureSpace2D *>(Pointer(data, kRlStUniform, kSpaceSlot)))
        LiTextureSpace2DDestroy(old);
    // Cleared before the returns below, so that after a failure the evaluators find null here and
    // not the space just destroyed.
    SetPointer(data, kRlStUniform, kSpaceSlot, nullptr);
    // The tiling is the bump map's: without one there is nothing to map
    // onto, and evaluation leaves N as it is.
    if (!bump)
        return 0;
    LiTextureSpace2D *space = LiTextureSpace2DCreate();
    if (!space)
        return 0x20000006;
    LtData axis{};
    RlShaderDataGetItem(data, kRlStArgument, l.shiftAxis, &axis);
    // Axis and shift come from the same arguments Prepare used to build the tiled bump, so that
    // the mapping and the tiled image agree. Changing either means rebuilding both, as Prepare
    // does.
    const LtData kind = RlDataNat32(6, LtTypeEnum), map = RlDataPointer(bump),
                 shiftAxis = RlDataNat32(axis.value.n32, LtTypeEnum),
                 shift = RlDataReal(RlStReal(data, l.shift), LtTypeFloat),
                 scale = RlDataReal(RlStReal(data, l.scale), LtTypeFloat);
    LiTextureSpace2DSetArg(space, 1, &kind);
    LiTextureSpace2DSetArg(space, 13, &map);
    LiTextureSpace2DSetArg(space, 14, &shiftAxis);
    LiTextureSpace2DSetArg(space, 15, &shift);
    LiTextureSpace2DSetArg(space, 16, &scale);
    if (LiTextureSpace2DReset(space) != 0) {
        LiTextureSpace2DDestroy(space);
        return 0x20000012;
    }
    SetPointer(data, kRlStUniform, kSpaceSlot, space);
    return 0;
}

// Rebuilds all that is derived from the arguments and can run repeatedly on one instance: the old
// bump and name copy go first, then the new bump is made, and the height map's texture space is
// built on it.
template <const Layout &L>
LtStatus Prepare(void *data)
{
    const double amplitude = RlStReal(data, L.amplitude);
    // The height map multiplies in its depth scale, the bump map 1. Amplitude 0.1 and depth scale
    // 1 give 0.1 * 1 * 255 = 25.5, used by the samplers and as Params.y.
    const double gain = amplitude * (L.height ? RlStReal(data, L.depth) : 1.0) * 255;
    if (RlTexture *bump = Bump(data))
        LiBumpDestroy(bump);
    SetPointer(data, kRlStUniform, kBumpSlot, nullptr);
    FreeImageFile(data, L);
    RlTexture *bump = nullptr;
    bool fromImage = false;
    auto *image = static_cast<LtImage>(Pointer(data, kRlStArgument, L.image));
    LtData name{};
    RlShaderDataGetItem(data, kRlStArgument, L.fileName, &name);
    LtData axis{};
    if (L.height)
        RlShaderDataGetItem(data, kRlStArgument, L.shiftAxis, &axis);
    // The bump map has no axis or shift, so it takes zeros instead of reading argument 0, the file
    // name.
    const LtInt32 shiftAxis = L.height ? static_cast<LtInt32>(axis.value.n32) : 0;
    const double shift = L.height ? RlStReal(data, L.shift) : 0;
    if (image) {
        // The bump services may change what they are given: a copy.
        LtImage copy = nullptr;
        // A failed copy leaves bump null, which then counts as having no image: the slot gets null
        // and N stays as it is.
        if (LiImageDup(image, &copy) == 0 && copy) {
            bump = L.height ? LiBumpTileCreate(copy, shiftAxis, shift) : LiBumpCreate(copy);
            LiImageDestroy(copy);
        }
        SetPointer(data, kRlStArgument, L.imagePointer, image);
        fromImage = true;
    } else if (name.type == LtTypeString && name.value.str && *name.value.str) {
        const std::string path = RlStImageDocumentName(name.value.str);
        bump = L.height ? LiBumpTileRead(path.c_str(), shiftAxis, shift) : LiBumpRead(path.c_str());
        SetImageFile(data, L, name.value.str);
        SetPointer(data, kRlStArgument, L.imagePointer, nullptr);
    } else {
        SetPointer(data, kRlStArgument, L.imagePointer, nullptr);
    }
    SetPointer(data, kRlStUniform, kBumpSlot, bump);
    // RlStImageRemakeSpace gets just the instance and kImageLayout, which names kBumpSlot and
    // kFactorSlot, so both are filled before the call.
    RlLtSetSlot(data, kFactorSlot, SoftnessFactor(RlStReal(data, L.softness)));
    // Kept and returned at the end: a failed space does not keep the gain and the texture
    // description from being updated.
    const LtStatus status =
        L.height ? MakeTiledSpace(data, L, bump) : RlStImageRemakeSpace(data, kImageLayout);
    RlLtSetSlot(data, kGainSlot, gain);
    RlTextureInfo *info = Info(data);
    if (!info)
        return status;
    const LtData none = RlDataPointer(nullptr), zero = RlDataNat32(0), no = RlDataNat32(0, LtTypeBoolean);
    // The description may still point at pixels of the bump destroyed above. Resetting it first
    // means that without a source image it describes nothing, not an image that is gone.
    LiTextureInfoSet(info, 0, &none);
    LiTextureInfoSet(info, 1, &zero);
    LiTextureInfoSet(info, 2, &zero);
    LiTextureInfoSet(info, 13, &no);
    LtImage source = bump ? LiBumpGetSourceImage(bump) : nullptr;
    if (!source)
        return status;
    // The pixel pointer is passed on without copying the pixels here, so it has to be set again
    // whenever the bump is rebuilt. Item 13 tells an image argument (1) from a file (0).
    const LtData pixels = RlDataPointer(source->data), width = RlDataNat32(source->width),
                 height = RlDataNat32(source->height), target = RlDataNat32(fromImage ? 1 : 0, LtTypeBoolean);
    LiTextureInfoSet(info, 0, &pixels);
    LiTextureInfoSet(info, 1, &width);
    LiTextureInfoSet(info, 2, &height);
    LiTextureInfoSet(info, 13, &target);
    // The components must match the GPU text. For the bump map, scale 2 and aspect ratio 0.5 give
    // x = 1 / 2 = 0.5 for t and z = 1 / (0.5 * 2) = 1 for s. The height map uses x for both.
    const double scale = RlStReal(data, L.scale);
    if (L.height)
        RlLtSetPointSlot(data, kParamsSlot, 1 / scale, gain, RlStReal(data, L.softness), 0);
    else
        RlLtSetPointSlot(data, kParamsSlot, 1 / scale, gain, 1 / (RlStReal(data, L.aspect) * scale),
                         RlStReal(data, L.softness));
    return status;
}

LiTextureSpace2D *Space(void *data)
{
    return static_cast<LiTextureSpace2D *>(Pointer(data, kRlStUniform, kSpaceSlot));
}

// LiBumpSamplePoint takes no coordinates, so the transformed s and t are put into the shading
// globals for the call. They are restored afterwards, or later readers would see texture-space
// values. N is bent in place and is the result.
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
    // Saved before the transform, which is given pointers to them. The derivatives can be absent,
    // hence the null tests here and again when they are restored.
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
        // Scales the footprint after it was mapped into texture space: a ds of 0.02 with f = 2 is
        // sampled as 0.04.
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

// Texels from 0 to 1 are brought onto -1 to 1 and scaled by the gain: 0.75 with gain 25.5 gives
// 0.5 * 25.5 = 12.75, the tilt of N against dPds before normalizing. Params and BumpMap must keep
// their names in kUniforms.
constexpr const char *kHeightGpu = R"(    float2 st = TexCoords.xy * Params.x;
    float2 disp = (tex2D(BumpMap, st).xy - 0.5) * 2.0 * Params.y;
    N = normalize(N - dPds * disp.x - dPdt * disp.y);
)";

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
    // Appends the older arguments behind the eight above, thus from position 8 on, where the
    // history table expects the partners of arguments 0 and 4. An argument added above moves these
    // numbers.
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
        .prepare = Prepare<kBumpLayout>,
        .setFlags = Flags<kBumpLayout>,
        .release = End<kBumpLayout>,
        .gpuText = kBumpGpu,
    });
}

LtStatus rls_wrapped_height_map_displace(void)
{
    static constexpr RlStRange kSigned = RlStBetween(-1, 1), kSoftnessRange = RlStAtLeast(0),
                               kDepth = RlStBetween(0, 1.5), kAtLeast0 = RlStAtLeast(0);
    static constexpr LtNat32 kAxes[] = {0, 1, 2};
    constexpr LtNat32 v70 = kRlLtVersion70, v71 = kRlLtVersion71;
    std::vector<RlStArgument> arguments = {
        RlStImageFileName(),
        RlLtOwn(25, "amplitude", RlLtReal(0.1), &kRlStOpen, &kSigned, v71),
        RlStImageDictionary(10062),
        RlLtOwn(29, "softness", RlLtReal(1.0), &kSoftnessRange, nullptr, v70),
        RlStImageDictionary(10001),
        {.kind = RlStKind::Own,
         .id = 32,
         .name = "shift axis",
         .fallback = RlDataNat32(0, LtTypeEnum),
         .version = v70,
         .limitValues = kAxes},
        RlLtOwn(33, "shift", RlLtReal(1.0), &kRlStOpen, nullptr, v70),
        RlLtOwn(34, "depth scale", RlLtReal(1.0), &kDepth, nullptr, v70),
        RlLtOwn(10, "shader image ptr", RlDataPointer(nullptr), nullptr, nullptr, v70, kRlLtPredefined),
        RlLtOwn(11, "shader image file", RlDataText(""), nullptr, nullptr, v70, kRlLtPredefined),
        RlLtOwn(24, "file name", RlDataText(""), nullptr, nullptr, v70),
        RlLtOwn(26, "amplitude", RlLtReal(0.1), &kRlStOpen, &kSigned, v70),
        {.kind = RlStKind::Own, .id = 28, .name = "image", .type = LtTypeGenericPtr, .version = v70},
        RlLtOwn(31, "scale", RlLtReal(1.0), &kAtLeast0, nullptr, v70),
    };
    // Pairs file name 0 with 10, amplitude 1 with 11, image 2 with 12 and scale 4 with 13.
    // Inserting an argument before these entries shifts both this table and kHeightLayout.
    static const RlStHistory kHistories[] = {{0, 10}, {1, 11}, {2, 12}, {4, 13}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeGenericPtr, 0x100}, {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},      {"Unnamed", LtTypeGenericPtr, 0x100},
        {"Params", kRlStTypeHPoint, 0x700},   {"BumpMap", LtTypeGenericPtr, 0xF00}};
    static const char *const kGlobals[] = {"N", "s", "t", "dPds", "dPdt", "ds", "dt"};
    // The evaluators are shared with the bump map, as they read slots and no argument positions.
    // The layout is bound into prepare, setFlags and release.
    return RlStConstruct({
        .shaderClass = 0x50004,
        .name = "wrapped height map",
        .version = kRlLtVersion70,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .evaluateFull = EvaluateFiltered,
        .prepare = Prepare<kHeightLayout>,
        .setFlags = Flags<kHeightLayout>,
        .release = End<kHeightLayout>,
        .gpuText = kHeightGpu,
    });
}

// The "wrapped mirror map" reflectance, declared through the standard
// set's table-driven constructor. Preparation loads the mask image (the
// caller's image before a named file) into a texture the instance owns and
// makes the 2D texture space of its repeat; evaluation adds the light
// terms and traces the mirror ray weighted by the mask's red channel.
#include "cl_mirmp.h"

#include "cl_fresn.h"
#include "cl_pattern.h"
#include "limemman.h"
#include "lixform.h"
#include "sh_pipe.h"
#include "sh_rayrq.h"
#include "si_filtr.h"
#include "si_fres.h"
#include "si_tex.h"
#include "si_txs2d.h"

#include <cstring>

namespace
{

constexpr LtNat32 kImageVersion = 0x07010300;
// Textures are loaded and sampled with the same three channels, although Mask returns just the
// first. The sample buffer in Mask is sized by this constant too.
constexpr LtInt32 kChannels = 3;
constexpr LtNat32 kAffineKind = 5, kKindArgument = 1, kPlacementArgument = 12;

// The first fourteen slots of the argument table, in its order. The slots after them hold the
// entries that kHistories refers to and are not read by position here.
enum : LtNat32
{
    kAmbient,
    kDiffuse,
    kSpecular,
    kMirror,
    kRoughness,
    kFileName,
    kImage,
    kScale,
    kAspect,
    kSoftness,
    kImagePointer,
    kImageFile,
    kKd,
    kKt,
};

// The item starts zeroed, so a look-up that stores nothing reads as null.
void *Pointer(void *data, LtNat32 kind, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v.value.ptr;
}

// Only overwrites the slot. An object the instance owns has to be given back before its pointer is
// replaced, as DropTexture and DropSpace do.
void SetPointer(void *data, LtNat32 kind, LtNat32 index, const void *p)
{
    const LtData v = RlDataPointer(p);
    RlShaderDataSetItem(data, kind, index, &v);
}

// The file-name copy is the instance's own.
void FreeImageFile(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, kImageFile, &v);
    if (v.type == LtTypeString && v.value.str)
        LiDeallocate(const_cast<char *>(v.value.str));
    // Clearing the slot keeps a release that follows a preparation from freeing the same copy
    // twice.
    const LtData none = RlDataText(nullptr);
    RlShaderDataSetItem(data, kRlStArgument, kImageFile, &none);
}

// Drops the texture and clears its slot, so a later preparation or the
// release never reaches a texture already given back.
void DropTexture(void *data)
{
    if (auto *t = static_cast<RlTexture *>(Pointer(data, kRlStUniform, kRlMirrorMapTexture)))
        LiTextureDestroy(t);
    SetPointer(data, kRlStUniform, kRlMirrorMapTexture, nullptr);
}

// The slot is cleared even though MakeSpace normally refills it: if that fails early, the slot
// stays null and neither Mask nor the release meets a destroyed space.
void DropSpace(void *data)
{
    if (auto *space = static_cast<LiTextureSpace2D *>(Pointer(data, kRlStUniform, kRlMirrorMapSpace)))
        LiTextureSpace2DDestroy(space);
    SetPointer(data, kRlStUniform, kRlMirrorMapSpace, nullptr);
}

// Fills the texture slot and the two exported arguments that tell where the image came from. It
// overwrites them without freeing, so DropTexture and FreeImageFile must have run first.
void Load(void *data)
{
    if (void *image = Pointer(data, kRlStArgument, kImage)) {
        SetPointer(data, kRlStUniform, kRlMirrorMapTexture,
                   LiTextureCreate(static_cast<LtImage>(image), kChannels));
        SetPointer(data, kRlStArgument, kImagePointer, image);
        return;
    }
    LtData name{};
    RlShaderDataGetItem(data, kRlStArgument, kFileName, &name);
    // With no image and no file name the texture slot stays null, and Evaluate then uses the
    // mirror factor without a mask.
    if (name.type != LtTypeString || !name.value.str || !*name.value.str) {
        SetPointer(data, kRlStArgument, kImagePointer, nullptr);
        return;
    }
    SetPointer(data, kRlStUniform, kRlMirrorMapTexture, LiTextureRead(name.value.str, kChannels));
    // One more than the length, so that the copy takes the terminating zero along: "mask" needs 5
    // bytes.
    const size_t n = std::strlen(name.value.str) + 1;
    // Out of memory for the copy: the image pointer keeps its value.
    if (auto *copy = static_cast<char *>(LiAllocate(n))) {
        std::memcpy(copy, name.value.str, n);
        const LtData v = RlDataText(copy);
        RlShaderDataSetItem(data, kRlStArgument, kImageFile, &v);
        SetPointer(data, kRlStArgument, kImagePointer, nullptr);
    }
}

// Builds the 2D space that scales s and t. A failure to create either object returns 0x20000006
// with nothing left allocated and the slot still null.
LtStatus MakeSpace(void *data)
{
    LiTextureSpace2D *space = LiTextureSpace2DCreate();
    if (!space)
        return 0x20000006;
    LtTransform scaling = LiTransformCreate();
    if (!scaling) {
        LiTextureSpace2DDestroy(space);
        return 0x20000006;
    }
    const double scale = RlStReal(data, kScale), aspect = RlStReal(data, kAspect);
    const LtData kind = RlDataNat32(kAffineKind, LtTypeEnum), pointer = RlDataPointer(scaling);
    // The aspect applies to the first axis only: scale 2 and aspect 0.5 give factors 1 and 2.
    LiTransformScale(scaling, aspect * scale, scale, 1.0);
    LiTextureSpace2DSetArg(space, kKindArgument, &kind);
    LiTextureSpace2DSetArg(space, kPlacementArgument, &pointer);
    LiTransformDestroy(scaling);
    // Stored before the reset, so that the instance owns the space and gives it back later even
    // when the reset reports an error.
    SetPointer(data, kRlStUniform, kRlMirrorMapSpace, space);
    return LiTextureSpace2DReset(space);
}

// Each old object is dropped before its replacement is made, so repeated preparations do not pile
// up textures, name copies or spaces. The status returned is that of the texture space; an image
// that did not load is not reported here.
LtStatus Prepare(void *data)
{
    RlStSetReal(data, kRlStArgument, kKd, RlStReal(data, kDiffuse));
    // A roughness of 0.0625 gives the exponent 16.
    RlStSetReal(data, kRlStUniform, kRlMirrorMapExponent, RlClHighlightExponent(RlStReal(data, kRoughness)));
    DropTexture(data);
    FreeImageFile(data);
    Load(data);
    RlStSetReal(data, kRlStUniform, kRlMirrorMapFilter, RlClSoftnessFactor(RlStReal(data, kSoftness)));
    DropSpace(data);
    return MakeSpace(data);
}

// The mask's red channel at the shading point; the globals the look-up
// maps are put back.
double Mask(RlShaderGlobals *g, void *data, RlTexture *texture)
{
    auto *space = static_cast<LiTextureSpace2D *>(Pointer(data, kRlStUniform, kRlMirrorMapSpace));
    const double s = g->s, t = g->t, ds = g->ds, dt = g->dt;
    double dPds[3] = {}, dPdt[3] = {};
    // The derivatives are reached through pointers and the transform is handed those same
    // pointers, so their contents are saved here and not just the addresses. Either pointer may be
    // null.
    if (g->dPds)
        std::memcpy(dPds, g->dPds, sizeof dPds);
    if (g->dPdt)
        std::memcpy(dPdt, g->dPdt, sizeof dPdt);
    // Without a space the mask is looked up at the unscaled s and t.
    if (space)
        LiTextureSpace2DTransform(space, nullptr, &g->s, &g->t, nullptr, &g->ds, &g->dt, g->dPds, g->dPdt);
    const double f = RlStUniformReal(data, kRlMirrorMapFilter);
    double sample[kChannels] = {0, 0, 0};
    // An exact comparison works because RlClSoftnessFactor returns the literals 0 and 1 for its
    // special cases. 0 selects a point sample, and 1 leaves ds and dt as they are.
    if (f == 0) {
        LiTextureSamplePoint(sample, kChannels, texture);
    } else {
        if (f != 1) {
            g->ds *= f;
            g->dt *= f;
        }
        LiTextureSampleArea(sample, kChannels, texture);
    }
    // The caller goes on shading with these globals after the look-up, so the scaled coordinates
    // must not leak out.
    g->s = s, g->t = t, g->ds = ds, g->dt = dt;
    if (g->dPds)
        std::memcpy(g->dPds, dPds, sizeof dPds);
    if (g->dPdt)
        std::memcpy(g->dPdt, dPdt, sizeof dPdt);
    return sample[0];
}

// Gathers the result in co: ambient plus diffuse, tinted by the surface colour, then the highlight
// and the mirror reflection on top. A term whose factor is not positive is skipped without calling
// its light function.
LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const double a = RlStReal(data, kAmbient), d = RlStReal(data, kDiffuse), sp = RlStReal(data, kSpecular),
                 m = RlStReal(data, kMirror);
    // Comes first because the mirror direction below is computed from N.
    LiClampNormal(g->N, g->Ng, g->unitI);
    const double C[3] = {g->Co[0], g->Co[1], g->Co[2]};
    double co[3] = {0, 0, 0}, term[3] = {0, 0, 0};
    if (a > 0) {
        LiAmbientTerm(term);
        for (int i = 0; i < 3; ++i)
            co[i] = a * term[i];
    }
    if (d > 0) {
        // The buffer is shared by the light terms, so it is set back to black before each further
        // one.
        term[0] = term[1] = term[2] = 0;
        LiDiffuseTerm(term);
        for (int i = 0; i < 3; ++i)
            co[i] += d * term[i];
    }
    // Placed between the diffuse and specular steps on purpose: only what has been summed so far
    // takes the surface colour. A sum of 0.4 on a colour of 0.5 becomes 0.2, while the highlight
    // and reflection keep their own colour.
    for (int i = 0; i < 3; ++i)
        co[i] *= C[i];
    if (sp > 0) {
        term[0] = term[1] = term[2] = 0;
        LiSpecularTerm(term, RlStUniformReal(data, kRlMirrorMapExponent));
        for (int i = 0; i < 3; ++i)
            co[i] += sp * term[i];
    }
    auto *texture = static_cast<RlTexture *>(Pointer(data, kRlStUniform, kRlMirrorMapTexture));
    // A mask value of 0.25 with a mirror factor of 0.8 gives a weight of 0.2; without a texture
    // the weight is the mirror factor itself.
    const double w = texture && m > 0 ? Mask(g, data, texture) * m : m;
    // Where the mask is black the weight is 0 and no ray is traced.
    if (w > 0) {
        double R[3], traced[3] = {0, 0, 0};
        LiReflect(R, g->unitI, g->N);
        LiRayTraceReflected(traced, g->Pw, R, w);
        for (int i = 0; i < 3; ++i)
            co[i] += w * traced[i];
    }
    // Written last, so "Co" keeps the surface colour while the light terms and the traced ray are
    // worked out.
    for (int i = 0; i < 3; ++i)
        g->Co[i] = co[i];
    return 0;
}

// The first preparation begins by dropping the old texture and space. Null slots make those drops
// do nothing instead of destroying whatever the slots happened to hold.
LtStatus Initialise(void *data)
{
    SetPointer(data, kRlStUniform, kRlMirrorMapTexture, nullptr);
    SetPointer(data, kRlStUniform, kRlMirrorMapSpace, nullptr);
    return 0;
}

// Gives back what Prepare acquired. It also works after a preparation that stopped early, since
// each drop skips a null slot.
LtStatus Release(void *data)
{
    DropTexture(data);
    FreeImageFile(data);
    DropSpace(data);
    return 0;
}

} // namespace

double RlClSoftnessFactor(double softness)
{
    // Returning 0 below 0.001 avoids a division by zero and keeps the factor at 1000 or less. The
    // narrow band around 1 gives exactly 1, so that rounding in the argument does not defeat the
    // test in Mask.
    if (softness < 0.001)
        return 0;
    if (softness > 0.9999 && softness < 1.0001)
        return 1;
    return 1 / softness;
}

LtStatus rls_wrapped_mirror_map_reflecta(void)
{
    static constexpr RlStRange kUnit = RlStBetween(0, 1), kTen = RlStBetween(0, 10),
                               kAtLeast0 = RlStAtLeast(0), kMirrorSuggested = RlStBetween(0.1, 0.8),
                               kSmooth = RlStBetween(0.001, 0.1);
    // Entries 0 to 13 follow the slot enumeration above, and entries 14 to 20 are the counterparts
    // listed in kHistories. Moving an entry changes its slot and so affects both.
    const RlStArgument arguments[kRlMirrorMapArgumentCount] = {
        {.kind = RlStKind::Dictionary, .id = 10006},
        {.kind = RlStKind::Clone, .id = 10007, .newId = 24, .fallback = RlClReal(0.1)},
        {.kind = RlStKind::Clone, .id = 10008, .newId = 25, .fallback = RlClReal(0.8)},
        {.kind = RlStKind::Dictionary, .id = 10009},
        {.kind = RlStKind::Clone, .id = 10005, .newId = 27, .fallback = RlClReal(0.0625)},
        {.kind = RlStKind::Clone,
         .id = 10057,
         .newId = 28,
         .fallback = RlDataText(""),
         .version = kImageVersion},
        {.kind = RlStKind::Dictionary, .id = 10062, .version = kImageVersion},
        {.kind = RlStKind::Dictionary, .id = 10001, .version = kImageVersion},
        {.kind = RlStKind::Dictionary, .id = 10071, .version = kImageVersion},
        RlClOwn(34, "softness", RlClReal(1), &kAtLeast0),
        RlClExported(10, "shader image ptr", RlDataPointer(nullptr)),
        RlClExported(11, "shader image file", RlDataText("")),
        RlClExported(12, "reflectance kd", RlClReal(0)),
        RlClExported(13, "reflectance kt", RlClReal(0)),
        {.kind = RlStKind::Own,
         .id = 30,
         .name = "file name",
         .fallback = RlDataText(""),
         .version = kRlVersion56},
        {.kind = RlStKind::Own, .id = 31, .name = "image", .type = LtTypeGenericPtr, .version = kRlVersion56},
        RlClOwn(35, "ambient factor", RlClReal(0.1), &kUnit),
        RlClOwn(36, "diffuse factor", RlClReal(0.1), &kUnit),
        RlClOwn(37, "specular factor", RlClReal(0.8), &kTen, &kUnit),
        RlClOwn(38, "mirror factor", RlClReal(0.8), &kUnit, &kMirrorSuggested),
        RlClOwn(39, "roughness", RlClReal(0.0625), &kUnit, &kSmooth),
    };
    // Pairs of slots: the five factors 0 to 4 with 16 to 20, then the file name with 14 and the
    // image with 15.
    static const RlStHistory kHistories[] = {{0, 16}, {1, 17}, {2, 18}, {3, 19}, {4, 20}, {5, 14}, {6, 15}};
    // The two floats hold the highlight exponent and the filter factor, the two pointers the
    // texture and the texture space.
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeGenericPtr, 0x100},
        {"Unnamed", LtTypeGenericPtr, 0x100},
    };
    static const char *const kGlobals[] = {"Co",   "Pw",   "Ng",    "N",  "s",  "t",
                                           "dPds", "dPdt", "unitI", "ds", "dt", "raytrace"};
    return RlStConstruct({
        .shaderClass = 0x50002,
        .name = "wrapped mirror map",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 1, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
        .setFlags = Initialise,
        .release = Release,
    });
}

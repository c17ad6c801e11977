// The image lookup of the image colours. A prepared instance holds one
// share of a texture (the texture services share textures of the same
// image or file name and count the shares), its own copy of the file name
// it read, and one 2D texture space of the affine kind that divides (s, t)
// by (aspect ratio × scale, scale), so the image repeats every "scale"
// units in t and "aspect ratio" × "scale" units in s. Evaluations only read the instance:
// the texture space and the samplers are shared by every shading thread.
#include "st_image.h"
#include "lidriver.h"
#include "sh_pipe.h"
#include "si_filtr.h"
#include "si_tex.h"
#include "si_txs2d.h"
#include "lixform.h"
#include "limemman.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace
{

// Works on one instance's data block, reaching each item through the positions in a
// RlStImageLayout, so that shaders with different argument orders share the code. Preparing gives
// up what the instance held, loads a texture, reports it in the arguments, turns softness into a
// factor and builds the texture space last. A lookup maps the globals through that space in place,
// samples the texture and puts the globals back. Whatever a step frees it also clears in the data
// block, which makes preparing or releasing again harmless.
constexpr LtStatus kNoMemory = 0x20000006;
// The texture's three channels.
constexpr LtInt32 kChannels = 3;
// The affine family of 2D texture spaces, and its two arguments.
constexpr LtNat32 kAffineKind = 5, kKindArgument = 1, kPlacementArgument = 12;
// Softness values this close to 1 sample the area the space gives; below
// the smallest one, areas are not sampled at all.
constexpr double kNearOne = 0.0001, kSmallestSoftness = 0.001;

// Reads the item without checking its type, so use it only on positions declared as pointers. The
// value starts zeroed.
void *Pointer(void *data, LtNat32 kind, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v.value.ptr;
}

void SetPointer(void *data, LtNat32 kind, LtNat32 index, const void *pointer)
{
    const LtData v = RlDataPointer(pointer);
    RlShaderDataSetItem(data, kind, index, &v);
}

void SetArgumentInt(void *data, LtNat32 index, LtInt32 value)
{
    LtData v{};
    v.type = LtTypeInt32;
    v.value.i32 = value;
    RlShaderDataSetItem(data, kRlStArgument, index, &v);
}

RlTexture *Texture(void *data, const RlStImageLayout &l)
{
    return static_cast<RlTexture *>(Pointer(data, kRlStUniform, l.texture));
}

LiTextureSpace2D *Space(void *data, const RlStImageLayout &l)
{
    return static_cast<LiTextureSpace2D *>(Pointer(data, kRlStUniform, l.space));
}

// The name copy is the instance's: the shader database frees string
// arguments it still holds when the instance goes.
void FreeImageFile(void *data, const RlStImageLayout &l)
{
    // Both preparing and releasing come through here. The argument is cleared after the free, so a
    // second call finds no string and frees nothing.
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, l.imageFile, &v);
    if (v.type == LtTypeString && v.value.str)
        LiDeallocate(const_cast<char *>(v.value.str));
    const LtData none = RlDataText(nullptr);
    RlShaderDataSetItem(data, kRlStArgument, l.imageFile, &none);
}

void SetImageFile(void *data, const RlStImageLayout &l, const char *name)
{
    // The extra byte is the terminator: "wood.tif" has 8 characters and takes 9 bytes.
    const size_t n = std::strlen(name) + 1;
    auto *copy = static_cast<char *>(LiAllocate(n));
    // Without memory the argument keeps the null that FreeImageFile left. Loading is not affected,
    // since it reads from the caller's name and not from this copy.
    if (!copy)
        return;
    std::memcpy(copy, name, n);
    const LtData v = RlDataText(copy);
    RlShaderDataSetItem(data, kRlStArgument, l.imageFile, &v);
}

void DropTexture(void *data, const RlStImageLayout &l)
{
    // The uniform must be cleared along with the share, or the next prepare or release would
    // destroy the same texture twice.
    if (RlTexture *t = Texture(data, l))
        LiTextureDestroy(t);
    SetPointer(data, kRlStUniform, l.texture, nullptr);
}

void DropSpace(void *data, const RlStImageLayout &l)
{
    if (LiTextureSpace2D *space = Space(data, l))
        LiTextureSpace2DDestroy(space);
    SetPointer(data, kRlStUniform, l.space, nullptr);
}

// The texture from the caller's image, else from the named file.
RlTexture *Load(void *data, const RlStImageLayout &l)
{
    // The caller's image wins: when one is set, the file name is not looked at and no name copy is
    // made.
    void *image = Pointer(data, kRlStArgument, l.image);
    if (image) {
        SetPointer(data, kRlStArgument, l.imagePointer, image);
        const auto *picture = static_cast<LtImage>(image);
        // One channel needs both the layout's flag and a depth of 8; a 24-bit image, or a grey one
        // without the flag, is loaded with three.
        const LtInt32 channels = l.greyKeepsOneChannel && picture->depth == 8 ? 1 : kChannels;
        return LiTextureCreate(static_cast<LtImage>(image), channels);
    }
    // Clears the report so that it does not go on naming an image the caller has since taken away.
    SetPointer(data, kRlStArgument, l.imagePointer, nullptr);
    LtData name{};
    RlShaderDataGetItem(data, kRlStArgument, l.fileName, &name);
    if (name.type != LtTypeString || !name.value.str || !*name.value.str)
        return nullptr;
    // The copy keeps the name as the document spells it; only the read below uses the name adapted
    // to this system.
    SetImageFile(data, l, name.value.str);
    return LiTextureRead(RlStImageDocumentName(name.value.str).c_str(), kChannels);
}

// The factor is the reciprocal of the softness: 2 gives 0.5 and 0.5 gives 2. Values near 1, such
// as 1.00005, give exactly 1, and values below 0.001, negatives included, give exactly 0.
// RlStImageSampleArea compares with those two exact values to choose its sampler.
double SoftnessFactor(double softness)
{
    if (softness < kSmallestSoftness)
        return 0;
    if (softness > 1 - kNearOne && softness < 1 + kNearOne)
        return 1;
    return 1 / softness;
}

// The affine texture space of the image's repeat: 0, or 0x20000006 when
// the space or its placement cannot be made, 0x20000012 when the placement
// cannot be inverted. The affine space maps (s, t) through its placement
// as it stands, so the placement is the inverse of the repeat's scale.
LtStatus MakeSpace(void *data, const RlStImageLayout &l)
{
    // With scale 2 and aspect ratio 1.5 the image is 3 wide and 2 high, so the placement scales by
    // 1/3 and 1/2 and the point (3, 2) lands on (1, 1), one full repeat in each direction.
    const double scale = RlStReal(data, l.scale), aspect = RlStReal(data, l.aspectRatio);
    const double width = aspect * scale, height = scale;
    LiTextureSpace2D *space = LiTextureSpace2DCreate();
    if (!space)
        return kNoMemory;
    LtTransform placement = LiTransformCreate();
    if (!placement) {
        LiTextureSpace2DDestroy(space);
        return kNoMemory;
    }
    const LtData kind = RlDataNat32(kAffineKind, LtTypeEnum);
    const LtData pointer = RlDataPointer(placement);
    // The statuses are or-ed together because only zero or not zero matters below. The placement
    // is destroyed before that test, so one call covers both outcomes.
    LtStatus status = LiTransformScale(placement, 1 / width, 1 / height, 1);
    status |= LiTextureSpace2DSetArg(space, kKindArgument, &kind);
    status |= LiTextureSpace2DSetArg(space, kPlacementArgument, &pointer);
    LiTransformDestroy(placement);
    if (status != 0) {
        LiTextureSpace2DDestroy(space);
        return kNoMemory;
    }
    // The reset comes after both arguments are set. The space is stored only once it succeeds; on
    // failure the uniform keeps the null from DropSpace and lookups write zeros.
    if (LiTextureSpace2DReset(space) != 0) {
        LiTextureSpace2DDestroy(space);
        return 0x20000012;
    }
    SetPointer(data, kRlStUniform, l.space, space);
    return 0;
}

} // namespace

// For example, "C:\maps\Wood.TIF" becomes "/maps/Wood.TIF"; if no such file exists but the folder
// holds "wood.tif", the answer is "/maps/wood.tif". A null name is treated as an empty one.
std::string RlStImageDocumentName(const char *name)
{
    std::string path = name ? name : "";
    for (char &c : path)
        if (c == '\\')
            c = '/';
    // Only the letter and colon go, so "C:wood.tif" becomes the relative "wood.tif". The cast is
    // needed because isalpha is undefined for negative char values.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        path.erase(0, 2);
    struct stat st
    {};
    // An exact match wins before any folder is searched, and an empty name is returned as it is.
    if (path.empty() || stat(path.c_str(), &st) == 0)
        return path;
    const size_t slash = path.rfind('/');
    // The folder to search is "." for "wood.tif", "/" for "/wood.tif" and "/maps" for
    // "/maps/wood.tif". The root needs its own case, as cutting at the slash would leave an empty
    // name.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *e = readdir(d)) {
            if (strcasecmp(e->d_name, leaf.c_str()) != 0)
                continue;
            // The prefix keeps its slash, and a bare name gets none, so the result stays relative
            // in the way the input was.
            const std::string found =
                (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + e->d_name;
            // Folders and other non-regular entries are passed over. If several files differ only
            // in case, the first one readdir delivers is taken.
            if (stat(found.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                closedir(d);
                return found;
            }
        }
        closedir(d);
    }
    // With no match the converted path is still returned, leaving the reader to try it.
    return path;
}

RlStArgument RlStImageFileName()
{
    return {.kind = RlStKind::Clone,
            .id = 10057,
            .newId = 23,
            .fallback = RlDataText(""),
            .version = kRlStImageVersion};
}

RlStArgument RlStImageDictionary(LtNat32 id)
{
    return {.kind = RlStKind::Dictionary, .id = id, .version = kRlStImageVersion};
}

// The order matters: callers' layouts address these five by position, in the sequence they are
// appended here.
void RlStImageAddReports(std::vector<RlStArgument> &arguments)
{
    const LtData null = RlDataPointer(nullptr), none = RlDataNat32(0, LtTypeInt32);
    const struct
    {
        LtNat32 id;
        const char *name;
        LtData fallback;
    } reports[] = {{7, "texture map ptr", null},
                   {8, "wrapped x resolution", none},
                   {9, "wrapped y resolution", none},
                   {10, "shader image ptr", null},
                   {11, "shader image file", RlDataText("")}};
    for (const auto &r : reports)
        arguments.push_back({.kind = RlStKind::Own,
                             .id = r.id,
                             .name = r.name,
                             .fallback = r.fallback,
                             .flags = 0x5,
                             .version = kRlVersion56});
}

void RlStImageAddOlder(std::vector<RlStArgument> &arguments, LtNat32 fileNameId, LtNat32 imageId)
{
    arguments.push_back({.kind = RlStKind::Own,
                         .id = fileNameId,
                         .name = "file name",
                         .fallback = RlDataText(""),
                         .version = kRlVersion56});
    arguments.push_back({.kind = RlStKind::Own,
                         .id = imageId,
                         .name = "image",
                         .type = LtTypeGenericPtr,
                         .version = kRlVersion56});
}

RlTexture *RlStImageTexture(void *data, const RlStImageLayout &l)
{
    return Texture(data, l);
}

// The old texture and name copy must go before Load, which stores a new name copy over the
// argument. A texture that cannot be loaded is not an error here: both resolutions are reported as
// 0, and the returned status is that of the texture space alone.
LtStatus RlStImagePrepare(void *data, const RlStImageLayout &l)
{
    DropTexture(data, l);
    FreeImageFile(data, l);
    RlTexture *t = Load(data, l);
    SetPointer(data, kRlStUniform, l.texture, t);
    LtData width{}, height{};
    if (t) {
        LiTexturePropertyGet(t, 0, &width);
        LiTexturePropertyGet(t, 1, &height);
    }
    SetArgumentInt(data, l.xResolution, t ? static_cast<LtInt32>(width.value.n32) : 0);
    SetArgumentInt(data, l.yResolution, t ? static_cast<LtInt32>(height.value.n32) : 0);
    if (l.hasMapPointer)
        SetPointer(data, kRlStArgument, l.mapPointer, t);
    RlStSetReal(data, kRlStUniform, l.softnessFactor, SoftnessFactor(RlStReal(data, l.softness)));
    DropSpace(data, l);
    return MakeSpace(data, l);
}

// Leaves the texture, the name copy and the softness factor as they are, so it suits a change of
// scale or aspect ratio only.
LtStatus RlStImageRemakeSpace(void *data, const RlStImageLayout &l)
{
    DropSpace(data, l);
    return MakeSpace(data, l);
}

// Overwrites the pointers without freeing anything, so call it only while the instance owns
// nothing; the drops during the first prepare then find null.
void RlStImageClear(void *data, const RlStImageLayout &l)
{
    SetPointer(data, kRlStUniform, l.texture, nullptr);
    SetPointer(data, kRlStUniform, l.space, nullptr);
}

void RlStImageRelease(void *data, const RlStImageLayout &l)
{
    DropTexture(data, l);
    FreeImageFile(data, l);
    DropSpace(data, l);
}

void RlStImageLookupPoint(RlShaderGlobals *g, void *data, const RlStImageLayout &l)
{
    RlStImageSamplePoint(g, data, l, g->Co, kChannels);
}

void RlStImageLookupArea(RlShaderGlobals *g, void *data, const RlStImageLayout &l)
{
    RlStImageSampleArea(g, data, l, g->Co, kChannels);
}

void RlStImageSamplePoint(RlShaderGlobals *g, void *data, const RlStImageLayout &l, double *out,
                          LtInt32 count)
{
    LiTextureSpace2D *space = Space(data, l);
    if (!space) {
        std::fill_n(out, count, 0.0);
        return;
    }
    // The sampler is handed no coordinates; it takes them from the globals, so s and t are mapped
    // in place and saved here first.
    const double s = g->s, t = g->t;
    LiTextureSpace2DTransform(space, nullptr, &g->s, &g->t, nullptr, nullptr, nullptr, nullptr, nullptr);
    LiTextureSamplePoint(out, count, Texture(data, l));
    g->s = s;
    g->t = t;
}

void RlStImageSampleArea(RlShaderGlobals *g, void *data, const RlStImageLayout &l, double *out, LtInt32 count)
{
    LiTextureSpace2D *space = Space(data, l);
    if (!space) {
        std::fill_n(out, count, 0.0);
        return;
    }
    RlTexture *texture = Texture(data, l);
    const double s = g->s, t = g->t, ds = g->ds, dt = g->dt;
    // The derivative vectors are reached through pointers that may be null, so their contents are
    // saved and restored only where present.
    double dPds[3] = {}, dPdt[3] = {};
    if (g->dPds)
        std::memcpy(dPds, g->dPds, sizeof dPds);
    if (g->dPdt)
        std::memcpy(dPdt, g->dPdt, sizeof dPdt);
    LiTextureSpace2DTransform(space, nullptr, &g->s, &g->t, nullptr, &g->ds, &g->dt, g->dPds, g->dPdt);
    LtData f{};
    RlShaderDataGetItem(data, kRlStUniform, l.softnessFactor, &f);
    // Exact comparison works because SoftnessFactor yields exactly 1 or 0 for these cases.
    // Otherwise the already mapped extents are scaled: softness 4 gives factor 0.25, and a ds of
    // 0.8 becomes 0.2.
    if (f.value.d == 1) {
        LiTextureSampleArea(out, count, texture);
    } else if (f.value.d == 0) {
        LiTextureSamplePoint(out, count, texture);
    } else {
        g->ds *= f.value.d;
        g->dt *= f.value.d;
        LiTextureSampleArea(out, count, texture);
    }
    // Later shading at this point must see the surface's own coordinates and derivatives, not
    // those mapped into the image.
    g->s = s, g->t = t, g->ds = ds, g->dt = dt;
    if (g->dPds)
        std::memcpy(g->dPds, dPds, sizeof dPds);
    if (g->dPdt)
        std::memcpy(g->dPdt, dPdt, sizeof dPdt);
}

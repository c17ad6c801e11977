// "image" (background): a picture behind the scene, repeated over the whole
// view pixel for pixel. The picture is the caller's image record or one
// read from a file, which the instance then owns. Before each render the
// pre-render entry takes the view's resolution and the scan-line
// renderer's oversampling level: at level 1 a background pixel is looked up
// by its integer pixel position, above it through its normalised position
// on a grid of the resolution divided by the level, so that one picture
// pixel covers one pixel of the finished, downsampled image either way.
//
// The kit's renderers hold the integer pixel position of the shaded pixel
// in the globals "xp" and "yp" and its normalised position (0 to 1 across
// the image) in "xi" and "yi".
#include "st_cnstr.h"
#include "st_kit.h"
#include "limemman.h"

#include <cmath>
#include <cstring>

namespace
{

// Arguments.
constexpr LtNat32 kFileName = 0, kImage = 1, kWrappedX = 2, kWrappedY = 3, kShaderImagePtr = 4,
                  kShaderImageFile = 5;
// Uniforms: the image in use, the image read from the file, the lookup grid,
// whether lookups are pixel-exact, and the level the last pre-render saw.
constexpr LtNat32 kInUse = 0, kOwned = 1, kLookupWidth = 2, kLookupHeight = 3, kPixelExact = 4, kLevel = 5;
// The data block's item kind that answers where a uniform is held.
constexpr LtNat32 kUniformPlaces = 7;
// The standard scan-line renderer's oversampling level.
constexpr LtNat32 kOversamplingControl = 0xC000E;
// A byte of a pixel as a colour component: 1/255 to nine significant
// digits, the scale the kit's image colours use, so 255 reads just below 1.
constexpr double kByteScale = 0.00392156863;
// The pixel layouts the kit's images hold.
constexpr LtNat32 kGreyDepth = 8, kRgbDepth = 24, kRgbaDepth = 32, kHdriDepth = 96;

void *Pointer(void *data, LtNat32 kind, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v.value.ptr;
}

void SetPointer(void *data, LtNat32 kind, LtNat32 index, void *pointer)
{
    const LtData v = RlDataPointer(pointer);
    RlShaderDataSetItem(data, kind, index, &v);
}

// Render threads share the instance's data and each pre-renders it: a
// uniform already holding the value is left unwritten, so that only the
// first pre-render of a render writes.
void SetWord(void *data, LtNat32 index, LtNat32 type, LtNat32 value)
{
    LtData held{};
    RlShaderDataGetItem(data, kRlStUniform, index, &held);
    if (held.type == type && held.value.n32 == value)
        return;
    const LtData v = RlDataNat32(value, type);
    RlShaderDataSetItem(data, kRlStUniform, index, &v);
}

void SetWrapped(void *data, LtNat32 index, LtNat32 value)
{
    constexpr LtNat32 kLargest = 0x7FFFFFFF;
    LtData v{};
    v.type = LtTypeInt32;
    v.value.i32 = static_cast<LtInt32>(value > kLargest ? kLargest : value);
    RlShaderDataSetItem(data, kRlStArgument, index, &v);
}

// Frees the instance's copy of the file name it read, and clears it.
void ReleaseFileCopy(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, kShaderImageFile, &v);
    if (v.type == LtTypeString && v.value.str)
        LiDeallocate(const_cast<char *>(v.value.str));
    const LtData none = RlDataText(nullptr);
    RlShaderDataSetItem(data, kRlStArgument, kShaderImageFile, &none);
}

// Destroys the image the instance read, if any.
void ReleaseOwned(void *data)
{
    auto *owned = static_cast<LtImage>(Pointer(data, kRlStUniform, kOwned));
    if (owned)
        LiImageDestroy(owned);
    SetPointer(data, kRlStUniform, kOwned, nullptr);
}

char *CopyText(const char *text)
{
    const size_t n = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(LiAllocate(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

LtNat32 BytesPerPixel(const _LtImage *image)
{
    return image->kind == kLiImageKindHDRI ? 12 : RlImagePixelBytes(image->depth);
}

// Whether the image has pixels of a layout this shader reads: anything
// else shows as black.
bool Readable(const _LtImage *image)
{
    if (!image || !image->data || image->width == 0 || image->height == 0)
        return false;
    const bool layout =
        image->kind == kLiImageKindHDRI
            ? image->depth == kHdriDepth
            : image->depth == kGreyDepth || image->depth == kRgbDepth || image->depth == kRgbaDepth;
    return layout && uint64_t{image->stride} >= uint64_t{image->width} * BytesPerPixel(image);
}

// The colour of one pixel of a readable image: three floats of an HDRI
// image as they are, one byte of grey for all three components, or the
// first three bytes (red, green, blue) of the others.
void PixelColour(const _LtImage *image, LtNat32 column, LtNat32 row, double *out)
{
    const unsigned char *p =
        image->data + size_t{row} * image->stride + size_t{column} * BytesPerPixel(image);
    if (image->kind == kLiImageKindHDRI) {
        float f[3];
        std::memcpy(f, p, sizeof f);
        for (int k = 0; k < 3; ++k)
            out[k] = std::isfinite(f[k]) ? f[k] : 0;
        return;
    }
    for (int k = 0; k < 3; ++k)
        out[k] = p[image->depth == kGreyDepth ? 0 : k] * kByteScale;
}

// The grid cell of a normalised position on a grid of `size` cells,
// truncated toward zero; a position that is no number reads as 0.
int64_t Cell(LtNat32 size, double position)
{
    // Far beyond any image, and exact in a double.
    constexpr double kFarthest = 9e15;
    const double v = size * position;
    if (!(v > -kFarthest && v < kFarthest))
        return 0;
    return static_cast<int64_t>(v);
}

// The picture repeats in both directions, left of and above the view too.
LtNat32 Wrap(int64_t at, LtNat32 size)
{
    if (at >= 0 && at <= int64_t{0xFFFFFFFF})
        return static_cast<LtNat32>(at) % size;
    const int64_t n = size, r = at % n;
    return static_cast<LtNat32>(r < 0 ? r + n : r);
}

LtStatus Prepare(void *data)
{
    RlStSetFlagSet(data, 4, 2);
    if (Pointer(data, kRlStUniform, kOwned)) {
        ReleaseOwned(data);
        SetPointer(data, kRlStArgument, kShaderImagePtr, nullptr);
    }
    ReleaseFileCopy(data);
    auto *chosen = static_cast<LtImage>(Pointer(data, kRlStArgument, kImage));
    LtData name{};
    RlShaderDataGetItem(data, kRlStArgument, kFileName, &name);
    if (!chosen && name.type == LtTypeString && name.value.str && *name.value.str) {
        chosen = LiImageRead(name.value.str);
        SetPointer(data, kRlStUniform, kOwned, chosen);
        // Without memory for the copy the argument stays empty; the image
        // read is still the instance's and is released all the same.
        const LtData copy = RlDataText(CopyText(name.value.str));
        RlShaderDataSetItem(data, kRlStArgument, kShaderImageFile, &copy);
    }
    SetPointer(data, kRlStArgument, kShaderImagePtr, chosen);
    SetPointer(data, kRlStUniform, kInUse, chosen);
    SetWrapped(data, kWrappedX, chosen ? chosen->width : 0);
    SetWrapped(data, kWrappedY, chosen ? chosen->height : 0);
    return 0;
}

LtStatus Prerender(void *data)
{
    LtNat32 width = 0, height = 0;
    double aspect = 0;
    if (LiViewGetResolution(LiViewGet(), &width, &height, &aspect) != 0)
        width = height = 0;
    // An unreadable level, or 0, counts as 1: every lookup then stays on
    // the view's own pixels, never a division by zero.
    LtData level{};
    LtNat32 n = 1;
    if (LiControlGet(kOversamplingControl, &level) == 0 &&
        (level.type == LtTypeNat32 || level.type == LtTypeInt32) && level.value.i32 > 1)
        n = level.value.n32;
    SetWord(data, kPixelExact, LtTypeBoolean, n == 1);
    SetWord(data, kLookupWidth, LtTypeNat32, width / n);
    SetWord(data, kLookupHeight, LtTypeNat32, height / n);
    SetWord(data, kLevel, LtTypeNat32, n);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    // The instance's uniforms are one array: one call finds all six.
    LtData held{};
    RlShaderDataGetItem(data, kUniformPlaces, kInUse, &held);
    const auto *u = static_cast<const LtData *>(held.value.ptr);
    const auto *image = u ? static_cast<const _LtImage *>(u[kInUse].value.ptr) : nullptr;
    if (!Readable(image)) {
        g->Cb[0] = g->Cb[1] = g->Cb[2] = 0;
        return 0;
    }
    int64_t x, y;
    if (u[kPixelExact].value.n32 && u[kLevel].value.n32 == 1) {
        x = g->xp;
        y = g->yp;
    } else {
        x = Cell(u[kLookupWidth].value.n32, g->xi);
        y = Cell(u[kLookupHeight].value.n32, g->yi);
    }
    PixelColour(image, Wrap(x, image->width), Wrap(y, image->height), g->Cb);
    return 0;
}

// At creation, before a copy receives the original's argument values: the
// new instance holds no image, reads none and has seen no render.
LtStatus SetFlags(void *data)
{
    SetPointer(data, kRlStArgument, kImage, nullptr);
    SetPointer(data, kRlStUniform, kInUse, nullptr);
    SetPointer(data, kRlStUniform, kOwned, nullptr);
    SetWord(data, kLevel, LtTypeNat32, 0);
    return 0;
}

// The caller's image (argument "image") is never freed here.
LtStatus Release(void *data)
{
    ReleaseOwned(data);
    SetPointer(data, kRlStUniform, kInUse, nullptr);
    ReleaseFileCopy(data);
    return 0;
}

} // namespace

LtStatus rls_image_background(void)
{
    const auto own = [](LtNat32 id, const char *name, LtData fallback, LtNat32 flags) {
        return RlStArgument{.kind = RlStKind::Own,
                            .id = id,
                            .name = name,
                            .fallback = fallback,
                            .flags = flags,
                            .version = kRlVersion56};
    };
    LtData zero{};
    zero.type = LtTypeInt32;
    const RlStArgument arguments[] = {
        own(23, "file name", RlDataText(""), 0x1),
        own(24, "image", RlDataPointer(nullptr), 0x1),
        own(8, "wrapped x resolution", zero, 0x5),
        own(9, "wrapped y resolution", zero, 0x5),
        own(10, "shader image ptr", RlDataPointer(nullptr), 0x5),
        own(11, "shader image file", RlDataText(""), 0x5),
    };
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeGenericPtr, 0x100}, {"Unnamed", LtTypeGenericPtr, 0x100},
        {"Unnamed", LtTypeNat32, 0x100},      {"Unnamed", LtTypeNat32, 0x100},
        {"Unnamed", LtTypeBoolean, 0x100},    {"Unnamed", LtTypeNat32, 0x100},
    };
    static const char *const kGlobals[] = {"Cb", "xi", "yi", "xp", "yp"};
    return RlStConstruct({
        .shaderClass = 0x50007,
        .name = "image",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {1, 0, 3, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
        .setFlags = SetFlags,
        .release = Release,
        .prerender = Prerender,
    });
}

// Bump maps: gradient conversion of 24-bit relief images, staggered tiling,
// the shared list of maps read from files, and normal perturbation.
//
// The bump list changes under the texture list's recursive lock, which
// every render thread's copy of the shading context shares, as the texture
// list does.
#include "si_bump.h"
#include "lishader.h"
#include "limemman.h"
#include "sh_pipe.h"
#include "si_filtr.h"
#include "si_fsrch.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

LI_EXPORT LtStatus LiImageDup(LtImage image, LtImage *copy);
LI_EXPORT LtImage LiImageRead(const char *fileName);
// An image's name (its pixel type is the format of its fields).
LI_EXPORT const char *RlImageGetName(LtImage image);

namespace
{

constexpr LtStatus kNote = 0x8000000, kWarning = 0x20000000, kNoMemory = 0x20000006;
constexpr LtNat32 kModule = 5;
constexpr LtNat32 kDiagBuildBegin = 576, kDiagBuildEnd = 577, kDiagBuildFailed = 578, kDiagReadBegin = 579,
                  kDiagReadImage = 580, kDiagUnreadable = 530, kDiagReduced = 1395, kDiagOversized = 1397,
                  kDiagReducedFailed = 1399;
// The file context a bump read runs in when none is set.
constexpr uintptr_t kBumpFileContext = 3;
constexpr double kTilingEpsilon = 1e-6;
// A channel value of 128 means no slope.
constexpr double kLevel = 128.0 / 255.0;

typedef LtImage (*ReduceFunc)(LtImage image, LtInt32 mode);
typedef LtStatus (*ReleaseFunc)(LtImage image);

RlRecursiveLock *ListLockOf(RlShadingContext *c)
{
    return c ? static_cast<RlRecursiveLock *>(c->textureData) : nullptr;
}

class ListLock
{
public:
    explicit ListLock(RlShadingContext *c) : m_lock(ListLockOf(c))
    {
        if (m_lock)
            LiThreadLockRecursive(m_lock, "bump list");
    }
    ~ListLock()
    {
        if (m_lock)
            LiThreadUnlockRecursive(m_lock, "bump list");
    }
    ListLock(const ListLock &) = delete;
    ListLock &operator=(const ListLock &) = delete;

private:
    RlRecursiveLock *m_lock;
};

void Post(LtStatus status, LtNat32 message, const char *text = nullptr, bool withText = false)
{
    LiDiagnosticBegin(status, message, kModule);
    if (withText)
        LiDiagnosticString(text);
    LiDiagnosticEnd();
}

const char *NameOf(LtImage image)
{
    return image ? RlImageGetName(image) : nullptr;
}

char *CopyText(const std::string &text)
{
    auto *copy = static_cast<char *>(LiAllocate(text.size() + 1));
    if (copy)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

RlTexture **Head(RlShadingContext *c)
{
    return c && c->bumpList ? reinterpret_cast<RlTexture **>(c->bumpList) : nullptr;
}

void Link(RlShadingContext *c, RlTexture *t)
{
    RlTexture **head = Head(c);
    if (!head)
        return;
    t->previous = nullptr;
    t->next = *head;
    if (*head)
        (*head)->previous = t;
    *head = t;
}

void Unlink(RlShadingContext *c, RlTexture *t)
{
    RlTexture **head = Head(c);
    if (t->previous)
        t->previous->next = t->next;
    else if (head && *head == t)
        *head = t->next;
    if (t->next)
        t->next->previous = t->previous;
    t->previous = t->next = nullptr;
}

// An image's pixel buffer of its own size, rows packed: 24-bit RGB bytes
// (converted in place), or another layout whose luminance is read from it.
struct Pixels
{
    unsigned char *data = nullptr;
    LtNat32 width = 0, height = 0;
    LtNat32 pixelBytes = 0;
    bool floats = false;
    bool Rgb() const { return !floats && pixelBytes == 3; }
};

bool PixelsOf(LtImage image, Pixels &out)
{
    LtImageFields f{};
    if (!image || !RlImageGetFields || !RlImageGetPixelBuffer || RlImageGetFields(image, &f) != 0 ||
        f.width == 0 || f.height == 0 || f.bitsPerPixel == 0 || f.bitsPerPixel % 8 != 0)
        return false;
    out.data = static_cast<unsigned char *>(RlImageGetPixelBuffer(image));
    out.width = f.width;
    out.height = f.height;
    out.pixelBytes = f.bitsPerPixel / 8;
    out.floats = f.format == 3;
    // Float pixels are whole floats: one (grey) or at least three channels.
    if (out.floats && out.pixelBytes != 4 && out.pixelBytes < 12)
        return false;
    return out.data != nullptr;
}

int Luminance(const unsigned char *p)
{
    return int(std::floor(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]));
}

// The luminance of a pixel of another layout: an 8-bit (or grey and alpha)
// pixel's first byte; float pixels their luminance times 255, held within
// the range of an int.
int OtherLuminance(const Pixels &px, const unsigned char *p)
{
    if (!px.floats)
        return px.pixelBytes >= 3 ? Luminance(p) : p[0];
    float c[3];
    std::memcpy(c, p, px.pixelBytes >= 12 ? 12 : 4);
    const double l = px.pixelBytes >= 12 ? 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2] : c[0];
    const double scaled = std::floor(l * 255);
    if (!(scaled > -1e9))
        return scaled < 0 ? -1000000000 : 0;
    return scaled > 1e9 ? 1000000000 : int(scaled);
}

// Writes the gradient bytes of a luminance field into out (3 bytes a
// pixel): byte 0 the halved difference to the next column (the last wraps
// to the first), byte 1 to the next row (the last to the first), both
// around 128 and modulo 256, byte 2 zero.
void GradientsOf(const std::vector<int> &l, size_t w, size_t h, unsigned char *out)
{
    for (size_t y = 0; y < h; ++y) {
        const int *row = l.data() + w * y, *next = l.data() + w * ((y + 1) % h);
        unsigned char *line = out + 3 * w * y;
        for (size_t x = 0; x < w; ++x) {
            const size_t right = x + 1 < w ? x + 1 : 0;
            // An arithmetic shift halves rounding towards minus infinity.
            line[3 * x] = static_cast<unsigned char>((128 + ((row[right] - row[x]) >> 1)) & 0xFF);
            line[3 * x + 1] = static_cast<unsigned char>((128 + ((next[x] - row[x]) >> 1)) & 0xFF);
            line[3 * x + 2] = 0;
        }
    }
}

// Rewrites 24-bit RGB pixels in place with their gradient bytes.
void ConvertToGradients(const Pixels &px)
{
    const size_t w = px.width, h = px.height;
    std::vector<int> l(w * h);
    for (size_t i = 0; i < w * h; ++i)
        l[i] = Luminance(px.data + 3 * i);
    GradientsOf(l, w, h, px.data);
}

// The shift of the seam copies, offset x across pixels. Only its remainder
// over a line counts (the copies wrap), so an offset of any size shifts by
// that remainder; an infinite one does not shift.
long SeamShift(double offset, size_t across)
{
    const double shift = offset * double(across);
    if (!std::isfinite(shift) || across == 0)
        return 0;
    return long(std::fmod(shift, double(across)));
}

// Squeezes the image along one axis into all but two lines at each end and
// fills the end lines from the opposite squeezed lines, shifted by the
// offset along the other axis, so that staggered tiles join. Answers false
// (pixels untouched) when fewer than four lines would remain.
bool PrepareTiling(const Pixels &px, LtInt32 mode, double offset)
{
    const bool rows = mode == 1;
    const size_t along = rows ? px.height : px.width, across = rows ? px.width : px.height;
    if (along < 8)
        return false;
    const size_t kept = along - 4;
    auto at = [&](unsigned char *base, size_t line, size_t position) {
        return rows ? base + 3 * (line * px.width + position) : base + 3 * (position * px.width + line);
    };
    std::vector<unsigned char> buffer(size_t(px.width) * px.height * 3, 0);
    for (size_t i = 0; i < kept; ++i) {
        const double g = double(i) * double(along) / double(kept);
        const size_t r0 = size_t(g), r1 = std::min(r0 + 1, along - 1);
        const double f = g - double(r0);
        for (size_t p = 0; p < across; ++p)
            for (int k = 0; k < 2; ++k) {
                const double v = (1 - f) * at(px.data, r0, p)[k] + f * at(px.data, r1, p)[k];
                at(buffer.data(), 2 + i, p)[k] = static_cast<unsigned char>(v);
            }
    }
    const long shift = SeamShift(offset, across);
    auto copyShifted = [&](size_t to, size_t from, long by) {
        const long n = long(across);
        for (long p = 0; p < n; ++p) {
            const long source = (((p - by) % n) + n) % n;
            std::memcpy(at(buffer.data(), to, size_t(p)), at(buffer.data(), from, size_t(source)), 3);
        }
    };
    copyShifted(0, along - 4, -shift);
    copyShifted(1, along - 3, -shift);
    copyShifted(along - 2, 2, shift);
    copyShifted(along - 1, 3, shift);
    std::memcpy(px.data, buffer.data(), buffer.size());
    return true;
}

// The same squeeze and seam copies on a luminance field (images that are
// not 24-bit RGB), values interpolated and truncated.
bool PrepareTilingOf(std::vector<int> &l, size_t w, size_t h, LtInt32 mode, double offset)
{
    const bool rows = mode == 1;
    const size_t along = rows ? h : w, across = rows ? w : h;
    if (along < 8)
        return false;
    const size_t kept = along - 4;
    auto at = [&](std::vector<int> &field, size_t line, size_t position) -> int & {
        return rows ? field[line * w + position] : field[position * w + line];
    };
    std::vector<int> out(l.size(), 0);
    for (size_t i = 0; i < kept; ++i) {
        const double g = double(i) * double(along) / double(kept);
        const size_t r0 = size_t(g), r1 = std::min(r0 + 1, along - 1);
        const double f = g - double(r0);
        for (size_t p = 0; p < across; ++p)
            at(out, 2 + i, p) = int((1 - f) * at(l, r0, p) + f * at(l, r1, p));
    }
    const long shift = SeamShift(offset, across), n = long(across);
    auto copyShifted = [&](size_t to, size_t from, long by) {
        for (long p = 0; p < n; ++p)
            at(out, to, size_t(p)) = at(out, from, size_t((((p - by) % n) + n) % n));
    };
    copyShifted(0, along - 4, -shift);
    copyShifted(1, along - 3, -shift);
    copyShifted(along - 2, 2, shift);
    copyShifted(along - 1, 3, shift);
    l.swap(out);
    return true;
}

// A new 24-bit image holding the gradient bytes, for the map's source
// image when the given image was not converted in place; none when the
// image module cannot make one.
LtImage NewRgbImage(size_t w, size_t h, const std::vector<unsigned char> &bytes)
{
    if (!LiImageCreate || !RlImageSetFields || !LiImageAllocateData || !RlImageGetPixelBuffer)
        return nullptr;
    LtImage image = LiImageCreate();
    if (!image)
        return nullptr;
    LtImageFields f{};
    f.width = LtNat32(w), f.height = LtNat32(h), f.bitsPerPixel = 24, f.samplingType = 1;
    void *pixels = nullptr;
    if (RlImageSetFields(image, &f) == 0 && LiImageAllocateData(image) == 0 &&
        (pixels = RlImageGetPixelBuffer(image)) != nullptr) {
        std::memcpy(pixels, bytes.data(), bytes.size());
        return image;
    }
    LiImageDestroy(image);
    return nullptr;
}

// Converts the image (or the reduced copy an oversized one is handed over
// for) and builds the map; the copy that was built from is duplicated into
// the map's source image. Null when there is no map.
RlTexture *Build(LtImage image, LtInt32 mode, double offset)
{
    RlShadingContext *c = RlShadingContextGet();
    LtImage used = image, reduced = nullptr;
    Pixels px;
    if (!PixelsOf(image, px))
        return nullptr;
    if (px.width > kRlTextureMaxEdge || px.height > kRlTextureMaxEdge) {
        Post(kWarning, kDiagOversized, NameOf(image), true);
        if (auto reduce = reinterpret_cast<ReduceFunc>(c ? c->imageReduceHook : nullptr)) {
            reduced = reduce(image, 1);
            if (!reduced)
                return nullptr;
            Post(kWarning, kDiagReduced, NameOf(reduced), true);
            used = reduced;
            if (!PixelsOf(used, px))
                px = {};
        }
    }
    RlTexture *t = nullptr;
    const bool tiled = (mode == 1 || mode == 2) && offset > kTilingEpsilon;
    const bool fits = px.data && px.width <= kRlTextureMaxEdge && px.height <= kRlTextureMaxEdge;
    if (px.data && px.Rgb()) {
        if (tiled)
            PrepareTiling(px, mode, offset);
        ConvertToGradients(px);
        if (fits)
            t = RlTextureBuild(0, 0, px.data, 2, 3, LtInt32(px.width), LtInt32(px.height), 0, nullptr);
        if (t)
            LiImageDup(used, &t->sourceImage);
    } else if (fits) {
        // Other layouts are read for their luminance only, pixel by pixel,
        // and their gradients go into a buffer of the map's own.
        const size_t w = px.width, h = px.height;
        std::vector<int> l(w * h);
        for (size_t i = 0; i < w * h; ++i)
            l[i] = OtherLuminance(px, px.data + px.pixelBytes * i);
        if (tiled)
            PrepareTilingOf(l, w, h, mode, offset);
        std::vector<unsigned char> bytes(w * h * 3);
        GradientsOf(l, w, h, bytes.data());
        t = RlTextureBuild(0, 0, bytes.data(), 2, 3, LtInt32(w), LtInt32(h), 0, nullptr);
        if (t)
            t->sourceImage = NewRgbImage(w, h, bytes);
    }
    if (!t)
        Post(kWarning, reduced ? kDiagReducedFailed : kDiagOversized, NameOf(image), true);
    if (reduced)
        if (auto release = reinterpret_cast<ReleaseFunc>(c->reducedImageReleaseHook))
            release(reduced);
    return t;
}

// The name a tiled read is shared under: the tiling's letter and the
// offset's two words go before the extension.
std::string CacheName(const char *fileName, LtInt32 mode, double offset)
{
    std::string name(fileName);
    if (mode == 0 || std::fabs(offset) < kTilingEpsilon)
        return name;
    uint64_t bits = 0;
    std::memcpy(&bits, &offset, sizeof bits);
    char tag[32];
    std::snprintf(tag, sizeof tag, "%s%X%X", mode == 1 ? "S" : "T", unsigned(bits & 0xFFFFFFFFu),
                  unsigned(bits >> 32));
    const size_t dot = name.find('.');
    if (dot == std::string::npos)
        return name + tag;
    return name.substr(0, dot) + tag + name.substr(dot);
}

LtStatus Perturb(double *normal, double amount, RlTexture *bump, bool area)
{
    if (!bump || !normal)
        return 0;
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!g || !g->N)
        return 0;
    double values[3] = {kLevel, kLevel, 0};
    if (area)
        LiTextureSampleArea(values, 3, bump);
    else
        LiTextureSamplePoint(values, 3, bump);
    static const double kNone[3] = {0, 0, 0};
    const double *u = g->dPds ? g->dPds : kNone, *v = g->dPdt ? g->dPdt : kNone;
    double n[3];
    for (int i = 0; i < 3; ++i)
        n[i] = g->N[i] - 2 * amount * (values[0] - kLevel) * u[i] - 2 * amount * (values[1] - kLevel) * v[i];
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i)
        normal[i] = length > 0 ? n[i] / length : n[i];
    return 0;
}

} // namespace

RlTexture *LiBumpTileCreate(LtImage image, LtInt32 mode, double offset)
{
    if (!image)
        return nullptr;
    RlShadingContext *c = RlShadingContextGet();
    Post(kNote, kDiagBuildBegin);
    RlTexture *t = Build(image, mode, offset);
    Post(kNote, kDiagBuildEnd);
    if (!t) {
        Post(kNoMemory, kDiagBuildFailed);
        return nullptr;
    }
    ListLock lock(c);
    Link(c, t);
    return t;
}

RlTexture *LiBumpCreate(LtImage image)
{
    return LiBumpTileCreate(image, 0, 0);
}

RlTexture *LiBumpRead(const char *fileName)
{
    return LiBumpTileRead(fileName, 0, 0);
}

RlTexture *LiBumpTileRead(const char *fileName, LtInt32 mode, double offset)
{
    if (!fileName || !*fileName)
        return nullptr;
    RlShadingContext *c = RlShadingContextGet();
    const std::string key = CacheName(fileName, mode, offset);
    {
        ListLock lock(c);
        RlTexture **head = Head(c);
        for (RlTexture *t = head ? *head : nullptr; t; t = t->next)
            if (t->tileKey && key == t->tileKey) {
                ++t->referenceCount;
                return t;
            }
    }
    Post(kNote, kDiagReadBegin, fileName, true);
    if (!LiFileGetContext())
        LiFileSetContext(reinterpret_cast<void *>(kBumpFileContext));
    // Only regular files are read: a folder, device or pipe is no image.
    std::string found;
    for (int path = 0; path < 2 && found.empty(); ++path)
        if (c && c->imageSearchPaths[path])
            found = rlshade::SearchRegularFile(fileName, c->imageSearchPaths[path]);
    if (found.empty() && rlshade::IsRegularFile(fileName))
        found = fileName;
    LtImage image = !found.empty() ? LiImageRead(found.c_str()) : nullptr;
    if (!image) {
        Post(kWarning, kDiagUnreadable, fileName, true);
        return nullptr;
    }
    Post(kNote, kDiagReadImage, fileName, true);
    RlTexture *t = LiBumpTileCreate(image, mode, offset);
    if (t) {
        LiDeallocate(t->name);
        t->name = CopyText(fileName);
        LiDeallocate(t->tileKey);
        t->tileKey = CopyText(key);
    }
    LiImageDestroy(image);
    return t;
}

LtStatus LiBumpDestroy(RlTexture *bump)
{
    if (!bump)
        return 0x20000012;
    RlShadingContext *c = RlShadingContextGet();
    ListLock lock(c);
    if (bump->referenceCount == 1)
        Unlink(c, bump);
    return RlTextureRelease(bump, 1);
}

LtStatus LiBumpSamplePoint(double *normal, double amount, RlTexture *bump)
{
    return Perturb(normal, amount, bump, false);
}

LtStatus LiBumpSampleArea(double *normal, double amount, RlTexture *bump)
{
    return Perturb(normal, amount, bump, true);
}

LtImage LiBumpGetSourceImage(RlTexture *bump)
{
    return bump ? bump->sourceImage : nullptr;
}

LtStatus RlBumpInitialise(void)
{
    RlTexture **head = Head(RlShadingContextGet());
    if (!head)
        return 2;
    *head = nullptr;
    return 0;
}

LtStatus RlBumpTerminate(void)
{
    if (RlTexture **head = Head(RlShadingContextGet()))
        *head = nullptr;
    return 0;
}

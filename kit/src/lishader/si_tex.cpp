// Textures: the builder of pyramids and summed-area tables, the shared list
// of image textures with its lookups by name, texture files read along the
// image search paths, image conversion, texture descriptions, the module
// steps and the controls of textures and of the anti-aliasing quality.
#include "si_tex.h"
#include "si_fsrch.h"
#include "lishader.h"
#include "limemman.h"
#include "si_aautl.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// The image module's services (a later module; each is used only when
// present) and the area-table box routines of texture sampling.
LI_EXPORT LtStatus LiImageDup(LtImage image, LtImage *copy);
// RlTextureMakeImage and LiTextureCreate test most image services for null before calling them,
// since the module that provides them may be absent.
LI_EXPORT LtImage LiImageRead(const char *fileName);
// An image's name (its pixel type is the format of its fields).
LI_EXPORT const char *RlImageGetName(LtImage image);
// Installs a new area table's box routines: the fixed-point ones when
// fixedPoint is set, else the double-precision ones.
LI_EXPORT void RlTextureBoxRoutinesInstall(RlTexture *texture, LtInt32 fixedPoint);

namespace
{

constexpr LtStatus kBad = 0x20000012, kNoMemory = 0x20000006;
constexpr LtStatus kNote = 0x8000000, kWarning = 0x20000000;
constexpr LtNat32 kModule = 5;
// RlTextureInitialise gives this code to the free list that hands out RlTexture records.
constexpr LtNat32 kFreeListCode = 0x50005;
// Progress: the build's process begins (with the image's name), moves on
// (a percentage) and ends.
constexpr LtNat32 kProgressBegin = 0x50102, kProgressValue = 0x50104, kProgressEnd = 0x50108;
// Diagnostics: build begins and ends, failed build, file read begins and
// image read, unreadable file, oversized image and its reduced copy.
constexpr LtNat32 kDiagBuildBegin = 535, kDiagBuildEnd = 536, kDiagBuildFailed = 537, kDiagReadBegin = 538,
                  kDiagReadImage = 539, kDiagUnreadable = 516, kDiagOversized = 1392, kDiagReduced = 1393;
// Byte area tables keep the fixed-point box routines while no channel's
// total exceeds this (so that products with eighth weights fit 32 bits).
constexpr LtNat32 kFixedPointTotal = 0x4000000;
// The file context a texture read runs in when none is set.
constexpr uintptr_t kTextureFileContext = 2;
// A nearest-texel coordinate this close to 1 (scaled by |v| + 2) is taken
// as 0, so that s = 1 reads the first column, as a wrapped texture should.
constexpr double kWrapEpsilon = 1e-6;

// Type of the context's imageReduceHook. LiTextureCreate calls it for an oversized image and
// passes the result to reducedImageReleaseHook once the texture has taken what it needs.
typedef LtImage (*RlImageReduceFunc)(LtImage image, LtInt32 mode);
typedef LtStatus (*RlImageReleaseFunc)(LtImage image);

RlShadingContext *Context()
{
    return RlShadingContextGet();
}

// textureState is an untyped slot holding the record free list. It is null before
// RlTextureInitialise and after RlTextureTerminate, and RlTextureBuild then fails as if out of
// memory.
RlFreeList *FreeList(RlShadingContext *c)
{
    return c ? static_cast<RlFreeList *>(c->textureState) : nullptr;
}

// textureData is the untyped slot of the shared-list lock, created in RlTextureInitialise and
// cleared in RlTextureTerminate.
RlRecursiveLock *Lock(RlShadingContext *c)
{
    return c ? static_cast<RlRecursiveLock *>(c->textureData) : nullptr;
}

// The shared-list lock, taken for a scope; a context without one (no
// texture module) takes nothing.
class ListLock
{
public:
    // The lock must be recursive because scopes nest on one thread: LiTextureRead holds it while
    // calling LiTextureCreate, which holds it while calling RlTextureBuild, which takes it again
    // for the free list.
    explicit ListLock(RlShadingContext *c) : m_lock(Lock(c))
    {
        if (m_lock)
            LiThreadLockRecursive(m_lock, "texture list");
    }
    ~ListLock()
    {
        if (m_lock)
            LiThreadUnlockRecursive(m_lock, "texture list");
    }
    ListLock(const ListLock &) = delete;
    ListLock &operator=(const ListLock &) = delete;

private:
    // Read once at construction, so the destructor unlocks the very lock that was taken even if
    // the context's slot has changed meanwhile.
    RlRecursiveLock *m_lock;
};

// The status is or-ed in, so bits noted earlier stay set. textureStatus points at the context's
// own word once RlTextureInitialise has run.
void NoteNoMemory(RlShadingContext *c)
{
    if (c && c->textureStatus)
        *c->textureStatus |= kNoMemory;
}

// withText is separate from text because an image's name may be null: a message that expects a
// string still sends one, while the others send none.
void Post(LtStatus status, LtNat32 message, const char *text = nullptr, bool withText = false)
{
    LiDiagnosticBegin(status, message, kModule);
    if (withText)
        LiDiagnosticString(text);
    LiDiagnosticEnd();
}

void Progress(double percent)
{
    const LtData value = RlDataReal(percent);
    LiProgress(kProgressValue, &value);
}

// Null means either a null text or no memory, so a caller that must tell them apart tests the text
// first, as RlImageSearchPathSet does. The copy is released with LiDeallocate.
char *CopyText(const char *text)
{
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(LiAllocate(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

bool IsFloat(const RlTexture *t)
{
    return t->storage == kRlTextureFloatPyramid || t->storage == kRlTextureFloatTable;
}

// Takes the storage value rather than a record because Lookup also applies it to a kind that no
// record holds yet.
bool IsTable(LtInt32 storage)
{
    return storage == kRlTextureByteTable || storage == kRlTextureFloatTable;
}

size_t ComponentBytes(const RlTexture *t)
{
    return IsFloat(t) ? sizeof(float) : 1;
}

// The storage kind a build makes now for a pixel type.
LtInt32 StorageFor(LtNat32 pixelType, RlShadingContext *c)
{
    // Bit 0 of the mode flags picks area tables over pyramids. Pixel type 3 means float components
    // and the other types are stored as bytes. The flag is read at build time, so textures made
    // before a change keep their kind.
    const bool table = c && (c->aaModeFlags & 0x1);
    if (pixelType == 3)
        return table ? kRlTextureFloatTable : kRlTextureFloatPyramid;
    return table ? kRlTextureByteTable : kRlTextureBytePyramid;
}

// The shared list's first record of the name (not a bump tile) holding
// the channels and, when storage is not 0, that storage kind; one
// reference more. Caller holds the lock.
RlTexture *Lookup(RlShadingContext *c, const char *name, LtInt32 channels, LtInt32 storage, LtInt32 structure)
{
    // LiTextureCreate knows the pixel type and asks for an exact storage kind. LiTextureRead does
    // not know it before reading the file, so it passes storage 0 and a structure: a float pyramid
    // then matches a request made with the byte pyramid kind, but no table does.
    if (!c || !c->textureList || !name)
        return nullptr;
    for (auto *t = static_cast<RlTexture *>(*c->textureList); t; t = t->next) {
        // Bump tiles carry a tileKey and are passed over even when their name matches, since their
        // texels are not the plain image's.
        if (!t->name || t->tileKey || std::strcmp(t->name, name) != 0 || t->channels != channels)
            continue;
        if (storage ? t->storage != storage : IsTable(t->storage) != IsTable(structure))
            continue;
        // The count rises while the lock is held, so the record cannot be released between being
        // found and being returned. The caller owes one LiTextureDestroy or RlTextureRelease for
        // it.
        ++t->referenceCount;
        return t;
    }
    return nullptr;
}

// Inserts at the head, so Lookup meets the newest record first. The head is the record whose
// previous is null, which ListRemove relies on. Caller holds the lock.
void ListInsert(RlShadingContext *c, RlTexture *t)
{
    auto *head = static_cast<RlTexture *>(*c->textureList);
    t->previous = nullptr;
    t->next = head;
    if (head)
        head->previous = t;
    *c->textureList = t;
}

// A record without a previous link is unlinked through the list head, but only if the head really
// is that record. Caller holds the lock.
void ListRemove(RlShadingContext *c, RlTexture *t)
{
    if (t->previous)
        t->previous->next = t->next;
    else if (*c->textureList == t)
        *c->textureList = t->next;
    if (t->next)
        t->next->previous = t->previous;
    // Cleared links make LiTextureDestroy see the record as unlisted. That matters when it was
    // unlinked while references remained and is destroyed again later.
    t->previous = t->next = nullptr;
}

// Halvings of a plain pyramid: each level the previous one halved rounding
// up, at least once and until both are 1.
LtInt32 PlainLevels(LtNat32 width, LtNat32 height, LtNat32 *widths, LtNat32 *heights)
{
    // A 5 × 3 source gives 3 × 2, 2 × 1 and 1 × 1, so 3 levels; a 1 × 1 source still gives one
    // level of 1 × 1. Pass both arrays or neither, since heights is written whenever widths is
    // given.
    LtInt32 count = 0;
    do {
        width = (width + 1) / 2;
        height = (height + 1) / 2;
        if (widths)
            widths[count] = width, heights[count] = height;
        ++count;
    } while ((width > 1 || height > 1) && count < kRlTextureMaxLevels);
    return count;
}

// Edges of a bordered pyramid's coarser levels, finest first.
LtInt32 BorderedEdges(LtNat32 size, LtNat32 *edges)
{
    // Halves rounding down, without the source size itself: 8 gives 4, 2, 1 and a count of 3,
    // while 1 gives no coarser level at all.
    LtInt32 count = 0;
    while (size > 1 && count < kRlTextureMaxLevels) {
        size /= 2;
        edges[count++] = size;
    }
    return count;
}

// The default fill: the next texels of a packed run, through the calling
// thread's cursor.
void CopyNextTexels(RlShadingContext *c, void *destination, size_t bytes)
{
    // RlTextureBuild points the cursor at the packed source before its first row. Each call moves
    // it on by what was copied, so rows must be requested in order and exactly once.
    auto *cursor = static_cast<const unsigned char *>(c->textureFillCursor);
    std::memcpy(destination, cursor, bytes);
    c->textureFillCursor = const_cast<unsigned char *>(cursor + bytes);
}

// Resamples a bordered texture's finest level in place from width × height
// (top-left corner) to size × size, bilinearly with 10-bit weights. The
// source is kept aside in one copy so that no source row is overwritten
// before use; without that copy the level stays as it is.
template <typename T>
void Square(T *level, LtNat32 width, LtNat32 height, LtNat32 size, LtInt32 channels)
{
    // Needs size of at least 2, because the steps below divide by size - 1. The caller meets this
    // by calling only when width or height differs from size, and size is at least as large as
    // both.
    const size_t rowEntries = size_t(width) * channels;
    std::vector<T> source;
    try {
        source.resize(rowEntries * height);
    } catch (...) {
        return;
    }
    // Source rows lie size texels apart in the level but are packed width texels apart in the
    // copy, so the two sides use different strides.
    for (LtNat32 y = 0; y < height; ++y)
        std::memcpy(source.data() + y * rowEntries, level + size_t(y) * size * channels,
                    rowEntries * sizeof(T));
    // Steps are in 1/1024 texel and rounded down. Width 3 to size 4 gives 2 * 1024 / 3 = 682, so
    // the last column sits at 2046: source column 1 with weight 1022 towards column 2, a hair
    // short of the source edge.
    const LtNat32 stepY = LtNat32((uint64_t(height) - 1) * 1024 / (size - 1));
    const LtNat32 stepX = LtNat32((uint64_t(width) - 1) * 1024 / (size - 1));
    for (LtNat32 Y = size; Y-- > 0;) {
        const LtNat32 py = Y * stepY, y0 = std::min(py >> 10, height - 1), wy = py & 1023;
        // Clamping the second row to the last one makes the blend read the same row twice at the
        // edge, which also covers a source of height 1, where the step is 0.
        const LtNat32 y1 = std::min(y0 + 1, height - 1);
        const T *r0 = source.data() + y0 * rowEntries, *r1 = source.data() + y1 * rowEntries;
        T *out = level + size_t(Y) * size * channels;
        for (LtNat32 X = 0; X < size; ++X) {
            const LtNat32 px = X * stepX, x0 = std::min(px >> 10, width - 1), wx = px & 1023;
            const LtNat32 x1 = std::min(x0 + 1, width - 1);
            for (LtInt32 k = 0; k < channels; ++k) {
                const T a0 = r0[x0 * channels + k], b0 = r1[x0 * channels + k];
                const T a1 = r0[x1 * channels + k], b1 = r1[x1 * channels + k];
                // Bytes blend in integers: 255 * 1024 fits easily in 32 bits, and the shift drops
                // the fraction, so results stay within 0 to 255. Floats take the double branch and
                // keep their fraction.
                if constexpr (sizeof(T) == 1) {
                    const LtNat32 left = (a0 * (1024 - wy) + b0 * wy) >> 10;
                    const LtNat32 right = (a1 * (1024 - wy) + b1 * wy) >> 10;
                    out[X * channels + k] = T((left * (1024 - wx) + right * wx) >> 10);
                } else {
                    const double left = (a0 * double(1024 - wy) + b0 * double(wy)) / 1024.0;
                    const double right = (a1 * double(1024 - wy) + b1 * double(wy)) / 1024.0;
                    out[X * channels + k] = T((left * (1024 - wx) + right * wx) / 1024.0);
                }
            }
        }
    }
}

// One 2 × 2 mean of four values.
inline unsigned char Mean4(unsigned char a, unsigned char b, unsigned char c, unsigned char d)
{
    // The byte mean rounds down: 1, 1, 1, 0 sums to 3 and gives 0. Summing as unsigned avoids
    // overflow, the largest sum being 1020.
    return static_cast<unsigned char>((unsigned(a) + b + c + d) >> 2);
}
inline float Mean4(float a, float b, float c, float d)
{
    return static_cast<float>((double(a) + b + c + d) * 0.25);
}

// Reduces a plain level of sw × sh into dw × dh: rows r, r + 1 and columns
// c, c + 1 per destination texel, r and c advancing by two, except that an
// odd source dimension advances by one once after destination position
// ⌊d/2⌋ − 1, so that the last source row and column are read; a source
// dimension of 1 pairs its row or column with itself.
template <typename T>
void ReducePlain(const T *src, LtNat32 sw, LtNat32 sh, T *dst, LtNat32 dw, LtNat32 dh, LtInt32 ch)
{
    // First of the two source positions for destination i. Source 5 to destination 3 gives 0, 1,
    // 3, hence the pairs 0-1, 1-2 and 3-4: position 1 counts twice and the last one is still read.
    auto first = [](LtNat32 i, LtNat32 s, LtNat32 d) -> LtNat32 {
        if (s == 1)
            return 0;
        if (s % 2 == 0)
            return 2 * i;
        return LtInt32(i) <= LtInt32(d / 2) - 1 ? 2 * i : 2 * i - 1;
    };
    // Entry offsets of each destination column's two source columns.
    std::vector<size_t> left(dw), right(dw);
    // Working out the column pairs once keeps the odd, even and single-column cases out of the
    // texel loop.
    for (LtNat32 x = 0; x < dw; ++x) {
        const LtNat32 c0 = first(x, sw, dw);
        left[x] = size_t(c0) * ch;
        right[x] = size_t(sw == 1 ? c0 : c0 + 1) * ch;
    }
    const size_t sourceRow = size_t(sw) * ch;
    for (LtNat32 y = 0; y < dh; ++y) {
        const LtNat32 r0 = first(y, sh, dh);
        // With a single source row both pointers name that row, so the mean of four becomes a mean
        // of two columns.
        const T *a = src + r0 * sourceRow, *b = sh == 1 ? a : a + sourceRow;
        T *out = dst + size_t(y) * dw * ch;
        for (LtNat32 x = 0; x < dw; ++x, out += ch) {
            const T *al = a + left[x], *ar = a + right[x], *bl = b + left[x], *br = b + right[x];
            for (LtInt32 k = 0; k < ch; ++k)
                out[k] = Mean4(al[k], ar[k], bl[k], br[k]);
        }
    }
}

// The average colour has three entries whatever the texture holds: a single channel is repeated,
// bytes are scaled to 0 to 1 and floats are taken as they are.
void AverageFrom(RlTexture *t, const void *texel)
{
    for (LtInt32 k = 0; k < 3; ++k) {
        const LtInt32 from = t->channels == 1 ? 0 : k;
        t->averageColour[k] = IsFloat(t) ? static_cast<const float *>(texel)[from]
                                         : static_cast<const unsigned char *>(texel)[from] / 255.0;
    }
}

// Word 0 of the block is its total size, so level i goes into word i + 1. The finest level gets a
// word only when it lies inside the block; adopted pixels are elsewhere and have no offset from
// its base. The 32-bit words suffice because RlTextureBuild refuses larger blocks.
void StoreOffsets(RlTexture *t)
{
    auto *words = static_cast<LtNat32 *>(t->block);
    const auto *base = static_cast<const unsigned char *>(t->block);
    for (LtNat32 i = 0; i < t->levelCount; ++i)
        words[i + 1] = LtNat32(static_cast<const unsigned char *>(t->levels[i]) - base);
    if (!t->adopted)
        words[t->levelCount + 1] =
            LtNat32(static_cast<const unsigned char *>(t->levels[t->levelCount]) - base);
}

template <typename T>
bool BuildPlain(RlTexture *t, LtNat32 pow2)
{
    const LtNat32 larger = std::max(t->width, t->height);
    // Keeps the larger of the aspect bias set by RlTextureBuild and the shortfall from a power of
    // two. For 100 × 100, pow2 is 128 and the bias log2(1.28), about 0.36; for 100 × 50 the aspect
    // bias of 1 wins.
    t->levelBias = std::max(t->levelBias, std::log2(double(pow2) / larger));
    // Replaces the power of two or minimum set by RlTextureBuild: a plain pyramid keeps its source
    // size and is not resampled.
    t->size = larger;
    t->sizeReal = larger;
    t->baseWidth = t->width, t->baseHeight = t->height;
    t->baseWidthReal = t->width, t->baseHeightReal = t->height;
    LtNat32 w[kRlTextureMaxLevels], h[kRlTextureMaxLevels];
    const LtInt32 n = PlainLevels(t->width, t->height, w, h);
    t->levelCount = LtNat32(n);
    size_t texels = 0;
    for (LtInt32 i = 0; i < n; ++i)
        texels += size_t(w[i]) * h[i];
    // Counts the coarser levels, not the finest one, which lies behind them or in adopted memory.
    t->levelBytes = LtNat32(texels * t->channels * sizeof(T));
    // Coarsest first.
    for (LtInt32 i = 0; i < n; ++i)
        t->levelWidths[i] = w[n - 1 - i], t->levelHeights[i] = h[n - 1 - i];
    // The finest level takes index n, one past the coarser ones, so the reduction loop can read
    // level i + 1 for every i without a special case.
    t->levelWidths[n] = t->width, t->levelHeights[n] = t->height;
    // RlTextureBuild has already placed level 0 behind the block header; each further level starts
    // where the one before ends.
    for (LtInt32 i = 1; i < n; ++i)
        t->levels[i] = static_cast<T *>(t->levels[i - 1]) +
                       size_t(t->levelWidths[i - 1]) * t->levelHeights[i - 1] * t->channels;
    t->levels[n] = t->baseData;
    // Runs from fine to coarse, because each level is made from the next finer one, which must be
    // complete first.
    for (LtInt32 i = n - 1; i >= 0; --i)
        ReducePlain(static_cast<const T *>(t->levels[i + 1]), t->levelWidths[i + 1], t->levelHeights[i + 1],
                    static_cast<T *>(t->levels[i]), t->levelWidths[i], t->levelHeights[i], t->channels);
    // For a chain that reaches 1 × 1, level 0 is a single texel and so stands for the whole image.
    AverageFrom(t, t->levels[0]);
    StoreOffsets(t);
    return true;
}

// Builds square levels with a border of one texel around each coarser one. The finest level must
// already be size × size, which RlTextureBuild ensures for copied texels by resampling; adopted
// pixels are read as size × size as they stand. Returns false when the row buffer cannot be
// allocated.
template <typename T>
bool BuildBordered(RlTexture *t)
{
    t->baseWidth = t->baseHeight = t->size;
    t->baseWidthReal = t->baseHeightReal = t->size;
    LtNat32 edges[kRlTextureMaxLevels];
    const LtInt32 n = BorderedEdges(t->size, edges);
    t->levelCount = LtNat32(n);
    // Each coarser edge grows by 2 for the border on both sides, so an edge of 4 takes 6 × 6
    // texels.
    size_t texels = 0;
    for (LtInt32 i = 0; i < n; ++i)
        texels += size_t(edges[i] + 2) * (edges[i] + 2);
    t->levelBytes = LtNat32(texels * t->channels * sizeof(T));
    const LtInt32 ch = t->channels;
    std::vector<T> accumulation;
    try {
        accumulation.resize(size_t(t->size) * ch);
    } catch (...) {
        return false;
    }
    for (LtInt32 i = 0; i < n; ++i)
        t->levelWidths[i] = t->levelHeights[i] = edges[n - 1 - i];
    t->levelWidths[n] = t->levelHeights[n] = t->size;
    for (LtInt32 i = 1; i < n; ++i)
        t->levels[i] = static_cast<T *>(t->levels[i - 1]) +
                       size_t(t->levelWidths[i - 1] + 2) * (t->levelWidths[i - 1] + 2) * ch;
    t->levels[n] = t->baseData;
    for (LtInt32 i = n - 1; i >= 0; --i) {
        const LtNat32 se = t->levelWidths[i + 1], de = t->levelWidths[i];
        // The finest level has no border; the others skip theirs.
        const bool sourceBordered = LtNat32(i + 1) != t->levelCount;
        // Row strides differ with the border: se + 2 texels for a coarser source, se for the
        // finest. The source start then skips one border row and one border texel.
        const size_t sourceRow = size_t(sourceBordered ? se + 2 : se) * ch;
        const T *src = static_cast<const T *>(t->levels[i + 1]) + (sourceBordered ? sourceRow + ch : 0);
        T *dst = static_cast<T *>(t->levels[i]) + size_t(de + 2) * ch + ch;
        for (LtNat32 y = 0; y < de; ++y) {
            const T *a = src + size_t(2 * y) * sourceRow, *b = a + sourceRow;
            for (LtNat32 x = 0; x < de; ++x)
                for (LtInt32 k = 0; k < ch; ++k)
                    accumulation[x * ch + k] = Mean4(a[(2 * x) * ch + k], a[(2 * x + 1) * ch + k],
                                                     b[(2 * x) * ch + k], b[(2 * x + 1) * ch + k]);
            // Writes only the inner texels of the row. The border keeps the zeros RlTextureBuild
            // put there.
            std::memcpy(dst + size_t(y) * (de + 2) * ch, accumulation.data(), size_t(de) * ch * sizeof(T));
        }
    }
    // Level 0 has edge 1 and is stored as 3 × 3 texels, so its inner texel is number 4, the
    // centre. A texture of size 1 has no coarser level, and level 0 is then the single source
    // texel.
    AverageFrom(t, n ? static_cast<const T *>(t->levels[0]) + 4 * ch : t->levels[0]);
    StoreOffsets(t);
    return true;
}

// Fills a table with one more row and column than the texels. Entry (x, y) is the sum of the
// texels left of and above that corner, so texels 1 2 / 3 4 give 1 3 / 4 10 behind the zero row
// and column. S must hold the total of a whole channel.
template <typename S, typename T>
void BuildTable(RlTexture *t, const T *src)
{
    const LtInt32 w = t->tableWidth, h = t->tableHeight, ch = t->channels, stride = t->tableStride;
    S *table = static_cast<S *>(t->table);
    // The zero row and the zero first column let box sums at the image edge use the same four
    // reads as anywhere else.
    std::memset(table, 0, sizeof(S) * size_t(stride));
    for (LtInt32 y = 1; y <= h; ++y) {
        S *row = table + size_t(y) * stride, *above = row - stride;
        for (LtInt32 k = 0; k < ch; ++k)
            row[k] = 0;
        const T *line = src + size_t(y - 1) * w * ch;
        for (LtInt32 x = 1; x <= w; ++x)
            for (LtInt32 k = 0; k < ch; ++k)
                row[x * ch + k] = row[(x - 1) * ch + k] + S(line[(x - 1) * ch + k]) + above[x * ch + k] -
                                  above[(x - 1) * ch + k];
    }
    // The last entry is the total per channel; times tableScale it becomes the mean, so tableScale
    // must be set before this runs.
    const S *last = table + size_t(h) * stride + size_t(w) * ch;
    for (LtInt32 k = 0; k < 3; ++k)
        t->averageColour[k] = double(last[ch == 1 ? 0 : k]) * t->tableScale;
}

// Fills the part of the record that depends on the storage kind. Block, levels[0] or table,
// baseData and the aspect bias must be set beforehand. Only the bordered pyramids can answer
// false.
bool BuildStructure(RlTexture *t, LtNat32 pow2)
{
    switch (t->storage) {
    case kRlTextureBytePyramid:
        return t->bordered ? BuildBordered<unsigned char>(t) : BuildPlain<unsigned char>(t, pow2);
    case kRlTextureFloatPyramid:
        return t->bordered ? BuildBordered<float>(t) : BuildPlain<float>(t, pow2);
    default:
        break;
    }
    t->tableWidth = LtInt32(t->width), t->tableHeight = LtInt32(t->height);
    t->tableColumns = t->tableWidth + 1, t->tableRows = t->tableHeight + 1;
    // The stride counts table entries, not bytes: columns, including the zero one, times channels.
    t->tableStride = t->tableColumns * t->channels;
    t->inverseWidth = 1.0 / t->width, t->inverseHeight = 1.0 / t->height;
    t->halfTexelS = 0.5 / t->width, t->halfTexelT = 0.5 / t->height;
    const double texels = double(t->width) * t->height;
    t->baseWidth = t->width, t->baseHeight = t->height;
    t->baseWidthReal = t->width, t->baseHeightReal = t->height;
    if (t->storage == kRlTextureByteTable) {
        // Scales a byte total to a mean in 0 to 1, hence both the 255 and the texel count; float
        // tables need the texel count alone.
        t->tableScale = 1.0 / (255.0 * texels);
        // 32-bit sums suffice: RlTextureBuild refuses edges above 4096, and 255 * 4096 * 4096 =
        // 4278190080 is still below 2^32.
        BuildTable<LtNat32>(t, static_cast<const unsigned char *>(t->baseData));
        const LtNat32 *last = static_cast<const LtNat32 *>(t->table) +
                              size_t(t->tableHeight) * t->tableStride + size_t(t->tableWidth) * t->channels;
        // The last entry is the largest in its channel, so testing it covers the whole table.
        // All-white 512 × 512 totals 66846720 and keeps fixed point; all-white 1024 × 1024 exceeds
        // the limit and takes the double routines.
        bool fixed = true;
        for (LtInt32 k = 0; k < t->channels; ++k)
            fixed = fixed && last[k] <= kFixedPointTotal;
        RlTextureBoxRoutinesInstall(t, fixed ? 1 : 0);
    } else {
        t->tableScale = 1.0 / texels;
        BuildTable<double>(t, static_cast<const float *>(t->baseData));
        RlTextureBoxRoutinesInstall(t, 0);
    }
    return true;
}

// Returns only the record itself. The failure paths of RlTextureBuild free its block first, and
// the record is not yet in the shared list.
void FreeRecord(RlShadingContext *c, RlTexture *t)
{
    ListLock lock(c);
    LiFreeListDeallocate(FreeList(c), t);
}

// Byte size of the block payload (after the size word) for a build.
uint64_t PayloadBytes(LtInt32 storage, bool bordered, LtNat32 width, LtNat32 height, LtNat32 size, LtInt32 ch)
{
    // Computed in 64 bits so that the caller can compare the total with the 32-bit limit before it
    // allocates.
    const uint64_t component = storage == kRlTextureFloatPyramid ? 4 : 1;
    if (storage == kRlTextureByteTable)
        return uint64_t(width + 1) * (height + 1) * ch * 4;
    if (storage == kRlTextureFloatTable)
        return uint64_t(width + 1) * (height + 1) * ch * 16;
    uint64_t texels = 0;
    if (bordered) {
        LtNat32 edges[kRlTextureMaxLevels];
        const LtInt32 n = BorderedEdges(size, edges);
        for (LtInt32 i = 0; i < n; ++i)
            texels += uint64_t(edges[i] + 2) * (edges[i] + 2);
    } else {
        LtNat32 w[kRlTextureMaxLevels], h[kRlTextureMaxLevels];
        const LtInt32 n = PlainLevels(width, height, w, h);
        for (LtInt32 i = 0; i < n; ++i)
            texels += uint64_t(w[i]) * h[i];
    }
    // The size word is counted by the caller, so only the rest of the header is added here.
    return texels * ch * component + (kRlTextureBlockHeader - 4);
}

// Reads texel (x, y) of an image whose pixels have a component count other
// than the texture's: one channel takes the first component, three
// channels repeat a single one.
struct ImageSource
{
    // Borrowed from the image, which must stay alive until RlTextureBuild returns.
    const unsigned char *pixels;
    LtNat32 width;
    LtNat32 components;
    LtNat32 componentBytes;
    LtInt32 channels;
};

void FillFromImage(RlShadingContext *, void *destination, const void *data, LtInt32 x, LtInt32 y)
{
    // With 4 components and 3 channels the fourth is dropped; with 3 components and 1 channel only
    // the first is read; a single component fills every channel.
    const auto *s = static_cast<const ImageSource *>(data);
    const unsigned char *pixel =
        s->pixels + (size_t(y) * s->width + LtNat32(x)) * s->components * s->componentBytes;
    auto *out = static_cast<unsigned char *>(destination);
    for (LtInt32 k = 0; k < s->channels; ++k)
        std::memcpy(out + k * s->componentBytes, pixel + (s->components == 1 ? 0 : k) * s->componentBytes,
                    s->componentBytes);
}

// Searches the name (as given first, then in each folder of the
// semicolon-separated list) for a regular file; the found path is owned by
// the caller.
char *SearchRegular(const char *name, const char *folders)
{
    // Null also results when the path cannot be copied; LiTextureRead then goes on as if nothing
    // had been found.
    const std::string found = rlshade::SearchRegularFile(name, folders);
    return found.empty() ? nullptr : CopyText(found.c_str());
}

} // namespace

size_t RlTextureLevelBytes(const RlTexture *t, LtNat32 level)
{
    // Level levelCount is the finest and is valid here; it has no border. A bordered byte texture
    // of size 8 with 3 channels has 27 bytes at level 0 (3 × 3 texels) and 192 at level 3. A table
    // has no levels recorded and gives 0.
    if (!t || level > t->levelCount)
        return 0;
    size_t texels = size_t(t->levelWidths[level]) * t->levelHeights[level];
    if (t->bordered && level < t->levelCount)
        texels = size_t(t->levelWidths[level] + 2) * (t->levelHeights[level] + 2);
    return texels * t->channels * ComponentBytes(t);
}

// Takes a record, sizes and allocates one block, brings in the texels (adopted, copied by row or
// through fill) and lets BuildStructure derive the rest. The result has one reference and is in no
// list. Failure answers null with the record and block given back. With fill set, data is merely
// passed on to it.
RlTexture *RlTextureBuild(LtInt32 bordered, LtInt32 adopt, const void *data, LtInt32 pixelType,
                          LtInt32 channels, LtInt32 width, LtInt32 height, LtInt32 minimumSize,
                          RlTextureFillFunc fill)
{
    if (width < 1 || height < 1 || (channels != 1 && channels != 3) || (!adopt && !data && !fill) ||
        (adopt && !data))
        return nullptr;
    RlShadingContext *c = Context();
    Progress(0.0);
    RlTexture *t = nullptr;
    {
        // The lock covers just the free list, so a direct caller does not hold up other threads
        // during the long build.
        ListLock lock(c);
        t = FreeList(c) ? static_cast<RlTexture *>(LiFreeListAllocate(FreeList(c))) : nullptr;
    }
    if (!t) {
        NoteNoMemory(c);
        Progress(100.0);
        return nullptr;
    }
    // Later code relies on the zeros: null links, name, tileKey and sourceImage mean "none" to
    // RlTextureRelease and LiTextureDestroy.
    std::memset(t, 0, sizeof(*t));
    t->referenceCount = 1;
    t->bordered = bordered ? 1 : 0;
    if (pixelType < 0 || pixelType > 3) {
        FreeRecord(c, t);
        return nullptr;
    }
    t->storage = StorageFor(LtNat32(pixelType), c);
    t->width = LtNat32(width), t->height = LtNat32(height);
    t->channels = channels;
    t->adopted = adopt ? 1 : 0;

    // Size: the power of two that holds the source, or a larger minimum.
    const LtNat32 larger = LtNat32(std::max(width, height));
    // A larger edge of 300 ends at 512 after 9 doublings. An edge of 4096 needs 12 and passes;
    // 4097 needs 13 and is refused.
    LtNat32 pow2 = 1;
    LtInt32 doublings = 0;
    while (pow2 < larger && doublings <= 12)
        pow2 *= 2, ++doublings;
    if (doublings > 12 || (minimumSize > 0 && LtNat32(minimumSize) > kRlTextureMaxEdge)) {
        FreeRecord(c, t);
        return nullptr;
    }
    // A minimum counts only when it reaches the power of two: for an edge of 300, a minimum of
    // 1024 gives 1024 and one of 256 gives 512.
    t->size = minimumSize > 0 && LtNat32(minimumSize) >= pow2 ? LtNat32(minimumSize) : pow2;
    t->sizeReal = t->size;

    const bool pyramid = !IsTable(t->storage);
    const size_t component = IsFloat(t) ? sizeof(float) : 1;
    // Only a bordered pyramid stores its finest level as size × size. Its rows are therefore size
    // texels long even while just the source's top-left part is filled.
    const bool square = pyramid && t->bordered;
    const size_t rowBytes = size_t(channels) * (square ? t->size : t->width) * component;
    const size_t finestBytes = rowBytes * (square ? t->size : t->height);
    const uint64_t payload = PayloadBytes(t->storage, t->bordered, t->width, t->height, t->size, channels);
    // Size word, payload and, for a pyramid that owns its texels, the finest level behind them. A
    // table's source texels are needed only during the build and get their own allocation.
    const uint64_t total = payload + 4 + (pyramid && !adopt ? finestBytes : 0);
    // The size word and the level offsets are 32-bit, so a larger block is treated like a failed
    // allocation.
    void *block = total <= UINT32_MAX ? LiAllocate(size_t(total)) : nullptr;
    if (!block) {
        FreeRecord(c, t);
        NoteNoMemory(c);
        return nullptr;
    }
    // Every level and table entry is written below but a bordered level's
    // border, which its users fill: those start as zeros.
    std::memset(block, 0, pyramid && !t->bordered ? kRlTextureBlockHeader : size_t(payload + 4));
    *static_cast<LtNat32 *>(block) = LtNat32(total);
    t->blockSize = LtNat32(total);
    t->blockPayload = LtNat32(payload);
    t->block = block;
    auto *bytes = static_cast<unsigned char *>(block);
    if (pyramid)
        t->levels[0] = bytes + kRlTextureBlockHeader;
    else
        // Double sums of float tables start on an 8-byte boundary.
        t->table = bytes + (t->storage == kRlTextureFloatTable ? 8 : 4);

    void *separate = nullptr;
    if (adopt) {
        // Adopted pixels are used in place, so they must outlive the texture. RlTextureRelease
        // frees them only when asked to.
        t->baseData = const_cast<void *>(data);
    } else {
        if (pyramid) {
            t->baseData = bytes + 4 + payload;
        } else {
            separate = LiAllocate(finestBytes);
            if (!separate) {
                LiDeallocate(block);
                FreeRecord(c, t);
                NoteNoMemory(c);
                return nullptr;
            }
            t->baseData = separate;
        }
        const size_t texelBytes = size_t(channels) * component;
        auto *row = static_cast<unsigned char *>(t->baseData);
        // The context cannot be null here, because the record came from its free list.
        if (!fill)
            c->textureFillCursor = const_cast<void *>(data);
        // Advances by the stored row length, which for a bordered pyramid is longer than the
        // source row.
        for (LtInt32 y = 0; y < height; ++y, row += rowBytes) {
            if (!fill) {
                // The default routine copies a row's run of texels at once.
                CopyNextTexels(c, row, texelBytes * size_t(width));
                continue;
            }
            unsigned char *texel = row;
            // The fill routine sees every texel once, row by row from the top, with its own
            // destination address.
            for (LtInt32 x = 0; x < width; ++x, texel += texelBytes)
                fill(c, texel, data, x, y);
        }
        if (square && (t->width != t->size || t->height != t->size)) {
            if (IsFloat(t))
                Square(static_cast<float *>(t->baseData), t->width, t->height, t->size, channels);
            else
                Square(static_cast<unsigned char *>(t->baseData), t->width, t->height, t->size, channels);
        }
        Progress(50.0);
    }
    t->aspectRatio = double(width) / height;
    // The absolute value makes the bias the same for both orientations: 400 × 100 and 100 × 400
    // both give 2.
    t->levelBias = std::fabs(std::log2(double(width) / height));
    if (!BuildStructure(t, pow2)) {
        LiDeallocate(separate);
        LiDeallocate(block);
        FreeRecord(c, t);
        NoteNoMemory(c);
        return nullptr;
    }
    // A finished table no longer needs the texels, so its baseData becomes null, which is why
    // RlTextureMakeImage tests the table instead for this kind. Adopted pixels keep their pointer.
    if (!pyramid && !adopt) {
        LiDeallocate(separate);
        t->baseData = nullptr;
    }
    t->unlinked = 0;
    Progress(100.0);
    return t;
}

// Drops one reference and frees everything with the last. It does not touch the shared list, so a
// listed record must be unlinked before its last reference goes, as LiTextureDestroy does.
LtStatus RlTextureRelease(RlTexture *t, LtInt32 freeAdopted)
{
    if (!t)
        return kBad;
    RlShadingContext *c = Context();
    ListLock lock(c);
    if (--t->referenceCount > 0)
        return 0;
    LiDeallocate(t->block);
    t->block = nullptr;
    t->table = nullptr;
    t->levels[0] = nullptr;
    // With freeAdopted set, the adopted buffer must have come from the kit's allocator.
    if (freeAdopted && t->adopted)
        LiDeallocate(t->baseData);
    LiDeallocate(t->name);
    LiDeallocate(t->tileKey);
    if (t->sourceImage)
        LiImageDestroy(t->sourceImage);
    // The record goes last, since the fields read above live in it; the pointer is invalid for
    // every holder from here on.
    LiFreeListDeallocate(FreeList(c), t);
    return 0;
}

// Shares an existing texture of the same name, channels and storage, or builds a plain one and
// lists it. The lock is held throughout, so two threads asking for the same image do not both
// build it.
RlTexture *LiTextureCreate(LtImage image, LtInt32 channels)
{
    if (!image)
        return nullptr;
    RlShadingContext *c = Context();
    ListLock lock(c);
    const char *name = RlImageGetName(image);
    LtImageFields fields{};
    // When the fields cannot be read, type 0 stands in for the lookup; the build below checks
    // again and gives up.
    const LtNat32 pixelType = RlImageGetFields && RlImageGetFields(image, &fields) == 0 ? fields.format : 0;
    // An image without a name is not looked up, so each call builds a new texture for it.
    if (name)
        if (RlTexture *shared = Lookup(c, name, channels, StorageFor(pixelType, c), 0))
            return shared;
    const LtData text = RlDataText(name);
    LiProgress(kProgressBegin, &text);
    Post(kNote, kDiagBuildBegin);
    if (!RlImageGetFields || RlImageGetFields(image, &fields) != 0)
        return nullptr;
    LtImage used = image, reduced = nullptr;
    // Over the edge limit, the reduce hook may supply a smaller image that replaces the original
    // from here on. Without a hook the original goes on and RlTextureBuild refuses it by its size.
    if (fields.width > kRlTextureMaxEdge || fields.height > kRlTextureMaxEdge) {
        Post(kWarning, kDiagOversized, name, true);
        if (auto reduce = reinterpret_cast<RlImageReduceFunc>(c ? c->imageReduceHook : nullptr)) {
            reduced = reduce(image, 1);
            if (!reduced)
                return nullptr;
            used = reduced;
            Post(kWarning, kDiagReduced, RlImageGetName(reduced), true);
            // Empty fields make the component check below fail, so no pixels are read under the
            // original image's dimensions.
            if (RlImageGetFields(used, &fields) != 0)
                fields = {};
        }
    }
    const LtNat32 usedType = fields.format;
    const void *pixels = RlImageGetPixelBuffer ? RlImageGetPixelBuffer(used) : nullptr;
    // The pixel buffer must hold width × height pixels of the image's own
    // size, and the texture's channels are taken from its components.
    const LtNat32 componentBytes = usedType == 3 ? 4 : 1;
    // 24 bits of bytes make 3 components, and 96 bits of floats are 12 bytes, again 3 components.
    const LtNat32 pixelBytes = (fields.bitsPerPixel + 7) / 8;
    const LtNat32 components = pixelBytes / componentBytes;
    ImageSource source{static_cast<const unsigned char *>(pixels), fields.width, components, componentBytes,
                       channels};
    // The product test catches sizes the division would hide: 40 bits of type 3 are 5 bytes, which
    // divides to 1 component but is not 4 bytes.
    const bool readable = pixels && (components == 1 || components == 3 || components == 4) &&
                          pixelBytes == components * componentBytes;
    // When components equal channels the rows can be copied whole; otherwise FillFromImage
    // converts texel by texel. The source record on the stack is used only during the build.
    const bool packed = readable && components == LtNat32(channels);
    RlTexture *t = nullptr;
    if (readable && fields.width <= INT32_MAX && fields.height <= INT32_MAX)
        t = RlTextureBuild(0, 0, packed ? pixels : static_cast<const void *>(&source), LtInt32(usedType),
                           channels, LtInt32(fields.width), LtInt32(fields.height), 0,
                           packed ? nullptr : FillFromImage);
    Post(kNote, kDiagBuildEnd);
    LiProgress(kProgressEnd, nullptr);
    if (t) {
        // Listed before it is named, which no other thread can observe while the lock is held.
        ListInsert(c, t);
        t->name = CopyText(RlImageGetName(used));
        // The texture keeps its own handle on the image, which RlTextureRelease destroys, so the
        // caller may destroy the one it passed in.
        LiImageDup(used, &t->sourceImage);
        // Comes last because the name and the duplicate above are still taken from the reduced
        // image.
        if (reduced)
            if (auto release = reinterpret_cast<RlImageReleaseFunc>(c->reducedImageReleaseHook))
                release(reduced);
    } else {
        Post(kNoMemory, kDiagBuildFailed);
    }
    return t;
}

RlTexture *LiTextureRead(const char *name, LtInt32 channels)
{
    if (!name || !*name)
        return nullptr;
    RlShadingContext *c = Context();
    ListLock lock(c);
    // The file's pixel type is unknown until it is read, so the match is only by table or pyramid.
    // A hit avoids opening the file.
    if (RlTexture *shared = Lookup(c, name, channels, 0, StorageFor(0, c)))
        return shared;
    Post(kNote, kDiagReadBegin, name, true);
    // Set only when the thread has none, and left in place afterwards.
    if (!LiFileGetContext())
        LiFileSetContext(reinterpret_cast<void *>(kTextureFileContext));
    // Only the first search path, the one set with code 0x50017, is used here.
    char *found = c && c->imageSearchPaths[0] ? SearchRegular(name, c->imageSearchPaths[0]) : nullptr;
    LtImage image = nullptr;
    // A name that is there but is no regular file is not read; one that is
    // not there goes to the image reader, which searches the second path.
    if (found)
        image = LiImageRead(found);
    else if (!rlshade::PathExists(name) || rlshade::IsRegularFile(name))
        image = LiImageRead(name);
    LiDeallocate(found);
    RlTexture *t = nullptr;
    if (image) {
        Post(kNote, kDiagReadImage, name, true);
        // May return a texture already shared under the image's own name, with one reference more.
        t = LiTextureCreate(image, channels);
        if (t) {
            // Names the record as it was asked for, so the next read of the same name finds it in
            // Lookup. The copy is made first, so the old name survives when memory runs out.
            char *copy = CopyText(name);
            if (copy) {
                LiDeallocate(t->name);
                t->name = copy;
            }
        }
        LiImageDestroy(image);
    } else {
        Post(kWarning, kDiagUnreadable, name, true);
    }
    return t;
}

// The result is null in every case, so a caller can assign it back to its pointer. Adopted pixels
// are freed with the last reference.
RlTexture *LiTextureDestroy(RlTexture *t)
{
    if (!t)
        return nullptr;
    RlShadingContext *c = Context();
    ListLock lock(c);
    // The record leaves the list with its last reference, or at the first destroy when the unshare
    // control is set. In that case other holders keep a working texture, but later lookups build a
    // new one.
    if ((c && c->textureUnshareOnDestroy) || t->referenceCount == 1) {
        // A record alone in the list has neither link, so the head must be compared as well.
        const bool listed = t->previous || t->next || (c && c->textureList && *c->textureList == t);
        if (listed)
            ListRemove(c, t);
    }
    RlTextureRelease(t, 1);
    return nullptr;
}

LtStatus LiTexturePropertyGet(RlTexture *t, LtNat32 key, LtData *value)
{
    if (!t || !value)
        return kBad;
    // Tables answer 0 for both the pyramid key and the level count.
    const bool pyramid = !IsTable(t->storage);
    switch (key) {
    case 0:
        *value = RlDataNat32(t->width);
        return 0;
    case 1:
        *value = RlDataNat32(t->height);
        return 0;
    case 2:
        *value = RlDataNat32(t->blockSize);
        return 0;
    case 3:
        *value = RlDataText(t->name);
        return 0;
    case 4:
        *value = RlDataNat32(LtNat32(t->channels));
        return 0;
    case 5:
        *value = RlDataNat32(pyramid ? 1 : 0, LtTypeEnum);
        return 0;
    case 6:
        *value = RlDataNat32(pyramid ? t->levelCount : 0);
        return 0;
    case 7:
        *value = RlDataNat32(1);
        return 0;
    // Tiles are identified by their tile key; other textures fall back to the name.
    case 8:
        *value = RlDataText(t->tileKey ? t->tileKey : t->name);
        return 0;
    default:
        return kBad;
    }
}

LtStatus LiTexturePropertySet(RlTexture *t, LtNat32 key, const LtData *value)
{
    // Only width and height can be set. Levels and tables stay as built, and sampling in
    // RlTextureMakeImage uses baseWidth or tableWidth, so the change affects what is reported and
    // the size LiTextureToImage asks for.
    if (!t || !value || key > 1)
        return kBad;
    (key == 0 ? t->width : t->height) = value->value.n32;
    return 0;
}

// Samples the texture at the nearest texel into a new image of any size, which the caller owns.
// Pyramids read their finest level; tables recover each texel from their sums.
LtImage RlTextureMakeImage(RlTexture *t, LtNat32 width, LtNat32 height)
{
    if (!t || !width || !height || !LiImageCreate || !RlImageGetFields || !RlImageSetFields ||
        !LiImageAllocateData || !RlImageGetPixelBuffer)
        return nullptr;
    const bool pyramid = !IsTable(t->storage);
    if (pyramid ? !t->baseData : !t->table)
        return nullptr;
    LtImage image = LiImageCreate();
    if (!image)
        return nullptr;
    LtImageFields f{};
    // The new image's fields are read first so that those not set below keep their defaults; byte
    // textures keep the default format too.
    RlImageGetFields(image, &f);
    f.width = width, f.height = height;
    f.bitsPerPixel = LtNat32(t->channels) * (IsFloat(t) ? 32 : 8);
    if (IsFloat(t))
        f.format = 3;
    RlImageSetFields(image, &f);
    if (LiImageAllocateData(image) != 0 || !RlImageGetPixelBuffer(image)) {
        LiImageDestroy(image);
        return nullptr;
    }
    // Brings a coordinate into 0 to 1: 1.25 becomes 0.25. A value of 0.9999995 is within about
    // 3e-6 of 1 and becomes 0, the first texel.
    auto wrap = [](double v) {
        v -= std::floor(v);
        if (v < 0)
            v += 1;
        if (std::fabs(v - 1) <= (std::fabs(v) + 2) * kWrapEpsilon)
            v = 0;
        return v;
    };
    auto *out = static_cast<unsigned char *>(RlImageGetPixelBuffer(image));
    const LtInt32 ch = t->channels;
    for (LtNat32 j = 0; j < height; ++j)
        for (LtNat32 i = 0; i < width; ++i) {
            // Samples at pixel centres: a width of 2 reads at 0.25 and 0.75.
            const double s = wrap((i + 0.5) / width), tt = wrap((j + 0.5) / height);
            const size_t pixel = (size_t(j) * width + i) * ch;
            if (pyramid) {
                const size_t col = std::min(LtNat32(s * t->baseWidth), t->baseWidth - 1);
                const size_t row = std::min(LtNat32(tt * t->baseHeight), t->baseHeight - 1);
                const size_t at = (row * t->baseWidth + col) * ch;
                if (IsFloat(t))
                    std::memcpy(out + pixel * 4, static_cast<const float *>(t->baseData) + at, ch * 4);
                else
                    std::memcpy(out + pixel, static_cast<const unsigned char *>(t->baseData) + at, ch);
                continue;
            }
            // Texel 0 is the difference that ends at entry 1, hence the + 1. Rows and columns are
            // thus at least 1, and the reads at row - 1 and col - 1 stay inside the table.
            LtInt32 col = LtInt32(s * t->tableWidth) + 1, row = LtInt32(tt * t->tableHeight) + 1;
            if (col >= t->tableColumns)
                col = 1;
            if (row >= t->tableRows)
                row = 1;
            for (LtInt32 k = 0; k < ch; ++k) {
                // Index of one channel's entry; all four corners of the difference use it.
                auto at = [&](LtInt32 r, LtInt32 cc) {
                    return size_t(r) * t->tableStride + size_t(cc) * ch + k;
                };
                if (IsFloat(t)) {
                    const double *T = static_cast<const double *>(t->table);
                    // Four corners give back one texel: for sums 1 3 / 4 10, the last texel is 10
                    // - 3 - 4 + 1 = 4.
                    const float v = float(T[at(row, col)] - T[at(row - 1, col)] - T[at(row, col - 1)] +
                                          T[at(row - 1, col - 1)]);
                    std::memcpy(out + (pixel + k) * 4, &v, 4);
                } else {
                    // Unsigned differences may wrap on the way, but the final value is exact and
                    // at most 255.
                    const LtNat32 *T = static_cast<const LtNat32 *>(t->table);
                    out[pixel + k] =
                        static_cast<unsigned char>(T[at(row, col)] - T[at(row - 1, col)] -
                                                   T[at(row, col - 1)] + T[at(row - 1, col - 1)]);
                }
            }
        }
    return image;
}

// Works for tables alone and answers null for pyramids. The caller owns the image.
LtImage LiTextureToImage(RlTexture *t)
{
    if (!t || !IsTable(t->storage))
        return nullptr;
    return RlTextureMakeImage(t, t->width, t->height);
}

// The image still belongs to the texture and goes with its last reference, so the caller must not
// destroy it.
LtImage LiTextureGetSourceImage(RlTexture *t)
{
    return t ? t->sourceImage : nullptr;
}

// Descriptions for the hardware renderer.

namespace
{

struct InfoField
{
    // The pointer to member lets one lookup serve both setter and getter. The table's order is the
    // key order, so a new field must be added at its key's index.
    LtNat32 RlTextureInfo::*field;
    LtNat32 type;
};
// By key; key 0 (the data pointer) is handled apart.
constexpr InfoField kInfoFields[15] = {
    {nullptr, LtTypeGenericPtr},
    {&RlTextureInfo::width, LtTypeNat32},
    {&RlTextureInfo::height, LtTypeNat32},
    {&RlTextureInfo::depth, LtTypeNat32},
    {&RlTextureInfo::format, LtTypeEnum},
    {&RlTextureInfo::component, LtTypeEnum},
    {&RlTextureInfo::kind, LtTypeEnum},
    {&RlTextureInfo::minFilter, LtTypeEnum},
    {&RlTextureInfo::magFilter, LtTypeEnum},
    {&RlTextureInfo::wrapS, LtTypeEnum},
    {&RlTextureInfo::wrapT, LtTypeEnum},
    {&RlTextureInfo::wrapR, LtTypeEnum},
    {&RlTextureInfo::mipmaps, LtTypeBoolean},
    {&RlTextureInfo::renderTarget, LtTypeBoolean},
    {&RlTextureInfo::flags, LtTypeBitfield},
};
// Must stay the last index of the table, since it is the bounds check of both accessors.
constexpr LtNat32 kInfoLastKey = 14;

} // namespace

RlTextureInfo *LiTextureInfoCreate(void)
{
    auto *info = static_cast<RlTextureInfo *>(LiAllocate(sizeof(RlTextureInfo)));
    if (!info)
        return nullptr;
    std::memset(info, 0, sizeof(*info));
    info->kind = 1;
    info->minFilter = info->magFilter = 1;
    info->mipmaps = 1;
    return info;
}

// With freeData set, the data pointer must be memory the kit's allocator gave out; otherwise it is
// left to its owner.
LtStatus LiTextureInfoDestroy(RlTextureInfo *info, LtInt32 freeData)
{
    if (!info)
        return kBad;
    if (freeData && info->data)
        LiDeallocate(info->data);
    LiDeallocate(info);
    return 0;
}

LtStatus LiTextureInfoSet(RlTextureInfo *info, LtNat32 key, const LtData *value)
{
    if (!info || !value || key > kInfoLastKey)
        return kBad;
    // Key 0 has no member pointer in the table, so it must not reach the indexed access. The
    // value's own type is not checked: key 0 reads the pointer, the others the 32-bit number.
    if (key == 0)
        info->data = value->value.ptr;
    else
        info->*kInfoFields[key].field = value->value.n32;
    return 0;
}

LtStatus LiTextureInfoGet(RlTextureInfo *info, LtNat32 key, LtData *value)
{
    if (!info || !value || key > kInfoLastKey)
        return kBad;
    *value = key == 0 ? RlDataPointer(info->data)
                      : RlDataNat32(info->*kInfoFields[key].field, kInfoFields[key].type);
    return 0;
}

// Module steps.

LtStatus RlTextureInitialise(void)
{
    RlShadingContext *c = Context();
    if (!c)
        return kBad;
    // Empties the list without releasing the records in it.
    if (c->textureList)
        *c->textureList = nullptr;
    c->textureStatus = &c->textureStatusWord;
    // The free list and the lock are created only when absent, so a repeated call keeps those in
    // use and one that failed halfway can be tried again.
    if (!c->textureState)
        c->textureState = LiFreeListCreate(kFreeListCode, sizeof(RlTexture));
    if (!c->textureData)
        c->textureData = LiThreadLockRecursiveCreate();
    return c->textureState && c->textureData ? 0 : kNoMemory;
}

LtStatus RlTextureTerminate(void)
{
    RlShadingContext *c = Context();
    if (!c)
        return 0;
    // The records' list goes with the module; the blocks of textures still
    // held are their holders' to release before.
    if (c->textureState)
        LiFreeListDestroy(static_cast<RlFreeList *>(c->textureState));
    // A null slot makes later RlTextureBuild calls fail instead of using the destroyed list.
    c->textureState = nullptr;
    if (!c->textureData)
        return 0;
    const LtStatus status = LiThreadLockRecursiveDestroy(static_cast<RlRecursiveLock *>(c->textureData));
    c->textureData = nullptr;
    return status;
}

// Controls.

LtStatus RlTextureSharpnessSet(LtNat32, const LtData *value)
{
    RlShadingContext *c = Context();
    if (!c || !value)
        return kBad;
    // Negative values become 0, and so does a NaN, because the comparison is false for it.
    c->textureSharpness = value->value.d > 0 ? value->value.d : 0;
    return 0;
}

LtStatus RlTextureSharpnessGet(LtNat32, LtData *value)
{
    RlShadingContext *c = Context();
    if (!c || !value)
        return kBad;
    *value = RlDataReal(c->textureSharpness, LtTypeFloat);
    return 0;
}

LtStatus RlImageSearchPathSet(LtNat32 code, const LtData *value)
{
    RlShadingContext *c = Context();
    if (!c || !value || (code != 0x50017 && code != 0x50018))
        return kBad;
    // Codes 0x50017 and 0x50018 map to entries 0 and 1; the check above keeps the index in range.
    char *&path = c->imageSearchPaths[code - 0x50017];
    // The old path goes before the new one is copied, so a failed copy leaves no path set. A null
    // string clears the path and counts as success.
    LiDeallocate(path);
    path = nullptr;
    if (!value->value.str)
        return 0;
    path = CopyText(value->value.str);
    return path ? 0 : kNoMemory;
}

LtStatus RlImageSearchPathGet(LtNat32 code, LtData *value)
{
    RlShadingContext *c = Context();
    if (!c || !value || (code != 0x50017 && code != 0x50018))
        return kBad;
    *value = RlDataText(c->imageSearchPaths[code - 0x50017]);
    return 0;
}

LtStatus RlTextureUnshareOnDestroySet(LtNat32, const LtData *value)
{
    RlShadingContext *c = Context();
    if (!c || !value)
        return kBad;
    // Read by LiTextureDestroy at each call, so a change also affects textures that already exist.
    c->textureUnshareOnDestroy = LtInt32(value->value.n32);
    return 0;
}

LtStatus RlTextureUnshareOnDestroyGet(LtNat32, LtData *value)
{
    RlShadingContext *c = Context();
    if (!c || !value)
        return kBad;
    *value = RlDataNat32(LtNat32(c->textureUnshareOnDestroy), LtTypeBoolean);
    return 0;
}

LtStatus RlAAQualitySet(LtNat32, const LtData *value)
{
    RlShadingContext *c = Context();
    // The quality lives in the anti-aliasing state, not in the context itself, so the control
    // fails until that state exists.
    auto *s = c ? static_cast<RlAAState *>(c->aaState) : nullptr;
    if (!s || !value)
        return kBad;
    s->quality = value->value.i32;
    return 0;
}

LtStatus RlAAQualityGet(LtNat32, LtData *value)
{
    RlShadingContext *c = Context();
    auto *s = c ? static_cast<RlAAState *>(c->aaState) : nullptr;
    if (!s || !value)
        return kBad;
    *value = RlDataNat32(LtNat32(s->quality), LtTypeEnum);
    return 0;
}

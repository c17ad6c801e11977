// Environment maps: their records, the builds from every source layout,
// the detection of an image's layout, the global map and destruction; and
// the surface curvature estimate that widens reflection look-ups on curved
// surfaces.
#include "si_env.h"
#include "si_utils.h"
#include "si_fsrch.h"
#include "si_pixpl.h"
#include "si_tex.h"
#include "lishader.h"
#include "limemman.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct _LtPrimitive;
LI_EXPORT LtStatus LiPolygonGetProperty(_LtPrimitive *primitive, void *polygon, LtNat32 id, LtData *value);
// The image module's reader.
LI_EXPORT LtImage LiImageRead(const char *fileName);
// An image's name (its pixel type is the format of its fields).
LI_EXPORT const char *RlImageGetName(LtImage image);
// The view module's services that rendering a cube uses; the pushed view
// is the current one until it is popped.
struct _LtView;
LI_EXPORT _LtView *LiViewPush(void);
LI_EXPORT LtStatus LiViewPop(void);
LI_EXPORT LtStatus LiViewSetResolution(_LtView *view, LtNat32 width, LtNat32 height, double aspect);
LI_EXPORT LtStatus LiViewSetPinhole(_LtView *view, const double *eye, const double *at, const double *up,
                                    LtNat32 projection, double fieldOfView);
LI_EXPORT LtStatus LiViewAutoClipping(_LtView *view);
LI_EXPORT LtStatus LiViewGetClipping(_LtView *view, double *nearDistance, double *farDistance);

namespace
{

constexpr LtNat32 kPropSqrtArea = 533, kPropAngle = 534;

// A polygon's single-double property, 0 when it cannot be read.
double PolygonScalar(void *primitive, void *polygon, LtNat32 id)
{
    LtData value{};
    if (LiPolygonGetProperty(static_cast<_LtPrimitive *>(primitive), polygon, id, &value) & 2 ||
        !value.value.ptr)
        return 0;
    return *static_cast<const double *>(value.value.ptr);
}

} // namespace

double LiSurfaceCurvature(void)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!g || !g->prim || !g->poly)
        return 0;
    const double K = PolygonScalar(g->prim, g->poly, kPropAngle);
    if (!(K > 0))
        return 0;
    const double A = PolygonScalar(g->prim, g->poly, kPropSqrtArea);
    const double p = RlShadePixelSize(c, g);
    const double d = g->I[0] * g->Ng[0] + g->I[1] * g->Ng[1] + g->I[2] * g->Ng[2];
    // Seen exactly edge-on (d = 0), or over a polygon of no area, the
    // quotient has no finite value: the surface counts as fully curved.
    if (d == 0 || A == 0)
        return M_PI;
    const double k = -(K * p / d) / A;
    return std::isnan(k) || k > M_PI ? M_PI : k;
}

// ---- Environment maps ------------------------------------------------------

namespace
{

constexpr LtStatus kBad = 0x20000012, kNoMemory = 0x20000006;
constexpr LtStatus kNote = 0x8000000, kWarning = 0x20000000;
constexpr LtNat32 kModule = 5;
constexpr LtNat32 kFreeListCode = 0x50004;
// Diagnostics: build begins and ends, no memory for a rendered cube, an
// oversized image and its reduced copy, a failed build of a reduced copy.
constexpr LtNat32 kDiagBuildBegin = 532, kDiagBuildEnd = 533, kDiagRenderMemory = 534, kDiagOversized = 1394,
                  kDiagReduced = 1395, kDiagReducedFailed = 1396;
constexpr LtNat32 kLargestEdge = 4096;
constexpr LtInt32 kFaces = 6;

typedef LtImage (*RlImageReduceFunc)(LtImage image, LtInt32 mode);
typedef LtStatus (*RlImageReleaseFunc)(LtImage image);

void Post(LtStatus status, LtNat32 message, const char *text = nullptr, bool withText = false)
{
    LiDiagnosticBegin(status, message, kModule);
    if (withText)
        LiDiagnosticString(text);
    LiDiagnosticEnd();
}

RlFreeList *Records(RlShadingContext *c)
{
    return c ? static_cast<RlFreeList *>(c->environmentState) : nullptr;
}

LtNat32 PowerOfTwoAtLeast(LtNat32 n)
{
    LtNat32 p = 1;
    while (p < n && p < (1u << 31))
        p *= 2;
    return p;
}

// An image's layout as the builds read it: its size, pixel type and the
// bytes of one pixel; `usable` when the pixel buffer is there and its pixels
// are 8, 24 or 32 bits of bytes (types 0 to 2) or three floats (type 3).
struct ImageView
{
    LtImage image = nullptr;
    LtNat32 width = 0, height = 0;
    LtNat32 pixelType = 0;
    LtNat32 pixelBytes = 0;
    const unsigned char *pixels = nullptr;
    bool usable = false;
};

ImageView View(LtImage image)
{
    ImageView v;
    v.image = image;
    LtImageFields f{};
    if (!image || !RlImageGetFields || RlImageGetFields(image, &f) != 0)
        return v;
    v.width = f.width, v.height = f.height;
    v.pixelType = f.format;
    v.pixelBytes = (f.bitsPerPixel + 7) / 8;
    v.pixels =
        RlImageGetPixelBuffer ? static_cast<const unsigned char *>(RlImageGetPixelBuffer(image)) : nullptr;
    const bool bytes = v.pixelType <= 2 && (v.pixelBytes == 1 || v.pixelBytes == 3 || v.pixelBytes == 4);
    const bool floats = v.pixelType == 3 && v.pixelBytes == 12;
    v.usable = v.pixels && v.width > 0 && v.height > 0 && (bytes || floats);
    return v;
}

// Reads texel (x, y) of an image into a three-channel texel of the
// texture's component type; a one-byte pixel is grey.
void FillFromView(RlShadingContext *, void *destination, const void *data, LtInt32 x, LtInt32 y)
{
    const auto *v = static_cast<const ImageView *>(data);
    const unsigned char *pixel = v->pixels + (size_t(y) * v->width + LtNat32(x)) * v->pixelBytes;
    auto *out = static_cast<unsigned char *>(destination);
    if (v->pixelType == 3) {
        std::memcpy(out, pixel, 12);
        return;
    }
    for (int k = 0; k < 3; ++k)
        out[k] = pixel[v->pixelBytes == 1 ? 0 : k];
}

RlTexture *BuildTexture(const ImageView &v, LtInt32 bordered, LtInt32 minimumSize)
{
    if (!v.usable || v.width > INT32_MAX || v.height > INT32_MAX)
        return nullptr;
    const bool packed = v.pixelType == 3 || v.pixelBytes == 3;
    return RlTextureBuild(bordered, 0, packed ? static_cast<const void *>(v.pixels) : &v,
                          LtInt32(v.pixelType), 3, LtInt32(v.width), LtInt32(v.height), minimumSize,
                          packed ? nullptr : FillFromView);
}

// The reduced copies a build made, handed to the release callback when the
// build ends, whatever its outcome.
class ReducedCopies
{
public:
    explicit ReducedCopies(RlShadingContext *c) : m_context(c) {}
    ~ReducedCopies()
    {
        auto release =
            reinterpret_cast<RlImageReleaseFunc>(m_context ? m_context->reducedImageReleaseHook : nullptr);
        for (LtImage copy : m_copies)
            if (release)
                release(copy);
    }
    ReducedCopies(const ReducedCopies &) = delete;
    ReducedCopies &operator=(const ReducedCopies &) = delete;

    // The image to build from: the image itself, or for one wider or taller
    // than 4096 pixels the reduction callback's copy. Null when no copy is
    // made and `required`; `reduced` tells whether a copy is in use.
    LtImage Use(LtImage image, bool required, bool *reduced = nullptr)
    {
        if (reduced)
            *reduced = false;
        const ImageView v = View(image);
        if (v.width <= kLargestEdge && v.height <= kLargestEdge)
            return image;
        Post(kWarning, kDiagOversized, RlImageGetName(image), true);
        auto reduce = reinterpret_cast<RlImageReduceFunc>(m_context ? m_context->imageReduceHook : nullptr);
        LtImage copy = reduce ? reduce(image, 1) : nullptr;
        if (!copy)
            return required ? nullptr : image;
        m_copies.push_back(copy);
        Post(kWarning, kDiagReduced, RlImageGetName(copy), true);
        if (reduced)
            *reduced = true;
        return copy;
    }

private:
    RlShadingContext *m_context;
    std::vector<LtImage> m_copies;
};

// The diagnostics that frame every build.
class BuildFrame
{
public:
    BuildFrame() { Post(kNote, kDiagBuildBegin); }
    ~BuildFrame() { Post(kNote, kDiagBuildEnd); }
    BuildFrame(const BuildFrame &) = delete;
    BuildFrame &operator=(const BuildFrame &) = delete;
};

void ReleaseFaces(RlEnvironmentMap *m)
{
    const LtInt32 count = m->type == kRlEnvironmentCube ? kFaces : 1;
    for (LtInt32 i = 0; i < kFaces; ++i) {
        if (m->faces[i] && (i < count || m->type == kRlEnvironmentNone))
            RlTextureRelease(m->faces[i], 1);
        m->faces[i] = nullptr;
    }
    m->type = kRlEnvironmentNone;
}

void ClearRecord(RlEnvironmentMap *m)
{
    std::memset(m, 0, sizeof(*m));
    m->cubeSize = m->inverseSize = 1.0;
    m->texelAngle = M_PI / 2;
    m->lastFootprint = M_PI / 2;
}

void FinishResolution(RlEnvironmentMap *m, LtInt32 resolution)
{
    m->resolution = resolution;
    m->texelAngle = resolution > 0 ? (M_PI / 2) / resolution : M_PI / 2;
    m->lastFootprint = M_PI / 2;
}

// Border joins of a cube's coarser levels. An edge is a face's row or
// column next to its border: top, bottom, left or right.
enum Edge
{
    kTop,
    kBottom,
    kLeft,
    kRight
};
struct Join
{
    int faceA;
    Edge edgeA;
    int faceB;
    Edge edgeB;
    bool reversed;
};
constexpr Join kJoins[] = {
    {2, kRight, 0, kLeft, false},   {0, kRight, 3, kLeft, false}, {3, kRight, 1, kLeft, false},
    {1, kRight, 2, kLeft, false},   {4, kBottom, 0, kTop, false}, {0, kBottom, 5, kTop, false},
    {5, kBottom, 1, kBottom, true}, {4, kTop, 1, kTop, true},     {2, kTop, 4, kLeft, false},
    {3, kTop, 4, kRight, true},     {2, kBottom, 5, kLeft, true}, {5, kRight, 3, kBottom, false},
};

// The (row, column) of the j-th texel (0-based, forward) of an edge of a
// level of interior size n, in its border or in the interior next to it.
void EdgeTexel(Edge e, LtNat32 n, LtNat32 j, bool border, LtNat32 *row, LtNat32 *column)
{
    switch (e) {
    case kTop:
        *row = border ? 0 : 1, *column = j + 1;
        break;
    case kBottom:
        *row = border ? n + 1 : n, *column = j + 1;
        break;
    case kLeft:
        *row = j + 1, *column = border ? 0 : 1;
        break;
    case kRight:
        *row = j + 1, *column = border ? n + 1 : n;
        break;
    }
}

template <typename T>
void FillBorders(RlTexture *const *faces)
{
    const LtInt32 ch = 3;
    const RlTexture *first = faces[0];
    for (LtNat32 level = first->levelCount; level-- > 0;) {
        const LtNat32 n = first->levelWidths[level], stride = n + 2;
        T *data[kFaces];
        for (int f = 0; f < kFaces; ++f)
            data[f] = static_cast<T *>(faces[f]->levels[level]);
        auto at = [&](int f, LtNat32 row, LtNat32 column) {
            return data[f] + (size_t(row) * stride + column) * ch;
        };
        for (const Join &join : kJoins)
            for (LtNat32 j = 0; j < n; ++j) {
                const LtNat32 jb = join.reversed ? n - 1 - j : j;
                LtNat32 ra = 0, ca = 0, rb = 0, cb = 0;
                EdgeTexel(join.edgeA, n, j, true, &ra, &ca);
                EdgeTexel(join.edgeB, n, jb, false, &rb, &cb);
                std::memcpy(at(join.faceA, ra, ca), at(join.faceB, rb, cb), ch * sizeof(T));
                EdgeTexel(join.edgeA, n, j, false, &ra, &ca);
                EdgeTexel(join.edgeB, n, jb, true, &rb, &cb);
                std::memcpy(at(join.faceB, rb, cb), at(join.faceA, ra, ca), ch * sizeof(T));
            }
        // Each corner takes the mean of its two border neighbours.
        const LtNat32 last = n + 1;
        const LtNat32 corners[4][6] = {{0, 0, 0, 1, 1, 0},
                                       {0, last, 0, n, 1, last},
                                       {last, 0, n, 0, last, 1},
                                       {last, last, n, last, last, n}};
        for (int f = 0; f < kFaces; ++f)
            for (const auto &c : corners) {
                T *corner = at(f, c[0], c[1]);
                const T *a = at(f, c[2], c[3]), *b = at(f, c[4], c[5]);
                for (LtInt32 k = 0; k < ch; ++k) {
                    if constexpr (sizeof(T) == 1)
                        corner[k] = T((unsigned(a[k]) + b[k]) / 2);
                    else
                        corner[k] = T((double(a[k]) + b[k]) / 2);
                }
            }
    }
}

// Builds the six faces into the record from readable views; on failure
// every face built is released and false answered.
bool BuildCubeFaces(RlEnvironmentMap *m, const ImageView *views)
{
    LtNat32 size = 1;
    for (int f = 0; f < kFaces; ++f)
        size = std::max(size, PowerOfTwoAtLeast(std::max(views[f].width, views[f].height)));
    RlTexture *faces[kFaces] = {};
    for (int f = 0; f < kFaces; ++f) {
        faces[f] = BuildTexture(views[f], 1, LtInt32(size));
        // Borders join faces of one size and storage.
        if (!faces[f] ||
            (f && (faces[f]->size != faces[0]->size || faces[f]->storage != faces[0]->storage))) {
            for (int g = 0; g <= f; ++g)
                if (faces[g])
                    RlTextureRelease(faces[g], 1);
            return false;
        }
    }
    LtInt32 resolution = 0;
    for (int f = 0; f < kFaces; ++f) {
        m->faces[f] = faces[f];
        resolution = std::max(resolution, LtInt32(faces[f]->size));
    }
    m->type = kRlEnvironmentCube;
    FinishResolution(m, resolution);
    if (faces[0]->storage == kRlTextureBytePyramid)
        FillBorders<unsigned char>(faces);
    else if (faces[0]->storage == kRlTextureFloatPyramid)
        FillBorders<float>(faces);
    return true;
}

// The cube build from six images: each must carry pixel data, and one
// wider or taller than 4096 pixels needs the reduction callback's copy.
bool BuildCube(RlShadingContext *c, RlEnvironmentMap *m, const LtImage *images)
{
    BuildFrame frame;
    ReducedCopies copies(c);
    if (!images)
        return false;
    ImageView views[kFaces];
    for (int f = 0; f < kFaces; ++f) {
        if (!View(images[f]).usable)
            return false;
        LtImage used = copies.Use(images[f], true);
        views[f] = View(used);
        if (!used || !views[f].usable)
            return false;
    }
    return BuildCubeFaces(m, views);
}

void MakeFixed(RlEnvironmentMap *m, const double *centre, double size)
{
    m->fixed = 1;
    for (int i = 0; i < 3; ++i)
        m->centre[i] = centre ? centre[i] : 0;
    if (size > 0)
        m->cubeSize = size, m->inverseSize = 1 / size;
    else
        m->cubeSize = m->inverseSize = 1.0;
}

// The six face images of a vertical cross (made here, the caller destroys
// them); false when the proportions or the pixel kind do not allow it.
bool SplitCross(LtImage image, LtImage *faces)
{
    const ImageView v = View(image);
    if (!v.usable || !LiImageCreate || !RlImageSetFields || !LiImageAllocateData || !RlImageGetPixelBuffer)
        return false;
    const LtNat32 face = v.width / 3;
    if (face == 0 || face != v.height / 4)
        return false;
    // Cells (column, row) of faces 0 to 5.
    constexpr LtNat32 cells[kFaces][2] = {{1, 1}, {1, 3}, {0, 1}, {2, 1}, {1, 0}, {1, 2}};
    const bool floats = v.pixelType == 3;
    const LtNat32 outBytes = floats ? 12 : 3;
    for (int f = 0; f < kFaces; ++f) {
        LtImage out = LiImageCreate();
        faces[f] = out;
        if (!out)
            return false;
        LtImageFields fields{};
        RlImageGetFields(out, &fields);
        fields.width = fields.height = face;
        fields.bitsPerPixel = outBytes * 8;
        fields.format = floats ? 3 : 1;
        RlImageSetFields(out, &fields);
        if (LiImageAllocateData(out) != 0 || !RlImageGetPixelBuffer(out))
            return false;
        auto *dst = static_cast<unsigned char *>(RlImageGetPixelBuffer(out));
        const bool turned = f == 1;
        for (LtNat32 y = 0; y < face; ++y)
            for (LtNat32 x = 0; x < face; ++x) {
                const LtNat32 sx = cells[f][0] * face + (turned ? face - 1 - x : x);
                const LtNat32 sy = cells[f][1] * face + (turned ? face - 1 - y : y);
                const unsigned char *src = v.pixels + (size_t(sy) * v.width + sx) * v.pixelBytes;
                unsigned char *d = dst + (size_t(y) * face + x) * outBytes;
                if (floats) {
                    std::memcpy(d, src, 12);
                } else if (v.pixelBytes == 1) {
                    d[0] = src[0], d[1] = 0, d[2] = 0;
                } else {
                    d[0] = src[0], d[1] = src[1], d[2] = src[2];
                }
            }
    }
    return true;
}

bool BuildCross(RlShadingContext *c, RlEnvironmentMap *m, LtImage image)
{
    LtImage faces[kFaces] = {};
    const bool split = SplitCross(image, faces);
    const bool built = split && BuildCube(c, m, faces);
    for (LtImage f : faces)
        if (f)
            LiImageDestroy(f);
    return built;
}

// One-texture builds: sphere (bordered, at the power of two of the larger
// dimension), latitude-longitude (plain) and angular (bordered).
bool BuildSingle(RlShadingContext *c, RlEnvironmentMap *m, LtImage image, LtInt32 type)
{
    BuildFrame frame;
    ReducedCopies copies(c);
    if (!View(image).usable)
        return false;
    bool reduced = false;
    const ImageView v = View(copies.Use(image, false, &reduced));
    const bool bordered = type != kRlEnvironmentLatLong;
    RlTexture *t =
        v.usable ? BuildTexture(v, bordered ? 1 : 0, LtInt32(PowerOfTwoAtLeast(std::max(v.width, v.height))))
                 : nullptr;
    if (!t) {
        if (type == kRlEnvironmentSphere) {
            if (reduced)
                Post(kWarning, kDiagReducedFailed);
            else
                Post(kWarning, kDiagOversized, RlImageGetName(image), true);
        }
        return false;
    }
    m->faces[0] = t;
    m->type = type;
    FinishResolution(m, type == kRlEnvironmentLatLong ? LtInt32(std::max(t->width, t->height))
                                                      : LtInt32(t->size));
    return true;
}

RlEnvironmentMap *Fresh(RlShadingContext *c)
{
    auto *m = Records(c) ? static_cast<RlEnvironmentMap *>(LiFreeListAllocate(Records(c))) : nullptr;
    if (m)
        ClearRecord(m);
    return m;
}

RlEnvironmentMap *Keep(RlShadingContext *c, RlEnvironmentMap *m, bool built)
{
    if (built)
        return m;
    ReleaseFaces(m);
    LiFreeListDeallocate(Records(c), m);
    return nullptr;
}

// Whether one pixel differs from the background: by 2 or more in a byte
// channel, or relatively by 1e-6 in a float one.
bool Differs(const ImageView &v, LtNat32 x, LtNat32 y)
{
    const unsigned char *p = v.pixels + (size_t(y) * v.width + x) * v.pixelBytes, *b = v.pixels;
    if (v.pixelType == 3) {
        float pf[3], bf[3];
        std::memcpy(pf, p, 12);
        std::memcpy(bf, b, 12);
        for (int k = 0; k < 3; ++k)
            if (std::fabs(double(pf[k]) - bf[k]) >=
                (std::fabs(double(pf[k])) + std::fabs(double(bf[k])) + 1) * 1e-6)
                return true;
        return false;
    }
    const int channels = v.pixelBytes == 1 ? 1 : 3;
    for (int k = 0; k < channels; ++k)
        if (std::abs(int(p[k]) - int(b[k])) >= 2)
            return true;
    return false;
}

} // namespace

LtStatus RlEnvironmentInitialise(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBad;
    if (!c->environmentState)
        c->environmentState = LiFreeListCreate(kFreeListCode, sizeof(RlEnvironmentMap));
    c->globalEnvironment = nullptr;
    return c->environmentState ? 0 : kNoMemory;
}

LtStatus RlEnvironmentTerminate(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return 0;
    if (c->environmentState)
        LiFreeListDestroy(static_cast<RlFreeList *>(c->environmentState));
    c->environmentState = nullptr;
    c->globalEnvironment = nullptr;
    return 0;
}

RlEnvironmentMap *RlEnvironmentRecordAllocate(void)
{
    return Fresh(RlShadingContextGet());
}

RlEnvironmentMap *LiEnvironmentCreateCube(LtImage *images)
{
    RlShadingContext *c = RlShadingContextGet();
    RlEnvironmentMap *m = Fresh(c);
    return m ? Keep(c, m, BuildCube(c, m, images)) : nullptr;
}

RlEnvironmentMap *LiEnvironmentCreateFixedCube(LtImage *images, const double *centre, double size)
{
    RlEnvironmentMap *m = LiEnvironmentCreateCube(images);
    if (m)
        MakeFixed(m, centre, size);
    return m;
}

RlEnvironmentMap *LiEnvironmentCreateCross(LtImage image)
{
    RlShadingContext *c = RlShadingContextGet();
    RlEnvironmentMap *m = Fresh(c);
    return m ? Keep(c, m, BuildCross(c, m, image)) : nullptr;
}

RlEnvironmentMap *LiEnvironmentCreateFixedCross(LtImage image, const double *centre, double size)
{
    RlEnvironmentMap *m = LiEnvironmentCreateCross(image);
    if (m)
        MakeFixed(m, centre, size);
    return m;
}

RlEnvironmentMap *LiEnvironmentCreateSphere(LtImage image)
{
    RlShadingContext *c = RlShadingContextGet();
    RlEnvironmentMap *m = Fresh(c);
    return m ? Keep(c, m, BuildSingle(c, m, image, kRlEnvironmentSphere)) : nullptr;
}

RlEnvironmentMap *LiEnvironmentCreate(LtImage *images, LtInt32 layout)
{
    if (!images)
        return nullptr;
    RlShadingContext *c = RlShadingContextGet();
    switch (layout) {
    case kRlEnvironmentCube:
        return LiEnvironmentCreateCube(images);
    case kRlEnvironmentSphere:
        return LiEnvironmentCreateSphere(images[0]);
    case kRlEnvironmentLatLong:
    case kRlEnvironmentAngular: {
        RlEnvironmentMap *m = Fresh(c);
        return m ? Keep(c, m, BuildSingle(c, m, images[0], layout)) : nullptr;
    }
    case kRlEnvironmentCross:
        return LiEnvironmentCreateCross(images[0]);
    default:
        return nullptr;
    }
}

LtInt32 LiEnvironmentDetectMapType(LtImage image)
{
    const ImageView v = View(image);
    if (!v.usable)
        return 0;
    const LtNat32 w = v.width, h = v.height;
    const LtNat32 face = w / 3;
    if (face == h / 4 && face > 0) {
        uint64_t total = 0, differing = 0;
        for (LtNat32 row : {0u, 2u, 3u})
            for (LtNat32 column : {0u, 2u})
                for (LtNat32 y = row * face; y < (row + 1) * face; ++y)
                    for (LtNat32 x = column * face; x < (column + 1) * face; ++x) {
                        ++total;
                        differing += Differs(v, x, y);
                    }
        if (differing * 100 / total < 20)
            return kRlEnvironmentCross;
    }
    if (w != h)
        return kRlEnvironmentLatLong;
    const int64_t half = w / 2, limit = (half + 2) * (half + 2);
    uint64_t total = 0, differing = 0;
    for (int64_t j = 0; j < half; ++j)
        for (int64_t k = 0; k < half; ++k) {
            if (limit >= (half - j) * (half - j) + (half - k) * (half - k))
                continue;
            const LtNat32 jj = LtNat32(j), kk = LtNat32(k);
            // (j, k) is (row, column); with its three mirrors.
            total += 4;
            differing += Differs(v, kk, jj) + Differs(v, w - 1 - kk, jj) + Differs(v, kk, w - 1 - jj) +
                         Differs(v, w - 1 - kk, w - 1 - jj);
        }
    // An image too small to have corners outside the circle is taken as
    // the general layout.
    if (total == 0)
        return kRlEnvironmentLatLong;
    return differing * 100 / total < 20 ? kRlEnvironmentAngular : kRlEnvironmentLatLong;
}

RlEnvironmentMap *LiEnvironmentGet(void)
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? static_cast<RlEnvironmentMap *>(c->globalEnvironment) : nullptr;
}

RlEnvironmentMap *LiEnvironmentSet(RlEnvironmentMap *map)
{
    if (RlShadingContext *c = RlShadingContextGet())
        c->globalEnvironment = map;
    return nullptr;
}

LtStatus LiEnvironmentDestroy(RlEnvironmentMap *map)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!map || !c)
        return 0;
    if (c->globalEnvironment == map)
        c->globalEnvironment = nullptr;
    ReleaseFaces(map);
    LiFreeListDeallocate(Records(c), map);
    return 0;
}

LtStatus RlEnvironmentGetImages(RlEnvironmentMap *map, LtNat32 width, LtNat32 height, LtImage *images)
{
    if (!map || !images)
        return 2;
    const int count = map->type == kRlEnvironmentCube ? kFaces : map->type >= 2 && map->type <= 4 ? 1 : 0;
    for (int i = 0; i < count; ++i) {
        images[i] = map->faces[i] ? RlTextureMakeImage(map->faces[i], width, height) : nullptr;
        if (!images[i]) {
            for (int j = 0; j < i; ++j) {
                LiImageDestroy(images[j]);
                images[j] = nullptr;
            }
            return 2;
        }
    }
    return 0;
}

LtInt32 RlEnvironmentGetType(RlEnvironmentMap *map)
{
    return map ? map->type : 0;
}

// ---- Environment interface shaders -----------------------------------------

namespace
{

constexpr LtNat32 kEnvironmentInterfaceClass = 0x8C000A;

// A shader's interface class: its predefined argument "interface class"
// (as the interface module answers it), 0 without one. The environment
// shaders are interfaces, of the render-style shader class, that name the
// environment interface class there.
LtNat32 InterfaceClassOf(_LtShader *shader)
{
    LtData value{};
    return LiShaderGetArg(shader, "interface class", &value) == 0 ? value.value.n32 : 0;
}

// The image of a file named by a shader: the name as given or in a folder
// of the first image search path when it is a regular file there; a name
// found nowhere goes to the image reader, which searches the second path.
LtImage ReadEnvironmentFile(RlShadingContext *c, const char *name)
{
    if (!name || !*name)
        return nullptr;
    const std::string found = rlshade::SearchRegularFile(name, c ? c->imageSearchPaths[0] : nullptr);
    if (!found.empty())
        return LiImageRead(found.c_str());
    return rlshade::PathExists(name) ? nullptr : LiImageRead(name);
}

// One image of the shader: its image argument, else the file its file-name
// argument names (read images are the caller's to destroy).
struct ShaderImage
{
    LtImage image = nullptr;
    bool read = false;
};

bool ImageArgument(RlShadingContext *c, _LtShader *shader, const char *imageName, const char *fileName,
                   ShaderImage *out)
{
    LtData value{};
    if (LiShaderGetArg(shader, imageName, &value) & 2)
        return false;
    if (value.value.ptr) {
        out->image = static_cast<LtImage>(value.value.ptr);
        return true;
    }
    value = LtData{};
    if (LiShaderGetArg(shader, fileName, &value) & 2 || !value.value.str)
        return false;
    out->image = ReadEnvironmentFile(c, value.value.str);
    out->read = out->image != nullptr;
    return out->image != nullptr;
}

bool FixedArguments(_LtShader *shader, double *centre, double *size)
{
    LtData point{}, length{};
    if (LiShaderGetArg(shader, "centre", &point) & 2 || LiShaderGetArg(shader, "size", &length) & 2)
        return false;
    for (int i = 0; i < 3; ++i)
        centre[i] = point.value.v[i];
    *size = length.value.d;
    return true;
}

enum ShaderBuild
{
    kBuildNone,
    kBuildFixedCube,
    kBuildCube,
    kBuildSphere,
    kBuildFixedCross,
    kBuildCross,
    kBuildLatLong,
    kBuildAngular,
    kBuildUnknown
};

ShaderBuild BuildOfName(const char *name)
{
    static const struct
    {
        const char *name;
        ShaderBuild build;
    } names[] = {
        {"none", kBuildNone},
        {"fixed cube map", kBuildFixedCube},
        {"infinite cube map", kBuildCube},
        {"sphere map", kBuildSphere},
        {"fixed cross map", kBuildFixedCross},
        {"infinite cross map", kBuildCross},
        {"latitude longitude map", kBuildLatLong},
        {"angular map", kBuildAngular},
    };
    for (const auto &n : names)
        if (name && std::strcmp(name, n.name) == 0)
            return n.build;
    return kBuildUnknown;
}

bool BuildFromShader(RlShadingContext *c, RlEnvironmentMap *m, _LtShader *shader, ShaderBuild build)
{
    static const char *const faceArguments[kFaces][2] = {
        {"positive x image", "positive x file name"}, {"negative x image", "negative x file name"},
        {"positive y image", "positive y file name"}, {"negative y image", "negative y file name"},
        {"positive z image", "positive z file name"}, {"negative z image", "negative z file name"},
    };
    const bool cube = build == kBuildFixedCube || build == kBuildCube;
    ShaderImage images[kFaces];
    bool ready = true;
    for (int f = 0; f < (cube ? kFaces : 1) && ready; ++f)
        ready = cube ? ImageArgument(c, shader, faceArguments[f][0], faceArguments[f][1], &images[f])
                     : ImageArgument(c, shader, "image", "file name", &images[f]);
    double centre[3] = {}, size = 0;
    const bool fixed = build == kBuildFixedCube || build == kBuildFixedCross;
    if (ready && fixed)
        ready = FixedArguments(shader, centre, &size);
    bool built = false;
    if (ready) {
        LtImage six[kFaces];
        for (int f = 0; f < kFaces; ++f)
            six[f] = images[f].image;
        switch (build) {
        case kBuildFixedCube:
        case kBuildCube:
            built = BuildCube(c, m, six);
            break;
        case kBuildFixedCross:
        case kBuildCross:
            built = BuildCross(c, m, six[0]);
            break;
        case kBuildSphere:
            built = BuildSingle(c, m, six[0], kRlEnvironmentSphere);
            break;
        case kBuildLatLong:
            built = BuildSingle(c, m, six[0], kRlEnvironmentLatLong);
            break;
        case kBuildAngular:
            built = BuildSingle(c, m, six[0], kRlEnvironmentAngular);
            break;
        default:
            break;
        }
        if (built && fixed)
            MakeFixed(m, centre, size);
    }
    for (const ShaderImage &i : images)
        if (i.read)
            LiImageDestroy(i.image);
    return built;
}

} // namespace

LtStatus RlEnvironmentFromShader(RlEnvironmentMap *map, _LtShader *shader)
{
    LtNat32 shaderClass = 0, count = 0;
    const char *shaderName = nullptr;
    const char *const *names = nullptr;
    if (!map || !shader || LiShaderEnquire(shader, &shaderClass, &shaderName, &count, &names) != 0 ||
        InterfaceClassOf(shader) != kEnvironmentInterfaceClass)
        return kBad;
    LtShaderPrototype prototype = LiShaderGetShaderPrototype(shader);
    LtData name{};
    const LtStatus status = prototype ? LiShaderPrototypeGetArg(prototype, "RLD:name", nullptr, &name) : kBad;
    if (status & 2)
        return status | kBad;
    const ShaderBuild build = BuildOfName(name.value.str);
    if (build == kBuildNone)
        return status;
    if (build == kBuildUnknown)
        return status | kBad;
    ReleaseFaces(map);
    map->resolution = 0;
    map->fixed = 0;
    map->cubeSize = map->inverseSize = 1.0;
    return BuildFromShader(RlShadingContextGet(), map, shader, build) ? status : status | kBad;
}

// ---- Cubes rendered from the scene -----------------------------------------

namespace
{

constexpr LtNat32 kLargestRenderedFace = 2048;
constexpr LtNat32 kScanlineCallBack = 0xC0001, kOutputControl = 0xC000F, kAdvancedRender = 0x200002;

// The faces' cameras: up vectors in the order of the face table.
constexpr double kFaceDirections[kFaces][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                               {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
constexpr double kFaceUp[kFaces][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};

// While a cube renders, the context's cube words hold the row length in
// bytes, the write position and the end of the face block (the border
// words are not in use then).
LtStatus CopyScanline(void *, const void *row)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !row)
        return 0;
    const size_t length = reinterpret_cast<uintptr_t>(c->environmentCubeState[0]);
    auto *at = static_cast<unsigned char *>(c->environmentCubeState[1]);
    const auto *end = static_cast<const unsigned char *>(c->environmentCubeState[2]);
    // A renderer that delivers more rows than the faces hold is not let
    // past the block.
    if (!at || at + length > end)
        return 0;
    std::memcpy(at, row, length);
    c->environmentCubeState[1] = at + length;
    return 0;
}

} // namespace

RlEnvironmentMap *LiEnvironmentRenderCube(LtNat32 requested, const double *position)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !position)
        return nullptr;
    const LtNat32 size = requested < 2 ? 1 : std::min(PowerOfTwoAtLeast(requested), kLargestRenderedFace);
    const size_t faceBytes = size_t(size) * size * 3;
    const size_t tableBytes = kFaces * sizeof(unsigned char *);
    auto *block = static_cast<unsigned char *>(LiAllocate(tableBytes + kFaces * faceBytes));
    if (!block) {
        Post(kNoMemory, kDiagRenderMemory);
        return nullptr;
    }
    auto **faces = reinterpret_cast<unsigned char **>(block);
    for (int f = 0; f < kFaces; ++f)
        faces[f] = block + tableBytes + f * faceBytes;

    _LtView *view = LiViewPush();
    if (!view) {
        LiDeallocate(block);
        Post(kNoMemory, kDiagRenderMemory);
        return nullptr;
    }
    const LtStatus pushed = RlShaderGlobalsPush(c);
    LiViewSetResolution(view, size, size, 1.0);
    c->environmentCubeState[0] = reinterpret_cast<void *>(uintptr_t(3) * size);
    c->environmentCubeState[1] = faces[0];
    c->environmentCubeState[2] = block + tableBytes + kFaces * faceBytes;
    LiCallBackSet(kScanlineCallBack, reinterpret_cast<LtFunc>(CopyScanline));
    LtData output{};
    const bool outputKept = LiControlGet(kOutputControl, &output) == 0;
    // The kit refuses a control value of another type than the control's
    // own, so the value goes in the type the control answered (the
    // standard renderer's output control is an enumeration); a refused set
    // would leave the renderer's rows in its own format, read as bytes.
    const LtData toCallBack = RlDataNat32(kScanlineCallBack, outputKept ? output.type : LtTypeInt32);
    LiControlSet(kOutputControl, &toCallBack);

    double farthest = 0;
    bool rendered = true;
    for (int f = 0; f < kFaces && rendered; ++f) {
        const double at[3] = {position[0] + kFaceDirections[f][0], position[1] + kFaceDirections[f][1],
                              position[2] + kFaceDirections[f][2]};
        c->environmentCubeState[1] = faces[f];
        rendered = LiViewSetPinhole(view, position, at, kFaceUp[f], 2, 90.0) == 0;
        LiViewAutoClipping(view);
        double nearDistance = 0, farDistance = 0;
        if (LiViewGetClipping(view, &nearDistance, &farDistance) == 0)
            farthest = std::max(farthest, farDistance);
        rendered = rendered && LiExecute(kAdvancedRender) == 0;
    }

    LiCallBackSet(kScanlineCallBack, nullptr);
    if (outputKept)
        LiControlSet(kOutputControl, &output);
    if (pushed == 0)
        RlShaderGlobalsPop(c);
    LiViewPop();
    for (void *&word : c->environmentCubeState)
        word = nullptr;

    RlEnvironmentMap *m = nullptr;
    if (rendered) {
        ImageView views[kFaces];
        for (int f = 0; f < kFaces; ++f) {
            views[f].width = views[f].height = size;
            views[f].pixelType = 1;
            views[f].pixelBytes = 3;
            views[f].pixels = faces[f];
            views[f].usable = true;
        }
        m = Fresh(c);
        bool built = false;
        if (m) {
            BuildFrame frame;
            built = BuildCubeFaces(m, views);
        }
        m = m ? Keep(c, m, built) : nullptr;
        if (m) {
            FinishResolution(m, LtInt32(size));
            MakeFixed(m, position, 2 * farthest);
        } else {
            Post(kNoMemory, kDiagRenderMemory);
        }
    }
    LiDeallocate(block);
    Post(kNote, kDiagBuildEnd);
    return m;
}

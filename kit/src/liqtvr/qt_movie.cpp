// The panoramic and object movies: the view prepared from the current one,
// the strips or frames rendered through the render hook, the render style
// or the render action, their JPEG streams written through the JPEG driver
// into "mdat", and the movie atoms after them.
//
// The first failing render, tile or frame write ends the movie with its
// status: "moov" is not written then, and the file, closed as on every
// path, holds what was written so far.
#include "qt_comn.h"

#include "dr_drivr.h"
#include "ligeom.h"
#include "lidrvjpg.h"
#include "liitface.h"
#include "lishader.h"
#include "lixform.h"
#include "si_shadw.h"
#include "si_slist.h"
#include "liview.h"

#include <cmath>
#include <cstring>
#include <new>

#include <unistd.h>

LI_EXPORT LtTransform LiPrimitiveGetTransform(_LtPrimitive *primitive);
LI_EXPORT LtStatus LiPrimitiveSetTransform(_LtPrimitive *primitive, LtTransform transform);

namespace
{

constexpr LtStatus kNoLightCopy = 0x40000006, kNoTransform = 0x40000002;
constexpr LtStatus kBad = 2, kNoView = 4, kNoDriver = 0x80, kNoImage = 6, kNoImageDriver = 0x40000002;
constexpr LtNat32 kParallel = 1;
constexpr double kPi = 3.14159265358979323846;

double Radians(double degrees)
{
    return degrees * kPi / 180.0;
}

struct Vec
{
    double x, y, z;
};
Vec Sub(const double *a, const double *b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec Cross(Vec a, Vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec Unit(Vec a)
{
    const double l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return l > 0 ? Vec{a.x / l, a.y / l, a.z / l} : a;
}

// Whether a seekable stream: the movie patches every atom's size.
bool Seekable(FILE *file)
{
    return ftello(file) >= 0 && fseeko(file, 0, SEEK_CUR) == 0;
}

// Every movie is written from the start of an empty file: atoms end at
// the end of the file, so nothing of an older file may stay behind.
void Restart(FILE *file)
{
    std::rewind(file);
    if (ftruncate(fileno(file), 0) != 0)
        std::clearerr(file);
}

// Makes a copy of the current view current, its up vector made
// perpendicular to the line of sight.
LtStatus PrepareView(RlQtvrState &s)
{
    s.savedView = LiViewGet();
    s.workView = s.savedView ? LiViewCopy(s.savedView) : nullptr;
    if (!s.workView)
        return kNoView;
    LtStatus status = LiViewSet(s.workView);
    double eye[3], at[3], up[3], fov = 0;
    LtNat32 projection = 0;
    if (status == 0 && LiViewGetPinhole(s.workView, eye, at, up, &projection, &fov) == 0) {
        const Vec n = Unit(Sub(eye, at));
        const Vec r = Unit(Cross(n, Unit(Vec{up[0], up[1], up[2]})));
        const Vec u = Unit(Cross(r, n));
        const double fixed[3] = {u.x, u.y, u.z};
        LiViewSetPinhole(s.workView, eye, at, fixed, projection, fov);
    }
    return status;
}

// Makes the saved view current again and destroys the copy.
LtStatus RestoreView(RlQtvrState &s)
{
    LtStatus status = 0;
    if (s.workView) {
        status |= LiViewSet(s.savedView);
        status |= LiViewDestroy(s.workView);
    }
    s.workView = s.savedView = nullptr;
    return status;
}

// Ends a movie: the sample table released, the file closed (and dropped
// from the output control when it held it), the view restored.
LtStatus Finish(RlQtvrState &s, FILE *file, LtStatus status)
{
    s.sampleSizes.clear();
    s.sampleSizes.shrink_to_fit();
    s.sampleTotal = 0;
    if (s.file == file)
        s.file = nullptr;
    status |= LiFileClose(file);
    return status | RestoreView(s);
}

LtStatus RenderStep(RlQtvrState &s, LtImage image, LtNat32 frame, LtNat32 count)
{
    if (s.hook)
        return s.hook(image, frame, count);
    if (s.renderStyle)
        return LiRenderStyleExecute(s.renderStyle);
    return LiExecute(s.action);
}

void AutoClip()
{
    if (LiPrimitiveListGet())
        LiViewAutoClipping(LiViewGet());
}

// Renders only the part x0..x1, y0..y1 (normalised image coordinates) of
// the current view, filling the whole image with it.
LtStatus SubWindow(double x0, double x1, double y0, double y1)
{
    LtView view = LiViewGet();
    LtStatus status = LiViewEvaluate(view);
    LtNat32 rx = 0, ry = 0;
    double aspect = 1;
    status |= LiViewGetResolution(view, &rx, &ry, &aspect);
    double first[16], second[16];
    status |= LiViewGetMatrices(view, first, second);
    if (status)
        return status;
    const double dx = x1 - x0, dy = y1 - y0;
    if (std::fabs(dx) > std::fabs(dy))
        ry = LtNat32(std::fabs(dy) * ry / std::fabs(dx) + 0.5);
    else
        rx = LtNat32(std::fabs(dx) * rx / std::fabs(dy) + 0.5);
    status |= LiViewSetResolution(view, rx, ry, aspect);
    double m1[16] = {dx, 0, 0, 0, 0, dy, 0, 0, 0, 0, 1, 0, x0, y0, 0, 1};
    double m2[16] = {1 / dx, 0, 0, 0, 0, 1 / dy, 0, 0, 0, 0, 1, 0, -x0 / dx, -y0 / dy, 0, 1};
    double a[16], b[16];
    LiMatrixMultiply(a, first, m2);
    LiMatrixMultiply(b, m1, second);
    return status | LiViewSetMatrices(view, a, b);
}

LtImage NewImage(LtNat32 width, LtNat32 height)
{
    LtImage image = LiImageCreate();
    if (!image)
        return nullptr;
    image->width = width;
    image->height = height;
    if (LiImageAllocateData(image) != 0) {
        LiImageDestroy(image);
        return nullptr;
    }
    return image;
}

bool AppendSize(RlQtvrState &s, int64_t before, int64_t after)
{
    if (before < 0 || after < before || after - before > 0xFFFFFFFF)
        return false;
    try {
        s.sampleSizes.push_back(LtNat32(after - before));
    } catch (const std::bad_alloc &) {
        return false;
    }
    s.sampleTotal += uint64_t(after - before);
    return true;
}

// Points the JPEG driver at the movie file without rewinding it.
LtStatus JpegDriverFor(FILE *file, _LtDriver **jpeg)
{
    *jpeg = LiDriverFindFromName("lidrvjpg");
    if (!*jpeg)
        return kNoDriver;
    if (LtStatus status = LiDriverEnable(*jpeg))
        return status;
    const LtData target = RlDataPointer(file), rewind = RlDataNat32(0, LtTypeBoolean);
    return LiDriverSetControl(*jpeg, RL_JPG_CONTROL_FILE, &target) |
           LiDriverSetControl(*jpeg, RL_JPG_CONTROL_REWIND, &rewind);
}

// The 24 tiles of the panorama in "mdat", the panorama header after the
// first.
LtStatus WriteTiles(RlQtvrState &s, RlQtvrAtoms &atoms, FILE *file, LtImage panorama)
{
    const int64_t mdat = atoms.Begin("mdat");
    _LtDriver *prev = LiDriverGet(), *jpeg = nullptr;
    LtStatus status = JpegDriverFor(file, &jpeg);
    const LtInt32 ymin = panorama->ymin, ymax = panorama->ymax;
    const LtNat32 rows = s.panoramaWidth / kRlQtvrTiles;
    for (LtNat32 i = 0; status == 0 && i < kRlQtvrTiles; ++i) {
        panorama->ymin = LtInt32(i * rows);
        panorama->ymax = LtInt32(i * rows + rows - 1);
        const int64_t before = atoms.Position();
        status = LiDriverCopyImage(jpeg, panorama);
        std::fflush(file);
        if (status == 0 && !AppendSize(s, before, atoms.Position()))
            status = kNoView;
        if (status == 0 && i == 0) {
            RlQtvrWritePanoramaHeader(atoms, s);
            s.sampleTotal += kRlQtvrPanoramaHeaderBytes;
        }
    }
    panorama->ymin = ymin;
    panorama->ymax = ymax;
    status |= LiDriverSet(prev);
    if (status == 0) {
        atoms.End(mdat);
        if (atoms.Failed())
            status = kBad;
    }
    return status;
}

// Steps 3 to 13 of a panorama, after the view is prepared.
LtStatus Panorama(RlQtvrState &s, RlQtvrAtoms &atoms, FILE *file)
{
    LtView view = LiViewGet();
    double eye[3], at[3], up[3], fov = 0;
    LtNat32 projection = 0;
    LtStatus status = LiViewEvaluate(view);
    status |= LiViewGetPinhole(view, eye, at, up, &projection, &fov);
    status |= LiViewSetPinhole(view, eye, at, up, projection, fov);
    LtNat32 x = 0, y = 0;
    double aspect = 1;
    status |= LiViewGetResolution(view, &x, &y, &aspect);
    if (status)
        return status;
    LtNat32 a = 0, b = 0;
    LiQuickTimeVRCalcPanoramicMovieStripSize(x, y, fov, 0, &a, &b);
    if (a == 0 || b == 0)
        return kBad;
    const LtNat32 w = s.panoramaWidth;
    const double step = 360.0 / s.strips;
    s.fieldOfView = fov;
    LtNat32 h = a;
    // The band of elevations t - half to t + half as an off-centre window
    // of the level view.
    double t = s.panoramaTilt;
    const double half = fov / 2;
    if (t > 0 && 80 - t < half)
        t = 80 - half;
    if (t < 0 && t + 80 < half)
        t = half - 80;
    double lo = 0, hi = 1;
    if (t != 0) {
        const double tanHalf = std::tan(Radians(half));
        lo = (tanHalf - std::tan(Radians(t + half))) / (2 * tanHalf);
        hi = (tanHalf - std::tan(Radians(t - half))) / (2 * tanHalf);
        h = LtNat32((hi - lo) * a);
    }
    if (h == 0)
        return kBad;
    s.panoramaHeight = h;
    LtImage panorama = NewImage(h, w), strip = NewImage(h, b);
    if (!panorama || !strip) {
        if (panorama)
            LiImageDestroy(panorama);
        if (strip)
            LiImageDestroy(strip);
        return kNoImage;
    }
    _LtDriver *prev = LiDriverGet();
    _LtDriver *images = LiDriverFindFromName("lidrvimg");
    status = images ? LiDriverEnable(images) : kNoDriver;
    if (status == 0)
        status = LiDriverSet(images);
    const LtData target = RlDataPointer(strip);
    if (status == 0)
        status = LiDriverSetControl(images, kLiControlDriverImage, &target);
    if (status == 0) {
        LiViewSetResolution(LiViewGet(), h, h, 1.0);
        if (s.resetBounds)
            LiBoundsReset();
        AutoClip();
        LiViewPan(LiViewGet(), -step / 2, 0);
        LiViewPush();
        LiViewRoll(LiViewGet(), 90);
        const double blo = double(a - b) / (2.0 * a), bhi = blo + double(b) / a;
        const LtNat32 total = (w + b - 1) / b;
        for (LtNat32 k = 0; status == 0 && k * b < w; ++k) {
            status = SubWindow(lo, hi, blo, bhi);
            if (status == 0) {
                AutoClip();
                status = RenderStep(s, strip, k + 1, total);
            }
            if (status == 0) {
                const LtNat32 rows = (k + 1) * b <= w ? b : w - k * b;
                for (LtNat32 r = 0; r < rows; ++r)
                    std::memcpy(panorama->data + size_t(k * b + r) * panorama->stride,
                                strip->data + size_t(r) * strip->stride, size_t(h) * 3);
            }
            LiViewPop();
            LiViewPan(LiViewGet(), -step, 0);
            LiViewPush();
            LiViewRoll(LiViewGet(), 90);
            if (s.resetBounds)
                LiBoundsReset();
            AutoClip();
        }
        LiViewPop();
    }
    status |= LiDriverSet(prev);
    LiImageDestroy(strip);
    if (status == 0)
        status = WriteTiles(s, atoms, file, panorama);
    if (status == 0) {
        RlQtvrWritePanoramaMovie(atoms, s);
        if (atoms.Failed())
            status = kBad;
    }
    LiImageDestroy(panorama);
    return status;
}

// The camera frame of the current view: d from the target to the eye, r
// and u across it, and the target c.
struct CameraFrame
{
    Vec d{0, 0, 0}, r{0, 0, 0}, u{0, 0, 0}, c{0, 0, 0};
};

CameraFrame FrameOf(LtView view)
{
    CameraFrame f;
    double eye[3], at[3], up[3], fov = 0;
    LtNat32 projection = 0;
    if (LiViewGetPinhole(view, eye, at, up, &projection, &fov) != 0)
        return f;
    f.d = Unit(Sub(eye, at));
    f.r = Unit(Cross(f.d, Vec{up[0], up[1], up[2]}));
    f.u = Unit(Cross(f.d, f.r));
    f.c = Vec{at[0], at[1], at[2]};
    return f;
}

// p turned with the camera: its place in the first camera's frame, put
// back in the current camera's frame about the first camera's target.
Vec Follow(const CameraFrame &first, const CameraFrame &now, const double *p)
{
    const Vec q{p[0] - first.c.x, p[1] - first.c.y, p[2] - first.c.z};
    const double a = q.x * first.d.x + q.y * first.d.y + q.z * first.d.z;
    const double b = q.x * first.r.x + q.y * first.r.y + q.z * first.r.z;
    const double e = q.x * first.u.x + q.y * first.u.y + q.z * first.u.z;
    return {first.c.x + a * now.d.x + b * now.r.x + e * now.u.x,
            first.c.y + a * now.d.y + b * now.r.y + e * now.u.y,
            first.c.z + a * now.d.z + b * now.r.z + e * now.u.z};
}

// Follow as a kit transform: rows d, r, u of the first camera turned into
// the current one's, about the first camera's target. None when the kit
// refuses the matrix.
LtTransform FollowTransform(const CameraFrame &first, const CameraFrame &now)
{
    const Vec f[3] = {first.d, first.r, first.u}, n[3] = {now.d, now.r, now.u};
    const double c[3] = {first.c.x, first.c.y, first.c.z};
    auto at = [](const Vec &v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; };
    LtFloat m[16] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                m[4 * i + j] += at(f[k], i) * at(n[k], j);
    // Points are rows: p' = (p - c) M + c.
    for (int j = 0; j < 3; ++j) {
        m[12 + j] = c[j];
        for (int i = 0; i < 3; ++i)
            m[12 + j] -= c[i] * m[4 * i + j];
    }
    m[15] = 1;
    return LiTransformDefine(m);
}

bool IsArea(LtShader light)
{
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    return light && LiShaderEnquire(light, &shaderClass, &name, &count, &names) == 0 && name &&
           std::strcmp(name, "area") == 0;
}

_LtPrimitive *AreaPrimitive(LtShader light)
{
    LtData value{};
    return LiShaderGetArg(light, "primitive", &value) == 0 ? static_cast<_LtPrimitive *>(value.value.ptr)
                                                           : nullptr;
}

// Gives every area light of the copied list a copy of its emitter, which
// the movie turns while the source's stays where it is; a copy that cannot
// be made gives 0x40000006 (the copies made so far stay, for GiveBack).
LtStatus CopyEmitters(LtShaderReference *copy)
{
    auto *ring = reinterpret_cast<RlGenericReference *>(copy);
    RlGenericReference *n = ring;
    while (n) {
        auto *light = static_cast<LtShader>(n->data);
        if (_LtPrimitive *emitter = IsArea(light) ? AreaPrimitive(light) : nullptr) {
            _LtPrimitive *own = LiPrimitiveCopy(emitter, nullptr);
            LtData value = RlDataPointer(own);
            value.type = LtTypeGenericPtr;
            if (!own || LiShaderSetArg(light, "primitive", &value) != 0) {
                if (own)
                    LiPrimitiveDestroy(own);
                return kNoLightCopy;
            }
        }
        n = n->next;
        if (n == ring)
            break;
    }
    return 0;
}

// Destroys the emitters CopyEmitters gave the copied list, leaving its
// area lights without one; the sources' emitters are never touched.
void GiveBackEmitters(LtShaderReference *source, LtShaderReference *copy)
{
    auto *from = reinterpret_cast<RlGenericReference *>(source);
    auto *to = reinterpret_cast<RlGenericReference *>(copy);
    RlGenericReference *a = from, *b = to;
    while (a && b) {
        auto *light = static_cast<LtShader>(b->data);
        _LtPrimitive *own = IsArea(light) ? AreaPrimitive(light) : nullptr;
        if (own && own != AreaPrimitive(static_cast<LtShader>(a->data))) {
            LiPrimitiveDestroy(own);
            LtData none = RlDataPointer(nullptr);
            none.type = LtTypeGenericPtr;
            LiShaderSetArg(light, "primitive", &none);
        }
        a = a->next;
        b = b->next;
        if (a == from || b == to)
            break;
    }
}

// The emitter of the copy takes its source's transform followed by the
// camera's turn.
LtStatus PlaceEmitter(LtShader light, LtShader placed, const CameraFrame &first, const CameraFrame &now)
{
    _LtPrimitive *source = AreaPrimitive(light), *own = AreaPrimitive(placed);
    if (!source || !own || source == own)
        return 0;
    LtTransform turn = FollowTransform(first, now);
    if (!turn)
        return kNoTransform;
    LtTransform kept = LiPrimitiveGetTransform(source);
    LtTransform placedTransform = kept ? LiTransformCopy(kept) : turn;
    LtStatus status = placedTransform ? 0 : kNoTransform;
    if (kept && placedTransform)
        status = LiTransformConcatenate(placedTransform, turn);
    if (status == 0)
        status = LiPrimitiveSetTransform(own, placedTransform);
    if (placedTransform && placedTransform != turn)
        LiTransformDestroy(placedTransform);
    LiTransformDestroy(turn);
    return status;
}

// A placed light that casts shadows from a map gets its map made again
// from where it now stands.
LtStatus RemakeShadow(LtShader placed)
{
    LtData shadows{}, resolution{};
    if (LiShaderGetArg(placed, "shadows", &shadows) != 0 || !shadows.value.n32 ||
        LiShaderGetArg(placed, "shadow resolution", &resolution) != 0 || resolution.value.i32 <= 0)
        return 0;
    LiLightDestroyShadow(placed);
    return LiLightCreateShadow(placed);
}

// Places each light of the copy where its source lies turned with the
// camera: the location of point, spot and distant lights, the aim of spot
// and distant ones and the emitter of area lights, each with its shadow
// map made again. Other lights stay.
LtStatus PlaceLights(LtShaderReference *source, LtShaderReference *copy, const CameraFrame &first,
                     const CameraFrame &now)
{
    auto *from = reinterpret_cast<RlGenericReference *>(source);
    auto *to = reinterpret_cast<RlGenericReference *>(copy);
    if (!from || !to)
        return 0;
    RlGenericReference *a = from, *b = to;
    LtStatus status = 0;
    do {
        auto *light = static_cast<LtShader>(a->data);
        auto *placed = static_cast<LtShader>(b->data);
        LtNat32 shaderClass = 0, count = 0;
        const char *name = nullptr;
        const char *const *names = nullptr;
        if (light && placed && LiShaderEnquire(placed, &shaderClass, &name, &count, &names) == 0 && name) {
            const bool point = std::strcmp(name, "point") == 0;
            const bool aimed = std::strcmp(name, "spot") == 0 || std::strcmp(name, "distant") == 0;
            if (std::strcmp(name, "area") == 0)
                status |= PlaceEmitter(light, placed, first, now);
            for (const char *argument : {"location", "to"}) {
                if (!point && !aimed)
                    break;
                if (point && std::strcmp(argument, "to") == 0)
                    break;
                LtData where{};
                if (LiShaderGetArg(light, argument, &where) != 0)
                    continue;
                const Vec moved = Follow(first, now, where.value.v);
                where.value.v[0] = moved.x;
                where.value.v[1] = moved.y;
                where.value.v[2] = moved.z;
                status |= LiShaderSetArg(placed, argument, &where);
            }
            if (status == 0 && (point || aimed || std::strcmp(name, "area") == 0))
                status = RemakeShadow(placed);
        }
        a = a->next;
        b = b->next;
    } while (status == 0 && a && b && a != from && b != to);
    return status;
}

// The frames of an object movie in "mdat".
LtStatus ObjectFrames(RlQtvrState &s, RlQtvrAtoms &atoms, FILE *file, LtNat32 *width, LtNat32 *height)
{
    _LtDriver *prev = LiDriverGet(), *jpeg = nullptr;
    if (LtStatus status = JpegDriverFor(file, &jpeg))
        return status;
    const double span = s.panEnd - s.panStart;
    LtNat32 c = (std::fabs(span) < 0.00001 || s.columns == 0) ? 1 : s.columns;
    double pan0 = s.panStart, panStep = 0;
    if (std::fabs(span - 360) < (std::fabs(span) + 361) * 0.001)
        panStep = c == 1 ? 0 : span / c;
    else if (c > 1)
        panStep = span / (c - 1);
    else
        pan0 = (s.panStart + s.panEnd) / 2;
    const double tspan = s.tiltMax - s.tiltMin;
    LtNat32 r = s.rows;
    double tilt0 = s.tiltMax, tiltStep = 0;
    if (std::fabs(tspan) < 0.00001 || r < 2) {
        r = 1;
        tilt0 = (s.tiltMin + s.tiltMax) / 2;
    } else {
        tiltStep = tspan / (r - 1);
    }
    LtNat32 sub[4] = {0, 0, 0, 0};
    LiViewEvaluate(LiViewGet());
    LiViewGetSubImage(LiViewGet(), sub);
    // A view of no pixels has no frames.
    if (sub[1] < sub[0] || sub[3] < sub[2])
        return LiDriverSet(prev);
    *width = sub[1] - sub[0] + 1;
    *height = sub[3] - sub[2] + 1;
    // Every frame is drawn into an image of the movie's own through the
    // image driver and then coded by the JPEG driver: a renderer drawing
    // into two enabled drivers at once (the view's and the JPEG driver)
    // fails, and the line renderers draw only into an image.
    LtImage work = NewImage(*width, *height);
    if (!work)
        return kNoImage;
    const LtNat32 total = r * c;
    // Lights turning with the camera: a copy of the light list, placed for
    // each frame, stands in for the list while the movie runs.
    LtShaderReference *lights = s.lightsFollow ? LiLightListGet() : nullptr;
    LtShaderReference *turned = lights ? LiShaderReferenceCopy(lights, 1) : nullptr;
    if (lights && !turned) {
        if (work)
            LiImageDestroy(work);
        return kNoLightCopy;
    }
    if (turned && CopyEmitters(turned) != 0) {
        GiveBackEmitters(lights, turned);
        LiShaderReferenceDestroy(turned, 1);
        LiImageDestroy(work);
        return kNoLightCopy;
    }
    const CameraFrame first = FrameOf(LiViewGet());
    if (turned)
        LiLightListSet(turned);
    double eye[3], at[3], up[3], fov = 0;
    LtNat32 projection = 0;
    LtStatus status = LiViewGetPinhole(s.savedView, eye, at, up, &projection, &fov);
    for (LtNat32 row = 0; status == 0 && row < r; ++row) {
        for (LtNat32 col = 0; status == 0 && col < c; ++col) {
            LtView view = LiViewGet();
            status = LiViewSetPinhole(view, eye, at, up, projection, fov);
            status |= LiViewOrbit(view, pan0 + col * panStep + 180, tilt0 - row * tiltStep);
            if (turned && status == 0)
                status = PlaceLights(lights, turned, first, FrameOf(view));
            const int64_t before = atoms.Position();
            LiViewAutoClipping(view);
            if (status)
                break;
            if (s.hook) {
                status = s.hook(work, LtNat32(s.sampleSizes.size()) + 1, total);
                if (status == 0)
                    status = LiDriverCopyImage(jpeg, work);
            } else {
                _LtDriver *images = LiDriverFindFromName("lidrvimg");
                if (!images) {
                    status = kNoImageDriver;
                    break;
                }
                const LtData target = RlDataPointer(work);
                status = LiDriverSet(images) | LiDriverSetControl(images, kLiControlDriverImage, &target);
                if (status == 0)
                    status = s.renderStyle ? LiRenderStyleExecute(s.renderStyle) : LiExecute(s.action);
                status |= LiDriverSet(prev);
                if (status == 0)
                    status = LiDriverCopyImage(jpeg, work);
            }
            std::fflush(file);
            if (status == 0 && !AppendSize(s, before, atoms.Position()))
                status = kNoView;
        }
    }
    if (turned) {
        LiLightListSet(lights);
        GiveBackEmitters(lights, turned);
        LiShaderReferenceDestroy(turned, 1);
    }
    if (work)
        LiImageDestroy(work);
    return status | LiDriverSet(prev);
}

LtNat32 InitialFrame(const RlQtvrState &s)
{
    const double span = s.panEnd - s.panStart, tspan = s.tiltMax - s.tiltMin;
    const LtNat32 col = (std::fabs(span) >= 0.00001 && s.columns != 0)
                            ? LtNat32((s.panInitial - s.panStart) / span * (s.columns - 1))
                            : 0;
    const LtNat32 row = (std::fabs(tspan) >= 0.00001 && s.rows != 0)
                            ? LtNat32((s.tiltInitial - s.tiltMin) / tspan * (s.rows - 1))
                            : 0;
    return s.columns * row + col;
}

} // namespace

LtStatus LiQuickTimeVRCalcPanoramicMovieStripSize(LtNat32 x_resolution, LtNat32, double field_of_view,
                                                  LtInt32 fit, LtNat32 *strip_width, LtNat32 *strip_height)
{
    if (!strip_width || !strip_height)
        return kBad;
    const RlQtvrState *s = RlQtvrStateGet();
    const LtNat32 w = s ? s->panoramaWidth : 2496, n = s ? s->strips : 32;
    LtNat32 height = w / n;
    const double h = Radians(field_of_view / 2), f = Radians(360.0 / (2.0 * n));
    const double d = (x_resolution / 2.0) * std::cos(h) / std::sin(h);
    const double across = 2 * d * std::sin(f) / std::cos(f) / height;
    const double width = across > 0 ? x_resolution / across + 0.5 : 0;
    LtNat32 stripWidth = std::isfinite(width) && width < 4294967295.0 ? LtNat32(width) : 0;
    if (fit && stripWidth > 0) {
        const double ratio = double(height) / stripWidth;
        if (ratio >= 1) {
            height = stripWidth;
            stripWidth = LtNat32(stripWidth / ratio + 0.5);
        }
    }
    *strip_width = stripWidth;
    *strip_height = height;
    return 0;
}

LtStatus LiQuickTimeVRPanoramicMovie(FILE *file)
{
    RlQtvrState *s = RlQtvrStateGet();
    if (!s || !file || !Seekable(file))
        return kBad;
    double eye[3], at[3], up[3], fov = 0;
    LtNat32 projection = 0;
    if (LiViewGetPinhole(LiViewGet(), eye, at, up, &projection, &fov) == 0 && projection == kParallel) {
        LiDiagnosticBegin(0x10000000, RL_QTVR_MESSAGE_PARALLEL, RL_QTVR_MODULE);
        LiDiagnosticEnd();
        return kBad;
    }
    LtStatus status = PrepareView(*s);
    if (status == 0) {
        Restart(file);
        RlQtvrAtoms atoms(file);
        status = Panorama(*s, atoms, file);
    }
    return Finish(*s, file, status);
}

LtStatus LiQuickTimeVRObjectMovie(FILE *file)
{
    RlQtvrState *s = RlQtvrStateGet();
    if (!s || !file || !Seekable(file))
        return kBad;
    LtStatus status = PrepareView(*s);
    if (status == 0) {
        Restart(file);
        RlQtvrAtoms atoms(file);
        const int64_t mdat = atoms.Begin("mdat");
        LtNat32 width = 0, height = 0;
        status = ObjectFrames(*s, atoms, file, &width, &height);
        if (status == 0) {
            atoms.End(mdat);
            RlQtvrWriteObjectMovie(atoms, *s, width, height, InitialFrame(*s));
            if (atoms.Failed())
                status = kBad;
        }
    }
    return Finish(*s, file, status);
}

// The core's two image passes: the shaded preview (one eye ray a pixel,
// its colour through the standard renderer's pixel writer to the driver)
// and the depth image (the depth of the first opaque surface a pixel,
// line by line to the standard renderer's output override).
//
// Every pixel's ray and pixel coordinates are computed from its own column
// and line rather than stepped along from the band's first pixel, so a
// band that starts anywhere casts exactly the rays the whole image casts
// there: one thread and many give the same picture, byte for byte.
#include "rc_api.h"
#include "rc_image.h"

#include "sh_pipe.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

constexpr LtNat32 kPixelWriterSlot = 0xC0002, kOverrideSlot = 0xC0001, kPressureSlot = 0xC0012;
constexpr LtNat32 kPassBegin = 0x880203, kPassEnd = 0x880209;
constexpr LtNat32 kProcess = 2;
// Shading mode of the core's passes.
constexpr LtInt32 kPassMode = 2;
// The smallest cosine between a ray and the view axis, and the nearest
// near distance, so that rays at the edge of a wide view stay bounded.
constexpr double kLeastCosine = 0.001, kLeastNear = 0.001;
// Depths at least this far are misses and are handed on unchanged.
constexpr double kNoDepth = 1e38;
// The top bit of the memory-exhausted flags word.
constexpr LtNat32 kResettingBit = 0x80000000u;
constexpr LtNat32 kProjectionPerspective = 2;

// The output override of a depth pass takes a line of depths (the screen
// buffers' depth hook is one), called through its own type.
typedef LtStatus (*LineOverride)(LtInt32 line, const double *depths);
typedef int (*PressureTest)(void);

bool Read(LtNat32 id, double *out, size_t count)
{
    LtData value{};
    if (LiViewParamGet(id, &value) != 0 || !value.value.ptr)
        return false;
    std::memcpy(out, value.value.ptr, count * sizeof(double));
    return true;
}

} // namespace

bool RlRayTraceCameraRead(RlRayCamera *camera)
{
    LtData value{};
    if (LiViewParamGet(11, &value) != 0 || !value.value.ptr)
        return false;
    camera->perspective = *static_cast<const LtNat32 *>(value.value.ptr) == kProjectionPerspective;
    return Read(28, camera->span, 6) && Read(27, camera->planeOrigin, 3) && Read(36, camera->eye, 3) &&
           Read(39, camera->direction, 3) && Read(40, &camera->hither, 1) && Read(41, &camera->yon, 1) &&
           Read(42, camera->axis, 3);
}

namespace
{

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The eye ray of pixel (x, y) of a W × H image.
struct Ray
{
    double origin[3];
    double direction[3];
    double nearDistance;
    double farDistance;
};

// What every ray of a pass shares, computed once: the reciprocals of the
// image size, the eye's offset to the image plane and, in a parallel view,
// the near and far distances and the plane's origin stepped back along the
// direction. A pixel's ray then takes one division, in perspective only.
struct PixelRays
{
    explicit PixelRays(const RlRayCamera &camera, LtNat32 width, LtNat32 height)
        : cam(camera), inverseWidth(1.0 / width), inverseHeight(1.0 / height)
    {
        if (cam.perspective) {
            for (int k = 0; k < 3; ++k)
                base[k] = cam.planeOrigin[k] - cam.eye[k];
            return;
        }
        double c = Dot(cam.direction, cam.axis);
        if (!(c >= kLeastCosine))
            c = kLeastCosine;
        const double inverseCosine = 1.0 / c;
        for (int k = 0; k < 3; ++k)
            base[k] = cam.planeOrigin[k] - cam.direction[k] * inverseCosine;
        nearDistance = cam.hither * inverseCosine;
        farDistance = (cam.yon > cam.hither ? cam.yon : cam.hither) * inverseCosine;
    }

    // The image fractions of column x and line y, as the shading sees them.
    double Column(LtNat32 x) const { return (x + 0.5) * inverseWidth; }
    double Line(LtNat32 y) const { return (y + 0.5) * inverseHeight; }

    Ray Cast(double fx, double fy) const
    {
        Ray r{};
        if (!cam.perspective) {
            for (int k = 0; k < 3; ++k) {
                r.direction[k] = cam.direction[k];
                r.origin[k] = base[k] + fx * cam.span[k] + fy * cam.span[3 + k];
            }
            r.nearDistance = nearDistance;
            r.farDistance = farDistance;
            return r;
        }
        double position[3];
        for (int k = 0; k < 3; ++k)
            position[k] = base[k] + fx * cam.span[k] + fy * cam.span[3 + k];
        const double square = Dot(position, position), length = std::sqrt(square);
        const double along = Dot(position, cam.axis);
        // The ray's cosine to the view axis is along / length; both its
        // reciprocal and the length's come from the one division of
        // 1 / (length × along). A ray more than about 89.94° off the axis
        // (or a degenerate one) takes the least cosine.
        double inverseLength = 1.0, inverseCosine = 1.0 / kLeastCosine;
        const double product = length * along;
        if (product >= std::numeric_limits<double>::min() && along >= kLeastCosine * length) {
            const double q = 1.0 / product;
            inverseLength = along * q;
            inverseCosine = square * q;
        } else if (length > 0.0) {
            inverseLength = 1.0 / length;
        }
        for (int k = 0; k < 3; ++k) {
            r.direction[k] = position[k] * inverseLength;
            r.origin[k] = cam.eye[k];
        }
        r.nearDistance = cam.hither * inverseCosine;
        if (!(r.nearDistance > kLeastNear))
            r.nearDistance = kLeastNear;
        r.farDistance = cam.yon * inverseCosine;
        if (!(r.farDistance > r.nearDistance))
            r.farDistance = r.nearDistance;
        return r;
    }

    RlRayCamera cam;
    double inverseWidth, inverseHeight;
    double base[3] = {0, 0, 0};
    double nearDistance = 0, farDistance = 0;
};

// The pixel writer when the standard renderer gives none: bytes for the
// byte format, else three or four reals (opacity 1).
void *OwnWriter(RlRayImageState *im, void *at, const double colour[3])
{
    if (im->bytesPerPixel == 3) {
        auto *p = static_cast<unsigned char *>(at);
        for (int k = 0; k < 3; ++k) {
            const double v = colour[k];
            p[k] = v <= 0.0 ? 0 : v >= 1.0 ? 255 : static_cast<unsigned char>(v * 255.0 + 0.5);
        }
        return p + 3;
    }
    auto *p = static_cast<double *>(at);
    std::memcpy(p, colour, 3 * sizeof(double));
    if (im->bytesPerPixel == 4 * sizeof(double))
        p[3] = 1.0;
    return static_cast<unsigned char *>(at) + im->bytesPerPixel;
}

enum class Pass
{
    Preview,
    Depth
};

LtStatus RunLines(Pass pass)
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (!c)
        return kRlRayFailed;
    RlRayTraceState *s = &c->octree;
    RlRayImageState *im = &c->image;
    s->linesFinished = 0;
    // Farm workers leave the shared render status word alone: the driver
    // cleared it for the run, and an interrupt may be pending by now.
    if (!LiMultiThreadIsWorker() && s->renderStatus)
        s->renderStatus->store(0);
    s->status = 0;
    im->process = kProcess;
    LiProgress(kPassBegin, nullptr);
    LtStatus status = RlRayTraceImageBegin(kPassMode);
    if (status != 0) {
        status |= RlRayTraceImageEnd();
        LiProgress(kPassEnd, nullptr);
        return status;
    }
    RlRayCamera camera;
    if (!RlRayTraceCameraRead(&camera)) {
        status |= RlRayTraceImageEnd() | kRlRayRefused;
        LiProgress(kPassEnd, nullptr);
        return status;
    }
    std::vector<double> depth;
    LineOverride override = nullptr;
    RlRayPixelWriter writer = nullptr;
    PressureTest pressure = nullptr;
    if (pass == Pass::Depth) {
        override = reinterpret_cast<LineOverride>(LiCallBackGet(kOverrideSlot));
        depth.assign(im->width, kNoDepth);
    } else {
        writer = reinterpret_cast<RlRayPixelWriter>(LiCallBackGet(kPixelWriterSlot));
        pressure = reinterpret_cast<PressureTest>(LiCallBackGet(kPressureSlot));
    }
    RlShaderGlobals *g = c->globals;
    const LtNat32 x0 = im->rect[0], x1 = im->rect[1], y0 = im->rect[2], y1 = im->rect[3];
    const LtNat32 w = im->width, h = im->height;
    LtNat32 countdown = c->interruptFirst;
    const PixelRays rays(camera, w, h);
    if (g) {
        g->xi = rays.Column(x0);
        g->yi = rays.Line(y0);
        g->xp = static_cast<LtInt32>(x0);
        g->yp = static_cast<LtInt32>(y0);
    }
    double progress = 0.0;
    RlRayTraceProgress(kRlRayTraceModule, kProcess, progress);
    const double step = 100.0 / (double(y1) - double(y0) + 1.0);
    const RlRayEyeRecord eye{1, 1, 1.0, 1.0};
    // Without an override the depth pass renders nothing.
    const bool lines = pass == Pass::Preview || override;
    for (LtNat32 y = y0; lines && y <= y1; ++y) {
        LtStatus stop = s->status.load();
        const LtNat32 render = s->renderStatus ? s->renderStatus->load() : 0;
        if (pass == Pass::Depth || (render & kRlRayImageInterruptBit) ||
            (c->memoryFlags && !(*c->memoryFlags & kResettingBit)))
            stop |= render;
        if (stop) {
            status |= stop;
            break;
        }
        if (countdown == 0) {
            countdown = c->interruptEvery;
            if (RlRayTraceInterruptTest()) {
                status |= kRlRayImageInterruptBit;
                break;
            }
        } else {
            --countdown;
        }
        if (pressure && pressure() != 0)
            status |= RlRayTraceRebuild();
        if (g)
            g->yp = static_cast<LtInt32>(y);
        unsigned char *at = im->lineBuffer;
        bool failed = false;
        const double fy = rays.Line(y);
        for (LtNat32 x = x0; x <= x1; ++x) {
            const double fx = rays.Column(x);
            const Ray ray = rays.Cast(fx, fy);
            if (g) {
                g->xp = static_cast<LtInt32>(x);
                g->xi = fx;
                g->yi = fy;
                std::memcpy(g->unitI, ray.direction, sizeof g->unitI);
                std::memcpy(g->E, ray.origin, sizeof g->E);
            }
            // The pixel's shadow-map samples take their jitter from its
            // place in the image, not from the pixels this thread shaded
            // before: bands handed to any number of threads in any order
            // give the same picture.
            RlShadingStartJitter(y * w + x);
            double colour[3] = {0, 0, 0};
            const LtStatus hit = RlRayTraceCast(c, colour, ray.origin, ray.direction, ray.nearDistance,
                                                ray.farDistance, nullptr, nullptr, &eye);
            if (s->status.load() != 0) {
                failed = true;
                break;
            }
            if (pass == Pass::Preview) {
                at = static_cast<unsigned char *>(RlRayTracePixelWrite(c, writer, at, colour));
            } else {
                // A miss has no depth, whatever depth the shading kept
                // from the pixel before.
                double d = hit ? RlShadingGetOpaqueDepth() : kNoDepth;
                // The depths the z-buffer pass gives: in perspective the
                // squared distance from the eye, in a parallel view the
                // depth of the hit along the view direction beyond the
                // hither plane, (P - eye) · direction - hither.
                if (d < kNoDepth && camera.perspective) {
                    d *= d;
                } else if (d < kNoDepth) {
                    double along = -camera.hither;
                    for (int k = 0; k < 3; ++k)
                        along += (ray.origin[k] + d * ray.direction[k] - camera.eye[k]) * camera.direction[k];
                    d = along;
                }
                depth[x - x0] = d;
            }
        }
        if (failed) {
            status |= s->status.load();
            break;
        }
        const LtStatus out =
            pass == Pass::Preview
                ? (im->lineOutput ? im->lineOutput(static_cast<LtInt32>(y), im->lineBuffer) : 0)
                : override(static_cast<LtInt32>(y), depth.data());
        if (out != 0) {
            status |= out;
            break;
        }
        ++s->linesFinished;
        progress += step;
        RlRayTraceProgress(kRlRayTraceModule, kProcess, progress);
    }
    status |= RlRayTraceImageEnd();
    im->process = kProcess;
    LiProgress(kPassEnd, nullptr);
    return status;
}

} // namespace

void *RlRayTracePixelWrite(RlRayTraceContext *c, RlRayPixelWriter writer, void *at, const double colour[3])
{
    RlShaderGlobals *g = c->globals;
    if (writer && g) {
        // The writer is given the shading globals' colour, as shaders see it.
        double saved[3];
        std::memcpy(saved, g->Co, sizeof saved);
        std::memcpy(g->Co, colour, sizeof saved);
        void *next = writer(at, g->Co);
        std::memcpy(g->Co, saved, sizeof saved);
        return next;
    }
    return writer ? writer(at, colour) : OwnWriter(&c->image, at, colour);
}

LtStatus RlRayTracePreviewBody(void)
{
    return RunLines(Pass::Preview);
}

LtStatus RlRayTraceDepthBody(void)
{
    return RunLines(Pass::Depth);
}

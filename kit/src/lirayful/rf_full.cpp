// The full ray tracer (module 137, "lirayful"): the pass "Raytrace Full",
// final-quality ray tracing with adaptive anti-aliasing. Eye rays go
// through the corners of the pixel grid; every pixel edge whose colour
// changes too fast along it is halved recursively (at most four times),
// and each pixel is rebuilt from the integrals along its four edges,
// weighted towards the edges away from detail that stayed unresolved.
// Corners and edges are shared: a row's top corners and edges stay in the
// row buffers for the next row, and a pixel's right edge is its
// neighbour's left edge. The image driver, image begin and end, ray
// casting and shading are the ray-trace core's.
//
// Corner positions are computed from their column and line, and a
// refinement sample from its edge's ends, so a band of the image casts the
// very rays the whole image casts there.
#include "rc_api.h"
#include "rc_image.h"

#include "rn_frame.h"
#include "sh_pipe.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

LI_EXPORT LtStatus RlRenderEntryAnswer(const RlRenderModuleEntry *entry, LtNat32 query, LtData *answer);

namespace
{

constexpr LtNat32 kModule = 137, kPass = 1, kProcess = 1;
constexpr LtNat32 kMultiThreadModule = 82;
constexpr LtNat32 kAction = 0x890001;
constexpr LtNat32 kPassBegin = 0x890103, kPassEnd = 0x890109;
constexpr LtInt32 kShadingMode = 3;
constexpr LtNat32 kPixelWriterSlot = 0xC0002, kPressureSlot = 0xC0012;
constexpr LtNat32 kBuildTime = 0x41669C07;
// Halvings of an edge at most: 16 segments, 15 rays beyond its corners.
constexpr int32_t kDepth = 4;
constexpr double kLeastCosine = 0.001, kLeastNear = 0.001;
constexpr LtNat32 kResettingBit = 0x80000000u;
// What the core's shading is told of the full tracer's eye rays: the
// anti-aliasing footprint of a sample, in pixels.
constexpr double kFootprint = 0.65;

struct Controls
{
    LtBoolean adaptiveAlpha = 0; // 0x890001
    double threshold = 0.125;    // 0x890002
    LtNat32 firstCheck = 0;      // 0x890003
    LtNat32 checkInterval = 0;   // 0x890004
    LtNat32 channels = 0;        // 0x890005
};

// Module 137's record, one per context.
struct RlRayTraceFullState
{
    Controls controls;
    LtNat32 pass = kPass;
};

RlRayTraceFullState *g_master = nullptr;

RlRayTraceFullState *State()
{
    if (!g_master)
        return nullptr;
    auto *s = static_cast<RlRayTraceFullState *>(LiContext(kModule));
    return s ? s : g_master;
}

bool Installed(LtNat32 module)
{
    return LiModuleIsInitialised(module, 0) == 0;
}

// What one edge (or part of one) adds up: its cut-off segments, the sum of
// their midpoint parameters, and the colour and alpha integrals.
struct EdgeSum
{
    LtNat32 count = 0;
    double mid = 0.0;
    double colour[3] = {0, 0, 0};
    double alpha = 0.0;
};

// A number for the sample at a position on the image plane, from the bits
// of its coordinates: the same corner or edge point has the same number
// whichever band casts it.
LtNat32 SampleNumber(const double position[3])
{
    uint64_t hash = 1469598103934665603u;
    for (int k = 0; k < 3; ++k) {
        uint64_t bits = 0;
        std::memcpy(&bits, &position[k], sizeof bits);
        hash = (hash ^ bits) * 1099511628211u;
    }
    return static_cast<LtNat32>(hash ^ (hash >> 32));
}

struct Sample
{
    double colour[3];
    double alpha;
};

// One pass over one window: the camera, the cast of a corner or a
// refinement sample, and the recursive halving of an edge.
struct Pass
{
    RlRayTraceContext *core = nullptr;
    RlShaderGlobals *g = nullptr;
    RlRayCamera cam;
    Controls controls;
    double dx[3] = {0, 0, 0}, dy[3] = {0, 0, 0}, base[3] = {0, 0, 0};
    bool stopped = false;

    // The position of corner (x, y) relative to the eye (perspective) or
    // on the plane the parallel rays start from.
    void Corner(double x, double y, double out[3]) const
    {
        for (int k = 0; k < 3; ++k)
            out[k] = base[k] + x * dx[k] + y * dy[k];
    }

    Sample Cast(const double position[3], bool corner)
    {
        double origin[3], direction[3], nearDistance, farDistance;
        if (cam.perspective) {
            const double length2 =
                position[0] * position[0] + position[1] * position[1] + position[2] * position[2];
            const double length = std::sqrt(length2);
            for (int k = 0; k < 3; ++k) {
                direction[k] = length2 > 0.0 ? position[k] / length : position[k];
                origin[k] = cam.eye[k];
            }
            double c = direction[0] * cam.axis[0] + direction[1] * cam.axis[1] + direction[2] * cam.axis[2];
            if (!(c >= kLeastCosine))
                c = kLeastCosine;
            nearDistance = cam.hither / c;
            if (!(nearDistance >= kLeastNear))
                nearDistance = kLeastNear;
            farDistance = cam.yon / c;
            if (!(farDistance >= nearDistance))
                farDistance = nearDistance;
        } else {
            double c = cam.axis[0] * cam.direction[0] + cam.axis[1] * cam.direction[1] +
                       cam.axis[2] * cam.direction[2];
            if (!(c >= kLeastCosine))
                c = kLeastCosine;
            std::memcpy(origin, position, sizeof origin);
            std::memcpy(direction, cam.direction, sizeof direction);
            double h = cam.hither;
            if (!corner && std::fabs(h) < kLeastNear)
                h = h > 0.0 ? kLeastNear : -kLeastNear;
            nearDistance = h / c;
            farDistance = (cam.yon > h ? cam.yon : h) / c;
        }
        if (g) {
            std::memcpy(g->E, origin, sizeof origin);
            std::memcpy(g->unitI, direction, sizeof direction);
        }
        // The sample's shadow-map jitter follows from where it lies, not
        // from what this thread cast before it.
        RlShadingStartJitter(SampleNumber(position));
        Sample out{{0, 0, 0}, 0.0};
        const RlRayEyeRecord eye{1, 1, kFootprint, kFootprint};
        const LtStatus hit = RlRayTraceCast(core, out.colour, origin, direction, nearDistance, farDistance,
                                            nullptr, nullptr, &eye);
        out.alpha = g ? g->alpha : (hit ? 1.0 : 0.0);
        if (core->octree.status.load() != 0)
            stopped = true;
        return out;
    }

    static double Largest(const double *a, const double *b)
    {
        double d = 0.0;
        for (int k = 0; k < 3; ++k)
            d = std::fmax(d, std::fabs(a[k] - b[k]));
        return d;
    }

    // Halves the edge from t0 (at position p0, sample s0) to t1 (p0 + step,
    // sample s1) where its colour changes faster than the threshold allows;
    // answers its number of cut-off segments. A sample's coordinate in xs
    // or ys is its true position along the edge: the parameter runs from
    // the edge's end at offset + 1 back to offset.
    LtNat32 Refine(double t0, const double p0[3], const Sample &s0, double t1, const double step[3],
                   const Sample &s1, int32_t depth, EdgeSum *sum, double offset, double *target)
    {
        const double w = t1 - t0;
        double d = Largest(s0.colour, s1.colour);
        if (controls.adaptiveAlpha == 1)
            d = std::fmax(d, std::fabs(s0.alpha - s1.alpha));
        double mean[3], m = 0.0;
        for (int k = 0; k < 3; ++k) {
            mean[k] = (s0.colour[k] + s1.colour[k]) / 2;
            m = k == 0 ? mean[k] : std::fmax(m, mean[k]);
        }
        double e = w * controls.threshold;
        if (e * m > e)
            e *= m;
        if (d <= e || depth < 1 || stopped) {
            for (int k = 0; k < 3; ++k)
                sum->colour[k] += w * (s0.colour[k] + s1.colour[k]);
            sum->alpha += w * (s0.alpha + s1.alpha);
            if (depth < 1) {
                sum->mid += (t0 + t1) / 2;
                ++sum->count;
                return 1;
            }
            return 0;
        }
        --depth;
        const double tm = (t0 + t1) / 2;
        double half[3], pm[3];
        for (int k = 0; k < 3; ++k) {
            half[k] = step[k] / 2;
            pm[k] = p0[k] + half[k];
        }
        if (target)
            *target = offset + 1.0 - tm;
        const Sample sm = Cast(pm, false);
        if (stopped)
            return 0;
        double dev = Largest(mean, sm.colour);
        if (controls.adaptiveAlpha)
            dev = std::fmax(dev, std::fabs((s0.alpha + s1.alpha) / 2 - sm.alpha));
        if (dev <= e) {
            for (int k = 0; k < 3; ++k)
                sum->colour[k] += (w / 2) * (s0.colour[k] + 2 * sm.colour[k] + s1.colour[k]);
            sum->alpha += (w / 2) * (s0.alpha + 2 * sm.alpha + s1.alpha);
            return 0;
        }
        const LtNat32 first = Refine(t0, p0, s0, tm, half, sm, depth, sum, offset, target);
        return first + Refine(tm, pm, sm, t1, half, s1, depth, sum, offset, target);
    }

    // An edge from corner a (parameter 0) to corner b (parameter 1).
    EdgeSum Edge(const double a[3], const Sample &sa, const double b[3], const Sample &sb, double offset,
                 double *target)
    {
        EdgeSum sum;
        double step[3];
        for (int k = 0; k < 3; ++k)
            step[k] = b[k] - a[k];
        Refine(0.0, a, sa, 1.0, step, sb, kDepth, &sum, offset, target);
        return sum;
    }
};

// A pixel from its four edges.
void Reconstruct(const EdgeSum &top, const EdgeSum &bottom, const EdgeSum &left, const EdgeSum &right,
                 double colour[3], double *alpha)
{
    const double n = double(top.count) + bottom.count + left.count + right.count;
    double wx = 0.5, wy = 0.5;
    if (n >= 1) {
        wx = (left.count + top.mid + bottom.mid) / n;
        wy = (bottom.count + right.mid + left.mid) / n;
    }
    for (int k = 0; k < 3; ++k)
        colour[k] = 0.25 * (wy * top.colour[k] + (1 - wy) * bottom.colour[k] + wx * right.colour[k] +
                            (1 - wx) * left.colour[k]);
    *alpha = 0.25 * ((1 - wx) * left.alpha + wx * right.alpha + (1 - wy) * bottom.alpha + wy * top.alpha);
}

LtStatus End(RlRayTraceFullState *s)
{
    LtStatus status = RlRayTraceImageEnd();
    if (s)
        s->pass = kPass;
    LiProgress(kPassEnd, nullptr);
    return status;
}

} // namespace

LtStatus RlRayTraceFullRender(void)
{
    RlRayTraceFullState *s = State();
    RlRayTraceContext *core = RlRayTraceContextGet();
    if (!s || !core)
        return kRlRayFailed;
    RlRayTraceState *octree = &core->octree;
    if (!LiMultiThreadIsWorker() && octree->renderStatus)
        octree->renderStatus->store(0);
    s->pass = kPass;
    LiProgress(kPassBegin, nullptr);
    if (const LtStatus begun = RlRayTraceImageBegin(kShadingMode))
        return begun | End(s);
    Pass p;
    p.core = core;
    p.g = core->globals;
    p.controls = s->controls;
    if (!RlRayTraceCameraRead(&p.cam))
        return kRlRayRefused | End(s);
    const RlRayImageState &im = core->image;
    const LtNat32 W = im.width, H = im.height;
    const LtInt32 x0 = LtInt32(im.rect[0]), x1 = LtInt32(im.rect[1]), y0 = LtInt32(im.rect[2]),
                  y1 = LtInt32(im.rect[3]);
    const size_t n = size_t(x1 - x0 + 1);
    std::vector<Sample> corners;
    std::vector<EdgeSum> bottoms;
    try {
        corners.resize(n + 1);
        bottoms.resize(n);
    } catch (const std::bad_alloc &) {
        return kRlRayNoMemory | End(s);
    }
    // The screen buffer's channels: the kit has no screen-buffer module to
    // write them through, so none is written.
    const double pixelWidth = 1.0 / W, pixelHeight = 1.0 / H;
    RlShaderGlobals *g = p.g;
    if (g) {
        g->xi = (x0 + 0.5) * pixelWidth;
        g->yi = (y0 + 0.5) * pixelHeight;
        g->yp = y0;
        g->xp = x0;
    }
    for (int k = 0; k < 3; ++k) {
        p.dx[k] = p.cam.span[k] / W;
        p.dy[k] = p.cam.span[3 + k] / H;
        if (p.cam.perspective) {
            p.base[k] = p.cam.planeOrigin[k] - p.cam.eye[k];
        } else {
            double c = p.cam.axis[0] * p.cam.direction[0] + p.cam.axis[1] * p.cam.direction[1] +
                       p.cam.axis[2] * p.cam.direction[2];
            if (!(c >= kLeastCosine))
                c = kLeastCosine;
            p.base[k] = p.cam.planeOrigin[k] - p.cam.direction[k] / c;
        }
    }
    RlRayTraceProgress(kModule, kProcess, 0.0);
    octree->linesFinished = 0;
    double *xs = g ? &g->xs : nullptr, *ys = g ? &g->ys : nullptr;

    // The first corner line, at y0, with the bottom edges of the first row.
    double at[3], previous[3];
    if (g) {
        g->xs = x0;
        g->ys = y0;
    }
    p.Corner(x0, y0, previous);
    corners[0] = p.Cast(previous, true);
    for (LtInt32 x = x0; x <= x1 && !p.stopped; ++x) {
        const size_t i = size_t(x - x0);
        if (g) {
            g->xp = x;
            g->xs = x + 1;
        }
        p.Corner(x + 1, y0, at);
        corners[i + 1] = p.Cast(at, true);
        bottoms[i] = p.Edge(at, corners[i + 1], previous, corners[i], x, xs);
        std::memcpy(previous, at, sizeof at);
        if (g)
            g->xi += pixelWidth;
    }

    LtStatus status = p.stopped ? octree->status.load() : 0;
    auto writer = reinterpret_cast<RlRayPixelWriter>(LiCallBackGet(kPixelWriterSlot));
    auto pressure = reinterpret_cast<int (*)(void)>(LiCallBackGet(kPressureSlot));
    const double step = 100.0 / (double(y1) - double(y0) + 1.0);
    double progress = 0.0;
    LtNat32 countdown = s->controls.firstCheck;
    for (LtInt32 y = y0; !p.stopped && status == 0 && y <= y1; ++y) {
        LtStatus stop = octree->status.load();
        const LtNat32 render = octree->renderStatus ? octree->renderStatus->load() : 0;
        if ((render & kRlRayImageInterruptBit) ||
            (core->memoryFlags && !(*core->memoryFlags & kResettingBit)))
            stop |= render;
        if (stop) {
            status |= stop;
            break;
        }
        if (countdown == 0) {
            if (RlRayTraceInterruptTest()) {
                status |= kRlRayImageInterruptBit;
                break;
            }
            countdown = s->controls.checkInterval;
        } else {
            --countdown;
        }
        if (g) {
            g->xi = (x0 + 0.5) * pixelWidth;
            g->yp = y;
            g->ys = y + 1;
            g->xs = x0;
        }
        double topLeft[3];
        p.Corner(x0, y + 1, topLeft);
        Sample topLeftSample = p.Cast(topLeft, true);
        double below[3];
        p.Corner(x0, y, below);
        EdgeSum left = p.Edge(topLeft, topLeftSample, below, corners[0], y, ys);
        unsigned char *line = RlRayTraceLineBuffer();
        for (LtInt32 x = x0; x <= x1 && !p.stopped; ++x) {
            const size_t i = size_t(x - x0);
            if (pressure && pressure() != 0)
                status |= RlRayTraceRebuild();
            if (g) {
                g->xp = x;
                g->ys = y + 1;
                g->xs = x + 1;
            }
            double topRight[3], bottomRight[3];
            p.Corner(x + 1, y + 1, topRight);
            const Sample topRightSample = p.Cast(topRight, true);
            const EdgeSum top = p.Edge(topRight, topRightSample, topLeft, topLeftSample, x, xs);
            p.Corner(x + 1, y, bottomRight);
            const EdgeSum right = p.Edge(topRight, topRightSample, bottomRight, corners[i + 1], y, ys);
            double colour[3], alpha;
            Reconstruct(top, bottoms[i], left, right, colour, &alpha);
            if (g)
                g->alpha = alpha;
            if (line)
                line = static_cast<unsigned char *>(RlRayTracePixelWrite(core, writer, line, colour));
            if (g)
                g->xi += pixelWidth;
            corners[i] = topLeftSample;
            bottoms[i] = top;
            std::memcpy(topLeft, topRight, sizeof topLeft);
            topLeftSample = topRightSample;
            left = right;
        }
        if (p.stopped)
            break;
        corners[n] = topLeftSample;
        RlRayLineOutputFunc out = RlRayTraceLineOutput();
        if (const LtStatus answer = out ? out(y, RlRayTraceLineBuffer()) : 0) {
            status |= answer;
            break;
        }
        if (g)
            g->yi += pixelHeight;
        progress += step;
        ++octree->linesFinished;
        RlRayTraceProgress(kModule, kProcess, progress);
    }
    status |= End(s);
    return status | octree->status.load();
}

namespace
{

LtStatus ContextCopy(void *record, void **copy)
{
    auto *c = new (std::nothrow) RlRayTraceFullState;
    if (!c) {
        *copy = nullptr;
        return kRlRayNoMemory;
    }
    if (record)
        *c = *static_cast<const RlRayTraceFullState *>(record);
    *copy = c;
    return 0;
}

LtStatus ContextFree(void *record)
{
    auto *s = static_cast<RlRayTraceFullState *>(record);
    if (s != g_master)
        delete s;
    return 0;
}

LtStatus Initialise()
{
    if (g_master)
        return 0;
    if (!Installed(kMultiThreadModule)) {
        LiDiagnosticBegin(kRlRayFailed, 826, kModule);
        LiDiagnosticEnd();
        return kRlRayFailed;
    }
    auto *s = new (std::nothrow) RlRayTraceFullState;
    if (!s)
        return kRlRayNoMemory;
    const LtStatus registered = LiContextRegister(kModule, s, ContextCopy, ContextFree, nullptr);
    if (registered & 2) {
        delete s;
        return registered;
    }
    g_master = s;
    return 0;
}

LtStatus Terminate()
{
    if (!g_master)
        return 0;
    LiContextUnregister(kModule);
    delete g_master;
    g_master = nullptr;
    return 0;
}

LtStatus Start()
{
    return 0;
}

LtStatus Execute(LtNat32 code)
{
    return code == kAction ? RlRayTraceImageRun(kShadingMode, RlRayTraceFullRender) : kRlRayRefused;
}

LtStatus ControlGet(LtNat32 code, LtData *out)
{
    RlRayTraceFullState *s = State();
    if (!s || !out)
        return kRlRayUnknownControl;
    const Controls &k = s->controls;
    switch (code) {
    case 0x890001:
        *out = RlDataNat32(k.adaptiveAlpha, LtTypeBoolean);
        return 0;
    case 0x890002:
        *out = RlDataReal(k.threshold, LtTypeFloat);
        return 0;
    case 0x890003:
        *out = RlDataNat32(k.firstCheck);
        return 0;
    case 0x890004:
        *out = RlDataNat32(k.checkInterval);
        return 0;
    case 0x890005:
        *out = RlDataNat32(k.channels, LtTypeBitfield);
        return 0;
    default:
        return kRlRayUnknownControl;
    }
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    RlRayTraceFullState *s = State();
    if (!s || !value)
        return kRlRayUnknownControl;
    Controls &k = s->controls;
    switch (code) {
    case 0x890001:
        k.adaptiveAlpha = value->value.n32;
        return 0;
    case 0x890002:
        k.threshold = value->value.d;
        return 0;
    case 0x890003:
        k.firstCheck = value->value.n32;
        return 0;
    case 0x890004:
        k.checkInterval = value->value.n32;
        return 0;
    case 0x890005:
        k.channels = value->value.n32;
        return 0;
    default:
        return kRlRayUnknownControl;
    }
}

LtStatus CallBack(int set, LtNat32, LtFunc *value)
{
    if (value && !set)
        *value = nullptr;
    return kRlRayRefused;
}

const char *PassName(void *pass)
{
    return reinterpret_cast<uintptr_t>(pass) == kPass ? "Raytrace Full" : nullptr;
}

const RlRenderModuleEntry kEntry = {kModule,
                                    "lirayful",
                                    RlRenderVersionCode(7, 48, 38),
                                    RL_RENDER_BANNER("7.48.38"),
                                    kBuildTime,
                                    kRlRenderQueriesAll,
                                    ControlSet,
                                    ControlGet,
                                    Initialise,
                                    Execute,
                                    Terminate,
                                    Start,
                                    CallBack,
                                    PassName};

} // namespace

LtStatus LiEntryRayTraceFull(LtNat32 query, LtData *answer)
{
    if (!answer)
        return 0;
    return RlRenderEntryAnswer(&kEntry, query, answer);
    answer->type = 0;
    return 0;
}

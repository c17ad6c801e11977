// The propagation of the feature-following anti-aliasing: each marked
// pixel is rendered again with up to N eye rays placed inside it by two
// Halton sequences, stopping early once its samples agree; pixels whose
// samples vary become feature pixels, and features are followed to their
// neighbours row by row, so an edge is traced along its length from the
// seeds on it without rendering the flat parts of the image again.
//
// With workers the sub-image is cut into the image task's regions. A
// worker follows features only inside its region; a neighbour across a
// seam that is neither evaluated nor seeded is marked to be visited, and
// while a round of the farm left such marks another round follows them
// from inside their own regions. The ray core lends its refined octree to
// the workers. Each pixel is claimed once by an atomic step on the run's
// copy of the marks, and what is rendered depends only on the pixel and
// the marks it started with, so the image and marks do not depend on the
// number of workers. Without workers the whole sub-image is one region.
// Pixels marked "to be visited" by an earlier run are followed as seeds.
#include "limultit.h"
#include "lishader.h"
#include "liview.h"
#include "pp_aa.h"
#include "pp_state.h"
#include "sh_image.h"
#include "ss_state.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006, kNoCore = 2;
constexpr LtStatus kInterrupted = 64;
constexpr LtNat32 kPass = 0x440006, kOutputControl = 0x520006;
constexpr LtNat32 kThresholdControl = 0x890002;
// The ray-trace core's shading of a ray between two distances.
constexpr LtNat32 kShadeRangeCallBack = 0x880403;
// The ray kind of an eye ray.
constexpr LtInt32 kEyeRay = 5;

// The ray-trace core's lending of its octree to another module's farm, and
// a worker's hold of its own shading globals.
constexpr LtNat32 kFarmLendCallBack = 0x880404, kFarmLendEndCallBack = 0x880405,
                  kFarmThreadCallBack = 0x880406;
// The farm's image task kind (0 stripes, 1 one band per worker).
constexpr LtNat32 kTaskKindControl = 0x520004;

typedef LtStatus (*ShadeRangeFunc)(double *, LtInt32, const double *, const double *, LtNat32, LtNat32,
                                   LtNat32, LtNat32, LtNat32, LtNat32);
typedef LtStatus (*CoreStepFunc)(void);

struct Sample
{
    double fx, fy;    // offset as fractions of the image
    double world[3];  // offset on the image plane
    double threshold; // ((i + 1) t)^2
};

// What a run reads, and its copy of the sub-image's marks, which every
// worker changes only by single atomic steps per pixel; the marks go back
// to the buffer's mask layer when the run ends.
struct Run
{
    LtScreenBuffer buffer = nullptr;
    LtNat32 sub[4] = {};
    LtNat32 columns = 0;
    std::vector<unsigned char> marks;
    LtInt32 samples = 1, earlyOut = 0;
    bool keepSeed = false;
    ShadeRangeFunc shade = nullptr;
    CoreStepFunc threadBegin = nullptr;
    // The view: image size, eye, image-plane corner and steps, direction.
    double W = 1, H = 1;
    double eye[3] = {}, corner[3] = {}, column[3] = {}, row[3] = {}, direction[3] = {0, 0, 1};
    LtNat32 projection = 2;
    double nearDistance = 0, farDistance = 1e30;
    std::vector<Sample> table;
    // Set when a worker marked a pixel across its region's seam.
    std::atomic<bool> marked{false};
    // Set by the first interrupt or failure: the other workers stop too.
    std::atomic<LtStatus> stopped{0};
    std::atomic<LtNat32> evaluations{0}, rays{0};

    std::atomic_ref<unsigned char> Mark(LtInt32 x, LtInt32 y)
    {
        return std::atomic_ref<unsigned char>(
            marks[size_t(LtNat32(y) - sub[2]) * columns + size_t(LtNat32(x) - sub[0])]);
    }
    bool Inside(LtInt32 x, LtInt32 y) const
    {
        return x >= LtInt32(sub[0]) && x <= LtInt32(sub[1]) && y >= LtInt32(sub[2]) && y <= LtInt32(sub[3]);
    }
};

// Copies the sub-image's marks out of the mask layer, or back into it.
LtStatus CopyMarks(Run &run, bool back)
{
    LtStatus status = 0;
    for (LtNat32 y = run.sub[2]; y <= run.sub[3]; ++y)
        for (LtNat32 x = run.sub[0]; x <= run.sub[1]; ++x) {
            unsigned char &m = run.marks[size_t(y - run.sub[2]) * run.columns + (x - run.sub[0])];
            if (back) {
                const LtData v = RlDataNat32(m);
                status |= LiScreenBufferSetPixel(run.buffer, LI_SCREEN_BUFFER_MASK, x, y, &v);
            } else {
                LtData v{};
                status |= LiScreenBufferGetPixel(run.buffer, LI_SCREEN_BUFFER_MASK, x, y, &v);
                m = static_cast<unsigned char>(v.value.n32 & 0xFF);
            }
        }
    return status;
}

void Halves(double value, LtNat32 *low, LtNat32 *high)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    *low = LtNat32(bits & 0xFFFFFFFFu);
    *high = LtNat32(bits >> 32);
}

// Shades one sample of the pixel whose plane point is given.
void Shade(Run &run, const Sample &sample, const double *point, double x, double y, double *colour)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    double origin[3], direction[3];
    for (int k = 0; k < 3; ++k)
        origin[k] = point[k] + sample.world[k];
    if (run.projection == 2) {
        double length = 0;
        for (int k = 0; k < 3; ++k) {
            direction[k] = origin[k] - run.eye[k];
            length += direction[k] * direction[k];
        }
        length = std::sqrt(length);
        for (int k = 0; k < 3; ++k) {
            direction[k] = length > 0 ? direction[k] / length : run.direction[k];
            origin[k] = run.eye[k];
        }
    } else {
        for (int k = 0; k < 3; ++k)
            direction[k] = run.direction[k];
    }
    if (g) {
        g->xi = x + sample.fx;
        g->yi = y + sample.fy;
        for (int k = 0; k < 3; ++k)
            g->E[k] = run.eye[k];
        // An eye ray leaves no surface: the globals still name what the
        // last ray hit, which the core would skip, so a sample would pass
        // through the polygon the sample before it met.
        g->prim = nullptr;
        g->poly = nullptr;
    }
    LtNat32 nl, nh, fl, fh, wl, wh;
    Halves(run.nearDistance, &nl, &nh);
    Halves(run.farDistance, &fl, &fh);
    Halves(1.0, &wl, &wh);
    colour[0] = colour[1] = colour[2] = 0;
    run.shade(colour, kEyeRay, origin, direction, nl, nh, fl, fh, wl, wh);
    run.rays.fetch_add(1, std::memory_order_relaxed);
}

// Renders the pixel again unless this run has done so; answers its flag
// value with a new feature bit (without the new evaluated bit), and
// whether it was rendered now.
LtNat32 Evaluate(Run &run, LtNat32 c, LtNat32 r, bool *now)
{
    // Claimed here, so no other worker renders it too.
    LtNat32 flag = run.Mark(LtInt32(c), LtInt32(r)).fetch_or(kRlFfaaEvaluated);
    if (flag & kRlFfaaEvaluated) {
        *now = false;
        return flag;
    }
    *now = true;
    run.evaluations.fetch_add(1, std::memory_order_relaxed);
    bool varying = false;
    if (!(run.keepSeed && (flag & kRlFfaaSeedHigh))) {
        RlShaderGlobals *g = LiShaderGetGlobals();
        if (g) {
            g->xp = LtInt32(c);
            g->yp = LtInt32(r);
        }
        const double x = (c + 0.5) / run.W, y = (r + 0.5) / run.H;
        double point[3];
        for (int k = 0; k < 3; ++k)
            point[k] = run.corner[k] + r * run.row[k] + c * run.column[k];
        double S[3] = {}, Q = 0;
        LtInt32 n = 0;
        for (LtInt32 i = 0; i < run.samples; ++i) {
            if (run.samples - i <= run.earlyOut && !varying)
                break;
            double colour[3];
            Shade(run, run.table[size_t(i)], point, x, y, colour);
            ++n;
            double q = 0;
            for (int k = 0; k < 3; ++k) {
                S[k] += colour[k];
                q += kRlFfaaWeights[k] * colour[k] * colour[k];
            }
            Q += q;
            const double spread = n * Q - (kRlFfaaWeights[0] * S[0] * S[0] + kRlFfaaWeights[1] * S[1] * S[1] +
                                           kRlFfaaWeights[2] * S[2] * S[2]);
            varying = spread >= run.table[size_t(i)].threshold;
        }
        double mean[3] = {S[0] / n, S[1] / n, S[2] / n};
        LtData colour{};
        colour.type = LtTypeColour;
        std::memcpy(colour.value.v, mean, sizeof mean);
        LiScreenBufferSetPixel(run.buffer, LI_SCREEN_BUFFER_COLOUR, c, r, &colour);
    }
    if (varying && !(flag & kRlFfaaFeature)) {
        run.Mark(LtInt32(c), LtInt32(r)).fetch_or(kRlFfaaFeature);
        flag |= kRlFfaaFeature;
    }
    return flag;
}

struct Region
{
    LtInt32 x0, x1, y0, y1;
    bool Holds(LtInt32 x, LtInt32 y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Marks a pixel across the region's seam to be visited from its own
// region, unless it is evaluated already or is a seed (which its region's
// scan follows anyway).
void MarkToVisit(Run &run, LtInt32 x, LtInt32 y)
{
    std::atomic_ref<unsigned char> m = run.Mark(x, y);
    unsigned char f = m.load();
    for (;;) {
        if ((f & kRlFfaaEvaluated) || ((f & kRlFfaaSeedHigh) && (f & kRlFfaaFeature)))
            return;
        if (m.compare_exchange_weak(f, static_cast<unsigned char>(f | kRlFfaaVisit)))
            break;
    }
    run.marked.store(true);
}

struct Pending
{
    LtInt32 r, c;
    bool force;
};

// Follows the feature through the pixel (r, c): the run of feature pixels
// along its row, then the rows above and below the run (diagonal
// neighbours included), within the region; neighbours beyond the region
// are marked to be visited.
// The work is a stack, not recursion, so a long edge cannot exhaust the
// thread's stack.
LtStatus Follow(Run &run, const Region &region, LtInt32 r0, LtInt32 c0, std::vector<Pending> &stack)
{
    stack.clear();
    stack.push_back({r0, c0, true});
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        bool now = false;
        LtInt32 a = p.c, b = p.c;
        LtNat32 f = Evaluate(run, LtNat32(p.c), LtNat32(p.r), &now);
        // A pixel rendered earlier in this run had its neighbours handled
        // then: only a seed of the scan is followed again.
        if (!(f & kRlFfaaFeature) || (!now && !p.force))
            continue;
        // The run grows over pixels rendered now; it stops at one rendered
        // earlier (handled already), so each pixel joins one run and the
        // work stays in proportion to the pixels rendered.
        while (b + 1 <= region.x1) {
            f = Evaluate(run, LtNat32(b + 1), LtNat32(p.r), &now);
            if (!now || !(f & kRlFfaaFeature))
                break;
            ++b;
        }
        while (a - 1 >= region.x0) {
            f = Evaluate(run, LtNat32(a - 1), LtNat32(p.r), &now);
            if (!now || !(f & kRlFfaaFeature))
                break;
            --a;
        }
        if (RlPostprocessCheckInterrupt() != 0) {
            run.stopped.fetch_or(kInterrupted);
            return kInterrupted;
        }
        if (LtStatus stop = run.stopped.load())
            return stop;
        for (LtInt32 k : {a - 1, b + 1})
            if (!region.Holds(k, p.r) && run.Inside(k, p.r))
                MarkToVisit(run, k, p.r);
        for (LtInt32 rr : {p.r - 1, p.r + 1}) {
            for (LtInt32 k = a - 1; k <= b + 1; ++k) {
                if (region.Holds(k, rr))
                    stack.push_back({rr, k, false});
                else if (run.Inside(k, rr))
                    MarkToVisit(run, k, rr);
            }
        }
    }
    return 0;
}

// Follows the region's seeds (in the first round) and its pixels marked to
// be visited. Progress is reported on the calling thread only (workers
// leave the host's progress callback alone).
LtStatus RunRegion(Run &run, const Region &region, bool seeds, bool report)
{
    std::vector<Pending> stack;
    if (report)
        RlPostprocessProgress(0);
    const double step = region.y1 > 0 ? 100.0 / region.y1 : 100.0;
    double progress = 0;
    for (LtInt32 r = region.y0; r <= region.y1; ++r) {
        for (LtInt32 c = region.x0; c <= region.x1; ++c) {
            std::atomic_ref<unsigned char> m = run.Mark(c, r);
            const LtNat32 f = m.load();
            const bool seeded = seeds && (f & kRlFfaaSeedHigh) && (f & kRlFfaaFeature);
            if (!(f & kRlFfaaVisit) && !seeded)
                continue;
            if (f & kRlFfaaVisit)
                m.fetch_and(static_cast<unsigned char>(~kRlFfaaVisit));
            if (LtStatus stopped = Follow(run, region, r, c, stack))
                return stopped;
        }
        progress += step;
        if (report)
            RlPostprocessProgress(progress);
    }
    return 0;
}

// What the farm's workers of a propagation read, and the round they run.
struct Farm
{
    Run *run;
    bool seeds;
    std::atomic<LtStatus> status{0};
};
std::atomic<Farm *> g_farm{nullptr};

LtStatus ThreadBegin(void *)
{
    const LtStatus status = LiShadingInitialiseThread(0);
    Farm *farm = g_farm.load();
    if (status == 0 && farm && farm->run->threadBegin)
        farm->run->threadBegin();
    return status;
}

LtStatus ThreadEnd(void *)
{
    return LiShadingTerminateThread(0);
}

LtStatus FarmTask(int, void *subTask, void *)
{
    Farm *farm = g_farm.load();
    const auto *rect = static_cast<const LtMultiThreadRect *>(subTask);
    if (!farm || !rect || rect->left > rect->right || rect->top > rect->bottom)
        return kRefused;
    const Region region{rect->left, rect->right, rect->top, rect->bottom};
    if (!farm->run->Inside(region.x0, region.y0) || !farm->run->Inside(region.x1, region.y1))
        return kRefused;
    const LtStatus status = RunRegion(*farm->run, region, farm->seeds, false);
    farm->status.fetch_or(status);
    return 0;
}

void *FarmWorker(void *)
{
    LtStatus status = LiMultiThreadWorkerBegin(ThreadBegin, nullptr);
    if (status == 0)
        status |= LiMultiThreadWorker(FarmTask, nullptr);
    status |= LiMultiThreadWorkerEnd(ThreadEnd, nullptr, status);
    if (Farm *farm = g_farm.load())
        farm->status.fetch_or(status);
    return nullptr;
}

// The workers post no rows: the pixels rendered again reach the display
// when the list shows the finished image.
LtStatus NoMessages(LtInt32, void *, LtNat32, void *)
{
    return 0;
}

// Runs the propagation over the image task's regions on the farm's
// workers, round after round while a round left pixels to be visited;
// on this thread over the whole sub-image when the farm does not
// multithread.
LtStatus RunFarmed(Run &run)
{
    const Region all{LtInt32(run.sub[0]), LtInt32(run.sub[1]), LtInt32(run.sub[2]), LtInt32(run.sub[3])};
    const LtMultiThreadRect whole{all.x0, all.x1, all.y0, all.y1};
    LtData kind{};
    const LtNat32 choice = LiControlGet(kTaskKindControl, &kind) == 0 ? kind.value.n32 : 0;
    RlMultiThreadTask *task =
        choice == 1 ? LiMultiThreadTaskImageHSplit(&whole) : LiMultiThreadTaskImageHStripe(&whole);
    if (!task)
        return kNoMemory;
    LtStatus status = 0;
    if (LiMultiThreadBegin(task) != 0 || !LiMultiThreadIsMultiThreading() || g_farm.load()) {
        status |= RunRegion(run, all, true, true);
        status |= LiMultiThreadEnd();
        LiMultiThreadTaskDestroy(task);
        return status;
    }
    auto lend = reinterpret_cast<CoreStepFunc>(LiCallBackGet(kFarmLendCallBack));
    auto lendEnd = reinterpret_cast<CoreStepFunc>(LiCallBackGet(kFarmLendEndCallBack));
    run.threadBegin = reinterpret_cast<CoreStepFunc>(LiCallBackGet(kFarmThreadCallBack));
    // The workers trace the core's octree, refined once here; when it
    // cannot be lent each worker builds its own from the same list.
    if (lend)
        lend();
    for (bool first = true;; first = false) {
        if (!first) {
            LiMultiThreadTaskReset(task);
            status |= LiMultiThreadBegin(task);
        }
        run.marked.store(false);
        Farm farm{&run, first};
        g_farm.store(&farm);
        LtStatus farmed = LiMultiThreadFarmerBegin(FarmWorker);
        if (farmed == 0)
            farmed |= LiMultiThreadFarmer(NoMessages, nullptr);
        farmed |= LiMultiThreadFarmerEnd();
        g_farm.store(nullptr);
        status |= farmed | farm.status.load();
        status |= LiMultiThreadEnd();
        if (status || !run.marked.load())
            break;
    }
    if (lendEnd)
        lendEnd();
    LiMultiThreadTaskDestroy(task);
    return status;
}

// Reads a view parameter's three doubles (or six, for the image-plane
// vectors that lie one after the other).
bool Doubles(LtNat32 parameter, double *out, int count)
{
    LtData v{};
    if (LiViewParamGet(parameter, &v) != 0 || !v.value.ptr)
        return false;
    std::memcpy(out, v.value.ptr, sizeof(double) * size_t(count));
    return true;
}

// The view's eye, image plane and distances, for the current view.
LtStatus ReadView(Run &run)
{
    if (LiViewEvaluate(LiViewGet()) != 0)
        return kRefused;
    LtData v{};
    double planes[6];
    if (!Doubles(36, run.eye, 3) || !Doubles(27, run.corner, 3) || !Doubles(28, planes, 6) ||
        !Doubles(39, run.direction, 3) || LiViewParamGet(11, &v) != 0 || !v.value.ptr)
        return kRefused;
    run.projection = LtNat32(*static_cast<const int32_t *>(v.value.ptr));
    if (LiViewParamGet(12, &v) != 0 || !v.value.ptr)
        return kRefused;
    const auto *resolution = static_cast<const LtNat32 *>(v.value.ptr);
    if (!resolution[0] || !resolution[1])
        return kRefused;
    run.W = resolution[0];
    run.H = resolution[1];
    for (int k = 0; k < 3; ++k) {
        run.column[k] = planes[k] / run.W;
        run.row[k] = planes[3 + k] / run.H;
    }
    double nearDistance = 0, farDistance = 0;
    if (!Doubles(40, &nearDistance, 1) || !Doubles(41, &farDistance, 1))
        return kRefused;
    run.nearDistance = nearDistance;
    run.farDistance = farDistance;
    if (run.projection == 2) {
        // The far distance along the view direction, reached at the image's
        // corners: the longest ray a sample can need.
        double most = 1;
        for (int i = 0; i < 4; ++i) {
            double d[3], along = 0, length = 0;
            for (int k = 0; k < 3; ++k) {
                d[k] = run.corner[k] + (i & 1) * planes[k] + (i >> 1) * planes[3 + k] - run.eye[k];
                along += d[k] * run.direction[k];
                length += d[k] * d[k];
            }
            if (along > 0)
                most = std::max(most, std::sqrt(length) / along);
        }
        run.farDistance = farDistance * most;
    }
    return 0;
}

} // namespace

double RlFfaaHalton(LtNat32 index, LtNat32 base)
{
    if (base < 2)
        return 0;
    double result = 0, f = 1.0 / base;
    for (LtNat32 i = index; i > 0; i /= base) {
        result += f * (i % base);
        f /= base;
    }
    return result;
}

LtStatus RlFfaaPropagate(LtInt32 samples, LtInt32 earlyOut, double sensitivity, LtInt32 yRadix,
                         LtInt32 xRadix, LtInt32 keepSeed, LtInt32 displayHeld, LtInt32 dumpEachStage,
                         LtInt32 feedbackRate)
{
    auto shade = reinterpret_cast<ShadeRangeFunc>(LiCallBackGet(kShadeRangeCallBack));
    if (!shade)
        return kNoCore;
    if (samples < 1 || earlyOut < 0 || earlyOut > samples - 1 || feedbackRate < 1 || yRadix < 0 ||
        xRadix < 0 || !(sensitivity >= 0))
        return kRefused;
    LtScreenBuffer b = LiScreenBufferGet();
    LtNat32 contents = 0;
    if (!b || LiScreenBufferCheckContents(b, &contents) ||
        (contents & (LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_MASK)) !=
            (LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_MASK))
        return kNoCore;
    Run run;
    run.buffer = b;
    if (LiScreenBufferGetSubImage(b, run.sub) || run.sub[1] < run.sub[0] || run.sub[3] < run.sub[2]) {
        LiDiagnosticBegin(kRefused, 687, kLiPostprocessModule);
        LiDiagnosticEnd();
        return kRefused;
    }
    run.columns = run.sub[1] - run.sub[0] + 1;
    try {
        run.marks.resize(size_t(run.columns) * (run.sub[3] - run.sub[2] + 1));
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    run.samples = samples;
    run.earlyOut = earlyOut;
    run.keepSeed = keepSeed != 0;
    // The pixels rendered again reach the display when the list shows the
    // finished image: the run sends no rows of its own, whatever the
    // display, stage and feedback settings say.
    (void)displayHeld;
    (void)dumpEachStage;
    run.shade = shade;
    if (LtStatus viewed = ReadView(run))
        return viewed;
    LtData control{};
    double t = LiControlGet(kThresholdControl, &control) == 0 ? control.value.d : 0.0;
    if (sensitivity > 0)
        t /= sensitivity;
    const LtNat32 by = yRadix ? LtNat32(yRadix) : 3, bx = xRadix ? LtNat32(xRadix) : 2;
    try {
        run.table.resize(size_t(samples));
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    for (LtInt32 i = 0; i < samples; ++i) {
        Sample &s = run.table[size_t(i)];
        const double hx = RlFfaaHalton(LtNat32(i), bx), hy = RlFfaaHalton(LtNat32(i), by);
        s.fx = hx / run.W;
        s.fy = hy / run.H;
        for (int k = 0; k < 3; ++k)
            s.world[k] = hx * run.column[k] + hy * run.row[k];
        s.threshold = ((i + 1) * t) * ((i + 1) * t);
    }

    LtData output{};
    const bool remembered = LiControlGet(kOutputControl, &output) == 0;
    const LtData off = RlDataNat32(0, LtTypeBoolean);
    if (remembered)
        LiControlSet(kOutputControl, &off);
    LtNat32 previous = 0;
    const bool hadExecute = LiExecuteGet(&previous) == 0;
    RlExecuteSetCurrent(kPass);
    LtStatus status = LiShadingInitialiseImage(2);
    if (status == 0) {
        status |= CopyMarks(run, false);
        if (status == 0) {
            status |= RunFarmed(run);
            status |= CopyMarks(run, true);
        }
    }
    LiShadingTerminateImage(0);
    if (hadExecute)
        RlExecuteSetCurrent(previous);
    if (remembered)
        LiControlSet(kOutputControl, &output);
    return status;
}

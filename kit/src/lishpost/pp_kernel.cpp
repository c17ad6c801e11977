// The two evaluations that let a post-process shader be a small function:
// the kernel kind, where the shader gives the weights of one kernel cell
// and the module correlates the image with the normalised kernel
// (renormalised where the window meets the image border), and the per-pixel
// kind, where the shader gives one neighbour's contribution to a centre
// pixel and the module sums them.
//
// Both read the input a window of rows at a time from a ring of rows, so
// memory grows with the kernel height and the image width, not the image.
#include "lishader.h"
#include "limultit.h"
#include "pp_state.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <vector>

namespace
{

constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006;
// A pixel whose channels are all smaller than this is black: it adds no
// colour (the weights still count).
constexpr double kBlack = 1e-6;
// The largest kernel table the module builds, in cells.
constexpr size_t kLargestKernel = size_t{1} << 24;

void PostNoMemory()
{
    LiDiagnosticBegin(kNoMemory, 738, kLiPostprocessModule);
    LiDiagnosticEnd();
}

bool Lit(const double *p, int channels)
{
    for (int c = 0; c < channels; ++c)
        if (std::fabs(p[c]) >= kBlack)
            return true;
    return false;
}

// The rows of the input image a window needs, each row read once while the
// window slides down the image. Rows are whole image rows (the input's
// sub-image is the whole image while the ring reads).
class RowRing
{
public:
    RowRing(LtScreenBuffer buffer, LtNat32 width, LtNat32 rows, int channels)
        : buffer_(buffer), width_(width), channels_(channels)
    {
        slots_.assign(rows, -1);
        data_.assign(static_cast<size_t>(rows) * width * channels, 0.0);
    }
    // The row y, or none when it cannot be read.
    const double *Row(LtNat32 y, LtStatus *status)
    {
        const size_t slot = y % slots_.size();
        double *row = data_.data() + slot * width_ * channels_;
        if (slots_[slot] != static_cast<long>(y)) {
            LtStatus s = 0;
            if (channels_ == 3)
                s = LiScreenBufferGetScanRGBFloat(buffer_, y, row);
            else if (channels_ == 4)
                s = LiScreenBufferGetScanRGBAFloat(buffer_, y, row);
            else
                s = LiScreenBufferGetScanRGBAZFloat(buffer_, y, row);
            if (s) {
                *status |= s;
                return nullptr;
            }
            slots_[slot] = y;
        }
        return row;
    }

private:
    LtScreenBuffer buffer_;
    size_t width_;
    int channels_;
    std::vector<long> slots_;
    std::vector<double> data_;
};

// What both evaluations share: the buffers, the image size, the region and
// the kernel's half sizes, set up and put back around the run.
struct Run
{
    RlShaderGlobals *g = nullptr;
    LtScreenBuffer in = nullptr, out = nullptr;
    LtNat32 width = 0, height = 0;
    LtNat32 sub[4] = {};
    LtInt32 w = 0, h = 0, cx = 0, cy = 0;
    // An in-place run writes into a copy that replaces the input at the end,
    // so no window reads a row already filtered.
    bool ownOutput = false;

    LtStatus Begin()
    {
        g = LiShaderGetGlobals();
        if (!g)
            return kRefused;
        in = RlPostprocessBuffer(g->Bi);
        out = RlPostprocessBuffer(g->Bo);
        if (!in || !out)
            return kRefused;
        if (out == in) {
            out = LiScreenBufferCopy(in);
            if (!out)
                return kNoMemory;
            ownOutput = true;
        }
        LtData v{};
        if (LiScreenBufferGetControl(in, LI_CONTROL_SCREEN_BUFFER_WIDTH, &v))
            return kRefused;
        width = v.value.n32;
        if (LiScreenBufferGetControl(in, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &v))
            return kRefused;
        height = v.value.n32;
        if (!width || !height || LiScreenBufferGetSubImage(in, sub))
            return kRefused;
        w = g->Fwidth;
        h = g->Fheight;
        if (w <= 0 || h <= 0)
            return kRefused;
        cx = w / 2;
        cy = h / 2;
        // The ring reads whole rows; the output keeps the region.
        const LtNat32 whole[4] = {0, 0, 0, 0};
        LtStatus status = LiScreenBufferSetSubImage(in, whole);
        status |= LiScreenBufferSetSubImage(out, sub);
        return status;
    }
    LtStatus End()
    {
        LtStatus status = 0;
        if (in)
            LiScreenBufferSetSubImage(in, sub);
        if (out)
            LiScreenBufferSetSubImage(out, sub);
        if (ownOutput) {
            status |= LiScreenBufferCopyContents(in, out);
            LiScreenBufferDestroy(out);
            out = nullptr;
            ownOutput = false;
        }
        return status;
    }
    // The window's rows and columns around (x, y), with the cells cut at
    // the left and top; true when the window touches the border.
    bool Window(LtInt32 x, LtInt32 y, LtInt32 *x0, LtInt32 *x1, LtInt32 *y0, LtInt32 *y1, LtInt32 *cutX,
                LtInt32 *cutY) const
    {
        const LtInt32 W = static_cast<LtInt32>(width), H = static_cast<LtInt32>(height);
        // An even footprint reaches one cell less right of and below the
        // centre than left of and above it.
        const LtInt32 right = w - 1 - cx, below = h - 1 - cy;
        *x0 = std::max(x - cx, 0);
        *x1 = std::min(x + right, W - 1);
        *y0 = std::max(y - cy, 0);
        *y1 = std::min(y + below, H - 1);
        *cutX = cx - x > 0 ? cx - x : 0;
        *cutY = cy - y > 0 ? cy - y : 0;
        return x - cx <= 0 || x + right >= W - 1 || y - cy <= 0 || y + below >= H - 1;
    }
};

// Enough rows for every window: a row stays until no window needs it.
LtNat32 Slots(const Run &run)
{
    return std::min(static_cast<LtNat32>(run.h), run.height) + 1;
}

} // namespace

LtStatus RlPostprocessRunKernel(LtShader shader, LtNat32 entry)
{
    Run run;
    LtStatus status = run.Begin();
    if (status) {
        run.End();
        return status;
    }
    RlShaderGlobals *g = run.g;
    const size_t cells = static_cast<size_t>(run.w) * static_cast<size_t>(run.h);
    if (cells > kLargestKernel) {
        run.End();
        PostNoMemory();
        return kNoMemory;
    }
    std::vector<double> kernel;
    std::vector<double> line;
    try {
        kernel.assign(cells * 3, 0.0);
        line.assign(static_cast<size_t>(run.sub[1] - run.sub[0] + 1) * 3, 0.0);
    } catch (const std::bad_alloc &) {
        run.End();
        PostNoMemory();
        return kNoMemory;
    }
    double sums[3] = {0, 0, 0};
    for (LtInt32 r = 0; r < run.h; ++r)
        for (LtInt32 c = 0; c < run.w; ++c) {
            g->yf = r - run.cy;
            g->xf = c - run.cx;
            g->Co[0] = g->Co[1] = g->Co[2] = 0;
            RlPostprocessEvaluate(shader, entry);
            double *cell = kernel.data() + (static_cast<size_t>(r) * run.w + c) * 3;
            for (int k = 0; k < 3; ++k) {
                cell[k] = std::isfinite(g->Co[k]) ? g->Co[k] : 0.0;
                sums[k] += cell[k];
            }
        }
    // A channel whose weights do not sum to a positive number (an edge
    // detector's zero sum) is applied as given, unnormalised.
    bool normalised[3];
    for (int k = 0; k < 3; ++k) {
        normalised[k] = sums[k] > 0;
        if (normalised[k])
            for (size_t i = 0; i < cells; ++i)
                kernel[i * 3 + k] /= sums[k];
    }
    RlPostprocessProgress(0);
    const LtNat32 rows = run.sub[3] - run.sub[2] + 1;
    const double step = 100.0 / rows;
    double done = 0;
    try {
        RowRing ring(run.in, run.width, Slots(run), 3);
        for (LtNat32 y = run.sub[2]; y <= run.sub[3] && status == 0; ++y) {
            if (LtStatus stop = RlPostprocessCheckInterrupt()) {
                status |= stop;
                break;
            }
            for (LtNat32 x = run.sub[0]; x <= run.sub[1]; ++x) {
                LtInt32 x0, x1, y0, y1, cutX, cutY;
                const bool clipped = run.Window(static_cast<LtInt32>(x), static_cast<LtInt32>(y), &x0, &x1,
                                                &y0, &y1, &cutX, &cutY);
                double colour[3] = {0, 0, 0}, weights[3] = {0, 0, 0};
                for (LtInt32 j = 0; j <= y1 - y0; ++j) {
                    const double *row = ring.Row(static_cast<LtNat32>(y0 + j), &status);
                    if (!row)
                        break;
                    const double *cellRow = kernel.data() + static_cast<size_t>(cutY + j) * run.w * 3;
                    for (LtInt32 k = 0; k <= x1 - x0; ++k) {
                        const double *cell = cellRow + static_cast<size_t>(cutX + k) * 3;
                        const double *p = row + static_cast<size_t>(x0 + k) * 3;
                        for (int c = 0; c < 3; ++c)
                            weights[c] += cell[c];
                        if (Lit(p, 3))
                            for (int c = 0; c < 3; ++c)
                                colour[c] += p[c] * cell[c];
                    }
                }
                double *o = line.data() + static_cast<size_t>(x - run.sub[0]) * 3;
                for (int c = 0; c < 3; ++c)
                    o[c] = clipped && normalised[c] && weights[c] > 0 ? colour[c] / weights[c] : colour[c];
            }
            if (status)
                break;
            status |= LiScreenBufferSetScanRGBFloat(run.out, y - run.sub[2], line.data());
            done += step;
            RlPostprocessProgress(done);
        }
    } catch (const std::bad_alloc &) {
        PostNoMemory();
        status |= kNoMemory;
    }
    status |= run.End();
    return status;
}

namespace
{

// The per-pixel sums over rows y0 to y1 of the run's region, on the
// calling thread's shader globals; each row is written to the output as it
// is finished, so workers on disjoint rows write only their own rows.
LtStatus PixelRows(const Run &run, LtShader shader, LtNat32 entry, LtNat32 y0, LtNat32 y1)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g)
        return kRefused;
    const bool depth = LiShaderGetGlobalUse(shader, "modI") != 0;
    const bool alpha = depth || LiShaderGetGlobalUse(shader, "alpha") != 0;
    const int channels = depth ? 5 : alpha ? 4 : 3;
    LtStatus status = 0;
    try {
        std::vector<double> line(static_cast<size_t>(run.sub[1] - run.sub[0] + 1) * 3, 0.0);
        RowRing ring(run.in, run.width, Slots(run), channels);
        for (LtNat32 y = y0; y <= y1 && status == 0; ++y) {
            if (LtStatus stop = RlPostprocessCheckInterrupt()) {
                status |= stop;
                break;
            }
            g->yp = static_cast<LtInt32>(y);
            for (LtNat32 x = run.sub[0]; x <= run.sub[1]; ++x) {
                g->xp = static_cast<LtInt32>(x);
                LtInt32 x0, x1, wy0, wy1, cutX, cutY;
                run.Window(static_cast<LtInt32>(x), static_cast<LtInt32>(y), &x0, &x1, &wy0, &wy1, &cutX,
                           &cutY);
                double sum[3] = {0, 0, 0};
                for (LtInt32 j = 0; j <= wy1 - wy0; ++j) {
                    const double *row = ring.Row(static_cast<LtNat32>(wy0 + j), &status);
                    if (!row)
                        break;
                    g->yf = cutY + j - run.cy;
                    for (LtInt32 k = 0; k <= x1 - x0; ++k) {
                        g->xf = cutX + k - run.cx;
                        const double *p = row + static_cast<size_t>(x0 + k) * channels;
                        if (!Lit(p, 3))
                            continue;
                        g->Ci = g->storageCi;
                        g->Ci[0] = p[0];
                        g->Ci[1] = p[1];
                        g->Ci[2] = p[2];
                        if (alpha)
                            g->alpha = p[3];
                        if (depth)
                            g->modI = p[4];
                        g->Co[0] = g->Co[1] = g->Co[2] = 0;
                        RlPostprocessEvaluate(shader, entry);
                        for (int c = 0; c < 3; ++c)
                            sum[c] += g->Co[c];
                    }
                }
                double *o = line.data() + static_cast<size_t>(x - run.sub[0]) * 3;
                for (int c = 0; c < 3; ++c)
                    o[c] = sum[c];
            }
            if (status)
                break;
            status |= LiScreenBufferSetScanRGBFloat(run.out, y - run.sub[2], line.data());
        }
    } catch (const std::bad_alloc &) {
        PostNoMemory();
        status |= kNoMemory;
    }
    return status;
}

// What the farm's workers read (and only read) while a per-pixel run is
// farmed, and the statuses they report.
struct Farm
{
    const Run *run;
    LtShader shader;
    LtNat32 entry;
    std::atomic<LtStatus> status{0};
};
std::atomic<Farm *> g_farm{nullptr};

LtStatus FarmTask(int, void *subTask, void *)
{
    Farm *farm = g_farm.load();
    const auto *rect = static_cast<const LtMultiThreadRect *>(subTask);
    if (!farm || !rect || rect->top < 0 || rect->bottom < rect->top)
        return kRefused;
    const LtStatus status = PixelRows(*farm->run, farm->shader, farm->entry, static_cast<LtNat32>(rect->top),
                                      static_cast<LtNat32>(rect->bottom));
    farm->status.fetch_or(status);
    return 0;
}

void *FarmWorker(void *)
{
    LtStatus status = LiMultiThreadWorkerBegin(nullptr, nullptr);
    if (status == 0)
        status |= LiMultiThreadWorker(FarmTask, nullptr);
    LiMultiThreadWorkerEnd(nullptr, nullptr, status);
    if (Farm *farm = g_farm.load())
        farm->status.fetch_or(status);
    return nullptr;
}

// The farmer passes what the workers post to the image driver's row
// callback; the module's workers post nothing.
LtStatus FarmMessage(LtInt32, void *, LtNat32, void *)
{
    return 0;
}

// Runs the rows of the region over the task farm, or on this thread when
// the farm has no workers or cannot begin.
LtStatus RunFarmed(const Run &run, LtShader shader, LtNat32 entry)
{
    LtData output{}, kind{};
    const bool remembered = LiControlGet(0x520006, &output) == 0;
    if (remembered) {
        LtData off = RlDataNat32(0, LtTypeBoolean);
        LiControlSet(0x520006, &off);
    }
    auto restore = [&](LtStatus status) {
        if (remembered)
            LiControlSet(0x520006, &output);
        return status;
    };
    const LtMultiThreadRect whole{LtInt32(run.sub[0]), LtInt32(run.sub[1]), LtInt32(run.sub[2]),
                                  LtInt32(run.sub[3])};
    RlMultiThreadTask *task = nullptr;
    const LtNat32 choice = LiControlGet(0x520004, &kind) == 0 ? kind.value.n32 : 0;
    if (choice == 0)
        task = LiMultiThreadTaskImageHStripe(&whole);
    else if (choice == 1)
        task = LiMultiThreadTaskImageHSplit(&whole);
    if (!task)
        return restore(kNoMemory);
    LtStatus status = 0;
    if (LiMultiThreadBegin(task) != 0 || !LiMultiThreadIsMultiThreading() || g_farm.load()) {
        status |= PixelRows(run, shader, entry, run.sub[2], run.sub[3]);
    } else {
        Farm farm{&run, shader, entry};
        g_farm.store(&farm);
        LtStatus farmed = LiMultiThreadFarmerBegin(FarmWorker);
        if (farmed == 0)
            farmed |= LiMultiThreadFarmer(FarmMessage, nullptr);
        farmed |= LiMultiThreadFarmerEnd();
        g_farm.store(nullptr);
        status |= farmed | farm.status.load();
    }
    status |= LiMultiThreadEnd();
    LiMultiThreadTaskDestroy(task);
    return restore(status);
}

} // namespace

LtStatus RlPostprocessPixelTask(LtShader shader, LtNat32 entry)
{
    Run run;
    LtStatus status = run.Begin();
    if (status == 0)
        status |= RunFarmed(run, shader, entry);
    status |= run.End();
    return status;
}

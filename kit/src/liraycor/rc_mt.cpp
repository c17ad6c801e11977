// The image driver of the ray-traced passes (the core's and the full ray
// tracer's): it evaluates the view, cuts the sub-image into the farm's
// tasks, opens the shading service's image and runs the pass body, on
// this thread or, when the multithread service farms, on its workers, each
// over its own copy of the core's context, with the farmer handing the
// finished lines to the driver in order. Before farming, the main thread
// refines its octree to the end and lends it to the workers, which trace
// it read-only: one refinement for the pass instead of one per worker.
#include "rc_api.h"
#include "rc_image.h"

#include <cstring>

struct _LtDriver;
LI_EXPORT LtStatus LiDriverImageBegin(_LtDriver *driver, LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1);
LI_EXPORT LtStatus LiDriverImageEnd(_LtDriver *driver);
LI_EXPORT RlShaderGlobals *LiShaderGetGlobals(void);

namespace
{

constexpr LtNat32 kMultiThreadModule = 82;
constexpr LtNat32 kTaskKindControl = 0x520004;
constexpr LtNat32 kGeometryBitsControl = 0x20009, kRenderBits = 0x82800;

bool Installed(LtNat32 module)
{
    return LiModuleIsInitialised(module, 0) == 0;
}

// Whether the shading module runs: a kit started without it traces its
// pictures unshaded, as the standard renderer draws them.
bool Shading()
{
    return LiShaderGetGlobals() != nullptr;
}

LtStatus ThreadBegin(void *)
{
    // The worker's copy of the core was made before its shading context
    // existed, so it still points at the farmer's shading globals; with all
    // of the worker's contexts in place it takes its own.
    if (RlRayTraceContext *c = RlRayTraceContextGet())
        c->globals = LiShaderGetGlobals();
    return Shading() ? LiShadingInitialiseThread(0) : 0;
}

LtStatus ThreadEnd(void *)
{
    return Shading() ? LiShadingTerminateThread(0) : 0;
}

// A worker's task: its stripe of the sub-image, then the pass body over it.
LtStatus TaskRun(int, void *subTask, void *)
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (!c || !c->body || !subTask)
        return kRlRayFailed;
    const auto *r = static_cast<const LtMultiThreadRect *>(subTask);
    if (r->left < 0 || r->right < r->left || r->top < 0 || r->bottom < r->top)
        return kRlRayRefused;
    const LtNat32 rect[4] = {LtNat32(r->left), LtNat32(r->right), LtNat32(r->top), LtNat32(r->bottom)};
    LiViewSetSubImage(nullptr, rect);
    // A farmer that could not start workers runs every sub-task here, one
    // after another, into the image it began whole: each sub-task's rows
    // go to the driver, but not a begin or end of its own (a file driver
    // would start its file again at every band).
    const bool band = !LiMultiThreadIsFarming();
    c->image.bandOfImage = band;
    const LtStatus status = c->body();
    c->image.bandOfImage = false;
    return status;
}

void *WorkerMain(void *)
{
    LtStatus status = LiMultiThreadWorkerBegin(ThreadBegin, nullptr);
    if (status == 0)
        status |= LiMultiThreadWorker(TaskRun, nullptr);
    status |= LiMultiThreadWorkerEnd(ThreadEnd, nullptr, status);
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (status && c && c->farmError)
        c->farmError->fetch_or(status);
    return nullptr;
}

// The farmer's line delivery: the master's line output, in line order.
LtStatus DeliverRow(LtNat32 row, void *data)
{
    RlRayLineOutputFunc out = RlRayTraceLineOutput();
    return out ? out(static_cast<LtInt32>(row), data) : 0;
}

LtStatus Deliver(LtInt32 code, void *data, LtNat32, void *)
{
    return LiMultiThreadScanlineOutput(static_cast<LtNat32>(code), data, DeliverRow);
}

} // namespace

LtStatus RlRayTraceImageRun(LtInt32 mode, RlRayPassBodyFunc body)
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (!c || !body)
        return kRlRayFailed;
    RlRayTraceState *s = &c->octree;
    if (s->renderStatus)
        s->renderStatus->store(0);
    if (c->farmError)
        c->farmError->store(0);
    if (c->memoryFlags)
        *c->memoryFlags = 0;
    s->status = 0;
    if (!Installed(kMultiThreadModule)) {
        LiDiagnosticBegin(kRlRayFailed, 826, kRlRayTraceModule);
        LiDiagnosticEnd();
        return kRlRayFailed;
    }
    LtStatus status = LiViewEvaluate(nullptr);
    if (status & 2)
        return status;
    // The evaluated sub-image (the whole image when none is set).
    LtNat32 rect[4] = {0, 0, 0, 0};
    LtData bounds{};
    if (LiViewParamGet(9, &bounds) != 0 || !bounds.value.ptr)
        return status | kRlRayRefused;
    std::memcpy(rect, bounds.value.ptr, sizeof rect);
    LtData kind{};
    RlMultiThreadTask *task = nullptr;
    if (LiControlGet(kTaskKindControl, &kind) == 0) {
        const LtMultiThreadRect whole{LtInt32(rect[0]), LtInt32(rect[1]), LtInt32(rect[2]), LtInt32(rect[3])};
        if (kind.value.n32 == 0)
            task = LiMultiThreadTaskImageHStripe(&whole);
        else if (kind.value.n32 == 1)
            task = LiMultiThreadTaskImageHSplit(&whole);
    }
    if (!task)
        return status | kRlRayRefused;
    const bool shading = Shading();
    if (shading)
        status |= LiShadingInitialiseImage(mode);
    LtData bits{};
    const LtStatus bitsRead = LiControlGet(kGeometryBitsControl, &bits);
    if (status != 0 || bitsRead != 0) {
        if (shading)
            LiShadingTerminateImage(0);
        LiMultiThreadTaskDestroy(task);
        return status | bitsRead;
    }
    LtData set = bits;
    set.value.n32 |= kRenderBits;
    LiControlSet(kGeometryBitsControl, &set);
    const LtStatus begun = LiMultiThreadBegin(task);
    status |= begun;
    if (begun == 0) {
        if (LiMultiThreadIsMultiThreading()) {
            // The workers build their octrees from the list the main
            // thread holds; a farmed pass takes it as a pass on this
            // thread would.
            RlRayTraceHoldRenderList(c);
            // The main thread refines the octree once; the workers trace
            // it read-only instead of each building and refining its own.
            RlRayTraceOctreeLend(c);
            c->body = body;
            LtNat32 bytesPerPixel = 3;
            RlRayTraceOutputSelect(&bytesPerPixel);
            LtStatus farm =
                LiMultiThreadSetImageInfo(bytesPerPixel, rect[1] - rect[0] + 1, rect[3] - rect[2] + 1);
            farm |= LiMultiThreadFarmerBegin(WorkerMain);
            const LtStatus image = LiDriverImageBegin(nullptr, LtInt32(rect[0]), LtInt32(rect[1]),
                                                      LtInt32(rect[2]), LtInt32(rect[3]));
            farm |= image;
            if (farm == 0)
                farm |= LiMultiThreadFarmer(Deliver, c);
            farm |= LiMultiThreadFarmerEnd();
            RlRayTraceOctreeLendEnd(c);
            farm |= LiDriverImageEnd(nullptr);
            status |= farm;
            c->body = nullptr;
        } else {
            status |= body();
        }
    }
    status |= LiMultiThreadEnd();
    LiControlSet(kGeometryBitsControl, &bits);
    if (shading)
        status |= LiShadingTerminateImage(0);
    LiMultiThreadTaskDestroy(task);
    if (c->farmError)
        status |= c->farmError->load();
    return status;
}

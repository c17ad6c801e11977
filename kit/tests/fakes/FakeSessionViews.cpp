#include "FakeSessionViews.h"

#include "FakeEntityClasses.h"
#include "FakeEntityCreators.h"
#include "FakeMaterials.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "liiomgr.h"
#include "liobject.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_radio.h"
#include "sn_utils.h"
#include "sn_vars.h"
#include "sn_view.h"
#include "sn_store.h"

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <cstring>
#include <new>

FakeSessionViewsRecord &FakeSessionViews()
{
    static FakeSessionViewsRecord record;
    return record;
}

LtStatus RlSessionViewRadiosityTone(void *, LtEntity, LtNat32 mode, LtNat32, void **tone)
{
    FakeSessionViews().tones.push_back(mode);
    if (LtStatus status = FakeSessionViews().toneStatus)
        return status;
    ++FakeSessionViews().tonesLive;
    *tone = &FakeSessionViews();
    return 0;
}

LtStatus RlSessionViewRadiosityToneRelease(void *)
{
    --FakeSessionViews().tonesLive;
    return 0;
}

LtStatus RlSessionViewRadiosityDraw(void *)
{
    ++FakeSessionViews().draws;
    return 0;
}

void FakeSessionViewsReset()
{
    FakeSessionViews() = FakeSessionViewsRecord{};
}

namespace
{

// Sizes a kit image as a 24-bit picture and fills every byte with the value,
// through the image calls alone (whichever image module the program links);
// 0x20000012 when the pointer is no image.
LtStatus FillImage(LtImage image, LtNat32 width, LtNat32 height, unsigned char value)
{
    LtImageFields fields{};
    if (LtStatus status = RlImageGetFields(image, &fields))
        return status;
    fields.width = width;
    fields.height = height;
    fields.bitsPerPixel = 24;
    if (LtStatus status = RlImageSetFields(image, &fields))
        return status;
    if (LtStatus status = LiImageAllocateData(image))
        return status;
    if (LtStatus status = RlImageGetFields(image, &fields))
        return status;
    auto *pixels = static_cast<unsigned char *>(RlImageGetPixelBuffer(image));
    if (!pixels)
        return 0x20000006;
    const size_t row = fields.rowOffset ? fields.rowOffset : size_t{width} * 3;
    std::memset(pixels, value, row * height);
    return 0;
}

} // namespace

// The current session's render context (the session manager's own while
// no session is current), which these suites fill in as a view update
// would.
RlRenderContext &FakeRenderContext()
{
    return *RlSessionRenderContext(nullptr);
}

void FakeRenderContextReset()
{
    FakeRenderContext() = RlRenderContext{};
}

// ---- The render queue and render-method slots -----------------------------------

// The kit's render queue, when it is linked in: what it renders is set
// here.
typedef LtStatus (*RlRenderQueueExecuteFunc)(RlSessionViewRecord *record, LtNat32 request);
LI_EXPORT RlRenderQueueExecuteFunc RlRenderQueueSetExecute(RlRenderQueueExecuteFunc execute);

namespace
{

// Guards the record while the queue's thread renders.
std::mutex g_renderLock;
std::condition_variable g_rendered;

LtStatus FakeExecute(RlSessionViewRecord *record, LtNat32 request)
{
    std::lock_guard<std::mutex> guard(g_renderLock);
    FakeRenderQueueRecord &q = FakeRenderQueue();
    q.pushed.emplace_back(record, request);
    g_rendered.notify_all();
    if (q.pushStatus & 2)
        return q.pushStatus;
    // A view whose output device is an image gets that image filled in at
    // the view's size (the thumbnail size when it has none).
    const LtNat32 fallback = FakeSessionViews().thumbnailSize;
    if (record && record->device &&
        FillImage(static_cast<LtImage>(record->device),
                  record->width > 0 ? static_cast<LtNat32>(record->width) : fallback,
                  record->height > 0 ? static_cast<LtNat32>(record->height) : fallback, 0x80) == 0) {
        q.rendered.emplace_back(
            record->entity && RlEntityGetName(record->entity) ? RlEntityGetName(record->entity) : "");
    }
    return q.pushStatus;
}

void InstallExecute()
{
    RlRenderQueueSetExecute(FakeExecute);
}

// In place before the first test pushes anything.
const bool g_installed = (InstallExecute(), true);

} // namespace

FakeRenderQueueRecord &FakeRenderQueue()
{
    static FakeRenderQueueRecord record;
    return record;
}

void FakeRenderQueueReset()
{
    (void)g_installed;
    InstallExecute();
    std::lock_guard<std::mutex> guard(g_renderLock);
    FakeRenderQueue() = FakeRenderQueueRecord{};
}

void FakeRenderQueueStart()
{
    static RlSessionViewRecord none;
    if (!RlRenderQueueAction || !RlRenderQueuePush)
        return;
    size_t before;
    {
        std::lock_guard<std::mutex> guard(g_renderLock);
        before = FakeRenderQueue().pushed.size();
    }
    RlRenderQueueAction(0, nullptr);
    RlRenderQueuePush(&none, 1);
    FakeRenderQueueWaitRendered(before + 1);
}

void FakeRenderQueueStop()
{
    if (RlRenderQueueAction)
        RlRenderQueueAction(1, nullptr);
}

std::vector<std::pair<RlSessionViewRecord *, LtNat32>> FakeRenderQueueWaitRendered(size_t count)
{
    std::unique_lock<std::mutex> guard(g_renderLock);
    g_rendered.wait(guard, [&] { return FakeRenderQueue().pushed.size() >= count; });
    return FakeRenderQueue().pushed;
}

LtStatus RlSessionViewUpdateBounds(RlSessionViewRecord *, LtEntity, LtNat32, LtNat32)
{
    return 0;
}

LtEntity FakeSessionViewCreate(const char *name, const double bounds[6])
{
    LtEntity view = RlSessionViewCreate(name, nullptr, nullptr, nullptr, nullptr);
    void *data = nullptr;
    if (view && RlEntityGetData(view, &data) == 0 && data)
        std::memcpy(static_cast<RlSessionViewRecord *>(data)->bounds, bounds, sizeof(double) * 6);
    return view;
}

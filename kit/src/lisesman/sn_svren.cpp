// Session view render paths: the interactive image renderer, QuickTime VR
// output, the software renderers (with the low-resolution preview, the
// resume recorder and the scene-output check) and the OpenGL module's
// passes, each reached through the callbacks its module hands out; the
// stored image, its redisplay, the overlay and the border.
#include "sn_svupd.h"

#include "limeshio.h"
#include "sn_api.h"
#include "sn_evars.h"
#include "sn_notfy.h"
#include "sn_plist.h"
#include "sn_rmeth.h"
#include "sn_sess.h"
#include "sn_style.h"
#include "sn_vars.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

struct _LtView;
LI_EXPORT _LtDriver *LiDriverGet(void);
LI_EXPORT LtStatus LiDriverGetControl(_LtDriver *driver, LtNat32 code, LtData *value);
LI_EXPORT LtStatus LiDriverSetControl(_LtDriver *driver, LtNat32 code, const LtData *value);
LI_EXPORT LtStatus LiDriverGetCallBack(_LtDriver *driver, LtNat32 code, LtFunc *function);
LI_EXPORT LtStatus LiDriverSetCallBack(_LtDriver *driver, LtNat32 code, LtFunc function);
LI_EXPORT LtStatus LiDriverCopyImage(_LtDriver *driver, LtImage image);
LI_EXPORT LtStatus LiDriverReset(_LtDriver *driver);
LI_EXPORT LtStatus LiDriverImageBegin(_LtDriver *driver, LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1);
LI_EXPORT LtStatus LiDriverImageEnd(_LtDriver *driver);
LI_EXPORT LtStatus LiDriverBGColourRGBFloat(_LtDriver *driver, const double *rgb);
LI_EXPORT LtStatus LiDriverColourRGBFloat(_LtDriver *driver, const double *rgb);
LI_EXPORT LtStatus LiViewSetResolution(_LtView *view, LtNat32 width, LtNat32 height, double aspect);
LI_EXPORT LtStatus LiViewSetSubImage(_LtView *view, const LtNat32 *rectangle);
LI_EXPORT LtStatus LiViewGetSubImage(_LtView *view, LtNat32 *rectangle);
LI_EXPORT LtStatus LiViewEvaluate(_LtView *view);
LI_EXPORT LtStatus LiRenderStyleExecute(LtShader shader);
LI_EXPORT _LtDriver *LiDriverFindFromName(const char *name);
LI_EXPORT LtStatus LiPrimitiveListSet(LtReference *ring) __attribute__((weak));
LI_EXPORT LtReference *LiPrimitiveListGet(void) __attribute__((weak));
LI_EXPORT _LtView *LiViewGet(void);
LI_EXPORT _LtView *LiViewCopy(_LtView *view);
LI_EXPORT LtStatus LiViewSet(_LtView *view);
LI_EXPORT LtStatus LiViewGetParameter(_LtView *view, LtNat32 parameter, LtData *value);
LI_EXPORT LtStatus LiViewSetProjection(_LtView *view, LtNat32 projection);
LI_EXPORT LtStatus LiViewSetPinhole(_LtView *view, const double *eye, const double *at, const double *up,
                                    LtNat32 projection, double fieldOfView);
LI_EXPORT LtStatus LiViewSetClipping(_LtView *view, double nearDistance, double farDistance);
LI_EXPORT LtStatus LiDriverSet(_LtDriver *driver);
LI_EXPORT LtStatus LiViewDestroy(_LtView *view);
LI_EXPORT LtStatus LiBackgroundSet(LtShader shader) __attribute__((weak));
LI_EXPORT LtShader LiBackgroundGet(void) __attribute__((weak));
LI_EXPORT RlGenericReference *LiToneListGet(void) __attribute__((weak));
LI_EXPORT LtNat32 LiShaderGetIndex(LtShader shader);
LI_EXPORT LtStatus LiShaderGetArg(LtShader shader, const char *name, LtData *out) __attribute__((weak));
LI_EXPORT LtStatus LiShaderSetArg(LtShader shader, const char *name, const LtData *value)
    __attribute__((weak));

namespace
{

constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006, kInterrupted = 0x40;
constexpr LtNat32 kStWindow = 0x4000000, kStOffscreen = 0x100000;
constexpr LtNat32 kStUseSubImage = 0x10, kStChanges = 0xF0000, kStReportEnd = 0x1000;
constexpr LtNat32 kStRowChanges = 0x60000, kStContextBound = 0x400;
constexpr LtNat32 kOptStatistics = 0x800000, kOptStatisticsFlag = 0x2000000, kDirectInterface = 1395;
constexpr LtNat32 kOptNoOverlay = 0x2000, kOptPreview = 0x40000, kOptNoClear = 0x4000000;
// The capability bit of a render method that draws lines only.
constexpr LtNat32 kLinesOnly = 0x10;
constexpr LtNat32 kDriverRow = 0x1A000E, kDriverRectangle = 0x1A0003;
constexpr LtNat32 kDriverScanBytes = 0x1A000F, kDriverScanDoubles = 0x1A0010,
                  kDriverScanRGBADoubles = 0x1A0032, kDriverScanRGBABytes = 0x1A003A;
constexpr LtNat32 kAdvancedPreviewPass = 0x200001, kSceneOutputPass = 0x840001;
// The QuickTime VR module's movie file and render-style controls.
constexpr LtNat32 kQtvrFile = 0x500011, kQtvrRenderStyle = 0x500017;
// View parameters: eye, resolution, window vectors, up, direction of sight,
// near and far distances and the image plane's normal.
constexpr LtNat32 kViewFrom = 36, kViewResolution = 12, kViewWindow = 28, kViewUp = 38, kViewDirection = 39,
                  kViewNear = 40, kViewFar = 41, kViewNormal = 42;

struct RenderGlobals
{
    // The row callback replaced by the resume recorder or the preview, and
    // the driver it belongs to; the view it records for.
    LtFunc keptRow = nullptr;
    _LtDriver *rowDriver = nullptr;
    RlSessionViewRecord *recording = nullptr;
    // The preview being drawn.
    RlPreviewTiles *preview = nullptr;
};

RenderGlobals g_render;

// The stored image of a render into a window: the window's driver keeps
// its picture to itself, so the rows the render sends it are written into
// the view's stored image as well, and a redisplay shows what the window
// got. The driver's own callbacks are kept and called first. Renderers
// take the driver's functions when the kit updates its modules, which it
// does on the application thread alone: a render on another thread keeps
// the functions it had and never reaches the copy. A stored image that no
// row reached is dropped, so that the view renders again instead of
// showing a picture it does not hold.
struct StoredImageCopy
{
    // The stored image's 24-bit pixels.
    unsigned char *data = nullptr;
    LtNat32 width = 0, height = 0, stride = 0;
    _LtDriver *driver = nullptr;
    LtFunc begin = nullptr, bytes = nullptr, doubles = nullptr, rgbaBytes = nullptr, rgbaDoubles = nullptr;
    // The columns of the image begun last; the rows start at its first.
    std::atomic<int32_t> x0{0}, x1{-1};
    // The rows written in this run.
    std::atomic<int64_t> rows{0};
};

StoredImageCopy g_stored;

unsigned char StoredByte(double v)
{
    if (!(v >= 0))
        return 0;
    if (v >= 1)
        return 255;
    return static_cast<unsigned char>(std::trunc(v * 255 + 0.5));
}

// Writes row y of the stored image from `per` values a pixel, starting at
// the begun image's first column; what lies outside the image is left.
template <typename T, typename Byte>
void StoreRow(LtInt32 y, const T *line, int per, Byte byte)
{
    if (!g_stored.data || !line || y < 0 || LtNat32(y) >= g_stored.height)
        return;
    const int32_t first = g_stored.x0.load(std::memory_order_relaxed);
    const int64_t last =
        std::min<int64_t>(g_stored.x1.load(std::memory_order_relaxed), int64_t{g_stored.width} - 1);
    g_stored.rows.fetch_add(1, std::memory_order_relaxed);
    unsigned char *row = g_stored.data + size_t(y) * g_stored.stride;
    for (int64_t x = std::max<int32_t>(first, 0); x <= last; ++x) {
        const T *from = line + (x - first) * per;
        for (int c = 0; c < 3; ++c)
            row[x * 3 + c] = byte(from[c]);
    }
}

template <typename... A>
LtStatus CallKept(LtFunc kept, A... a)
{
    auto own = reinterpret_cast<LtStatus (*)(A...)>(kept);
    return own ? own(a...) : 0;
}

LtStatus StoredBegin(LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1)
{
    g_stored.x0.store(x0, std::memory_order_relaxed);
    g_stored.x1.store(x1, std::memory_order_relaxed);
    return CallKept(g_stored.begin, x0, x1, y0, y1);
}

LtStatus StoredBytes(LtInt32 y, const unsigned char *line)
{
    const LtStatus status = CallKept(g_stored.bytes, y, line);
    StoreRow(y, line, 3, [](unsigned char v) { return v; });
    return status;
}

LtStatus StoredDoubles(LtInt32 y, const double *line)
{
    const LtStatus status = CallKept(g_stored.doubles, y, line);
    StoreRow(y, line, 3, StoredByte);
    return status;
}

LtStatus StoredRGBABytes(LtInt32 y, const unsigned char *line)
{
    const LtStatus status = CallKept(g_stored.rgbaBytes, y, line);
    StoreRow(y, line, 4, [](unsigned char v) { return v; });
    return status;
}

LtStatus StoredRGBADoubles(LtInt32 y, const double *line)
{
    const LtStatus status = CallKept(g_stored.rgbaDoubles, y, line);
    StoreRow(y, line, 4, StoredByte);
    return status;
}

// Puts the copying callbacks on the render's driver for one run; the
// driver's own come back when it ends. Nothing is copied when the render
// draws into the stored image's own driver, or while another run copies.
class StoredImageCopyScope
{
public:
    StoredImageCopyScope(RlSessionViewRecord *r, _LtDriver *driver)
    {
        LtImageFields fields{};
        if (!r->image || !driver || driver == r->imageDriver || (r->recordFlags & kStOffscreen) ||
            g_stored.data || !RlImageGetFields || !RlImageGetPixelBuffer ||
            RlImageGetFields(r->image, &fields) != 0 || fields.bitsPerPixel != 24)
            return;
        g_stored.data = static_cast<unsigned char *>(RlImageGetPixelBuffer(r->image));
        if (!g_stored.data)
            return;
        g_stored.width = fields.width;
        g_stored.height = fields.height;
        g_stored.stride = fields.rowOffset;
        g_stored.driver = driver;
        g_stored.x0 = 0;
        g_stored.x1 = -1;
        g_stored.rows = 0;
        record_ = r;
        Swap(kDriverRectangle, &g_stored.begin, reinterpret_cast<LtFunc>(StoredBegin));
        Swap(kDriverScanBytes, &g_stored.bytes, reinterpret_cast<LtFunc>(StoredBytes));
        Swap(kDriverScanDoubles, &g_stored.doubles, reinterpret_cast<LtFunc>(StoredDoubles));
        Swap(kDriverScanRGBABytes, &g_stored.rgbaBytes, reinterpret_cast<LtFunc>(StoredRGBABytes));
        Swap(kDriverScanRGBADoubles, &g_stored.rgbaDoubles, reinterpret_cast<LtFunc>(StoredRGBADoubles));
        active_ = true;
    }
    ~StoredImageCopyScope()
    {
        if (!active_)
            return;
        PutBack(kDriverRectangle, g_stored.begin);
        PutBack(kDriverScanBytes, g_stored.bytes);
        PutBack(kDriverScanDoubles, g_stored.doubles);
        PutBack(kDriverScanRGBABytes, g_stored.rgbaBytes);
        PutBack(kDriverScanRGBADoubles, g_stored.rgbaDoubles);
        g_stored.data = nullptr;
        g_stored.driver = nullptr;
        if (g_stored.rows.load() == 0 && record_->image) {
            LiImageDestroy(record_->image);
            record_->image = nullptr;
        }
    }
    StoredImageCopyScope(const StoredImageCopyScope &) = delete;
    StoredImageCopyScope &operator=(const StoredImageCopyScope &) = delete;

private:
    static void Swap(LtNat32 code, LtFunc *kept, LtFunc copier)
    {
        *kept = nullptr;
        if (LiDriverGetCallBack(g_stored.driver, code, kept) & 2 || !*kept)
            return;
        LiDriverSetCallBack(g_stored.driver, code, copier);
    }
    static void PutBack(LtNat32 code, LtFunc &kept)
    {
        if (kept)
            LiDriverSetCallBack(g_stored.driver, code, kept);
        kept = nullptr;
    }
    bool active_ = false;
    RlSessionViewRecord *record_ = nullptr;
};

_LtView *KitView(RlSessionViewRecord *r)
{
    return reinterpret_cast<uintptr_t>(r->view) <= 24 ? nullptr : static_cast<_LtView *>(r->view);
}

LtEntity SessionEntity(RlSessionViewRecord *r)
{
    return r->session ? r->session->entity : nullptr;
}

void Notify(RlSessionViewRecord *r, LtNat32 number, LtStatus status, bool withMethod)
{
    RlSessionViewRenderState *s = r->renderState;
    if (!SessionEntity(r))
        return;
    LtData arguments[5] = {RlDataPointer(r->entity), RlDataPointer(r->driver), RlDataPointer(r->device),
                           RlDataNat32(withMethod && s && s->current ? s->current->id : status),
                           RlDataPointer(withMethod && s && s->current ? s->current->shader : nullptr)};
    RlSessionNotifyDispatch(SessionEntity(r), 1, number, nullptr, arguments, withMethod ? 5 : 4);
}

// A kit control set for a while and put back.
class KeptControl
{
public:
    KeptControl(LtNat32 code, const LtData &value) : code_(code)
    {
        kept_ = LiControlGet(code, &old_) == 0;
        if (kept_)
            LiControlSet(code, &value);
    }
    ~KeptControl()
    {
        if (kept_)
            LiControlSet(code_, &old_);
    }
    KeptControl(const KeptControl &) = delete;
    KeptControl &operator=(const KeptControl &) = delete;

private:
    LtNat32 code_;
    LtData old_{};
    bool kept_ = false;
};

// The resume recorder: the driver's own row callback, then the row it was
// given stored as the view's resume row.
LtStatus ResumeRecorder(LtInt32 row, const LtInt32 *pixels)
{
    auto own = reinterpret_cast<LtStatus (*)(LtInt32, const LtInt32 *)>(g_render.keptRow);
    const LtStatus status = own ? own(row, pixels) : 0;
    if (!(status & 2) && g_render.recording && g_render.recording->renderState)
        g_render.recording->renderState->resumeRow = LtNat32(row);
    return status;
}

bool ReplaceRow(_LtDriver *driver, LtFunc replacement)
{
    if (g_render.keptRow)
        return false;
    LtFunc own = nullptr;
    if (LiDriverGetCallBack(driver, kDriverRow, &own) & 2)
        return false;
    g_render.keptRow = own;
    g_render.rowDriver = driver;
    LiDriverSetCallBack(driver, kDriverRow, replacement);
    return true;
}

void PutRowBack()
{
    if (g_render.rowDriver)
        LiDriverSetCallBack(g_render.rowDriver, kDriverRow, g_render.keptRow);
    g_render.keptRow = nullptr;
    g_render.rowDriver = nullptr;
    g_render.recording = nullptr;
}

// The stored image: kept at the image size while `keep`.
LtStatus SetStoredImage(RlSessionViewRecord *r, bool keep)
{
    RlSessionViewRenderState *s = r->renderState;
    if (!r->imageDriver || !keep) {
        if (!(r->recordFlags & kStOffscreen) && r->image) {
            LiImageDestroy(r->image);
            r->image = nullptr;
        }
        return 0;
    }
    if (!LiImageCreate || !LiImageAllocateData || !RlImageSetFields || !RlImageGetFields)
        return kRefused;
    LtImageFields fields{};
    if (r->image && (RlImageGetFields(r->image, &fields) & 2 || fields.width != s->imageWidth ||
                     fields.height != s->imageHeight)) {
        LiImageDestroy(r->image);
        r->image = nullptr;
    }
    if (!r->image) {
        r->image = LiImageCreate();
        if (!r->image)
            return kNoMemory;
        fields = LtImageFields{};
        fields.width = s->imageWidth;
        fields.height = s->imageHeight;
        fields.bitsPerPixel = 24;
        LtStatus status = RlImageSetFields(r->image, &fields);
        if (!(status & 2))
            status = LiImageAllocateData(r->image);
        if (status & 2) {
            LiImageDestroy(r->image);
            r->image = nullptr;
            return status;
        }
        // Until a render writes it, the stored image shows the view's fill
        // colour, as an empty view does.
        auto *data =
            RlImageGetPixelBuffer ? static_cast<unsigned char *>(RlImageGetPixelBuffer(r->image)) : nullptr;
        if (data && RlImageGetFields(r->image, &fields) == 0 && fields.bitsPerPixel == 24) {
            const unsigned char fill[3] = {StoredByte(r->fill[0]), StoredByte(r->fill[1]),
                                           StoredByte(r->fill[2])};
            for (LtNat32 y = 0; y < fields.height; ++y)
                for (LtNat32 x = 0; x < fields.width; ++x)
                    std::memcpy(data + size_t(y) * fields.rowOffset + size_t(x) * 3, fill, 3);
        }
    }
    auto *stored = static_cast<_LtDriver *>(r->imageDriver);
    LtData image = RlDataPointer(r->image);
    LtData width = RlDataNat32(s->imageWidth), height = RlDataNat32(s->imageHeight);
    LiDriverSetControl(stored, 0x1A000E, &image);
    LiDriverSetControl(stored, 0x1A0009, &width);
    LiDriverSetControl(stored, 0x1A000A, &height);
    return 0;
}

bool ModulePresent(LtNat32 module)
{
    return LiModuleIsInitialised(module, 0) == 0;
}

// The execute of one render (step 4 of running a method).
LtStatus Execute(RlSessionViewRecord *r, LtNat32 code)
{
    RlSessionViewRenderState *s = r->renderState;
    if (code)
        return LiExecute(code);
    if (r->driver && LiDriverFindFromName("lidrvepx") == r->driver)
        return LiExecute(kSceneOutputPass);
    if (!s->current)
        return kRefused;
    if (s->current->shader)
        return LiRenderStyleExecute(s->current->shader);
    if (s->current->id)
        return LiExecute(s->current->id);
    return kRefused;
}

// The post-process list of the render style a method slot holds; none for
// a method id or a style without one.
LtShaderReference *StylePostprocess(RlRenderMethodSlot *slot)
{
    LtData list{};
    if (!slot || !slot->entity || RlEntityGetVariable(slot->entity, kRlRenderStylePostprocess, &list) != 0)
        return nullptr;
    return static_cast<LtShaderReference *>(list.value.ptr);
}

LtStatus SoftwarePath(RlSessionViewRecord *r, LtNat32 caps);
LtStatus OpenGLPath(RlSessionViewRecord *r, LtNat32 caps);

// The interactive image renderer's object calls, fetched from its module's
// callback slots.
struct IIRCalls
{
    RlIIRObject *(*create)() = nullptr;
    LtStatus (*destroy)(RlIIRObject *) = nullptr;
    LtStatus (*makeCurrent)(RlIIRObject *) = nullptr;
    RlIIRObject *(*current)() = nullptr;

    bool Complete() const { return create && destroy && makeCurrent && current; }
};

IIRCalls FetchIIR()
{
    IIRCalls c;
    if (!ModulePresent(114))
        return c;
    c.create = reinterpret_cast<RlIIRObject *(*)()>(LiCallBackGet(0x720002));
    c.destroy = reinterpret_cast<LtStatus (*)(RlIIRObject *)>(LiCallBackGet(0x720003));
    c.makeCurrent = reinterpret_cast<LtStatus (*)(RlIIRObject *)>(LiCallBackGet(0x720007));
    c.current = reinterpret_cast<RlIIRObject *(*)()>(LiCallBackGet(0x720008));
    return c;
}

constexpr LtNat32 kIIRCacheFull = 0x72000E, kIIROutput = 0x720005, kIIREditedMaterial = 0x720007;
constexpr LtNat32 kEditedMaterial = 0xC08803, kKitMaterial = 0x300001;
constexpr LtNat32 kIIRDiscard = 3;

// The one view whose object exists (only one cache at a time).
RlSessionViewRenderState *g_iirOwner = nullptr;

// The view's cache-full function, in force for its renders: past the
// memory limit the cache is discarded (the object then holds nothing and
// the next render regenerates), so a view's cache never grows without
// bound.
LtStatus ViewCacheFull(RlIIRObject *, LtNat32 *, LtNat32 *decision, const LtData *)
{
    if (decision)
        *decision = kIIRDiscard;
    return 0;
}

// The object a copy of the view that made it may borrow: the holder's
// while the holder still has it, else none (the borrow ends).
RlIIRObject *LentObject(RlSessionViewRenderState *s)
{
    if (s->iirLender && g_iirOwner && g_iirOwner->serial == s->iirLender && g_iirOwner->iir)
        return g_iirOwner->iir;
    s->iirLender = 0;
    return nullptr;
}

// The interactive image renderer with its cache: the view's object made
// current (made first when the view has none, taking over from any other
// view's; a copy of the view holding it borrows that one), drawn through
// the view's own cache-full function. A regeneration that was interrupted
// leaves nothing worth keeping: the object goes, borrowed or not.
LtStatus IIRPath(RlSessionViewRecord *r)
{
    RlSessionViewRenderState *s = r->renderState;
    const IIRCalls calls = FetchIIR();
    if (!calls.Complete()) {
        RlSessionViewIIRRelease(s);
        RlSessionViewTraceFailure("IIR not available");
        return kRefused;
    }
    // A borrow is renewed at every render: the holder may have let its
    // object go or made another since.
    if (s->iirBorrowed) {
        s->iir = nullptr;
        s->iirBorrowed = false;
    }
    if (!s->iir) {
        if (RlIIRObject *lent = LentObject(s)) {
            s->iir = lent;
            s->iirBorrowed = true;
        }
    }
    if (g_iirOwner && g_iirOwner != s && !s->iirBorrowed)
        RlSessionViewIIRRelease(g_iirOwner);
    const bool made = !s->iir;
    if (made) {
        RlSessionTrace(nullptr, "%s", "Create IIR cache\n");
        s->iir = calls.create();
        if (!s->iir) {
            RlSessionViewTraceFailure("Initialise IIR cache");
            return kNoMemory;
        }
        g_iirOwner = s;
    }
    if (LtStatus status = calls.makeCurrent(s->iir); status & 2)
        return status;
    // The material the session edits is the one a cache rendering in
    // material-edit mode compares.
    LtData edited{}, material{};
    if (r->session && RlSessionGetVariable(r->session->entity, kEditedMaterial, &edited) == 0 &&
        edited.value.ptr &&
        RlEntityGetVariable(static_cast<LtEntity>(edited.value.ptr), kKitMaterial, &material) == 0) {
        LtData value = RlDataPointer(material.value.ptr);
        value.type = LtTypeGenericPtr;
        LiControlSet(kIIREditedMaterial, &value);
    }
    // Straight to the window when the view keeps a stored image, else
    // through the cache's screen buffer, shown at the end.
    KeptControl output(kIIROutput, RlDataNat32(r->image && r->imageDriver ? 1 : 3, LtTypeEnum));
    const LtFunc keptCacheFull = LiCallBackGet(kIIRCacheFull);
    LiCallBackSet(kIIRCacheFull, reinterpret_cast<LtFunc>(ViewCacheFull));
    const LtStatus status = RlSessionViewRunMethod(r, 0, made && (r->recordFlags & kStRowChanges) ? 3 : 2);
    if (keptCacheFull)
        LiCallBackSet(kIIRCacheFull, keptCacheFull);
    if (status & kInterrupted) {
        if (s->iirBorrowed)
            RlSessionViewIIRRelease(g_iirOwner);
        RlSessionViewIIRRelease(s);
    }
    return status;
}

// Reads n doubles the view answers for a parameter; false when it answers
// none.
bool ViewDoubles(_LtView *view, LtNat32 parameter, double *out, int n)
{
    LtData d{};
    if (LiViewGetParameter(view, parameter, &d) != 0 || !d.value.ptr)
        return false;
    std::memcpy(out, d.value.ptr, sizeof(double) * size_t(n));
    return true;
}

double Dot3(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Gives the copy of the current view the pinhole camera that sees what
// the view sees: eye and target on the view's axis, the field of view of
// its shorter side, its resolution and clipping planes. A movie turns this
// camera about its eye or its target.
LtStatus QuickTimeVRCamera(_LtView *copy)
{
    double nearDistance = 0, farDistance = 0, up[3], from[3], window[6], normal[3], direction[3];
    LtData resolution{};
    if (!ViewDoubles(copy, kViewNear, &nearDistance, 1) || !ViewDoubles(copy, kViewFar, &farDistance, 1) ||
        !ViewDoubles(copy, kViewUp, up, 3) || !ViewDoubles(copy, kViewFrom, from, 3) ||
        !ViewDoubles(copy, kViewWindow, window, 6) || !ViewDoubles(copy, kViewNormal, normal, 3) ||
        !ViewDoubles(copy, kViewDirection, direction, 3) ||
        LiViewGetParameter(copy, kViewResolution, &resolution) != 0 || !resolution.value.ptr)
        return kRefused;
    LtNat32 size[2];
    std::memcpy(size, resolution.value.ptr, sizeof size);
    // The window vectors span the whole image at unit distance from the
    // eye: half the shorter one, at the near distance, gives the field.
    const double across = std::sqrt(Dot3(window, window)), down = std::sqrt(Dot3(window + 3, window + 3));
    const double half = nearDistance * std::min(across, down) / 2;
    // q: the eye's offset to the near plane's centre; x its length along
    // the normal.
    const double q[3] = {nearDistance * direction[0], nearDistance * direction[1],
                         nearDistance * direction[2]};
    double x = Dot3(q, normal);
    const double far = farDistance * Dot3(direction, normal);
    double eye[3], target[3];
    for (int i = 0; i < 3; ++i) {
        eye[i] = from[i] + q[i] - x * normal[i];
        target[i] = eye[i] + (x + far) / 2 * normal[i];
    }
    if (!(x > 0))
        x = -x;
    const double fieldOfView = 2 * std::atan2(half, x) * 57.29577951308232;
    if (!std::isfinite(fieldOfView) || !(fieldOfView > 0) || !std::isfinite(far))
        return kRefused;
    return LiViewSetPinhole(copy, eye, target, up, 2, fieldOfView) |
           LiViewSetResolution(copy, size[0], size[1], 1.0) | LiViewSetClipping(copy, x, far);
}

// A QuickTime VR pass: the movie is made from a copy of the current kit
// view with a pinhole camera, through the view's driver, into the view's
// movie file (view variable 0xB08028). The movie closes the file it is
// given; the view then forgets it, so that a caller can tell whether the
// file is still its own to close.
LtStatus QuickTimeVRPath(RlSessionViewRecord *r)
{
    RlSessionViewRenderState *s = r->renderState;
    auto *file = static_cast<FILE *>(r->renderView);
    if (!file) {
        RlSessionViewTraceFailure("Missing QTVR output file");
        return kRefused;
    }
    _LtView *current = LiViewGet();
    _LtView *copy = current ? LiViewCopy(current) : nullptr;
    if (!copy) {
        RlSessionViewTraceFailure("QTVR Bad view specification");
        return kRefused;
    }
    LtStatus status = LiViewSet(copy) | LiViewEvaluate(copy) | LiViewSetProjection(copy, 2);
    status |= LiViewEvaluate(copy);
    if (!(status & 2))
        status = QuickTimeVRCamera(copy);
    if (status & 2) {
        LiViewSet(KitView(r) ? KitView(r) : current);
        LiViewDestroy(copy);
        RlSessionViewTraceFailure("QTVR Bad view specification");
        return kRefused;
    }
    LiViewSet(copy);
    if (s->renderDriver)
        LiDriverSet(s->renderDriver);
    LtData style = RlDataPointer(s->current->shader);
    style.type = LtTypeShader;
    LtData output = RlDataPointer(file);
    output.type = LtTypeGenericPtr;
    LtData keptOutput{};
    const bool hadOutput = LiControlGet(kQtvrFile, &keptOutput) == 0;
    {
        KeptControl styleControl(kQtvrRenderStyle, style);
        LiControlSet(kQtvrFile, &output);
        status = RlSessionViewRunMethod(r, s->current->vrPass, (r->recordFlags & kStRowChanges) ? 1 : 0);
    }
    // The movie clears the output control when it closes the file; a file
    // it left open stays the caller's, and the control gets its old value.
    LtData after{};
    if (LiControlGet(kQtvrFile, &after) == 0 && after.value.ptr == file) {
        if (hadOutput)
            LiControlSet(kQtvrFile, &keptOutput);
    } else {
        r->renderView = nullptr;
    }
    LiViewSet(KitView(r) ? KitView(r) : current);
    LiViewDestroy(copy);
    return status;
}

LtStatus RenderMethod(RlSessionViewRecord *r)
{
    const LtNat32 caps = RlSessionViewMethodCapabilities(r);
    if (caps & 0x40)
        return IIRPath(r);
    if (caps & 0x80)
        return QuickTimeVRPath(r);
    if (!(caps & 0x3))
        return SoftwarePath(r, caps);
    return OpenGLPath(r, caps);
}

// The low-resolution preview's callbacks: the full-resolution rectangle
// and the row expander.
LtStatus PreviewRectangle(LtInt32, LtInt32, LtInt32, LtInt32)
{
    RlPreviewTiles *t = g_render.preview;
    auto own = t ? reinterpret_cast<LtStatus (*)(LtInt32, LtInt32, LtInt32, LtInt32)>(t->rectangle) : nullptr;
    return own ? own(t->x0, t->x1, t->y0, t->y1) : 0;
}

LtStatus PreviewRow(LtInt32 row, const LtInt32 *pixels)
{
    RlPreviewTiles *t = g_render.preview;
    if (!t)
        return 0;
    auto own = reinterpret_cast<LtStatus (*)(int32_t, const int32_t *)>(t->row);
    return RlSessionViewExpandRow(t, row, pixels, own);
}

LtStatus RunPreviewScale(RlSessionViewRecord *r, RlPreviewTiles *t, int32_t scale, LtNat32 options,
                         LtNat32 code)
{
    RlSessionViewRenderState *s = r->renderState;
    const bool continued = (r->recordFlags & kStUseSubImage) || s->resumeRow;
    int32_t x0 = 0, x1 = int32_t(s->imageWidth) - 1, y0 = int32_t(s->resumeRow),
            y1 = int32_t(s->imageHeight) - 1;
    if (r->recordFlags & kStUseSubImage) {
        x0 = r->region[0];
        x1 = r->region[1];
        y0 = r->region[2];
        y1 = r->region[3];
    }
    RlSessionViewPreviewTiles(t, x0, x1, y0, y1, scale);
    _LtView *view = KitView(r);
    if (!continued) {
        LiViewSetResolution(view, LtNat32(t->reducedWidth), LtNat32(t->reducedHeight), 1.0);
    } else {
        LiViewSetResolution(view, s->imageWidth / LtNat32(scale), s->imageHeight / LtNat32(scale), 1.0);
        const LtNat32 sub[4] = {LtNat32(x0 / scale), LtNat32(x0 / scale + t->reducedWidth - 1),
                                LtNat32(t->firstReducedRow),
                                LtNat32(t->firstReducedRow + t->reducedHeight - 1)};
        LiViewSetSubImage(view, sub);
    }
    LiViewEvaluate(view);
    return RlSessionViewRunMethod(r, code, options);
}

LtStatus Preview(RlSessionViewRecord *r, LtNat32 caps, LtNat32 *fullOptions)
{
    RlSessionViewRenderState *s = r->renderState;
    _LtDriver *driver = s->renderDriver;
    if (!driver)
        return 0;
    const LtNat32 code = (caps & 0x20) ? 0 : kAdvancedPreviewPass;
    const bool continued = (r->recordFlags & kStUseSubImage) || s->resumeRow;
    RlPreviewTiles tiles;
    tiles.rowBuffer = static_cast<int32_t *>(std::calloc(s->imageWidth ? s->imageWidth : 1, sizeof(int32_t)));
    if (!tiles.rowBuffer)
        return 6;
    LiDriverGetCallBack(driver, kDriverRectangle, &tiles.rectangle);
    LiDriverSetCallBack(driver, kDriverRectangle, reinterpret_cast<LtFunc>(PreviewRectangle));
    bool ownRow = false;
    if (!g_render.keptRow) {
        LiDriverGetCallBack(driver, kDriverRow, &tiles.row);
        LiDriverSetCallBack(driver, kDriverRow, reinterpret_cast<LtFunc>(PreviewRow));
        ownRow = true;
    }
    g_render.preview = &tiles;
    LtStatus status =
        RunPreviewScale(r, &tiles, 6, continued || !(r->recordFlags & kStRowChanges) ? 0 : 1, code);
    if (status == 0)
        status = RunPreviewScale(r, &tiles, 3, 0, code);
    g_render.preview = nullptr;
    _LtView *view = KitView(r);
    LiViewSetResolution(view, s->imageWidth, s->imageHeight, 1.0);
    if (continued && (r->recordFlags & kStUseSubImage)) {
        const LtNat32 sub[4] = {LtNat32(r->region[0]), LtNat32(r->region[1]), LtNat32(r->region[2]),
                                LtNat32(r->region[3])};
        LiViewSetSubImage(view, sub);
    }
    LiViewEvaluate(view);
    LiDriverSetCallBack(driver, kDriverRectangle, tiles.rectangle);
    if (ownRow)
        LiDriverSetCallBack(driver, kDriverRow, tiles.row);
    std::free(tiles.rowBuffer);
    if (status & 2)
        *fullOptions = (r->recordFlags & kStRowChanges) ? 3 : 2;
    return status;
}

// The screen-buffer and post-process modules' calls a render through a
// screen buffer makes, fetched from the kit's callback table (each module's
// only while it is present).
struct PostprocessCalls
{
    RlScreenBuffer *(*create)() = nullptr;
    LtStatus (*destroy)(RlScreenBuffer *) = nullptr;
    RlScreenBuffer *(*copy)(RlScreenBuffer *) = nullptr;
    LtStatus (*setControl)(RlScreenBuffer *, LtNat32, const LtData *) = nullptr;
    LtStatus (*allocate)(RlScreenBuffer *, LtNat32) = nullptr;
    LtStatus (*setSubImage)(RlScreenBuffer *, const LtNat32 *) = nullptr;
    LtStatus (*clear)(RlScreenBuffer *, LtNat32, const LtData *) = nullptr;
    RlScreenBuffer *(*current)() = nullptr;
    LtStatus (*makeCurrent)(RlScreenBuffer *) = nullptr;
    LtStatus (*listSet)(LtShaderReference *) = nullptr;
    LtShaderReference *(*listGet)() = nullptr;

    bool Complete() const
    {
        return create && destroy && copy && setControl && allocate && setSubImage && clear && current &&
               makeCurrent && listSet && listGet;
    }
};

constexpr LtNat32 kCaptureOnly = 0x450064;
constexpr LtNat32 kPostprocessPreview = 0x440001, kPostprocessFull = 0x440002;

template <typename F>
void Fetch(F &slot, LtNat32 code)
{
    slot = reinterpret_cast<F>(LiCallBackGet(code));
}

PostprocessCalls FetchPostprocess()
{
    PostprocessCalls c;
    if (ModulePresent(68)) {
        Fetch(c.listSet, 0x440001);
        Fetch(c.listGet, 0x440002);
    }
    if (!ModulePresent(69))
        return c;
    Fetch(c.create, 0x45043C);
    Fetch(c.destroy, 0x45043B);
    Fetch(c.copy, 0x45043A);
    Fetch(c.setControl, 0x450002);
    Fetch(c.allocate, 0x450435);
    Fetch(c.setSubImage, 0x450430);
    Fetch(c.clear, 0x450424);
    Fetch(c.current, 0x450001);
    Fetch(c.makeCurrent, 0x450421);
    return c;
}

// The view's screen buffer, made once at the image size with all four
// layers, its sub-image set and every layer cleared (colour black, alpha
// 1, depth far, mask 0), made current with the captured lines kept in it.
LtStatus ScreenBufferBegin(RlSessionViewRecord *r, const PostprocessCalls &c)
{
    RlSessionViewRenderState *s = r->renderState;
    // A buffer of another size (the image was resized) is made anew.
    if (s->screenBuffer && (s->screenBufferWidth != s->imageWidth || s->screenBufferHeight != s->imageHeight))
        RlSessionViewScreenBufferRelease(s);
    if (!s->screenBuffer) {
        RlScreenBuffer *b = c.create();
        if (!b)
            return kNoMemory;
        const LtData width = RlDataNat32(s->imageWidth), height = RlDataNat32(s->imageHeight);
        LtStatus status = c.setControl(b, 0x450001, &width);
        status |= c.setControl(b, 0x450002, &height);
        if (!(status & 2))
            status |= c.allocate(b, 15);
        if (status & 2) {
            c.destroy(b);
            return status;
        }
        s->screenBuffer = b;
        s->screenBufferWidth = s->imageWidth;
        s->screenBufferHeight = s->imageHeight;
    }
    RlScreenBuffer *b = s->screenBuffer;
    LtNat32 sub[4] = {};
    if (r->recordFlags & kStUseSubImage)
        for (int i = 0; i < 4; ++i)
            sub[i] = LtNat32(r->region[i]);
    LtStatus status = c.setSubImage(b, sub);
    LtData black{};
    black.type = LtTypeColour;
    const LtData one = RlDataReal(1.0, LtTypeFloat), far = RlDataReal(1.0e20, LtTypeFloat);
    const LtData none = RlDataNat32(0);
    status |= c.clear(b, 1, &black);
    status |= c.clear(b, 2, &one);
    status |= c.clear(b, 4, &far);
    status |= c.clear(b, 8, &none);
    if (!(status & 2))
        status |= c.makeCurrent(b);
    if (status & 2)
        return status;
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    return LiControlSet(kCaptureOnly, &on) & 2;
}

// Runs the view's post-process list over a copy of the rendered screen
// buffer, showing what it writes, and leaves no screen buffer current.
LtStatus ScreenBufferPostprocess(RlSessionViewRecord *r, const PostprocessCalls &c, LtNat32 caps)
{
    RlSessionViewRenderState *s = r->renderState;
    RlScreenBuffer *copy = c.copy(s->screenBuffer);
    if (!copy) {
        c.makeCurrent(nullptr);
        return kNoMemory;
    }
    // The list the kit had comes back after the run: a render style's
    // list stays the style's and must not outlive the run as the kit's.
    LtShaderReference *kept = c.listGet();
    LtStatus status = c.makeCurrent(copy);
    if (!(status & 2))
        status |= c.listSet(s->postprocess);
    if (!(status & 2)) {
        const LtData off = RlDataNat32(0, LtTypeBoolean);
        LiControlSet(kCaptureOnly, &off);
        status |= LiExecute((caps & 0x04) ? kPostprocessFull : kPostprocessPreview);
    }
    c.listSet(kept);
    c.makeCurrent(nullptr);
    c.destroy(copy);
    return status;
}

LtStatus SoftwarePath(RlSessionViewRecord *r, LtNat32 caps)
{
    RlSessionViewRenderState *s = r->renderState;
    if (caps & 0x100) {
        void *output = LiDriverFindFromName("lidrvepx");
        if (!output || output != r->driver) {
            RlSessionViewTraceFailure("Invalid EPIX output");
            return kRefused;
        }
    }
    const bool sub = r->recordFlags & kStUseSubImage;
    const bool preview = !(caps & 0x10) && (r->viewFlags & kOptPreview) && (r->recordFlags & kStWindow);
    LtNat32 options = 2;
    if ((caps & 0x10) && !sub)
        options = 3;
    else if (!(caps & 0x10) && !preview && (r->recordFlags & kStRowChanges) && !sub)
        options = 3;
    if (preview) {
        const LtStatus status = Preview(r, caps, &options);
        if (status & kInterrupted)
            return status;
    }
    // With a post-process list the render goes into the view's screen
    // buffer, which the list then runs over; the capture control and the
    // current buffer are put back on every path, so a failed render leaves
    // no buffer catching later renders.
    const PostprocessCalls calls = s->postprocess ? FetchPostprocess() : PostprocessCalls{};
    const bool post = s->postprocess && calls.Complete();
    LtData capture{};
    const bool captureKept = post && LiControlGet(kCaptureOnly, &capture) == 0;
    if (post) {
        if (LtStatus status = ScreenBufferBegin(r, calls); status & 2) {
            calls.makeCurrent(nullptr);
            if (captureKept)
                LiControlSet(kCaptureOnly, &capture);
            return status;
        }
    }
    LtStatus status = RlSessionViewRunMethod(r, 0, options | 8);
    if (post) {
        if (!status)
            status = ScreenBufferPostprocess(r, calls, caps);
        else
            calls.makeCurrent(nullptr);
        if (captureKept)
            LiControlSet(kCaptureOnly, &capture);
        return status;
    }
    if (status)
        return status;
    if ((r->recordFlags & kStWindow) && r->driver)
        LiDriverSet(static_cast<_LtDriver *>(r->driver));
    return RlSessionViewDrawOverlay(r);
}

// The OpenGL module's calls the path makes, fetched from the kit's
// callback table for each render.
using GlFrameCall = LtStatus (*)();
using GlViewCall = LtStatus (*)(_LtView *view);
using GlObjectCall = LtStatus (*)(void *object);
using GlListCall = LtStatus (*)(LtReference *list);
using GlListFlagsCall = LtStatus (*)(LtReference *list, LtNat32 flags);
using GlPassCall = LtStatus (*)(LtNat32 index);
using GlPassBeginCall = LtStatus (*)(LtNat32 pass, LtNat32 sense);
using GlAnnotation = void (*)(void *data);
using GlAnnotationCall = LtStatus (*)(GlAnnotation function, void *data, int append);
using GlWindowCall = LtStatus (*)(void *window);

template <typename F>
F GlCall(LtNat32 code)
{
    return reinterpret_cast<F>(LiCallBackGet(code));
}

void SetControl(LtNat32 code, const LtData &value)
{
    LiControlSet(code, &value);
}

LtData Colour(const double rgb[3])
{
    LtData d{};
    d.type = LtTypeColour;
    for (int i = 0; i < 3; ++i)
        d.value.v[i] = rgb[i];
    return d;
}

LtData Int32(int32_t value)
{
    LtData d{};
    d.type = LtTypeInt32;
    d.value.i32 = value;
    return d;
}

// One frame of the OpenGL module: begin, set view, clear, end.
LtStatus ClearFrame(_LtView *view)
{
    auto begin = GlCall<GlFrameCall>(0x6F0004);
    auto end = GlCall<GlFrameCall>(0x6F0005);
    auto setView = GlCall<GlViewCall>(0x6F0006);
    auto draw = GlCall<GlObjectCall>(0x6F0007);
    LtStatus status = begin ? begin() : kRefused;
    if (setView)
        status |= setView(view);
    if (draw)
        status |= draw(nullptr);
    if (end)
        status |= end();
    return status;
}

// The end-of-frame call the OpenGL module makes: the render's end is
// reported when the frame is shown.
void ReportEndOfFrame(void *data)
{
    RlSessionViewReportEnd(static_cast<RlSessionViewRecord *>(data));
}

// With option 0x800000 the GL utilities receive the frame's statistics:
// the record is filled from the view's statistics entity (unless its kind
// is 1) and handed, with the utilities' call 0x8E0006, to the OpenGL
// module as a second end-of-frame call.
void ReportStatistics(RlSessionViewRecord *r, GlAnnotationCall setEndOfFrame)
{
    if (!(r->viewFlags & kOptStatistics) || !r->statistics || r->statisticsKind == 1)
        return;
    RlGlUtilityRecord *record = RlSessionViewGlUtility();
    auto receive = GlCall<GlAnnotation>(0x8E0006);
    if (!record || !receive)
        return;
    LtData corner{};
    record->hasLow = LiEntityGetVariable(r->statistics, 0x8048, &corner) == 0;
    if (record->hasLow)
        std::memcpy(record->low, corner.value.v, sizeof record->low);
    corner = LtData{};
    record->hasHigh = LiEntityGetVariable(r->statistics, 0x8049, &corner) == 0;
    if (record->hasHigh)
        std::memcpy(record->high, corner.value.v, sizeof record->high);
    LtData answer = RlDataReal(0.0);
    LtData arguments[3] = {RlDataNat32(0x80), RlDataNat32(0x170002), RlDataPointer(&answer)};
    record->value = LiEntityAction(r->statistics, 10, arguments) & 2 ? 0.0 : answer.value.d;
    record->option = r->viewFlags & kOptStatisticsFlag;
    setEndOfFrame(receive, record, 1);
}

// The view's driver's gamma (control 0x1A0007, a float) squared while an
// interface draws, put back after.
class SquaredGamma
{
public:
    explicit SquaredGamma(_LtDriver *driver) : driver_(driver)
    {
        kept_ = driver_ && LiDriverGetControl(driver_, kGamma, &old_) == 0 && old_.type == LtTypeFloat;
        if (!kept_)
            return;
        LtData squared = old_;
        squared.value.d = old_.value.d * old_.value.d;
        kept_ = LiDriverSetControl(driver_, kGamma, &squared) == 0;
    }
    ~SquaredGamma()
    {
        if (kept_)
            LiDriverSetControl(driver_, kGamma, &old_);
    }
    SquaredGamma(const SquaredGamma &) = delete;
    SquaredGamma &operator=(const SquaredGamma &) = delete;

private:
    static constexpr LtNat32 kGamma = 0x1A0007;
    _LtDriver *driver_;
    LtData old_{};
    bool kept_ = false;
};

// The interface of an interactive method executed as the first pass.
LtStatus ExecuteInterface(LtShader shader, _LtDriver *driver)
{
    if (LiShaderGetIndex(shader) == kDirectInterface)
        return LiRenderStyleExecute(shader);
    SquaredGamma gamma(driver);
    // A render asked to keep its frame rate would drop detail to do so;
    // the session view's frame is drawn whole.
    LtData guarantee{};
    const bool guaranteed = LiShaderGetArg && LiShaderSetArg &&
                            LiShaderGetArg(shader, "guarantee frame rate", &guarantee) == 0 &&
                            guarantee.value.n32;
    if (!guaranteed)
        return LiRenderStyleExecute(shader);
    const LtData off = RlDataNat32(0, guarantee.type), on = RlDataNat32(1, guarantee.type);
    LiShaderSetArg(shader, "guarantee frame rate", &off);
    const LtStatus status = LiRenderStyleExecute(shader);
    LiShaderSetArg(shader, "guarantee frame rate", &on);
    return status;
}

} // namespace

LtStatus RlSessionViewRenderOpenGL(RlSessionViewRecord *r, LtReference *primitives, LtNat32 kind,
                                   LtNat32 subPass, bool first, bool last)
{
    RlSessionViewRenderState *s = r ? RlSessionViewRenderStateOf(r) : nullptr;
    if (!s)
        return kRefused;
    // No traversable-geometry cache is kept: every pass draws the list.
    // Only the last pass shows the frame; only the first clears it.
    SetControl(0x6F000D, RlDataNat32(last ? 0 : 1, LtTypeBoolean));
    SetControl(0x6F000E, RlDataNat32(first ? 3 : 0, LtTypeBitfield));
    LtData traversal{};
    if (ModulePresent(142) && LiControlGet(0x850001, &traversal) == 0 && traversal.value.n32)
        SetControl(0x850001, RlDataNat32(0, LtTypeBoolean));
    LtShader shader = s->current ? s->current->shader : nullptr;
    if (shader && kind == 1)
        return ExecuteInterface(shader, static_cast<_LtDriver *>(r->driver));
    KeptControl style(0x6F0002, RlDataNat32(kind, LtTypeEnum));
    KeptControl offset(0x6F0013, RlDataNat32(1, LtTypeEnum));
    auto begin = GlCall<GlFrameCall>(0x6F0004);
    auto end = GlCall<GlFrameCall>(0x6F0005);
    auto setView = GlCall<GlViewCall>(0x6F0006);
    auto background = GlCall<GlObjectCall>(0x6F0007);
    auto lights = GlCall<GlObjectCall>(0x6F0008);
    auto tone = GlCall<GlObjectCall>(0x6F0011);
    auto draw = GlCall<GlListCall>(0x6F0009);
    auto passBegin = GlCall<GlPassBeginCall>(0x6F0013);
    auto passEnd = GlCall<GlPassCall>(0x6F0014);
    auto layerCount = GlCall<GlFrameCall>(0x6F001D);
    auto layerBegin = GlCall<GlPassCall>(0x6F001E);
    auto layerEnd = GlCall<GlPassCall>(0x6F001F);
    LtStatus status = begin ? begin() : kRefused;
    if (setView)
        status |= setView(LiViewGet());
    if (background)
        status |= background(nullptr);
    if (lights)
        status |= lights(nullptr);
    if (tone)
        status |= tone(LiToneListGet ? LiToneListGet() : nullptr);
    if (subPass && passBegin)
        status |= passBegin(subPass, subPass == 3 ? 1 : 0);
    const LtStatus layers = layerCount && layerBegin && layerEnd ? layerCount() : 0;
    if (layers > 0 && !(layers & 0x20000000)) {
        for (LtNat32 i = 0; i < layers; ++i) {
            status |= layerBegin(i);
            if (draw)
                status |= draw(primitives);
            status |= layerEnd(i);
        }
    } else if (draw) {
        status |= draw(primitives);
    }
    if (subPass && passEnd)
        status |= passEnd(subPass);
    if (end)
        status |= end();
    return status;
}

namespace
{

LtStatus OpenGLPasses(RlSessionViewRecord *r, LtNat32 caps);

LtStatus OpenGLPath(RlSessionViewRecord *r, LtNat32 caps)
{
    // The OpenGL module and its driver module hand out the frame calls;
    // without both there is no OpenGL path.
    const bool present = ModulePresent(111) && ModulePresent(116) && LiCallBackGet(0x6F0004) &&
                         LiCallBackGet(0x6F0005) && LiCallBackGet(0x6F0006);
    if (!present) {
        RlSessionViewTraceFailure("Execute -> OpenGL");
        return kRefused;
    }
    // Only a window takes an OpenGL context: the device is checked before
    // it is handed to the driver module as one.
    if (!(r->recordFlags & kStWindow)) {
        RlSessionViewTraceFailure("OpenGL must have display driver");
        return kRefused;
    }
    if (auto bind = GlCall<GlWindowCall>(0x740007)) {
        if (bind(r->device) & 2) {
            if (auto release = GlCall<GlWindowCall>(0x740008))
                release(r->device);
            r->recordFlags &= ~kStContextBound;
            RlSessionViewTraceFailure("Execute -> OpenGL");
            return kRefused;
        }
        r->recordFlags |= kStContextBound;
    } else {
        // Without the driver module's binding an empty frame, not shown,
        // makes the module's context current.
        KeptControl noSwap(0x6F000D, RlDataNat32(1, LtTypeBoolean));
        if (GlCall<GlFrameCall>(0x6F0004)() & 2) {
            RlSessionViewTraceFailure("Execute -> OpenGL");
            return kRefused;
        }
        GlCall<GlFrameCall>(0x6F0005)();
    }
    RlSessionViewInterruptInstall(true);
    const LtStatus status = OpenGLPasses(r, caps);
    RlSessionViewInterruptInstall(false);
    return status;
}

// The overlay list (entry 4 of the view's primitive table) is drawn by a
// pass of its own: taken out of the table for the render, put back after.
class TakenOverlay
{
public:
    explicit TakenOverlay(RlPrimitiveTable *table)
        : table_(table), list_(table ? RlPrimitiveTableTake(table, kRlPrimitiveSlotOverlay) : nullptr)
    {}
    ~TakenOverlay()
    {
        if (list_)
            RlPrimitiveTableSet(table_, kRlPrimitiveSlotOverlay, list_, nullptr);
    }
    TakenOverlay(const TakenOverlay &) = delete;
    TakenOverlay &operator=(const TakenOverlay &) = delete;
    LtReference *list() const { return list_; }

private:
    RlPrimitiveTable *table_;
    LtReference *list_;
};

// Removes the end-of-frame call when the render ends.
struct EndOfFrameCall
{
    GlAnnotationCall set = nullptr;
    ~EndOfFrameCall()
    {
        if (set)
            set(nullptr, nullptr, 0);
    }
};

LtStatus OpenGLPasses(RlSessionViewRecord *r, LtNat32)
{
    RlSessionViewRenderState *s = r->renderState;
    KeptControl noClear(0x1A000C, RlDataNat32(0, LtTypeBoolean));
    SetStoredImage(r, false);
    const bool overlay = !(r->viewFlags & kOptNoOverlay) && r->overlayPrimitives;
    TakenOverlay entry(r->primitiveTable);
    const int passes = (overlay ? 1 : 0) + (entry.list() ? 1 : 0);
    // The module's frame controls the passes change, put back at the end.
    KeptControl noSwap(0x6F000D, RlDataNat32(0, LtTypeBoolean));
    KeptControl release(0x6F0019, RlDataNat32(0, LtTypeBoolean));
    KeptControl originX(0x6F0400, Int32(0));
    KeptControl originY(0x6F0401, Int32(0));
    EndOfFrameCall endOfFrame{GlCall<GlAnnotationCall>(0x6F0028)};
    if (endOfFrame.set && endOfFrame.set(ReportEndOfFrame, r, 0) == 0) {
        r->recordFlags |= kStReportEnd;
        Notify(r, 506, 0, true);
        ReportStatistics(r, endOfFrame.set);
    }
    if (r->viewFlags & kOptStatistics)
        SetControl(0x6F0016, RlDataNat32(0, LtTypeEnum));
    if (s->xOffset || s->yOffset) {
        // The device outside the image shows the view's background colour:
        // one frame over the whole device clears it before the image is
        // drawn at its offsets (the module counts rows from the bottom).
        SetControl(0x6F000D, RlDataNat32(1, LtTypeBoolean));
        SetControl(0x6F000E, RlDataNat32(1, LtTypeBitfield));
        KeptControl clearColour(0x6F000A, Colour(r->fill));
        LtShader background = LiBackgroundGet ? LiBackgroundGet() : nullptr;
        if (LiBackgroundSet)
            LiBackgroundSet(nullptr);
        _LtView *view = KitView(r);
        _LtView *whole = view ? LiViewCopy(view) : nullptr;
        if (whole)
            LiViewSetResolution(whole, LtNat32(r->deviceWidth), LtNat32(r->deviceHeight), 1.0);
        ClearFrame(whole ? whole : view);
        if (whole)
            LiViewDestroy(whole);
        if (LiBackgroundSet)
            LiBackgroundSet(background);
        SetControl(0x6F0400, Int32(s->xOffset));
        SetControl(0x6F0401, Int32(r->deviceHeight - int32_t(s->imageHeight) - s->yOffset));
    }
    LtReference *primitives = LiPrimitiveListGet ? LiPrimitiveListGet() : nullptr;
    LtStatus status = RlSessionViewRenderOpenGL(r, primitives, 1, 0, true, passes == 0);
    if (!(status & 2) && overlay) {
        SetControl(0x6F0017, Colour(r->highlight));
        SetControl(0x6F0016, RlDataNat32(1, LtTypeEnum));
        LtData copies{};
        const bool copied = LiControlGet(0x6F0012, &copies) == 0 && copies.value.n32;
        status = RlSessionViewRenderOpenGL(r, static_cast<LtReference *>(r->overlayPrimitives),
                                           copied ? 4 : 2, 2, false, !entry.list());
    }
    if (!(status & 2) && entry.list()) {
        if (auto attribute = GlCall<GlListFlagsCall>(0x6F000A))
            attribute(entry.list(), 14);
        status = RlSessionViewRenderOpenGL(r, entry.list(), 4, 0, false, true);
    }
    return status;
}

} // namespace

// ---- Preview tiles -------------------------------------------------------------

void RlSessionViewPreviewTiles(RlPreviewTiles *t, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                               int32_t scale)
{
    if (scale < 1)
        scale = 1;
    t->scale = scale;
    t->x0 = x0;
    t->x1 = x1;
    t->y0 = y0;
    t->y1 = y1;
    const int32_t columns = x1 - x0 + 1 > 0 ? x1 - x0 + 1 : 1;
    const int32_t rows = y1 - y0 + 1 > 0 ? y1 - y0 + 1 : 1;
    t->reducedWidth = (columns + scale - 1) / scale;
    t->lastColumnBlock = columns % scale ? columns % scale : scale;
    t->reducedHeight = (rows + scale - 1) / scale;
    t->lastRowBlock = rows % scale ? rows % scale : scale;
    t->firstReducedRow = y0 / scale;
}

LtStatus RlSessionViewExpandRow(RlPreviewTiles *t, int32_t reducedRow, const int32_t *pixels,
                                LtStatus (*row)(int32_t, const int32_t *))
{
    if (!t || !pixels || !t->rowBuffer)
        return kRefused;
    const int32_t s = t->scale;
    int32_t out = 0;
    for (int32_t i = 0; i < t->reducedWidth; ++i) {
        const int32_t block = i + 1 == t->reducedWidth ? t->lastColumnBlock : s;
        for (int32_t k = 0; k < block; ++k)
            t->rowBuffer[out++] = pixels[i];
    }
    const int32_t index = reducedRow - t->firstReducedRow;
    const int32_t rows = reducedRow + 1 - t->firstReducedRow == t->reducedHeight ? t->lastRowBlock : s;
    LtStatus status = 0;
    for (int32_t i = 0; i < rows && row; ++i)
        status |= row(t->y0 + index * s + i, t->rowBuffer);
    return status;
}

// ---- Running a render ----------------------------------------------------------

namespace
{

// How many render methods run on this thread: a redisplay that comes in
// the middle of one (from the render's progress report) must leave that
// render's driver and screen buffer as it found them.
thread_local int t_methodsRunning = 0;

struct MethodRunning
{
    MethodRunning() { ++t_methodsRunning; }
    ~MethodRunning() { --t_methodsRunning; }
    MethodRunning(const MethodRunning &) = delete;
    MethodRunning &operator=(const MethodRunning &) = delete;
};

} // namespace

LtStatus RlSessionViewRunMethod(RlSessionViewRecord *r, LtNat32 code, LtNat32 options)
{
    RlSessionViewRenderState *s = r ? RlSessionViewRenderStateOf(r) : nullptr;
    if (!s)
        return kRefused;
    MethodRunning running;
    if (options & 0x02) {
        if (LtStatus status = SetStoredImage(r, true); status & 2)
            return status;
    }
    if (options & 0x04)
        SetStoredImage(r, false);
    bool recorder = false;
    if (options & 0x08) {
        _LtView *view = KitView(r);
        LtNat32 sub[4] = {};
        if (!(r->recordFlags & kStChanges) && s->resumeRow && view && LiViewGetSubImage(view, sub) == 0 &&
            sub[2] <= s->resumeRow) {
            sub[2] = s->resumeRow + 1;
            LiViewSetSubImage(view, sub);
        }
        if (ReplaceRow(s->renderDriver ? s->renderDriver : LiDriverGet(),
                       reinterpret_cast<LtFunc>(ResumeRecorder))) {
            g_render.recording = r;
            recorder = true;
        }
    }
    RlSessionViewInterruptInstall(true);
    LtStatus status;
    {
        // A render that keeps a stored image into another driver (a window)
        // writes the stored image beside it.
        StoredImageCopyScope copy(r, (options & 0x02) && (r->recordFlags & kStWindow)
                                         ? (s->renderDriver ? s->renderDriver : LiDriverGet())
                                         : nullptr);
        // A view that draws over what its device shows keeps it; an
        // offscreen image is made for this render and holds nothing to
        // draw over, so it is cleared to the background all the same (a
        // renderer that draws only lines would leave the rest of it as the
        // memory happened to be). A method that draws only lines clears a
        // window too: its lines drawn over the window's last picture would
        // be lost in that picture, and what the picture is would depend on
        // whatever the window showed before.
        const bool linesOnly = RlSessionViewMethodCapabilities(r) & kLinesOnly;
        const bool clears = (options & 0x01) &&
                            (!(r->viewFlags & kOptNoClear) || (r->recordFlags & kStOffscreen) || linesOnly);
        KeptControl clear(0x1A000C, RlDataNat32(clears ? 1 : 0, LtTypeBoolean));
        status = Execute(r, code);
    }
    RlSessionViewInterruptInstall(false);
    if (recorder)
        PutRowBack();
    return status;
}

LtStatus RlSessionViewRender(RlSessionViewRecord *r)
{
    RlSessionViewRenderState *s = r ? RlSessionViewRenderStateOf(r) : nullptr;
    if (!s)
        return kRefused;
    const LtNat32 caps = RlSessionViewMethodCapabilities(r);
    // A changed view gets a new screen buffer.
    if (r->recordFlags & kStChanges)
        RlSessionViewScreenBufferRelease(s);
    LtStatus status;
    if (caps & 0x3) {
        status = RenderMethod(r);
    } else {
        r->recordFlags |= kStReportEnd;
        Notify(r, 506, 0, true);
        // The list run after the render: the render style's own when the
        // view renders with a style that has one, else the one the kit has
        // now.
        const PostprocessCalls calls = FetchPostprocess();
        s->postprocess = StylePostprocess(s->current);
        if (!s->postprocess)
            s->postprocess = calls.listGet ? calls.listGet() : nullptr;
        status = RenderMethod(r);
        if ((r->recordFlags & kStOffscreen) && r->image) {
            if (r->driver)
                LiDriverCopyImage(static_cast<_LtDriver *>(r->driver), r->image);
            LiImageDestroy(r->image);
            r->image = nullptr;
            r->recordFlags &= ~kStOffscreen;
        }
    }
    if (r->recordFlags & kStReportEnd) {
        Notify(r, 507, status, false);
        r->recordFlags &= ~kStReportEnd;
    }
    RlSessionViewRememberRenderMethod(r);
    return status;
}

void RlSessionViewScreenBufferRelease(RlSessionViewRenderState *s)
{
    if (!s || !s->screenBuffer)
        return;
    const PostprocessCalls calls = FetchPostprocess();
    if (calls.current && calls.makeCurrent && calls.current() == s->screenBuffer)
        calls.makeCurrent(nullptr);
    if (calls.destroy)
        calls.destroy(s->screenBuffer);
    s->screenBuffer = nullptr;
}

void RlSessionViewIIRRelease(RlSessionViewRenderState *s)
{
    if (!s)
        return;
    // A borrowed object is handed back: it stays its holder's.
    if (s->iirBorrowed) {
        s->iir = nullptr;
        s->iirBorrowed = false;
        s->iirLender = 0;
        return;
    }
    if (g_iirOwner == s)
        g_iirOwner = nullptr;
    if (!s->iir)
        return;
    const IIRCalls calls = FetchIIR();
    if (calls.Complete()) {
        if (calls.current() == s->iir)
            calls.makeCurrent(nullptr);
        calls.destroy(s->iir);
    }
    s->iir = nullptr;
}

void RlSessionViewIIRLend(RlSessionViewRecord *source, RlSessionViewRecord *copy)
{
    RlSessionViewRenderState *from = source ? source->renderState : nullptr;
    if (!from || !copy)
        return;
    // A copy of a borrowing copy borrows from the same holder.
    const LtNat32 lender = from->iirBorrowed                 ? from->iirLender
                           : from == g_iirOwner && from->iir ? from->serial
                                                             : 0;
    if (!lender)
        return;
    if (RlSessionViewRenderState *to = RlSessionViewRenderStateOf(copy))
        to->iirLender = lender;
}

LtStatus RlSessionViewReportEnd(RlSessionViewRecord *r)
{
    if (r && (r->recordFlags & kStReportEnd)) {
        Notify(r, 507, 0, false);
        r->recordFlags &= ~kStReportEnd;
    }
    return 0;
}

// ---- Stored image, overlay and border ---------------------------------------------

LtStatus RlSessionViewRedisplay(RlSessionViewRecord *r)
{
    RlSessionViewRenderState *s = r ? RlSessionViewRenderStateOf(r) : nullptr;
    if (!s || !r->image || !r->driver)
        return kRefused;
    s->updating |= 0x02;
    // A redisplay may come while another view renders on this thread (an
    // application repainting its window from a progress report of an
    // export): that render keeps its driver and its screen buffer, and the
    // stored image goes to this view's driver alone, not through the
    // buffer's hooks into the render's picture. Outside a render (none
    // runs on this thread and no buffer catches its picture) the view's
    // driver stays current, as the application draws on after it.
    const PostprocessCalls buffers = FetchPostprocess();
    RlScreenBuffer *keptBuffer = buffers.current && buffers.makeCurrent ? buffers.current() : nullptr;
    const bool withinRender = t_methodsRunning > 0 || keptBuffer;
    _LtDriver *keptDriver = withinRender ? LiDriverGet() : nullptr;
    if (keptBuffer)
        buffers.makeCurrent(nullptr);
    auto *driver = static_cast<_LtDriver *>(r->driver);
    LiDriverSet(driver);
    if (r->device) {
        LtData device = RlDataPointer(r->device);
        LiDriverSetControl(driver, 0x1A0012, &device);
    }
    LiDriverReset(driver);
    LtStatus status = 0;
    {
        KeptControl clear(0x1A000C, RlDataNat32(0, LtTypeBoolean));
        status = LiDriverCopyImage(driver, r->image);
    }
    status |= RlSessionViewDrawOverlay(r);
    // The driver first: making the buffer current hooks the current one.
    if (keptDriver && keptDriver != driver)
        LiDriverSet(keptDriver);
    if (keptBuffer)
        buffers.makeCurrent(keptBuffer);
    s->updating &= ~LtNat32(0x02);
    return status;
}

LtStatus RlSessionViewDrawOverlay(RlSessionViewRecord *r)
{
    RlSessionViewRenderState *s = r ? r->renderState : nullptr;
    if (!s)
        return kRefused;
    void *target = r->primitives || !r->session ? r->overlayPrimitives : nullptr;
    if ((r->viewFlags & kOptNoOverlay) || !target)
        return 0;
    s->updating |= 0x04;
    LtReference *previous = LiPrimitiveListGet ? LiPrimitiveListGet() : nullptr;
    LtStatus status = 0;
    if (LiPrimitiveListSet) {
        LiPrimitiveListSet(static_cast<LtReference *>(target));
        LiDriverColourRGBFloat(nullptr, r->highlight);
        status = LiExecute(0xA0001);
        const double black[3] = {0, 0, 0};
        LiDriverColourRGBFloat(nullptr, black);
        LiPrimitiveListSet(previous);
    }
    s->updating &= ~LtNat32(0x04);
    return status;
}

LtStatus RlSessionViewPaintBorder(RlSessionViewRecord *r)
{
    RlSessionViewRenderState *s = r ? r->renderState : nullptr;
    if (!s || !r->driver)
        return kRefused;
    auto *driver = static_cast<_LtDriver *>(r->driver);
    const int32_t w = r->deviceWidth > 0 ? r->deviceWidth : int32_t(s->imageWidth);
    const int32_t h = r->deviceHeight > 0 ? r->deviceHeight : int32_t(s->imageHeight);
    LiDriverBGColourRGBFloat(driver, r->fill);
    auto band = [&](int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
        x0 = x0 < 0 ? 0 : x0;
        y0 = y0 < 0 ? 0 : y0;
        x1 = x1 >= w ? w - 1 : x1;
        y1 = y1 >= h ? h - 1 : y1;
        if (x0 > x1 || y0 > y1)
            return;
        LiDriverImageBegin(driver, x0, x1, y0, y1);
        LiDriverImageEnd(driver);
    };
    const int32_t top = s->yOffset, left = s->xOffset;
    const int32_t iw = int32_t(s->imageWidth), ih = int32_t(s->imageHeight);
    band(0, w - 1, 0, top - 1);
    band(0, left - 1, top, top + ih - 1);
    band(left + iw, w - 1, top, top + ih - 1);
    band(0, w - 1, top + ih, h - 1);
    return 0;
}

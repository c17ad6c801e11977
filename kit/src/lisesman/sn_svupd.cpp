// The session view update: render-method resolution, the kit state saved
// around an update, view and driver set-up, the primitives and scene, the
// damaged region and the interrupt check.
#include "sn_svupd.h"

#include "LcTagIntShader.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_light.h"
#include "sn_scene.h"
#include "sn_shidx.h"
#include "limeshio.h"
#include "sn_notfy.h"
#include "sn_prim.h"
#include "sn_radio.h"
#include "sn_rcntx.h"
#include "sn_utils.h"
#include "sn_api.h"
#include "sn_rmeth.h"
#include "sn_sess.h"
#include "sn_vars.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

struct _LtView;
struct _LtEnvironment;
struct LtLightGroupReference;
LI_EXPORT _LtDriver *LiDriverGet(void);
LI_EXPORT LtStatus LiDriverGetControl(_LtDriver *driver, LtNat32 code, LtData *value);
LI_EXPORT LtStatus LiDriverSetControl(_LtDriver *driver, LtNat32 code, const LtData *value);
LI_EXPORT LtStatus LiDriverGetCallBack(_LtDriver *driver, LtNat32 code, LtFunc *function);
LI_EXPORT LtStatus LiDriverSetCallBack(_LtDriver *driver, LtNat32 code, LtFunc function);
LI_EXPORT _LtView *LiViewGet(void);
LI_EXPORT LtStatus LiViewSet(_LtView *view);
LI_EXPORT LtStatus LiViewEvaluate(_LtView *view);
LI_EXPORT LtStatus LiViewGetParameter(_LtView *view, LtNat32 parameter, LtData *value);
LI_EXPORT LtStatus LiViewSetResolution(_LtView *view, LtNat32 width, LtNat32 height, double aspect);
LI_EXPORT LtStatus LiViewGetResolution(_LtView *view, LtNat32 *width, LtNat32 *height, double *aspect);
LI_EXPORT LtStatus LiViewSetSubImage(_LtView *view, const LtNat32 *rectangle);
LI_EXPORT LtStatus LiViewSetClipping(_LtView *view, double nearDistance, double farDistance);
// Weak declarations resolve to a null address when the linked kit lacks the function, so the code
// tests the name before it calls one. A new call to a weak function needs the same test, or it
// jumps through null.
LI_EXPORT LtStatus LiViewGetBoundsClipping(_LtView *view, const double *bounds, double *nearDistance,
                                           double *farDistance) __attribute__((weak));
LI_EXPORT LtStatus LiViewSetProjection(_LtView *view, LtNat32 projection);
LI_EXPORT LtStatus LiViewFit(_LtView *view, const double *bounds) __attribute__((weak));
LI_EXPORT LtStatus LiViewProjectBoundsToImage(const double *bounds, int32_t *rectangle) __attribute__((weak));
LI_EXPORT LtStatus LiPrimitiveListSet(LtReference *ring) __attribute__((weak));
LI_EXPORT LtReference *LiPrimitiveListGet(void) __attribute__((weak));
LI_EXPORT LtStatus RlPrimitiveListGetBounds(LtReference *list, double box[6]);
// The shading module's image-wide state: background, foreground,
// environment map, light groups and tone list.
LI_EXPORT LtStatus LiBackgroundSet(LtShader shader) __attribute__((weak));
LI_EXPORT LtShader LiBackgroundGet(void) __attribute__((weak));
LI_EXPORT LtStatus LiForegroundSet(LtShader shader) __attribute__((weak));
LI_EXPORT LtShader LiForegroundGet(void) __attribute__((weak));
LI_EXPORT _LtEnvironment *LiEnvironmentGet(void) __attribute__((weak));
LI_EXPORT _LtEnvironment *LiEnvironmentSet(_LtEnvironment *map) __attribute__((weak));
LI_EXPORT LtStatus LiLightGroupListSet(LtLightGroupReference *groups) __attribute__((weak));
LI_EXPORT LtLightGroupReference *LiLightGroupListGet(void) __attribute__((weak));
LI_EXPORT LtLightGroupReference *LiLightGroupReferenceDestroy(LtLightGroupReference *list,
                                                              LtNat32 destroyGroups) __attribute__((weak));
LI_EXPORT LtStatus LiToneListSet(RlGenericReference *list) __attribute__((weak));
LI_EXPORT RlGenericReference *LiToneListGet(void) __attribute__((weak));
LI_EXPORT LtStatus LiToneListAutoSetup(RlGenericReference *list) __attribute__((weak));
LI_EXPORT LtStatus LiShaderReferenceDestroy(LtShaderReference *ring, LtNat32 destroyShaders)
    __attribute__((weak));

namespace
{

// Bit 2 is the failure bit: kRefused and kNoMemory both carry it (0x12 and 0x06 in their low
// byte), while kInterrupted, 0x40, doesn't. A test of status & 2 therefore lets an interruption
// through, and callers that must also stop on one test (2 | kInterrupted).
constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006, kInterrupted = 0x40;
constexpr LtNat32 kDefaultMethod = 0xA0001;
// Method ids that stand for another slot: a slot without an entity that holds one of them sends
// the resolver on to selector 0x8, 0x10 or 0x1.
constexpr LtNat32 kRedirect8 = 0x170014, kRedirect16 = 0x170015, kRedirect1 = 0x170016;
// kSelectorBits is the union of the three selectors 0x01, 0x08 and 0x10 that SlotOf knows. The
// other two constants are further bits of the same request word.
constexpr LtNat32 kSelectorBits = 0x19, kGeometryOnly = 0x40000000, kFromExecute = 0x80000000;
constexpr LtNat32 kProgressId = 0x170200, kProgressMessage = 620;
constexpr LtNat32 kDriverInterrupt = 0x1A001A;

// Option word bits.
constexpr LtNat32 kOptFitOnChange = 0x04, kOptFitOwnBounds = 0x08, kOptNoSceneLookup = 0x10;
constexpr LtNat32 kOptNoSceneLights = 0x20, kOptCentre = 0x800, kOptPartial = 0x10000;
constexpr LtNat32 kOptNoBackground = 0x100, kOptNoForeground = 0x200, kOptNoDefaultLights = 0x400;
constexpr LtNat32 kOptNoEnvironment = 0x4000;
constexpr LtNat32 kOptKeepNegativeNear = 0x8000000, kOptNoBoundsClipping = 0x10000000;
constexpr LtNat32 kOptCameraAspect = 0x80000000;
// State word bits.
constexpr LtNat32 kStProjection = 0x03, kStFit = 0x04, kStFirstRegion = 0x08, kStUseSubImage = 0x10;
constexpr LtNat32 kStPartialAsked = 0x20, kStNotInterruptible = 0x100;
constexpr LtNat32 kStKeepFit = 0x200, kStSceneChanged = 0x10000, kStViewChanged = 0x20000;
// The mask covers the scene, view and geometry bits above it and also 0x80000. FindDamage and the
// tone set-up read it as "something changed", and a finished render clears all four bits together.
constexpr LtNat32 kStGeometryChanged = 0x40000, kStChanges = 0xF0000;
constexpr LtNat32 kStOffscreen = 0x100000, kStWindow = 0x4000000, kStImage = 0x8000000;
constexpr LtNat32 kStSessionDevice = 0x10000000;
// View-update state bits.
constexpr LtNat32 kUpNoWrapping = 0x04, kUpInterruptible = 0x08;

// The kit values found when an update began. The pointers are borrowed: code that destroys a list
// or view held here must first null or replace the pointer, or RestoreKitState would hand freed
// memory back to the kit.
struct SavedKitState
{
    bool saved = false;
    LtReference *primitives = nullptr;
    LtShaderReference *lights = nullptr;
    _LtDriver *driver = nullptr;
    _LtView *view = nullptr;
    LtShader background = nullptr, foreground = nullptr;
    _LtEnvironment *environment = nullptr;
    LtLightGroupReference *lightGroups = nullptr;
    RlGenericReference *tone = nullptr;
    // The post-process module's list, when the module is present.
    bool postprocessSaved = false;
    LtShaderReference *postprocess = nullptr;
    // True when the control could be read. RestoreKitState writes back just those that were, so a
    // value filled in by default doesn't reach the kit.
    bool colourControl = false, ditherControl = false;
    LtData colour{}, dither{};
};

// State shared by all views. There is one current view and one saved kit state, so a second update
// begun inside the first would overwrite what the first has to put back.
struct ViewUpdateState
{
    void *defaultImageDriver = nullptr;
    RlSessionViewRecord *currentView = nullptr;
    LtEntity currentEntity = nullptr, currentSession = nullptr;
    LtNat32 changeBits = 0;
    RlRenderMethodSlot defaultMethod{};
    LtNat32 bits = 0;
    bool started = false;
    SavedKitState saved;
    // The interrupt check's installation: nesting count, the driver it
    // went into and the callback it replaced.
    int interruptNesting = 0;
    _LtDriver *interruptDriver = nullptr;
    LtFunc keptInterrupt = nullptr;
    // The GL utilities' record (their callback 0x8E0004 makes it, 0x8E0005
    // takes it back).
    RlGlUtilityRecord *glUtility = nullptr;
};

// The single instance. Initialise and Terminate replace it whole, which resets the interrupt
// nesting and the saved state along with the rest.
ViewUpdateState g_update;
// The thread that runs the update, the only one that asks the application
// whether to stop (other threads, a farm's workers, take its last answer).
std::atomic<std::thread::id> g_updatingThread{};
// Begin resets it to 0, and it becomes kInterrupted once the application asks to stop. A later
// answer to go on doesn't clear it, so the worker threads see the stop until the next update
// begins.
std::atomic<LtStatus> g_applicationAnswer{0};

void Trace(const char *format, const char *text)
{
    RlSessionTrace(nullptr, format, text);
}

// The record's view field can hold a small number in place of a pointer. Values up to 24 are read
// as "no view", so 24 gives null and 25 is taken as an address.
_LtView *KitView(RlSessionViewRecord *r)
{
    return reinterpret_cast<uintptr_t>(r->view) <= 24 ? nullptr : static_cast<_LtView *>(r->view);
}

// Takes the view of the view's configuration entity into the view's own
// private copy.
_LtView *FetchView(RlSessionViewRecord *r)
{
    auto it = r->table.find(23);
    LtData d{};
    // The iterator is tested before it is used. Without an entity, a readable variable or a view
    // in it, the copy from an earlier update goes on serving, and that may be null.
    if (it == r->table.end() || !it->second || RlEntityGetVariable(it->second, 0x1700008, &d) != 0 ||
        !d.value.ptr)
        return KitView(r);
    // The copy is made before the old one is touched, so when copying fails the record still holds
    // a valid view.
    _LtView *copy = LiViewCopy(static_cast<_LtView *>(d.value.ptr));
    if (!copy)
        return nullptr;
    if (_LtView *old = KitView(r); old) {
        // The kit's current view may be the old copy: the new one stands
        // in for it, also as the view put back after the update.
        if (LiViewGet() == old)
            LiViewSet(copy);
        // RestoreKitState sets saved.view at the end of the update. Left alone, it would make the
        // view destroyed below the kit's current one.
        if (g_update.saved.view == old)
            g_update.saved.view = copy;
        LiViewDestroy(old);
    }
    r->view = copy;
    return copy;
}

_LtDriver *ViewDriver(RlSessionViewRecord *r)
{
    return static_cast<_LtDriver *>(r->driver);
}

// Just bit 2 counts as failure here, and *value is then left as it was. Callers start it at 0 so
// that an unreadable control looks like an empty one.
bool DriverControl(_LtDriver *driver, LtNat32 code, LtNat32 *value)
{
    LtData d{};
    if (LiDriverGetControl(driver, code, &d) & 2)
        return false;
    *value = d.value.n32;
    return true;
}

void SetDriverNatural(_LtDriver *driver, LtNat32 code, LtNat32 value)
{
    LtData d = RlDataNat32(value);
    LiDriverSetControl(driver, code, &d);
}

void SetDriverPointer(_LtDriver *driver, LtNat32 code, void *value)
{
    LtData d = RlDataPointer(value);
    LiDriverSetControl(driver, code, &d);
}

// Takes a snapshot of what an update changes in the kit. Begin calls it before the view, driver or
// scene steps run, and RestoreKitState undoes it from End or BeginFailed.
void SaveKitState()
{
    SavedKitState &s = g_update.saved;
    // Starting from an empty record keeps values of an earlier snapshot out of this one, for
    // example a post-process list when the module is no longer there.
    s = SavedKitState{};
    s.saved = true;
    s.primitives = LiPrimitiveListGet ? LiPrimitiveListGet() : nullptr;
    s.lights = LiLightListGet ? LiLightListGet() : nullptr;
    s.driver = LiDriverGet();
    s.view = LiViewGet();
    s.background = LiBackgroundGet ? LiBackgroundGet() : nullptr;
    s.foreground = LiForegroundGet ? LiForegroundGet() : nullptr;
    s.environment = LiEnvironmentGet ? LiEnvironmentGet() : nullptr;
    s.lightGroups = LiLightGroupListGet ? LiLightGroupListGet() : nullptr;
    s.tone = LiToneListGet ? LiToneListGet() : nullptr;
    // A result of 0 means the module is up. Its list is reached through callbacks looked up by
    // number, and postprocessSaved tells a list that was read as null from one that couldn't be
    // read.
    if (LiModuleIsInitialised(68, 0) == 0) {
        if (auto get = reinterpret_cast<LtShaderReference *(*)()>(LiCallBackGet(0x440002))) {
            s.postprocess = get();
            s.postprocessSaved = true;
        }
    }
    s.colourControl = LiControlGet(0xC000F, &s.colour) == 0;
    if (!s.colourControl) {
        s.colour = LtData{};
        s.colour.type = LtTypeEnum;
        s.colour.value.n32 = 0xC0001;
    }
    s.ditherControl = LiControlGet(0x50008, &s.dither) == 0;
    if (!s.ditherControl)
        s.dither = RlDataNat32(1, LtTypeBoolean);
}

// Puts the snapshot back and then empties it, so a second call does nothing. The lists and shaders
// are set even when null, which removes the update's own values from the kit.
void RestoreKitState()
{
    SavedKitState &s = g_update.saved;
    if (!s.saved)
        return;
    if (LiPrimitiveListSet)
        LiPrimitiveListSet(s.primitives);
    if (LiLightListSet)
        LiLightListSet(s.lights);
    if (LiLightGroupListSet)
        LiLightGroupListSet(s.lightGroups);
    if (LiBackgroundSet)
        LiBackgroundSet(s.background);
    if (LiForegroundSet)
        LiForegroundSet(s.foreground);
    if (LiEnvironmentSet)
        LiEnvironmentSet(s.environment);
    if (LiToneListSet)
        LiToneListSet(s.tone);
    if (s.postprocessSaved && LiModuleIsInitialised(68, 0) == 0) {
        if (auto set = reinterpret_cast<LtStatus (*)(LtShaderReference *)>(LiCallBackGet(0x440001)))
            set(s.postprocess);
    }
    // Unlike the lists, a null driver or view isn't put back. If the kit had none before the
    // update, the one the update chose stays current.
    if (s.driver)
        LiDriverSet(s.driver);
    if (s.view)
        LiViewSet(s.view);
    if (s.colourControl)
        LiControlSet(0xC000F, &s.colour);
    if (s.ditherControl)
        LiControlSet(0x50008, &s.dither);
    s = SavedKitState{};
}

// The slot of a selector and its fallback.
RlRenderMethodSlot *SlotOf(RlSessionViewRecord *r, LtNat32 selector, LtNat32 *fallback)
{
    // The fallbacks form a chain from 0x8 to 0x10 to 0x1 and end at 0. A value that isn't exactly
    // one of the three selectors, 0x18 for instance, gets the shared default slot.
    switch (selector) {
    case 0x1:
        *fallback = 0;
        return &r->standard;
    case 0x8:
        *fallback = 0x10;
        return &r->active;
    case 0x10:
        *fallback = 0x1;
        return &r->automatic;
    default:
        *fallback = 0;
        return &g_update.defaultMethod;
    }
}

// A null slot or a failed query reads as no capabilities at all, so callers can test bits without
// checking the slot first.
LtNat32 Capabilities(RlRenderMethodSlot *slot)
{
    LtNat32 bits = 0;
    if (slot && !(RlRenderMethodGetAllCapabilities(slot, &bits) & 2))
        return bits;
    return 0;
}

// Methods with capability bit 0x1 or 0x2 count as interactive. RlSessionViewCheckInterrupt uses
// this to leave their renders uninterrupted.
bool Interactive(RlSessionViewRenderState *s)
{
    return s && (Capabilities(s->current) & 0x3);
}

// Image size and aspect.
LtStatus InitialiseView(RlSessionViewRecord *r, RlSessionViewRenderState *s)
{
    // The record's size is signed. A negative width or height becomes 0, which means "not given",
    // before it could turn into a huge unsigned number.
    LtNat32 width = r->width > 0 ? LtNat32(r->width) : 0, height = r->height > 0 ? LtNat32(r->height) : 0;
    _LtDriver *driver = ViewDriver(r);
    // A missing dimension is taken from the driver if its capability word has 0x1000, then from
    // the device size. The two are filled separately: with width 640 and height 0, just the height
    // is looked up.
    if (width == 0 || height == 0) {
        LtNat32 caps = 0, w = 0, h = 0;
        if (driver && DriverControl(driver, 0x1A001F, &caps) && (caps & 0x1000)) {
            if (width == 0 && DriverControl(driver, 0x1A0009, &w))
                width = w;
            if (height == 0 && DriverControl(driver, 0x1A000A, &h))
                height = h;
        }
        if (width == 0)
            width = r->deviceWidth > 0 ? LtNat32(r->deviceWidth) : 0;
        if (height == 0)
            height = r->deviceHeight > 0 ? LtNat32(r->deviceHeight) : 0;
        // Both must be non-zero from here on, because the width is divided by the height below and
        // again in RlSessionViewFitAspect.
        if (width == 0 || height == 0)
            return kRefused;
    }
    _LtView *view = FetchView(r);
    if (!view)
        return kRefused;
    LiViewSet(view);
    LtNat32 rw = 0, rh = 0;
    double aspect = 1.0;
    LiViewGetResolution(view, &rw, &rh, &aspect);
    // The tolerance grows with the aspect. Near 1.0 it is (1 + 2) * 0.00001, so a difference of
    // about 0.00003 counts as a change and smaller rounding noise doesn't.
    if (rw != width || rh != height || std::fabs(aspect - 1.0) >= (std::fabs(aspect) + 2.0) * 0.00001) {
        LiViewSetResolution(view, width, height, 1.0);
        LiViewEvaluate(view);
    }
    int32_t changes = 0;
    LtData d{};
    // Parameter 22 is read as the view's change count. End stores the count left by the last
    // update in viewChangeCount, so a difference here means the view was altered since then.
    if (LiViewGetParameter(view, 22, &d) == 0 && d.value.ptr)
        std::memcpy(&changes, d.value.ptr, sizeof changes);
    // A projection waiting in the record counts as a change too. It is applied after Begin, when
    // the view's own count has already been compared.
    if ((r->recordFlags & kStProjection) || changes != s->viewChangeCount)
        r->recordFlags |= kStViewChanged;
    else
        r->recordFlags &= ~kStViewChanged;
    // The wanted picture aspect is that of the requested size, unless the camera's own is asked
    // for below. In the first case RlSessionViewFitAspect finds both equal and keeps the size.
    double f = double(width) / double(height);
    if (r->viewFlags & kOptCameraAspect) {
        d = LtData{};
        if ((LiViewGetParameter(view, 28, &d) & 2) || !d.value.ptr)
            return kRefused;
        // The aspect is the length of the first vector over that of the second. With lengths 4 and
        // 3, f is about 1.333 and the image is fitted to that shape.
        const auto *v = static_cast<const double *>(d.value.ptr);
        const double a = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        const double b = std::sqrt(v[3] * v[3] + v[4] * v[4] + v[5] * v[5]);
        // Lengths close to zero are refused, as the quotient would be zero, infinite or
        // meaningless.
        if (a < 0.00001 || b < 0.00001)
            return kRefused;
        f = a / b;
    }
    const LtNat32 asked[2] = {width, height};
    // An unknown device size is taken as equal to the requested one, so centring then adds no
    // offset and the fit works inside the requested rectangle.
    const LtNat32 device[2] = {r->deviceWidth > 0 ? LtNat32(r->deviceWidth) : width,
                               r->deviceHeight > 0 ? LtNat32(r->deviceHeight) : height};
    const int32_t explicitOffsets[2] = {r->xOffset, r->yOffset};
    LtNat32 size[2];
    int32_t offsets[2];
    if (RlSessionViewFitAspect(asked, device, explicitOffsets, f, r->viewFlags & kOptCentre, size, offsets)) {
        char text[96];
        std::snprintf(text, sizeof text, "Modifed image-ar from (%dx%d) to (%dx%d)\n", int(width),
                      int(height), int(size[0]), int(size[1]));
        RlSessionTrace(nullptr, "%s", text);
    }
    s->imageWidth = size[0];
    s->imageHeight = size[1];
    s->xOffset = offsets[0];
    s->yOffset = offsets[1];
    // The resolution is set a second time because the fit may have changed it. The image size and
    // offsets kept in the render state are what the driver set-up and FindDamage use next.
    LiViewSetResolution(view, size[0], size[1], 1.0);
    LiViewEvaluate(view);
    return 0;
}

// Chooses the driver for this render and gives it its device, size, offset and colour settings. It
// needs the image size and offsets that InitialiseView has just stored.
LtStatus InitialiseDriver(RlSessionViewRecord *r, RlSessionViewRenderState *s)
{
    r->recordFlags &= ~kStOffscreen;
    const LtNat32 caps = Capabilities(s->current);
    // For methods with capability 0x80 no driver is set up here. The function leaves before
    // renderDriver is assigned, so that field keeps its previous value.
    if (caps & 0x80)
        return 0;
    _LtDriver *driver = ViewDriver(r);
    LtNat32 driverCaps = 0;
    const bool reports = driver && DriverControl(driver, 0x1A001F, &driverCaps);
    // A vector method on an image device draws offscreen unless the view's driver reports both
    // bits of 0x810. A driver reporting just 0x800 fails the masked comparison and is replaced,
    // provided there is a default image driver.
    if ((caps & 0x10) && (r->recordFlags & kStImage) && !(reports && (driverCaps & 0x810) == 0x810) &&
        g_update.defaultImageDriver) {
        r->recordFlags |= kStOffscreen;
        driver = static_cast<_LtDriver *>(g_update.defaultImageDriver);
    }
    s->renderDriver = driver;
    if (!driver)
        return kRefused;
    LiDriverSet(driver);
    // Window, image and session device are tried in this order, and the first bit set decides
    // which control receives the device pointer.
    if (r->recordFlags & kStWindow) {
        if (r->device)
            SetDriverPointer(driver, 0x1A0012, r->device);
    } else if (r->recordFlags & kStImage) {
        if (r->device)
            SetDriverPointer(driver, 0x1A000D, r->device);
        // Drawn offscreen, the picture reaches the device through the
        // view's own driver (it is copied there after the render), so that
        // driver is given the device as well: a file driver left without
        // one would write to its default stream.
        if (r->device && driver != ViewDriver(r))
            SetDriverPointer(ViewDriver(r), 0x1A000D, r->device);
    } else if (r->recordFlags & kStSessionDevice) {
        // A missing session device is a failure, since 2 is the failure bit. A window or image
        // view without a device goes on with whatever the driver already has.
        if (!r->device)
            return 2;
        SetDriverPointer(driver, 0x1A0027, r->device);
    }
    if (r->recordFlags & kStOffscreen) {
        // The image device itself is the image the vector output goes
        // into: the stored image is made at the image size and copied
        // to the device after the render.
        if (!LiImageCreate || !LiImageAllocateData || !RlImageSetFields)
            return kRefused;
        // The stored image is rebuilt on each offscreen set-up, because the size or offsets may
        // differ from those of the last render.
        if (r->image)
            LiImageDestroy(r->image);
        r->image = LiImageCreate();
        if (!r->image)
            return kNoMemory;
        LtImageFields fields{};
        fields.width = s->imageWidth;
        fields.height = s->imageHeight;
        fields.bitsPerPixel = 24;
        fields.xOffset = LtNat32(s->xOffset);
        fields.yOffset = LtNat32(s->yOffset);
        LtStatus status = RlImageSetFields(r->image, &fields);
        if (!(status & 2))
            status = LiImageAllocateData(r->image);
        // The pointer is nulled along with the image, so the next set-up doesn't destroy it a
        // second time.
        if (status & 2) {
            LiImageDestroy(r->image);
            r->image = nullptr;
            return status;
        }
        SetDriverPointer(driver, 0x1A000E, r->image);
    }
    if (reports && (driverCaps & 0x1000)) {
        SetDriverNatural(driver, 0x1A0009, s->imageWidth);
        SetDriverNatural(driver, 0x1A000A, s->imageHeight);
    }
    if (reports && (driverCaps & 0x2000)) {
        SetDriverNatural(driver, 0x1A000F, LtNat32(s->xOffset));
        SetDriverNatural(driver, 0x1A0010, LtNat32(s->yOffset));
    }
    if (reports && (driverCaps & 0x400)) {
        // The colour and dither controls changed here are among those SaveKitState read, so
        // RestoreKitState returns them to their values from before the update.
        LtData colour{};
        if (LiControlGet(0xC000F, &colour) == 0) {
            // c keeps the value as it was read. With 0xC0001 the control becomes 0xC0002 and
            // dithering is turned off. With 0xC0003 or 0xC0004 the control stays as it is and
            // dithering is turned on.
            const LtNat32 c = colour.value.n32;
            if (c == 0xC0001) {
                colour.value.n32 = 0xC0002;
                LiControlSet(0xC000F, &colour);
            }
            LtData dither = RlDataNat32(c == 0xC0003 || c == 0xC0004 ? 1 : 0, LtTypeBoolean);
            LiControlSet(0x50008, &dither);
        }
    }
    // The border is painted for window output by a non-interactive method whose image is offset
    // within the window. With both offsets at 0 the call is skipped.
    if ((r->recordFlags & kStWindow) && !(caps & 0x3) && (s->xOffset || s->yOffset))
        RlSessionViewPaintBorder(r);
    return 0;
}

// The list the view renders: its own, else its session's model list.
LtReference *ViewList(RlSessionViewRecord *r, LtNat32 *id)
{
    // The id goes with the list that is returned, and UpdatePrimitives compares it to notice a
    // change. All callers must therefore use this same order of preference.
    if (r->primitives) {
        *id = r->primitivesId;
        return static_cast<LtReference *>(r->primitives);
    }
    if (r->session && r->session->modelPrimitives) {
        *id = r->session->modelPrimitivesId;
        return static_cast<LtReference *>(r->session->modelPrimitives);
    }
    *id = r->renderPrimitivesId;
    return static_cast<LtReference *>(r->renderPrimitives);
}

// Decides whether the geometry counts as changed and whether the view must be refitted, then makes
// the list current. It runs before FindDamage, which reads the change bits set here.
void UpdatePrimitives(RlSessionViewRecord *r, RlSessionViewRenderState *s)
{
    r->recordFlags &= ~kStGeometryChanged;
    LtNat32 id = 0;
    LtReference *list = ViewList(r, &id);
    // Read before hadList is overwritten below, because the fit rule needs to know whether there
    // was a list before this update.
    const bool previous = s->hadList;
    // Id 0 carries no identity, so it counts as changed on each update. So does any list when the
    // last update had none.
    if (id == 0 || id != s->listId || !s->hadList) {
        s->listId = id;
        s->hadList = list != nullptr;
        r->recordFlags |= kStGeometryChanged;
    }
    // With kStKeepFit set, the first list to arrive doesn't trigger a fit (previous is false), but
    // a later change of list does. Lists with ids 20 to 22 don't cause a fit by themselves.
    if ((r->recordFlags & kStGeometryChanged) && (!(r->recordFlags & kStKeepFit) || previous) &&
        (r->primitivesId < 20 || r->primitivesId > 22) && (r->viewFlags & kOptFitOnChange))
        r->recordFlags |= kStFit;
    // A fit moves the view, so it must count as a view change. Otherwise FindDamage could take its
    // unchanged path and redraw just a part of the picture.
    if (r->recordFlags & kStFit)
        r->recordFlags |= kStViewChanged;
    if (LiPrimitiveListSet)
        LiPrimitiveListSet(list);
    // Without a list the record's bounds keep their last values.
    if (list)
        RlPrimitiveListGetBounds(list, r->bounds);
}

// Gives back the light list and light groups an earlier update took from
// the scene (the kit's current ones are cleared when they are these).
void ReleaseLights(RlSessionViewRenderState *s)
{
    // lightsSet says that this view has lists to give back, which makes repeated calls harmless.
    if (!s->lightsSet)
        return;
    if (s->lights) {
        // The kit and the snapshot may both still point at this list. Both references are cleared
        // before it is destroyed, so that neither the kit nor RestoreKitState is left with a freed
        // list.
        if (LiLightListGet && LiLightListSet && LiLightListGet() == s->lights)
            LiLightListSet(nullptr);
        if (g_update.saved.lights == s->lights)
            g_update.saved.lights = nullptr;
        if (LiShaderReferenceDestroy)
            LiShaderReferenceDestroy(s->lights, 0);
    }
    if (s->lightGroups) {
        if (LiLightGroupListGet && LiLightGroupListSet && LiLightGroupListGet() == s->lightGroups)
            LiLightGroupListSet(nullptr);
        if (g_update.saved.lightGroups == s->lightGroups)
            g_update.saved.lightGroups = nullptr;
        if (LiLightGroupReferenceDestroy)
            LiLightGroupReferenceDestroy(s->lightGroups, 0);
    }
    s->lights = nullptr;
    s->lightGroups = nullptr;
    s->lightsSet = false;
}

// Lights and light groups of a light studio (variables 0x600002 and
// 0x600006), read with the interrupt check installed; the view owns them.
LtStatus TakeLights(RlSessionViewRenderState *s, LtEntity source, LtNat32 lightsVariable,
                    LtNat32 groupsVariable)
{
    // Callers must have run ReleaseLights first, as the lists stored here overwrite the pointers
    // in the render state.
    LtData d{};
    RlSessionViewInterruptInstall(true);
    const LtStatus status = RlEntityGetVariable(source, lightsVariable, &d);
    RlSessionViewInterruptInstall(false);
    // On a failure or an interruption the render state is left untouched. An unreadable group
    // variable is tolerated further down and means there are no groups.
    if (status & (2 | kInterrupted))
        return status;
    s->lights = static_cast<LtShaderReference *>(d.value.ptr);
    d = LtData{};
    if (RlEntityGetVariable(source, groupsVariable, &d) == 0)
        s->lightGroups = static_cast<LtLightGroupReference *>(d.value.ptr);
    s->lightsSet = s->lights || s->lightGroups;
    return 0;
}

// The session manager's default lights, unless the view asks for none.
LtStatus DefaultLights(RlSessionViewRecord *r, RlSessionViewRenderState *s)
{
    if (r->viewFlags & kOptNoDefaultLights)
        return 0;
    LtEntity studio = RlLightDefaultStudio();
    if (!studio)
        return 0;
    const LtStatus status = TakeLights(s, studio, 0x600002, 0x600006);
    // Default lights are optional. An interruption is passed on so that the update stops, while
    // any other failure lets it continue without them.
    return (status & kInterrupted) ? status : 0;
}

// A shader value of an entity variable, or none.
LtShader ShaderVariable(LtEntity entity, LtNat32 variable)
{
    LtData d{};
    if (RlEntityGetVariable(entity, variable, &d) != 0)
        return nullptr;
    return static_cast<LtShader>(d.value.ptr);
}

// Backgrounds other than "plain" (406) and "two planes" (409) are shown
// through a "two planes" wrapper in front of a grey "plain" background, so
// that what the scene's background leaves open is grey; the front
// extrapolation follows the wrapped background's kind.
LtShader WrapBackground(RlSessionViewRenderState *s, LtShader background)
{
    // A background comes back unchanged when there is none, when wrapping is switched off, or when
    // it is already this view's wrapper, which would otherwise become its own front shader.
    if (!background || (g_update.bits & kUpNoWrapping) || background == s->backgroundWrapper)
        return background;
    const LtNat32 index = LiShaderGetIndex(background);
    if (index == 406 || index == 409)
        return background;
    // The wrapper and its plain background are made once for each view and kept in the render
    // state. Later updates change just the two front arguments.
    if (!s->backgroundWrapper) {
        LtShader plain = LiShaderCreate(0x50007, "plain");
        LtShader wrapper = plain ? LiShaderCreate(0x50007, "two planes") : nullptr;
        if (!wrapper) {
            // If the wrapper can't be made, the plain shader is destroyed and the scene's own
            // background is used as it is, so the render still has one.
            if (plain)
                LiShaderDestroy(plain);
            return background;
        }
        LtData grey{};
        grey.type = LtTypeColour;
        grey.value.v[0] = grey.value.v[1] = grey.value.v[2] = 0.5;
        LiShaderSetArg(plain, "colour", &grey);
        const LtData back = RlDataNat32(2, LtTypeEnum);
        LiShaderSetArg(wrapper, "back extrapolation", &back);
        LtData shader{};
        shader.type = LtTypeShader;
        shader.value.ptr = plain;
        LiShaderSetArg(wrapper, "back shader", &shader);
        s->plainBackground = plain;
        s->backgroundWrapper = wrapper;
    }
    // Index 81 gives 1, indices 84 and 337 give 0, and the rest give 2. The value is set on each
    // call because the wrapper is reused for whatever background the scene has now.
    const LtData front = RlDataNat32(index == 81 ? 1 : (index == 84 || index == 337) ? 0 : 2, LtTypeEnum);
    LiShaderSetArg(s->backgroundWrapper, "front extrapolation", &front);
    LtData shader{};
    shader.type = LtTypeShader;
    shader.value.ptr = background;
    LiShaderSetArg(s->backgroundWrapper, "front shader", &shader);
    return s->backgroundWrapper;
}

// Finds the scene, notes whether it changed and collects its lights, shaders and environment in
// the render state. Nothing is set in the kit here; SetSceneValues does that after FindDamage.
LtStatus UpdateScene(RlSessionViewRecord *r, RlSessionViewRenderState *s, bool geometryOnly)
{
    // The lists of the previous update go first, so TakeLights finds empty fields and doesn't lose
    // lists the view still owns.
    ReleaseLights(s);
    LtEntity scene = nullptr;
    if (!(r->viewFlags & kOptNoSceneLookup)) {
        // The search runs from the view's own entry (key 8) to the session's variable, the
        // session's scene and the default scene. The first one found is used.
        auto it = r->table.find(8);
        if (it != r->table.end())
            scene = it->second;
        LtData d{};
        // The variable's type is checked before its pointer is read as an entity, and the entity's
        // class before it is accepted as a scene.
        if (!scene && r->session && r->session->entity &&
            RlEntityGetVariable(r->session->entity, 0xC08808, &d) == 0 && d.type == LtTypeGenericPtr &&
            d.value.ptr && RlEntityIsOfType(static_cast<LtEntity>(d.value.ptr), 8))
            scene = static_cast<LtEntity>(d.value.ptr);
        if (!scene && r->session && r->session->scene && RlEntityIsOfType(r->session->scene, 8))
            scene = r->session->scene;
        if (!scene)
            scene = RlSceneDefault();
    }
    LtNat32 count = 0;
    if (scene)
        count = LiEntityUpdate(scene, 0);
    // The scene counts as changed when LiEntityUpdate returns another number than last time or
    // when a different entity was found. Without a scene the number is 0.
    if (count != s->sceneCount || scene != s->scene) {
        s->sceneCount = count;
        s->scene = scene;
        r->recordFlags |= kStSceneChanged;
    }
    // Cleared before the early returns below, so a geometry pass or vector output doesn't keep
    // values from an earlier scene.
    s->background = s->foreground = nullptr;
    s->environment = nullptr;
    if (geometryOnly)
        return 0;
    const LtNat32 caps = Capabilities(s->current);
    // Vector output takes no scene lights, background, foreground or
    // environment.
    if (caps & 0x10)
        return 0;
    if (!scene)
        return DefaultLights(r, s);
    if (!(r->viewFlags & kOptNoBackground))
        s->background = ShaderVariable(scene, 0x800005);
    if (!(r->viewFlags & kOptNoForeground))
        s->foreground = ShaderVariable(scene, 0x800006);
    if (!(r->viewFlags & kOptNoEnvironment)) {
        LtData d{};
        if (RlEntityGetVariable(scene, 0x800007, &d) == 0)
            s->environment = static_cast<_LtEnvironment *>(d.value.ptr);
    }
    if (!(r->viewFlags & kOptNoSceneLights)) {
        const LtStatus status = TakeLights(s, scene, 0x800002, 0x80000A);
        // A failure to read the scene's lights ends the update, unlike one in the default lights.
        // A scene without a light list isn't a failure and reaches the fallback below.
        if (status & (2 | kInterrupted))
            return status;
    }
    // This also serves views that refuse scene lights. To get no lights from either source, a view
    // needs kOptNoSceneLights and kOptNoDefaultLights together.
    if (!s->lights) {
        const LtStatus status = DefaultLights(r, s);
        if (status & kInterrupted)
            return status;
    }
    s->background = WrapBackground(s, s->background);
    return 0;
}

// The scene's values become the kit's for the render.
void SetSceneValues(RlSessionViewRenderState *s)
{
    // Null values are passed on as well, which clears what the kit held before. The earlier values
    // are in the snapshot and return with RestoreKitState.
    if (LiLightListSet)
        LiLightListSet(s->lights);
    if (LiLightGroupListSet)
        LiLightGroupListSet(s->lightGroups);
    if (LiBackgroundSet)
        LiBackgroundSet(s->background);
    if (LiForegroundSet)
        LiForegroundSet(s->foreground);
    if (LiEnvironmentSet)
        LiEnvironmentSet(s->environment);
}

// Decides whether the render may be limited to a sub-image. It needs the change bits from the
// view, primitive and scene steps and the image size, so Begin calls it after all of them.
void FindDamage(RlSessionViewRecord *r, RlSessionViewRenderState *s, bool methodChanged)
{
    LtNat32 id = 0;
    LtReference *list = ViewList(r, &id);
    if (!list)
        return;
    r->recordFlags &= ~(kStUseSubImage | kStFirstRegion);
    const LtNat32 caps = Capabilities(s->current);
    bool tracking = false;
    // When nothing changed and the method is the same (or view flag 0x20000 is set), the region
    // already in the record is used if a partial update was asked for. Otherwise, with
    // kOptPartial, the region is worked out from the changed primitives.
    if (!(caps & 0x83) && (!methodChanged || (r->viewFlags & 0x20000)) && !(r->recordFlags & kStChanges)) {
        if (r->recordFlags & kStPartialAsked)
            r->recordFlags |= kStUseSubImage;
    } else if (r->viewFlags & kOptPartial) {
        // kStFirstRegion makes the next damaged rectangle replace the region. If it is still set
        // after the loop, no rectangle was added.
        r->recordFlags |= kStUseSubImage | kStFirstRegion;
        tracking = true;
    }
    if ((r->recordFlags & kStChanges) && tracking) {
        // The list is a ring, so the loop stops on coming back to its start. The null test covers
        // an open list.
        LtReference *node = list;
        do {
            auto *p = static_cast<LtPrimitive>(node->object);
            if (p && (RlPrimitiveUpdateTree(p, nullptr, g_update.changeBits) & 0x8000000)) {
                // The bounds function takes a list, so the primitive is put in a temporary one of
                // its own. It is released with 0, which leaves the primitive alone.
                LtReference *one = LiPrimitiveReferenceCreate ? LiPrimitiveReferenceCreate(p) : nullptr;
                double box[6];
                int32_t rectangle[4];
                const bool bounded = one && RlPrimitiveListGetBounds(one, box) == 0 &&
                                     LiViewProjectBoundsToImage &&
                                     !(LiViewProjectBoundsToImage(box, rectangle) & 2);
                if (one && LiPrimitiveReferenceDestroy)
                    LiPrimitiveReferenceDestroy(one, 0);
                // A changed primitive whose place in the image can't be found could be anywhere,
                // so the whole image is rendered. Nothing later in the loop sets the flag again.
                if (!bounded) {
                    r->recordFlags &= ~kStUseSubImage;
                } else {
                    char text[96];
                    std::snprintf(text, sizeof text, "Prim (0x%p): [%d %d] [%d %d]\n", static_cast<void *>(p),
                                  rectangle[0], rectangle[1], rectangle[2], rectangle[3]);
                    RlSessionTrace(nullptr, "%s", text);
                    RlSessionViewAddDamage(r->region, rectangle, r->recordFlags & kStFirstRegion,
                                           s->imageWidth, s->imageHeight);
                    r->recordFlags &= ~kStFirstRegion;
                }
            }
            node = node->next;
        } while (node && node != list);
    }
    // Indices 0 and 1 are the horizontal limits, 2 and 3 the vertical ones. For a 640 by 480
    // image, 0, 639, 0, 479 already covers everything, and a sub-image would save nothing.
    const bool whole = r->region[0] <= 0 && r->region[2] <= 0 && r->region[1] >= int32_t(s->imageWidth) - 1 &&
                       r->region[3] >= int32_t(s->imageHeight) - 1;
    // Tracking that ended without a rectangle leaves an old region in the record, so the sub-image
    // is dropped and the whole image drawn.
    if ((r->recordFlags & kStUseSubImage) && ((tracking && (r->recordFlags & kStFirstRegion)) || whole))
        r->recordFlags &= ~kStUseSubImage;
}

// The failure of a begin step: everything put back.
LtStatus BeginFailed(RlSessionViewRecord *r, RlSessionViewRenderState *s, const char *message,
                     LtStatus status, bool progressOpen)
{
    // Undoes what Begin did, much as End does after a successful update. RlSessionViewUpdate
    // returns straight after it, so End must not run as well.
    if (message)
        RlSessionViewTraceFailure(message);
    g_update.bits &= ~kUpInterruptible;
    // progressOpen is false when RlProgressBegin itself failed, as there is then no progress
    // report to close.
    if (progressOpen && r->session)
        RlProgressEnd(r->session->entity, kProgressId);
    RestoreKitState();
    RlSessionFileHooksPop();
    s->updating &= ~LtNat32(0x01);
    RlRenderContextEndUpdate(r->session ? r->session->entity : nullptr);
    g_update.currentView = nullptr;
    g_update.currentEntity = g_update.currentSession = nullptr;
    return status;
}

// kind: the request selector that chose the method, 0 for the view's
// current method.
LtStatus Begin(RlSessionViewRecord *r, RlSessionViewRenderState *s, LtNat32 request, LtNat32 kind,
               bool *failed)
{
    *failed = true;
    // Nothing has been changed yet, so this refusal needs no clean-up and doesn't go through
    // BeginFailed.
    if (!r->session)
        return kRefused;
    g_update.bits &= ~kUpInterruptible;
    s->updating |= 0x01;
    // The thread and the cleared answer must be in place before the first interrupt check.
    // Otherwise that check would treat this thread as a worker and return an old answer.
    g_updatingThread.store(std::this_thread::get_id());
    g_applicationAnswer.store(0);
    g_update.currentView = r;
    g_update.currentEntity = r->entity;
    g_update.currentSession = r->session->entity;
    // This must come before InitialiseView, which already changes the kit's current view.
    SaveKitState();
    RlSessionFileHooksPush(0);
    LtStatus status = RlProgressBegin(r->session->entity, kProgressId, 1, kProgressMessage, nullptr, 0);
    if (status & 2)
        return BeginFailed(r, s, "Begin error", status, false);
    // With no method chosen by the request, the one remembered in the main slot serves, as long as
    // it has a shader.
    if (!s->current && r->main.shader)
        s->current = &r->main;
    // The scene's lights, backgrounds and the radiosity display read the
    // view, its method and the update's number from the session's render
    // context while the update runs.
    RlRenderContextBeginUpdate(r->session->entity, r->entity, r->recordFlags, kind, s->current,
                               Capabilities(s->current));
    // A geometry-only pass needs no method and makes no interrupt check of its own here. It still
    // updates the view, driver, primitives and scene, but stops before the damage and the scene
    // values.
    const bool geometryOnly = request & kGeometryOnly;
    if (!geometryOnly) {
        if (!s->current)
            return BeginFailed(r, s, "No update method", kRefused, true);
        status = RlSessionViewCheckInterrupt();
        if (status)
            return BeginFailed(r, s, "Interrupted", status, true);
    }
    if ((request & kFromExecute) && r->session->entity)
        LiEntityAction(r->session->entity, 0xC08001, nullptr);
    // The order matters from here. The driver needs the image size and offsets from the view step,
    // and FindDamage needs the change bits of the view, primitive and scene steps.
    status = InitialiseView(r, s);
    if (status & 2)
        return BeginFailed(r, s, "Initialise view error", status, true);
    status = InitialiseDriver(r, s);
    if (status & 2)
        return BeginFailed(r, s, "Initialise driver error", status, true);
    UpdatePrimitives(r, s);
    status = UpdateScene(r, s, geometryOnly);
    if (status & (2 | kInterrupted))
        return BeginFailed(r, s, "Update scene error", status, true);
    *failed = false;
    if (geometryOnly)
        return 0;
    // The method is compared with the last one used by slot address, not by content.
    FindDamage(r, s, s->current != s->lastUsed);
    SetSceneValues(s);
    return 0;
}

// Closes an update that Begin opened successfully, whether the render finished or was interrupted.
void End(RlSessionViewRecord *r, RlSessionViewRenderState *s)
{
    if ((r->recordFlags & kStViewChanged) && r->session)
        RlSessionNotifyDispatch(r->session->entity, 1, 505, nullptr, nullptr, 0);
    if (_LtView *view = KitView(r)) {
        // The view is evaluated before its change count is stored, so changes made by this update
        // itself, such as a fit or new clipping, don't look like the application's at the next
        // one.
        LiViewEvaluate(view);
        LtData d{};
        if (LiViewGetParameter(view, 22, &d) == 0 && d.value.ptr)
            std::memcpy(&s->viewChangeCount, d.value.ptr, sizeof s->viewChangeCount);
    }
    g_update.bits &= ~kUpInterruptible;
    if (r->session)
        RlProgressEnd(r->session->entity, kProgressId);
    RlRenderContextEndUpdate(r->session ? r->session->entity : nullptr);
    g_update.currentView = nullptr;
    g_update.currentEntity = g_update.currentSession = nullptr;
    RestoreKitState();
    RlSessionFileHooksPop();
    s->updating &= ~LtNat32(0x01);
}

LtStatus InterruptCallback()
{
    return RlSessionViewCheckInterrupt();
}

} // namespace

// ---- Render state --------------------------------------------------------------

RlSessionViewRenderState *RlSessionViewRenderStateOf(RlSessionViewRecord *r)
{
    // The state is made on first use. Null comes back either for a null record or when memory runs
    // out, and callers tell the two apart with r ? kNoMemory : kRefused.
    if (!r)
        return nullptr;
    if (!r->renderState) {
        // Serials start at 1 and count upwards across all views, so a new state doesn't take the
        // number of one already released.
        static LtNat32 serials = 0;
        r->renderState = new (std::nothrow) RlSessionViewRenderState;
        if (r->renderState)
            r->renderState->serial = ++serials;
    }
    return r->renderState;
}

void RlSessionViewRenderStateRelease(RlSessionViewRecord *r)
{
    if (!r || !r->renderState)
        return;
    // The interrupt check reads the current view's render state, so a view being released must
    // stop being the current one.
    if (g_update.currentView == r)
        g_update.currentView = nullptr;
    RlSessionViewRenderState *s = r->renderState;
    ReleaseLights(s);
    if (s->backgroundWrapper) {
        // The wrapper may still be the kit's background. It is taken out before it is destroyed,
        // and the plain background that it refers to is destroyed after it.
        if (LiBackgroundGet && LiBackgroundSet && LiBackgroundGet() == s->backgroundWrapper)
            LiBackgroundSet(nullptr);
        LiShaderDestroy(s->backgroundWrapper);
    }
    if (s->plainBackground)
        LiShaderDestroy(s->plainBackground);
    RlSessionViewToneRelease(s);
    RlSessionViewScreenBufferRelease(s);
    RlSessionViewIIRRelease(s);
    delete r->renderState;
    r->renderState = nullptr;
}

RlSessionViewRecord *RlSessionViewUnderUpdate()
{
    return g_update.currentView;
}

// Returns a reference into the shared state, so a caller's assignment takes effect at once for all
// views. Change single bits and leave the others as they are.
LtNat32 &RlSessionViewUpdateBits()
{
    return g_update.bits;
}

RlRenderMethodSlot *RlSessionViewDefaultMethod()
{
    // The default is kept non-empty: wireframe whenever it holds nothing.
    RlRenderMethodSlot &m = g_update.defaultMethod;
    // Before the start step made its interface, the pass alone serves.
    if (!m.id && !m.shader && !m.entity)
        m.id = kDefaultMethod;
    return &m;
}

LtNat32 RlSessionViewMethodCapabilities(RlSessionViewRecord *r)
{
    return r && r->renderState ? Capabilities(r->renderState->current) : 0;
}

void RlSessionViewTraceFailure(const char *message)
{
    Trace("Session view update failed: \"%s\"\n", message);
}

// ---- Render-method resolution ------------------------------------------------

RlRenderMethodSlot *RlSessionViewResolveRenderMethod(RlSessionViewRecord *r, LtNat32 selector,
                                                     LtNat32 visited)
{
    // The result is never null, because each path that finds no usable slot ends at the default
    // method.
    if (!r || selector == 0)
        return RlSessionViewDefaultMethod();
    // visited stops redirects that go in circles. If the active slot redirects to 0x10 and the
    // automatic one back to 0x8, both bits are set after two rounds and the default method is
    // returned.
    while (selector && !(visited & selector)) {
        LtNat32 fallback = 0;
        RlRenderMethodSlot *slot = SlotOf(r, selector, &fallback);
        visited |= selector;
        if (slot == &g_update.defaultMethod)
            break;
        // A slot with an entity is resolved through it, whatever its id says. Redirect ids are
        // followed for slots without one.
        if (!slot->entity && slot->id == kRedirect8) {
            selector = 0x8;
            continue;
        }
        if (!slot->entity && slot->id == kRedirect16) {
            selector = 0x10;
            continue;
        }
        if (!slot->entity && slot->id == kRedirect1) {
            selector = 0x1;
            continue;
        }
        // A slot that can't be resolved passes the search to its fallback, so a broken 0x8 slot
        // tries 0x10 and then 0x1.
        if (RlRenderMethodResolve(slot) == 0)
            return slot;
        selector = fallback;
    }
    return RlSessionViewDefaultMethod();
}

RlRenderMethodSlot *RlSessionViewCurrentRenderMethod(RlSessionViewRecord *r)
{
    RlSessionViewRenderState *s = RlSessionViewRenderStateOf(r);
    if (!s)
        return nullptr;
    if (!s->lastUsed) {
        // Before any render has been remembered, the view's default update bits choose the method.
        // The built-in 0x40005 contains 0x1 and so leads to the standard slot.
        const LtNat32 defaults = r->defaultUpdate ? r->defaultUpdate : 0x40005;
        for (LtNat32 selector : {0x1u, 0x10u, 0x8u})
            if (defaults & selector)
                return RlSessionViewResolveRenderMethod(r, selector, 0);
        return RlSessionViewResolveRenderMethod(r, 0, 0);
    }
    // The last slot is returned while it still resolves and matches the copy in main. If it was
    // edited or became unusable after the render, main still describes the method that was used.
    if (RlRenderMethodResolve(s->lastUsed) != 0 || RlRenderMethodDiffers(s->lastUsed, &r->main))
        return &r->main;
    return s->lastUsed;
}

RlRenderMethodSlot *RlSessionViewStoredImageMethod(RlSessionViewRecord *r)
{
    return RlSessionViewCurrentRenderMethod(r);
}

// Copies the current method into main, so that it can still be named after its slot has changed.
// It fails when no method has been chosen yet.
LtStatus RlSessionViewRememberRenderMethod(RlSessionViewRecord *r)
{
    RlSessionViewRenderState *s = r ? r->renderState : nullptr;
    if (!s || !s->current)
        return kRefused;
    // When both describe the same method the copy is skipped, and with it the destruction and
    // copying of the shader.
    if (s->current != &r->main && RlRenderMethodDiffers(s->current, &r->main)) {
        RlRenderMethodClear(&r->main);
        r->main.id = s->current->entity ? kRlRenderMethodEntityId : s->current->id;
        // main receives its own copy of the shader, so a later change to the source slot doesn't
        // reach it.
        r->main.shader = s->current->shader && LiShaderCopy ? LiShaderCopy(s->current->shader) : nullptr;
    }
    if (s->current != &r->main)
        s->lastUsed = s->current;
    return 0;
}

LtStatus RlSessionViewGetBounds(LtEntity view, double bounds[6])
{
    if (!bounds)
        return kRefused;
    LtData d{};
    // Without an entity from the caller, the view under update is used. If that gives no bounds,
    // the variable 0xC0800C of the null entity is read.
    LtEntity e = view ? view : g_update.currentEntity;
    if (e && RlEntityGetVariable(e, 0xB0800C, &d) == 0) {
        std::memcpy(bounds, d.value.v, sizeof(double) * 6);
        return 0;
    }
    d = LtData{};
    const LtStatus status = RlEntityGetVariable(nullptr, 0xC0800C, &d);
    if (status == 0) {
        std::memcpy(bounds, d.value.v, sizeof(double) * 6);
        return 0;
    }
    // The last resort is a unit cube around the origin, with -0.5 at even indices and 0.5 at odd
    // ones. The bounds are then usable, but the returned status still reports the failed read.
    for (int i = 0; i < 6; ++i)
        bounds[i] = (i % 2) ? 0.5 : -0.5;
    return status;
}

// ---- Pure helpers ----------------------------------------------------------------

int RlSessionViewFitAspect(const LtNat32 asked[2], const LtNat32 device[2], const int32_t explicitOffsets[2],
                           double f, bool centre, LtNat32 size[2], int32_t offsets[2])
{
    // asked[1] must not be 0, and neither may device[1] when no explicit offsets are given.
    // InitialiseView makes sure of both.
    const double g = double(asked[0]) / double(asked[1]);
    const bool given = explicitOffsets[0] || explicitOffsets[1];
    // Aspects this close count as equal, and the requested size is kept. At 1.333 the tolerance is
    // about 0.0037, which absorbs the rounding to whole pixels.
    if (std::fabs(f - g) < (std::fabs(f) + std::fabs(g) + 1.0) * 0.001) {
        size[0] = asked[0];
        size[1] = asked[1];
        if (given) {
            offsets[0] = explicitOffsets[0];
            offsets[1] = explicitOffsets[1];
        } else if (centre) {
            // The comparison comes before the subtraction because the sizes are unsigned. A 1000
            // pixel device and a 640 pixel image give an offset of 180.
            offsets[0] = device[0] > asked[0] ? int32_t((device[0] - asked[0]) / 2) : 0;
            offsets[1] = device[1] > asked[1] ? int32_t((device[1] - asked[1]) / 2) : 0;
        } else {
            offsets[0] = offsets[1] = 0;
        }
        return 0;
    }
    // Explicit offsets keep the picture inside the requested rectangle. Without them it may grow
    // to fill the whole device.
    const LtNat32 area[2] = {given ? asked[0] : device[0], given ? asked[1] : device[1]};
    offsets[0] = offsets[1] = 0;
    // The side that limits the picture is kept in full and the other follows from f. In an 800 by
    // 600 area, f = 2 gives 800 by 400 with a centred vertical offset of 100, and f = 1 gives 600
    // by 600 with a horizontal one of 100.
    if (f > double(area[0]) / double(area[1])) {
        size[0] = area[0];
        size[1] = LtNat32(double(area[0]) / f + 0.5);
        if (centre && area[1] > size[1])
            offsets[1] = int32_t((area[1] - size[1]) / 2);
    } else {
        size[1] = area[1];
        size[0] = LtNat32(f * double(area[1]) + 0.5);
        if (centre && area[0] > size[0])
            offsets[0] = int32_t((area[0] - size[0]) / 2);
    }
    // An extreme aspect can round a side to 0. One pixel is kept, so the image isn't empty.
    if (size[0] == 0)
        size[0] = 1;
    if (size[1] == 0)
        size[1] = 1;
    // Explicit offsets are added to the centring offset here, while in the equal-aspect case above
    // they replace it.
    offsets[0] += explicitOffsets[0];
    offsets[1] += explicitOffsets[1];
    return 1;
}

void RlSessionViewClampClipping(LtNat32 projection, bool keepNegativeNear, double *nearDistance,
                                double *farDistance)
{
    // Projection 2 can't keep a negative near distance, whatever the option says. Near -5 with far
    // 20 becomes 0 and 20, and near -5 with far -1 becomes 0 and 1000, so that far stays beyond
    // near.
    if ((projection == 2 || !keepNegativeNear) && *nearDistance < 0.0) {
        *nearDistance = 0.0;
        if (*farDistance < 0.0)
            *farDistance = 1000.0;
    }
}

// Grows a region stored as minimum and maximum x, then minimum and maximum y. The first rectangle
// replaces the old contents and later ones are merged in.
void RlSessionViewAddDamage(int32_t region[4], const int32_t rectangle[4], bool first, LtNat32 width,
                            LtNat32 height)
{
    int32_t r[4] = {rectangle[0], rectangle[1], rectangle[2], rectangle[3]};
    auto clamp = [](int32_t v, int32_t limit) { return v < 0 ? 0 : (v > limit ? limit : v); };
    // Clamping is to 0 and to the size itself, both included. In a 640 pixel wide image, -10 to
    // 700 becomes 0 to 640.
    r[0] = clamp(r[0], int32_t(width));
    r[1] = clamp(r[1], int32_t(width));
    r[2] = clamp(r[2], int32_t(height));
    r[3] = clamp(r[3], int32_t(height));
    if (first) {
        std::memcpy(region, r, sizeof r);
        return;
    }
    // The result is one rectangle around both. Merging x from 10 to 50 with x from 200 to 240
    // gives 10 to 240, including the untouched pixels between.
    region[0] = std::min(region[0], r[0]);
    region[1] = std::max(region[1], r[1]);
    region[2] = std::min(region[2], r[2]);
    region[3] = std::max(region[3], r[3]);
}

// ---- The interrupt check ---------------------------------------------------------

LtStatus RlSessionViewCheckInterrupt(void)
{
    // Without an update under way there is nothing to stop, so the answer is 0.
    RlSessionViewRecord *r = g_update.currentView;
    if (!r)
        return 0;
    RlSessionViewRenderState *s = r->renderState;
    // Interactive methods run to the end by default. They can be stopped while the updating word
    // has 0x20000, which the tone set-up puts there, or while kUpInterruptible is set.
    if ((r->recordFlags & kStNotInterruptible) ||
        (Interactive(s) && !(s->updating & 0x20000) && !(g_update.bits & kUpInterruptible)))
        return 0;
    // The session's own interrupt flag comes before the thread test, so workers see it directly as
    // well.
    if (RlSessionInterruptGet())
        return kInterrupted;
    if (std::this_thread::get_id() != g_updatingThread.load())
        return g_applicationAnswer.load();
    if (r->session && r->session->entity) {
        LtData arguments[3] = {RlDataPointer(r->entity), RlDataNat32(s && s->current ? s->current->id : 0),
                               RlDataPointer(s && s->current ? s->current->shader : nullptr)};
        // The pointer helper is also used for the shader, so the argument's type is set by hand
        // afterwards.
        arguments[2].type = 52;
        // An answer of 6 means stop. It is stored before returning, so that worker threads calling
        // this check get the same result.
        if (RlSessionNotifyDispatch(r->session->entity, 10, 501, nullptr, arguments, 3) == 6) {
            g_applicationAnswer.store(kInterrupted);
            return kInterrupted;
        }
    }
    return 0;
}

// Calls with true and false must be paired. Just the outermost pair touches the driver, so helpers
// such as TakeLights can install the check again inside a longer installation.
void RlSessionViewInterruptInstall(bool install)
{
    if (install) {
        if (g_update.interruptNesting++ == 0) {
            g_update.interruptDriver = LiDriverGet();
            // Cleared first, so that if the driver doesn't report a callback, null is what gets
            // put back later.
            g_update.keptInterrupt = nullptr;
            LiDriverGetCallBack(g_update.interruptDriver, kDriverInterrupt, &g_update.keptInterrupt);
            LiDriverSetCallBack(g_update.interruptDriver, kDriverInterrupt,
                                reinterpret_cast<LtFunc>(InterruptCallback));
        }
        return;
    }
    if (g_update.interruptNesting > 0 && --g_update.interruptNesting == 0) {
        // The callback goes back into the driver it was taken from, even if another driver has
        // become current in the meantime. A surplus call with false is ignored by the nesting
        // test.
        LiDriverSetCallBack(g_update.interruptDriver, kDriverInterrupt, g_update.keptInterrupt);
        g_update.interruptDriver = nullptr;
        g_update.keptInterrupt = nullptr;
    }
}

namespace
{

// The view's radiosity control (its entity of class 20) as the update
// reads it: the entity's prepared shader and its "enabled" and "continue
// after interrupt" switches; without a readable shader the view shows no
// radiosity.
void ReadRadiosityControl(RlSessionViewRecord *r, RlSessionViewRenderState *s)
{
    s->radiosityShader = nullptr;
    // Just the enabled bit is reset up front. The continue bit keeps its earlier value when no
    // shader is found or the argument can't be read.
    s->radiosityBits &= ~kRlViewRadiosityEnabled;
    auto it = r->table.find(kRlViewRadiosityControlKey);
    LtEntity control = it == r->table.end() ? nullptr : it->second;
    // The control may be a link to another entity. If the link resolves, its target is read;
    // otherwise the entity itself is used.
    if (control)
        if (LtEntity target = RlEntityResolveLink(control, control, 1, nullptr))
            control = target;
    LtData prepared{};
    if (!control || RlEntityGetVariable(control, 0x1400004, &prepared) != 0 || !prepared.value.ptr ||
        !LiShaderGetArg)
        return;
    auto shader = static_cast<LtShader>(prepared.value.ptr);
    s->radiosityShader = shader;
    LtData enabled{}, resume{};
    if (LiShaderGetArg(shader, "enabled", &enabled) == 0 && enabled.value.n32)
        s->radiosityBits |= kRlViewRadiosityEnabled;
    if (LiShaderGetArg(shader, "continue after interrupt", &resume) == 0)
        s->radiosityBits = resume.value.n32 ? s->radiosityBits | kRlViewRadiosityContinue
                                            : s->radiosityBits & ~kRlViewRadiosityContinue;
}

} // namespace

// ---- The update ------------------------------------------------------------------

LtStatus RlSessionViewUpdate(RlSessionViewRecord *r, LtNat32 request)
{
    RlSessionViewRenderState *s = RlSessionViewRenderStateOf(r);
    if (!s)
        return r ? kNoMemory : kRefused;
    // A request without selector bits repeats the selectors of the last update. In 0x80000008, for
    // example, the mask leaves 0x08 and drops the execute bit.
    s->selector = request & kSelectorBits;
    if (!s->selector)
        s->selector = s->lastSelector;
    // The slot serving this request: the selectors in the execute's
    // order, else the current method.
    s->current = nullptr;
    LtNat32 kind = 0;
    // The resolver returns the default method at worst, so the first selector present, in the
    // order 0x1, 0x10, 0x8, settles the choice. The later ones aren't tried.
    for (LtNat32 selector : {0x1u, 0x10u, 0x8u})
        if ((s->selector & selector) && !s->current) {
            s->current = RlSessionViewResolveRenderMethod(r, selector, 0);
            if (s->current)
                kind = selector;
        }
    if (!s->current && (request & 0x2))
        s->current = RlSessionViewCurrentRenderMethod(r);
    bool failed = false;
    LtStatus status = Begin(r, s, request, kind, &failed);
    // BeginFailed has already put everything back by now, or nothing was changed, so End isn't
    // called.
    if (failed)
        return status;
    if (request & kGeometryOnly) {
        // The change bits stay set after a geometry pass, so the next full render still sees what
        // changed.
        End(r, s);
        return 0;
    }
    _LtView *view = KitView(r);
    if (r->recordFlags & kStUseSubImage) {
        const LtNat32 rectangle[4] = {LtNat32(r->region[0]), LtNat32(r->region[1]), LtNat32(r->region[2]),
                                      LtNat32(r->region[3])};
        LiViewSetSubImage(view, rectangle);
        RlSessionTrace(nullptr, "Using sub-image\n");
    }
    LtNat32 id = 0;
    if (view && ViewList(r, &id)) {
        if (r->recordFlags & kStFit) {
            double bounds[6];
            const bool own =
                (r->viewFlags & kOptFitOwnBounds) && RlSessionViewGetBounds(r->entity, bounds) == 0;
            // Own bounds are used if the view asks for them and they could be read. Otherwise null
            // is passed, and the fit isn't given a box.
            if (LiViewFit)
                LiViewFit(view, own ? bounds : nullptr);
            // A fit is asked for once. Leaving the bit set would refit the view at each update and
            // undo the user's camera moves.
            r->recordFlags &= ~kStFit;
        }
        double nearDistance = 0, farDistance = 0;
        // The clipping distances are worked out after the fit, because the fit can change the view
        // they depend on.
        if (!(r->viewFlags & kOptNoBoundsClipping) && LiViewGetBoundsClipping &&
            LiViewGetBoundsClipping(view, nullptr, &nearDistance, &farDistance) == 0) {
            // 2 is the value for which RlSessionViewClampClipping allows no negative near
            // distance, so an unreadable projection gets the stricter treatment.
            LtNat32 projection = 2;
            LtData d{};
            if (LiViewGetParameter(view, 11, &d) == 0 && d.value.ptr)
                std::memcpy(&projection, d.value.ptr, sizeof projection);
            RlSessionViewClampClipping(projection, r->viewFlags & kOptKeepNegativeNear, &nearDistance,
                                       &farDistance);
            LiViewSetClipping(view, nearDistance, farDistance);
        }
    }
    if ((r->recordFlags & kStProjection) && view) {
        // The two low bits are themselves the projection value handed to the kit. They are cleared
        // afterwards, which makes the request count once.
        LiViewSetProjection(view, r->recordFlags & kStProjection);
        r->recordFlags &= ~kStProjection;
    }
    if (r->lfrtFlags & 0x02) {
        LtData on = RlDataNat32(1, LtTypeBoolean);
        LiControlSet(0x48001F, &on);
    }
    // A view whose radiosity control is enabled shows its session's
    // radiosity solution: the radiosity update carries the solution on
    // and draws it through RlSessionViewRenderForRadiosity.
    ReadRadiosityControl(r, s);
    if (s->radiosityBits & kRlViewRadiosityEnabled) {
        RlSessionViewInterruptInstall(true);
        RlRadiosityViewState *radiosity = RlRadiosityViewStateOf(r);
        status = radiosity ? RlRadiosityViewUpdate(radiosity, request) : kNoMemory;
        RlSessionViewInterruptInstall(false);
    } else {
        status = RlSessionViewRenderForRadiosity(r);
    }
    // An interrupted render keeps its resume row; any other result starts the next render from row
    // 0.
    if (!(status & kInterrupted))
        s->resumeRow = 0;
    // Stored after the render, since the tone set-up still compares against the selector of the
    // previous update.
    s->lastSelector = s->selector;
    End(r, s);
    // A finished render has seen every change; an interrupted or failed one
    // leaves them for the next.
    if (!(status & (2 | kInterrupted)))
        r->recordFlags &= ~kStChanges;
    return status;
}

// Sets up the tone list and renders. The update calls it directly for a view without radiosity.
LtStatus RlSessionViewRenderForRadiosity(RlSessionViewRecord *r)
{
    RlSessionViewRenderState *s = RlSessionViewRenderStateOf(r);
    if (!s)
        return r ? kNoMemory : kRefused;
    LtData kept{};
    // The control is switched off for the render and put back at the end. If it couldn't be read,
    // it isn't touched at all.
    const bool keptGl = LiControlGet(0x6F0015, &kept) == 0;
    if (keptGl) {
        LtData off = RlDataNat32(0, LtTypeBoolean);
        LiControlSet(0x6F0015, &off);
    }
    // The radiosity display mode of the session picks the tone mapping.
    const LtNat32 mode = r->session ? RlRadiosityStateGetMode(&r->session->radiosity) : 0;
    RlSessionViewInterruptInstall(true);
    const LtStatus toned = RlSessionViewSetupTone(r, mode, mode != s->toneMode);
    RlSessionViewInterruptInstall(false);
    // The mode is recorded unless the set-up failed. After a failure that reached the rebuild,
    // toneMode holds an impossible value, so the next render tries again.
    if (!(toned & 2))
        s->toneMode = mode;
    LtStatus status = RlSessionViewRender(r);
    // A failed tone set-up doesn't prevent the render, but its bits are merged into the result so
    // that the caller still learns of it.
    if (toned & 2)
        status |= toned;
    if (keptGl)
        LiControlSet(0x6F0015, &kept);
    return status;
}

// ---- Tone list ----------------------------------------------------------------

void RlSessionViewToneRelease(RlSessionViewRenderState *s)
{
    if (!s || !s->tone)
        return;
    // The state lets go of the list first. The kit and the snapshot are then cleared if they hold
    // it too, and the list is freed last.
    RlGenericReference *list = s->tone;
    s->tone = nullptr;
    if (LiToneListGet && LiToneListSet && LiToneListGet() == list)
        LiToneListSet(nullptr);
    if (g_update.saved.tone == list)
        g_update.saved.tone = nullptr;
    // The view owns the tone shaders as well, so the callback destroys the shader in each node
    // along with the list.
    LiGenericReferenceDestroy(list, [](void *shader) {
        if (shader)
            LiShaderDestroy(static_cast<LtShader>(shader));
    });
}

LtStatus RlSessionViewSetupTone(RlSessionViewRecord *r, LtNat32 mode, bool modeChanged)
{
    RlSessionViewRenderState *s = RlSessionViewRenderStateOf(r);
    if (!s)
        return r ? kNoMemory : kRefused;
    const LtNat32 caps = Capabilities(s->current);
    // The old list is kept in two cases: the mode is the same and the selector has neither 0x1 nor
    // 0x10, or nothing changed and the last selector wasn't 0x08. It is set again because
    // RestoreKitState removed it after the last update.
    if ((!modeChanged && !(s->selector & 0x11)) ||
        (!(r->recordFlags & kStChanges) && !(s->lastSelector & 0x08))) {
        if (LiToneListSet)
            LiToneListSet(s->tone);
        // This value lacks the failure bit, so callers treat it as success. It differs from the 0
        // that follows a rebuild.
        return 0x8000000;
    }
    // No mode has this value. If the rebuild below fails, the next call sees a changed mode and
    // starts over.
    s->toneMode = 0xFFFFFFFFu;
    if (LiModuleIsInitialised(68, 0) != 0 || (caps & 0x30)) {
        // Without the post-process module, or for vector output and
        // methods that tone nothing, the render has no tone list.
        if (LiToneListSet)
            LiToneListSet(nullptr);
        return 0x8000000;
    }
    RlGenericReference *made = nullptr;
    // Modes other than 1 and 2 leave made null. The code below then releases the old list and
    // renders without tone mapping.
    if (mode == 1 || mode == 2) {
        LtShader tone = LiShaderCreate(0x5000C, mode == 1 ? "scale" : "polynomial approximation");
        if (!tone)
            return kNoMemory;
        made = LiGenericReferenceCreate(tone);
        if (!made) {
            LiShaderDestroy(tone);
            return kNoMemory;
        }
        const LtNat32 updating = s->updating;
        // The marker lets RlSessionViewCheckInterrupt stop the set-up even for an interactive
        // method. The previous word is put back whether or not the set-up succeeds.
        s->updating = 0x20000;
        LtStatus status = r->session ? RlProgressBegin(r->session->entity, 0x170700, 1, 618, nullptr, 0) : 0;
        if (!(status & 2)) {
            status = LiToneListAutoSetup ? LiToneListAutoSetup(made) : kRefused;
            if (r->session)
                RlProgressEnd(r->session->entity, 0x170700);
        }
        s->updating = updating;
        if (status & 2) {
            // Given no callback, the list's destruction leaves the shader, which is destroyed
            // separately. The view's old tone list hasn't been touched at this point.
            LiGenericReferenceDestroy(made, nullptr);
            LiShaderDestroy(tone);
            return status;
        }
    }
    // The old list is released after the new one is complete, so a failed set-up doesn't cost the
    // view its working list.
    RlSessionViewToneRelease(s);
    s->tone = made;
    if (LiToneListSet)
        LiToneListSet(s->tone);
    return 0;
}

// ---- Per-file steps ------------------------------------------------------------

LtStatus RlSessionViewUpdateInitialise()
{
    // Refused while already started, because the reset below would drop the default method and the
    // GL record without releasing them.
    if (g_update.started)
        return kRefused;
    g_update = ViewUpdateState{};
    g_update.defaultImageDriver = RlSessionViewImageDriver();
    g_update.started = true;
    return 0;
}

// May run repeatedly. It fills in just what is still missing, so a default method that already has
// its shader is kept, while the wrapping bit is decided afresh.
LtStatus RlSessionViewUpdateStart()
{
    if (!g_update.started)
        return kRefused;
    // Asks again in case the image driver wasn't available when the initialise step ran.
    if (!g_update.defaultImageDriver)
        g_update.defaultImageDriver = RlSessionViewImageDriver();
    if (!g_update.defaultMethod.shader)
        RlRenderMethodSetId(&g_update.defaultMethod, kDefaultMethod);
    // The id is set even if the call above couldn't give the slot a shader, so the slot still
    // names the default method.
    if (!g_update.defaultMethod.id)
        g_update.defaultMethod.id = kDefaultMethod;
    // Backgrounds are wrapped only while the shader index knows the wrapper
    // (the step runs again whenever the kit updates, after an index load).
    if (RlShaderIndexEntryGet(409))
        g_update.bits &= ~kUpNoWrapping;
    else
        g_update.bits |= kUpNoWrapping;
    RlRenderContextStart();
    return 0;
}

LtStatus RlSessionViewUpdatePurge()
{
    return g_update.started ? 0 : kRefused;
}

LtStatus RlSessionViewUpdateTerminate()
{
    if (!g_update.started)
        return kRefused;
    // The default method and the GL record are released before the state is reset below, since the
    // reset forgets the pointers to them.
    RlRenderMethodClear(&g_update.defaultMethod);
    if (g_update.glUtility) {
        if (auto release = reinterpret_cast<void (*)(RlGlUtilityRecord *)>(LiCallBackGet(0x8E0005)))
            release(g_update.glUtility);
    }
    RlRenderContextTerminate();
    // This also clears started, after which the initialise step is accepted again.
    g_update = ViewUpdateState{};
    return 0;
}

// The record is made on the first request and shared afterwards. While the module isn't up or
// offers no callback, null is returned and the next call tries again.
RlGlUtilityRecord *RlSessionViewGlUtility()
{
    if (!g_update.glUtility && LiModuleIsInitialised(142, 0) == 0) {
        if (auto make = reinterpret_cast<RlGlUtilityRecord *(*)()>(LiCallBackGet(0x8E0004)))
            g_update.glUtility = make();
    }
    return g_update.glUtility;
}

// Session-view mouse operations and picking: event handling, the four
// slots, the 24 predefined operations, the pick ray and intersection, the
// mouse target and the drag surface and frame.
//
// Events of one view are turned into operation calls here; the camera
// operations hand their angles and factors to the view module's
// navigation, the target operations build kit transforms and write handle
// variables of the target entity. Every factor handed to a zoom or a dolly
// is kept above kMinimumFactor, so that a fast drag cannot turn the camera
// inside out, and every acos of the sphere drag is clamped, so that no
// drag leaves the sphere or yields a NaN.
#include "sn_mouse.h"

#include "sn_emask.h"
#include "sn_api.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_light.h"
#include "sn_notfy.h"
#include "sn_plist.h"
#include "sn_sess.h"
#include "sn_svupd.h"
#include "sn_vars.h"
#include "sn_view.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// The view module's navigation and projections and the transforms
// module's constructors, which the library holds beside this module.
LI_EXPORT LtStatus LiViewSet(_LtView *view) __attribute__((weak));
LI_EXPORT _LtView *LiViewGet(void) __attribute__((weak));
LI_EXPORT LtStatus LiViewOrbit(_LtView *view, double horizontal, double vertical) __attribute__((weak));
LI_EXPORT LtStatus LiViewPan(_LtView *view, double horizontal, double vertical) __attribute__((weak));
LI_EXPORT LtStatus LiViewTrack(_LtView *view, double dx, double dy, double dz) __attribute__((weak));
LI_EXPORT LtStatus LiViewUpTrack(_LtView *view, double dx, double dy, double dz) __attribute__((weak));
LI_EXPORT LtStatus LiViewWalk(_LtView *view, double distance, double turn) __attribute__((weak));
LI_EXPORT LtStatus LiViewRoll(_LtView *view, double angle) __attribute__((weak));
LI_EXPORT LtStatus LiViewZoom(_LtView *view, double factor) __attribute__((weak));
LI_EXPORT LtStatus LiViewMove(_LtView *view, double factor) __attribute__((weak));
LI_EXPORT LtStatus LiViewSetViewport(_LtView *view, const double *region, LtNat32 mode) __attribute__((weak));
LI_EXPORT LtStatus LiViewGetParameter(_LtView *view, LtNat32 parameter, LtData *value) __attribute__((weak));
LI_EXPORT LtStatus LiViewGetBoundsClipping(_LtView *view, const double *bounds, double *nearDistance,
                                           double *farDistance) __attribute__((weak));
LI_EXPORT LtStatus LiViewProjectImageToWorld(const int32_t *pixel, double *point, double *direction)
    __attribute__((weak));
LI_EXPORT LtStatus LiViewProjectWorldToScreen(const double *world, double *screen) __attribute__((weak));
LI_EXPORT LtStatus LiViewProjectScreenToWorld(const double *screen, double *world) __attribute__((weak));
LI_EXPORT LtStatus LiViewGetGeneral(_LtView *view, double *from, double *to, double *up, LtNat32 *projection,
                                    double *screenSize, double *vpn, double *vpr) __attribute__((weak));
LI_EXPORT LtStatus LiViewSetGeneral(_LtView *view, const double *from, const double *to, const double *up,
                                    LtNat32 projection, double screenSize, const double *vpn,
                                    const double *vpr) __attribute__((weak));
LI_EXPORT LtStatus LiTransformRotateAxis(LtTransform transform, const double centre[3], const double axis[3],
                                         double degrees) __attribute__((weak));
LI_EXPORT LtStatus LiTransformTranslate(LtTransform transform, const double vector[3]) __attribute__((weak));
LtStatus RlPrimitiveGetWorldBounds(_LtPrimitive *primitive, double *bounds) __attribute__((weak));
LI_EXPORT LtStatus LiDriverSet(_LtDriver *driver) __attribute__((weak));
LI_EXPORT LtReference *LiPrimitiveListGet(void) __attribute__((weak));
LI_EXPORT LtStatus LiPrimitiveListSet(LtReference *list) __attribute__((weak));
struct _LtIntersection;
LI_EXPORT LtStatus LiIntersectionPickRay(const double *origin, const double *direction, LtNat32 flags,
                                         LtReference **out) __attribute__((weak));
LI_EXPORT LtStatus LiIntersectionGetData(_LtIntersection *intersection, LtNat32 item, LtData *out)
    __attribute__((weak));
LI_EXPORT LtStatus LiIntersectionReferenceDestroy(LtReference *ring, LtNat32 destroyIntersections)
    __attribute__((weak));
LI_EXPORT _LtDriver *LiDriverGet(void) __attribute__((weak));
LI_EXPORT LtStatus LiDriverGetCallBack(_LtDriver *driver, LtNat32 code, LtFunc *function)
    __attribute__((weak));
LI_EXPORT LtStatus LiDriverSetCallBack(_LtDriver *driver, LtNat32 code, LtFunc function)
    __attribute__((weak));

namespace
{

constexpr LtStatus kBadArgument = 0x20000012, kNoMemory = 0x20000006, kFailed = 2;
constexpr LtNat32 kPress = 0x02, kHeld = 0x01, kEnd = 0x04, kDrag = 0x08, kClick = 0x40, kClickB = 0x80;
constexpr LtNat32 kRedraw = 0x10, kDisable = 0x20;
// A zoom or dolly factor never drops below this: "1 - r" of a drag longer
// than the view would otherwise turn negative and mirror the camera.
constexpr double kMinimumFactor = 0.05;
// Below this a length, a determinant or a dot product counts as zero.
constexpr double kTiny = 1e-10;
// Square pixels within which a handle counts as under the cursor.
constexpr double kHandleReach = 100;
// A distance this large stands for "measure along the ray".
constexpr double kUnmeasured = 1e20;
constexpr LtNat32 kHandleFirst = 0x8048, kHandleSecond = 0x8049, kHandleThird = 0x8020;
constexpr LtNat32 kHandleNormal = 0x804A, kTransformVariable = 0x804B, kPressNormal = 0x804C;
constexpr LtNat32 kTypeDoublePoint = 42, kTypeDoubleVector = 43;

struct MouseBlock
{
    RlSessionViewMouse *current = nullptr;
    // The driver whose interrupt check the outermost event replaced, and
    // the check it had.
    _LtDriver *interruptDriver = nullptr;
    LtFunc keptInterrupt = nullptr;
    bool initialised = false;
    int32_t thresholds[2] = {};
};
MouseBlock g_mouse;

// ---- Small vector helpers ----------------------------------------------------

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Cross(const double *a, const double *b, double *out)
{
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::memcpy(out, c, sizeof c);
}

double Length(const double *a)
{
    return std::sqrt(Dot(a, a));
}

void Copy3(double *to, const double *from)
{
    std::memcpy(to, from, 3 * sizeof(double));
}

double Sign(LtNat32 options, LtNat32 bit)
{
    return (options & bit) ? 1.0 : -1.0;
}

bool Finite3(const double *v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// ---- The record and its view ---------------------------------------------------

RlSessionViewMouse *Current()
{
    return g_mouse.current;
}

_LtView *ViewOf(RlSessionViewMouse *m)
{
    return static_cast<_LtView *>(m->view);
}

// The kit view the camera operations change: the view configuration's
// when the session view has one, else its own.
void *FetchView(RlSessionViewRecord *r)
{
    auto it = r->table.find(23);
    if (it != r->table.end() && it->second) {
        LtData d{};
        if (RlEntityGetVariable(it->second, 0x1700008, &d) == 0 && d.value.ptr)
            return d.value.ptr;
    }
    return reinterpret_cast<uintptr_t>(r->view) > 24 ? r->view : nullptr;
}

LtEntity SessionEntity(const RlSessionViewMouse *m)
{
    return m->record && m->record->session ? m->record->session->entity : nullptr;
}

LtEntity ViewEntity(const RlSessionViewMouse *m)
{
    return m->record ? m->record->entity : nullptr;
}

// Makes a view current for the time of a projection.
class CurrentView
{
public:
    explicit CurrentView(_LtView *view) : m_saved(LiViewGet ? LiViewGet() : nullptr)
    {
        if (LiViewSet && view)
            LiViewSet(view);
    }
    ~CurrentView()
    {
        if (LiViewSet && m_saved)
            LiViewSet(m_saved);
    }
    CurrentView(const CurrentView &) = delete;
    CurrentView &operator=(const CurrentView &) = delete;

private:
    _LtView *m_saved;
};

double Parameter(_LtView *view, LtNat32 parameter)
{
    LtData d{};
    if (!LiViewGetParameter || (LiViewGetParameter(view, parameter, &d) & 2))
        return 0;
    return d.value.d;
}

LtNat32 Projection(_LtView *view)
{
    LtData d{};
    if (!LiViewGetParameter || (LiViewGetParameter(view, 11, &d) & 2))
        return 0;
    return d.value.n32;
}

bool ParameterVector(_LtView *view, LtNat32 parameter, double *out, int count)
{
    LtData d{};
    if (!LiViewGetParameter || (LiViewGetParameter(view, parameter, &d) & 2))
        return false;
    std::memcpy(out, d.value.v, sizeof(double) * static_cast<size_t>(count));
    return true;
}

// far - near of the session view's primitive bounds. Bounds here are the
// kit's boxes: minimum and maximum x, then y, then z.
double BoundsDepth(RlSessionViewMouse *m)
{
    double nearDistance = 0, farDistance = 0;
    if (!LiViewGetBoundsClipping ||
        (LiViewGetBoundsClipping(ViewOf(m), m->record->bounds, &nearDistance, &farDistance) & 2))
        return 0;
    return farDistance - nearDistance;
}

// ---- Entity variables of the target ----------------------------------------------

LtStatus GetHandle(RlSessionViewMouse *m, LtNat32 variable, LtData *out)
{
    if (!m->targetEntity)
        return kBadArgument;
    return LiEntityGetVariable(m->targetEntity, variable, out);
}

LtStatus SetHandle(RlSessionViewMouse *m, LtNat32 variable, LtNat32 type, const double *v)
{
    if (!m->targetEntity)
        return kBadArgument;
    LtData d{};
    d.type = type;
    Copy3(d.value.v, v);
    return LiEntitySetVariable(m->targetEntity, variable, &d);
}

// ---- The interrupt check of renders during an event -----------------------------

constexpr LtNat32 kDriverInterrupt = 0x1A001A, kNotInterruptible = 0x100;
constexpr LtStatus kInterrupted = 64;

// A render that a mouse operation starts stops when the application asks
// (notification 501) or the session manager's stop flag is up, unless the
// view is not interruptible.
LtStatus MouseInterruptCheck()
{
    RlSessionViewMouse *m = g_mouse.current;
    if (!m || !m->record || (m->record->recordFlags & kNotInterruptible))
        return 0;
    if (RlSessionInterruptGet())
        return kInterrupted;
    const LtEntity session = SessionEntity(m);
    if (!session)
        return 0;
    LtData view = RlDataPointer(ViewEntity(m));
    return RlSessionNotifyDispatch(session, 10, 501, nullptr, &view, 1) == 6 ? kInterrupted : 0;
}

// Puts the mouse interrupt check on the view's driver for the outermost
// event, and the driver's own back when it ends.
class InterruptScope
{
public:
    explicit InterruptScope(RlSessionViewRecord *r)
    {
        if (g_mouse.interruptDriver || !r->driver || !LiDriverGetCallBack || !LiDriverSetCallBack)
            return;
        // The current driver's record is the one renders consult.
        auto *driver = static_cast<_LtDriver *>(r->driver);
        if (LiDriverSet)
            LiDriverSet(driver);
        if (LiDriverGet)
            driver = LiDriverGet();
        LtFunc kept = nullptr;
        if (LiDriverGetCallBack(driver, kDriverInterrupt, &kept) & 2)
            return;
        if (LiDriverSetCallBack(driver, kDriverInterrupt, reinterpret_cast<LtFunc>(MouseInterruptCheck)) & 2)
            return;
        g_mouse.interruptDriver = driver;
        g_mouse.keptInterrupt = kept;
        m_outermost = true;
    }
    ~InterruptScope()
    {
        if (!m_outermost)
            return;
        LiDriverSetCallBack(g_mouse.interruptDriver, kDriverInterrupt, g_mouse.keptInterrupt);
        g_mouse.interruptDriver = nullptr;
        g_mouse.keptInterrupt = nullptr;
    }
    InterruptScope(const InterruptScope &) = delete;
    InterruptScope &operator=(const InterruptScope &) = delete;

private:
    bool m_outermost = false;
};

// ---- Operation calls -----------------------------------------------------------

// Calls an operation of a slot with the gesture's bookkeeping: a press
// starts a gesture; a click runs at most once per gesture; a drag
// operation receives the end when the button state changes.
LtStatus Call(RlSessionViewMouse *m, RlMouseOperationFunc f, LtNat32 kind, LtNat32 flags, int32_t x,
              int32_t y)
{
    if ((kind & (kClick | kClickB)) && (m->status & kRlMouseClickRan))
        return 0;
    flags &= ~(kDrag | kClick | kClickB);
    LtStatus status = 0;
    if (flags & kPress) {
        // A new gesture: its click and forwarding marks go; a complete
        // drag surface or frame stays complete until set again.
        m->status &= ~(kRlMouseClickRan | kRlMouseForwarding);
        m->lastFlags = 0;
        m->lastDrag = nullptr;
        m->press[0] = m->current[0] = x;
        m->press[1] = m->current[1] = y;
        m->totals[0] = m->totals[1] = 0;
        if (kind != kDrag)
            flags |= kind;
        status = f ? f(ViewEntity(m), flags, x, y) : 0;
        if (status & 2)
            m->status |= kRlMouseDisabled;
    } else {
        flags |= kind;
        if ((flags & kHeld) != (m->lastFlags & kHeld))
            flags |= kEnd;
        status = f ? f(ViewEntity(m), flags, x, y) : 0;
    }
    if (kind & (kClick | kClickB)) {
        m->status |= kRlMouseClickRan;
    } else if (kind == kDrag) {
        m->lastDrag = (flags & kEnd) ? nullptr : f;
        m->status &= ~kRlMouseClickRan;
    }
    LtNat32 stored = flags & ~kPress;
    if ((flags & kEnd) || kind != kDrag)
        stored |= kPress;
    m->lastFlags = stored;
    return status;
}

// The slot an event goes to (-1 none) and its kind.
int ChooseSlot(LtNat32 flags, LtNat32 *kind)
{
    if (flags & kDrag) {
        *kind = kDrag;
        return (flags & kHeld) ? 0 : 1;
    }
    if (flags & kClickB) {
        *kind = kClickB;
        return 3;
    }
    if (flags & kClick) {
        *kind = kClick;
        return 2;
    }
    *kind = 0;
    return -1;
}

// Renders the view again after an operation.
LtStatus Redraw(RlSessionViewMouse *m, LtNat32 flags)
{
    RlSessionViewRecord *r = m->record;
    if (flags & kHeld) {
        if (flags & kDrag)
            return RlSessionViewExecute(r, 8);
        return RlSessionViewCurrentRenderMethod(r) ? RlSessionViewExecute(r, 0) : 0;
    }
    LtNat32 selector = r->defaultUpdate & 0x19;
    return RlSessionViewExecute(r, selector ? selector : 16);
}

// ---- The predefined operations -----------------------------------------------------

struct Drag
{
    double X, Y, r;
};

Drag DragOf(const RlSessionViewMouse *m, int32_t dx, int32_t dy)
{
    Drag d;
    d.X = -dx * m->xscale;
    d.Y = dy * m->yscale;
    d.r = std::sqrt(d.X * d.X + d.Y * d.Y);
    return d;
}

// The camera operations take no press.
bool Camera(LtNat32 flags, RlSessionViewMouse **m)
{
    *m = Current();
    return !(flags & kPress) && *m && (*m)->view;
}

double Factor(double f)
{
    return std::isfinite(f) && f > kMinimumFactor ? f : kMinimumFactor;
}

LtStatus OpNone(LtEntity, LtNat32, int32_t, int32_t)
{
    return 0;
}

LtStatus OpOrbit(LtEntity, LtNat32 flags, int32_t dx, int32_t dy)
{
    RlSessionViewMouse *m;
    if (!Camera(flags, &m) || !LiViewOrbit)
        return 0;
    const Drag d = DragOf(m, dx, dy);
    const double s = Sign(m->options, 0x01);
    return LiViewOrbit(ViewOf(m), s * d.X * 180, s * d.Y * 90);
}

// The track lengths of operations 2 and 13.
void TrackLengths(_LtView *view, double *D, double *E)
{
    double v[6] = {};
    ParameterVector(view, 14, v, 6);
    *D = Length(v);
    *E = Length(v + 3);
    if (Projection(view) == 2) {
        const double a = Parameter(view, 20), b = Parameter(view, 21), c = Parameter(view, 34);
        if (c != 0) {
            const double k = (a + (b - a) * 0.5) / c;
            *D *= k;
            *E *= k;
        }
    }
}

uintptr_t Pick(RlSessionViewMouse *m, LtNat32 flags, bool notify)
{
    return RlSessionViewMousePick(m, flags, notify);
}

// Aims the view at the picked point, keeping its direction.
LtStatus AimAtPick(RlSessionViewMouse *m)
{
    if (!LiViewGetGeneral || !LiViewSetGeneral || !m->intersection)
        return 0;
    double E[3], T[3], up[3], N[3], R[3], size = 0;
    LtNat32 projection = 0;
    if (LtStatus status = LiViewGetGeneral(ViewOf(m), E, T, up, &projection, &size, N, R); status & 2)
        return status;
    const double *P = m->intersection->point;
    const double ET[3] = {E[0] - T[0], E[1] - T[1], E[2] - T[2]};
    const double EP[3] = {E[0] - P[0], E[1] - P[1], E[2] - P[2]};
    const double denominator = Dot(N, ET);
    if (std::fabs(denominator) < kTiny)
        return 0;
    const double k = Dot(N, EP) / denominator;
    const double eye[3] = {P[0] + ET[0] * k, P[1] + ET[1] * k, P[2] + ET[2] * k};
    return LiViewSetGeneral(ViewOf(m), eye, P, up, projection, size, N, R);
}

LtStatus Track(LtNat32 flags, int32_t x, int32_t y, bool up)
{
    RlSessionViewMouse *m = Current();
    if (!m || !m->view)
        return 0;
    if (flags & (kClick | kClickB)) {
        if (Pick(m, 0x30006, false) == 0)
            return 0;
        return AimAtPick(m);
    }
    if (flags & kPress)
        return 0;
    double D = 0, E = 0;
    TrackLengths(ViewOf(m), &D, &E);
    const Drag d = DragOf(m, x, y);
    const double s = Sign(m->options, 0x02);
    auto f = up ? LiViewUpTrack : LiViewTrack;
    return f ? f(ViewOf(m), s * d.X * D, s * d.Y * E, 0) : 0;
}

LtStatus OpTrack(LtEntity, LtNat32 flags, int32_t x, int32_t y)
{
    return Track(flags, x, y, false);
}

LtStatus OpUpTrack(LtEntity, LtNat32 flags, int32_t x, int32_t y)
{
    return Track(flags, x, y, true);
}

LtStatus Zoom(RlSessionViewMouse *m, const Drag &d)
{
    const double Y = Sign(m->options, 0x40) * d.Y;
    const double r = std::sqrt(Y * Y + d.X * d.X);
    return LiViewZoom ? LiViewZoom(ViewOf(m), Factor(Y >= 0 ? 1 + r : 1 - r)) : 0;
}

LtStatus OpZoom(LtEntity, LtNat32 flags, int32_t dx, int32_t dy)
{
    RlSessionViewMouse *m;
    if (!Camera(flags, &m))
        return 0;
    return Zoom(m, DragOf(m, dx, dy));
}

LtStatus OpPan(LtEntity, LtNat32 flags, int32_t dx, int32_t dy)
{
    RlSessionViewMouse *m;
    if (!Camera(flags, &m) || !LiViewPan)
        return 0;
    const Drag d = DragOf(m, dx, dy);
    const double s = Sign(m->options, 0x04);
    return LiViewPan(ViewOf(m), s * d.X * 180, s * d.Y * 90);
}

LtStatus OpDolly(LtEntity, LtNat32 flags, int32_t dx, int32_t dy)
{
    RlSessionViewMouse *m;
    if (!Camera(flags, &m) || !LiViewMove)
        return 0;
    const Drag d = DragOf(m, dx, dy);
    const double Y = Sign(m->options, 0x10) * d.Y;
    const double r = std::sqrt(Y * Y + d.X * d.X);
    return LiViewMove(ViewOf(m), Factor(Y > 0 ? 1 - r : 1 + r));
}

LtStatus OpDollyToBounds(LtEntity, LtNat32 flags, int32_t dx, int32_t dy)
{
    RlSessionViewMouse *m;
    if (!Camera(flags, &m) || !LiViewTrack)
        return 0;
    const Drag d = DragOf(m, dx, dy);
    const double l = d.r * BoundsDepth(m) * 0.5;
    LtStatus status = LiViewTrack(ViewOf(m), 0, 0, d.Y > 0 ? -l : l);
    if (!(status & 2) && Projection(ViewOf(m)) == 1)
        status |= Zoom(m, d);
    return status;
}

LtStatus OpRoll(LtEntity, LtNat32 flags, int32_t dx, int32_t dy)
{
    RlSessionViewMouse *m;
    if (!Camera(flags, &m) || !LiViewRoll)
        return 0;
    const Drag d = DragOf(m, dx, dy);
    const double xp = m->previous[0], yp = m->previous[1];
    const double w = m->record->width, h = m->record->height;
    double r = d.r;
    if ((h / 2 - yp) * dx - (w / 2 - xp) * dy >= 0)
        r = -r;
    return LiViewRoll(ViewOf(m), Sign(m->options, 0x08) * r * 180);
}

LtStatus OpZoomBox(LtEntity, LtNat32 flags, int32_t, int32_t)
{
    RlSessionViewMouse *m = Current();
    if (!m || !m->view || !(flags & (kEnd | kClick | kClickB)) || !LiViewSetViewport)
        return 0;
    double box[4];
    RlMouseBox(m, true, m->record->width, m->record->height, box);
    return LiViewSetViewport(ViewOf(m), box, 4);
}

LtStatus OpSelect(LtEntity, LtNat32 flags, int32_t, int32_t)
{
    RlSessionViewMouse *m = Current();
    if (!m)
        return 0;
    if (flags & (kClick | kClickB)) {
        Pick(m, 5, true);
        return 0;
    }
    // Selecting merges into the session's selection list, which the kit
    // does not keep yet: a dragged box answers "not available".
    return (flags & kEnd) ? kBadArgument : 0;
}

LtStatus OpRubberBand(LtEntity, LtNat32 flags, int32_t, int32_t)
{
    RlSessionViewMouse *m = Current();
    if (!m)
        return 0;
    RlSessionViewRecord *r = m->record;
    if (flags & (kClick | kClickB)) {
        r->recordFlags &= ~kRlViewRegionValid;
        return 0;
    }
    if (!(flags & kEnd))
        return 0;
    int64_t x0 = m->press[0], y0 = m->press[1];
    int64_t tx = m->totals[0], ty = m->totals[1];
    if (m->options & 0x20) {
        x0 -= std::llabs(tx);
        y0 -= std::llabs(ty);
        tx = 2 * std::llabs(tx);
        ty = 2 * std::llabs(ty);
    }
    x0 = x0 < 0 ? 0 : x0;
    y0 = y0 < 0 ? 0 : y0;
    int64_t x1 = x0 + tx, y1 = y0 + ty;
    if (std::llabs(x1 - x0) < 10 || std::llabs(y1 - y0) < 10) {
        r->recordFlags &= ~kRlViewRegionValid;
        return 0;
    }
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    const int64_t corners[4] = {x0, x1, y0, y1};
    for (int i = 0; i < 4; ++i)
        r->region[i] = static_cast<int32_t>(corners[i] > INT32_MAX ? INT32_MAX : corners[i]);
    r->recordFlags |= kRlViewRegionValid;
    return 0;
}

LtStatus OpPick(LtEntity, LtNat32 flags, int32_t, int32_t)
{
    RlSessionViewMouse *m = Current();
    if (m && (flags & (kClick | kClickB)))
        Pick(m, 0x10004, true);
    return 0;
}

LtStatus OpWalk(LtEntity, LtNat32 flags, int32_t dx, int32_t dy)
{
    RlSessionViewMouse *m;
    if (!Camera(flags, &m) || !LiViewWalk)
        return 0;
    const Drag d = DragOf(m, dx, dy);
    double s = std::fabs(d.Y) * BoundsDepth(m) * 0.5;
    if (d.Y > 0)
        s = -s;
    return LiViewWalk(ViewOf(m), s, Sign(m->options, 0x04) * d.X * 180);
}

LtStatus Forward(int slot, LtNat32 flags, int32_t x, int32_t y)
{
    RlSessionViewMouse *m = Current();
    if (!m)
        return 0;
    const LtNat32 bit = 0x10000u << slot;
    if (m->status & bit)
        return 0;
    m->status |= bit;
    RlMouseOperationFunc f = m->slots[slot].function;
    LtStatus status = f ? f(ViewEntity(m), flags, x, y) : 0;
    m->status &= ~kRlMouseForwarding;
    return status;
}

template <int N>
LtStatus OpSlot(LtEntity, LtNat32 flags, int32_t x, int32_t y)
{
    return Forward(N, flags, x, y);
}

// ---- Target operations --------------------------------------------------------------

LtStatus TargetPress(RlSessionViewMouse *m);

bool HasTarget(const RlSessionViewMouse *m)
{
    return m->targetEntity || m->targetPrimitive || m->targetKind == 6;
}

// The common start of 14, 15, 16, 21 and 22 on any call but the press:
// 1 to go on, else the status to answer.
bool TargetStep(RlSessionViewMouse *m, LtNat32 flags, LtNat32 complete, LtStatus *status)
{
    *status = 0;
    if (!HasTarget(m)) {
        *status = kBadArgument;
        return false;
    }
    if (!(flags & kDrag))
        return false;
    if (LtStatus s = RlMousePickRay(m); s & 2) {
        *status = s;
        return false;
    }
    if (!(m->status & complete)) {
        *status = kBadArgument;
        return false;
    }
    return true;
}

// The start every target operation but 23 shares: a press prepares the
// target (Target press); any other call goes on only as a drag over a
// complete surface or frame. The record to go on with, or none with the
// status to answer.
RlSessionViewMouse *TargetOperation(LtNat32 flags, LtNat32 complete, LtStatus *status)
{
    *status = 0;
    RlSessionViewMouse *m = Current();
    if (!m)
        return nullptr;
    if (flags & kPress) {
        *status = TargetPress(m);
        return nullptr;
    }
    return TargetStep(m, flags, complete, status) ? m : nullptr;
}

// w of the drag vector: the move of the cursor in the world at the depth
// of the frame's origin.
LtStatus ScreenToFrame(RlSessionViewMouse *m, double w[3])
{
    if (!LiViewProjectWorldToScreen || !LiViewProjectScreenToWorld)
        return kBadArgument;
    CurrentView current(ViewOf(m));
    double screen[4] = {};
    if (LtStatus status = LiViewProjectWorldToScreen(m->frameOrigin, screen); status & 2)
        return status;
    double depth = screen[3] < kTiny ? 0.5 : screen[2] / screen[3];
    if (!(depth >= 0 && depth <= 1))
        depth = 0.5;
    const double width = m->record->width, height = m->record->height;
    const double before[4] = {m->previous[0] / width, m->previous[1] / height, depth, 1};
    const double after[4] = {m->current[0] / width, m->current[1] / height, depth, 1};
    double a[4] = {}, b[4] = {};
    if (LtStatus status = LiViewProjectScreenToWorld(before, a); status & 2)
        return status;
    if (LtStatus status = LiViewProjectScreenToWorld(after, b); status & 2)
        return status;
    for (int i = 0; i < 3; ++i)
        w[i] = b[i] - a[i];
    return 0;
}

LtStatus DragVector(RlSessionViewMouse *m, int32_t dx, int32_t dy, double out[3])
{
    const Drag d = DragOf(m, dx, dy);
    const double *b = m->record->bounds;
    const double e[3] = {b[1] - b[0], b[3] - b[2], b[5] - b[4]};
    const double *dir = m->frameDirection;
    double w[3];
    if (LtStatus status = ScreenToFrame(m, w); status & 2)
        return status;
    double k = d.r * std::fabs(Dot(e, dir));
    if (Dot(w, dir) < 0)
        k = -k;
    for (int i = 0; i < 3; ++i)
        out[i] = dir[i] * k;
    return 0;
}

LtStatus PrimitiveTransform(_LtPrimitive *primitive, LtTransform transform)
{
    if (!LiPrimitiveSetTransform)
        return kBadArgument;
    LtStatus status = 0;
    if (LtTransform own = LiPrimitiveGetTransform ? LiPrimitiveGetTransform(primitive) : nullptr) {
        LtTransform copy = LiTransformCopy ? LiTransformCopy(own) : nullptr;
        if (!copy)
            return kNoMemory;
        status = LiTransformConcatenate(copy, transform);
        if (!(status & 2))
            status = LiPrimitiveSetTransform(primitive, copy);
        LiTransformDestroy(copy);
    } else {
        status = LiPrimitiveSetTransform(primitive, transform);
    }
    return status;
}

// Applies a transform to the target and destroys it on every path.
LtStatus ApplyTransform(RlSessionViewMouse *m, LtTransform t)
{
    struct Release
    {
        LtTransform t;
        ~Release()
        {
            if (t && LiTransformDestroy)
                LiTransformDestroy(t);
        }
    } release{t};
    if (m->targetEntity) {
        LtData current{};
        if (LtStatus status = LiEntityGetVariable(m->targetEntity, kTransformVariable, &current); status & 2)
            return status;
        if (current.value.ptr && LiTransformConcatenate)
            if (LtStatus status = LiTransformConcatenate(t, static_cast<LtTransform>(current.value.ptr));
                status & 2)
                return status;
        const LtData value = RlDataPointer(t);
        return LiEntitySetVariable(m->targetEntity, kTransformVariable, &value);
    }
    if (m->targetPrimitive)
        return PrimitiveTransform(m->targetPrimitive, t);
    if (m->targetKind == 6) {
        auto *selection = static_cast<LtReference *>(m->record->primitives);
        if (!selection)
            return kBadArgument;
        LtStatus status = 0;
        LtReference *node = selection;
        do {
            status |= PrimitiveTransform(static_cast<_LtPrimitive *>(node->object), t);
            node = node->next;
        } while (node && node != selection);
        return status;
    }
    return 0;
}

// A new transform made by `build` (destroyed when that fails), applied to
// the target.
template <typename Build>
LtStatus ApplyNewTransform(RlSessionViewMouse *m, Build build)
{
    LtTransform t = LiTransformCreate ? LiTransformCreate() : nullptr;
    if (!t)
        return kNoMemory;
    if (LtStatus status = build(t); status & 2) {
        LiTransformDestroy(t);
        return status;
    }
    return ApplyTransform(m, t);
}

LtStatus OpScaleTarget(LtEntity, LtNat32 flags, int32_t dx, int32_t dy)
{
    LtStatus status;
    RlSessionViewMouse *m = TargetOperation(flags, kRlMouseFrameComplete, &status);
    if (!m)
        return status;
    const Drag d = DragOf(m, dx, dy);
    const double f = Factor(d.Y > 0 ? 1 - d.r : 1 + d.r);
    double matrix[16];
    if (LtStatus s = LiMatrixCreateScale(matrix, nullptr, m->frameOrigin, f, f, f); s & 2)
        return s;
    LtTransform t = LiTransformDefine ? LiTransformDefine(matrix) : nullptr;
    if (!t)
        return kNoMemory;
    return ApplyTransform(m, t);
}

LtStatus OpMoveTarget(LtEntity, LtNat32 flags, int32_t dx, int32_t dy)
{
    LtStatus status;
    RlSessionViewMouse *m = TargetOperation(flags, kRlMouseFrameComplete, &status);
    if (!m)
        return status;
    double v[3];
    if (LtStatus s = DragVector(m, dx, dy, v); s & 2)
        return s;
    return ApplyNewTransform(
        m, [&v](LtTransform t) { return LiTransformTranslate ? LiTransformTranslate(t, v) : kBadArgument; });
}

LtStatus OpRotateTarget(LtEntity, LtNat32 flags, int32_t dx, int32_t dy)
{
    LtStatus status;
    RlSessionViewMouse *m = TargetOperation(flags, kRlMouseFrameComplete, &status);
    if (!m)
        return status;
    double w[3], c[3], v[3] = {};
    if (LtStatus s = ScreenToFrame(m, w); s & 2)
        return s;
    Cross(w, m->frameDirection, c);
    const double s = Length(c);
    ParameterVector(ViewOf(m), 23, v, 3);
    const double a = std::atan2(Dot(c, v) >= 0 ? s : -s, Dot(w, m->frameDirection));
    const double r = DragOf(m, dx, dy).r;
    const double turn = a < 0 ? r * 180 : r * -180;
    return ApplyNewTransform(m, [m, turn](LtTransform t) {
        return LiTransformRotateAxis ? LiTransformRotateAxis(t, m->frameOrigin, m->frameDirection, turn)
                                     : kBadArgument;
    });
}

LtStatus OpDragHandle(LtEntity, LtNat32 flags, int32_t dx, int32_t dy)
{
    LtStatus status;
    RlSessionViewMouse *m = TargetOperation(flags, kRlMouseSurfaceComplete, &status);
    if (!m)
        return status;
    if ((m->surfaceKind & 0xFF) == 2)
        status = RlMouseSphereDrag(m, dx, dy);
    else
        status = RlMousePickSurface(m);
    if (status & 2)
        return status;
    if (!m->handle)
        return 0;
    return SetHandle(m, m->handle, kTypeDoublePoint, m->intersection->point);
}

LtStatus OpSlideHandle(LtEntity, LtNat32 flags, int32_t dx, int32_t dy)
{
    LtStatus status;
    RlSessionViewMouse *m = TargetOperation(flags, kRlMouseFrameComplete, &status);
    if (!m)
        return status;
    double v[3];
    if (LtStatus s = DragVector(m, dx, dy, v); s & 2)
        return s;
    if (!m->handle)
        return 0;
    LtData value{};
    if (LtStatus s = GetHandle(m, m->handle, &value); s & 2)
        return s;
    const double moved[3] = {value.value.v[0] + v[0], value.value.v[1] + v[1], value.value.v[2] + v[2]};
    return SetHandle(m, m->handle, kTypeDoublePoint, moved);
}

LtStatus OpPlaceHandle(LtEntity, LtNat32, int32_t, int32_t)
{
    RlSessionViewMouse *m = Current();
    if (!m)
        return 0;
    if (!m->targetEntity)
        return kBadArgument;
    if (Pick(m, 0x30016, true) == 0 || !m->intersection)
        return 0;
    if (!m->handle)
        m->handle = kHandleFirst;
    if (LtStatus s = SetHandle(m, m->handle, kTypeDoublePoint, m->intersection->point); s & 2)
        return s;
    if (m->handle == kHandleFirst) {
        LtData probe{};
        if (LiEntityGetVariable(m->targetEntity, 0x10000 | kHandleNormal, &probe) == 0)
            return SetHandle(m, kHandleNormal, kTypeDoubleVector, m->intersection->normal);
    }
    return 0;
}

// ---- Target press and the surface and frame from the target ----------------------------

LtStatus TargetBounds(RlSessionViewMouse *m, double out[6])
{
    if (m->targetEntity) {
        LtData d{};
        if (LtStatus status = LiEntityGetVariable(m->targetEntity, 77, &d); status & 2)
            return status;
        std::memcpy(out, d.value.v, 6 * sizeof(double));
        return 0;
    }
    double box[6];
    LtStatus status = kFailed;
    if (m->targetPrimitive && RlPrimitiveGetWorldBounds)
        status = RlPrimitiveGetWorldBounds(m->targetPrimitive, box);
    else if (m->targetKind == 6)
        status = RlPrimitiveListGetBounds(static_cast<LtReference *>(m->record->primitives), box);
    if (status & 2)
        return status;
    std::memcpy(out, box, sizeof box);
    return 0;
}

void AxisOfBounds(const double b[6], bool thinnest, double out[3])
{
    int best = 0;
    double extent = b[1] - b[0];
    for (int i = 1; i < 3; ++i) {
        const double e = b[2 * i + 1] - b[2 * i];
        if (thinnest ? e < extent : e > extent) {
            best = i;
            extent = e;
        }
    }
    out[0] = out[1] = out[2] = 0;
    out[best] = 1;
}

LtStatus HandleValue(RlSessionViewMouse *m, LtNat32 variable, double out[3])
{
    LtData d{};
    if (LtStatus status = GetHandle(m, variable, &d); status & 2)
        return status;
    Copy3(out, d.value.v);
    return 0;
}

LtStatus ScreenPoint(RlSessionViewMouse *m, double depth, double out[3])
{
    if (!LiViewProjectScreenToWorld)
        return kBadArgument;
    CurrentView current(ViewOf(m));
    const double screen[3] = {0.5, 0.5, depth};
    double world[4] = {};
    if (LtStatus status = LiViewProjectScreenToWorld(screen, world); status & 2)
        return status;
    Copy3(out, world);
    return 0;
}

LtStatus SurfaceFromTarget(RlSessionViewMouse *m)
{
    m->status &= ~kRlMouseSurfaceComplete;
    if (m->surfaceKind == 0)
        return kBadArgument;
    if (LtStatus status = RlMouseFrameFromTarget(m, m->surfaceCodes, m->surfaceCentre, m->surfaceNormal);
        status & 2)
        return status;
    if ((m->surfaceKind & 0xFF) == 2) {
        const LtNat32 code = (m->surfaceKind >> 8) & 0xFF;
        if (code == 1) {
            double a[3], b[3];
            if (!m->targetEntity)
                return kBadArgument;
            if (HandleValue(m, kHandleFirst, a) & 2 || HandleValue(m, kHandleSecond, b) & 2)
                return kBadArgument;
            const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
            const double r = Length(d);
            if (r < kTiny)
                return kBadArgument;
            m->radius = r;
        } else if (code != 255) {
            return kFailed;
        }
    }
    m->status |= kRlMouseSurfaceComplete;
    return 0;
}

LtStatus NearestHandle(RlSessionViewMouse *m, LtEntity entity, double *limit, double out[3]);

LtStatus TargetPress(RlSessionViewMouse *m)
{
    if (m->targetKind == 4) {
        m->targetEntity = nullptr;
        m->targetPrimitive = nullptr;
    }
    if (m->targetEntity && m->targetKind == 1) {
        if (Pick(m, 0x10016, true) == 0 || !m->intersection)
            return 0;
        LtEntity target = m->targetEntity;
        if (!(SetHandle(m, kHandleFirst, kTypeDoublePoint, m->intersection->point) & 2)) {
            if (!(SetHandle(m, kPressNormal, kTypeDoubleVector, m->intersection->normal) & 2)) {
                LtData probe{};
                if (LiEntityGetVariable(target, 0x10000 | kHandleSecond, &probe) == 0)
                    m->handle = kHandleSecond;
            }
        }
        const LtNat32 type = RlEntityGetType(target, nullptr);
        if (LtEntity session = SessionEntity(m)) {
            if (type == 7) {
                LtData studio{};
                if (LiEntityGetVariable(session, 0xC08806, &studio) == 0 && studio.value.ptr) {
                    auto *s = static_cast<LtEntity>(studio.value.ptr);
                    LtData old{};
                    if (LiEntityGetVariable(s, 0x60C001, &old) == 0) {
                        const LtData add = RlDataNat32(0x40000010, LtTypeBitfield);
                        if (LiEntitySetVariable(s, 0x60C001, &add) == 0) {
                            LiEntitySetEntity(s, target, nullptr, 0x30000);
                            LiEntitySetVariable(s, 0x60C001, &old);
                        }
                    }
                }
            } else {
                LiEntitySetEntity(session, target, nullptr, 0x30000);
            }
        }
        m->targetKind = 4;
        m->pickMask = RlEntityMaskForFlag(type);
    } else if (m->targetEntity) {
        if (LtStatus status = RlMousePickRay(m); status & 2)
            return status;
        m->handle = 0;
        double limit = kHandleReach, point[3];
        if (NearestHandle(m, m->targetEntity, &limit, point) == 0 && m->handle)
            RlMouseIntersectionSet(m, kUnmeasured, point, nullptr);
    } else if (!m->targetPrimitive && m->targetKind != 6) {
        Pick(m, 0x400006, true);
        if ((m->targetKind & 0x2) && m->targetEntity) {
            LiEntityDestroy(m->targetEntity);
            m->targetEntity = nullptr;
            m->targetPrimitive = nullptr;
        }
    }
    if (!(m->status & kRlMouseSurfaceComplete))
        SurfaceFromTarget(m);
    if (!(m->status & kRlMouseFrameComplete) &&
        RlMouseFrameFromTarget(m, m->frameCodes, m->frameOrigin, m->frameDirection) == 0)
        m->status |= kRlMouseFrameComplete;
    return 0;
}

// The distance in square pixels of a handle to the cursor; a nearer one
// than the limit becomes the record's handle.
LtStatus HandleDistance(RlSessionViewMouse *m, LtEntity entity, LtNat32 variable, double *limit,
                        double out[3])
{
    LtData d{};
    if (LtStatus status = LiEntityGetVariable(entity, variable, &d); status & 2)
        return status;
    if (!LiViewProjectWorldToScreen)
        return kBadArgument;
    double screen[4] = {};
    {
        CurrentView current(ViewOf(m));
        if (LtStatus status = LiViewProjectWorldToScreen(d.value.v, screen); status & 2)
            return status;
    }
    if (std::fabs(screen[3]) < kTiny)
        return 0;
    const double px = m->record->width * screen[0] / screen[3] - m->current[0];
    const double py = m->record->height * screen[1] / screen[3] - m->current[1];
    const double distance = px * px + py * py;
    if (distance < *limit) {
        *limit = distance;
        m->handle = variable;
        m->targetEntity = entity;
        Copy3(out, d.value.v);
    }
    return 0;
}

LtStatus NearestHandle(RlSessionViewMouse *m, LtEntity entity, double *limit, double out[3])
{
    HandleDistance(m, entity, kHandleFirst, limit, out);
    if (HandleDistance(m, entity, kHandleSecond, limit, out) == 0)
        HandleDistance(m, entity, kHandleThird, limit, out);
    return 0;
}

// ---- Picking helpers ------------------------------------------------------------------

bool InsideImage(const RlSessionViewMouse *m)
{
    return m->current[0] >= 0 && m->current[1] >= 0 && m->current[0] < m->record->width &&
           m->current[1] < m->record->height;
}

void DestroyIntersection(RlSessionViewMouse *m)
{
    delete m->intersection;
    m->intersection = nullptr;
}

// The sphere's ray parameter: the near side from outside, the far side
// from inside; a negative parameter lies behind the ray's origin.
bool RaySphere(const double *o, const double *d, const double *centre, double radius, double *t)
{
    const double e[3] = {o[0] - centre[0], o[1] - centre[1], o[2] - centre[2]};
    const double b = -Dot(e, d), c = Dot(e, e) - radius * radius, a = Dot(d, d);
    if (a < kTiny)
        return false;
    const double D = b * b - c * a;
    if (std::fabs(D) < kTiny)
        *t = b / a;
    else if (D < 0)
        return false;
    else
        *t = c > 0 ? (b - std::sqrt(D)) / a : (b + std::sqrt(D)) / a;
    return std::isfinite(*t);
}

const RlMouseOperationFunc kTable[kRlMouseOperations] = {
    OpNone,          OpOrbit,   OpTrack,       OpZoom,       OpPan,          OpDolly,
    OpDollyToBounds, OpRoll,    OpZoomBox,     OpSelect,     OpRubberBand,   OpPick,
    OpWalk,          OpUpTrack, OpScaleTarget, OpMoveTarget, OpRotateTarget, OpSlot<0>,
    OpSlot<1>,       OpSlot<2>, OpSlot<3>,     OpDragHandle, OpSlideHandle,  OpPlaceHandle};

// Reads a code-or-point argument: 8 or less is a code.
LtNat32 PointArgument(const void *p, double out[3])
{
    const auto code = reinterpret_cast<uintptr_t>(p);
    if (code <= 8) {
        out[0] = out[1] = out[2] = 0;
        return static_cast<LtNat32>(code);
    }
    Copy3(out, static_cast<const double *>(p));
    return 9;
}

} // namespace

// ---- Slots ---------------------------------------------------------------------------

RlMouseOperation RlMouseOperation::Number(LtNat32 n)
{
    RlMouseOperation o;
    o.kind = Predefined;
    o.number = n;
    o.function = n < kRlMouseOperations ? kTable[n] : nullptr;
    return o;
}

RlMouseOperation RlMouseOperation::Function(RlMouseOperationFunc f)
{
    RlMouseOperation o;
    o.kind = Application;
    o.number = kRlMouseApplicationOperation;
    o.function = f;
    return o;
}

LtStatus RlSessionViewSetMouseMode(RlSessionViewMouse *mouse, LtNat32 slot, const RlMouseOperation &operation)
{
    if (!mouse || slot > 3)
        return kBadArgument;
    if (operation.kind == RlMouseOperation::Predefined) {
        if (operation.number >= kRlMouseOperations)
            return kBadArgument;
        mouse->slots[slot] = RlMouseOperation::Number(operation.number);
        return 0;
    }
    if (!operation.function)
        return kBadArgument;
    mouse->slots[slot] = RlMouseOperation::Function(operation.function);
    return 0;
}

RlMouseOperation RlSessionViewGetMouseMode(const RlSessionViewMouse *mouse, LtNat32 slot)
{
    if (!mouse || slot > 3)
        return {};
    return mouse->slots[slot];
}

LtStatus RlSessionViewMouseModeGet(const RlSessionViewMouse *mouse, LtNat32 slot, LtData *out)
{
    if (!mouse || slot > 3 || !out)
        return kBadArgument;
    const RlMouseOperation &o = mouse->slots[slot];
    if (o.kind == RlMouseOperation::Application) {
        out->type = LtTypeFunc;
        out->value.func = reinterpret_cast<LtFunc>(o.function);
    } else {
        *out = RlDataNat32(o.number, LtTypeEnum);
    }
    return 0;
}

LtStatus RlSessionViewMouseModeSet(RlSessionViewMouse *mouse, LtNat32 slot, const LtData *value)
{
    if (!value)
        return kBadArgument;
    switch (value->type) {
    case LtTypeFunc:
        return RlSessionViewSetMouseMode(
            mouse, slot,
            RlMouseOperation::Function(reinterpret_cast<RlMouseOperationFunc>(value->value.func)));
    case LtTypeEnum:
    case LtTypeNat32:
        return RlSessionViewSetMouseMode(mouse, slot, RlMouseOperation::Number(value->value.n32));
    default:
        return kBadArgument;
    }
}

// ---- The record ---------------------------------------------------------------------

LtStatus RlSessionViewMouseReset(RlSessionViewMouse *mouse, RlSessionViewRecord *record)
{
    if (!mouse)
        return kBadArgument;
    DestroyIntersection(mouse);
    *mouse = RlSessionViewMouse{};
    mouse->slots[0] = RlMouseOperation::Number(0);
    for (int i = 1; i < 4; ++i)
        mouse->slots[i] = RlMouseOperation::Number(17);
    mouse->pickMask = kRlMaskNone;
    mouse->record = record;
    return 0;
}

LtStatus RlSessionViewMouseCopy(RlSessionViewMouse *mouse, RlSessionViewRecord *record,
                                const RlSessionViewMouse *source)
{
    if (!mouse || !source)
        return kBadArgument;
    RlSessionViewMouseReset(mouse, record);
    for (int i = 0; i < 4; ++i)
        mouse->slots[i] = source->slots[i];
    mouse->selection = source->selection;
    Copy3(mouse->surfaceCentre, source->surfaceCentre);
    Copy3(mouse->surfaceNormal, source->surfaceNormal);
    mouse->surfaceCodes = source->surfaceCodes;
    mouse->surfaceKind = source->surfaceKind;
    mouse->radius = source->radius;
    Copy3(mouse->frameOrigin, source->frameOrigin);
    Copy3(mouse->frameDirection, source->frameDirection);
    mouse->frameCodes = source->frameCodes;
    mouse->status = source->status & (kRlMouseSurfaceComplete | kRlMouseFrameComplete);
    mouse->sensitivity = source->sensitivity;
    return 0;
}

LtStatus RlSessionViewMouseFree(RlSessionViewMouse *mouse)
{
    if (!mouse)
        return kBadArgument;
    DestroyIntersection(mouse);
    return 0;
}

void RlMouseSetThresholds(int32_t x, int32_t y)
{
    g_mouse.thresholds[0] = x;
    g_mouse.thresholds[1] = y;
}

// ---- Events -------------------------------------------------------------------------

LtStatus RlSessionViewMouseEvent(RlSessionViewMouse *m, int32_t x, int32_t y, LtNat32 flags)
{
    if (!m || !m->record)
        return kBadArgument;
    if (flags & kDisable)
        m->status |= kRlMouseDisabled;
    else if (flags & kPress)
        m->status &= ~(kRlMouseClickRan | kRlMouseDisabled);
    if (m->status & kRlMouseDisabled)
        return 0;
    RlSessionViewRecord *r = m->record;
    struct Scope
    {
        RlSessionViewMouse *saved;
        explicit Scope(RlSessionViewMouse *now) : saved(g_mouse.current) { g_mouse.current = now; }
        ~Scope() { g_mouse.current = saved; }
    } scope(m);
    m->view = FetchView(r);
    if (!m->view) {
        m->status |= kRlMouseDisabled;
        return kBadArgument;
    }
    m->options = g_snState ? g_snState->mouseOptions : 0;
    m->thresholds[0] = g_mouse.thresholds[0];
    m->thresholds[1] = g_mouse.thresholds[1];
    if (r->width <= 0 || r->height <= 0) {
        m->status |= kRlMouseDisabled;
        return kBadArgument;
    }
    m->xscale = m->sensitivity / r->width;
    m->yscale = m->sensitivity / r->height;
    InterruptScope interrupts(r);
    // Positions far outside any image are held where their differences
    // still fit in 32 bits.
    constexpr int64_t kReach = 1 << 28;
    auto clampPosition = [](int64_t v) {
        return static_cast<int32_t>(v < -kReach ? -kReach : v > kReach ? kReach : v);
    };
    x = clampPosition(int64_t{x} - r->xOffset);
    y = clampPosition(int64_t{y} - r->yOffset);
    const bool redraw = (flags & kRedraw) || (r->viewFlags & 0x80000);
    bool called = false;
    LtStatus status = 0;
    LtNat32 kind = 0;
    if (flags & kPress) {
        flags &= ~(kEnd | kRedraw);
        const int slot = ChooseSlot(flags, &kind);
        if (slot >= 0) {
            status = Call(m, m->slots[slot].function, kind, flags, x, y);
            called = true;
        } else {
            m->lastFlags = flags;
        }
    } else {
        const int32_t dx = x - m->previous[0], dy = y - m->previous[1];
        if (std::abs(dx) > m->thresholds[0] || std::abs(dy) > m->thresholds[1])
            flags |= kDrag;
        else
            flags &= ~kDrag;
        const int slot = ChooseSlot(flags, &kind);
        if (m->lastFlags & kPress) {
            const LtNat32 pressFlags = m->lastFlags;
            if (slot >= 0) {
                status = Call(m, m->slots[slot].function, kind, pressFlags, m->previous[0], m->previous[1]);
            } else if ((flags & kHeld) != (pressFlags & kHeld) && m->slots[2].function) {
                status = Call(m, m->slots[2].function, kClick, pressFlags, m->previous[0], m->previous[1]);
            } else {
                m->previous[0] = x;
                m->previous[1] = y;
                return 0;
            }
            called = true;
        }
        m->current[0] = x;
        m->current[1] = y;
        m->totals[0] = clampPosition(int64_t{m->totals[0]} + dx);
        m->totals[1] = clampPosition(int64_t{m->totals[1]} + dy);
        if (!(status & 2)) {
            if ((flags & kDrag) && slot >= 0) {
                status |= Call(m, m->slots[slot].function, kind, flags, dx, dy);
                called = true;
            } else if (!(flags & kDrag) && slot < 0 && (flags & kHeld) != (m->lastFlags & kHeld) &&
                       m->lastDrag) {
                status |= Call(m, m->lastDrag, kDrag, flags, 0, 0);
                called = true;
            }
        }
        if (!(status & 2) && slot >= 0 && (flags & (kClick | kClickB)) && !(m->status & kRlMouseClickRan)) {
            const LtNat32 clickFlags = (flags & 0x33) | (flags & 0xC0);
            const int again = (clickFlags & kClickB) ? 3 : 2;
            m->status |= kRlMouseClickRan;
            if (RlMouseOperationFunc f = m->slots[again].function)
                status |= f(ViewEntity(m), clickFlags, x, y);
            called = true;
        }
    }
    if (redraw && called && status == 0)
        status = Redraw(m, flags);
    m->previous[0] = x;
    m->previous[1] = y;
    return status;
}

void RlMouseBox(const RlSessionViewMouse *m, bool zoomOut, int32_t width, int32_t height, double box[4])
{
    const int64_t x0 = m->press[0], y0 = m->press[1], tx = m->totals[0], ty = m->totals[1];
    int64_t cx, cy, hw = width / 2, hh = height / 2;
    if (m->options & 0x20) {
        cx = x0;
        cy = y0;
        if (std::llabs(tx) >= 5 && std::llabs(ty) >= 5) {
            hw = std::llabs(tx);
            hh = std::llabs(ty);
        }
    } else {
        cx = x0 + tx / 2;
        cy = y0 + ty / 2;
        if (zoomOut && tx < 0) {
            const double w = width, h = height;
            const double s = (1 + std::sqrt(double(tx * tx + ty * ty) / (w * w + h * h))) / 2;
            hw = static_cast<int64_t>(s * w);
            hh = static_cast<int64_t>(s * h);
        } else if (std::llabs(tx) >= 10 && std::llabs(ty) >= 10) {
            hw = std::llabs(tx) / 2;
            hh = std::llabs(ty) / 2;
        }
    }
    box[0] = double(cx - hw);
    box[1] = double(cx + hw);
    box[2] = double(cy - hh);
    box[3] = double(cy + hh);
}

// ---- Target, surface and frame --------------------------------------------------------

LtStatus RlSessionViewSetMouseTarget(RlSessionViewMouse *m, LtNat32 kind, void *value)
{
    if (!m)
        return kBadArgument;
    auto primitiveOf = [](LtEntity e) -> _LtPrimitive * {
        LtData d{};
        return e && LiEntityGetVariable(e, 78, &d) == 0 ? static_cast<_LtPrimitive *>(d.value.ptr) : nullptr;
    };
    auto clear = [m] {
        m->targetEntity = nullptr;
        m->targetPrimitive = nullptr;
        m->handle = 0;
    };
    switch (kind) {
    case 0:
    case 1:
        clear();
        m->pickMask = kRlMaskNone;
        if (kind == 1 && !value)
            return kBadArgument;
        m->targetEntity = static_cast<LtEntity>(value);
        m->targetPrimitive = primitiveOf(m->targetEntity);
        break;
    case 2:
    case 5:
        clear();
        m->pickMask = static_cast<_LtEntityMask *>(value);
        break;
    case 3: {
        m->pickMask = kRlMaskNone;
        const LtEntity session = SessionEntity(m);
        if (!value || !session)
            return kBadArgument;
        LtData d{};
        const LtNat32 variable = static_cast<LtNat32>(reinterpret_cast<uintptr_t>(value) + 2048) | 0xC08000;
        if (LtStatus status = LiEntityGetVariable(session, variable, &d); status & 2)
            return status;
        clear();
        m->targetEntity = static_cast<LtEntity>(d.value.ptr);
        m->targetPrimitive = primitiveOf(m->targetEntity);
        break;
    }
    case 4:
        if (m->targetKind != 0 && m->targetKind != 3)
            clear();
        m->pickMask = static_cast<_LtEntityMask *>(value);
        break;
    case 6:
        clear();
        m->pickMask = kRlMaskNone;
        break;
    default:
        return kBadArgument;
    }
    m->targetKind = kind;
    return 0;
}

LtStatus RlSessionViewSetMouseSurface(RlSessionViewMouse *m, LtNat32 kind, const void *centre,
                                      const void *normal, double radius)
{
    if (!m)
        return kBadArgument;
    const LtNat32 c = PointArgument(centre, m->surfaceCentre);
    const LtNat32 n = PointArgument(normal, m->surfaceNormal);
    m->surfaceCodes = c | (n << 8);
    LtNat32 radiusCode = 255;
    if (radius >= 0) {
        m->radius = radius;
    } else {
        m->radius = 0;
        const double code = -radius;
        radiusCode = code < 255 ? static_cast<LtNat32>(code) : 254;
    }
    m->surfaceKind = (kind & 0xFF) | (radiusCode << 8);
    if (c == 9 && n == 9 && radiusCode == 255)
        m->status |= kRlMouseSurfaceComplete;
    else
        m->status &= ~kRlMouseSurfaceComplete;
    return 0;
}

LtStatus RlSessionViewSetMouseFrame(RlSessionViewMouse *m, const void *origin, const void *direction)
{
    if (!m)
        return kBadArgument;
    const LtNat32 o = PointArgument(origin, m->frameOrigin);
    const LtNat32 d = PointArgument(direction, m->frameDirection);
    m->frameCodes = o | (d << 8);
    if (o == 9 && d == 9)
        m->status |= kRlMouseFrameComplete;
    else
        m->status &= ~kRlMouseFrameComplete;
    return 0;
}

LtStatus RlMouseFrameFromTarget(RlSessionViewMouse *m, LtNat32 codes, double point[3], double vector[3])
{
    const LtNat32 pc = codes & 0xFF, vc = (codes >> 8) & 0xFF;
    if (!m->intersection && (pc == 8 || vc == 8))
        return kFailed;
    double bounds[6];
    switch (pc) {
    case 0:
        return kFailed;
    case 1:
        point[0] = point[1] = point[2] = 0;
        break;
    case 2:
        if (LtStatus status = TargetBounds(m, bounds); status & 2)
            return status;
        for (int i = 0; i < 3; ++i)
            point[i] = (bounds[2 * i] + bounds[2 * i + 1]) / 2;
        break;
    case 3:
    case 5:
        if (LtStatus status = ScreenPoint(m, pc == 3 ? 0 : 1, point); status & 2)
            return status;
        break;
    case 4: {
        double a[3], b[3];
        if (LtStatus status = ScreenPoint(m, 0, a); status & 2)
            return status;
        if (LtStatus status = ScreenPoint(m, 1, b); status & 2)
            return status;
        for (int i = 0; i < 3; ++i)
            point[i] = (a[i] + b[i]) / 2;
        break;
    }
    case 6:
    case 7:
        if (LtStatus status = HandleValue(m, pc == 6 ? kHandleFirst : kHandleSecond, point); status & 2)
            return status;
        break;
    case 8:
        Copy3(point, m->intersection->point);
        break;
    default:
        break;
    }
    switch (vc) {
    case 0:
        return kFailed;
    case 1:
    case 2:
    case 3:
        vector[0] = vector[1] = vector[2] = 0;
        vector[vc - 1] = 1;
        break;
    case 4:
        if (!ParameterVector(ViewOf(m), 23, vector, 3))
            return kBadArgument;
        if (pc == 5)
            for (int i = 0; i < 3; ++i)
                vector[i] = -vector[i];
        break;
    case 5:
    case 6:
        if (LtStatus status = TargetBounds(m, bounds); status & 2)
            return status;
        AxisOfBounds(bounds, vc == 5, vector);
        break;
    case 7:
        if (!ParameterVector(ViewOf(m), 18, vector, 3))
            return kBadArgument;
        break;
    case 8:
        Copy3(vector, m->intersection->normal);
        break;
    default:
        break;
    }
    return 0;
}

// ---- Picking --------------------------------------------------------------------------

LtStatus RlMousePickRay(RlSessionViewMouse *m)
{
    if (!m || !m->record || !InsideImage(m))
        return kBadArgument;
    DestroyIntersection(m);
    if (!LiViewProjectImageToWorld)
        return kBadArgument;
    CurrentView current(ViewOf(m));
    const int32_t pixel[2] = {m->current[0], m->current[1]};
    return LiViewProjectImageToWorld(pixel, m->rayOrigin, m->rayDirection);
}

LtStatus RlMouseIntersectionSet(RlSessionViewMouse *m, double distance, const double *point,
                                const double *normal)
{
    if (!m->intersection) {
        m->intersection = new (std::nothrow) RlMouseIntersection;
        if (!m->intersection)
            return kNoMemory;
    }
    RlMouseIntersection *i = m->intersection;
    if (point && std::fabs(distance - kUnmeasured) <= kUnmeasured * 1e-10) {
        const double d[3] = {point[0] - m->rayOrigin[0], point[1] - m->rayOrigin[1],
                             point[2] - m->rayOrigin[2]};
        distance = Dot(d, m->rayDirection);
    }
    i->distance = distance;
    if (point)
        Copy3(i->point, point);
    else
        for (int k = 0; k < 3; ++k)
            i->point[k] = m->rayOrigin[k] + distance * m->rayDirection[k];
    if (normal)
        Copy3(i->normal, normal);
    else
        i->normal[0] = i->normal[1] = i->normal[2] = 0;
    i->primitive = nullptr;
    RlSessionTrace(nullptr, "LP:Picked [%g %g %g]\n", i->point[0], i->point[1], i->point[2]);
    return 0;
}

LtStatus RlMousePickSurface(RlSessionViewMouse *m)
{
    const double *o = m->rayOrigin, *d = m->rayDirection, *n = m->surfaceNormal, *c = m->surfaceCentre;
    double t = 0;
    switch (m->surfaceKind & 0xFF) {
    case 1: {
        const double nd = Dot(n, d);
        if (std::fabs(nd) < kTiny)
            return kFailed;
        const double e[3] = {c[0] - o[0], c[1] - o[1], c[2] - o[2]};
        t = Dot(n, e) / nd;
        break;
    }
    case 2:
        if (!RaySphere(o, d, c, m->radius, &t))
            return kFailed;
        break;
    default:
        return kBadArgument;
    }
    // A hit behind the eye is no hit.
    if (!(t >= 0) || !std::isfinite(t))
        return kFailed;
    if (m->intersection && m->intersection->distance <= t)
        return 0;
    const double q[3] = {o[0] + t * d[0], o[1] + t * d[1], o[2] + t * d[2]};
    double normal[3];
    if ((m->surfaceKind & 0xFF) == 1) {
        Copy3(normal, n);
    } else {
        for (int i = 0; i < 3; ++i)
            normal[i] = m->radius > 0 ? (q[i] - c[i]) / m->radius : 0;
    }
    return RlMouseIntersectionSet(m, t, q, normal);
}

LtStatus RlMouseSpherePoint(const double centre[3], const double axis[3], double radius,
                            const double handle[3], double polarTurn, double azimuth, double out[3],
                            double normal[3])
{
    const double *c = centre;
    double n[3];
    Copy3(n, axis);
    const double R = radius;
    const double nl = Length(n);
    if (!(R > kTiny) || !(nl > kTiny) || !Finite3(handle) || !Finite3(c) || !std::isfinite(polarTurn) ||
        !std::isfinite(azimuth))
        return kBadArgument;
    for (double &x : n)
        x /= nl;
    const double v[3] = {handle[0] - c[0], handle[1] - c[1], handle[2] - c[2]};
    const double pi = std::acos(-1.0);
    // The handle may lie off the sphere: its polar angle is clamped, so
    // that acos never sees a cosine beyond 1.
    const double cosine = Dot(v, n) / R;
    double t = std::acos(std::fmax(-1.0, std::fmin(1.0, cosine))) + polarTurn;
    t = std::fmax(0.0, std::fmin(pi, t));
    double a[3];
    Cross(n, v, a);
    double al = Length(a);
    if (al < kTiny) {
        // The handle lies on the axis: any unit vector perpendicular to n
        // serves; the coordinate axis least aligned with n never gives 0.
        const double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
        const double e[3] = {ax <= ay && ax <= az ? 1.0 : 0.0, ay < ax && ay <= az ? 1.0 : 0.0,
                             az < ax && az < ay ? 1.0 : 0.0};
        Cross(n, e, a);
        al = Length(a);
    }
    for (double &x : a)
        x /= al;
    double b[3];
    Cross(a, n, b);
    for (int i = 0; i < 3; ++i) {
        out[i] = c[i] + R * std::sin(t) * std::cos(azimuth) * b[i] +
                 R * std::sin(t) * std::sin(azimuth) * a[i] + R * std::cos(t) * n[i];
        normal[i] = (out[i] - c[i]) / R;
    }
    return Finite3(out) ? 0 : kBadArgument;
}

LtStatus RlMouseSphereDrag(RlSessionViewMouse *m, int32_t dx, int32_t dy)
{
    if (!m->handle || !m->targetEntity)
        return kBadArgument;
    double P[3];
    if (LtStatus status = HandleValue(m, m->handle, P); status & 2)
        return status;
    const double pi = std::acos(-1.0);
    double Q[3], normal[3];
    if (LtStatus status = RlMouseSpherePoint(m->surfaceCentre, m->surfaceNormal, m->radius, P,
                                             -dy * m->yscale * pi / 2, -dx * m->xscale * pi, Q, normal);
        status & 2)
        return status;
    return RlMouseIntersectionSet(m, kUnmeasured, Q, normal);
}

namespace
{

// The pick ray against the view's own primitives (left out with pick flag
// 0x08): the nearest hit becomes the pick intersection. The kit's current
// primitive list and view are put back afterwards.
bool PickPrimitives(RlSessionViewMouse *m, LtNat32 flags)
{
    auto *list = static_cast<LtReference *>(m->record->primitives);
    if ((flags & 0x08) || !list || !LiIntersectionPickRay || !LiIntersectionGetData || !LiPrimitiveListGet ||
        !LiPrimitiveListSet)
        return false;
    LtReference *savedList = LiPrimitiveListGet();
    LtReference *hits = nullptr;
    LtStatus status;
    {
        CurrentView current(ViewOf(m));
        LiPrimitiveListSet(list);
        status = LiIntersectionPickRay(m->rayOrigin, m->rayDirection, 0, &hits);
        LiPrimitiveListSet(savedList);
    }
    bool hit = false;
    if (status == 0 && hits) {
        auto *nearest = static_cast<_LtIntersection *>(hits->object);
        LtData primitive{}, point{}, normal{}, distance{};
        if (LiIntersectionGetData(nearest, 0, &primitive) == 0 &&
            LiIntersectionGetData(nearest, 1, &point) == 0 &&
            LiIntersectionGetData(nearest, 6, &normal) == 0 &&
            LiIntersectionGetData(nearest, 5, &distance) == 0 &&
            RlMouseIntersectionSet(m, distance.value.d, point.value.v, normal.value.v) == 0) {
            m->intersection->primitive = static_cast<_LtPrimitive *>(primitive.value.ptr);
            hit = true;
        }
    }
    if (hits && LiIntersectionReferenceDestroy)
        LiIntersectionReferenceDestroy(hits, 1);
    return hit;
}

} // namespace

uintptr_t RlSessionViewMousePick(RlSessionViewMouse *m, LtNat32 flags, bool notify)
{
    if (!m || !m->record)
        return 0;
    if (!(flags & 0x02))
        flags |= m->selection & 0xFFFF0000u;
    uintptr_t result = 0;
    if ((flags & 0x10) && (SurfaceFromTarget(m) & 2))
        flags &= ~0x10u;
    if ((flags & 0x790001u) == 0x1) {
        // The primitive path needs the geometry selection's pick of
        // primitives at a pixel, which this module does not reach yet.
    } else {
        if (!(RlMousePickRay(m) & 2)) {
            if (PickPrimitives(m, flags))
                result = 1;
            if (flags & 0x400000) {
                m->targetEntity = nullptr;
                m->targetPrimitive = nullptr;
                m->handle = 0;
                if (m->intersection && m->intersection->primitive) {
                    m->targetPrimitive = m->intersection->primitive;
                    m->targetEntity = LiPrimitiveGetEntity(m->targetPrimitive, 0);
                    m->handle = kHandleFirst;
                }
                if (m->targetEntity) {
                    const LtData value = RlDataPointer(m->targetEntity);
                    if (LtEntity session = SessionEntity(m))
                        LiEntitySetVariable(session, 0xC08800, &value);
                    RlSessionTrace(nullptr, "LP:Picked entity = 0x%p, type = %u\n",
                                   static_cast<void *>(m->targetEntity),
                                   RlEntityGetType(m->targetEntity, nullptr));
                    result = 1;
                }
            }
            if ((flags & 0x10) && RlMousePickSurface(m) == 0)
                result = 1;
        }
    }
    if (notify) {
        LtData arguments[5] = {RlDataPointer(ViewEntity(m)),
                               RlDataNat32(static_cast<LtNat32>(m->press[0]), LtTypeInt32),
                               RlDataNat32(static_cast<LtNat32>(m->press[1]), LtTypeInt32),
                               RlDataNat32(m->selection >> 16), RlDataPointer(m->intersection)};
        RlSessionNotifyDispatch(SessionEntity(m), 1, 508, nullptr, arguments, 5);
    }
    return result;
}

// ---- Component steps ---------------------------------------------------------------------

LtStatus RlMouseInitialise()
{
    if (g_mouse.initialised)
        return kBadArgument;
    g_mouse.initialised = true;
    return 0;
}

LtStatus RlMouseStart()
{
    return g_mouse.initialised ? 0 : kBadArgument;
}

LtStatus RlMousePurge()
{
    return g_mouse.initialised ? 0 : kBadArgument;
}

LtStatus RlMouseTerminate()
{
    if (!g_mouse.initialised)
        return kBadArgument;
    g_mouse = MouseBlock{};
    return 0;
}

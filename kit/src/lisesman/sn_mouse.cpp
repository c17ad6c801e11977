// Session-view mouse operations: the record's event handling, the four
// slots, the 24 predefined operations and the camera operations among
// them (the picking and target operations are sn_mpick's).
//
// Events of one view are turned into press, drag, end and click calls of
// the slots' operations; the camera operations hand their angles and
// factors to the view module's navigation. Every factor handed to a zoom
// or a dolly is kept above kMinimumFactor, so that a fast drag cannot turn
// the camera inside out.
#include "sn_mouse.h"

#include "sn_emask.h"
#include "sn_evars.h"
#include "sn_mhelp.h"
#include "sn_notfy.h"
#include "sn_svupd.h"
#include "sn_vars.h"

#include <cstdlib>

// The view module's navigation and the driver module's interrupt slot,
// which the library holds beside this module.
LI_EXPORT LtStatus LiViewOrbit(_LtView *view, double horizontal, double vertical) __attribute__((weak));
// Weak declarations like this one resolve to null when no definition is linked, so an operation
// tests the function before it calls it and otherwise leaves the camera alone.
LI_EXPORT LtStatus LiViewPan(_LtView *view, double horizontal, double vertical) __attribute__((weak));
LI_EXPORT LtStatus LiViewTrack(_LtView *view, double dx, double dy, double dz) __attribute__((weak));
LI_EXPORT LtStatus LiViewUpTrack(_LtView *view, double dx, double dy, double dz) __attribute__((weak));
LI_EXPORT LtStatus LiViewWalk(_LtView *view, double distance, double turn) __attribute__((weak));
LI_EXPORT LtStatus LiViewRoll(_LtView *view, double angle) __attribute__((weak));
LI_EXPORT LtStatus LiViewZoom(_LtView *view, double factor) __attribute__((weak));
LI_EXPORT LtStatus LiViewMove(_LtView *view, double factor) __attribute__((weak));
LI_EXPORT LtStatus LiViewSetViewport(_LtView *view, const double *region, LtNat32 mode) __attribute__((weak));
LI_EXPORT LtStatus LiViewGetBoundsClipping(_LtView *view, const double *bounds, double *nearDistance,
                                           double *farDistance) __attribute__((weak));
// This and the declarations after it are not weak: the module needs them at link time and calls
// them untested.
LI_EXPORT LtStatus LiViewGetGeneral(_LtView *view, double *from, double *to, double *up, LtNat32 *projection,
                                    double *screenSize, double *vpn, double *vpr);
LI_EXPORT LtStatus LiViewSetGeneral(_LtView *view, const double *from, const double *to, const double *up,
                                    LtNat32 projection, double screenSize, const double *vpn,
                                    const double *vpr);
LI_EXPORT LtStatus LiDriverSet(_LtDriver *driver);
LI_EXPORT _LtDriver *LiDriverGet(void);
LI_EXPORT LtStatus LiDriverGetCallBack(_LtDriver *driver, LtNat32 code, LtFunc *function);
LI_EXPORT LtStatus LiDriverSetCallBack(_LtDriver *driver, LtNat32 code, LtFunc function);

namespace
{

using namespace rlmouse;

// Event flags beside the shared ones: kRedraw asks for a render once an operation has run, and
// kDisable shuts the gesture off until a later press.
constexpr LtNat32 kRedraw = 0x10, kDisable = 0x20;

// State shared by the views. Operations get only an entity, flags and two numbers, so they find
// the record of their event through current.
struct MouseBlock
{
    RlSessionViewMouse *current = nullptr;
    // The driver whose interrupt check the outermost event replaced, and
    // the check it had.
    _LtDriver *interruptDriver = nullptr;
    // A non-null interruptDriver, not this field, marks that the driver's check is replaced.
    LtFunc keptInterrupt = nullptr;
    bool initialised = false;
    // Pixel distances for x and y. An event copies them into its record, and a motion must exceed
    // one of them to count as a drag.
    int32_t thresholds[2] = {};
};
MouseBlock g_mouse;

} // namespace

RlSessionViewMouse *rlmouse::Current()
{
    return g_mouse.current;
}

namespace
{

// ---- Small vector helpers ----------------------------------------------------


double Sign(LtNat32 options, LtNat32 bit)
{
    // A clear bit gives -1, which cancels the minus that DragOf puts on X. With no options set, a
    // drag to the right therefore reaches the view module as a positive amount.
    return (options & bit) ? 1.0 : -1.0;
}


// ---- The record and its view ---------------------------------------------------


// The kit view the camera operations change: the view configuration's
// when the session view has one, else its own.
void *FetchView(RlSessionViewRecord *r)
{
    auto it = r->table.find(23);
    if (it != r->table.end() && it->second) {
        LtData d{};
        // A failed read or a null view falls through to the session view's own view below.
        if (RlEntityGetVariable(it->second, 0x1700008, &d) == 0 && d.value.ptr)
            return d.value.ptr;
    }
    // Pointer values of 24 or less count as no view, and the event is then refused.
    return reinterpret_cast<uintptr_t>(r->view) > 24 ? r->view : nullptr;
}


// A number-valued view parameter, or 0 when it cannot be read. Bit 2 of a status marks failure
// throughout this module; other bits do not stop the work.
double Parameter(_LtView *view, LtNat32 parameter)
{
    LtData d{};
    if (LiViewGetParameter(view, parameter, &d) & 2)
        return 0;
    return d.value.d;
}

// The view's projection code. An unreadable one gives 0, which matches neither of the codes 1 and
// 2 that the callers compare with.
LtNat32 Projection(_LtView *view)
{
    LtData d{};
    if (LiViewGetParameter(view, 11, &d) & 2)
        return 0;
    return d.value.n32;
}


// far - near of the session view's primitive bounds. Bounds here are the
// kit's boxes: minimum and maximum x, then y, then z.
double BoundsDepth(RlSessionViewMouse *m)
{
    // When the distances cannot be had the depth is 0, so the operations that multiply by it move
    // the camera by nothing.
    double nearDistance = 0, farDistance = 0;
    if (!LiViewGetBoundsClipping ||
        (LiViewGetBoundsClipping(ViewOf(m), m->record->bounds, &nearDistance, &farDistance) & 2))
        return 0;
    return farDistance - nearDistance;
}

// ---- Entity variables of the target ----------------------------------------------


// ---- The interrupt check of renders during an event -----------------------------

constexpr LtNat32 kDriverInterrupt = 0x1A001A, kNotInterruptible = 0x100;
constexpr LtStatus kInterrupted = 64;

// A render that a mouse operation starts stops when the application asks
// (notification 501) or the session manager's stop flag is up, unless the
// view is not interruptible.
LtStatus MouseInterruptCheck()
{
    // The driver's callback takes no record here, so the check finds the event through the shared
    // block. Outside an event it lets the render go on.
    RlSessionViewMouse *m = g_mouse.current;
    if (!m || !m->record || (m->record->recordFlags & kNotInterruptible))
        return 0;
    // The stop flag is tested first, which spares the application a notification when the render
    // has to stop anyway.
    if (RlSessionInterruptGet())
        return kInterrupted;
    const LtEntity session = SessionEntity(m);
    if (!session)
        return 0;
    LtData view = RlDataPointer(ViewEntity(m));
    // An answer of 6 from the application stops the render; any other lets it continue.
    return RlSessionNotifyDispatch(session, 10, 501, nullptr, &view, 1) == 6 ? kInterrupted : 0;
}

// Puts the mouse interrupt check on the view's driver for the outermost
// event, and the driver's own back when it ends.
class InterruptScope
{
public:
    explicit InterruptScope(RlSessionViewRecord *r)
    {
        // A nested event finds interruptDriver set and installs nothing, even when its view is on
        // another driver. Replacing the check twice would save MouseInterruptCheck as the driver's
        // own.
        if (g_mouse.interruptDriver || !r->driver)
            return;
        // The current driver's record is the one renders consult.
        auto *driver = static_cast<_LtDriver *>(r->driver);
        LiDriverSet(driver);
        driver = LiDriverGet();
        LtFunc kept = nullptr;
        // On failure here or below m_outermost stays false, so the destructor restores nothing.
        if (LiDriverGetCallBack(driver, kDriverInterrupt, &kept) & 2)
            return;
        if (LiDriverSetCallBack(driver, kDriverInterrupt, reinterpret_cast<LtFunc>(MouseInterruptCheck)) & 2)
            return;
        // Recorded once the replacement is in place, so the block describes a check that is really
        // installed. The driver made current above stays current after the scope ends.
        g_mouse.interruptDriver = driver;
        g_mouse.keptInterrupt = kept;
        m_outermost = true;
    }
    ~InterruptScope()
    {
        if (!m_outermost)
            return;
        // Goes through the kept driver pointer, so the check returns to the driver it came from
        // even if the record's driver changed during the event.
        LiDriverSetCallBack(g_mouse.interruptDriver, kDriverInterrupt, g_mouse.keptInterrupt);
        g_mouse.interruptDriver = nullptr;
        g_mouse.keptInterrupt = nullptr;
    }
    // A copy would run the destructor a second time and restore from cleared fields.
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
    // A repeated click reports success without reaching the operation; the mark goes with the next
    // press or drag call.
    if ((kind & (kClick | kClickB)) && (m->status & kRlMouseClickRan))
        return 0;
    // The kind bits are taken out and put back below as needed, so the operation sees the kind
    // chosen for this call and not stray bits of the event.
    flags &= ~(kDrag | kClick | kClickB);
    LtStatus status = 0;
    if (flags & kPress) {
        // A new gesture: its click and forwarding marks go; a complete
        // drag surface or frame stays complete until set again.
        m->status &= ~(kRlMouseClickRan | kRlMouseForwarding);
        m->lastFlags = 0;
        m->lastDrag = nullptr;
        // The press point and zeroed totals are set before the operation runs, since box
        // operations read them even during a press call.
        m->press[0] = m->current[0] = x;
        m->press[1] = m->current[1] = y;
        m->totals[0] = m->totals[1] = 0;
        // A click press carries kPress and its click bit together, while the press of a drag
        // carries no kDrag. Operations can thus tell the start of a drag from a click.
        if (kind != kDrag)
            flags |= kind;
        status = f ? f(ViewEntity(m), flags, x, y) : 0;
        // A press that fails disables the record, and later events are ignored until a new press.
        if (status & 2)
            m->status |= kRlMouseDisabled;
    } else {
        flags |= kind;
        // A change of the held bit since the last call ends the drag. If lastFlags had kHeld and
        // this event lacks it, the operation gets kDrag and kEnd together.
        if ((flags & kHeld) != (m->lastFlags & kHeld))
            flags |= kEnd;
        status = f ? f(ViewEntity(m), flags, x, y) : 0;
    }
    if (kind & (kClick | kClickB)) {
        m->status |= kRlMouseClickRan;
    } else if (kind == kDrag) {
        // Remembered so that the event handling can still deliver an end when the button changes
        // without motion. An ended drag is forgotten, so its end is not sent twice.
        m->lastDrag = (flags & kEnd) ? nullptr : f;
        m->status &= ~kRlMouseClickRan;
    }
    // In lastFlags kPress means that a press call is still owed. It is set again after an end or a
    // click, so the next motion or click opens a new gesture, and left out while a drag goes on.
    LtNat32 stored = flags & ~kPress;
    if ((flags & kEnd) || kind != kDrag)
        stored |= kPress;
    m->lastFlags = stored;
    return status;
}

// The slot an event goes to (-1 none) and its kind.
int ChooseSlot(LtNat32 flags, LtNat32 *kind)
{
    // The order of the tests decides: an event with drag and click bits is a drag, and kClickB
    // wins over kClick.
    if (flags & kDrag) {
        *kind = kDrag;
        // Dragging with the button held goes to slot 0, and moving without it to slot 1.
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
    // While the button is held a drag executes 8, and any other event redraws only if the view has
    // a render method.
    if (flags & kHeld) {
        if (flags & kDrag)
            return RlSessionViewExecute(r, 8);
        return RlSessionViewCurrentRenderMethod(r) ? RlSessionViewExecute(r, 0) : 0;
    }
    // After release the view's own default applies, cut down to the bits of 0x19. A default of
    // 0x08 gives 8; one of 0x06 leaves 0 and falls back to 16.
    LtNat32 selector = r->defaultUpdate & 0x19;
    return RlSessionViewExecute(r, selector ? selector : 16);
}

// ---- The predefined operations -----------------------------------------------------

// The camera operations take no press.
bool Camera(LtNat32 flags, RlSessionViewMouse **m)
{
    *m = Current();
    // False also when no event is being handled, so an operation called from elsewhere does
    // nothing.
    return !(flags & kPress) && *m && (*m)->view;
}


// Does nothing but succeed. The event handling still counts it as a call, so a requested redraw
// takes place.
LtStatus OpNone(LtEntity, LtNat32, int32_t, int32_t)
{
    return 0;
}

// With sensitivity 1 a drag across the whole view turns 180 degrees sideways or 90 upwards. For
// example, 10 pixels right in a view 200 wide give X = -0.05, and with option 0x01 clear 9
// degrees.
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
    // Starts at zero, so an unreadable parameter 14 gives zero lengths and no movement.
    double v[6] = {};
    ParameterVector(view, 14, v, 6);
    *D = Length(v);
    *E = Length(v + 3);
    // In projection 2 both lengths are scaled by the midpoint of parameters 20 and 21 over
    // parameter 34. Values 2, 6 and 2 give (2 + 2) / 2 = 2.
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
    // Without a picked point the view stays as it is, and the operation still succeeds.
    if (!m->intersection)
        return 0;
    double E[3], T[3], up[3], N[3], R[3], size = 0;
    LtNat32 projection = 0;
    if (LtStatus status = LiViewGetGeneral(ViewOf(m), E, T, up, &projection, &size, N, R); status & 2)
        return status;
    const double *P = m->intersection->point;
    const double ET[3] = {E[0] - T[0], E[1] - T[1], E[2] - T[2]};
    const double EP[3] = {E[0] - P[0], E[1] - P[1], E[2] - P[2]};
    const double denominator = Dot(N, ET);
    // A view direction lying in the plane across N has no usable ratio, and dividing would send
    // the eye off to infinity.
    if (std::fabs(denominator) < kTiny)
        return 0;
    // This k keeps the eye on its old plane across N. With E (0,0,10), T at the origin, N (0,0,1)
    // and P (3,0,4), k is 6 / 10 and the new eye (3,0,10) looks straight at P.
    const double k = Dot(N, EP) / denominator;
    const double eye[3] = {P[0] + ET[0] * k, P[1] + ET[1] * k, P[2] + ET[2] * k};
    return LiViewSetGeneral(ViewOf(m), eye, P, up, projection, size, N, R);
}

// The body of both track operations: a click aims the view at what is picked, and a drag shifts it
// sideways and upwards by fractions of the track lengths.
LtStatus Track(LtNat32 flags, int32_t x, int32_t y, bool up)
{
    RlSessionViewMouse *m = Current();
    if (!m || !m->view)
        return 0;
    // This test must come before the one for kPress, because a click usually arrives with kPress
    // set as well and would otherwise be dropped.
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

// Zooms by the length of the drag, with the sign of Y choosing the direction. X 0.3 and Y 0.4 give
// 1.5; with Y at -0.4 the factor is 0.5. A length of 1.2 the same way would give -0.2 and is held
// at 0.05.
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

// Turns by the same angles as the orbit, but through the pan function and under option 0x04, which
// also governs the turn of OpWalk.
LtStatus OpPan(LtEntity, LtNat32 flags, int32_t dx, int32_t dy)
{
    RlSessionViewMouse *m;
    if (!Camera(flags, &m) || !LiViewPan)
        return 0;
    const Drag d = DragOf(m, dx, dy);
    const double s = Sign(m->options, 0x04);
    return LiViewPan(ViewOf(m), s * d.X * 180, s * d.Y * 90);
}

// The direction is the reverse of Zoom's: a positive Y brings the factor below 1. A purely
// sideways drag has Y at 0 and so gives 1 + r.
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

// Moves along the view by a share of the scene's depth: a drag of 0.25 over a depth of 40 gives 5,
// negative when Y is positive. Option 0x40 affects the added zoom but not this movement.
LtStatus OpDollyToBounds(LtEntity, LtNat32 flags, int32_t dx, int32_t dy)
{
    RlSessionViewMouse *m;
    if (!Camera(flags, &m) || !LiViewTrack)
        return 0;
    const Drag d = DragOf(m, dx, dy);
    const double l = d.r * BoundsDepth(m) * 0.5;
    LtStatus status = LiViewTrack(ViewOf(m), 0, 0, d.Y > 0 ? -l : l);
    // In projection 1 the movement is joined by a zoom with the same drag; a failed movement skips
    // it.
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
    // The event handling updates previous after the operation has run, so this is still where the
    // motion began.
    const double xp = m->previous[0], yp = m->previous[1];
    const double w = m->record->width, h = m->record->height;
    double r = d.r;
    // The cross product of the motion and the direction to the view's centre tells which way round
    // the pointer went. In a 200 by 200 view, going down 10 from (150,100) gives 0 + 50 x 10 =
    // 500, so r is negated.
    if ((h / 2 - yp) * dx - (w / 2 - xp) * dy >= 0)
        r = -r;
    return LiViewRoll(ViewOf(m), Sign(m->options, 0x08) * r * 180);
}

LtStatus OpZoomBox(LtEntity, LtNat32 flags, int32_t, int32_t)
{
    RlSessionViewMouse *m = Current();
    // The box is known once the drag ends, so earlier calls change nothing. A click made by the
    // press call has zero totals and yields a box of the full view size centred on the press
    // point.
    if (!m || !m->view || !(flags & (kEnd | kClick | kClickB)) || !LiViewSetViewport)
        return 0;
    double box[4];
    RlMouseBox(m, true, m->record->width, m->record->height, box);
    return LiViewSetViewport(ViewOf(m), box, 4);
}

LtStatus OpSelect(LtEntity, LtNat32 flags, int32_t, int32_t)
{
    RlSessionViewMouse *m = Current();
    return m ? RlMouseSelect(m, flags) : 0;
}

// Sets the record's region when a drag ends and drops it on a click. The motion arguments go
// unused, because the press point and totals already describe the whole drag.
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
    // With option 0x20 the press point is the centre of the region. A press at 100 with a total of
    // -30 gives a start of 70 and a width of 60, so 70 to 130.
    if (m->options & 0x20) {
        x0 -= std::llabs(tx);
        y0 -= std::llabs(ty);
        tx = 2 * std::llabs(tx);
        ty = 2 * std::llabs(ty);
    }
    x0 = x0 < 0 ? 0 : x0;
    y0 = y0 < 0 ? 0 : y0;
    int64_t x1 = x0 + tx, y1 = y0 + ty;
    // A region under 10 pixels on either side is treated as an unintended drag and leaves the view
    // without one.
    if (std::llabs(x1 - x0) < 10 || std::llabs(y1 - y0) < 10) {
        r->recordFlags &= ~kRlViewRegionValid;
        return 0;
    }
    // A drag to the left or upwards has its end below its start; the region is stored with the
    // smaller value first.
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    const int64_t corners[4] = {x0, x1, y0, y1};
    for (int i = 0; i < 4; ++i)
        r->region[i] = static_cast<int32_t>(corners[i] > INT32_MAX ? INT32_MAX : corners[i]);
    // The mark is set after the four values are stored.
    r->recordFlags |= kRlViewRegionValid;
    return 0;
}

// Picks with notification, unlike the pick of Track. The result is dropped, so a miss does not
// stop a requested redraw.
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

// Runs the operation of another slot under the same event. The status bit of the slot stops loops:
// if slot 0 forwards to slot 1 and slot 1 back to slot 0, the second visit to a slot returns 0.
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

// Operation functions have no argument for a slot, so there is one instance for each of the four.
template <int N>
LtStatus OpSlot(LtEntity, LtNat32 flags, int32_t x, int32_t y)
{
    return Forward(N, flags, x, y);
}

// The index is the operation number that applications pass and slots store, so the order is fixed.
// RlSessionViewMouseReset, for one, relies on 17 being OpSlot<0>.
const RlMouseOperationFunc kTable[kRlMouseOperations] = {OpNone,
                                                         OpOrbit,
                                                         OpTrack,
                                                         OpZoom,
                                                         OpPan,
                                                         OpDolly,
                                                         OpDollyToBounds,
                                                         OpRoll,
                                                         OpZoomBox,
                                                         OpSelect,
                                                         OpRubberBand,
                                                         OpPick,
                                                         OpWalk,
                                                         OpUpTrack,
                                                         RlMouseOpScaleTarget,
                                                         RlMouseOpMoveTarget,
                                                         RlMouseOpRotateTarget,
                                                         OpSlot<0>,
                                                         OpSlot<1>,
                                                         OpSlot<2>,
                                                         OpSlot<3>,
                                                         RlMouseOpDragHandle,
                                                         RlMouseOpSlideHandle,
                                                         RlMouseOpPlaceHandle};

} // namespace

// ---- Slots ---------------------------------------------------------------------------

RlMouseOperation RlMouseOperation::Number(LtNat32 n)
{
    RlMouseOperation o;
    o.kind = Predefined;
    o.number = n;
    // A number past the table gives a null function; RlSessionViewSetMouseMode refuses such a
    // number before it reaches a slot.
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
        // Built afresh from the number, so the function in a slot agrees with the table whatever
        // the caller's record held. A refused operation leaves the slot as it was.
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

// Reports an application's operation as a function value and a predefined one as its number, the
// two forms that RlSessionViewMouseModeSet takes back.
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
    // Other value types are refused here; a bad slot, number or null function is refused by
    // RlSessionViewSetMouseMode.
    default:
        return kBadArgument;
    }
}

// ---- The record ---------------------------------------------------------------------

LtStatus RlSessionViewMouseReset(RlSessionViewMouse *mouse, RlSessionViewRecord *record)
{
    if (!mouse)
        return kBadArgument;
    // Frees what the record holds before the assignment below overwrites the pointers to it. The
    // record must therefore already be a valid one, not raw memory.
    RlSessionViewMouseFree(mouse);
    *mouse = RlSessionViewMouse{};
    // Slot 0 starts with the operation that does nothing, and the other three forward to it, so
    // setting slot 0 alone changes all four.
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
    // The target is wiped before the source is read, so the two must be different records.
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
    // Just the marks of a complete surface and frame carry over. A gesture under way in the source
    // does not continue in the copy.
    mouse->status = source->status & (kRlMouseSurfaceComplete | kRlMouseFrameComplete);
    mouse->sensitivity = source->sensitivity;
    return 0;
}


// Takes effect with the next event, which copies the values into its record.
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
    // kDisable wins over a press in the same event. A disabled record ignores events until a press
    // comes without it.
    if (flags & kDisable)
        m->status |= kRlMouseDisabled;
    else if (flags & kPress)
        m->status &= ~(kRlMouseClickRan | kRlMouseDisabled);
    if (m->status & kRlMouseDisabled)
        return 0;
    RlSessionViewRecord *r = m->record;
    struct Scope
    {
        // The previous record is put back on every way out, so an event raised inside an operation
        // leaves the outer one intact.
        RlSessionViewMouse *saved;
        explicit Scope(RlSessionViewMouse *now) : saved(g_mouse.current) { g_mouse.current = now; }
        ~Scope() { g_mouse.current = saved; }
    } scope(m);
    m->view = FetchView(r);
    if (!m->view) {
        m->status |= kRlMouseDisabled;
        return kBadArgument;
    }
    // Options and thresholds are fixed here for the whole event, so the operations it runs see the
    // same settings.
    m->options = g_snState ? g_snState->mouseOptions : 0;
    m->thresholds[0] = g_mouse.thresholds[0];
    m->thresholds[1] = g_mouse.thresholds[1];
    // The scales below divide by the size, so an empty view is refused and its gesture disabled.
    if (r->width <= 0 || r->height <= 0) {
        m->status |= kRlMouseDisabled;
        return kBadArgument;
    }
    // Turns pixels into fractions of the view: with sensitivity 1, 50 pixels in a view 200 wide
    // count as 0.25.
    m->xscale = m->sensitivity / r->width;
    m->yscale = m->sensitivity / r->height;
    // Declared after scope and so destroyed first: the driver has its own check back before the
    // current record changes.
    InterruptScope interrupts(r);
    // Positions far outside any image are held where their differences
    // still fit in 32 bits.
    constexpr int64_t kReach = 1 << 28;
    auto clampPosition = [](int64_t v) {
        return static_cast<int32_t>(v < -kReach ? -kReach : v > kReach ? kReach : v);
    };
    // Subtracted in 64 bits, since an extreme position less the offset could overflow 32.
    x = clampPosition(int64_t{x} - r->xOffset);
    y = clampPosition(int64_t{y} - r->yOffset);
    // Read before the press branch strips kRedraw from the flags, so a press can still cause a
    // redraw.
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
            // A press with neither drag nor click calls no operation yet. Keeping kPress in
            // lastFlags leaves the press call to the event that shows which slot is meant.
            m->lastFlags = flags;
        }
    } else {
        // The motion is measured from the previous event, not from the press point, and it
        // overrides any drag bit the caller passed.
        const int32_t dx = x - m->previous[0], dy = y - m->previous[1];
        if (std::abs(dx) > m->thresholds[0] || std::abs(dy) > m->thresholds[1])
            flags |= kDrag;
        else
            flags &= ~kDrag;
        const int slot = ChooseSlot(flags, &kind);
        if (m->lastFlags & kPress) {
            // Copied because Call overwrites lastFlags, while the test of the held bit needs the
            // old value.
            const LtNat32 pressFlags = m->lastFlags;
            if (slot >= 0) {
                // The owed press call is made at the previous position, where the button went
                // down. A press at (100,50) and a held move to (130,50) give a press call at
                // (100,50) and then a drag call with (30,0).
                status = Call(m, m->slots[slot].function, kind, pressFlags, m->previous[0], m->previous[1]);
            } else if ((flags & kHeld) != (pressFlags & kHeld) && m->slots[2].function) {
                // The button changed without a drag or a click flag: that counts as a click in
                // slot 2.
                status = Call(m, m->slots[2].function, kClick, pressFlags, m->previous[0], m->previous[1]);
            } else {
                // Nothing has been decided yet, so the press stays owed and just the position
                // moves on.
                m->previous[0] = x;
                m->previous[1] = y;
                return 0;
            }
            called = true;
        }
        m->current[0] = x;
        m->current[1] = y;
        // Added after the press call, which zeroes the totals; in the other order the first motion
        // of a drag would be lost.
        m->totals[0] = clampPosition(int64_t{m->totals[0]} + dx);
        m->totals[1] = clampPosition(int64_t{m->totals[1]} + dy);
        // After a failed press neither the drag nor the click is delivered.
        if (!(status & 2)) {
            if ((flags & kDrag) && slot >= 0) {
                status |= Call(m, m->slots[slot].function, kind, flags, dx, dy);
                called = true;
            } else if (!(flags & kDrag) && slot < 0 && (flags & kHeld) != (m->lastFlags & kHeld) &&
                       m->lastDrag) {
                // The button changed while the pointer was at rest. The running drag gets a call
                // with no motion, to which Call adds kEnd because the held bit differs.
                status |= Call(m, m->lastDrag, kDrag, flags, 0, 0);
                called = true;
            }
        }
        // Reached by a click that no call above has delivered, for instance one that comes while a
        // drag is open.
        if (!(status & 2) && slot >= 0 && (flags & (kClick | kClickB)) && !(m->status & kRlMouseClickRan)) {
            // Drops the drag and end bits. This call goes straight to the operation, so lastFlags
            // stays as it was.
            const LtNat32 clickFlags = (flags & 0x33) | (flags & 0xC0);
            const int again = (clickFlags & kClickB) ? 3 : 2;
            m->status |= kRlMouseClickRan;
            if (RlMouseOperationFunc f = m->slots[again].function)
                status |= f(ViewEntity(m), clickFlags, x, y);
            called = true;
        }
    }
    // Any nonzero status, an interrupted render included, skips the redraw.
    if (redraw && called && status == 0)
        status = Redraw(m, flags);
    // Updated last, because OpRoll reads the old position as the start of the motion.
    m->previous[0] = x;
    m->previous[1] = y;
    return status;
}

// Works out the box of a drag as minimum and maximum x, then y, in view pixels. Unless the drag is
// large enough, the box has the size of the whole view.
void RlMouseBox(const RlSessionViewMouse *m, bool zoomOut, int32_t width, int32_t height, double box[4])
{
    // Taken in 64 bits because the squares below would overflow 32 bits from a total of 46341.
    const int64_t x0 = m->press[0], y0 = m->press[1], tx = m->totals[0], ty = m->totals[1];
    int64_t cx, cy, hw = width / 2, hh = height / 2;
    // With option 0x20 the press point is the centre and the totals are half sizes, so a limit of
    // 5 here matches the limit of 10 below.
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
        // A leftward drag asks for a box larger than the view. In a view of 400 by 300, totals of
        // -200 and 150 are half the diagonal, so s is 0.75 and the box 600 by 450.
        if (zoomOut && tx < 0) {
            const double w = width, h = height;
            const double s = (1 + std::sqrt(double(tx * tx + ty * ty) / (w * w + h * h))) / 2;
            hw = static_cast<int64_t>(s * w);
            // A box needs 10 pixels each way; a flatter drag keeps the view's size and moves just
            // the centre.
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

// ---- Component steps ---------------------------------------------------------------------

LtStatus RlMouseInitialise()
{
    // A second initialise without a terminate between them is refused.
    if (g_mouse.initialised)
        return kBadArgument;
    g_mouse.initialised = true;
    return 0;
}

LtStatus RlMouseStart()
{
    // Start and purge have no work of their own and just check that the module is initialised.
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
    // Clears the thresholds along with the rest. It must not run inside an event, because the open
    // InterruptScope would lose the driver and the check it has to put back.
    g_mouse = MouseBlock{};
    return 0;
}

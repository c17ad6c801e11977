// Mouse drivers: timed relative drivers, absolute drivers (grab pan, dolly,
// roll, zoom box) and trackballs that may spin on after release.
#include "driver/LcNvMouseDriver.h"

#include <algorithm>
#include <cmath>

#include "driver/LcNvAbsMouseDriver.h"
#include "driver/LcNvAnimatedOrbitMouseDriver.h"
#include "driver/LcNvNavDriver.h"
#include "driver/LcNvRelMouseDriver.h"
#include "error/LcUComponent.h"
#include "matrix/LcLMatrix3f.h"
#include "rotation/LcLRotation2f.h"
#include "vector/LcLVec.h"

namespace
{

LcUComponent s_component;

// Half a turn, the angle the trackballs return once the chord between two points reaches the
// diameter.
constexpr double kPi = 3.141592653589793;
// Shift makes the timed motion this much faster.
constexpr double kFastFactor = 2.5;
// An offset of this share of the window moves at exactly the viewpoint's speed.
constexpr double kRateOffset = 0.25;
// Half the side of the screen box whose depth a grab pan holds.
constexpr double kGrabBox = 0.05;
// The smallest share of the window the scene may shrink to when zooming out.
constexpr double kMinScreenArea = 0.0001;
// Radius of the examine trackball and of the turntable circle (window fractions).
constexpr double kBallRadius = 0.4;
// Half the window's width, so the turntable circle reaches from the left edge to the right edge.
constexpr double kCircleRadius = 0.5;

// Bit 0 of the modifier is Shift. It is read at each step, so a change of Shift during a drag
// takes effect on the next one.
int IsFast(LcNvNavDriver *nav)
{
    return (nav->GetModifier() & 1) != 0;
}

// The rate of the relative drivers: 16 v² t, signed by the caller.
double Rate(double v, double t)
{
    // An offset of 0.25 gives t itself, 0.5 gives 4t and 0.1 gives 0.16t, so small offsets allow
    // fine control. Squaring loses the sign of v, which is why the callers choose it from the
    // offset.
    double r = v / kRateOffset;
    return r * r * t;
}

// ---------------------------------------------------------------------------
// Timed drivers
// ---------------------------------------------------------------------------

// How a relative driver uses each axis of the offset.
enum RelKind
{
    eSWIVEL,
    eSWIVEL_WORLD,
    eWALK,
    eFLY,
    eROLL_FLY,
    ePAN_WORLD
};

// One class serves all the timed drivers here; the kind alone selects which operations the two
// axes feed. Clone must therefore carry the kind as well as the style.
class LcNvRelKindMouseDriver : public LcNvRelMouseDriver
{
public:
    LcNvRelKindMouseDriver(Style style, RelKind kind) : LcNvRelMouseDriver(style), m_kind(kind) {}
    LcNvDriver *Clone() const override { return new LcNvRelKindMouseDriver(GetStyle(), m_kind); }

    void RelDrag(LcNvNavDriver *nav, const LcLVec2f &offset, double dt) override
    {
        double dx = offset[0], dy = offset[1];
        // Shift stretches the time and not the offset. Scaling the offset would enter the rate
        // squared and give 6.25 instead of 2.5.
        double t = IsFast(nav) ? kFastFactor * dt : dt;
        switch (m_kind) {
        case eSWIVEL:
            // A cursor to the right of the press turns by a negative amount, while the vertical
            // offset keeps its sign. A zero offset gives zero from either branch.
            nav->RotateLocal(dx > 0.0 ? -Rate(dx, t) : Rate(dx, t));
            nav->TiltLocal(dy < 0.0 ? -Rate(dy, t) : Rate(dy, t));
            break;
        case eSWIVEL_WORLD:
            nav->RotateWorld(dx > 0.0 ? -Rate(dx, t) : Rate(dx, t));
            nav->TiltWorld(dy < 0.0 ? -Rate(dy, t) : Rate(dy, t));
            break;
        case eWALK:
            nav->RotateWorld(dx > 0.0 ? -Rate(dx, t) : Rate(dx, t));
            nav->DollyWorld(dy < 0.0 ? -Rate(dy, t) : Rate(dy, t));
            break;
        // Steering uses the plain dt and only the forward travel uses t, so Shift speeds up the
        // flight without making it harder to steer. The travel does not depend on the offset: the
        // camera moves on even with the cursor at the press point.
        case eFLY:
            nav->RotateLocal(dx > 0.0 ? -Rate(dx, dt) : Rate(dx, dt));
            nav->TiltLocal(dy < 0.0 ? -Rate(dy, dt) : Rate(dy, dt));
            nav->DollyLocal(t);
            break;
        case eROLL_FLY:
            nav->RollLocal(dx > 0.0 ? -Rate(dx, dt) : Rate(dx, dt));
            nav->DollyLocal(t);
            break;
        case ePAN_WORLD:
            nav->PanRightWorld(dx < 0.0 ? -Rate(dx, t) : Rate(dx, t));
            nav->PanUpWorld(dy < 0.0 ? -Rate(dy, t) : Rate(dy, t));
            break;
        }
    }

private:
    RelKind m_kind;
};

// ---------------------------------------------------------------------------
// Absolute drivers: every step is computed from the view at the press
// ---------------------------------------------------------------------------

// Keeps the grabbed point of the model under the cursor.
class LcNvGrabPanMouseDriver : public LcNvAbsMouseDriver
{
public:
    // The flag picks world or local pan operations in Drag; the rest of the gesture is the same
    // for both.
    LcNvGrabPanMouseDriver(Style style, int world) : LcNvAbsMouseDriver(style), m_world(world) {}
    LcNvDriver *Clone() const override { return new LcNvGrabPanMouseDriver(GetStyle(), m_world); }

    void Begin(LcNvNavDriver *nav, const LcLPos2f &position) override
    {
        // The box is cut off at the window's edges: a press at x 0.02 gives a box from 0 to 0.07.
        LcLPos2f lo(std::max(0.0, position[0] - kGrabBox), std::max(0.0, position[1] - kGrabBox));
        LcLPos2f hi(std::min(1.0, position[0] + kGrabBox), std::min(1.0, position[1] + kGrabBox));
        // The depth has to be set before Project is called, because Project reads it. It then
        // stays fixed for the gesture, so all positions are compared on the same plane.
        m_depth = nav->GetDistance(LcLBox2f(lo, hi), 1, LcNvNavBase::eDISTANCE_DEFAULT);
        m_grab = Project(nav, position);
    }
    void Drag(LcNvNavDriver *nav, const LcLPos2f &position) override
    {
        // The offset is the whole way from the grabbed point and not the way since the last step.
        LcLVec2f d = Project(nav, position) - m_grab;
        LcNvViewPoint *vp = nav->BeginEditing();
        // Going back to the position at the press before panning keeps the steps from adding up.
        // The camera then moves against the offset, which makes the model appear to move with the
        // cursor.
        vp->EditCamera()->SetPosition(m_start_camera.GetPosition());
        if (m_world) {
            nav->PanRightWorldDist(-d[0]);
            nav->PanUpWorldDist(-d[1]);
        } else {
            nav->PanRightLocalDist(-d[0]);
            nav->PanUpLocalDist(-d[1]);
        }
        nav->EndEditing(0);
    }

private:
    // The position carried to the grab depth, in camera coordinates.
    LcLPos2f Project(LcNvNavDriver *nav, const LcLPos2f &position) const
    {
        LcLFrustum3f frustum;
        // Without a frustum the window position itself serves as the point, so the pan goes on in
        // window fractions.
        if (!nav->GetViewPoint().GetCamera().BaseFrustum(&frustum, 0.0))
            return position;
        LcLPos3f p = frustum.ProjectPointToDist(position, m_depth);
        return LcLPos2f(p[0], p[1]);
    }

    int m_world;
    LcLPos2f m_grab;
    double m_depth = 0.0;
};

// Zooms by vertical drag about the focal point: a drag over the window's
// height changes the distance sixteenfold.
class LcNvDollyLocalMouseDriver : public LcNvAbsMouseDriver
{
public:
    LcNvDollyLocalMouseDriver() : LcNvAbsMouseDriver(eSTYLE_DOLLY), m_reversed(0) {}
    explicit LcNvDollyLocalMouseDriver(int reversed) : LcNvAbsMouseDriver(eSTYLE_DOLLY), m_reversed(reversed)
    {}
    LcNvDriver *Clone() const override { return new LcNvDollyLocalMouseDriver(m_reversed); }

    void Begin(LcNvNavDriver *nav, const LcLPos2f &) override
    {
        nav->PreEdit();
        m_focal_distance = nav->RequireFocalDistance();
        nav->PostEdit(0);
        const LcNvCamera &camera = nav->GetViewPoint().GetCamera();
        m_view_dir = LcLUnitVec3f(camera.ViewDir());
        // The pivot is fixed here for the whole gesture. Drag places the camera on the line
        // through it along the stored view direction, so rounding in one step does not carry into
        // the next.
        m_focal_point = camera.GetPosition() + m_view_dir.Vec() * m_focal_distance;
        // A distance of zero would stay zero under any factor and the zoom could never move, so
        // the smallest resolvable length takes its place.
        if (m_focal_distance == 0.0)
            m_focal_distance = LcLVec::m_resop;
    }
    // The reversed driver mirrors the vertical coordinate about the press, so
    // that dragging up moves closer.
    void MouseDrag(LcNvNavDriver *nav, const LcLPos2f &position, double) override
    {
        // The event methods are overridden so that the position is mirrored before Drag sees it;
        // Drag itself knows only one direction.
        Drag(nav, Mirror(position));
    }
    void MouseUp(LcNvNavDriver *nav, const LcLPos2f &position, double) override
    {
        Drag(nav, Mirror(position));
    }

    void Drag(LcNvNavDriver *nav, const LcLPos2f &position) override
    {
        double dy = position[1] - m_start_pos[1];
        if (dy == 0.0)
            return;
        // The power makes equal drags give equal ratios: 0.25 of the height doubles the distance,
        // -0.25 halves it and 1.0 gives 16. The factor is always positive, so the camera does not
        // pass through the pivot.
        double s = std::pow(2.0, 4.0 * dy);
        double d = s * m_focal_distance;
        LcNvViewPoint *vp = nav->BeginEditing();
        LcNvCamera *camera = vp->EditCamera();
        camera->SetPosition(m_focal_point - m_view_dir.Vec() * d);
        // In an orthographic view the distance does not change the size of the image, so the
        // height of the field is scaled by the same factor. It starts from the height at the
        // press, as the distance does.
        if (camera->GetProjection() == LcNvCamera::eORTHOGRAPHIC)
            camera->SetHeightField(m_start_camera.GetHeightField() * s);
        // The stored focal distance follows the camera, so the focal point stays at the pivot.
        vp->SetFocalDistance(d);
        if (nav->IsAutoClipping())
            nav->AdjustClipPlanes();
        // Written so that a NaN area (a distance that overflowed to
        // infinity) also puts the last view back.
        LcLVec2f size = vp->GetCamera().ProjectToScreen(nav->GetBoundingBox(), 0.0).GetSize();
        // The limit is on the area of the projected bounding box: 0.02 by 0.004 is 0.00008 and
        // puts the last view back, while 0.02 by 0.01 is 0.0002 and passes.
        if (!std::isfinite(d) || !(size[0] * size[1] >= kMinScreenArea))
            *vp = LcNvViewPoint(nav->GetLastView());
        nav->EndEditing(0);
    }

private:
    // With the press at 0.4, a cursor at 0.5 becomes 0.3, so the offset changes from 0.1 to -0.1.
    // The horizontal coordinate is left alone.
    LcLPos2f Mirror(const LcLPos2f &p) const
    {
        return m_reversed ? LcLPos2f(p[0], 2.0 * m_start_pos[1] - p[1]) : p;
    }

    int m_reversed;
    LcLPos3f m_focal_point;
    LcLUnitVec3f m_view_dir;
    double m_focal_distance = 0.0;
};

// Rolls by the angle swept about the window centre.
class LcNvRollLocalMouseDriver : public LcNvAbsMouseDriver
{
public:
    LcNvRollLocalMouseDriver() : LcNvAbsMouseDriver(eSTYLE_ROLL) {}
    LcNvDriver *Clone() const override { return new LcNvRollLocalMouseDriver(); }
    void Drag(LcNvNavDriver *nav, const LcLPos2f &position) override
    {
        // Both directions run from the window centre. A press or cursor exactly there has no
        // direction and no angle, so the step is left out.
        LcLUnitVec2f a(m_start_pos[0] - 0.5, m_start_pos[1] - 0.5);
        LcLUnitVec2f b(position[0] - 0.5, position[1] - 0.5);
        if (a.IsZero() || b.IsZero())
            return;
        // A press at (1.0, 0.5) with the cursor at (0.5, 1.0) gives the directions (1, 0) and (0,
        // 1), a quarter turn. The distance from the centre has no influence.
        double angle = LcLRotation2f(a, b).GetValue();
        LcNvViewPoint *vp = nav->BeginEditing();
        // The angle is the whole sweep since the press, so the rotation at the press is restored
        // first; otherwise each step would add the full sweep again.
        vp->EditCamera()->SetRotation(m_start_camera.GetRotation());
        nav->RollLocalAngle(angle);
        nav->EndEditing(0);
    }
};

// Zooms to the rectangle dragged out with the button held.
class LcNvZoomBoxMouseDriver : public LcNvBaseMouseDriver
{
public:
    LcNvZoomBoxMouseDriver() : LcNvBaseMouseDriver(eSTYLE_ZOOMBOX) {}
    LcNvDriver *Clone() const override { return new LcNvZoomBoxMouseDriver(); }
    // The press only records the corner. The view stays as it is until the release, where the
    // whole zoom is done in one edit.
    void MouseDown(LcNvNavDriver *, const LcLPos2f &position, double) override { m_press = position; }
    void MouseUp(LcNvNavDriver *nav, const LcLPos2f &position, double) override
    {
        LcNvViewPoint *vp = nav->BeginEditing();
        if (position[0] != m_press[0] || position[1] != m_press[1]) {
            // The corners are sorted, so the rectangle is the same whichever way it was dragged.
            LcLBox2f rect(LcLPos2f(std::min(m_press[0], position[0]), std::min(m_press[1], position[1])),
                          LcLPos2f(std::max(m_press[0], position[0]), std::max(m_press[1], position[1])));
            double depth = nav->GetDistance(rect, 1, LcNvNavBase::eDISTANCE_DEFAULT);
            vp->EditCamera()->ViewAll(rect, depth, depth, nav->GetExternalAspectRatio());
            // The old focal distance belonged to the camera before the zoom and would name a wrong
            // point from the new one.
            vp->RemovePart(LcNvViewPoint::eFOCAL_DISTANCE);
        }
        nav->EndEditing(0);
    }

private:
    LcLPos2f m_press;
};

// ---------------------------------------------------------------------------
// Trackballs
// ---------------------------------------------------------------------------

LcLPos3f TrackballPoint(const LcLPos2f &p)
{
    // Lifts a window position onto a ball about the window centre. The centre gives (0, 0, 0.4),
    // and (0.74, 0.5) gives (0.24, 0, 0.32). Outside the ball z is 0 and the point keeps its
    // distance from the centre, so it may lie further out than the radius.
    double a = p[0] - 0.5, b = p[1] - 0.5;
    double e = a * a + b * b;
    double r2 = kBallRadius * kBallRadius;
    return LcLPos3f(a, b, e < r2 ? std::sqrt(r2 - e) : 0.0);
}

// Turns the camera by small turns from one cursor position to the next, keeping the last ball
// point and its direction between calls.
class LcNvExamineMouseDriver : public LcNvAnimatedOrbitMouseDriver
{
public:
    LcNvExamineMouseDriver() : LcNvAnimatedOrbitMouseDriver(eSTYLE_EXAMINE) {}
    LcNvDriver *Clone() const override { return new LcNvExamineMouseDriver(); }

    // Sets the point that the first CalcAxisAngle measures from, so it has to run before it.
    void Begin(LcNvNavDriver *, const LcLPos2f &position) override
    {
        m_point = TrackballPoint(position);
        m_dir = LcLVec3f(m_point.Vec());
        m_dir.Normalize();
    }
    // Returns the turn since the last accepted position and sets the axis, carried from camera
    // coordinates through the camera's rotation. On a zero return the axis is not written, so a
    // caller must check the angle before using it.
    double CalcAxisAngle(LcNvNavDriver *nav, const LcLPos2f &position, LcLVec3f *axis) override
    {
        LcLPos3f q = TrackballPoint(position);
        LcLVec3f d = q - m_point;
        double c = d.Length();
        d.Normalize();
        // Half the chord over the radius is the sine of half the angle: a chord of 0.4 gives 0.5
        // and so 60 degrees.
        double t = c * 0.5 / kBallRadius;
        // Returning before the stored point changes lets very slow movement add up until it is
        // large enough to give a reliable axis.
        if (t < LcLVec::m_resop)
            return 0.0;
        // Points outside the ball can be more than a diameter apart. The cap at half a turn keeps
        // the argument of asin in its range.
        double angle = t >= 1.0 ? kPi : 2.0 * std::asin(t);
        LcLVec3f v = q.Vec();
        v.Normalize();
        LcLVec3f a = m_dir.Cross(v);
        a.Normalize();
        // On the rim a nearly radial motion turns about the view axis.
        if (q[2] == 0.0 && m_point[2] == 0.0) {
            // The sign makes w point the way the cursor moves, outward or inward. A dot product
            // over 0.9 means within about 26 degrees of radial; there the two directions are
            // almost parallel and their cross product is a poor axis.
            LcLVec3f w = m_point.Distance2() > q.Distance2() ? -v : v;
            if (d.Dot(w) > 0.9) {
                a = LcLVec3f(0.0, 0.0, 1.0).Cross(w);
                a.Normalize();
            }
        }
        // The new point becomes the start of the next turn, and only after the old one has been
        // used above.
        m_point = q;
        m_dir = v;
        *axis = a * LcLMatrix3f(nav->GetViewPoint().GetCamera().GetRotation());
        return -angle;
    }

protected:
    // Lets a derived driver report its own style while it keeps this trackball.
    explicit LcNvExamineMouseDriver(Style style) : LcNvAnimatedOrbitMouseDriver(style) {}

private:
    LcLPos3f m_point;
    LcLVec3f m_dir;
};

// The examine trackball turned the other way, keeping world up upright.
class LcNvOrbitWorldMouseDriver : public LcNvExamineMouseDriver
{
public:
    LcNvOrbitWorldMouseDriver() : LcNvExamineMouseDriver(eSTYLE_ORBIT_WORLD) {}
    LcNvDriver *Clone() const override { return new LcNvOrbitWorldMouseDriver(); }
    // The reversal is switched on at the start of the gesture; until then the angle keeps the
    // examine sign.
    void Start(LcNvNavDriver *, double) override { m_reversed = 1; }
    double CalcAxisAngle(LcNvNavDriver *nav, const LcLPos2f &position, LcLVec3f *axis) override
    {
        double angle = LcNvExamineMouseDriver::CalcAxisAngle(nav, position, axis);
        return m_reversed ? -angle : angle;
    }
    // A drag that would turn the camera upside down is undone.
    void CorrectCamera(LcNvNavDriver *nav) override
    {
        // The upright test applies only while driving. A negative dot product means that the
        // camera's up is more than 90 degrees from world up; the last view is then put back whole
        // and no roll is removed from it. In other states only the roll is taken out.
        if (nav->GetDriverState() == LcNvNavDriver::eDRIVING) {
            LcLUnitVec3f up = nav->RequireWorldUpVector();
            if (nav->GetViewPoint().GetCamera().UpVector().Dot(up.Vec()) < 0.0) {
                nav->SetViewPoint(LcNvViewPoint(nav->GetLastView()));
                return;
            }
        }
        nav->RemoveRollAnimating();
    }

private:
    int m_reversed = 0;
};

// Only the horizontal coordinate counts: moving the cursor straight up or down does not turn the
// view. The axis is the world up vector.
class LcNvTurntableMouseDriver : public LcNvAnimatedOrbitMouseDriver
{
public:
    LcNvTurntableMouseDriver() : LcNvAnimatedOrbitMouseDriver(eSTYLE_TURNTABLE) {}
    LcNvDriver *Clone() const override { return new LcNvTurntableMouseDriver(); }

    void Begin(LcNvNavDriver *, const LcLPos2f &position) override { m_point = CirclePoint(position); }
    double CalcAxisAngle(LcNvNavDriver *nav, const LcLPos2f &position, LcLVec3f *axis) override
    {
        LcLPos3f q = CirclePoint(position);
        // The same chord rule as the examine ball. From x 0.5 to x 1.0 the points are (0, 0, 0.5)
        // and (0.5, 0, 0); half their distance over the radius is about 0.707, which gives 90
        // degrees.
        double c = (q - m_point).Length() * 0.5 / kCircleRadius;
        if (c < LcLVec::m_resop)
            return 0.0;
        double angle = c >= 1.0 ? kPi : 2.0 * std::asin(c);
        // A chord length has no direction, so the sign comes from which way the cursor moved.
        if (q[0] < m_point[0])
            angle = -angle;
        m_point = q;
        *axis = nav->RequireWorldUpVector().Vec();
        return -angle;
    }

private:
    static LcLPos3f CirclePoint(const LcLPos2f &p)
    {
        double a = p[0] - 0.5;
        // At the rim and beyond it z is 0, which also keeps the square root from a negative
        // argument.
        double z = (a > -kCircleRadius && a < kCircleRadius)
                       ? std::sqrt(kCircleRadius * kCircleRadius - a * a)
                       : 0.0;
        return LcLPos3f(a, 0.0, z);
    }

    LcLPos3f m_point;
};

} // namespace

// Returns 1 whether or not the dispatcher's component was started by this call.
int LcNvMouseDriver::Initialise()
{
    if (s_component.Initialise("LcNvMouseDriver", "zunav driver/LcNvMouseDriver.cpp"))
        LcNvNavDriver::Initialise();
    return 1;
}

int LcNvMouseDriver::Terminate()
{
    // Passed on only when this component reports true, so that it matches the start made in
    // Initialise.
    if (s_component.Terminate())
        LcNvNavDriver::Terminate();
    return 1;
}

int LcNvMouseDriver::IsInitialised()
{
    return s_component.IsInitialised();
}

// The expression runs once, on the first call, and later calls return the same object. Commas
// inside its parentheses do not split the macro's arguments.
#define TK_MOUSE_DRIVER(Getter, Expression)                                                                  \
    LcNvBaseMouseDriver *LcNvMouseDriver::Getter()                                                           \
    {                                                                                                        \
        static LcNvBaseMouseDriver *const s_driver = Expression;                                             \
        return s_driver;                                                                                     \
    }

// The style need not tell drivers apart: both grab pans report the local pan style, and the
// roll-and-fly driver reports the roll style although it also moves forward.
TK_MOUSE_DRIVER(GetSwivelDriver, new LcNvRelKindMouseDriver(LcNvDriver::eSTYLE_SWIVEL, eSWIVEL))
TK_MOUSE_DRIVER(GetSwivelWorldDriver,
                new LcNvRelKindMouseDriver(LcNvDriver::eSTYLE_SWIVEL_WORLD, eSWIVEL_WORLD))
TK_MOUSE_DRIVER(GetWalkDriver, new LcNvRelKindMouseDriver(LcNvDriver::eSTYLE_WALK, eWALK))
TK_MOUSE_DRIVER(GetFlyDriver, new LcNvRelKindMouseDriver(LcNvDriver::eSTYLE_FLY, eFLY))
TK_MOUSE_DRIVER(GetRollFlyDriver, new LcNvRelKindMouseDriver(LcNvDriver::eSTYLE_ROLL, eROLL_FLY))
TK_MOUSE_DRIVER(GetPanWorldDriver, new LcNvRelKindMouseDriver(LcNvDriver::eSTYLE_PAN_WORLD, ePAN_WORLD))
TK_MOUSE_DRIVER(GetPanWorldAbsDriver, new LcNvGrabPanMouseDriver(LcNvDriver::eSTYLE_PAN_LOCAL, 1))
TK_MOUSE_DRIVER(GetPanLocalDriver, new LcNvGrabPanMouseDriver(LcNvDriver::eSTYLE_PAN_LOCAL, 0))
TK_MOUSE_DRIVER(GetExamineDriver, new LcNvExamineMouseDriver())
TK_MOUSE_DRIVER(GetOrbitWorldDriver, new LcNvOrbitWorldMouseDriver())
TK_MOUSE_DRIVER(GetTurntableDriver, new LcNvTurntableMouseDriver())
TK_MOUSE_DRIVER(GetDollyLocalDriver, new LcNvDollyLocalMouseDriver(0))
TK_MOUSE_DRIVER(GetRevDollyLocalDriver, new LcNvDollyLocalMouseDriver(1))
TK_MOUSE_DRIVER(GetZoomBoxDriver, new LcNvZoomBoxMouseDriver())
TK_MOUSE_DRIVER(GetRollLocalDriver, new LcNvRollLocalMouseDriver())

#undef TK_MOUSE_DRIVER

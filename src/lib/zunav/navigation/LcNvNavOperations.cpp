// The navigation operations of LcNvNavBase: dolly, pan, rotate, tilt, roll,
// orbit, align, straighten, remove roll and tilt, and view all. Each is one
// edit of the live viewpoint; turning by r means rotation = rotation × r.
#include <cmath>

#include "matrix/LcLMatrix3f.h"
#include "navigation/LcNvNavBase.h"
#include "plane/LcLLine3f.h"
#include "vector/LcLVec.h"

namespace
{

// Moves and turns the live camera and keeps its stored focal distance in step. A rate form opens a
// bracket, fetches the speed and calls its Dist or Angle form, whose own bracket nests inside.
// Turns about the eye go through Turn, orbits through OrbitAxisAngle. Local forms use the camera's
// axes and world forms the world up. Where an operation drops the focal distance,
// RequireFocalDistance supplies a new one at the next need.
constexpr double kPi = 3.141592653589793;

double ClampedAcos(double x)
{
    // Guards against products of unit vectors that rounding has pushed past 1. The NaN from acos
    // would reach the rotation, and PostEdit would then refuse the edit.
    return x <= -1.0 ? kPi : x >= 1.0 ? 0.0 : std::acos(x);
}

} // namespace

// ---------------------------------------------------------------------------
// Moves
// ---------------------------------------------------------------------------

void LcNvNavBase::DollyLocal(double rate)
{
    // The bracket opens before RequireLinearSpeed because that call may store the default speed;
    // the write and the move then form one edit. The other rate forms do the same.
    PreEdit();
    DollyLocalDist(rate * RequireLinearSpeed());
    PostEdit(0);
}

void LcNvNavBase::DollyLocalDist(double d)
{
    PreEdit();
    // In orthographic projection a move along the view would not change the size of anything on
    // screen. The switch can move the eye, so it must come before the position is read.
    AutoPerspective();
    LcNvCamera *camera = m_view_point.EditCamera();
    camera->SetPosition(camera->GetPosition() + camera->ViewDir() * d);
    if (m_view_point.HasPart(LcNvViewPoint::eFOCAL_DISTANCE)) {
        // Moving 4 forward with a focal distance of 10 leaves 6, so the focal point stays put.
        // Once the eye comes closer to it than near, the part is dropped.
        double f = m_view_point.GetFocalDistance() - d;
        if (f >= camera->GetNear())
            m_view_point.SetFocalDistance(f);
        else
            m_view_point.RemovePart(LcNvViewPoint::eFOCAL_DISTANCE);
    }
    PostEdit(0);
}

void LcNvNavBase::DollyWorld(double rate)
{
    PreEdit();
    DollyWorldDist(rate * RequireLinearSpeed());
    PostEdit(0);
}

void LcNvNavBase::DollyWorldDist(double d)
{
    PreEdit();
    AutoPerspective();
    // Aligned with the view, so a positive d goes forward even when the camera is upside down.
    LcLUnitVec3f h = NormViewDir(1);
    LcNvCamera *camera = m_view_point.EditCamera();
    camera->SetPosition(camera->GetPosition() + h.Vec() * d);
    m_view_point.RemovePart(LcNvViewPoint::eFOCAL_DISTANCE);
    PostEdit(0);
}

void LcNvNavBase::PanUpLocal(double rate)
{
    PreEdit();
    PanUpLocalDist(rate * RequireLinearSpeed());
    PostEdit(0);
}

void LcNvNavBase::PanUpLocalDist(double d)
{
    PreEdit();
    LcNvCamera *camera = m_view_point.EditCamera();
    // A move across the view leaves depths unchanged, so the focal distance stays. PanUpWorldDist
    // drops it, since the world up can have a component along the view.
    camera->SetPosition(camera->GetPosition() + camera->UpVector() * d);
    PostEdit(0);
}

void LcNvNavBase::PanUpWorld(double rate)
{
    PreEdit();
    PanUpWorldDist(rate * RequireLinearSpeed());
    PostEdit(0);
}

void LcNvNavBase::PanUpWorldDist(double d)
{
    PreEdit();
    LcLUnitVec3f up = RequireWorldUpVector();
    LcNvCamera *camera = m_view_point.EditCamera();
    camera->SetPosition(camera->GetPosition() + up.Vec() * d);
    m_view_point.RemovePart(LcNvViewPoint::eFOCAL_DISTANCE);
    PostEdit(0);
}

void LcNvNavBase::PanRightLocal(double rate)
{
    PreEdit();
    PanRightLocalDist(rate * RequireLinearSpeed());
    PostEdit(0);
}

void LcNvNavBase::PanRightLocalDist(double d)
{
    PreEdit();
    LcNvCamera *camera = m_view_point.EditCamera();
    camera->SetPosition(camera->GetPosition() + camera->RightVector() * d);
    PostEdit(0);
}

void LcNvNavBase::PanRightWorld(double rate)
{
    PreEdit();
    PanRightWorldDist(rate * RequireLinearSpeed());
    PostEdit(0);
}

void LcNvNavBase::PanRightWorldDist(double d)
{
    PreEdit();
    LcLUnitVec3f h = NormViewDir(1);
    LcLUnitVec3f up = RequireWorldUpVector();
    LcNvCamera *camera = m_view_point.EditCamera();
    // Heading (0,0,-1) crossed with up (0,1,0) gives (1,0,0), a level step to the right of the
    // heading whatever the camera's roll.
    camera->SetPosition(camera->GetPosition() + h.Vec().Cross(up.Vec()) * d);
    m_view_point.RemovePart(LcNvViewPoint::eFOCAL_DISTANCE);
    PostEdit(0);
}

// ---------------------------------------------------------------------------
// Turns about the eye
// ---------------------------------------------------------------------------

void LcNvNavBase::RotateLocal(double rate)
{
    PreEdit();
    RotateLocalAngle(rate * RequireAngularSpeed());
    PostEdit(0);
}

void LcNvNavBase::RotateLocalAngle(double a)
{
    PreEdit();
    // On a tilted camera this axis is not the world up, so the turn can bring in roll;
    // RotateWorldAngle keeps the tilt instead.
    Turn(LcLRotation3f(LcLUnitVec3f(m_view_point.GetCamera().UpVector()), a));
    m_view_point.RemovePart(LcNvViewPoint::eFOCAL_DISTANCE);
    PostEdit(0);
}

void LcNvNavBase::RotateWorld(double rate)
{
    PreEdit();
    RotateWorldAngle(rate * RequireAngularSpeed());
    PostEdit(0);
}

void LcNvNavBase::RotateWorldAngle(double a)
{
    PreEdit();
    Turn(LcLRotation3f(RequireWorldUpVector(), a));
    m_view_point.RemovePart(LcNvViewPoint::eFOCAL_DISTANCE);
    PostEdit(0);
}

void LcNvNavBase::TiltLocal(double rate)
{
    PreEdit();
    TiltLocalAngle(rate * RequireAngularSpeed());
    PostEdit(0);
}

void LcNvNavBase::TiltLocalAngle(double a)
{
    PreEdit();
    // No tilt limits apply here, unlike in TiltWorldAngle.
    Turn(LcLRotation3f(LcLUnitVec3f(m_view_point.GetCamera().RightVector()), a));
    m_view_point.RemovePart(LcNvViewPoint::eFOCAL_DISTANCE);
    PostEdit(0);
}

void LcNvNavBase::TiltWorld(double rate)
{
    PreEdit();
    TiltWorldAngle(rate * RequireAngularSpeed());
    PostEdit(0);
}

void LcNvNavBase::TiltWorldAngle(double a)
{
    PreEdit();
    // Goes through the absolute tilt so that the limits hold: with the default limits, 1.5 plus
    // 0.2 stops at about 1.5698.
    SetTiltWorld(CalcTiltWorld() + a);
    PostEdit(0);
}

void LcNvNavBase::RollLocal(double rate)
{
    PreEdit();
    RollLocalAngle(rate * RequireAngularSpeed());
    PostEdit(0);
}

void LcNvNavBase::RollLocalAngle(double a)
{
    PreEdit();
    // The line of sight is the axis, so the focal point does not move and its distance is kept.
    Turn(LcLRotation3f(LcLUnitVec3f(m_view_point.GetCamera().ViewDir()), a));
    PostEdit(0);
}

// ---------------------------------------------------------------------------
// World tilt and roll
// ---------------------------------------------------------------------------

double LcNvNavBase::CalcTiltWorld(LcNvViewPoint *vp) const
{
    LcLUnitVec3f d(vp->GetCamera().ViewDir());
    LcLUnitVec3f n = NormViewDir(vp, 1);
    double angle = ClampedAcos(d.Dot(n));
    LcLUnitVec3f up = RequireWorldUpVector(vp);
    // Positive when looking above the horizon: a view of (0, 0.707, -0.707) against the level
    // (0,0,-1) gives +45 degrees.
    return d.Dot(up) >= 0.0 ? angle : -angle;
}

double LcNvNavBase::CalcTiltWorld() const
{
    // A copy, because the calculation may store the default world up.
    LcNvViewPoint copy = m_view_point;
    return CalcTiltWorld(&copy);
}

void LcNvNavBase::SetTiltWorld(double tilt)
{
    double lo = m_default_tilt_min, hi = m_default_tilt_max;
    if (m_view_point.HasPart(LcNvViewPoint::eTILT_LIMITS))
        m_view_point.GetTiltLimits(&lo, &hi);
    if (tilt < lo)
        tilt = lo;
    if (tilt > hi)
        tilt = hi;
    PreEdit();
    // Levelling first makes the tilt absolute. RemoveTilt also ends a running animation and drops
    // the focal distance, so both effects apply to the world tilts as well.
    RemoveTilt();
    Turn(LcLRotation3f(NormRightVector(0), tilt));
    PostEdit(0);
}

void LcNvNavBase::SetRollWorld(double roll)
{
    PreEdit();
    RemoveRoll();
    RollLocalAngle(roll);
    PostEdit(0);
}

void LcNvNavBase::RemoveRoll()
{
    PreEdit();
    KillAnimation();
    RemoveRollNoEdit();
    PostEdit(0);
}

void LcNvNavBase::RemoveRollAnimating()
{
    PreEdit();
    // Unlike RemoveRoll, this leaves a running animation alive.
    RemoveRollNoEdit();
    PostEdit(0);
}

void LcNvNavBase::RemoveTilt()
{
    PreEdit();
    KillAnimation();
    const LcNvCamera &camera = m_view_point.GetCamera();
    LcLUnitVec3f d(camera.ViewDir());
    LcLUnitVec3f n = NormViewDir(1);
    LcLUnitVec3f r(camera.RightVector());
    LcLRotation3f turn;
    // Both directions are perpendicular to the right vector, so turning about it levels the view
    // without changing the right vector.
    turn.SetValue(r, d, n);
    Turn(turn);
    m_view_point.RemovePart(LcNvViewPoint::eFOCAL_DISTANCE);
    PostEdit(0);
}

// ---------------------------------------------------------------------------
// Orbits about an axis through the focal point
// ---------------------------------------------------------------------------

void LcNvNavBase::OrbitAxisAngle(const LcLUnitVec3f &axis, double a)
{
    PreEdit();
    double f = RequireFocalDistance();
    LcNvCamera *camera = m_view_point.EditCamera();
    LcLPos3f position = camera->GetPosition();
    LcLPos3f focal = position + LcLUnitVec3f(camera->ViewDir()).Vec() * f;
    LcLLine3f line(focal, axis);
    // The point of the axis nearest the eye is the centre of the eye's circle; it differs from the
    // focal point when the axis is not square to the view.
    LcLPos3f c = line.ClosestPoint(position);
    LcLRotation3f q(axis, a);
    camera->SetRotation(camera->GetRotation() * q);
    // Eye and view turn together about a line through the focal point, so the focal distance stays
    // valid. From (0,0,10) with the focal point at the origin, 90 degrees about (0,1,0) takes the
    // eye to (10,0,0).
    camera->SetPosition(c - (c - position) * LcLMatrix3f(q));
    PostEdit(0);
}

void LcNvNavBase::OrbitAxis(const LcLUnitVec3f &axis, double rate)
{
    PreEdit();
    OrbitAxisAngle(axis, rate * RequireAngularSpeed());
    PostEdit(0);
}

void LcNvNavBase::OrbitUpLocal(double rate)
{
    PreEdit();
    OrbitUpLocalAngle(rate * RequireAngularSpeed());
    PostEdit(0);
}

void LcNvNavBase::OrbitUpLocalAngle(double a)
{
    // The minus sign makes a positive angle raise the eye, since a positive turn about the right
    // vector raises the view.
    OrbitAxisAngle(LcLUnitVec3f(m_view_point.GetCamera().RightVector()), -a);
}

void LcNvNavBase::OrbitUpWorld(double rate)
{
    PreEdit();
    OrbitUpWorldAngle(rate * RequireAngularSpeed());
    PostEdit(0);
}

void LcNvNavBase::OrbitUpWorldAngle(double a)
{
    // Needed although OrbitAxisAngle has its own bracket: NormRightVector may store the default
    // world up before that one opens.
    PreEdit();
    OrbitAxisAngle(NormRightVector(1), -a);
    PostEdit(0);
}

void LcNvNavBase::OrbitRightLocal(double rate)
{
    PreEdit();
    OrbitRightLocalAngle(rate * RequireAngularSpeed());
    PostEdit(0);
}

void LcNvNavBase::OrbitRightLocalAngle(double a)
{
    OrbitAxisAngle(LcLUnitVec3f(m_view_point.GetCamera().UpVector()), a);
}

void LcNvNavBase::OrbitRightWorld(double rate)
{
    PreEdit();
    OrbitRightWorldAngle(rate * RequireAngularSpeed());
    PostEdit(0);
}

void LcNvNavBase::OrbitRightWorldAngle(double a)
{
    PreEdit();
    OrbitAxisAngle(RequireWorldUpVector(), a);
    PostEdit(0);
}

void LcNvNavBase::OrbitAngle(const LcLVec2f &angles)
{
    LcLVec3f u(angles[0], angles[1], 0.0);
    double angle = u.Length();
    LcLUnitVec3f n(u);
    // Combines both angles into one turn about an axis in the screen plane. Angles (0.3, 0.4) give
    // a turn of 0.5 about the local axis (-0.8, 0.6, 0); (a, 0) equals an orbit right and (0, a)
    // an orbit up.
    LcLVec3f local = n.Vec().Cross(LcLVec3f(0.0, 0.0, -1.0));
    LcLUnitVec3f axis(local * LcLMatrix3f(m_view_point.GetCamera().GetRotation()));
    OrbitAxisAngle(axis, angle);
}

void LcNvNavBase::Orbit(const LcLVec2f &rate)
{
    PreEdit();
    OrbitAngle(rate * RequireAngularSpeed());
    PostEdit(0);
}

// ---------------------------------------------------------------------------
// Align, straighten, view all
// ---------------------------------------------------------------------------

void LcNvNavBase::Align(const LcLVec3f &direction, const LcLVec3f &up, int aboutFocalPoint)
{
    PreEdit();
    KillAnimation();
    LcLPos3f focal;
    if (aboutFocalPoint) {
        double f = RequireFocalDistance();
        const LcNvCamera &camera = m_view_point.GetCamera();
        // Taken before the rotation changes; afterwards the eye is placed back from this point
        // along the new view.
        focal = camera.GetPosition() + camera.ViewDir() * f;
    }
    LcLUnitVec3f b(-direction);
    LcLUnitVec3f a(up);
    LcLUnitVec3f x(a.Vec().Cross(b.Vec()));
    // An up parallel to the direction gives no right vector, so others are tried in turn. Looking
    // along (0,-1,0) with a Y up, the Z axis decides, and the top of the picture faces +Z.
    if (x.IsZero() && m_view_point.HasPart(LcNvViewPoint::eWORLD_UP_VECTOR))
        x.SetValue(m_view_point.GetWorldUpVector().Vec().Cross(b.Vec()));
    if (x.IsZero())
        x.SetValue(LcLVec3f(0.0, 1.0, 0.0).Cross(b.Vec()));
    if (x.IsZero())
        x.SetValue(LcLVec3f(0.0, 0.0, 1.0).Cross(b.Vec()));
    // Recomputed from b and x, so an up that is not square to the direction is corrected. The
    // matrix rows are the camera's right, up and backward axes.
    LcLUnitVec3f y(b.Vec().Cross(x.Vec()));
    LcLMatrix3f m(x[0], x[1], x[2], y[0], y[1], y[2], b[0], b[1], b[2]);
    LcNvCamera *camera = m_view_point.EditCamera();
    camera->SetRotation(m.ConvertRotation());
    if (aboutFocalPoint) {
        double f = m_view_point.GetFocalDistance();
        camera->SetPosition(focal - camera->ViewDir() * f);
    }
    PostEdit(0);
}

void LcNvNavBase::Straighten(double angle)
{
    PreEdit();
    KillAnimation();
    double f = RequireFocalDistance();
    LcLPos3f focal = m_view_point.GetCamera().GetPosition() + m_view_point.GetCamera().ViewDir() * f;
    double c = std::cos(angle);
    // Read before the level targets are made, because NormRightVector would store a default world
    // up; without one, just the coordinate axes are tried.
    int hasUp = m_view_point.HasPart(LcNvViewPoint::eWORLD_UP_VECTOR);

    // Snaps the camera direction v onto the first target within the angle.
    auto snap = [&](LcLUnitVec3f v, const LcLVec3f *targets, int count, const LcLUnitVec3f *first) {
        auto tryTarget = [&](const LcLVec3f &t) {
            // A larger cosine means a smaller angle. For 0.25 radians c is about 0.969, so a
            // direction 0.2 off (0.980) snaps and one 0.3 off (0.955) does not.
            if (t.Dot(v.Vec()) > c) {
                LcLUnitVec3f to(t);
                Turn(LcLRotation3f(v, to));
                return true;
            }
            return false;
        };
        if (first != nullptr && tryTarget(first->Vec()))
            return;
        for (int i = 0; i < count; ++i)
            if (tryTarget(targets[i]))
                return;
    };

    const LcLVec3f rightTargets[] = {LcLVec3f(1, 0, 0),  LcLVec3f(-1, 0, 0), LcLVec3f(0, 0, 1),
                                     LcLVec3f(0, 0, -1), LcLVec3f(0, 1, 0),  LcLVec3f(0, -1, 0)};
    LcLUnitVec3f horizontalRight;
    if (hasUp)
        horizontalRight = NormRightVector(1);
    snap(LcLUnitVec3f(m_view_point.GetCamera().RightVector()), rightTargets, 6,
         hasUp ? &horizontalRight : nullptr);

    const LcLVec3f viewTargets[] = {LcLVec3f(0, 0, 1),  LcLVec3f(0, 0, -1), LcLVec3f(1, 0, 0),
                                    LcLVec3f(-1, 0, 0), LcLVec3f(0, 1, 0),  LcLVec3f(0, -1, 0)};
    LcLUnitVec3f horizontalView;
    if (hasUp)
        horizontalView = NormViewDir(1);
    snap(LcLUnitVec3f(m_view_point.GetCamera().ViewDir()), viewTargets, 6, hasUp ? &horizontalView : nullptr);

    LcNvCamera *camera = m_view_point.EditCamera();
    LcLPos3f now = camera->GetPosition() + camera->ViewDir() * f;
    // The turns were made about the eye; this shift brings the focal point back to where it was.
    camera->SetPosition(camera->GetPosition() + (focal - now));
    PostEdit(0);
}

void LcNvNavBase::ViewAll()
{
    PreEdit();
    KillAnimation();
    LcNvCamera *camera = m_view_point.EditCamera();
    camera->ViewAll(m_bounding_box, m_external_aspect_ratio);
    LcLUnitVec3f n(camera->ViewDir());
    // The depth of the box centre along the view, ignoring sideways offset, so later orbits turn
    // about a point level with the middle of the model.
    m_view_point.SetFocalDistance(n.Dot(m_bounding_box.GetCenter() - camera->GetPosition()));
    PostEdit(1);
}

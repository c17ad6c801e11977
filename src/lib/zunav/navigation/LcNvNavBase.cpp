// The navigation base: the edit bracket, defaults and filling of missing
// parts, distances, clip planes, projection changes and world-relative
// directions.
#include "navigation/LcNvNavBase.h"

#include <cmath>

#include "error/LcUComponent.h"
#include "matrix/LcLMatrix3f.h"
#include "vector/LcLVec.h"

namespace
{

// Changes one live viewpoint and settles the consequences in a single place. Setters open the edit
// bracket, write m_view_point and leave the rest to PostEdit, which compares the result with
// m_last_view to decide whether the view-correct callback and the listeners run. The Require
// functions store a missing part in the viewpoint, so even asking for a speed, the world up or the
// focal distance can be an edit and belongs inside a bracket. NormVec supplies the level
// directions from which roll is measured and removed. The NoEdit forms leave bracketing to their
// caller.
LcUComponent s_component;

// 45 degrees: the default angular speed, and the field angle used when a viewpoint holds no
// preferred one.
constexpr double kQuarterPi = 0.7853981633974483;
// A viewpoint whose world roll is at least this (radians) is not level
// enough for the world-up paradigm.
constexpr double kLevelRoll = 0.05;
// The screen box whose distance becomes a missing focal distance.
const LcLBox2f kFocalBox(LcLPos2f(0.45, 0.45), LcLPos2f(0.55, 0.55));

// A view whose camera pose, view height or focal distance is not a finite
// number draws nothing and poisons every later relative step, so the edit
// bracket never lets one become the live view.
bool IsFiniteView(const LcNvViewPoint &vp)
{
    const LcNvCamera &camera = vp.GetCamera();
    const LcLPos3f &p = camera.GetPosition();
    const LcLRotation3f &r = camera.GetRotation();
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
        return false;
    if (!std::isfinite(r[0]) || !std::isfinite(r[1]) || !std::isfinite(r[2]) || !std::isfinite(r[3]))
        return false;
    if (!std::isfinite(camera.GetHeightField()))
        return false;
    // A missing focal distance passes, since RequireFocalDistance can supply one later. A stored
    // one must be finite because orbits and projection changes compute the eye position from it.
    return !vp.HasPart(LcNvViewPoint::eFOCAL_DISTANCE) || std::isfinite(vp.GetFocalDistance());
}

} // namespace

int LcNvNavBase::Initialise()
{
    if (s_component.Initialise("LcNvNavBase", "zunav navigation/LcNvNavBase.cpp"))
        LcNvViewPoint::Initialise();
    return 1;
}

int LcNvNavBase::Terminate()
{
    if (s_component.Terminate())
        LcNvViewPoint::Terminate();
    return 1;
}

int LcNvNavBase::IsInitialised()
{
    return s_component.IsInitialised();
}

LcNvNavBase::LcNvNavBase()
    : m_auto_clipping(1), m_min_z_ratio(0.001), m_min_far_distance(0.0), m_max_near_distance(0.0),
      m_auto_correct_projection(1), m_straighten_angle(0.25), m_external_aspect_ratio(0.0),
      m_default_linear_speed(1.0), m_default_angular_speed(kQuarterPi), m_default_world_up(0.0, 1.0, 0.0),
      m_default_paradigm(LcNvViewPoint::eEXAMINE), m_default_world_up_paradigm(LcNvViewPoint::eWALK),
      m_default_lighting(LcNvViewPoint::eLIGHTING_HEADLIGHT), m_default_render_style(LcNvViewPoint::ePREVIEW),
      m_default_tilt_min(-1.5697963267948967), m_default_tilt_max(1.5697963267948967), m_edit_depth(0),
      m_view_correct_cb(nullptr), m_view_correct_data(nullptr), m_distance_cb(nullptr),
      m_distance_data(nullptr), m_adjust_clip_planes_cb(nullptr), m_adjust_clip_planes_data(nullptr)
{
    // The box is emptied before the linear speed is derived from it. ResetViewPoint comes last: it
    // copies the defaults and runs a full bracket, which needs the depth at 0 and the callback
    // pointers null.
    m_bounding_box.MakeEmpty();
    m_default_viewer.SetRadius(0.0);
    CalcDefaultLinearSpeed();
    CalcDefaultAngularSpeed();
    ResetViewPoint();
}

LcNvNavBase::~LcNvNavBase() = default;

void LcNvNavBase::KillAnimation() {}

void LcNvNavBase::PreEdit()
{
    if (m_edit_depth == 0)
        m_last_view = m_view_point;
    ++m_edit_depth;
}

void LcNvNavBase::PostEdit(int jump)
{
    // The closing work runs before the depth drops. Edits made by callbacks therefore go from 1 to
    // 2 and back, skip this block and leave m_last_view as it was.
    if (m_edit_depth == 1) {
        // A step that overflowed (a zoom far beyond the window, a viewpoint
        // with non-finite numbers) is refused: the view stays as it was.
        if (!IsFiniteView(m_view_point))
            m_view_point = m_last_view;
        if (m_auto_clipping)
            AdjustClipPlanes(&m_view_point);
        if (m_view_correct_cb != nullptr && !m_view_point.Equals(m_last_view, LcNvViewPoint::eALL)) {
            m_view_correct_cb(m_last_view, &m_view_point, jump, m_view_correct_data);
            // The callback can write through its pointer, so its result is tested too. A refusal
            // here undoes the whole edit, not just the correction.
            if (!IsFiniteView(m_view_point))
                m_view_point = m_last_view;
        }
        // These rules follow the callback, so it cannot leave an orthographic view in a
        // perspective-only paradigm. Roll is removed on entering a world-up paradigm, not on later
        // edits within it.
        if (m_view_point.IsParadigmPerspectiveOnly())
            ChangeProjectionNoEdit(LcNvCamera::ePERSPECTIVE);
        if (m_view_point.IsParadigmWorldUpBased() && m_view_point.GetParadigm() != m_last_view.GetParadigm())
            RemoveRollNoEdit();
        if (!m_view_point.Equals(m_last_view, LcNvViewPoint::eALL)) {
            // Copies: a listener may add or remove listeners.
            std::vector<ViewChangedCB> cbs = m_view_changed_cbs;
            std::vector<void *> data = m_view_changed_data;
            LcNvViewPoint last = m_last_view;
            for (size_t i = cbs.size(); i-- > 0;)
                cbs[i](this, last, data[i]);
        }
    }
    // The test keeps an unmatched PostEdit from taking the depth below zero, where PreEdit would
    // no longer take its snapshot.
    if (m_edit_depth > 0)
        --m_edit_depth;
}

void LcNvNavBase::AddViewChangedCB(ViewChangedCB cb, void *data)
{
    m_view_changed_cbs.push_back(cb);
    m_view_changed_data.push_back(data);
}

int LcNvNavBase::RemoveViewChangedCB(ViewChangedCB cb, void *data)
{
    for (size_t i = m_view_changed_cbs.size(); i-- > 0;) {
        // Function and data must both match. The vectors run in parallel, so the same index leaves
        // both; otherwise later listeners would receive each other's data.
        if (m_view_changed_cbs[i] == cb && m_view_changed_data[i] == data) {
            m_view_changed_cbs.erase(m_view_changed_cbs.begin() + long(i));
            m_view_changed_data.erase(m_view_changed_data.begin() + long(i));
            return 1;
        }
    }
    return 0;
}

void LcNvNavBase::InitViewPoint(LcNvViewPoint *vp) const
{
    if (!vp->HasPart(LcNvViewPoint::eCAMERA))
        vp->SetCamera(LcNvCamera());
    if (!vp->HasPart(LcNvViewPoint::eVIEWER))
        vp->SetViewer(m_default_viewer);
    if (!vp->HasPart(LcNvViewPoint::ePARADIGM)) {
        LcNvViewPoint::Paradigm p = m_default_world_up_paradigm;
        // The part test must come first, because CalcRollWorld stores the default world up in a
        // viewpoint that has none. With the constructor's defaults, a perspective viewpoint with a
        // world up gets eWALK at a roll of 0.01 and eEXAMINE at 0.1.
        if (!vp->HasPart(LcNvViewPoint::eWORLD_UP_VECTOR) || std::fabs(CalcRollWorld(vp)) >= kLevelRoll ||
            (LcNvViewPoint::IsParadigmPerspectiveOnly(m_default_world_up_paradigm) &&
             vp->GetCamera().GetProjection() == LcNvCamera::eORTHOGRAPHIC))
            p = m_default_paradigm;
        vp->SetParadigm(p);
    }
    if (!vp->HasPart(LcNvViewPoint::eLIGHTING))
        vp->SetLighting(m_default_lighting);
    if (!vp->HasPart(LcNvViewPoint::eRENDER_STYLE))
        vp->SetRenderStyle(m_default_render_style);
}

void LcNvNavBase::SetViewPoint(const LcNvViewPoint &vp)
{
    PreEdit();
    KillAnimation();
    m_view_point = vp;
    InitViewPoint(&m_view_point);
    PostEdit(1);
}

void LcNvNavBase::ResetViewPoint()
{
    PreEdit();
    m_view_point.SetParts(0);
    m_view_point.SetCamera(LcNvCamera());
    m_view_point.SetParadigm(m_default_paradigm);
    m_view_point.SetLighting(m_default_lighting);
    m_view_point.SetRenderStyle(m_default_render_style);
    PostEdit(0);
}

void LcNvNavBase::SetBoundingBox(const LcLBox3f &box)
{
    // The box is not part of the viewpoint; the bracket is here so that PostEdit refits the clip
    // planes to it. The three clip settings below rely on the same effect, which needs auto
    // clipping to be on.
    PreEdit();
    m_bounding_box = box;
    PostEdit(0);
}

void LcNvNavBase::SetMinZRatio(double ratio)
{
    PreEdit();
    m_min_z_ratio = ratio;
    PostEdit(0);
}

void LcNvNavBase::SetMinFarDistance(double distance)
{
    PreEdit();
    m_min_far_distance = distance;
    PostEdit(0);
}

void LcNvNavBase::SetMaxNearDistance(double distance)
{
    PreEdit();
    m_max_near_distance = distance;
    PostEdit(0);
}

void LcNvNavBase::SetParadigm(LcNvViewPoint::Paradigm p)
{
    PreEdit();
    KillAnimation();
    m_view_point.SetParadigm(p);
    PostEdit(0);
}

void LcNvNavBase::SetLighting(LcNvViewPoint::Lighting l)
{
    PreEdit();
    m_view_point.SetLighting(l);
    PostEdit(0);
}

void LcNvNavBase::SetRenderStyle(LcNvViewPoint::RenderStyle r)
{
    PreEdit();
    m_view_point.SetRenderStyle(r);
    PostEdit(0);
}

void LcNvNavBase::SetAndCalcDefault(const LcLBox3f &box)
{
    // The box goes first because the linear speed is derived from it. A viewpoint that already
    // holds a speed keeps it.
    SetBoundingBox(box);
    CalcDefaultLinearSpeed();
    CalcDefaultAngularSpeed();
}

void LcNvNavBase::CalcDefaultLinearSpeed()
{
    // A thirtieth of the box diagonal: a diagonal of 60 gives a speed of 2.
    m_default_linear_speed =
        m_bounding_box.IsEmpty() ? 1.0 : m_bounding_box.GetSize().Length() * 0.03333333333333333;
}

void LcNvNavBase::CalcDefaultAngularSpeed()
{
    m_default_angular_speed = kQuarterPi;
}

double LcNvNavBase::RequireLinearSpeed()
{
    if (!m_view_point.HasPart(LcNvViewPoint::eLINEAR_SPEED))
        m_view_point.SetLinearSpeed(m_default_linear_speed);
    return m_view_point.GetLinearSpeed();
}

double LcNvNavBase::RequireAngularSpeed()
{
    if (!m_view_point.HasPart(LcNvViewPoint::eANGULAR_SPEED))
        m_view_point.SetAngularSpeed(m_default_angular_speed);
    return m_view_point.GetAngularSpeed();
}

LcLUnitVec3f LcNvNavBase::RequireWorldUpVector()
{
    return RequireWorldUpVector(&m_view_point);
}

LcLUnitVec3f LcNvNavBase::RequireWorldUpVector(LcNvViewPoint *vp) const
{
    // The const covers the navigator, not vp, which receives the default if it lacks a world up.
    // Callers that must leave a viewpoint alone pass a copy.
    if (!vp->HasPart(LcNvViewPoint::eWORLD_UP_VECTOR))
        vp->SetWorldUpVector(m_default_world_up);
    return vp->GetWorldUpVector();
}

double LcNvNavBase::RequireFocalDistance()
{
    // The measured value is stored, so successive orbits turn about the same point until some
    // operation removes the part.
    if (!m_view_point.HasPart(LcNvViewPoint::eFOCAL_DISTANCE))
        m_view_point.SetFocalDistance(GetDistance(kFocalBox, 1, eDISTANCE_DEFAULT));
    return m_view_point.GetFocalDistance();
}

double LcNvNavBase::GetDistance(const LcLBox2f &screenBox, int clampToNear, DistanceType type) const
{
    // With a callback set, this form asks it even when the bounding box is empty; the point form
    // below returns near first.
    if (m_distance_cb == nullptr)
        return GetDistance(screenBox.GetCenter(), clampToNear, type);
    double d = m_distance_cb(this, type, screenBox, m_distance_data);
    double near = m_view_point.GetCamera().GetNear();
    if (clampToNear && d < near)
        d = near;
    return d;
}

double LcNvNavBase::GetDistance(const LcLPos2f &screenPoint, int clampToNear, DistanceType type) const
{
    const LcNvCamera &camera = m_view_point.GetCamera();
    double near = camera.GetNear();
    if (m_bounding_box.IsEmpty())
        return near;
    double d;
    // Without a callback, the default type gives the middle of the clip range, such as 5 for near
    // 1 and far 9; other types give near.
    if (m_distance_cb != nullptr)
        d = m_distance_cb(this, type, LcLBox2f(screenPoint, screenPoint), m_distance_data);
    else if (type != eDISTANCE_DEFAULT)
        d = near;
    else
        d = (near + camera.GetFar()) / 2.0;
    if (clampToNear && d < near)
        d = near;
    return d;
}

void LcNvNavBase::AdjustClipPlanes()
{
    PreEdit();
    AdjustClipPlanes(&m_view_point);
    PostEdit(0);
}

void LcNvNavBase::AdjustClipPlanesNoEdit()
{
    AdjustClipPlanes(&m_view_point);
}

void LcNvNavBase::AdjustClipPlanes(LcNvViewPoint *vp) const
{
    // A callback replaces the built-in fitting completely, so the near, far and ratio settings
    // take effect only if it reads them from the navigator.
    if (m_adjust_clip_planes_cb != nullptr) {
        m_adjust_clip_planes_cb(this, vp, m_adjust_clip_planes_data);
        return;
    }
    vp->AdjustClipPlanes(m_bounding_box, m_max_near_distance, m_min_far_distance, m_min_z_ratio);
}

void LcNvNavBase::ChangeProjection(LcNvCamera::Projection p)
{
    if (m_view_point.GetCamera().GetProjection() == p)
        return;
    PreEdit();
    ChangeProjectionNoEdit(p);
    PostEdit(0);
}

void LcNvNavBase::ChangeProjectionNoEdit(LcNvCamera::Projection p)
{
    LcNvCamera *camera = m_view_point.EditCamera();
    if (camera->GetProjection() == p)
        return;
    // An angle in perspective, a length in orthographic projection. Both branches convert it so
    // that things at the reference distance keep their size on screen.
    double h = camera->GetHeightField();
    if (p == LcNvCamera::eORTHOGRAPHIC) {
        // The angle is kept for the way back. With 90 degrees and a focal distance of 10 the
        // height becomes 2 * 10 * tan(45 degrees) = 20, and the eye stays put.
        m_view_point.SetPreferredFov(h);
        double d = RequireFocalDistance();
        if (d < camera->GetNear())
            d = camera->GetNear();
        camera->SetHeightField(2.0 * d * std::tan(h / 2.0));
    } else {
        double fov =
            m_view_point.HasPart(LcNvViewPoint::ePREFERRED_FOV) ? m_view_point.GetPreferredFov() : kQuarterPi;
        double r = camera->GetNear();
        if (camera->GetNear() > 0.0) {
            r = RequireFocalDistance();
            if (r < camera->GetNear())
                r = camera->GetNear();
        }
        // d is the distance at which the field angle spans h. With h = 20, 90 degrees and r = 5, d
        // is 10 and s is -5: the eye backs off by 5, and near and far grow by 5 so that the planes
        // stay where they were in the model.
        double d = h / (2.0 * std::tan(fov / 2.0));
        double s = r - d;
        camera->SetPosition(camera->GetPosition() + camera->ViewDir() * s);
        camera->SetNear(camera->GetNear() - s);
        camera->SetFar(camera->GetFar() - s);
        camera->SetHeightField(fov);
        // The eye moved along the view, so the stored distance no longer fits.
        m_view_point.RemovePart(LcNvViewPoint::eFOCAL_DISTANCE);
    }
    camera->SetProjection(p);
    if (m_auto_clipping)
        AdjustClipPlanes(&m_view_point);
}

void LcNvNavBase::AutoPerspective()
{
    if (m_auto_correct_projection && m_view_point.GetCamera().GetProjection() == LcNvCamera::eORTHOGRAPHIC)
        ChangeProjection(LcNvCamera::ePERSPECTIVE);
}

LcLUnitVec3f LcNvNavBase::NormVec(const LcNvViewPoint *vp, const LcLUnitVec3f &up, const LcLVec3f &fallback,
                                  const LcLVec3f &across, int align) const
{
    LcLMatrix3f m(vp->GetCamera().GetRotation());
    // Turns a camera axis into world space. Its cross product with the up is level: up (0,1,0) and
    // camera right (1,0,0) give (0,0,-1), the view direction.
    LcLVec3f w = across * m;
    LcLUnitVec3f a;
    double length = a.SetAndNormalize(up.Vec().Cross(w).GetValue());
    LcLVec3f f = fallback * m;
    // The product vanishes when the axis is parallel to the up, as for the right vector when
    // looking straight down. The camera's fallback axis is then level itself.
    if (length < LcLVec::GetResop())
        a.SetValue(f);
    // With an upside-down camera the result opposes the camera's own axis, and align flips it.
    // Measuring or removing roll passes 0, because the flip would hide a half turn.
    if (align && a.Dot(f) < -LcLVec::GetResop())
        a.Negate();
    return a;
}

LcLUnitVec3f LcNvNavBase::NormVec(LcNvViewPoint *vp, const LcLVec3f &fallback, const LcLVec3f &across,
                                  int align) const
{
    LcLUnitVec3f up = RequireWorldUpVector(vp);
    return NormVec(vp, up, fallback, across, align);
}

LcLUnitVec3f LcNvNavBase::NormVec(const LcLVec3f &fallback, const LcLVec3f &across, int align)
{
    return NormVec(&m_view_point, fallback, across, align);
}

LcLUnitVec3f LcNvNavBase::NormViewDir(const LcNvViewPoint *vp, const LcLUnitVec3f &up, int align) const
{
    return NormVec(vp, up, LcLVec3f(0.0, 0.0, -1.0), LcLVec3f(1.0, 0.0, 0.0), align);
}

LcLUnitVec3f LcNvNavBase::NormViewDir(LcNvViewPoint *vp, int align) const
{
    return NormVec(vp, LcLVec3f(0.0, 0.0, -1.0), LcLVec3f(1.0, 0.0, 0.0), align);
}

LcLUnitVec3f LcNvNavBase::NormViewDir(int align)
{
    return NormViewDir(&m_view_point, align);
}

LcLUnitVec3f LcNvNavBase::NormRightVector(LcNvViewPoint *vp, int align) const
{
    return NormVec(vp, LcLVec3f(1.0, 0.0, 0.0), LcLVec3f(0.0, 0.0, 1.0), align);
}

LcLUnitVec3f LcNvNavBase::NormRightVector(int align)
{
    return NormRightVector(&m_view_point, align);
}

double LcNvNavBase::CalcRollWorld(LcNvViewPoint *vp) const
{
    LcLUnitVec3f r(vp->GetCamera().RightVector());
    LcLUnitVec3f n = NormRightVector(vp, 0);
    double x = r.Dot(n);
    // Rounding can push the product of two unit vectors past 1, where acos gives NaN.
    double angle = x <= -1.0 ? 3.141592653589793 : x >= 1.0 ? 0.0 : std::acos(x);
    // Roll is positive when the camera's up leans towards level right: an up of (1,0,0) with n =
    // (1,0,0) gives +90 degrees.
    return n.Dot(vp->GetCamera().UpVector()) >= 0.0 ? angle : -angle;
}

double LcNvNavBase::CalcRollWorld() const
{
    LcNvViewPoint copy = m_view_point;
    return CalcRollWorld(&copy);
}

void LcNvNavBase::Turn(const LcLRotation3f &r)
{
    LcNvCamera *camera = m_view_point.EditCamera();
    camera->SetRotation(camera->GetRotation() * r);
}

void LcNvNavBase::RemoveRollNoEdit()
{
    LcLUnitVec3f r(m_view_point.GetCamera().RightVector());
    LcLUnitVec3f n = NormRightVector(0);
    if (1.0 - r.Dot(n) >= LcLVec::GetResnor()) {
        LcLRotation3f turn;
        // The axis is passed explicitly because opposite vectors, as in a half turn, do not
        // determine one. Turning about the view direction keeps the aim and the focal distance.
        turn.SetValue(LcLUnitVec3f(m_view_point.GetCamera().ViewDir()), r, n);
        Turn(turn);
    }
}

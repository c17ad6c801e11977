// View correction: collision, steps, gravity, crouching and the third-person
// camera distance, each as swept-volume picks against the partition.
#include "correct/LcOaViewCorrect.h"

#include <algorithm>

#include "avatar/LcOaCollisionVolume.h"
#include "correct/LcOaViewCorrectData.h"
#include "correct/LcOaViewCorrectVolume.h"
#include "error/LcUComponent.h"
#include "matrix/LcLMatrix3f.h"
#include "navigation/LcNvNavBase.h"
#include "partition/LcOaPartition.h"
#include "viewpoint/LcNvViewPoint.h"

namespace
{

LcUComponent s_component;

// A slide shorter than this fraction of the radius ends a move: the volume
// is wedged, and further slides would only jitter.
constexpr double kMinSlideFraction = 0.001;
// Sweeps a move makes after the first before it stops where it is.
constexpr int kMaxSlides = 5;
// The third-person camera's distance may fall by a tenth and rise by a ninth
// of itself per correction, so that it eases rather than jumps.
constexpr double kThirdPersonShrink = 0.9;
constexpr double kThirdPersonGrow = 1.1111111111111112;
// A body resting exactly on a floor or against a wall touches it at the
// start of the next sweep, which the sweep reports as it reports a volume
// inside geometry. Every sweep moves a volume smaller by this fraction, so
// that touching is an ordinary contact and only a body that really
// penetrates something counts as embedded; the positions change by a
// millionth of the radius.
constexpr double kTouchShrink = 1.0 - 1e-6;

} // namespace

int LcOaViewCorrect::Initialise()
{
    if (s_component.Initialise("LcOaViewCorrect", "zumodel correct/LcOaViewCorrect.cpp")) {
        LcOaPartition::Initialise();
        LcOcPickSweepTraversal::Initialise();
        LcNvViewPoint::Initialise();
    }
    return 1;
}

int LcOaViewCorrect::Terminate()
{
    if (s_component.Terminate()) {
        LcNvViewPoint::Terminate();
        LcOcPickSweepTraversal::Terminate();
        LcOaPartition::Terminate();
    }
    return 1;
}

int LcOaViewCorrect::IsInitialised()
{
    return s_component.IsInitialised();
}

LcOaViewCorrect::LcOaViewCorrect(LcOcContext *context)
    : m_frame_time(0.1), m_partition(nullptr), m_navigator(nullptr), m_sweep_traversal(context, 1),
      m_fall_distance(0.0), m_fall_time(0.0), m_embedded(0), m_single_shot_armed(0),
      m_single_shot_crouched(0), m_sweep_count(0)
{}

LcOaViewCorrect::~LcOaViewCorrect() = default;

LcLUnitVec3f LcOaViewCorrect::GetDefaultWorldUp() const
{
    return m_navigator ? m_navigator->GetDefaultWorldUpVector() : LcLUnitVec3f(0.0, 1.0, 0.0);
}

LcLUnitVec3f LcOaViewCorrect::GetWorldUp(const LcNvViewPoint &vp) const
{
    if (vp.HasPart(LcNvViewPoint::eWORLD_UP_VECTOR))
        return vp.GetWorldUpVector();
    return GetDefaultWorldUp();
}

// The up vector a correction works with; a target without one gets the
// navigator's default, so that later corrections and drawing agree with it.
static LcLUnitVec3f StoreWorldUp(LcNvViewPoint *to, const LcLUnitVec3f &fallback)
{
    if (to->HasPart(LcNvViewPoint::eWORLD_UP_VECTOR))
        return to->GetWorldUpVector();
    to->SetWorldUpVector(fallback);
    return fallback;
}

LcLPickSweep &LcOaViewCorrect::Sweep(const LcOaViewCorrectVolume &volume, const LcLPos3f &start,
                                     const LcLVec3f &displacement)
{
    LcLPickSweep &sweep = m_sweep_traversal.EditSweep();
    if (volume.m_kind == LcOaViewCorrectVolume::eELLIPSOID)
        sweep.SetValue(start, volume.m_radii * kTouchShrink, volume.m_rotation, displacement);
    else
        sweep.SetValue(start, volume.m_radius * kTouchShrink, displacement);
    // SetValue forgets any earlier contact: without a hierarchy nothing is hit.
    LcOcTraversable *root = m_partition ? m_partition->GetTravRoot() : nullptr;
    if (root) {
        ++m_sweep_count;
        m_sweep_traversal.AsyncApply(root);
        m_sweep_traversal.WaitForCompletion();
    }
    return sweep;
}

void LcOaViewCorrect::CorrectView(const LcNvViewPoint &from, LcNvViewPoint *to, int jump)
{
    const int hasViewer = to->HasPart(LcNvViewPoint::eVIEWER);

    // Collision just switched off: stand up at once with the feet in place.
    if (!to->IsCollisionDetection() && from.IsCollisionDetection() && hasViewer) {
        m_fall_distance = 0.0;
        m_fall_time = 0.0;
        LcNvViewer *viewer = to->EditViewer();
        if (m_single_shot_armed) {
            m_single_shot_armed = 0;
            viewer->SetAutoCrouch(0);
        }
        viewer->SetFirstToThirdParam(1.0);
        const double h = viewer->GetHeight();
        const double a = viewer->GetActualHeight();
        if (a != h) {
            const LcLUnitVec3f up = StoreWorldUp(to, GetDefaultWorldUp());
            viewer->SetActualHeight(h);
            to->EditCamera()->SetPosition(to->GetPosition() + up.Vec() * (h - a));
        }
        return;
    }

    // Turning on the spot: only switching auto crouch on is handled.
    const LcLPos3f &eyeFrom = from.GetPosition();
    const LcLPos3f &eyeTo = to->GetPosition();
    if (eyeFrom[0] == eyeTo[0] && eyeFrom[1] == eyeTo[1] && eyeFrom[2] == eyeTo[2]) {
        if (from.IsCollisionDetection() && to->IsCollisionDetection())
            ChangedAutoCrouch(to, from.GetViewer().IsAutoCrouch());
        return;
    }

    LcOaViewCorrectData data;
    data.m_fall_distance = m_fall_distance;
    data.m_fall_time = m_fall_time;
    m_fall_distance = 0.0;
    m_fall_time = 0.0;
    if (!hasViewer)
        return;
    LcNvViewer *viewer = to->EditViewer();
    const int sphere = viewer->IsAutoCrouch() || viewer->GetHeight() > viewer->GetActualHeight();
    const int wasArmed = m_single_shot_armed;
    if (wasArmed) {
        m_single_shot_armed = 0;
        viewer->SetAutoCrouch(0);
    }
    if (jump)
        return;

    data.m_first_to_third_param = viewer->GetFirstToThirdParam();
    viewer->SetFirstToThirdParam(1.0);
    data.m_actual_height = viewer->GetActualHeight();
    viewer->SetActualHeight(viewer->GetHeight());
    m_embedded = 0;

    if (!to->IsCollisionDetection() || !m_partition ||
        !m_partition->Update(LcOaPartition::eUPDATE_IF_NEEDED) || !m_partition->GetTravRoot() ||
        !(viewer->GetRadius() > 0.0))
        return;

    if (sphere) {
        CorrectViewSphere(from, to, data);
        if (wasArmed) {
            // The single shot stays in force until the body has crouched
            // once and stood up again.
            if (viewer->GetHeight() > viewer->GetActualHeight()) {
                m_single_shot_armed = 1;
                m_single_shot_crouched = 1;
                viewer->SetAutoCrouch(1);
            } else if (!m_single_shot_crouched) {
                m_single_shot_armed = 1;
                viewer->SetAutoCrouch(1);
            }
        }
    } else {
        CorrectViewEllipsoid(from, to, data);
    }
    AutoZoomThirdPerson(to, data);
}

void LcOaViewCorrect::CorrectViewSphere(const LcNvViewPoint &from, LcNvViewPoint *to,
                                        const LcOaViewCorrectData &data)
{
    const LcLUnitVec3f up = StoreWorldUp(to, GetDefaultWorldUp());
    LcNvViewer *viewer = to->EditViewer();
    const double r = viewer->GetRadius();
    const double h = viewer->GetHeight();
    const double e = viewer->GetEyeHeightOffset();
    const double a0 = data.m_actual_height;

    // For a body taller than three radii the sphere's lowest point is one
    // radius above the feet, so that steps lower than that pass beneath it;
    // a shorter body moves its head only.
    double k = a0 > 3.0 * r ? a0 - 2.0 * r : r;
    k -= e;
    const LcLPos3f start = from.GetPosition() - up.Vec() * k;
    LcLPos3f target = to->GetPosition() - up.Vec() * k;

    LcOaViewCorrectVolume volume;
    volume.m_kind = LcOaViewCorrectVolume::eSPHERE;
    volume.m_radius = r;
    Move(r, volume, start, &target);

    const double step = h > 2.0 * r ? h - 2.0 * r : 0.0;
    double extra = 0.0;
    if (h > 3.0 * r)
        extra = r;
    else if (h > 2.0 * r)
        extra = h - 2.0 * r;

    double u;
    if (m_embedded) {
        target = target - up.Vec() * extra;
        u = step;
    } else {
        const LcLPos3f p0 = target;
        const double down = Drop(volume, data, to, extra, &target);
        if (down >= step) {
            u = step;
        } else {
            // Room above for the rest of the body.
            const LcLPickSweep &room = Sweep(volume, p0, up.Vec() * (step - down));
            u = room.IsPick() ? (room.GetPickCenter() - p0).Length() + down : step;
        }
    }
    viewer->SetActualHeight(u + 2.0 * r);
    to->EditCamera()->SetPosition(target + up.Vec() * (u + r - e));
}

void LcOaViewCorrect::CorrectViewEllipsoid(const LcNvViewPoint &from, LcNvViewPoint *to,
                                           const LcOaViewCorrectData &data)
{
    const LcLUnitVec3f up = StoreWorldUp(to, GetDefaultWorldUp());
    const LcNvViewer &viewer = to->GetViewer();
    const double h = viewer.GetHeight();
    if (!(h > 0.0))
        return;
    const double r = viewer.GetRadius();
    const double half = h * 0.5;
    // From the eye to the middle of the standing body.
    const LcLVec3f v = up.Vec() * (half - viewer.GetEyeHeightOffset());
    const LcLPos3f start = from.GetPosition() - v;
    LcLPos3f target = to->GetPosition() - v;

    LcOaViewCorrectVolume volume;
    volume.m_kind = LcOaViewCorrectVolume::eELLIPSOID;
    volume.m_radius = r;
    volume.m_radii.SetValue(r, half, r);
    volume.m_rotation.SetValue(LcLUnitVec3f(0.0, 1.0, 0.0), up);

    Move(r, volume, start, &target);
    if (!m_embedded)
        Drop(volume, data, to, 0.0, &target);
    to->EditCamera()->SetPosition(target + v);
}

void LcOaViewCorrect::Move(double radius, const LcOaViewCorrectVolume &volume, const LcLPos3f &start,
                           LcLPos3f *target)
{
    LcLPos3f current = start;
    LcLPos3f goal = *target;
    const double minSlide = kMinSlideFraction * radius;
    const double minSlide2 = minSlide * minSlide;
    LcLPlane3f plane;
    for (int i = 0;; ++i) {
        LcLPickSweep &sweep = Sweep(volume, current, goal - current);
        if (!sweep.IsPick())
            break;
        if (sweep.IsEmbedded()) {
            // Already inside geometry: the body is not held back, so that it
            // can leave.
            m_embedded = 1;
            break;
        }
        goal = sweep.GetPickCenter();
        if (i == kMaxSlides)
            break;
        const LcLVec3f slide = i == 0 ? sweep.GetFirstSlideVector(&plane) : sweep.GetNextSlideVector(&plane);
        if (slide.Length2() < minSlide2)
            break;
        current = goal;
        goal = goal + slide;
    }
    *target = goal;
}

double LcOaViewCorrect::Drop(const LcOaViewCorrectVolume &volume, const LcOaViewCorrectData &data,
                             const LcNvViewPoint *to, double extra, LcLPos3f *position)
{
    const LcNvViewer &viewer = to->GetViewer();
    const int gravity = viewer.IsGravity() && LcNvViewPoint::IsParadigmGravityAllowed(to->GetParadigm());
    double t = 0.0;
    double s = 0.0;
    double d = extra;
    if (gravity) {
        // No terminal velocity: the fall speeds up until it meets a floor.
        t = data.m_fall_time + m_frame_time;
        s = t * (t * viewer.GetGravityValue()) * 0.5;
        d = s - data.m_fall_distance + extra;
    }
    if (!(d > 0.0))
        return 0.0;
    const LcLUnitVec3f up = GetWorldUp(*to);
    const LcLPickSweep &sweep = Sweep(volume, *position, -up.Vec() * d);
    if (sweep.IsPick()) {
        if (sweep.IsEmbedded())
            m_embedded = 1;
        const LcLPos3f contact = sweep.GetPickCenter();
        const double dropped = (contact - *position).Length();
        *position = contact;
        return dropped;
    }
    *position = *position - up.Vec() * d;
    if (gravity) {
        m_fall_distance = s;
        m_fall_time = t;
    }
    return d;
}

void LcOaViewCorrect::ChangedAutoCrouch(LcNvViewPoint *to, int fromAutoCrouch)
{
    LcNvViewer *viewer = to->EditViewer();
    const double r = viewer->GetRadius();
    const double h = viewer->GetHeight();
    if (fromAutoCrouch || !viewer->IsAutoCrouch() || !(r > 0.0) || !(h > 2.0 * r))
        return;
    if (!m_partition || !m_partition->Update(LcOaPartition::eUPDATE_IF_NEEDED) || !m_partition->GetTravRoot())
        return;
    const LcLUnitVec3f up = GetWorldUp(*to);
    const double e = viewer->GetEyeHeightOffset();
    // The middle of the standing body.
    const LcLPos3f p = to->GetPosition() - up.Vec() * (h * 0.5 - e);

    LcOaViewCorrectVolume volume;
    volume.m_kind = LcOaViewCorrectVolume::eSPHERE;
    volume.m_radius = r;
    const double halfStep = (h - 2.0 * r) * 0.5;
    const LcLPickSweep &below = Sweep(volume, p, -up.Vec() * halfStep);
    const double down = below.IsPick() ? (below.GetPickCenter() - p).Length() : halfStep;

    const double rise = (h - 2.0 * r) - down;
    const LcLPickSweep &above = Sweep(volume, p, up.Vec() * rise);
    LcLPos3f q;
    double room;
    if (above.IsPick()) {
        q = above.GetPickCenter();
        room = (q - p).Length();
    } else {
        q = p + up.Vec() * rise;
        room = rise;
    }
    viewer->SetActualHeight(room + 2.0 * r + down);
    to->EditCamera()->SetPosition(q + up.Vec() * (r - e));
}

void LcOaViewCorrect::AutoZoomThirdPerson(LcNvViewPoint *to, const LcOaViewCorrectData &data)
{
    LcNvViewer *viewer = to->EditViewer();
    if (!viewer->IsFirstToThirdCorrection() || m_embedded ||
        viewer->GetCameraMode() != LcNvViewer::eTHIRD_PERSON || !(viewer->GetFirstToThirdDistance() > 0.0))
        return;
    const LcLMatrix3f m(to->GetRotation());
    const LcLVec3f view = LcLVec3f(0.0, 0.0, -1.0) * m;
    const LcLUnitVec3f right(LcLVec3f(1.0, 0.0, 0.0) * m);
    // From the eye back towards the third-person camera.
    const LcLRotation3f tilt(right, -viewer->GetFirstToThirdAngle());
    const LcLVec3f dir = (-view) * LcLMatrix3f(tilt);

    LcOaViewCorrectVolume volume;
    volume.m_kind = LcOaViewCorrectVolume::eSPHERE;
    volume.m_radius = viewer->GetRadius() * 0.5;
    const LcLPickSweep &sweep = Sweep(volume, to->GetPosition(), dir * viewer->GetFirstToThirdDistance());
    double g = sweep.IsPick() ? sweep.GetPickParameter() : 1.0;
    const double p = data.m_first_to_third_param;
    if (g >= p)
        g = std::min(g, p * kThirdPersonGrow);
    else
        g = std::max(g, p * kThirdPersonShrink);
    viewer->SetFirstToThirdParam(g);
}

void LcOaViewCorrect::CollisionVolumeForView(const LcNvViewPoint &vp, LcOaCollisionVolume *out) const
{
    const LcLUnitVec3f up = GetWorldUp(vp);
    const LcNvViewer &viewer = vp.GetViewer();
    const double r = viewer.GetRadius();
    const double e = viewer.GetEyeHeightOffset();
    out->m_radius = r;
    out->m_axis = up;
    if (viewer.IsAutoCrouch() || viewer.GetHeight() > viewer.GetActualHeight()) {
        out->m_kind = LcOaCollisionVolume::eCAPSULE;
        const double a = viewer.GetActualHeight();
        out->m_height = a > 2.0 * r ? a : 2.0 * r;
    } else {
        out->m_kind = LcOaCollisionVolume::eELLIPSOID;
        out->m_height = viewer.GetHeight();
    }
    out->m_centre = vp.GetPosition() - up.Vec() * (out->m_height * 0.5 - e);
}

#include "anim/LcOpAnimation.h"

#include <algorithm>
#include <cmath>

#include "driver/LcNvNavigator.h"
#include "error/LcUComponent.h"
#include "rotation/LcLRotation3f.h"
#include "state/LcOpState.h"
#include "vector/LcLVec.h"
#include "viewer/LcOaViewer.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpCutView.h"

namespace
{

LcUComponent s_component;

constexpr double kPi = 3.14159265358979323846;

// Seconds of travel, kept finite and within the times' range; a value that
// is not a number counts as no travel.
double BoundSeconds(double seconds)
{
    if (!(seconds > 0.0))
        return 0.0;
    return std::min(seconds, LcOpAnimation::kMaxTimeMs / 1000.0);
}

// Milliseconds cut towards zero.
std::int64_t WholeMs(double ms)
{
    if (!(ms > 0.0))
        return 0;
    return (std::int64_t)std::min(ms, LcOpAnimation::kMaxTimeMs);
}

// A cut's delay as it is played: a negative or damaged delay holds nothing.
double CutDelay(const LcOpSavedView *cut)
{
    return BoundSeconds(static_cast<const LcOpCutView *>(cut)->GetDelay());
}

// |value / speed|, 0 when the speed is 0.
double TravelTime(double value, double speed)
{
    return speed == 0.0 ? 0.0 : BoundSeconds(std::fabs(value / speed));
}

double Distance(const LcLPos3f &a, const LcLPos3f &b)
{
    return (b - a).Length();
}

bool SameNormal(const LcLPlane3f &a, const LcLPlane3f &b)
{
    const LcLUnitVec3f &na = a.GetNormal();
    const LcLUnitVec3f &nb = b.GetNormal();
    return na[0] == nb[0] && na[1] == nb[1] && na[2] == nb[2];
}

bool IsView(const LcOpSavedView *view)
{
    return view && view->GetType() == LcOpSavedView::eVIEW;
}

bool IsCut(const LcOpSavedView *view)
{
    return view && view->GetType() == LcOpSavedView::eCUT;
}

} // namespace

LcOpAnimation::LcOpAnimation(const LcOpAnimation &other)
{
    *this = other;
}

LcOpAnimation &LcOpAnimation::operator=(const LcOpAnimation &other)
{
    if (this == &other)
        return *this;
    m_source = other.m_source;
    m_frames = other.m_frames;
    m_position_times = other.m_position_times;
    m_rotation_times = other.m_rotation_times;
    m_duration = other.m_duration;
    m_valid = other.m_valid;
    m_looped = other.m_looped;
    m_synchronised = other.m_synchronised;
    m_num_views = other.m_num_views;
    m_linear_speed = other.m_linear_speed;
    m_angular_speed = other.m_angular_speed;
    // The other's last from-view is one of its own frames.
    int last = other.m_last_from_view ? other.m_frames.Find(other.m_last_from_view) : -1;
    m_last_from_view = last >= 0 && last < m_frames.Size() ? m_frames[last] : nullptr;
    return *this;
}

void LcOpAnimation::SetAnimation(const LcOpAnimView *anim, double linearSpeed, double angularSpeed)
{
    m_source = anim;
    m_valid = 0;
    m_last_from_view = nullptr;
    if (!anim || anim->GetNumChildren() == 0) {
        // Frames of an earlier animation must not answer for this one.
        m_frames.Clear();
        m_position_times.clear();
        m_rotation_times.clear();
        m_duration = 0.0;
        m_num_views = 0;
        return;
    }
    m_frames.Clear();
    m_position_times.clear();
    m_rotation_times.clear();
    m_linear_speed = 0.0;
    m_angular_speed = 0.0;
    m_synchronised = anim->GetSmoothing() == LcOpAnimView::eSMOOTHING_SYNC;
    m_looped = anim->GetLoop() == 1;
    m_num_views = 0;
    AddFrames(anim);
    if (m_valid) {
        WorkOutTimes(linearSpeed, angularSpeed);
    } else {
        m_frames.Clear();
        m_duration = 0.0;
    }
}

void LcOpAnimation::SetAnimation(const LcOpAnimView *anim, LcOpState *state)
{
    double linear = 0.0, angular = 0.0;
    GetDefaultSpeeds(state, &linear, &angular);
    SetAnimation(anim, linear, angular);
}

void LcOpAnimation::GetDefaultSpeeds(LcOpState *state, double *linear, double *angular)
{
    *linear = 0.0;
    *angular = 0.0;
    if (!state)
        return;
    const LcNvViewPoint *current = state->GetCurrentView();
    const LcOaViewer *viewer = state->GetViewer();
    const LcNvNavigator *navigator = viewer ? viewer->GetNavigator() : nullptr;
    if (current && current->HasPart(LcNvViewPoint::eLINEAR_SPEED))
        *linear = current->GetLinearSpeed();
    else if (navigator)
        *linear = navigator->GetDefaultLinearSpeed();
    if (current && current->HasPart(LcNvViewPoint::eANGULAR_SPEED))
        *angular = current->GetAngularSpeed();
    else if (navigator)
        *angular = navigator->GetDefaultAngularSpeed();
}

void LcOpAnimation::ResetAnimation()
{
    if (m_valid && m_source) {
        double linear = m_linear_speed, angular = m_angular_speed;
        SetAnimation(m_source, linear, angular);
    }
}

void LcOpAnimation::Invalidate()
{
    m_valid = 0;
    m_frames.Clear();
    m_position_times.clear();
    m_rotation_times.clear();
    m_duration = 0.0;
    m_num_views = 0;
    m_last_from_view = nullptr;
}

void LcOpAnimation::AddFrames(const LcOpSavedView *node)
{
    const auto *group = static_cast<const LcOpGroupView *>(node);
    for (int i = 0; i < group->GetNumChildren(); ++i) {
        const LcOpSavedView *child = group->GetChild(i);
        if (!child)
            continue;
        if (child->IsGroupView()) {
            AddFrames(child);
            continue;
        }
        if (!m_frames.PushBackOwn(child->Copy()))
            continue;
        if (IsView(child)) {
            m_valid = 1;
            ++m_num_views;
        }
    }
}

double LcOpAnimation::GetTurn(const LcLRotation3f &a, const LcLRotation3f &b, LcLUnitVec3f *axis)
{
    double angle = (a.Inverse() * b).GetValue(axis);
    // q and -q are the same orientation: the turn goes the shorter way.
    if (angle > kPi) {
        *axis = -*axis;
        angle = 2.0 * kPi - angle;
    }
    return angle;
}

int LcOpAnimation::AreClipPlanesCompatible(const LcOaClipPlaneSet &a, const LcOaClipPlaneSet &b)
{
    if (a.Size() != b.Size())
        return 0;
    for (int i = 0; i < LcOaClipPlaneSet::kMaxPlanes; ++i) {
        const LcOaClipPlane *pa = a.Get(i);
        const LcOaClipPlane *pb = b.Get(i);
        if (!pa && !pb)
            continue;
        if (!pa || !pb)
            return 0;
        if ((pa->m_enabled != 0) != (pb->m_enabled != 0) || pa->m_alignment != pb->m_alignment ||
            !SameNormal(pa->m_plane, pb->m_plane))
            return 0;
    }
    return 1;
}

// The times of each frame, from its predecessor:
// - a cut is reached after its delay, and holds the picture meanwhile;
// - a view after a cut is reached at once;
// - a view after a view is reached after the travel of the camera at the
//   predecessor's speeds (the defaults where it defines none, which are then
//   written into the copy), or, when the position does not move, after the
//   clip planes' offsets travel; a segment where nothing moves lasts a second.
// Each frame is reached when the longer of position and orientation travel
// ends; the times themselves are whole milliseconds cut towards zero.
void LcOpAnimation::WorkOutTimes(double linearSpeed, double angularSpeed)
{
    const int n = m_frames.Size();
    m_duration = 0.0;
    m_position_times.assign((size_t)n, 0);
    m_rotation_times.assign((size_t)n, 0);
    m_linear_speed = linearSpeed;
    m_angular_speed = angularSpeed;
    for (int i = 1; i < n; ++i) {
        LcOpSavedView *frame = m_frames[i];
        LcOpSavedView *before = m_frames[i - 1];
        if (IsCut(frame)) {
            double delay = CutDelay(frame);
            std::int64_t at = WholeMs(m_duration * 1000.0 + delay * 1000.0);
            m_position_times[(size_t)i] = at;
            m_rotation_times[(size_t)i] = at;
            m_duration += delay;
            continue;
        }
        if (!IsView(frame) || !IsView(before)) {
            std::int64_t at = WholeMs(m_duration * 1000.0);
            m_position_times[(size_t)i] = at;
            m_rotation_times[(size_t)i] = at;
            continue;
        }
        auto *from = static_cast<LcOpView *>(before);
        const auto *to = static_cast<const LcOpView *>(frame);
        LcNvViewPoint *fromPoint = from->EditViewPoint();
        const LcNvViewPoint &toPoint = to->GetViewPoint();

        double dist = Distance(fromPoint->GetPosition(), toPoint.GetPosition());
        double tl;
        if (fromPoint->HasPart(LcNvViewPoint::eLINEAR_SPEED)) {
            tl = TravelTime(dist, fromPoint->GetLinearSpeed());
        } else {
            tl = TravelTime(dist, linearSpeed);
            fromPoint->SetLinearSpeed(linearSpeed);
        }
        LcLUnitVec3f axis;
        double angle = GetTurn(fromPoint->GetRotation(), toPoint.GetRotation(), &axis);
        double ta;
        if (fromPoint->HasPart(LcNvViewPoint::eANGULAR_SPEED)) {
            ta = TravelTime(angle, fromPoint->GetAngularSpeed());
        } else {
            ta = TravelTime(angle, angularSpeed);
            fromPoint->SetAngularSpeed(angularSpeed);
        }

        if (tl == 0.0) {
            const LcOaClipPlaneSet &a = from->GetClipPlanes();
            const LcOaClipPlaneSet &b = to->GetClipPlanes();
            if (AreClipPlanesCompatible(a, b)) {
                double speed = fromPoint->GetLinearSpeed();
                for (int p = 0; p < LcOaClipPlaneSet::kMaxPlanes; ++p) {
                    const LcOaClipPlane *pa = a.Get(p);
                    const LcOaClipPlane *pb = b.Get(p);
                    if (!pa || !pb || !pa->m_enabled || !SameNormal(pa->m_plane, pb->m_plane))
                        continue;
                    double offset = pb->m_plane.GetDistance() - pa->m_plane.GetDistance();
                    tl = std::max(tl, TravelTime(offset, speed));
                }
            }
        }
        if (tl == 0.0 && ta == 0.0 && dist == 0.0)
            tl = 1.0;

        m_position_times[(size_t)i] = WholeMs(m_duration * 1000.0 + tl * 1000.0);
        m_rotation_times[(size_t)i] = WholeMs(m_duration * 1000.0 + ta * 1000.0);
        m_duration += std::max(tl, ta);
    }
}

const LcOpView *LcOpAnimation::LastPlainView(int index) const
{
    for (int i = std::min(index, m_frames.Size() - 1); i >= 0; --i)
        if (IsView(m_frames[i]))
            return static_cast<const LcOpView *>(m_frames[i]);
    return nullptr;
}

LcOpView LcOpAnimation::EndView() const
{
    const LcOpView *last = LastPlainView(m_frames.Size() - 1);
    if (!last)
        return LcOpView();
    LcOpView view(*last);
    view.EditViewPoint()->SetLinearSpeed(m_linear_speed);
    view.EditViewPoint()->SetAngularSpeed(m_angular_speed);
    return view;
}

// The view at t seconds. At or after the end (or with a single view) the
// last plain view whole. Otherwise the segment from frame i - 1 to frame i
// that holds t: the result is a copy of the from-view, its position moved
// towards the to-view's by the share of the segment's position time gone,
// its orientation turned by the share of the rotation time, the clip planes
// of both slid alike when the sets match. Redlines show only while a cut
// holds the picture; the from-view's records come with the first view of
// each segment. A time before 0 counts as 0.
LcOpView LcOpAnimation::GetView(double time)
{
    if (!m_valid)
        return LcOpView();
    if (!(time > 0.0))
        time = 0.0;
    if (m_num_views == 1 || time >= m_duration)
        return EndView();
    const double T = time * 1000.0;
    const int n = m_frames.Size();
    int i = 1;
    while (i < n && !((double)m_position_times[(size_t)i] > T || (double)m_rotation_times[(size_t)i] > T))
        ++i;
    if (i >= n)
        return EndView();

    double start = (double)std::max(m_position_times[(size_t)i - 1], m_rotation_times[(size_t)i - 1]);
    double dp = (double)m_position_times[(size_t)i] - start;
    double dr = (double)m_rotation_times[(size_t)i] - start;
    if (m_synchronised)
        dp = dr = std::max(dp, dr);

    const LcOpSavedView *from = m_frames[i - 1];
    const LcOpSavedView *to = m_frames[i];
    int keepRedlines = 0;
    if (IsCut(to)) {
        to = from;
        keepRedlines = 1;
    }
    if (IsCut(from)) {
        from = to;
        if (IsCut(from)) {
            from = LastPlainView(i);
            // Only cuts so far: the picture waits on the first view.
            if (!from)
                from = LastPlainView(n - 1);
            to = from;
        }
    }
    if (!IsView(from) || !IsView(to))
        return EndView();
    const auto *fromView = static_cast<const LcOpView *>(from);
    const auto *toView = static_cast<const LcOpView *>(to);

    // The from-view's name, comments and view; its redlines and records
    // only where they are shown, so that a frame copies no more than it
    // hands out.
    LcOpView result;
    result.SetName(fromView->GetName());
    *result.EditComments() = fromView->GetComments();
    static_cast<LcOpAnonView &>(result) = *fromView;
    if (keepRedlines)
        *result.EditRedlines() = fromView->GetRedlines();
    if (from != m_last_from_view)
        *result.EditRecords() = fromView->GetRecords();
    LcNvViewPoint *point = result.EditViewPoint();

    if (dp != 0.0) {
        double s = (T - start) / dp;
        if (s > 1.0) {
            point->EditCamera()->SetPosition(toView->GetViewPoint().GetPosition());
            *result.EditClipPlanes() = toView->GetClipPlanes();
        } else {
            const LcLPos3f &a = fromView->GetViewPoint().GetPosition();
            const LcLPos3f &b = toView->GetViewPoint().GetPosition();
            if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2])
                point->EditCamera()->SetPosition(a + s * (b - a));
            const LcOaClipPlaneSet &ca = fromView->GetClipPlanes();
            const LcOaClipPlaneSet &cb = toView->GetClipPlanes();
            if (AreClipPlanesCompatible(ca, cb)) {
                LcOaClipPlaneSet *planes = result.EditClipPlanes();
                for (int p = 0; p < LcOaClipPlaneSet::kMaxPlanes; ++p) {
                    const LcOaClipPlane *pa = ca.Get(p);
                    const LcOaClipPlane *pb = cb.Get(p);
                    if (!pa || !pb || !pa->m_enabled ||
                        !pa->m_plane.GetNormal().Equals(pb->m_plane.GetNormal(), LcLVec::m_resnor))
                        continue;
                    LcOaClipPlane *out = planes->Edit(p);
                    if (!out)
                        continue;
                    double da = pa->m_plane.GetDistance(), db = pb->m_plane.GetDistance();
                    out->m_plane.SetValue(pb->m_plane.GetNormal(), da + s * (db - da));
                }
            }
        }
    }
    if (dr != 0.0) {
        double r = (T - start) / dr;
        const LcLRotation3f &a = fromView->GetViewPoint().GetRotation();
        if (r > 1.0) {
            point->EditCamera()->SetRotation(toView->GetViewPoint().GetRotation());
        } else {
            LcLUnitVec3f axis;
            double angle = GetTurn(a, toView->GetViewPoint().GetRotation(), &axis);
            point->EditCamera()->SetRotation(a * LcLRotation3f(axis, angle * r));
        }
    }
    point->SetLinearSpeed(m_linear_speed);
    point->SetAngularSpeed(m_angular_speed);
    m_last_from_view = from;
    return result;
}

int LcOpAnimation::GetViewIndex(double time) const
{
    if (time == 0.0)
        return 0;
    const int n = m_frames.Size();
    if (m_num_views != 1 && time < m_duration && n >= 2) {
        const double T = time * 1000.0;
        for (int i = 1; i < n; ++i)
            if ((double)m_position_times[(size_t)i] > T)
                return i - 1;
    }
    return n > 0 ? n - 1 : 0;
}

double LcOpAnimation::GetTimeForIndex(int index) const
{
    if (index < 0 || m_position_times.empty())
        return 0.0;
    size_t i = std::min((size_t)index, m_position_times.size() - 1);
    return (double)m_position_times[i] / 1000.0;
}

int LcOpAnimation::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpAnimation", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpView::Initialise();
    return 1;
}

int LcOpAnimation::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpView::Terminate();
    return 1;
}

int LcOpAnimation::IsInitialised()
{
    return s_component.IsInitialised();
}

const LcUComponent *LcOpAnimation::GetComponent()
{
    return &s_component;
}

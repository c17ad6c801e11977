// What the mouse's event handling (sn_mouse) and its picking and target
// operations (sn_mpick) share: the flags of operation calls, the record of
// the event being handled, its view, small vector arithmetic and the drag
// of a call. Internal to those two files.
#pragma once

#include "sn_mouse.h"
#include "sn_sess.h"
#include "sn_view.h"

#include <cmath>
#include <cstring>

LI_EXPORT LtStatus LiViewSet(_LtView *view);
LI_EXPORT _LtView *LiViewGet(void);
LI_EXPORT LtStatus LiViewGetParameter(_LtView *view, LtNat32 parameter, LtData *value);

namespace rlmouse
{

constexpr LtStatus kBadArgument = 0x20000012, kNoMemory = 0x20000006, kFailed = 2;
// Operation and event flags.
constexpr LtNat32 kPress = 0x02, kHeld = 0x01, kEnd = 0x04, kDrag = 0x08, kClick = 0x40, kClickB = 0x80;
// A zoom, dolly or scale factor never drops below this: "1 - r" of a drag
// longer than the view would otherwise turn negative and mirror the
// camera or the target.
constexpr double kMinimumFactor = 0.05;
// Below this a length, a determinant or a dot product counts as zero.
constexpr double kTiny = 1e-10;

// The record of the event being handled (none between events).
RlSessionViewMouse *Current();

inline _LtView *ViewOf(const RlSessionViewMouse *m)
{
    return static_cast<_LtView *>(m->view);
}

inline LtEntity SessionEntity(const RlSessionViewMouse *m)
{
    return m->record && m->record->session ? m->record->session->entity : nullptr;
}

inline LtEntity ViewEntity(const RlSessionViewMouse *m)
{
    return m->record ? m->record->entity : nullptr;
}

inline double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline void Cross(const double *a, const double *b, double *out)
{
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::memcpy(out, c, sizeof c);
}

inline double Length(const double *a)
{
    return std::sqrt(Dot(a, a));
}

inline void Copy3(double *to, const double *from)
{
    std::memcpy(to, from, 3 * sizeof(double));
}

inline bool Finite3(const double *v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

inline double Factor(double f)
{
    return std::isfinite(f) && f > kMinimumFactor ? f : kMinimumFactor;
}

// A vector-valued view parameter (view parameters 14, 18, 23).
inline bool ParameterVector(_LtView *view, LtNat32 parameter, double *out, int count)
{
    LtData d{};
    if (LiViewGetParameter(view, parameter, &d) & 2)
        return false;
    std::memcpy(out, d.value.v, sizeof(double) * static_cast<size_t>(count));
    return true;
}

// Makes a view current for the time of a projection.
class CurrentView
{
public:
    explicit CurrentView(_LtView *view) : m_saved(LiViewGet())
    {
        if (view)
            LiViewSet(view);
    }
    ~CurrentView()
    {
        if (m_saved)
            LiViewSet(m_saved);
    }
    CurrentView(const CurrentView &) = delete;
    CurrentView &operator=(const CurrentView &) = delete;

private:
    _LtView *m_saved;
};

// A call's drag: X = -dx x xscale, Y = dy x yscale, r their length.
struct Drag
{
    double X, Y, r;
};

inline Drag DragOf(const RlSessionViewMouse *m, int32_t dx, int32_t dy)
{
    Drag d;
    d.X = -dx * m->xscale;
    d.Y = dy * m->yscale;
    d.r = std::sqrt(d.X * d.X + d.Y * d.Y);
    return d;
}

} // namespace rlmouse

/*
 * Turns a mouse point on the disc into the light's elevation and draws the matching marker.
 * PlaceLight combines the mouse angle with the horizontal direction and side that DrawLight last
 * recorded outside a drag, so a normal draw has to come before the first press. BuildFrame runs
 * earlier in the same redraw and supplies the axes with which the base class projects the box.
 */
#include "Widgets/LcInterPlaceSide.h"

#include "Widgets/LfInterPlaceCreate.h"
#include "Widgets/LfInterPlaceMath.h"

#include <QPainter>

#include <cmath>
#include <cstring>

namespace
{
constexpr double kShortAxis = 0.00001;
// Beyond this the light is taken as straight above or below its target and
// the last good horizontal axis is used; below the other limit it is taken
// as level.
constexpr double kNearVertical = 0.99999, kNearLevel = 0.001;
constexpr double kMarkerSize = 6;
} // namespace

long LcInterPlaceSide::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned,
                                       unsigned)
{
    return LfInterPlaceCreate(
        widget, [](QWidget *p) -> LcInterPlaceView * { return new LcInterPlaceSide(p); }, parent, title);
}

bool LcInterPlaceSide::BuildFrame(const double *up, const double *, int dragging)
{
    double w[3];
    std::memcpy(w, up, sizeof w);
    if (!LfPlaceNormalise(w))
        return false;
    double d[3];
    LightDirection(d);
    const double dw = std::fabs(LfPlaceDot(d, w));
    double a[3];
    if (dw <= kNearVertical) {
        std::memcpy(a, d, sizeof a);
        std::memcpy(m_lastAxis, d, sizeof d);
    } else if (dragging) {
        // Near the vertical, d and w are almost parallel and their cross product all but vanishes.
        std::memcpy(a, m_lastAxis, sizeof a);
    } else {
        a[0] = 0, a[1] = 1, a[2] = 0;
    }
    double p[3], n[3], u[3];
    LfPlaceCross(a, w, p);
    if (!LfPlaceNormalise(p))
        return false;
    if (dw < kNearLevel)
        for (double &c : p)
            c = -c;
    // With w = (0, 0, 1) and a = (0.6, 0, 0.8), p is (0, -1, 0), n is (-1, 0, 0) and u is (0, 1,
    // 0). m_axis is written only after the checks, so a failed call leaves the previous frame
    // whole.
    LfPlaceCross(p, w, n);
    if (!(LfPlaceLength(n) >= kShortAxis) || !LfPlaceNormalise(n))
        return false;
    LfPlaceCross(n, w, u);
    std::memcpy(m_axis[0], u, sizeof u);
    std::memcpy(m_axis[1], n, sizeof n);
    std::memcpy(m_axis[2], w, sizeof w);
    return true;
}

void LcInterPlaceSide::DrawLight(QPainter &painter, int dragging)
{
    double v[3];
    LightDirection(v);
    const double h = std::hypot(v[0], v[1]);
    const bool left = m_frameFlag ? v[1] > 0 : v[1] < 0;
    // Refreshing these during a drag would reverse them once the light passes over the top, and
    // the next point would land on the wrong side.
    if (!dragging) {
        m_flip = left ? 1 : 0;
        if (h > 0) {
            m_horizontal[0] = v[0] / h;
            m_horizontal[1] = v[1] / h;
        }
        m_marker = QPointF(m_centre.x() + (left ? -h : h) * m_radius, m_centre.y() - v[2] * m_radius);
    } else {
        const QPointF d = m_last - m_centre;
        const double length = std::hypot(d.x(), d.y());
        if (length > 0)
            m_marker = m_centre + d * (m_radius / length);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);
    painter.drawLine(m_centre, m_marker);
    painter.setBrush(Qt::white);
    painter.drawEllipse(
        QRectF(m_marker.x() - kMarkerSize / 2, m_marker.y() - kMarkerSize / 2, kMarkerSize, kMarkerSize));
}

void LcInterPlaceSide::PlaceLight(QPointF point, int final)
{
    const double dx = point.x() - m_centre.x(), dy = point.y() - m_centre.y();
    const double length = std::hypot(dx, dy);
    // The centre says no direction: the light keeps the one it has.
    if (!(length > 0))
        return;
    const double f = -dy / length;
    // f and g are the sine and cosine of the elevation: a point 30 right of and 40 above the
    // centre gives 0.8 and 0.6. At 30 left, g is -0.6.
    double g = std::sqrt(std::max(0.0, 1 - f * f));
    if (dx < 0)
        g = -g;
    double e1 = m_horizontal[0], e2 = m_horizontal[1];
    if (m_flip)
        e1 = -e1, e2 = -e2;
    // If one component is zero, the other is already 1 or -1.
    if (e1 != 0 && e2 != 0) {
        const double e = std::hypot(e1, e2);
        e1 /= e, e2 /= e;
    }
    const double q[3] = {g * e1, g * e2, f};
    StoreDirection(q, final);
}

void LcInterPlaceSide::OnPress(QPointF point)
{
    PlaceLight(point, 0);
    // The base class redraws after a move or a release, but not after a press.
    DrawPlacement(1);
}

void LcInterPlaceSide::OnMove(QPointF point)
{
    PlaceLight(point, 0);
}

void LcInterPlaceSide::OnRelease(QPointF point)
{
    PlaceLight(point, 1);
}

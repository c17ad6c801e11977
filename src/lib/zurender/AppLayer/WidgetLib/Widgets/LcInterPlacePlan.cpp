/*
 * Shows a light's direction as a marker on a disc and turns mouse positions back into a direction.
 * Two components of the direction give the marker's offset from the centre; the third follows from
 * unit length, with its sign taken from the current direction because the disc cannot show it. The
 * handlers and the drawing share the marker: press and move store interim directions from it,
 * release the final one, and drawing recomputes it unless a drag is under way.
 */
#include "Widgets/LcInterPlacePlan.h"

#include "Widgets/LfInterPlaceCreate.h"
#include "Widgets/LfInterPlaceMath.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <cstring>

namespace
{
constexpr double kShortAxis = 0.00001;
// The direction indicator, in radii from the centre: the rim ticks, the
// arrow shafts, the arrow heads and their half width.
constexpr double kTickFrom = 0.95, kTickTo = 1.1, kShaftFrom = 0.3, kShaftTo = 0.7, kHead = 0.55,
                 kHeadHalfWidth = 0.035;
constexpr double kMarkerSize = 6;
} // namespace

long LcInterPlacePlan::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned,
                                       unsigned)
{
    return LfInterPlaceCreate(
        widget, [](QWidget *p) -> LcInterPlaceView * { return new LcInterPlacePlan(p); }, parent, title);
}

// Fails, leaving m_axis untouched, when direction is nearly parallel to up. The up vector must
// have unit length, as it is stored unscaled.
bool LcInterPlacePlan::BuildFrame(const double *up, const double *direction, int)
{
    double w[3], n[3], u[3];
    std::memcpy(w, up, sizeof w);
    LfPlaceCross(direction, w, n);
    // Negating the comparison also rejects a NaN length.
    if (!(LfPlaceLength(n) >= kShortAxis) || !LfPlaceNormalise(n))
        return false;
    // Points against the part of direction square to up: up (0,0,1) and direction (1,0,0) give
    // (-1,0,0).
    LfPlaceCross(n, w, u);
    std::memcpy(m_axis[0], u, sizeof u);
    std::memcpy(m_axis[1], n, sizeof n);
    std::memcpy(m_axis[2], w, sizeof w);
    return true;
}

bool LcInterPlacePlan::Inside(QPointF point) const
{
    const QPointF d = point - m_centre;
    return std::hypot(d.x(), d.y()) <= m_radius;
}

void LcInterPlacePlan::DrawLight(QPainter &painter, int dragging)
{
    double v[3];
    LightDirection(v);
    // With radius 100, v = (0.6, 0, 0.8) lands 60 below the centre.
    if (!dragging)
        m_marker = QPointF(m_centre.x() + m_radius * v[1], m_centre.y() + m_radius * v[0]);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);
    painter.drawLine(m_centre, m_marker);
    // The indicator along the marker's direction, one side of the centre
    // and the other.
    QPointF along = m_marker - m_centre;
    const double length = std::hypot(along.x(), along.y());
    // A marker on the centre has no direction, so the indicator stands upright instead of dividing
    // by zero.
    along = length > 0 ? along / length : QPointF(0, -1);
    const QPointF across(-along.y(), along.x());
    const QColor red(255, 0, 0);
    painter.setPen(red);
    painter.setBrush(red);
    for (double side : {1.0, -1.0}) {
        const QPointF dir = along * side;
        painter.drawLine(m_centre + dir * (kTickFrom * m_radius), m_centre + dir * (kTickTo * m_radius));
        painter.drawLine(m_centre + dir * (kShaftFrom * m_radius), m_centre + dir * (kShaftTo * m_radius));
        // The head points outwards from the centre.
        const QPointF tip = m_centre + dir * (kShaftTo * m_radius);
        const QPointF base = m_centre + dir * (kHead * m_radius);
        const QPointF half = across * (kHeadHalfWidth * m_radius);
        const QPointF head[3] = {tip, base + half, base - half};
        painter.drawPolygon(head, 3);
    }
    painter.setBrush(Qt::white);
    painter.drawEllipse(
        QRectF(m_marker.x() - kMarkerSize / 2, m_marker.y() - kMarkerSize / 2, kMarkerSize, kMarkerSize));
}

void LcInterPlacePlan::PlaceLight(QPointF point, int final)
{
    if (!(m_radius > 0))
        return;
    double v[3];
    LightDirection(v);
    const double first = (point.y() - m_centre.y()) / m_radius,
                 second = (point.x() - m_centre.x()) / m_radius;
    // A point on the rim can put the sum a rounding above 1: the light then
    // lies flat, never at a square root of a negative number.
    const double rest = std::max(0.0, 1 - first * first - second * second);
    // At 60 below the centre and radius 100, rest is 0.64 and third is 0.8 or -0.8; a current v[2]
    // of 0 takes the negative side.
    const double third = v[2] > 0 ? std::sqrt(rest) : -std::sqrt(rest);
    const double q[3] = {first, second, third};
    StoreDirection(q, final);
}

void LcInterPlacePlan::OnPress(QPointF point)
{
    // Outside the disc the marker keeps its last place, and that place is stored again.
    if (Inside(point))
        m_marker = point;
    PlaceLight(m_marker, 0);
}

void LcInterPlacePlan::OnMove(QPointF point)
{
    if (Inside(point))
        m_marker = point;
    PlaceLight(m_marker, 0);
}

void LcInterPlacePlan::OnRelease(QPointF point)
{
    // Without m_moved no final direction is stored.
    if (!m_moved)
        return;
    if (Inside(point))
        m_marker = point;
    PlaceLight(m_marker, 1);
}

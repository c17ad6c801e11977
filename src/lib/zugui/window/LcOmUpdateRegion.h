#pragma once
// LcOmUpdateRegion: what a window's paint handler is asked to redraw.
//
// The union of the rectangles the program invalidated (LcOmWindow::
// InvalidateRect) and the damage the window system reported (exposure,
// resizing), in client pixels with the origin at the top left. The damaged
// flag tells the two apart where the rectangles alone cannot: a paint whose
// region is the one-pixel redraw marker and that carries no damage was asked
// for by the program only.

#include <QRect>
#include <QRegion>

class LcOmUpdateRegion
{
public:
    LcOmUpdateRegion() = default;

    int IsEmpty() const { return m_region.isEmpty(); }
    // 1 when the window system reported damage since the last paint.
    int IsDamaged() const { return m_damaged; }
    const QRegion &GetRegion() const { return m_region; }
    // The smallest rectangle holding the whole region (empty when none).
    QRect GetBoundingRect() const { return m_region.boundingRect(); }

    void Add(const QRect &rect) { m_region += rect; }
    void AddDamage(const QRect &rect)
    {
        m_region += rect;
        m_damaged = 1;
    }
    void Clear()
    {
        m_region = QRegion();
        m_damaged = 0;
    }

private:
    QRegion m_region;
    int m_damaged = 0;
};

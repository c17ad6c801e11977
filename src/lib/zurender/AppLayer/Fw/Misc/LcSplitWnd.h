#pragma once
// LcSplitWnd: the splitter bar that the layout puts between two widgets of
// a container. The user drags it with the left button; while dragging, a
// rubber band shows where the bar will go, held inside the limits the
// layout set. At the release the bar posts the splitter message to its
// parent with its id and the distance moved, measured to where the band
// ended, so a drag past a limit reports the distance to that limit.
#include <QPointer>
#include <QRect>
#include <QWidget>

class QRubberBand;

class LcSplitWnd : public QWidget
{
public:
    // The upward general message of a moved splitter: (id, distance).
    static constexpr unsigned kSplitterMessage = 0xC005E;
    // The band keeps this far inside the limits.
    static constexpr int kLimitMargin = 4;

    explicit LcSplitWnd(QWidget *container = nullptr);
    ~LcSplitWnd() override;

    // 0: a vertical bar, dragged sideways; 1: a horizontal bar, dragged up
    // or down.
    void SetOrientation(int orientation);
    int GetOrientation() const { return m_orientation; }
    void SetSplitterId(unsigned id) { m_id = id; }
    unsigned GetSplitterId() const { return m_id; }
    void SetEnabled(int enabled) { m_enabled = enabled; }
    int IsEnabled() const { return m_enabled; }
    // The range, in the parent's co-ordinates, in which the bar may move.
    void SetLimits(int leastX, int leastY, int greatestX, int greatestY);
    QWidget *GetContainer() const { return m_container.data(); }

    // Where a drag of the given travel along the moving direction puts the
    // bar's leading edge, in the parent's co-ordinates, kept inside the
    // limits; and the distance from the bar's place to there.
    int TrackedEdge(int travel) const;
    int DragDistance(int travel) const { return TrackedEdge(travel) - Leading(); }
    bool IsTracking() const { return m_tracking; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int Leading() const;
    int Travel(const QPointF &global) const;
    QRect Band(int travel) const;
    void EndTracking();

    int m_orientation = 0;
    unsigned m_id = 0;
    QPointer<QWidget> m_container;
    int m_enabled = 0;
    int m_leastX = 0, m_leastY = 0, m_greatestX = 0, m_greatestY = 0;
    bool m_tracking = false;
    QPointF m_pressGlobal;
    QRubberBand *m_band = nullptr;
};

// The sizing dock bar: per-state sizes, the gripper strip and its close button.

#include "bars/CSizingControlBarG.h"

#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

// The strip in place of the dock widget's title: paints through the bar,
// closes it from the button, floats it on a double click.
class CSizingControlBarGStrip : public QWidget
{
public:
    // The bar is the Qt parent and so deletes the strip; m_bar is a plain back pointer.
    explicit CSizingControlBarGStrip(CSizingControlBarG *bar) : QWidget(bar), m_bar(bar) {}

    QSize sizeHint() const override
    {
        // Only the depth matters: the dock layout stretches the strip along the bar's side. A
        // square serves both orientations without knowing which one is in force.
        return QSize(CSizingControlBarG::kStripDepth, CSizingControlBarG::kStripDepth);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        // Without a gripper the strip stays a blank area in the window colour, but still takes up
        // its depth.
        if (m_bar->HasGripper())
            m_bar->NcPaintGripper(painter, rect());
    }
    // The strip and the client are siblings: through the screen.
    QPoint ToClient(const QPointF &p) const
    {
        // Points on the strip come out negative in one coordinate: with the client directly below
        // a strip 14 deep, strip point (5, 3) becomes (5, -11).
        return m_bar->GetClient()->mapFromGlobal(mapToGlobal(p.toPoint()));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton &&
            m_bar->CloseButtonRect().contains(event->position().toPoint())) {
            // The event stays accepted, so the dock widget does not start a drag from a click on
            // the button.
            m_bar->close();
            return;
        }
        // Not accepted: the dock widget starts its own drag from the title.
        event->ignore();
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // Leaving the event accepted keeps it from the dock widget, whose own double-click
        // handling would otherwise toggle floating as well.
        m_bar->OnLButtonDblClk(ToClient(event->position()));
    }

private:
    CSizingControlBarG *m_bar;
};

// The bar's contents: size and mouse events go to the bar's handlers.
class CSizingControlBarGClient : public QWidget
{
public:
    explicit CSizingControlBarGClient(CSizingControlBarG *bar) : QWidget(bar), m_bar(bar)
    {
        // Without tracking, OnMouseMove would be called only while a button is held down.
        setMouseTracking(true);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_bar->OnClientSize();
    }
    void mousePressEvent(QMouseEvent *event) override { m_bar->OnLButtonDown(event->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent *event) override { m_bar->OnLButtonUp(event->position().toPoint()); }
    void mouseMoveEvent(QMouseEvent *event) override { m_bar->OnMouseMove(event->position().toPoint()); }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        m_bar->OnLButtonDblClk(event->position().toPoint());
    }

private:
    CSizingControlBarG *m_bar;
};

CSizingControlBarG::CSizingControlBarG() = default;
CSizingControlBarG::~CSizingControlBarG() = default;

int CSizingControlBarG::Create(const char *title, QMainWindow *parent, QSize defaultSize, int hasGripper,
                               unsigned id, unsigned long)
{
    // Nothing is changed before this test, so a failed call leaves the bar as it was constructed.
    if (!parent)
        return 0;
    m_frame = parent;
    setParent(parent);
    m_id = id;
    m_hasGripper = hasGripper;
    setObjectName(QStringLiteral("Bar%1").arg(id));
    setWindowTitle(QString::fromUtf8(title ? title : ""));
    // The three sizes start equal and part later, when resizeEvent records the user's sizing for
    // one state at a time.
    m_szHorz = m_szVert = m_szFloat = defaultSize;
    m_client = new CSizingControlBarGClient(this);
    setWidget(m_client);
    m_gripper = new CSizingControlBarGStrip(this);
    setTitleBarWidget(m_gripper);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    // Only a real area is remembered, since OnLButtonDblClk hands m_lastArea to addDockWidget. The
    // strip is turned before the size is applied, so that the size is set with the strip on its
    // final side.
    connect(this, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea area) {
        if (area != Qt::NoDockWidgetArea)
            m_lastArea = area;
        UpdateGripperOrientation();
        ApplyStateSize();
    });
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool) {
        UpdateGripperOrientation();
        ApplyStateSize();
    });
    return 1;
}

bool CSizingControlBarG::IsHorzDocked() const
{
    // Floating is tested before the area is asked for, so a floating bar is neither horizontal nor
    // vertical. The same holds before Create, when there is no frame.
    if (!m_frame || isFloating())
        return false;
    Qt::DockWidgetArea area = m_frame->dockWidgetArea(const_cast<CSizingControlBarG *>(this));
    return area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
}

bool CSizingControlBarG::IsVertDocked() const
{
    if (!m_frame || isFloating())
        return false;
    Qt::DockWidgetArea area = m_frame->dockWidgetArea(const_cast<CSizingControlBarG *>(this));
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
}

void CSizingControlBarG::UpdateGripperOrientation()
{
    QDockWidget::DockWidgetFeatures f = features();
    // Only this flag changes; the closable, movable and floatable features stay. A floating bar is
    // not horizontally docked, so its strip runs along the top.
    f.setFlag(QDockWidget::DockWidgetVerticalTitleBar, IsHorzDocked());
    setFeatures(f);
    if (m_gripper)
        m_gripper->update();
}

QRect CSizingControlBarG::CloseButtonRect() const
{
    if (!m_gripper)
        return QRect();
    // At the top of a strip down the left side, at the right of one along the top.
    if (IsHorzDocked())
        return QRect(1, 1, kCloseButtonSize, kCloseButtonSize);
    // In a strip 200 wide the button covers x 187 to 197, leaving two pixels free at the right.
    return QRect(m_gripper->width() - kCloseButtonSize - 2, 1, kCloseButtonSize, kCloseButtonSize);
}

void CSizingControlBarG::NcPaintGripper(QPainter &painter, const QRect &)
{
    // The close button: a cross in a square.
    QRect button = CloseButtonRect();
    painter.setPen(palette().color(QPalette::WindowText));
    // With the button at (1, 1) to (11, 11) the strokes run from (3, 3) to (9, 9) and from (9, 3)
    // to (3, 9).
    painter.drawLine(button.topLeft() + QPoint(2, 2), button.bottomRight() - QPoint(2, 2));
    painter.drawLine(button.topRight() + QPoint(-2, 2), button.bottomLeft() + QPoint(2, -2));
}

void CSizingControlBarG::OnLButtonDown(const QPoint &) {}
void CSizingControlBarG::OnLButtonUp(const QPoint &) {}
void CSizingControlBarG::OnMouseMove(const QPoint &) {}

void CSizingControlBarG::OnLButtonDblClk(const QPoint &)
{
    if (isFloating()) {
        // The bar goes back to the last area it was docked in, or to the left one if none was
        // recorded. The signals raised on the way turn the strip and apply the docked size.
        setFloating(false);
        if (m_frame)
            m_frame->addDockWidget(m_lastArea, this);
    } else {
        setFloating(true);
    }
}

QSize CSizingControlBarG::CalcDynamicLayout(int length, unsigned long mode)
{
    // A docked request only reads the stored sizes. If both dock bits are set, the horizontal one
    // wins.
    if (mode & (kLayoutHorzDock | kLayoutVertDock)) {
        const bool horz = (mode & kLayoutHorzDock) != 0;
        QSize size = horz ? m_szHorz.expandedTo(m_szMinHorz) : m_szVert.expandedTo(m_szMinVert);
        // The stretched side follows kLayoutHorz, not the dock bit, so a stretched request for a
        // horizontal row must carry both.
        if (mode & kLayoutStretch) {
            if (mode & kLayoutHorz)
                size.setWidth(kStretchedLength);
            else
                size.setHeight(kStretchedLength);
        }
        return size;
    }
    if ((mode & kLayoutMruWidth) || length < 0)
        return m_szFloat.expandedTo(m_szMinFloat);
    // This path changes the stored floating size: with the default minimum, a length of 20 is kept
    // as width 37. Callers that only want to ask use kLayoutMruWidth or a negative length.
    if (mode & kLayoutLengthY)
        m_szFloat.setHeight(length);
    else
        m_szFloat.setWidth(length);
    m_szFloat = m_szFloat.expandedTo(m_szMinFloat);
    return m_szFloat;
}

void CSizingControlBarG::ApplyStateSize()
{
    // Setting a minimum or resizing can call resizeEvent at once; the flag keeps it from recording
    // these sizes as the user's.
    m_applying = 1;
    if (isFloating()) {
        setMinimumSize(m_szMinFloat);
        resize(CalcDynamicLayout(-1, kLayoutMruWidth));
    } else if (m_frame && IsHorzDocked()) {
        setMinimumSize(m_szMinHorz);
        // Only the thickness is requested; the length along the dock is left to the main window.
        m_frame->resizeDocks({this}, {CalcDynamicLayout(-1, kLayoutHorzDock | kLayoutHorz).height()},
                             Qt::Vertical);
    } else if (m_frame && IsVertDocked()) {
        setMinimumSize(m_szMinVert);
        m_frame->resizeDocks({this}, {ColumnWidth()}, Qt::Horizontal);
    }
    m_applying = 0;
}

namespace
{
// Whether two bars of one dock area stand in columns of their own: both
// laid out and shown, and neither's span across the area reaching the
// other's.
bool SideBySide(const QWidget *a, const QWidget *b)
{
    // The geometry of a bar not on screen says nothing about its column, so such bars count as
    // sharing one.
    if (!a->isVisible() || !b->isVisible())
        return false;
    const QRect ra = a->geometry(), rb = b->geometry();
    // Only horizontal spans are compared: 0 to 99 and 100 to 199 stand side by side, while bars
    // stacked above each other overlap and do not.
    return ra.right() < rb.left() || rb.right() < ra.left();
}
} // namespace

int CSizingControlBarG::ColumnWidth()
{
    int width = CalcDynamicLayout(-1, kLayoutVertDock).width();
    if (!m_frame)
        return width;
    const Qt::DockWidgetArea area = m_frame->dockWidgetArea(this);
    // isHidden rather than isVisible lets bars count before the frame itself is shown. A bar that
    // keeps 120, docked below one that keeps 200, yields 200.
    for (CSizingControlBarG *other : m_frame->findChildren<CSizingControlBarG *>(Qt::FindDirectChildrenOnly))
        if (other != this && !other->isHidden() && !other->isFloating() &&
            m_frame->dockWidgetArea(other) == area && !SideBySide(this, other))
            width = std::max(width, other->CalcDynamicLayout(-1, kLayoutVertDock).width());
    return width;
}

void CSizingControlBarG::resizeEvent(QResizeEvent *event)
{
    QDockWidget::resizeEvent(event);
    // Sizes set by ApplyStateSize, or arriving while the bar is not visible, are not the user's
    // choice and are not stored.
    if (m_applying || !isVisible())
        return;
    // The user's sizing is kept for the state it was made in; a floating
    // bar takes the width its layout allows.
    if (isFloating()) {
        // The height must be stored before the call below, which sets only the width and then
        // returns the whole floating size.
        m_szFloat.setHeight(event->size().height());
        const QSize laid = CalcDynamicLayout(event->size().width(), 0);
        // The sizes differ when the minimum or an override of CalcDynamicLayout does not allow the
        // new one. The flag stops the correcting resize from entering this branch again.
        if (laid != event->size()) {
            m_applying = 1;
            resize(laid);
            m_applying = 0;
        }
    } else if (IsHorzDocked())
        m_szHorz = event->size();
    else if (IsVertDocked())
        m_szVert = event->size();
}

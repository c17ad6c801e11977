#pragma once
// CSizingControlBarG: a dock bar that keeps a size of its own for each of its
// three states (docked in a horizontal row, docked in a vertical column,
// floating), each with a minimum, and draws a 12-pixel gripper with a close
// button in place of the dock widget's title.
//
// The bar is a QDockWidget of a QMainWindow. Docked at the top or bottom it
// lies in a horizontal row and its gripper runs down its left side; docked at
// the left or right its gripper runs along its top. The bar's contents live
// in its client widget (GetClient), whose mouse events reach the virtual
// handlers below; points are in client coordinates, so a point on the
// gripper has a negative x or y.

#include <QDockWidget>
#include <QPoint>
#include <QSize>

class QMainWindow;
class QPainter;

class CSizingControlBarG : public QDockWidget
{
public:
    // Depth of the gripper strip; the close button is a square of its own size.
    static constexpr int kGripperSize = 12;
    static constexpr int kCloseButtonSize = 11;
    // The strip is the gripper and a pixel either side.
    static constexpr int kStripDepth = kGripperSize + 2;

    CSizingControlBarG();
    ~CSizingControlBarG() override;

    // Makes the bar a dock widget of parent (not yet docked: the frame places
    // it) with the title, all three sizes defaultSize, the object name
    // "Bar<id>". 1 on success, 0 without a parent.
    virtual int Create(const char *title, QMainWindow *parent, QSize defaultSize, int hasGripper, unsigned id,
                       unsigned long style);

    QWidget *GetClient() const { return m_client; }
    QMainWindow *GetFrame() const { return m_frame; }
    unsigned GetId() const { return m_id; }
    virtual int HasGripper() const { return m_hasGripper; }

    // Docked in a horizontal row (top or bottom), in a vertical column, or floating.
    bool IsHorzDocked() const;
    bool IsVertDocked() const;
    bool IsFloating() const { return isFloating(); }

    // The gripper strip is painted through this; strip is the strip's widget
    // rectangle, close the close button's.
    virtual void NcPaintGripper(QPainter &painter, const QRect &strip);
    // The close button's rectangle in the strip's coordinates.
    QRect CloseButtonRect() const;
    QWidget *GetGripper() const { return m_gripper; }

    // Mouse handlers of the client and the strip (client coordinates).
    virtual void OnLButtonDown(const QPoint &point);
    virtual void OnLButtonUp(const QPoint &point);
    virtual void OnMouseMove(const QPoint &point);
    // Docked: floats the bar. Floating: docks it again where it was.
    virtual void OnLButtonDblClk(const QPoint &point);
    // The client's size changed.
    virtual void OnClientSize() {}

    // The sizes of the three states and their minimums.
    QSize m_szHorz, m_szVert, m_szFloat;
    QSize m_szMinHorz{33, 32}, m_szMinVert{33, 32}, m_szMinFloat{37, 32};

    // The layout request bits of CalcDynamicLayout.
    static constexpr unsigned long kLayoutStretch = 0x01;  // docked: as long as the dock
    static constexpr unsigned long kLayoutHorz = 0x02;     // the request is for a horizontal row
    static constexpr unsigned long kLayoutMruWidth = 0x04; // floating: the size kept
    static constexpr unsigned long kLayoutHorzDock = 0x08;
    static constexpr unsigned long kLayoutVertDock = 0x10;
    static constexpr unsigned long kLayoutLengthY = 0x20; // length is the height
    // The stretched side of a docked bar asked with kLayoutStretch.
    static constexpr int kStretchedLength = 0x7FFF;

    // The size the bar takes for a layout request. Docked (kLayoutHorzDock
    // or kLayoutVertDock): the size of that dock state, stretched along the
    // dock with kLayoutStretch. Floating: the floating size with kLayoutMruWidth
    // or a negative length; else length becomes its width (its height with
    // kLayoutLengthY), no less than the floating minimum, and the floating
    // size keeps it. A bar with a size limit of its own overrides this.
    virtual QSize CalcDynamicLayout(int length, unsigned long mode);

    // Gives the bar the size its present state keeps, within its minimum,
    // as CalcDynamicLayout answers it.
    void ApplyStateSize();
    // The width of the side column the bar is docked in: the widest docked
    // width of the bars shown in it, as a row of docked bars is as thick as
    // its thickest bar, so that a narrow bar docked below a wide one does
    // not squeeze the wide one's caption.
    int ColumnWidth();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class CSizingControlBarGStrip;
    friend class CSizingControlBarGClient;
    void UpdateGripperOrientation();

    QMainWindow *m_frame = nullptr;
    QWidget *m_client = nullptr;
    QWidget *m_gripper = nullptr;
    unsigned m_id = 0;
    int m_hasGripper = 0;
    int m_applying = 0;
    Qt::DockWidgetArea m_lastArea = Qt::LeftDockWidgetArea;
};

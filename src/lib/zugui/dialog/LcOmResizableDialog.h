#pragma once
// LcOmResizableDialog: a dialog whose controls follow the window size.
//
// The controls are registered with the resizer (AddControl) once they exist,
// against the client size the dialog had then (its template size). The window
// cannot be made smaller than that size unless SetMinSize set a smaller one
// before initialisation; a size grip is drawn in the bottom-right corner, and
// the window's place on the screen is kept in the settings store under
// "<name>\\Dialog" (none without a name) and pulled back on screen when
// restored. Initialisation runs when the dialog is first shown: subclasses
// build their controls in OnInitDialog, call this class's OnInitDialog, then
// register them.

#include <QDialog>

#include "dialog/LcOmDlgItemResizer.h"

class LcOmResizableDialog : public QDialog
{
public:
    // Largest stored side a placement may have; larger values are refused.
    static constexpr int kMaxValidSize = 9998;

    explicit LcOmResizableDialog(const char *name, int templateId = 0, QWidget *parent = nullptr);
    ~LcOmResizableDialog() override;

    int AddControl(QWidget *control, LcOmDlgItemEnum::RType left, LcOmDlgItemEnum::RType right,
                   LcOmDlgItemEnum::RType top, LcOmDlgItemEnum::RType bottom, unsigned flags = 0);
    int AddControl(int id, LcOmDlgItemEnum::RType left, LcOmDlgItemEnum::RType right,
                   LcOmDlgItemEnum::RType top, LcOmDlgItemEnum::RType bottom, unsigned flags = 0);
    void SetMinSize(unsigned width, unsigned height);
    // The page rectangle grown by the growth of the client area since
    // initialisation.
    void GetPageRect(QRect *out) const;
    virtual int OnInitDialog();

    LcOmDlgItemResizer &GetResizer() { return m_resizer; }
    QRect GetPlacement() const { return m_placement; }
    int GetTemplateId() const { return m_templateId; }

    // Not empty, and neither side above kMaxValidSize.
    static bool IsValidRect(const QRect &rect);
    // A stored placement moved onto a screen of the given size: its size kept
    // where it fits, clipped where it does not.
    static QRect PullOnScreen(const QRect &stored, const QSize &screen);

    // The placement stored under "<name>\\Dialog", checked and pulled onto a
    // screen of the given size; present when nothing usable is stored.
    static QRect ReadPlacement(const char *name, const QRect &present, const QSize &screen);
    // Stores a placement there as one batch.
    static void WritePlacement(const char *name, const QRect &placement);

    void setVisible(bool visible) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void RestorePlacement();
    void SavePlacement();
    QRect SizeGripRect() const;

    LcOmDlgItemResizer m_resizer;
    QRect m_initialClient;
    QRect m_pageRect;
    QRect m_sizeGrip;
    unsigned m_minWidth = 0, m_minHeight = 0;
    int m_initialising = 0;
    int m_initialised = 0;
    QRect m_placement{0, 0, 100, 100};
    QByteArray m_name;
    bool m_hasName;
    int m_templateId;
};

#pragma once
// LcOmResizableControlBar: the base of the desktop's dock bars. Its child
// controls (in GetClient) follow its size through a LcOmDlgItemResizer; its
// gripper is plain or drawn as a caption; its three sizes, its dock state
// and its divider positions are saved in and restored from the application
// profile under a section named by the frame.

#include "bars/CSizingControlBarCF.h"
#include "bars/LcOmControlBarInfo.h"
#include "dialog/LcOmDlgItemResizer.h"

class LcOmResizableControlBar : public CSizingControlBarCF
{
public:
    // Largest side a bar window or a stored size may have to be taken.
    static constexpr int kMaxValidSize = 9998;

    LcOmResizableControlBar();
    ~LcOmResizableControlBar() override;

    using CSizingControlBarG::Create;
    virtual int Create(const char *title, QMainWindow *parent, QSize defaultSize, int hasGripper,
                       int captioned, unsigned id, unsigned long style);
    // Places the bar on the frame's first layout; nothing here.
    virtual void InitLayout(QMainWindow *frame);
    // 1 when a stored dock state was found. The bar's record is appended to
    // barInfos for the frame to apply.
    virtual int LoadState(const char *name, LcOmControlBarInfoList *barInfos);
    // Stores sizes, dock state and dividers as one save; removes the bar's
    // records from barInfos.
    virtual void SaveState(const char *name, LcOmControlBarInfoList *barInfos);
    int HasGripper() const override;
    void NcPaintGripper(QPainter &painter, const QRect &strip) override;

    int AddControl(QWidget *control, LcOmDlgItemEnum::RType left, LcOmDlgItemEnum::RType right,
                   LcOmDlgItemEnum::RType top, LcOmDlgItemEnum::RType bottom, unsigned flags = 0);
    int AddControl(int id, LcOmDlgItemEnum::RType left, LcOmDlgItemEnum::RType right,
                   LcOmDlgItemEnum::RType top, LcOmDlgItemEnum::RType bottom, unsigned flags = 0);
    int AddHDivider(int id, LcOmDlgItemEnum::RType left, LcOmDlgItemEnum::RType right,
                    LcOmDlgItemEnum::RType top, LcOmDlgItemEnum::RType bottom, unsigned flags = 0);
    int AddVDivider(int id, LcOmDlgItemEnum::RType left, LcOmDlgItemEnum::RType right,
                    LcOmDlgItemEnum::RType top, LcOmDlgItemEnum::RType bottom, unsigned flags = 0);
    // Lays the controls out unless the bar's window is empty or too large.
    void ResizeControls();
    void SetDefaultSize(QSize size);
    static int IsValidRect(const QRect &rect);
    // A floating bar's place and size kept on a screen of the given size.
    static void KeepFloatingOnScreen(QPoint *pos, QSize *size, const QSize &screen);

    LcOmDlgItemResizer &GetResizer() { return m_resizer; }
    int IsCaptioned() const { return m_bCaptioned; }

    void OnLButtonDown(const QPoint &point) override;
    void OnLButtonUp(const QPoint &point) override;
    void OnMouseMove(const QPoint &point) override;
    // Floating: ignored. Docked: floats the bar only for a point on the
    // gripper side (negative x or y), never for one on its controls.
    void OnLButtonDblClk(const QPoint &point) override;
    void OnClientSize() override { ResizeControls(); }

protected:
    void moveEvent(QMoveEvent *event) override;

private:
    LcOmDlgItemResizer m_resizer;
    int m_bHasGripper = 0;
    int m_bCaptioned = 0;
};

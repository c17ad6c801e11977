#pragma once
// LcWidgetPreview: the handle of a preview control (widget type 7, an
// LcPreview on a framework window). Flag setters change one style bit,
// value setters send one control code; the hooks below see the control's
// mouse and key events before it does: an answer with bit 0x2 set tells
// the control the event is handled, and its own handling is skipped.
// While one of the three mouse functions is set the control calls it in
// place of the matching hook (its answer is not used). The preview does
// not own its right-click items.
#include "Widgets/LcRClickMenuItems.h"
#include "Widgets/LcWidgetCWnd.h"

#include <QPoint>

struct _view_config;

class LcWidgetPreview : public LcWidgetCWnd
{
public:
    static constexpr unsigned short kPreviewType = 7;
    using MouseFunc = unsigned (*)(int x, int y);
    using RClickMenuFunc = unsigned (*)(_rclickmenu **, void *);

    LcWidgetPreview() { SetType(kPreviewType); }
    ~LcWidgetPreview() override = default;

    unsigned UseModelView(int on);
    unsigned FitToWindow(int on);
    unsigned EnableMenu(int on);
    unsigned RenderInMainThread(int on);
    unsigned EnableActiveUpdate(int on);
    unsigned DisableUpdateRender(int on);
    unsigned EnableAnimation(int on);

    unsigned SetRClickMenuFunc(RClickMenuFunc function);
    unsigned SetSize(unsigned short width, unsigned short height);
    unsigned SetSessionViewStyle(unsigned style);
    unsigned SetPreviewObject(unsigned object);
    unsigned SetMenuItems(unsigned items);
    unsigned SetMouseAction(unsigned action);
    unsigned SetProgressStyle(unsigned style);
    unsigned SetShiftMouseAction(unsigned action);
    unsigned SetLeftClickMouseAction(unsigned action);
    unsigned LockUpdate();
    unsigned UnlockUpdate();
    unsigned SetScrollEventMode(unsigned mode);
    unsigned SetUpdateMethod(unsigned method);
    unsigned SetCtrlMouseAction(unsigned action);
    unsigned SetRButtShiftMouseAction(unsigned action);
    unsigned SetRButtCtrlMouseAction(unsigned action);
    unsigned SetCtrlShiftMouseAction(unsigned action);
    unsigned SetRButtCtrlShiftMouseAction(unsigned action);
    unsigned SetMouseMoveFunc(MouseFunc function);
    unsigned SetLButtonDownFunc(MouseFunc function);
    unsigned SetLButtonUpFunc(MouseFunc function);
    unsigned SetRButtMouseAction(unsigned action);
    unsigned SetRightClickMouseAction(unsigned action);
    unsigned SetPercentageSize(unsigned short percent);
    unsigned SetNextMouseAction(unsigned action);
    // Packs both into one double: the magnitude of ratio, negative (and
    // -999999 for a ratio of 0) when the ratio comes from the image.
    unsigned SetAspectRatio(double ratio, int fromImage);

    _LtEntity *GetSessionView() const;
    _view_config *GetSessionViewVarView() const;
    unsigned GetSessionViewStyle() const;
    unsigned GetMouseAction();
    unsigned GetUpdateMethod();

    // LFM_Refresh with the flags to the control: its answer, 0x40000082
    // without a window.
    unsigned Refresh(unsigned flags);
    // The tool-bar resource: 0 none (-1), 1-4 the styles 551-554, any
    // other value 558. Needs no window.
    void SetPreviewToolBarStyle(int style);

    // 0, or 0x40000002 for a null item or when 50 items are held.
    unsigned AddMenuItem(LcMenuItem *item) { return m_items.Add(item); }
    LcRClickMenuItems &MenuItems() { return m_items; }

    virtual unsigned OnRClickMenu(_rclickmenu **records, void *control);
    virtual unsigned OnMouseMove(int x, int y);
    virtual unsigned OnMouseWheel(unsigned flags, short delta, QPoint point);
    virtual unsigned OnLButtonDown(int x, int y);
    virtual unsigned OnLButtonUp(int x, int y);
    virtual unsigned OnPostMouseAction(unsigned code);
    virtual unsigned OnClickEventWillHandleAll(int x, int y);
    virtual unsigned OnClickEvent(int x, int y);
    virtual unsigned OnKeyDown(unsigned key, unsigned repeat, unsigned flags);
    virtual unsigned OnKeyUp(unsigned key, unsigned repeat, unsigned flags);

private:
    LcRClickMenuItems m_items;
};

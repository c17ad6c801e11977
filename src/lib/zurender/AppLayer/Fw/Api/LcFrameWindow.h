#pragma once
// LcFrameWindow: the handle of a framework frame, a top-level window that
// holds widgets. Create makes its window through the frame register; the
// widget operations go to the window's base window mixin.
#include "Api/LcContainerWindow.h"

class LcFrameWindow : public LcContainerWindow, public virtual LcBaseWindow
{
public:
    static constexpr unsigned short kFrameType = 800;
    static constexpr unsigned long long kTopMost = 0x10, kResizing = 0x20, kAutoDelete = 0x40,
                                        kNoMovement = 0x80;
    static constexpr unsigned kToolBarDockingControl = 0x30000;

    // Sets the type itself too: a derived handle builds the shared base
    // window without it.
    explicit LcFrameWindow(unsigned short typeId = kFrameType) : LcBaseWindow(typeId)
    {
        SetType(typeId);
        SetBaseType(typeId);
    }
    ~LcFrameWindow() override;

    virtual unsigned Create(void *parent, const char *title, unsigned long long style);
    // Called when the frame's window is about to close.
    virtual void OnClose() {}
    void SetOwnerWnd(void *owner);
    void *GetOwnerWnd() const { return m_owner; }

    unsigned ReplaceWidget(LcWidget *replacement, LcWidget *old, int redraw) override;
    unsigned RemoveWidget(LcWidget *widget, int redraw, int keepPlace) override;
    unsigned RemoveAllWidgets(int destroy, int redraw) override;
    unsigned SetDropZone(LcWidget *widget, LcWidget *dropZone) override;
    unsigned ModifyWidgetPlacementStyle(LcWidget *widget, unsigned clear, unsigned set) override;
    unsigned AddWidget(LcWidget *widget, LcWidget *relative, unsigned placement, int redraw,
                       double fraction) override;
    unsigned ReDraw(int erase);
    unsigned ReDrawWidget(LcWidget *widget, int erase);

    unsigned MakeTopMost(int on) { return Switch(kTopMost, on); }
    unsigned EnableResizing(int on) { return Switch(kResizing, on); }
    unsigned EnableAutoDelete(int on) { return Switch(kAutoDelete, on); }
    unsigned DisableMovement(int on) { return Switch(kNoMovement, on); }
    unsigned SetToolBarDocking(unsigned docking);

private:
    unsigned Switch(unsigned long long bit, int on) { return on ? ModifyStyle(0, bit) : ModifyStyle(bit, 0); }

    void *m_owner = nullptr;
};

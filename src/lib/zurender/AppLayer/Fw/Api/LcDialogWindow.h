#pragma once
// LcDialogWindow: the handle of a framework dialog. Create makes its window
// through the dialog register; style bit 0x10 makes it modeless, shown at
// once and registered with the application, while a modal dialog's window
// waits for SetActive, which runs it to its end and deletes it. The handle
// remembers the parent given at creation: update messages from its
// controls go to that owner rather than to the dialog's own parent.
#include "Api/LcContainerWindow.h"

// A user button of the dialog's button row: added (0x1) or removed (0x2),
// keyed by its callback, which a press calls with the dialog window.
struct LtUserButtonConf
{
    unsigned flags;
    unsigned (*callback)(void *);
    const char *caption;
};

class LcDialogWindow : public LcContainerWindow, public virtual LcBaseWindow
{
public:
    static constexpr unsigned short kDialogType = 600;
    static constexpr unsigned long long kModeless = 0x10, kTopMost = 0x20, kResizing = 0x40,
                                        kNoMovement = 0x80, kAutoDelete = 0x100;
    static constexpr unsigned kModalWidgetFuncControl = 0x40000, kButtonConfControl = 0x40001,
                              kUserButtonControl = 0x40002, kButtonSpacingControl = 0x40003;

    // Sets the type itself too: a derived handle builds the shared base
    // window without it.
    explicit LcDialogWindow(unsigned short typeId = kDialogType) : LcBaseWindow(typeId)
    {
        SetType(typeId);
        SetBaseType(typeId);
    }
    ~LcDialogWindow() override;

    QWidget *GetOwner() const { return m_owner.data(); }
    void SetOwner(QWidget *owner) { m_owner = owner; }
    QWidget *GetOriginalParent() const { return m_owner.data(); }
    bool IsModeless() const { return (GetStyle() & kModeless) != 0; }

    virtual unsigned Create(void *parent, const char *title, unsigned long long style);
    // Called while a modal dialog's window initialises, unless a modal
    // widget function was set: derived dialogs add their widgets here.
    virtual unsigned AddModalWidgets() { return 0; }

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
    unsigned DisableMovement(int on) { return Switch(kNoMovement, on); }
    unsigned EnableAutoDelete(int on) { return Switch(kAutoDelete, on); }
    unsigned SetModalWidgetFunc(unsigned (*function)(void *));
    unsigned SetButtonConf(unsigned config);
    unsigned SetUserButtonConf(LtUserButtonConf *conf);
    unsigned SetButtonSpacing(const int *values, unsigned count);

    unsigned SetActive(int active, int b) override;
    unsigned ModifyStyle(unsigned long long remove, unsigned long long add) override;
    unsigned ModifyControl(unsigned id, void *value, int c) override;

private:
    unsigned Switch(unsigned long long bit, int on) { return on ? ModifyStyle(0, bit) : ModifyStyle(bit, 0); }
    class LcDialogWnd *DialogWnd() const;

    QPointer<QWidget> m_owner;
};

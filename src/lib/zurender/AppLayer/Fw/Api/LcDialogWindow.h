#pragma once
// LcDialogWindow: the handle of a framework dialog. It remembers the owner
// window given when it was made: update messages from its controls go to
// that owner rather than to the dialog's own parent. Style bit 0x10 makes
// it modeless.
#include "Api/LcBaseWindow.h"

class LcDialogWindow : public LcBaseWindow
{
public:
    static constexpr unsigned long long kModeless = 0x10;

    explicit LcDialogWindow(unsigned short typeId = 600) : LcBaseWindow(typeId) {}
    QWidget *GetOwner() const { return m_owner.data(); }
    void SetOwner(QWidget *owner) { m_owner = owner; }
    unsigned long long GetStyle() const { return m_style; }
    void SetStyle(unsigned long long style) { m_style = style; }

private:
    QPointer<QWidget> m_owner;
    unsigned long long m_style = 0;
};

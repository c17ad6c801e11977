#pragma once
// LcDialogWindow: the handle of a framework dialog. It remembers the owner
// window given when it was made: update messages from its controls go to
// that owner rather than to the dialog's own parent. Style bit 0x10 makes
// it modeless.
#include "Api/LcBaseWindow.h"

class LcDialogWindow : public virtual LcBaseWindow
{
public:
    static constexpr unsigned long long kModeless = 0x10;

    explicit LcDialogWindow(unsigned short typeId = 600) : LcBaseWindow(typeId) {}
    QWidget *GetOwner() const { return m_owner.data(); }
    void SetOwner(QWidget *owner) { m_owner = owner; }

private:
    QPointer<QWidget> m_owner;
};

#pragma once
// LcEdit: the library's value box. It holds one number with a kit value
// type, a minimum and a maximum, shows it formatted by type, takes typed
// numbers (letters are refused), holds them to the range and, when a
// number is committed (Enter or leaving the box), tells the control that
// owns it. Every key press and release and every left-button release go to
// the parent as update message 0xC003C, so an editor can follow the typing.
//
// Numbers are read and written in the C locale whatever the user's locale.
#include "Api/LcKitAllocated.h"
#include <QLineEdit>

class LcShdrEditBase;

class LcEdit : public QLineEdit, public LcKitAllocated
{
public:
    // The generic messages the box sends to its parent.
    static constexpr unsigned kUpdateMessage = 0xC003C, kCommitted = 0xC00CF;

    // A box without owner; with notifyParentOnCommit, a change committed on
    // leaving the box is also reported to the parent (0xC00CF, 0x100, 13).
    explicit LcEdit(int notifyParentOnCommit = 0, QWidget *parent = nullptr);
    // A box owned by a numeric argument control, whose ApplyValue runs with
    // dragging 0 after each committed change.
    LcEdit(LcShdrEditBase *owner, unsigned valueType, double value, double minimum, double maximum,
           QWidget *parent = nullptr);

    double GetValue() const { return m_value; }
    void SetValue(double value);
    void SetMinMax(double minimum, double maximum);
    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }
    unsigned GetValueType() const { return m_valueType; }
    void SetValueType(unsigned type) { m_valueType = type; }
    // Shows the value, formatted by the value type.
    void UpdateText();
    // Reads the text and holds it to the range (to the bounds that are
    // finite numbers); with commit, a number that
    // differs from the value (or had to be held) becomes the value and is
    // shown: 1 then, else 0. A number no double holds ("1e999") is refused:
    // the value stays and is shown again, and the answer is 0.
    int Commit(bool commit);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void NotifyOwner();
    void Report(unsigned id, unsigned kind, unsigned key);

    LcShdrEditBase *m_owner = nullptr;
    unsigned m_valueType = 0;
    double m_value = 0;
    double m_minimum = -1e300;
    double m_maximum = 1e300;
    int m_notifyParentOnCommit = 0;
};

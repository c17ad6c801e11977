#pragma once
// LcShdrEditBase: the numeric part of the argument controls that edit one
// number (slider, thumb wheel, material scale). It reads the argument from
// the shader entity, can show a value derived from a second ("linked")
// argument of the same shader, writes the control's value back (turning a
// derived value back into the argument's own) and tells the parent.
//
// A derived value that is no finite number (a relation dividing by a
// linked zero) shows the linked argument instead; a write that would store
// no finite number is refused with a message and the value is kept, so
// neither inf nor NaN ever reaches the kit from here.
#include "lisystem.h"

class QWidget;
struct _LtEntity;

class LcShdrEditBase
{
public:
    // Link flags.
    static constexpr unsigned kWriteThrough = 0x1, kDerivedDisplay = 0x2, kDisplayRelations = 0xFC,
                              kWriteRelations = 0x3F00, kAddToLinked = 0x100, kEditX = 0x100000,
                              kEditY = 0x200000, kEditZ = 0x400000;
    // The generic message of a changed argument (first parameter: dragging).
    static constexpr unsigned kArgumentChanged = 0xC00CB;
    // Initialise's answer for an argument of a value type no number control
    // edits.
    static constexpr unsigned kWrongType = 0x40000102;
    // The message shown when a write is refused.
    static constexpr int kRefusedMessage = 8740;

    virtual ~LcShdrEditBase() = default;

    // Stores the four fields and loads the value: LoadValue's answer.
    unsigned Bind(_LtEntity *entity, unsigned short argument, unsigned short linkedArgument,
                  unsigned linkFlags);
    void SetValue(double value) { m_currentValue = value; }

    // Reads the argument into the current and the shown value: 0, or the
    // kit's failure (the values stay as they were), or kWrongType.
    virtual unsigned LoadValue();
    // The value the control now shows.
    virtual double GetControlValue() = 0;
    // Writes the control's value back (see the class comment).
    virtual void ApplyValue(int dragging);
    // The control's own window.
    virtual QWidget *GetControlWnd() = 0;

    double GetCurrentValue() const { return m_currentValue; }
    double GetShownValue() const { return m_shownValue; }
    unsigned GetValueType() const { return m_valueType; }
    _LtEntity *GetEntity() const { return m_entity; }
    unsigned short GetArgument() const { return m_argument; }
    int IsPending() const { return m_pending; }

protected:
    // The control shows the shown value again (after a refused write).
    virtual void ShowValue() {}
    // A number of a value type 1 to 4 argument (0 for others); read from
    // the record of the argument.
    static double NumberOf(const LtData &data);
    // The display relation of the link flags, and its inverse: the value to
    // write for a shown value v; both may be non-finite.
    double Display(double value, double linked) const;
    double Inverse(double shown, double linked) const;
    // Reads the linked argument as a number (0 when it cannot be read).
    double ReadLinked() const;
    // The record for v, of the stored value type (a vector's chosen
    // component replaced in the vector read now); false when it cannot be
    // built.
    bool BuildRecord(double v, LtData &record) const;
    void SendChanged(int dragging);

    int m_pending = 0;
    unsigned m_valueType = 0;
    _LtEntity *m_entity = nullptr;
    unsigned short m_argument = 0;
    unsigned short m_linkedArgument = 0;
    unsigned m_linkFlags = 0;
    double m_currentValue = 0;
    double m_shownValue = 0;
};

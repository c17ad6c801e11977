#pragma once
// LcShdr3DEdit: a vector or point argument (three reals) in three value
// boxes under a caption; a typed component that changes the value writes
// the whole vector, keeping its value type. When the host can pick points
// in its view, a pick button beside the caption lets the user pick the
// value there (LcShdrPtPickButt). The control takes two rows: the caption
// and the button, then the three boxes.
#include "Api/LcKitAllocated.h"
#include "CWidgets/LcMsgMap.h"
#include "Misc/LcStatic.h"
#include "SubWidgets/LcShdrEditBase.h"
#include "lisystem.h"

#include <QPushButton>

class LcEdit;
class LcShdr3DEdit;
struct _LtEntity;

// The pick button. Only one pick is pending in the program at a time: the
// button that asked last. The pending button is held by a guarded pointer,
// so a host that calls back after the button (or its control) is gone
// finds nothing to act on.
class LcShdrPtPickButt : public QPushButton, public LcMsgMap, public LcKitAllocated
{
public:
    // The message the click sends the button itself.
    static constexpr unsigned kPickMessage = 0xC00FD;

    LcShdrPtPickButt(LcShdr3DEdit *owner, _LtEntity *entity, unsigned short argument, void *font,
                     QWidget *parent);
    QWidget *Window() override { return this; }
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;

    // What the host calls when it has written the picked point.
    static void PickCallback(const double *point);
    // The button whose pick is pending, or null.
    static LcShdrPtPickButt *Pending();

protected:
    bool event(QEvent *event) override;

private:
    LcShdr3DEdit *m_owner;
    _LtEntity *m_entity;
    unsigned short m_argument;
};

class LcShdr3DEdit : public LcStatic, public LcMsgMap, public LcKitAllocated
{
public:
    // The global entity variable of the entity a pick marks, its flag word
    // and the bit, and the change message and mask sent around the write.
    static constexpr LtNat32 kPickMarkEntity = 0xC08806, kPickMarkFlags = 0x60C001, kPickMarkBit = 0x10;
    static constexpr unsigned kEntityChanged = 0xC0009, kPickMarkMask = 0x420;
    // Initialise's answer for an argument that is no vector or point.
    static constexpr unsigned kNotAVector = 0x40000002;

    explicit LcShdr3DEdit(QWidget *parent = nullptr);
    ~LcShdr3DEdit() override;

    unsigned Initialise(unsigned *nextChildId, _LtEntity *entity, unsigned short argument, int rowHeight,
                        unsigned editorWord, int rowTop, void *font);
    void Refresh();
    void Layout(int enabled);
    // Writes the boxes' values when they differ from the stored ones; the
    // parent hears of it then, or always with notifyAlways.
    void ApplyComponents(int notifyAlways);
    void SetPoint(const double point[3], int notifyAlways);

    LcEdit *Box(int i) const { return m_boxes[i]; }
    LcShdrPtPickButt *PickButton() const { return m_pick; }
    unsigned GetValueType() const { return m_valueType; }
    _LtEntity *GetEntity() const { return m_entity; }
    unsigned short GetArgument() const { return m_argument; }
    QWidget *Window() override { return this; }
    unsigned LFM_ParentNotify(unsigned kind) override;

protected:
    bool event(QEvent *event) override;

private:
    // The boxes' owner: a committed box hands its change to the control.
    class BoxOwner : public LcShdrEditBase
    {
    public:
        explicit BoxOwner(LcShdr3DEdit *control) : m_control(control) {}
        unsigned LoadValue() override { return 0; }
        double GetControlValue() override { return 0; }
        void ApplyValue(int) override { m_control->ApplyComponents(0); }
        QWidget *GetControlWnd() override { return m_control; }

    private:
        LcShdr3DEdit *m_control;
    };

    BoxOwner m_boxOwner{this};
    LcEdit *m_boxes[3] = {nullptr, nullptr, nullptr};
    LcShdrPtPickButt *m_pick = nullptr;
    unsigned m_valueType = 0;
    _LtEntity *m_entity = nullptr;
    unsigned short m_argument = 0;
    double m_components[3] = {0, 0, 0};
    double m_minimum = -1e20, m_maximum = 1e20;
    int m_rowTop = 0, m_rowHeight = 0;
    int m_autoLayout = 1;
};

#pragma once
// LcShdrButtonRow: an argument row of a label and a "..." button that
// opens a dialog on the argument (the bit-field and object controls). A
// click sends the button its open message; the derived control runs its
// dialog there and tells the parent when the dialog ended with OK.
#include "Api/LcKitAllocated.h"
#include "CWidgets/LcMsgMap.h"
#include "lisystem.h"

#include <QPushButton>

class LcStatic;
struct _LtEntity;

class LcShdrButtonRow : public QPushButton, public LcMsgMap, public LcKitAllocated
{
public:
    ~LcShdrButtonRow() override;

    void Layout(int enabled);
    LcStatic *GetLabel() const { return m_label; }
    QWidget *Window() override { return this; }
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;
    unsigned LFM_ParentNotify(unsigned kind) override;

protected:
    LcShdrButtonRow(unsigned openMessage, QWidget *parent);
    // Stores the row and reads the argument: false (nothing made) when
    // Accepts refuses it; otherwise the label is made and the row laid out.
    bool Prepare(unsigned *nextChildId, _LtEntity *entity, unsigned short argument, int rowHeight, int rowTop,
                 void *font);
    virtual bool Accepts(const LtData &value) const = 0;
    // Runs the dialog: QDialog's result, or a negative value when it could
    // not run (the open message then answers failure).
    virtual int RunDialog() = 0;
    bool event(QEvent *event) override;

    _LtEntity *m_entity = nullptr;
    unsigned short m_argument = 0;

private:
    unsigned m_openMessage;
    LcStatic *m_label = nullptr;
    int m_rowTop = 0, m_rowHeight = 0;
    int m_autoLayout = 1;
};

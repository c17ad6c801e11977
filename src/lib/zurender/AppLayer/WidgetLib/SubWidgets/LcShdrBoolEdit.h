#pragma once
// LcShdrBoolEdit: a boolean argument as a check box beside its label; a
// click toggles it and writes it at once.
#include "Api/LcKitAllocated.h"
#include "lisystem.h"

#include "CWidgets/LcMsgMap.h"

#include <QCheckBox>

class LcStatic;
struct _LtEntity;

class LcShdrBoolEdit : public QCheckBox, public LcMsgMap, public LcKitAllocated
{
public:
    explicit LcShdrBoolEdit(QWidget *parent = nullptr);
    ~LcShdrBoolEdit() override;

    // 0, or 0x40000102 when the argument is no boolean (nothing is made).
    unsigned Initialise(unsigned *nextChildId, _LtEntity *entity, unsigned short argument, int rowHeight,
                        unsigned editorWord, int rowTop, void *font);
    void Refresh();
    void Layout(int enabled);
    int IsChecked() const { return m_checked; }
    LcStatic *GetLabel() const { return m_label; }
    QWidget *Window() override { return this; }
    unsigned LFM_ParentNotify(unsigned kind) override;

protected:
    bool event(QEvent *event) override;
    // The box does not toggle itself: the click toggles the stored state,
    // writes it and sets the check mark.
    void nextCheckState() override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    LcStatic *m_label = nullptr;
    unsigned m_valueType = 0;
    int m_checked = 0;
    _LtEntity *m_entity = nullptr;
    unsigned short m_argument = 0;
    int m_rowTop = 0, m_rowHeight = 0;
    int m_autoLayout = 1;
};

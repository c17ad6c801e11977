#pragma once
// LcShdrEnumEdit: an enumerated argument chosen from a drop-down list of
// its choices (the shader index's entries, in its order); a new choice is
// written at once. A value that matches no choice selects nothing.
#include "Api/LcKitAllocated.h"
#include "lisystem.h"

#include "CWidgets/LcMsgMap.h"

#include <QComboBox>
#include <vector>

class LcStatic;
struct _LtEntity;

class LcShdrEnumEdit : public QComboBox, public LcMsgMap, public LcKitAllocated
{
public:
    explicit LcShdrEnumEdit(QWidget *parent = nullptr);
    ~LcShdrEnumEdit() override;

    // 0; 0x40000102 when the argument is not enumerated, 0x40000006 when the
    // choices cannot be kept (nothing is made then).
    unsigned Initialise(unsigned *nextChildId, _LtEntity *entity, unsigned short argument, int rowHeight,
                        unsigned editorWord, int rowTop, void *font);
    void Refresh();
    void Layout(int enabled);

    unsigned GetCurrentValue() const { return m_currentValue; }
    int GetSelectedIndex() const { return m_selected; }
    const std::vector<uint16_t> &GetChoices() const { return m_choices; }
    LcStatic *GetLabel() const { return m_label; }
    QWidget *Window() override { return this; }
    unsigned LFM_ParentNotify(unsigned kind) override;

protected:
    bool event(QEvent *event) override;
    void hidePopup() override;

private:
    void OnSelectionChange(int index);
    int IndexOf(unsigned value) const;

    LcStatic *m_label = nullptr;
    unsigned m_valueType = 0;
    unsigned m_currentValue = 0;
    std::vector<uint16_t> m_choices;
    int m_selected = -1;
    _LtEntity *m_entity = nullptr;
    unsigned short m_argument = 0;
    int m_rowTop = 0, m_rowHeight = 0;
    int m_autoLayout = 1;
    bool m_filling = false;
};

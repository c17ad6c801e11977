#pragma once
// LcSceneryParts: the window of widget type 54, which lists the parts of a
// kit scenery (its children) in a combo box, switches the chosen part on
// or off with a check box (bit 0x1 of the part's flags set means off; the
// other bits are kept), and shows the chosen part in an entity list. The
// list of names ends at the first part whose name cannot be read. Without
// parts the combo is empty with no selection, and the check box only
// changes its own mark.
#include "CWidgets/LcCWnd.h"
#include "lisystem.h"

#include <memory>
#include <vector>

class LcComboBox;
class LcWidgetListCtrl;
class QCheckBox;

class LcSceneryParts : public LcCWnd
{
public:
    static constexpr unsigned kComboId = 1000, kSwitchId = 1001;
    static constexpr int kSwitchCaption = 8508;
    static constexpr unsigned long long kListStyle = 0x200261;
    static constexpr unsigned kListMenu = 496;

    explicit LcSceneryParts(QWidget *parent = nullptr);
    ~LcSceneryParts() override;

    // Makes the combo, the check box and the list, then refreshes: 0,
    // 0x40000002 when a control cannot be made, 0x40000006 when an object
    // cannot be allocated.
    unsigned CreateControls();
    // Fills the controls from the scenery and lays them out.
    void Refresh();
    // The user's actions: a part chosen in the combo, the check box
    // clicked.
    void OnPartChosen(int index);
    void OnSwitchClicked();

    _LtEntity *Scenery() const { return m_scenery; }
    const std::vector<_LtEntity *> &Parts() const { return m_parts; }
    int Selected() const { return m_selected; }
    bool SelectedIsOff() const { return m_off != 0; }
    LcComboBox *Combo() const { return m_combo; }
    QCheckBox *Switch() const { return m_switch; }
    LcWidgetListCtrl *List() const { return m_list.get(); }

    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    using LcMsgMap::LFM_SetEntity;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned how) override;
    unsigned LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_UpdateAddEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_ParentNotify(unsigned kind) override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    _LtEntity *SelectedPart() const;
    // Whether the part's flags say it is switched off (unreadable: on).
    static bool IsOff(_LtEntity *part);

    _LtEntity *m_scenery = nullptr;
    std::vector<_LtEntity *> m_parts;
    int m_selected = -1;
    int m_off = 0;
    LcComboBox *m_combo = nullptr;
    QCheckBox *m_switch = nullptr;
    std::unique_ptr<LcWidgetListCtrl> m_list;
    int m_refreshing = 0;
};

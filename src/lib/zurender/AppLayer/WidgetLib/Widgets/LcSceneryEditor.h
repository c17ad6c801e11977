#pragma once
// LcSceneryEditor: the window of widget type 52, which edits a kit
// scenery: its kind (none, box, cyclorama or spherical) in a combo box,
// and its scaling, parts and rotation in three child windows (types 53,
// 54 and 57) that follow the scenery the editor is given. A scene stands
// for its first scenery. Changes go straight into the kit; choosing the
// kind the scenery already has writes nothing.
#include "CWidgets/LcCWndContainer.h"
#include "lisystem.h"

#include <memory>

class LcComboBox;
class LcStatic;
class LcWidgetAnyWindow;
class LcWidgetSceneryParts;
class LcWidgetSceneryRotation;
class LcWidgetSceneryScaling;

class LcSceneryEditor : public LcCWndContainer
{
public:
    static constexpr unsigned long long kContainerStyle = 0x10261, kAddedStyle = 0x42000000;
    static constexpr unsigned long long kHolderStyle = 0x261, kChildStyle = 0x361;
    static constexpr unsigned kLabelId = 2005, kComboId = 2006;
    static constexpr int kLabelText = 8501, kFirstKindText = 8675;
    // The message that makes the parent set the scenery again.
    static constexpr unsigned kSetAgainMsg = 0x20019;

    explicit LcSceneryEditor(QWidget *parent = nullptr);
    ~LcSceneryEditor() override;

    // Makes the label, the combo and the three windows and places them: 0,
    // 0x40000006 when a part cannot be made, or a window's failure.
    unsigned Create();
    bool IsCreated() const { return m_created != 0; }
    // The kind chosen in the combo (its index).
    void OnKindChosen(int index);

    _LtEntity *Scenery() const { return m_scenery; }
    LcComboBox *Combo() const { return m_combo; }
    LcStatic *Label() const { return m_label; }
    LcWidgetSceneryScaling *ScalingWidget() const { return m_scaling.get(); }
    LcWidgetSceneryParts *PartsWidget() const { return m_parts.get(); }
    LcWidgetSceneryRotation *RotationWidget() const { return m_rotation.get(); }

    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    using LcBaseWnd::LFM_SetEntity;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned how) override;
    unsigned LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);

private:
    void SelectKind();

    int m_created = 0;
    _LtEntity *m_scenery = nullptr;
    LcStatic *m_label = nullptr;
    LcComboBox *m_combo = nullptr;
    std::unique_ptr<LcWidgetAnyWindow> m_labelHolder, m_comboHolder;
    std::unique_ptr<LcWidgetSceneryScaling> m_scaling;
    std::unique_ptr<LcWidgetSceneryParts> m_parts;
    std::unique_ptr<LcWidgetSceneryRotation> m_rotation;
    int m_selecting = 0;
};

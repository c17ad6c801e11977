#pragma once
// LcSceneryEditorOptions: the dialog of widget type 85, which chooses the
// kind of a kit scenery and switches its flag bit 0x1000. It starts on the
// session's current scenery and follows the sceneries it is handed.
//
//   combo position   0     1    2          3          4
//   kind written     1     2    3          4          0
//   kind read        1     2    3          4          any other
//
// The check box is enabled only for a scenery whose kind can be read and
// is not 1 (none); toggling it keeps every other flag bit. A kind that
// cannot be read is kept, and flags that cannot be read are not written.
#include "Dialogs/LcDialog.h"
#include "lisystem.h"

class QCheckBox;
class QComboBox;
class QLabel;

class LcSceneryEditorOptions : public LcDialog
{
public:
    static constexpr unsigned kTemplate = 636;
    enum : unsigned
    {
        kLabel = 50000,
        kKindCombo = 50001,
        kFlagCheck = 50002
    };
    static constexpr unsigned kFlagBit = 0x1000;

    explicit LcSceneryEditorOptions(QWidget *parent = nullptr);
    ~LcSceneryEditorOptions() override;

    static int PositionOfKind(LtNat32 kind);
    static LtNat32 KindOfPosition(int position);

    // Texts, the combo's entries, and the session's current scenery shown.
    void Init();
    // With toScenery the dialog's state is written into the scenery, else
    // read from it: the kit statuses ORed together (0 without a scenery).
    LtStatus ExchangeSceneryOptions(int toScenery);
    void ShowSceneryOptions();
    void OnKindSelected();
    void OnFlagClicked();
    unsigned LayoutSceneryOptions(int run);

    _LtEntity *Scenery() const { return m_scenery; }
    int KindIndex() const { return m_kindIndex; }
    int FlagCheck() const { return m_flagCheck; }
    QComboBox *Combo() const { return m_combo; }
    QCheckBox *Check() const { return m_check; }
    QLabel *Label() const { return m_label; }

    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    using LcMsgMap::LFM_SetEntity;
    unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_AddEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned how) override;
    unsigned LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_ParentNotify(unsigned kind) override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);

protected:
    void accept() override {}
    void reject() override {}

private:
    void Forget();

    _LtEntity *m_scenery = nullptr;
    int m_kindIndex = 0;
    QComboBox *m_combo = nullptr;
    int m_flagCheck = 1;
    int m_ready = 1;
    QLabel *m_label = nullptr;
    QCheckBox *m_check = nullptr;
};

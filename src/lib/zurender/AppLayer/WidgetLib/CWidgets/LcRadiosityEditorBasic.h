#pragma once
// LcRadiosityEditorBasic: the dialog behind widget type 81. It sets up the
// radiosity refinement of the session's current scene: a kit radiosity
// reference with a refinement criterion and two levels (0 to 10). Combo
// position 0 means no refinement (choosing it destroys the reference);
// positions 1 to 5 are criteria 0 to 4, and choosing one without a
// reference makes one and attaches it to the current scene.
#include "Dialogs/LcDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class LcWidget;

class LcRadiosityEditorBasic : public LcDialog
{
public:
    static constexpr unsigned kTemplate = 633;
    enum : unsigned
    {
        kCriterionLabel = 50000,
        kCriterion = 50001,
        kFirstLabel = 50002,
        kFirstSlider = 50003,
        kFirstEdit = 50004,
        kSecondLabel = 50005,
        kSecondSlider = 50006,
        kSecondEdit = 50007
    };
    // Session variables: the current radiosity reference and scene; the
    // reference's criterion and levels; the interface class of references.
    static constexpr unsigned kCurrentReference = 0xC08810, kCurrentScene = 0xC08808,
                              kCriterionVariable = 0x1008001, kFirstLevelVariable = 0x1008002,
                              kSecondLevelVariable = 0x1008003, kReferenceInterface = 0x8C0002;
    static constexpr unsigned kMaxLevel = 10, kDefaultLevel = 3;

    explicit LcRadiosityEditorBasic(QWidget *parent = nullptr);
    ~LcRadiosityEditorBasic() override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);
    int OnInitDialog();

    _LtEntity *Reference() const { return m_reference; }
    int CriterionIndex() const { return m_index; }
    unsigned FirstLevel() const { return m_first; }
    unsigned SecondLevel() const { return m_second; }

    // Finds the session's current reference, or makes one (create) and
    // attaches it to the current scene: the kit's status.
    unsigned FindOrCreateRefinement(int create);
    // Writes the values into the reference (toEntity) or reads them; 0
    // without a reference (the values then reset).
    unsigned ExchangeRefinement(int toEntity);
    void ShowRadiosityControls();
    // The user chose a combo position / typed into a level edit (1 or 2)
    // / moved a level slider.
    void OnCriterionSelected();
    void OnLevelKillFocus(int level);
    void OnSlider(int level);

    unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name) override;
    unsigned LFM_UpdateSetEntity(_LtEntityRef *chain, void *context) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags) override;
    unsigned LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_ParentNotify(unsigned kind) override;

private:
    void PushLevels();

    _LtEntity *m_reference = nullptr;
    int m_ready = 1;
    int m_index = 0;
    unsigned m_first = kDefaultLevel;
    unsigned m_second = kDefaultLevel;
    QLabel *m_criterionLabel = nullptr;
    QComboBox *m_combo = nullptr;
    QLabel *m_firstLabel = nullptr;
    QSlider *m_firstSlider = nullptr;
    QLineEdit *m_firstEdit = nullptr;
    QLabel *m_secondLabel = nullptr;
    QSlider *m_secondSlider = nullptr;
    QLineEdit *m_secondEdit = nullptr;
};

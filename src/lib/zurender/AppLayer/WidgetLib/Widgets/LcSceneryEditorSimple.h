#pragma once
// LcSceneryEditorSimple: the dialog of widget type 99, a compact editor of
// a kit scenery (or of a scene's first scenery) with three numbers: the
// size as one value (the first size component; the other two move by the
// same amount), the third component of the scenery's placement vector,
// and the turn angle (the rotation's third component) with a slider from
// -180 to 180. Typed values are held to their ranges (size and vector at
// least 0.02, the angle within -180..180); changes of at most 0.00001
// write nothing. Two thumb wheels drag the size and the vector; a size
// dragged below zero becomes the drag step in all three components.
//
// The controls are disabled without a scenery, when every part of the
// scenery is switched off, or when the entity may not be written.
#include "Dialogs/LcDialog.h"
#include "lisystem.h"

class LcThumbEdit;
class QLabel;
class QLineEdit;
class QSlider;

class LcSceneryEditorSimple : public LcDialog
{
public:
    static constexpr unsigned kTemplate = 660;
    enum : unsigned
    {
        kSizeLabel = 50000,
        kSizeEdit = 50001,
        kVectorLabel = 50002,
        kVectorEdit = 50003,
        kAngleLabel = 50004,
        kAngleSlider = 50005,
        kAngleEdit = 50006,
        kSizeThumb = 50007,
        kVectorThumb = 50008
    };
    static constexpr unsigned kResolutionControl = 0x630001;
    // A change counts when it exceeds this.
    static constexpr double kTolerance = 0.00001;

    explicit LcSceneryEditorSimple(QWidget *parent = nullptr);
    ~LcSceneryEditorSimple() override;

    // Texts, the slider's range and the two thumb wheels: 1.
    int OnInitDialog();
    // Shows the scenery of the edited entity: the kit status of the part
    // check (0 when shown).
    LtStatus ReadSimpleScenery();
    void EnableSimpleSceneryControls(int on);
    // Takes the three typed values (Enter or leaving an edit).
    void OnValueKillFocus();
    // The slider moved by the user.
    void OnHScroll();
    void LayoutSimpleScenery();

    _LtEntity *Edited() const { return m_edited; }
    _LtEntity *Scenery() const { return m_scenery; }
    LcThumbEdit *SizeThumb() const { return m_sizeThumb; }
    LcThumbEdit *VectorThumb() const { return m_vectorThumb; }
    QLineEdit *Edit(unsigned id) const;
    QSlider *Slider() const { return m_slider; }
    double DragStep() const { return m_step; }

    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    using LcMsgMap::LFM_SetEntity;
    unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name) override;
    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned how) override;
    unsigned LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_ParentNotify(unsigned kind) override;
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);

protected:
    void accept() override { OnValueKillFocus(); }
    void reject() override {}
    void resizeEvent(QResizeEvent *event) override;

private:
    void Announce();
    void ReleaseParts();

    _LtEntity *m_edited = nullptr;
    _LtEntity *m_scenery = nullptr;
    _LtEntityRef *m_parts = nullptr;
    int m_sizing = 0;
    int m_notifying = 0;
    int m_busy = 0;
    int m_reading = 0;
    LcThumbEdit *m_sizeThumb = nullptr;
    LcThumbEdit *m_vectorThumb = nullptr;
    int m_pressX = 0, m_lastX = 0;
    double m_step = 0.01;
    int m_moved = 0;
    int m_dragging = 0;
    LcThumbEdit *m_dragged = nullptr;

    QLabel *m_labels[3] = {nullptr, nullptr, nullptr};
    QLineEdit *m_sizeEdit = nullptr;
    QLineEdit *m_vectorEdit = nullptr;
    QLineEdit *m_angleEdit = nullptr;
    QSlider *m_slider = nullptr;
};

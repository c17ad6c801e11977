#pragma once
// LcSceneryOptions: the dialog of widget type 55, four check boxes. Three
// switch the bits 0x1, 0x2 and 0x4 of a scene's flags (checked while the
// bit is clear: background, foreground and scenery shown); the fourth
// switches bit 0x1000 of the session's current scenery (checked while
// set). Every click is written at once, other bits kept, and announced to
// the parent, whose echo of that announcement does not refresh the dialog.
// A box whose flags cannot be read is disabled; a click while the flags
// cannot be read changes only the dialog's own state.
#include "Dialogs/LcDialog.h"
#include "lisystem.h"

class QCheckBox;
class QLabel;

class LcSceneryOptions : public LcDialog
{
public:
    static constexpr unsigned kTemplate = 609;
    enum : unsigned
    {
        kBackground = 50000,
        kForeground = 50001,
        kSceneryShown = 50002,
        kSceneryFlag = 50003,
        kEntityFrame = 50004,
        kSceneryFrame = 50005
    };
    static constexpr unsigned kSceneryBit = 0x1000;

    explicit LcSceneryOptions(QWidget *parent = nullptr);
    ~LcSceneryOptions() override;

    // Texts and tool tips of the controls; after it the dialog takes
    // entities.
    void Init();
    bool IsInitialised() const { return m_initialised != 0; }
    void Refresh();
    // A click on one of the four check boxes.
    void OnClick(unsigned id);
    unsigned Relayout();

    _LtEntity *Entity() const { return m_entity; }
    _LtEntity *Scenery() const { return m_scenery; }
    // The dialog's own state of a check box (checked or not).
    bool State(unsigned id) const;
    QCheckBox *Box(unsigned id) const;

    unsigned LFM_SetActive(int active, int flag) override;
    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    using LcMsgMap::LFM_SetEntity;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned how) override;
    unsigned LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_ParentNotify(unsigned kind) override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);

protected:
    // Enter and Escape do not close the dialog.
    void accept() override {}
    void reject() override {}

private:
    _LtEntity *m_entity = nullptr;
    _LtEntity *m_scenery = nullptr;
    // Checked states of the three scene boxes and of the scenery box.
    int m_states[3] = {0, 0, 0};
    int m_sceneryState = 0;
    int m_selfNotify = 0;
    int m_initialised = 0;
    QCheckBox *m_boxes[4] = {nullptr, nullptr, nullptr, nullptr};
    QLabel *m_frames[2] = {nullptr, nullptr};
};

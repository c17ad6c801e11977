#pragma once
// LcSceneryScaling: the window of widget type 53, which scales a kit
// scenery with up to three scale rows. Which rows are offered and which of
// the three scale values each sets depends on the scenery's kind:
//
//   kind 1 (none)        all three rows disabled
//   kind 2 (box)         width sets value 1, depth value 2, height value 3
//   kind 3 (cyclorama)   diameter sets values 1 and 2, height value 3
//   kind 4 (spherical)   size sets all three
//
// Only a scenery is taken (anything else, none included, leaves the rows
// as they are); the values read (1.0 each when unreadable) are written
// back. Once the scenery is removed, the rows keep what they show and
// write nothing.
#include "Widgets/LcSceneryWindow.h"
#include "lisystem.h"

class LcSceneryScale;

class LcSceneryScaling : public LcSceneryWindow
{
public:
    static constexpr unsigned kRowMessage = 0xC00C9, kFirstRowId = 1000;

    explicit LcSceneryScaling(QWidget *parent = nullptr);
    ~LcSceneryScaling() override;

    // Makes the three rows, disabled: 0, or 0x40000002.
    unsigned CreateRows();

    // The values (bit i for value i + 1) row of the kind sets; 0 for none.
    static unsigned ValuesOfRow(LtNat32 kind, int row);
    // The caption string of a row for the kind; 0 for a disabled row.
    static int CaptionOfRow(LtNat32 kind, int row);

    LcSceneryScale *Row(int i) const { return m_rows[i]; }

    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    using LcMsgMap::LFM_SetEntity;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_ParentNotify(unsigned kind) override;
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);

private:
    void TakeScenery(_LtEntity *scenery, bool redraw) override;

    LcSceneryScale *m_rows[3] = {nullptr, nullptr, nullptr};
};

#pragma once
// LcSceneryRotation: the window of widget type 57, which turns a kit
// scenery with one rotate row: the third of the three values of the
// scenery's rotation. Setting a scenery shows its angle (a rotation that
// cannot be read becomes 1.0 each and is written so); a new angle from the
// row is written at once and a preview update goes to the parent. A
// scenery of kind none keeps the row disabled. Once the scenery is
// removed, the row keeps what it shows and writes nothing.
#include "Widgets/LcSceneryWindow.h"
#include "lisystem.h"

class LcSceneryRotate;

class LcSceneryRotation : public LcSceneryWindow
{
public:
    static constexpr unsigned kRowMessage = 0xC00CA, kRowId = 1000;
    static constexpr int kCaption = 8526;

    explicit LcSceneryRotation(QWidget *parent = nullptr);
    ~LcSceneryRotation() override;

    // Makes the row: 0, or 0x40000002 when it cannot be made.
    unsigned CreateRow();

    LcSceneryRotate *Row() const { return m_row; }

    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    using LcMsgMap::LFM_SetEntity;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_ParentNotify(unsigned kind) override;
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);

private:
    void TakeScenery(_LtEntity *scenery, bool redraw) override;

    LcSceneryRotate *m_row = nullptr;
};

#pragma once
// LcSceneryRotation: the window of widget type 57, which turns a kit
// scenery with one rotate row: the third of the three values of the
// scenery's rotation. Setting a scenery shows its angle (a rotation that
// cannot be read becomes 1.0 each and is written so); a new angle from the
// row is written at once and a preview update goes to the parent. A
// scenery of kind none keeps the row disabled. Once the scenery is
// removed, the row keeps what it shows and writes nothing.
#include "CWidgets/LcCWnd.h"
#include "lisystem.h"

class LcSceneryRotate;

class LcSceneryRotation : public LcCWnd
{
public:
    static constexpr unsigned kRowMessage = 0xC00CA, kRowId = 1000;
    static constexpr int kCaption = 8526;

    explicit LcSceneryRotation(QWidget *parent = nullptr);
    ~LcSceneryRotation() override;

    // Makes the row: 0, or 0x40000002 when it cannot be made.
    unsigned CreateRow();

    _LtEntity *Scenery() const { return m_scenery; }
    LtNat32 Kind() const { return m_kind; }
    const double *Values() const { return m_values; }
    LcSceneryRotate *Row() const { return m_row; }

    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    using LcMsgMap::LFM_SetEntity;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned how) override;
    unsigned LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_ParentNotify(unsigned kind) override;
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);

private:
    void TakeScenery(_LtEntity *scenery, bool redraw);

    _LtEntity *m_scenery = nullptr;
    LtNat32 m_kind = 0;
    double m_values[3] = {0, 0, 0};
    LcSceneryRotate *m_row = nullptr;
};

#pragma once
// LcWidgetButtons: the handle of a row of push buttons. Buttons are added
// from LcButtonConfig records and addressed by their command ids.
#include "Api/LcSize.h"
#include "Widgets/LcButtonConfig.h"
#include "Widgets/LcWidgetCWnd.h"
#include "Widgets/LfWidgetChannels.h"

class LcWidgetButtons : public LcWidgetCWnd
{
public:
    LcWidgetButtons() { SetType(19); }
    ~LcWidgetButtons() override = default;
    unsigned SetLayout(unsigned layout) { return LfWidgetCodeWord(*this, 0x130000, layout); }
    unsigned AddButton(LcButtonConfig *config) { return LfWidgetCode(*this, 0x130001, config); }
    unsigned EnableButton(int id, int enable)
    {
        return LfWidgetCodeWord(*this, enable ? 0x130002 : 0x130003, static_cast<unsigned>(id));
    }
    unsigned SetButtonCheck(int id, int check)
    {
        return LfWidgetCodeWord(*this, check ? 0x130007 : 0x130008, static_cast<unsigned>(id));
    }
    // One word: the width in the low 16 bits, the height in the high 16.
    unsigned SetButtonSize(const LcSize *size)
    {
        const uintptr_t packed = size ? (static_cast<unsigned>(size->cx) & 0xFFFFu) |
                                            ((static_cast<unsigned>(size->cy) & 0xFFFFu) << 16)
                                      : 0;
        return LfWidgetCodeWord(*this, 0x130004, packed);
    }
    unsigned SetButtonBitmap(LcButtonConfig *config) { return LfWidgetCode(*this, 0x130005, config); }
    unsigned SetButtonLabel(LcButtonConfig *config) { return LfWidgetCode(*this, 0x130006, config); }
};

#pragma once
// LcWidgetEntityLocatorInteractive (widget type 93): the interactive
// entity locator, a container around a live preview; its tool bar's
// buttons go to its window.
#include "Api/LcFwTypes.h"
#include "Api/LfRouting.h"
#include "Widgets/LcWidgetCWndContainer.h"
#include "Widgets/LfFirstChildWidget.h"

#include <cstdint>

class LcToolBar;

class LcWidgetEntityLocatorInteractive : public LcWidgetCWndContainer
{
public:
    static constexpr unsigned short kType = 93;

    LcWidgetEntityLocatorInteractive() { SetType(kType); }
    ~LcWidgetEntityLocatorInteractive() override = default;

    // The preview (type 7) inside the window, or null.
    LcWidget *GetPreview() const { return LfFirstChildWidget(*this, 7); }
    unsigned OnButtonPress(LcToolBar &bar, unsigned button) override
    {
        if (QWidget *window = GetWindow())
            LfSendGenMsgToWindow(window, LcFwId::LFM_ButtonPress, &bar,
                                 reinterpret_cast<void *>(static_cast<uintptr_t>(button)), nullptr, 0);
        return 0;
    }
};

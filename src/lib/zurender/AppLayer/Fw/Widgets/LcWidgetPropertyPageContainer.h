#pragma once
// LcWidgetPropertyPageContainer: the handle of a container that is a page
// of a property sheet; its tab may show a bitmap.
#include "Api/LcWidgetContainer.h"
#include "Widgets/LfWidgetChannels.h"

class LcWidgetPropertyPageContainer : public LcWidgetContainer
{
public:
    static constexpr unsigned long long kAutoPaint = 0x40000000;
    static constexpr unsigned kImageResourceCode = 0x90000;

    LcWidgetPropertyPageContainer() : LcWidgetContainer(13) {}
    ~LcWidgetPropertyPageContainer() override = default;
    unsigned EnableAutoPaint(int on) { return LfWidgetFlag(*this, kAutoPaint, on); }
    unsigned SetImageResource(unsigned id) { return LfWidgetCodeWord(*this, kImageResourceCode, id); }
};

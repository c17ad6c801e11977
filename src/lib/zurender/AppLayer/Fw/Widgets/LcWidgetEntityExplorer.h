#pragma once
// LcWidgetEntityExplorer: the handle of an entity explorer, a container
// of one tree and one list widget, side by side or one above the other.
#include "Widgets/LcWidgetCWndContainer.h"

class LcWidgetListCtrl;
class LcWidgetTreeCtrl;

class LcWidgetEntityExplorer : public LcWidgetCWndContainer
{
public:
    static constexpr unsigned kVerticalCode = 0xF0000;
    static constexpr unsigned kTreeValue = 3, kListValue = 4;

    LcWidgetEntityExplorer() { SetType(15); }
    ~LcWidgetEntityExplorer() override = default;
    unsigned SetExplorerVertical(int on) { return LfWidgetCodeWord(*this, kVerticalCode, on ? 1u : 0u); }
    LcWidgetTreeCtrl *GetTreeCtrl() const
    {
        return static_cast<LcWidgetTreeCtrl *>(LfWidgetValue(*this, kTreeValue));
    }
    LcWidgetListCtrl *GetListCtrl() const
    {
        return static_cast<LcWidgetListCtrl *>(LfWidgetValue(*this, kListValue));
    }
};

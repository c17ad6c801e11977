#pragma once
// ZurenderWidgetListCtrl: the handle of the module's entity list (widget
// type 1001, a ZurenderMfcListCtrl).
#include "Widgets/LcWidgetListCtrl.h"

#include <functional>

class ZurenderSessionView;

class ZurenderWidgetListCtrl : public LcWidgetListCtrl
{
public:
    static constexpr unsigned short kType = 1001;
    ZurenderWidgetListCtrl() { SetType(kType); }

    using LcWidgetListCtrl::SetSessionView;
    // Hands the session view to the list: 0, or 0x40000082 before the
    // list exists.
    unsigned SetSessionView(ZurenderSessionView *view);
    // Hands the list a source of the session view, asked at each press:
    // 0, or 0x40000082 before the list exists.
    unsigned SetSessionViewSource(std::function<ZurenderSessionView *()> source);
};

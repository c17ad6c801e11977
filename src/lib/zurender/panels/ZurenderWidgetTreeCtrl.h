#pragma once
// ZurenderWidgetTreeCtrl: the handle of the module's entity tree (widget
// type 1002, a ZurenderMfcTreeCtrl).
#include "Widgets/LcWidgetTreeCtrl.h"

#include <functional>

class ZurenderSessionView;

class ZurenderWidgetTreeCtrl : public LcWidgetTreeCtrl
{
public:
    static constexpr unsigned short kType = 1002;
    ZurenderWidgetTreeCtrl() { SetType(kType); }

    using LcWidgetTreeCtrl::SetSessionView;
    // Hands the session view to the tree: 0, or 0x40000082 before the
    // tree exists.
    unsigned SetSessionView(ZurenderSessionView *view);
    // Hands the tree a source of the session view, asked at each press:
    // 0, or 0x40000082 before the tree exists.
    unsigned SetSessionViewSource(std::function<ZurenderSessionView *()> source);
};

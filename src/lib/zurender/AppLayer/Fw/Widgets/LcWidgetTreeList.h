#pragma once
// LcWidgetTreeList: the handle of a tree list, a row of entity lists that
// each show one level of the entity tree. The lists in it ask this handle
// for their filter and tick boxes, so an application overrides those hooks
// once, here. NewListCtrl supplies the list handles the control asks for.
#include "Api/LcWidget.h"
#include "Widgets/LtRClickMenu.h"

class LcWidgetListCtrl;

class LcWidgetTreeList : public LcWidget
{
public:
    using TickBoxValueFunc = int (*)(_LtEntity *);
    using TickBoxToggleFunc = int (*)(_LtEntity *, int *);
    static constexpr unsigned kMaxLevels = 10;

    LcWidgetTreeList() : LcWidget(10) {}
    ~LcWidgetTreeList() override = default;

    unsigned ShowTickBoxes(int on);
    unsigned EnableDragAccept(int on);
    unsigned EnableDragLeave(int on);
    unsigned ShowEntityImages(int on);
    unsigned EnableSetEntityIsAdd(int on);
    unsigned EnableDragScroll(int on);
    unsigned EnableShuffleControls(int on);

    unsigned SetRClickMenuConf(unsigned config);
    unsigned SetEntityFilter(_LtEntityMask *mask);
    unsigned SetTickBoxValueFunc(TickBoxValueFunc function);
    unsigned SetTickBoxToggleFunc(TickBoxToggleFunc function);
    unsigned MonitorEntityVarType(unsigned type);
    unsigned SetEntityDragLeaveType(unsigned effects);
    unsigned SetEntityDragAcceptType(unsigned effects);
    unsigned SetCutCopyMask(_LtEntityMask *mask);
    unsigned SetNewEntityMask(_LtEntityMask *mask);
    unsigned SetRefImageMask(_LtEntityMask *mask);
    unsigned SetTreeDepth(unsigned levels);
    unsigned SetExpandableEntityMask(_LtEntityMask *mask);

    // The list of level 1 to 10, or null.
    LcWidgetListCtrl *GetListCtrl(unsigned level) const;

    virtual unsigned OnRClickMenu(_rclickmenu **records, void *control);
    virtual int OnGetTickBoxValue(_LtEntity *entity);
    virtual int OnEntityFilter(_LtEntity *entity);
    virtual int OnTickBoxClick(_LtEntity *entity, int *out);
    // A new list handle for the control, which owns it; null when none can
    // be made.
    virtual LcWidgetListCtrl *NewListCtrl();
};

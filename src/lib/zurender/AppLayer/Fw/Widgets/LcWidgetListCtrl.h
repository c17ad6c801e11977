#pragma once
// LcWidgetListCtrl: the handle of an entity list control. Flag setters
// change one style bit, value setters send one control code; the hooks
// below are what the control asks back. A list that lives in a tree list
// takes its filter and tick boxes from the tree list's handle.
//
// The list does not own its right-click items: their owner deletes them
// after the list.
#include "Api/LcWidget.h"
#include "Widgets/LcRClickMenuItems.h"

struct _image;
class LcWidgetTreeList;

class LcWidgetListCtrl : public LcWidget
{
public:
    using RClickMenuFunc = unsigned (*)(_rclickmenu **, void *);
    using TickBoxValueFunc = int (*)(_LtEntity *);
    using TickBoxToggleFunc = int (*)(_LtEntity *, int *);
    using HasTickBoxFunc = int (*)(_LtEntity *);
    using EntityFilterFunc = int (*)(_LtEntity *);

    LcWidgetListCtrl() : LcWidget(5) {}
    ~LcWidgetListCtrl() override;

    unsigned ShowTickBoxes(int on);
    unsigned ShowParent(int on);
    unsigned EnableDragAccept(int on);
    unsigned EnableDragLeave(int on);
    unsigned AllowSelect(int on);
    unsigned EnableScrolling(int on);
    unsigned ShowEntityImages(int on);
    unsigned EnableSetEntityIsAdd(int on);
    unsigned EnableDragScroll(int on);
    unsigned EnableMultipleSelection(int on);
    unsigned ShowLeaves(int on);
    unsigned EnableInternalUpdate(int on);
    unsigned EnableSorting(int on);
    unsigned ExposeMoveEntity(int on);
    unsigned ExposeLinkEntity(int on);
    unsigned ShowSignificantOverlays(int on);

    unsigned SetRClickMenuFunc(RClickMenuFunc function);
    unsigned SetRClickMenuConf(unsigned config);
    unsigned SetEntityFilter(_LtEntityMask *mask);
    unsigned SetTickBoxValueFunc(TickBoxValueFunc function);
    unsigned SetTickBoxToggleFunc(TickBoxToggleFunc function);
    unsigned SetEntityViewMode(unsigned mode);
    unsigned MonitorEntityVarType(unsigned type);
    unsigned SetEntityDragLeaveType(unsigned effects);
    unsigned SetEntityDragAcceptType(unsigned effects);
    unsigned SetCutCopyMask(_LtEntityMask *mask);
    unsigned SetEntityHasTickBoxFunc(HasTickBoxFunc function);
    unsigned SetEntityViewType(unsigned type);
    unsigned SetEntityFilterFunc(EntityFilterFunc function);
    unsigned SetNewEntityMask(_LtEntityMask *mask);
    unsigned SetEntitySpacing(int horizontal, int vertical);
    unsigned SetRefImageMask(_LtEntityMask *mask);
    unsigned SetTickBoxesMask(_LtEntityMask *mask);
    unsigned SetSelectionMask(_LtEntityMask *mask);

    // 0, or 0x40000002 for a null item or when 50 items are held.
    unsigned AddMenuItem(LcMenuItem *item) { return m_items.Add(item); }

    virtual unsigned OnApplyEntity(_LtEntity *entity);
    virtual unsigned OnRClickMenu(_rclickmenu **records, void *control);
    virtual int OnGetTickBoxValue(_LtEntity *entity);
    virtual int OnEntityFilter(_LtEntity *entity);
    virtual int OnTickBoxClick(_LtEntity *entity, int *out);
    virtual int EntityHasTickBox(_LtEntity *entity);
    // A new kit string of the typed name.
    virtual char *OnModifyName(_LtEntity *entity, void *text);
    virtual _image *OnModifyImage(_LtEntity *entity, _image *image);

    // The list whose menu is being built or shown, while its control lives.
    static LcWidgetListCtrl *CurrentControl();

private:
    static int RClickMenuEnable(int id, _LtEntityRef *reference, void *control);
    static void RClickMenuSelect(int id, _LtEntityRef *reference, void *control);
    LcWidgetTreeList *ParentTreeList() const;

    LcRClickMenuItems m_items;
    static LcWidgetListCtrl *m_current_control;
    static QPointer<QWidget> m_current_window;
};

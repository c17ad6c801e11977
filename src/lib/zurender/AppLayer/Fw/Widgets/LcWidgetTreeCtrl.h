#pragma once
// LcWidgetTreeCtrl: the handle of an entity tree control. Flag setters
// change one style bit, value setters send one control code; the hooks
// below are what the control asks back. The tree owns its right-click
// items and the tree history attached to it, and deletes both with
// itself.
#include "Api/LcWidget.h"
#include "Widgets/LcRClickMenuItems.h"

struct _image;
class LcTreeHistory;

class LcWidgetTreeCtrl : public LcWidget
{
public:
    using RClickMenuFunc = unsigned (*)(_rclickmenu **, void *);
    using TickBoxValueFunc = int (*)(_LtEntity *);
    using TickBoxToggleFunc = int (*)(_LtEntity *, int *);
    using HasTickBoxFunc = int (*)(_LtEntity *);

    // What SetEntityItemBold passes, valid during the call.
    struct EntityBold
    {
        _LtEntity *entity;
        int bold;
    };
    // The bit of multiple selection: the lowest bit of the style's high word.
    static constexpr unsigned long long kMultipleSelection = 1ull << 32;

    LcWidgetTreeCtrl() : LcWidget(6) {}
    ~LcWidgetTreeCtrl() override;

    unsigned ShowTickBoxes(int on);
    unsigned EnableDragAccept(int on);
    unsigned EnableDragLeave(int on);
    unsigned ShowEntityImages(int on);
    unsigned EnableDragScroll(int on);
    unsigned EnableMultipleSelection(int on);
    unsigned EnableSorting(int on);
    unsigned ExposeMoveEntity(int on);
    unsigned ExposeLinkEntity(int on);
    unsigned ShowSignificantOverlays(int on);
    unsigned HideRoot(int on);
    unsigned CheckParentMask(int on);
    unsigned ShowLargeImages(int on);
    unsigned EnableEntityExchangeChecking(int on);
    unsigned EnableAutoCreateHistory(int on);
    unsigned DisableToolTips(int on);
    unsigned EnableSelectAfterDrag(int on);

    unsigned SetRClickMenuFunc(RClickMenuFunc function);
    unsigned SetRClickMenuConf(unsigned config);
    unsigned SetEntityFilter(_LtEntityMask *mask);
    unsigned SetTickBoxValueFunc(TickBoxValueFunc function);
    unsigned SetTickBoxToggleFunc(TickBoxToggleFunc function);
    unsigned SetEntityViewMode(unsigned mode);
    unsigned MonitorEntityVarType(unsigned type);
    unsigned SetEntityDragLeaveType(unsigned effects);
    unsigned SetEntityDragAcceptType(unsigned effects);
    unsigned SetEntityExpandMask(_LtEntityMask *mask);
    unsigned SetCutCopyMask(_LtEntityMask *mask);
    unsigned SetEntityHasTickBoxFunc(HasTickBoxFunc function);
    unsigned SetNewEntityMask(_LtEntityMask *mask);
    unsigned SetRefImageMask(_LtEntityMask *mask);
    unsigned SetTickBoxesMask(_LtEntityMask *mask);
    unsigned SetSelectionMask(_LtEntityMask *mask);
    unsigned SetImagesMask(_LtEntityMask *mask);
    unsigned ExpandEntity(_LtEntity *entity);
    unsigned ContractEntity(_LtEntity *entity);

    // 0, or 0x40000002 for a null item or when 50 items are held. The tree
    // takes the item.
    unsigned AddMenuItem(LcMenuItem *item) { return m_items.Add(item); }

    // Attaches history (the tree owns it), deleting the one attached
    // before; with apply, the control applies it to its items. 2 when
    // history is already attached, or null with none attached.
    unsigned AttachHistory(LcTreeHistory *history, int apply);
    // The attached history, which the caller now owns; the tree forgets it.
    LcTreeHistory *DetachHistory();
    LcTreeHistory *GetHistory() const { return m_history; }

    virtual unsigned OnRClickMenu(_rclickmenu **records, void *control);
    virtual int OnGetTickBoxValue(_LtEntity *entity);
    virtual int OnTickBoxClick(_LtEntity *entity, int *out);
    virtual int EntityHasTickBox(_LtEntity *entity);
    virtual char *OnModifyName(_LtEntity *entity, void *text);
    virtual _image *OnModifyImage(_LtEntity *entity, _image *image);
    virtual unsigned SetEntityItemBold(_LtEntity *entity, int bold);

    static LcWidgetTreeCtrl *CurrentControl();

private:
    static int RClickMenuEnable(int id, _LtEntityRef *reference, void *control);
    static void RClickMenuSelect(int id, _LtEntityRef *reference, void *control);

    LcRClickMenuItems m_items;
    LcTreeHistory *m_history = nullptr;
    static LcWidgetTreeCtrl *m_current_control;
    static QPointer<QWidget> m_current_window;
};

#pragma once
// _rclickmenu: one entry of a control's right-click menu, as a widget hands
// it to its control. The menu-item part keeps the layout of the menu-item
// record the controls insert (size, mask, type, id, sub-menu, checked
// bitmap, text); the three functions are called back by the control with
// the entry's id.
#include <cstdint>

class QMenu;
struct _LtEntityRef;

// The menu-item part. The record size the controls expect is the original
// 44 bytes; the members the mask does not name are left unset.
struct LtMenuItemInfo
{
    static constexpr unsigned kRecordSize = 44;
    static constexpr unsigned kMaskIdType = 0x12, kMaskIdTypeSubMenu = 0x16;
    static constexpr unsigned kTypeString = 0, kTypeSeparator = 0x800;

    unsigned cbSize;
    unsigned fMask;
    unsigned fType;
    unsigned fState;
    unsigned wID;
    QMenu *hSubMenu;
    void *hbmpChecked;
    void *hbmpUnchecked;
    uintptr_t dwItemData;
    const char *dwTypeData;
    unsigned cch;
};

struct _rclickmenu
{
    LtMenuItemInfo item;
    void (*select)(int id, _LtEntityRef *reference, void *control);
    int (*enable)(int id, _LtEntityRef *reference, void *control);
    void (*cleanup)(_rclickmenu *record, void *control);
};

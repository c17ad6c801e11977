#include "Widgets/LcWidgetTreeList.h"

#include "Widgets/LcWidgetListCtrl.h"
#include "Widgets/LfWidgetChannels.h"

#include <new>

// clang-format off
unsigned LcWidgetTreeList::ShowTickBoxes(int on) { return LfWidgetFlag(*this, 0x10000, on); }
unsigned LcWidgetTreeList::EnableDragAccept(int on) { return LfWidgetFlag(*this, 0x100000, on); }
unsigned LcWidgetTreeList::EnableDragLeave(int on) { return LfWidgetFlag(*this, 0x200000, on); }
unsigned LcWidgetTreeList::ShowEntityImages(int on) { return LfWidgetFlag(*this, 0x20000, on); }
unsigned LcWidgetTreeList::EnableSetEntityIsAdd(int on) { return LfWidgetFlag(*this, 0x40000, on); }
unsigned LcWidgetTreeList::EnableDragScroll(int on) { return LfWidgetFlag(*this, 0x80000, on); }
unsigned LcWidgetTreeList::EnableShuffleControls(int on) { return LfWidgetFlag(*this, 0x400000, on); }

unsigned LcWidgetTreeList::SetRClickMenuConf(unsigned c) { return LfWidgetCodeWord(*this, 0x10001, c); }
unsigned LcWidgetTreeList::SetEntityFilter(_LtEntityMask *m) { return LfWidgetCode(*this, 0x10002, m); }
unsigned LcWidgetTreeList::SetTickBoxValueFunc(TickBoxValueFunc f) { return LfWidgetCode(*this, 0x10003, reinterpret_cast<void *>(f)); }
unsigned LcWidgetTreeList::SetTickBoxToggleFunc(TickBoxToggleFunc f) { return LfWidgetCode(*this, 0x10004, reinterpret_cast<void *>(f)); }
unsigned LcWidgetTreeList::MonitorEntityVarType(unsigned t) { return LfWidgetCodeWord(*this, 0x10007, t); }
unsigned LcWidgetTreeList::SetEntityDragLeaveType(unsigned e) { return LfWidgetCodeWord(*this, 0x10008, e); }
unsigned LcWidgetTreeList::SetEntityDragAcceptType(unsigned e) { return LfWidgetCodeWord(*this, 0x10009, e); }
unsigned LcWidgetTreeList::SetCutCopyMask(_LtEntityMask *m) { return LfWidgetCode(*this, 0x1000B, m); }
unsigned LcWidgetTreeList::SetNewEntityMask(_LtEntityMask *m) { return LfWidgetCode(*this, 0x50002, m); }
unsigned LcWidgetTreeList::SetRefImageMask(_LtEntityMask *m) { return LfWidgetCode(*this, 0x50004, m); }
unsigned LcWidgetTreeList::SetTreeDepth(unsigned n) { return LfWidgetCodeWord(*this, 0xA0000, n); }
unsigned LcWidgetTreeList::SetExpandableEntityMask(_LtEntityMask *m) { return LfWidgetCode(*this, 0xA0001, m); }
// clang-format on

LcWidgetListCtrl *LcWidgetTreeList::GetListCtrl(unsigned level) const
{
    if (level < 1 || level > kMaxLevels)
        return nullptr;
    // The list of level n answers value 11 + n.
    return static_cast<LcWidgetListCtrl *>(LfWidgetValue(*this, 11 + level));
}

unsigned LcWidgetTreeList::OnRClickMenu(_rclickmenu **, void *)
{
    return 0;
}

int LcWidgetTreeList::OnGetTickBoxValue(_LtEntity *)
{
    return 0;
}

int LcWidgetTreeList::OnEntityFilter(_LtEntity *)
{
    return 1;
}

int LcWidgetTreeList::OnTickBoxClick(_LtEntity *, int *out)
{
    if (out)
        *out = 0;
    return 0;
}

LcWidgetListCtrl *LcWidgetTreeList::NewListCtrl()
{
    // The handle comes from the kit allocator, which throws when it fails.
    try {
        return new LcWidgetListCtrl;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

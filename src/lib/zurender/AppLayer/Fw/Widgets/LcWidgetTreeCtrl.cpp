#include "Widgets/LcWidgetTreeCtrl.h"

#include "Widgets/LcTreeHistory.h"
#include "Widgets/LfWidgetChannels.h"
#include "sn_api.h"

LcWidgetTreeCtrl *LcWidgetTreeCtrl::m_current_control = nullptr;
QPointer<QWidget> LcWidgetTreeCtrl::m_current_window;

LcWidgetTreeCtrl::~LcWidgetTreeCtrl()
{
    if (m_current_control == this) {
        m_current_control = nullptr;
        m_current_window = nullptr;
    }
    m_items.DeleteItems();
    delete m_history;
}

LcWidgetTreeCtrl *LcWidgetTreeCtrl::CurrentControl()
{
    if (m_current_window.isNull())
        m_current_control = nullptr;
    return m_current_control;
}

// clang-format off
unsigned LcWidgetTreeCtrl::ShowTickBoxes(int on) { return LfWidgetFlag(*this, 0x100000, on); }
unsigned LcWidgetTreeCtrl::EnableDragAccept(int on) { return LfWidgetFlag(*this, 0x20000, on); }
unsigned LcWidgetTreeCtrl::EnableDragLeave(int on) { return LfWidgetFlag(*this, 0x40000, on); }
unsigned LcWidgetTreeCtrl::ShowEntityImages(int on) { return LfWidgetFlag(*this, 0x80000, on); }
unsigned LcWidgetTreeCtrl::EnableDragScroll(int on) { return LfWidgetFlag(*this, 0x10000, on); }
unsigned LcWidgetTreeCtrl::EnableMultipleSelection(int on) { return LfWidgetFlag(*this, kMultipleSelection, on); }
// The bit turns sorted insertion off.
unsigned LcWidgetTreeCtrl::EnableSorting(int on) { return LfWidgetFlag(*this, 0x40000000, on); }
unsigned LcWidgetTreeCtrl::ExposeMoveEntity(int on) { return LfWidgetFlag(*this, 0x4000000, on); }
unsigned LcWidgetTreeCtrl::ExposeLinkEntity(int on) { return LfWidgetFlag(*this, 0x8000000, on); }
unsigned LcWidgetTreeCtrl::ShowSignificantOverlays(int on) { return LfWidgetFlag(*this, 0x80000000, on); }
unsigned LcWidgetTreeCtrl::HideRoot(int on) { return LfWidgetFlag(*this, 0x200000, on); }
unsigned LcWidgetTreeCtrl::CheckParentMask(int on) { return LfWidgetFlag(*this, 0x400000, on); }
unsigned LcWidgetTreeCtrl::ShowLargeImages(int on) { return LfWidgetFlag(*this, 0x800000, on); }
unsigned LcWidgetTreeCtrl::EnableEntityExchangeChecking(int on) { return LfWidgetFlag(*this, 0x1000000, on, true); }
unsigned LcWidgetTreeCtrl::EnableAutoCreateHistory(int on) { return LfWidgetFlag(*this, 0x2000000, on); }
unsigned LcWidgetTreeCtrl::DisableToolTips(int on) { return LfWidgetFlag(*this, 0x10000000, on); }
unsigned LcWidgetTreeCtrl::EnableSelectAfterDrag(int on) { return LfWidgetFlag(*this, 0x20000000, on); }

unsigned LcWidgetTreeCtrl::SetRClickMenuFunc(RClickMenuFunc f) { return LfWidgetCode(*this, 0x10000, reinterpret_cast<void *>(f)); }
unsigned LcWidgetTreeCtrl::SetRClickMenuConf(unsigned c) { return LfWidgetCodeWord(*this, 0x10001, c); }
unsigned LcWidgetTreeCtrl::SetEntityFilter(_LtEntityMask *m) { return LfWidgetCode(*this, 0x10002, m); }
unsigned LcWidgetTreeCtrl::SetTickBoxValueFunc(TickBoxValueFunc f) { return LfWidgetCode(*this, 0x10003, reinterpret_cast<void *>(f)); }
unsigned LcWidgetTreeCtrl::SetTickBoxToggleFunc(TickBoxToggleFunc f) { return LfWidgetCode(*this, 0x10004, reinterpret_cast<void *>(f)); }
unsigned LcWidgetTreeCtrl::SetEntityViewMode(unsigned m) { return LfWidgetCodeWord(*this, 0x10006, m); }
unsigned LcWidgetTreeCtrl::MonitorEntityVarType(unsigned t) { return LfWidgetCodeWord(*this, 0x10007, t); }
unsigned LcWidgetTreeCtrl::SetEntityDragLeaveType(unsigned e) { return LfWidgetCodeWord(*this, 0x10008, e); }
unsigned LcWidgetTreeCtrl::SetEntityDragAcceptType(unsigned e) { return LfWidgetCodeWord(*this, 0x10009, e); }
unsigned LcWidgetTreeCtrl::SetEntityExpandMask(_LtEntityMask *m) { return LfWidgetCode(*this, 0x1000A, m); }
unsigned LcWidgetTreeCtrl::SetCutCopyMask(_LtEntityMask *m) { return LfWidgetCode(*this, 0x1000B, m); }
unsigned LcWidgetTreeCtrl::SetEntityHasTickBoxFunc(HasTickBoxFunc f) { return LfWidgetCode(*this, 0x1000C, reinterpret_cast<void *>(f)); }
unsigned LcWidgetTreeCtrl::SetNewEntityMask(_LtEntityMask *m) { return LfWidgetCode(*this, 0x60000, m); }
unsigned LcWidgetTreeCtrl::ExpandEntity(_LtEntity *e) { return LfWidgetCode(*this, 0x60002, e); }
unsigned LcWidgetTreeCtrl::ContractEntity(_LtEntity *e) { return LfWidgetCode(*this, 0x60003, e); }
unsigned LcWidgetTreeCtrl::SetRefImageMask(_LtEntityMask *m) { return LfWidgetCode(*this, 0x60004, m); }
unsigned LcWidgetTreeCtrl::SetTickBoxesMask(_LtEntityMask *m) { return LfWidgetCode(*this, 0x60005, m); }
unsigned LcWidgetTreeCtrl::SetImagesMask(_LtEntityMask *m) { return LfWidgetCode(*this, 0x60006, m); }
unsigned LcWidgetTreeCtrl::SetSelectionMask(_LtEntityMask *m) { return LfWidgetCode(*this, 0x60007, m); }
// clang-format on

unsigned LcWidgetTreeCtrl::SetEntityItemBold(_LtEntity *entity, int bold)
{
    // The pair is read during the call only.
    EntityBold item{entity, bold};
    return LfWidgetCode(*this, 0x60008, &item);
}

unsigned LcWidgetTreeCtrl::AttachHistory(LcTreeHistory *history, int apply)
{
    if (!history)
        return m_history ? 0 : 2;
    if (history == m_history)
        return 2;
    delete m_history;
    m_history = history;
    if (apply)
        LfWidgetCode(*this, 0x60001, history);
    return 0;
}

LcTreeHistory *LcWidgetTreeCtrl::DetachHistory()
{
    LcTreeHistory *history = m_history;
    m_history = nullptr;
    return history;
}

int LcWidgetTreeCtrl::OnGetTickBoxValue(_LtEntity *)
{
    return 0;
}

int LcWidgetTreeCtrl::OnTickBoxClick(_LtEntity *, int *out)
{
    if (out)
        *out = 0;
    return 0;
}

int LcWidgetTreeCtrl::EntityHasTickBox(_LtEntity *)
{
    return 1;
}

char *LcWidgetTreeCtrl::OnModifyName(_LtEntity *, void *text)
{
    return LiGStringCreate(static_cast<const char *>(text));
}

_image *LcWidgetTreeCtrl::OnModifyImage(_LtEntity *, _image *)
{
    return nullptr;
}

unsigned LcWidgetTreeCtrl::OnRClickMenu(_rclickmenu **records, void *)
{
    m_current_control = this;
    m_current_window = GetWindow();
    return m_items.Build(*this, records, RClickMenuSelect, RClickMenuEnable);
}

int LcWidgetTreeCtrl::RClickMenuEnable(int id, _LtEntityRef *reference, void *control)
{
    LcWidgetTreeCtrl *current = CurrentControl();
    LcMenuItem *item = current ? current->m_items.Find(static_cast<unsigned>(id)) : nullptr;
    return item ? item->MenuItemEnable(reference, control) : 0;
}

void LcWidgetTreeCtrl::RClickMenuSelect(int id, _LtEntityRef *reference, void *control)
{
    LcWidgetTreeCtrl *current = CurrentControl();
    if (LcMenuItem *item = current ? current->m_items.Find(static_cast<unsigned>(id)) : nullptr)
        item->MenuItemSelect(reference, control);
}

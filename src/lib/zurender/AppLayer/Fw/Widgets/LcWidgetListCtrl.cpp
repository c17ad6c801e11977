/*
 * Translates a list handle's setters into style-bit changes and control codes, and gives the
 * default answers to what the control asks back. Filter and tick-box questions go up to the tree
 * list's handle when the list's window sits directly in one. The menu callbacks are static
 * functions that get no handle, so OnRClickMenu records the list and its window in two statics,
 * and the callbacks find the items through CurrentControl. The latest list to build a menu holds
 * that place.
 */
#include "Widgets/LcWidgetListCtrl.h"

#include "Api/LcApplication.h"
#include "Widgets/LcWidgetTreeList.h"
#include "Widgets/LfWidgetChannels.h"
#include "sn_api.h"

LcWidgetListCtrl *LcWidgetListCtrl::m_current_control = nullptr;
QPointer<QWidget> LcWidgetListCtrl::m_current_window;

LcWidgetListCtrl::~LcWidgetListCtrl()
{
    // Another list may have built a menu since, and its entry must stay.
    if (m_current_control == this) {
        m_current_control = nullptr;
        m_current_window = nullptr;
    }
}

// Clears the handle lazily: the QPointer turns null by itself when the window is destroyed, though
// the handle may live on.
LcWidgetListCtrl *LcWidgetListCtrl::CurrentControl()
{
    // The pointer is good only while the control that showed the menu lives.
    if (m_current_window.isNull())
        m_current_control = nullptr;
    return m_current_control;
}

// clang-format off
unsigned LcWidgetListCtrl::ShowTickBoxes(int on) { return LfWidgetFlag(*this, 0x10000, on); }
unsigned LcWidgetListCtrl::ShowParent(int on) { return LfWidgetFlag(*this, 0x20000, on); }
unsigned LcWidgetListCtrl::EnableDragAccept(int on) { return LfWidgetFlag(*this, 0x40000, on); }
unsigned LcWidgetListCtrl::EnableDragLeave(int on) { return LfWidgetFlag(*this, 0x80000, on); }
unsigned LcWidgetListCtrl::AllowSelect(int on) { return LfWidgetFlag(*this, 0x100000, on); }
unsigned LcWidgetListCtrl::EnableScrolling(int on) { return LfWidgetFlag(*this, 0x200000, on, true); }
unsigned LcWidgetListCtrl::ShowEntityImages(int on) { return LfWidgetFlag(*this, 0x400000, on); }
unsigned LcWidgetListCtrl::EnableSetEntityIsAdd(int on) { return LfWidgetFlag(*this, 0x800000, on); }
unsigned LcWidgetListCtrl::EnableDragScroll(int on) { return LfWidgetFlag(*this, 0x1000000, on); }
unsigned LcWidgetListCtrl::EnableMultipleSelection(int on) { return LfWidgetFlag(*this, 0x2000000, on); }
unsigned LcWidgetListCtrl::ShowLeaves(int on) { return LfWidgetFlag(*this, 0x4000000, on); }
unsigned LcWidgetListCtrl::EnableInternalUpdate(int on) { return LfWidgetFlag(*this, 0x8000000, on); }
// The bit turns sorting off.
unsigned LcWidgetListCtrl::EnableSorting(int on) { return LfWidgetFlag(*this, 0x10000000, on); }
unsigned LcWidgetListCtrl::ExposeMoveEntity(int on) { return LfWidgetFlag(*this, 0x20000000, on); }
unsigned LcWidgetListCtrl::ExposeLinkEntity(int on) { return LfWidgetFlag(*this, 0x40000000, on); }
unsigned LcWidgetListCtrl::ShowSignificantOverlays(int on) { return LfWidgetFlag(*this, 0x80000000, on); }

// Control codes are numbered apart from the style bits: 0x10000 here is the menu function, while
// as a bit it is what ShowTickBoxes changes. Pointers go through LfWidgetCode and plain numbers
// through LfWidgetCodeWord.
unsigned LcWidgetListCtrl::SetRClickMenuFunc(RClickMenuFunc f) { return LfWidgetCode(*this, 0x10000, reinterpret_cast<void *>(f)); }
unsigned LcWidgetListCtrl::SetRClickMenuConf(unsigned c) { return LfWidgetCodeWord(*this, 0x10001, c); }
unsigned LcWidgetListCtrl::SetEntityFilter(_LtEntityMask *m) { return LfWidgetCode(*this, 0x10002, m); }
unsigned LcWidgetListCtrl::SetTickBoxValueFunc(TickBoxValueFunc f) { return LfWidgetCode(*this, 0x10003, reinterpret_cast<void *>(f)); }
unsigned LcWidgetListCtrl::SetTickBoxToggleFunc(TickBoxToggleFunc f) { return LfWidgetCode(*this, 0x10004, reinterpret_cast<void *>(f)); }
unsigned LcWidgetListCtrl::SetEntityViewMode(unsigned m) { return LfWidgetCodeWord(*this, 0x10006, m); }
unsigned LcWidgetListCtrl::MonitorEntityVarType(unsigned t) { return LfWidgetCodeWord(*this, 0x10007, t); }
unsigned LcWidgetListCtrl::SetEntityDragLeaveType(unsigned e) { return LfWidgetCodeWord(*this, 0x10008, e); }
unsigned LcWidgetListCtrl::SetEntityDragAcceptType(unsigned e) { return LfWidgetCodeWord(*this, 0x10009, e); }
unsigned LcWidgetListCtrl::SetCutCopyMask(_LtEntityMask *m) { return LfWidgetCode(*this, 0x1000B, m); }
unsigned LcWidgetListCtrl::SetEntityHasTickBoxFunc(HasTickBoxFunc f) { return LfWidgetCode(*this, 0x1000C, reinterpret_cast<void *>(f)); }
// Codes from 0x50000 carry the handle's type, 5, in their upper 16 bits. The 0x1xxxx codes above
// are not tied to it: a drop zone also sets its filter with 0x10002.
unsigned LcWidgetListCtrl::SetEntityViewType(unsigned t) { return LfWidgetCodeWord(*this, 0x50000, t); }
unsigned LcWidgetListCtrl::SetEntityFilterFunc(EntityFilterFunc f) { return LfWidgetCode(*this, 0x50001, reinterpret_cast<void *>(f)); }
unsigned LcWidgetListCtrl::SetNewEntityMask(_LtEntityMask *m) { return LfWidgetCode(*this, 0x50002, m); }
unsigned LcWidgetListCtrl::SetRefImageMask(_LtEntityMask *m) { return LfWidgetCode(*this, 0x50004, m); }
unsigned LcWidgetListCtrl::SetTickBoxesMask(_LtEntityMask *m) { return LfWidgetCode(*this, 0x50005, m); }
unsigned LcWidgetListCtrl::SetSelectionMask(_LtEntityMask *m) { return LfWidgetCode(*this, 0x50006, m); }
// clang-format on

unsigned LcWidgetListCtrl::SetEntitySpacing(int horizontal, int vertical)
{
    // The pair is read during the call only.
    int spacing[2] = {horizontal, vertical};
    return LfWidgetCode(*this, 0x50003, spacing);
}

// Looked up afresh at each call, so a list moved to another parent follows the new one. Only the
// direct parent counts; a tree list further up is not found.
LcWidgetTreeList *LcWidgetListCtrl::ParentTreeList() const
{
    QWidget *window = GetWindow();
    LcApplication *app = LfApp();
    if (!window || !app || !window->parentWidget())
        return nullptr;
    // The parent's handle may be of another kind, for which the cast gives null.
    return dynamic_cast<LcWidgetTreeList *>(app->WidgetFromWinObject(window->parentWidget()));
}

unsigned LcWidgetListCtrl::OnApplyEntity(_LtEntity *)
{
    return 2;
}

int LcWidgetListCtrl::OnEntityFilter(_LtEntity *entity)
{
    if (LcWidgetTreeList *list = ParentTreeList())
        return list->OnEntityFilter(entity);
    return 1;
}

int LcWidgetListCtrl::OnGetTickBoxValue(_LtEntity *entity)
{
    if (LcWidgetTreeList *list = ParentTreeList())
        return list->OnGetTickBoxValue(entity);
    return 0;
}

int LcWidgetListCtrl::OnTickBoxClick(_LtEntity *entity, int *out)
{
    if (LcWidgetTreeList *list = ParentTreeList())
        return list->OnTickBoxClick(entity, out);
    // Written only on this path; under a tree list the pointer, null or not, is passed on as it
    // is.
    if (out)
        *out = 0;
    return 0;
}

int LcWidgetListCtrl::EntityHasTickBox(_LtEntity *)
{
    // Does not ask the tree list, unlike the value and click hooks.
    return 1;
}

char *LcWidgetListCtrl::OnModifyName(_LtEntity *, void *text)
{
    return LiGStringCreate(static_cast<const char *>(text));
}

_image *LcWidgetListCtrl::OnModifyImage(_LtEntity *, _image *)
{
    return nullptr;
}

unsigned LcWidgetListCtrl::OnRClickMenu(_rclickmenu **records, void *)
{
    // Both are set before Build, so a callback that runs during the build would already find this
    // list. They outlast the menu, until another list builds one or this handle or its window
    // goes.
    m_current_control = this;
    m_current_window = GetWindow();
    return m_items.Build(*this, records, RClickMenuSelect, RClickMenuEnable);
}

int LcWidgetListCtrl::RClickMenuEnable(int id, _LtEntityRef *reference, void *control)
{
    LcWidgetListCtrl *current = CurrentControl();
    // Find takes the first item with the id, so two items that share an id both lead to the first.
    // An unknown id, or a list that is gone, gives 0.
    LcMenuItem *item = current ? current->m_items.Find(static_cast<unsigned>(id)) : nullptr;
    return item ? item->MenuItemEnable(reference, control) : 0;
}

void LcWidgetListCtrl::RClickMenuSelect(int id, _LtEntityRef *reference, void *control)
{
    LcWidgetListCtrl *current = CurrentControl();
    if (LcMenuItem *item = current ? current->m_items.Find(static_cast<unsigned>(id)) : nullptr)
        item->MenuItemSelect(reference, control);
}

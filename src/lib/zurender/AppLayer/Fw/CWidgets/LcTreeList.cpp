// The tree list: one entity list per tree level, side by side.
#include "CWidgets/LcTreeList.h"

#include "Api/LcApplication.h"
#include "Api/LcFwTypes.h"
#include "Api/LfRouting.h"
#include "CWidgets/LcListCtrl.h"
#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcWidgetListCtrl.h"
#include "Widgets/LcWidgetTreeList.h"
#include "lisesman.h"
#include "limemman.h"
#include "lisystem.h"

#include <QResizeEvent>

#include <new>

namespace
{
// A small number in place of an address: this file only stores it as a mask and hands it to
// LfEntityInMask, and does not read through it.
_LtEntityMask *const kAllKinds = reinterpret_cast<_LtEntityMask *>(5);
// Visible, splittable, may be given entities, directly and indirectly.
constexpr unsigned long long kColumnStyle = 0x261;
// Part of kColumnStyle (0x261 = 0x200 + 0x61), so a new column starts with it. Only the leftmost
// column keeps it: CreateColumn takes it from the others, and ShuffleControls moves it along.
constexpr unsigned long long kIndirectEntities = 0x200;
// The list view of a column: rows, not icons.
constexpr unsigned kRowsView = 2;
// Codes passed on to every column.
constexpr unsigned kPassedOn[] = {0x10001, 0x10002, 0x10003, 0x10004, 0x10008,
                                  0x10009, 0x1000B, 0x50002, 0x50004};

// A null mask holds nothing: without m_closed no entity is closed, and without m_expandable no
// selection leads a level deeper.
bool Holds(_LtEntityMask *mask, _LtEntity *entity)
{
    return mask && entity && LfEntityInMask(mask, entity) != 0;
}
} // namespace

// The depth is the index of the last column, so depth 1 means two columns. No column is made here:
// CheckInitialised does that on the first style change or resize.
LcTreeList::LcTreeList(unsigned depth, QWidget *parent)
    : LcCWnd(parent), m_depth(depth > kMaxDepth ? kMaxDepth : depth), m_expandable(kAllKinds)
{}

LcTreeList::~LcTreeList()
{
    ClearParentStack();
    LcApplication *app = LfApp();
    // Goes over every slot, not just those up to m_depth: a column dropped by a smaller depth has
    // lost its window, but its widget still sits in its slot.
    for (unsigned i = 0; i < kColumns; ++i) {
        LcWidgetListCtrl *widget = m_columns[i];
        if (!widget)
            continue;
        // The slot is emptied first, so a lookup made while the window goes down finds no column.
        m_columns[i] = nullptr;
        if (app && app->IsInitialised())
            app->WidgetWindowDestroyed(widget);
        // The window goes before its widget. Deleting it here also takes it off this widget's list
        // of children, so Qt does not delete it a second time.
        delete widget->GetWindow();
        delete widget;
    }
}

LcWidgetListCtrl *LcTreeList::GetListCtrl(unsigned column)
{
    if (column >= kColumns)
        return nullptr;
    // Made on first use. If the owning widget cannot be found the slot stays null, and the next
    // call tries again.
    if (!m_columns[column]) {
        LcApplication *app = LfApp();
        auto *owner = app ? dynamic_cast<LcWidgetTreeList *>(app->WidgetFromWinObject(this)) : nullptr;
        if (owner)
            m_columns[column] = owner->NewListCtrl();
    }
    return m_columns[column];
}

LcListCtrl *LcTreeList::ColumnList(unsigned column) const
{
    if (column >= kColumns || !m_columns[column])
        return nullptr;
    return dynamic_cast<LcListCtrl *>(m_columns[column]->GetWindow());
}

int LcTreeList::ColumnOf(const QWidget *window) const
{
    if (!window)
        return -1;
    // Only the columns up to m_depth count; a window that belongs to none of them gives -1.
    for (unsigned i = 0; i <= m_depth; ++i)
        if (m_columns[i] && m_columns[i]->GetWindow() == window)
            return static_cast<int>(i);
    return -1;
}

void LcTreeList::ApplyColumnStyle(unsigned column, unsigned long long remove, unsigned long long add)
{
    LcWidgetListCtrl *list = m_columns[column];
    if (!list || !list->HasWindow())
        return;
    // Only bits named in either argument are touched. A bit in both ends up on, because add alone
    // decides the new state.
    const unsigned long long named = remove | add;
    if (named & kTickBoxes)
        list->ShowTickBoxes((add & kTickBoxes) != 0);
    if (named & kEntityImages)
        list->ShowEntityImages((add & kEntityImages) != 0);
    if (named & kDragScroll)
        list->EnableDragScroll((add & kDragScroll) != 0);
}

unsigned LcTreeList::CreateColumn(unsigned column)
{
    LcWidgetListCtrl *list = GetListCtrl(column);
    if (!list)
        return LcFw::kNoMemory;
    // A column that already has its window is left as it is, so CheckInitialised can start over
    // after a failure without making columns twice.
    if (list->HasWindow())
        return 0;
    m_shown[column] = nullptr;
    const unsigned result = list->Create(this, "", kColumnStyle);
    // Bit 0x2 marks a failure; the codes 0x40000002 and 0x40000006 returned by CreateForWidget
    // both carry it.
    if (result & 0x2)
        return result;
    list->SetEntityViewType(kRowsView);
    // One entity a row, as a column of a tree reads.
    list->SetEntityViewMode(0);
    list->ShowEntityImages(0);
    if (column > 0)
        list->ModifyStyle(kIndirectEntities, 0);
    // Replays the bits LFM_ModifyStyle has gathered, so a column added later by a greater depth
    // looks like its neighbours.
    ApplyColumnStyle(column, 0, m_columnStyle);
    if (LcListCtrl *control = ColumnList(column)) {
        control->setFrameShape(QFrame::Box);
        if (IsActive())
            control->LFM_SetActive(1, 0);
    }
    return 0;
}

// Takes down the window only. The widget stays in its slot, where GetListCtrl finds it again if
// the depth grows back.
void LcTreeList::DestroyColumnWindow(unsigned column)
{
    LcWidgetListCtrl *list = m_columns[column];
    if (!list || !list->HasWindow())
        return;
    if (LcApplication *app = LfApp(); app && app->IsInitialised())
        app->WidgetWindowDestroyed(list);
    // A selection that came from the window no longer names a column.
    if (list->GetWindow() == m_selectWindow)
        m_selectWindow = nullptr;
    delete list->GetWindow();
    m_shown[column] = nullptr;
}

unsigned LcTreeList::CheckInitialised()
{
    if (m_creating || m_initialised || m_depth >= m_capacity)
        return 0;
    m_parentCount = 0;
    for (unsigned i = 0; i <= m_depth; ++i) {
        // On a failure m_initialised stays 0, which keeps Arrange, UpdateControls and
        // ShuffleControls idle until a later call gets through all the columns.
        const unsigned result = CreateColumn(i);
        // Tried again on the next call.
        if (result & 0x2)
            return result;
    }
    m_initialised = 1;
    return 0;
}

unsigned LcTreeList::Arrange(int width, int height)
{
    if (!m_initialised)
        return 0;
    const int columnWidth = width / static_cast<int>(m_depth + 1);
    int x = 0;
    for (unsigned i = 0; i <= m_depth; ++i) {
        LcWidgetListCtrl *list = m_columns[i];
        if (!list || !list->HasWindow())
            continue;
        // The last column takes what the division left over: a width of 100 at depth 2 gives 33,
        // 33 and 34.
        const int w = i == m_depth ? width - x : columnWidth;
        list->ShowWindow(1);
        list->MoveWindow(x, 0, w, height, 1);
        x += columnWidth;
    }
    return 0;
}

unsigned LcTreeList::ResetTreeDepth(unsigned depth)
{
    if (depth > kMaxDepth)
        depth = kMaxDepth;
    if (depth == m_depth)
        return 0;
    // Before the columns exist only the number is noted, and CheckInitialised makes as many as it
    // says.
    if (m_initialised) {
        // At most one of the two loops runs: from depth 1 to 3 the first makes columns 2 and 3,
        // and from 3 to 1 the second takes them down. Both need the old m_depth, so it is changed
        // after them.
        for (unsigned i = m_depth + 1; i <= depth; ++i)
            CreateColumn(i);
        for (unsigned i = depth + 1; i <= m_depth; ++i)
            DestroyColumnWindow(i);
    }
    m_depth = depth;
    Arrange(width(), height());
    return 0;
}

void LcTreeList::Show(unsigned column, _LtEntity *entity, int redraw)
{
    // Records the entity even when it is a leaf and the list is left empty, so m_shown tells what
    // a column stands for, not what it displays.
    m_shown[column] = entity;
    LcListCtrl *list = ColumnList(column);
    if (!list)
        return;
    // A list shows no leaf: an empty column stands for one.
    list->LFM_SetEntity(entity && LiEntityIsLeaf(entity) ? nullptr : entity, redraw);
}

// Without a select window the whole tree list starts again from the root. With one, only the
// columns to the right of that window are filled again.
unsigned LcTreeList::UpdateControls(int redraw, QWidget *selectWindow)
{
    if (!m_initialised)
        return 0;
    if (!selectWindow) {
        // A new root: whatever waited on the stack belongs to the old one.
        ClearParentStack();
        // The stack has just been emptied, so the first column must not offer a parent item.
        if (LcWidgetListCtrl *first = m_columns[0]; first && first->HasWindow())
            first->ShowParent(0);
        Show(0, GetEntity(), redraw);
        for (unsigned i = 1; i <= m_depth; ++i)
            Show(i, nullptr, redraw);
        return 0;
    }
    // m_selectWindow is null once the selected column's window has been destroyed; its selection
    // then fills nothing.
    if (!m_selectWindow || !GetEntity())
        return 0;
    const int from = ColumnOf(selectWindow);
    if (from < 0)
        return 0;
    // The next column shows the selected entity and those beyond it are emptied: a selection in
    // column 0 at depth 2 fills column 1 and clears column 2. From the last column the loop does
    // not run.
    for (unsigned i = static_cast<unsigned>(from) + 1; i <= m_depth; ++i) {
        _LtEntity *entity = nullptr;
        // An entity the column itself stands for, such as its parent item, would only repeat that
        // column, so the next one stays empty, as it does for a closed entity.
        if (i == static_cast<unsigned>(from) + 1 && m_selected && m_selected != m_shown[from] &&
            !Holds(m_closed, m_selected))
            entity = m_selected;
        Show(i, entity, redraw);
    }
    return 0;
}

// The records were built by placement new in blocks from LiAllocate, so each needs its destructor
// called and its block returned separately. The entities they name are left alone.
void LcTreeList::ClearParentStack()
{
    while (m_top) {
        ParentRecord *record = m_top;
        m_top = record->previous;
        record->~ParentRecord();
        LiDeallocate(record);
    }
    m_bottom = nullptr;
    m_parentCount = 0;
}

bool LcTreeList::InParentStack(_LtEntity *entity) const
{
    for (const ParentRecord *r = m_bottom; r; r = r->next)
        if (r->entity == entity)
            return true;
    return false;
}

// Moves the view one level down, or up when asked, by rotating the columns; the entity argument is
// not used. At depth 1, with columns showing R and A and B selected in the second, a step down
// shows A and B and puts R on the stack. A step up shows R and A again.
unsigned LcTreeList::ShuffleControls(_LtEntity *, int up)
{
    if (!m_initialised)
        return 0;
    if (!up) {
        void *block = LiAllocate(sizeof(ParentRecord));
        if (!block)
            return LcFw::kNoMemory;
        auto *record = new (block) ParentRecord;
        // Only the leftmost entity has to be remembered: the others stay in m_shown and move back
        // with their lists.
        record->entity = m_shown[0];
        record->previous = m_top;
        if (m_top)
            m_top->next = record;
        else
            m_bottom = record;
        m_top = record;
        ++m_parentCount;
        // The lists move one place to the left as they are, and the one
        // that drops out on the left comes in on the right: only it and
        // the new first column are filled again.
        LcWidgetListCtrl *out = m_columns[0];
        for (unsigned i = 0; i < m_depth; ++i) {
            m_columns[i] = m_columns[i + 1];
            m_shown[i] = m_shown[i + 1];
        }
        m_columns[m_depth] = out;
        // At depth 0 the column that drops out is also the new first one, so it must keep its
        // first-column style.
        if (m_depth > 0 && out) {
            out->ShowParent(0);
            out->ModifyStyle(kIndirectEntities, 0);
        }
        if (LcWidgetListCtrl *first = m_columns[0]) {
            first->ModifyStyle(0, kIndirectEntities);
            first->ShowParent(1);
        }
        // Relies on m_selected still being the entity chosen in the last column before the lists
        // moved.
        Show(m_depth, m_selected, 1);
        Arrange(width(), height());
        return 0;
    }
    // Nothing waits on the stack: there is no step up.
    if (!m_top)
        return 0;
    ParentRecord *record = m_top;
    _LtEntity *kept = record->entity;
    m_top = record->previous;
    if (m_top)
        m_top->next = nullptr;
    else
        m_bottom = nullptr;
    record->~ParentRecord();
    LiDeallocate(record);
    // Holds back the step down in the next LFM_UpdateSetEntity; that call or a new selection
    // clears it.
    m_justWentUp = 1;
    --m_parentCount;
    // The lists move one place to the right; the last comes in on the
    // left with the entity that waited on the stack.
    LcWidgetListCtrl *in = m_columns[m_depth];
    // Runs from right to left, so that no slot is overwritten before it has been copied.
    for (unsigned i = m_depth; i >= 1; --i) {
        m_columns[i] = m_columns[i - 1];
        m_shown[i] = m_shown[i - 1];
    }
    m_columns[0] = in;
    if (m_depth > 0 && m_columns[1]) {
        m_columns[1]->ShowParent(0);
        m_columns[1]->ModifyStyle(kIndirectEntities, 0);
    }
    if (in) {
        in->ModifyStyle(0, kIndirectEntities);
        // Emptied first, so that the parent item does not fill it twice.
        Show(0, nullptr, 0);
        // The count is already lowered: with two records before the step one is left and the
        // parent item stays, while after the last one it goes.
        in->ShowParent(m_parentCount > 0 ? 1 : 0);
    }
    Show(0, kept, 1);
    Arrange(width(), height());
    return 0;
}

// Takes the entity as the new root when that is allowed. Otherwise, with m_setEntityAdds on, a
// copy of a non-leaf is reported as an addition under the present root; anything else is ignored,
// still with answer 0.
unsigned LcTreeList::LFM_SetEntity(_LtEntity *entity, int redraw)
{
    if (CanSetEntity()) {
        LcEntityManager::SetEntity(entity);
        UpdateControls(redraw, nullptr);
    } else if (m_setEntityAdds && entity && !LiEntityIsLeaf(entity) && GetEntity()) {
        LFM_UpdateAddEntity(GetEntity(), LiEntityCopy(entity, nullptr));
    }
    return 0;
}

// Only the first entity of the chain counts, and an empty chain clears the root.
unsigned LcTreeList::LFM_SetEntity(_LtEntityRef *chain, int redraw)
{
    return LFM_SetEntity(chain ? chain->entity : nullptr, redraw);
}

unsigned LcTreeList::LFM_SelectEntity(_LtEntity *entity, void *window)
{
    // A message carrying this window is meant for the tree's first level, so it goes on to the
    // first column with that column's own window in its place.
    if (window == this) {
        if (LcWidgetListCtrl *first = m_columns[0]; first && first->HasWindow())
            LfSendEntityMsgToWindow(first->GetWindow(), LcFwId::LFM_SelectEntity, nullptr, entity,
                                    first->GetWindow(), nullptr, 0);
        return 0;
    }
    return LcCWnd::LFM_SelectEntity(entity, window);
}

unsigned LcTreeList::LFM_UpdateSelectEntity(_LtEntityRef *chain, void *window)
{
    // Window and entity are stored before UpdateControls, which reads both fields to fill the
    // columns to the right.
    m_selectWindow = static_cast<QWidget *>(window);
    m_selected = chain ? chain->entity : nullptr;
    m_justWentUp = 0;
    UpdateControls(1, m_selectWindow);
    return LcCWnd::LFM_UpdateSelectEntity(chain, window);
}

unsigned LcTreeList::LFM_UpdateSetEntity(_LtEntityRef *chain, void *window)
{
    const bool fromLast =
        m_columns[m_depth] && m_selectWindow && m_columns[m_depth]->GetWindow() == m_selectWindow;
    // The view moves down only for a selection in the last column, where no column is left to show
    // its children. In the other columns the refill below does that.
    if (!m_justWentUp && fromLast && m_shuffle && m_selected && !LiEntityIsLeaf(m_selected) &&
        Holds(m_expandable, m_selected)) {
        ShuffleControls(nullptr, 0);
        return LcCWnd::LFM_UpdateSetEntity(chain, window);
    }
    m_justWentUp = 0;
    UpdateControls(1, m_selectWindow);
    return LcCWnd::LFM_UpdateSetEntity(chain, window);
}

// The step up follows the stack, not the entity passed in.
unsigned LcTreeList::LFM_UpdateSelectParent(_LtEntity *entity)
{
    ShuffleControls(entity, 1);
    return 0;
}

unsigned LcTreeList::LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags)
{
    // An exchange that took effect rebuilds from the root, which also drops the stack and any
    // record naming the old entity.
    if (IsExchangeForMe(oldEntity, newEntity, flags) && Exchange(oldEntity, newEntity, flags))
        UpdateControls(1, nullptr);
    return 0;
}

unsigned LcTreeList::LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity)
{
    if (DropEntity(entity)) {
        LcEntityManager::SetEntity(nullptr);
        UpdateControls(1, nullptr);
    } else if (InParentStack(entity)) {
        // The root stays, but the rebuild clears the stack, so a later step up cannot bring back
        // the removed entity.
        UpdateControls(1, nullptr);
    }
    (void)parent;
    return 0;
}

unsigned LcTreeList::LFM_ModifyStyle(unsigned long long remove, unsigned long long add)
{
    CheckInitialised();
    const unsigned long long named = remove | add;
    constexpr unsigned long long kColumnBits = kTickBoxes | kEntityImages | kDragScroll;
    if (named & kColumnBits) {
        // Named bits are replaced and the rest kept: with tick boxes on, removing them and adding
        // images leaves images on and drag scroll as it was.
        m_columnStyle = (m_columnStyle & ~(named & kColumnBits)) | (add & kColumnBits);
        for (unsigned i = 0; i < kColumns; ++i)
            ApplyColumnStyle(i, remove & kColumnBits, add & kColumnBits);
    }
    if (named & kSetEntityAdds)
        m_setEntityAdds = (add & kSetEntityAdds) ? 1 : 0;
    if (named & kShuffle)
        m_shuffle = (add & kShuffle) ? 1 : 0;
    // The tree list's own bits share numbers with the plain window's, so
    // only the message map's bits are passed on.
    return LcMsgMap::LFM_ModifyStyle(remove, add);
}

unsigned LcTreeList::LFM_ModifyControl(unsigned id, void *value, int children)
{
    for (unsigned passed : kPassedOn) {
        if (id != passed)
            continue;
        // Columns without a window are skipped; those up to m_depth get the same value.
        for (LcWidgetListCtrl *list : m_columns)
            if (list && list->HasWindow())
                list->ModifyControl(id, value, 0);
        return 0;
    }
    switch (id) {
    case kMonitorControl:
        m_monitoredFlags = static_cast<unsigned>(reinterpret_cast<uintptr_t>(value));
        return 0;
    case kClosedMaskControl:
        m_closed = static_cast<_LtEntityMask *>(value);
        return 0;
    case kDepthControl:
        // The number travels in the pointer itself: a value of 2 asks for three columns.
        ResetTreeDepth(static_cast<unsigned>(reinterpret_cast<uintptr_t>(value)));
        return 0;
    case kExpandableControl:
        m_expandable = static_cast<_LtEntityMask *>(value);
        return 0;
    default:
        return LcMsgMap::LFM_ModifyControl(id, value, children);
    }
}

unsigned LcTreeList::LFM_GetValue(unsigned id, LtData *value)
{
    if (id < kFirstColumnValue || id > kLastColumnValue)
        return LcMsgMap::LFM_GetValue(id, value);
    const unsigned column = id - kFirstColumnValue;
    // The ids run in column order from kFirstColumnValue. A column beyond the depth or without a
    // window gives a null pointer while the answer is still 0, so the caller has to check the
    // pointer.
    LcWidgetListCtrl *list = column <= m_depth ? m_columns[column] : nullptr;
    value->type = LtTypeGenericPtr;
    value->value.ptr = list && list->HasWindow() ? list : nullptr;
    return 0;
}

void LcTreeList::resizeEvent(QResizeEvent *event)
{
    LcCWnd::resizeEvent(event);
    // Comes before Arrange because the first resize may be what creates the columns.
    CheckInitialised();
    if (m_initialised)
        Arrange(event->size().width(), event->size().height());
}

long LcTreeList::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned,
                                 unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(11);
    widget->SetToolBarResource(511);
    widget->SetMenuResource(3);
    auto *control = new (std::nothrow) LcTreeList(1, static_cast<QWidget *>(parent));
    if (!control)
        return 0x40000006;
    // Keeps CheckInitialised from making columns while the control is not yet tied to its widget,
    // through which GetListCtrl gets its lists.
    control->m_creating = 1;
    control->setWindowTitle(QString::fromUtf8(title ? title : ""));
    control->m_creating = 0;
    widget->SetWindow(control);
    // Shown only after SetWindow: the resize that comes with showing leads to CheckInitialised,
    // which looks up the widget owning this window.
    control->show();
    return 0;
}

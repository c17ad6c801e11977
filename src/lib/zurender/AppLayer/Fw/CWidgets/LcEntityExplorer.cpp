// The entity explorer: a tree and a list in one container.
#include "CWidgets/LcEntityExplorer.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Managers/LcWndMgr.h"
#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcWidgetListCtrl.h"
#include "Widgets/LcWidgetTreeCtrl.h"
#include "lisesman.h"
#include "lisystem.h"

#include <new>
#include <utility>

namespace
{
// Visible, splittable, may be given entities, deleted with its window,
// may be given entities indirectly.
constexpr unsigned long long kPartStyle = 865;
// Both bits are part of kPartStyle (865 is 0x361), so the list is created with them and Create has
// to take them off again.
constexpr unsigned long long kTakesEntities = 0x40, kTakesIndirectly = 0x200;
constexpr unsigned long long kFractions = 0x10000;
constexpr unsigned kDirectoryType = 1;
constexpr int kStandardToolBar = 511;

// The kit allocator throws when it has no memory.
template <class T, class... A>
T *Make(A &&...args)
{
    // Covers the allocation and the constructor alike; new frees the storage itself when the
    // constructor throws. Exceptions other than bad_alloc pass through.
    try {
        return new T(std::forward<A>(args)...);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void Forget(LcWidget *&widget)
{
    if (!widget)
        return;
    if (LcApplication *app = LfApp(); app && app->IsInitialised()) {
        // A widget the application has already taken off its books was
        // destroyed (and, made to be deleted with its window, deleted) there.
        if (!app->IsWidgetValid(widget)) {
            widget = nullptr;
            return;
        }
        app->WidgetWindowDestroyed(widget);
    }
    delete widget;
    widget = nullptr;
}
} // namespace

LcEntityExplorer::LcEntityExplorer(unsigned long long style, QWidget *parent)
    : LcCWndContainer(style | kFractions, parent)
{}

LcEntityExplorer::~LcEntityExplorer()
{
    if (LcWndMgr *manager = GetWndMgr()) {
        if (m_list)
            manager->RemoveWidget(m_list, 0);
        if (m_tree)
            manager->RemoveWidget(m_tree, 0);
    }
    // The members are cleared before the deletes, so a message that reaches the explorer meanwhile
    // finds null parts and returns early instead of using a widget that is being deleted.
    LcWidget *list = m_list, *tree = m_tree;
    m_list = nullptr;
    m_tree = nullptr;
    Forget(list);
    Forget(tree);
}

int LcEntityExplorer::Create()
{
    // Bit 0x2 in an answer means failure here. A part already made stays in its member when Create
    // gives up, and the destructor releases it.
    if (InitWidget() & 0x2)
        return 0;
    LcWndMgr *manager = GetWndMgr();
    m_tree = Make<LcWidgetTreeCtrl>();
    if (!m_tree || (m_tree->Create(this, "", kPartStyle) & 0x2) ||
        (manager->AddWidget(m_tree, nullptr, 0, 0.0) & 0x2))
        return 0;
    m_list = Make<LcWidgetListCtrl>();
    if (!m_list || (m_list->Create(this, "", kPartStyle) & 0x2))
        return 0;
    // With these styles off, the list does not take entities by itself; FeedList lends it 0x40 for
    // the length of one call.
    m_list->ModifyStyle(kTakesEntities | kTakesIndirectly, 0);
    if (manager->AddWidget(m_list, m_tree, LcWndMgr::kRightOf, kListFraction) & 0x2)
        return 0;
    return 1;
}

unsigned LcEntityExplorer::CalcSize(int resize)
{
    QWidget *parent = parentWidget();
    if (!parent)
        return LcFw::kNothingToDo;
    if (resize) {
        LcApplication *app = LfApp();
        // Metrics 0 and 1 serve as the margins, with negative ones taken as 0. Margins of 4 and 6
        // in a parent of 800 by 600 give (4, 6) and 792 by 588.
        const int mx = app ? std::max(app->GetMetrics(0), 0) : 0;
        const int my = app ? std::max(app->GetMetrics(1), 0) : 0;
        setGeometry(mx, my, parent->width() - 2 * mx, parent->height() - 2 * my);
    }
    return 0;
}

bool LcEntityExplorer::FromList(void *window) const
{
    // A null window has to be refused first, or it would match a list that has no window yet.
    return m_list && window && m_list->GetWindow() == window;
}

void LcEntityExplorer::FeedList(_LtEntityRef *chain, _LtEntity *entity)
{
    m_list->ModifyStyle(0, kTakesEntities);
    if (chain)
        m_list->SetEntity(chain, 1);
    else
        m_list->SetEntity(entity, 1);
    m_list->ModifyStyle(kTakesEntities, 0);
}

unsigned LcEntityExplorer::LFM_ModifyControl(unsigned id, void *value, int children)
{
    if (!m_tree || !m_list)
        return 0;
    if (id != kVerticalControl)
        return LcBaseWnd::LFM_ModifyControl(id, value, children);
    const int vertical = value ? 1 : 0;
    // The list's place is an argument of AddWidget, so turning the explorer means taking the list
    // out and adding it again next to the tree; an unchanged direction leaves the layout alone.
    if (vertical != m_vertical) {
        LcWndMgr *manager = GetWndMgr();
        manager->RemoveWidget(m_list, 0);
        manager->AddWidget(m_list, m_tree, vertical ? LcWndMgr::kBelow : LcWndMgr::kRightOf, kListFraction);
        ReDraw(1);
    }
    m_vertical = vertical;
    return 0;
}

unsigned LcEntityExplorer::LFM_SetEntity(_LtEntity *entity, int redraw)
{
    // The guard is up while LFM_UpdateSetEntity moves the list up; an entity sent back in during
    // that time could otherwise replace the directory just chosen.
    if (m_settingGuard || !m_tree)
        return 0;
    if (entity && LiEntityIsType(entity, kDirectoryType))
        m_directory = entity;
    return m_tree->SetEntity(entity, redraw);
}

unsigned LcEntityExplorer::LFM_SetEntity(_LtEntityRef *chain, int redraw)
{
    return LFM_SetEntity(chain ? chain->entity : nullptr, redraw);
}

unsigned LcEntityExplorer::LFM_UpdateSelectEntity(_LtEntityRef *chain, void *window)
{
    const unsigned answer = LcBaseWnd::LFM_UpdateSelectEntity(chain, window);
    // The list's own selection is not fed back to it.
    if (!m_list || FromList(window))
        return answer;
    if (chain && chain->entity && LiEntityIsType(chain->entity, kDirectoryType))
        m_directory = chain->entity;
    FeedList(chain, nullptr);
    return answer;
}

unsigned LcEntityExplorer::LFM_UpdateSetEntity(_LtEntityRef *chain, void *window)
{
    _LtEntity *first = chain ? chain->entity : nullptr;
    _LtEntity *parent = m_directory ? LfEntityParent(m_directory) : nullptr;
    // The directory's own entry, or the list's ".." item that stands for
    // the directory's parent, moves the list up.
    if (first && FromList(window) && parent && (first == m_directory || first == parent)) {
        // With the list showing B inside A, opening B or the item for A makes A the directory. The
        // guard goes up before the list is fed and stays up through the base call. A directory
        // without a parent does not get here.
        m_directory = parent;
        m_settingGuard = 1;
        FeedList(nullptr, parent);
    }
    const unsigned answer = LcBaseWnd::LFM_UpdateSetEntity(chain, window);
    m_settingGuard = 0;
    return answer;
}

unsigned LcEntityExplorer::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0)
        CalcSize(IsAutoResizable());
    return 0;
}

unsigned LcEntityExplorer::LFM_GetValue(unsigned id, LtData *value)
{
    if (id == kTreeValue || id == kListValue) {
        value->type = LtTypeGenericPtr;
        // Both are turned into LcWidget pointers before they become a void pointer, so a reader
        // can cast back to one type whichever part was asked for.
        value->value.ptr =
            id == kTreeValue ? static_cast<LcWidget *>(m_tree) : static_cast<LcWidget *>(m_list);
        return 0;
    }
    return LcBaseWnd::LFM_GetValue(id, value);
}

long LcEntityExplorer::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                       unsigned styleHigh, unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(12);
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined;
    // low 0x40 and high 0x1 give 0x100000040.
    const unsigned long long style = styleLow | (static_cast<unsigned long long>(styleHigh) << 32);
    auto *explorer = Make<LcEntityExplorer>(style, static_cast<QWidget *>(parent));
    if (!explorer)
        return 0x40000006;
    if (!explorer->Create()) {
        delete explorer;
        return 0x40000002;
    }
    if (style & LcBaseMgr::kStatusBarShown)
        explorer->ShowStatusBar(1);
    explorer->setWindowTitle(QString::fromUtf8(title ? title : ""));
    // With tool bars asked for, the standard one.
    if ((style & LcBaseMgr::kToolBars) && !(explorer->InitToolBarMgr() & 0x2))
        explorer->ShowToolBar(kStandardToolBar, 1);
    explorer->show();
    // Bound last, so the failure returns above do not leave the widget pointing at a deleted
    // explorer, though its base type is already 12 by then.
    widget->SetWindow(explorer);
    return 0;
}

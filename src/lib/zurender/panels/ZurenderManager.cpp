// The container of a page's archive tree and entity list.
#include "panels/ZurenderManager.h"

#include "custom/ZurenderCustomRender.h"
#include "panels/ZurenderEditLightDialog.h"
#include "runtime/ZurenderRuntime.h"

#include "lisesman.h"
#include "lisystem.h"

#include "Api/LcApplication.h"
#include "Api/LcFwTypes.h"
#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcTreeCtrl.h"
#include "Utils/LfEntityHelpers.h"
#include "registry/LcUSysRegistry.h"

#include <QApplication>
#include <QSplitter>
#include <QListWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// Builds and runs a page's two controls, an archive tree beside an entity list, over two kit
// directories that are destroyed with the manager. Create makes both controls or fails, and places
// them in a splitter at the width OnDestroyWidget stored earlier. Selection and deletion requests
// come through the handler methods, which treat session entities differently from others. Two
// nesting counts mark the manager's own edits, and one edit dialog, made on first use, serves the
// entities opened one after another.
_LtEntityMask *const kEveryClass = reinterpret_cast<_LtEntityMask *>(5);
constexpr LtNat32 kDirectory = 1, kArchive = 5, kLight = 7, kRenderStyle = 17, kForeground = 18,
                  kBackground = 19;
const LcUSysRegistry::Mode kWidthMode = LcUSysRegistry::Mode(9);

LtNat32 Kind(_LtEntity *entity)
{
    return entity ? LiEntityGetType(entity, nullptr) : 0;
}

// Framework error bits: bit 2 is a failure.
bool Failed(unsigned result)
{
    return (result & 2) != 0;
}
} // namespace

ZurenderManager::ZurenderManager(const char *widthKey, int kind) : m_width_key(widthKey), m_kind(kind) {}

ZurenderManager::~ZurenderManager()
{
    // The dialog has this manager as its owner and the controls display the two directories, so
    // these go before the directories are destroyed.
    m_edit_dialog.reset();
    DestroyWidgets();
    if (m_tree_directory)
        LiEntityDestroy(m_tree_directory);
    if (m_list_directory)
        LiEntityDestroy(m_list_directory);
}

int ZurenderManager::SplitWidth(int stored, int parentWidth)
{
    // With a parent 500 wide, a stored 700 becomes 500 and -20 becomes 0. The inner max keeps the
    // upper bound from falling below 0, which std::clamp does not allow.
    return std::clamp(stored, 0, std::max(parentWidth, 0));
}

unsigned ZurenderManager::Create(void *parent, const char *name, unsigned long long flags)
{
    const unsigned made = LcWidget::Create(parent, name, flags);
    if (Failed(made))
        return made;
    // Without the framework's creators nothing was made: a failure too.
    if (!HasWindow())
        return made | kRefused;
    auto *parentWindow = static_cast<QWidget *>(parent);
    const int parentWidth = parentWindow ? parentWindow->width() : 0;
    // Without a stored split the tree takes half the parent.
    const int stored = LcUSysRegistry::GetInt32(kSection, m_width_key, parentWidth / 2, kWidthMode);
    m_split = SplitWidth(stored, parentWidth);
    const unsigned list = CreateListWidget();
    const unsigned tree = CreateTreeWidget();
    // The windows are checked as well as the results, since a creator may report no error and
    // still make nothing. One missing control takes down the other and resets the container, so no
    // half-built page remains.
    if (Failed(list) || Failed(tree) || !m_list.HasWindow() || !m_tree.HasWindow()) {
        DestroyWidgets();
        LcBaseWindow::Reset();
        return list | tree | kRefused;
    }
    // The tree on the left at the split, the list taking the rest.
    QWidget *window = GetWindow();
    m_splitter = new QSplitter(Qt::Horizontal, window);
    m_splitter->setObjectName(QStringLiteral("zurenderManagerSplit"));
    m_splitter->setChildrenCollapsible(true);
    // The splitter becomes the Qt parent of both windows. The order of these two calls fixes which
    // size belongs to which: the tree is first in setSizes.
    m_splitter->addWidget(m_tree.GetWindow());
    m_splitter->addWidget(m_list.GetWindow());
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    // For a parent 600 wide and a split of 200 this asks for 200 and 400.
    m_splitter->setSizes({m_split, std::max(parentWidth - m_split, 0)});
    SetActive(1, 1);
    return 0;
}

unsigned ZurenderManager::CreateListWidget()
{
    const unsigned result = m_list.Create(GetWindow(), "", kWidgetStyle);
    if (Failed(result))
        return result;
    // The filter goes in before the directory, so the first listing is already filtered.
    m_list.SetEntityFilter(m_list_filter);
    if (m_list_directory)
        m_list.SetEntity(m_list_directory, 1);
    m_list.SetRClickMenuConf(kListMenuConfig);
    if (m_list_menu)
        m_list.SetRClickMenuFunc(m_list_menu);
    if (m_session_view_source)
        m_list.SetSessionViewSource(m_session_view_source);
    return result;
}

unsigned ZurenderManager::CreateTreeWidget()
{
    const unsigned result = m_tree.Create(GetWindow(), "", kWidgetStyle);
    if (Failed(result))
        return result;
    m_tree.SetEntityFilter(kEveryClass);
    m_tree.SetRClickMenuConf(kTreeMenuConfig);
    if (m_tree_menu)
        m_tree.SetRClickMenuFunc(m_tree_menu);
    // Set ahead of the directory, so the root is already hidden when the tree is filled.
    m_tree.HideRoot(1);
    if (m_tree_directory)
        m_tree.SetEntity(m_tree_directory, 1);
    if (m_session_view_source)
        m_tree.SetSessionViewSource(m_session_view_source);
    return result;
}

void ZurenderManager::SetSessionViewSource(std::function<ZurenderSessionView *()> source)
{
    // The parameter is emptied by the move; the calls below must pass the member.
    m_session_view_source = std::move(source);
    // Controls made already take it now (either may not exist yet).
    m_list.SetSessionViewSource(m_session_view_source);
    m_tree.SetSessionViewSource(m_session_view_source);
}

void ZurenderManager::DestroyWidgets()
{
    LcApplication *app = LfApp();
    // The list goes first: OnDestroyWidget measures the tree when it is told of the list's window,
    // and with the tree already gone no width would be stored.
    for (LcWidget *widget : {static_cast<LcWidget *>(&m_list), static_cast<LcWidget *>(&m_tree)}) {
        if (!widget->HasWindow())
            continue;
        // A control the application no longer knows is only reset, not destroyed a second time.
        if (app && app->IsWidgetValid(widget))
            app->DestroyWidget(widget);
        widget->Reset();
    }
}

_LtEntityRef *ZurenderManager::GetEntity()
{
    return nullptr;
}

_LtEntityRef *ZurenderManager::GetSelectedEntity()
{
    return nullptr;
}

unsigned ZurenderManager::OnSelectEntity(_LtEntity *entity, void *source)
{
    const LtNat32 kind = Kind(entity);
    // Directories and archives are refused only when the list is the source; the same entity
    // chosen in the tree goes on to the base handler.
    if (source && source == m_list.GetWindow() && (kind == kDirectory || kind == kArchive))
        return kRefused;
    return LcHandler::OnSelectEntity(entity, source);
}

unsigned ZurenderManager::OnSelectEntity(_LtEntityRef *chain, void *source)
{
    return OnSelectEntity(chain ? chain->entity : nullptr, source);
}

// A null entity means the one selected in the list. An entity outside the session, such as a list
// entry, is simply destroyed. For one in the session, the list entry of the same name goes too:
// deleting the session's "Sun" also removes the list's "Sun". Directories of the session are
// refused.
unsigned ZurenderManager::OnDeleteEntity(_LtEntity *entity)
{
    if (!entity)
        entity = SelectedListEntity();
    if (!entity)
        return kRefused;
    if (!m_list.IsInSession(entity))
        return LiEntityDestroy(entity);
    if (Kind(entity) == kDirectory)
        return kRefused;
    // The name is read before the entity goes.
    const std::string name = LfEntityName(entity);
    const unsigned result = LiEntityDestroy(entity);
    m_list.RemoveByName(name.c_str());
    return result;
}

unsigned ZurenderManager::OnDestroyWidget(void *window)
{
    if (window && window == m_list.GetWindow()) {
        if (QWidget *tree = m_tree.GetWindow())
            LcUSysRegistry::SetInt32(kSection, m_width_key, tree->width() + kStoredWidthMargin, kWidthMode);
    }
    return LcHandler::OnDestroyWidget(window);
}

int ZurenderManager::BeginDocumentEdit(int begin)
{
    // A count rather than a flag, so edits can nest: begin, begin, end leaves 1 and the outer edit
    // is still open. Each begin needs its matching end.
    m_document_edits += begin ? 1 : -1;
    return m_document_edits;
}

void ZurenderManager::BeginListUpdate(int begin)
{
    m_list_updates += begin ? 1 : -1;
}

_LtEntity *ZurenderManager::GetSelectedTreeEntity() const
{
    auto *tree = qobject_cast<QTreeWidget *>(m_tree.GetWindow());
    return tree ? LcTreeCtrl::EntityOf(tree->currentItem()) : nullptr;
}

_LtEntity *ZurenderManager::SelectedListEntity() const
{
    auto *list = qobject_cast<QListWidget *>(m_list.GetWindow());
    if (!list)
        return nullptr;
    const QList<QListWidgetItem *> items = list->selectedItems();
    if (items.isEmpty())
        return nullptr;
    // The row carries its entity as a plain pointer under the list control's own data role; with
    // several rows selected the first is taken.
    return static_cast<_LtEntity *>(items.front()->data(LcListCtrl::kEntityRole).value<void *>());
}

int ZurenderManager::EntityEditKind(_LtEntity *entity)
{
    switch (Kind(entity)) {
    case kBackground:
        return 3;
    case kForeground:
        return 2;
    case kLight:
        return 1;
    case kRenderStyle:
        return 4;
    default:
        // Also the answer for a null entity, whose kit type is read as 0.
        return 0;
    }
}

ZurenderEditLightDialog *ZurenderManager::GetEditDialog()
{
    if (!m_edit_dialog) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_edit_dialog = std::make_unique<ZurenderEditLightDialog>(m_state, m_runtime);
        QApplication::restoreOverrideCursor();
    }
    // Set on every call, not only after creation, because the same dialog is reused for entities
    // of different kinds.
    m_edit_dialog->SetKind(m_kind);
    m_edit_dialog->SetOwner(this);
    return m_edit_dialog.get();
}

void ZurenderManager::OpenEditDialog(_LtEntity *entity, const char *name)
{
    // Has to come before GetEditDialog, which hands m_kind to the dialog.
    m_kind = EntityEditKind(entity);
    ZurenderEditLightDialog *dialog = GetEditDialog();
    dialog->SetEntity(entity, name);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    if (ZurenderCustomRender *custom = m_runtime ? m_runtime->GetCustomRender() : nullptr)
        custom->SetLightEditActive(1);
}

void ZurenderManager::RefreshEditDialog(_LtEntity *entity)
{
    // While the dialog applies its own values, the resulting change notices must not load the
    // entity into it again, so they are dropped here.
    if (!m_edit_dialog || !m_edit_dialog->isVisible() || m_edit_dialog->IsApplying())
        return;
    if (entity)
        OpenEditDialog(entity, LfEntityName(entity).c_str());
    else
        m_edit_dialog->CancelIfShown(0);
}

void ZurenderManager::CancelEditDialog(int keepDocument)
{
    if (m_edit_dialog)
        m_edit_dialog->CancelIfShown(keepDocument);
}

void ZurenderManager::CloseEditDialog()
{
    m_edit_dialog.reset();
}

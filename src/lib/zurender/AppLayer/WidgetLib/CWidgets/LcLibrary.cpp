/*
 * Builds an archive browser from an entity explorer and two check boxes, and opens, creates, saves
 * and closes archives from its tool bar and menu. Create assembles the parts and shows the
 * session's archive root. After that the explorer reports back: LFM_UpdateSetEntity keeps tree and
 * list on the same entity, and LFM_UpdateSelectEntity records the selection that the save and
 * close commands start from. m_ready is set only when a root exists and both boxes were wrapped,
 * and the box handlers test it before touching the explorer.
 */
#include "CWidgets/LcLibrary.h"

#include "Api/LcApplication.h"
#include "Api/LcPrompter.h"
#include "Api/LcWidget.h"
#include "CWidgets/LcEntityExplorer.h"
#include "CWidgets/LfArchiveClosing.h"
#include "Managers/LcWndMgr.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LcResourceScope.h"
#include "Widgets/LcWidgetAnyWindow.h"
#include "Widgets/LcWidgetEntityExplorer.h"
#include "Widgets/LcWidgetListCtrl.h"
#include "Widgets/LcWidgetTreeCtrl.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

#include <QCheckBox>
#include <QFont>

#include <new>
#include <string>

namespace
{
// Added to the tree or list just before its SetEntity call and removed right after, so that the
// style is on only for the library's own calls.
constexpr unsigned long long kTakesEntities = 0x40;
constexpr LtNat32 kArchiveRootVariable = 0xC08405;
constexpr LtNat32 kLinkMode = 0x30000;
// Placement of the boxes: the first below the explorer, the second right
// of the first; the placement words given to each (cleared), and the one
// that hides the tree.
constexpr unsigned kPlacementWord = 1024, kHiddenWord = 32;
constexpr double kBelowExplorer = 0.95, kBesideFirstBox = 0.5;

// Turns an allocation failure into null, which Create tests for.
template <class T>
T *Make()
{
    try {
        return new T;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// The widget's window goes with its handle; the handle is taken off the
// application's books first when the application still keeps them.
void Forget(LcWidget *widget)
{
    if (!widget)
        return;
    if (LcApplication *app = LfApp(); app && app->IsInitialised()) {
        // An initialised application that no longer lists the handle means it is not deleted here.
        // Without an initialised application the handle is deleted directly.
        if (!app->IsWidgetValid(widget))
            return;
        app->WidgetWindowDestroyed(widget);
    }
    delete widget;
}
} // namespace

LcLibrary::LcLibrary(unsigned long long style, QWidget *parent) : LcCWndContainer(style, parent) {}

LcLibrary::~LcLibrary()
{
    // The placements are removed while the handles still exist, since the manager is given the
    // pointers. Null handles are skipped, because this also runs after a Create that stopped
    // halfway.
    LcWndMgr *manager = GetWndMgr();
    for (LcWidget *widget : {static_cast<LcWidget *>(m_treeBoxWidget),
                             static_cast<LcWidget *>(m_viewBoxWidget), static_cast<LcWidget *>(m_explorer)})
        if (manager && widget)
            manager->RemoveWidget(widget, 0);
    // The boxes go with their handles; the handles do not own them.
    delete m_treeBox;
    delete m_viewBox;
    // The box handles were never on the application's books (no window was
    // created for them): they go directly.
    delete m_treeBoxWidget;
    delete m_viewBoxWidget;
    Forget(m_explorer);
}

// Asks the session on each call, so a changed root is noticed; null when the variable cannot be
// read or is empty.
_LtEntity *LcLibrary::ArchiveRoot()
{
    LtData d{};
    if (LiEntityGetVariable(nullptr, kArchiveRootVariable, &d) & 2)
        return nullptr;
    return static_cast<_LtEntity *>(d.value.ptr);
}

// Returns 0 as soon as a needed part fails and leaves what was built to the destructor, which
// CreateForWidget triggers. A missing archive root is no failure: the result is still 1, with
// m_ready false.
int LcLibrary::Create()
{
    LcResourceScope scope;
    if (InitWidget() & 2)
        return 0;
    LcWndMgr *manager = GetWndMgr();
    m_explorer = Make<LcWidgetEntityExplorer>();
    if (!m_explorer || (m_explorer->Create(this, "", kExplorerStyle) & 2))
        return 0;
    // Both belong to the explorer; the destructor does not delete them.
    m_tree = m_explorer->GetTreeCtrl();
    m_list = m_explorer->GetListCtrl();
    if (!m_tree || !m_list)
        return 0;
    m_list->SetActive(1, 0);
    m_tree->HideRoot(1);
    m_tree->SetActive(1, 0);
    _LtEntity *root = ArchiveRoot();
    if (root) {
        m_tree->ModifyStyle(0, kTakesEntities);
        m_tree->SetEntity(root, 1);
        m_shown = root;
    }
    m_tree->ModifyStyle(kTakesEntities, 0);

    m_treeBoxWidget = Make<LcWidgetAnyWindow>();
    m_viewBoxWidget = Make<LcWidgetAnyWindow>();
    if (!m_treeBoxWidget || !m_viewBoxWidget)
        return 0;
    m_treeBox = new QCheckBox(LfNotifyText(kTreeBoxText), this);
    m_viewBox = new QCheckBox(LfNotifyText(kViewBoxText), this);
    m_treeBox->setObjectName(QString::number(kTreeBox));
    m_viewBox->setObjectName(QString::number(kViewBox));
    m_treeBox->setChecked(true);
    m_viewBox->setChecked(true);
    const bool wrapped = !(m_treeBoxWidget->SetWidgetWindow(m_treeBox) & 2) &&
                         !(m_viewBoxWidget->SetWidgetWindow(m_viewBox) & 2);
    connect(m_treeBox, &QCheckBox::clicked, this, [this] { OnTreeBox(); });
    connect(m_viewBox, &QCheckBox::clicked, this, [this] { OnViewBox(); });

    m_explorer->SetActive(1, 0);
    // The order matters: the first box is placed relative to the explorer and the second relative
    // to the first box, so each reference is added before it is used.
    manager->AddWidget(m_explorer, nullptr, 0, 0.0);
    manager->AddWidget(m_treeBoxWidget, m_explorer, LcWndMgr::kBelow, kBelowExplorer);
    manager->AddWidget(m_viewBoxWidget, m_treeBoxWidget, LcWndMgr::kRightOf, kBesideFirstBox);
    for (LcWidget *widget : {static_cast<LcWidget *>(m_explorer), static_cast<LcWidget *>(m_treeBoxWidget),
                             static_cast<LcWidget *>(m_viewBoxWidget)})
        manager->ModifyWidgetPlacementStyle(widget, kPlacementWord, 0);
    m_ready = root && wrapped;
    return 1;
}

// The widget receives its window only after Create has succeeded; a failed library is deleted
// here. The result is 0, 0x40000002 for a null widget or failed Create, or 0x40000006 when memory
// runs out.
long LcLibrary::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned,
                                unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(12);
    widget->SetToolBarResource(kResource);
    LcLibrary *library = nullptr;
    try {
        library = new LcLibrary(kContainerStyle, static_cast<QWidget *>(parent));
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    if (!library->Create()) {
        delete library;
        return 0x40000002;
    }
    library->setWindowTitle(QString::fromUtf8(title ? title : ""));
    library->LFM_ModifyStyle(0, LcBaseWnd::kKeepUpwardMessages);
    library->show();
    widget->SetWindow(library);
    return 0;
}

void LcLibrary::OnTreeBox()
{
    if (!m_ready) {
        // The click has already toggled the box, so it is set back to match the unchanged flag.
        m_treeBox->setChecked(m_treeFlag != 0);
        return;
    }
    m_treeFlag = !m_treeFlag;
    m_treeBox->setChecked(m_treeFlag != 0);
    if (auto *explorer = dynamic_cast<LcEntityExplorer *>(m_explorer->GetWindow())) {
        // The second argument removes placement words and the third adds them: showing the tree
        // takes kHiddenWord away, hiding it adds the word. The list's ShowParent runs opposite to
        // the tree, 1 while the tree is hidden.
        if (m_treeFlag)
            explorer->GetWndMgr()->ModifyWidgetPlacementStyle(m_tree, kHiddenWord, 0);
        else
            explorer->GetWndMgr()->ModifyWidgetPlacementStyle(m_tree, 0, kHiddenWord);
        m_list->ShowParent(m_treeFlag ? 0 : 1);
        explorer->ReDraw(1);
    }
}

void LcLibrary::OnViewBox()
{
    // Unlike the tree box, this flag flips even when the library is not ready; only the list's
    // view type is then left alone.
    m_viewFlag = !m_viewFlag;
    m_viewBox->setChecked(m_viewFlag != 0);
    if (m_ready) {
        m_viewType = m_viewFlag ? kCheckedViewType : kUncheckedViewType;
        m_list->SetEntityViewType(m_viewType);
    }
}

_LtEntity *LcLibrary::SelectedArchive() const
{
    return LfArchiveHolding(m_selected, {LiSessionGet(), ArchiveRoot()});
}

// Shared by tool bar and menu, so both use the same ids; an unknown id is ignored and the result
// is 0 in either case.
unsigned LcLibrary::Command(unsigned id)
{
    switch (id) {
    case kOpenArchive:
        OpenArchive();
        break;
    case kCloseArchive:
        CloseArchive();
        break;
    case kNewArchive:
        NewArchive();
        break;
    case kSaveArchive:
        SaveArchive();
        break;
    default:
        break;
    }
    return 0;
}

void LcLibrary::OpenArchive()
{
    std::string path;
    // A cancelled prompt and an empty path both end the command without creating anything.
    if (!LcPrompter::Get().ChooseFileToOpenOrSave(this, 0, kFilter, "rla", "", path) || path.empty())
        return;
    _LtEntity *archive = LiEntityCreateArchive(path.c_str(), path.c_str(), nullptr);
    if (!archive)
        return;
    if (LiEntitySetEntity(LiSessionGet(), archive, nullptr, kLinkMode) & 2) {
        // An archive that could not be attached to the session has no other holder here, so it is
        // destroyed at once.
        LiEntityDestroy(archive);
        return;
    }
    // A file that is no archive (its tree cannot be read) is refused: the
    // archive goes again.
    LtData followed{};
    if ((LiEntityGetVariable(archive, 6, &followed) & 2) || !followed.value.ptr)
        LiEntityDestroy(archive);
}

void LcLibrary::CloseArchive()
{
    _LtEntity *archive = SelectedArchive();
    if (!archive || !LfMayCloseArchive(this, archive))
        return;
    // Cleared before the archive goes, because the selection may be an entity inside it, and
    // LFM_DeleteEntity clears m_selected only when that very entity is reported.
    m_selected = nullptr;
    LiEntityDestroy(archive);
}

// Scans the chosen path as a directory through m_libraryMask and creates an archive from the
// result. The directory is destroyed here only if no archive could be made from it; after that, a
// failed attach destroys just the archive.
void LcLibrary::NewArchive()
{
    std::string path;
    if (!LcPrompter::Get().ChooseFileToOpenOrSave(this, 1, kFilter, "rla", "", path) || path.empty())
        return;
    _LtEntity *directory = LiEntityCreateDirectory(path.c_str(), m_libraryMask);
    if (!directory)
        return;
    _LtEntity *archive = LiEntityCreateArchive(path.c_str(), path.c_str(), directory);
    if (!archive) {
        LiEntityDestroy(directory);
        return;
    }
    if (LiEntitySetEntity(LiSessionGet(), archive, nullptr, kLinkMode) & 2)
        LiEntityDestroy(archive);
}

void LcLibrary::SaveArchive()
{
    if (_LtEntity *archive = SelectedArchive())
        LfSaveArchive(archive);
}

unsigned LcLibrary::LFM_ModifyControl(unsigned id, void *value, int children)
{
    if (id == kMaskControl) {
        // Only the pointer is kept and NewArchive uses it later, so the mask must live at least
        // that long.
        m_libraryMask = static_cast<_LtEntityMask *>(value);
        return 0;
    }
    return LcCWndContainer::LFM_ModifyControl(id, value, children);
}

unsigned LcLibrary::LFM_GetValue(unsigned id, LtData *value)
{
    // Hands out the explorer handle without giving up ownership; the destructor still deletes it.
    // A null value goes to the base class.
    if (id == kExplorerValue && value) {
        value->type = LtTypeGenericPtr;
        value->value.ptr = m_explorer;
        return 0;
    }
    return LcCWndContainer::LFM_GetValue(id, value);
}

// This and the next three overrides drop entities set or selected from outside and report 0, so
// the explorer keeps showing what Create or the user's own navigation chose.
unsigned LcLibrary::LFM_SetEntity(_LtEntity *, int)
{
    return 0;
}

unsigned LcLibrary::LFM_SetEntity(_LtEntityRef *, int)
{
    return 0;
}

unsigned LcLibrary::LFM_SelectEntity(_LtEntity *, void *)
{
    return 0;
}

unsigned LcLibrary::LFM_SelectEntity(_LtEntityRef *, void *)
{
    return 0;
}

unsigned LcLibrary::LFM_UpdateSetEntity(_LtEntityRef *chain, void *context)
{
    _LtEntity *entity = chain ? chain->entity : nullptr;
    if (!m_explorer)
        return 0;
    _LtEntity *root = ArchiveRoot();
    LtData parent{};
    if (root && entity && !(LiEntityGetVariable(root, 2, &parent) & 2) && parent.value.ptr == entity) {
        // The user went above the root: the list goes back.
        if (LcWidgetListCtrl *list = m_list) {
            list->ModifyStyle(0, kTakesEntities);
            // m_shown has not been changed yet, so it still names the entity shown before the step
            // upwards.
            list->SetEntity(m_shown, 1);
            list->ModifyStyle(kTakesEntities, 0);
        }
        return 0;
    }
    m_shown = entity;
    m_explorer->SetEntity(entity, 1);
    // The tree is expanded and selected only when the list sent the message.
    if (m_list && context == m_list->GetWindow() && entity) {
        m_tree->ExpandEntity(entity);
        m_tree->SelectEntity(entity, nullptr);
    }
    return 0;
}

unsigned LcLibrary::LFM_UpdateSelectEntity(_LtEntityRef *chain, void *)
{
    m_selected = chain ? chain->entity : nullptr;
    return 0;
}

unsigned LcLibrary::LFM_DeleteEntity(_LtEntity *entity, const char *name)
{
    // Keeps SelectedArchive from starting at an entity that is gone.
    if (entity && entity == m_selected)
        m_selected = nullptr;
    return LcCWndContainer::LFM_DeleteEntity(entity, name);
}

unsigned LcLibrary::LFM_SetFont(void *font)
{
    if (m_ready && font) {
        m_treeBox->setFont(*static_cast<const QFont *>(font));
        m_viewBox->setFont(*static_cast<const QFont *>(font));
    }
    return LcCWndContainer::LFM_SetFont(font);
}

unsigned LcLibrary::LFM_ButtonPress(LcBar *, unsigned id)
{
    return Command(id);
}

unsigned LcLibrary::LFM_MenuPress(unsigned id)
{
    return Command(id);
}

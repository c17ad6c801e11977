#include "CWidgets/LcArchiveManager.h"

#include "Api/LcApplication.h"
#include "Api/LcPrompter.h"
#include "Api/LcWidget.h"
#include "CWidgets/LcArchiveIcons.h"
#include "CWidgets/LcPDAManager.h"
#include "CWidgets/LcTreeCtrl.h"
#include "CWidgets/LfArchiveClosing.h"
#include "Managers/LcWndMgr.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfEntityHelpers.h"
#include "Utils/LfTexts.h"
#include "Widgets/LcWidgetArchiveManager.h"
#include "Widgets/LcWidgetListCtrl.h"
#include "Widgets/LcWidgetTreeCtrl.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QToolBar>

#include <new>

namespace
{
// Style of the tree and the list: visible, splittable, deleted with
// their window.
constexpr unsigned long long kPartStyle = 0x361;
// Style bit through which a control takes entities from SetEntity.
constexpr unsigned long long kTakesEntities = 0x40;
// The placement style word both views are given (cleared).
constexpr unsigned kPlacementWord = 1024;
// Session variables: the archive root, the current entity of a kind
// (0xC08800 + kind), the session's directory of a kind (0xC00C00 + kind);
// the session action that gives the archive directory of a kind.
constexpr LtNat32 kArchiveRootVariable = 0xC08405, kCurrentEntityBase = 0xC08800,
                  kKindDirectoryBase = 0xC00C00, kKindDirectoryAction = 0xC0800A;
// Entity variables: the parent, and the flag word whose bits hold back the
// trees' updates.
constexpr LtNat32 kParentVariable = 2, kNotifyFlagsVariable = 0x8009;
// Its bits 0x92, raised (0x40000000) around a change and lowered
// (0x80000000) after; variable 9 reads the flags.
constexpr LtNat32 kUpdateBits = 0x92, kRaiseBits = 0x40000000, kLowerBits = 0x80000000,
                  kEntityFlagsVariable = 9;
// Linking under a parent: made a child, kept by the parent.
constexpr LtNat32 kLinkMode = 0x30000;
// The deepest way the tree is opened down to a selection.
constexpr std::size_t kMaxExpandDepth = 256;
// The union operation of the kit's entity masks and its empty mask.
constexpr LtNat32 kMaskUnion = 0;
_LtEntityMask *const kEmptyMask = reinterpret_cast<_LtEntityMask *>(1);
// The ids in the order of the bar, with a separator (0) after 1528, 1529
// and 1530; the bit of each button (1533 has none and is always there).
struct Button
{
    unsigned id;
    unsigned bit;
};
constexpr Button kButtons[] = {{1525, 0x01}, {1526, 0x02}, {1527, 0x04}, {1528, 0x08},
                               {0, 0},       {1529, 0x10}, {0, 0},       {1530, 0x20},
                               {0, 0},       {1531, 0x40}, {1532, 0x80}, {1533, 0}};

LtNat32 Type(_LtEntity *entity)
{
    // The entity's own class: an archive answers the class of the tree it
    // stands for, and its own number as the link type.
    LtNat32 link = 0;
    const LtNat32 type = entity ? LiEntityGetType(entity, &link) : 0;
    return link ? link : type;
}

_LtEntity *PointerVariable(_LtEntity *entity, LtNat32 code)
{
    LtData d{};
    if (LiEntityGetVariable(entity, code, &d) & 2)
        return nullptr;
    return static_cast<_LtEntity *>(d.value.ptr);
}

// The file name part of a path, cut at its first ".".
std::string ArchiveName(const std::string &path)
{
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

template <class T>
T *Make()
{
    try {
        return new T;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// Deletes a widget handle the application may already have taken off its
// books (and then deleted with its window).
template <class T>
void Forget(T *&widget)
{
    if (!widget)
        return;
    if (LcApplication *app = LfApp(); app && app->IsInitialised()) {
        if (!app->IsWidgetValid(widget)) {
            widget = nullptr;
            return;
        }
        app->WidgetWindowDestroyed(widget);
    }
    delete widget;
    widget = nullptr;
}

// Shows the wait cursor for the life of the scope.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

void CancelRendering()
{
    if (LcApplication *app = LfApp())
        app->RenderCancel();
}

std::string Text(int key)
{
    std::string text;
    LfGetNotifyResourceString(key, text);
    return text;
}
} // namespace

LcArchiveManager::LcArchiveManager(unsigned long long style, QWidget *parent) : LcCWndContainer(style, parent)
{}

LcArchiveManager::~LcArchiveManager()
{
    if (LcWndMgr *manager = GetWndMgr()) {
        if (m_tree)
            manager->RemoveWidget(m_tree, 0);
        if (m_list)
            manager->RemoveWidget(m_list, 0);
    }
    // The tree and the list go with the manager, whoever made them: the
    // owning widget hands them over and keeps no count of them.
    Forget(m_tree);
    Forget(m_list);
}

int LcArchiveManager::Create(LcWidget *owner)
{
    if (InitWidget() & 2)
        return 0;
    auto *widget = dynamic_cast<LcWidgetArchiveManager *>(owner);
    m_tree = widget ? widget->NewTreeCtrl() : Make<LcWidgetTreeCtrl>();
    m_list = widget ? widget->NewListCtrl() : Make<LcWidgetListCtrl>();
    if (!m_tree || !m_list)
        return 0;
    if (m_tree->Create(this, "", kPartStyle) & 2)
        return 0;
    m_tree->EnableDragScroll(1);
    if (m_list->Create(this, "", kPartStyle) & 2)
        return 0;
    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(16, 16));
    connect(m_toolBar, &QToolBar::actionTriggered, this, [this](QAction *action) {
        const unsigned id = action->data().toUInt();
        if (id)
            Command(id);
    });
    ResolveRoot();
    BuildView();
    BuildToolBar();
    return 1;
}

long LcArchiveManager::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned,
                                       unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(12);
    LcArchiveManager *manager = nullptr;
    try {
        manager = new LcArchiveManager(kContainerStyle, static_cast<QWidget *>(parent));
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    if (!manager->Create(widget)) {
        delete manager;
        return 0x40000002;
    }
    manager->setWindowTitle(QString::fromUtf8(title ? title : ""));
    manager->show();
    widget->SetWindow(manager);
    return 0;
}

QAction *LcArchiveManager::Action(unsigned id) const
{
    if (!m_toolBar)
        return nullptr;
    for (QAction *action : m_toolBar->actions())
        if (!action->isSeparator() && action->data().toUInt() == id)
            return action;
    return nullptr;
}

std::vector<unsigned> LcArchiveManager::ToolBarLayout() const
{
    std::vector<unsigned> ids;
    if (m_toolBar)
        for (QAction *action : m_toolBar->actions())
            ids.push_back(action->isSeparator() ? 0 : action->data().toUInt());
    return ids;
}

void LcArchiveManager::ReDraw(int erase)
{
    // The bar takes the top strip; the widgets what is below it.
    QRect client = rect();
    if (m_toolBar) {
        const int height = m_toolBar->sizeHint().height();
        m_toolBar->setGeometry(client.left(), client.top(), client.width(), height);
        client.setTop(client.top() + height);
    }
    if (IsActive() && GetWndMgr())
        GetWndMgr()->ReDraw(&client, erase);
}

bool LcArchiveManager::SessionExists() const
{
    return LiSessionGet() != nullptr;
}

void LcArchiveManager::ResolveRoot()
{
    m_root = nullptr;
    m_kindMask = nullptr;
    if (m_kind) {
        const LtNat32 kind = m_kind;
        m_kindMask = LiEntityMaskOperation(kEmptyMask, kMaskUnion, 1, &kind);
        _LtEntity *directory = nullptr;
        LtData args[2] = {RlDataNat32(m_kind), RlDataPointer(&directory)};
        if (!(LiEntityAction(nullptr, kKindDirectoryAction, args) & 2))
            m_root = directory;
    } else {
        m_root = PointerVariable(nullptr, kArchiveRootVariable);
    }
}

_LtEntityMask *LcArchiveManager::Filter() const
{
    if (m_kind || m_callerFilter == UnsetFilter())
        return m_kindMask;
    return m_callerFilter;
}

void LcArchiveManager::BuildView()
{
    LcWndMgr *manager = GetWndMgr();
    if (!manager || !m_tree || !m_list)
        return;
    manager->RemoveWidget(m_tree, 0);
    manager->RemoveWidget(m_list, 0);
    if (m_treeMode) {
        m_tree->HideRoot(0);
        manager->AddWidget(m_tree, nullptr, 0, 0.0);
        manager->ModifyWidgetPlacementStyle(m_tree, kPlacementWord, 0);
        m_tree->ShowWindow(1);
        m_list->ShowWindow(0);
        m_tree->SetActive(1, 0);
        m_tree->SetEntityFilter(Filter());
        auto *tree = dynamic_cast<LcTreeCtrl *>(m_tree->GetWindow());
        if (tree && tree->GetEntity() == m_root) {
            // The same root: its items are read anew (the changes made with
            // notifications held back reached no item).
            tree->UpdateControls(0);
        } else {
            m_tree->ModifyStyle(0, kTakesEntities);
            m_tree->SetEntity(m_root, 1);
            m_tree->ModifyStyle(kTakesEntities, 0);
        }
        m_tree->HideRoot(1);
    } else {
        manager->AddWidget(m_list, nullptr, 0, 0.0);
        manager->ModifyWidgetPlacementStyle(m_list, kPlacementWord, 0);
        m_list->ShowWindow(1);
        m_tree->ShowWindow(0);
        m_list->SetActive(1, 0);
        _LtEntity *shown = m_selected ? m_selected : m_root;
        const LtNat32 type = Type(shown);
        if (shown && type != kDirectoryType && type != kArchiveType)
            shown = PointerVariable(shown, kParentVariable);
        m_listFolder = shown;
        m_list->ModifyStyle(0, kTakesEntities);
        m_list->SetEntity(shown, 1);
        m_list->ModifyStyle(kTakesEntities, 0);
        m_list->SetEntityFilter(Filter());
    }
    LcMsgMap::LFM_SetActive(1, 1);
    ReDraw(1);
    // Hiding the root and activating the tree rebuilt its items: the way to
    // the selection is opened last.
    if (m_treeMode && m_selected)
        if (auto *tree = dynamic_cast<LcTreeCtrl *>(m_tree->GetWindow()))
            ExpandTo(*tree, m_selected);
}

void LcArchiveManager::ExpandTo(LcTreeCtrl &tree, _LtEntity *entity)
{
    // The way down from the root: the entity's parents up to its archive's
    // tree top, then the archive itself.
    std::vector<_LtEntity *> way;
    for (_LtEntity *e = entity; e && e != m_root && way.size() < kMaxExpandDepth;
         e = PointerVariable(e, kParentVariable)) {
        way.push_back(e);
        if (!PointerVariable(e, kParentVariable))
            if (_LtEntity *archive = ArchiveOf(e); archive && archive != e)
                way.push_back(archive);
    }
    for (auto it = way.rbegin(); it != way.rend(); ++it) {
        // The archive's item stands for its tree top, which has none.
        QTreeWidgetItem *item = tree.FindItem(*it, true);
        if (!item)
            continue;
        if (!tree.ExpandedOnce(item))
            tree.ExpandEntity(*it, item);
        item->setExpanded(true);
    }
    tree.LFM_SelectEntity(entity, nullptr);
}

void LcArchiveManager::BuildToolBar()
{
    if (!m_toolBar)
        return;
    m_toolBar->clear();
    // The three separators sit after the archive buttons, after 1529 and
    // after 1530; each goes with the buttons before it.
    const bool separators[3] = {(m_configuration & 0x0F) != 0, (m_configuration & 0x10) != 0,
                                (m_configuration & 0x20) != 0};
    int separator = 0;
    for (const Button &button : kButtons) {
        if (button.id == 0) {
            if (separators[separator++])
                m_toolBar->addSeparator();
            continue;
        }
        if (button.bit && !(m_configuration & button.bit))
            continue;
        QAction *action = m_toolBar->addAction(LcArchiveIcons::Icon(button.id), ToolTipText(button.id));
        action->setData(button.id);
        if (button.id == kToggleView)
            action->setCheckable(true);
    }
    UpdateToolBarState();
    ReDraw(1);
}

unsigned LcArchiveManager::FlagsOf(_LtEntity *entity) const
{
    return LfArchiveFlags(entity);
}

_LtEntity *LcArchiveManager::ArchiveOf(_LtEntity *entity) const
{
    return LfArchiveHolding(entity, {m_root});
}

void LcArchiveManager::UpdateToolBarState()
{
    const bool session = SessionExists();
    _LtEntity *archive = ArchiveOf(m_selected);
    const unsigned flags = FlagsOf(archive ? archive : m_selected);
    const bool writable = archive && !(flags & kProtectedFlags);
    const bool selectedArchive = Type(m_selected) == kArchiveType && writable;
    const struct
    {
        unsigned id;
        bool enabled;
    } rules[] = {
        {kNewArchive, session},
        {kOpenArchive, session},
        {kCloseArchive, selectedArchive || (writable && m_selected)},
        {kSaveArchive, (selectedArchive || (writable && m_selected)) && (flags & kModifiedFlag)},
        {kCopyInto, writable},
        {kArchiveList, session},
        {kToggleView, session},
        {kUpOneLevel, session && !m_treeMode},
        {kWebPage, true},
    };
    for (const auto &rule : rules)
        if (QAction *action = Action(rule.id))
            action->setEnabled(rule.enabled);
    if (QAction *toggle = Action(kToggleView))
        toggle->setChecked(m_treeMode != 0);
}

void LcArchiveManager::Suppress(bool on)
{
    if (!m_root)
        return;
    if (on) {
        // Only the bits the root did not have already are lowered again:
        // lowering all of them would take the root's own rights away.
        LtData flags{};
        m_raisedBits = (LiEntityGetVariable(m_root, kEntityFlagsVariable, &flags) & 2)
                           ? kUpdateBits
                           : kUpdateBits & ~flags.value.n32;
        const LtData d = RlDataNat32(kRaiseBits | kUpdateBits, LtTypeBitfield);
        LiEntitySetVariable(m_root, kNotifyFlagsVariable, &d);
    } else if (m_raisedBits) {
        const LtData d = RlDataNat32(kLowerBits | m_raisedBits, LtTypeBitfield);
        LiEntitySetVariable(m_root, kNotifyFlagsVariable, &d);
        m_raisedBits = 0;
    }
}

unsigned LcArchiveManager::LinkUnderRoot(_LtEntity *archive)
{
    if (!m_root)
        return 2;
    Suppress(true);
    const unsigned status = LiEntitySetEntity(m_root, archive, nullptr, kLinkMode);
    Suppress(false);
    // The views heard nothing while the notifications were held: they are
    // built again over the new archive.
    if (!(status & 2))
        BuildView();
    return status;
}

unsigned LcArchiveManager::Command(unsigned id)
{
    switch (id) {
    case kNewArchive:
        NewArchive();
        break;
    case kOpenArchive:
        OpenArchive();
        break;
    case kCloseArchive:
        CloseArchive();
        break;
    case kSaveArchive:
        SaveArchive();
        break;
    case kCopyInto:
        CopyInto();
        break;
    case kArchiveList:
        RunArchiveList();
        break;
    case kToggleView:
        m_treeMode = !m_treeMode;
        BuildView();
        break;
    case kUpOneLevel:
        UpOneLevel();
        break;
    case kWebPage:
        LcPrompter::Get().OpenAddress(kWebAddress);
        break;
    default:
        return 0;
    }
    UpdateToolBarState();
    return 0;
}

void LcArchiveManager::NewArchive()
{
    std::string path;
    if (!LcPrompter::Get().ChooseFileToOpenOrSave(this, 1, Text(kFilterText), "rla", Text(kNewTitleText),
                                                  path))
        return;
    CancelRendering();
    WaitCursor wait;
    const std::string name = ArchiveName(path);
    if (path.empty())
        return;
    _LtEntity *directory = LiEntityCreateDirectory(name.c_str(), m_kindMask);
    if (!directory)
        return;
    _LtEntity *archive = LiEntityCreateArchive(name.c_str(), path.c_str(), directory);
    if (!archive) {
        LiEntityDestroy(directory);
        return;
    }
    if (LinkUnderRoot(archive) & 2)
        LiEntityDestroy(archive);
}

void LcArchiveManager::OpenArchive()
{
    std::string path;
    if (!LcPrompter::Get().ChooseFileToOpenOrSave(this, 0, Text(kFilterText), "lga", "", path))
        return;
    const std::string name = ArchiveName(path);
    if (name.empty())
        return;
    CancelRendering();
    WaitCursor wait;
    _LtEntity *archive = LiEntityCreateArchive(name.c_str(), path.c_str(), nullptr);
    if (!archive)
        return;
    if (LinkUnderRoot(archive) & 2) {
        LiEntityDestroy(archive);
        return;
    }
    // A file that is no archive is refused rather than shown as an archive
    // that cannot be opened.
    if (!PointerVariable(archive, 6)) {
        Suppress(true);
        LiEntityDestroy(archive);
        Suppress(false);
        BuildView();
    }
}

void LcArchiveManager::CloseArchive()
{
    _LtEntity *archive = ArchiveOf(m_selected);
    if (!archive || (FlagsOf(archive) & kProtectedFlags))
        return;
    if (!LfMayCloseArchive(this, archive))
        return;
    m_selected = nullptr;
    m_listFolder = nullptr;
    Suppress(true);
    LiEntityDestroy(archive);
    Suppress(false);
    BuildView();
}

void LcArchiveManager::SaveArchive()
{
    if (_LtEntity *archive = ArchiveOf(m_selected))
        LfSaveArchive(archive);
}

void LcArchiveManager::CopyInto()
{
    if (!m_selected)
        return;
    _LtEntity *current = PointerVariable(nullptr, kCurrentEntityBase + m_kind);
    if (!current)
        return;
    _LtEntity *copy = LiEntityCopy(current, nullptr);
    if (!copy)
        return;
    Suppress(true);
    const unsigned status = LiEntitySetEntity(m_selected, copy, nullptr, kLinkMode);
    Suppress(false);
    if (status & 2)
        LiEntityDestroy(copy);
    else
        BuildView();
}

void LcArchiveManager::RunArchiveList()
{
    CancelRendering();
    LcPDAManager dialog(this);
    LcPrompter::Get().RunModal(&dialog);
    m_treeMode = 1;
    m_selected = nullptr;
    m_listFolder = nullptr;
    BuildView();
}

void LcArchiveManager::UpOneLevel()
{
    if (!m_listFolder || m_listFolder == m_root)
        return;
    _LtEntity *parent = PointerVariable(m_listFolder, kParentVariable);
    _LtEntity *shown = nullptr;
    if (!parent) {
        shown = m_root;
    } else {
        _LtEntity *reference = PointerVariable(nullptr, kKindDirectoryBase + m_kind);
        if (!reference && m_kind == 0)
            reference = m_root;
        if (!reference)
            return;
        shown = parent == PointerVariable(reference, kParentVariable) ? m_root : parent;
    }
    m_listFolder = shown;
    m_list->ModifyStyle(0, kTakesEntities);
    m_list->SetEntity(shown, 1);
    m_list->ModifyStyle(kTakesEntities, 0);
}

unsigned LcArchiveManager::LFM_ModifyControl(unsigned id, void *value, int children)
{
    const auto word = static_cast<unsigned>(reinterpret_cast<uintptr_t>(value));
    switch (id) {
    case kFilterControl: {
        auto *mask = static_cast<_LtEntityMask *>(value);
        if (mask != m_callerFilter) {
            m_callerFilter = mask;
            ResolveRoot();
            BuildView();
            UpdateToolBarState();
        }
        return 0;
    }
    case kKindControl:
        m_kind = word;
        ResolveRoot();
        BuildView();
        UpdateToolBarState();
        return 0;
    case kLevelControl:
        m_level = word;
        m_configuration = word ? kFullBar : kBasicBar;
        BuildToolBar();
        return 0;
    case kButtonsControl:
        m_configuration = word & 0xFF;
        BuildToolBar();
        return 0;
    default:
        return LcCWndContainer::LFM_ModifyControl(id, value, children);
    }
}

unsigned LcArchiveManager::LFM_SetEntity(_LtEntity *entity, int flag)
{
    if (!entity || !PointerVariable(entity, 7) || Type(entity) == kSessionType)
        return 0;
    if (!m_kind && !m_passingSelection)
        m_listFolder = entity;
    return LcCWndContainer::LFM_SetEntity(entity, flag);
}

unsigned LcArchiveManager::LFM_SetEntity(_LtEntityRef *chain, int flag)
{
    return LFM_SetEntity(chain ? chain->entity : nullptr, flag);
}

unsigned LcArchiveManager::LFM_DeleteEntity(_LtEntity *entity, const char *name)
{
    if (entity && entity == m_selected)
        m_selected = nullptr;
    else if (entity && entity == m_listFolder)
        m_listFolder = nullptr;
    return LcCWndContainer::LFM_DeleteEntity(entity, name);
}

unsigned LcArchiveManager::LFM_UpdateSetEntity(_LtEntityRef *chain, void *context)
{
    _LtEntity *entity = chain ? chain->entity : nullptr;
    if (!m_treeMode && entity) {
        // An entity of the manager's kind is a leaf the list keeps showing;
        // any other (a folder, with no kind set a directory or an archive)
        // is opened in the list.
        const LtNat32 type = Type(entity);
        const bool ofKind = m_kind ? type == m_kind : type != kDirectoryType && type != kArchiveType;
        if (ofKind)
            return 0;
        m_listFolder = entity;
        m_list->ModifyStyle(0, kTakesEntities);
        m_list->SetEntity(entity, 1);
        m_list->ModifyStyle(kTakesEntities, 0);
    }
    return LcCWndContainer::LFM_UpdateSetEntity(chain, context);
}

unsigned LcArchiveManager::LFM_UpdateSelectEntity(_LtEntityRef *chain, void *context)
{
    m_selected = chain ? chain->entity : nullptr;
    UpdateToolBarState();
    ++m_passingSelection;
    const unsigned result = LcCWndContainer::LFM_UpdateSelectEntity(chain, context);
    --m_passingSelection;
    return result;
}

unsigned LcArchiveManager::LFM_UpdateDeleteEntity(_LtEntityRef *chain)
{
    Suppress(true);
    const unsigned result = LcCWndContainer::LFM_UpdateDeleteEntity(chain);
    Suppress(false);
    return result;
}

unsigned LcArchiveManager::LFM_UpdateMessage(unsigned message, long wParam)
{
    Suppress(true);
    const unsigned result = LcCWndContainer::LFM_UpdateMessage(message, wParam);
    Suppress(false);
    return result;
}

unsigned LcArchiveManager::LFM_SetFont(void *font)
{
    const unsigned result = LcCWndContainer::LFM_SetFont(font);
    if (font)
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setFont(*static_cast<const QFont *>(font));
    return result;
}

unsigned LcArchiveManager::LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned variable)
{
    if (variable == 0 || variable == kArchiveRootVariable) {
        if (variable == 0 && !newEntity) {
            m_root = nullptr;
        } else {
            ResolveRoot();
            BuildView();
        }
        m_selected = nullptr;
        UpdateToolBarState();
    }
    return LcCWndContainer::LFM_ExchangeEntity(oldEntity, newEntity, variable);
}

unsigned LcArchiveManager::LFM_ButtonPress(LcBar *, unsigned id)
{
    return Command(id);
}

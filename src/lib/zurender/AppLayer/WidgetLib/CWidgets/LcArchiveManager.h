#pragma once
// LcArchiveManager: the window of the archive manager widget (type 78). It
// shows the kit's archives (".rla" files and their directories of
// entities) under one root, as a tree or as a flat list of one folder, and
// its tool bar creates, opens, closes, saves and fills archives, runs the
// session's archive-list dialog, switches tree and list and climbs the
// list one level.
//
// The tool bar is a QToolBar above the widgets; its actions carry their
// command ids (1525-1533) as data and their bitmaps are drawn here. The
// configuration byte decides which buttons exist; the buttons that exist
// are enabled from the selected entity's archive flags each time the
// selection, the view or an archive changes.
//
// Every change the manager makes to the archive tree is made with the
// root's notification bits raised, so that the trees showing the root are
// not rebuilt half-way. Closing an archive with unsaved changes asks first
// (save, discard or cancel); cancelling keeps it open and modified.
#include "CWidgets/LcCWndContainer.h"

#include <string>
#include <vector>

class QAction;
class QToolBar;
class LcWidget;
class LcWidgetListCtrl;
class LcWidgetTreeCtrl;
struct _LtEntityMask;

class LcArchiveManager : public LcCWndContainer
{
public:
    // Tool bar commands.
    static constexpr unsigned kNewArchive = 1525, kOpenArchive = 1526, kCloseArchive = 1527,
                              kSaveArchive = 1528, kCopyInto = 1529, kArchiveList = 1530, kToggleView = 1531,
                              kUpOneLevel = 1532, kWebPage = 1533;
    static constexpr int kToolBarResource = 631;
    // Controls.
    static constexpr unsigned kFilterControl = 0x10002, kKindControl = 0x4E0000, kLevelControl = 0x4E0001,
                              kButtonsControl = 0x4E0002;
    // Button bits of the configuration: the full bar, and the bar of level 0
    // (archive list, tree/list, up).
    static constexpr unsigned kFullBar = 255, kBasicBar = 224;
    static constexpr unsigned long long kContainerStyle = 0x50261;
    // Kit entity types and the archive flags of variable 28 (0x1C): 0x2 an
    // archive with unsaved changes; 0x4 a write-protected one, and the kit
    // also raises 0x1 on an archive it may not write.
    static constexpr unsigned kDirectoryType = 1, kArchiveType = 5, kSessionType = 12;
    static constexpr unsigned kModifiedFlag = 0x2, kProtectedFlags = 0x5;
    // The caller filter's "unset" value.
    static _LtEntityMask *UnsetFilter() { return reinterpret_cast<_LtEntityMask *>(5); }
    // Texts: the archive file filter and the new-archive dialog's title.
    static constexpr int kFilterText = 8639, kNewTitleText = 8700;
    static constexpr const char *kWebAddress = "https://www.example.com/rayloom/";

    explicit LcArchiveManager(unsigned long long style = kContainerStyle, QWidget *parent = nullptr);
    ~LcArchiveManager() override;

    // Makes the tree and the list (through owner's NewTreeCtrl and
    // NewListCtrl when owner is an archive manager widget; the manager
    // deletes them with itself), resolves the
    // root and builds the view and the tool bar: 0 when a widget cannot be
    // made.
    int Create(LcWidget *owner);

    // The creator of widget type 78.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

    QToolBar *ToolBar() const { return m_toolBar; }
    // The action of a command, or null when the configuration left it out.
    QAction *Action(unsigned id) const;
    // The ids of the bar's actions and separators (0) in order.
    std::vector<unsigned> ToolBarLayout() const;
    LcWidgetTreeCtrl *Tree() const { return m_tree; }
    LcWidgetListCtrl *List() const { return m_list; }
    _LtEntity *Root() const { return m_root; }
    _LtEntity *Selected() const { return m_selected; }
    _LtEntity *ListFolder() const { return m_listFolder; }
    bool TreeMode() const { return m_treeMode != 0; }
    unsigned Configuration() const { return m_configuration; }
    unsigned ArchiveKind() const { return m_kind; }
    unsigned ArchiveLevel() const { return m_level; }

    // Runs a tool bar command, as a press of its button does; 0.
    unsigned Command(unsigned id);
    // Enables the buttons by the rules of the selection and the session.
    void UpdateToolBarState();
    // The archive entity (kit type 5) the entity is or lies in, among the
    // archives under the root; null when there is none.
    _LtEntity *ArchiveOf(_LtEntity *entity) const;

    void ReDraw(int erase) override;

    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override;
    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    unsigned LFM_SetEntity(_LtEntityRef *chain, int flag) override;
    unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name) override;
    unsigned LFM_UpdateSetEntity(_LtEntityRef *chain, void *context) override;
    unsigned LFM_UpdateSelectEntity(_LtEntityRef *chain, void *context) override;
    unsigned LFM_UpdateDeleteEntity(_LtEntityRef *chain) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned variable) override;
    unsigned LFM_UpdateMessage(unsigned message, long wParam) override;
    unsigned LFM_ButtonPress(LcBar *bar, unsigned id) override;

private:
    void ResolveRoot();
    void BuildView();
    void BuildToolBar();
    // Opens the tree's items down to the entity and selects it.
    void ExpandTo(class LcTreeCtrl &tree, _LtEntity *entity);
    _LtEntityMask *Filter() const;
    bool SessionExists() const;
    unsigned FlagsOf(_LtEntity *entity) const;
    // Links an archive under the root with notifications held back.
    unsigned LinkUnderRoot(_LtEntity *archive);
    void Suppress(bool on);

    void NewArchive();
    void OpenArchive();
    void CloseArchive();
    void SaveArchive();
    void CopyInto();
    void RunArchiveList();
    void UpOneLevel();

    unsigned m_kind = 0;
    unsigned m_level = 0;
    unsigned m_configuration = kBasicBar;
    _LtEntityMask *m_callerFilter = UnsetFilter();
    _LtEntityMask *m_kindMask = nullptr;
    _LtEntity *m_root = nullptr;
    _LtEntity *m_selected = nullptr;
    _LtEntity *m_listFolder = nullptr;
    int m_treeMode = 1;
    LcWidgetTreeCtrl *m_tree = nullptr;
    LcWidgetListCtrl *m_list = nullptr;
    int m_passingSelection = 0;
    // The root's bits that Suppress raised and lowers again.
    unsigned m_raisedBits = 0;
    QToolBar *m_toolBar = nullptr;
};

#pragma once
// ZurenderManager: the widget container of the light, scenery and render
// pages: an archive tree on one side and the page's entity list on the
// other, split at a width the registry keeps per page (section "Vistrel",
// the key the subclass names). The subclasses fill in what their page
// does with the list's entities; the container refuses what no page may
// do: deleting a directory, selecting a directory or an archive in the
// list.
//
// The container is the handler of its own window: the framework hands it
// the selection and deletion of its widgets' entities and their
// destruction.
#include "panels/ZurenderListCtrl.h"

#include "Api/LcHandler.h"
#include "Widgets/LcWidgetCWndContainer.h"
#include "panels/ZurenderWidgetTreeCtrl.h"

#include <functional>

#include <memory>

class LcOpState;
class QSplitter;
struct _rclickmenu;
class ZurenderEditLightDialog;
class ZurenderRuntime;
class ZurenderSessionView;
struct _LtEntity;
struct _LtEntityMask;

class ZurenderManager : public LcWidgetCWndContainer
{
public:
    static constexpr const char *kSection = "Vistrel";
    // The style of the container and its two widgets.
    static constexpr unsigned long long kWidgetStyle = 609;
    // The framework's right-click menu configurations of the list and the
    // tree, and the tree's entity filter.
    static constexpr unsigned kListMenuConfig = 120, kTreeMenuConfig = 380;
    // Added to the tree's width when the split is stored.
    static constexpr int kStoredWidthMargin = 5;
    // The refusal of the framework's handlers.
    static constexpr unsigned kRefused = 2;

    // Both bases bring the framework's allocation; the window's is used.
    static void *operator new(std::size_t size) { return LcBaseWindow::operator new(size); }
    static void operator delete(void *block) { LcBaseWindow::operator delete(block); }

    // widthKey names the registry value of the split (kept as given).
    ZurenderManager(const char *widthKey, int kind);
    ~ZurenderManager() override;
    ZurenderManager(const ZurenderManager &) = delete;
    ZurenderManager &operator=(const ZurenderManager &) = delete;

    // The container in parent (a QWidget), then its tree and list split at
    // the stored width. 0, or the framework's error bits (the container is
    // then reset).
    unsigned Create(void *parent, const char *name, unsigned long long flags) override;

    // What the pages fill in.
    virtual _LtEntity *CreateNewEntity() = 0;
    virtual void ShowEntity(_LtEntity *entity) = 0;
    virtual void OnListEntityAdded(_LtEntity *entity) = 0;
    virtual void OnListEntityRemoved(_LtEntity *entity) = 0;
    virtual void OnListEntityRenamed(_LtEntity *entity) { OnListEntityAdded(entity); }
    virtual void RefreshFromDocument() = 0;
    virtual void OnElementChange(const void *change) = 0;
    virtual void ResetForNewDocument() = 0;
    // The floating edit dialog of the list's entities, made on first use
    // and kept hidden between uses. Open targets it on a copy of entity
    // named name and shows it; Refresh shows entity again while the dialog
    // is on screen and not writing (none cancels it); Cancel cancels it
    // when shown (keepDocument: the review keeps the temporary version);
    // Close deletes it.
    ZurenderEditLightDialog *GetEditDialog();
    ZurenderEditLightDialog *FindEditDialog() const { return m_edit_dialog.get(); }
    void OpenEditDialog(_LtEntity *entity, const char *name);
    void RefreshEditDialog(_LtEntity *entity);
    virtual void CloseEditDialog();
    virtual void CancelEditDialog(int keepDocument);

    // The right-click menus the list and the tree show (before Create).
    using MenuFunc = unsigned (*)(_rclickmenu **, void *);
    void SetMenus(MenuFunc list, MenuFunc tree)
    {
        m_list_menu = list;
        m_tree_menu = tree;
    }
    MenuFunc GetListMenu() const { return m_list_menu; }
    MenuFunc GetTreeMenu() const { return m_tree_menu; }

    // Destroys the list and the tree widgets.
    virtual void DestroyWidgets();
    virtual unsigned CreateListWidget();
    virtual unsigned CreateTreeWidget();

    // Handler operations.
    _LtEntityRef *GetEntity() override;
    _LtEntityRef *GetSelectedEntity() override;
    unsigned OnSelectEntity(_LtEntity *entity, void *source) override;
    unsigned OnSelectEntity(_LtEntityRef *chain, void *source) override;
    unsigned OnDeleteEntity(_LtEntity *entity) override;
    unsigned OnDestroyWidget(void *window) override;
    unsigned OnSetEntity(_LtEntity *entity, void *context) override = 0;

    // Nesting counts of the manager's own edits: a non-zero argument adds
    // one, zero takes one away. The first answers the new count.
    int BeginDocumentEdit(int begin);
    void BeginListUpdate(int begin);
    int GetDocumentEditCount() const { return m_document_edits; }
    int GetListUpdateCount() const { return m_list_updates; }

    // The entity of the tree's current item, or null.
    _LtEntity *GetSelectedTreeEntity() const;
    // The entity of the list's first selected item, or null.
    _LtEntity *SelectedListEntity() const;

    // 1 light, 2 foreground, 3 background, 4 render style, else 0.
    static int EntityEditKind(_LtEntity *entity);
    // The split: the stored width held to 0 .. parentWidth.
    static int SplitWidth(int stored, int parentWidth);

    ZurenderListCtrl &GetList() { return m_list; }
    ZurenderWidgetTreeCtrl &GetTree() { return m_tree; }
    const char *GetWidthKey() const { return m_width_key; }
    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    int GetSplit() const { return m_split; }

    // The directories the tree and the list show; the manager destroys
    // both.
    void SetTreeDirectory(_LtEntity *directory) { m_tree_directory = directory; }
    void SetListDirectory(_LtEntity *directory) { m_list_directory = directory; }
    _LtEntity *GetTreeDirectory() const { return m_tree_directory; }
    _LtEntity *GetListDirectory() const { return m_list_directory; }
    void SetListFilter(_LtEntityMask *mask) { m_list_filter = mask; }
    void SetState(LcOpState *state) { m_state = state; }
    LcOpState *GetState() const { return m_state; }
    void SetRuntime(ZurenderRuntime *runtime) { m_runtime = runtime; }
    ZurenderRuntime *GetRuntime() const { return m_runtime; }
    // Where the list and the tree find the session view whose drop zones a
    // drag from them switches on (asked at each press).
    void SetSessionViewSource(std::function<ZurenderSessionView *()> source);

private:
    const char *m_width_key;
    int m_kind;
    _LtEntityMask *m_list_filter = nullptr;
    _LtEntity *m_tree_directory = nullptr;
    _LtEntity *m_list_directory = nullptr;
    int m_document_edits = 0;
    int m_list_updates = 0;
    LcOpState *m_state = nullptr;
    ZurenderRuntime *m_runtime = nullptr;
    int m_split = 0;
    ZurenderListCtrl m_list;
    ZurenderWidgetTreeCtrl m_tree;
    std::function<ZurenderSessionView *()> m_session_view_source;
    QSplitter *m_splitter = nullptr;
    MenuFunc m_list_menu = nullptr;
    MenuFunc m_tree_menu = nullptr;
    std::unique_ptr<ZurenderEditLightDialog> m_edit_dialog;
};

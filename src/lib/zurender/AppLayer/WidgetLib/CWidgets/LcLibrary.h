#pragma once
// LcLibrary: the window of the library browser widget (type 64). It shows
// the archives under the session's archive root in an entity explorer (a
// tree beside a list) and opens, closes, creates and saves archives. Two
// check boxes under the explorer switch the tree on and off and switch the
// list between large and small images. The browser keeps its own root:
// entities set on it from outside are ignored, and going above the root in
// the list is undone at once.
#include "CWidgets/LcCWndContainer.h"

class QCheckBox;
class LcWidgetAnyWindow;
class LcWidgetEntityExplorer;
class LcWidgetListCtrl;
class LcWidgetTreeCtrl;
struct _LtEntityMask;

class LcLibrary : public LcCWndContainer
{
public:
    static constexpr unsigned kOpenArchive = 1309, kCloseArchive = 1310, kNewArchive = 1311,
                              kSaveArchive = 1312;
    static constexpr unsigned kTreeBox = 2004, kViewBox = 2005;
    static constexpr int kTreeBoxText = 8541, kViewBoxText = 8542, kResource = 615;
    static constexpr unsigned kMaskControl = 0x400000, kExplorerValue = 1000;
    static constexpr unsigned long long kContainerStyle = 0x10261, kExplorerStyle = 0x50261;
    static constexpr const char *kFilter = "Rayloom Archive (*.rla)|*.rla|All Files (*.*)|*.*||";
    // List view types with the second box checked and unchecked.
    static constexpr unsigned kCheckedViewType = 0, kUncheckedViewType = 2;

    explicit LcLibrary(unsigned long long style = kContainerStyle, QWidget *parent = nullptr);
    ~LcLibrary() override;

    // Makes the explorer and the boxes: 0 when the explorer or a box
    // cannot be made. Without an archive root the browser starts empty
    // and is not ready (its boxes then do nothing).
    int Create();
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

    LcWidgetEntityExplorer *Explorer() const { return m_explorer; }
    LcWidgetTreeCtrl *Tree() const { return m_tree; }
    LcWidgetListCtrl *List() const { return m_list; }
    QCheckBox *TreeBox() const { return m_treeBox; }
    QCheckBox *ViewBox() const { return m_viewBox; }
    bool IsReady() const { return m_ready != 0; }
    bool TreeShown() const { return m_treeFlag != 0; }
    unsigned ListViewType() const { return m_viewType; }
    _LtEntity *Selected() const { return m_selected; }
    _LtEntity *Shown() const { return m_shown; }

    // Runs command 1309-1312; other ids do nothing. 0.
    unsigned Command(unsigned id);
    void OnTreeBox();
    void OnViewBox();

    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override;
    unsigned LFM_GetValue(unsigned id, LtData *value) override;
    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    unsigned LFM_SetEntity(_LtEntityRef *chain, int flag) override;
    unsigned LFM_SelectEntity(_LtEntity *entity, void *context) override;
    unsigned LFM_SelectEntity(_LtEntityRef *chain, void *context) override;
    unsigned LFM_UpdateSetEntity(_LtEntityRef *chain, void *context) override;
    unsigned LFM_UpdateSelectEntity(_LtEntityRef *chain, void *context) override;
    unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_ButtonPress(LcBar *bar, unsigned id) override;
    unsigned LFM_MenuPress(unsigned id) override;

private:
    static _LtEntity *ArchiveRoot();
    _LtEntity *SelectedArchive() const;
    void OpenArchive();
    void CloseArchive();
    void NewArchive();
    void SaveArchive();

    LcWidgetEntityExplorer *m_explorer = nullptr;
    LcWidgetTreeCtrl *m_tree = nullptr;
    LcWidgetListCtrl *m_list = nullptr;
    LcWidgetAnyWindow *m_treeBoxWidget = nullptr;
    LcWidgetAnyWindow *m_viewBoxWidget = nullptr;
    QCheckBox *m_treeBox = nullptr;
    QCheckBox *m_viewBox = nullptr;
    int m_treeFlag = 1;
    int m_viewFlag = 1;
    unsigned m_viewType = kCheckedViewType;
    int m_ready = 0;
    _LtEntityMask *m_libraryMask = reinterpret_cast<_LtEntityMask *>(5);
    _LtEntity *m_selected = nullptr;
    _LtEntity *m_shown = nullptr;
};

#pragma once
// LcOmFindObject: the dockable bar that finds model items by property
// conditions. Its left half is a sheet of model trees that sets the scope
// (the items to search in); its right half is the condition grid; below
// them are the three find commands (first, next, all), the match-case check
// box, the search mode and "prune below".
//
// A find turns the grid and the options into a find specification, runs the
// kernel's find over the scope and makes the found items the review's
// selection. The specification is kept in the review state's
// find-specification element, written as one named edit each time it
// changes, and the bar and its grid follow changes of that element made
// elsewhere.
//
// Find-next continues the last find only while the scope and the conditions
// are unchanged and the last find found an item; otherwise it starts again
// from the first match. GUI thread only.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <ctime>
#include <memory>

#include "bars/LcOmBar.h"
#include "bars/LcOmResizableDialogBar.h"
#include "find/LcOmFindList.h"
#include "find/LcOmFindListOwner.h"
#include "find/LcOmFindTreeSheet.h"
#include "find/LcOpFindSpec.h"
#include "selection/LcOpSelection.h"
#include "watcher/LcOpStateWatcher.h"

class LcOaPathLink;
class LcOpFind;

class LcOmFindObject : public LcOmResizableDialogBar,
                       public LcOmBar<LcOmFindObject>,
                       public LcOpStateWatcher,
                       public LcOmFindListOwner
{
public:
    static constexpr const char *kComponentName = "LcOmFindObject";
    static constexpr const char *kComponentSource = "src/lib/zugui/LcOmFindObject";
    // The bar's component, not the state watcher's.
    using LcOmBar::Initialise;
    using LcOmBar::IsInitialised;
    using LcOmBar::Terminate;
    enum ItemSelection
    {
        eFIND_FIRST = 1,
        eFIND_NEXT = 2,
        eFIND_ALL = 4
    };

    // The bar's control id in the frame's bar table, and its template.
    static constexpr unsigned kBarId = 59401;
    static constexpr unsigned kTemplate = 13085;
    // Controls of the template.
    static constexpr int kFindFirstId = 13310;
    static constexpr int kFindNextId = 13132;
    static constexpr int kFindAllId = 13152;
    static constexpr int kMatchCaseId = 13312;
    static constexpr int kSearchModeId = 13313;
    static constexpr int kPruneBelowId = 13314;
    static constexpr int kLabelId = 13368;
    static constexpr int kScopeId = 13315;
    static constexpr int kGridId = 13304;
    // Texts: the bar's title, the grid's column titles, the undo texts, the
    // search modes and the messages.
    static constexpr unsigned kTitle = 13176;
    static constexpr unsigned kCategoryTitle = 13218;
    static constexpr unsigned kPropertyTitle = 13219;
    static constexpr unsigned kConditionTitle = 13220;
    static constexpr unsigned kValueTitle = 13221;
    static constexpr unsigned kUndoFind = 13225;
    static constexpr unsigned kUndoCase = 13247;
    static constexpr unsigned kUndoPrune = 13248;
    static constexpr unsigned kUndoMode = 13249;
    static constexpr unsigned kModeSelectedText = 13273;
    static constexpr unsigned kModeBelowText = 13274;
    static constexpr unsigned kModeAllText = 13275;
    static constexpr unsigned kNothingFoundText = 13141;
    static constexpr unsigned kNoSpecText = 13203;
    // The section of the grid's column widths.
    static constexpr const char *kColumnSection = "Find";
    // The part bit the bar watches: the scene.
    static constexpr unsigned kPartScene = 0x20000;
    // The first size, each side no larger than the screen's.
    static constexpr int kInitialWidth = 600;
    static constexpr int kInitialHeight = 200;

    explicit LcOmFindObject(QWidget *parent = nullptr);
    ~LcOmFindObject() override;

    // Binds the bar to the review state: title, control layout, the grid's
    // columns and rows, the search modes, the scope sheet. 0 in every case;
    // nothing without a state.
    int Init(LcOpState *state);

    // Shows or hides the bar; its trees and grid update only while shown.
    void DelayShow(int show);
    void OnUpdateCmdUI(QWidget *target, int disableIfNoHandler) override;
    // The controls follow the bar's size, and the sheet its placeholder.
    void OnClientSize() override;
    // Ignored while a find runs.
    void OnLButtonDblClk(const QPoint &point) override;
    void Notify(unsigned parts, Access access) override;

    // Rebuilds the specification from the grid and the options: 1 when it
    // has conditions and was written to the review.
    int RefreshFindSpec() { return MakeFindSpec(&m_spec); }

    // The commands of the bar's buttons and options.
    void OnFindFirst();
    void OnFindNext();
    void OnFindAll();
    void OnCaseSensitiveChange();
    void OnFindBelowChange();
    void OnPruneBelowChange();
    // Enables the three find commands when the grid is complete, or while a
    // value editor is open.
    void OnUpdateFindButtons();
    int CanFind() const;
    // The end of a drag of a column divider of the grid.
    void OnEnddragListCtrl();

    // What the grid asks of the bar.
    void MakeFindSpec() override { MakeFindSpec(&m_spec); }
    void UpdateFindSpec(const LcOpFindSpec &spec) override;
    void UpdateCaseSensitivity(int summary) override;
    int GetMatchCase() override;
    void ShowSearchOptions(int pruneBelow, unsigned searchMode) override;
    void UpdatePruneBelow(int pruneBelow);
    void UpdateFindBelow(unsigned searchMode);

    // The last second of the local calendar day of time: 23:59:59 local
    // time, which is not 86399 seconds after midnight on a day that
    // changes to or from daylight-saving time.
    static std::time_t EndOfLocalDay(std::time_t time);

    LcOpState *GetBarState() const { return m_state; }
    LcOmFindList &GetGrid() { return m_grid; }
    LcOmFindTreeSheet &GetSheet() { return m_sheet; }
    const LcOpSelection &GetResults() const { return m_results; }
    LcOpSelection &GetScope() { return m_scope; }
    const LcOpFindSpec &GetFindSpec() const { return m_spec; }
    const LcOpFind *GetCurrentFind() const { return m_find.get(); }
    int GetFound() const { return m_found; }
    int IsBusy() const { return m_busy; }
    QPushButton *GetFindButton(ItemSelection kind) const;
    QCheckBox *GetMatchCaseBox() const { return m_match_case; }
    QCheckBox *GetPruneBelowBox() const { return m_prune_below; }
    QComboBox *GetSearchModeBox() const { return m_search_mode; }

protected:
    QSize BuildTemplate(QWidget *client, const char *templateName) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // However the bar comes to be shown or hidden, its trees and grid
    // follow.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int MakeFindSpec(LcOpFindSpec *spec);
    void CommitFindSpecChanges(unsigned undoText);
    int FindItem(ItemSelection kind);
    void SetSelection();
    void UpdateDialog();
    // Steps the current find once; its current path (null when none).
    const LcOaPathLink *FindNext();
    // The scope from the sheet into spec; everything when none is chosen.
    void TakeScope(LcOpFindSpec *spec);
    // Fills selection with the whole model.
    void SelectEverything(LcOpSelection *selection) const;
    // Commits an open grid editor and rebuilds the specification.
    void CloseGridEditor();
    void ShowMessage(unsigned textId) const;
    void LayOutSheet();

    LcOpState *m_state = nullptr;
    LcOpSelection m_results;
    LcOpSelection m_scope;
    LcOpSelection m_last_scope;
    int m_busy = 0;
    LcOmFindTreeSheet m_sheet;
    LcOmFindList m_grid;
    LcOpFindSpec m_spec;
    std::unique_ptr<LcOpFind> m_find;
    int m_found = 0;

    QPointer<QPushButton> m_find_first;
    QPointer<QPushButton> m_find_next;
    QPointer<QPushButton> m_find_all;
    QPointer<QCheckBox> m_match_case;
    QPointer<QComboBox> m_search_mode;
    QPointer<QCheckBox> m_prune_below;
    QPointer<QLabel> m_label;
    QPointer<QWidget> m_scope_place;
    // The grid's header, whose button releases end divider drags.
    QPointer<QWidget> m_header;
};

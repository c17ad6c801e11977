// LcAmMainFrame: the viewer's main window: the menu, a toolbar of the
// view's commands with the saved-viewpoints button (its arrow drops down
// the document's saved views; the button applies the first), a status bar
// with the prompt pane and the caps-, num- and scroll-lock panes, tooltips
// and prompts from the localised texts, and the splash at start. Closing
// it stores its placement for the next run.
#pragma once

#include <QMainWindow>

#include <functional>
#include <map>
#include <vector>

#include "LcAmDispatch.h"

class LcAmDoc;
class LcAmView;
class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

class LcAmMainFrame : public QMainWindow
{
public:
    static constexpr int kIdSavedViews = 32786;
    static constexpr int kIdToolbar = 59392;
    static constexpr int kIdStatusBar = 59393;
    // Longest tooltip, in characters.
    static constexpr int kMaxTooltip = 79;

    explicit LcAmMainFrame(LcAmDoc *doc);
    ~LcAmMainFrame() override;

    // The frame's creation: false when the view's control cannot be made.
    bool Create();
    LcAmView *GetActiveView() const { return m_view; }
    QAction *GetAction(int id) const;
    QToolBar *GetToolBar() const { return m_toolbar; }
    QToolButton *GetSavedViewsButton() const { return m_saved_button; }

    // Builds the saved-views list; for a real button shows the menu below
    // it when at least one entry got an id.
    void OnToolbarDropDown(int button);
    void ApplySavedView(int id);
    const std::vector<LcAmDispatch> &GetSavedViews() const { return m_saved_views; }

    // Routes a command: the view's, the application's, or a saved view's.
    void OnCommand(int id);
    // Refreshes every command's enabled and checked state.
    void UpdateCommandUI();
    // "<document> - <program>", the document marked "(incomplete)" while
    // the view shows it without all of its geometry.
    void UpdateTitle();
    void UpdateRecentFiles();
    // The progress of a long open in the message pane, drawn at once (the
    // open holds the event loop): the control's message and the percentage;
    // a negative percentage puts the idle text back.
    void ShowProgress(int percent, const QString &message);

    // How a drop-down menu is shown (QMenu::exec below the button unless a
    // test gives another).
    std::function<void(QMenu *, const QPoint &)> m_menu_runner;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Files dropped on the window: the first local file opens as File Open
    // opens it.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *AddCommand(int id, const QString &fallback);
    void LocaliseMainMenu();
    void UpdateLockPanes();
    // What the refresh timer does: the commands' states and the lock panes.
    void RefreshBars();

    LcAmDoc *m_doc;
    LcAmView *m_view = nullptr;
    QToolBar *m_toolbar = nullptr;
    QToolButton *m_saved_button = nullptr;
    QMenu *m_file_menu = nullptr;
    QMenu *m_view_menu = nullptr;
    QMenu *m_help_menu = nullptr;
    QLabel *m_caps = nullptr;
    QLabel *m_num = nullptr;
    QLabel *m_scroll = nullptr;
    std::map<int, QAction *> m_actions;
    std::vector<QAction *> m_recent_actions;
    std::vector<LcAmDispatch> m_saved_views;
    bool m_placement_saved = false;
};

#pragma once
// LcOmFindBar: the dockable bar that finds review comments.
//
// A sheet of three pages holds the criteria: author, body, id, status and
// match case (name page), the date (date page) and the comment sources to
// search (source page). The find walks every holder of every chosen source,
// tests each comment against all criteria and lists the matches in a
// six-column list (holder name, body, date, author, id, status) whose rows
// the bar holds: row i shows result record i. A header click sorts; a row
// chosen makes its holder current with that comment.
//
// Results are valid only while the holders they stand on are unchanged: each
// source that gave results is watched through a notifier registered with it,
// and any change clears the list, as do the state's load, scene and document
// changes. A notifier that clears the list from inside the state's
// notification keeps its lock until the notification is over: the lock and
// the notifier are retired then, never while the state calls them.
//
// Patterns match as LcOmCommentPattern says, on Unicode characters; without
// match case both sides are upper-cased first. Times compare in local time
// against a clock that tests can replace. GUI thread only.

#include <QPointer>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "bars/LcOmBar.h"
#include "bars/LcOmResizableDialogBar.h"
#include "comments/LcOmCommentPattern.h"
#include "comments/LcOmFindCommentList.h"
#include "lists/LcOmListCtrl.h"
#include "state/LcOpNotify.h"
#include "watcher/LcOpStateWatcher.h"

class LcOmDatePage;
class LcOmFindBar;
class LcOmFindNamePage;
class LcOmPluginPage;
class LcOpComment;
class LcOpCommentList;
class LcOpLock;
class QPushButton;
class QTabWidget;

// Told by a comment source when its holders change: clears the bar's results.
class LcOmCommentNotify : public LcOpNotify
{
public:
    explicit LcOmCommentNotify(LcOmFindBar *bar) : m_bar(bar) {}
    LcOmCommentNotify(const LcOmCommentNotify &) = default;
    LcOmCommentNotify &operator=(const LcOmCommentNotify &) = default;

    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;
    int RevokeOk(LcOpLock *) override { return 1; }
    void Revoke(LcOpLock *) override {}

private:
    LcOmFindBar *m_bar;
};

class LcOmFindBar : public LcOmResizableDialogBar,
                    public LcOmBar<LcOmFindBar>,
                    public LcOpStateWatcher,
                    public LcOmListOwnerData
{
public:
    static constexpr const char *kComponentName = "LcOmFindBar";
    static constexpr const char *kComponentSource = "src/lib/zugui/LcOmFindBar";
    // The bar's component, not the state watcher's.
    using LcOmBar::Initialise;
    using LcOmBar::IsInitialised;
    using LcOmBar::Terminate;
    enum MatchResult
    {
        eNO_MATCH = 1,
        eMATCH = 2,
        eSTOP = 4
    };

    // The bar's control id in the frame's bar table, and its template.
    static constexpr unsigned kBarId = 59397;
    static constexpr unsigned kTemplate = 13104;
    // Controls: the results list, the sheet's placeholder, the find button.
    static constexpr int kListId = 13212;
    static constexpr int kSheetId = 13218;
    static constexpr int kFindId = 13213;
    // Texts: the bar's title, the message when nothing matches.
    static constexpr unsigned kTitle = 13177;
    static constexpr unsigned kNothingFoundText = 13141;
    // Where the column widths are kept.
    static constexpr const char *kSection = "Find";
    static constexpr const char *kColumnSubSection = "Find Columns";
    // State parts that end the results: a load, the scene, the document's
    // tree and its models; with the selection bit a choice made outside the
    // list unselects its row.
    static constexpr unsigned kPartScene = 0x20000;
    static constexpr unsigned kPartsClear = 0x30130000;
    static constexpr unsigned kPartSelection = 0x100;
    // Seconds in the date page's month and its recent unit (an hour).
    static constexpr std::int64_t kMonthSeconds = 2592000;
    static constexpr std::int64_t kRecentUnitSeconds = 3600;
    // The size of a cell's text buffer: longer texts are cut.
    static constexpr int kCellTextSize = 260;

    explicit LcOmFindBar(QWidget *parent = nullptr);
    ~LcOmFindBar() override;

    // Binds the bar to the review state: layout, sheet, title, columns. 0
    // for a null state, else 1.
    int Init(LcOpState *state);

    // The find command: starts a find, or asks a running one to stop.
    void OnFind();
    // Whether the find button is enabled (no find runs).
    int CanFind() const { return !m_busy; }
    // Drops every result and releases every source watch.
    void ClearResults();
    void UnSelectAll();
    // Tests the comment at index of list against the criteria.
    MatchResult FindNext(int index, const LcOpCommentList *list);
    // The author or body test: an empty pattern passes, an empty subject
    // fails any other, else the wildcard match (both sides upper-cased
    // without match case). 1 when the subject passes.
    static int TextPasses(LcOmCommentPattern *matcher, const QString &pattern, const unsigned short *subject,
                          int matchCase);
    // Sorts by the column's key: ascending, or descending when the same
    // column was last sorted ascending.
    void OnColumnclickSort(int column);
    // A row became selected: its holder becomes current with the comment.
    void OnItemChangedSel(int row);

    // Copies text into a buffer of size bytes: at most size - 1 bytes, up to
    // the first control character (a line break ends a list cell), never
    // cutting a UTF-8 character in two; always terminated (size > 0).
    static void CopyBuffer(char *buffer, const char *text, int size);

    // The time the date criteria count from; the system clock by default.
    void SetClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }

    LcOpState *GetBarState() const { return m_state; }
    LcOmListCtrl *GetList() { return &m_list; }
    const LcOmFindCommentList &GetResults() const { return m_results; }
    QTabWidget *GetSheet() const { return m_sheet; }
    LcOmFindNamePage *GetNamePage() const { return m_name_page; }
    LcOmDatePage *GetDatePage() const { return m_date_page; }
    LcOmPluginPage *GetPluginPage() const { return m_plugin_page; }
    QPushButton *GetFindButton() const { return m_find_button; }
    int GetSortedColumn() const { return m_sorted_column; }
    int GetNumWatches() const { return int(m_watches.size()); }
    LcOmCommentPattern &GetMatcher() { return m_matcher; }

    // State watcher.
    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;
    void NotifyEvent(const LcOpStateEvent *event, Access access) override;

    // The rows' texts and icons.
    QString GetCellText(int row, int column) override;
    int GetRowImage(int row) override;

    void OnClientSize() override;

protected:
    QSize BuildTemplate(QWidget *client, const char *templateName) override;

private:
    struct Watch
    {
        std::unique_ptr<LcOmCommentNotify> notify;
        LcOpLock *lock;
    };

    friend class LcOmCommentNotify;
    // Clears the results from inside a notification of the state.
    void ClearFromNotify();
    void ReleaseWatches(std::vector<Watch> *watches);
    void LayOutSheet();
    void LoadColumn(int column, const char *valueName, unsigned titleId, int defaultWidth);
    void SaveColumns();
    int TestDate(const LcOpComment &comment);

    LcOmListCtrl m_list;
    LcOpState *m_state = nullptr;
    QTabWidget *m_sheet = nullptr;
    LcOmFindNamePage *m_name_page = nullptr;
    LcOmDatePage *m_date_page = nullptr;
    LcOmPluginPage *m_plugin_page = nullptr;
    QWidget *m_sheet_place = nullptr;
    QPushButton *m_find_button = nullptr;
    int m_busy = 0;
    int m_stop = 0;
    LcOmFindCommentList m_results;
    int m_sorted_column = -1;
    std::vector<Watch> m_watches;
    // Watches dropped during a notification, released after it.
    std::vector<Watch> m_retired;
    int m_notifying = 0;
    LcOmCommentPattern m_matcher;
    std::function<std::int64_t()> m_clock;
};

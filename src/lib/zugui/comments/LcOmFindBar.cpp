/*
 * Searches the chosen comment sources and feeds the result list. OnFind walks the holders of each
 * chosen source, hands their comments to FindNext and stores each match as a record with its own
 * clone of the source's iterator; the list's texts and icons then come from GetCellText and
 * GetRowImage. ClearResults and ClearFromNotify both empty the records, set the row count to 0 and
 * drop the watches, but the first unlocks at once and the second leaves that to the event loop.
 * Init has to succeed before OnFind does anything, since a find needs the state and the source
 * page.
 */
#include "comments/LcOmFindBar.h"

#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <charconv>
#include <cstring>

#include "comment/LcOpComment.h"
#include "comment/LcOpCommentList.h"
#include "comments/LcOmDatePage.h"
#include "comments/LcOmFindNamePage.h"
#include "comments/LcOmPluginPage.h"
#include "registry/LcUSysRegistry.h"
#include "shadow/LcOpShadNodeAttribsElement.h"
#include "state/LcOpState.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmString.h"
#include "text/LcOmWin32BasicString.h"
#include "tool/LcOmCommentPlugin.h"

using namespace LcOmDlgItemEnum;

namespace
{

// The template's size: the controls below are laid out on it.
constexpr int kTemplateWidth = 420;
constexpr int kTemplateHeight = 300;
// The sheet's height above the list.
constexpr int kSheetHeight = 170;

QString Wide(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

// An id criterion as the user typed it: leading blanks, an optional plus
// sign and decimal digits, read as one unsigned 64-bit number; what follows
// the digits is not read. 0 for no number (a minus sign, letters, a number
// too large), else 1.
int ReadId(const QString &text, std::uint64_t *id)
{
    // from_chars takes neither blanks nor a plus sign, so both are stepped over by hand: " +42abc"
    // gives 42. For an unsigned target it also refuses a minus sign, so "-5" gives 0. On failure
    // *id keeps its old value, so callers test the return value first.
    const QByteArray bytes = text.toLatin1();
    const char *at = bytes.constData();
    const char *end = at + bytes.size();
    while (at < end && (*at == ' ' || *at == '\t'))
        ++at;
    if (at < end && *at == '+')
        ++at;
    const auto [stop, error] = std::from_chars(at, end, *id, 10);
    return error == std::errc() && stop != at;
}

} // namespace

// Runs while the state is calling this notifier's lock, so it takes the route that retires the
// lock instead of ClearResults, which would unlock it and delete this object in the middle of the
// call.
void LcOmCommentNotify::Notify(unsigned, Access)
{
    if (m_bar)
        m_bar->ClearFromNotify();
}

void LcOmCommentNotify::NotifyElement(const LcOpElementClass *, unsigned parts, Access access)
{
    Notify(parts, access);
}

LcOmFindBar::LcOmFindBar(QWidget *)
{
    setObjectName(QStringLiteral("LcOmFindBar"));
    m_list.setObjectName(QStringLiteral("LcOmFindBarList"));
    m_clock = [] { return std::int64_t(std::time(nullptr)); };
}

LcOmFindBar::~LcOmFindBar()
{
    // The widths are read from the list, so they are saved before it is taken apart. The watches
    // are released while m_state is still set, because ReleaseWatches unlocks through it. Retired
    // watches whose timer has not fired yet are released here too; the timer has this bar as its
    // context and does not fire once the bar is gone.
    SaveColumns();
    m_list.SetOwnerData(nullptr);
    m_list.SetImageList(nullptr);
    m_results.Clear();
    ReleaseWatches(&m_watches);
    ReleaseWatches(&m_retired);
    EndWatch();
    // The list is a member: it must not also be deleted as a child.
    m_list.setParent(nullptr);
}

QSize LcOmFindBar::BuildTemplate(QWidget *client, const char *)
{
    const int w = kTemplateWidth, h = kTemplateHeight;
    auto place = [](QWidget *control, int id, const QRect &rect) {
        LcOmDesktopResourceModule::SetControlId(control, id);
        control->setGeometry(rect);
    };
    // The sheet across the top, the find button below its left end, the
    // list below that taking the rest.
    m_sheet_place = new QWidget(client);
    place(m_sheet_place, kSheetId, QRect(4, 4, w - 8, kSheetHeight));
    m_find_button = new QPushButton(QStringLiteral("&Find"), client);
    place(m_find_button, kFindId, QRect(4, kSheetHeight + 8, 80, 24));
    // Changing a widget's parent hides it in Qt, hence the show() below.
    m_list.setParent(client);
    // With a sheet height of 170 the button spans 178 to 202 and the list starts at 206, which
    // leaves it 90 of the 300 units.
    const int listTop = kSheetHeight + 36;
    place(&m_list, kListId, QRect(4, listTop, w - 8, h - listTop - 4));
    m_list.show();
    QObject::connect(m_find_button, &QPushButton::clicked, this, [this] { OnFind(); });
    return QSize(w, h);
}

int LcOmFindBar::Init(LcOpState *state)
{
    if (!state)
        return 0;
    AddControl(kListId, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR);
    AddControl(kSheetId, eRT_ANCHOR, eRT_ANCHOR, eRT_NONE, eRT_NONE);
    AddControl(kFindId, eRT_ANCHOR, eRT_NONE, eRT_ANCHOR, eRT_NONE);
    m_state = state;
    BeginWatch(state, kPartScene);

    m_sheet = new QTabWidget(GetClient());
    m_sheet->setObjectName(QStringLiteral("LcOmFindBarSheet"));
    m_name_page = new LcOmFindNamePage(m_sheet);
    m_date_page = new LcOmDatePage(m_sheet);
    m_plugin_page = new LcOmPluginPage(m_sheet);
    m_sheet->addTab(m_name_page, QStringLiteral("Name"));
    m_sheet->addTab(m_date_page, QStringLiteral("Date"));
    m_sheet->addTab(m_plugin_page, QStringLiteral("Source"));
    // The date page exchanges no data before this call, so a find without it would keep testing
    // against the page's initial fields.
    m_name_page->OnInitDialog();
    m_date_page->OnInitDialog();
    // A page's start is its first showing; the source page reloads the
    // sources whenever it comes forward.
    QObject::connect(m_sheet, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_sheet->widget(index) == m_plugin_page)
            m_plugin_page->OnSetActive();
    });
    m_sheet->setCurrentWidget(m_name_page);
    m_sheet->show();
    setWindowTitle(LayerText(kTitle, "Find Comments"));
    // The sheet copies the geometry of its placeholder, so the placeholder is moved first.
    // OnClientSize keeps the same order.
    ResizeControls();
    LayOutSheet();

    m_list.SetOwnerData(this);
    m_list.setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list.setSelectionMode(QAbstractItemView::SingleSelection);
    // LoadColumn does not pass the column number on to the list, so the order of these calls is
    // what places the columns. GetCellText compares the list's column with the same constants, so
    // order and constants have to agree.
    LoadColumn(LcOmFindCommentList::eCOLUMN_NAME, "Name Width", 13160, 90);
    LoadColumn(LcOmFindCommentList::eCOLUMN_BODY, "Body Width", 13149, 90);
    LoadColumn(LcOmFindCommentList::eCOLUMN_DATE, "Date Width", 13150, 60);
    LoadColumn(LcOmFindCommentList::eCOLUMN_AUTHOR, "Author Width", 13151, 90);
    LoadColumn(LcOmFindCommentList::eCOLUMN_ID, "Id Width", 43160, 90);
    LoadColumn(LcOmFindCommentList::eCOLUMN_STATUS, "Status Width", 43161, 90);
    QObject::connect(m_list.horizontalHeader(), &QHeaderView::sectionClicked, this,
                     [this](int column) { OnColumnclickSort(column); });
    // Only newly selected rows are handled; rows that lose their selection are ignored, so
    // UnSelectAll makes no holder current.
    QObject::connect(m_list.selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this](const QItemSelection &selected, const QItemSelection &) {
                         for (const QItemSelectionRange &range : selected)
                             for (int row = range.top(); row <= range.bottom(); ++row)
                                 OnItemChangedSel(row);
                     });
    return 1;
}

void LcOmFindBar::LoadColumn(int column, const char *valueName, unsigned titleId, int defaultWidth)
{
    LcUStringBuffer section;
    LcUSysRegistry::MakeSubSection(&section, kSection, kColumnSubSection);
    const int added = m_list.LoadColumn(section.GetString(), valueName, titleId, defaultWidth);
    (void)added;
    (void)column;
}

void LcOmFindBar::SaveColumns()
{
    // Without columns there are no widths to keep, as when Init was never run.
    if (m_list.GetColumnCount() == 0)
        return;
    m_list.CacheColumnWidths();
    m_list.SaveColumns();
}

void LcOmFindBar::LayOutSheet()
{
    // Either pointer can still be null here, because a resize may come before Init has made the
    // sheet.
    if (m_sheet && m_sheet_place)
        m_sheet->setGeometry(m_sheet_place->geometry());
}

void LcOmFindBar::OnClientSize()
{
    LcOmResizableDialogBar::OnClientSize();
    LayOutSheet();
}

void LcOmFindBar::ReleaseWatches(std::vector<Watch> *watches)
{
    // The last registered goes first.
    while (!watches->empty()) {
        // The entry leaves the vector before the unlock, so the vector is consistent whatever
        // Unlock calls. The notifier lives in the local watch and is deleted at the end of the
        // pass, after its lock is gone.
        Watch watch = std::move(watches->back());
        watches->pop_back();
        if (watch.lock && m_state)
            m_state->Unlock(watch.lock);
    }
}

void LcOmFindBar::ClearResults()
{
    // Not for use inside a state notification: the locks are released right here. The records go
    // before the row count, and GetCellText answers an empty string for a row that has no record.
    m_results.Clear();
    ReleaseWatches(&m_watches);
    ReleaseWatches(&m_retired);
    m_list.SetItemCount(0);
    m_list.viewport()->update();
}

void LcOmFindBar::ClearFromNotify()
{
    // The state is calling one of the locks: they are released after it.
    m_results.Clear();
    m_list.SetItemCount(0);
    m_list.viewport()->update();
    if (m_watches.empty())
        return;
    // Watches already waiting in m_retired mean that a timer is pending; it will take the new ones
    // along, so no second timer is started.
    const bool scheduled = !m_retired.empty();
    for (Watch &watch : m_watches)
        m_retired.push_back(std::move(watch));
    // Moving a Watch empties its notifier but leaves a copy of the raw lock pointer behind.
    // Dropping the old entries keeps the same lock from being unlocked twice.
    m_watches.clear();
    if (!scheduled)
        QTimer::singleShot(0, this, [this] { ReleaseWatches(&m_retired); });
}

void LcOmFindBar::UnSelectAll()
{
    m_list.clearSelection();
    m_list.viewport()->update();
}

void LcOmFindBar::OnFind()
{
    // A call that comes while a find runs only raises the flag; FindNext reads it before each
    // comment.
    if (m_busy) {
        m_stop = 1;
        return;
    }
    if (!m_plugin_page || !m_state)
        return;
    m_plugin_page->LoadCommentPlugins();
    m_list.SetImageList(m_plugin_page->GetImageList());
    if (m_plugin_page->GetNumPlugins() == 0)
        return;
    // Watches of an earlier find would pile up with every find: they go
    // with its results.
    ClearResults();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_busy = 1;
    // The date criteria are copied into the page's fields once per find, whereas FindNext reads
    // the name page's controls directly for every comment.
    m_date_page->Update(1);
    for (int j = 0; j < m_plugin_page->GetNumPlugins(); ++j) {
        LcOmCommentPlugin *plugin = m_plugin_page->GetPlugin(j);
        if (!plugin || !m_plugin_page->IsPluginSelected(j))
            continue;
        std::unique_ptr<LcOpCommentIt> it(plugin->Begin(m_state));
        // Points to the same object that it owns; Clone is needed from this type, so a source with
        // another kind of iterator is passed over.
        auto *source = dynamic_cast<LcOmCommentIt *>(it.get());
        if (!source)
            continue;
        int watched = 0;
        for (; it->IsOn(); it->Next()) {
            const LcOpCommentList *comments = it->GetComments();
            if (!comments)
                continue;
            for (int k = 0; k < comments->Size(); ++k) {
                // A stop leaves only the loop over this list. The outer loops go on, and as m_stop
                // stays set, each later list ends at its first comment.
                const MatchResult result = FindNext(k, comments);
                if (result == eSTOP)
                    break;
                if (result != eMATCH)
                    continue;
                // The walk moves its iterator on, so each record gets a clone, which it deletes
                // itself. A holder whose comments 1 and 4 match yields two records with separate
                // clones and the indexes 1 and 4.
                m_results.PushBackOwn(new LcOmOwnedComment(source->Clone(), k));
                // One watch per source is enough, taken at its first match. A source without
                // matches has no row that a change could make stale.
                if (!watched) {
                    watched = 1;
                    auto notify = std::make_unique<LcOmCommentNotify>(this);
                    // The state gets the raw pointer while the Watch keeps ownership; the notifier
                    // is on the heap, so its address holds when the vector grows.
                    LcOpLock *lock = plugin->NotifyLock(m_state, notify.get());
                    m_watches.push_back(Watch{std::move(notify), lock});
                }
            }
        }
    }
    m_busy = 0;
    // Left set, the flag would end the next find at its first comment.
    m_stop = 0;
    QGuiApplication::restoreOverrideCursor();
    // Nothing is painted while the walk runs, and each new count resets the
    // list's model: the count is set once, when the walk is over.
    m_list.SetItemCount(m_results.Size());
    m_list.RedrawItems(0, m_results.Size() - 1);
    if (m_results.Size() == 0) {
        m_list.viewport()->update();
        // Held in a local so that the pointer passed below stays valid during the call.
        const std::u16string text = LayerText(kNothingFoundText, "Nothing matches.").toStdU16String();
        LcOmString::AfxMessageBox(reinterpret_cast<const unsigned short *>(text.c_str()));
    }
}

LcOmFindBar::MatchResult LcOmFindBar::FindNext(int index, const LcOpCommentList *list)
{
    if (m_stop)
        return eSTOP;
    if (!list || index < 0 || index >= list->Size() || !m_name_page)
        return eNO_MATCH;
    const LcOpComment &comment = *(*list)[index];
    // The criteria are joined by "and", and the first that fails decides. Match case applies to
    // author and body alike.
    const int matchCase = m_name_page->GetMatchCaseBox()->isChecked();
    auto textPasses = [&](const QString &pattern, const unsigned short *subject) {
        return TextPasses(&m_matcher, pattern, subject, matchCase) != 0;
    };
    if (!textPasses(m_name_page->GetAuthorEdit()->text(), comment.GetUser()))
        return eNO_MATCH;
    if (!textPasses(m_name_page->GetBodyEdit()->text(), comment.GetBody()))
        return eNO_MATCH;
    const QString idText = m_name_page->GetIdEdit()->text();
    // An empty field means no id criterion, but text that holds no number matches no comment at
    // all.
    if (!idText.isEmpty()) {
        std::uint64_t id = 0;
        if (!ReadId(idText, &id) || id != comment.GetId())
            return eNO_MATCH;
    }
    const int status = m_name_page->GetStatusBox()->currentIndex();
    // No selection (-1) and the entry for any status both skip this test.
    if (status >= 0 && status < LcOmFindNamePage::kAnyStatus && status != int(comment.GetStatus()))
        return eNO_MATCH;
    return TestDate(comment) ? eMATCH : eNO_MATCH;
}

int LcOmFindBar::TestDate(const LcOpComment &comment)
{
    if (!m_date_page)
        return 1;
    const std::int64_t time = comment.GetTime();
    switch (m_date_page->GetDateMethod()) {
    case LcOmDatePage::eBETWEEN: {
        // The getters put the two days in order, so dates entered the wrong way round work too.
        // Both ends count: with the same day twice, times from 00:00:00 to 23:59:59 local time
        // pass.
        const std::int64_t from = QDateTime(m_date_page->GetFirstDate(), QTime(0, 0, 0)).toSecsSinceEpoch();
        const std::int64_t to = QDateTime(m_date_page->GetSecondDate(), QTime(23, 59, 59)).toSecsSinceEpoch();
        return time >= from && time <= to;
    }
    case LcOmDatePage::eRECENT_MONTHS:
        // The limit itself is excluded: with 2 months a comment has to be younger than 5,184,000
        // seconds, and one dated after the clock passes. The largest count, 1000, gives
        // 2,592,000,000 seconds, too many for a signed 32-bit number.
        return time > m_clock() - std::int64_t(m_date_page->GetMonths()) * kMonthSeconds;
    case LcOmDatePage::eRECENT_HOURS:
        // GetDays is a count of hours here: 3 gives 10,800 seconds.
        return time > m_clock() - std::int64_t(m_date_page->GetDays()) * kRecentUnitSeconds;
    default:
        return 1;
    }
}

int LcOmFindBar::TextPasses(LcOmCommentPattern *matcher, const QString &pattern,
                            const unsigned short *subject, int matchCase)
{
    if (pattern.isEmpty())
        return 1;
    // A null subject becomes an empty text, and that fails even the pattern "*".
    QString text = Wide(subject);
    if (text.isEmpty())
        return 0;
    QString wanted = pattern;
    if (!matchCase) {
        // Upper-casing can lengthen a text: "ß" becomes "SS", so "stra?e" finds "straße" only with
        // match case on.
        wanted = wanted.toUpper();
        text = text.toUpper();
    }
    // In UTF-32 a character outside the basic plane is one element, so a single '?' takes it
    // whole; in UTF-16 it would need two.
    const QList<uint> p = wanted.toUcs4();
    const QList<uint> s = text.toUcs4();
    return matcher->Match(std::u32string(s.begin(), s.end()), std::u32string(p.begin(), p.end()));
}

void LcOmFindBar::OnColumnclickSort(int column)
{
    const int key = column >= 1 && column <= 5 ? column : LcOmFindCommentList::eSORT_NAME;
    int ascending = 1;
    // A second click on a column sorts it descending and forgets it, so a third click sorts
    // ascending again.
    if (column == m_sorted_column) {
        ascending = 0;
        m_sorted_column = -1;
    } else {
        m_sorted_column = column;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_results.Sort(key, ascending);
    QGuiApplication::restoreOverrideCursor();
    m_list.RedrawItems(0, m_results.Size() - 1);
}

void LcOmFindBar::OnItemChangedSel(int row)
{
    // The row comes from the list's selection, so it is checked against the records before use.
    if (row < 0 || row >= m_results.Size())
        return;
    const LcOmOwnedComment *record = m_results[row];
    if (auto *it = dynamic_cast<LcOmCommentIt *>(record->GetIterator()))
        it->MakeCurrent(record->GetIndex());
}

void LcOmFindBar::CopyBuffer(char *buffer, const char *text, int size)
{
    if (!buffer || size <= 0)
        return;
    // The terminator lies below 0x20 and ends the scan as well. For the cut, take size 4 and
    // "abé", the bytes 61 62 C3 A9: the scan stops at 3, where A9 continues a character, so the
    // length goes back to 2 and "ab" is copied.
    int length = 0;
    if (text)
        while (length < size - 1 && static_cast<unsigned char>(text[length]) >= 0x20 && text[length] != 0x7F)
            ++length;
    // A cut inside a character goes back to its first byte.
    if (text && length == size - 1 && static_cast<unsigned char>(text[length]) >= 0x80)
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    if (length > 0)
        std::memcpy(buffer, text, size_t(length));
    buffer[length] = '\0';
}

QString LcOmFindBar::GetCellText(int row, int column)
{
    if (row < 0 || row >= m_results.Size())
        return QString();
    LcUStringBuffer text;
    // Only what a cell shows is converted, however long the body.
    LcOmFindCommentList::GetColumnText(*m_results[row], column, &text, kCellTextSize);
    // The second limit counts bytes where the first counts UTF-16 units. A body of 260 three-byte
    // characters is 780 bytes long, of which CopyBuffer keeps 86 characters in 258 bytes. Names
    // are not limited by GetColumnText, so for them this is the only cut.
    char buffer[kCellTextSize];
    CopyBuffer(buffer, text.IsNull() ? "" : text.GetString(), kCellTextSize);
    return QString::fromUtf8(buffer);
}

int LcOmFindBar::GetRowImage(int row)
{
    if (row < 0 || row >= m_results.Size() || !m_plugin_page)
        return -1;
    const auto *it = dynamic_cast<const LcOmCommentIt *>(m_results[row]->GetIterator());
    const int mapping = it ? it->GetIconMapping() : -1;
    // Also covers a missing iterator, so the loop below can use it without a test.
    if (mapping < 0)
        return -1;
    // The mapping counts from the source's own first icon. With mapping 2 and an offset of 5 the
    // row shows image 7; if no loaded source made the iterator, the mapping is used unshifted.
    for (int j = 0; j < m_plugin_page->GetNumPlugins(); ++j)
        if (m_plugin_page->GetPlugin(j) == it->GetCreator())
            return mapping + m_plugin_page->GetPluginImageOffset(j);
    return mapping;
}

void LcOmFindBar::Notify(unsigned parts, Access)
{
    if (parts & kPartsClear) {
        ClearFromNotify();
        return;
    }
    // A selection change while the pointer is over the list is taken as the user's choice of a
    // row, which OnItemChangedSel passes on, and the row stays selected.
    if ((parts & kPartSelection) && m_list.GetSelectedItem() >= 0 &&
        !m_list.rect().contains(m_list.mapFromGlobal(QCursor::pos())))
        UnSelectAll();
}

void LcOmFindBar::NotifyElement(const LcOpElementClass *elementClass, unsigned, Access)
{
    if (elementClass && elementClass == LcOpShadNodeAttribsElement::GetClass())
        ClearFromNotify();
}

void LcOmFindBar::NotifyEvent(const LcOpStateEvent *, Access)
{
    ClearFromNotify();
}

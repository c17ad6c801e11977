// The find-comments bar on a real X server over two comment sources whose
// holders and comments the tests make: each criterion (body and author
// patterns, id, status, dates over local time and an injected clock) finds
// exactly the comments the fixture says, the sources searched follow the
// source page, a change of a searched source clears the results, a header
// clicked in turn sorts both ways, and a chosen row makes its holder
// current with that comment.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../TestQtApplication.h"
#include "TkViewingStart.h"
#include "app/LcOmMessageBox.h"
#include "comment/LcOpComment.h"
#include "comment/LcOpCommentElement.h"
#include "comment/LcOpCommentList.h"
#include "comments/LcOmDatePage.h"
#include "comments/LcOmFindBar.h"
#include "comments/LcOmFindNamePage.h"
#include "comments/LcOmPluginPage.h"
#include "error/LcUError.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "standard/LcOpSelectionElement.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "tool/LcOmCommentPlugin.h"
#include "watcher/LcOpStateWatcher.h"
#include "zukernel/tests/model/ModelTestSupport.h"
#include "../DisplayWait.h"

namespace
{

// One comment as a test wants it to exist. HolderIt::Fill turns it into an LcOpComment, so the
// status is a plain number that gets cast, and the time counts seconds.
struct CommentData
{
    std::u16string body;
    std::u16string user;
    std::int64_t time;
    std::uint64_t id;
    int status;
};

// A named owner of comments. Its index in Fixture::holders is the position an iterator stands on
// and the holder number that MakeCurrent records.
struct Holder
{
    std::u16string name;
    std::vector<CommentData> comments;
};

// What the sources show: set by the test that runs.
struct Fixture
{
    // Indexed by source number, 0 or 1. A test may replace the contents after the bar is made,
    // because the iterators read them afresh whenever they are created or moved.
    std::vector<Holder> holders[2];
    // (source, holder, comment) of the last MakeCurrent.
    int madeCurrent[3] = {-1, -1, -1};
};
// Null while no test runs. The sources stay loaded between tests, so HolderIt checks this pointer
// before it reads any holder.
Fixture *g_fixture = nullptr;

// Walks the holders of one source by index and rebuilds its own comment list at every position. It
// keeps no pointer into the fixture and reaches it through g_fixture each time.
class HolderIt : public LcOmCommentIt
{
public:
    HolderIt(LcOpCommentPlugin *creator, int source, size_t at)
        : LcOmCommentIt(creator), m_source(source), m_at(at)
    {
        // Needed so that GetComments already answers for the first holder, before any call of
        // Next.
        Fill();
    }
    // The order of the two tests matters: Holders() dereferences g_fixture, so the null check has
    // to come first. With no fixture the iteration is over before it starts.
    int IsOn() const override { return g_fixture && m_at < Holders().size(); }
    void Next() override
    {
        // The index moves before the refill, since Fill reads the holder at m_at. Stepping past
        // the last holder leaves an empty list and IsOn false.
        ++m_at;
        Fill();
    }
    void *GetItem() const override { return nullptr; }
    // Past the end the answer is null and not an empty list, so a caller can tell "no holder" from
    // "a holder without comments".
    const LcOpCommentList *GetComments() const override { return IsOn() ? &m_comments : nullptr; }
    void Prepare(int) override {}
    int GetPosition(LcLPos3f *) const override { return 0; }
    int GetBounds(LcLBox3f *) const override { return 0; }
    void GetText(LcUWideStringBuffer *text) const override
    {
        // Past the end the buffer is left as the caller passed it.
        if (IsOn())
            *text = reinterpret_cast<const unsigned short *>(Holders()[m_at].name.c_str());
    }
    int GetExtra() const override { return 0; }
    void Renumber(LcOpState *, LcOpCommentRenumberer *) override {}
    // The copy stands on the same holder but fills a comment list of its own, so moving one
    // iterator doesn't disturb the other.
    LcOmCommentIt *Clone() const override { return new HolderIt(GetCreator(), m_source, m_at); }
    // Alternates between the two icons each source owns: Pump at 0 gets icon 0, valve at 1 gets
    // icon 1, Tank at 2 gets icon 0 again.
    int GetIconMapping() const override { return int(m_at % 2); }
    // Changes no document. It notes which source, holder and comment were asked for, so that a
    // test can compare the three numbers after a click.
    void MakeCurrent(int comment) override
    {
        if (g_fixture) {
            g_fixture->madeCurrent[0] = m_source;
            g_fixture->madeCurrent[1] = int(m_at);
            g_fixture->madeCurrent[2] = comment;
        }
    }

private:
    const std::vector<Holder> &Holders() const { return g_fixture->holders[m_source]; }
    void Fill()
    {
        // Clearing comes before the early return, so an iterator that has run off the end doesn't
        // keep the comments of the last holder.
        m_comments.Clear();
        if (!IsOn())
            return;
        for (const CommentData &data : Holders()[m_at].comments) {
            // The comment is handed to the list by PushBackOwn below, and nothing here deletes it.
            auto *comment = new LcOpComment(data.id);
            comment->SetBody(reinterpret_cast<const unsigned short *>(data.body.c_str()));
            comment->SetUser(reinterpret_cast<const unsigned short *>(data.user.c_str()));
            comment->SetTime(long(data.time));
            comment->SetStatus(LcOpComment::EStatus(data.status));
            m_comments.PushBackOwn(comment);
        }
    }

    int m_source;
    size_t m_at;
    LcOpCommentList m_comments;
};

// Source 0 is told of changes through the comment element, source 1
// through the selection element.
class HolderPlugin : public LcOmCommentPlugin
{
public:
    HolderPlugin(int source, const char *name) : LcOmCommentPlugin(0, name, 1), m_source(source)
    {
        // Two icons per source, each of a different colour. The count matters: the icon offset of
        // the second source is expected to lie two beyond that of the first.
        for (int i = 0; i < 2; ++i) {
            QImage icon(16, 16, QImage::Format_ARGB32);
            icon.fill(QColor(source * 100, i * 100, 50));
            m_icons.Add(icon);
        }
    }
    const LcOmImageList *GetImageList() override { return &m_icons; }

protected:
    // The name a user sees beside the check box. It differs from the plug-in name in kSourceNames,
    // by which the database finds the source.
    void IGetUserString(LcUWideStringBuffer *out) override
    {
        out->SetFromUTF8String(m_source == 0 ? "Notes" : "Marks");
    }
    // Starts at holder 0 and ignores the state, as the comments come from the fixture and not from
    // the kernel.
    LcOpCommentIt *IBegin(LcOpState *) override { return new HolderIt(this, m_source, 0); }
    // Names the element whose change makes this source's results stale. Because the two sources
    // name different elements, a test can change one source and leave the other alone.
    LcOpLock *INotifyLock(LcOpState *state, LcOpNotify *notify) override
    {
        const LcOpElementClass *c =
            m_source == 0 ? LcOpCommentElement::GetClass() : LcOpSelectionElement::GetClass();
        return state->Lock(c, LcOpPluginEnum::Access(0), notify, 0u);
    }

private:
    int m_source;
    LcOmImageList m_icons{16, 16};
};

// The position in this array is the source number given to HolderPlugin and used to index
// Fixture::holders.
constexpr const char *kSourceNames[] = {"TestFindBarNotes", "TestFindBarMarks"};

// The database keeps its plug-ins for the process: the two sources are
// loaded once and show nothing while no test runs.
void RegisterSources()
{
    // SetUp calls this before every test, so the look-up by name keeps the second and later calls
    // from loading the same sources again.
    for (int i = 0; i < 2; ++i)
        if (!LcOpDB::GetPluginByName(kSourceNames[i]))
            LcOpDB::LoadPlugin(new HolderPlugin(i, kSourceNames[i]), LcOpDB::LoadType(0));
}

// Writes an element as another part of the program does.
class Writer : public LcOpStateWatcher
{
public:
    // The writer takes part in the state without watching it, as it needs write locks but no news
    // of changes.
    explicit Writer(LcOpState *state) { BeginNoWatch(state); }
    void TouchComments()
    {
        // The write must have begun before Edit, which takes the lock that GetWriteLock answers.
        // EndWrite closes it again, and the tests look at the bar straight after that.
        ASSERT_EQ(BeginWrite(LcOpCommentElement::GetClass(), 0), 1);
        LcOpCommentElement *edit = LcOpCommentElement::Edit(GetState(), GetWriteLock());
        ASSERT_NE(edit, nullptr);
        edit->SetText(reinterpret_cast<const unsigned short *>(u"changed"));
        EndWrite(1);
    }
    // Writes the element that source 1 names in INotifyLock. It serves as the counter-check that a
    // source without results isn't watched.
    void TouchSelection()
    {
        ASSERT_EQ(BeginWrite(LcOpSelectionElement::GetClass(), 0), 1);
        LcOpSelectionElement *edit = LcOpSelectionElement::Edit(GetState(), GetWriteLock());
        ASSERT_NE(edit, nullptr);
        edit->Set(LcOpSelection());
        EndWrite(1);
    }
    void Notify(unsigned, Access) override {}
};

std::string Utf8(const QString &text)
{
    return text.toStdString();
}

// A time of the local calendar.
std::int64_t Local(int year, int month, int day, int hour, int minute, int second)
{
    // QDateTime reads a date and time without a zone as local time, so the day limits fit whatever
    // time zone the machine is set to.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toSecsSinceEpoch();
}

// Being fixed, it keeps the ages in the fixture constant: kNow - 5400 is 90 minutes old on
// whatever day the tests run.
constexpr std::int64_t kNow = 1767225600; // the injected clock

// Builds a kernel, a main window and a docked find bar anew for each test, over the default
// comments of the two sources. Tests drive the bar through its widgets and read the answer back
// from its list.
class FindCommentsBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestQtApplication();
        TkStartViewing();
        LcOmCommentPlugin::Initialise();
        LcOpCommentElement::Initialise();
        // The status texts that the status box and the status column are expected to show. They
        // are added before the bar is made.
        for (const auto &[key, text] : {std::pair{"ID_WIN32_COMMENT_MENU_NEW", u"New"},
                                        {"ID_WIN32_COMMENT_MENU_ACTIVE", u"Active"},
                                        {"ID_WIN32_COMMENT_MENU_APPROVED", u"Approved"},
                                        {"ID_WIN32_COMMENT_MENU_RESOLVED", u"Resolved"}})
            LcUResource::AddString(key, reinterpret_cast<const unsigned short *>(text));
        RegisterSources();
        g_fixture = &m_fixture;
        // Bodies, ids, ages and statuses are chosen so that each criterion separates them. A find
        // without criteria lists them by source, holder and comment: "abc", "ac", "axy", "" and
        // then "Abd" from the second source.
        m_fixture.holders[0] = {
            {u"Pump", {{u"abc", u"amy", kNow - 5400, 0, 0}, {u"ac", u"Bob", kNow - 3 * 3600, 7, 1}}},
            {u"valve", {{u"axy", u"carl", kNow - 29 * 86400, 18, 2}}},
            {u"Tank", {{u"", u"amy", kNow - 31 * 86400, 3, 3}}},
        };
        // The capital letter makes this body differ from the others when case counts: "a*" passes
        // it by, and "A*" finds it alone.
        m_fixture.holders[1] = {
            {u"Beam", {{u"Abd", u"dora", kNow + 60, 12, 1}}},
        };
        // Messages are collected and answered with OK at once, so a find without results doesn't
        // stop to wait for a user.
        LcOmMessageBox::SetScript([this](const QString &text, unsigned) {
            m_messages.push_back(Utf8(text));
            return int(LcUError::eID_OK);
        });
        m_kernel = std::make_unique<modeltest::ModelKernel>(nullptr);
        MakeBar();
    }
    // Takes things down against the order they were built. The bar goes before the window it is
    // docked in and the kernel it watches. The message script goes too, as it holds this test
    // object, and g_fixture becomes null because the sources stay loaded.
    void TearDown() override
    {
        m_bar.reset();
        m_host.reset();
        m_kernel.reset();
        LcOmMessageBox::SetScript({});
        g_fixture = nullptr;
        LcOpCommentElement::Terminate();
        LcOmCommentPlugin::Terminate();
        TkEndViewing();
    }

    void MakeBar()
    {
        // An earlier bar has to go before its window is replaced. The window is its Qt parent and
        // would delete it as a child, leaving m_bar with a pointer to freed memory.
        m_bar.reset();
        m_host = std::make_unique<QMainWindow>();
        m_bar = std::make_unique<LcOmFindBar>();
        ASSERT_EQ(m_bar->Create(m_host.get(), LcOmFindBar::kTemplate, 1, 1, 0, LcOmFindBar::kBarId), 1);
        m_host->addDockWidget(Qt::BottomDockWidgetArea, m_bar.get());
        m_host->resize(900, 500);
        ASSERT_EQ(m_bar->Init(m_kernel.get()), 1);
        // Set before any find, so the recent periods are measured from kNow and not from the time
        // of the run.
        m_bar->SetClock([] { return kNow; });
        m_host->show();
        // Mouse events are sent to the bar's widgets later, so the window must be on the screen
        // with its layout done first.
        ASSERT_TRUE(displaywait::Exposed(m_host.get()));
    }

    LcOmFindNamePage *Names() { return m_bar->GetNamePage(); }
    LcOmDatePage *Dates() { return m_bar->GetDatePage(); }

    // Clicks the find button and answers the bodies found, in list order.
    std::vector<std::string> Find()
    {
        // Emptied first, so that afterwards m_messages holds just what this one find had to say.
        m_messages.clear();
        QTest::mouseClick(m_bar->GetFindButton(), Qt::LeftButton);
        return Shown();
    }
    // The rows' bodies as the list shows them.
    std::vector<std::string> Shown()
    {
        // Reads the display text through the model, row by row from the top, so the order of the
        // answer is the order after any sorting.
        std::vector<std::string> out;
        LcOmListCtrl *list = m_bar->GetList();
        for (int row = 0; row < list->GetItemCount(); ++row)
            out.push_back(
                Utf8(list->model()->index(row, LcOmFindCommentList::eCOLUMN_BODY).data().toString()));
        return out;
    }
    // The ids in the button group are the mode values themselves. A click is used so that the page
    // reacts as it does to a user.
    void SetMode(int mode) { Dates()->GetModeGroup()->button(mode)->click(); }

    Fixture m_fixture;
    std::vector<std::string> m_messages;
    // Members are destroyed in reverse order, so this order alone also lets the bar go before the
    // window and the window before the kernel.
    std::unique_ptr<modeltest::ModelKernel> m_kernel;
    std::unique_ptr<QMainWindow> m_host;
    std::unique_ptr<LcOmFindBar> m_bar;
};

using Texts = std::vector<std::string>;

// Each case sets all five fields, so no criterion is left over from the case before. Results are
// compared with their order, not as a set.
TEST_F(FindCommentsBarTest, TextCriteriaFindExactlyTheMatchingComments)
{
    const struct
    {
        // Matched against the whole user name by the same kind of pattern: "am?" finds both
        // comments of amy, "abc" and the one with the empty body.
        const char *author;
        // A question mark stands for exactly one character and a star for any run: "a?c" finds
        // "abc" but not "ac", while "a*c" finds both.
        const char *body;
        // Applies to the author as well as the body: "BOB" finds the comment of "Bob" with this
        // off and nothing with it on.
        bool matchCase;
        // Leading blanks and a plus sign are accepted, so " +7" is id 7. The longest number is 2
        // to the power 64, one more than a 64-bit id can hold, and must find nothing instead of
        // wrapping round to id 0.
        const char *id;
        int status;
        Texts found;
    } cases[] = {
        {"", "a*c", true, "", 4, {"abc", "ac"}},
        {"", "a?c", true, "", 4, {"abc"}},
        // A star alone matches any body but the empty one.
        {"", "*", true, "", 4, {"abc", "ac", "axy", "Abd"}},
        {"", "A*", false, "", 4, {"abc", "ac", "axy", "Abd"}},
        {"", "A*", true, "", 4, {"Abd"}},
        {"", "a*b*", true, "", 4, {"abc"}},
        // No pattern: every comment, the empty body too.
        {"", "", true, "", 4, {"abc", "ac", "axy", "", "Abd"}},
        {"am?", "", true, "", 4, {"abc", ""}},
        {"BOB", "", false, "", 4, {"ac"}},
        {"BOB", "", true, "", 4, {}},
        // Ids: exactly the number; text that is no number finds nothing.
        {"", "", true, "0", 4, {"abc"}},
        {"", "", true, "18", 4, {"axy"}},
        {"", "", true, " +7", 4, {"ac"}},
        {"", "", true, "x", 4, {}},
        {"", "", true, "-1", 4, {}},
        {"", "", true, "18446744073709551616", 4, {}},
        // Status by the box's index; the fifth entry takes any.
        {"", "", true, "", 1, {"ac", "Abd"}},
        {"", "", true, "", 3, {""}},
        {"", "a*", true, "", 2, {"axy"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("author '") + c.author + "' body '" + c.body + "' id '" + c.id +
                     "' status " + std::to_string(c.status));
        Names()->GetAuthorEdit()->setText(QString::fromUtf8(c.author));
        Names()->GetBodyEdit()->setText(QString::fromUtf8(c.body));
        Names()->GetMatchCaseBox()->setChecked(c.matchCase);
        Names()->GetIdEdit()->setText(QString::fromUtf8(c.id));
        Names()->GetStatusBox()->setCurrentIndex(c.status);
        EXPECT_EQ(Find(), c.found);
        // Nothing found says so; something found says nothing.
        if (c.found.empty())
            EXPECT_EQ(m_messages, std::vector<std::string>{"Nothing matches."});
        else
            EXPECT_TRUE(m_messages.empty());
    }
}

TEST_F(FindCommentsBarTest, TheStatusBoxListsTheStatesThenAny)
{
    QComboBox *box = Names()->GetStatusBox();
    ASSERT_EQ(box->count(), 5);
    const char *texts[] = {"New", "Active", "Approved", "Resolved", "..."};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Utf8(box->itemText(i)), texts[i]);
    // "Any" is chosen from the start, so an untouched status box doesn't narrow a find.
    EXPECT_EQ(box->currentIndex(), 4);
}

TEST_F(FindCommentsBarTest, DatesBetweenTwoDaysInEitherOrderAndRecentPeriods)
{
    // Comments at the edges of 10 to 12 March 2026, local time.
    m_fixture.holders[0] = {{u"Days",
                             {{u"before", u"a", Local(2026, 3, 9, 23, 59, 59), 1, 0},
                              {u"first", u"a", Local(2026, 3, 10, 0, 0, 0), 2, 0},
                              {u"last", u"a", Local(2026, 3, 12, 23, 59, 59), 3, 0},
                              {u"after", u"a", Local(2026, 3, 13, 0, 0, 0), 4, 0}}}};
    // The second source is emptied so that its comment can't turn up among the dates under test.
    m_fixture.holders[1].clear();
    SetMode(LcOmDatePage::eBETWEEN);
    for (bool laterFirst : {false, true}) {
        SCOPED_TRACE(laterFirst ? "later date first" : "earlier date first");
        Dates()->GetFirstDateEdit()->setDate(laterFirst ? QDate(2026, 3, 12) : QDate(2026, 3, 10));
        Dates()->GetSecondDateEdit()->setDate(laterFirst ? QDate(2026, 3, 10) : QDate(2026, 3, 12));
        // Both days count in full, from 00:00:00 of the 10th to 23:59:59 of the 12th. "before" and
        // "after" each miss the range by a single second.
        EXPECT_EQ(Find(), (Texts{"first", "last"}));
    }

    // Recent periods count back from the injected clock.
    m_fixture.holders[0] = {{u"Recent",
                             {{u"90 minutes", u"a", kNow - 5400, 1, 0},
                              {u"3 hours", u"a", kNow - 3 * 3600, 2, 0},
                              {u"29 days", u"a", kNow - 29 * 86400, 3, 0},
                              {u"31 days", u"a", kNow - 31 * 86400, 4, 0}}}};
    SetMode(LcOmDatePage::eRECENT_HOURS);
    // In the hours mode this box holds hours. Two hours are 7200 seconds, which takes in the
    // comment 5400 seconds old and leaves out the one of 10800.
    Dates()->GetDaysEdit()->setValue(2);
    EXPECT_EQ(Find(), (Texts{"90 minutes"}));
    // 72 hours, which takes in the comment of 3 hours but still not the one of 29 days.
    Dates()->GetDaysEdit()->setValue(3 * 24);
    EXPECT_EQ(Find(), (Texts{"90 minutes", "3 hours"}));
    SetMode(LcOmDatePage::eRECENT_MONTHS);
    // One month back must fall between the comments of 29 and 31 days, so the first is found and
    // the second is not.
    Dates()->GetMonthsEdit()->setValue(1);
    EXPECT_EQ(Find(), (Texts{"90 minutes", "3 hours", "29 days"}));
    SetMode(LcOmDatePage::eANY_DATE);
    EXPECT_EQ(Find(), (Texts{"90 minutes", "3 hours", "29 days", "31 days"}));
}

TEST_F(FindCommentsBarTest, SourcesSearchedFollowTheSourcePage)
{
    // Never shown: every source is searched.
    EXPECT_FALSE(m_bar->GetPluginPage()->IsInitialised());
    // A page that was never opened has no boxes to ask, and that must not be taken for "no source
    // chosen".
    EXPECT_EQ(Find(), (Texts{"abc", "ac", "axy", "", "Abd"}));

    // Shown: a box per source, named and checked at first.
    m_bar->GetSheet()->setCurrentWidget(m_bar->GetPluginPage());
    LcOmPluginPage *page = m_bar->GetPluginPage();
    // The positions are looked up by name, so the test doesn't depend on where the page places the
    // two sources.
    int notes = -1, marks = -1;
    for (int i = 0; i < page->GetNumPlugins(); ++i) {
        const std::string name = page->GetPlugin(i)->GetName();
        if (name == kSourceNames[0])
            notes = i;
        if (name == kSourceNames[1])
            marks = i;
    }
    ASSERT_GE(notes, 0);
    ASSERT_GE(marks, 0);
    ASSERT_LT(marks, LcOmPluginPage::kNumChecks);
    EXPECT_EQ(Utf8(page->GetCheckBox(marks)->text()), "Marks");
    EXPECT_TRUE(page->GetCheckBox(marks)->isChecked());
    // Each source's icons follow those of the sources before it.
    EXPECT_EQ(page->GetPluginImageOffset(marks), page->GetPluginImageOffset(notes) + 2);

    page->GetCheckBox(marks)->setChecked(false);
    EXPECT_EQ(Find(), (Texts{"abc", "ac", "axy", ""}));
    // The boxes keep their states when the page comes forward again.
    m_bar->GetSheet()->setCurrentWidget(Names());
    m_bar->GetSheet()->setCurrentWidget(page);
    EXPECT_FALSE(page->GetCheckBox(marks)->isChecked());
    page->GetCheckBox(notes)->setChecked(false);
    page->GetCheckBox(marks)->setChecked(true);
    EXPECT_EQ(Find(), (Texts{"Abd"}));
    // The icon of a row: the holder's icon after its source's offset.
    EXPECT_EQ(m_bar->GetRowImage(0), page->GetPluginImageOffset(marks) + 0);
}

TEST_F(FindCommentsBarTest, AChangeOfASearchedSourceClearsTheResults)
{
    // Only the first source gives results, so only it is watched.
    Names()->GetBodyEdit()->setText(QStringLiteral("a*"));
    // With case counted, "a*" misses "Abd". The second source therefore has no result, and one
    // watch is expected, not two.
    Names()->GetMatchCaseBox()->setChecked(true);
    EXPECT_EQ(Find(), (Texts{"abc", "ac", "axy"}));
    EXPECT_EQ(m_bar->GetNumWatches(), 1);
    Writer writer(m_kernel.get());
    // This writes the element of the second source, which nobody watches now, so the three rows
    // must stay.
    writer.TouchSelection();
    EXPECT_EQ(Shown().size(), 3u);
    writer.TouchComments();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(m_bar->GetResults().Size(), 0);
    EXPECT_EQ(m_bar->GetNumWatches(), 0);
    // The watch's lock went once the notification was over: a second
    // change reaches nothing and the bar stays empty.
    QCoreApplication::processEvents();
    writer.TouchComments();
    EXPECT_TRUE(Shown().empty());

    // A new find watches again, and a repeated find does not pile up watches.
    EXPECT_EQ(Find(), (Texts{"abc", "ac", "axy"}));
    EXPECT_EQ(Find(), (Texts{"abc", "ac", "axy"}));
    // Two finds in a row leave one watch, so the second find must have dropped the watch of the
    // first.
    EXPECT_EQ(m_bar->GetNumWatches(), 1);
}

TEST_F(FindCommentsBarTest, HeaderClicksSortAscendingDescendingAscending)
{
    ASSERT_EQ(Find(), (Texts{"abc", "ac", "axy", "", "Abd"}));
    QHeaderView *header = m_bar->GetList()->horizontalHeader();
    // Clicks the middle of the section, well away from its edges, where a press would resize the
    // column instead of sorting it.
    auto click = [&](int column) {
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    // Bodies ignore case: "" < "abc" < "Abd" < "ac" < "axy".
    const Texts ascending{"", "abc", "Abd", "ac", "axy"};
    const Texts descending{"axy", "ac", "Abd", "abc", ""};
    click(LcOmFindCommentList::eCOLUMN_BODY);
    EXPECT_EQ(Shown(), ascending);
    EXPECT_EQ(m_bar->GetSortedColumn(), LcOmFindCommentList::eCOLUMN_BODY);
    click(LcOmFindCommentList::eCOLUMN_BODY);
    EXPECT_EQ(Shown(), descending);
    // After a descending sort the bar remembers no column. That is why the third click on the same
    // header sorts ascending again.
    EXPECT_EQ(m_bar->GetSortedColumn(), -1);
    click(LcOmFindCommentList::eCOLUMN_BODY);
    EXPECT_EQ(Shown(), ascending);
    // Another column starts ascending: ids 0, 3, 7, 12, 18.
    click(LcOmFindCommentList::eCOLUMN_ID);
    EXPECT_EQ(Shown(), (Texts{"abc", "", "ac", "Abd", "axy"}));
    // The cells show the standard texts.
    LcOmListCtrl *list = m_bar->GetList();
    // The first row is "abc" with id 0, and an id of 0 is shown as dots. The last row is "axy", of
    // holder "valve" with status 2.
    EXPECT_EQ(Utf8(list->model()->index(0, LcOmFindCommentList::eCOLUMN_ID).data().toString()), "...");
    EXPECT_EQ(Utf8(list->model()->index(4, LcOmFindCommentList::eCOLUMN_NAME).data().toString()), "valve");
    EXPECT_EQ(Utf8(list->model()->index(4, LcOmFindCommentList::eCOLUMN_STATUS).data().toString()),
              "Approved");
}

TEST_F(FindCommentsBarTest, ChoosingARowMakesItsHolderCurrentWithThatComment)
{
    ASSERT_EQ(Find(), (Texts{"abc", "ac", "axy", "", "Abd"}));
    LcOmListCtrl *list = m_bar->GetList();
    // Rows follow the unsorted find: row 1 is "ac", the second comment of Pump; row 4 is "Abd" of
    // the second source; row 2 is "axy" of valve.
    const struct
    {
        int row;
        int source, holder, comment;
    } cases[] = {{1, 0, 0, 1}, {4, 1, 0, 0}, {2, 0, 1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        const QRect rect = list->GetItemRect(c.row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        // The record isn't reset between clicks, but each case expects other numbers than the one
        // before, so a click without effect is noticed.
        EXPECT_EQ(m_fixture.madeCurrent[0], c.source);
        EXPECT_EQ(m_fixture.madeCurrent[1], c.holder);
        EXPECT_EQ(m_fixture.madeCurrent[2], c.comment);
    }
}

TEST_F(FindCommentsBarTest, ColumnWidthsComeFromTheSettingsAndGoBack)
{
    LcUStringBuffer section;
    LcUSysRegistry::MakeSubSection(&section, LcOmFindBar::kSection, LcOmFindBar::kColumnSubSection);
    const LcUSysRegistry::Mode mode = LcUSysRegistry::Mode(LcOmListCtrl::kSettingsMode);
    // The bar of the set-up writes its widths as it goes.
    m_bar.reset();
    // Out of range widths are ignored, others taken.
    LcUSysRegistry::SetInt32(section.GetString(), "Name Width", 150, mode);
    LcUSysRegistry::SetInt32(section.GetString(), "Body Width", 0, mode);
    LcUSysRegistry::SetInt32(section.GetString(), "Date Width", 1000, mode);
    LcUSysRegistry::SetInt32(section.GetString(), "Author Width", 999, mode);
    MakeBar();
    LcOmListCtrl *list = m_bar->GetList();
    // 150 and 999 are taken as stored. The stored 0 and 1000 are out of range, so the body keeps
    // 90 and the date 60. The last two columns aren't written by this test and stand at 90.
    const int expected[] = {150, 90, 60, 999, 90, 90};
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(list->GetColumnWidth(column), expected[column]) << "column " << column;
    list->SetColumnWidth(LcOmFindCommentList::eCOLUMN_DATE, 123);
    m_bar.reset();
    // Destroying the bar stores the widths. The 0 passed here is the answer for an absent value,
    // so it can't be mistaken for a stored 123.
    EXPECT_EQ(LcUSysRegistry::GetInt32(section.GetString(), "Date Width", 0, mode), 123);
    EXPECT_EQ(LcUSysRegistry::GetInt32(section.GetString(), "Name Width", 0, mode), 150);
}

// CopyBuffer is called without a bar, so this test needs neither a kernel nor a window.
TEST(FindCommentsBarCopyBuffer, CutsAtControlCharactersAndCharacterBoundaries)
{
    const struct
    {
        const char *text;
        // The size counts the closing zero: with 4, "abcdef" leaves "abc", and with 1 there is
        // room for no character at all.
        int size;
        // For two euro signs of three bytes each and size 6, five bytes are free. The second sign
        // would need the sixth, so it is dropped whole.
        const char *expected;
    } cases[] = {
        {nullptr, 8, ""},
        {"", 8, ""},
        {"abc", 8, "abc"},
        {"abcdef", 4, "abc"},
        {"first line\nsecond", 64, "first line"},
        {"tab\there", 64, "tab"},
        // "aé": the two bytes of é stay together.
        {"a\xC3\xA9", 3, "a"},
        {"a\xC3\xA9", 4, "a\xC3\xA9"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 6, "\xE2\x82\xAC"},
        {"x", 1, ""},
    };
    for (const auto &c : cases) {
        // A std::string can't be built from a null pointer, so the null case gets a name for the
        // trace.
        SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " size " + std::to_string(c.size));
        char buffer[64];
        // Filled with letters so that a forgotten closing zero shows: the comparison would run on
        // into the Z characters.
        std::fill(std::begin(buffer), std::end(buffer), 'Z');
        LcOmFindBar::CopyBuffer(buffer, c.text, c.size);
        EXPECT_STREQ(buffer, c.expected);
    }
}

} // namespace

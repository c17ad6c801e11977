// Found-comment lists: the records own their iterator clones, the standard
// sorts order by each key (texts ignoring case, ids unsigned, times
// signed, equal keys kept in order), the standard column texts, and the
// desktop comment plug-in's bits and counted start.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "comment/LcOpComment.h"
#include "comment/LcOpCommentList.h"
#include "comments/LcOmFindCommentList.h"
#include "resource/LcUResource.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "time/LcUTime.h"
#include "tool/LcOmCommentPlugin.h"

namespace
{

// Both types are 16-bit units here, so the cast only changes how the text is viewed. Nothing is
// copied, and the result is valid only as long as the text passed in.
const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

// One comment as plain data. The text pointers are not owned, so they must outlive every iterator
// that reads them; the tests use string literals, which do.
struct CommentData
{
    const char16_t *body;
    const char16_t *user;
    long time;
    std::uint64_t id;
    // A plain int, so a case can hold a value outside the known ones, such as the 5 in the column
    // test.
    int status;
};

struct Holder
{
    std::u16string name;
    std::vector<CommentData> comments;
};

// A source over a fixed list of holders.
class HolderIt : public LcOmCommentIt
{
public:
    // The iterator borrows the holder list and the prepared slot, both of which belong to the
    // plug-in, so the plug-in has to outlive its iterators. Filling here makes the first holder's
    // comments readable before any call of Next.
    HolderIt(LcOpCommentPlugin *creator, const std::vector<Holder> *holders, size_t at, int *prepared)
        : LcOmCommentIt(creator), m_holders(holders), m_at(at), m_prepared(prepared)
    {
        Fill();
    }
    int IsOn() const override { return m_at < m_holders->size(); }
    void Next() override
    {
        ++m_at;
        Fill();
    }
    void *GetItem() const override { return nullptr; }
    const LcOpCommentList *GetComments() const override { return IsOn() ? &m_comments : nullptr; }
    // Packs the holder's position and the flags into one number. The added 1 keeps holder 0 with
    // flags 0 (giving 1) apart from the plug-in's initial 0, which means never called.
    void Prepare(int flags) override { *m_prepared = int(m_at) * 10 + flags + 1; }
    int GetPosition(LcLPos3f *) const override { return 0; }
    int GetBounds(LcLBox3f *) const override { return 0; }
    // Past the end the caller's text is left as it was.
    void GetText(LcUWideStringBuffer *text) const override
    {
        if (IsOn())
            *text = W((*m_holders)[m_at].name.c_str());
    }
    int GetExtra() const override { return 0; }
    void Renumber(LcOpState *, LcOpCommentRenumberer *) override {}
    // The clone stands on the same holder but builds its own comment objects through the
    // constructor, so moving or deleting the source iterator doesn't touch them. The holder list
    // and the prepared slot stay shared.
    LcOmCommentIt *Clone() const override { return new HolderIt(GetCreator(), m_holders, m_at, m_prepared); }

private:
    // Rebuilds the comment list for the current holder. Comment pointers taken from this iterator
    // before a Next are therefore stale afterwards, which is why a record needs a clone of its
    // own.
    void Fill()
    {
        // Cleared before the end check, so an iterator that has run off the end keeps no comments
        // of the last holder.
        m_comments.Clear();
        if (!IsOn())
            return;
        for (const CommentData &data : (*m_holders)[m_at].comments) {
            auto *comment = new LcOpComment(data.id);
            comment->SetBody(W(data.body));
            comment->SetUser(W(data.user));
            comment->SetTime(data.time);
            comment->SetStatus(LcOpComment::EStatus(data.status));
            m_comments.PushBackOwn(comment);
        }
    }

    const std::vector<Holder> *m_holders;
    size_t m_at;
    int *m_prepared;
    LcOpCommentList m_comments;
};

// A source whose iterators point into its own members, so it must stay in place and alive while
// any of them exists.
class HolderPlugin : public LcOmCommentPlugin
{
public:
    HolderPlugin(unsigned flags, std::vector<Holder> holders)
        : LcOmCommentPlugin(flags, "TestHolderPlugin", 1), m_holders(std::move(holders))
    {}
    const LcOmImageList *GetImageList() override { return nullptr; }
    // Written by Prepare of any iterator of this plug-in, clones included; the last call wins.
    int m_prepared = 0;

protected:
    void IGetUserString(LcUWideStringBuffer *out) override { out->SetFromUTF8String("Test holders"); }
    LcOpCommentIt *IBegin(LcOpState *) override { return new HolderIt(this, &m_holders, 0, &m_prepared); }
    LcOpLock *INotifyLock(LcOpState *, LcOpNotify *) override { return nullptr; }

private:
    std::vector<Holder> m_holders;
};

// Equal to 9223372036854775813. The top bit is set, so a signed comparison or a signed print would
// treat it as negative.
constexpr std::uint64_t kHighId = (std::uint64_t(1) << 63) + 5;

// Four found comments, numbered by their position in the list as found.
// Comment 0 is the second of its holder's comments (the first is never
// found), so the record's index has to be used. Comments 0 and 2 have the
// same body but for case and the same time.
std::vector<Holder> Holders()
{
    return {
        {u"beta", {{u"zzz never found", u"nobody", 1, 99, 0}, {u"apple", u"Zed", 100, kHighId, 2}}},
        {u"Alpha", {{u"Banana", u"amy", -50, 7, 0}}},
        {u"gamma", {{u"APPLE", u"Bob", 100, 1, 3}}},
        {u"Delta", {{u"cherry", u"carl", 5, 0, 1}}},
    };
}

class FindCommentListTest : public ::testing::Test
{
protected:
    // Walks the source once and stores one record for each holder. The sort test also calls this
    // by hand, so it relies on the list and the bodies being empty on entry.
    void SetUp() override
    {
        std::unique_ptr<LcOpCommentIt> it(m_plugin.Begin(nullptr));
        // The index within each holder, in holder order: 1 skips the first comment of "beta", and
        // the others have just one comment.
        const int indices[] = {1, 0, 0, 0};
        for (int i = 0; it->IsOn(); it->Next(), ++i) {
            // The walking iterator moves on and dies at the end of this method, so each record
            // gets a clone that stays on the holder found.
            auto *record = new LcOmOwnedComment(static_cast<LcOmCommentIt *>(it.get())->Clone(), indices[i]);
            // The body tells the records apart after a sort.
            m_bodies.push_back(Body(record));
            m_list.PushBackOwn(record);
        }
        ASSERT_EQ(m_list.Size(), 4);
    }

    // The records in list order, by their position as found.
    std::vector<int> Order() const
    {
        // Bodies are compared exactly, case included, so "apple" gives 0 and "APPLE" gives 2
        // although the sort treats them as equal. This needs all bodies in the list to differ.
        std::vector<int> order;
        for (int i = 0; i < m_list.Size(); ++i)
            for (size_t k = 0; k < m_bodies.size(); ++k)
                if (Body(m_list[i]) == m_bodies[k])
                    order.push_back(int(k));
        return order;
    }

    // Returns a copy, which stays valid after the record is deleted. The record must name a
    // comment, since its pointer is not checked.
    static std::u16string Body(const LcOmOwnedComment *record)
    {
        return reinterpret_cast<const char16_t *>(record->GetComment()->GetBody());
    }

    // Declared before the list, so it is destroyed after it: the iterators in the records still
    // need their plug-in while they are deleted.
    HolderPlugin m_plugin{0, Holders()};
    std::vector<std::u16string> m_bodies;
    LcOmFindCommentList m_list;
};

// Descending is not ascending read backwards. By time the records hold 100, -50, 100 and 5, so
// ascending gives 1, 3, 0, 2, while descending gives 0, 2, 3, 1 with the tied 0 and 2 still in
// found order.
TEST_F(FindCommentListTest, SortsByEachKeyStablyInBothDirections)
{
    const struct
    {
        int by;
        int ascending;
        std::vector<int> order;
    } cases[] = {
        // Names and bodies ignore case: "Alpha" < "beta" < "Delta" < "gamma".
        {LcOmFindCommentList::eSORT_NAME, 1, {1, 0, 3, 2}},
        {LcOmFindCommentList::eSORT_NAME, 0, {2, 3, 0, 1}},
        // "apple" and "APPLE" are equal and keep their order either way.
        {LcOmFindCommentList::eSORT_BODY, 1, {0, 2, 1, 3}},
        {LcOmFindCommentList::eSORT_BODY, 0, {3, 1, 0, 2}},
        // A time before 1970 is the smallest; the two at 100 keep their order.
        {LcOmFindCommentList::eSORT_TIME, 1, {1, 3, 0, 2}},
        {LcOmFindCommentList::eSORT_TIME, 0, {0, 2, 3, 1}},
        // "amy" < "Bob" < "carl" < "Zed", not the order of the code points.
        {LcOmFindCommentList::eSORT_AUTHOR, 1, {1, 2, 3, 0}},
        {LcOmFindCommentList::eSORT_AUTHOR, 0, {0, 3, 2, 1}},
        // An id above 2^63 is the largest, not a negative number.
        {LcOmFindCommentList::eSORT_ID, 1, {3, 2, 1, 0}},
        {LcOmFindCommentList::eSORT_ID, 0, {0, 1, 2, 3}},
        {LcOmFindCommentList::eSORT_STATUS, 1, {1, 3, 0, 2}},
        {LcOmFindCommentList::eSORT_STATUS, 0, {2, 0, 3, 1}},
        // Any other key leaves the list as it is.
        {6, 1, {0, 1, 2, 3}},
        {-1, 0, {0, 1, 2, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("by " + std::to_string(c.by) + " ascending " + std::to_string(c.ascending));
        // Each case starts from the order as found, which no key sorts.
        m_list.Clear();
        // SetUp appends, so without this each body would be present twice and Order would give two
        // positions for each record.
        m_bodies.clear();
        SetUp();
        m_list.Sort(c.by, c.ascending);
        EXPECT_EQ(Order(), c.order);
    }
}

TEST_F(FindCommentListTest, KeepsRecordsAndIteratorsThroughASort)
{
    std::vector<LcOmOwnedComment *> before(m_list.Begin(), m_list.Begin() + m_list.Size());
    m_list.Sort(LcOmFindCommentList::eSORT_NAME, 1);
    // The same records, moved: none lost, none doubled, each with its
    // iterator still on its own holder.
    std::vector<LcOmOwnedComment *> after(m_list.Begin(), m_list.Begin() + m_list.Size());
    // Sorting both copies by address removes the list order, so the comparison checks only that
    // the same records are present.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
    const char *names[] = {"Alpha", "beta", "Delta", "gamma"};
    for (int i = 0; i < m_list.Size(); ++i) {
        LcUWideStringBuffer name;
        static_cast<LcOmCommentIt *>(m_list[i]->GetIterator())->GetName(&name);
        LcUStringBuffer utf8;
        LcUWideString::ExtractUTF8String(name.GetString(), &utf8);
        EXPECT_STREQ(utf8.GetString(), names[i]);
    }
}

TEST_F(FindCommentListTest, DeletingTheListDeletesEveryIteratorClone)
{
    // Each living iterator holds one activation of its source.
    EXPECT_EQ(m_plugin.GetActivationCount(), 4);
    // Sorting may move the records but must neither copy nor drop an iterator, so the count stays
    // at 4.
    m_list.Sort(LcOmFindCommentList::eSORT_BODY, 0);
    EXPECT_EQ(m_plugin.GetActivationCount(), 4);
    // Remove takes only the entry out of the list, so the record is deleted by hand first, while
    // the list can still name it.
    delete m_list[0];
    m_list.Remove(0);
    EXPECT_EQ(m_plugin.GetActivationCount(), 3);
    {
        LcOmFindCommentList other;
        std::unique_ptr<LcOpCommentIt> it(m_plugin.Begin(nullptr));
        other.PushBackOwn(new LcOmOwnedComment(static_cast<LcOmCommentIt *>(it.get())->Clone(), 0));
        other.PushBackOwn(new LcOmOwnedComment());
        // The 3 left in the fixture's list, plus the walking iterator and its one clone. The
        // record without an iterator adds nothing.
        EXPECT_EQ(m_plugin.GetActivationCount(), 5);
    }
    EXPECT_EQ(m_plugin.GetActivationCount(), 3);
    m_list.Clear();
    EXPECT_EQ(m_plugin.GetActivationCount(), 0);
    EXPECT_FALSE(m_plugin.IsActive());
}

TEST_F(FindCommentListTest, RecordsCompareByIteratorAndIndex)
{
    LcOmOwnedComment empty;
    EXPECT_EQ(empty.GetIterator(), nullptr);
    EXPECT_EQ(empty.GetComment(), nullptr);
    EXPECT_TRUE(empty == LcOmOwnedComment());
    EXPECT_FALSE(*m_list[0] == *m_list[1]);
    EXPECT_TRUE(*m_list[0] == *m_list[0]);
    // An index past the holder's comments names no comment.
    std::unique_ptr<LcOpCommentIt> it(m_plugin.Begin(nullptr));
    // Holder 0 has two comments, so 0 and 1 are its valid indices and 2 is the first one past
    // them.
    LcOmOwnedComment past(static_cast<LcOmCommentIt *>(it.get())->Clone(), 2);
    EXPECT_EQ(past.GetComment(), nullptr);
    LcOmOwnedComment negative(static_cast<LcOmCommentIt *>(it.get())->Clone(), -1);
    EXPECT_EQ(negative.GetComment(), nullptr);
}

class CommentColumnsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcUResource::Initialise();
        LcUResource::AddString("ID_WIN32_COMMENT_MENU_NEW", W(u"New"));
        LcUResource::AddString("ID_WIN32_COMMENT_MENU_ACTIVE", W(u"Active"));
        LcUResource::AddString("ID_WIN32_COMMENT_MENU_APPROVED", W(u"Approved"));
        LcUResource::AddString("ID_WIN32_COMMENT_MENU_RESOLVED", W(u"Resolved"));
    }
    void TearDown() override
    {
        // Removes by StatusKey what SetUp added by literal name, so the two must agree for
        // statuses 0 to 3. The strings go before the resources are terminated.
        for (int status = 0; status < 4; ++status)
            LcUResource::RemoveString(LcOmFindCommentList::StatusKey(status));
        LcUResource::Terminate();
    }
};

TEST_F(CommentColumnsTest, ShowsEachColumnAndDotsForNoIdOrAnUnknownStatus)
{
    // The & and % signs must come through as plain text. Id 0 and status 5 both show dots, while
    // status 0 in the second holder is a real value and shows "New".
    HolderPlugin plugin(0, {
                               {u"Set & %s", {{u"50% & more", u"ann", 86400, 0, 5}}},
                               {u"Tag", {{u"ok", u"bo", 0, kHighId, 3}, {u"x", u"y", 0, 12, 0}}},
                           });
    std::unique_ptr<LcOpCommentIt> it(plugin.Begin(nullptr));
    LcOmOwnedComment first(static_cast<LcOmCommentIt *>(it.get())->Clone(), 0);
    it->Next();
    LcOmOwnedComment second(static_cast<LcOmCommentIt *>(it.get())->Clone(), 0);
    LcOmOwnedComment third(static_cast<LcOmCommentIt *>(it.get())->Clone(), 1);
    LcOmOwnedComment none;

    // The expected date comes from the same formatter, so the test doesn't depend on the machine's
    // time zone or locale.
    char date[128];
    ASSERT_EQ(LcUTime::GetDateTimeFormat(time_t(86400), date, int(sizeof date), 1), 1);
    const struct
    {
        const LcOmOwnedComment *record;
        int column;
        std::string text;
    } cases[] = {
        {&first, LcOmFindCommentList::eCOLUMN_NAME, "Set & %s"},
        {&first, LcOmFindCommentList::eCOLUMN_BODY, "50% & more"},
        {&first, LcOmFindCommentList::eCOLUMN_DATE, date},
        {&first, LcOmFindCommentList::eCOLUMN_AUTHOR, "ann"},
        {&first, LcOmFindCommentList::eCOLUMN_ID, "..."},
        {&first, LcOmFindCommentList::eCOLUMN_STATUS, "..."},
        {&second, LcOmFindCommentList::eCOLUMN_NAME, "Tag"},
        {&second, LcOmFindCommentList::eCOLUMN_ID, "9223372036854775813"},
        {&second, LcOmFindCommentList::eCOLUMN_STATUS, "Resolved"},
        {&third, LcOmFindCommentList::eCOLUMN_BODY, "x"},
        {&third, LcOmFindCommentList::eCOLUMN_ID, "12"},
        {&third, LcOmFindCommentList::eCOLUMN_STATUS, "New"},
        {&first, 6, ""},
        {&none, LcOmFindCommentList::eCOLUMN_BODY, ""},
        {&none, LcOmFindCommentList::eCOLUMN_ID, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("column " + std::to_string(c.column) + " expecting " + c.text);
        // Starts non-empty, so the cases expecting "" prove that an unknown column or an empty
        // record clears the old text.
        LcUStringBuffer text("stale");
        LcOmFindCommentList::GetColumnText(*c.record, c.column, &text);
        // A null buffer is shown as "(null)", since a std::string can't be built from a null
        // pointer; it would then fail against "".
        EXPECT_EQ(std::string(text.IsNull() ? "(null)" : text.GetString()), c.text);
    }
}

TEST_F(CommentColumnsTest, StatusTextsFollowTheValueOrder)
{
    const char *texts[] = {"New", "Active", "Approved", "Resolved", "...", "..."};
    const int statuses[] = {0, 1, 2, 3, 4, -1};
    for (int i = 0; i < 6; ++i) {
        LcUWideStringBuffer text;
        LcOmFindCommentList::GetStatusText(statuses[i], &text);
        LcUStringBuffer utf8;
        LcUWideString::ExtractUTF8String(text.GetString(), &utf8);
        EXPECT_STREQ(utf8.GetString(), texts[i]) << "status " << statuses[i];
    }
    EXPECT_EQ(LcOmFindCommentList::StatusKey(4), nullptr);
}

TEST(CommentPluginTest, AddsTheImageListAndRequiredBits)
{
    const struct
    {
        unsigned given;
        // The required bits are combined by OR: 0x4 becomes 0x1000005, and a value that already
        // has them stays unchanged.
        unsigned bits;
    } cases[] = {{0, 0x1000001u}, {0x4, 0x1000005u}, {0x1000001u, 0x1000001u}};
    for (const auto &c : cases) {
        HolderPlugin plugin(c.given, {});
        EXPECT_EQ(plugin.GetCapBits(), c.bits) << "given " << c.given;
        EXPECT_EQ(plugin.GetType(), LcOpPlugin::ePLUGIN_COMMENT);
    }
}

TEST(CommentPluginTest, MakeCurrentByDefaultBringsTheHolderForward)
{
    HolderPlugin plugin(0, Holders());
    std::unique_ptr<LcOpCommentIt> it(plugin.Begin(nullptr));
    it->Next();
    it->Next();
    // HolderIt doesn't override MakeCurrent, so the call runs the inherited version, which has to
    // reach Prepare with the same flags.
    static_cast<LcOmCommentIt *>(it.get())->MakeCurrent(0);
    // Holder 2, flags 0.
    EXPECT_EQ(plugin.m_prepared, 21);
}

TEST(CommentPluginTest, CountsItsStartsAndStartsTheKernelSource)
{
    // The counts are compared with the value on entry, so the test holds even if something else
    // has already started the plug-in. Two starts and one stop leave one more than before, and the
    // last stop restores the balance.
    const int before = LcOmCommentPlugin::IsInitialised();
    LcOmCommentPlugin::Initialise();
    LcOmCommentPlugin::Initialise();
    LcOmCommentPlugin::Terminate();
    EXPECT_EQ(LcOmCommentPlugin::IsInitialised(), before + 1);
    EXPECT_GE(LcOpCommentPlugin::IsInitialised(), 1);
    LcOmCommentPlugin::Terminate();
    EXPECT_EQ(LcOmCommentPlugin::IsInitialised(), before);
}

} // namespace

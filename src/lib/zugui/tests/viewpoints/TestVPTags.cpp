// The saved views' two comment sources and navigation between redline tags
// over a generated review whose saved views, comments and tags the tests
// know: which source lists which comment, the tag names and their label
// format, and first, last, next, previous and find by number, including
// references that go stale when the saved views change.
#include <QLineEdit>
#include <memory>

#include "../comments/TableRenumberer.h"
#include "VPBarFixture.h"
#include "app/LcOmMessageBox.h"
#include "comment/LcOpCommentElement.h"
#include "error/LcUError.h"
#include "kernelex/LcOpKernelEx.h"
#include "plugindb/LcOpDB.h"
#include "redline/LcOpRedlineLine.h"
#include "redline/LcOpRedlineTag.h"
#include "resource/LcUResource.h"
#include "viewpoints/LcOmFindTagDlg.h"
#include "viewpoints/LcOmVPCommentPlugin.h"
#include "viewpoints/LcOmVPDialog.h"

using namespace vpbartest;

namespace
{

// A keyed text present for the test's length.
class TestText
{
public:
    // The key's pointer is kept, not its text, so the characters must outlive this object. String
    // literals and static constants do.
    TestText(const char *key, const char16_t *text) : m_key(key)
    {
        // Both char16_t and unsigned short are 16 bits wide here, so the cast changes the
        // pointer's type and not the text.
        LcUResource::AddString(key, reinterpret_cast<const unsigned short *>(text));
    }
    ~TestText() { LcUResource::RemoveString(m_key); }
    // A copy would remove the key a second time, and the first destructor to run would end the
    // text while the other object still counts on it.
    TestText(const TestText &) = delete;
    TestText &operator=(const TestText &) = delete;

private:
    const char *m_key;
};

// One step of a comment source's iterator, copied into plain strings by Walk so that it can be
// compared after the iterator is gone.
struct Item
{
    std::string name;
    std::vector<std::string> comments;
};

class VPTagsTest : public VPBarTest
{
public:
    void SetUp() override
    {
        VPBarTest::SetUp();
        // Message boxes are answered with OK at once and their text is kept, so a test never waits
        // on a modal box and can check both the wording and the number of messages.
        LcOmMessageBox::SetScript([this](const QString &text, unsigned) {
            m_messages.push_back(text.toStdString());
            return int(LcUError::eID_OK);
        });
    }
    void TearDown() override
    {
        // The script captures this, so it has to be cleared before the fixture goes away, or a
        // later message box would call into a destroyed test.
        LcOmMessageBox::SetScript({});
        VPBarTest::TearDown();
    }

    // A view with a tag for each number, a line redline before each tag,
    // and a comment for each number plus one untied comment "note <name>".
    LcOpView *Tagged(const std::string &name, double z, std::vector<std::uint64_t> ids, bool comments = true)
    {
        LcOpView *view = View(name, z);
        // Ids {3, 1} give the redlines line, tag 3, line, tag 1. A tag's place among the redlines
        // (1 and 3) therefore differs from its place among the tags (0 and 1), and code that mixes
        // the two fails.
        for (std::uint64_t id : ids) {
            view->EditRedlines()->PushBackOwn(new LcOpRedlineLine(LcLPos2f(0, 0), LcLPos2f(1, 1)));
            view->EditRedlines()->PushBackOwn(new LcOpRedlineTag(
                id, LcLPos2f(0.1f, 0.1f), LcLPos2f(0.2f, 0.2f), 0, LcLPos3f(), 0, LcLBox3f()));
        }
        // The untied comment goes in first, so it has index 0 and the comment of ids[i] has index
        // i + 1. The expected current comments in the navigation test depend on this. No tag
        // carries 900, which keeps this comment with the view.
        AddComment(view, "note " + name, 900);
        if (comments)
            for (std::uint64_t id : ids)
                AddComment(view, name + " #" + std::to_string(id), id);
        return view;
    }
    // Takes the base class of saved views, so folders and animations can be given comments too,
    // not just plain views.
    static void AddComment(LcOpSavedView *view, const std::string &body, std::uint64_t id)
    {
        LcUWideStringBuffer wide;
        wide.SetFromUTF8String(body.c_str());
        view->AddComment(wide.GetString(), id);
    }

    // Tags 3 and 1 in "a", 3 in "f1" inside folder "f", 2 in "b"; "p" has
    // only comments.
    void FillTags()
    {
        // The ids are out of order and 3 occurs in two views on purpose: list order, number order
        // and equal numbers can then be told apart.
        Insert(P({}), 0, Tagged("a", 4.0, {3, 1}));
        Insert(P({}), 1, Holding<LcOpFolderView>("f", {Tagged("f1", 5.0, {3})}));
        Insert(P({}), 2, Tagged("p", 6.0, {}));
        Insert(P({}), 3, Tagged("b", 7.0, {2}));
    }

    // The tests make the bar before they ask for a source, since the plugins are looked up by name
    // in the plugin database.
    LcOmCommentPlugin *Source(const char *name) const
    {
        return LcOmCommentPlugin::FromPlugin(LcOpDB::GetPluginByName(name));
    }
    // Every item of a source: its name and comment bodies.
    std::vector<Item> Walk(const char *name) const
    {
        std::vector<Item> out;
        LcOmCommentPlugin *source = Source(name);
        // EXPECT is used with a plain return because a fatal ASSERT cannot be used in a function
        // that returns a value.
        EXPECT_NE(source, nullptr);
        if (!source)
            return out;
        // Begin hands over a new iterator, which the caller has to delete.
        std::unique_ptr<LcOpCommentIt> it(source->Begin(m_doc.get()));
        for (; it->IsOn(); it->Next()) {
            Item item;
            LcUWideStringBuffer text;
            it->GetText(&text);
            item.name = Utf8(text.GetString());
            const LcOpCommentList *comments = it->GetComments();
            // The list may be null, and the loop condition then leaves the item without comments,
            // the same result as for an empty list.
            for (int i = 0; comments && i < comments->Size(); ++i)
                item.comments.push_back(Utf8((*comments)[i]->GetBody()));
            out.push_back(item);
        }
        return out;
    }

    // Index and number together tell equal numbers apart: "0#3" and "2#3" are two tags numbered 3.
    // An empty reference reads "-1#0".
    static std::string Ref(const LcOmVPTagRef &ref)
    {
        return std::to_string(ref.m_index) + "#" + std::to_string(ref.m_id);
    }
    // current / previous / next as index#id.
    static std::string Refs()
    {
        return Ref(LcOmVPDialog::GetCurrentTag()) + " " + Ref(LcOmVPDialog::GetPrevTag()) + " " +
               Ref(LcOmVPDialog::GetNextTag());
    }
    int CurrentComment() const
    {
        auto *kernel = LcOpKernelEx::FromState(m_doc.get());
        auto *comments =
            dynamic_cast<const LcOpCommentElement *>(kernel->GetElement(LcOpCommentElement::GetClassIndex()));
        // The value -2 means that the kernel has no comment element, so that case cannot be
        // mistaken for a real index or for -1.
        return comments ? comments->GetCurrentComment() : -2;
    }

    std::vector<std::string> m_messages;
};

} // namespace

TEST_F(VPTagsTest, BothSourcesAreRegisteredOnceAsRequiredCommentPlugins)
{
    MakeBar();
    for (const char *name : {LcOmVPCommentPlugin::kName, LcOmRedlineTagCommentPlugin::kName}) {
        SCOPED_TRACE(name);
        LcOpPlugin *plugin = LcOpDB::GetPluginByName(name);
        ASSERT_NE(plugin, nullptr);
        // The type, the capability bits and the version are compared as exact values, so a change
        // to how either plugin is registered has to be made here as well.
        EXPECT_EQ(plugin->GetType(), LcOpPlugin::ePLUGIN_COMMENT);
        EXPECT_EQ(plugin->GetCapBits(), 0x1000003u);
        EXPECT_EQ(plugin->GetVersion(), 1);
        LcOmCommentPlugin *source = LcOmCommentPlugin::FromPlugin(plugin);
        ASSERT_NE(source, nullptr);
        // Compares addresses: both sources share the bar's own image list and do not hold a copy.
        EXPECT_EQ(source->GetImageList(), &m_bar->GetItemImages());
    }
    // A second bar (a later start) finds them and adds none.
    LcOpPlugin *tags = LcOpDB::GetPluginByName(LcOmRedlineTagCommentPlugin::kName);
    // The old bar is destroyed before the new one is built. MakeBar alone would construct the
    // second while the first is still alive.
    m_bar.reset();
    MakeBar();
    // The same pointer as before shows that the second bar took over the registered plugin and did
    // not replace it.
    EXPECT_EQ(LcOpDB::GetPluginByName(LcOmRedlineTagCommentPlugin::kName), tags);
    EXPECT_EQ(static_cast<LcOpPlugin *>(LcOmVPDialog::GetTagPlugin()), tags);
}

TEST_F(VPTagsTest, EachCommentIsListedOnceByTheViewSourceOrTheTagSource)
{
    FillTags();
    // A tag without a comment, and a comment of an animation whose id a
    // frame's tag carries: only a plain view's own tags take its comments.
    Insert(P({}), 4, Holding<LcOpAnimView>("w", {Tagged("w1", 8.0, {7}, false)}));
    // The comment is added to the animation itself, after its insertion, while tag 7 belongs to
    // its child "w1". The matching id must not move the comment to the tag source.
    AddComment(At(P({4})), "anim #7", 7);
    MakeBar();

    const std::vector<Item> views = Walk(LcOmVPCommentPlugin::kName);
    std::vector<std::string> listed;
    for (const Item &item : views) {
        std::string line = item.name + ":";
        for (const std::string &c : item.comments)
            line += " [" + c + "]";
        listed.push_back(line);
    }
    // Parents come before their children, and a view without comments, such as "f", is still
    // listed. Comments 3 and 1 of "a" are missing because its own tags take them, while "anim #7"
    // stays with "w".
    const std::vector<std::string> expectedViews = {
        "a: [note a]", "f:", "f1: [note f1]", "p: [note p]", "b: [note b]", "w: [anim #7]", "w1: [note w1]",
    };
    EXPECT_EQ(listed, expectedViews);

    listed.clear();
    for (const Item &item : Walk(LcOmRedlineTagCommentPlugin::kName)) {
        std::string line = item.name + ":";
        for (const std::string &c : item.comments)
            line += " [" + c + "]";
        listed.push_back(line);
    }
    // Tags come in redline order within a view, so 3 precedes 1 in "a". "w1:Tag 7" has no comment
    // and is listed all the same.
    const std::vector<std::string> expectedTags = {
        "a:Tag 3: [a #3]", "a:Tag 1: [a #1]", "f1:Tag 3: [f1 #3]", "b:Tag 2: [b #2]", "w1:Tag 7:",
    };
    EXPECT_EQ(listed, expectedTags);
}

// The iterator walks on from where it stands and asks the renumberer for a new id for each
// comment. A tag tied to a renumbered comment must get the same new id, or the two would lose each
// other.
TEST_F(VPTagsTest, RenumberGivesCommentsFromTheCurrentViewOnNewIdsAndTheirTagsFollow)
{
    // The ids of a view's comments, then " |" and those of its tags.
    auto ids = [this](std::initializer_list<int> path) {
        const LcOpSavedView *view = At(P(path));
        std::string out;
        for (int i = 0; i < view->GetComments().Size(); ++i)
            out += std::to_string(view->GetComments()[i]->GetId()) + " ";
        out += "|";
        // Folders have no redlines, so for them nothing follows the bar.
        if (const auto *plain = dynamic_cast<const LcOpView *>(view))
            for (int i = 0; i < plain->GetRedlines().Size(); ++i)
                if (plain->GetRedlines()[i]->GetType() == LcOpRedline::eRL_TAG)
                    out += " " + std::to_string(
                                     static_cast<const LcOpRedlineTag *>(plain->GetRedlines()[i])->GetId());
        return out;
    };
    const struct
    {
        const char *name;
        int skip; // views the iterator moves past first
        std::string a, f1, p, b;
        // The ids in the order in which the renumberer was asked. From the first view that is 900,
        // 3, 1 for "a", nothing for "f", 900, 3 for "f1", 900 for "p" and 900, 2 for "b". Tags
        // cause no requests of their own.
        std::vector<std::uint64_t> asked;
    } cases[] = {
        {"from the first view",
         0,
         "901 30 1 | 30 1",
         "901 30 | 30",
         "901 |",
         "901 20 | 20",
         {900, 3, 1, 900, 3, 900, 900, 2}},
        {"from the folder's view",
         2,
         "900 3 1 | 3 1",
         "901 30 | 30",
         "901 |",
         "901 20 | 20",
         {900, 3, 900, 900, 2}},
        {"past the last view", 5, "900 3 1 | 3 1", "900 3 | 3", "900 |", "900 2 | 2", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Renumbering changes the document, so each case starts from fresh views and a fresh bar,
        // and the expected ids do not depend on the case before.
        m_bar.reset();
        DeleteViews();
        FillTags();
        MakeBar();
        std::unique_ptr<LcOpCommentIt> it(Source(LcOmVPCommentPlugin::kName)->Begin(m_doc.get()));
        // The iterator's order is a, f, f1, p, b. Two steps lead to "f1" and leave "a" as it was;
        // five lead past the end, where nothing is asked or changed.
        for (int i = 0; i < c.skip; ++i)
            it->Next();
        // The table has no entry for 1, and the expected ids show that such a comment and its tag
        // keep their number.
        TableRenumberer renumberer({{3, 30}, {900, 901}, {2, 20}});
        static_cast<LcOmCommentIt *>(it.get())->Renumber(m_doc.get(), &renumberer);
        EXPECT_EQ(renumberer.asked, c.asked);
        EXPECT_EQ(ids({0}), c.a);
        EXPECT_EQ(ids({1, 0}), c.f1);
        EXPECT_EQ(ids({2}), c.p);
        EXPECT_EQ(ids({3}), c.b);
    }
}

TEST_F(VPTagsTest, ATagAnswersItsOwnPointBoxAndImageElseTheViewsPosition)
{
    LcOpView *view = View("a", 4.0);
    // Tag 1 has both flags at 0, so its point and box do not count. Tag 2 sets both and brings
    // values that differ from the camera's position.
    view->EditRedlines()->PushBackOwn(
        new LcOpRedlineTag(1, LcLPos2f(0, 0), LcLPos2f(0.1f, 0.1f), 0, LcLPos3f(), 0, LcLBox3f()));
    view->EditRedlines()->PushBackOwn(new LcOpRedlineTag(2, LcLPos2f(0, 0), LcLPos2f(0.1f, 0.1f), 1,
                                                         LcLPos3f(1, 2, 3), 1,
                                                         LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(4, 5, 6))));
    Insert(P({}), 0, view);
    MakeBar();
    std::unique_ptr<LcOpCommentIt> it(Source(LcOmRedlineTagCommentPlugin::kName)->Begin(m_doc.get()));
    auto *tag = dynamic_cast<LcOmCommentIt *>(it.get());
    ASSERT_NE(tag, nullptr);
    LcLPos3f position;
    LcLBox3f box;
    ASSERT_TRUE(tag->IsOn());
    ASSERT_EQ(tag->GetPosition(&position), 1);
    // This is the eye that View gives a view made with z = 4. The numbers have exact binary forms,
    // so comparing for equality is sound.
    EXPECT_EQ(Xyz(position), (std::array<double, 3>{0.5, 0.25, 4.0}));
    // Only the position falls back to the view. Without a box of its own the tag answers 0.
    EXPECT_EQ(tag->GetBounds(&box), 0);
    EXPECT_EQ(tag->GetIconMapping(), 5);
    tag->Next();
    ASSERT_TRUE(tag->IsOn());
    ASSERT_EQ(tag->GetPosition(&position), 1);
    EXPECT_EQ(Xyz(position), (std::array<double, 3>{1, 2, 3}));
    ASSERT_EQ(tag->GetBounds(&box), 1);
    EXPECT_EQ(Xyz(box.GetMax()), (std::array<double, 3>{4, 5, 6}));
    tag->Next();
    EXPECT_FALSE(tag->IsOn());
    // Past the end there is no comment list at all, which is one reason why Walk checks for null.
    EXPECT_EQ(tag->GetComments(), nullptr);
}

TEST_F(VPTagsTest, TheTagLabelTakesATranslationOnlyWhenItReadsTheOneNumber)
{
    const struct
    {
        // Null leaves the key undefined, so the built-in format is used.
        const char16_t *translation;
        const char *viewName;
        const char *expected;
    } cases[] = {
        {nullptr, "a", "a:Tag 3"},
        {u"Marke %lu", "a", "a:Marke 3"},
        // A label equal to the view's name is not repeated.
        {nullptr, "Tag 3", "Tag 3"},
        // Any other placeholder would read what was never passed, and a
        // name with a placeholder of its own shows literally.
        {u"Marke %s", "a", "a:Tag 3"},
        {u"Marke %d", "a", "a:Tag 3"},
        {u"Marke %lu %lu", "a", "a:Tag 3"},
        {u"Marke %1$lu", "a", "a:Tag 3"},
        {u"Marke %n", "a", "a:Tag 3"},
        {nullptr, "a %s &b", "a %s &b:Tag 3"},
    };
    MakeBar();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        // Lives for one pass of the loop, so its text is removed before the next case, and a case
        // without a translation does not see the previous one.
        std::unique_ptr<TestText> text;
        if (c.translation)
            text = std::make_unique<TestText>(LcOmRedlineTagCommentIt::kTagFormatKey, c.translation);
        DeleteViews();
        Insert(P({}), 0, Tagged(c.viewName, 4.0, {3}));
        const std::vector<Item> tags = Walk(LcOmRedlineTagCommentPlugin::kName);
        // Fatal, because the next line reads the first element.
        ASSERT_EQ(tags.size(), 1u);
        EXPECT_EQ(tags[0].name, c.expected);
    }
}

// Previous and next go by number, and by list order among equal numbers: 1#1, 3#2, 0#3, 2#3. First
// and last go by list order alone, so first is 0#3 although 1 is the smallest number.
TEST_F(VPTagsTest, NavigationFollowsTagNumbersThenOrder)
{
    // Tag order: 0 #3 (a), 1 #1 (a), 2 #3 (f1), 3 #2 (b).
    FillTags();
    MakeBar();
    using Step = void (*)();
    // Every case begins with first or last, which sets all three references anew, so the cases do
    // not depend on each other. An empty next, as after 2#3, makes the next step go to the first
    // tag.
    const struct
    {
        const char *what;
        std::vector<Step> steps;
        const char *refs; // current previous next
    } cases[] = {
        {"first", {LcOmVPDialog::OnTagFirst}, "0#3 3#2 2#3"},
        {"last", {LcOmVPDialog::OnTagLast}, "3#2 1#1 0#3"},
        {"next from the first 3 is the other 3",
         {LcOmVPDialog::OnTagFirst, LcOmVPDialog::OnTagNext},
         "2#3 0#3 -1#0"},
        {"next with nothing larger falls back to the first",
         {LcOmVPDialog::OnTagFirst, LcOmVPDialog::OnTagNext, LcOmVPDialog::OnTagNext},
         "0#3 3#2 2#3"},
        {"previous from the first 3", {LcOmVPDialog::OnTagFirst, LcOmVPDialog::OnTagPrev}, "3#2 1#1 0#3"},
        {"previous from 1 has no smaller number: the last",
         {LcOmVPDialog::OnTagLast, LcOmVPDialog::OnTagPrev, LcOmVPDialog::OnTagPrev},
         "3#2 1#1 0#3"},
        {"current keeps the tag", {LcOmVPDialog::OnTagLast, LcOmVPDialog::OnTagCurrent}, "3#2 1#1 0#3"},
    };
    // Indexed by tag order, as is commentIndex: tags 0 and 1 are both in "a", tag 2 in "f1" and
    // tag 3 in "b".
    const LcOpSavedView *holder[] = {At(P({0})), At(P({0})), At(P({1, 0})), At(P({3}))};
    // Index 0 is the view's untied note, so tag 3 of "a" has comment 1 and tag 1 has comment 2.
    const int commentIndex[] = {1, 2, 1, 1};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (Step step : c.steps)
            step();
        EXPECT_EQ(Refs(), c.refs);
        // The tag's view is recalled with the tag's comment current.
        const int index = LcOmVPDialog::GetCurrentTag().m_index;
        // Fatal, because an empty reference has index -1 and would be read outside the two arrays
        // below.
        ASSERT_GE(index, 0);
        EXPECT_EQ(Current(), holder[index]);
        EXPECT_EQ(CurrentComment(), commentIndex[index]);
        EXPECT_EQ(m_bar->GetTree()->currentItem(), m_bar->GetItem(index == 2   ? P({1, 0})
                                                                  : index == 3 ? P({3})
                                                                               : P({0})));
    }
    // These texts belong to the last case, which ends on 3#2 with 1#1 before it and 0#3 after it.
    EXPECT_EQ(Utf8(LcOmVPDialog::GetCurrentTag().m_text.GetString()), "b:Tag 2");
    EXPECT_EQ(Utf8(LcOmVPDialog::GetPrevTag().m_text.GetString()), "a:Tag 1");
    EXPECT_EQ(Utf8(LcOmVPDialog::GetNextTag().m_text.GetString()), "a:Tag 3");

    // Find by number, and the ids that mean first and last.
    EXPECT_EQ(LcOmVPDialog::Find(1), 1);
    EXPECT_EQ(Refs(), "1#1 -1#0 3#2");
    EXPECT_EQ(LcOmVPDialog::Find(LcOmVPDialog::kFindFirst), 1);
    EXPECT_EQ(Refs(), "0#3 3#2 2#3");
    // A failed search returns 0 and empties all three references. It shows no message itself, as
    // the count below confirms.
    EXPECT_EQ(LcOmVPDialog::Find(9), 0);
    EXPECT_EQ(Refs(), "-1#0 -1#0 -1#0");
    EXPECT_EQ(m_messages.size(), 0u);
}

TEST_F(VPTagsTest, NumbersFromTheNextLimitUpAreReachedOnlyFromTheirOwnNumber)
{
    Insert(P({}), 0, Tagged("a", 4.0, {5, LcOmVPDialog::kNextLimit, LcOmVPDialog::kNextLimit, 0}));
    MakeBar();
    LcOmVPDialog::OnTagFirst();
    // The larger number at index 1 is not offered as next because it reaches the limit, and the 0
    // at index 3 is not offered as previous.
    EXPECT_EQ(Refs(), "0#5 -1#0 -1#0");
    LcOmVPDialog::OnTagNext();
    // With no next tag the command goes to the first one, which here is the tag it started from.
    EXPECT_EQ(Refs(), "0#5 -1#0 -1#0");
    LcOmVPDialog::Find(LcOmVPDialog::kNextLimit);
    // From the limit's own number the other tag with that number is next, and 5 is the nearest
    // smaller number.
    EXPECT_EQ(Refs(), "1#999999999 0#5 2#999999999");
    // Tags numbered 0 are never previous ones.
    LcOmVPDialog::Find(0);
    EXPECT_EQ(Refs(), "3#0 -1#0 0#5");
}

TEST_F(VPTagsTest, ChangedSavedViewsEmptyAStaleCurrentTagAtTheNextNotification)
{
    FillTags();
    MakeBar();
    // The tag command entries follow the references.
    int enabled = -1;
    // The return value tells that the command was recognised, and the flag tells whether it is
    // enabled. Starting at -1 shows a flag that was never written.
    ASSERT_EQ(LcOmVPDialog::OnUpdateCommand(LcOmVPDialog::kCmdTagCurrent, &enabled), 1);
    EXPECT_EQ(enabled, 0);
    ASSERT_EQ(m_bar->OnCommand(LcOmVPDialog::kCmdTagLast), 1);
    EXPECT_EQ(Refs(), "3#2 1#1 0#3");
    ASSERT_EQ(LcOmVPDialog::OnUpdateCommand(LcOmVPDialog::kCmdTagCurrent, &enabled), 1);
    EXPECT_EQ(enabled, 1);

    // A view after the tag's leaves it alone; one before it that moves its
    // index empties all three.
    DoInsert(P({}), 4, View("z", 9.0));
    EXPECT_EQ(Refs(), "3#2 1#1 0#3");
    // Index 3 is "b", which holds the current tag 3#2, so the reference has nothing left to point
    // to.
    DoDelete(P({}), 3);
    EXPECT_EQ(Refs(), "-1#0 -1#0 -1#0");
    ASSERT_EQ(LcOmVPDialog::OnUpdateCommand(LcOmVPDialog::kCmdTagCurrent, &enabled), 1);
    EXPECT_EQ(enabled, 0);

    // Deleting every tag turns the entries that need one off.
    LcOmVPDialog::OnTagFirst();
    // With "b" gone the tags are 0#3, 1#1 and 2#3, so the number before 3 is now 1.
    EXPECT_EQ(Refs(), "0#3 1#1 2#3");
    DeleteViews();
    EXPECT_EQ(Refs(), "-1#0 -1#0 -1#0");
    EXPECT_EQ(LcOmVPDialog::GetAnyTags(), 0);
    for (unsigned id : {LcOmVPDialog::kCmdTagFind, LcOmVPDialog::kCmdTagFirst, LcOmVPDialog::kCmdTagLast}) {
        ASSERT_EQ(LcOmVPDialog::OnUpdateCommand(id, &enabled), 1);
        EXPECT_EQ(enabled, 0);
    }
}

// Zero is also the answer for text that is no number, so the id alone does not tell "0" from
// "abc". Outer spaces are accepted, signs are not, and one more than the largest 64-bit value
// gives 0 and does not wrap.
TEST_F(VPTagsTest, TheFindTagTextIsAWhole64BitDecimalNumberOrZero)
{
    const struct
    {
        const char *text;
        std::uint64_t id;
    } cases[] = {
        {"42", 42},
        {" 7 ", 7},
        {"18446744073709551615", UINT64_MAX},
        {"abc", 0},
        {"", 0},
        {"-1", 0},
        {"+5", 0},
        {"18446744073709551616", 0},
        {"99999999999999999999", 0},
        {"1e3", 0},
        {"12abc", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // A new dialog for each text, so that an id left from the case before cannot pass for a
        // result.
        LcOmFindTagDlg dialog;
        dialog.GetEdit()->setText(QString::fromUtf8(c.text));
        // The argument 1 takes the text from the edit into the id that GetId returns.
        dialog.DoDataExchange(1);
        EXPECT_EQ(dialog.GetId(), c.id);
    }
}

TEST_F(VPTagsTest, FindTagWithTextThatIsNoNumberSearchesTagZero)
{
    FillTags();
    MakeBar();
    // Builds the callback that stands in for the user: it fills in the edit and returns 1 to
    // accept. The cancel case below returns 0.
    auto typing = [](const char *text) {
        return [text](LcOmFindTagDlg *dialog) {
            dialog->GetEdit()->setText(QString::fromUtf8(text));
            return 1;
        };
    };
    // No tag 0: the not-found message, and no reference left.
    LcOmVPDialog::OnTagFirst();
    LcOmVPDialog::OnTagFind(m_bar.get(), typing("abc"));
    ASSERT_EQ(m_messages.size(), 1u);
    // The tests run without the program's string tables: the built-in text.
    EXPECT_EQ(m_messages[0], "No tag has that number.");
    EXPECT_EQ(Refs(), "-1#0 -1#0 -1#0");
    // A wrapped "-1" would have found the first tag.
    LcOmVPDialog::OnTagFind(m_bar.get(), typing("-1"));
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(Refs(), "-1#0 -1#0 -1#0");
    LcOmVPDialog::OnTagFind(m_bar.get(), typing("2"));
    // The count stays at 2 because a search that succeeds shows no message.
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(Refs(), "3#2 1#1 0#3");
    // Cancel finds nothing and keeps the references.
    LcOmVPDialog::OnTagFind(m_bar.get(), [](LcOmFindTagDlg *) { return 0; });
    EXPECT_EQ(Refs(), "3#2 1#1 0#3");

    // With a tag numbered 0 the same text finds it.
    DoInsert(P({}), 4, Tagged("t", 9.0, {0}));
    LcOmVPDialog::OnTagFind(m_bar.get(), typing("abc"));
    EXPECT_EQ(m_messages.size(), 2u);
    // The new tag comes after the four others, so its index is 4. No number is smaller than 0, and
    // the nearest larger one is 1 at index 1.
    EXPECT_EQ(Refs(), "4#0 -1#0 1#1");
    EXPECT_EQ(Current(), At(P({4})));
}

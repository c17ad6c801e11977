// The selection, redline and next comment identifier elements, and the
// comment lists and locators they hold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KernelTestState.h"
#include "StandardTestSupport.h"
#include "comment/LcOpCommentList.h"
#include "find/LcOpFindSelectionLocator.h"
#include "selection/LcOpSelection.h"
#include "standard/LcOpNextCommentIdElement.h"
#include "redline/LcOpRedlineLine.h"
#include "redline/LcOpRedlineText.h"
#include "standard/LcOpRedlineElement.h"
#include "standard/LcOpSelectionElement.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// A null pointer gives an empty string, the same as an empty text, so a test that must tell the
// two apart cannot do it through this helper. The units are copied one by one into char16_t, so
// that results compare directly with u"" literals.
std::u16string Wide(const unsigned short *text)
{
    std::u16string out;
    for (; text && *text; ++text)
        out.push_back((char16_t)*text);
    return out;
}

// Appends the terminating zero that the wide string calls read up to. In calls such as
// Units(p).data() the vector is a temporary, so the pointer is good only until the end of that
// full expression and must not be kept.
std::vector<unsigned short> Units(const std::u16string &text)
{
    std::vector<unsigned short> units(text.begin(), text.end());
    units.push_back(0);
    return units;
}

// Parts are pushed in the order given, outermost first, and an empty part still counts as a level
// of the path. The texts go in unescaped, because the escaping belongs to the locator's text form.
LcOpFindSelectionPath MakePath(const char *root, std::vector<std::u16string> parts)
{
    LcOpFindSelectionPath path;
    path.SetRoot(root);
    for (const std::u16string &p : parts)
        path.PushPart(Units(p).data());
    return path;
}

// Goes through WriteContents, so the comparison is with the text the locator really writes and not
// with its fields.
std::u16string LocatorText(const LcOpFindSelectionLocator &locator)
{
    LcUWideStringBuffer text;
    locator.WriteContents(&text);
    return Wide(text);
}

} // namespace

// Checks the text form in both directions: each locator is written and compared with the expected
// text, then that text is read into another locator, which must equal the first.
TEST(FindSelectionLocator, TextFormRoundTrips)
{
    // Paths are joined by ';' and the levels of a path by '/', so both have to be escaped inside a
    // name, and so does the escape sign: '/' becomes ?1, ';' becomes ?2 and '?' becomes ?3. The
    // label a;b/c is thus written a?2b?1c. The label x?1 becomes x?31, which keeps it from being
    // read back as x/. An empty last part shows as a trailing '/', and a lone '/' stands for
    // select all.
    struct Case
    {
        std::vector<LcOpFindSelectionPath> paths;
        int selectAll;
        std::u16string text;
    } cases[] = {
        {{}, 0, u""},
        {{}, 1, u"/"},
        {{MakePath("lcop_selection_set_tree", {})}, 0, u"lcop_selection_set_tree"},
        {{MakePath("tree", {u"a;b/c"})}, 0, u"tree/a?2b?1c"},
        {{MakePath("tree", {u"x?1", u""})}, 0, u"tree/x?31/"},
        {{MakePath("a", {u"x"}), MakePath("b", {u"y", u"z"})}, 0, u"a/x;b/y/z"},
        {{MakePath("r?;/", {})}, 0, u"r?3?2?1"},
    };
    for (const Case &c : cases) {
        LcOpFindSelectionLocator locator;
        for (const LcOpFindSelectionPath &p : c.paths)
            locator.AddPath(p);
        if (c.selectAll)
            locator.SetSelectAll();
        EXPECT_EQ(LocatorText(locator), c.text);
        LcOpFindSelectionLocator back;
        // The locator starts with a path of its own, so a read that added to the old contents
        // instead of replacing them would fail the comparison below.
        back.AddPath(MakePath("stale", {u"old"}));
        ASSERT_EQ(back.ReadContents(Units(c.text).data()), 1);
        EXPECT_TRUE(back == locator) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(back.IsSelectAll(), c.selectAll);
    }
    // A null text counts as a successful read of an empty locator, not as an error.
    LcOpFindSelectionLocator none;
    EXPECT_EQ(none.ReadContents(nullptr), 1);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(Selection, AddsKeepOrderAndRefuseDuplicatesAndNull)
{
    StandardModel model;
    const LcOaPathLink *a = model.Link(0), *b = model.Link(1), *c = model.Link(2), *d = model.Link(3);
    LcOpSelection s;
    s.AddPath(a);
    s.AddPath(a);
    s.AddPath(nullptr);
    EXPECT_EQ(s.GetNumPaths(), 1);
    // Unlike AddPath, this call does not look for the path first, so the second a goes in and the
    // count becomes 2. Callers have to know that the path is new.
    s.AddPathKnownUnique(a);
    EXPECT_EQ(s.GetNumPaths(), 2);

    // The longer list leads and the shorter one is appended without its duplicates; with equal
    // lengths mine leads. So {a} united with {b, c} gives b, c, a, while {a, d} with {b, c} gives
    // a, d, b, c. For {a} with {a, c} the longer list already holds a, which leaves a, c.
    struct Case
    {
        std::vector<const LcOaPathLink *> mine, other, united;
    } cases[] = {
        {{a}, {b, c}, {b, c, a}}, {{a, d}, {b, c}, {a, d, b, c}}, {{}, {b, c}, {b, c}},
        {{a, b}, {}, {a, b}},     {{a}, {a, c}, {a, c}},          {{a, b}, {c}, {a, b, c}},
    };
    for (const Case &k : cases) {
        LcOpSelection mine, other, expected;
        for (const LcOaPathLink *p : k.mine)
            mine.AddPath(p);
        for (const LcOaPathLink *p : k.other)
            other.AddPath(p);
        for (const LcOaPathLink *p : k.united)
            expected.AddPath(p);
        mine.UniteSelection(other);
        EXPECT_TRUE(mine == expected);
    }
    // The same paths in another order make a different selection. The comparisons above rely on
    // this, since it makes them check the order of the united paths and not just which paths are
    // there.
    LcOpSelection ab, ba;
    ab.AddPath(a);
    ab.AddPath(b);
    ba.AddPath(b);
    ba.AddPath(a);
    EXPECT_TRUE(ab != ba);
}

TEST(SelectionElement, EditEmptiesTheLocatorEvenWithoutAChange)
{
    LcOpSelectionElement element;
    LcOpFindSelectionLocator locator;
    for (const char *root : {"a", "b", "c"})
        locator.AddPath(MakePath(root, {u"x"}));
    // The selection is empty while the locator holds three paths, so the two are kept as given and
    // need not agree.
    element.Set(LcOpSelection(), locator);
    EXPECT_EQ(element.GetLocator().GetNumPaths(), 3);
    // Asking for write access is enough to empty the locator, even though nothing is written
    // through the result. Code that needs the locator has to take it before calling Edit.
    element.Edit();
    EXPECT_TRUE(element.GetLocator().IsEmpty());
    element.Set(LcOpSelection(), locator);
    // Setting a selection without a locator must drop the one set just before, even though the
    // selection itself is equal to the old one.
    element.Set(LcOpSelection());
    EXPECT_TRUE(element.GetLocator().IsEmpty());
}

TEST(SelectionElement, SelectionAndLocatorReadBackThroughTheModel)
{
    StandardModel model;
    LcOpSelectionElement element;
    LcOpSelection selection;
    // One link is a direct child of the model's root level and the other lies a level deeper, so
    // the numbering has to work for nested links as well.
    selection.AddPath(model.Link(3));
    selection.AddPath(StandardModel::Child(model.Link(1), 1));
    LcOpFindSelectionLocator locator;
    locator.AddPath(MakePath("lcop_selection_set_tree", {u"a;b/c"}));
    element.Set(selection, locator);

    // Links are numbered in reverse sibling order below version 37.
    for (int version : {34, 36, 72}) {
        // Versions 34 and 36 use the reversed numbering and 72 the forward one. Writer and reader
        // must agree on the direction for the version in the stream; if they did not, the links
        // read back would be siblings counted from the wrong end and the selections would differ.
        std::vector<unsigned char> bytes = WriteElement(element, version, &model);
        ASSERT_FALSE(bytes.empty()) << version;
        LcOpSelectionElement back;
        EXPECT_EQ(ReadElement(bytes, &back, &model), 0) << version;
        EXPECT_TRUE(back.Get() == selection) << version;
        EXPECT_TRUE(back.GetLocator() == locator) << version;
    }

    // Copies copy both.
    LcOpSelectionElement copy;
    copy.CopyFrom(&element);
    EXPECT_TRUE(copy.Get() == selection);
    EXPECT_TRUE(copy.GetLocator() == locator);
}

TEST(SelectionElement, TruncatedContentsEndInAnError)
{
    StandardModel model;
    LcOpSelectionElement element;
    LcOpSelection selection;
    for (int i = 0; i < 4; ++i)
        selection.AddPath(model.Link(i));
    LcOpFindSelectionLocator locator;
    locator.AddPath(MakePath("tree", {u"label"}));
    element.Set(selection, locator);
    std::vector<unsigned char> bytes = WriteElement(element, 72, &model);
    ASSERT_FALSE(bytes.empty());
    // Tries each prefix from no bytes at all up to two bytes short of the whole. The condition
    // adds to cut instead of subtracting from the unsigned size, which could wrap around.
    for (size_t cut = 0; cut + 1 < bytes.size(); ++cut) {
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + (long)cut);
        LcOpSelectionElement back;
        // Either the cut left the contents whole (only the archive's end
        // went) or the read ends in an error.
        int error = ReadElement(part, &back, &model);
        EXPECT_TRUE(error != 0 || (back.Get() == selection && back.GetLocator() == locator)) << cut;
        // Holds after an error too: a broken read may leave some of the paths behind, but not more
        // than the four that were written.
        EXPECT_LE(back.Get().GetNumPaths(), 4);
    }
}

// The context is built by hand with null pointers where WriteElement would supply a full one, and
// the stream stays at hand so that its error can be read. No path was added to the element, so the
// error does not depend on there being a link to number.
TEST(SelectionElement, WritingWithoutAnArchiveContextIsAnErrorNotACrash)
{
    LcUStreamBuffer buffer;
    LcUWriteStream stream(&buffer);
    LcOpElementWriteContext context(&stream, LcOpElementRWContext::eACTION_TKF, nullptr, nullptr, nullptr);
    LcOpSelectionElement element;
    element.WriteContents(&context, nullptr);
    EXPECT_EQ(stream.GetError(), LcUStream::ePARSE_ERROR);
}

namespace
{

// A redline kind for the tests: a number.
class TestRedline : public LcOpRedline
{
public:
    explicit TestRedline(int n) : m_n(n) {}
    Type GetType() const override { return eRL_TAG; }
    // The base comparison runs first, and the cast is reached only once that has accepted other.
    // Swapping the two would read m_n through a pointer not yet checked.
    int Equals(const LcOpRedline *other) const override
    {
        return LcOpRedline::Equals(other) && static_cast<const TestRedline *>(other)->m_n == m_n;
    }
    // The number is not streamed, so this kind serves only for copying and comparing in memory.
    // The tests that write redlines use real lines and texts instead.
    void WriteContents(LcUWriteStream *) const override {}
    void ReadContents(LcUReadStream *) override {}
    void SerialiseXML(LcUXMLStream *) override {}
    // Hands back a new object that the caller owns.
    LcOpRedline *Copy() const override { return new TestRedline(*this); }

    int m_n;
};

} // namespace

TEST(RedlineElement, CopiesDuplicateEveryFieldButAStreamCopyChangesNothing)
{
    LcOpRedlineElement element;
    // The list takes ownership of what is pushed, so the test does not delete these redlines.
    element.m_redlines.PushBackOwn(new TestRedline(4));
    element.m_redlines.PushBackOwn(new TestRedline(7));
    element.m_value = 3;
    element.m_value2 = 5;
    const unsigned short text[] = {'r', 0};
    element.m_text = text;

    LcOpRedlineElement copy(element);
    ASSERT_EQ(copy.m_redlines.Size(), 2);
    // The pointers must differ: each element owns its redlines, and two lists sharing one object
    // would both delete it.
    EXPECT_NE(copy.m_redlines[0], element.m_redlines[0]);
    EXPECT_TRUE(copy.m_redlines[1]->Equals(element.m_redlines[1]));
    EXPECT_EQ(copy.m_value, 3);
    EXPECT_EQ(copy.m_value2, 5);
    EXPECT_EQ(Wide(copy.m_text), u"r");

    // The copy constructor and CopyFrom behave differently on purpose of this check: the first
    // duplicates the fields, the second leaves the target alone. The 9 differs from the source's
    // 3, so an overwrite would show.
    LcOpRedlineElement target;
    target.m_value = 9;
    target.CopyFrom(&element);
    EXPECT_EQ(target.m_redlines.Size(), 0);
    EXPECT_EQ(target.m_value, 9);
    // With no action named, a filled element writes the same bytes as a fresh one, so none of its
    // fields reach the stream.
    EXPECT_EQ(WriteElement(element, 72, nullptr), WriteElement(LcOpRedlineElement(), 72, nullptr));
}

// A redline element with a line and a text, an owner text, both integers
// and a moved camera.
void FillRedlineElement(LcOpRedlineElement *element)
{
    // The coordinates are sums of powers of two, which are exact in float and in double, so
    // rounding cannot disturb the comparison after a read.
    element->m_redlines.PushBackOwn(new LcOpRedlineLine(LcLPos2f(-0.25, 0.5), LcLPos2f(0.75, -0.125)));
    const unsigned short note[] = {'V', 'a', 'l', 'v', 'e', 0};
    element->m_redlines.PushBackOwn(new LcOpRedlineText(note, LcLPos2f(0.5, 0.25)));
    const unsigned short owner[] = {'o', 'w', 'n', 0};
    element->m_text = owner;
    element->m_value = 1;
    element->m_value2 = 7;
    element->m_camera.SetPosition(LcLPos3f(1.0f, 2.0f, 3.0f));
    element->m_camera.SetAspectRatio(1.5);
}

TEST(RedlineElement, DocumentsAndCopiesCarryNothingWhileUndoCarriesEveryField)
{
    LcOpRedlineElement element;
    FillRedlineElement(&element);
    // The bytes of a fresh element are the yardstick for writing nothing: an element that leaves
    // its fields out must match them exactly.
    const std::vector<unsigned char> empty = WriteElement(LcOpRedlineElement(), 72, nullptr);
    ASSERT_FALSE(empty.empty());
    for (auto action : {LcOpElementRWContext::eACTION_NONE, LcOpElementRWContext::eACTION_TKD,
                        LcOpElementRWContext::eACTION_TKF, LcOpElementRWContext::eACTION_COPY})
        EXPECT_EQ(WriteElement(element, 72, nullptr, action), empty) << int(action);

    // Only the DO action records the fields. The same record then serves both undo and redo, which
    // is why one set of bytes is read back under each.
    const std::vector<unsigned char> recorded =
        WriteElement(element, 72, nullptr, LcOpElementRWContext::eACTION_DO);
    ASSERT_GT(recorded.size(), empty.size());
    for (auto action : {LcOpElementRWContext::eACTION_UNDO, LcOpElementRWContext::eACTION_REDO}) {
        LcOpRedlineElement back;
        EXPECT_EQ(ReadElement(recorded, &back, nullptr, action), 0);
        ASSERT_EQ(back.m_redlines.Size(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(back.m_redlines[i]->Equals(element.m_redlines[i])) << i;
        EXPECT_EQ(Wide(back.m_text), u"own");
        EXPECT_EQ(back.m_value, 1);
        EXPECT_EQ(back.m_value2, 7);
        EXPECT_TRUE(back.m_camera == element.m_camera);
    }
    // A document's bytes read into an element change nothing in it.
    LcOpRedlineElement kept;
    FillRedlineElement(&kept);
    // The action given to the read decides, not the bytes: the record does hold two redlines, yet
    // under TKD the list stays at two instead of being replaced by or joined with them.
    EXPECT_EQ(ReadElement(recorded, &kept, nullptr, LcOpElementRWContext::eACTION_TKD), 0);
    EXPECT_EQ(kept.m_redlines.Size(), 2);
    EXPECT_EQ(kept.m_value2, 7);
}

TEST(RedlineElement, ATruncatedUndoRecordLeavesTheElementAsItWas)
{
    LcOpRedlineElement element;
    FillRedlineElement(&element);
    const std::vector<unsigned char> recorded =
        WriteElement(element, 72, nullptr, LcOpElementRWContext::eACTION_DO);
    const std::vector<unsigned char> empty = WriteElement(LcOpRedlineElement(), 72, nullptr);
    ASSERT_GT(recorded.size(), empty.size());
    int failed = 0;
    for (size_t cut = 0; cut + 1 < recorded.size(); ++cut) {
        std::vector<unsigned char> part(recorded.begin(), recorded.begin() + (long)cut);
        LcOpRedlineElement back;
        // The 9 differs from the 7 in the record, so a field assigned before the read failed would
        // be noticed.
        back.m_value2 = 9;
        const int error = ReadElement(part, &back, nullptr, LcOpElementRWContext::eACTION_UNDO);
        // Cuts that still read without an error are passed over, since this test is about failed
        // reads. The counter checked at the end makes sure that some cut did fail and the
        // expectations in the loop were reached.
        if (error == 0)
            continue;
        ++failed;
        // Nothing half read: the element keeps what it held.
        EXPECT_EQ(back.m_redlines.Size(), 0) << cut;
        EXPECT_EQ(back.m_value2, 9) << cut;
        EXPECT_TRUE(back.m_text.IsEmpty()) << cut;
    }
    EXPECT_GT(failed, 0);
}

TEST(NextCommentIdElement, DefaultsStreamAndAppendAsUnsigned)
{
    LcOpNextCommentIdElement element;
    EXPECT_EQ(element.GetId(), 1u);
    // Appending keeps the larger identifier. The two values sit on either side of the 32-bit
    // limit: the low half of 0x100000000 is zero, so a comparison cut to 32 bits would pick
    // 0xFFFFFFFF. Both directions are tried, so taking simply the other's value fails as well.
    element.EditId() = 0x100000000ull;
    LcOpNextCommentIdElement other;
    other.EditId() = 0xFFFFFFFFull;
    element.AppendContents(&other, nullptr);
    EXPECT_EQ(element.GetId(), 0x100000000ull);
    other.AppendContents(&element, nullptr);
    EXPECT_EQ(other.GetId(), 0x100000000ull);

    // The top bit is set, so a signed reading would make the value negative, and the two halves
    // differ, so swapping them would show.
    element.EditId() = 0xFEDCBA9876543210ull;
    LcOpNextCommentIdElement back;
    EXPECT_EQ(ReadElement(WriteElement(element, 72, nullptr), &back, nullptr), 0);
    EXPECT_EQ(back.GetId(), 0xFEDCBA9876543210ull);
    LcOpNextCommentIdElement copy;
    copy.CopyFrom(&element);
    EXPECT_EQ(copy.GetId(), 0xFEDCBA9876543210ull);
}

namespace
{

// Returns an object the caller owns; the tests pass it straight to PushBackOwn. The user is not
// set here and stays as the constructor leaves it.
LcOpComment *MakeComment(const char16_t *body, long time, std::uint64_t id, LcOpComment::EStatus status)
{
    LcOpComment *c = new LcOpComment(id);
    c->SetBody(Units(body).data());
    c->SetTime(time);
    c->SetStatus(status);
    return c;
}

} // namespace

TEST(CommentList, MergeDropsOnlyCommentsEqualToOnesAlreadyHere)
{
    LcOpCommentList mine, other;
    mine.PushBackOwn(MakeComment(u"A", 1, 1, LcOpComment::eSTATUS_NEW));
    mine.PushBackOwn(MakeComment(u"B", 2, 2, LcOpComment::eSTATUS_NEW));
    other.PushBackOwn(MakeComment(u"B", 2, 2, LcOpComment::eSTATUS_NEW));
    other.PushBackOwn(MakeComment(u"C", 3, 3, LcOpComment::eSTATUS_NEW));
    other.PushBackOwn(MakeComment(u"C", 3, 3, LcOpComment::eSTATUS_NEW));
    // B is dropped because mine already holds an equal comment. The two equal C comments both
    // arrive, as incoming comments are compared with what was here before the merge and not with
    // each other: A, B, C, C makes four. The other list ends up empty, the dropped comment
    // included.
    mine.Merge(&other);
    ASSERT_EQ(mine.Size(), 4);
    EXPECT_EQ(Wide(mine[2]->GetBody()), u"C");
    EXPECT_EQ(Wide(mine[3]->GetBody()), u"C");
    EXPECT_EQ(other.Size(), 0);

    // The copies differ in nothing but the status, so the status alone makes two comments unequal,
    // and a merge would keep both.
    LcOpComment a(1), b(a);
    b.SetStatus(LcOpComment::eSTATUS_RESOLVED);
    EXPECT_TRUE(a != b);

    // A status without a name is kept as it was read.
    LcOpCommentList odd;
    odd.PushBackOwn(MakeComment(u"x", 1, 1, (LcOpComment::EStatus)7));
    LcOpCommentList back;
    std::vector<unsigned char> bytes =
        TkWriteElementBytes(72, [&](LcUWriteStream *stream) { odd.WriteContents(stream); });
    TkReadElementBytes(bytes, [&](LcUReadStream *stream) { back.ReadContents(stream); });
    ASSERT_EQ(back.Size(), 1);
    EXPECT_EQ((int)back[0]->GetStatus(), 7);
}

TEST(CommentList, FieldsFollowTheFormatVersion)
{
    // Gives what should come back from one and the same comment, with identifier 77 and status
    // approved. Versions 3 and 46 carry neither field, so the reader supplies 0 and new; 51
    // carries the identifier but not the status; from 52 on both survive. Body, time and user are
    // expected at each version tried.
    struct Case
    {
        int version;
        std::uint64_t id;
        LcOpComment::EStatus status;
    } cases[] = {
        {3, 0, LcOpComment::eSTATUS_NEW},        {46, 0, LcOpComment::eSTATUS_NEW},
        {51, 77, LcOpComment::eSTATUS_NEW},      {52, 77, LcOpComment::eSTATUS_APPROVED},
        {72, 77, LcOpComment::eSTATUS_APPROVED},
    };
    for (const Case &c : cases) {
        LcOpCommentList list;
        list.PushBackOwn(MakeComment(u"text", 1141218309, 77, LcOpComment::eSTATUS_APPROVED));
        std::vector<unsigned char> bytes =
            TkWriteElementBytes(c.version, [&](LcUWriteStream *stream) { list.WriteContents(stream); });
        ASSERT_FALSE(bytes.empty()) << c.version;
        LcOpCommentList back;
        // The stream exists only inside the callback, so its error state has to be checked there,
        // after the read.
        ASSERT_TRUE(TkReadElementBytes(bytes, [&](LcUReadStream *stream) {
            back.ReadContents(stream);
            EXPECT_FALSE(stream->IsError());
        }));
        ASSERT_EQ(back.Size(), 1) << c.version;
        EXPECT_EQ(back[0]->GetId(), c.id) << c.version;
        EXPECT_EQ(back[0]->GetStatus(), c.status) << c.version;
        EXPECT_EQ(back[0]->GetTime(), 1141218309) << c.version;
        EXPECT_EQ(Wide(back[0]->GetBody()), u"text");
        EXPECT_TRUE(LcUWideString::Equal(back[0]->GetUser(), list[0]->GetUser()));
    }
}

TEST(CommentList, DamagedCountsAndTruncationStopCleanly)
{
    LcOpCommentList list;
    for (int i = 0; i < 3; ++i)
        list.PushBackOwn(MakeComment(u"xyz", i, (std::uint64_t)i, LcOpComment::eSTATUS_NEW));
    std::vector<unsigned char> full =
        TkWriteElementBytes(72, [&](LcUWriteStream *stream) { list.WriteContents(stream); });
    // These streams hold a count and nothing after it, so the reader must stop when the data ends
    // instead of trusting the number.
    std::vector<unsigned char> huge =
        TkWriteElementBytes(72, [&](LcUWriteStream *stream) { stream->WriteInt32(0x7FFFFFFF); });
    std::vector<unsigned char> negative =
        TkWriteElementBytes(72, [&](LcUWriteStream *stream) { stream->WriteInt32(-5); });
    for (const std::vector<unsigned char> *bytes : {&huge, &negative}) {
        LcOpCommentList back;
        TkReadElementBytes(*bytes, [&](LcUReadStream *stream) { back.ReadContents(stream); });
        // One comment is allowed, since an entry may have been started before the end of the data
        // was noticed.
        EXPECT_LE(back.Size(), 1);
    }
    // Samples the lengths 1, 8, 15 and so on. An error is not required here, just that the read
    // ends with no more comments than were written.
    for (size_t cut = 1; cut < full.size(); cut += 7) {
        std::vector<unsigned char> part(full.begin(), full.begin() + (long)cut);
        LcOpCommentList back;
        TkReadElementBytes(part, [&](LcUReadStream *stream) { back.ReadContents(stream); });
        EXPECT_LE(back.Size(), 3);
    }
}

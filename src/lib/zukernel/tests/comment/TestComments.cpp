// Comments and comment lists: the binary form by format version, damaged
// lists, merging and appending, and the XML form with its status by
// exchange version, its UTC dates and its warnings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "../ReviewXMLTest.h"
#include "../scene/SceneTestStreams.h"
#include "TkTestPostCapture.h"
#include "comment/LcOpCommentDate.h"
#include "comment/LcOpCommentList.h"
#include "document/LcXLibrary.h"

namespace
{

using ReviewXMLTest::Narrow;
using ReviewXMLTest::W;

// Time is in seconds since 1970 and may be negative. The status is passed on unchecked, which lets
// a test store a number that has no name, such as 7.
LcOpComment *MakeComment(std::uint64_t id, const char *body, long time, LcOpComment::EStatus status)
{
    LcOpComment *comment = new LcOpComment(id);
    comment->SetBody(W(body).data());
    comment->SetUser(W("reviewer").data());
    comment->SetTime(time);
    comment->SetStatus(status);
    return comment;
}

// The list written to a typed stream at the format version (the archive
// does not write versions as old as 4), and read back at that version.
std::string WriteList(const LcOpCommentList &list, int version)
{
    return SceneTest::WriteBytes(version, [&](LcUWriteStream *stream) { list.WriteContents(stream); });
}

// The read stream's error after reading.
int ReadList(const std::string &bytes, int version, LcOpCommentList *list)
{
    // Returns 0 when there was no error. After an error the list still holds what was read up to
    // then, and the test of damaged lists depends on that.
    return SceneTest::ReadBytes(bytes, version, [&](LcUReadStream *stream) { list->ReadContents(stream); });
}

class CommentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcXLibrary::Initialise();
        LcOpComment::Initialise();
    }
    void TearDown() override
    {
        // Ends the two in the reverse order of their start, so the library outlasts the comments.
        LcOpComment::Terminate();
        LcXLibrary::Terminate();
    }
};

TEST_F(CommentTest, BinaryFormKeepsIdFromVersion47AndStatusFrom52)
{
    // The rows stand on either side of each change: 46 and 47 for the id, 51 and 52 for the
    // status. Where a form lacks a field, the value expected is that of a new comment, id 0 and
    // status new.
    struct Case
    {
        int version;
        std::uint64_t id;
        LcOpComment::EStatus status;
    } cases[] = {
        {4, 0, LcOpComment::eSTATUS_NEW},        {5, 0, LcOpComment::eSTATUS_NEW},
        {46, 0, LcOpComment::eSTATUS_NEW},       {47, 77, LcOpComment::eSTATUS_NEW},
        {51, 77, LcOpComment::eSTATUS_NEW},      {52, 77, LcOpComment::eSTATUS_RESOLVED},
        {72, 77, LcOpComment::eSTATUS_RESOLVED},
    };
    LcOpCommentList list;
    // The id 77 and the resolved status differ from the defaults, so a field that was lost cannot
    // pass for one that was kept.
    list.PushBackOwn(MakeComment(77, "Valve clashes with beam", 1141218309, LcOpComment::eSTATUS_RESOLVED));
    for (const Case &c : cases) {
        std::string bytes = WriteList(list, c.version);
        ASSERT_FALSE(bytes.empty()) << c.version;
        LcOpCommentList back;
        EXPECT_EQ(ReadList(bytes, c.version, &back), 0) << c.version;
        ASSERT_EQ(back.Size(), 1) << c.version;
        EXPECT_EQ(Narrow(back[0]->GetBody()), "Valve clashes with beam");
        EXPECT_EQ(Narrow(back[0]->GetUser()), "reviewer");
        EXPECT_EQ(back[0]->GetTime(), 1141218309) << c.version;
        EXPECT_EQ(back[0]->GetId(), c.id) << c.version;
        EXPECT_EQ(back[0]->GetStatus(), c.status) << c.version;
    }
}

TEST_F(CommentTest, TimesBeyond32BitsSurviveTodaysFormAndClampInTheOldest)
{
    // Today's form keeps 64 bits; the oldest stores 32, and a later time is
    // clamped to the last second they hold instead of wrapping into 1901.
    long later = 4102444800L; // 2100-01-01
    // Needs a 64-bit long, as 4102444800 is above 2147483647. Version 4 turns it into that limit,
    // and its negative into -2147483648. A time within the range, such as 1141218309, passes
    // through unchanged, and -1 shows that today's form keeps the sign.
    struct Case
    {
        int version;
        long time, expected;
    } cases[] = {
        {72, later, later},          {72, -1, -1},
        {4, later, 2147483647L},     {4, -4102444800L, -2147483647L - 1},
        {4, 1141218309, 1141218309},
    };
    for (const Case &c : cases) {
        LcOpCommentList list;
        list.PushBackOwn(MakeComment(1, "t", c.time, LcOpComment::eSTATUS_NEW));
        LcOpCommentList back;
        EXPECT_EQ(ReadList(WriteList(list, c.version), c.version, &back), 0);
        ASSERT_EQ(back.Size(), 1);
        EXPECT_EQ(back[0]->GetTime(), c.expected) << c.version << " " << c.time;
    }
}

TEST_F(CommentTest, DamagedListsKeepWhatWasReadAndNeverOverrun)
{
    // Ids 10 to 12 and times 1000 to 1002 make the three comments different, so a comment read
    // into the wrong place fails the comparison below.
    LcOpCommentList list;
    for (int i = 0; i < 3; ++i)
        list.PushBackOwn(MakeComment(10 + i, "abc", 1000 + i, LcOpComment::eSTATUS_ACTIVE));
    std::string bytes = WriteList(list, 72);
    ASSERT_FALSE(bytes.empty());
    // Every truncation: a stream that no longer opens, or a list that holds
    // a prefix of the comments, each whole but the one cut short.
    for (size_t n = 0; n < bytes.size(); ++n) {
        LcOpCommentList back;
        int error = ReadList(bytes.substr(0, n), 72, &back);
        ASSERT_LE(back.Size(), 3) << n;
        // A shorter list must come with an error, or a caller could not tell a cut stream from a
        // short list. For a list of three nothing is asked here.
        if (back.Size() < 3) {
            EXPECT_NE(error, 0) << n;
        }
        // Stops before the last entry, which may be the one cut short. With one comment or none
        // there is nothing to compare.
        for (int i = 0; i + 1 < back.Size(); ++i)
            EXPECT_TRUE(*back[i] == *list[i]) << n;
    }
    // A count far beyond what follows and a negative one.
    for (int count : {0x7FFFFFFF, -5}) {
        std::string damaged = SceneTest::WriteBytes(72, [&](LcUWriteStream *stream) {
            // One whole comment follows whatever the count says, so the count is the only thing
            // wrong with the stream.
            stream->WriteInt32(count);
            list[0]->WriteContents(stream);
        });
        LcOpCommentList back;
        // The two counts end differently. With 0x7FFFFFFF the reader gets one whole comment, fails
        // in the second and stops there instead of going on for two billion rounds: an error and
        // size 2. With -5 it reads no comment and reports no error.
        EXPECT_EQ(ReadList(damaged, 72, &back) != 0, count > 0);
        EXPECT_EQ(back.Size(), count > 0 ? 2 : 0) << "the whole comment and the one the error cut short";
    }
}

TEST_F(CommentTest, MergeDropsOnlyEarlierDuplicatesAndAppendCopiesAll)
{
    LcOpComment a(1), b(2), c(3);
    a.SetBody(W("A").data());
    b.SetBody(W("B").data());
    c.SetBody(W("C").data());
    LcOpCommentList mine, other;
    mine.PushBackCopy(a);
    mine.PushBackCopy(b);
    other.PushBackCopy(b);
    other.PushBackCopy(c);
    other.PushBackCopy(c);
    // Merges A B with B C C. The B found in both lists is kept once, but the two Cs, both from the
    // other list, stay: A B C C.
    mine.Merge(&other);
    ASSERT_EQ(mine.Size(), 4);
    std::string bodies;
    for (int i = 0; i < mine.Size(); ++i)
        bodies += Narrow(mine[i]->GetBody());
    EXPECT_EQ(bodies, "ABCC");
    // Merge empties the other list, in contrast to Append below, which leaves its source with its
    // two comments.
    EXPECT_EQ(other.Size(), 0);

    LcOpCommentList copies;
    copies.PushBackCopy(a);
    copies.PushBackCopy(b);
    LcOpCommentList target(copies);
    // The target already holds equal copies of both comments, yet the size goes from 2 to 4:
    // Append does not look for duplicates.
    target.Append(copies);
    EXPECT_EQ(target.Size(), 4);
    EXPECT_EQ(copies.Size(), 2);

    // Comments differing only in status differ.
    LcOpComment d(b);
    // d is a copy of b, so id and body still agree and the status alone must make them unequal.
    d.SetStatus(LcOpComment::eSTATUS_APPROVED);
    EXPECT_FALSE(d == b);
    EXPECT_TRUE(d != b);
}

TEST_F(CommentTest, XMLRoundTripAndStatusByExchangeVersion)
{
    // Each comment carries an awkward value: time 0 with characters that XML must escape, an empty
    // body with an id too large for 32 bits, and a time before 1970.
    LcOpCommentList list;
    list.PushBackOwn(MakeComment(5, "Move the ladder", 1141218309, LcOpComment::eSTATUS_NEW));
    list.PushBackOwn(MakeComment(6, "Pipe <DN50> & \"flange\"", 0, LcOpComment::eSTATUS_ACTIVE));
    list.PushBackOwn(MakeComment(std::uint64_t(1) << 60, "", 2147483647, LcOpComment::eSTATUS_APPROVED));
    list.PushBackOwn(MakeComment(8, "done", -86400, LcOpComment::eSTATUS_RESOLVED));
    struct Case
    {
        LcUTKFileVersion::FileVersion version;
        int statusAttributes;
    } cases[] = {
        {LcUTKFileVersion::eVERSION_50, 0},
        {LcUTKFileVersion::eVERSION_51, 0},
        {LcUTKFileVersion::eVERSION_52, 4},
    };
    for (const Case &c : cases) {
        std::string text = ReviewXMLTest::Write(c.version, [&](LcUXMLStream *s) { list.SerialiseXML(s); });
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(ReviewXMLTest::Count(text, "status=\""), c.statusAttributes) << text;
        // The space after the name keeps the enclosing "comments" element out of the count.
        EXPECT_EQ(ReviewXMLTest::Count(text, "<comment "), 4);
        LcOpCommentList back;
        ASSERT_TRUE(ReviewXMLTest::Read(text, [&](LcUXMLStream *s) { back.SerialiseXML(s); })) << text;
        ASSERT_EQ(back.Size(), 4);
        for (int i = 0; i < 4; ++i) {
            if (c.statusAttributes) {
                EXPECT_TRUE(*back[i] == *list[i]) << i;
                continue;
            }
            // Before version 52 the status stays "new" and all else survives.
            LcOpComment expected(*list[i]);
            // The first comment was new to begin with; for the other three this is the one
            // difference allowed.
            expected.SetStatus(LcOpComment::eSTATUS_NEW);
            EXPECT_TRUE(*back[i] == expected) << i;
        }
    }
    // The checks in the loop do not end the test, so a failure there is caught here before more
    // checks are run on the same list.
    if (HasFailure())
        return;
    std::string text =
        ReviewXMLTest::Write(LcUTKFileVersion::eCURRENT, [&](LcUXMLStream *s) { list.SerialiseXML(s); });
    EXPECT_NE(text.find("status=\"approved\""), std::string::npos);
    // This is 2 to the power 60, written out in full decimal digits.
    EXPECT_NE(text.find("id=\"1152921504606846976\""), std::string::npos);
}

TEST_F(CommentTest, XMLDatesAreUTCFieldsAsDatePrintsThem)
{
    // The fields as `date -u -d @N '+%Y %-m %-d %-H %-M %-S'` prints them.
    struct Case
    {
        // The times include the last second before 1970, a leap day in a century year, the 32-bit
        // limit and the last second of year 9999.
        long time;
        const char *fields;
    } cases[] = {
        {0, "1970 1 1 0 0 0"},       {1141218309, "2006 3 1 13 5 9"}, {2147483647, "2038 1 19 3 14 7"},
        {-1, "1969 12 31 23 59 59"}, {951782400, "2000 2 29 0 0 0"},  {253402300799L, "9999 12 31 23 59 59"},
    };
    // The machine's time zone must not matter.
    const char *zone = std::getenv("TZ");
    // A copy, because setenv may invalidate the text that getenv returned. Later code tests zone
    // only for null, to tell an unset variable from an empty one.
    std::string saved = zone ? zone : "";
    // Puts local time at least 12 hours ahead of UTC. Time 0 could then no longer come out as hour
    // 0 of 1 January if local time were used by mistake.
    setenv("TZ", "NZST-12NZDT", 1);
    tzset();
    for (const Case &c : cases) {
        LcOpCommentList list;
        list.PushBackOwn(MakeComment(1, "x", c.time, LcOpComment::eSTATUS_NEW));
        std::string text =
            ReviewXMLTest::Write(LcUTKFileVersion::eCURRENT, [&](LcUXMLStream *s) { list.SerialiseXML(s); });
        int f[6];
        ASSERT_EQ(std::sscanf(c.fields, "%d %d %d %d %d %d", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]), 6);
        char date[160];
        // The whole element is compared, so the order of the attributes counts and numbers have no
        // leading zeros: month="3", not "03".
        std::snprintf(date, sizeof date,
                      "<date year=\"%d\" month=\"%d\" day=\"%d\" hour=\"%d\" minute=\"%d\" second=\"%d\"/>",
                      f[0], f[1], f[2], f[3], f[4], f[5]);
        EXPECT_NE(text.find(date), std::string::npos) << text;
        // Read back while the foreign zone is still set, so that turning the fields into a time is
        // tested for the same independence.
        LcOpCommentList back;
        ASSERT_TRUE(ReviewXMLTest::Read(text, [&](LcUXMLStream *s) { back.SerialiseXML(s); }));
        ASSERT_EQ(back.Size(), 1);
        EXPECT_EQ(back[0]->GetTime(), c.time) << c.fields;
    }
    if (zone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    // Fields out of their ranges carry over; times beyond year 9999 clamp.
    EXPECT_EQ(LcOpCommentDate::Combine(2005, 15, 1, 13, 5, 9), 1141218309);
    // Month 15 of 2005 is March 2006, and 29 February 2006, a day that year does not have, is 1
    // March. Both calls therefore mean 2006-03-01 13:05:09, which is 1141218309.
    EXPECT_EQ(LcOpCommentDate::Combine(2006, 2, 29, 13, 5, 9), 1141218309);
    EXPECT_EQ(LcOpCommentDate::Combine(2147483647, 1, 1, 0, 0, 0), LcOpCommentDate::kLatest);
    // The smallest int is written as a difference because 2147483648 does not fit an int. With the
    // negative month it shows that the carry into the year must not overflow before the clamp.
    EXPECT_EQ(LcOpCommentDate::Combine(-2147483647 - 1, -5, 1, 0, 0, 0), LcOpCommentDate::kEarliest);
}

TEST_F(CommentTest, XMLReadingKeepsWhatTheDocumentLacksAndWarnsOfTheUnknown)
{
    // Holds two things the reader does not know, the status "pending" and the element "note", and
    // two comments without a date.
    const std::string document = "<?xml version=\"1.0\"?>\n"
                                 "<comments>\n"
                                 "  <comment id=\"3\" status=\"pending\"><body>no date</body></comment>\n"
                                 "  <note/>\n"
                                 "  <comment id=\"4\" status=\"resolved\"><user>ann</user></comment>\n"
                                 "</comments>\n";
    LcOpCommentList list;
    // Reading adds to a list and does not replace it, so this comment must still be first
    // afterwards.
    list.PushBackOwn(MakeComment(1, "already here", 5, LcOpComment::eSTATUS_ACTIVE));
    // Taken before the document is read, as the lower bound for the time given to a comment that
    // has no date.
    long before = (long)std::time(nullptr);
    {
        // The block ends this capture before a second one is made further down, so the messages of
        // the two do not mix.
        TkTestPostCapture posts("LcOpComment");
        ASSERT_TRUE(ReviewXMLTest::Read(document, [&](LcUXMLStream *s) { list.SerialiseXML(s); }));
        // The warnings come in document order, first the status and then the element. Neither
        // stops the reading: Read still succeeds and the comment after "note" is taken.
        EXPECT_EQ(posts.Texts(),
                  (std::vector<std::string>{"Unrecognised tag status value", "Invalid comment type found"}));
    }
    // One comment from before plus two from the document; "note" adds no entry.
    ASSERT_EQ(list.Size(), 3);
    EXPECT_EQ(Narrow(list[0]->GetBody()), "already here");
    EXPECT_EQ(list[1]->GetId(), 3u);
    EXPECT_EQ(list[1]->GetStatus(), LcOpComment::eSTATUS_NEW);
    EXPECT_EQ(Narrow(list[1]->GetBody()), "no date");
    // Without a date a read comment keeps the time it was made with.
    EXPECT_GE(list[1]->GetTime(), before);
    EXPECT_EQ(list[2]->GetStatus(), LcOpComment::eSTATUS_RESOLVED);
    EXPECT_EQ(Narrow(list[2]->GetUser()), "ann");

    // A status without a name writes no attribute and warns with its number.
    LcOpCommentList odd;
    odd.PushBackOwn(MakeComment(9, "odd", 0, (LcOpComment::EStatus)7));
    TkTestPostCapture posts("LcOpComment");
    std::string text =
        ReviewXMLTest::Write(LcUTKFileVersion::eCURRENT, [&](LcUXMLStream *s) { odd.SerialiseXML(s); });
    EXPECT_EQ(ReviewXMLTest::Count(text, "status="), 0);
    EXPECT_EQ(posts.Texts(), (std::vector<std::string>{"Unrecognised tag status value: 7"}));
}

TEST_F(CommentTest, EmptyListsWriteNothingAndMissingListsReadNothing)
{
    LcOpCommentList empty;
    LcXWriter writer;
    writer.BeginElement(W("view").data());
    writer.ChildElement(LcOpCommentList::elementName(), LcOpCommentList::elementCallback, &empty);
    writer.EndElement();
    std::string text;
    ASSERT_TRUE(writer.WriteToBuffer(&text));
    // The list leaves out its enclosing element too, not just the comments, so a reader meets a
    // "view" with no list in it.
    EXPECT_EQ(text.find("comments"), std::string::npos) << text;

    LcOpCommentList kept;
    kept.PushBackOwn(MakeComment(1, "kept", 0, LcOpComment::eSTATUS_NEW));
    // Goes through the same begin, child and end calls as the writer. The child is not there, so
    // the callback must leave the comment already in the list alone.
    ASSERT_TRUE(ReviewXMLTest::Read(text, [&](LcUXMLStream *s) {
        s->BeginElement(W("view").data());
        s->ChildElement(LcOpCommentList::elementName(), LcOpCommentList::elementCallback, &kept);
        s->EndElement();
    }));
    EXPECT_EQ(kept.Size(), 1);
}

TEST_F(CommentTest, XMLWithADoctypeOrEntitiesIsRefused)
{
    // In turn: an entity defined in the document, a reference to an outside file, an entity that
    // was never defined, and text that breaks off. The first is refused although it is
    // well-formed.
    const char *documents[] = {
        "<!DOCTYPE comments [<!ENTITY x \"boom\">]><comments><comment><body>&x;</body></comment></comments>",
        "<!DOCTYPE comments SYSTEM \"file:///etc/passwd\"><comments/>",
        "<comments><comment><body>&undefined;</body></comment></comments>",
        "<comments><comment><body>cut short",
    };
    for (const char *document : documents) {
        LcOpCommentList list;
        // Set to 0 first, so that a value other than 0 can only have come from Read.
        int error = 0;
        EXPECT_FALSE(ReviewXMLTest::Read(
            document, [&](LcUXMLStream *s) { list.SerialiseXML(s); }, &error))
            << document;
        EXPECT_NE(error, 0);
        // Nothing is kept from a refused document, not even from the one that breaks off inside a
        // comment. The binary form differs: there a damaged list keeps the comments read before
        // the error.
        EXPECT_EQ(list.Size(), 0) << document;
    }
}

} // namespace

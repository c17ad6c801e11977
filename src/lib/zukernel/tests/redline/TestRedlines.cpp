// Redline kinds and lists: the binary form of every kind by format version,
// copies, equality, merging and damaged lists.

#include <gtest/gtest.h>

#include <vector>

#include "../standard/StandardTestSupport.h"
#include "redline/LcOpRedlineCloud.h"
#include "redline/LcOpRedlineEllipse.h"
#include "redline/LcOpRedlineLine.h"
#include "redline/LcOpRedlineList.h"
#include "redline/LcOpRedlineTag.h"
#include "redline/LcOpRedlineText.h"

namespace
{

// One redline of every kind.
LcOpRedlineList EveryKind()
{
    // Order matters to the tests: older formats drop kinds from the tail only, so index i of a
    // list read back still means the same redline as here, and the tag must stay at index 3.
    LcOpRedlineList list;
    LcOpRedline *line = new LcOpRedlineLine(LcLPos2f(0.1, 0.2), LcLPos2f(0.3, 0.4));
    line->SetLineThickness(3);
    line->SetLineColor(1.0, 0.0, 0.5);
    list.PushBackOwn(line);
    list.PushBackOwn(new LcOpRedlineEllipse(LcLPos2f(-1.0, -1.0), LcLPos2f(1.0, 0.5)));
    list.PushBackOwn(new LcOpRedlineCloud({LcLPos2f(0, 0), LcLPos2f(1, 0), LcLPos2f(1, 1)}));
    list.PushBackOwn(new LcOpRedlineTag(12, LcLPos2f(0.5, 0.5), LcLPos2f(0.6, 0.7), 1, LcLPos3f(1, 2, 3), 1,
                                        LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(4, 5, 6))));
    list.PushBackOwn(
        new LcOpRedlineText(reinterpret_cast<const unsigned short *>(u"valve"), LcLPos2f(0.9, 0.1)));
    return list;
}

LcOpRedlineList ReadBack(const LcOpRedlineList &list, int version, int *error)
{
    LcOpRedlineList back;
    std::vector<unsigned char> bytes =
        TkWriteElementBytes(version, [&](LcUWriteStream *stream) { list.WriteContents(stream); });
    // The error is taken inside the callback, where the stream exists. Should the callback not
    // run, *error keeps the caller's value, which is why callers start it at -1.
    TkReadElementBytes(bytes, [&](LcUReadStream *stream) {
        back.ReadContents(stream);
        *error = stream->GetError();
    });
    return back;
}

} // namespace

TEST(Redlines, EveryKindReadsBackByFormatVersion)
{
    LcOpRedlineList list = EveryKind();
    struct Case
    {
        int version;
        std::vector<LcOpRedline::Type> kinds;
        int boxValid;
    } cases[] = {
        {46, {LcOpRedline::eRL_LINE, LcOpRedline::eRL_ELLIPSE, LcOpRedline::eRL_CLOUD}, 0},
        {47,
         {LcOpRedline::eRL_LINE, LcOpRedline::eRL_ELLIPSE, LcOpRedline::eRL_CLOUD, LcOpRedline::eRL_TAG},
         0},
        {50,
         {LcOpRedline::eRL_LINE, LcOpRedline::eRL_ELLIPSE, LcOpRedline::eRL_CLOUD, LcOpRedline::eRL_TAG,
          LcOpRedline::eRL_TEXT},
         0},
        {72,
         {LcOpRedline::eRL_LINE, LcOpRedline::eRL_ELLIPSE, LcOpRedline::eRL_CLOUD, LcOpRedline::eRL_TAG,
          LcOpRedline::eRL_TEXT},
         1},
    };
    for (const Case &c : cases) {
        int error = -1;
        LcOpRedlineList back = ReadBack(list, c.version, &error);
        EXPECT_EQ(error, 0) << c.version;
        // Fatal on purpose: the loop below indexes c.kinds by position and would run past its end
        // if too many redlines came back.
        ASSERT_EQ(back.Size(), (int)c.kinds.size()) << c.version;
        for (int i = 0; i < back.Size(); ++i) {
            EXPECT_EQ(back[i]->GetType(), c.kinds[(size_t)i]);
            // The tag is left out of this comparison because its box comes back valid at version
            // 72 only; at 47 and 50 the flag differs from the source.
            if (back[i]->GetType() != LcOpRedline::eRL_TAG) {
                EXPECT_TRUE(back[i]->Equals(list[i])) << c.version << " " << i;
            }
        }
        if (back.Size() > 3) {
            EXPECT_EQ(static_cast<const LcOpRedlineTag *>(back[3])->GetBox3dValid(), c.boxValid) << c.version;
        }
    }
    const LcOpRedlineLine *line = static_cast<const LcOpRedlineLine *>(list[0]);
    EXPECT_EQ(line->GetEnd()[1], 0.4);
}

TEST(Redlines, CloudControlPointsLeaveEachChordByItsLength)
{
    LcOpRedlineCloud cloud({LcLPos2f(0, 0), LcLPos2f(2, 0)});
    const std::vector<LcLPos2f> &p = cloud.GetPoints();
    // Two corners give two chords, since the outline closes back to its first corner. Each corner
    // is followed by the control point of the chord that leaves it: corners at 0 and 2, controls
    // at 1 and 3.
    ASSERT_EQ(p.size(), 4u);
    // Chord (0,0)-(2,0): middle (1,0), control (1 + 0, 0 - (0 - 2)) = (1, 2).
    EXPECT_EQ(p[1][0], 1.0);
    EXPECT_EQ(p[1][1], 2.0);
    // Chord (2,0)-(0,0): control (1, -2).
    EXPECT_EQ(p[3][0], 1.0);
    EXPECT_EQ(p[3][1], -2.0);
}

TEST(Redlines, CopiesAreDeepAndMergeDropsOnlyEarlierDuplicates)
{
    LcOpRedlineList list = EveryKind();
    LcOpRedlineList copy(list);
    ASSERT_EQ(copy.Size(), list.Size());
    for (int i = 0; i < list.Size(); ++i) {
        EXPECT_NE(copy[i], list[i]);
        EXPECT_TRUE(copy[i]->Equals(list[i])) << i;
    }
    LcOpRedlineLine a(LcLPos2f(0, 0), LcLPos2f(1, 1)), b(LcLPos2f(0, 0), LcLPos2f(2, 2)),
        c(LcLPos2f(5, 5), LcLPos2f(6, 6));
    EXPECT_FALSE(a.Equals(&b));
    LcOpRedlineList mine, other;
    mine.PushBackCopy(a);
    mine.PushBackCopy(b);
    other.PushBackCopy(b);
    other.PushBackCopy(c);
    other.PushBackCopy(c);
    // Of the five redlines only b is in both lists, and one of the two goes, giving 4. Both copies
    // of c stay, as incoming redlines are not compared with each other; full deduplication would
    // give 3.
    mine.Merge(&other);
    EXPECT_EQ(mine.Size(), 4);
    EXPECT_EQ(other.Size(), 0);
}

TEST(Redlines, UnknownKindsAndDamagedListsStopTheList)
{
    std::vector<unsigned char> bytes = TkWriteElementBytes(72, [](LcUWriteStream *stream) {
        // The count promises two redlines, but only the first is whole: the second ends right
        // after its kind, 9, which is none of the known ones. Reading must stop there with the
        // first redline kept.
        stream->WriteInt32(2);
        LcOpRedlineLine line;
        stream->WriteEnum(LcOpRedline::eRL_LINE);
        line.WriteContents(stream);
        stream->WriteEnum(9);
    });
    LcOpRedlineList back;
    TkReadElementBytes(bytes, [&](LcUReadStream *stream) {
        back.ReadContents(stream);
        EXPECT_EQ(stream->GetError(), LcUStream::ePARSE_ERROR);
    });
    EXPECT_EQ(back.Size(), 1) << "what was read before stays";

    std::vector<unsigned char> cloud = TkWriteElementBytes(72, [](LcUWriteStream *stream) {
        stream->WriteInt32(1);
        stream->WriteEnum(LcOpRedline::eRL_CLOUD);
        // A count of 2147483647 points with no point behind it: the reader has to report an error
        // when the data ends, whatever the count claims.
        stream->WriteInt32(0x7FFFFFFF);
    });
    TkReadElementBytes(cloud, [&](LcUReadStream *stream) {
        back.ReadContents(stream);
        EXPECT_TRUE(stream->IsError());
    });
}

TEST(Redlines, TruncatedAndDamagedListsAreRefusedWithoutHarm)
{
    LcOpRedlineList list = EveryKind();
    for (int version : {47, 50, 72}) {
        std::vector<unsigned char> bytes =
            TkWriteElementBytes(version, [&](LcUWriteStream *stream) { list.WriteContents(stream); });
        ASSERT_FALSE(bytes.empty());
        int fullError = -1;
        // Cut lists are compared with this reading at the same version, not with the source, since
        // what an older format leaves out, such as the tag's box at 47, would make intact redlines
        // look different.
        LcOpRedlineList full = ReadBack(list, version, &fullError);
        ASSERT_EQ(fullError, 0);
        // Cut short: the archive no longer opens, or the list stops with an
        // error, holding whole redlines (equal to those of the whole read)
        // but for the one the cut fell in.
        for (size_t n = 0; n < bytes.size(); ++n) {
            std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + (long)n);
            LcOpRedlineList back;
            int error = 0;
            TkReadElementBytes(cut, [&](LcUReadStream *stream) {
                back.ReadContents(stream);
                error = stream->GetError();
            });
            ASSERT_LE(back.Size(), full.Size()) << version << " " << n;
            // Neither an empty nor a full list is held to an error: error is still 0 if the
            // archive did not open, and in a full list the cut may lie behind the last redline's
            // start.
            if (back.Size() > 0 && back.Size() < full.Size()) {
                EXPECT_NE(error, 0) << version << " " << n;
            }
            // Leaves out the last redline held, which may be the half-read one; with three held,
            // only 0 and 1 are compared.
            for (int i = 0; i + 1 < back.Size(); ++i)
                EXPECT_TRUE(back[i]->Equals(full[i])) << version << " " << n << " " << i;
        }
        // Any byte turned over reads or is refused, never worse.
        for (size_t at = 0; at < bytes.size(); ++at) {
            // Each round starts from the intact bytes, so exactly one is wrong at a time. Nothing
            // is expected of the result, as a changed coordinate can still read without error.
            std::vector<unsigned char> damaged = bytes;
            damaged[at] ^= 0xA5;
            LcOpRedlineList back;
            TkReadElementBytes(damaged, [&](LcUReadStream *stream) { back.ReadContents(stream); });
        }
    }
}

// Clip-plane sets: editing within and beyond the six planes, the stream form
// at each version, and the XML form with its warnings.
#include <gtest/gtest.h>

#include <string>

#include "NavTestSupport.h"
#include "clip/LcOaClipPlaneSet.h"

namespace
{

// Builds small clip-plane sets and checks how they grow, shrink, copy, transform and survive being
// written and read back. MakePlane turns plain numbers into one plane, and ThreePlanes uses it to
// assemble the sample that several tests share, with unlike values in each plane so that a mix-up
// shows. The stream and XML tests write a set through the NavTest helpers, read the result into
// another set and compare; bad input is made by writing fields by hand or by editing good text.
LcOaClipPlane MakePlane(int enabled, unsigned alignment, double nx, double ny, double nz, double d,
                        double dist)
{
    LcOaClipPlane p;
    p.m_enabled = enabled;
    p.m_alignment = static_cast<LcOaClipPlane::Alignment>(alignment);
    p.m_plane = LcLPlane3f(LcLUnitVec3f(nx, ny, nz), d);
    p.m_distance = dist;
    return p;
}

LcOaClipPlaneSet ThreePlanes()
{
    // A new set already holds one plane, so Edit(0) overwrites it, while Edit(1) and Edit(2) each
    // lengthen the set by one.
    LcOaClipPlaneSet set;
    *set.Edit(0) = MakePlane(1, 3, 0, 0, 1, 2.5, 0.25);
    *set.Edit(1) = MakePlane(0, 6, 1, 2, 0, -1.0, 4.0);
    *set.Edit(2) = MakePlane(1, 7, 0, -1, 0, 0.5, 0.0);
    set.SetLinked(1);
    set.SetCurrentPlanePos(2);
    // The range must not be empty: the tests for Clear and for the older stream versions recognise
    // a lost range by IsEmpty.
    set.SetRange(LcLBox3f(LcLPos3f(-1, -2, -3), LcLPos3f(4, 5, 6.5)));
    return set;
}

} // namespace

TEST(ClipPlaneSet, EditingStaysWithinSixPlanes)
{
    LcOaClipPlaneSet set;
    EXPECT_EQ(set.Size(), 1);
    ASSERT_NE(set.Get(0), nullptr);
    EXPECT_EQ(set.Get(0)->m_enabled, 0);
    EXPECT_EQ(set.Get(0)->m_plane.GetNormal()[1], 1.0);

    // Get never lengthens the set, so index 1 gives null here although a sixth-plane limit would
    // allow it.
    for (int i : {-1, 1, 6, 100})
        EXPECT_EQ(set.Get(i), nullptr) << i;
    // Edit fills the gap up to the index asked for: Edit(3) on one plane leaves four. A refused
    // index must leave the size as it was.
    ASSERT_NE(set.Edit(3), nullptr);
    EXPECT_EQ(set.Size(), 4);
    for (int i : {-1, 6, 7, 1 << 30}) {
        EXPECT_EQ(set.Edit(i), nullptr) << i;
        EXPECT_EQ(set.Size(), 4);
    }
    ASSERT_NE(set.Edit(5), nullptr);
    EXPECT_EQ(set.Size(), 6);

    // A current position beyond the planes gives no current plane.
    set.SetCurrentPlanePos(9);
    EXPECT_EQ(set.GetCurrentPlane(), nullptr);
    EXPECT_EQ(set.EditCurrentPlane(), nullptr);
    EXPECT_EQ(set.Size(), 6);
}

TEST(ClipPlaneSet, EraseAndClear)
{
    LcOaClipPlaneSet set;
    *set.Edit(0) = MakePlane(1, 1, 1, 0, 0, 1, 1);
    *set.Edit(1) = MakePlane(1, 2, 0, 0, 1, 3, 2);
    set.SetCurrentPlanePos(1);
    // Erasing below the current position moves the position down with its plane: position 1
    // becomes 0 and still means the plane at distance 2.
    EXPECT_EQ(set.Erase(0), 1);
    EXPECT_EQ(set.Size(), 1);
    EXPECT_EQ(set.GetCurrentPlanePos(), 0);
    EXPECT_TRUE(*set.Get(0) == MakePlane(1, 2, 0, 0, 1, 3, 2));
    // One plane is left, so index 1 is past the end; a refused erase returns 0.
    EXPECT_EQ(set.Erase(1), 0);
    EXPECT_EQ(set.Erase(-1), 0);

    LcOaClipPlaneSet three = ThreePlanes();
    EXPECT_EQ(three.Erase(1), 1);
    EXPECT_EQ(three.Size(), 2);
    EXPECT_EQ(three.GetCurrentPlanePos(), 1);
    EXPECT_TRUE(*three.Get(1) == MakePlane(1, 7, 0, -1, 0, 0.5, 0.0));

    // Clear falls back to a single disabled plane rather than to none, and plane 0 keeps its 2.5
    // from ThreePlanes.
    three.Clear();
    EXPECT_EQ(three.Size(), 1);
    EXPECT_EQ(three.Get(0)->m_enabled, 0);
    EXPECT_EQ(three.Get(0)->m_plane.GetDistance(), 2.5); // geometry kept
    EXPECT_TRUE(three.GetRange().IsEmpty());

    // Copies are deep.
    LcOaClipPlaneSet a = ThreePlanes();
    LcOaClipPlaneSet b = a;
    // Plane 2 has distance 0.0 in the sample, so a 9 seen through a would mean that the two sets
    // share storage.
    b.Edit(2)->m_distance = 9;
    EXPECT_NE(a.Get(2)->m_distance, 9);
    EXPECT_TRUE(a != b);
    b = a;
    EXPECT_TRUE(a == b);
}

TEST(ClipPlaneSet, StreamFormByVersion)
{
    LcOaClipPlaneSet set = ThreePlanes();
    // The versions sit on both sides of two format changes: from 5 the stream carries the further
    // planes, the link flag and the current position, and from 18 also the range.
    for (int version : {4, 5, 17, 18, 72}) {
        SCOPED_TRACE(version);
        std::string bytes = NavTest::WriteBytes(version, [&](LcUWriteStream *s) { set.WriteContents(s); });
        LcOaClipPlaneSet back;
        // Growing the target to five planes first shows what a read does with surplus planes:
        // version 4 cuts the set to one, later versions overwrite three and leave the other two.
        back.Edit(4);
        EXPECT_EQ(NavTest::ReadBytes(bytes, version, [&](LcUReadStream *s) { back.ReadContents(s); }), 0);
        EXPECT_EQ(NavTest::WriteBytes(version, [&](LcUWriteStream *s) { back.WriteContents(s); }),
                  version < 5 ? bytes : NavTest::WriteBytes(version, [&](LcUWriteStream *s) {
                      // The expected bytes come from the sample grown to five planes in the same
                      // way, since the planes left over in the target are written out too.
                      LcOaClipPlaneSet expected = set;
                      expected.Edit(4);
                      expected.WriteContents(s);
                  }));
        EXPECT_TRUE(*back.Get(0) == *set.Get(0));
        if (version < 5) {
            EXPECT_EQ(back.Size(), 1);
            EXPECT_EQ(back.IsLinked(), 0);
        } else {
            // Planes the set had beyond the count stay.
            EXPECT_EQ(back.Size(), 5);
            EXPECT_TRUE(*back.Get(2) == *set.Get(2));
            EXPECT_EQ(back.GetCurrentPlanePos(), 2);
        }
        EXPECT_EQ(back.GetRange().IsEmpty(), version < 18);
    }
    // Without surplus planes in the target, a read at version 72 gives back an equal set.
    LcOaClipPlaneSet fresh;
    std::string bytes = NavTest::WriteBytes(72, [&](LcUWriteStream *s) { set.WriteContents(s); });
    NavTest::ReadBytes(bytes, 72, [&](LcUReadStream *s) { fresh.ReadContents(s); });
    EXPECT_TRUE(fresh == set);
}

TEST(ClipPlaneSet, StreamCountOutOfRangeStops)
{
    for (int count : {-1, 7, 1000}) {
        std::string bytes = NavTest::WriteBytes(72, [&](LcUWriteStream *s) {
            *s << MakePlane(1, 2, 0, 1, 0, 3, 4);
            // The first plane goes ahead of the count, so it has been read by the time a bad count
            // stops the parse. That is why distance 4.0 arrives below while the link flag, written
            // as 1, stays 0.
            s->WriteInt32(count);
            s->WriteBoolean(1);
            s->WriteInt32(0);
        });
        LcOaClipPlaneSet set;
        EXPECT_EQ(NavTest::ReadBytes(bytes, 72, [&](LcUReadStream *s) { set.ReadContents(s); }),
                  LcUStream::ePARSE_ERROR);
        EXPECT_EQ(set.Size(), 1);
        EXPECT_EQ(set.IsLinked(), 0);
        EXPECT_EQ(set.Get(0)->m_distance, 4.0);
    }
    // A current position outside the planes is kept but gives no plane.
    std::string bytes = NavTest::WriteBytes(72, [&](LcUWriteStream *s) {
        *s << MakePlane(1, 2, 0, 1, 0, 3, 4);
        // The count includes the plane already written, so 1 means that no more planes follow.
        s->WriteInt32(1);
        s->WriteBoolean(0);
        s->WriteInt32(40);
        // Version 72 expects the range as two corners of three values each; they complete the
        // stream so that the read can end with status 0.
        double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
        s->WriteFloatArray(lo, 3);
        s->WriteFloatArray(hi, 3);
    });
    LcOaClipPlaneSet set;
    EXPECT_EQ(NavTest::ReadBytes(bytes, 72, [&](LcUReadStream *s) { set.ReadContents(s); }), 0);
    EXPECT_EQ(set.GetCurrentPlanePos(), 40);
    EXPECT_EQ(set.GetCurrentPlane(), nullptr);
    EXPECT_EQ(set.Size(), 1);
}

TEST(ClipPlaneSet, XMLRoundTripAndWarnings)
{
    LcOaClipPlaneSet set = ThreePlanes();
    std::string text = NavTest::WriteXML([&](LcUXMLStream *s) { set.SerialiseXML(s); });
    for (const char *piece : {"<clipplaneset", "linked=\"1\"", "current=\"2\"", "<range>", "<clipplanes>",
                              "alignment=\"front\"", "alignment=\"bottom\"", "<plane"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
    LcOaClipPlaneSet back;
    ASSERT_EQ(NavTest::ReadXML(text, [&](LcUXMLStream *s) { back.SerialiseXML(s); }), 1);
    EXPECT_EQ(back.Size(), 3);
    EXPECT_TRUE(back == set);
    // Writing the set again must give identical text, which also catches differences that the
    // equality test might not cover.
    EXPECT_EQ(NavTest::WriteXML([&](LcUXMLStream *s) { back.SerialiseXML(s); }), text);

    // The capture has to exist before the faulty reads below; its texts accumulate, so the later
    // checks count on from the earlier ones.
    NavTest::PostCapture posts("LcOaClipPlaneSet");
    std::string odd = text;
    // The 7 is the length of the word front with both its quotes, and the first match belongs to
    // plane 0.
    odd.replace(odd.find("\"front\""), 7, "\"sideways\"");
    size_t at = odd.find("</clipplanes>");
    std::string extra;
    for (int i = 0; i < 5; ++i)
        extra += "<clipplane enabled=\"1\" distance=\"" + std::to_string(i) + "\" alignment=\"top\"/>";
    // The additions land after the three sample planes, making 3 + 5 = 8 valid ones. The first six
    // are kept, so those with distances 3 and 4 are lost, without a warning.
    odd.insert(at, "<wrongplane/>" + extra);
    LcOaClipPlaneSet read;
    ASSERT_EQ(NavTest::ReadXML(odd, [&](LcUXMLStream *s) { read.SerialiseXML(s); }), 1);
    EXPECT_EQ(read.Size(), 6); // planes beyond the sixth are dropped
    EXPECT_EQ(read.Get(0)->m_alignment, LcOaClipPlane::eNONE);
    // The messages follow document order: the bad alignment is in plane 0, ahead of the unknown
    // element. Neither makes the read fail.
    ASSERT_EQ(posts.Texts().size(), 2u);
    EXPECT_EQ(posts.Texts()[0], "Invalid alignment value: sideways");
    EXPECT_EQ(posts.Texts()[1], "Invalid clip plane type");

    LcOaClipPlaneSet bad;
    // The cast forces a value that has no name in the XML form; the writer then leaves the
    // attribute out and posts the number.
    bad.Edit(0)->m_alignment = static_cast<LcOaClipPlane::Alignment>(8);
    text = NavTest::WriteXML([&](LcUXMLStream *s) { bad.SerialiseXML(s); });
    EXPECT_EQ(text.find("alignment="), std::string::npos);
    ASSERT_EQ(posts.Texts().size(), 3u);
    EXPECT_EQ(posts.Texts()[2], "Invalid alignment value: 8");
}

// Transforming a set moves every plane; alignment and distance stay.
TEST(ClipPlaneSet, TransformMovesEveryPlane)
{
    LcOaClipPlaneSet set = ThreePlanes();
    LcLTransform3f shift;
    // A plane's distance changes by the shift's component along its normal: 2.5 + 2 = 4.5 for
    // plane 0, and nothing for plane 2, whose normal is at right angles to the shift.
    shift.MakeTranslation(LcLVec3f(0, 0, 2));
    set.Transform(shift);
    EXPECT_NEAR(set.Get(0)->m_plane.GetDistance(), 4.5, 1e-12); // normal (0, 0, 1)
    EXPECT_NEAR(set.Get(2)->m_plane.GetDistance(), 0.5, 1e-12); // normal (0, -1, 0): unmoved
    EXPECT_EQ(set.Get(0)->m_alignment, LcOaClipPlane::eFRONT);
    EXPECT_EQ(set.Get(0)->m_distance, 0.25);
}

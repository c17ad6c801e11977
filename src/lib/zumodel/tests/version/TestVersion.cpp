// Viewpoints in documents of every format version: each version holds the
// parts it knows, and full lighting, which old versions lack, is written as
// user lighting without touching the viewpoint in memory.
#include <gtest/gtest.h>

#include "archive/LcOaArchive.h"
#include "path/TkPathStreams.h"
#include "version/LcOaVersion.h"
#include "viewpoint/LcNvViewPoint.h"

namespace
{

// Sets the parts that the round trip test looks for again after reading, with only the lighting
// left to the caller.
LcNvViewPoint FullViewPoint(LcNvViewPoint::Lighting lighting)
{
    LcNvViewPoint viewPoint;
    // The value stays the same; the call is made for the setter's effect, as the version 72 row
    // expects HasPart(eVIEWER) after reading.
    viewPoint.SetViewer(viewPoint.GetViewer());
    viewPoint.SetFocalDistance(12.5);
    viewPoint.SetLighting(lighting);
    viewPoint.SetPreferredFov(0.75);
    viewPoint.SetPrimitives(3);
    return viewPoint;
}

TEST(VersionTest, PartsByFormatVersion)
{
    // Rows sit in pairs at the two ends of a range, so a shifted limit fails: 0x400 joins at
    // version 1, 0x800 at 11 and 0x002 at 46. Version -4 gets the same mask as 0.
    struct Case
    {
        int version;
        unsigned parts;
    } cases[] = {{-4, 0x3FD}, {0, 0x3FD},  {1, 0x7FD},  {10, 0x7FD},
                 {11, 0xFFD}, {45, 0xFFD}, {46, 0xFFF}, {72, 0xFFF}};
    for (const Case &c : cases)
        EXPECT_EQ(LcOaVersion::ViewPointParts(c.version), c.parts) << c.version;
}

TEST(VersionTest, ViewPointsKeepWhatTheirVersionHolds)
{
    LcOaArchive::Initialise();
    struct Case
    {
        int version;
        LcNvViewPoint::Lighting written;
        // Differs from `written` only in the version 18 row, the last version before full lighting
        // is kept.
        LcNvViewPoint::Lighting read;
        bool primitives;
        bool viewer;
    } cases[] = {
        {10, LcNvViewPoint::eLIGHTING_HEADLIGHT, LcNvViewPoint::eLIGHTING_HEADLIGHT, false, false},
        {18, LcNvViewPoint::eLIGHTING_FULL, LcNvViewPoint::eLIGHTING_USER, true, false},
        {19, LcNvViewPoint::eLIGHTING_FULL, LcNvViewPoint::eLIGHTING_FULL, true, false},
        {72, LcNvViewPoint::eLIGHTING_FULL, LcNvViewPoint::eLIGHTING_FULL, true, true},
    };
    for (const Case &c : cases) {
        LcNvViewPoint viewPoint = FullViewPoint(c.written);
        std::vector<unsigned char> bytes = TkWriteDocument(
            c.version, [&](LcUWriteStream *stream) { LcOaVersion::WriteContents(stream, viewPoint); });
        // In the version 18 row the stream gets user lighting while the source must still answer
        // full.
        EXPECT_EQ(viewPoint.GetLighting(), c.written) << c.version;
        EXPECT_TRUE(viewPoint.HasPart(LcNvViewPoint::eLIGHTING));
        ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
            LcNvViewPoint read;
            LcOaVersion::ReadContents(stream, &read);
            EXPECT_FALSE(stream->IsError()) << c.version;
            EXPECT_EQ(read.GetLighting(), c.read) << c.version;
            // The test against 0 turns any nonzero answer into true, so it can be compared with
            // the bool of the row.
            EXPECT_EQ(read.HasPart(LcNvViewPoint::ePRIMITIVES) != 0, c.primitives) << c.version;
            EXPECT_EQ(read.HasPart(LcNvViewPoint::eVIEWER) != 0, c.viewer) << c.version;
            EXPECT_TRUE(read.HasPart(LcNvViewPoint::ePREFERRED_FOV)) << c.version;
            EXPECT_DOUBLE_EQ(read.GetFocalDistance(), 12.5);
        })) << c.version;
    }
    LcOaArchive::Terminate();
}

} // namespace

// Clip-plane sets read from and written to XML report what they cannot
// take under the viewer's component while the viewer is started, as the
// viewer's own warnings, and under the set's own component otherwise.

#include <gtest/gtest.h>

#include <string>

#include "TkTestPostCapture.h"
#include "clip/LcOaClipPlaneSet.h"
#include "document/LcXReader.h"
#include "document/LcXWriter.h"
#include "viewer/LcOaViewer.h"

namespace
{

// A set of one plane whose alignment text is not one of the eight names,
// followed by a child element that is not a plane.
const char kOddSet[] = "<clipplaneset linked=\"0\" current=\"0\"><clipplanes>"
                       "<clipplane enabled=\"1\" distance=\"0.5\" alignment=\"sideways\"/>"
                       "<wrongplane/></clipplanes></clipplaneset>";

int ReadSet(LcOaClipPlaneSet *set)
{
    LcXReader reader;
    if (!reader.ReadMemory(kOddSet, sizeof(kOddSet) - 1))
        return 0;
    set->SerialiseXML(&reader);
    return reader.IsError() ? 0 : 1;
}

void WriteBadAlignment()
{
    LcOaClipPlaneSet set;
    set.Edit(0)->m_alignment = static_cast<LcOaClipPlane::Alignment>(8);
    LcXWriter writer;
    writer.SetWriteSchemaLocation(0);
    set.SerialiseXML(&writer);
    std::string text;
    EXPECT_TRUE(writer.WriteToBuffer(&text));
}

// The warnings one component receives while the set is read and a set
// with an alignment of no name is written.
std::vector<std::string> WarningsUnder(const char *component)
{
    TkTestPostCapture posts(component);
    LcOaClipPlaneSet set;
    EXPECT_EQ(ReadSet(&set), 1);
    EXPECT_EQ(set.Size(), 1);
    EXPECT_EQ(set.Get(0)->m_alignment, LcOaClipPlane::eNONE);
    WriteBadAlignment();
    return posts.Texts();
}

TEST(ViewerClipPlaneXML, WarningsGoToTheViewerWhileItIsStarted)
{
    const std::vector<std::string> all = {"Invalid alignment value: sideways", "Invalid clip plane type",
                                          "Invalid alignment value: 8"};
    const std::vector<std::string> none;
    LcOaClipPlaneSet::Initialise();
    ASSERT_EQ(LcOaViewer::Initialise(), 1);
    EXPECT_EQ(WarningsUnder("LcOaViewer"), all);
    EXPECT_EQ(WarningsUnder("LcOaClipPlaneSet"), none);
    // A second start leaves it so; only the last end gives the set its
    // own component back.
    LcOaViewer::Initialise();
    LcOaViewer::Terminate();
    EXPECT_EQ(WarningsUnder("LcOaViewer"), all);
    EXPECT_EQ(WarningsUnder("LcOaClipPlaneSet"), none);
    LcOaViewer::Terminate();
    EXPECT_EQ(WarningsUnder("LcOaClipPlaneSet"), all);
    LcOaClipPlaneSet::Terminate();
}

} // namespace

// Redlines in XML: every kind reads back equal, a tag's status attribute by
// exchange version, the warnings for unknown children, and the equality
// rules of each kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ReviewXMLTest.h"
#include "TkTestPostCapture.h"
#include "document/LcXLibrary.h"
#include "redline/LcOpRedlineCloud.h"
#include "redline/LcOpRedlineEllipse.h"
#include "redline/LcOpRedlineLine.h"
#include "redline/LcOpRedlineList.h"
#include "redline/LcOpRedlineTag.h"
#include "redline/LcOpRedlineText.h"

namespace
{

using ReviewXMLTest::W;

class RedlineXMLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcXLibrary::Initialise();
        LcOpRedline::Initialise();
    }
    void TearDown() override
    {
        LcOpRedline::Terminate();
        LcXLibrary::Terminate();
    }
};

LcOpRedlineList EveryKind()
{
    LcOpRedlineList list;
    LcOpRedline *line = new LcOpRedlineLine(LcLPos2f(0.1, -0.2), LcLPos2f(1.0 / 3.0, 0.4));
    line->SetLineThickness(3);
    line->SetLineColor(1.0, 0.0, 0.5);
    list.PushBackOwn(line);
    list.PushBackOwn(new LcOpRedlineEllipse(LcLPos2f(-1.0, -1.0), LcLPos2f(1.0, 0.5)));
    list.PushBackOwn(new LcOpRedlineCloud({LcLPos2f(0, 0), LcLPos2f(1, 0), LcLPos2f(1, 1)}));
    list.PushBackOwn(new LcOpRedlineTag(12, LcLPos2f(0.5, 0.5), LcLPos2f(0.6, 0.7), 1, LcLPos3f(1, 2, 3), 1,
                                        LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(4, 5, 6))));
    list.PushBackOwn(
        new LcOpRedlineTag(13, LcLPos2f(0.1, 0.1), LcLPos2f(0.2, 0.2), 0, LcLPos3f(0, 0, 0), 0, LcLBox3f()));
    list.PushBackOwn(new LcOpRedlineText(W("valve <V-12> & \"gate\"").data(), LcLPos2f(0.9, 0.1)));
    return list;
}

TEST_F(RedlineXMLTest, EveryKindReadsBackEqualAndTagsSayNewBeforeVersion52)
{
    LcOpRedlineList list = EveryKind();
    struct Case
    {
        LcUTKFileVersion::FileVersion version;
        int statuses;
    } cases[] = {
        {LcUTKFileVersion::eVERSION_50, 2},
        {LcUTKFileVersion::eVERSION_51, 2},
        {LcUTKFileVersion::eVERSION_52, 0},
    };
    for (const Case &c : cases) {
        std::string text = ReviewXMLTest::Write(c.version, [&](LcUXMLStream *s) { list.SerialiseXML(s); });
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(ReviewXMLTest::Count(text, "status=\"new\""), c.statuses) << text;
        EXPECT_EQ(ReviewXMLTest::Count(text, "<pos3d>"), 1);
        EXPECT_EQ(ReviewXMLTest::Count(text, "<bounds>"), 1);
        LcOpRedlineList back;
        ASSERT_TRUE(ReviewXMLTest::Read(text, [&](LcUXMLStream *s) { back.SerialiseXML(s); })) << text;
        ASSERT_EQ(back.Size(), list.Size());
        for (int i = 0; i < list.Size(); ++i) {
            EXPECT_EQ(back[i]->GetType(), list[i]->GetType()) << i;
            EXPECT_TRUE(back[i]->Equals(list[i])) << i << "\n" << text;
        }
        // The box comes back too, though equality does not look at it.
        const LcOpRedlineTag *tag = static_cast<const LcOpRedlineTag *>(back[3]);
        EXPECT_EQ(tag->GetBox3dValid(), 1);
        EXPECT_EQ(tag->GetBox().GetMax()[2], 6.0);
        EXPECT_EQ(static_cast<const LcOpRedlineTag *>(back[4])->GetPos3dValid(), 0);
        EXPECT_EQ(static_cast<const LcOpRedlineTag *>(back[4])->GetBox3dValid(), 0);
    }
    // An empty list writes no element.
    LcOpRedlineList empty;
    std::string text = ReviewXMLTest::Write(LcUTKFileVersion::eCURRENT, [&](LcUXMLStream *s) {
        s->BeginElement(W("view").data());
        s->ChildElement(W("redlines").data(), LcOpRedlineList::elementCallback, &empty);
        s->EndElement();
    });
    EXPECT_EQ(text.find("redlines"), std::string::npos);
}

TEST_F(RedlineXMLTest, UnknownChildrenAreSkippedWithAWarning)
{
    const std::string document =
        "<redlines>"
        "<rlline thickness=\"2\"><colour><red>0.25</red><green>0</green><blue>1</blue>"
        "</colour><start><pos2f x=\"1\" y=\"2\"/></start><end><pos2f x=\"3\" y=\"4\"/>"
        "</end></rlline>"
        "<rlarrow/>"
        "<rlcloud><points><pos2f x=\"1\" y=\"1\"/><pos3f x=\"0\" y=\"0\" z=\"0\"/>"
        "<pos2f x=\"2\" y=\"2\"/></points></rlcloud>"
        "<rltag id=\"18446744073709551615\" status=\"resolved\"/>"
        "</redlines>";
    LcOpRedlineList list;
    {
        TkTestPostCapture posts("LcOpRedline");
        ASSERT_TRUE(ReviewXMLTest::Read(document, [&](LcUXMLStream *s) { list.SerialiseXML(s); }));
        EXPECT_EQ(posts.Texts(), (std::vector<std::string>{"Invalid redline type found",
                                                           "Invalid element found in point list"}));
    }
    ASSERT_EQ(list.Size(), 3);
    const LcOpRedlineLine *line = static_cast<const LcOpRedlineLine *>(list[0]);
    EXPECT_EQ(line->GetLineThickness(), 2);
    double r, g, b;
    line->GetLineColor(&r, &g, &b);
    EXPECT_EQ(r, 0.25);
    EXPECT_EQ(b, 1.0);
    EXPECT_EQ(line->GetEnd()[1], 4.0);
    EXPECT_EQ(static_cast<const LcOpRedlineCloud *>(list[1])->GetPoints().size(), 2u);
    EXPECT_EQ(static_cast<const LcOpRedlineTag *>(list[2])->GetId(), 18446744073709551615ull);

    // A number that is no number fails the read cleanly.
    LcOpRedlineList bad;
    EXPECT_FALSE(ReviewXMLTest::Read("<redlines><rlline thickness=\"thick\"/></redlines>",
                                     [&](LcUXMLStream *s) { bad.SerialiseXML(s); }));
}

TEST_F(RedlineXMLTest, EachKindComparesItsOwnFields)
{
    LcLBox3f boxA(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)), boxB(LcLPos3f(5, 5, 5), LcLPos3f(9, 9, 9));
    LcOpRedlineTag tag(1, LcLPos2f(0, 0), LcLPos2f(1, 1), 1, LcLPos3f(1, 2, 3), 1, boxA);
    LcOpRedlineTag otherBox(1, LcLPos2f(0, 0), LcLPos2f(1, 1), 1, LcLPos3f(1, 2, 3), 1, boxB);
    LcOpRedlineTag noBox(1, LcLPos2f(0, 0), LcLPos2f(1, 1), 1, LcLPos3f(1, 2, 3), 0, boxA);
    LcOpRedlineTag otherId(2, LcLPos2f(0, 0), LcLPos2f(1, 1), 1, LcLPos3f(1, 2, 3), 1, boxA);
    LcOpRedlineTag unsetA(1, LcLPos2f(0, 0), LcLPos2f(1, 1), 0, LcLPos3f(1, 2, 3), 0, boxA);
    LcOpRedlineTag unsetB(1, LcLPos2f(0, 0), LcLPos2f(1, 1), 0, LcLPos3f(7, 8, 9), 0, boxB);
    LcOpRedlineTag otherPoint(1, LcLPos2f(0, 0), LcLPos2f(1, 1), 1, LcLPos3f(1, 2, 4), 1, boxA);
    LcOpRedlineLine line(LcLPos2f(0, 0), LcLPos2f(1, 1));
    LcOpRedlineEllipse ellipse(LcLPos2f(0, 0), LcLPos2f(1, 1));
    LcOpRedlineLine thicker(LcLPos2f(0, 0), LcLPos2f(1, 1));
    thicker.SetLineThickness(2);
    LcOpRedlineLine bluer(LcLPos2f(0, 0), LcLPos2f(1, 1));
    bluer.SetLineColor(1.0, 1.0, 0.5);
    LcOpRedlineText text(W("a").data(), LcLPos2f(0, 0));
    LcOpRedlineText otherText(W("A").data(), LcLPos2f(0, 0));
    LcOpRedlineCloud cloud({LcLPos2f(0, 0), LcLPos2f(1, 0), LcLPos2f(1, 1)});
    LcOpRedlineCloud bigger({LcLPos2f(0, 0), LcLPos2f(1, 0), LcLPos2f(1, 1), LcLPos2f(0, 1)});
    struct Case
    {
        const LcOpRedline *a, *b;
        int equal;
        const char *what;
    } cases[] = {
        {&tag, &otherBox, 1, "boxes are not compared"},
        {&tag, &noBox, 0, "the box flags are"},
        {&tag, &otherId, 0, "id"},
        {&unsetA, &unsetB, 1, "unset model points are not compared"},
        {&tag, &otherPoint, 0, "set model points are"},
        {&line, &ellipse, 0, "kind"},
        {&line, &thicker, 0, "thickness"},
        {&line, &bluer, 0, "colour"},
        {&text, &otherText, 0, "text, case included"},
        {&cloud, &bigger, 0, "cloud entries"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.a->Equals(c.b) != 0, c.equal != 0) << c.what;
        EXPECT_EQ(c.b->Equals(c.a) != 0, c.equal != 0) << c.what;
    }
    // Copies keep a tag's box and a cloud's six entries.
    LcOpRedline *copy = tag.Copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->Equals(&tag));
    EXPECT_EQ(static_cast<LcOpRedlineTag *>(copy)->GetBox().GetMin()[0], 0.0);
    EXPECT_EQ(static_cast<LcOpRedlineTag *>(copy)->GetBox3dValid(), 1);
    delete copy;
    LcOpRedline *cloudCopy = cloud.Copy();
    ASSERT_NE(cloudCopy, nullptr);
    EXPECT_EQ(static_cast<LcOpRedlineCloud *>(cloudCopy)->GetPoints().size(), 6u);
    EXPECT_TRUE(cloudCopy->Equals(&cloud));
    delete cloudCopy;
}

} // namespace

// Saved views in XML: a whole tree of every kind reads back to the same
// binary form, animations lose only their loop and smoothing, views get the
// photographer's href, the root's progress can stop the writing, unknown
// children are skipped, and damaged or hostile documents are refused
// without harm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ReviewXMLTest.h"
#include "../standard/StandardTestSupport.h"
#include "TkTestPostCapture.h"
#include "document/LcXLibrary.h"
#include "progress/LcOpDummyProgress.h"
#include "redline/LcOpRedlineLine.h"
#include "redline/LcOpRedlineTag.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpCutView.h"
#include "views/LcOpFolderView.h"
#include "views/LcOpView.h"
#include "views/LcOpViewPhotographer.h"

namespace
{

using ReviewXMLTest::Narrow;
using ReviewXMLTest::W;

// Brings the XML library and the view classes up for each test and takes them down in reverse
// order. Trees declared inside a test body are destroyed before TearDown runs, so they never
// outlive what was initialised here.
class SavedViewXMLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcXLibrary::Initialise();
        LcOpView::Initialise();
    }
    void TearDown() override
    {
        LcOpView::Terminate();
        LcXLibrary::Terminate();
    }
};

// Returns the pointer with its own type rather than a base type, so that callers can name an
// object as they create it and still call members such as SetDelay or SetLoop on it.
template <class T>
T *Named(T *view, const char *name)
{
    view->SetName(W(name).data());
    return view;
}

// A view looking from a place of its own, with a clip plane set, comments
// and redlines.
LcOpView *MakeView(const char *name, double x)
{
    // The value x goes into both the camera position and the end of the redline, so views made
    // with different x differ in two places and a mix-up between them shows in the binary
    // comparison. Each view carries exactly two redlines, a line and a tag; the photographer test
    // counts on that number.
    LcOpView *view = Named(new LcOpView(), name);
    LcNvCamera camera = view->GetViewPoint().GetCamera();
    camera.SetPosition(LcLPos3f(x, 2.0, 3.0));
    view->EditViewPoint()->SetCamera(camera);
    view->EditClipPlanes()->Edit(1);
    view->EditClipPlanes()->SetLinked(1);
    view->AddComment(W("look here").data(), 11);
    LcOpRedline *line = new LcOpRedlineLine(LcLPos2f(0.0, 0.0), LcLPos2f(x, 0.5));
    line->SetLineColor(1.0, 0.0, 0.0);
    view->EditRedlines()->PushBackOwn(line);
    view->EditRedlines()->PushBackOwn(
        new LcOpRedlineTag(4, LcLPos2f(0.1, 0.2), LcLPos2f(0.3, 0.4), 1, LcLPos3f(1, 1, 1), 0, LcLBox3f()));
    return view;
}

// A root with a view, a folder holding a view and an animation of a view
// and a cut, and an empty folder.
void Fill(LcOpFolderView *root)
{
    // The order of the children matters: the round-trip test finds "end" by its indices, and it
    // counts the elements of each kind. Adding or moving a node here means changing those numbers
    // too.
    root->AddChild(MakeView("front", 1.0));
    LcOpFolderView *folder = Named(new LcOpFolderView(), "details");
    folder->AddComment(W("check with the vendor").data(), 12);
    folder->AddChild(MakeView("pump", 2.5));
    // Loop and smoothing are left as the constructor sets them. The XML does not carry them, so
    // setting other values here would make the binary comparison after a round trip fail.
    LcOpAnimView *anim = Named(new LcOpAnimView(), "walk");
    anim->AddChild(MakeView("start", -4.0));
    LcOpCutView *cut = Named(new LcOpCutView(), "hold");
    cut->SetDelay(2.75);
    anim->AddChild(cut);
    anim->AddChild(MakeView("end", 8.0));
    folder->AddChild(anim);
    root->AddChild(folder);
    root->AddChild(Named(new LcOpFolderView(), ""));
}

// Turns a whole group into bytes, so two trees can be compared with a single equality instead of a
// walk over their nodes. Both sides must go through this function, since the bytes depend on the
// version number given here.
std::vector<unsigned char> Binary(const LcOpGroupView &group)
{
    return TkWriteElementBytes(72, [&](LcUWriteStream *s) { group.WriteGroupContents(s); });
}

std::string WriteTree(LcOpFolderView *root,
                      LcUTKFileVersion::FileVersion version = LcUTKFileVersion::eCURRENT,
                      const std::function<void(LcUXMLStream *)> &attach = nullptr)
{
    // The attach callback runs on the same stream before the tree is written, so a photographer or
    // progress is already in place when the first child goes out. It is optional, and calling an
    // empty std::function would throw, hence the test for it.
    return ReviewXMLTest::Write(version, [&](LcUXMLStream *s) {
        if (attach)
            attach(s);
        root->SerialiseXML(s);
    });
}

TEST_F(SavedViewXMLTest, ATreeOfEveryKindReadsBackToTheSameTree)
{
    LcOpFolderView root;
    Fill(&root);
    std::string text = WriteTree(&root);
    ASSERT_FALSE(text.empty());
    // The four views are "front", "pump", "start" and "end". The three folders are the root
    // itself, "details" and the one with an empty name. The trailing space in the search text
    // keeps "<view " from also matching "<viewfolder ".
    EXPECT_EQ(ReviewXMLTest::Count(text, "<view "), 4);
    EXPECT_EQ(ReviewXMLTest::Count(text, "<cutview "), 1);
    EXPECT_EQ(ReviewXMLTest::Count(text, "<animation "), 1);
    EXPECT_EQ(ReviewXMLTest::Count(text, "<viewfolder "), 3);
    EXPECT_EQ(ReviewXMLTest::Count(text, "href="), 0);

    LcOpFolderView back;
    ASSERT_TRUE(ReviewXMLTest::Read(text, [&](LcUXMLStream *s) { back.SerialiseXML(s); })) << text;
    EXPECT_EQ(Binary(back), Binary(root)) << text;
    // Parents are set all the way down, so paths work in the read tree.
    LcUInt32Vector path;
    // The path 1, 1, 2 leads from the root to "details", then to "walk", which follows "pump",
    // then to "end", which follows "start" and "hold". GetChild goes down by these indices and
    // MakePath must give the same ones back from the node alone.
    path.PushBack(1);
    path.PushBack(1);
    path.PushBack(2);
    const LcOpSavedView *end = back.GetChild(path);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(Narrow(end->GetName()), "end");
    LcUInt32Vector made;
    end->MakePath(&made);
    EXPECT_TRUE(made == path);
    // Each child is first cast down to its real type, then up to LcOpAnonView, so that the
    // comparison uses the equality of that base.
    const LcOpView *front = static_cast<const LcOpView *>(back.GetChild(0));
    EXPECT_TRUE(static_cast<const LcOpAnonView &>(*front) ==
                static_cast<const LcOpAnonView &>(*static_cast<const LcOpView *>(root.GetChild(0))));
}

TEST_F(SavedViewXMLTest, AnimationsLoseLoopAndSmoothingButKeepTheirChildren)
{
    LcOpFolderView root;
    // Loop 1 and eSMOOTHING_NONE differ from the values expected after reading, 0 and
    // eSMOOTHING_SYNC, so the loss is visible. The names are deliberately out of alphabetical
    // order: finding "c" first and "b" last shows that the children were kept in order and not
    // sorted.
    LcOpAnimView *anim = Named(new LcOpAnimView(), "spin");
    anim->SetLoop(1);
    anim->SetSmoothing(LcOpAnimView::eSMOOTHING_NONE);
    for (const char *name : {"c", "a", "b"})
        anim->AddChild(MakeView(name, 1.0));
    root.AddChild(anim);
    LcOpFolderView back;
    ASSERT_TRUE(ReviewXMLTest::Read(WriteTree(&root), [&](LcUXMLStream *s) { back.SerialiseXML(s); }));
    ASSERT_EQ(back.GetNumChildren(), 1);
    ASSERT_EQ(back.GetChild(0)->GetType(), LcOpSavedView::eANIM);
    const LcOpAnimView *read = static_cast<const LcOpAnimView *>(back.GetChild(0));
    EXPECT_EQ(read->GetLoop(), 0u);
    EXPECT_EQ(read->GetSmoothing(), (unsigned)LcOpAnimView::eSMOOTHING_SYNC);
    ASSERT_EQ(read->GetNumChildren(), 3);
    EXPECT_EQ(Narrow(read->GetChild(0)->GetName()), "c");
    EXPECT_EQ(Narrow(read->GetChild(2)->GetName()), "b");
}

// Makes a reference for every view whose name is not "skip".
class TestPhotographer : public LcOpViewPhotographer
{
public:
    int Photograph(const LcOpAnonView &view, LcUWideString *href, const LcOpRedlineList *redlines) override
    {
        // The cast down holds because the tree written with this photographer has only LcOpView
        // children.
        const LcOpView &whole = static_cast<const LcOpView &>(view);
        // Returning 0 before the counters are touched means a skipped view gets no href and uses
        // up no number: "one" becomes pic1.png and "two" becomes pic2.png, although "skip" stands
        // between them.
        if (Narrow(whole.GetName()) == "skip")
            return 0;
        m_redlines += redlines ? redlines->Size() : 0;
        std::string name = "pic" + std::to_string(++m_count) + ".png";
        *href = W(name.c_str()).data();
        return 1;
    }
    int m_count = 0;
    int m_redlines = 0;
};

TEST_F(SavedViewXMLTest, APhotographerGivesViewsAnHrefThatIsNotReadBack)
{
    LcOpFolderView root;
    root.AddChild(MakeView("one", 1.0));
    root.AddChild(MakeView("skip", 2.0));
    root.AddChild(MakeView("two", 3.0));
    TestPhotographer photographer;
    std::string text = WriteTree(&root, LcUTKFileVersion::eCURRENT,
                                 [&](LcUXMLStream *s) { photographer.AttachToXMLStream(s); });
    EXPECT_EQ(photographer.m_count, 2);
    // Two photographed views with two redlines each; those of "skip" are not counted.
    EXPECT_EQ(photographer.m_redlines, 4);
    EXPECT_NE(text.find("href=\"pic1.png\""), std::string::npos) << text;
    EXPECT_NE(text.find("href=\"pic2.png\""), std::string::npos);
    EXPECT_EQ(ReviewXMLTest::Count(text, "href="), 2);
    LcOpFolderView back;
    ASSERT_TRUE(ReviewXMLTest::Read(text, [&](LcUXMLStream *s) { back.SerialiseXML(s); }));
    // The tree that was written never held an href, so equal bytes show that the attribute left no
    // trace in the tree read back.
    EXPECT_EQ(Binary(back), Binary(root));
}

// Answers 0 (stop) once it has been told of `stop` children.
class StoppingProgress : public LcOpDummyProgress
{
public:
    explicit StoppingProgress(int stop) : m_stop(stop) {}
    int Progress(double fraction) override
    {
        m_fractions.push_back(fraction);
        // The fraction is stored before the count is compared, so the call that stops the writing
        // is recorded as well. With a stop of 3 the first two calls return 1 and the third returns
        // 0.
        return (int)m_fractions.size() < m_stop;
    }
    int m_stop;
    std::vector<double> m_fractions;
};

TEST_F(SavedViewXMLTest, TheRootsProgressTellsEachChildAndCanStopTheWriting)
{
    LcOpFolderView root;
    for (const char *name : {"a", "b", "c", "d"})
        root.AddChild(MakeView(name, 1.0));
    LcOpFolderView *folder = Named(new LcOpFolderView(), "inner");
    folder->AddChild(MakeView("x", 1.0));
    folder->AddChild(MakeView("y", 1.0));
    root.AddChild(folder);
    // The root has five children, so the fractions go up in fifths. They are compared exactly: 3
    // divided by 5 gives the same double as the literal 0.6, whereas adding 0.2 three times gives
    // a slightly larger one and would fail.
    struct Case
    {
        int stop, written;
        std::vector<double> fractions;
    } cases[] = {
        {1, 1, {0.2}},
        {3, 3, {0.2, 0.4, 0.6}},
        {99, 6, {0.2, 0.4, 0.6, 0.8, 1.0}}, // inner folders report nothing
    };
    for (const Case &c : cases) {
        StoppingProgress progress(c.stop);
        std::string text = WriteTree(&root, LcUTKFileVersion::eCURRENT,
                                     [&](LcUXMLStream *s) { progress.AttachToXMLStream(s); });
        // Progress is told after a child has been written, so a stop of 1 still leaves one view in
        // the text. Without a stop there are six: the four direct views and the two inside
        // "inner".
        EXPECT_EQ(ReviewXMLTest::Count(text, "<view "), c.written) << c.stop;
        EXPECT_EQ(progress.m_fractions, c.fractions) << c.stop;
    }
}

TEST_F(SavedViewXMLTest, UnknownChildrenAreSkippedWithAWarning)
{
    const std::string document = "<viewfolder name=\"root\">"
                                 "<view name=\"a\"/><snapshot name=\"s\"/>"
                                 "<cutview name=\"pause\"><delay>0.5</delay></cutview>"
                                 "<animation name=\"an\"><viewfolder name=\"inside\"/></animation>"
                                 "</viewfolder>";
    LcOpFolderView back;
    // The capture has to exist before the read so that it sees the message. The whole list is
    // compared, so a second warning would fail the test just as a missing one would.
    TkTestPostCapture posts("LcOpView");
    ASSERT_TRUE(ReviewXMLTest::Read(document, [&](LcUXMLStream *s) { back.SerialiseXML(s); }));
    EXPECT_EQ(posts.Texts(), (std::vector<std::string>{"Invalid view type found"}));
    EXPECT_EQ(Narrow(back.GetName()), "root");
    // Four elements stand under the root and three become children. The skipped snapshot leaves no
    // gap, so the cut is at index 1 and the animation at index 2.
    ASSERT_EQ(back.GetNumChildren(), 3);
    EXPECT_EQ(static_cast<const LcOpCutView *>(back.GetChild(1))->GetDelay(), 0.5);
    const LcOpGroupView *anim = static_cast<const LcOpGroupView *>(back.GetChild(2));
    ASSERT_EQ(anim->GetNumChildren(), 1);
    EXPECT_EQ(anim->GetChild(0)->GetParent(), anim);
}

TEST_F(SavedViewXMLTest, DamagedAndHostileDocumentsAreRefusedWithoutHarm)
{
    LcOpFolderView root;
    Fill(&root);
    std::string text = WriteTree(&root);
    ASSERT_FALSE(text.empty());
    // Every truncation fails to parse (the root never closes) and reads
    // nothing; corrupted bytes either parse or are refused, never worse.
    for (size_t n = 0; n + 1 < text.size(); n += 7) {
        LcOpFolderView back;
        // The loop stops short of dropping only the last byte, because a document that merely lost
        // a trailing newline would still be complete. Length 0 is included, so an empty text has
        // to be refused as well.
        EXPECT_FALSE(ReviewXMLTest::Read(text.substr(0, n), [&](LcUXMLStream *s) { back.SerialiseXML(s); }))
            << n;
        EXPECT_EQ(back.GetNumChildren(), 0) << n;
    }
    // The set includes a zero byte and a byte that is not valid UTF-8 on its own, besides
    // characters with a meaning in XML.
    const char noise[] = {'<', '>', '&', '"', '\0', '\x80', 'x', '/'};
    for (size_t n = 0; n < text.size(); n += 5) {
        std::string damaged = text;
        // The step of 5 and the 8 noise bytes share no factor, so successive positions pick
        // indices 0, 5, 2, 7, 4, 1, 6, 3 and every noise byte is used once in each 40 bytes of
        // text.
        damaged[n] = noise[n % sizeof noise];
        LcOpFolderView back;
        ReviewXMLTest::Read(damaged, [&](LcUXMLStream *s) { back.SerialiseXML(s); });
    }
    // The first two documents are well-formed XML and have to be refused all the same: one
    // declares nested entities, which would expand to just 60 characters, the other names an
    // external DTD. The third uses an entity that is never declared.
    const char *hostile[] = {
        "<!DOCTYPE viewfolder [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
        "<viewfolder name=\"&b;\"/>",
        "<!DOCTYPE viewfolder SYSTEM \"http://example.invalid/x.dtd\"><viewfolder/>",
        "<viewfolder name=\"&ext;\"/>",
    };
    for (const char *document : hostile) {
        LcOpFolderView back;
        int error = 0;
        EXPECT_FALSE(ReviewXMLTest::Read(
            document, [&](LcUXMLStream *s) { back.SerialiseXML(s); }, &error));
        // The name and the children are both checked, so a refused document must not leave a
        // half-read root behind.
        EXPECT_EQ(Narrow(back.GetName()), "");
        EXPECT_EQ(back.GetNumChildren(), 0);
    }
}

TEST_F(SavedViewXMLTest, ADocumentMakesAtMostTheLimitOfViews)
{
    // Folders nested inside each other count with the views they hold.
    std::string document = "<viewfolder>";
    // The three nested folders use up three places of the limit, so only kMaxXMLViews - 3 cuts fit
    // in the innermost one. The three remaining cuts and the view after the folders make the 4
    // that are skipped. The outermost folder is the object being read into and does not count.
    for (int i = 0; i < 3; ++i)
        document += "<viewfolder>";
    for (int i = 0; i < LcOpGroupView::kMaxXMLViews; ++i)
        document += "<cutview/>";
    for (int i = 0; i < 3; ++i)
        document += "</viewfolder>";
    document += "<view/></viewfolder>";
    LcOpFolderView back;
    TkTestPostCapture posts("LcOpView");
    ASSERT_TRUE(ReviewXMLTest::Read(document, [&](LcUXMLStream *s) { back.SerialiseXML(s); }));
    // The read still succeeds, and the skipped views are reported in one message for the whole
    // document, although they stood at two different levels.
    EXPECT_EQ(posts.Texts(), (std::vector<std::string>{"Too many saved views: 4 skipped"}));
    // The view after the nested folders came past the limit, so the root keeps only its first
    // folder.
    ASSERT_EQ(back.GetNumChildren(), 1);
    const LcOpGroupView *inner =
        static_cast<const LcOpGroupView *>(static_cast<const LcOpGroupView *>(back.GetChild(0))->GetChild(0));
    EXPECT_EQ(static_cast<const LcOpGroupView *>(inner->GetChild(0))->GetNumChildren(),
              LcOpGroupView::kMaxXMLViews - 3);
}

} // namespace

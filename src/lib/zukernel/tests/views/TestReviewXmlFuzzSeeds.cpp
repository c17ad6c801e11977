// The review XML fuzz target's seeds are what today's XML writer writes for
// saved views, comments and redlines; they read cleanly through the
// target's own reading road, and their truncations and damaged bytes are
// refused or read without harm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../fuzz/TkReviewXmlFuzz.h"
#include "../ReviewXMLTest.h"
#include "TkTestFuzzSeeds.h"
#include "document/LcXLibrary.h"
#include "redline/LcOpRedlineCloud.h"
#include "redline/LcOpRedlineLine.h"
#include "redline/LcOpRedlineTag.h"
#include "redline/LcOpRedlineText.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpCutView.h"

namespace
{

using ReviewXMLTest::W;

// A comment with a fixed author and time, so the seed is the same on every
// run.
LcOpComment *FixedComment(std::uint64_t id, const char *body, LcOpComment::EStatus status)
{
    // The id comes from the caller, while user and time are constants here. The test compares
    // freshly written bytes with the stored seed for equality, so a value that varied between
    // runs, such as the current time, would break that comparison.
    LcOpComment *comment = new LcOpComment(id);
    comment->SetBody(W(body).data());
    comment->SetUser(W("ann").data());
    comment->SetTime(1141218309);
    comment->SetStatus(status);
    return comment;
}

// Puts one redline of each of four kinds, line, cloud, tag and text, into the list. The same set
// goes into the view "Pump" and into the stand-alone list, so the redline elements are exercised
// both inside a saved view and on their own.
void FillRedlines(LcOpRedlineList *list)
{
    list->PushBackOwn(new LcOpRedlineLine(LcLPos2f(0.1, 0.2), LcLPos2f(0.3, 0.4)));
    list->PushBackOwn(new LcOpRedlineCloud({LcLPos2f(0, 0), LcLPos2f(1, 0), LcLPos2f(1, 1)}));
    list->PushBackOwn(new LcOpRedlineTag(3, LcLPos2f(0.5, 0.5), LcLPos2f(0.6, 0.6), 1, LcLPos3f(1, 2, 3), 1,
                                         LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1))));
    list->PushBackOwn(new LcOpRedlineText(W("note").data(), LcLPos2f(0.2, 0.8)));
}

// Builds one fuzz input: the mode as a single leading byte, then the XML text that body writes for
// the given version. The body runs before this returns, so the lambdas below may capture the
// test's locals by reference.
std::vector<unsigned char> Seed(TkReviewXmlFuzzMode mode, LcUTKFileVersion::FileVersion version,
                                const std::function<void(LcUXMLStream *)> &body)
{
    std::string text = ReviewXMLTest::Write(version, body);
    std::vector<unsigned char> bytes(text.begin(), text.end());
    bytes.insert(bytes.begin(), (unsigned char)mode);
    return bytes;
}

TEST(ReviewXmlFuzzSeeds, AreWhatTheWriterWritesTodayAndReadCleanly)
{
    // The library is started before the views and ended after them. The inner block makes the
    // trees and lists go out of scope before either Terminate call runs.
    LcXLibrary::Initialise();
    LcOpView::Initialise();
    {
        // The tree nests the kinds: a view with a comment and redlines, a folder with an unnamed
        // view, and an animation with a cut, so that one seed reaches the reading of them all.
        LcOpFolderView root;
        LcOpView *view = new LcOpView();
        view->SetName(W("Pump").data());
        view->EditComments()->PushBackOwn(FixedComment(7, "check seal", LcOpComment::eSTATUS_ACTIVE));
        FillRedlines(view->EditRedlines());
        root.AddChild(view);
        LcOpFolderView *folder = new LcOpFolderView();
        folder->SetName(W("Area 2").data());
        folder->AddChild(new LcOpView());
        root.AddChild(folder);
        LcOpAnimView *anim = new LcOpAnimView();
        anim->AddChild(new LcOpCutView());
        root.AddChild(anim);

        LcOpCommentList comments;
        comments.PushBackOwn(FixedComment(1, "first", LcOpComment::eSTATUS_NEW));
        comments.PushBackOwn(FixedComment(2, "second", LcOpComment::eSTATUS_RESOLVED));
        LcOpRedlineList redlines;
        FillRedlines(&redlines);

        // Comments and redlines are written for two file versions, saved views for one. The name
        // serves both as the seed's file name under the corpus path and as the trace shown when a
        // check fails.
        struct Case
        {
            const char *m_name;
            std::vector<unsigned char> m_bytes;
        } seeds[] = {
            {"savedviews-x52", Seed(eFUZZ_XML_SAVED_VIEWS, LcUTKFileVersion::eVERSION_52,
                                    [&](LcUXMLStream *s) { root.SerialiseXML(s); })},
            {"comments-x52", Seed(eFUZZ_XML_COMMENTS, LcUTKFileVersion::eVERSION_52,
                                  [&](LcUXMLStream *s) { comments.SerialiseXML(s); })},
            {"comments-x51", Seed(eFUZZ_XML_COMMENTS, LcUTKFileVersion::eVERSION_51,
                                  [&](LcUXMLStream *s) { comments.SerialiseXML(s); })},
            {"redlines-x52", Seed(eFUZZ_XML_REDLINES, LcUTKFileVersion::eVERSION_52,
                                  [&](LcUXMLStream *s) { redlines.SerialiseXML(s); })},
            {"redlines-x51", Seed(eFUZZ_XML_REDLINES, LcUTKFileVersion::eVERSION_51,
                                  [&](LcUXMLStream *s) { redlines.SerialiseXML(s); })},
        };
        const std::string folderPath = TkTestFuzzCorpus("FuzzReviewXmlRead");
        for (const Case &seed : seeds) {
            SCOPED_TRACE(seed.m_name);
            // The mode byte alone gives a size of 1, so anything above that proves the writer
            // produced text.
            ASSERT_GT(seed.m_bytes.size(), 1u);
            EXPECT_EQ(TkTestSeedBytes(folderPath + seed.m_name, seed.m_bytes), seed.m_bytes);
            EXPECT_EQ(TkReviewXmlFuzzRead(seed.m_bytes.data(), seed.m_bytes.size()), 1);
            // Cuts start at 1, which leaves the mode byte and no XML. The step grows with the seed
            // to bound the work: 640 bytes give a step of 11 and 59 cuts.
            for (size_t cut = 1; cut < seed.m_bytes.size(); cut += 1 + seed.m_bytes.size() / 64)
                EXPECT_EQ(TkReviewXmlFuzzRead(seed.m_bytes.data(), cut), 0) << cut;
            // Starting at 1 leaves the mode byte intact, so the damage stays in the XML and the
            // same reader is used.
            for (size_t at = 1; at < seed.m_bytes.size(); at += 1 + seed.m_bytes.size() / 48) {
                std::vector<unsigned char> damaged = seed.m_bytes;
                // Flipping all eight bits guarantees that the byte changes. The result of the read
                // is not checked, because damage inside a text or a name may still leave a
                // readable document.
                damaged[at] ^= 0xFF;
                TkReviewXmlFuzzRead(damaged.data(), damaged.size());
            }
        }
    }
    LcOpView::Terminate();
    LcXLibrary::Terminate();
}

} // namespace

// The interference element's chunk: tests and results read back as they
// were written, times after 2038 are clamped and said so, and a damaged
// chunk (cut short, not ours, newer, counts past the end) leaves the
// element empty with exactly one warning.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "../CollidorTestModel.h"
#include "TkTestPostCapture.h"
#include "chunk/LcUChunkFileBuffer.h"
#include "comment/LcOpComment.h"
#include "document/LcOpTkdReadStream.h"
#include "document/LcOpTkdWriteStream.h"
#include "scene/LcOpSceneProps.h"
#include "fuzz/TkCollidorElementStream.h"
#include "state/LcOpState.h"
#include "string/LcUStringBuffer.h"

namespace
{

std::string Utf8(const unsigned short *text)
{
    LcUStringBuffer out;
    LcUWideString::ExtractUTF8String(text, &out);
    // Text that is null in the buffer becomes an empty string, as std::string cannot be made from
    // null. The return value copies the text before the buffer goes.
    return out.GetString() ? out.GetString() : "";
}

// Warnings of every component, for the time a test collects them.
std::vector<std::string> s_posted;

const unsigned short *W(const char16_t *text)
{
    // Only reinterprets the 16-bit units. Nothing is copied, so the result lasts as long as the
    // text passed in.
    return reinterpret_cast<const unsigned short *>(text);
}

// Holds the contents that most of these tests write and read back, on top of the box model.
class CollidorElement : public CollidorTestModel
{
protected:
    // An element of two tests: a run hard test over the first group with
    // its results reviewed, and a clearance test that never ran.
    void Fill(LcOpCollidorElement *element)
    {
        // Needs a model built first with at least five items; Build(3, 2) gives items 0 to 2 in
        // the first group and 3 to 5 in the second. A failed ASSERT in here leaves only Fill, not
        // the test that called it.
        auto *hard = new LcOcdCollidorTest;
        hard->m_name = W(u"Pipes against steel");
        hard->m_selection1.SetExplicitSelection(Items({0, 1, 2}));
        hard->m_self_intersect1 = 1;
        // The element owns the test from here on; the pointer stays good for the edits below.
        element->EditTests().PushBackOwn(hard);
        LcOpState state;
        ASSERT_EQ(hard->Run(&state), 1);
        // Set after the run, which they would empty.
        hard->SetIgnoreRulesTK3(LcOcdCollidorTest::eIGNORE_LAYER | 16);
        // The three boxes of a group all start at the same corner, so each overlaps the other two:
        // 0-1, 0-2 and 1-2.
        ASSERT_EQ(hard->m_results.Size(), 3);
        // Only the middle result is reviewed, so review data read back into the wrong result would
        // show.
        LcOcdTestResult &r = *hard->m_results[1];
        r.m_status = LcOcdTestResult::eAPPROVED;
        r.m_approved_by = W(u"Ann Example");
        // A minute after the fixed clock's time, which stamps the results of the run, so the two
        // times cannot be mistaken for each other.
        r.m_approved_time = kNow + 60;
        r.m_viewpoint.SetParts(LcNvViewPoint::eCAMERA);
        auto *comment = new LcOpComment(7);
        comment->SetBody(W(u"moved in rev B"));
        r.m_comments.PushBackOwn(comment);

        auto *clearance = new LcOcdCollidorTest;
        clearance->m_name = W(u"Walkways");
        clearance->m_test_type = LcOcdCollidorTest::eCLEARANCE;
        clearance->m_selection1.SetExplicitSelection(Items({0}));
        // From the second group, so the two selections have no item in common.
        clearance->m_selection2.SetExplicitSelection(Items({3, 4}));
        clearance->m_self_intersect2 = 1;
        // The three tolerances differ from each other, and each is a sum of powers of two, so they
        // can be compared exactly after the round trip.
        clearance->m_tolerance = 0.75;
        clearance->m_rel_touch = 1;
        clearance->m_rel_touch_tolerance = 0.125;
        clearance->m_abs_touch_tolerance = 0.0625;
        clearance->m_custom_test_name = W(u"insulation");
        // Set directly, since this test does not run. Neither value is the default, so a field
        // lost on the way would show.
        clearance->m_modified = 1;
        clearance->m_status = LcOcdCollidorTest::eOLD;
        element->EditTests().PushBackOwn(clearance);
    }

    static std::vector<std::string> Warnings(const TkTestPostCapture &capture) { return capture.Texts(); }
};

} // namespace

TEST_F(CollidorElement, TestsAndResultsReadBackAsWritten)
{
    Build(3, 2);
    LcOpCollidorElement element;
    Fill(&element);
    // Writing and reading use the same model, which is what lets the paths below be compared with
    // the originals.
    const std::vector<unsigned char> bytes = TkCollidorElementWrite(element, Model());
    ASSERT_FALSE(bytes.empty());

    LcOpCollidorElement back;
    // Starts before the read so that it catches whatever the read posts; an undamaged chunk must
    // post nothing.
    TkTestPostCapture capture("LcOpCollidorElement");
    ASSERT_TRUE(TkCollidorElementRead(bytes.data(), bytes.size(), Model(), &back));
    EXPECT_TRUE(capture.Texts().empty());
    ASSERT_EQ(back.GetTests().Size(), 2);
    for (int t = 0; t < 2; ++t) {
        // The expected values come from the element that was written, so a change in Fill needs no
        // change here.
        const LcOcdCollidorTest &a = *element.GetTests()[t], &b = *back.GetTests()[t];
        SCOPED_TRACE(Utf8(a.m_name));
        EXPECT_EQ(Utf8(b.m_name), Utf8(a.m_name));
        EXPECT_EQ(b.m_test_type, a.m_test_type);
        EXPECT_EQ(b.m_status, a.m_status);
        EXPECT_EQ(b.m_modified, a.m_modified);
        EXPECT_TRUE(b.m_selection1 == a.m_selection1);
        EXPECT_TRUE(b.m_selection2 == a.m_selection2);
        EXPECT_EQ(b.m_selection1.GetExplicitSelection().GetNumPaths(),
                  a.m_selection1.GetExplicitSelection().GetNumPaths());
        EXPECT_EQ(b.m_self_intersect1, a.m_self_intersect1);
        EXPECT_EQ(b.m_self_intersect2, a.m_self_intersect2);
        EXPECT_EQ(b.m_tolerance, a.m_tolerance);
        EXPECT_EQ(b.m_rel_touch, a.m_rel_touch);
        EXPECT_EQ(b.m_rel_touch_tolerance, a.m_rel_touch_tolerance);
        EXPECT_EQ(b.m_abs_touch_tolerance, a.m_abs_touch_tolerance);
        EXPECT_EQ(Utf8(b.m_custom_test_name), Utf8(a.m_custom_test_name));
        // The first test's rules are 2 | 16 = 18. Bit 16 is not in the Ignore enum, so this also
        // shows that unknown bits survive.
        EXPECT_EQ(b.GetIgnoreRulesTK3(), a.GetIgnoreRulesTK3());
        // Must stop on a mismatch, because the loop below indexes both lists by the size of the
        // first.
        ASSERT_EQ(b.m_results.Size(), a.m_results.Size());
        for (int i = 0; i < a.m_results.Size(); ++i) {
            const LcOcdTestResult &x = *a.m_results[i], &y = *b.m_results[i];
            EXPECT_EQ(Utf8(y.m_name.GetString()), Utf8(x.m_name.GetString()));
            // Compared exactly: a distance must come back without any loss of precision.
            EXPECT_EQ(y.m_distance, x.m_distance);
            EXPECT_EQ(y.m_path1, x.m_path1);
            EXPECT_EQ(y.m_path2, x.m_path2);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(y.m_pos1[k], x.m_pos1[k]);
                EXPECT_EQ(y.m_pos2[k], x.m_pos2[k]);
                EXPECT_EQ(y.m_box.GetMin()[k], x.m_box.GetMin()[k]);
                EXPECT_EQ(y.m_box.GetMax()[k], x.m_box.GetMax()[k]);
            }
            EXPECT_EQ(y.m_created_time, x.m_created_time);
            EXPECT_EQ(y.m_approved_time, x.m_approved_time);
            EXPECT_EQ(Utf8(y.m_approved_by), Utf8(x.m_approved_by));
            EXPECT_EQ(y.m_status, x.m_status);
            // Checks only that the camera part is present, not the camera's values.
            EXPECT_EQ(y.m_viewpoint.HasPart(LcNvViewPoint::eCAMERA),
                      x.m_viewpoint.HasPart(LcNvViewPoint::eCAMERA));
            ASSERT_EQ(y.m_comments.Size(), x.m_comments.Size());
            for (int c = 0; c < x.m_comments.Size(); ++c) {
                EXPECT_EQ(y.m_comments[c]->GetId(), x.m_comments[c]->GetId());
                EXPECT_EQ(Utf8(y.m_comments[c]->GetBody()), Utf8(x.m_comments[c]->GetBody()));
            }
        }
    }
    // The run test's paths are the model's own links.
    EXPECT_EQ(back.GetTests()[0]->m_results[1]->m_path1, element.GetTests()[0]->m_results[1]->m_path1);
    // The equality above would also hold for two null paths, so this shows that the path was
    // really found in the model.
    EXPECT_NE(back.GetTests()[0]->m_results[1]->m_path1, nullptr);
}

TEST_F(CollidorElement, TimesAfter2038AreClampedWithAWarning)
{
    Build(2, 1);
    LcOpCollidorElement element;
    auto *test = new LcOcdCollidorTest;
    auto *r = new LcOcdTestResult;
    // One time on each side of the stored range, so both clamps are exercised by a single result.
    r->m_created_time = -5;
    // Widened to 64 bits before the addition, which would overflow in 32: 2147483647 + 100 =
    // 2147483747.
    r->m_approved_time = (std::int64_t)std::numeric_limits<std::int32_t>::max() + 100;
    test->m_results.PushBackOwn(r);
    element.EditTests().PushBackOwn(test);
    // The handler is a lambda without captures so that it can be passed as a plain function; that
    // is why it collects into s_posted at namespace scope.
    LcUError::SetHandler(
        [](int, const LcUComponent *, int, const void *, const char *text) {
            s_posted.push_back(text ? text : "");
            return 1;
        },
        LcUError::eWARNING, nullptr);
    s_posted.clear();
    const std::vector<unsigned char> bytes = TkCollidorElementWrite(element, Model());
    // Removed before the first ASSERT after the write, since a failure there would return and
    // leave the handler in place for later tests.
    LcUError::RemoveHandler(LcUError::eWARNING, nullptr);
    ASSERT_FALSE(bytes.empty());
    // One warning for each time, the created time first.
    ASSERT_EQ(s_posted.size(), 2u);
    EXPECT_EQ(s_posted[0], "Interference result time -5 does not fit the document's 32 bits; stored as 0");
    EXPECT_EQ(
        s_posted[1],
        "Interference result time 2147483747 does not fit the document's 32 bits; stored as 2147483647");
    LcOpCollidorElement back;
    ASSERT_TRUE(TkCollidorElementRead(bytes.data(), bytes.size(), Model(), &back));
    ASSERT_EQ(back.GetTests().Size(), 1);
    ASSERT_EQ(back.GetTests()[0]->m_results.Size(), 1);
    // The clamped values are really in the chunk, not just announced by the warnings.
    EXPECT_EQ(back.GetTests()[0]->m_results[0]->m_created_time, 0);
    EXPECT_EQ(back.GetTests()[0]->m_results[0]->m_approved_time, 2147483647);
}

TEST_F(CollidorElement, DamagedChunksAreSkippedWithOneWarning)
{
    Build(3, 2);
    LcOpCollidorElement element;
    Fill(&element);
    const std::vector<unsigned char> bytes = TkCollidorElementWrite(element, Model());
    ASSERT_FALSE(bytes.empty());
    // The chunk's head: magic, version, test count, in the stream's byte
    // order (little-endian).
    const unsigned char magic[4] = {'T', 'K', 'C', 'D'};
    // Finds the chunk inside the surrounding archive by its magic. The version follows at offset 4
    // and the test count at offset 8.
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(magic), std::end(magic));
    ASSERT_NE(at, bytes.end());
    const size_t head = (size_t)(at - bytes.begin());
    // Takes the bytes by value and returns the changed copy, so each case starts from the
    // undamaged chunk. The low byte goes first: 0x7fffffff is stored as ff ff ff 7f.
    auto put32 = [](std::vector<unsigned char> b, size_t offset, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[offset + (size_t)i] = (unsigned char)(v >> (8 * i));
        return b;
    };
    // Changes a single bit, again in a copy: 0x10 turns the K of the magic (0x4b) into 0x5b.
    auto flip = [](std::vector<unsigned char> b, size_t offset, unsigned char bit) {
        b[offset] ^= bit;
        return b;
    };
    struct Case
    {
        const char *name;
        std::vector<unsigned char> bytes;
        const char *warning;
    };
    const std::string prefix = "Skipping the interference tests of this document (";
    // Version 0 gets the same warning as a newer one. A count of 3 passes the limit on tests but
    // asks for one more than the two written, so it fails only while reading. The cut at head + 6
    // leaves the magic and half of the version.
    const Case cases[] = {
        {"magic bit flipped", flip(bytes, head + 1, 0x10), "not an interference-test chunk)"},
        {"newer version", put32(bytes, head + 4, 2), "written by a newer version)"},
        {"version zero", put32(bytes, head + 4, 0), "written by a newer version)"},
        {"test count beyond reason", put32(bytes, head + 8, 0x7fffffff), "too many tests)"},
        {"one test more than written", put32(bytes, head + 8, 3), "cut short or damaged)"},
        {"cut inside the head", std::vector<unsigned char>(bytes.begin(), bytes.begin() + (long)head + 6),
         "cut short)"},
        {"cut inside the second test", std::vector<unsigned char>(bytes.begin(), bytes.end() - 40),
         "cut short or damaged)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcOpCollidorElement back;
        TkTestPostCapture capture("LcOpCollidorElement");
        // The read still succeeds: a damaged chunk is skipped and does not fail the archive around
        // it.
        ASSERT_TRUE(TkCollidorElementRead(c.bytes.data(), c.bytes.size(), Model(), &back));
        // No partial contents: the first test is dropped even where only the second one is
        // damaged.
        EXPECT_EQ(back.GetTests().Size(), 0);
        ASSERT_EQ(capture.Texts().size(), 1u);
        EXPECT_EQ(capture.Texts()[0], prefix + c.warning);
    }
    // Every cut after the archive's own head leaves the element empty with
    // one warning; cuts the archive refuses never reach the element.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        LcOpCollidorElement back;
        TkTestPostCapture capture("LcOpCollidorElement");
        const bool opened = TkCollidorElementRead(bytes.data(), cut, Model(), &back);
        // Holds for every cut, opened or not. The loop stops one byte short of the full size, as
        // the whole chunk would load two tests.
        EXPECT_EQ(back.GetTests().Size(), 0) << "cut " << cut;
        // Up to the magic's first byte, the number of warnings is left open; only the empty
        // element is required there.
        if (opened && cut > head) {
            EXPECT_EQ(capture.Texts().size(), 1u) << "cut " << cut;
        }
    }
}

TEST_F(CollidorElement, TheFuzzSeedReadsAsTheElementItWasWrittenFrom)
{
    // Must build the same model that the seed was written from, or its stored paths would not be
    // found again.
    Build(3, 2);
    const std::string seed =
        std::string(TK_SOURCE_DIR) + "/src/lib/zucollidor/fuzz/corpus/FuzzCollidorElementRead/two-tests";
    // Setting the variable, to any value, rewrites the seed in the source tree from the present
    // Fill; the checks below then run on the new file. Otherwise the stored file is only read.
    if (std::getenv("TK_WRITE_FUZZ_SEEDS")) {
        LcOpCollidorElement element;
        Fill(&element);
        const std::vector<unsigned char> bytes = TkCollidorElementWrite(element, Model());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before it is opened for reading.
        std::ofstream(seed, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), (long)bytes.size());
    }
    std::ifstream in(seed, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::vector<unsigned char> stored((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
    // A seed file that is missing or cannot be opened also ends up here, as an empty vector.
    ASSERT_FALSE(stored.empty());
    LcOpCollidorElement back;
    ASSERT_TRUE(TkCollidorElementRead(stored.data(), stored.size(), Model(), &back));
    ASSERT_EQ(back.GetTests().Size(), 2);
    EXPECT_EQ(Utf8(back.GetTests()[0]->m_name), "Pipes against steel");
    ASSERT_EQ(back.GetTests()[0]->m_results.Size(), 3);
    // The seed can come from an earlier process, so this shows that its paths are resolved against
    // the model built now.
    EXPECT_EQ(back.GetTests()[0]->m_results[1]->m_path1, m_items[0]);
    EXPECT_EQ(Utf8(back.GetTests()[1]->m_name), "Walkways");
    EXPECT_EQ(back.GetTests()[1]->m_tolerance, 0.75);
}

TEST_F(CollidorElement, ADocumentWithADamagedChunkStillReadsItsOtherChunks)
{
    // The element beside the document's own chunks, written plain so the
    // test can find its head.
    LcOpSceneProps props;
    // Stands for the document's own data; it must read back in every case below.
    props.EditSavedFilename() = W(u"/plant/a.tkd");
    auto *element = static_cast<LcOpCollidorElement *>(
        props.EditElements().RequireElement(LcOpCollidorElement::GetClassIndex()));
    ASSERT_NE(element, nullptr);
    auto *test = new LcOcdCollidorTest;
    test->m_name = W(u"Walkways");
    element->EditTests().PushBackOwn(test);
    LcUChunkFileBuffer file;
    {
        // The writer lives only in this block, so it is finished before the buffer's bytes are
        // taken.
        LcOpTkdWriteStream writer(&file, LcOpElementRWContext::eACTION_TKD, nullptr);
        ASSERT_TRUE(writer.SetWriteVersion(72));
        writer.SetCompressed(0);
        writer.AddElementChunks(&props, nullptr);
        ASSERT_TRUE(writer.Write(nullptr)) << writer.GetError();
    }
    const std::uint64_t used = file.GetFilePtr();
    // Copies only the bytes up to the write position.
    std::vector<unsigned char> bytes(file.GetSink(), file.GetSink() + used);
    const unsigned char magic[4] = {'T', 'K', 'C', 'D'};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(magic), std::end(magic));
    ASSERT_NE(at, bytes.end());

    struct Case
    {
        const char *name;
        size_t offset; // from the magic; 0 leaves the bytes as written
        unsigned char value;
        const char *warning;
    };
    // Each damaged case changes only the low byte of a little-endian number. Writing 2 over the
    // count of 1 makes the reader look for a second test that the chunk does not hold.
    const Case cases[] = {
        {"as written", 0, 0, nullptr},
        {"a newer version", 4, 9, "written by a newer version"},
        {"a count past the chunk's end", 8, 2, "cut short or damaged"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool damaged = c.warning != nullptr;
        // A fresh copy for each case, so that one case's damage does not carry over into the next.
        std::vector<unsigned char> copy = bytes;
        if (damaged)
            copy[(size_t)(at - bytes.begin()) + c.offset] = c.value;
        LcUChunkFileBuffer in;
        ASSERT_TRUE(in.Assign(copy.data(), (std::uint32_t)copy.size()));
        LcOpSceneProps read;
        // Set up before the reader, so that it holds the warnings of this case alone.
        TkTestPostCapture capture("LcOpCollidorElement");
        LcOpTkdReadStream reader(&in, &read, LcOpElementRWContext::eACTION_TKD);
        // Both steps must succeed in the damaged cases as well: the fault stays within the
        // element's chunk.
        ASSERT_TRUE(reader.ReadContents()) << reader.GetError();
        ASSERT_TRUE(reader.ReadAllChunks(nullptr)) << reader.GetError();
        // The document's own chunk read whatever became of the element's.
        EXPECT_TRUE(read.GetSavedFilename().Equal(W(u"/plant/a.tkd")));
        auto *back = static_cast<LcOpCollidorElement *>(
            read.EditElements().GetElement(LcOpCollidorElement::GetClassIndex()));
        // The element exists even when its chunk was skipped; it then simply holds no tests.
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->GetTests().Size(), damaged ? 0 : 1);
        if (damaged) {
            ASSERT_EQ(capture.Texts().size(), 1u);
            EXPECT_EQ(capture.Texts()[0],
                      std::string("Skipping the interference tests of this document (") + c.warning + ")");
        } else {
            EXPECT_TRUE(capture.Texts().empty());
            EXPECT_EQ(Utf8(back->GetTests()[0]->m_name), "Walkways");
        }
    }
}

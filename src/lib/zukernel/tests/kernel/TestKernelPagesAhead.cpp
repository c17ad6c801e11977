// Geometry pages decoded ahead on the decoding threads: a page told to the
// page file of a published document is inflated and decoded there, and
// reading it gives the geometry the reading thread reads itself, for every
// page of a sound document and of one damaged in a segment; a poll leaves
// a page that is not decoded yet to the threads, and a read that waits
// takes it; pages left decoding go with their file; a document's first
// pages start decoding while the document is read, and a damaged or cut
// document fails as it does without; and a plant drawn from its published
// document is the same picture byte for byte either way.

#include <gtest/gtest.h>

#include <sched.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../document/StoredGeometryBytes.h"
#include "../../fuzz/TkPagesAheadFuzz.h"
#include "../document/TkdTestBoxes.h"
#include "../document/TkdTestFiles.h"
#include "KernelDocumentTest.h"
#include "TkPlantBuilder.h"
#include "attribute/LcOaExTransform.h"
#include "compress/ZuglStreamContext.h"
#include "context/ZuglImage.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdFileRef.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdGeomPageFile.h"
#include "document/LcOpTkdGeometryReadChunk.h"
#include "document/LcOpTkdReadStream.h"
#include "document/LcOpTkdWriter.h"
#include "fragment/LcOaFragment.h"
#include "geometry/ZuglGeometry.h"
#include "kernel/LcOpKernel.h"
#include "node/LcOcVisitor.h"
#include "node/ZuglDB.h"
#include "object/LcOaBase.h"
#include "paged/ZuglGeomRef.h"
#include "partition/LcOaPartition.h"
#include "progress/LcOpDummyProgress.h"
#include "stream/LcUStreamBuffer.h"
#include "viewer/LcOpOffscreenKernelViewer.h"
#include "zumodel/tests/viewer/ViewerTestSupport.h"

namespace
{

using Bytes = std::vector<unsigned char>;

const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

std::u16string Wide(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

std::vector<LcOaFragment *> Fragments(const LcOaPartition *partition)
{
    struct Collect : LcOcVisitor
    {
        void VisitShape(LcOcShape *shape) override
        {
            if (LcOaFragment *fragment = dynamic_cast<LcOaFragment *>(shape))
                m_out.push_back(fragment);
        }
        std::vector<LcOaFragment *> m_out;
    } collect;
    collect.Apply(partition->GetTravRoot());
    return collect.m_out;
}

LcOpTkdGeomPageFile *PageFileOf(const LcOpKernel &kernel)
{
    for (const LcOaFragment *fragment : Fragments(kernel.GetPartition()))
        if (auto *pages = dynamic_cast<LcOpTkdGeomPageFile *>(fragment->GetGeomRef()->GetPageFile()))
            return pages;
    return nullptr;
}

LcOpTkdGeometryReadChunk *GeometryChunkOf(LcOpTkdGeomPageFile *pages)
{
    LcOpTkdReadStream *stream = pages->GetDocument()->GetStream();
    for (int i = 0; i < stream->GetNumChunks(); ++i) {
        LcUReadChunk *chunk = stream->GetChunk(i);
        if (chunk && chunk->IsMultiChunk() && chunk->GetName().Equal(LcOpTkdFormat::kGeometry))
            return static_cast<LcOpTkdGeometryReadChunk *>(chunk);
    }
    return nullptr;
}

// What reading each page gives: its geometry's stored form, empty where
// the read failed.
struct Pages
{
    std::vector<Bytes> forms;
    unsigned failed = 0;
};

// Reads the pages in the order given with read type type, each read that
// answers "not there yet" asked again; the caller's reference to each
// geometry is given back.
Pages ReadPages(LcOpTkdGeomPageFile *pages, const std::vector<unsigned> &ids, int type)
{
    Pages read;
    read.forms.resize(pages->GetNumEntries());
    for (unsigned id : ids) {
        LcUPageFile::Status status = 1;
        ZuglGeometry *geometry = nullptr;
        while (status == 1) {
            geometry = pages->ReadGeom(id, type, &status, LcUPage::eACTION_NO_PAGE_OUT, nullptr);
            if (status == 1)
                sched_yield();
        }
        if (!geometry) {
            ++read.failed;
            continue;
        }
        read.forms[id - 1] = StoredGeometryBytes(geometry);
        geometry->Unref();
    }
    return read;
}

class KernelPagesAhead : public KernelDocumentTest
{
protected:
    KernelPagesAhead() : KernelDocumentTest("tk-kernel-pages-ahead") {}

    // The pages these tests tell are the only ones decoding ahead, unless a
    // test lets the reader start the document's first pages.
    void SetUp() override
    {
        KernelDocumentTest::SetUp();
        LcOpTkdGeomPageFile::SetDecodeLeadingPages(0);
    }

    void TearDown() override
    {
        LcOpTkdGeomPageFile::SetDecodePagesAhead(1);
        LcOpTkdGeomPageFile::SetDecodeLeadingPages(1);
        KernelDocumentTest::TearDown();
    }

    // Twelve height fields of 40 by 40 heights side by side, published:
    // 48 pages over 14 segments of the geometry chunk.
    std::string PublishFields(const std::string &name, unsigned fields = 12)
    {
        LcOpTkdDocument doc;
        LcOaPartition *root = new LcOaPartition;
        for (unsigned seed = 1; seed <= fields; ++seed) {
            LcOaExGroup *group = new LcOaExGroup;
            group->AddAttribute(new LcOaExTransform(
                LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1), LcLVec3f(50.0 * seed, 0, 0)), 0));
            group->AddChild(TkdStoredMesh(seed, 40));
            root->AddChild(group);
        }
        doc.SetPartition(root);
        EXPECT_EQ(root->Update(), 1);
        return Save(name, &doc);
    }

    std::string PublishPlant(const std::string &name, std::uint64_t triangles)
    {
        TkPlantBuilder builder;
        LcOaPartition *root = builder.Build(triangles);
        LcOpTkdDocument doc;
        doc.SetPartition(root);
        root->Unref();
        EXPECT_EQ(root->Update(), 1);
        return Save(name, &doc);
    }

    std::string Save(const std::string &name, LcOpTkdDocument *doc)
    {
        const std::string path = Path(name);
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        EXPECT_EQ(writer.Save(W(Wide(path)), doc, nullptr), LcOpTkdWriter::eSAVED);
        return path;
    }
};

// Every page told ahead, in an order of its own, and read: what the page
// file reads on its own thread, read or not alike, for a sound document
// and one damaged in a segment. Pages in a segment that does not decode
// soundly are read as always and fail as always; the others are all
// decoded ahead.
TEST_F(KernelPagesAhead, PagesDecodedAheadAreTheGeometryReadAsAlways)
{
    const std::string sound = PublishFields("fields.tkd");
    const Bytes bytes = TkTestFileBytes(sound);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> extents;
    std::vector<LcUMultiReadChunk::RawPlace> places;
    {
        LcOpKernel probe;
        ASSERT_EQ(probe.LoadFile(W(Wide(sound)), nullptr), 0);
        LcOpTkdGeometryReadChunk *chunk = GeometryChunkOf(PageFileOf(probe));
        ASSERT_NE(chunk, nullptr);
        ASSERT_EQ(chunk->GetNumStreams(), 48);
        ASSERT_EQ(chunk->GetNumSegments(), 14);
        for (int k = 0; k < chunk->GetNumSegments(); ++k) {
            std::uint64_t start = 0, end = 0;
            ASSERT_EQ(chunk->GetSegmentExtent(k, &start, &end), 1);
            extents.emplace_back(start, end);
        }
        for (int i = 0; i < chunk->GetNumStreams(); ++i) {
            places.emplace_back();
            ASSERT_EQ(chunk->GetRawPlace(i, &places.back()), 1);
        }
    }
    const unsigned count = (unsigned)places.size();
    // Last to first by twos, then the rest: neither the file's order nor
    // its reverse, as a traversal tells pages.
    std::vector<unsigned> order;
    for (unsigned id = count; id >= 1; id -= 2)
        order.push_back(id);
    for (unsigned id = 1; id <= count; id += 2)
        order.push_back(id);
    ASSERT_EQ(order.size(), count);

    struct Case
    {
        const char *what;
        int segment; // damaged, -1 for none
        void (*damage)(Bytes *bytes, std::uint64_t start, std::uint64_t end);
    };
    const Case cases[] = {
        {"sound", -1, [](Bytes *, std::uint64_t, std::uint64_t) {}},
        {"a byte in the middle of a segment", 2,
         [](Bytes *b, std::uint64_t s, std::uint64_t e) { (*b)[(size_t)((s + e) / 2)] ^= 0x5a; }},
        {"a segment's check damaged", 5,
         [](Bytes *b, std::uint64_t, std::uint64_t e) { (*b)[(size_t)e - 1] ^= 1; }},
        {"a segment of zeros", 9,
         [](Bytes *b, std::uint64_t s, std::uint64_t e) {
             std::fill(b->begin() + (long)s, b->begin() + (long)e, 0);
         }},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes damaged = bytes;
        if (c.segment >= 0)
            c.damage(&damaged, extents[(size_t)c.segment].first, extents[(size_t)c.segment].second);
        const std::string path = Path("damaged" + std::to_string(n++) + ".tkd");
        PutFile(path, damaged);

        LcOpTkdGeomPageFile::SetDecodePagesAhead(0);
        LcOpKernel always;
        ASSERT_EQ(always.LoadFile(W(Wide(path)), nullptr), 0);
        LcOpTkdGeomPageFile *plain = PageFileOf(always);
        for (unsigned id : order)
            plain->PrepareRead(id);
        const Pages expected = ReadPages(plain, order, 1);
        EXPECT_EQ(plain->GetPageDecodesStarted(), 0u);
        EXPECT_EQ(plain->GetPagesDecodedAhead(), 0u);
        // The damage tells: pages of the damaged segment fail.
        unsigned in_damaged = 0;
        for (const auto &place : places)
            in_damaged += place.first <= c.segment && c.segment <= place.last ? 1 : 0;
        EXPECT_EQ(expected.failed, in_damaged);

        LcOpTkdGeomPageFile::SetDecodePagesAhead(1);
        LcOpKernel kernel;
        ASSERT_EQ(kernel.LoadFile(W(Wide(path)), nullptr), 0);
        LcOpTkdGeomPageFile *pages = PageFileOf(kernel);
        for (unsigned id : order)
            pages->PrepareRead(id);
        EXPECT_EQ(pages->GetPageDecodesStarted(), count);
        // Told again, a page is not decoded twice.
        pages->PrepareRead(order[0]);
        EXPECT_EQ(pages->GetPageDecodesStarted(), count);
        const Pages ahead = ReadPages(pages, order, 1);
        EXPECT_EQ(ahead.failed, expected.failed);
        for (unsigned id = 1; id <= count; ++id)
            EXPECT_EQ(ahead.forms[id - 1], expected.forms[id - 1]) << id;
        EXPECT_EQ(pages->GetPagesDecodedAhead(), count - expected.failed);
        EXPECT_EQ(pages->GetPageDecodesPending(), 0u);
    }
}

// A poll (read type 2) leaves a page told ahead to the threads: it answers
// "not there yet" until the page is decoded, never reading it itself, and
// a read that waits takes it then or decodes it. A read that waits (type
// 0 or 1) never answers "not there yet" for a local document.
TEST_F(KernelPagesAhead, APollLeavesThePageToTheThreadsAndAReadThatWaitsTakesIt)
{
    const std::string path = PublishFields("poll.tkd");
    LcOpKernel kernel;
    ASSERT_EQ(kernel.LoadFile(W(Wide(path)), nullptr), 0);
    LcOpTkdGeomPageFile *pages = PageFileOf(kernel);
    // Fewer than fill a batch: none goes to the threads until a read waits.
    for (unsigned id : {7u, 8u, 9u})
        pages->PrepareRead(id);
    for (int k = 0; k < 3; ++k) {
        LcUPageFile::Status status = -1;
        EXPECT_EQ(pages->ReadGeom(8, 2, &status, LcUPage::eACTION_NO_PAGE_OUT, nullptr), nullptr);
        EXPECT_EQ(status, 1);
    }
    EXPECT_EQ(pages->GetPagesDecodedAhead(), 0u);
    for (int type : {1, 0}) {
        const unsigned id = type == 1 ? 7u : 9u;
        LcUPageFile::Status status = -1;
        ZuglGeometry *geometry = pages->ReadGeom(id, type, &status, LcUPage::eACTION_NO_PAGE_OUT, nullptr);
        ASSERT_NE(geometry, nullptr) << type;
        EXPECT_EQ(status, 0);
        geometry->Unref();
    }
    EXPECT_EQ(pages->GetPagesDecodedAhead(), 2u);
    // The waiting read sent page 8 along: a poll takes it once decoded.
    const Pages polled = ReadPages(pages, {8u}, 2);
    EXPECT_EQ(polled.failed, 0u);
    EXPECT_EQ(pages->GetPagesDecodedAhead(), 3u);
    EXPECT_EQ(pages->GetPageDecodesPending(), 0u);
    // A page not told ahead is read as always, also by a poll.
    const Pages untold = ReadPages(pages, {20u}, 2);
    EXPECT_EQ(untold.failed, 0u);
    EXPECT_EQ(pages->GetPagesDecodedAhead(), 3u);
}

// Pages told and never read go with their file, decoding, decoded or not
// yet handed to the threads: closing the review waits for those running
// and lets the geometry go (the sanitizers' run finds what it keeps).
TEST_F(KernelPagesAhead, PagesLeftDecodingGoWithTheirFile)
{
    const std::string path = PublishFields("left.tkd");
    for (unsigned told : {3u, 48u}) {
        SCOPED_TRACE(told);
        LcOpKernel kernel;
        ASSERT_EQ(kernel.LoadFile(W(Wide(path)), nullptr), 0);
        LcOpTkdGeomPageFile *pages = PageFileOf(kernel);
        for (unsigned id = 1; id <= told; ++id)
            pages->PrepareRead(id);
        // One read sends the rest along, then the review closes.
        const Pages one = ReadPages(pages, {1u}, 1);
        EXPECT_EQ(one.failed, 0u);
        EXPECT_EQ(pages->GetPageDecodesPending(), told - 1);
    }
}

// The reader of a paged document hands its first pages, which the writer
// stored in the order the first view draws them, to the decoding threads
// before it reads the hierarchy: they are decoding once the document is
// open, no page told yet, and reading them gives the geometry read without.
// A document damaged in a segment opens and fails in those pages as it
// does without; one cut short fails with the status it fails with without.
TEST_F(KernelPagesAhead, TheFirstPagesDecodeWhileTheDocumentIsRead)
{
    const std::string sound = PublishFields("first.tkd");
    const Bytes bytes = TkTestFileBytes(sound);
    std::pair<std::uint64_t, std::uint64_t> first_segment;
    unsigned count = 0;
    {
        LcOpKernel probe;
        ASSERT_EQ(probe.LoadFile(W(Wide(sound)), nullptr), 0);
        LcOpTkdGeometryReadChunk *chunk = GeometryChunkOf(PageFileOf(probe));
        ASSERT_NE(chunk, nullptr);
        count = (unsigned)chunk->GetNumStreams();
        ASSERT_EQ(chunk->GetSegmentExtent(0, &first_segment.first, &first_segment.second), 1);
    }
    ASSERT_EQ(count, 48u);
    std::vector<unsigned> order;
    for (unsigned id = 1; id <= count; ++id)
        order.push_back(id);

    const struct
    {
        const char *what;
        bool damaged;
    } cases[] = {{"sound", false}, {"the first segment damaged", true}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = bytes;
        if (c.damaged)
            file[(size_t)((first_segment.first + first_segment.second) / 2)] ^= 0x5a;
        const std::string path = Path("first" + std::to_string(n++) + ".tkd");
        PutFile(path, file);

        LcOpTkdGeomPageFile::SetDecodePagesAhead(0);
        LcOpKernel always;
        ASSERT_EQ(always.LoadFile(W(Wide(path)), nullptr), 0);
        const Pages expected = ReadPages(PageFileOf(always), order, 1);
        EXPECT_EQ(expected.failed == 0, !c.damaged);

        LcOpTkdGeomPageFile::SetDecodePagesAhead(1);
        LcOpTkdGeomPageFile::SetDecodeLeadingPages(1);
        LcOpKernel kernel;
        ASSERT_EQ(kernel.LoadFile(W(Wide(path)), nullptr), 0);
        LcOpTkdGeomPageFile *pages = PageFileOf(kernel);
        EXPECT_EQ(pages->GetPageDecodesStarted(), count);
        EXPECT_EQ(pages->GetPageDecodesPending(), count);
        const Pages ahead = ReadPages(pages, order, 1);
        EXPECT_EQ(ahead.failed, expected.failed);
        for (unsigned id = 1; id <= count; ++id)
            EXPECT_EQ(ahead.forms[id - 1], expected.forms[id - 1]) << id;
        EXPECT_EQ(pages->GetPagesDecodedAhead(), count - expected.failed);
        EXPECT_EQ(pages->GetPageDecodesPending(), 0u);
        LcOpTkdGeomPageFile::SetDecodeLeadingPages(0);
    }

    // Cut short anywhere, the document fails to load with the status it has
    // without its first pages decoding; none opens.
    for (std::size_t cut = 1; cut < bytes.size(); cut += bytes.size() / 17 + 1) {
        SCOPED_TRACE(cut);
        const std::string path = Path("cut.tkd");
        PutFile(path, Bytes(bytes.begin(), bytes.begin() + (long)cut));
        int status[2] = {0, 0};
        for (int leading : {0, 1}) {
            LcOpTkdGeomPageFile::SetDecodeLeadingPages(leading);
            LcOpKernel kernel;
            status[leading] = kernel.LoadFile(W(Wide(path)), nullptr);
        }
        EXPECT_NE(status[0], 0);
        EXPECT_EQ(status[1], status[0]);
    }
}

// The plant drawn from its published document, its first frame to the end
// (a clock that moves only as triangles are drawn, so no frame runs out of
// time), is the same picture byte for byte whether its pages are decoded
// ahead, the document's first ones while it is read, or on the drawing
// thread, and ahead every page drawn was decoded on the threads. The
// reader starts all the plant's pages while it reads the document: fewer
// than half of what may decode ahead at once.
TEST_F(KernelPagesAhead, ThePlantDrawnFromPagesDecodedAheadIsThePictureDrawnWithout)
{
    const std::string path = PublishPlant("plant.tkd", 20000);
    constexpr int kW = 320, kH = 240;
    auto draw = [&](int ahead, ZuglImage *image, unsigned *decoded, unsigned *started) {
        LcOpTkdGeomPageFile::SetDecodePagesAhead(ahead);
        LcOpTkdGeomPageFile::SetDecodeLeadingPages(ahead);
        LcOpOffscreenKernelViewer viewer;
        ASSERT_EQ(viewer.Create(kW, kH), 1) << viewer.GetErrorText();
        LcOpKernel kernel(&viewer);
        viewer.Attach(&kernel);
        viewertest::SimulatedClock clock;
        clock.Install(&viewer, 0.0);
        LcOpDummyProgress progress;
        ASSERT_EQ(kernel.LoadFile(W(Wide(path)), &progress), 0);
        LcOpTkdGeomPageFile *opened = PageFileOf(kernel);
        ASSERT_NE(opened, nullptr);
        const unsigned count =
            GeometryChunkOf(opened) ? (unsigned)GeometryChunkOf(opened)->GetNumStreams() : 0u;
        EXPECT_GT(count, 100u);
        EXPECT_LT(count, 512u);
        EXPECT_EQ(opened->GetPageDecodesStarted(), ahead ? count : 0u);
        viewer.AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
        EXPECT_EQ(viewer.DrawPending(10), 1);
        ASSERT_EQ(viewer.ReadPicture(image), 1);
        LcOpTkdGeomPageFile *pages = PageFileOf(kernel);
        ASSERT_NE(pages, nullptr);
        *decoded = pages->GetPagesDecodedAhead();
        *started = pages->GetPageDecodesStarted();
        viewertest::SimulatedClock::Remove();
        viewer.Detach();
    };
    ZuglImage plain, ahead;
    unsigned decoded = 0, started = 0;
    draw(0, &plain, &decoded, &started);
    EXPECT_EQ(decoded, 0u);
    draw(1, &ahead, &decoded, &started);
    // Hundreds of items, each a page of its own, all decoded ahead.
    EXPECT_GT(decoded, 100u);
    EXPECT_EQ(decoded, started);
    ASSERT_EQ(plain.GetWidth(), ahead.GetWidth());
    ASSERT_EQ(plain.GetHeight(), ahead.GetHeight());
    int covered = 0, differ = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const unsigned char *a = plain.GetPixel(x, y);
            const unsigned char *b = ahead.GetPixel(x, y);
            covered += a[0] + a[1] + a[2] != 0 ? 1 : 0;
            differ += std::memcmp(a, b, 3) != 0 ? 1 : 0;
        }
    EXPECT_GT(covered, kW * kH / 10) << "the plant is drawn";
    EXPECT_EQ(differ, 0);
}

// The pages-ahead fuzz target's seeds are documents today's writer writes
// (height fields over several segments and over one; their heights come
// from integers, so that every compiler writes the same bytes); each reads
// alike both ways through the target's road, and so does every truncation
// of them.
TEST_F(KernelPagesAhead, TheFuzzTargetsSeedsAreWrittenDocumentsThatReadAlikeBothWays)
{
    const struct
    {
        const char *name;
        std::string path;
    } seeds[] = {
        {"fields-3", PublishFields("fields-3.tkd", 3)},
        {"fields-1", PublishFields("fields-1.tkd", 1)},
    };
    const std::string input = Path("input.tkd");
    for (const auto &seed : seeds) {
        SCOPED_TRACE(seed.name);
        const Bytes written = TkTestFileBytes(seed.path);
        ASSERT_FALSE(written.empty());
        const Bytes stored = TkTestSeedBytes(TkTestFuzzCorpus("FuzzTkdPagesAhead") + seed.name, written);
        EXPECT_EQ(stored, written) << "rewrite with TK_WRITE_FUZZ_SEEDS=1";
        EXPECT_EQ(TkPagesAheadFuzz(written.data(), written.size(), input), 0);
        for (std::size_t cut = 0; cut < written.size(); cut += written.size() / 13 + 1)
            TkPagesAheadFuzz(written.data(), cut, input);
    }
}

} // namespace

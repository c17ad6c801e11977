// Paged published documents: every distinct geometry written once into the
// geometry multi-chunk and the hierarchies and properties into chunks of
// their own; a document read pages geometry in only when asked for, saves
// again byte for byte and keeps paging from the file it was saved to; a
// failed save gives every reference its old page file and id back; and
// damaged or cut documents give a status without harm; the hierarchies
// inflated on a thread ahead of their parsing read as they read without it,
// and fail alike where damaged.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "TkdTestBoxes.h"
#include "TkdTestFiles.h"
#include "TkPlantBuilder.h"
#include "attribute/LcOaExNameAttribute.h"
#include "attribute/LcOaExTransform.h"
#include "chunk/LcUChunkFileBuffer.h"
#include "chunk/LcUChunkStream.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdDocumentReadStream.h"
#include "document/LcOpTkdFileRef.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdGeomPageFile.h"
#include "document/LcOpTkdGeometryReadChunk.h"
#include "document/LcOpTkdReadStream.h"
#include "document/LcOpTkdReader.h"
#include "document/LcOpTkdWriter.h"
#include "fragment/LcOaFragment.h"
#include "geomnode/LcOaExGeometry.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geometry/ZuglGeometry.h"
#include "memory/LcUMemory.h"
#include "memory/LcUMemoryPool.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPage.h"
#include "partition/LcOaPartition.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "scene/LcOaExGroup.h"
#include "status/LcOpFileStatus.h"
#include "stream/LcUZFilter.h"
#include "time/LcUTime.h"

namespace
{

using Bytes = std::vector<unsigned char>;

const unsigned short *W(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

// Whether a page file failed to read since the test began.
bool PageFileCorrupt()
{
    const unsigned short *name = LcUPage::GetPageFileCorrupt();
    return name && *name;
}

std::vector<ZuglGeomRef *> Refs(const LcOaPartition *partition)
{
    std::vector<LcOaFragment *> fragments;
    partition->GetFragments(&fragments);
    std::vector<ZuglGeomRef *> refs;
    for (LcOaFragment *fragment : fragments)
        refs.push_back(fragment->GetGeomRef());
    return refs;
}

class TkdPaged : public ::testing::Test
{
protected:
    static constexpr int kBoxes = 3;
    static constexpr int kGroups = 2;

    void SetUp() override
    {
        TkdStartBoxClasses();
        LcUPage::ClearPageFileCorrupt();
        char folder[] = "/tmp/tkd-paged-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
    }
    void TearDown() override
    {
        if (DIR *d = opendir(m_folder.c_str())) {
            while (dirent *e = readdir(d)) {
                std::string name = e->d_name;
                if (name == "." || name == "..")
                    continue;
                std::string path = m_folder + "/" + name;
                chmod(path.c_str(), 0644);
                unlink(path.c_str());
            }
            closedir(d);
        }
        chmod(m_folder.c_str(), 0755);
        rmdir(m_folder.c_str());
        TkdEndBoxClasses();
    }

    std::u16string Name(const std::string &file) const
    {
        std::string path = m_folder + "/" + file;
        return std::u16string(path.begin(), path.end());
    }
    std::string Path(const std::string &file) const { return m_folder + "/" + file; }

    static void Fill(LcOpTkdDocument *doc) { ASSERT_TRUE(TkdFillBoxes(doc, kBoxes, kGroups)); }

    LcOpTkdWriter::Status Save(LcOpTkdDocument *doc, const std::string &file, int pageable = 1,
                               int huffman = 0, int dictionary = 0)
    {
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        writer.EditSettings().m_pageable = pageable;
        writer.EditSettings().m_huffman_only = huffman;
        writer.EditSettings().m_geom_dict = dictionary;
        std::u16string name = Name(file);
        return writer.Save(W(name), doc, nullptr);
    }
    int Load(LcOpTkdDocument *doc, const std::string &file, int disablePaging = 0,
             int *containerError = nullptr, int *streamError = nullptr)
    {
        LcOpTkdReader reader;
        reader.SetReadSettings(0);
        reader.EditSettings().m_disable_paged_read = disablePaging;
        std::u16string name = Name(file);
        const int status = reader.Read(W(name), doc, nullptr);
        if (containerError)
            *containerError = reader.GetContainerError();
        if (streamError)
            *streamError = reader.GetStreamError();
        return status;
    }

    // Names of the document's chunks in directory order.
    static std::vector<std::string> ChunkNames(const Bytes &bytes, int *geometryStreams = nullptr)
    {
        LcUChunkFileBuffer file;
        EXPECT_TRUE(file.Assign(bytes.data(), (std::uint32_t)bytes.size()));
        LcOpTkdDocument probe;
        LcOpTkdDocumentReadStream stream(&file, &probe, LcOpTkdFormatSettings::GetDefaultKey());
        EXPECT_TRUE(stream.ReadContents());
        std::vector<std::string> names;
        for (int i = 0; i < stream.GetNumChunks(); ++i)
            names.push_back(stream.GetChunk(i)->GetName().GetString());
        int g = stream.FindChunk(LcOpTkdFormat::kGeometry);
        if (geometryStreams) {
            *geometryStreams = -1;
            auto *chunk = g >= 0 ? static_cast<LcOpTkdGeometryReadChunk *>(stream.GetChunk(g)) : nullptr;
            if (chunk && chunk->ReadMultiChunkContents())
                *geometryStreams = chunk->GetNumStreams();
        }
        return names;
    }

    std::string m_folder;
};

TEST_F(TkdPaged, EveryDistinctGeometryIsWrittenOnceAndPagedInOnlyWhenAskedFor)
{
    LcOpTkdDocument doc;
    Fill(&doc);
    const unsigned triangles = doc.GetPartition()->GetNumTris();
    ASSERT_EQ(Save(&doc, "a.tkd"), LcOpTkdWriter::eSAVED);

    int streams = 0;
    LcOpTkdFormat::Contents contents;
    std::vector<std::string> expected = LcOpTkdFormat::PlanChunks(contents);
    EXPECT_EQ(ChunkNames(TkTestFileBytes(Path("a.tkd")), &streams), expected);
    EXPECT_EQ(streams, kBoxes);

    // The saved document pages from its new file: instances share one id,
    // ids count from 1 in drawing order, here the fragments' order.
    ASSERT_NE(doc.GetPageFile(), nullptr);
    ASSERT_NE(doc.GetFileRef(), nullptr);
    EXPECT_EQ(doc.GetPageFile()->GetDocument(), doc.GetFileRef());
    EXPECT_EQ(doc.GetPageFile()->GetNumEntries(), (unsigned)kBoxes);
    std::vector<ZuglGeomRef *> refs = Refs(doc.GetPartition());
    ASSERT_EQ(refs.size(), size_t(kBoxes * kGroups));
    for (size_t i = 0; i < refs.size(); ++i) {
        EXPECT_EQ(refs[i]->GetPageFile(), doc.GetPageFile()) << i;
        EXPECT_EQ(refs[i]->GetPageId(), unsigned(i % kBoxes + 1)) << i;
    }

    LcOpTkdDocument read;
    ASSERT_EQ(Load(&read, "a.tkd"), 0);
    ASSERT_NE(read.GetPartition(), nullptr);
    ASSERT_NE(read.GetPageFile(), nullptr);
    EXPECT_EQ(read.GetPartition()->GetNumTris(), triangles);
    EXPECT_TRUE(read.GetSceneProps().GetSavedFilename().Equal(W(u"/plant/trains.tkd")));
    std::vector<ZuglGeomRef *> back = Refs(read.GetPartition());
    ASSERT_EQ(back.size(), refs.size());
    for (ZuglGeomRef *ref : back) {
        EXPECT_EQ(ref->LoadedGeometry(), nullptr);
        EXPECT_EQ(ref->GetPageFile(), read.GetPageFile());
    }
    // One geometry asked for is read; the others stay in the file.
    ASSERT_NE(back[1]->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT), nullptr);
    EXPECT_EQ(read.GetPageFile()->GetCachedCount(), 1);
    EXPECT_EQ(back[0]->LoadedGeometry(), nullptr);
    // Its instance in the other group finds it in the cache.
    ASSERT_NE(back[1 + kBoxes]->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT), nullptr);
    EXPECT_EQ(back[1 + kBoxes]->LoadedGeometry(), back[1]->LoadedGeometry());
    EXPECT_EQ(read.GetPageFile()->GetCachedCount(), 1);
    for (ZuglGeomRef *ref : back)
        EXPECT_NE(ref->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT), nullptr);
    EXPECT_FALSE(PageFileCorrupt());
}

TEST_F(TkdPaged, DocumentReadAndSavedAgainIsByteIdenticalAndKeepsPagingFromTheNewFile)
{
    {
        LcOpTkdDocument doc;
        Fill(&doc);
        ASSERT_EQ(Save(&doc, "a.tkd"), LcOpTkdWriter::eSAVED);
    }
    LcOpTkdDocument read;
    ASSERT_EQ(Load(&read, "a.tkd"), 0);
    // Saved with nothing paged in, and again after paging in. The save
    // reads each stored geometry as it writes it and keeps none of them.
    ASSERT_EQ(Save(&read, "b.tkd"), LcOpTkdWriter::eSAVED);
    EXPECT_EQ(TkTestFileBytes(Path("b.tkd")), TkTestFileBytes(Path("a.tkd")));
    ASSERT_NE(read.GetPageFile(), nullptr);
    EXPECT_EQ(read.GetPageFile()->GetCachedCount(), 0);
    for (ZuglGeomRef *ref : Refs(read.GetPartition()))
        EXPECT_EQ(ref->LoadedGeometry(), nullptr);
    // The first file may go: geometry now comes from the second.
    ASSERT_EQ(unlink(Path("a.tkd").c_str()), 0);
    for (ZuglGeomRef *ref : Refs(read.GetPartition())) {
        EXPECT_EQ(ref->GetPageFile(), read.GetPageFile());
        EXPECT_NE(ref->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT), nullptr);
    }
    ASSERT_EQ(Save(&read, "c.tkd"), LcOpTkdWriter::eSAVED);
    EXPECT_EQ(TkTestFileBytes(Path("c.tkd")), TkTestFileBytes(Path("b.tkd")));
    // Saved over the file it pages from, with nothing paged in: the old
    // file is read to the end while the new one replaces it.
    LcOpTkdDocument fresh;
    ASSERT_EQ(Load(&fresh, "c.tkd"), 0);
    ASSERT_EQ(Save(&fresh, "c.tkd"), LcOpTkdWriter::eSAVED);
    EXPECT_EQ(TkTestFileBytes(Path("c.tkd")), TkTestFileBytes(Path("b.tkd")));
    for (ZuglGeomRef *ref : Refs(fresh.GetPartition()))
        EXPECT_NE(ref->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT), nullptr);
    LcOpTkdDocument again;
    ASSERT_EQ(Load(&again, "c.tkd"), 0);
    EXPECT_EQ(again.GetPartition()->GetNumTris(), read.GetPartition()->GetNumTris());
}

TEST_F(TkdPaged, UnpagedWritingAndReadingKeepGeometryInMemory)
{
    LcOpTkdDocument doc;
    Fill(&doc);
    ASSERT_EQ(Save(&doc, "inline.tkd", 0), LcOpTkdWriter::eSAVED);
    LcOpTkdFormat::Contents contents;
    contents.m_paged = 0;
    EXPECT_EQ(ChunkNames(TkTestFileBytes(Path("inline.tkd"))), LcOpTkdFormat::PlanChunks(contents));
    EXPECT_EQ(doc.GetPageFile(), nullptr);

    ASSERT_EQ(Save(&doc, "paged.tkd"), LcOpTkdWriter::eSAVED);
    for (const char *file : {"inline.tkd", "paged.tkd"}) {
        SCOPED_TRACE(file);
        // Paging switched off: everything is read now and the file closes.
        LcOpTkdDocument read;
        ASSERT_EQ(Load(&read, file, 1), 0);
        EXPECT_EQ(read.GetPageFile(), nullptr);
        EXPECT_EQ(read.GetFileRef(), nullptr);
        std::vector<ZuglGeomRef *> refs = Refs(read.GetPartition());
        ASSERT_EQ(refs.size(), size_t(kBoxes * kGroups));
        for (ZuglGeomRef *ref : refs) {
            EXPECT_NE(ref->LoadedGeometry(), nullptr);
            EXPECT_EQ(ref->GetPageFile(), nullptr);
        }
        // Instances still share their geometry.
        EXPECT_EQ(refs[0]->LoadedGeometry(), refs[kBoxes]->LoadedGeometry());
        // Saved paged from memory, it reads as the paged original.
        ASSERT_EQ(Save(&read, "again.tkd"), LcOpTkdWriter::eSAVED);
        EXPECT_EQ(TkTestFileBytes(Path("again.tkd")), TkTestFileBytes(Path("paged.tkd")));
    }
}

TEST_F(TkdPaged, HuffmanOnlyAndTheZeroDictionaryReadBackTheSameGeometry)
{
    LcOpTkdDocument doc;
    Fill(&doc);
    ASSERT_EQ(Save(&doc, "plain.tkd"), LcOpTkdWriter::eSAVED);
    struct Case
    {
        int huffman;
        int dictionary;
    } cases[] = {{1, 0}, {0, 1}, {1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "huffman " << c.huffman << " dictionary " << c.dictionary);
        LcOpTkdDocument source;
        Fill(&source);
        ASSERT_EQ(Save(&source, "tuned.tkd", 1, c.huffman, c.dictionary), LcOpTkdWriter::eSAVED);
        EXPECT_NE(TkTestFileBytes(Path("tuned.tkd")), TkTestFileBytes(Path("plain.tkd")));
        LcOpTkdDocument read;
        ASSERT_EQ(Load(&read, "tuned.tkd"), 0);
        for (ZuglGeomRef *ref : Refs(read.GetPartition()))
            EXPECT_NE(ref->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT), nullptr);
        // Written again with the plain settings, it is the plain document.
        ASSERT_EQ(Save(&read, "replain.tkd"), LcOpTkdWriter::eSAVED);
        EXPECT_EQ(TkTestFileBytes(Path("replain.tkd")), TkTestFileBytes(Path("plain.tkd")));
    }
    EXPECT_FALSE(PageFileCorrupt());
}

TEST_F(TkdPaged, SingleGeometryStreamDocumentsLeaveTheReferencesWhereTheyWere)
{
    {
        LcOpTkdDocument doc;
        Fill(&doc);
        ASSERT_EQ(Save(&doc, "a.tkd"), LcOpTkdWriter::eSAVED);
    }
    LcOpTkdDocument read;
    ASSERT_EQ(Load(&read, "a.tkd"), 0);
    LcOpTkdGeomPageFile *pages = read.GetPageFile();
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    writer.EditSettings().m_single_geom_stream = 1;
    std::u16string name = Name("single.tkd");
    ASSERT_EQ(writer.Save(W(name), &read, nullptr), LcOpTkdWriter::eSAVED);
    int streams = 0;
    ChunkNames(TkTestFileBytes(Path("single.tkd")), &streams);
    EXPECT_EQ(streams, 1);
    // Only the first id could be paged from the new file: every reference
    // keeps paging from the file it was read from.
    EXPECT_EQ(read.GetPageFile(), pages);
    for (ZuglGeomRef *ref : Refs(read.GetPartition())) {
        EXPECT_EQ(ref->GetPageFile(), pages);
        ref->PageOut();
        EXPECT_NE(ref->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT), nullptr);
    }
}

// A single geometry stream written from a paged document (every geometry
// read from its page file and let go) reads back geometry for geometry as
// the document with one stream per geometry does, whether paged in after
// the fragment queue's way of asking ahead, one id at a time, or read whole.
TEST_F(TkdPaged, SingleGeometryStreamReadsBackEveryGeometryOfTheMultiStreamCopy)
{
    constexpr int kMany = 300;
    {
        LcOpTkdDocument doc;
        ASSERT_TRUE(TkdFillBoxes(&doc, kMany, 1));
        ASSERT_EQ(Save(&doc, "multi.tkd"), LcOpTkdWriter::eSAVED);
    }
    {
        LcOpTkdDocument paged;
        ASSERT_EQ(Load(&paged, "multi.tkd"), 0);
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        writer.EditSettings().m_single_geom_stream = 1;
        std::u16string name = Name("single.tkd");
        ASSERT_EQ(writer.Save(W(name), &paged, nullptr), LcOpTkdWriter::eSAVED);
    }
    int streams = 0;
    ChunkNames(TkTestFileBytes(Path("single.tkd")), &streams);
    EXPECT_EQ(streams, 1);

    LcOpTkdDocument multi;
    ASSERT_EQ(Load(&multi, "multi.tkd"), 0);
    std::vector<ZuglGeomRef *> expected = Refs(multi.GetPartition());
    ASSERT_EQ(expected.size(), size_t(kMany));
    auto compare = [&](LcOpTkdDocument *doc) {
        std::vector<ZuglGeomRef *> refs = Refs(doc->GetPartition());
        ASSERT_EQ(refs.size(), expected.size());
        for (size_t i = 0; i < refs.size(); ++i) {
            const ZuglGeometry *got = refs[i]->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT);
            const ZuglGeometry *want = expected[i]->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT);
            ASSERT_NE(got, nullptr) << i;
            ASSERT_NE(want, nullptr) << i;
            EXPECT_TRUE(got->Equals(want)) << i;
        }
    };

    // Asked for ahead, as a drawing pass does: one walk reads them all.
    LcOpTkdDocument ahead;
    ASSERT_EQ(Load(&ahead, "single.tkd"), 0);
    for (ZuglGeomRef *ref : Refs(ahead.GetPartition()))
        ref->PrepareGeometry();
    compare(&ahead);
    EXPECT_EQ(ahead.GetPageFile()->GetSingleStreamWalks(), 1u);

    // Any id first, odd or even, last or first: one walk, and every other
    // geometry comes from what it read.
    for (size_t first : {size_t(kMany - 1), size_t(0), size_t(1), size_t(2), size_t(kMany / 2 + 1)}) {
        SCOPED_TRACE(first);
        LcOpTkdDocument one;
        ASSERT_EQ(Load(&one, "single.tkd"), 0);
        std::vector<ZuglGeomRef *> refs = Refs(one.GetPartition());
        ASSERT_EQ(refs.size(), size_t(kMany));
        const ZuglGeometry *got = refs[first]->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT);
        ASSERT_NE(got, nullptr);
        EXPECT_TRUE(got->Equals(expected[first]->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT)));
        compare(&one);
        EXPECT_EQ(one.GetPageFile()->GetSingleStreamWalks(), 1u);
    }

    // Read whole: every geometry during the read, the stream walked once.
    LcOpTkdDocument whole;
    ASSERT_EQ(Load(&whole, "single.tkd", 1), 0);
    EXPECT_EQ(whole.GetPageFile(), nullptr);
    for (ZuglGeomRef *ref : Refs(whole.GetPartition()))
        EXPECT_NE(ref->LoadedGeometry(), nullptr);
    compare(&whole);
    EXPECT_FALSE(PageFileCorrupt());
}

TEST_F(TkdPaged, FailedSaveGivesEveryReferenceItsOldPageFileAndId)
{
    {
        LcOpTkdDocument doc;
        Fill(&doc);
        ASSERT_EQ(Save(&doc, "a.tkd"), LcOpTkdWriter::eSAVED);
    }
    LcOpTkdDocument read;
    ASSERT_EQ(Load(&read, "a.tkd"), 0);
    std::vector<ZuglGeomRef *> refs = Refs(read.GetPartition());
    // A geometry made in memory since the read has no stored copy.
    ZuglGeometry *edited = refs[2]->EditGeometry(LcUPage::eACTION_NO_PAGE_OUT);
    ASSERT_NE(edited, nullptr);
    ASSERT_EQ(refs[2]->GetPageFile(), nullptr);
    std::vector<std::pair<ZuglGeomPageFile *, unsigned>> before;
    for (ZuglGeomRef *ref : refs)
        before.push_back({ref->GetPageFile(), ref->GetPageId()});
    EXPECT_EQ(before[0].first, read.GetPageFile());

    // A target whose folder is missing fails after the geometry was
    // numbered for it.
    EXPECT_EQ(Save(&read, "missing/a.tkd"), LcOpTkdWriter::eCANNOT_CREATE);
    for (size_t i = 0; i < refs.size(); ++i) {
        EXPECT_EQ(refs[i]->GetPageFile(), before[i].first) << i;
        EXPECT_EQ(refs[i]->GetPageId(), before[i].second) << i;
    }
    EXPECT_EQ(refs[2]->LoadedGeometry(), edited);
    EXPECT_NE(read.GetPageFile(), nullptr);
    for (ZuglGeomRef *ref : refs)
        EXPECT_NE(ref->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT), nullptr);
}

TEST_F(TkdPaged, StoredGeometryThatCannotBeReadFailsTheSaveAndChangesNothing)
{
    {
        LcOpTkdDocument doc;
        Fill(&doc);
        ASSERT_EQ(Save(&doc, "a.tkd"), LcOpTkdWriter::eSAVED);
    }
    LcOpTkdDocument read;
    ASSERT_EQ(Load(&read, "a.tkd"), 0);
    std::vector<ZuglGeomRef *> refs = Refs(read.GetPartition());
    // One geometry is stored in a page file that has lost its document.
    LcOpTkdGeomPageFile *orphan = new LcOpTkdGeomPageFile(nullptr, 0);
    orphan->Ref();
    refs[1]->SetPageFile(orphan);
    std::vector<std::pair<ZuglGeomPageFile *, unsigned>> before;
    for (ZuglGeomRef *ref : refs)
        before.push_back({ref->GetPageFile(), ref->GetPageId()});
    EXPECT_EQ(Save(&read, "b.tkd"), LcOpTkdWriter::eWRITE_FAILED);
    EXPECT_NE(access(Path("b.tkd").c_str(), F_OK), 0);
    for (size_t i = 0; i < refs.size(); ++i) {
        EXPECT_EQ(refs[i]->GetPageFile(), before[i].first) << i;
        EXPECT_EQ(refs[i]->GetPageId(), before[i].second) << i;
        EXPECT_EQ(refs[i]->LoadedGeometry(), nullptr) << i;
    }
    EXPECT_EQ(read.GetPageFile()->GetDocument(), read.GetFileRef());
    // Given its page file back, the same document saves.
    refs[1]->SetPageFile(read.GetPageFile());
    orphan->Unref();
    ASSERT_EQ(Save(&read, "b.tkd"), LcOpTkdWriter::eSAVED);
    EXPECT_EQ(TkTestFileBytes(Path("b.tkd")), TkTestFileBytes(Path("a.tkd")));
    LcUPage::ClearPageFileCorrupt();
}

// Every cut of a paged document is damage; a damaged byte fails the read as
// damaged (or, in the two header lines naming the versions, as of another
// version), or reads, and then every geometry pages in as it was written or
// fails to page in, never as other geometry.
TEST_F(TkdPaged, EveryTruncationAndDamagedByteGivesItsStatusWithoutHarm)
{
    {
        LcOpTkdDocument doc;
        Fill(&doc);
        ASSERT_EQ(Save(&doc, "a.tkd"), LcOpTkdWriter::eSAVED);
    }
    const Bytes bytes = TkTestFileBytes(Path("a.tkd"));
    LcOpTkdDocument original;
    ASSERT_EQ(Load(&original, "a.tkd"), 0);
    std::vector<ZuglGeomRef *> written = Refs(original.GetPartition());
    for (ZuglGeomRef *ref : written)
        ASSERT_NE(ref->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT), nullptr);

    for (size_t cut = 0; cut < bytes.size(); cut += (cut < 256 ? 1 : 7)) {
        PutFile(Path("cut.tkd"), Bytes(bytes.begin(), bytes.begin() + (long)cut));
        LcOpTkdDocument read;
        EXPECT_EQ(Load(&read, "cut.tkd"), LcOpFileStatus::eCANNOT_READ) << "cut at " << cut;
    }
    auto firstLine = std::find(bytes.begin(), bytes.end(), '\n');
    ASSERT_NE(firstLine, bytes.end());
    const size_t headerEnd = (size_t)(std::find(firstLine + 1, bytes.end(), '\n') - bytes.begin()) + 1;
    // A damaged byte may still read (inside padding or a name's text).
    for (size_t at = 0; at < bytes.size(); at += 3) {
        Bytes damaged = bytes;
        damaged[at] ^= 0x5A;
        PutFile(Path("flip.tkd"), damaged);
        LcOpTkdDocument read;
        const int status = Load(&read, "flip.tkd");
        if (status != 0) {
            if (!(at < headerEnd && status == LcOpFileStatus::eWRONG_FORMAT)) {
                EXPECT_EQ(status, LcOpFileStatus::eCANNOT_READ) << "byte " << at;
            }
            continue;
        }
        ASSERT_NE(read.GetPartition(), nullptr) << "byte " << at;
        std::vector<ZuglGeomRef *> refs = Refs(read.GetPartition());
        ASSERT_EQ(refs.size(), written.size()) << "byte " << at;
        for (size_t i = 0; i < refs.size(); ++i) {
            const ZuglGeometry *got = refs[i]->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT);
            if (got) {
                EXPECT_TRUE(got->Equals(written[i]->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT)))
                    << "byte " << at << " fragment " << i;
            }
        }
    }
    LcUPage::ClearPageFileCorrupt();
}

// The plant's logical hierarchy, fragments and spatial hierarchy are
// inflated on a thread while they are parsed. The document reads the same
// either way, and damaged at a quarter, half and three quarters of each of
// those chunks it fails, or reads, alike: the same status and the same
// errors of the container and of the chunk's stream.
TEST_F(TkdPaged, HierarchiesInflatedAheadReadAndFailAsWithout)
{
    {
        TkPlantBuilder builder;
        LcOaPartition *root = builder.Build(40000);
        LcOpTkdDocument doc;
        doc.SetPartition(root);
        root->Unref();
        ASSERT_EQ(root->Update(), 1);
        ASSERT_EQ(Save(&doc, "plant.tkd"), LcOpTkdWriter::eSAVED);
    }
    const Bytes bytes = TkTestFileBytes(Path("plant.tkd"));
    std::vector<std::pair<std::string, size_t>> places = {{"sound", 0}};
    {
        LcUChunkFileBuffer file;
        ASSERT_TRUE(file.Assign(bytes.data(), (std::uint32_t)bytes.size()));
        LcOpTkdDocument probe;
        LcOpTkdDocumentReadStream stream(&file, &probe, LcOpTkdFormatSettings::GetDefaultKey());
        ASSERT_TRUE(stream.ReadContents());
        for (const char *name : {LcOpTkdFormat::kLogicalHierarchy, LcOpTkdFormat::kFragments,
                                 LcOpTkdFormat::kSpatialHierarchy}) {
            const int i = stream.FindChunk(name);
            ASSERT_GE(i, 0) << name;
            const LcUReadChunk *chunk = stream.GetChunk(i);
            ASSERT_GT(chunk->GetSize(), 2000u) << name;
            for (int quarter = 1; quarter <= 3; ++quarter)
                places.emplace_back(
                    std::string(name) + " at " + std::to_string(quarter) + "/4",
                    (size_t)(chunk->GetStartFilePtr() + chunk->GetSize() * (unsigned)quarter / 4));
        }
    }

    for (const auto &[what, at] : places) {
        SCOPED_TRACE(what);
        Bytes file = bytes;
        if (at)
            file[at] ^= 0x5A;
        PutFile(Path("read.tkd"), file);
        struct Outcome
        {
            int status = -1;
            int container = 0;
            int stream = 0;
            unsigned triangles = 0;
            size_t refs = 0;
            long long threads = 0;
        } outcome[2];
        for (int ahead : {0, 1}) {
            LcOpTkdReadStream::SetInflateAhead(ahead);
            const long long before = LcUZFilter::GetReadsInflatedOnThread();
            LcOpTkdDocument read;
            Outcome &o = outcome[ahead];
            o.status = Load(&read, "read.tkd", 0, &o.container, &o.stream);
            o.threads = LcUZFilter::GetReadsInflatedOnThread() - before;
            if (o.status == 0 && read.GetPartition()) {
                o.triangles = read.GetPartition()->GetNumTris();
                o.refs = Refs(read.GetPartition()).size();
            }
        }
        LcOpTkdReadStream::SetInflateAhead(1);
        EXPECT_EQ(outcome[0].threads, 0);
        EXPECT_EQ(outcome[1].status, outcome[0].status);
        EXPECT_EQ(outcome[1].container, outcome[0].container);
        EXPECT_EQ(outcome[1].stream, outcome[0].stream);
        EXPECT_EQ(outcome[1].triangles, outcome[0].triangles);
        EXPECT_EQ(outcome[1].refs, outcome[0].refs);
        if (!at) {
            EXPECT_EQ(outcome[0].status, 0);
            EXPECT_GT(outcome[0].triangles, 39000u);
            // The fragments at least go on past one inflated block.
            EXPECT_GE(outcome[1].threads, 1);
        } else {
            EXPECT_NE(outcome[0].status, 0);
        }
    }
    LcUPage::ClearPageFileCorrupt();
}

// The geometry paged in from a document takes its arrays from the page
// file's memory pool: paged out, a geometry gives them back at once; the
// model closed, every array goes back in bulk and the pool's regions go
// whole; the manager's figure of memory in use is what it was before the
// document was read.
TEST_F(TkdPaged, PagedInGeometryGoesBackToItsPoolAndTheModelsCloseFreesItWhole)
{
    if (LcUMemory::IsForceMalloc())
        GTEST_SKIP() << "the C heap serves every block";
    {
        TkPlantBuilder builder;
        LcOaPartition *root = builder.Build(20000);
        LcOpTkdDocument doc;
        doc.SetPartition(root);
        root->Unref();
        ASSERT_EQ(root->Update(), 1);
        ASSERT_EQ(Save(&doc, "plant.tkd"), LcOpTkdWriter::eSAVED);
    }
    const std::uint64_t before = LcUMemory::GetDirectMemoryAllocated64();
    LcUMemoryPool *pool = nullptr;
    {
        LcOpTkdDocument read;
        ASSERT_EQ(Load(&read, "plant.tkd"), 0);
        ASSERT_NE(read.GetPageFile(), nullptr);
        pool = read.GetPageFile()->GetMemoryPool();
        ASSERT_NE(pool, nullptr);
        pool->Ref();
        std::vector<ZuglGeomRef *> refs = Refs(read.GetPartition());
        ASSERT_GT(refs.size(), 100u);
        for (ZuglGeomRef *ref : refs)
            ASSERT_NE(ref->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT), nullptr);
        const unsigned blocks = pool->GetBlocksInUse();
        const std::uint64_t bytes = pool->GetBytesInUse();
        EXPECT_GT(blocks, refs.size()) << "the coordinates, normals and indices of each";
        EXPECT_GT(bytes, 20000u * 3 * 4);

        // Every other geometry paged out gives its blocks back.
        const std::uint64_t in = LcUMemory::GetDirectMemoryAllocated64();
        unsigned paged = 0;
        for (size_t i = 0; i < refs.size(); i += 2)
            paged += refs[i]->PageOut() != 0;
        EXPECT_GT(paged, refs.size() / 3);
        EXPECT_LT(pool->GetBlocksInUse(), blocks);
        const std::uint64_t out = LcUMemory::GetDirectMemoryAllocated64();
        EXPECT_LT(out, in);
        EXPECT_GE(in - out, bytes - pool->GetBytesInUse()) << "the pool's blocks among what went";
        // Paged in again, from the pool again.
        for (ZuglGeomRef *ref : refs)
            ASSERT_NE(ref->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT), nullptr);
        EXPECT_EQ(pool->GetBlocksInUse(), blocks);
        EXPECT_EQ(pool->GetBulkReleases(), 0u);
    }
    EXPECT_EQ(pool->GetBlocksInUse(), 0u);
    EXPECT_EQ(pool->GetBulkReleases(), 1u);
    EXPECT_EQ(pool->GetRegions(), 0u);
    pool->Unref();
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated64(), before);
}

} // namespace

// A paged published document opened by URL from a loopback HTTP server that
// answers byte ranges: the reader fetches the directory, the partition and
// its hierarchies by range, far fewer bytes than the file, and pages each
// geometry in from the server only when it is asked for; pages told ahead
// are decoded on the decoding threads as their bytes come.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "StoredGeometryBytes.h"
#include "../../../zubase/tests/LoopbackHttpServer.h"
#include "TkdTestBoxes.h"
#include "compress/ZuglStreamContext.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdGeomPageFile.h"
#include "document/LcOpTkdReader.h"
#include "document/LcOpTkdWriter.h"
#include "fileurl/LcUFileURL.h"
#include "fragment/LcOaFragment.h"
#include "geometry/ZuglGeometry.h"
#include "node/ZuglDB.h"
#include "object/LcOaBase.h"
#include "paged/ZuglGeomRef.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"

namespace
{

class TkdHttp : public ::testing::Test
{
protected:
    static constexpr int kMeshes = 40;
    static constexpr int kGrid = 48;

    void SetUp() override
    {
        TkdStartBoxClasses();
        LcUPage::ClearPageFileCorrupt();
        char folder[] = "/tmp/tkd-http-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
    }
    void TearDown() override
    {
        unlink((m_folder + "/plant.tkd").c_str());
        rmdir(m_folder.c_str());
        TkdEndBoxClasses();
    }

    // kMeshes distinct height fields side by side, saved paged; the file's
    // bytes.
    std::string Publish(unsigned *triangles)
    {
        LcOpTkdDocument doc;
        LcOaPartition *root = new LcOaPartition;
        for (int m = 0; m < kMeshes; ++m) {
            LcOaExGroup *group = new LcOaExGroup;
            group->AddAttribute(new LcOaExTransform(
                LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1), LcLVec3f(kGrid * m, 0, 0)), 0));
            group->AddChild(TkdStoredMesh((unsigned)m + 1, kGrid));
            root->AddChild(group);
        }
        doc.SetPartition(root);
        EXPECT_EQ(root->Update(), 1);
        *triangles = root->GetNumTris();
        std::string path = m_folder + "/plant.tkd";
        std::u16string name(path.begin(), path.end());
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        EXPECT_EQ(writer.Save(reinterpret_cast<const unsigned short *>(name.c_str()), &doc, nullptr),
                  LcOpTkdWriter::eSAVED);
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string m_folder;
};

TEST_F(TkdHttp, DocumentOverHttpIsReadByRangesAndPagesGeometryInOnDemand)
{
    unsigned triangles = 0;
    const std::string body = Publish(&triangles);
    ASSERT_GT(body.size(), 16 * LoopbackHttpServer::kBlock);
    LoopbackHttpServer server(body);
    ASSERT_TRUE(server.Start());
    LcUFileURL access;
    {
        LcOpTkdDocument read;
        LcOpTkdReader reader;
        reader.SetReadSettings(0);
        reader.SetFileURL(&access);
        std::string url = server.Url();
        std::u16string wide(url.begin(), url.end());
        ASSERT_EQ(reader.Read(reinterpret_cast<const unsigned short *>(wide.c_str()), &read, nullptr), 0);
        ASSERT_NE(read.GetPartition(), nullptr);
        ASSERT_NE(read.GetPageFile(), nullptr);
        EXPECT_EQ(read.GetPartition()->GetNumTris(), triangles);

        // The model is known, ready to draw, from a small part of the file.
        EXPECT_GT(server.RangeRequests(), 0);
        const std::uint64_t beforeGeometry = server.BodyBytesSent();
        EXPECT_LT(beforeGeometry, body.size() / 4) << "of " << body.size();
        RecordProperty("file_bytes", (int)body.size());
        RecordProperty("bytes_before_geometry", (int)beforeGeometry);

        std::vector<LcOaFragment *> fragments;
        read.GetPartition()->GetFragments(&fragments);
        ASSERT_GE(fragments.size(), size_t(kMeshes));
        for (LcOaFragment *fragment : fragments)
            EXPECT_EQ(fragment->GetGeomRef()->LoadedGeometry(), nullptr);

        // One geometry paged in fetches its own blocks, not the file.
        ZuglGeomRef *last = fragments.back()->GetGeomRef();
        ASSERT_NE(last->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT), nullptr);
        const std::uint64_t afterOne = server.BodyBytesSent();
        EXPECT_GT(afterOne, beforeGeometry);
        EXPECT_LT(afterOne, body.size() / 2);
        RecordProperty("bytes_after_one_geometry", (int)afterOne);

        for (LcOaFragment *fragment : fragments)
            EXPECT_NE(fragment->GetGeomRef()->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT), nullptr);
        const unsigned short *corrupt = LcUPage::GetPageFileCorrupt();
        EXPECT_FALSE(corrupt && *corrupt);
    }
}

// The pages of a document over HTTP told ahead, last to first, are decoded
// on the decoding threads as their bytes come, and each reads as the same
// document read from disk page by page on the reading thread; a read that
// finds a page's bytes still on their way asks again.
TEST_F(TkdHttp, PagesOverHttpDecodedAheadAreThePagesReadFromDisk)
{
    unsigned triangles = 0;
    const std::string body = Publish(&triangles);
    const std::string path = m_folder + "/plant.tkd";
    const std::u16string file(path.begin(), path.end());
    auto forms = [](LcOpTkdGeomPageFile *pages, const std::vector<unsigned> &order) {
        std::vector<std::vector<unsigned char>> read(pages->GetNumEntries());
        for (unsigned id : order) {
            LcUPageFile::Status status = 1;
            ZuglGeometry *geometry = nullptr;
            while (status == 1) {
                pages->Pump();
                geometry = pages->ReadGeom(id, 1, &status, LcUPage::eACTION_NO_PAGE_OUT, nullptr);
                if (status == 1)
                    pages->WaitForData(20);
            }
            if (!geometry)
                continue;
            read[id - 1] = StoredGeometryBytes(geometry);
            geometry->Unref();
        }
        return read;
    };
    std::vector<unsigned> order;
    std::vector<std::vector<unsigned char>> expected;
    {
        LcOpTkdGeomPageFile::SetDecodePagesAhead(0);
        LcOpTkdDocument local;
        LcOpTkdReader reader;
        reader.SetReadSettings(0);
        ASSERT_EQ(reader.Read(reinterpret_cast<const unsigned short *>(file.c_str()), &local, nullptr), 0);
        LcOpTkdGeomPageFile *pages = local.GetPageFile();
        ASSERT_NE(pages, nullptr);
        ASSERT_GE(pages->GetNumEntries(), unsigned(kMeshes));
        for (unsigned id = pages->GetNumEntries(); id >= 1; --id)
            order.push_back(id);
        expected = forms(pages, order);
        LcOpTkdGeomPageFile::SetDecodePagesAhead(1);
    }
    LoopbackHttpServer server(body);
    ASSERT_TRUE(server.Start());
    LcUFileURL access;
    LcOpTkdDocument read;
    LcOpTkdReader reader;
    reader.SetReadSettings(0);
    reader.SetFileURL(&access);
    const std::string url = server.Url();
    const std::u16string wide(url.begin(), url.end());
    ASSERT_EQ(reader.Read(reinterpret_cast<const unsigned short *>(wide.c_str()), &read, nullptr), 0);
    LcOpTkdGeomPageFile *pages = read.GetPageFile();
    ASSERT_NE(pages, nullptr);
    for (unsigned id : order)
        pages->PrepareRead(id);
    EXPECT_EQ(pages->GetPageDecodesStarted(), (unsigned)order.size());
    // Every page's bytes come before the first is read: each is decoded
    // ahead, whatever the machine's speed.
    do
        pages->Pump();
    while (pages->WaitForData(50) >= 0);
    const std::vector<std::vector<unsigned char>> ahead = forms(pages, order);
    ASSERT_EQ(ahead.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FALSE(expected[i].empty()) << i + 1;
        EXPECT_EQ(ahead[i], expected[i]) << i + 1;
    }
    EXPECT_EQ(pages->GetPagesDecodedAhead(), (unsigned)order.size());
    EXPECT_EQ(pages->GetPageDecodesPending(), 0u);
}

} // namespace

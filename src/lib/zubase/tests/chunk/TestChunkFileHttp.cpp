// A chunk file written locally and served by a real loopback HTTP server:
// read chunk by chunk, in an order other than the file's, through the URL
// backing, it gives the same bytes as the local read, and the block cache
// fetches each 64 KB block that the reads touch exactly once and no other
// (neighbouring blocks in one range request).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "AsciiWide.h"
#include "ChunkTestUtil.h"
#include "LoopbackHttpServer.h"
#include "chunk/LcUChunkFileHandle.h"
#include "chunk/LcUChunkFileURLHandle.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLManager.h"
#include "platform/LcUSysFilePosix.h"

namespace
{

using basetest::Widen;

void AddBlocks(std::set<std::uint64_t> *blocks, std::uint64_t pos, std::uint64_t len)
{
    if (len == 0)
        return;
    for (std::uint64_t b = pos / LoopbackHttpServer::kBlock;
         b <= (pos + len - 1) / LoopbackHttpServer::kBlock; ++b)
        blocks->insert(b);
}

class ChunkFileHttpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcUChunkStream::Initialise();
        // No background completion of the local copy while the test counts.
        LcUFileURLManager::SetBackgroundDelay(1u << 30);
        char dir[] = "/tmp/chunkhttpXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
    }
    void TearDown() override
    {
        LcUFileURLManager::SetBackgroundDelay(LcUFileURL::kIdleBeforeBackgroundMs);
        LcUSysFilePosix::RemoveTree(m_dir);
        LcUChunkStream::Terminate();
    }
    std::string m_dir;
};

} // namespace

TEST_F(ChunkFileHttpTest, RemoteChunksInAnyOrderMatchTheLocalReadAndFetchOnlyTheirBlocks)
{
    // Several blocks per large chunk, chunks that share blocks, a filtered
    // chunk, an enciphered one and one both filtered and enciphered.
    const std::vector<ChunkSpec> specs = {
        {"header", MakePayload("header", 300), 0, ""},
        {"mesh", MakePayload("mesh", 300000), 1, ""},
        {"secret", MakePayload("secret", 150000), 0, "key-one"},
        {"tiny", MakePayload("tiny", 10), 0, ""},
        {"props", MakePayload("props", 400000), 0, ""},
        {"tail", MakePayload("tail", 90000), 1, "key-two"},
    };
    // Read first, then the rest: never in file order.
    const int firstReads[] = {4, 1, 5};
    const int laterReads[] = {2, 0, 3};

    for (int version : {1, 2, 6}) {
        SCOPED_TRACE("version " + std::to_string(version));
        std::string path = m_dir + "/doc" + std::to_string(version) + ".tkc";
        {
            FILE *f = std::fopen(path.c_str(), "w+b");
            ASSERT_NE(f, nullptr);
            LcUChunkFileHandle file(f);
            int written = WriteChunkDoc(&file, specs, version, 0);
            std::fclose(f);
            ASSERT_EQ(written, 1);
        }
        std::string body;
        {
            std::ifstream in(path, std::ios::binary);
            body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        ASSERT_GT(body.size(), 12 * LoopbackHttpServer::kBlock);

        // The local read, through the stdio backing, in file order.
        std::vector<std::string> local;
        std::vector<std::uint64_t> starts, sizes;
        {
            FILE *f = std::fopen(path.c_str(), "rb");
            ASSERT_NE(f, nullptr);
            LcUChunkFileHandle file(f);
            {
                TestChunkReader reader(&file, specs);
                ASSERT_EQ(reader.ReadContents(), 1) << reader.GetError();
                ASSERT_EQ(reader.ReadAllChunks(nullptr), 1) << reader.GetError();
                for (int i = 0; i < reader.GetNumChunks(); ++i) {
                    local.push_back(reader.Chunk(i)->m_payload);
                    starts.push_back(reader.GetChunk(i)->GetStartFilePtr());
                    sizes.push_back(reader.GetChunk(i)->GetSize());
                }
            }
            std::fclose(f);
        }
        ASSERT_EQ(local.size(), specs.size());

        LoopbackHttpServer server(body);
        ASSERT_TRUE(server.Start());
        LcUFileURL url;
        LcUFileURLHandle *handle = url.OpenURL(Widen(server.Url()).c_str(), LcUFileURL::eOPEN_READ_ONLY);
        ASSERT_NE(handle, nullptr);
        ASSERT_TRUE(url.IsRemote(handle));
        EXPECT_EQ(server.RangeRequests(), 0);
        {
            LcUChunkFileURLHandle remote(&url, handle);
            TestChunkReader reader(&remote, specs);
            ASSERT_EQ(reader.ReadContents(), 1) << reader.GetError();
            ASSERT_EQ(reader.GetNumChunks(), (int)specs.size());
            // Header, directory and table: everything before the first chunk.
            std::set<std::uint64_t> expected;
            AddBlocks(&expected, 0, starts[0]);
            EXPECT_EQ(server.DistinctBlocks(), expected);

            auto readChunk = [&](int i) {
                SCOPED_TRACE("chunk " + std::to_string(i));
                EXPECT_EQ(reader.GetChunk(i)->GetStartFilePtr(), starts[(size_t)i]);
                ASSERT_EQ(reader.ReadChunk(i, nullptr), 1) << reader.GetError();
                EXPECT_TRUE(reader.GetChunk(i)->IsPrepared());
                EXPECT_EQ(reader.Chunk(i)->m_payload, local[(size_t)i]);
                AddBlocks(&expected, starts[(size_t)i], sizes[(size_t)i]);
                EXPECT_EQ(server.DistinctBlocks(), expected);
            };
            for (int i : firstReads)
                readChunk(i);
            // Blocks only the unread chunks hold were never asked for.
            std::uint64_t blocks =
                (body.size() + LoopbackHttpServer::kBlock - 1) / LoopbackHttpServer::kBlock;
            EXPECT_LT(server.DistinctBlocks().size(), blocks);
            for (int i : laterReads)
                readChunk(i);
            EXPECT_EQ(server.DistinctBlocks().size(), blocks);
        }
        // Every request asked for whole blocks, and no block was asked twice.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges = server.Ranges();
        for (const auto &range : ranges) {
            EXPECT_EQ(range.first % LoopbackHttpServer::kBlock, 0u);
            EXPECT_EQ((range.second + 1) % LoopbackHttpServer::kBlock, 0u);
        }
        EXPECT_EQ(server.Blocks().size(), server.DistinctBlocks().size());
        url.CloseURL(handle);
    }
}

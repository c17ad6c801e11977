// Many readers in one process, each on a thread of its own with its own
// LcUFileURL: every thread opens its own chunk file (a remote one on the
// shared loopback server, or a local copy), announces several chunks, reads
// them, checks their bytes and closes, several times over. The readers share
// nothing of their own; what they share is the base library underneath (the
// memory manager, the pager's registry of page-outs, the components), which
// must take them all at once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <barrier>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "AsciiWide.h"
#include "ChunkTestUtil.h"
#include "LoopbackHttpServer.h"
#include "chunk/LcUChunkFileHandle.h"
#include "chunk/LcUChunkFileURLHandle.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLManager.h"
#include "memory/LcUMemory.h"
#include "platform/LcUSysFilePosix.h"

namespace
{

using basetest::Widen;

constexpr int kReaders = 16;
constexpr int kChunks = 12;
constexpr int kChunksPerRead = 4;

// Chunks of several 64 KB blocks and some that share blocks, so that every
// read fills, reuses and frees cache blocks.
std::vector<ChunkSpec> Specs()
{
    std::vector<ChunkSpec> specs;
    for (int i = 0; i < kChunks; ++i) {
        std::string name = "part" + std::to_string(i);
        specs.push_back({name, MakePayload(name, (size_t)(i % 3 == 0 ? 150000 : 20000 + 5000 * i)), 0, ""});
    }
    return specs;
}

// One reader's life: open, read the directory, announce kChunksPerRead
// chunks from `first` on, read them in that order and close. 1 when every
// chunk came back with the bytes written.
int ReadOnce(const std::basic_string<unsigned short> &name, const std::vector<ChunkSpec> &specs, int first)
{
    LcUFileURL url;
    LcUFileURLHandle *handle = url.OpenURL(name.c_str(), LcUFileURL::eOPEN_READ_ONLY);
    if (!handle)
        return 0;
    int ok = 1;
    {
        LcUChunkFileURLHandle file(&url, handle);
        TestChunkReader reader(&file, specs);
        ok = reader.ReadContents() && reader.GetNumChunks() == kChunks;
        for (int k = 0; ok && k < kChunksPerRead; ++k)
            reader.PrepareReadChunk((first + k) % kChunks);
        for (int k = 0; ok && k < kChunksPerRead; ++k) {
            int i = (first + k) % kChunks;
            ok = reader.ReadChunk(i, nullptr) && reader.Chunk(i)->m_payload == specs[(size_t)i].payload;
        }
    }
    url.CloseURL(handle);
    return ok;
}

class ChunkFileThreadsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcUChunkStream::Initialise();
        // Readers fetch only what they announce; no background completion.
        LcUFileURLManager::SetBackgroundDelay(1u << 30);
        char dir[] = "/tmp/chunkthreadsXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        std::string path = m_dir + "/doc.tkc";
        FILE *f = std::fopen(path.c_str(), "w+b");
        ASSERT_NE(f, nullptr);
        {
            LcUChunkFileHandle file(f);
            ASSERT_EQ(WriteChunkDoc(&file, m_specs, 2, 0), 1);
        }
        std::fclose(f);
        std::ifstream in(path, std::ios::binary);
        m_body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_GT(m_body.size(), 12 * LoopbackHttpServer::kBlock);
    }
    void TearDown() override
    {
        LcUFileURLManager::SetBackgroundDelay(LcUFileURL::kIdleBeforeBackgroundMs);
        LcUSysFilePosix::RemoveTree(m_dir);
        LcUChunkStream::Terminate();
    }

    // Runs kReaders threads, reader r reading names[r] `rounds` times; the
    // number of reads that failed. The readers of a round open their files
    // together, as a viewer opening several documents at once does.
    int RunReaders(const std::vector<std::basic_string<unsigned short>> &names, int rounds)
    {
        std::atomic<int> failed{0};
        std::barrier together(kReaders);
        std::vector<std::thread> threads;
        for (int r = 0; r < kReaders; ++r)
            threads.emplace_back([&, r] {
                for (int round = 0; round < rounds; ++round) {
                    together.arrive_and_wait();
                    if (!ReadOnce(names[(size_t)r], m_specs, (r * 5 + round * 3) % kChunks))
                        ++failed;
                }
            });
        for (std::thread &t : threads)
            t.join();
        return failed.load();
    }

    std::vector<ChunkSpec> m_specs = Specs();
    std::string m_dir;
    std::string m_body;
};

} // namespace

TEST_F(ChunkFileThreadsTest, ReadersOnThreadsEachReadTheirOwnFile)
{
    // Each reader its own copy: a local file, or a remote one at a path of
    // its own on the shared server. Local reads are quick, so they open and
    // close more often.
    struct Case
    {
        int remote;
        int rounds;
    };
    const Case cases[] = {{0, 8}, {1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.remote ? "remote" : "local");
        std::vector<std::basic_string<unsigned short>> names;
        LoopbackHttpServer server(m_body);
        if (c.remote) {
            server.Raw().Get(R"(/reader\d+\.tkc)",
                             [&server](const httplib::Request &req, httplib::Response &res) {
                                 server.ServeRange(req, res, LoopbackHttpServer::eCORRECT);
                             });
            // Every reader keeps its download connections open.
            server.Raw().new_task_queue = [] { return new httplib::ThreadPool(5 * kReaders + 8); };
            ASSERT_TRUE(server.Start());
        }
        for (int r = 0; r < kReaders; ++r) {
            std::string file = "/reader" + std::to_string(r) + ".tkc";
            if (c.remote) {
                names.push_back(Widen(server.Url(file.c_str())));
                continue;
            }
            std::ofstream out(m_dir + file, std::ios::binary);
            out.write(m_body.data(), (std::streamsize)m_body.size());
            ASSERT_TRUE(out.good());
            names.push_back(Widen(m_dir + file));
        }
        EXPECT_EQ(RunReaders(names, c.rounds), 0);
        // Shared tables may have grown for that many readers; from now on
        // everything the readers take from the memory manager comes back.
        const uint64_t settled = LcUMemory::GetDirectMemoryAllocated64();
        EXPECT_EQ(RunReaders(names, c.rounds), 0);
        EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated64(), settled);
        EXPECT_EQ(LcUMemory::CheckMemory(), 1);
        if (c.remote) {
            // Every reader went over the network, for its own file.
            EXPECT_GE(server.SizeProbes(), 2 * kReaders * c.rounds);
        }
    }
}

// Chunk files and typed streams through a file URL: the URL backing reads
// the same document as the stdio backing, announcing each chunk's bytes,
// and the URL stream sink reads in 64 KB blocks up to its read limit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "AsciiWide.h"
#include "ChunkTestUtil.h"
#include "chunk/LcUChunkFileHandle.h"
#include "chunk/LcUChunkFileURLHandle.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLManager.h"
#include "platform/LcUSysFilePosix.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamFileURLHandle.h"

namespace
{

using basetest::Widen;

// Gives each test a fresh folder under /tmp and the chunk stream and file URL layers initialised
// around it. Tests put their input on disk with WriteFile and open the path it returns through an
// LcUFileURL of their own, so m_dir is the only state a test shares with the fixture.
class ChunkFileURLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcUChunkStream::Initialise();
        LcUFileURL::Initialise();
        char dir[] = "/tmp/chunkurlXXXXXX";
        // mkdtemp overwrites the X characters in place, so dir has to be a writable array and not
        // a pointer to a literal.
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        // The final 1 replaces a value already set, such as the folder of the test before, which
        // is gone by now.
        setenv("XDG_CACHE_HOME", (m_dir + "/cache").c_str(), 1);
    }
    void TearDown() override
    {
        LcUSysFilePosix::RemoveTree(m_dir);
        LcUFileURL::Terminate();
        LcUChunkStream::Terminate();
    }
    std::string WriteFile(const char *name, const std::string &data)
    {
        std::string path = m_dir + "/" + name;
        // The stream is a temporary that dies at the end of this statement, so the data is flushed
        // and the file closed before the caller opens the path.
        std::ofstream(path, std::ios::binary).write(data.data(), (std::streamsize)data.size());
        return path;
    }
    std::string m_dir;
};


} // namespace

TEST_F(ChunkFileURLTest, DocumentReadsThroughTheURLBacking)
{
    // The payloads lie below, well above and just above one 64 KB block: 200000 bytes need four
    // blocks, 70000 need two.
    std::vector<ChunkSpec> specs = {
        {"alpha", MakePayload("alpha", 1000), 0, ""},
        {"beta", MakePayload("beta", 200000), 1, ""},
        {"gamma", MakePayload("gamma", 70000), 0, "secret"},
    };
    LcUChunkFileBuffer buffer;
    ASSERT_EQ(WriteChunkDoc(&buffer, specs, 2, 0), 1);
    std::string bytes = BufferBytes(buffer, buffer.GetFilePtr());
    std::string path = WriteFile("doc.tkc", bytes);

    LcUFileURL url;
    LcUFileURLHandle *h = url.OpenURL(Widen(path).c_str(), LcUFileURL::eOPEN_READ_ONLY);
    ASSERT_NE(h, nullptr);
    {
        // The inner scope destroys the reader and then the backing, which work on h, before
        // CloseURL gives h up.
        LcUChunkFileURLHandle file(&url, h);
        LcUFileURLHandle *back = nullptr;
        EXPECT_EQ(file.GetFileURL(&back), &url);
        EXPECT_EQ(back, h);
        TestChunkReader reader(&file, specs);
        ASSERT_EQ(reader.ReadContents(), 1) << reader.GetError();
        reader.PrepareAllChunks();
        for (int i = 0; i < reader.GetNumChunks(); ++i)
            EXPECT_TRUE(reader.GetChunk(i)->IsPrepared());
        ASSERT_EQ(reader.ReadAllChunks(nullptr), 1) << reader.GetError();
        for (int i = 0; i < reader.GetNumChunks(); ++i)
            EXPECT_EQ(reader.Chunk(i)->m_payload, specs[(size_t)i].payload) << i;
        reader.CancelPreparedRequests();

        // Past the end of the file: no bytes, and the position stays.
        ASSERT_EQ(file.SetFilePtr(bytes.size() - 2), 1);
        std::uint8_t tail[16];
        // Two bytes are left and sixteen are asked for: the read is all or nothing, not cut down
        // to two.
        EXPECT_EQ(file.Read(tail, 16), 0u);
        EXPECT_EQ(file.GetFilePtr(), bytes.size() - 2);
    }
    url.CloseURL(h);
}

TEST_F(ChunkFileURLTest, StreamSinkReadsBlocksUpToTheLimit)
{
    std::string data = MakePayload("sink", 150000);
    std::string path = WriteFile("raw.bin", data);
    LcUFileURL url;
    LcUFileURLHandle *h = url.OpenURL(Widen(path).c_str(), LcUFileURL::eOPEN_READ_ONLY);
    ASSERT_NE(h, nullptr);

    struct Case
    {
        std::uint64_t start;
        // A position in the file, not a count of bytes from start; 0 means no limit.
        std::uint64_t limit;
        std::vector<int> blocks;
    };
    // From 0 to 100000 gives one full block and 100000 - 65536 = 34464; without a limit the last
    // block holds 18928 bytes; from 149990 ten bytes remain; a start equal to the limit yields no
    // block.
    const Case cases[] = {
        {0, 100000, {65536, 34464}},
        {0, 0, {65536, 65536, 150000 - 131072}},
        {149990, 0, {10}},
        {1000, 1000, {}},
    };
    for (const Case &c : cases) {
        // All cases use the same handle, so each sets its own start instead of relying on where
        // the last one stopped.
        LcUStreamFileURLHandle sink(&url, h);
        sink.SetFilePointer(c.start);
        sink.SetReadLimit(c.limit);
        LcUReadStream reader(&sink);
        reader.SetAscii(0);
        ASSERT_EQ(reader.Begin(0, 0), 1);
        std::string got;
        std::vector<int> blocks;
        // ReadLock also returns 1 at the end, which shows only as a null block or a size of 0. The
        // bytes are copied out before ReadProcess reports them as consumed.
        for (;;) {
            const unsigned char *block = nullptr;
            int size = 0;
            ASSERT_EQ(sink.ReadLock(&block, &size), 1);
            if (!block || size == 0)
                break;
            blocks.push_back(size);
            got.append((const char *)block, (size_t)size);
            ASSERT_EQ(sink.ReadProcess(size), 1);
        }
        reader.End(0);
        EXPECT_EQ(blocks, c.blocks) << c.start << " " << c.limit;
        std::uint64_t end = c.limit ? c.limit : data.size();
        // The comparison keeps the unsigned subtraction from wrapping should a case start beyond
        // its limit.
        EXPECT_EQ(got, data.substr((size_t)c.start, (size_t)(end > c.start ? end - c.start : 0)));
    }
    url.CloseURL(h);
}

TEST_F(ChunkFileURLTest, StreamSinkWritesThroughTheURL)
{
    // The file starts empty, so what is appended must equal its whole content.
    std::string path = WriteFile("out.bin", "");
    std::string data = MakePayload("written", 100000);
    {
        LcUFileURL url;
        LcUFileURLHandle *h = url.OpenURL(Widen(path).c_str(), LcUFileURL::eOPEN_WRITE_APPEND);
        ASSERT_NE(h, nullptr);
        LcUStreamFileURLHandle sink(&url, h);
        LcUWriteStream writer(&sink);
        ASSERT_EQ(writer.Begin(0, 0), 1);
        writer.WriteNat8Array((const unsigned char *)data.data(), (long)data.size());
        ASSERT_EQ(writer.End(), 1);
        // Checked after End, once the writer has finished handing its bytes to the sink.
        EXPECT_EQ(sink.GetFilePointer(), data.size());
        url.EndAppend(h);
        url.CloseURL(h);
    }
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, data);
}

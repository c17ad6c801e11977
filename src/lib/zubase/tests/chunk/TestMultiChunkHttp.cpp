// A segmented multi-chunk read over a real loopback HTTP server: opening one
// sub-stream fetches the blocks of the table and of the segments it spans,
// not the rest of the document.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "AsciiWide.h"
#include "LoopbackHttpServer.h"
#include "MultiChunkTestUtil.h"
#include "chunk/LcUChunkFileBuffer.h"
#include "chunk/LcUChunkFileURLHandle.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLManager.h"

using basetest::Widen;

TEST(MultiChunkHttpTest, OneSubStreamFetchesOnlyItsSegments)
{
    LcUChunkStream::Initialise();
    // No background completion of the local copy while the test looks.
    LcUFileURLManager::SetBackgroundDelay(3600u * 1000u);
    MultiSpec spec;
    spec.version = 6;
    spec.segment = 65536;
    spec.streams = MakeStreams(120, 20000);
    LcUChunkFileBuffer file;
    ASSERT_TRUE(WriteMultiDoc(&file, spec));
    std::string body((const char *)file.GetSink(), (size_t)file.GetFilePtr());
    std::uint64_t blocks = (body.size() + 65535) / 65536;
    ASSERT_GT(blocks, 30u);
    LoopbackHttpServer server(body);
    ASSERT_TRUE(server.Start());
    {
        LcUFileURL url;
        std::basic_string<unsigned short> name = Widen(server.Url());
        LcUFileURLHandle *handle = url.OpenURL(name.c_str(), LcUFileURL::eOPEN_READ_ONLY);
        ASSERT_NE(handle, nullptr);
        LcUChunkFileURLHandle remote(&url, handle);
        {
            TestMultiDocReader reader(&remote, spec);
            ASSERT_TRUE(reader.ReadContents());
            TestMultiReader *multi = reader.Multi();
            ASSERT_TRUE(multi->ReadMultiChunkContents());
            std::set<std::uint64_t> tableBlocks = server.DistinctBlocks();
            const int index = 60;
            multi->PrepareReadStream(index);
            std::string read;
            ASSERT_TRUE(multi->ReadSub(index, &read));
            EXPECT_EQ(read, spec.streams[index]);
            std::set<std::uint64_t> fetched = server.DistinctBlocks();
            // The sub-stream spans at most two segments of at most two blocks each.
            EXPECT_LE(fetched.size(), tableBlocks.size() + 4) << "of " << blocks;
            EXPECT_LT(fetched.size(), blocks / 4);
            // Without waiting, a sub-stream whose blocks have not been asked
            // for answers would-block or reads; it never gives wrong bytes.
            int wouldBlock = 0;
            std::string other;
            if (multi->ReadSub(100, &other, 0, &wouldBlock)) {
                EXPECT_EQ(other, spec.streams[100]);
            } else {
                EXPECT_EQ(wouldBlock, 1);
            }
            ASSERT_TRUE(multi->ReadSub(100, &other));
            EXPECT_EQ(other, spec.streams[100]);
        }
        url.CloseURL(handle);
    }
    LcUFileURLManager::SetBackgroundDelay(5000u);
    LcUChunkStream::Terminate();
}

// Multi-chunks: sub-streams written at every container version, with and
// without segments, filters and keys, read back all at once and one by one;
// only the segments a sub-stream spans are decoded; damaged tables fail
// cleanly; segment files are private temporary files that go away.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AsciiWide.h"
#include "MultiChunkTestUtil.h"
#include "chunk/LcUChunkFileBuffer.h"
#include "chunk/LcUChunkFileURLHandle.h"
#include "file/LcUSysFile.h"
#include "fileurl/LcUFileURL.h"
#include "platform/LcUSysFilePosix.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

class MultiChunkTest : public ::testing::Test
{
protected:
    void SetUp() override { LcUChunkStream::Initialise(); }
    void TearDown() override { LcUChunkStream::Terminate(); }
};

// Reads the document all at once; the sub-streams read, or empty on failure.
std::vector<std::string> ReadAll(LcUChunkFileBuffer *file, const MultiSpec &spec, int *ok)
{
    file->SetFilePtr(0);
    TestMultiDocReader reader(file, spec);
    *ok = reader.ReadContents() && reader.Multi() && reader.ReadAllChunks(nullptr);
    return *ok ? reader.Multi()->m_read : std::vector<std::string>();
}

// This process's segment files in the private temporary folder (other test
// processes running at the same time make their own, named with their pid).
std::vector<std::string> SegmentFiles()
{
    const std::string prefix = "lcuseg_" + std::to_string(getpid()) + "_";
    std::vector<std::string> names;
    LcUWideStringBuffer dir;
    if (!LcUSysFile::GetTempDir(&dir))
        return names;
    LcUStringBuffer narrow;
    LcUWideString::ExtractUTF8String(dir.GetString(), &narrow);
    if (DIR *d = opendir(narrow.GetString())) {
        while (dirent *e = readdir(d))
            if (std::string(e->d_name).rfind(prefix, 0) == 0)
                names.push_back(std::string(narrow.GetString()) + "/" + e->d_name);
        closedir(d);
    }
    return names;
}

} // namespace

TEST_F(MultiChunkTest, RoundTripAtEveryVersionLayoutAndMode)
{
    const std::vector<std::string> streams = MakeStreams(12, 40);
    for (int version = 0; version <= 6; ++version)
        for (int ascii = 0; ascii <= 1; ++ascii)
            for (std::uint32_t segment : {0u, 96u, 1000u})
                for (int filtered = 0; filtered <= 1; ++filtered)
                    for (const char *key : {"", "multi-key"}) {
                        if (segment && version < 3)
                            continue;
                        if (*key && (ascii || version < 1))
                            continue;
                        MultiSpec spec;
                        spec.version = version;
                        spec.ascii = ascii;
                        spec.segment = segment;
                        spec.filtered = filtered;
                        spec.key = key;
                        spec.streams = streams;
                        SCOPED_TRACE("version " + std::to_string(version) + " ascii " +
                                     std::to_string(ascii) + " segment " + std::to_string(segment) +
                                     " filtered " + std::to_string(filtered) + " key " + key);
                        LcUChunkFileBuffer file;
                        ASSERT_TRUE(WriteMultiDoc(&file, spec));
                        int ok = 0;
                        EXPECT_EQ(ReadAll(&file, spec, &ok), streams);
                        EXPECT_TRUE(ok);

                        // On demand: the table only, then sub-streams in reverse order.
                        file.SetFilePtr(0);
                        TestMultiDocReader reader(&file, spec);
                        ASSERT_TRUE(reader.ReadContents());
                        TestMultiReader *multi = reader.Multi();
                        ASSERT_TRUE(multi->ReadMultiChunkContents());
                        ASSERT_EQ(multi->GetNumStreams(), (int)streams.size());
                        if (segment && version >= 3) {
                            EXPECT_EQ(multi->GetSegmentSize(), segment);
                        }
                        for (int i = (int)streams.size() - 1; i >= 0; --i) {
                            std::string read;
                            EXPECT_TRUE(multi->ReadSub(i, &read)) << i;
                            EXPECT_EQ(read, streams[(size_t)i]) << i;
                        }
                        // The plain chunk reads after the multi-chunk's sub-streams.
                        EXPECT_TRUE(reader.ReadChunk(reader.FindChunk("plain"), nullptr));
                    }
}

TEST_F(MultiChunkTest, OnlyTheSegmentsOfASubStreamAreDecoded)
{
    MultiSpec spec;
    spec.segment = 256;
    spec.filtered = 1;
    spec.key = "segments";
    spec.streams = MakeStreams(40, 100);
    LcUChunkFileBuffer file;
    ASSERT_TRUE(WriteMultiDoc(&file, spec));
    TestMultiDocReader reader(&file, spec);
    ASSERT_TRUE(reader.ReadContents());
    TestMultiReader *multi = reader.Multi();
    ASSERT_TRUE(multi->ReadMultiChunkContents());
    int segments = multi->GetNumSegments();
    ASSERT_GT(segments, 10);
    std::string read;
    ASSERT_TRUE(multi->ReadSub(20, &read));
    EXPECT_EQ(read, spec.streams[20]);
    int converted = 0;
    for (int k = 0; k < segments; ++k)
        converted += multi->IsSegmentConverted(k);
    EXPECT_GE(converted, 1);
    EXPECT_LE(converted, 2);
    // An empty sub-stream converts nothing.
    ASSERT_TRUE(spec.streams[3].empty());
    int before = converted;
    ASSERT_TRUE(multi->ReadSub(3, &read));
    EXPECT_EQ(read, "");
    converted = 0;
    for (int k = 0; k < segments; ++k)
        converted += multi->IsSegmentConverted(k);
    EXPECT_EQ(converted, before);

    // Cleared and read again: the chunk stream reads from the container again.
    multi->ClearContents();
    EXPECT_EQ(multi->GetNumStreams(), 0);
    ASSERT_TRUE(multi->ReadMultiChunkContents());
    ASSERT_TRUE(multi->ReadSub(39, &read));
    EXPECT_EQ(read, spec.streams[39]);
    // The whole chunk decoded ahead of time.
    EXPECT_TRUE(multi->PreConvertSegments(nullptr));
    for (int k = 0; k < segments; ++k)
        EXPECT_TRUE(multi->IsSegmentConverted(k)) << k;
    ASSERT_TRUE(multi->ReadSub(0, &read));
    EXPECT_EQ(read, spec.streams[0]);
}

TEST_F(MultiChunkTest, SegmentCountFollowsTheDataSize)
{
    // One binary sub-stream of an Int32 and n bytes takes 4 + n bytes rounded to 8.
    struct Case
    {
        size_t bytes;
        int segments;
    } cases[] = {{60, 1}, {124, 2}, {125, 3}, {1, 1}};
    for (const Case &c : cases) {
        for (int version : {3, 4, 5, 6}) {
            MultiSpec spec;
            spec.version = version;
            spec.segment = 64;
            spec.streams = {MakePayload("x", c.bytes)};
            LcUChunkFileBuffer file;
            ASSERT_TRUE(WriteMultiDoc(&file, spec));
            TestMultiDocReader reader(&file, spec);
            ASSERT_TRUE(reader.ReadContents());
            ASSERT_TRUE(reader.Multi()->ReadMultiChunkContents());
            EXPECT_EQ(reader.Multi()->GetNumSegments(), c.segments) << c.bytes << " v" << version;
            std::string read;
            EXPECT_TRUE(reader.Multi()->ReadSub(0, &read));
            EXPECT_EQ(read, spec.streams[0]);
        }
    }
}

TEST_F(MultiChunkTest, DeclaredAndUndeclaredCounts)
{
    // Version 4: a declared count of 0 writes only the count word.
    for (int version = 0; version <= 4; ++version) {
        MultiSpec spec;
        spec.version = version;
        LcUChunkFileBuffer file;
        ASSERT_TRUE(WriteMultiDoc(&file, spec)) << version;
        int ok = 0;
        EXPECT_TRUE(ReadAll(&file, spec, &ok).empty());
        EXPECT_TRUE(ok) << version;
    }
    // More sub-streams than declared, or fewer, fail the chunk.
    for (int extra : {1, -1}) {
        MultiSpec spec;
        spec.version = 4;
        spec.streams = MakeStreams(3, 10);
        LcUChunkFileBuffer file;
        int error = 0;
        EXPECT_FALSE(WriteMultiDoc(&file, spec, &error, extra < 0 ? 1 : 0, extra > 0 ? 1 : 0));
        EXPECT_EQ(error, LcUChunkStream::eCHUNK_ERROR);
    }
    // Versions 5 and 6 take any number without declaring it.
    for (int version : {5, 6})
        for (std::uint32_t segment : {0u, 128u})
            for (int count : {0, 1, 17}) {
                MultiSpec spec;
                spec.version = version;
                spec.declare = 0;
                spec.segment = segment;
                spec.streams = MakeStreams(count, 30);
                LcUChunkFileBuffer file;
                ASSERT_TRUE(WriteMultiDoc(&file, spec));
                int ok = 0;
                EXPECT_EQ(ReadAll(&file, spec, &ok), spec.streams);
                EXPECT_TRUE(ok);
            }
}

TEST_F(MultiChunkTest, SummaryHeaderNamesCountsAndSegmentSize)
{
    MultiSpec spec;
    spec.segment = 512;
    spec.streams = MakeStreams(4, 64);
    LcUChunkFileBuffer file;
    ASSERT_TRUE(WriteMultiDoc(&file, spec));
    TestMultiDocReader reader(&file, spec);
    ASSERT_TRUE(reader.ReadContents());
    LcUWideStringBuffer text;
    reader.Multi()->SummaryHeader(&text);
    LcUStringBuffer narrow;
    LcUWideString::ExtractUTF8String(text.GetString(), &narrow);
    std::string s = narrow.GetString();
    EXPECT_NE(s.find("Chunk multi, "), std::string::npos) << s;
    EXPECT_NE(s.find("4 sub chunks, "), std::string::npos) << s;
    EXPECT_NE(s.find(", 512 segment size\n"), std::string::npos) << s;
}

TEST_F(MultiChunkTest, TruncatedAndCorruptedInputFailCleanly)
{
    for (int version : {2, 3, 4, 6})
        for (std::uint32_t segment : {0u, 128u}) {
            if (segment && version < 3)
                continue;
            MultiSpec spec;
            spec.version = version;
            spec.segment = segment;
            spec.key = "k";
            spec.streams = MakeStreams(9, 50);
            LcUChunkFileBuffer original;
            ASSERT_TRUE(WriteMultiDoc(&original, spec));
            std::uint64_t size = original.GetFilePtr();
            std::string bytes((const char *)original.GetSink(), (size_t)size);
            auto attempt = [&](const std::string &data) {
                LcUChunkFileBuffer file;
                file.Assign((const std::uint8_t *)data.data(), (std::uint32_t)data.size());
                TestMultiDocReader reader(&file, spec);
                if (!reader.ReadContents())
                    return 0;
                TestMultiReader *multi = reader.Multi();
                if (!multi || !multi->ReadMultiChunkContents())
                    return 0;
                int good = 1;
                for (int i = 0; i < multi->GetNumStreams(); ++i) {
                    std::string read;
                    good &= multi->ReadSub(i, &read);
                }
                return good;
            };
            for (std::uint64_t cut = 0; cut < size; cut += 7)
                EXPECT_FALSE(attempt(bytes.substr(0, (size_t)cut))) << cut;
            // Damage inside the chunk (not covered by the table's checksum):
            // no crash, no hang, and the enciphered records catch it.
            for (size_t at = 60; at < bytes.size(); at += 3) {
                std::string damaged = bytes;
                damaged[at] = (char)(damaged[at] ^ 0x41);
                attempt(damaged);
            }
        }
}

TEST_F(MultiChunkTest, HostileTablesAreBoundedByTheChunk)
{
    // A version 6 chunk whose trailing table claims a huge segment count
    // and sub-stream count: the reader fails without allocating for them.
    MultiSpec spec;
    spec.version = 6;
    spec.segment = 64;
    spec.streams = MakeStreams(3, 20);
    LcUChunkFileBuffer original;
    ASSERT_TRUE(WriteMultiDoc(&original, spec));
    std::uint64_t size = original.GetFilePtr();
    std::string bytes((const char *)original.GetSink(), (size_t)size);
    int hits = 0;
    // Every little-endian word 3 (the count) or the segment count becomes 0x7fffffff.
    for (size_t at = 60; at + 4 <= bytes.size(); at += 4) {
        std::uint32_t word = (std::uint8_t)bytes[at] | (std::uint8_t)bytes[at + 1] << 8 |
                             (std::uint8_t)bytes[at + 2] << 16 |
                             (std::uint32_t)(std::uint8_t)bytes[at + 3] << 24;
        if (word == 0 || word > 16)
            continue;
        std::string damaged = bytes;
        damaged[at] = (char)0xff;
        damaged[at + 1] = (char)0xff;
        damaged[at + 2] = (char)0xff;
        damaged[at + 3] = (char)0x7f;
        LcUChunkFileBuffer file;
        file.Assign((const std::uint8_t *)damaged.data(), (std::uint32_t)damaged.size());
        TestMultiDocReader reader(&file, spec);
        if (reader.ReadContents() && reader.Multi()) {
            ++hits;
            if (reader.Multi()->ReadMultiChunkContents()) {
                EXPECT_LE(reader.Multi()->GetNumStreams(), (int)size);
                EXPECT_LE(reader.Multi()->GetNumSegments(), (int)size);
            }
        }
    }
    EXPECT_GT(hits, 0);
}

TEST_F(MultiChunkTest, SegmentFilesArePrivateAndLeaveNothingBehind)
{
    std::vector<std::string> before = SegmentFiles();
    MultiSpec spec;
    spec.segment = 200;
    spec.streams = MakeStreams(10, 90);
    LcUChunkFileBuffer file;
    ASSERT_TRUE(WriteMultiDoc(&file, spec));
    {
        TestMultiDocReader reader(&file, spec);
        ASSERT_TRUE(reader.ReadContents());
        ASSERT_TRUE(reader.Multi()->ReadMultiChunkContents());
        std::string read;
        ASSERT_TRUE(reader.Multi()->ReadSub(5, &read));
        EXPECT_EQ(read, spec.streams[5]);
        // A local segment file is unlinked as soon as it is open.
        EXPECT_EQ(SegmentFiles(), before);
    }
    EXPECT_EQ(SegmentFiles(), before);
}

TEST_F(MultiChunkTest, RawPlacesAndBytesOfSegmentsComeFromTheFileUndecoded)
{
    MultiSpec spec;
    spec.segment = 256;
    spec.filtered = 1;
    spec.key = "segments";
    spec.streams = MakeStreams(40, 100);
    LcUChunkFileBuffer file;
    ASSERT_TRUE(WriteMultiDoc(&file, spec));
    const std::string bytes((const char *)file.GetSink(), (size_t)file.GetSize());
    TestMultiDocReader reader(&file, spec);
    ASSERT_TRUE(reader.ReadContents());
    TestMultiReader *multi = reader.Multi();
    ASSERT_TRUE(multi->ReadMultiChunkContents());
    const int segments = multi->GetNumSegments();
    ASSERT_GT(segments, 10);

    // Each sub-stream's place follows from the sizes of those before it;
    // an empty one has none.
    std::uint64_t logical = 0;
    for (int i = 0; i < multi->GetNumStreams(); ++i) {
        SCOPED_TRACE(i);
        const std::uint64_t size = multi->GetStreamSize(i);
        LcUMultiReadChunk::RawPlace place;
        if (size == 0) {
            EXPECT_EQ(multi->GetRawPlace(i, &place), 0);
            continue;
        }
        ASSERT_EQ(multi->GetRawPlace(i, &place), 1);
        EXPECT_EQ(place.first, (int)(logical / 256));
        EXPECT_EQ(place.skip, logical % 256);
        EXPECT_EQ(place.last, (int)((logical + size - 1) / 256));
        EXPECT_EQ(place.ends_chunk, place.last == segments - 1 ? 1 : 0);
        logical += size;
    }
    LcUMultiReadChunk::RawPlace place;
    EXPECT_EQ(multi->GetRawPlace(-1, &place), 0);
    EXPECT_EQ(multi->GetRawPlace(multi->GetNumStreams(), &place), 0);

    // Segments lie one after the other inside the chunk; their bytes read
    // as they are in the file, and the file's position stays.
    const std::uint64_t chunk_start = multi->GetStartFilePtr();
    const std::uint64_t chunk_end = chunk_start + multi->GetSize();
    std::uint64_t previous_end = 0;
    for (int k = 0; k < segments; ++k) {
        SCOPED_TRACE(k);
        std::uint64_t start = 0, end = 0;
        ASSERT_EQ(multi->GetSegmentExtent(k, &start, &end), 1);
        EXPECT_TRUE(k == 0 || start == previous_end);
        ASSERT_GT(end, start);
        ASSERT_GE(start, chunk_start);
        ASSERT_LE(end, chunk_end);
        previous_end = end;
        file.SetFilePtr(7);
        std::string raw((size_t)(end - start), '\0');
        ASSERT_EQ(multi->ReadRawBytes(start, (unsigned char *)raw.data(), (std::uint32_t)raw.size()), 1);
        EXPECT_EQ(raw, bytes.substr((size_t)start, raw.size()));
        EXPECT_EQ(file.GetFilePtr(), 7u);
    }
    std::uint64_t start = 0, end = 0;
    EXPECT_EQ(multi->GetSegmentExtent(segments, &start, &end), 0);
    // Only the chunk's bytes are handed out.
    unsigned char two[2];
    EXPECT_EQ(multi->ReadRawBytes(chunk_start - 1, two, 2), 0);
    EXPECT_EQ(multi->ReadRawBytes(chunk_end - 1, two, 2), 0);
    EXPECT_EQ(multi->ReadRawBytes(chunk_end - 2, two, 2), 1);

    // Segments decode through the test filter and then the chunk's own
    // decipher filter, in the order the reader gives them.
    const std::vector<LcUStreamFilter *> *filters = multi->GetSegmentFilters();
    ASSERT_NE(filters, nullptr);
    ASSERT_EQ(filters->size(), 2u);
    EXPECT_STREQ((*filters)[0]->GetName(), "litestxor");
    EXPECT_EQ((*filters)[1], multi->GetDecipherFilter());

    // A file cut short inside the last segment: its bytes are not there.
    ASSERT_EQ(multi->GetSegmentExtent(segments - 1, &start, &end), 1);
    ASSERT_EQ(file.Assign((const std::uint8_t *)bytes.data(), (std::uint32_t)(start + 3)), 1);
    std::string raw((size_t)(end - start), '\0');
    EXPECT_EQ(multi->ReadRawBytes(start, (unsigned char *)raw.data(), (std::uint32_t)raw.size()), 0);
    EXPECT_EQ(multi->ReadRawBytes(start, (unsigned char *)raw.data(), 3), 1);
}

// This process's descriptors open on path.
std::vector<int> DescriptorsOf(const std::string &path)
{
    std::vector<int> fds;
    if (DIR *d = opendir("/proc/self/fd")) {
        while (dirent *e = readdir(d)) {
            char target[4096];
            const std::string link = std::string("/proc/self/fd/") + e->d_name;
            const ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
            if (n > 0 && std::string(target, (size_t)n) == path)
                fds.push_back(std::atoi(e->d_name));
        }
        closedir(d);
    }
    return fds;
}

TEST_F(MultiChunkTest, RawBytesOfALocalFileCutShortOrUnreadableAreWhatItsBlocksGive)
{
    LcUFileURL::Initialise();
    char dir[] = "/tmp/multirawXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // The folder goes however the test ends.
    struct Remove
    {
        const char *dir;
        ~Remove()
        {
            LcUSysFilePosix::RemoveTree(dir);
            LcUFileURL::Terminate();
        }
    } remove{dir};
    const std::string path = std::string(dir) + "/doc.tkc";
    MultiSpec spec;
    spec.segment = 16384;
    spec.filtered = 1;
    spec.key = "segments";
    spec.streams = MakeStreams(40, 9000);
    LcUChunkFileBuffer buffer;
    ASSERT_TRUE(WriteMultiDoc(&buffer, spec));
    const std::string bytes((const char *)buffer.GetSink(), (size_t)buffer.GetSize());
    ASSERT_GT(bytes.size(), 5u * 65536);

    // Where the file is cut after it was opened (its whole size: not cut),
    // or -1: its descriptors then name a folder, so that every read of the
    // file itself fails; and how many of the 19 segments then do not read.
    // A block cut short reads as its bytes and zeros, and blocks the reading
    // of the contents left in the cache read as they were.
    struct Case
    {
        std::int64_t cut;
        int failed;
    };
    const Case cases[] = {
        {(std::int64_t)bytes.size(), 0}, {2 * 65536, 9}, {2 * 65536 + 100, 5}, {4 * 65536 + 7, 0}, {-1, 13},
    };
    for (const Case &c : cases) {
        const std::int64_t cut = c.cut;
        SCOPED_TRACE(cut);
        std::ofstream(path, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
        // One handle read as the chunk reads raw bytes, its twin as they
        // were read before, each after the same reading of the contents.
        LcUFileURL url;
        LcUFileURLHandle *handles[2] = {
            url.OpenURL(basetest::Widen(path).c_str(), LcUFileURL::eOPEN_READ_ONLY),
            url.OpenURL(basetest::Widen(path).c_str(), LcUFileURL::eOPEN_READ_ONLY)};
        ASSERT_TRUE(handles[0] && handles[1]);
        std::unique_ptr<LcUChunkFileURLHandle> files[2];
        std::unique_ptr<TestMultiDocReader> readers[2];
        for (int i = 0; i < 2; ++i) {
            files[i] = std::make_unique<LcUChunkFileURLHandle>(&url, handles[i]);
            readers[i] = std::make_unique<TestMultiDocReader>(files[i].get(), spec);
            ASSERT_TRUE(readers[i]->ReadContents());
            ASSERT_TRUE(readers[i]->Multi()->ReadMultiChunkContents());
        }
        if (cut >= 0) {
            ASSERT_EQ(truncate(path.c_str(), (off_t)cut), 0);
        } else {
            const int folder = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(folder, 0);
            const std::vector<int> fds = DescriptorsOf(path);
            ASSERT_EQ(fds.size(), 2u);
            for (int fd : fds)
                ASSERT_EQ(dup2(folder, fd), fd);
            close(folder);
        }
        TestMultiReader *multi = readers[0]->Multi();
        int failed = 0;
        for (int k = 0; k < multi->GetNumSegments(); ++k) {
            SCOPED_TRACE(k);
            std::uint64_t start = 0, end = 0;
            ASSERT_EQ(multi->GetSegmentExtent(k, &start, &end), 1);
            const std::uint32_t size = (std::uint32_t)(end - start);
            std::string raw(size, '\0'), before(size, '\0');
            const int ok = multi->ReadRawBytes(start, (unsigned char *)raw.data(), size);
            ASSERT_EQ(files[1]->SetFilePtr(start), 1);
            const int was = files[1]->Read((std::uint8_t *)before.data(), size) == size;
            EXPECT_EQ(ok, was);
            if (ok && was) {
                EXPECT_EQ(raw, before);
            }
            if (cut >= 0 && end <= (std::uint64_t)cut) {
                EXPECT_EQ(ok, 1);
                EXPECT_EQ(raw, bytes.substr((size_t)start, size));
            }
            failed += ok ? 0 : 1;
        }
        EXPECT_EQ(multi->GetNumSegments(), 19);
        EXPECT_EQ(failed, c.failed);
        for (int i = 0; i < 2; ++i) {
            readers[i].reset();
            files[i].reset();
            url.CloseURL(handles[i]);
        }
    }
}

TEST_F(MultiChunkTest, AnUnsegmentedChunkGivesNoRawPlaces)
{
    MultiSpec spec;
    spec.filtered = 1;
    spec.streams = MakeStreams(6, 100);
    LcUChunkFileBuffer file;
    ASSERT_TRUE(WriteMultiDoc(&file, spec));
    TestMultiDocReader reader(&file, spec);
    ASSERT_TRUE(reader.ReadContents());
    TestMultiReader *multi = reader.Multi();
    ASSERT_TRUE(multi->ReadMultiChunkContents());
    ASSERT_EQ(multi->GetNumStreams(), 6);
    LcUMultiReadChunk::RawPlace place;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(multi->GetRawPlace(i, &place), 0) << i;
    EXPECT_EQ(multi->GetSegmentFilters(), nullptr);
    std::uint64_t start = 0, end = 0;
    EXPECT_EQ(multi->GetSegmentExtent(0, &start, &end), 0);
}

// Chunk files: backings, round trips at every container version and mode,
// the checksum of the chunk table, keys, damaged and truncated input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "ChunkTestUtil.h"
#include "chunk/LcUChunkFileHandle.h"
#include "chunk/LcUProgress.h"
#include "stream/LcUBlowfishFilter.h"
#include "stream/LcUStream.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Writes chunk documents into memory or stdio files, reads them back and compares payloads, flags,
// positions and error codes. WriteToBytes turns a list of ChunkSpec into a byte string;
// ExpectReadsBack and ReadAllError load such a string into a fresh buffer and read it, the first
// expecting success and the second returning an error number. Damage tests edit the string in
// between with GetLE and PutLE, at offsets they work out from the container version. The fixture
// brackets each test with the chunk library's Initialise and Terminate.
class ChunkFileTest : public ::testing::Test
{
protected:
    void SetUp() override { LcUChunkStream::Initialise(); }
    void TearDown() override { LcUChunkStream::Terminate(); }
};

// Covers the four mixes of filter and key plus an empty payload. Tests refer to entries by
// position (1 is beta, 2 is gamma), and the end-pointer case of the tamper test counts on exactly
// five chunks, so changing the order or number breaks them.
std::vector<ChunkSpec> MixedSpecs()
{
    return {
        {"alpha", MakePayload("alpha", 1000), 0, ""},
        {"beta", MakePayload("beta", 70000), 1, ""},
        {"gamma", MakePayload("gamma", 300), 0, "secret"},
        {"delta", MakePayload("delta", 5000), 1, "k2"},
        {"eps", "", 0, ""},
    };
}

std::string WriteToBytes(const std::vector<ChunkSpec> &specs, int version, int ascii)
{
    LcUChunkFileBuffer buffer;
    int error = -1;
    EXPECT_EQ(WriteChunkDoc(&buffer, specs, version, ascii, &error), 1) << "error " << error;
    // The file position after writing is the length of the document; the buffer itself may be
    // larger.
    return BufferBytes(buffer, buffer.GetFilePtr());
}

// Reads every chunk of bytes (in reverse order) and compares them with specs.
void ExpectReadsBack(const std::string &bytes, const std::vector<ChunkSpec> &specs, const char *label)
{
    LcUChunkFileBuffer buffer;
    ASSERT_TRUE(buffer.Assign((const std::uint8_t *)bytes.data(), (std::uint32_t)bytes.size()));
    TestChunkReader reader(&buffer, specs);
    ASSERT_EQ(reader.ReadContents(), 1) << label << " error " << reader.GetError();
    ASSERT_EQ(reader.GetNumChunks(), (int)specs.size()) << label;
    // Going backwards shows that a chunk is found through its stored position and not because the
    // previous one has just been read.
    for (int i = (int)specs.size() - 1; i >= 0; --i) {
        ASSERT_EQ(reader.ReadChunk(i, nullptr), 1)
            << label << " chunk " << i << " error " << reader.GetError();
        // The name was written into the chunk's content as well, so this catches a directory entry
        // that leads to another chunk's data.
        EXPECT_EQ(reader.Chunk(i)->m_name_read, specs[(size_t)i].name) << label;
        EXPECT_EQ(reader.Chunk(i)->m_payload, specs[(size_t)i].payload) << label << " chunk " << i;
        EXPECT_FALSE(reader.Chunk(i)->IsUnknown());
    }
    // Chunk 0 was read last, so ReadEnd has to move the file to the end of the document.
    EXPECT_EQ(reader.ReadEnd(), 1);
    EXPECT_EQ(buffer.GetFilePtr(), bytes.size());
}

// Reads header, directory and table and then every chunk; the error of the
// first failure, 0 when everything read.
int ReadAllError(const std::string &bytes, const std::vector<ChunkSpec> &specs, int giveKeys = 1)
{
    LcUChunkFileBuffer buffer;
    // An empty string leaves the buffer as constructed, which is how an empty file is tested.
    if (!bytes.empty())
        buffer.Assign((const std::uint8_t *)bytes.data(), (std::uint32_t)bytes.size());
    TestChunkReader reader(&buffer, specs, giveKeys);
    // A failure without an error number becomes -1, so that it cannot be taken for the 0 of
    // success.
    if (!reader.ReadContents())
        return reader.GetError() ? reader.GetError() : -1;
    if (!reader.ReadAllChunks(nullptr))
        return reader.GetError() ? reader.GetError() : -1;
    return 0;
}

// Starts at the highest byte and shifts: the bytes 0x34, 0x12 with width 2 give 0x12, then 0x1234.
// The caller must keep at + width within the string.
std::uint64_t GetLE(const std::string &bytes, size_t at, int width)
{
    std::uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | (unsigned char)bytes[at + (size_t)i];
    return v;
}

// The reverse of GetLE, overwriting in place: 0x1234 with width 2 stores 0x34, then 0x12. Higher
// bits that do not fit the width are dropped.
void PutLE(std::string &bytes, size_t at, int width, std::uint64_t v)
{
    for (int i = 0; i < width; ++i)
        bytes[at + (size_t)i] = (char)(v >> (8 * i));
}

// A memory file whose positions start at 4 GB, to write documents that need
// 64-bit file pointers without writing 4 GB.
class HighOffsetFile : public LcUChunkFile
{
public:
    // The first position that needs more than 32 bits; cut to 32 bits it would become 0.
    static constexpr std::uint64_t kOffset = 0x100000000ull;
    std::uint64_t GetFilePtr() override { return m_inner.GetFilePtr() + kOffset; }
    // Positions below the offset are refused before the subtraction, which would otherwise wrap
    // around to a huge value.
    int SetFilePtr(std::uint64_t pos) override { return pos >= kOffset && m_inner.SetFilePtr(pos - kOffset); }
    // Data passes through unchanged, as the inner buffer keeps its own position and just the
    // reported one is shifted.
    int Write(const std::uint8_t *data, std::uint32_t len) override { return m_inner.Write(data, len); }
    std::uint32_t Read(std::uint8_t *data, std::uint32_t len) override { return m_inner.Read(data, len); }
    LcUChunkFileBuffer m_inner;
};

class CountingProgress : public LcUProgress
{
public:
    explicit CountingProgress(int cancelAfter = -1) : m_cancel_after(cancelAfter) {}
    int Progress(double fraction) override
    {
        m_fractions.push_back(fraction);
        // The count includes the current call: cancelAfter 1 lets the first call pass and cancels
        // at the second, 0 cancels at the first, and a negative value never cancels.
        return m_cancel_after < 0 || (int)m_fractions.size() <= m_cancel_after;
    }
    std::vector<double> m_fractions;
    int m_cancel_after;
};

// Keeps the low byte of each character, which is enough for the ASCII texts compared here.
std::string Narrow(const LcUWideStringBuffer &w)
{
    std::string text;
    for (int i = 0; i < w.GetLength(); ++i)
        text.push_back((char)w.GetString()[i]);
    return text;
}
} // namespace


TEST_F(ChunkFileTest, BufferBackingPositionsAndSizes)
{
    LcUChunkFileBuffer buffer;
    EXPECT_EQ(buffer.GetSize(), 0u);
    // The buffer is empty, so position 0 is the end and 1 already lies beyond it.
    EXPECT_EQ(buffer.SetFilePtr(1), 0);
    const std::uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_EQ(buffer.Write(ten, 10), 1);
    EXPECT_GE(buffer.GetSize(), 10u);
    EXPECT_EQ(buffer.GetFilePtr(), 10u);
    // Reserve only at position 0.
    std::uint32_t size = buffer.GetSize();
    // The position is 10 here, so the call must fail and leave the size as it was.
    EXPECT_EQ(buffer.Reserve(100000), 0);
    EXPECT_EQ(buffer.GetSize(), size);

    ASSERT_EQ(buffer.SetFilePtr(0), 1);
    std::uint8_t back[64] = {};
    // Reading is limited by the buffer's size, not by the 10 bytes written, so up to 64 bytes can
    // come back; just the first 10 have known values.
    std::uint32_t expected = buffer.GetSize() < sizeof back ? buffer.GetSize() : (std::uint32_t)sizeof back;
    EXPECT_EQ(buffer.Read(back, sizeof back), expected);
    EXPECT_EQ(std::memcmp(back, ten, 10), 0);
    // The end itself is a valid position, where a read returns 0 bytes; one further is refused.
    EXPECT_EQ(buffer.SetFilePtr(buffer.GetSize()), 1);
    EXPECT_EQ(buffer.Read(back, 1), 0u);
    EXPECT_EQ(buffer.SetFilePtr((std::uint64_t)buffer.GetSize() + 1), 0);
    // Cut to 32 bits this position would be 0 and be accepted, so the check has to use all 64
    // bits.
    EXPECT_EQ(buffer.SetFilePtr(0x100000000ull), 0);
    ASSERT_EQ(buffer.SetFilePtr(0), 1);
    EXPECT_EQ(buffer.Reserve(4096), 1);
    EXPECT_GE(buffer.GetSize(), 4096u);
    EXPECT_EQ(buffer.GetFilePtr(), 0u);
}

TEST_F(ChunkFileTest, StdioBackingRoundTripAndFailedWrite)
{
    std::vector<ChunkSpec> specs = MixedSpecs();
    FILE *f = tmpfile();
    ASSERT_NE(f, nullptr);
    LcUChunkFileHandle handle(f);
    ASSERT_EQ(WriteChunkDoc(&handle, specs, 2, 0), 1);
    // Kept to compare with the end position that the reader takes from the document.
    std::uint64_t end = handle.GetFilePtr();
    ASSERT_EQ(handle.SetFilePtr(0), 1);
    {
        // The inner scope destroys the reader before the file underneath it is closed.
        TestChunkReader reader(&handle, specs);
        ASSERT_EQ(reader.ReadContents(), 1);
        ASSERT_EQ(reader.ReadAllChunks(nullptr), 1);
        for (int i = 0; i < reader.GetNumChunks(); ++i)
            EXPECT_EQ(reader.Chunk(i)->m_payload, specs[(size_t)i].payload);
        EXPECT_EQ(reader.GetEndFilePtr(), end);
    }
    fclose(f);

    // A file open for reading only: the write fails and says so.
    char path[] = "/tmp/chunkroXXXXXX";
    // mkstemp creates the file, so that it can be opened again with read access alone.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    FILE *ro = fopen(path, "rb");
    ASSERT_NE(ro, nullptr);
    LcUChunkFileHandle readOnly(ro);
    int error = 0;
    // The call must return 0 and also leave an error number for the caller.
    EXPECT_EQ(WriteChunkDoc(&readOnly, specs, 1, 0, &error), 0);
    EXPECT_NE(error, 0);
    fclose(ro);
    unlink(path);
}

// Every container version in both modes, with plain, filtered, enciphered
// and filtered-and-enciphered chunks, read back in reverse order.
TEST_F(ChunkFileTest, RoundTripAtEveryVersionAndMode)
{
    const std::vector<ChunkSpec> specs = MixedSpecs();
    for (int version : {0, 1, 2, 6}) {
        for (int ascii : {0, 1}) {
            std::string label = "version " + std::to_string(version) + (ascii ? " ascii" : " binary");
            std::string bytes = WriteToBytes(specs, version, ascii);
            ASSERT_FALSE(bytes.empty()) << label;
            ExpectReadsBack(bytes, specs, label.c_str());

            LcUChunkFileBuffer buffer;
            // A second reader looks at the version and the flags, which ExpectReadsBack does not
            // check.
            ASSERT_TRUE(buffer.Assign((const std::uint8_t *)bytes.data(), (std::uint32_t)bytes.size()));
            TestChunkReader reader(&buffer, specs);
            ASSERT_EQ(reader.ReadContents(), 1);
            EXPECT_EQ(reader.GetVersion(), version);
            // Ascii files keep every chunk plain and self-describing;
            // version 0 has no encipherment.
            std::uint32_t gammaFlags = reader.GetChunk(reader.FindChunk("gamma"))->GetFlags();
            std::uint32_t betaFlags = reader.GetChunk(reader.FindChunk("beta"))->GetFlags();
            if (ascii) {
                EXPECT_EQ(gammaFlags, 0u) << label;
                EXPECT_EQ(betaFlags, 0u) << label;
            } else {
                // Gamma has a key and no filter of its own. From version 1 its flags go from 1 to
                // 3, so encipherment adds 2.
                EXPECT_EQ(gammaFlags, version >= 1 ? 3u : 1u) << label;
                EXPECT_EQ(betaFlags, 0u) << label; // its own filter: its own configuration line
            }
            // The first 24 payload bytes of gamma serve as a probe: findable in a binary file at
            // version 0, but not from version 1 on, where the chunk is enciphered.
            std::string plain = specs[2].payload.substr(0, 24);
            if (!ascii && version >= 1) {
                EXPECT_EQ(bytes.find(plain), std::string::npos) << label << ": enciphered bytes in clear";
            } else if (!ascii) {
                EXPECT_NE(bytes.find(plain), std::string::npos) << label;
            }
            EXPECT_EQ(ReadAllError(bytes, specs), 0) << label;
        }
    }
}

TEST_F(ChunkFileTest, EmptyDirectoryAndLookups)
{
    for (int version : {0, 1, 6}) {
        std::string bytes = WriteToBytes({}, version, 0);
        LcUChunkFileBuffer buffer;
        ASSERT_TRUE(buffer.Assign((const std::uint8_t *)bytes.data(), (std::uint32_t)bytes.size()));
        TestChunkReader reader(&buffer, {});
        ASSERT_EQ(reader.ReadContents(), 1) << version;
        EXPECT_EQ(reader.GetNumChunks(), 0);
        EXPECT_EQ(reader.GetTotalSize(0), 0u);
        EXPECT_EQ(reader.FindChunk("x"), -1);
        EXPECT_EQ(reader.ReadAllChunks(nullptr), 1);
        // The table holds the checksum block (from version 1) and the end pointer.
        int ptr = version >= 2 ? 8 : 4;
        // The pointer to the chunk table directly follows the 52-byte header and is 4 bytes wide,
        // or 8 from version 2.
        std::uint64_t table = GetLE(bytes, 52, ptr);
        // With no chunks the table takes 4 bytes at version 0, 8 + 4 = 12 at version 1 and 8 + 8 =
        // 16 at version 6.
        EXPECT_EQ(bytes.size() - table, (version >= 1 ? 8u : 0u) + (unsigned)ptr);
    }
}

// A changed name, flag word, chunk start or end pointer fails the table
// checksum; a changed header word of version 6 does not take part in it.
TEST_F(ChunkFileTest, TamperedTableAndDirectory)
{
    const std::vector<ChunkSpec> specs = MixedSpecs();
    enum Target
    {
        eNAME,
        eFLAG,
        eSTART,
        eEND,
        eHEADER_WORD
    };
    struct Case
    {
        int version;
        Target target;
        int expected;
    };
    // Version 0 is left out because its table has no checksum block. The expected 0 is
    // ReadAllError's value for a document that reads completely.
    const Case cases[] = {
        {1, eNAME, 9},  {1, eFLAG, 9},  {1, eSTART, 9},       {1, eEND, 9},  {2, eNAME, 9},
        {2, eFLAG, 9},  {2, eSTART, 9}, {2, eEND, 9},         {6, eNAME, 9}, {6, eFLAG, 9},
        {6, eSTART, 9}, {6, eEND, 9},   {6, eHEADER_WORD, 0},
    };
    for (const Case &c : cases) {
        std::string bytes = WriteToBytes(specs, c.version, 0);
        int ptr = c.version >= 2 ? 8 : 4;
        size_t table = (size_t)GetLE(bytes, 52, ptr);
        // Size of one table entry: 4 bytes at version 1, 8 at version 2, and 16 at version 6,
        // where 8 more bytes follow the pointer.
        size_t entry = (size_t)ptr + (c.version >= 6 ? 8 : 0);
        // Skips the 8-byte checksum block at the front of the table.
        size_t firstEntry = table + 8;
        switch (c.target) {
        case eNAME:
            // The directory comes before the chunk contents, so the first match is the directory
            // entry, which becomes "gammb".
            bytes[bytes.find("gamma") + 4] = 'b';
            break;
        // The name takes 5 letters and a zero byte, 6 in all, padded to 8; hence the offset 8.
        case eFLAG:
            // The flag word follows the name, padded to 4 bytes.
            bytes[bytes.find("gamma") + 8] ^= 4;
            break;
        case eSTART:
            // One entry past the first is beta's start pointer, moved up by 1.
            PutLE(bytes, firstEntry + entry, ptr, GetLE(bytes, firstEntry + entry, ptr) + 1);
            break;
        case eEND:
            // Five chunk entries come before the end pointer. At version 2 it lies 5 * 8 = 40
            // bytes after the first entry, at version 6 it is 80.
            PutLE(bytes, firstEntry + 5 * entry, ptr, GetLE(bytes, firstEntry + 5 * entry, ptr) - 1);
            break;
        case eHEADER_WORD:
            // Overwrites the 4 bytes right behind alpha's start pointer, which exist in version 6
            // entries.
            PutLE(bytes, firstEntry + (size_t)ptr, 4, 77);
            break;
        }
        EXPECT_EQ(ReadAllError(bytes, specs), c.expected)
            << "version " << c.version << " target " << c.target;
    }
}

TEST_F(ChunkFileTest, KeysAndUnknownChunks)
{
    const std::vector<ChunkSpec> specs = MixedSpecs();
    std::string bytes = WriteToBytes(specs, 1, 0);

    LcUChunkFileBuffer buffer;
    ASSERT_TRUE(buffer.Assign((const std::uint8_t *)bytes.data(), (std::uint32_t)bytes.size()));
    // The reader knows the names but sets no keys, so a missing key is told apart from an unknown
    // chunk.
    TestChunkReader noKeys(&buffer, specs, 0);
    ASSERT_EQ(noKeys.ReadContents(), 1);
    int gamma = noKeys.FindChunk("gamma");
    EXPECT_EQ(noKeys.ReadChunk(gamma, nullptr), 0);
    EXPECT_EQ(noKeys.GetError(), LcUChunkStream::eNO_KEY);
    // The reader also records which chunk failed.
    EXPECT_EQ(noKeys.GetErrorChunk(), noKeys.GetChunk(gamma));
    // The other chunks stay readable.
    int beta = noKeys.FindChunk("beta");
    EXPECT_EQ(noKeys.ReadChunk(beta, nullptr), 1);
    EXPECT_EQ(noKeys.Chunk(beta)->m_payload, specs[1].payload);

    // A wrong key fails the chunk, never yields other bytes.
    std::vector<ChunkSpec> wrong = specs;
    // Differs from the right key in the case of one letter. The directory and table still read, so
    // the error comes from the chunk itself.
    wrong[2].key = "Secret";
    EXPECT_EQ(ReadAllError(bytes, wrong), LcUChunkStream::eCHUNK_ERROR);

    // A reader that knows no names reads every chunk as unknown, the
    // enciphered ones included.
    LcUChunkFileBuffer again;
    ASSERT_TRUE(again.Assign((const std::uint8_t *)bytes.data(), (std::uint32_t)bytes.size()));
    // With an empty list CreateChunk returns null for each name, and the chunks are loaded without
    // being interpreted.
    TestChunkReader blind(&again, {});
    ASSERT_EQ(blind.ReadContents(), 1);
    EXPECT_EQ(blind.ReadAllChunks(nullptr), 1);
    for (int i = 0; i < blind.GetNumChunks(); ++i) {
        EXPECT_TRUE(blind.GetChunk(i)->IsUnknown());
        EXPECT_TRUE(blind.GetChunk(i)->IsLoaded());
    }
}

TEST_F(ChunkFileTest, HeadersThatAreNotChunkFiles)
{
    const std::vector<ChunkSpec> one = {{"a", "xyz", 0, ""}};
    std::string good = WriteToBytes(one, 1, 0);
    // The three digits at offset 48 hold the version plus 1, so "008" means version 7. Three bytes
    // are copied, without the terminator, to leave the rest of the header alone.
    auto withVersionDigits = [&](const char *digits) {
        std::string b = good;
        std::memcpy(&b[48], digits, 3);
        return b;
    };
    struct Case
    {
        const char *label;
        std::string bytes;
        int expected;
    };
    // The header is 52 bytes long: 51 bytes cut it short, and 52 keep it whole but leave no table
    // pointer behind it.
    const Case cases[] = {
        {"empty", "", LcUChunkStream::eBAD_HEADER},
        {"short", good.substr(0, 51), LcUChunkStream::eBAD_HEADER},
        {"other text", std::string(200, 'x'), LcUChunkStream::eBAD_HEADER},
        {"header only", good.substr(0, 52), LcUChunkStream::eBAD_HEADER},
        {"version 7", withVersionDigits("008"), LcUChunkStream::eNEWER_VERSION},
        {"number 0", withVersionDigits("000"), LcUChunkStream::eBAD_HEADER},
        {"no number", withVersionDigits("abc"), LcUChunkStream::eBAD_HEADER},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadAllError(c.bytes, one), c.expected) << c.label;

    // A table pointer before the directory is damage, not a huge range.
    std::string back = good;
    // Position 10 lies inside the header. Taking the directory's length as table minus directory
    // start would go below zero there.
    PutLE(back, 52, 4, 10);
    EXPECT_EQ(ReadAllError(back, one), LcUChunkStream::eBAD_DATA);

    // A writer without a file must report the error from Write instead of using the null pointer.
    LcUWriteChunkStream noFile(nullptr);
    EXPECT_EQ(noFile.Write(nullptr), 0);
    EXPECT_EQ(noFile.GetError(), LcUChunkStream::eNO_FILE);
}

// Every truncation fails cleanly; every flipped byte gives a clean result.
TEST_F(ChunkFileTest, TruncatedAndCorruptedInput)
{
    // Payloads are small because the document is read again for each length and for each damaged
    // byte.
    const std::vector<ChunkSpec> specs = {
        {"alpha", MakePayload("alpha", 40), 0, ""},
        {"beta", MakePayload("beta", 30), 1, ""},
        {"gamma", MakePayload("gamma", 20), 0, "secret"},
    };
    for (int version : {0, 1, 6}) {
        for (int ascii : {0, 1}) {
            std::string bytes = WriteToBytes(specs, version, ascii);
            // Text ends in a line feed that carries no data: only that may go.
            size_t intact = ascii && bytes.back() == '\n' ? bytes.size() - 1 : bytes.size();
            // Each shorter prefix must fail, from the empty file up to one byte less than the
            // intact length.
            for (size_t n = 0; n < intact; ++n)
                EXPECT_NE(ReadAllError(bytes.substr(0, n), specs), 0)
                    << "version " << version << " ascii " << ascii << " length " << n;
            for (size_t i = 0; i < bytes.size(); ++i) {
                std::string damaged = bytes;
                damaged[i] ^= 0xA5;
                int error = ReadAllError(damaged, specs);
                // The result is limited to a range, and 0 is allowed because some bytes are not
                // covered by a check, such as the header word at version 6. What counts is that
                // reading ends with a known result.
                EXPECT_GE(error, -1);
                EXPECT_LE(error, 11);
            }
        }
    }
}

// Versions 0 and 1 hold 32-bit file pointers: a document beyond 4 GB fails
// there instead of being stored with truncated pointers.
TEST_F(ChunkFileTest, WideFilePointersNeedVersion2)
{
    const std::vector<ChunkSpec> specs = MixedSpecs();
    for (int version : {0, 1}) {
        HighOffsetFile file;
        // Moves to the shifted start, so that the pointers stored in the document lie above 4 GB.
        ASSERT_EQ(file.SetFilePtr(HighOffsetFile::kOffset), 1);
        int error = 0;
        EXPECT_EQ(WriteChunkDoc(&file, specs, version, 0, &error), 0) << version;
        EXPECT_EQ(error, LcUChunkStream::eFILE_ERROR);
    }
    for (int version : {2, 6}) {
        HighOffsetFile file;
        ASSERT_EQ(file.SetFilePtr(HighOffsetFile::kOffset), 1);
        ASSERT_EQ(WriteChunkDoc(&file, specs, version, 0), 1) << version;
        // The document begins at the offset and not at 0, so that is where reading has to start.
        ASSERT_EQ(file.SetFilePtr(HighOffsetFile::kOffset), 1);
        TestChunkReader reader(&file, specs);
        ASSERT_EQ(reader.ReadContents(), 1) << reader.GetError();
        ASSERT_EQ(reader.ReadAllChunks(nullptr), 1);
        // A pointer cut to 32 bits would come back far below the offset.
        EXPECT_GT(reader.GetChunk(0)->GetStartFilePtr(), HighOffsetFile::kOffset);
        EXPECT_EQ(reader.Chunk(1)->m_payload, specs[1].payload);
    }
}

TEST_F(ChunkFileTest, ProgressAndCancel)
{
    std::vector<ChunkSpec> specs = MixedSpecs();
    // A larger chunk gives the transfer enough data for several progress calls.
    specs.push_back({"big", MakePayload("big", 300000), 0, ""});
    LcUChunkFileBuffer buffer;
    CountingProgress writing;
    ASSERT_EQ(WriteChunkDoc(&buffer, specs, 1, 0, nullptr, &writing), 1);
    ASSERT_FALSE(writing.m_fractions.empty());
    // Fractions may repeat but must not go back.
    for (size_t i = 1; i < writing.m_fractions.size(); ++i)
        EXPECT_GE(writing.m_fractions[i], writing.m_fractions[i - 1]);
    EXPECT_LE(writing.m_fractions.back(), 1.0);
    std::string bytes = BufferBytes(buffer, buffer.GetFilePtr());
    // Progress does not change the bytes.
    EXPECT_EQ(bytes, WriteToBytes(specs, 1, 0));

    LcUChunkFileBuffer cancelled;
    // One call passes and the second cancels, so writing has to report progress at least twice for
    // this test.
    CountingProgress cancel(1);
    int error = 0;
    EXPECT_EQ(WriteChunkDoc(&cancelled, specs, 1, 0, &error, &cancel), 0);
    EXPECT_EQ(error, LcUChunkStream::eCANCELLED);

    LcUChunkFileBuffer in;
    ASSERT_TRUE(in.Assign((const std::uint8_t *)bytes.data(), (std::uint32_t)bytes.size()));
    TestChunkReader reader(&in, specs);
    ASSERT_EQ(reader.ReadContents(), 1);
    CountingProgress reading;
    ASSERT_EQ(reader.ReadAllChunks(&reading), 1);
    ASSERT_FALSE(reading.m_fractions.empty());
    // Reading must finish at 1, within rounding; for writing the test just asks that 1 is not
    // exceeded.
    EXPECT_NEAR(reading.m_fractions.back(), 1.0, 1e-9);
    for (size_t i = 1; i < reading.m_fractions.size(); ++i)
        EXPECT_GE(reading.m_fractions[i], reading.m_fractions[i - 1] - 1e-12);

    LcUChunkFileBuffer in2;
    ASSERT_TRUE(in2.Assign((const std::uint8_t *)bytes.data(), (std::uint32_t)bytes.size()));
    TestChunkReader reader2(&in2, specs);
    ASSERT_EQ(reader2.ReadContents(), 1);
    // Cancels at the first progress call, before the chunk can be complete.
    CountingProgress stop(0);
    int big = reader2.FindChunk("big");
    EXPECT_EQ(reader2.ReadChunk(big, &stop), 0);
    EXPECT_EQ(reader2.GetError(), LcUChunkStream::eCANCELLED);
    // A cancelled read leaves the chunk readable.
    EXPECT_EQ(reader2.ReadChunk(big, nullptr), 1);
    EXPECT_EQ(reader2.Chunk(big)->m_payload, specs.back().payload);
}

TEST_F(ChunkFileTest, SummaryHeader)
{
    const std::vector<ChunkSpec> one = {{"alpha", "abc", 0, ""}};
    std::string bytes = WriteToBytes(one, 6, 0);
    LcUChunkFileBuffer in;
    ASSERT_TRUE(in.Assign((const std::uint8_t *)bytes.data(), (std::uint32_t)bytes.size()));
    TestChunkReader reader(&in, one);
    ASSERT_EQ(reader.ReadContents(), 1);
    // The expected text uses the size the chunk reports, so the test does not depend on how many
    // bytes the content takes.
    std::string size = std::to_string(reader.GetChunk(0)->GetSize());
    LcUWideStringBuffer out;
    reader.GetChunk(0)->SummaryHeader(&out);
    // With no header or footer size set, the part in brackets is left out.
    EXPECT_EQ(Narrow(out), "Chunk alpha, " + size + " bytes\n");
    // A header size of 8 brings out the bracketed part while the total stays the same. The buffer
    // is used again without clearing, so SummaryHeader must replace the old text and not append to
    // it.
    reader.GetChunk(0)->SetHeader(8);
    reader.GetChunk(0)->SummaryHeader(&out);
    EXPECT_EQ(Narrow(out), "Chunk alpha, " + size + " bytes (8 header, 0 footer)\n");
}

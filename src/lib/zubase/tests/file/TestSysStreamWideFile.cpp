// Whole-file checksums and the wide-named file sink, on real files in a
// scratch folder.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "FileTestUtil.h"
#include "file/LcUSysFile.h"
#include "file/LcUSysStreamWideFile.h"
#include "stream/LcUBlowfishFilter.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"

namespace
{

// Checks two ways of working with files named by wide strings: a whole-file checksum, compared
// with zlib's adler32, and a sink that carries a write stream's output to disk and back into a
// read stream. Tests plant or inspect bytes through plain stdio helpers, so results are not judged
// by the code under test alone. The fixture brings the stream and Blowfish filter layers up before
// a test and takes them down in reverse order. Sinks are also driven directly to pin down failed
// opens, locking and the begin, lock, process, flush, end sequence.
class SysStreamWideFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcUStream::Initialise();
        LcUBlowfishFilter::Initialise();
    }
    void TearDown() override
    {
        LcUBlowfishFilter::Terminate();
        LcUStream::Terminate();
    }
    ScratchFolder m_dir;
};

// The ASSERT macros need a function returning void, and a failure leaves only this helper, so the
// calling test carries on.
void WriteFile(const std::string &path, const std::string &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    fclose(f);
}

// Gives an empty string for a file that cannot be opened, the same as for an empty one.
std::string ReadFile(const std::string &path)
{
    std::string out;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return out;
    char piece[4096];
    size_t n;
    while ((n = fread(piece, 1, sizeof piece, f)) > 0)
        out.append(piece, n);
    fclose(f);
    return out;
}

TEST_F(SysStreamWideFile, FileChecksumEqualsZlib)
{
    std::mt19937 random(9);
    // 4095, 4096 and 4097 straddle the 4096-byte block that the sink hands out in the locking
    // test.
    for (size_t size : {1, 4095, 4096, 4097, 5553, 300000}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (char &c : bytes)
            c = (char)random();
        std::string path = m_dir / "data.bin";
        WriteFile(path, bytes);
        unsigned sum = 0;
        std::u16string wide = W(path);
        ASSERT_TRUE(LcUSysFile::GetChecksum(U(wide.c_str()), &sum));
        EXPECT_EQ(sum, (unsigned)adler32(1, reinterpret_cast<const Bytef *>(bytes.data()), (uInt)size));
    }
}

TEST_F(SysStreamWideFile, FileChecksumFailures)
{
    std::string empty = m_dir / "empty.bin";
    WriteFile(empty, "");
    // A recognisable start value, so that any write to it by a failing call shows in the last
    // check.
    unsigned sum = 12345;
    // Empty file, missing file, a folder, no path: 0 and the sum untouched.
    for (const std::string &path : {empty, m_dir / "missing.bin", m_dir.Path()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(LcUSysFile::GetChecksum(U(W(path).c_str()), &sum));
    }
    EXPECT_FALSE(LcUSysFile::GetChecksum(nullptr, &sum));
    EXPECT_EQ(sum, 12345u);
}

// The array alone is 40000 bytes in binary form, so it cannot fit in one 4096-byte block.
void WriteValues(LcUWriteStream &w)
{
    std::vector<int> v(10000);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = (int)i - 5000;
    w.WriteInt32(17);
    w.WriteString("wide-named file");
    w.WriteInt32Array(v.data(), (long)v.size());
    w.WriteDouble(-0.5);
}

// Must read in exactly the order WriteValues wrote. Element i holds i - 5000, so the ends are
// -5000 and 9999 - 5000 = 4999.
void ReadValues(LcUReadStream &r)
{
    EXPECT_EQ(r.ReadInt32(), 17);
    LcUStringBuffer text;
    r.ReadString(&text);
    EXPECT_STREQ(text.GetString() ? text.GetString() : "<null>", "wide-named file");
    std::vector<int> v(10000);
    r.ReadInt32Array(v.data(), (long)v.size());
    EXPECT_EQ(v[0], -5000);
    EXPECT_EQ(v[9999], 4999);
    EXPECT_EQ(r.ReadDouble(), -0.5);
}

TEST_F(SysStreamWideFile, StreamsRoundTripThroughTheFile)
{
    // Binary and text, plain and enciphered; a name outside ASCII.
    for (int ascii : {0, 1}) {
        for (int enciphered : {0, 1}) {
            if (ascii && enciphered)
                continue; // enciphered records need 8-byte aligned binary blocks
            // Traces as 0 for plain binary, 1 for enciphered binary and 10 for plain text.
            SCOPED_TRACE(ascii * 10 + enciphered);
            std::u16string path = W(m_dir / "mod\xc3\xa8le.tkd");
            LcUBlowfishFilter filter("file key");
            {
                // The inner scope destroys the writer and its sink before the file is opened for
                // reading; the filter lives outside it because both sides use it.
                LcUSysStreamWideFile sink(U(path.c_str()));
                LcUWriteStream w(&sink);
                w.SetAscii(ascii);
                if (enciphered)
                    w.AddActiveFilter(&filter);
                ASSERT_TRUE(w.Begin(1, 0));
                WriteValues(w);
                ASSERT_TRUE(w.End());
            }
            LcUSysStreamWideFile sink(U(path.c_str()));
            LcUReadStream r(&sink);
            // Offered in every round, even for plain files: the reader is told neither the format
            // nor whether the data is enciphered.
            r.AddAvailableFilter(&filter);
            ASSERT_TRUE(r.Begin(1, 0));
            EXPECT_EQ(r.IsAscii(), ascii);
            ReadValues(r);
            EXPECT_TRUE(r.End(1));

            // The file's checksum is the checksum of its bytes.
            unsigned sum = 0;
            ASSERT_TRUE(LcUSysFile::GetChecksum(U(path.c_str()), &sum));
            std::string bytes = ReadFile(m_dir / "mod\xc3\xa8le.tkd");
            EXPECT_EQ(
                sum, (unsigned)adler32(1, reinterpret_cast<const Bytef *>(bytes.data()), (uInt)bytes.size()));
        }
    }
}

TEST_F(SysStreamWideFile, UnopenableFilesFail)
{
    std::u16string missing = W(m_dir / "no/such/file.bin");
    LcUSysStreamWideFile sink(U(missing.c_str()));
    // Construction with a bad path goes through; the failure appears at begin, and an end without
    // a successful begin fails too.
    EXPECT_FALSE(sink.WriteBegin(nullptr));
    EXPECT_FALSE(sink.ReadBegin(nullptr));
    EXPECT_FALSE(sink.WriteEnd());
    EXPECT_FALSE(sink.ReadEnd());

    LcUSysStreamWideFile unnamed(nullptr);
    EXPECT_FALSE(unnamed.WriteBegin(nullptr));
    EXPECT_FALSE(unnamed.ReadBegin(nullptr));
    EXPECT_EQ(unnamed.GetFilename(), nullptr);
}

TEST_F(SysStreamWideFile, WriterHoldsTheFileExclusively)
{
    std::string path = m_dir / "locked.bin";
    WriteFile(path, "keep me");
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // An flock lock belongs to the open file description, so this one conflicts with the sink's
    // own open even within one process.
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    std::u16string wide = W(path);
    LcUSysStreamWideFile sink(U(wide.c_str()));
    // Refused while another holder has it, and the file is left untouched.
    EXPECT_FALSE(sink.WriteBegin(nullptr));
    // Intact contents show that a refused writer has not truncated the file.
    EXPECT_EQ(ReadFile(path), "keep me");
    flock(fd, LOCK_UN);
    close(fd);

    ASSERT_TRUE(sink.WriteBegin(nullptr));
    unsigned char *block = nullptr;
    int size = 0;
    ASSERT_TRUE(sink.WriteLock(&block, &size));
    EXPECT_EQ(size, 4096);
    std::memcpy(block, "new", 3);
    // Tells the sink how many bytes of the lent block were filled; after the flush the file holds
    // just those 3, with nothing left of the 7 old ones.
    ASSERT_TRUE(sink.WriteProcess(3));
    ASSERT_TRUE(sink.WriteFlush());
    EXPECT_EQ(ReadFile(path), "new");
    ASSERT_TRUE(sink.WriteEnd());
    // The first end closed the session, so a second has nothing to finish.
    EXPECT_FALSE(sink.WriteEnd());
}

} // namespace

// The crash-dump file: log parts as stored, and a reader that refuses
// truncated and corrupted dumps without crashing.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/utsname.h>

#include "error/LcUCrashDump.h"
#include "error/LcUError.h"
#include "ErrorTestUtil.h"

using namespace tkerrortest;

namespace
{

std::vector<unsigned char> ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Assembles the value lowest byte first, so the offset needs no alignment: bytes 00 00 01 00 give
// 0x10000. Indexing is unchecked, so four bytes must exist from that offset on.
uint32_t Get32(const std::vector<unsigned char> &d, size_t at)
{
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

// Inverse of Get32: 1000 is 0x3E8 and is stored as E8 03 00 00. It overwrites in place and never
// grows the vector.
void Put32(std::vector<unsigned char> &d, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Offset of the directory entry of a stream type, or 0.
size_t EntryOf(const std::vector<unsigned char> &d, uint32_t type)
{
    // The header keeps the stream count at byte 12 and the directory offset at byte 16. Directory
    // entries are 12 bytes long: type at +0, size at +4, data offset at +8, which is why the tests
    // add 4 or 8 to the result.
    uint32_t count = Get32(d, 12), directory = Get32(d, 16);
    for (uint32_t i = 0; i < count; ++i)
        if (Get32(d, directory + 12 * i) == type)
            return directory + 12 * i;
    return 0;
}

DumpReading ReadMemory(const std::vector<unsigned char> &d)
{
    DumpReading reading;
    // The text collected before a refusal stays in the reading, so a test can check both a result
    // of 0 and the message that came with it.
    reading.result = LcUError::ReadDumpMemory(d.data(), d.size(), AppendText, &reading.text);
    return reading;
}

class LcUCrashDumpTest : public ::testing::Test
{
protected:
    void TearDown() override { LcUError::ClearLogBuffer(); }

    // A dump of the current log, written without ending the process.
    std::vector<unsigned char> DumpNow(int includeLog = 1)
    {
        std::string path = m_dir.File("now.dmp");
        // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a
        // function returning void. The same file name serves every call, and the bytes are read
        // back at once.
        EXPECT_EQ(1, LcUCrashDump::Write(path.c_str(), includeLog, 0, 0, 0, 0, nullptr, nullptr));
        return ReadBytes(path);
    }

    ScratchDir m_dir;
};

TEST_F(LcUCrashDumpTest, EmptyLogIsStoredAsOnePart)
{
    LcUError::ClearLogBuffer();
    std::vector<unsigned char> dump = DumpNow();
    ASSERT_NE(0u, EntryOf(dump, 0x10000));
    // The placeholder text "Empty Log\n" has 10 characters, and the stored size counts its
    // terminating zero as well.
    EXPECT_EQ(11u, Get32(dump, EntryOf(dump, 0x10000) + 4));
    EXPECT_EQ(0u, EntryOf(dump, 0x10001));
    DumpReading reading = ReadMemory(dump);
    EXPECT_EQ(1, reading.result);
    struct utsname names;
    uname(&names);
    // A position of 0 requires the system line to open the text, not merely to occur somewhere in
    // it.
    EXPECT_EQ(0u, reading.text.find(std::string(names.sysname) + " " + names.release));
    EXPECT_NE(std::string::npos, reading.text.find("\n\nLog Part 1\nEmpty Log\n"));
    EXPECT_EQ(std::string::npos, reading.text.find("Log Part 2"));
}

TEST_F(LcUCrashDumpTest, LogStillInBufferAIsOnePart)
{
    LcUError::ClearLogBuffer();
    LcUError::Log("only in A\n");
    DumpReading reading = ReadMemory(DumpNow());
    EXPECT_EQ(1, reading.result);
    EXPECT_NE(std::string::npos, reading.text.find("\n\nLog Part 1\nonly in A\n"));
    EXPECT_EQ(std::string::npos, reading.text.find("Log Part 2"));
}

TEST_F(LcUCrashDumpTest, RestartedLogIsThreeParts)
{
    LcUError::ClearLogBuffer();
    for (int i = 0; i < 3100; ++i)
        LcUError::Log("%-98d|\n", i);
    std::vector<std::string> parts = LogParts();
    // The in-memory log has four parts but the dump only three: parts[1], the filler between the
    // two buffers, is not expected there, so dump parts 2 and 3 are compared with parts[2] and
    // parts[3].
    ASSERT_EQ(4u, parts.size());
    DumpReading reading = ReadMemory(DumpNow());
    EXPECT_EQ(1, reading.result);
    EXPECT_NE(std::string::npos, reading.text.find("\n\nLog Part 1\n" + parts[0]));
    EXPECT_NE(std::string::npos, reading.text.find("\n\nLog Part 2\n" + parts[2]));
    EXPECT_NE(std::string::npos, reading.text.find("\n\nLog Part 3\n" + parts[3]));
}

TEST_F(LcUCrashDumpTest, DumpWithoutLogReadsAsFailureAfterTheSystemLines)
{
    LcUError::Log("not stored\n");
    std::vector<unsigned char> dump = DumpNow(0);
    EXPECT_EQ(0u, EntryOf(dump, 0x10000));
    DumpReading reading = ReadMemory(dump);
    // A missing log makes the whole reading a failure, although the system lines have already been
    // passed on and remain in the text.
    EXPECT_EQ(0, reading.result);
    EXPECT_NE(std::string::npos, reading.text.find("Dump written on request"));
    EXPECT_EQ(std::string::npos, reading.text.find("not stored"));
}

TEST_F(LcUCrashDumpTest, TruncatedDumpsAreRefused)
{
    LcUError::ClearLogBuffer();
    LcUError::Log("some log text\n");
    std::vector<unsigned char> dump = DumpNow();
    ASSERT_EQ(1, ReadMemory(dump).result);
    // Tries each proper prefix, from no bytes to all but the last one. The intact dump was
    // accepted just before, so a refusal here can only come from the cut.
    for (size_t size = 0; size < dump.size(); ++size) {
        std::vector<unsigned char> cut(dump.begin(), dump.begin() + static_cast<long>(size));
        ASSERT_EQ(0, LcUError::ReadDumpMemory(cut.data(), cut.size(), nullptr, nullptr)) << size;
    }
    EXPECT_EQ(0, LcUError::ReadDump(m_dir.File("missing.dmp").c_str(), nullptr, nullptr));
    EXPECT_EQ(0, LcUError::ReadDump(nullptr, nullptr, nullptr));
    EXPECT_EQ(0, LcUError::ReadDumpMemory(nullptr, 10, nullptr, nullptr));
    // A FIFO or a folder where the dump should be is refused at once; the
    // FIFO would otherwise block the read until a writer came.
    ASSERT_EQ(0, mkfifo(m_dir.File("fifo.dmp").c_str(), 0600));
    EXPECT_EQ(0, LcUError::ReadDump(m_dir.File("fifo.dmp").c_str(), nullptr, nullptr));
    ASSERT_EQ(0, mkdir(m_dir.File("folder.dmp").c_str(), 0700));
    EXPECT_EQ(0, LcUError::ReadDump(m_dir.File("folder.dmp").c_str(), nullptr, nullptr));
}

TEST_F(LcUCrashDumpTest, CorruptedDumpsAreRefusedOrReported)
{
    LcUError::ClearLogBuffer();
    LcUError::Log("some log text\n");
    const std::vector<unsigned char> good = DumpNow();
    struct Case
    {
        const char *name;
        std::function<void(std::vector<unsigned char> &)> damage;
        // Damage to the header, the directory, the system stream or the log gives 0. A damaged
        // fault record or backtrace is only reported in the text, and the reading still gives 1.
        int result;
        // Null where only the result is checked.
        const char *message;
    } cases[] = {
        {"magic", [](auto &d) { d[0] = 'X'; }, 0, nullptr},
        {"version", [](auto &d) { Put32(d, 8, 2); }, 0, nullptr},
        {"stream count", [](auto &d) { Put32(d, 12, 1000); }, 0, nullptr},
        {"directory past the end", [](auto &d) { Put32(d, 16, uint32_t(d.size())); }, 0, nullptr},
        {"directory inside the header", [](auto &d) { Put32(d, 16, 4); }, 0, nullptr},
        {"system stream outside", [](auto &d) { Put32(d, EntryOf(d, 7) + 8, 0xFFFFFFF0u); }, 0, nullptr},
        {"system stream size", [](auto &d) { Put32(d, EntryOf(d, 7) + 4, 255); }, 0, nullptr},
        {"system field unterminated",
         [](auto &d) {
             // Entry offset +8 leads to the stream's data. Overwriting 64 bytes there with letters
             // leaves no zero to end the field.
             size_t at = Get32(d, EntryOf(d, 7) + 8);
             for (size_t i = 0; i < 64; ++i)
                 d[at + i] = 'A';
         },
         0, nullptr},
        {"log part 1 missing", [](auto &d) { Put32(d, EntryOf(d, 0x10000), 0x20000); }, 0, nullptr},
        {"log part 1 unterminated",
         [](auto &d) {
             size_t entry = EntryOf(d, 0x10000);
             // Data offset plus size minus 1 is the last stored byte, the terminator of the text.
             d[Get32(d, entry + 8) + Get32(d, entry + 4) - 1] = 'x';
         },
         0, "is not NULL terminated"},
        {"log part 1 empty", [](auto &d) { Put32(d, EntryOf(d, 0x10000) + 4, 0); }, 0, "Empty log\n"},
        {"fault record", [](auto &d) { Put32(d, Get32(d, EntryOf(d, 3) + 8) + 44, 65); }, 1,
         "Fault record is damaged"},
        {"backtrace", [](auto &d) { Put32(d, Get32(d, EntryOf(d, 4) + 8), 100000); }, 1,
         "Backtrace is damaged"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy, so one fault cannot hide behind an earlier one.
        std::vector<unsigned char> d = good;
        c.damage(d);
        DumpReading reading = ReadMemory(d);
        EXPECT_EQ(c.result, reading.result);
        if (c.message) {
            EXPECT_NE(std::string::npos, reading.text.find(c.message)) << reading.text;
        }
    }
}

TEST_F(LcUCrashDumpTest, RandomDamageNeverCrashesTheReader)
{
    LcUError::ClearLogBuffer();
    LcUError::Log("some log text\n");
    const std::vector<unsigned char> good = DumpNow();
    uint32_t state = 12345;
    auto next = [&] {
        // Unsigned arithmetic wraps by definition and the seed is fixed, so each run damages the
        // same bytes and a failure can be repeated. The shift drops the low bits, which repeat
        // quickly in such a generator and would make the remainders below regular.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int round = 0; round < 2000; ++round) {
        std::vector<unsigned char> d = good;
        // Gives 1 to 8 changed bytes per round. Half of the positions fall in the first 24 bytes,
        // the others in the last 200, so the dump must be at least 200 bytes long or the
        // subtraction would wrap.
        int flips = 1 + int(next() % 8);
        for (int i = 0; i < flips; ++i) {
            // Mostly the header and the directory, where lengths and offsets live.
            size_t at = (next() % 2) ? next() % 24 : d.size() - 1 - next() % 200;
            d[at] = static_cast<unsigned char>(next());
        }
        std::string text;
        int result = LcUError::ReadDumpMemory(d.data(), d.size(), AppendText, &text);
        // Damage may hit a byte that does not matter, so both answers are accepted. What counts is
        // that the reader returns.
        EXPECT_TRUE(result == 0 || result == 1);
    }
}

} // namespace

// The zlib filter inflating what zlib itself wrote: highly compressible data
// that inflates to many of the filter's blocks from little input, handed to
// the filter whole or in small pieces, in one zlib stream or several, ending
// exactly at a block's end, and cut short.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "stream/LcUStreamSink.h"
#include "stream/LcUZFilter.h"

namespace
{

// A read-only sink over a string that hands out at most `piece` bytes per
// lock and goes on exactly where the reader stopped.
class PieceSink : public LcUStreamSink
{
public:
    PieceSink(const std::string &bytes, int piece) : m_bytes(bytes), m_piece(piece) {}

    int WriteLock(unsigned char **, int *) override { return 0; }
    int WriteProcess(int) override { return 0; }
    int ReadLock(const unsigned char **block, int *size) override
    {
        int left = (int)(m_bytes.size() - m_pos);
        m_locked = left < m_piece ? left : m_piece;
        *block = m_locked > 0 ? reinterpret_cast<const unsigned char *>(m_bytes.data()) + m_pos : nullptr;
        *size = m_locked;
        return 1;
    }
    int ReadProcess(int count) override
    {
        if (count < 0 || count > m_locked)
            return 0;
        m_pos += (size_t)count;
        m_locked -= count;
        return 1;
    }

private:
    const std::string &m_bytes;
    int m_piece;
    size_t m_pos = 0;
    int m_locked = 0;
};

// Highly compressible bytes: a short text repeated, or zeros.
std::string Repeated(size_t n, int zeros)
{
    static const char kText[] = "viewpoint 12 redline layer markup ";
    std::string s(n, '\0');
    if (!zeros)
        for (size_t i = 0; i < n; ++i)
            s[i] = kText[i % (sizeof kText - 1)];
    return s;
}

std::string Compress(const std::string &plain, int level = 9)
{
    std::string out(compressBound((uLong)plain.size()), '\0');
    uLongf size = (uLongf)out.size();
    EXPECT_EQ(compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                        reinterpret_cast<const Bytef *>(plain.data()), (uLong)plain.size(), level),
              Z_OK);
    out.resize(size);
    return out;
}

// plain split into `streams` parts of about equal size, each compressed as a
// zlib stream of its own, one after the other.
std::string CompressInStreams(const std::string &plain, int streams)
{
    std::string out;
    size_t part = plain.size() / (size_t)streams;
    for (int i = 0; i < streams; ++i) {
        size_t from = part * (size_t)i;
        size_t n = i == streams - 1 ? plain.size() - from : part;
        out += Compress(plain.substr(from, n));
    }
    return out;
}

enum Outcome
{
    eENDED,
    eFAILED,
    eSTUCK
};

// Reads everything the filter inflates from compressed, taking at most
// `take` bytes of each block it hands out. The filter must end or fail
// within a bounded number of locks.
Outcome Drain(LcUZFilter *filter, const std::string &compressed, int piece, int take, std::string *out)
{
    PieceSink sink(compressed, piece);
    out->clear();
    if (!filter->ReadBegin(nullptr))
        return eFAILED;
    filter->SetSink(&sink);
    Outcome outcome = eSTUCK;
    for (long locks = 0; locks < 4 * (long)compressed.size() + (64L << 20) / take + 100; ++locks) {
        const unsigned char *block = nullptr;
        int size = 0;
        if (!filter->ReadLock(&block, &size)) {
            outcome = eFAILED;
            break;
        }
        if (!block || size == 0) {
            outcome = eENDED;
            break;
        }
        int n = size < take ? size : take;
        out->append(reinterpret_cast<const char *>(block), (size_t)n);
        if (!filter->ReadProcess(n)) {
            outcome = eFAILED;
            break;
        }
    }
    if (outcome == eENDED) {
        // Once ended, the filter stays ended.
        const unsigned char *block = nullptr;
        int size = -1;
        if (!filter->ReadLock(&block, &size) || size != 0)
            outcome = eFAILED;
    }
    filter->SetSink(nullptr);
    filter->ReadEnd();
    return outcome;
}

} // namespace

TEST(ZFilterInflate, CompressibleDataInflatesWholeHoweverTheInputArrives)
{
    struct Case
    {
        const char *name;
        size_t size;
        int zeros;
        int streams;
        int piece;
        int take;
        int buffer;
    } cases[] = {
        {"1 MB, one stream, input whole", 1 << 20, 0, 1, 1 << 30, 1 << 30, 65536},
        {"1 MB, one stream, input in 7-byte pieces", 1 << 20, 0, 1, 7, 1 << 30, 65536},
        {"1 MB, five streams, 4093-byte pieces", 1 << 20, 0, 5, 4093, 1 << 30, 65536},
        {"1 MB of zeros, one stream, taken 1000 at a time", 1 << 20, 1, 1, 1 << 30, 1000, 65536},
        {"200 KB, one stream, input whole", 200000, 0, 1, 1 << 30, 1 << 30, 65536},
        {"200 KB, three streams, 1-byte pieces", 200000, 0, 3, 1, 1 << 30, 65536},
        {"200 KB, three streams, small buffer", 200000, 0, 3, 100, 333, 64},
        {"200 KB of zeros, seven streams, input whole", 200000, 1, 7, 1 << 30, 1 << 30, 4096},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string plain = Repeated(c.size, c.zeros);
        std::string compressed = CompressInStreams(plain, c.streams);
        ASSERT_LT(compressed.size() * 50, plain.size()) << "the data compresses well";
        LcUZFilter filter(c.buffer);
        std::string out;
        ASSERT_EQ(Drain(&filter, compressed, c.piece, c.take, &out), eENDED);
        ASSERT_EQ(out.size(), plain.size());
        EXPECT_TRUE(out == plain);
        EXPECT_EQ(filter.GetBytesInflated(), (long long)plain.size());
    }
}

TEST(ZFilterInflate, DataEndingExactlyAtTheEndOfABlock)
{
    // The inflated bytes fill the filter's blocks exactly: the zlib trailer
    // is all that is left to read when the last block is handed out.
    struct Case
    {
        const char *name;
        size_t size;
        int streams;
        int piece;
    } cases[] = {
        {"one block", 65536, 1, 1 << 30},
        {"three blocks", 3 * 65536, 1, 1 << 30},
        {"three blocks, 1-byte pieces", 3 * 65536, 1, 1},
        {"two streams of one block each", 2 * 65536, 2, 1 << 30},
        {"two streams of one block each, 5-byte pieces", 2 * 65536, 2, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string plain = Repeated(c.size, 0);
        std::string compressed = CompressInStreams(plain, c.streams);
        LcUZFilter filter(65536);
        std::string out;
        ASSERT_EQ(Drain(&filter, compressed, c.piece, 1 << 30, &out), eENDED);
        EXPECT_TRUE(out == plain);
        // Zero padding after the last stream ends the data as well.
        ASSERT_EQ(Drain(&filter, compressed + std::string(13, '\0'), c.piece, 1 << 30, &out), eENDED);
        EXPECT_TRUE(out == plain);
    }
}

TEST(ZFilterInflate, CutShortDataFailsWithoutLooping)
{
    // 200 KB inflate from a few hundred bytes: every cut loses bytes that
    // were promised, and the read must fail, whether the filter's block is
    // full at the cut or not.
    std::string plain = Repeated(200000, 0);
    std::string compressed = Compress(plain);
    std::string joined = CompressInStreams(plain, 2);
    ASSERT_LT(compressed.size(), 2000u);
    for (int piece : {1 << 30, 3}) {
        for (size_t cut = 1; cut < compressed.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << "piece " << piece << ", cut at " << cut);
            LcUZFilter filter(65536);
            std::string out;
            ASSERT_EQ(Drain(&filter, compressed.substr(0, cut), piece, 1 << 30, &out), eFAILED);
            EXPECT_LT(out.size(), plain.size());
            EXPECT_TRUE(out == plain.substr(0, out.size())) << "what came out is the start of the data";
        }
    }
    // Cut within the second of two streams.
    size_t first = Compress(plain.substr(0, 100000)).size();
    for (size_t cut : {joined.size() - 1, joined.size() - 4, joined.size() - 5, first + 1, first + 10}) {
        SCOPED_TRACE(testing::Message() << "two streams, cut at " << cut);
        LcUZFilter filter(4096);
        std::string out;
        EXPECT_EQ(Drain(&filter, joined.substr(0, cut), 1 << 30, 1 << 30, &out), eFAILED);
    }
}

// Shared by the zlib filter's tests: payloads that compress as documents
// do, and a sink that keeps every byte reaching it and logs its calls.
#pragma once

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "stream/LcUStreamSink.h"

namespace zfiltertest
{

using Bytes = std::vector<unsigned char>;

// n bytes of text cycled from text, about every third byte a random one;
// the same bytes for the same seed.
inline Bytes Payload(size_t n, unsigned seed, const char *text)
{
    const size_t length = std::strlen(text);
    std::mt19937 rng(seed);
    Bytes data(n);
    for (size_t i = 0; i < n; ++i)
        data[i] = (rng() % 3 == 0) ? (unsigned char)rng() : (unsigned char)text[i % length];
    return data;
}

// A sink handing out blocks of an odd size, keeping every byte and a log of
// the calls it takes: the block size of each lock, the count of each
// process and each flush.
class LoggingSink : public LcUStreamSink
{
public:
    explicit LoggingSink(int blockSize, int failAfter = -1) : m_block(blockSize), m_fail_after(failAfter) {}

    int WriteBegin(const LcUWriteStream *) override { return 1; }
    int WriteLock(unsigned char **block, int *size) override
    {
        *block = m_block.data();
        *size = (int)m_block.size();
        m_log += "L" + std::to_string(m_block.size());
        return 1;
    }
    int WriteProcess(int count) override
    {
        m_log += "P" + std::to_string(count);
        m_bytes.insert(m_bytes.end(), m_block.begin(), m_block.begin() + count);
        return m_fail_after < 0 || (int)m_bytes.size() <= m_fail_after;
    }
    int WriteFlush() override
    {
        m_log += "F";
        return 1;
    }
    int WriteEnd() override { return 1; }
    int ReadLock(const unsigned char **, int *) override { return 0; }
    int ReadProcess(int) override { return 0; }

    Bytes m_bytes;
    std::string m_log;

private:
    Bytes m_block;
    int m_fail_after;
};

} // namespace zfiltertest

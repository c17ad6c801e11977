// Blowfish stream filter: key schedule, the block cipher and the enciphered
// record format written to and read from the next sink.
#include "stream/LcUBlowfishFilter.h"

#include <cstring>

#include "checksum/LcUChecksum.h"
#include "error/LcUError.h"
#include "stream/LcUBlowfishTables.h"
#include "stream/LcUStreamByteOrder.h"
#include "stream/LcUStreamSink.h"

namespace
{

LcUComponent s_component;

// One cipher block is two little-endian words, the left half first.
inline void LoadBlock(unsigned *words, const unsigned char *p)
{
    LcUStreamByteOrder::Get(words, p, 2);
}
inline void StoreBlock(unsigned char *p, const unsigned *words)
{
    LcUStreamByteOrder::Put(p, words, 2);
}

// A block handed out by the next sink can carry whole 8-byte cipher blocks.
inline bool UsableBlock(int size)
{
    return size >= 8 && size % 8 == 0;
}

} // namespace

LcUBlowfishFilter::LcUBlowfishFilter()
{
    std::memcpy(m_p, LcUBlowfishTables::kInitialP, sizeof m_p);
    std::memcpy(m_s[0], LcUBlowfishTables::kInitialS0, sizeof m_s[0]);
    std::memcpy(m_s[1], LcUBlowfishTables::kInitialS1, sizeof m_s[1]);
    std::memcpy(m_s[2], LcUBlowfishTables::kInitialS2, sizeof m_s[2]);
    std::memcpy(m_s[3], LcUBlowfishTables::kInitialS3, sizeof m_s[3]);
}

LcUBlowfishFilter::LcUBlowfishFilter(const char *key) : LcUBlowfishFilter()
{
    InitKey(key);
}

LcUBlowfishFilter::LcUBlowfishFilter(int length, const char *key) : LcUBlowfishFilter()
{
    InitKey(length, key);
}

LcUBlowfishFilter::~LcUBlowfishFilter()
{
    FreeBuffer();
}

LcUBlowfishFilter::LcUBlowfishFilter(const LcUBlowfishFilter &other)
    : LcUStreamFilter(), m_block_size(other.m_block_size), m_keyed(other.m_keyed)
{
    SetSink(other.GetSink());
    std::memcpy(m_p, other.m_p, sizeof m_p);
    std::memcpy(m_s, other.m_s, sizeof m_s);
}

LcUBlowfishFilter &LcUBlowfishFilter::operator=(const LcUBlowfishFilter &other)
{
    if (this != &other) {
        FreeBuffer();
        SetSink(other.GetSink());
        m_block_size = other.m_block_size;
        m_keyed = other.m_keyed;
        std::memcpy(m_p, other.m_p, sizeof m_p);
        std::memcpy(m_s, other.m_s, sizeof m_s);
    }
    return *this;
}

int LcUBlowfishFilter::Initialise()
{
    if (s_component.Initialise("LcUBlowfishFilter", "LcUBlowfishFilter.cpp")) {
        LcUError::Initialise();
        LcUStreamSink::Initialise();
        LcUChecksum::Initialise();
    }
    return 1;
}

int LcUBlowfishFilter::Terminate()
{
    if (s_component.Terminate()) {
        LcUChecksum::Terminate();
        LcUStreamSink::Terminate();
        LcUError::Terminate();
    }
    return 1;
}

int LcUBlowfishFilter::IsInitialised()
{
    return s_component.IsInitialised();
}

const char *LcUBlowfishFilter::GetName() const
{
    return "liblowfish";
}

void LcUBlowfishFilter::InitKey(const char *key)
{
    if (key)
        InitKey((int)std::strlen(key), key);
}

namespace
{

// The last key schedule made on this thread. Documents of one kind are
// opened under one key again and again, and a schedule costs 521
// encipherments where copying it costs 4 KB; per thread, so no lock.
struct LcUBlowfishLastSchedule
{
    int m_length = 0;
    unsigned char m_key[LcUBlowfishFilter::kMaxKeyLength];
    unsigned m_p[18];
    unsigned m_s[4][256];
};
thread_local LcUBlowfishLastSchedule t_last_schedule;

} // namespace

void LcUBlowfishFilter::InitKey(int length, const char *key)
{
    if (length <= 0 || !key)
        return;
    if (length > kMaxKeyLength)
        length = kMaxKeyLength;
    const unsigned char *k = reinterpret_cast<const unsigned char *>(key);
    LcUBlowfishLastSchedule &last = t_last_schedule;
    if (last.m_length == length && std::memcmp(last.m_key, k, (size_t)length) == 0) {
        std::memcpy(m_p, last.m_p, sizeof m_p);
        std::memcpy(m_s, last.m_s, sizeof m_s);
        m_keyed = 1;
        return;
    }

    // Start from the tables of pi and fold the key in, four bytes a word,
    // most significant byte first, using the key cyclically.
    std::memcpy(m_p, LcUBlowfishTables::kInitialP, sizeof m_p);
    std::memcpy(m_s[0], LcUBlowfishTables::kInitialS0, sizeof m_s[0]);
    std::memcpy(m_s[1], LcUBlowfishTables::kInitialS1, sizeof m_s[1]);
    std::memcpy(m_s[2], LcUBlowfishTables::kInitialS2, sizeof m_s[2]);
    std::memcpy(m_s[3], LcUBlowfishTables::kInitialS3, sizeof m_s[3]);
    int j = 0;
    for (int i = 0; i < 18; ++i) {
        unsigned word = 0;
        for (int b = 0; b < 4; ++b) {
            word = (word << 8) | k[j];
            j = (j + 1) % length;
        }
        m_p[i] ^= word;
    }

    // Replace the P-array and then the S-boxes by successive encipherments
    // of the all-zero block.
    unsigned block[2] = {0, 0};
    for (int i = 0; i < 18; i += 2) {
        Encrypt2(block, block);
        m_p[i] = block[0];
        m_p[i + 1] = block[1];
    }
    for (int s = 0; s < 4; ++s) {
        for (int i = 0; i < 256; i += 2) {
            Encrypt2(block, block);
            m_s[s][i] = block[0];
            m_s[s][i + 1] = block[1];
        }
    }
    m_keyed = 1;
    last.m_length = length;
    std::memcpy(last.m_key, k, (size_t)length);
    std::memcpy(last.m_p, m_p, sizeof m_p);
    std::memcpy(last.m_s, m_s, sizeof m_s);
}

inline unsigned LcUBlowfishFilter::F(unsigned x) const
{
    return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xff]) ^ m_s[2][(x >> 8) & 0xff]) + m_s[3][x & 0xff];
}

void LcUBlowfishFilter::Encrypt2(const unsigned *in, unsigned *out) const
{
    unsigned l = in[0];
    unsigned r = in[1];
    for (int i = 0; i < 16; i += 2) {
        l ^= m_p[i];
        r ^= F(l);
        r ^= m_p[i + 1];
        l ^= F(r);
    }
    l ^= m_p[16];
    r ^= m_p[17];
    out[0] = r;
    out[1] = l;
}

void LcUBlowfishFilter::Decrypt2(const unsigned *in, unsigned *out) const
{
    unsigned l = in[0];
    unsigned r = in[1];
    for (int i = 17; i > 1; i -= 2) {
        l ^= m_p[i];
        r ^= F(l);
        r ^= m_p[i - 1];
        l ^= F(r);
    }
    l ^= m_p[1];
    r ^= m_p[0];
    out[0] = r;
    out[1] = l;
}

int LcUBlowfishFilter::HoldBuffer()
{
    if (!m_buffer)
        m_buffer = AllocBlock(m_block_size);
    return m_buffer != nullptr;
}

void LcUBlowfishFilter::FreeBuffer()
{
    if (m_buffer) {
        DeallocBlock(m_buffer, m_block_size);
        m_buffer = nullptr;
    }
    m_read_pos = nullptr;
    m_read_length = 0;
}

// Writing ----------------------------------------------------------------

int LcUBlowfishFilter::WriteBegin(const LcUWriteStream *)
{
    // Without a key the output would be enciphered under the public initial
    // tables alone, which anyone can undo: refuse rather than pretend.
    if (!m_keyed)
        return 0;
    m_read_pos = nullptr;
    m_read_length = 0;
    return HoldBuffer();
}

int LcUBlowfishFilter::WriteLock(unsigned char **block, int *size)
{
    if (!m_buffer)
        return 0;
    *block = m_buffer;
    *size = m_block_size;
    return 1;
}

int LcUBlowfishFilter::WriteProcess(int count)
{
    if (!m_buffer || count < 0 || count > m_block_size)
        return 0;
    if (count == 0)
        return 1;
    LcUStreamSink *next = GetSink();
    if (!next)
        return 0;

    unsigned char *out = nullptr;
    int room = 0;
    if (!next->WriteLock(&out, &room) || !UsableBlock(room))
        return 0;

    // Header block: plain length and checksum of the plain bytes.
    unsigned header[2] = {(unsigned)count, LcUChecksum::Compute(m_buffer, count)};
    Encrypt2(header, header);
    StoreBlock(out, header);
    int used = 8;

    int padded = (count + 7) & ~7;
    std::memset(m_buffer + count, 0, (size_t)(padded - count));
    for (int pos = 0; pos < padded; pos += 8) {
        if (used == room) {
            if (!next->WriteProcess(used))
                return 0;
            if (!next->WriteLock(&out, &room) || !UsableBlock(room))
                return 0;
            used = 0;
        }
        unsigned words[2];
        LoadBlock(words, m_buffer + pos);
        Encrypt2(words, words);
        StoreBlock(out + used, words);
        used += 8;
    }
    return next->WriteProcess(used);
}

int LcUBlowfishFilter::WriteEnd()
{
    if (!m_buffer)
        return 1;
    int result = DeallocBlock(m_buffer, m_block_size);
    m_buffer = nullptr;
    return result;
}

// Reading ----------------------------------------------------------------

int LcUBlowfishFilter::ReadBegin(const LcUReadStream *)
{
    if (!m_keyed)
        return 0;
    m_read_pos = nullptr;
    m_read_length = 0;
    return HoldBuffer();
}

int LcUBlowfishFilter::ReadLock(const unsigned char **block, int *size)
{
    if (!m_buffer)
        return 0;
    if (m_read_pos) {
        *block = m_read_pos;
        *size = (int)(m_buffer + m_read_length - m_read_pos);
        return 1;
    }
    return ReadRecord(block, size);
}

int LcUBlowfishFilter::ReadRecord(const unsigned char **block, int *size)
{
    LcUStreamSink *next = GetSink();
    if (!next)
        return 0;
    const unsigned char *in = nullptr;
    int avail = 0;
    if (!next->ReadLock(&in, &avail))
        return 0;
    if (!in || avail == 0) {
        *block = nullptr;
        *size = 0;
        return 1;
    }
    if (!UsableBlock(avail))
        return 0;

    // The length is checked before anything is deciphered into the buffer,
    // so a wrong key or damaged header never reaches beyond it.
    unsigned header[2];
    LoadBlock(header, in);
    Decrypt2(header, header);
    unsigned length = header[0];
    if (length == 0 || length > (unsigned)m_block_size)
        return 0;
    int consumed = 8;

    int padded = ((int)length + 7) & ~7;
    for (int pos = 0; pos < padded; pos += 8) {
        if (consumed == avail) {
            if (!next->ReadProcess(consumed))
                return 0;
            if (!next->ReadLock(&in, &avail) || !in || !UsableBlock(avail))
                return 0;
            consumed = 0;
        }
        unsigned words[2];
        LoadBlock(words, in + consumed);
        Decrypt2(words, words);
        StoreBlock(m_buffer + pos, words);
        consumed += 8;
    }
    if (!next->ReadProcess(consumed))
        return 0;
    if (LcUChecksum::Compute(m_buffer, (long)length) != header[1])
        return 0;

    m_read_length = (int)length;
    m_read_pos = m_buffer;
    *block = m_buffer;
    *size = m_read_length;
    return 1;
}

int LcUBlowfishFilter::ReadProcess(int count)
{
    if (!m_read_pos)
        return count == 0;
    int left = (int)(m_buffer + m_read_length - m_read_pos);
    if (count < 0 || count > left)
        return 0;
    m_read_pos += count;
    if (m_read_pos == m_buffer + m_read_length) {
        m_read_pos = nullptr;
        m_read_length = 0;
    }
    return 1;
}

int LcUBlowfishFilter::ReadEnd()
{
    m_read_pos = nullptr;
    m_read_length = 0;
    return 1;
}

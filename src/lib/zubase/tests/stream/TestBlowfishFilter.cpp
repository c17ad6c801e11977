// Blowfish filter: the published test vectors, the enciphered record format
// checked against an independent Blowfish (the system crypto library), whole
// streams through the filter, and wrong keys, truncated and damaged data.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <gtest/gtest.h>
#include <openssl/blowfish.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "StreamTestUtil.h"
#include "error/LcUError.h"
#include "stream/LcUBlowfishFilter.h"
#include "stream/LcUStream.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUStreamBuffer.h"
#include "string/LcUStringBuffer.h"

namespace
{

class BlowfishFilter : public ::testing::Test
{
protected:
    // The stream library is started before the filter that works within it, and TearDown ends the
    // two in the opposite order.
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
};

// Turns pairs of hex digits into bytes, "4EF9" into 0x4E and 0xF9. The loop needs both digits of a
// pair, so a single digit left at the end is dropped.
std::vector<unsigned char> Hex(const char *text)
{
    std::vector<unsigned char> out;
    for (size_t i = 0; text[i] && text[i + 1]; i += 2)
        out.push_back((unsigned char)std::stoul(std::string(text + i, 2), nullptr, 16));
    return out;
}

// Each byte is widened to unsigned before the shift, because a byte of 0x80 or more shifted by 24
// would not fit a signed int. Bytes 01 23 45 67 give 0x01234567.
unsigned BigEndianWord(const unsigned char *p)
{
    return ((unsigned)p[0] << 24) | ((unsigned)p[1] << 16) | ((unsigned)p[2] << 8) | p[3];
}

// The order used inside enciphered records: bytes 01 23 45 67 give 0x67452301 here. Mixing up the
// two readers would make every comparison with the reference fail.
unsigned LittleEndianWord(const unsigned char *p)
{
    return (unsigned)p[0] | ((unsigned)p[1] << 8) | ((unsigned)p[2] << 16) | ((unsigned)p[3] << 24);
}

// Eric Young's electronic-codebook test vectors: key, plain text, cipher
// text, each 8 bytes, the blocks read as big-endian (left, right) words.
struct EcbVector
{
    const char *key;
    const char *plain;
    const char *cipher;
};

// All keys here are eight bytes long; other lengths are covered by the comparison with the
// reference cipher further down.
const EcbVector kEcbVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
};

TEST_F(BlowfishFilter, MatchesPublishedEcbVectors)
{
    for (const EcbVector &v : kEcbVectors) {
        SCOPED_TRACE(v.key);
        std::vector<unsigned char> key = Hex(v.key), plain = Hex(v.plain), cipher = Hex(v.cipher);
        // The length is passed along because several keys contain zero bytes, at which a text
        // constructor would stop.
        LcUBlowfishFilter filter((int)key.size(), reinterpret_cast<const char *>(key.data()));
        unsigned in[2] = {BigEndianWord(plain.data()), BigEndianWord(plain.data() + 4)};
        unsigned out[2];
        filter.Encrypt2(in, out);
        EXPECT_EQ(out[0], BigEndianWord(cipher.data()));
        EXPECT_EQ(out[1], BigEndianWord(cipher.data() + 4));
        unsigned back[2];
        // Deciphers the result just checked, so a failure here points to Decrypt2 or its use of
        // the schedule and not to the enciphering.
        filter.Decrypt2(out, back);
        EXPECT_EQ(back[0], in[0]);
        EXPECT_EQ(back[1], in[1]);
        // In place.
        filter.Encrypt2(in, in);
        // Input and output may be the same array, which requires both words to be read before
        // either is written.
        EXPECT_EQ(in[0], out[0]);
    }
}

// The reference: the system crypto library's Blowfish over the same key bytes.
struct Reference
{
    BF_KEY key;
    // Passes the length of the string, so zero bytes in a key count. Callers cut the key to 56
    // bytes themselves, to match what the filter does with longer ones.
    explicit Reference(const std::string &k)
    {
        BF_set_key(&key, (int)k.size(), reinterpret_cast<const unsigned char *>(k.data()));
    }
    // Works in place on two words. They go through a BF_LONG array because that type need not be
    // the same as unsigned, and BF_decrypt takes words in host order, as Encrypt2 and Decrypt2 do.
    void Decipher(unsigned *words) const
    {
        BF_LONG data[2] = {words[0], words[1]};
        BF_decrypt(data, &key);
        words[0] = data[0];
        words[1] = data[1];
    }
    void Encipher(unsigned *words) const
    {
        BF_LONG data[2] = {words[0], words[1]};
        BF_encrypt(data, &key);
        words[0] = data[0];
        words[1] = data[1];
    }
};

TEST_F(BlowfishFilter, KeyScheduleAgreesWithReferenceForEveryKeyLength)
{
    // A fixed seed gives the same keys and blocks on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Runs past 56 to 60 so that both sides of the cut are tried; the trace names the length that
    // failed.
    for (int length = 1; length <= 60; ++length) {
        SCOPED_TRACE(length);
        std::string key((size_t)length, '\0');
        for (char &c : key)
            c = (char)random();
        LcUBlowfishFilter filter(length, key.data());
        // Keys beyond 56 bytes are cut to 56.
        Reference reference(key.substr(0, 56));
        for (int i = 0; i < 4; ++i) {
            unsigned block[2] = {(unsigned)random(), (unsigned)random()};
            // The reference enciphers in place, so its array starts as a copy of the plain block.
            unsigned ours[2], theirs[2] = {block[0], block[1]};
            filter.Encrypt2(block, ours);
            reference.Encipher(theirs);
            EXPECT_EQ(ours[0], theirs[0]);
            EXPECT_EQ(ours[1], theirs[1]);
        }
    }
}

// Keys given again, in turn, one a prefix of another, one differing in its
// last byte, and a filter keyed anew over an earlier key, each encipher as
// the reference does under that key.
TEST_F(BlowfishFilter, RepeatedAndAlternatingKeysAgreeWithReference)
{
    // The order matters: the same key twice running, then again after others, so that a schedule
    // wrongly kept from an earlier key would show. The last two entries are equal once the longer
    // is cut to 56 bytes.
    const std::string keys[] = {"document key", "document key",       "other key",
                                "document key", "document ke",        "document kez",
                                "document key", std::string(60, 'k'), std::string(56, 'k')};
    // Lives across the whole loop and is keyed anew in each round, while fresh is built from
    // nothing; both must agree with the reference.
    LcUBlowfishFilter rekeyed;
    for (const std::string &key : keys) {
        SCOPED_TRACE(key);
        LcUBlowfishFilter fresh((int)key.size(), key.data());
        rekeyed.InitKey((int)key.size(), key.data());
        Reference reference(key.substr(0, 56));
        unsigned block[2] = {0x01234567u, 0x89abcdefu};
        unsigned ours[2], again[2], theirs[2] = {block[0], block[1]};
        fresh.Encrypt2(block, ours);
        rekeyed.Encrypt2(block, again);
        reference.Encipher(theirs);
        EXPECT_EQ(ours[0], theirs[0]);
        EXPECT_EQ(ours[1], theirs[1]);
        EXPECT_EQ(again[0], theirs[0]);
        EXPECT_EQ(again[1], theirs[1]);
    }
}

TEST_F(BlowfishFilter, KeyLengthRules)
{
    std::string key60(60, 'k');
    // The alphabet repeats, but the last four bytes are moved on by one: at i = 56 the remainder
    // is 4, so the byte is 'F' where the pattern alone would give 'E'.
    for (int i = 0; i < 60; ++i)
        key60[(size_t)i] = (char)('A' + i % 26 + (i >= 56 ? 1 : 0));
    LcUBlowfishFilter cut(60, key60.data());
    LcUBlowfishFilter first56(56, key60.data());
    unsigned a[2] = {1, 2}, b[2] = {1, 2};
    // Both filters encipher the same block in place; equal results mean that bytes 56 to 59 had no
    // influence on the schedule.
    cut.Encrypt2(a, a);
    first56.Encrypt2(b, b);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[1], b[1]);

    // A length of 0 or less, or a null key, leaves the schedule unchanged.
    LcUBlowfishFilter kept("secret");
    // Enciphered once before and once after the calls that must be ignored. Equal results show
    // that the schedule of "secret" is still in force.
    unsigned before[2] = {3, 4};
    kept.Encrypt2(before, before);
    kept.InitKey(0, "other");
    kept.InitKey(-5, "other");
    kept.InitKey(nullptr);
    unsigned after[2] = {3, 4};
    kept.Encrypt2(after, after);
    EXPECT_EQ(before[0], after[0]);
    EXPECT_EQ(before[1], after[1]);

    // The text constructor uses the text's bytes without the terminator.
    LcUBlowfishFilter text("secret"), counted(6, "secret");
    unsigned x[2] = {5, 6}, y[2] = {5, 6};
    text.Encrypt2(x, x);
    counted.Encrypt2(y, y);
    EXPECT_EQ(x[0], y[0]);
    // This name is also what the configuration line of a stream carries for the filter, so a
    // change would make existing streams unreadable.
    EXPECT_EQ(std::string(text.GetName()), "liblowfish");
    EXPECT_EQ(text.GetBlockSize(), 65536);
}

// Writes count bytes as one record through the filter into a memory buffer.
std::string WriteRecord(LcUBlowfishFilter &filter, const std::vector<unsigned char> &plain, int *ok)
{
    LcUStreamBuffer buffer;
    *ok = 0;
    if (!buffer.WriteBegin(nullptr) || !filter.WriteBegin(nullptr))
        return std::string();
    // The filter passes finished records on to this sink, so it must be set before the first block
    // is processed.
    filter.SetSink(&buffer);
    unsigned char *block = nullptr;
    int size = 0;
    // WriteLock lends the filter's own block for the plain bytes, and WriteProcess turns the first
    // count of them into a record. If the block is too small, ok stays 0.
    if (filter.WriteLock(&block, &size) && size >= (int)plain.size()) {
        std::memcpy(block, plain.data(), plain.size());
        *ok = filter.WriteProcess((int)plain.size());
    }
    // The sink is a local buffer, so the filter, which outlives this function, must not keep
    // pointing to it.
    filter.SetSink(nullptr);
    filter.WriteEnd();
    buffer.WriteEnd();
    // Without any output there may be no memory at all, and a string must not be built from a null
    // pointer.
    if (!buffer.GetAlignedBuffer())
        return std::string();
    return std::string(reinterpret_cast<const char *>(buffer.GetAlignedBuffer()),
                       (size_t)buffer.GetAlignedSize());
}

// Deciphers records with the reference cipher; false on any malformed record.
bool DecipherRecords(const Reference &reference, const std::string &bytes, std::string *plain)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes.data());
    size_t at = 0;
    // Records follow each other without gaps and the last must end exactly at the end of the
    // input. Empty input is accepted and adds nothing to plain.
    while (at < bytes.size()) {
        if (bytes.size() - at < 8)
            return false;
        // The header is one cipher block of its own: the first word is the number of plain bytes,
        // the second their checksum.
        unsigned header[2] = {LittleEndianWord(p + at), LittleEndianWord(p + at + 4)};
        reference.Decipher(header);
        at += 8;
        // Rounds up to whole cipher blocks: n = 9 gives 16 / 8 * 8 = 16, while n = 8 stays 8.
        size_t n = header[0], padded = (n + 7) / 8 * 8;
        // Rejects an empty record, one larger than the filter's block, and one that runs past the
        // input. at never exceeds the size, so the unsigned subtraction cannot wrap.
        if (n == 0 || n > 65536 || bytes.size() - at < padded)
            return false;
        std::string record;
        // Each block is deciphered by itself, without any link to the block before it. The inner
        // loops write the low byte of each word first, which undoes LittleEndianWord.
        for (size_t i = 0; i < padded; i += 8) {
            unsigned words[2] = {LittleEndianWord(p + at + i), LittleEndianWord(p + at + i + 4)};
            reference.Decipher(words);
            for (int w = 0; w < 2; ++w)
                for (int b = 0; b < 4; ++b)
                    record.push_back((char)(words[w] >> (8 * b)));
        }
        at += padded;
        // Zero padding after the n plain bytes, and zlib's Adler-32 of them.
        for (size_t i = n; i < padded; ++i)
            if (record[i] != 0)
                return false;
        // The padding is cut off before the checksum, which covers the n plain bytes alone.
        record.resize(n);
        if (adler32(1, reinterpret_cast<const Bytef *>(record.data()), (uInt)n) != header[1])
            return false;
        *plain += record;
    }
    return true;
}

TEST_F(BlowfishFilter, RecordFormatDeciphersWithReference)
{
    const std::string key = "a key of some length";
    Reference reference(key);
    std::mt19937 random(11);
    // n, expected record size.
    const int cases[][2] = {{1, 16}, {7, 16}, {8, 16}, {9, 24}, {4096, 4104}, {65535, 65544}, {65536, 65544}};
    // The record size is 8 bytes of header plus the padded data: 9 bytes take 8 + 16 = 24, and
    // 65535 and 65536 both take 8 + 65536 = 65544.
    for (const auto &c : cases) {
        SCOPED_TRACE(c[0]);
        std::vector<unsigned char> plain((size_t)c[0]);
        for (unsigned char &b : plain)
            b = (unsigned char)random();
        LcUBlowfishFilter filter(key.c_str());
        int ok = 0;
        std::string record = WriteRecord(filter, plain, &ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ((int)record.size(), c[1]);
        std::string back;
        ASSERT_TRUE(DecipherRecords(reference, record, &back));
        EXPECT_EQ(back, std::string(plain.begin(), plain.end()));
    }
}

TEST_F(BlowfishFilter, WriteProcessCountLimits)
{
    LcUBlowfishFilter filter("k");
    LcUStreamBuffer buffer;
    ASSERT_TRUE(buffer.WriteBegin(nullptr));
    ASSERT_TRUE(filter.WriteBegin(nullptr));
    filter.SetSink(&buffer);
    // One byte more than the block size is refused, since no record may hold more than 65536
    // bytes.
    EXPECT_FALSE(filter.WriteProcess(65537));
    EXPECT_FALSE(filter.WriteProcess(-1));
    // A count of 0 succeeds but writes no record, not even a header, which the unused buffer at
    // the end confirms. DecipherRecords likewise treats a record of length 0 as malformed.
    EXPECT_TRUE(filter.WriteProcess(0));
    filter.SetSink(nullptr);
    EXPECT_TRUE(filter.WriteEnd());
    buffer.WriteEnd();
    EXPECT_EQ(buffer.GetUsed(), 0);
}

// A sink that hands out blocks of a fixed small size over one memory area,
// so records are cut across many of its blocks.
class SmallBlockSink : public LcUStreamSink
{
public:
    explicit SmallBlockSink(int blockSize) : m_block_size(blockSize) {}
    // Sized once and never resized, so pointers handed out by the lock methods stay valid. One
    // mebibyte leaves ample room for the 80000 bytes of numbers written in the test.
    std::vector<unsigned char> m_data = std::vector<unsigned char>(1 << 20);
    // Positions of the writer and the reader in the same memory. They are independent, so what has
    // been written can be read back without any reset.
    size_t m_used = 0, m_read = 0;
    int m_block_size;

    // Offers the next free bytes without claiming them; m_used moves only in WriteProcess, so a
    // second lock gives the same place again. The result is 0 once the memory is full.
    int WriteLock(unsigned char **block, int *size) override
    {
        *block = m_data.data() + m_used;
        *size = (int)std::min<size_t>((size_t)m_block_size, m_data.size() - m_used);
        return *size > 0;
    }
    int WriteProcess(int count) override
    {
        m_used += (size_t)count;
        return 1;
    }
    // The end of the data is not an error: the block is null and the size 0, but the call still
    // succeeds. The size never goes beyond what has been written.
    int ReadLock(const unsigned char **block, int *size) override
    {
        *size = (int)std::min<size_t>((size_t)m_block_size, m_used - m_read);
        *block = *size ? m_data.data() + m_read : nullptr;
        return 1;
    }
    int ReadProcess(int count) override
    {
        m_read += (size_t)count;
        return 1;
    }
};

TEST_F(BlowfishFilter, RecordsCrossNextSinkBlocks)
{
    // With blocks of 8 bytes the record header fills a whole block, so the data must begin in the
    // next one; the larger sizes cut the records in other places.
    for (int blockSize : {8, 16, 4064}) {
        SCOPED_TRACE(blockSize);
        SmallBlockSink sink(blockSize);
        LcUBlowfishFilter filter("crossing");
        std::vector<int> values(20000);
        // Spreads the index over all four bytes so that lost or exchanged blocks show up: i = 1
        // gives 2654435761, stored as -1640531535.
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = (int)(i * 2654435761u);

        LcUWriteStream writer(&sink);
        writer.AddActiveFilter(&filter);
        ASSERT_TRUE(writer.Begin(0, 0));
        writer.WriteInt32Array(values.data(), (long)values.size());
        // Comes after the large array, so it reads back correctly only if the reader is still at
        // the right position.
        writer.WriteString("tail");
        ASSERT_TRUE(writer.End());

        LcUReadStream reader(&sink);
        // A first argument of 0 to Begin leaves out the configuration line, so nothing in the data
        // names the filter and the reader must be given it as active.
        reader.AddActiveFilter(&filter);
        ASSERT_TRUE(reader.Begin(0, 0));
        std::vector<int> back(values.size());
        reader.ReadInt32Array(back.data(), (long)back.size());
        LcUStringBuffer text;
        reader.ReadString(&text);
        EXPECT_TRUE(reader.End(1));
        EXPECT_EQ(back, values);
        EXPECT_STREQ(text.GetString(), "tail");
    }
}

// Writes a stream of mixed values, with its configuration line, through a
// filter keyed with key (or without any filter).
void WriteMixed(LcUWriteStream &w)
{
    // The types and their order must stay the same in ReadMixed and in the branch of
    // ReadEnciphered that skips the checks, because the binary data carries no hint of a mismatch.
    w.WriteNat8(7);
    w.WriteInt32(-123456);
    w.WriteDouble(3.25);
    w.WriteString("enciphered text");
    // 20000 doubles are 160000 bytes, more than two blocks of 65536, so the body is spread over at
    // least three records.
    std::vector<double> big(20000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (double)i / 3.0;
    w.WriteDoubleArray(big.data(), (long)big.size());
    w.WriteNat64(0x0123456789abcdefull);
}

void ReadMixed(LcUReadStream &r)
{
    EXPECT_EQ(r.ReadNat8(), 7);
    EXPECT_EQ(r.ReadInt32(), -123456);
    // Exact comparison is right here: 3.25 has an exact binary form, and the value travels as its
    // binary double.
    EXPECT_EQ(r.ReadDouble(), 3.25);
    LcUStringBuffer text;
    r.ReadString(&text);
    EXPECT_STREQ(text.GetString() ? text.GetString() : "<null>", "enciphered text");
    std::vector<double> big(20000);
    r.ReadDoubleArray(big.data(), (long)big.size());
    // The last element lies beyond the first two records, so it also shows that reading went on
    // correctly across their borders.
    EXPECT_EQ(big[19999], 19999.0 / 3.0);
    EXPECT_EQ(r.ReadNat64(), 0x0123456789abcdefull);
}

std::string WriteEnciphered(const char *key)
{
    LcUStreamBuffer buffer;
    LcUBlowfishFilter filter(key);
    LcUWriteStream writer(&buffer);
    writer.AddActiveFilter(&filter);
    // The 1 asks for the configuration line that names the filter. The checks are not fatal ones
    // because gtest allows those only in functions that return void.
    EXPECT_TRUE(writer.Begin(1, 0));
    WriteMixed(writer);
    EXPECT_TRUE(writer.End());
    return std::string(reinterpret_cast<const char *>(buffer.GetAlignedBuffer()),
                       (size_t)buffer.GetAlignedSize());
}

// Reads bytes with a reader that lists a filter keyed with key; the error id.
int ReadEnciphered(const std::string &bytes, const char *key, bool checkValues)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(reinterpret_cast<unsigned char *>(const_cast<char *>(bytes.data())), (int)bytes.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcUBlowfishFilter filter(key);
    LcUReadStream reader(&buffer);
    // The filter is only offered: the reader takes it into use when the configuration line names
    // it.
    reader.AddAvailableFilter(&filter);
    // If Begin fails without setting an error, -1 is returned, so that callers never mistake a
    // refused stream for the 0 of success.
    if (!reader.Begin(1, 0))
        return reader.GetError() ? reader.GetError() : -1;
    if (checkValues) {
        ReadMixed(reader);
    } else {
        // Reads the same sequence as ReadMixed but compares nothing, since values from damaged
        // data are meaningless and only the error id counts.
        reader.ReadNat8();
        reader.ReadInt32();
        reader.ReadDouble();
        LcUStringBuffer text;
        reader.ReadString(&text);
        std::vector<double> big(20000);
        reader.ReadDoubleArray(big.data(), (long)big.size());
        reader.ReadNat64();
    }
    // The result of End is not used; a failure found there is seen through the error id returned
    // next.
    reader.End(1);
    return reader.GetError();
}

TEST_F(BlowfishFilter, StreamRoundTripAndReferenceDecipher)
{
    std::string bytes = WriteEnciphered("stream key");
    const std::string line = "#LcUStream-V1.1 binary double release utf8 linull liblowfish\n";
    ASSERT_EQ(bytes.compare(0, line.size(), line), 0);
    EXPECT_EQ(ReadEnciphered(bytes, "stream key", true), 0);

    // The body after the padded configuration line deciphers, record by
    // record, with the reference cipher into exactly the unenciphered body.
    std::string plain;
    // The line is 61 bytes long including its line end, and (61 + 7) / 8 * 8 = 64, so the first
    // record begins at byte 64.
    ASSERT_TRUE(DecipherRecords(Reference("stream key"), bytes.substr((line.size() + 7) / 8 * 8), &plain));
    // The mode has to match the words of the line above, binary, release and double, or the two
    // bodies would differ in layout.
    std::string unenciphered = WriteBytes(StreamMode{0, 0, 1}, 0, WriteMixed);
    EXPECT_EQ(plain.size(), unenciphered.size());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both bodies, each over 160000
    // bytes, on a failure.
    EXPECT_TRUE(plain == unenciphered);
}

TEST_F(BlowfishFilter, WrongKeyFailsTheRead)
{
    std::string bytes = WriteEnciphered("right key");
    // Besides an unrelated key, one differs in its last byte alone and one has an extra space at
    // the end; near misses must fail just as clearly.
    for (const char *key : {"wrong key", "right kez", "right key "}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ReadEnciphered(bytes, key, false), 9); // "Read Failed"
    }
}

TEST_F(BlowfishFilter, TruncatedStreamsFail)
{
    std::string bytes = WriteEnciphered("key");
    std::mt19937 random(3);
    // The lengths lie around the borders of the format: 63 is one byte short of the padded line,
    // 64 is the line alone, 65 cuts the first header, 72 ends right after it and 80 after the
    // first data block. The last two remove the final block and the final byte.
    std::vector<size_t> lengths = {0, 1, 7, 63, 64, 65, 72, 80, bytes.size() - 8, bytes.size() - 1};
    // The remainder is always below the full size, so each random length really cuts something
    // off.
    for (int i = 0; i < 40; ++i)
        lengths.push_back(random() % bytes.size());
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        EXPECT_NE(ReadEnciphered(bytes.substr(0, length), "key", false), 0);
    }
}

TEST_F(BlowfishFilter, CorruptedEncipheredBytesFail)
{
    std::string bytes = WriteEnciphered("key");
    // The length of the configuration line after padding to a multiple of 8. Damage is kept to the
    // bytes behind it, which are all enciphered.
    size_t bodyStart = 64;
    std::mt19937 random(5);
    std::vector<size_t> positions = {bodyStart, bodyStart + 3, bodyStart + 8, bytes.size() - 1};
    for (int i = 0; i < 60; ++i)
        positions.push_back(bodyStart + random() % (bytes.size() - bodyStart));
    for (size_t at : positions) {
        SCOPED_TRACE(at);
        // A new copy for each position, so that exactly one byte is damaged at a time.
        std::string damaged = bytes;
        // The mask lies between 1 and 255 and is never 0, so the byte is certain to change.
        damaged[at] = (char)(damaged[at] ^ (1 + random() % 255));
        EXPECT_NE(ReadEnciphered(damaged, "key", false), 0);
    }
}

TEST_F(BlowfishFilter, ReaderWithoutTheFilterRefusesTheLine)
{
    std::string bytes = WriteEnciphered("key");
    // The body does nothing because Begin already has to refuse the line; the second call repeats
    // the read to obtain the error id.
    EXPECT_EQ(ReadBytes(bytes, StreamMode{0, 0, 1}, 1, [](LcUReadStream &) {}), 0);
    int error = 0;
    ReadBytes(
        bytes, StreamMode{0, 0, 1}, 1, [](LcUReadStream &) {}, &error);
    EXPECT_EQ(error, 14);
}

TEST_F(BlowfishFilter, FilterWithoutKeyRefusesToServe)
{
    LcUBlowfishFilter filter;
    EXPECT_FALSE(filter.HasKey());
    LcUStreamBuffer buffer;
    LcUWriteStream writer(&buffer);
    writer.AddActiveFilter(&filter);
    // A filter without a key makes Begin fail, so nothing can be written that only looks
    // enciphered. Reading is refused in the same way below.
    EXPECT_FALSE(writer.Begin(1, 0));
    EXPECT_EQ(writer.GetError(), 3);
    EXPECT_FALSE(filter.ReadBegin(nullptr));

    filter.InitKey("late key");
    EXPECT_TRUE(filter.HasKey());
    std::string bytes = WriteEnciphered("late key");
    EXPECT_EQ(ReadEnciphered(bytes, "late key", true), 0);
}

TEST_F(BlowfishFilter, CopyKeepsTheKeyAndServesStreamsAfterEachOther)
{
    LcUBlowfishFilter original("copied key");
    // The copies must carry the key schedule themselves, because each of the three filters is used
    // to read the stream on its own.
    LcUBlowfishFilter copy(original);
    LcUBlowfishFilter assigned;
    assigned = original;
    std::string bytes = WriteEnciphered("copied key");
    for (LcUBlowfishFilter *filter : {&original, &copy, &assigned}) {
        // The second round uses the same filter object again, so whatever it kept from the first
        // stream must not disturb the next one.
        for (int round = 0; round < 2; ++round) {
            LcUStreamBuffer buffer;
            // The bytes are shared by all rounds, so the buffer is asked to work on a copy of
            // them.
            buffer.SetBuffer(reinterpret_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                             LcUStreamBuffer::eHINT_COPY);
            LcUReadStream reader(&buffer);
            reader.AddAvailableFilter(filter);
            ASSERT_TRUE(reader.Begin(1, 0));
            ReadMixed(reader);
            EXPECT_TRUE(reader.End(1));
        }
    }
}

} // namespace

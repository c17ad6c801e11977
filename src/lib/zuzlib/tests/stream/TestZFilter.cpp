// The zlib stream filter: round trips through typed streams, the framing
// that plain zlib inflates, chains with other filters, and damaged input.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "stream/LcUBlowfishFilter.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"
#include "stream/LcUZFilter.h"

namespace
{

// Payload of n bytes: compressible text with some noise.
std::vector<unsigned char> Payload(size_t n, unsigned seed)
{
    // The generator is seeded by the caller, so the same n and seed give the same bytes on another
    // run, and a failing case can be repeated exactly.
    std::mt19937 rng(seed);
    std::vector<unsigned char> data(n);
    // About one byte in four is noise and draws from the generator twice; the others take the
    // phrase's character for their position. The phrase has 18 characters, so i % 18 stays clear
    // of its terminator: i = 20 gives index 2, an 'r'.
    for (size_t i = 0; i < n; ++i)
        data[i] = (rng() % 4 == 0) ? (unsigned char)rng() : (unsigned char)("tarnwick geometry "[i % 18]);
    return data;
}

std::string Bytes(LcUStreamBuffer &buffer)
{
    // A null pointer must not reach the string constructor below, so a buffer that holds nothing
    // becomes an empty string.
    if (!buffer.GetAlignedBuffer())
        return std::string();
    // Copied by length, so zero bytes inside compressed data are kept, and the copy outlives the
    // buffer, which in Write is a local.
    return std::string(reinterpret_cast<const char *>(buffer.GetAlignedBuffer()),
                       (size_t)buffer.GetAlignedSize());
}

// Writes an Int32 length and the payload as a byte array through the filters.
std::string Write(const std::vector<unsigned char> &payload, std::vector<LcUStreamFilter *> filters,
                  int *ok = nullptr)
{
    LcUStreamBuffer buffer;
    LcUWriteStream writer(&buffer);
    // Write and ReadBack both add the filters from front to back, so a caller passes the same list
    // in the same order to both.
    for (LcUStreamFilter *filter : filters)
        writer.AddActiveFilter(filter);
    int good = writer.Begin(0, 0);
    // The length goes first because ReadBack must size its vector before it can read the array.
    writer.WriteInt32((int)payload.size());
    writer.WriteNat8Array(payload.data(), (long)payload.size());
    // End stands on the left of the && so that it runs even when Begin failed. The bytes are
    // returned either way; a failure shows only through ok.
    good = writer.End() && good;
    if (ok)
        *ok = good;
    return Bytes(buffer);
}

// Reads back what Write wrote; 1 when the stream ended without error and the
// payload equals expected.
int ReadBack(const std::string &bytes, const std::vector<unsigned char> &expected,
             std::vector<LcUStreamFilter *> filters)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(reinterpret_cast<unsigned char *>(const_cast<char *>(bytes.data())), (int)bytes.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcUReadStream reader(&buffer);
    for (LcUStreamFilter *filter : filters)
        reader.AddActiveFilter(filter);
    if (!reader.Begin(0, 0))
        return 0;
    int n = reader.ReadInt32();
    std::vector<unsigned char> data;
    // The length may come from damaged data, so it is checked before it sizes the vector. With 100
    // bytes expected, 116 is still read, while 117 or a negative value leaves data empty.
    if (!reader.IsError() && n >= 0 && n <= (int)expected.size() + 16) {
        data.resize((size_t)n);
        reader.ReadNat8Array(data.data(), n);
    }
    // End runs after a refused length too. Both halves of the result count: the right bytes from a
    // stream that ended badly give 0, and so does a clean end with the wrong bytes.
    int ended = reader.End(1);
    return ended && data == expected;
}

// Inflates with zlib's one-call uncompress, which needs the whole output space beforehand. The 64
// spare bytes let slightly overlong output come back as it is and show up as a mismatch.
std::string Inflate(const std::string &compressed, size_t expectedSize)
{
    std::string out(expectedSize + 64, '\0');
    uLongf size = (uLongf)out.size();
    int result = uncompress(reinterpret_cast<Bytef *>(out.data()), &size,
                            reinterpret_cast<const Bytef *>(compressed.data()), (uLong)compressed.size());
    // The failure comes back as text rather than an empty string, so that it cannot pass for a
    // correct result where nothing was expected.
    if (result != Z_OK)
        return "inflate failed";
    // uncompress takes the room in size and leaves the real length there; without this cut the
    // unused zeros would spoil the comparison.
    out.resize(size);
    return out;
}

} // namespace

TEST(ZFilter, RoundTripsPayloadsOfEverySizeAndBufferSize)
{
    // The sizes sit around the block edges. A payload of 0 still writes its length, 65536 bytes
    // overrun one 65536-byte block because the length goes ahead of them, and a buffer of 100 is
    // rounded up to 104.
    struct Case
    {
        size_t size;
        int buffer;
    } cases[] = {{0, 65536},     {1, 65536},       {100, 64},   {65536, 65536},
                 {200000, 4096}, {1 << 20, 65536}, {70000, 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " buffer " << c.buffer);
        std::vector<unsigned char> payload = Payload(c.size, (unsigned)c.size);
        LcUZFilter filter(c.buffer);
        int ok = 0;
        std::string bytes = Write(payload, {&filter}, &ok);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(ReadBack(bytes, payload, {&filter}));
        // The same filter object serves another write and read.
        EXPECT_EQ(bytes, Write(payload, {&filter}));
        EXPECT_TRUE(ReadBack(bytes, payload, {&filter}));
    }
}

TEST(ZFilter, WritesOneZlibStreamThatPlainZlibInflatesToTheUnfilteredBytes)
{
    std::vector<unsigned char> payload = Payload(300000, 7);
    // With no filters the stream gives the unfiltered bytes, length included, which are what the
    // compressed stream has to inflate to.
    std::string plain = Write(payload, {});
    LcUZFilter filter;
    std::string compressed = Write(payload, {&filter});
    ASSERT_GE(compressed.size(), 2u);
    // A zlib header: deflate method, 32 KiB window, check bits.
    EXPECT_EQ((unsigned char)compressed[0] & 0x0F, 8);
    // The first two bytes, read as one big-endian number, must be a multiple of 31. For 0x78 0x9C
    // that is 30876, or 31 times 996.
    EXPECT_EQ((((unsigned char)compressed[0] << 8) | (unsigned char)compressed[1]) % 31, 0);
    EXPECT_LT(compressed.size(), plain.size() * 3 / 4);
    EXPECT_EQ(Inflate(compressed, plain.size()), plain);
}

TEST(ZFilter, ChainsWithTheBlowfishFilterBehindIt)
{
    std::vector<unsigned char> payload = Payload(150000, 3);
    LcUZFilter zfilter(65536);
    LcUBlowfishFilter cipher("chunk key");
    std::string bytes = Write(payload, {&zfilter, &cipher});
    EXPECT_TRUE(ReadBack(bytes, payload, {&zfilter, &cipher}));
    // Shows that the cipher took part: had it passed the bytes through unchanged, the zlib filter
    // alone could have read them.
    EXPECT_FALSE(ReadBack(bytes, payload, {&zfilter}));
}

TEST(ZFilter, ReadsZlibStreamsOneAfterAnotherAndZeroPaddingAfterThem)
{
    // Two zlib streams as two flushes would write them, then padding.
    std::vector<unsigned char> payload = Payload(5000, 11);
    std::string plain = Write(payload, {});
    // The cut falls inside the payload array, so a single array read has to cross from one zlib
    // stream to the next. With 256-byte blocks it also falls inside a block, as 1000 is three
    // blocks and 232 bytes.
    std::string first = plain.substr(0, 1000), second = plain.substr(1000);
    auto compress = [](const std::string &s) {
        // compressBound gives the worst-case length. The variable size holds that room on the way
        // in and the bytes used on the way out, to which the string is then cut.
        std::string out(compressBound((uLong)s.size()), '\0');
        uLongf size = (uLongf)out.size();
        compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(s.data()),
                  (uLong)s.size(), 6);
        out.resize(size);
        return out;
    };
    std::string joined = compress(first) + compress(second);
    LcUZFilter filter(256);
    EXPECT_TRUE(ReadBack(joined, payload, {&filter}));
    // Pads to a multiple of 4096 and never by nothing: 5000 bytes would get 3192 zeros, and 4096
    // would get a further 4096.
    EXPECT_TRUE(ReadBack(joined + std::string(4096 - joined.size() % 4096, '\0'), payload, {&filter}));
}

TEST(ZFilter, RefusesTruncatedAndCorruptedData)
{
    std::vector<unsigned char> payload = Payload(100000, 5);
    LcUZFilter filter(4096);
    std::string bytes = Write(payload, {&filter});
    // The undamaged bytes must read first, or the failures below would not prove that the damage
    // caused them.
    ASSERT_TRUE(ReadBack(bytes, payload, {&filter}));
    // The cuts leave no data, half a header, a header alone, part of the deflate data, data short
    // of its last byte and the four-byte trailer, and a trailer short of one byte. In the last
    // case the payload is complete, so only the missing checksum byte gives the cut away.
    for (size_t cut :
         {size_t(0), size_t(1), size_t(2), bytes.size() / 3, bytes.size() - 5, bytes.size() - 1}) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut);
        EXPECT_FALSE(ReadBack(bytes.substr(0, cut), payload, {&filter}));
    }
    // The first two positions hit the zlib header and the last two the Adler-32 trailer; the
    // others fall in the deflate data.
    for (size_t at :
         {size_t(0), size_t(1), size_t(7), bytes.size() / 2, bytes.size() - 3, bytes.size() - 1}) {
        SCOPED_TRACE(testing::Message() << "flipped byte " << at);
        std::string damaged = bytes;
        // XOR with a nonzero value is sure to change the byte: 0x78 becomes 0x22, whose low four
        // bits no longer name the deflate method.
        damaged[at] = (char)(damaged[at] ^ 0x5A);
        EXPECT_FALSE(ReadBack(damaged, payload, {&filter}));
    }
}

TEST(ZFilter, ReadLimitStopsADecompressionBomb)
{
    // 64 MiB of zeros deflate to about 64 KiB.
    std::vector<unsigned char> zeros(64u << 20, 0);
    LcUZFilter filter;
    std::string bytes = Write(zeros, {&filter});
    ASSERT_LT(bytes.size(), 200000u);
    filter.SetReadLimit(1 << 20);
    EXPECT_FALSE(ReadBack(bytes, zeros, {&filter}));
    // The count may pass the limit by one 65536-byte block at most, far below the 64 MiB the data
    // hold.
    EXPECT_LE(filter.GetBytesInflated(), (1 << 20) + 65536);
    // Zero lifts the limit, and the same bytes then read in full, so the failure above came from
    // the limit and not from the data.
    filter.SetReadLimit(0);
    EXPECT_TRUE(ReadBack(bytes, zeros, {&filter}));
}

TEST(ZFilter, EndWithoutFlushReportsTheLostBytes)
{
    LcUStreamBuffer buffer;
    LcUZFilter filter;
    // The filter is driven by hand here, without a typed stream, because a typed stream would
    // flush at its end and hide the case under test.
    ASSERT_TRUE(filter.WriteBegin(nullptr));
    ASSERT_TRUE(buffer.WriteBegin(nullptr));
    filter.SetSink(&buffer);
    unsigned char *block = nullptr;
    int size = 0;
    ASSERT_TRUE(filter.WriteLock(&block, &size));
    EXPECT_EQ(size, 65536);
    std::memset(block, 'x', 100);
    ASSERT_TRUE(filter.WriteProcess(100));
    // A count beyond the locked block, here 65537, is refused.
    EXPECT_FALSE(filter.WriteProcess(size + 1));
    filter.SetSink(nullptr);
    // The 100 bytes were accepted but no flush followed, so the end has to report them as lost.
    EXPECT_FALSE(filter.WriteEnd());

    // With a flush first, the end succeeds and the bytes are all there.
    LcUStreamBuffer second;
    // The same filter begins again after the failed end, which must leave nothing behind that
    // disturbs the next stream.
    ASSERT_TRUE(filter.WriteBegin(nullptr));
    ASSERT_TRUE(second.WriteBegin(nullptr));
    filter.SetSink(&second);
    ASSERT_TRUE(filter.WriteLock(&block, &size));
    std::memset(block, 'x', 100);
    ASSERT_TRUE(filter.WriteProcess(100));
    ASSERT_TRUE(filter.WriteFlush());
    filter.SetSink(nullptr);
    EXPECT_TRUE(filter.WriteEnd());
    second.WriteEnd();
    std::string compressed(reinterpret_cast<const char *>(second.GetAlignedBuffer()),
                           (size_t)second.GetAlignedUsed());
    EXPECT_EQ(Inflate(compressed, 100), std::string(100, 'x'));
}

TEST(ZFilter, NameAndBufferSize)
{
    LcUZFilter filter(65536);
    EXPECT_STREQ(filter.GetName(), "libzlib");
    EXPECT_EQ(filter.GetBufferSize(), 65536);
    // Sizes are rounded up to a multiple of 8 and then held to at least 64: 1 gives 64, and 1001
    // gives 1008, which is 126 times 8.
    EXPECT_EQ(LcUZFilter(1).GetBufferSize(), 64);
    EXPECT_EQ(LcUZFilter(1001).GetBufferSize(), 1008);
}

namespace
{

// Inflates with plain zlib, offering dictionary when the stream asks for one.
std::string InflateWithDictionary(const std::string &compressed, const std::vector<unsigned char> &dictionary,
                                  size_t expectedSize)
{
    // Zeroing the structure leaves the allocator hooks null, which makes zlib use its own, and
    // gives inflateInit an empty input.
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return "init failed";
    std::string out(expectedSize + 64, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
    z.avail_in = (uInt)compressed.size();
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = (uInt)out.size();
    int result = inflate(&z, Z_FINISH);
    // zlib stops after the header and the dictionary's Adler-32 when a stream needs a dictionary.
    // The dictionary can be set only at this point, is refused if its checksum differs, and the
    // second inflate goes on from where the first stopped.
    if (result == Z_NEED_DICT) {
        if (inflateSetDictionary(&z, dictionary.data(), (uInt)dictionary.size()) != Z_OK) {
            inflateEnd(&z);
            return "dictionary refused";
        }
        result = inflate(&z, Z_FINISH);
    }
    // total_out covers both inflate calls.
    out.resize(z.total_out);
    inflateEnd(&z);
    return result == Z_STREAM_END ? out : "inflate failed";
}

// Deflates with plain zlib and a preset dictionary.
std::string DeflateWithDictionary(const std::string &plain, const std::vector<unsigned char> &dictionary)
{
    z_stream z{};
    deflateInit(&z, 6);
    // The dictionary must be set after deflateInit and before the first deflate call, since its
    // Adler-32 is written into the zlib header.
    deflateSetDictionary(&z, dictionary.data(), (uInt)dictionary.size());
    // The output has worst-case room, so a single deflate call with Z_FINISH can complete the
    // stream; any other outcome returns an empty string.
    std::string out(deflateBound(&z, (uLong)plain.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.data()));
    z.avail_in = (uInt)plain.size();
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = (uInt)out.size();
    int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return result == Z_STREAM_END ? out : std::string();
}

} // namespace

TEST(ZFilter, HuffmanOnlyStrategyWritesNoBackReferences)
{
    // A short phrase repeated: matches make it tiny, Huffman codes alone
    // cannot go below about two bits a byte for its eight symbols.
    std::vector<unsigned char> payload(200000);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = (unsigned char)("abcdefgh"[i % 8]);
    std::string plain = Write(payload, {});
    LcUZFilter normal, huffman;
    huffman.SetStrategy(LcUZFilter::eHUFFMAN_ONLY);
    EXPECT_EQ(huffman.GetStrategy(), 2);
    std::string matched = Write(payload, {&normal});
    std::string coded = Write(payload, {&huffman});
    EXPECT_LT(matched.size(), 2000u);
    // Eight equally frequent symbols cost about three bits each, so 200000 bytes come to roughly
    // 75000, between the bounds of 40000 and 100000. With matches allowed, the same data must stay
    // under 2000.
    EXPECT_GT(coded.size(), payload.size() / 5);
    EXPECT_LT(coded.size(), payload.size() / 2);
    EXPECT_EQ(Inflate(coded, plain.size()), plain);
    // The strategy affects only how deflate chooses its codes, so a filter with the default one
    // reads these bytes too.
    EXPECT_TRUE(ReadBack(coded, payload, {&normal}));

    // Unknown strategies fall back to the default; setting it back gives
    // the default's bytes again on the same filter.
    huffman.SetStrategy(99);
    EXPECT_EQ(huffman.GetStrategy(), LcUZFilter::eDEFAULT_STRATEGY);
    EXPECT_EQ(Write(payload, {&huffman}), matched);
}

TEST(ZFilter, PresetDictionaryIsNamedInTheHeaderAndOfferedOnReading)
{
    const std::vector<unsigned char> zeros(8, 0);
    // As long as the other dictionary but with different bytes, so it is the checksum and not the
    // length that has to tell them apart.
    const std::vector<unsigned char> other = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<unsigned char> payload = Payload(100000, 13);
    std::string plain = Write(payload, {});

    LcUZFilter writer;
    writer.SetDictionary(zeros.data(), (int)zeros.size());
    ASSERT_TRUE(writer.HasDictionary());
    std::string bytes = Write(payload, {&writer});
    ASSERT_GE(bytes.size(), 6u);
    // FDICT set, then the dictionary's Adler-32, big-endian.
    EXPECT_TRUE((unsigned char)bytes[1] & 0x20);
    // The inner call returns Adler-32's starting value, over which the outer one sums the
    // dictionary.
    uLong id = adler32(adler32(0, nullptr, 0), zeros.data(), (uInt)zeros.size());
    // The id follows the two header bytes, most significant byte first. Going through unsigned
    // char keeps values of 0x80 and above from being sign-extended into the higher bits.
    uLong stored = ((uLong)(unsigned char)bytes[2] << 24) | ((uLong)(unsigned char)bytes[3] << 16) |
                   ((uLong)(unsigned char)bytes[4] << 8) | (uLong)(unsigned char)bytes[5];
    EXPECT_EQ(stored, id);
    EXPECT_EQ(InflateWithDictionary(bytes, zeros, plain.size()), plain);

    // A reader needs the dictionary, and exactly that one.
    LcUZFilter reader;
    EXPECT_FALSE(ReadBack(bytes, payload, {&reader}));
    reader.SetDictionary(other.data(), (int)other.size());
    EXPECT_FALSE(ReadBack(bytes, payload, {&reader}));
    reader.SetDictionary(zeros.data(), (int)zeros.size());
    EXPECT_TRUE(ReadBack(bytes, payload, {&reader}));
    // Plain zlib's dictionary streams read too, and a held dictionary is
    // only offered: data without one reads as before.
    EXPECT_TRUE(ReadBack(DeflateWithDictionary(plain, zeros), payload, {&reader}));
    LcUZFilter none;
    EXPECT_TRUE(ReadBack(Write(payload, {&none}), payload, {&reader}));
    reader.ClearDictionary();
    EXPECT_FALSE(reader.HasDictionary());
    EXPECT_FALSE(ReadBack(bytes, payload, {&reader}));

    // Taken back from the writer, the next stream is plain again.
    writer.ClearDictionary();
    std::string undictionaried = Write(payload, {&writer});
    EXPECT_FALSE((unsigned char)undictionaried[1] & 0x20);
    EXPECT_EQ(Inflate(undictionaried, plain.size()), plain);
}

TEST(ZFilter, DictionaryAndStrategyTogetherStillRoundTrip)
{
    const std::vector<unsigned char> zeros(8, 0);
    std::vector<unsigned char> payload = Payload(70000, 17);
    LcUZFilter filter(4096);
    filter.SetStrategy(LcUZFilter::eHUFFMAN_ONLY);
    filter.SetDictionary(zeros.data(), (int)zeros.size());
    std::string bytes = Write(payload, {&filter});
    EXPECT_EQ(InflateWithDictionary(bytes, zeros, Write(payload, {}).size()), Write(payload, {}));
    EXPECT_TRUE(ReadBack(bytes, payload, {&filter}));
    // Truncated right after the header that asks for the dictionary.
    EXPECT_FALSE(ReadBack(bytes.substr(0, 6), payload, {&filter}));
}

TEST(ZFilter, EachZlibStreamKeepsTheSettingsOfWhereItBegan)
{
    // Settings taken back before the held bytes reach zlib still hold for
    // the stream that began under them; the next stream, begun at the
    // flush, takes the settings of then.
    const std::vector<unsigned char> zeros(8, 0);
    LcUStreamBuffer buffer;
    LcUZFilter filter;
    // Set before WriteBegin, because that is where the first zlib stream takes its settings.
    filter.SetDictionary(zeros.data(), (int)zeros.size());
    ASSERT_TRUE(filter.WriteBegin(nullptr));
    ASSERT_TRUE(buffer.WriteBegin(nullptr));
    filter.SetSink(&buffer);
    // The first stream already holds its own copy of the dictionary, so this clearing first counts
    // at the flush, where the second stream begins.
    filter.ClearDictionary();
    unsigned char *block = nullptr;
    int size = 0;
    ASSERT_TRUE(filter.WriteLock(&block, &size));
    std::memset(block, 'a', 100);
    ASSERT_TRUE(filter.WriteProcess(100));
    ASSERT_TRUE(filter.WriteFlush());
    ASSERT_TRUE(filter.WriteLock(&block, &size));
    std::memset(block, 'b', 100);
    ASSERT_TRUE(filter.WriteProcess(100));
    // The second stream needs its own flush: without it the 'b' bytes would stay in the filter and
    // WriteEnd would return 0.
    ASSERT_TRUE(filter.WriteFlush());
    filter.SetSink(nullptr);
    EXPECT_TRUE(filter.WriteEnd());
    buffer.WriteEnd();
    std::string both(reinterpret_cast<const char *>(buffer.GetAlignedBuffer()),
                     (size_t)buffer.GetAlignedUsed());
    ASSERT_GE(both.size(), 6u);
    // Bit 0x20 of the second header byte is zlib's preset dictionary flag.
    EXPECT_TRUE((unsigned char)both[1] & 0x20);
    // The first stream ends where plain zlib, given the dictionary, stops.
    z_stream z{};
    ASSERT_EQ(inflateInit(&z), Z_OK);
    std::string out(256, '\0');
    z.next_in = reinterpret_cast<Bytef *>(both.data());
    z.avail_in = (uInt)both.size();
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = (uInt)out.size();
    ASSERT_EQ(inflate(&z, Z_FINISH), Z_NEED_DICT);
    ASSERT_EQ(inflateSetDictionary(&z, zeros.data(), (uInt)zeros.size()), Z_OK);
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(out.substr(0, z.total_out), std::string(100, 'a'));
    // inflate stops at the end of the first stream and leaves the rest in avail_in. If 17 of 40
    // bytes were left, the second stream would start at offset 23.
    std::string second = both.substr(both.size() - z.avail_in);
    inflateEnd(&z);
    EXPECT_FALSE((unsigned char)second[1] & 0x20);
    // Plain uncompress offers no dictionary, so success here confirms that the second stream was
    // written without one.
    EXPECT_EQ(Inflate(second, 100), std::string(100, 'b'));
}

// The zlib filter's segment encoder: a run of bytes encoded alone gives the
// bytes the filter writes for it between two flushes, for every level,
// strategy, dictionary and size, however the filter's buffers cut the run.
#include <gtest/gtest.h>

#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"
#include "ZFilterTestSupport.h"
#include "stream/LcUZFilter.h"

namespace
{

using zfiltertest::Bytes;

Bytes Payload(size_t n, unsigned seed)
{
    return zfiltertest::Payload(n, seed, "pipe rack storey 4 ");
}

// What the filter writes for data between the stream's begin and its one flush.
Bytes Streamed(LcUZFilter *filter, const Bytes &data)
{
    LcUStreamBuffer buffer;
    LcUWriteStream writer(&buffer);
    writer.AddActiveFilter(filter);
    EXPECT_TRUE(writer.Begin(0, 0));
    writer.WriteNat8Array(data.data(), (long)data.size());
    EXPECT_TRUE(writer.End());
    const unsigned char *bytes = buffer.GetAlignedBuffer();
    return bytes ? Bytes(bytes, bytes + buffer.GetAlignedSize()) : Bytes();
}

Bytes Inflated(const Bytes &compressed, const Bytes &dictionary, size_t size)
{
    Bytes out(size + 1);
    z_stream z{};
    EXPECT_EQ(inflateInit(&z), Z_OK);
    z.next_in = const_cast<unsigned char *>(compressed.data());
    z.avail_in = (uInt)compressed.size();
    z.next_out = out.data();
    z.avail_out = (uInt)out.size();
    int result = inflate(&z, Z_FINISH);
    if (result == Z_NEED_DICT) {
        EXPECT_EQ(inflateSetDictionary(&z, dictionary.data(), (uInt)dictionary.size()), Z_OK);
        result = inflate(&z, Z_FINISH);
    }
    EXPECT_EQ(result, Z_STREAM_END);
    out.resize(out.size() - z.avail_out);
    inflateEnd(&z);
    return out;
}

TEST(ZFilterSegments, AnEncodedRunIsTheFiltersOwnOutputForIt)
{
    const Bytes text = Payload(300, 9);
    const Bytes zeros(8, 0);
    struct Dictionary
    {
        const char *name;
        const Bytes *bytes;
    };
    const Dictionary dictionaries[] = {{"none", nullptr}, {"8 zeros", &zeros}, {"300 bytes of text", &text}};
    const int strategies[] = {LcUZFilter::eDEFAULT_STRATEGY, LcUZFilter::eFILTERED, LcUZFilter::eHUFFMAN_ONLY,
                              LcUZFilter::eRLE, LcUZFilter::eFIXED};
    // Multiples of 8: a binary stream pads what it writes to 8 bytes.
    for (size_t size : {size_t(8), size_t(70000), size_t(300000)}) {
        const Bytes data = Payload(size, (unsigned)size);
        for (int level : {-1, 1, 6, 9}) {
            for (int strategy : strategies) {
                for (const Dictionary &dictionary : dictionaries) {
                    // A 64-byte buffer hands deflate the run in thousands of
                    // pieces; the default one in a few.
                    for (int bufferSize : {64, LcUZFilter::kDefaultBufferSize}) {
                        SCOPED_TRACE("size " + std::to_string(size) + " level " + std::to_string(level) +
                                     " strategy " + std::to_string(strategy) + " dictionary " +
                                     dictionary.name + " buffer " + std::to_string(bufferSize));
                        LcUZFilter filter(bufferSize, level);
                        filter.SetStrategy(strategy);
                        if (dictionary.bytes)
                            filter.SetDictionary(dictionary.bytes->data(), (int)dictionary.bytes->size());
                        auto encoder = filter.MakeSegmentEncoder();
                        ASSERT_NE(encoder, nullptr);
                        Bytes encoded;
                        ASSERT_EQ(encoder->Encode(data.data(), data.size(), &encoded),
                                  LcUStreamFilter::SegmentEncoder::eENCODED);
                        const Bytes streamed = Streamed(&filter, data);
                        ASSERT_EQ(encoded.size(), streamed.size());
                        EXPECT_TRUE(encoded == streamed);
                        EXPECT_TRUE(Inflated(encoded, dictionary.bytes ? *dictionary.bytes : Bytes(), size) ==
                                    data);
                    }
                }
            }
        }
    }
}

TEST(ZFilterSegments, AnEncoderKeepsTheSettingsOfWhenItWasMade)
{
    const Bytes data = Payload(50000, 3);
    LcUZFilter filter;
    filter.SetStrategy(LcUZFilter::eHUFFMAN_ONLY);
    const unsigned char zeros[8] = {};
    filter.SetDictionary(zeros, 8);
    auto encoder = filter.MakeSegmentEncoder();
    const Bytes huffman = Streamed(&filter, data);
    filter.SetStrategy(LcUZFilter::eDEFAULT_STRATEGY);
    filter.ClearDictionary();
    const Bytes plain = Streamed(&filter, data);
    ASSERT_FALSE(huffman == plain);
    Bytes encoded;
    ASSERT_EQ(encoder->Encode(data.data(), data.size(), &encoded), LcUStreamFilter::SegmentEncoder::eENCODED);
    EXPECT_TRUE(encoded == huffman);
    // Several threads may share one encoder: it holds no state of a run.
    Bytes again;
    ASSERT_EQ(encoder->Encode(data.data(), data.size(), &again), LcUStreamFilter::SegmentEncoder::eENCODED);
    EXPECT_TRUE(again == huffman);
}

TEST(ZFilterSegments, LevelZeroOffersNoEncoder)
{
    // Stored blocks end where the filter's buffers do: a run encoded alone
    // could differ from what the filter writes.
    LcUZFilter stored(LcUZFilter::kDefaultBufferSize, 0);
    EXPECT_EQ(stored.MakeSegmentEncoder(), nullptr);
    LcUZFilter fast(LcUZFilter::kDefaultBufferSize, 1);
    EXPECT_NE(fast.MakeSegmentEncoder(), nullptr);
}

} // namespace

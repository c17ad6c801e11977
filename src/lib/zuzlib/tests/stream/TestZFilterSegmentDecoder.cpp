// The zlib filter's segment decoder: bytes decoded alone give what the
// filter reads from them, and whatever the filter refuses (cut short,
// damaged, another dictionary, beyond its limit) the decoder refuses too,
// as it does bytes that decode to more than it was asked to hold.
#include <gtest/gtest.h>

#include <zlib.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "ZFilterTestSupport.h"
#include "stream/LcUZFilter.h"

namespace
{

using zfiltertest::Bytes;

Bytes Payload(size_t n, unsigned seed)
{
    return zfiltertest::Payload(n, seed, "slab and column ");
}

// One zlib stream of data, deflated against dictionary when it is given.
Bytes Deflated(const Bytes &data, const Bytes &dictionary = Bytes())
{
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 6), Z_OK);
    if (!dictionary.empty()) {
        EXPECT_EQ(deflateSetDictionary(&z, dictionary.data(), (uInt)dictionary.size()), Z_OK);
    }
    Bytes out(deflateBound(&z, (uLong)data.size()) + 16);
    z.next_in = const_cast<unsigned char *>(data.data());
    z.avail_in = (uInt)data.size();
    z.next_out = out.data();
    z.avail_out = (uInt)out.size();
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

Bytes Joined(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What the filter reads from bytes, to their end, as the segment file's
// decoding does; 0 when the read fails.
int FilterReads(LcUZFilter *filter, const Bytes &bytes, Bytes *out)
{
    out->clear();
    LcUStreamBuffer buffer;
    if (!bytes.empty())
        buffer.SetBuffer(const_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                         LcUStreamBuffer::eHINT_COPY);
    if (!filter->ReadBegin(nullptr) || !buffer.ReadBegin(nullptr))
        return 0;
    filter->SetSink(&buffer);
    int ok = 1;
    for (;;) {
        const unsigned char *block = nullptr;
        int size = 0;
        if (!filter->ReadLock(&block, &size)) {
            ok = 0;
            break;
        }
        if (!block || size == 0)
            break;
        out->insert(out->end(), block, block + size);
        if (!filter->ReadProcess(size)) {
            ok = 0;
            break;
        }
    }
    filter->SetSink(nullptr);
    filter->ReadEnd();
    buffer.ReadEnd();
    return ok;
}

} // namespace

TEST(ZFilterSegmentDecoder, DecodesWhatTheFilterReadsAndRefusesWhatItRefuses)
{
    const Bytes payload = Payload(70000, 3);
    const Bytes other = Payload(3000, 4);
    const Bytes dictionary(4096, 0);
    const Bytes zeros(size_t(8) << 20, 0);
    const Bytes whole = Deflated(payload);
    Bytes flipped = whole;
    flipped[whole.size() / 2] ^= 0x5a;
    Bytes trailer_flipped = whole;
    trailer_flipped[whole.size() - 2] ^= 0x01;
    struct Case
    {
        const char *what;
        Bytes bytes;
        Bytes dictionary; // the filter's when the decoder is made
        long long limit;  // the filter's read limit
        size_t most;      // the decoder's room
        int filter_reads; // the filter reads it soundly
        int decoded;      // the decoder's answer
        Bytes expected;   // what the filter reads, and the decoder gives when it decodes
    };
    const size_t room = payload.size() + other.size();
    const std::vector<Case> cases = {
        {"one zlib stream", whole, {}, 0, room, 1, 1, payload},
        {"two one after the other",
         Joined(whole, Deflated(other)),
         {},
         0,
         room,
         1,
         1,
         Joined(payload, other)},
        {"zero padding after them", Joined(whole, Bytes(100, 0)), {}, 0, room, 1, 1, payload},
        {"nothing at all", {}, {}, 0, room, 1, 1, {}},
        {"only padding", Bytes(8, 0), {}, 0, room, 1, 1, {}},
        {"cut inside the data",
         Bytes(whole.begin(), whole.begin() + (long)whole.size() / 2),
         {},
         0,
         room,
         0,
         0,
         {}},
        {"cut inside the trailer", Bytes(whole.begin(), whole.end() - 1), {}, 0, room, 0, 0, {}},
        {"a byte of the data damaged", flipped, {}, 0, room, 0, 0, {}},
        {"a byte of the trailer damaged", trailer_flipped, {}, 0, room, 0, 0, {}},
        {"a stream that is no zlib stream after one", Joined(whole, Bytes(16, 0x41)), {}, 0, room, 0, 0, {}},
        {"deflated against the dictionary held", Deflated(payload, dictionary), dictionary, 0, room, 1, 1,
         payload},
        {"asking for a dictionary not held", Deflated(payload, dictionary), {}, 0, room, 0, 0, {}},
        {"asking for another dictionary", Deflated(payload, Bytes(4096, 1)), dictionary, 0, room, 0, 0, {}},
        {"inflating to just the limit", whole, {}, (long long)payload.size(), room, 1, 1, payload},
        {"inflating beyond the limit", whole, {}, (long long)payload.size() - 1, room, 0, 0, {}},
        // The filter reads it; the decoder holds no more than it was asked to.
        {"decoding to just its room", whole, {}, 0, payload.size(), 1, 1, payload},
        {"decoding beyond its room", whole, {}, 0, payload.size() - 1, 1, 0, payload},
        // A room far beyond what the bytes can inflate to is not taken
        // before the data shows it: a stored size that lies costs nothing.
        {"a room of a terabyte for a small stream", whole, {}, 0, size_t(1) << 40, 1, 1, payload},
        // Data that deflate shrinks the most still fits the room its bytes
        // can give.
        {"the most compressible data", Deflated(zeros), {}, 0, size_t(1) << 40, 1, 1, zeros},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LcUZFilter filter(4096);
        if (!c.dictionary.empty())
            filter.SetDictionary(c.dictionary.data(), (int)c.dictionary.size());
        filter.SetReadLimit(c.limit);
        Bytes read;
        EXPECT_EQ(FilterReads(&filter, c.bytes, &read), c.filter_reads);
        if (c.filter_reads) {
            EXPECT_EQ(read, c.expected);
        }
        std::shared_ptr<const LcUStreamFilter::SegmentDecoder> decoder = filter.MakeSegmentDecoder();
        ASSERT_NE(decoder, nullptr);
        // The decoder keeps the settings of when it was made.
        filter.ClearDictionary();
        filter.SetReadLimit(0);
        Bytes decoded(5, 0xee);
        EXPECT_EQ(decoder->Decode(c.bytes.data(), c.bytes.size(), c.most, &decoded), c.decoded);
        EXPECT_EQ(decoded, c.decoded ? c.expected : Bytes());
    }
}

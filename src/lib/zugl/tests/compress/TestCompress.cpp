// Geometry compression: the byte sequences of the index list and strip
// lengths, quantisation round trips within their steps, and damaged input.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "ZuglTestStreams.h"
#include "compress/ZuglCompress.h"
#include "compress/ZuglCompressCoder.h"
#include "value/ZuglArray2f.h"
#include "value/ZuglArray3f.h"
#include "value/ZuglArray4f.h"
#include "value/ZuglArrayi.h"

namespace
{

using Bytes = std::vector<unsigned char>;

// Gives the tests the raw token bytes of an index list, with no element count in front.
// DecodeIndexList must therefore be told the count separately.
Bytes Encode(const std::vector<int> &values)
{
    Bytes out;
    ZuglCompressCoder::EncodeIndexList(values.data(), (int)values.size(), &out);
    return out;
}

// The defaults of 0 matter. With a coordinate step of 0 the coordinates are stored as a plain
// table of floats, and with a normal precision of 0 a record cannot read quantised normals. Tests
// pass a non-zero value for just the attributes they want quantised.
ZuglCompress Record(unsigned flags, int normalBits = 0, int colourBits = 0, int texBits = 0,
                    float coordStep = 0)
{
    ZuglCompress c;
    c.SetFlags(flags);
    c.SetNormalPrecision((unsigned char)normalBits);
    c.SetColourPrecision((unsigned char)colourBits);
    c.SetTextureCoordinatePrecision((unsigned char)texBits);
    c.SetCoordinatePrecision(coordStep);
    return c;
}


} // namespace

// Pins the exact bytes as well as the round trip, because a matching change to encoder and decoder
// would still break streams that are already stored.
TEST(ZuglCompress, IndexListTokens)
{
    // Holds 0 to 5000 followed by a second 1. That last element, at position 5001, repeats the one
    // at position 1, so the distance between them is 5000.
    std::vector<int> far(5002, 0);
    for (int i = 0; i < 5001; ++i)
        far[(size_t)i] = i;
    far[5001] = 1;
    // Fresh values count up from 0, and a low token n stands for n + 1 of them: 0x02 gives 0, 1,
    // 2. An absolute value does not move that counter, so in 5, 0, 1 the token 0x01 after the 5
    // still yields 0 and 1. 0x43 copies the element three places back.
    struct Case
    {
        const char *name;
        std::vector<int> values;
        // 0x80 + n repeats the previous element n + 1 times. One token covers 64 repeats at most
        // here, so 65 repeats become 0xBF (64) and 0x80 (1). Negative markers are 0xD0 + (-v - 1),
        // which turns -6 into 0xD5. Absolute values are big-endian: 0xF0 with two bytes for 7,
        // 0xF1 with four for 0x12345.
        Bytes bytes;
    } cases[] = {
        {"ten equal", std::vector<int>(10, 0), {0x00, 0x88}},
        {"0 1 2 0 1 2", {0, 1, 2, 0, 1, 2}, {0x02, 0xF0, 0x00, 0x00, 0x43, 0x43}},
        {"strip 5 0 1", {5, 0, 1}, {0xF0, 0x00, 0x05, 0x01}},
        {"65 repeats", std::vector<int>(66, 0), {0x00, 0xBF, 0x80}},
        {"markers", {-6, -1, 0}, {0xD5, 0xD0, 0x00}},
        {"far and big", {0, 7, 0x12345}, {0x00, 0xF0, 0x00, 0x07, 0xF1, 0x00, 0x01, 0x23, 0x45}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encode(c.values), c.bytes);
        std::vector<int> back;
        // The decoder reports how many bytes it took, since in a stream other data can follow the
        // list. Checking it against the full size shows that no token is left over or read twice.
        size_t used = 0;
        ASSERT_TRUE(ZuglCompressCoder::DecodeIndexList(c.bytes.data(), c.bytes.size(), (int)c.values.size(),
                                                       &back, &used));
        EXPECT_EQ(back, c.values);
        EXPECT_EQ(used, c.bytes.size());
    }
    // 5000 elements later: an absolute value, not a back reference.
    Bytes farBytes = Encode(far);
    // The tail is compared alone, as the bytes before it merely encode the long ascending run.
    EXPECT_EQ(Bytes(farBytes.end() - 3, farBytes.end()), (Bytes{0xF0, 0x00, 0x01}));
    // A value 100 back is a far back reference.
    std::vector<int> hundred;
    for (int i = 0; i < 101; ++i)
        hundred.push_back(i);
    // This element is at position 101 and its twin at position 1, so the distance is 100. It is
    // written as 0xE0 followed by the distance in a byte of its own, where the distance 3 above
    // fits inside a single token.
    hundred.push_back(1);
    Bytes h = Encode(hundred);
    EXPECT_EQ(Bytes(h.end() - 2, h.end()), (Bytes{0xE0, 100}));
}

// Each list breaks one rule of the decoder, which has to refuse it by returning false rather than
// read outside its input or its output.
TEST(ZuglCompress, CorruptIndexListsAreRefused)
{
    struct Case
    {
        const char *name;
        // In the reference cases 0x00 first yields one element, so distance 5 points before the
        // start and distance 0 at the element still being decoded. 0x81 asks for two repeats with
        // nothing before it. 0x05 means six fresh values where three are wanted, and 0xF1 needs
        // four bytes but finds two.
        Bytes bytes;
        // The element count the caller expects. It decides whether a list is too long or too
        // short: 0x00 is one complete element, yet it fails when two are asked for.
        int n;
    } cases[] = {
        {"not a token", {0xC3}, 1},
        {"not a token high", {0xF7}, 1},
        {"back reference before the start", {0x00, 0x45}, 2},
        {"zero distance", {0x00, 0x40}, 2},
        {"far reference before the start", {0x00, 0xE1, 0x00}, 2},
        {"repeat first", {0x81}, 2},
        {"run past the count", {0x05}, 3},
        {"short absolute", {0xF1, 0x00, 0x01}, 1},
        {"short list", {0x00}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> out;
        // The null last argument is allowed for callers that do not need the number of bytes used.
        EXPECT_FALSE(ZuglCompressCoder::DecodeIndexList(c.bytes.data(), c.bytes.size(), c.n, &out, nullptr));
        // A refused list may leave a partly filled output, but not one that has grown past the
        // requested count.
        EXPECT_LE(out.size(), (size_t)c.n);
    }
}

// Checks both strip tables at byte level. Lengths are packed as bit fields of a common width,
// while indices go straight through the token coder after their count.
TEST(ZuglCompress, StripLengthsAndIndicesBytes)
{
    ZuglLayer layer;
    ZuglCompress record = Record(ZuglCompress::eALL);
    ZuglArrayi lengths;
    // Three different lengths, so the table of distinct values is as long as the list itself.
    lengths.SetNum(3);
    lengths.Set(0, 3);
    lengths.Set(1, 4);
    lengths.Set(2, 12);
    std::string bytes = WriteWith([&](LcUWriteStream &s) { record.WriteStripLengths(&s, lengths); });
    // Int32 3, Nat8 5 (padded), Int32 3, one word 00011 00100 01100 0...
    const unsigned char expected[] = {3, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0};
    // The size is asserted before the copies below, which would otherwise read past the end of a
    // short string.
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(std::string(bytes.data(), 12), std::string((const char *)expected, 12));
    unsigned word;
    std::memcpy(&word, bytes.data() + 12, 4);
    // Fields fill the word from its top bit downwards, five bits each: 3 lands at bit 27, 4 at bit
    // 22 and 12 at bit 17. The 17 bits left over stay zero.
    EXPECT_EQ(word, (3u << 27) | (4u << 22) | (12u << 17));
    ZuglArrayi back;
    EXPECT_EQ(ReadWith(bytes, [&](LcUReadStream &s) { record.ReadStripLengths(&s, &back); }), 0);
    EXPECT_TRUE(back.Equals(lengths));

    // The same values as the 5, 0, 1 case of the token test, so the bytes after the count must be
    // the same four tokens.
    ZuglArrayi indices;
    indices.SetNum(3);
    indices.Set(0, 5);
    indices.Set(1, 0);
    indices.Set(2, 1);
    bytes = WriteWith([&](LcUWriteStream &s) { record.WriteStripIndices(&s, indices); });
    const unsigned char strip[] = {3, 0, 0, 0, 0xF0, 0x00, 0x05, 0x01};
    EXPECT_EQ(bytes.substr(0, 8), std::string((const char *)strip, 8));
    // The array still holds the three lengths at this point, so the read has to replace its
    // contents.
    EXPECT_EQ(ReadWith(bytes, [&](LcUReadStream &s) { record.ReadStripIndices(&s, &back); }), 0);
    EXPECT_TRUE(back.Equals(indices));
}

// Covers three layouts of a coordinate array: nothing, a float table with index tokens, and a
// quantised table, which is marked by a negative count.
TEST(ZuglCompress, CoordinatesEmptyAllEqualAndQuantised)
{
    ZuglLayer layer;
    ZuglCompress record = Record(ZuglCompress::eALL);
    ZuglArray3f empty, back;
    std::string bytes = WriteWith([&](LcUWriteStream &s) { record.WriteCoords(&s, empty); });
    // Two 32-bit zeros, the element count and the table size. An empty array still writes both.
    EXPECT_EQ(bytes.substr(0, 8), std::string(8, '\0'));
    // Starts with two elements so that the read must empty the array, not just leave it alone.
    back.SetNum(2);
    EXPECT_EQ(ReadWith(bytes, [&](LcUReadStream &s) { record.ReadCoords(&s, &back); }), 0);
    EXPECT_EQ(back.GetNum(), 0);

    ZuglArray3f equal;
    equal.SetNum(10);
    for (int i = 0; i < 10; ++i)
        equal.Set(i, ZuglVec3f(1, 2, 3));
    bytes = WriteWith([&](LcUWriteStream &s) { record.WriteCoords(&s, equal); });
    // 10, float table of 3 floats, then tokens 0x00 0x88.
    ASSERT_GE(bytes.size(), 22u);
    // The tokens start at byte 20: 4 for the count, 4 for the table size and 12 for the single
    // tuple. 0x00 names that tuple for the first element and 0x88 repeats it nine times.
    EXPECT_EQ((unsigned char)bytes[20], 0x00);
    EXPECT_EQ((unsigned char)bytes[21], 0x88);
    EXPECT_EQ(ReadWith(bytes, [&](LcUReadStream &s) { record.ReadCoords(&s, &back); }), 0);
    EXPECT_TRUE(back.Equals(equal));

    // p = 0.01 over (1, 0, 0), n = 100: quantised, widths (7, 0, 0).
    ZuglCompress fine = Record(ZuglCompress::eALL, 0, 0, 0, 0.01f);
    // Only x varies, from 0 to 1 in 99 equal steps. The y and z extents are 0, so these axes need
    // no bits.
    ZuglArray3f line;
    line.SetNum(100);
    for (int i = 0; i < 100; ++i)
        line.Set(i, ZuglVec3f(i / 99.0f, 5, -2));
    bytes = WriteWith([&](LcUWriteStream &s) { fine.WriteCoords(&s, line); });
    int count;
    std::memcpy(&count, bytes.data(), 4);
    // The sign tells the reader that a quantised header follows; the magnitude is still the
    // element count.
    EXPECT_EQ(count, -100);
    // After -100, p and six singles: the four widths.
    EXPECT_EQ((unsigned char)bytes[32], 7);
    EXPECT_EQ((unsigned char)bytes[33], 0);
    EXPECT_EQ((unsigned char)bytes[34], 0);
    EXPECT_EQ(ReadWith(bytes, [&](LcUReadStream &s) { fine.ReadCoords(&s, &back); }), 0);
    ASSERT_EQ(back.GetNum(), 100);
    for (int i = 0; i < 100; ++i) {
        // Rounding to the nearest level can move x by half a step at most; the small extra term
        // allows for float error.
        EXPECT_NEAR(back.Get(i).x, line.Get(i).x, 0.01 * 0.5 + 1e-6);
        // A zero-width axis is rebuilt from the bounds in the header alone, so it comes back
        // exact.
        EXPECT_EQ(back.Get(i).y, 5.0f);
        EXPECT_EQ(back.Get(i).z, -2.0f);
    }
}

// Random data of a realistic size, with the four attribute arrays written one after another into
// one stream. A reader that took too few or too many bytes for one array would spoil the next.
TEST(ZuglCompress, QuantisedRoundTripsStayWithinTheirSteps)
{
    ZuglLayer layer;
    const int n = 5000;
    // A fixed seed gives the same input in each run, so a failure can be reproduced.
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> u(-50.0f, 50.0f), unit(0.0f, 1.0f);
    ZuglArray3f coords, normals;
    ZuglArray4f colours;
    ZuglArray2f tex;
    coords.SetNum(n);
    normals.SetNum(n);
    colours.SetNum(n);
    tex.SetNum(n);
    for (int i = 0; i < n; ++i) {
        coords.Set(i, ZuglVec3f(u(rng), u(rng), u(rng) / 10));
        ZuglVec3f v(u(rng), u(rng), u(rng));
        v /= std::sqrt(v.Dot(v));
        // Mixes in normals that lie exactly on an axis. They are stored as negative markers
        // instead of table entries, so both paths occur in one list.
        if (i % 7 == 0)
            v.SetValue(0, 0, -1);
        normals.Set(i, v);
        colours.Set(i, ZuglVec4f(unit(rng), unit(rng), unit(rng), i % 3 ? 1.0f : 0.5f));
        tex.Set(i, ZuglVec2f(unit(rng) * 4, unit(rng)));
    }
    // The bit count serves normals, colours and texture coordinates; the step applies to
    // coordinates alone. The two are independent, so fine bits may go with a coarse step.
    struct Case
    {
        int bits;
        float step;
    } cases[] = {{8, 0.01f}, {12, 0.001f}, {16, 0.1f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bits);
        ZuglCompress record = Record(ZuglCompress::eALL, c.bits, c.bits, c.bits, c.step);
        std::string bytes = WriteWith([&](LcUWriteStream &s) {
            record.WriteCoords(&s, coords);
            record.WriteNormals(&s, normals);
            record.WriteColours(&s, colours);
            record.WriteTexCoords(&s, tex);
        });
        ZuglArray3f c2, n2;
        ZuglArray4f col2;
        ZuglArray2f t2;
        // The reads must follow the order of the writes, as nothing in these calls names the array
        // that comes next.
        ASSERT_EQ(ReadWith(bytes,
                           [&](LcUReadStream &s) {
                               record.ReadCoords(&s, &c2);
                               record.ReadNormals(&s, &n2);
                               record.ReadColours(&s, &col2);
                               record.ReadTexCoords(&s, &t2);
                           }),
                  0);
        ASSERT_EQ(c2.GetNum(), n);
        ASSERT_EQ(n2.GetNum(), n);
        // Normal components are signed, so one bit goes to the sign: 8 bits give levels up to 127.
        // Colours and texture coordinates use the full unsigned range, up to 255.
        double m = (1 << (c.bits - 1)) - 1, top = (1 << c.bits) - 1;
        for (int i = 0; i < n; ++i) {
            for (int a = 0; a < 3; ++a) {
                // Step of an axis is extent / floor(extent / p), a little above p.
                EXPECT_NEAR(c2.Get(i)[a], coords.Get(i)[a], c.step * 0.5 + c.step * 0.01 + 1e-4);
                // The tolerance is a whole level and not half of one, because normal components
                // are cut towards zero rather than rounded.
                EXPECT_NEAR(n2.Get(i)[a], normals.Get(i)[a], 1.0 / m + 1e-6);
            }
            for (int a = 0; a < 4; ++a)
                EXPECT_NEAR(col2.Get(i)[a], colours.Get(i)[a], 1.0 / top + 1e-6);
            // The first texture coordinate spans up to 4 and the second up to 1. The levels are
            // spread over that span, so the allowed error grows with it.
            EXPECT_NEAR(t2.Get(i)[0], tex.Get(i)[0], 4.0 / top + 1e-5);
            EXPECT_NEAR(t2.Get(i)[1], tex.Get(i)[1], 1.0 / top + 1e-5);
        }
        // The exact axis normal reads back exactly.
        EXPECT_EQ(n2.Get(0), ZuglVec3f(0, 0, -1));
    }
}

// Checks the codes themselves, which the tolerances of the round trip test would not pin down.
TEST(ZuglCompress, NormalAndColourCodes)
{
    ZuglLayer layer;
    ZuglCompress record = Record(ZuglCompress::eALL, 8, 8);
    ZuglArray3f normals, back;
    normals.SetNum(2);
    normals.Set(0, ZuglVec3f(0, 0, -1));
    normals.Set(1, ZuglVec3f(0.6f, 0.8f, 0));
    std::string bytes = WriteWith([&](LcUWriteStream &s) { record.WriteNormals(&s, normals); });
    // -2, distinct 1, one word (76, 101, 0 in 8 bits), tokens D5 00.
    unsigned word;
    std::memcpy(&word, bytes.data() + 8, 4);
    // At 8 bits the scale is 127: 0.6 gives 76.2 and 0.8 gives 101.6, stored as 76 and 101. The
    // first normal is absent from the table, since an axis direction needs no entry.
    EXPECT_EQ(word, (76u << 24) | (101u << 16));
    // 0xD5 is the marker -6, which stands for (0, 0, -1). The 0x00 after it is the first table
    // entry, used by the second normal.
    EXPECT_EQ((unsigned char)bytes[12], 0xD5);
    EXPECT_EQ((unsigned char)bytes[13], 0x00);
    EXPECT_EQ(ReadWith(bytes, [&](LcUReadStream &s) { record.ReadNormals(&s, &back); }), 0);
    EXPECT_EQ(back.Get(0), ZuglVec3f(0, 0, -1));
    // The decoded vector is not normalised again: 76/127 and 101/127 come back as they are, with a
    // length slightly below 1.
    EXPECT_FLOAT_EQ(back.Get(1).x, 76.0f / 127);
    EXPECT_FLOAT_EQ(back.Get(1).y, 101.0f / 127);

    // Out-of-range channels are clamped, never wrapped.
    ZuglArray4f colours, cback;
    colours.SetNum(1);
    // One channel in range, one above, one below and one that is not a number, which must end up
    // as 0.
    colours.Set(0, ZuglVec4f(1.0f, 1.5f, -0.5f, NAN));
    bytes = WriteWith([&](LcUWriteStream &s) { record.WriteColours(&s, colours); });
    std::memcpy(&word, bytes.data() + 8, 4);
    EXPECT_EQ(word, 0xFFFF0000u);
    EXPECT_EQ(ReadWith(bytes, [&](LcUReadStream &s) { record.ReadColours(&s, &cback); }), 0);
    EXPECT_EQ(cback.Get(0), ZuglVec4f(1, 1, 0, 0));

    // Quantised normals need the record's precision to be read.
    ZuglCompress plain = Record(ZuglCompress::eALL);
    // The stream does not carry the bit width of normals. A record with precision 0 cannot tell
    // how to unpack the table, so the read has to fail instead of guessing.
    EXPECT_NE(ReadWith(WriteWith([&](LcUWriteStream &s) { record.WriteNormals(&s, normals); }),
                       [&](LcUReadStream &s) { plain.ReadNormals(&s, &back); }),
              0);
}

// Versions 25 and 26 lie on either side of the format change, and 72 is the default of the stream
// helpers.
TEST(ZuglCompress, RecordPrecisionsFromVersion26)
{
    ZuglLayer layer;
    ZuglCompress record = Record(ZuglCompress::eALL, 8, 10, 12, 0.5f);
    for (int version : {25, 26, 72}) {
        SCOPED_TRACE(version);
        std::string bytes = WriteWith([&](LcUWriteStream &s) { record.WriteContents(&s); }, version);
        // Filled with values that differ from both expected results, so a field the reader forgets
        // to set shows up. At version 25 the precisions are absent from the stream and must be
        // reset to 0, not kept at 3.
        ZuglCompress back = Record(0, 3, 3, 3, 3);
        EXPECT_EQ(ReadWith(
                      bytes, [&](LcUReadStream &s) { back.ReadContents(&s); }, version),
                  0);
        EXPECT_EQ(back.GetFlags(), (unsigned)ZuglCompress::eALL);
        if (version < 26)
            EXPECT_EQ(back, Record(ZuglCompress::eALL));
        else
            EXPECT_EQ(back, record);
    }
}

// A failed read must report an error and leave the caller's array as it was, so nothing may be
// stored in it before the whole input has been checked.
TEST(ZuglCompress, DamagedArraysSetTheStreamErrorAndLeaveTheArray)
{
    ZuglLayer layer;
    ZuglCompress record = Record(ZuglCompress::eALL);
    auto body = [](std::function<void(LcUWriteStream &)> f) { return WriteWith(f); };
    struct Case
    {
        // The plain layout is an element count, a count of table floats, the floats and the
        // tokens. The table must hold whole tuples of three and no more tuples than there are
        // elements: 6 floats are two tuples for one element, and 4 floats are no whole number of
        // tuples.
        const char *name;
        // With a one-tuple table the sole valid index is 0, so both the absolute 9 and the marker
        // -1 (0xD0) are refused. Markers have a meaning for normals but name no coordinate.
        std::string bytes;
    } cases[] = {
        {"huge count", body([](LcUWriteStream &s) {
             s.WriteInt32(0x7fffff00);
             s.WriteInt32(3);
         })},
        {"table beyond the count", body([](LcUWriteStream &s) {
             s.WriteInt32(1);
             s.WriteInt32(6);
             float f[6] = {};
             s.WriteSingleArray(f, 6);
         })},
        {"ragged table", body([](LcUWriteStream &s) {
             s.WriteInt32(2);
             s.WriteInt32(4);
         })},
        {"index outside the table", body([](LcUWriteStream &s) {
             s.WriteInt32(3);
             s.WriteInt32(3);
             float f[3] = {1, 2, 3};
             s.WriteSingleArray(f, 3);
             s.WriteNat8(0x00);
             s.WriteNat8(0xF0);
             s.WriteNat8(0x00);
             s.WriteNat8(0x09);
         })},
        {"marker in coordinates", body([](LcUWriteStream &s) {
             s.WriteInt32(2);
             s.WriteInt32(3);
             float f[3] = {1, 2, 3};
             s.WriteSingleArray(f, 3);
             s.WriteNat8(0x00);
             s.WriteNat8(0xD0);
         })},
        {"quantised widths above 32", body([](LcUWriteStream &s) {
             s.WriteInt32(-2);
             float f[7] = {0.1f, 0, 0, 0, 1, 1, 1};
             for (float v : f)
                 s.WriteSingle(v);
             for (int w : {40, 1, 1, 0})
                 s.WriteNat8((unsigned char)w);
             s.WriteInt32(2);
         })},
        {"truncated", body([](LcUWriteStream &s) {
             s.WriteInt32(100);
             s.WriteInt32(3);
         })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZuglArray3f a;
        a.SetNum(1);
        // A recognisable value, so that a cleared, resized or partly overwritten array is noticed.
        a.Set(0, ZuglVec3f(4, 5, 6));
        EXPECT_NE(ReadWith(c.bytes, [&](LcUReadStream &s) { record.ReadCoords(&s, &a); }), 0);
        ASSERT_EQ(a.GetNum(), 1);
        EXPECT_EQ(a.Get(0), ZuglVec3f(4, 5, 6));
    }
}

// With width 0 the table takes no bytes, so the amount of input left cannot limit its claimed
// length. The limit of one tuple stops a header of a few bytes from demanding a huge allocation.
TEST(ZuglCompress, ZeroWidthTablesHoldAtMostOneTuple)
{
    ZuglLayer layer;
    ZuglCompress record = Record(ZuglCompress::eALL);
    // Coordinates: a quantised header whose four widths are all 0 claims a
    // table as long as the element count, yet the table takes no bytes.
    auto coords = [](int distinct) {
        return WriteWith([&](LcUWriteStream &s) {
            s.WriteInt32(-ZuglCompressCoder::kMaxElements);
            float f[7] = {0.5f, 0, 0, 0, 1, 1, 1};
            for (float v : f)
                s.WriteSingle(v);
            for (int w = 0; w < 4; ++w)
                s.WriteNat8(0);
            s.WriteInt32(distinct);
        });
    };
    // Strip lengths: one common width of 0.
    auto lengths = [](int n, int distinct) {
        return WriteWith([&](LcUWriteStream &s) {
            s.WriteInt32(n);
            s.WriteNat8(0);
            s.WriteInt32(distinct);
        });
    };
    ZuglArray3f a;
    EXPECT_EQ(ReadWith(coords(ZuglCompressCoder::kMaxElements),
                       [&](LcUReadStream &s) { record.ReadCoords(&s, &a); }),
              LcUStream::ePARSE_ERROR);
    EXPECT_EQ(a.GetNum(), 0);
    ZuglArrayi l;
    EXPECT_EQ(ReadWith(lengths(ZuglCompressCoder::kMaxElements, ZuglCompressCoder::kMaxElements),
                       [&](LcUReadStream &s) { record.ReadStripLengths(&s, &l); }),
              LcUStream::ePARSE_ERROR);
    // Two entries are already too many, which shows that the limit is one and not merely some
    // large bound.
    EXPECT_EQ(ReadWith(lengths(2, 2), [&](LcUReadStream &s) { record.ReadStripLengths(&s, &l); }),
              LcUStream::ePARSE_ERROR);
    EXPECT_EQ(l.GetNum(), 0);
    // One all-zero tuple is a valid table: every element shares it, through
    // an index list that must still be present.
    EXPECT_EQ(ReadWith(coords(1), [&](LcUReadStream &s) { record.ReadCoords(&s, &a); }),
              LcUStream::eEND_OF_DATA);
    // Three elements share one tuple whose code takes no bits, so it decodes to the box minimum
    // (1, 2, 3). The token 0x00 picks it and 0x81 repeats it twice.
    std::string one = WriteWith([&](LcUWriteStream &s) {
        s.WriteInt32(-3);
        float f[7] = {0.5f, 1, 2, 3, 1, 2, 3};
        for (float v : f)
            s.WriteSingle(v);
        for (int w = 0; w < 4; ++w)
            s.WriteNat8(0);
        s.WriteInt32(1);
        s.WriteNat8(0x00);
        s.WriteNat8(0x81);
    });
    EXPECT_EQ(ReadWith(one, [&](LcUReadStream &s) { record.ReadCoords(&s, &a); }), 0);
    ASSERT_EQ(a.GetNum(), 3);
    EXPECT_EQ(a.Get(2), ZuglVec3f(1, 2, 3));
    // When the table is as long as the list, no index list follows, so this short stream is
    // complete. The zero-width entry reads as length 0.
    EXPECT_EQ(ReadWith(lengths(1, 1), [&](LcUReadStream &s) { record.ReadStripLengths(&s, &l); }), 0);
    ASSERT_EQ(l.GetNum(), 1);
    EXPECT_EQ(l.Get(0), 0);
}

// Loading and saving again must not make the data drift. Values that come back from a read have to
// fall on the same levels and give the same bounds when they are quantised a second time.
TEST(ZuglCompress, QuantisedArraysReadBackAndWrittenAgainAreByteIdentical)
{
    ZuglLayer layer;
    const int n = 3000;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    // Coordinates over several placements: near the origin, far from it,
    // and one axis thinner than the step (stored with width 0).
    struct CoordCase
    {
        const char *name;
        float step;
        // At 5000 neighbouring floats are about 0.0005 apart, so rounding in the decoded
        // coordinates is much coarser there than near the origin and could push a value to another
        // level.
        float offset;
        // Half extents, as the random factor runs from -1 to 1. The flat axis spans at most 0.008,
        // less than its step of 0.01. The coarse z axis spans about 1, which holds two whole steps
        // of 0.37.
        float size[3];
    } coordCases[] = {
        {"unit box", 0.001f, 0.0f, {1, 1, 1}},
        {"far away", 0.01f, 5000.0f, {30, 20, 10}},
        {"flat z", 0.01f, -3.0f, {10, 10, 0.004f}},
        {"coarse", 0.37f, 1.5f, {100, 7, 0.5f}},
    };
    for (const CoordCase &c : coordCases) {
        SCOPED_TRACE(c.name);
        ZuglArray3f coords;
        coords.SetNum(n);
        for (int i = 0; i < n; ++i)
            coords.Set(i, ZuglVec3f(c.offset + c.size[0] * u(rng), c.offset + c.size[1] * u(rng),
                                    c.offset + c.size[2] * u(rng)));
        ZuglCompress record = Record(ZuglCompress::eALL, 0, 0, 0, c.step);
        std::string first = WriteWith([&](LcUWriteStream &s) { record.WriteCoords(&s, coords); });
        ZuglArray3f back, again;
        ASSERT_EQ(ReadWith(first, [&](LcUReadStream &s) { record.ReadCoords(&s, &back); }), 0);
        std::string second = WriteWith([&](LcUWriteStream &s) { record.WriteCoords(&s, back); });
        // Compared inside EXPECT_TRUE so that a mismatch does not print both binary strings in
        // full.
        EXPECT_TRUE(second == first);
        ASSERT_EQ(ReadWith(second, [&](LcUReadStream &s) { record.ReadCoords(&s, &again); }), 0);
        EXPECT_TRUE(again.Equals(back));
    }
    // Normals, colours and texture coordinates at every quantising width.
    for (int bits = 1; bits < 24; ++bits) {
        SCOPED_TRACE(bits);
        ZuglArray3f normals;
        ZuglArray4f colours;
        ZuglArray2f tex;
        normals.SetNum(n);
        colours.SetNum(n);
        tex.SetNum(n);
        for (int i = 0; i < n; ++i) {
            ZuglVec3f v(u(rng), u(rng), u(rng));
            float length = std::sqrt(v.Dot(v));
            // Guards against dividing by zero should the random vector have no length.
            normals.Set(i, length > 0 ? ZuglVec3f(v.x / length, v.y / length, v.z / length)
                                      : ZuglVec3f(1, 0, 0));
            colours.Set(i, ZuglVec4f(u(rng) * 0.5f + 0.5f, u(rng) * 0.5f + 0.5f, u(rng) * 0.5f + 0.5f,
                                     i % 5 ? 1.0f : u(rng) * 0.5f + 0.5f));
            // The ranges run from -0.5 to 5.5 and from -0.375 to -0.125, so neither starts at 0
            // and one is wholly negative. The stored bounds have to survive the second pass too.
            tex.Set(i, ZuglVec2f(2.5f + 3 * u(rng), -0.25f + u(rng) / 8));
        }
        ZuglCompress record = Record(ZuglCompress::eALL, bits, bits, bits);
        // Shared by both passes, so the two streams have the same arrays in the same order and can
        // differ only through the values.
        auto write = [&](const ZuglArray3f &nv, const ZuglArray4f &cv, const ZuglArray2f &tv) {
            return WriteWith([&](LcUWriteStream &s) {
                record.WriteNormals(&s, nv);
                record.WriteColours(&s, cv);
                record.WriteTexCoords(&s, tv);
            });
        };
        std::string first = write(normals, colours, tex);
        ZuglArray3f n2;
        ZuglArray4f c2;
        ZuglArray2f t2;
        ASSERT_EQ(ReadWith(first,
                           [&](LcUReadStream &s) {
                               record.ReadNormals(&s, &n2);
                               record.ReadColours(&s, &c2);
                               record.ReadTexCoords(&s, &t2);
                           }),
                  0);
        // Writes the decoded arrays, not the originals. The originals would give equal bytes even
        // if decoding shifted the values.
        std::string second = write(n2, c2, t2);
        EXPECT_TRUE(second == first);
    }
}

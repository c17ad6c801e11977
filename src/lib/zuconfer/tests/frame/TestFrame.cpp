// The frame writer and reader: frames written come back whole whatever
// pieces the bytes arrive in, and a damaged header is refused with its own
// error as soon as the bad field is complete, before any payload is kept.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frame/LcCfFrame.h"

namespace
{

using Bytes = std::vector<std::uint8_t>;

Bytes Header(std::uint32_t magic, std::uint32_t type, std::uint32_t length)
{
    Bytes b;
    for (std::uint32_t v : {magic, type, length})
        for (int i = 0; i < 4; ++i)
            b.push_back(std::uint8_t(v >> (8 * i)));
    return b;
}

Bytes Pattern(std::size_t n, std::uint8_t seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(seed + i * 7);
    return b;
}

struct Frame
{
    std::uint32_t type;
    Bytes payload;
};

// Feeds all bytes in pieces of the given size and collects the frames.
std::vector<Frame> ReadAll(const Bytes &bytes, std::size_t piece, LcCfFrameReader::Status *last)
{
    LcCfFrameReader reader;
    std::vector<Frame> frames;
    std::size_t at = 0;
    *last = LcCfFrameReader::eNeedMore;
    while (at < bytes.size()) {
        std::size_t n = std::min(piece, bytes.size() - at);
        std::size_t offset = 0;
        while (offset < n) {
            std::size_t used = 0;
            *last = reader.Feed(bytes.data() + at + offset, n - offset, &used);
            offset += used;
            if (*last == LcCfFrameReader::eFrame)
                frames.push_back({reader.Type(), reader.TakePayload()});
            else if (*last != LcCfFrameReader::eNeedMore)
                return frames;
        }
        at += n;
    }
    return frames;
}

TEST(ConferFrame, FramesComeBackWholeInPiecesOfAnySize)
{
    const std::vector<Frame> sent = {
        {LcCfFrame::eHello, Pattern(40, 1)},   {LcCfFrame::eGoodbye, {}},
        {LcCfFrame::eChange, Pattern(300, 2)}, {LcCfFrame::eStarterPack, Pattern(70000, 3)},
        {LcCfFrame::eChange, Pattern(1, 4)},   {LcCfFrame::eIntroduction, Pattern(20, 5)}};
    Bytes stream;
    for (const Frame &f : sent)
        ASSERT_EQ(LcCfFrame::Append(f.type, f.payload.data(), f.payload.size(), &stream), 1);
    // The header is 12 bytes; pieces that cut it at every place, and one
    // piece of everything.
    for (std::size_t piece : {std::size_t(1), std::size_t(5), std::size_t(11), std::size_t(13),
                              std::size_t(4096), stream.size()}) {
        LcCfFrameReader::Status last;
        std::vector<Frame> got = ReadAll(stream, piece, &last);
        EXPECT_EQ(last, LcCfFrameReader::eFrame) << piece;
        ASSERT_EQ(got.size(), sent.size()) << piece;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(got[i].type, sent[i].type) << piece << " frame " << i;
            EXPECT_EQ(got[i].payload, sent[i].payload) << piece << " frame " << i;
        }
    }
}

TEST(ConferFrame, HeaderIsMagicTypeAndLengthLittleEndian)
{
    const Bytes payload = {0xAA, 0xBB, 0xCC};
    Bytes out;
    ASSERT_EQ(LcCfFrame::Append(LcCfFrame::eChange, payload.data(), payload.size(), &out), 1);
    Bytes expected = {'T', 'K', 'C', 'F', 4, 0, 0, 0, 3, 0, 0, 0, 0xAA, 0xBB, 0xCC};
    EXPECT_EQ(out, expected);
}

TEST(ConferFrame, DamagedHeadersAreRefusedWithTheirOwnError)
{
    const std::uint32_t m = LcCfFrame::kMagic;
    struct Case
    {
        const char *what;
        Bytes bytes;
        LcCfFrameReader::Status status;
        std::size_t at; // the byte whose arrival shows the error
    };
    const Case cases[] = {
        {"another protocol",
         {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P'},
         LcCfFrameReader::eBadMagic,
         4},
        {"magic in the other byte order", Header(0x544B4346u, 4, 0), LcCfFrameReader::eBadMagic, 4},
        {"type 0", Header(m, 0, 0), LcCfFrameReader::eUnknownType, 8},
        {"type past the last", Header(m, LcCfFrame::eRetire + 1, 0), LcCfFrameReader::eUnknownType, 8},
        {"retire with a payload", Header(m, LcCfFrame::eRetire, 1), LcCfFrameReader::eTooLong, 12},
        {"type with a high bit", Header(m, 0x80000004u, 0), LcCfFrameReader::eUnknownType, 8},
        {"goodbye with a payload", Header(m, LcCfFrame::eGoodbye, 1), LcCfFrameReader::eTooLong, 12},
        {"hello one past its cap", Header(m, LcCfFrame::eHello, 4 + LcCfFrame::kMaxUserNameBytes + 1),
         LcCfFrameReader::eTooLong, 12},
        {"change one past its cap", Header(m, LcCfFrame::eChange, LcCfFrame::kMaxChangeBytes + 1),
         LcCfFrameReader::eTooLong, 12},
        {"pack one past its cap", Header(m, LcCfFrame::eStarterPack, LcCfFrame::kMaxStarterPackBytes + 1),
         LcCfFrameReader::eTooLong, 12},
        {"length 2^32-1", Header(m, LcCfFrame::eStarterPack, 0xFFFFFFFFu), LcCfFrameReader::eTooLong, 12},
    };
    for (const Case &c : cases) {
        Bytes bytes = c.bytes;
        bytes.insert(bytes.end(), 64, 0x55); // whatever follows is not looked at
        // Byte by byte: the error shows as soon as the bad field is whole.
        LcCfFrameReader reader;
        std::size_t used = 0;
        std::size_t fed = 0;
        LcCfFrameReader::Status status = LcCfFrameReader::eNeedMore;
        while (status == LcCfFrameReader::eNeedMore && fed < bytes.size())
            status = reader.Feed(&bytes[fed++], 1, &used);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(fed, c.at) << c.what;
        EXPECT_TRUE(reader.Payload().empty()) << c.what;
        // All at once: the same error, with nothing of the payload kept.
        LcCfFrameReader whole;
        EXPECT_EQ(whole.Feed(bytes.data(), bytes.size(), &used), c.status) << c.what;
        EXPECT_LE(used, LcCfFrame::kHeaderSize) << c.what;
        EXPECT_TRUE(whole.Payload().empty()) << c.what;
        // The error stays: nothing after a broken header starts a frame.
        Bytes good;
        LcCfFrame::Append(LcCfFrame::eGoodbye, nullptr, 0, &good);
        EXPECT_EQ(reader.Feed(good.data(), good.size(), &used), c.status) << c.what;
        EXPECT_EQ(used, 0u) << c.what;
    }
}

TEST(ConferFrame, AnAnnouncedLengthReservesNothingBeyondWhatArrived)
{
    // A pack of almost the cap announced, then ten bytes and nothing more.
    Bytes bytes = Header(LcCfFrame::kMagic, LcCfFrame::eStarterPack, LcCfFrame::kMaxStarterPackBytes);
    bytes.insert(bytes.end(), 10, 1);
    LcCfFrameReader reader;
    std::size_t used = 0;
    EXPECT_EQ(reader.Feed(bytes.data(), bytes.size(), &used), LcCfFrameReader::eNeedMore);
    EXPECT_EQ(used, bytes.size());
    EXPECT_EQ(reader.Payload().size(), 10u);
    EXPECT_LT(reader.Payload().capacity(), std::size_t(1) << 16);
    // A connection that ends now ends inside a frame.
    EXPECT_TRUE(reader.InsideFrame());
}

TEST(ConferFrame, InsideFrameOnlyBetweenTheFirstByteAndTheLast)
{
    Bytes frame;
    const Bytes payload = Pattern(5, 9);
    LcCfFrame::Append(LcCfFrame::eChange, payload.data(), payload.size(), &frame);
    LcCfFrameReader reader;
    EXPECT_FALSE(reader.InsideFrame());
    std::size_t used = 0;
    for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
        EXPECT_EQ(reader.Feed(&frame[i], 1, &used), LcCfFrameReader::eNeedMore) << i;
        EXPECT_TRUE(reader.InsideFrame()) << i;
    }
    EXPECT_EQ(reader.Feed(&frame.back(), 1, &used), LcCfFrameReader::eFrame);
    EXPECT_FALSE(reader.InsideFrame());
    EXPECT_EQ(reader.Payload(), payload);
}

TEST(ConferFrame, TheWriterRefusesWhatNoReaderTakes)
{
    Bytes out;
    const Bytes one = {1};
    EXPECT_EQ(LcCfFrame::Append(0, one.data(), 1, &out), 0);
    EXPECT_EQ(LcCfFrame::Append(6, one.data(), 1, &out), 0);
    EXPECT_EQ(LcCfFrame::Append(LcCfFrame::eGoodbye, one.data(), 1, &out), 0);
    const Bytes big(LcCfFrame::kMaxChangeBytes + 1, 0);
    EXPECT_EQ(LcCfFrame::Append(LcCfFrame::eChange, big.data(), big.size(), &out), 0);
    EXPECT_EQ(LcCfFrame::Append(LcCfFrame::eChange, nullptr, 3, &out), 0);
    EXPECT_TRUE(out.empty());
    // Exactly at the cap is a frame.
    const Bytes cap(LcCfFrame::kMaxChangeBytes, 7);
    ASSERT_EQ(LcCfFrame::Append(LcCfFrame::eChange, cap.data(), cap.size(), &out), 1);
    LcCfFrameReader reader;
    std::size_t used = 0;
    EXPECT_EQ(reader.Feed(out.data(), out.size(), &used), LcCfFrameReader::eFrame);
    EXPECT_EQ(reader.Payload(), cap);
}

} // namespace

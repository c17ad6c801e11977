// The introduction's payload: what is written reads back, and every length
// and name is checked against the bytes there.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame/LcCfFrame.h"
#include "frame/LcCfIntroduction.h"

namespace
{

using Bytes = std::vector<std::uint8_t>;

// Lays the payload out by hand: version in four bytes and name length in two, both low byte first,
// then the socket name, then the user name, which has no length and runs to the end. The length is
// passed apart from the name so that a case can make them disagree. Payload(72, 3, "abc", "me") is
// 72 0 0 0 3 0 followed by "abcme", 11 bytes.
Bytes Payload(std::uint32_t version, std::uint16_t nameLength, const std::string &name,
              const std::string &user)
{
    Bytes b = {std::uint8_t(version),       std::uint8_t(version >> 8), std::uint8_t(version >> 16),
               std::uint8_t(version >> 24), std::uint8_t(nameLength),   std::uint8_t(nameLength >> 8)};
    b.insert(b.end(), name.begin(), name.end());
    b.insert(b.end(), user.begin(), user.end());
    return b;
}

TEST(ConferIntroduction, WhatIsWrittenReadsBack)
{
    LcCfIntroduction out;
    // A negative version travels as its two's complement, FB FF FF FF, so all four bytes and the
    // sign are put to the test.
    out.m_version = -5;
    out.m_socket_name = "p123-0a1b2c3d4e5f6071";
    out.m_user_name = "J\xC3\xB8rgen \xE2\x82\xAC"; // non-ASCII survives
    Bytes bytes;
    ASSERT_EQ(out.Write(&bytes), 1);
    // Comparing with bytes not made by Write catches a layout mistake that Write and Read share.
    // 21 is the length of the socket name.
    EXPECT_EQ(bytes, Payload(std::uint32_t(-5), 21, out.m_socket_name, out.m_user_name));
    LcCfIntroduction in;
    ASSERT_EQ(in.Read(bytes.data(), bytes.size()), LcCfIntroduction::eOk);
    EXPECT_EQ(in.m_version, -5);
    EXPECT_EQ(in.m_socket_name, out.m_socket_name);
    EXPECT_EQ(in.m_user_name, out.m_user_name);
}

TEST(ConferIntroduction, DamagedPayloadsAreRefused)
{
    const std::string longName(LcCfFrame::kMaxSocketNameBytes + 1, 'a');
    const std::string longUser(LcCfFrame::kMaxUserNameBytes + 1, 'u');
    struct Case
    {
        const char *what;
        Bytes bytes;
        LcCfIntroduction::Status status;
    };
    // The fixed part is six bytes, so five is the longest input that is short whatever it holds.
    // In the case with length 9 only three bytes follow the fixed part. "a\xC3" ends after the
    // lead byte of a two-byte character, and C0 AF is a two-byte spelling of the slash.
    const Case cases[] = {
        {"empty", {}, LcCfIntroduction::eShort},
        {"five bytes", {72, 0, 0, 0, 1}, LcCfIntroduction::eShort},
        {"name length past the end", Payload(72, 9, "abc", ""), LcCfIntroduction::eBadSocketName},
        {"name length 65535", Payload(72, 0xFFFF, "abc", "me"), LcCfIntroduction::eBadSocketName},
        {"empty name", Payload(72, 0, "", "me"), LcCfIntroduction::eBadSocketName},
        {"name with a slash", Payload(72, 5, "../ab", "me"), LcCfIntroduction::eBadSocketName},
        {"name starting with a dot", Payload(72, 3, ".ab", "me"), LcCfIntroduction::eBadSocketName},
        {"name too long", Payload(72, std::uint16_t(longName.size()), longName, "me"),
         LcCfIntroduction::eBadSocketName},
        {"no user name", Payload(72, 3, "abc", ""), LcCfIntroduction::eBadUserName},
        {"user name too long", Payload(72, 3, "abc", longUser), LcCfIntroduction::eBadUserName},
        {"user name not UTF-8", Payload(72, 3, "abc", "a\xC3"), LcCfIntroduction::eBadUserName},
        {"user name overlong form", Payload(72, 3, "abc", "\xC0\xAF"), LcCfIntroduction::eBadUserName},
        {"user name with a NUL", Payload(72, 3, "abc", std::string("a\0b", 3)),
         LcCfIntroduction::eBadUserName},
    };
    for (const Case &c : cases) {
        LcCfIntroduction in;
        EXPECT_EQ(in.Read(c.bytes.data(), c.bytes.size()), c.status) << c.what;
    }
    // The longest names are still taken.
    const std::string maxName(LcCfFrame::kMaxSocketNameBytes, 'n');
    const std::string maxUser(LcCfFrame::kMaxUserNameBytes, 'u');
    Bytes max = Payload(72, std::uint16_t(maxName.size()), maxName, maxUser);
    // If both names at their caps did not fit the frame's limit, the frame reader would refuse an
    // introduction that Read accepts.
    EXPECT_LE(max.size(), LcCfFrame::MaxPayload(LcCfFrame::eIntroduction));
    LcCfIntroduction in;
    EXPECT_EQ(in.Read(max.data(), max.size()), LcCfIntroduction::eOk);
}

TEST(ConferIntroduction, TheWriterRefusesNamesNoReaderTakes)
{
    LcCfIntroduction out;
    out.m_user_name = "me";
    Bytes bytes;
    for (const char *name : {"", "a/b", ".hidden", "sp ace"}) {
        out.m_socket_name = name;
        EXPECT_EQ(out.Write(&bytes), 0) << name;
    }
    out.m_socket_name = "ok";
    out.m_user_name = "";
    EXPECT_EQ(out.Write(&bytes), 0);
    // All five refused calls were given the same vector, so a header written before the names were
    // checked would show here.
    EXPECT_TRUE(bytes.empty());
}

} // namespace

// The frame reader's fuzz seeds are conversations written by the frame and
// introduction writers; rebuilt here and compared with the stored files, so
// a change of format shows as a failed test rather than seeds that no longer
// reach past the header.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TkTestFuzzSeeds.h"
#include "frame/LcCfFrame.h"
#include "frame/LcCfIntroduction.h"

namespace
{

using Bytes = std::vector<std::uint8_t>;

void Add(std::uint32_t type, const Bytes &payload, Bytes *out)
{
    ASSERT_EQ(LcCfFrame::Append(type, payload.data(), payload.size(), out), 1);
}

Bytes IntroductionPayload()
{
    LcCfIntroduction introduction;
    introduction.m_version = 72;
    introduction.m_socket_name = "p4242-00c0ffee00c0ffee";
    introduction.m_user_name = "reviewer";
    Bytes payload;
    introduction.Write(&payload);
    return payload;
}

TEST(ConferFrameSeeds, SeedsAreWhatTheWritersWrite)
{
    // The first byte of a seed is the piece size the target feeds in.
    Bytes conversation = {0};
    Add(LcCfFrame::eIntroduction, IntroductionPayload(), &conversation);
    Add(LcCfFrame::eHello, {72, 0, 0, 0, 'r', 'e', 'v'}, &conversation);
    Add(LcCfFrame::eStarterPack, Bytes(64, 0x5A), &conversation);
    Add(LcCfFrame::eChange, {1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 9, 8, 7, 6}, &conversation);
    Add(LcCfFrame::eGoodbye, {}, &conversation);
    Bytes pieces = conversation;
    pieces[0] = 3;
    Bytes cut = {0};
    Add(LcCfFrame::eIntroduction, IntroductionPayload(), &cut);
    Add(LcCfFrame::eChange, Bytes(40, 1), &cut);
    cut.resize(cut.size() - 10);
    const struct
    {
        const char *name;
        Bytes bytes;
    } seeds[] = {{"conversation", conversation}, {"conversation-in-pieces", pieces}, {"cut-change", cut}};
    for (const auto &seed : seeds) {
        const std::vector<unsigned char> written(seed.bytes.begin(), seed.bytes.end());
        EXPECT_EQ(TkTestSeedBytes(TkTestFuzzCorpus("FuzzFrameReader") + seed.name, written), written)
            << seed.name << ": rewrite with TK_WRITE_FUZZ_SEEDS=1";
    }
}

} // namespace

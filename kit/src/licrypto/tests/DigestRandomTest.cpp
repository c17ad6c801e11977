// SHA-512 against sha512sum and Python's hashlib; ISAAC against Perl's
// Math::Random::ISAAC.
#include "CryptoTestSupport.h"

#include <algorithm>
#include <random>
#include <sstream>

namespace
{

using DigestRandom = CryptoTest;

std::string Sha512(const Bytes &data)
{
    unsigned char digest[64];
    EXPECT_EQ(RlSha512Digest(data.data(), data.size(), digest), 0u);
    return Hex(digest, 64);
}

Bytes Text(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

TEST_F(DigestRandom, Sha512EqualsSha512sum)
{
    const std::string abc = Sha512(Text("abc"));
    EXPECT_EQ(abc.substr(0, 8), "ddaf35a1");
    EXPECT_EQ(abc.substr(120), "a54ca49f");
    for (const std::string &message :
         {std::string("abc"),
          std::string("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklm"
                      "nopqklmnopqrlmnopqrsmnopqrstnopqrstu"),
          std::string()}) {
        SCOPED_TRACE(message);
        EXPECT_EQ(Sha512(Text(message)) + "  " + "-\n", RunOracle("sha512sum - < %s", Text(message)));
    }
}

TEST_F(DigestRandom, Sha512InPiecesEqualsHashlib)
{
    std::mt19937 random(512);
    for (size_t length : {1u, 111u, 112u, 127u, 128u, 129u, 1000u, 4099u}) {
        SCOPED_TRACE(length);
        Bytes data(length);
        for (auto &b : data)
            b = static_cast<unsigned char>(random());
        std::string expected =
            RunOracle("python3 -c 'import hashlib,sys; "
                      "print(hashlib.sha512(open(sys.argv[1],\"rb\").read()).hexdigest())' %s",
                      data);
        // Fed in uneven pieces through one context.
        RlSha512Context *context = RlSha512ContextAllocate();
        ASSERT_NE(context, nullptr);
        RlSha512Init(context);
        for (size_t at = 0, step = 1; at < length; at += step, step = step * 3 % 97 + 1)
            RlSha512Update(context, data.data() + at, std::min(step, length - at));
        unsigned char digest[64];
        RlSha512Final(context, digest);
        RlSha512ContextFree(context);
        EXPECT_EQ(Hex(digest, 64) + "\n", expected);
    }
}

// The first 512 results Perl's generator gives for the seed, each run of 256
// reversed: the kit hands a generation out from index 0 up.
std::vector<uint32_t> PerlIsaac(uint32_t seed)
{
    std::string seeds = seed ? "map { " + std::to_string(seed) + " ^ $_ } 0..255" : "";
    std::string out = RunOracle("perl -MMath::Random::ISAAC -e 'my $r = Math::Random::ISAAC->new(" + seeds +
                                    "); print $r->irand(), \"\\n\" for 1..512' # %s",
                                {});
    std::istringstream in(out);
    std::vector<uint32_t> words;
    uint32_t w;
    while (in >> w)
        words.push_back(w);
    EXPECT_EQ(words.size(), 512u);
    words.resize(512);
    std::reverse(words.begin(), words.begin() + 256);
    std::reverse(words.begin() + 256, words.end());
    return words;
}

TEST_F(DigestRandom, IsaacSeedEqualsPerl)
{
    for (uint32_t seed : {0u, 1u, 0x7E1A9C35u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        RlIsaac *generator = RlIsaacCreate();
        ASSERT_NE(generator, nullptr);
        RlIsaacSeed(generator, seed);
        std::vector<uint32_t> ours;
        for (int i = 0; i < 512; ++i)
            ours.push_back(RlIsaacNext(generator));
        EXPECT_EQ(ours, PerlIsaac(seed));
        RlIsaacSeed(generator, seed);
        RlIsaac *copy = RlIsaacCopy(generator);
        EXPECT_EQ(RlIsaacNext(copy), ours[0]);
        RlIsaacDestroy(copy);
        RlIsaacDestroy(generator);
    }
}

// A state seeded from 256 words hands out Perl's results in Perl's order,
// across a new generation; no seed words at all is the all-zero seed.
TEST_F(DigestRandom, IsaacStateSeededFromWordsEqualsPerl)
{
    for (bool zero : {false, true}) {
        SCOPED_TRACE(zero);
        uint32_t words[256];
        std::string list;
        for (uint32_t i = 0; i < 256; ++i) {
            words[i] = zero ? 0 : i * 0x9E3779B9u + 0x01000193u;
            list += (i ? "," : "") + std::to_string(words[i]);
        }
        std::string out = RunOracle("perl -MMath::Random::ISAAC -e 'my $r = Math::Random::ISAAC->new(" +
                                        list + "); print $r->irand(), \"\\n\" for 1..600' # %s",
                                    {});
        std::istringstream in(out);
        std::vector<uint32_t> perl;
        for (uint32_t w; in >> w;)
            perl.push_back(w);
        ASSERT_EQ(perl.size(), 600u);
        RlIsaacState state;
        RlIsaacStateSeed(&state, zero ? nullptr : words);
        std::vector<uint32_t> ours;
        for (int i = 0; i < 600; ++i)
            ours.push_back(RlIsaacStateNext(&state));
        EXPECT_EQ(ours, perl);
    }
}

// A generator made by chance becomes the key store's, whose words make
// page and session keys: it is seeded from the operating system, not from
// the clock through the kit's own generator, so keys made in the same
// second differ and the kit's random sequence is left alone.
TEST_F(DigestRandom, IsaacCreateLeavesLiRandomAlone)
{
    LiRandomInitialise(77);
    int32_t first = LiRandomInt32();
    LiRandomInitialise(77);
    RlIsaac *a = RlIsaacCreate();
    RlIsaac *b = RlIsaacCreate();
    EXPECT_EQ(LiRandomInt32(), first);
    EXPECT_NE(RlIsaacNext(a), RlIsaacNext(b));
    RlIsaacDestroy(a);
    RlIsaacDestroy(b);
}

} // namespace

// The permutation of an object stream and the module's seed generator,
// both from the published ISAAC generator. The permutation must match what
// every other reader rebuilds from the stored seed words, so it follows the
// published initialisation (seed flag set) and output order (results from
// the last word down, a new generation when they run out).
#include "ob_vars.h"

#include <cstring>
#include <mutex>
#include <sys/random.h>

namespace
{

void Generate(RlObjectIsaac &g)
{
    LtNat32 a = g.a, b = g.b + ++g.c;
    LtNat32 *m = g.memory;
    for (int i = 0; i < 256; ++i) {
        LtNat32 x = m[i];
        switch (i & 3) {
        case 0:
            a ^= a << 13;
            break;
        case 1:
            a ^= a >> 6;
            break;
        case 2:
            a ^= a << 2;
            break;
        default:
            a ^= a >> 16;
            break;
        }
        a += m[(i + 128) & 255];
        LtNat32 y = m[(x >> 2) & 255] + a + b;
        m[i] = y;
        b = m[(y >> 10) & 255] + x;
        g.results[i] = b;
    }
    g.a = a;
    g.b = b;
    g.count = 256;
}

inline void Mix(LtNat32 s[8])
{
    s[0] ^= s[1] << 11, s[3] += s[0], s[1] += s[2];
    s[1] ^= s[2] >> 2, s[4] += s[1], s[2] += s[3];
    s[2] ^= s[3] << 8, s[5] += s[2], s[3] += s[4];
    s[3] ^= s[4] >> 16, s[6] += s[3], s[4] += s[5];
    s[4] ^= s[5] << 10, s[7] += s[4], s[5] += s[6];
    s[5] ^= s[6] >> 4, s[0] += s[5], s[6] += s[7];
    s[6] ^= s[7] << 8, s[1] += s[6], s[7] += s[0];
    s[7] ^= s[0] >> 9, s[2] += s[7], s[0] += s[1];
}

// The published initialisation with the seed words in results.
void Initialise(RlObjectIsaac &g)
{
    LtNat32 s[8];
    for (LtNat32 &w : s)
        w = 0x9E3779B9u;
    g.a = g.b = g.c = 0;
    for (int i = 0; i < 4; ++i)
        Mix(s);
    for (int pass = 0; pass < 2; ++pass) {
        const LtNat32 *from = pass == 0 ? g.results : g.memory;
        for (int i = 0; i < 256; i += 8) {
            for (int j = 0; j < 8; ++j)
                s[j] += from[i + j];
            Mix(s);
            for (int j = 0; j < 8; ++j)
                g.memory[i + j] = s[j];
        }
    }
    Generate(g);
}

LtNat32 Next(RlObjectIsaac &g)
{
    if (g.count == 0)
        Generate(g);
    return g.results[--g.count];
}

} // namespace

void RlObjectPermutationBuild(const LtNat32 *seeds, unsigned char *forward, unsigned char *inverse)
{
    RlObjectIsaac g;
    std::memcpy(g.results, seeds, sizeof g.results);
    Initialise(g);
    bool seen[256] = {};
    for (int j = 0; j < 256;) {
        auto byte = static_cast<unsigned char>(Next(g) & 0xFF);
        if (seen[byte])
            continue;
        seen[byte] = true;
        forward[j] = byte;
        inverse[byte] = static_cast<unsigned char>(j);
        ++j;
    }
}

// The seed words once came from the C library's generator re-seeded with
// the time, which reset the process's rand sequence from library code and
// gave streams written in the same second the same permutation. The module
// keeps its own generator, seeded once from the operating system.
void RlObjectSeedWords(LtNat32 *seeds)
{
    static std::mutex guard;
    static RlObjectIsaac generator;
    static bool seeded = false;
    std::lock_guard<std::mutex> lock(guard);
    if (!seeded) {
        size_t got = 0;
        auto *bytes = reinterpret_cast<unsigned char *>(generator.results);
        while (got < sizeof generator.results) {
            ssize_t n = getrandom(bytes + got, sizeof generator.results - got, 0);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        Initialise(generator);
        seeded = true;
    }
    for (int i = 0; i < 256; ++i)
        seeds[i] = Next(generator);
}

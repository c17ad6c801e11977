// The permutation of an object stream and the module's seed generator,
// both from the crypto module's ISAAC state. The permutation must match
// what every other reader rebuilds from the stored seed words, so it takes
// the published initialisation of the seeds and the published output order.
#include "ob_vars.h"

#include <cstring>
#include <mutex>
#include <sys/random.h>

void RlObjectPermutationBuild(const LtNat32 *seeds, unsigned char *forward, unsigned char *inverse)
{
    RlIsaacState g;
    RlIsaacStateSeed(&g, seeds);
    bool seen[256] = {};
    for (int j = 0; j < 256;) {
        auto byte = static_cast<unsigned char>(RlIsaacStateNext(&g) & 0xFF);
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
    static RlIsaacState generator;
    static bool seeded = false;
    std::lock_guard<std::mutex> lock(guard);
    if (!seeded) {
        LtNat32 words[256] = {};
        size_t got = 0;
        auto *bytes = reinterpret_cast<unsigned char *>(words);
        while (got < sizeof words) {
            ssize_t n = getrandom(bytes + got, sizeof words - got, 0);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        RlIsaacStateSeed(&generator, words);
        seeded = true;
    }
    for (int i = 0; i < 256; ++i)
        seeds[i] = RlIsaacStateNext(&generator);
}

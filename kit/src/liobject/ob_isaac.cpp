// The permutation of an object stream and the module's seed generator,
// both from the crypto module's ISAAC state. The permutation must match
// what every other reader rebuilds from the stored seed words, so it takes
// the published initialisation of the seeds and the published output order.
#include "ob_vars.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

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

// The seed words come from the C library's generator seeded with the
// current second, through a state of the stream's own (rand_r), so the
// process's rand sequence is left alone. They guard nothing: the header
// stores them for every reader, and two streams written in the same
// second share them and so their permutation.
void RlObjectSeedWords(LtNat32 *seeds)
{
    auto state = static_cast<unsigned>(std::time(nullptr));
    for (int i = 0; i < 256; ++i)
        seeds[i] = static_cast<LtNat32>(rand_r(&state));
}

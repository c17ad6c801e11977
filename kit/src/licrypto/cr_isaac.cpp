// ISAAC, the published generator. Its generation step and initialisation
// serve two callers: the kit's generators (made by chance from the
// operating system's random source or seeded from a single word, results
// handed out from index 0 up) and plain states seeded from 256 words that
// hand out results in the published order (the object stream's permutation
// depends on that order).
#include "cr_vars.h"

#include <cstring>
#include <string.h>
#include <sys/random.h>

struct RlIsaac
{
    RlIsaacState state;
    RlIsaac *previous, *next;
};

namespace
{

void Generate(RlIsaacState *g)
{
    uint32_t a = g->a, b = g->b + ++g->c;
    uint32_t *m = g->memory;
    for (int i = 0; i < 256; ++i) {
        uint32_t x = m[i];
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
        uint32_t y = m[(x >> 2) & 255] + a + b;
        m[i] = y;
        b = m[(y >> 10) & 255] + x;
        g->results[i] = b;
    }
    g->a = a;
    g->b = b;
    g->count = 256;
}

inline void Mix(uint32_t s[8])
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

// The published initialisation with the seed words in `results`.
void Initialise(RlIsaacState *g)
{
    uint32_t s[8];
    for (uint32_t &w : s)
        w = 0x9E3779B9u;
    g->a = g->b = g->c = 0;
    for (int i = 0; i < 4; ++i)
        Mix(s);
    for (int pass = 0; pass < 2; ++pass) {
        const uint32_t *from = pass == 0 ? g->results : g->memory;
        for (int i = 0; i < 256; i += 8) {
            for (int j = 0; j < 8; ++j)
                s[j] += from[i + j];
            Mix(s);
            for (int j = 0; j < 8; ++j)
                g->memory[i + j] = s[j];
        }
    }
    Generate(g);
}

RlIsaac *Allocate()
{
    auto *g = static_cast<RlIsaac *>(LiAllocate(sizeof(RlIsaac)));
    if (!g)
        return nullptr;
    std::memset(g, 0, sizeof *g);
    RlCryptoModuleState &st = RlCryptoState();
    g->next = st.generators;
    if (st.generators)
        st.generators->previous = g;
    st.generators = g;
    return g;
}

} // namespace

RlIsaac *RlIsaacCreate()
{
    RlIsaac *g = Allocate();
    if (!g)
        return nullptr;
    // The key store's generator makes keys: it is seeded from getrandom,
    // not from the clock through the kit's global generator, which would
    // give keys made in the same second alike and reset a sequence
    // callers rely on.
    size_t got = 0;
    auto *seed = reinterpret_cast<unsigned char *>(g->state.results);
    while (got < sizeof g->state.results) {
        ssize_t n = getrandom(seed + got, sizeof g->state.results - got, 0);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    Initialise(&g->state);
    Generate(&g->state);
    return g;
}

RlIsaac *RlIsaacCopy(const RlIsaac *other)
{
    if (!other)
        return nullptr;
    RlIsaac *g = Allocate();
    if (!g)
        return nullptr;
    RlIsaac *previous = g->previous, *next = g->next;
    std::memcpy(g, other, sizeof *g);
    g->previous = previous;
    g->next = next;
    return g;
}

void RlIsaacSeed(RlIsaac *g, uint32_t seed)
{
    RlIsaac *previous = g->previous, *next = g->next;
    std::memset(g, 0, sizeof *g);
    g->previous = previous;
    g->next = next;
    if (seed)
        for (uint32_t i = 0; i < 256; ++i)
            g->state.results[i] = seed ^ i;
    Initialise(&g->state);
}

uint32_t RlIsaacNext(RlIsaac *g)
{
    RlIsaacState &st = g->state;
    if (st.count == 0)
        Generate(&st);
    return st.results[256 - st.count--];
}

void RlIsaacStateSeed(RlIsaacState *state, const uint32_t words[256])
{
    std::memset(state, 0, sizeof *state);
    if (words)
        std::memcpy(state->results, words, sizeof state->results);
    Initialise(state);
}

uint32_t RlIsaacStateNext(RlIsaacState *state)
{
    if (state->count == 0)
        Generate(state);
    return state->results[--state->count];
}

void RlIsaacDestroy(RlIsaac *g)
{
    if (!g)
        return;
    RlCryptoModuleState &st = RlCryptoState();
    (g->previous ? g->previous->next : st.generators) = g->next;
    if (g->next)
        g->next->previous = g->previous;
    explicit_bzero(g, sizeof *g);
    LiDeallocate(g);
}

void RlIsaacDestroyAll()
{
    while (RlCryptoState().generators)
        RlIsaacDestroy(RlCryptoState().generators);
}

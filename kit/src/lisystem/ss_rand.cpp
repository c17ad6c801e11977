// Random numbers: the 48-bit linear congruential generator of the drand48
// family, process-wide with a stack of saved states, as a cyclic table, and
// as generator objects owned by the caller.
#include "limemman.h"
#include "ss_state.h"

namespace
{

// Slightly below 2^-31, so the largest value stays below 1.
constexpr double kFraction = 4.656612873e-10;
constexpr int kSimpleTableSize = 100;

// One 48-bit generator state in three 16-bit parts, x0 lowest. The link serves the stack of saved
// states; generator objects keep it null.
struct State
{
    uint32_t x0, x1, x2;
    State *next;
};

// Supplies the states of both the stack and the generator objects. A non-null list also marks the
// system as started.
RlFreeList *g_stateList = nullptr;
State *g_top = nullptr;
double *g_table = nullptr;
int g_tableCount = 0;
int g_tablePosition = 0;

// The seed fills the upper 32 bits and the lowest part is fixed, so seed 1 gives the same state as
// g_fallback.
void Seed(State *s, uint32_t seed)
{
    s->x0 = 0x330E;
    s->x1 = seed & 0xFFFF;
    s->x2 = seed >> 16;
}

// X = (0x5DEECE66D X + 0xB) mod 2^48 over the three 16-bit parts; returns X >> 17.
int32_t Step(State *s)
{
    uint64_t x = uint64_t{s->x0} | uint64_t{s->x1} << 16 | uint64_t{s->x2} << 32;
    // The product may wrap at 64 bits without harm, since only the low 48 bits are kept.
    x = (0x5DEECE66Dull * x + 0xB) & 0xFFFFFFFFFFFFull;
    s->x0 = static_cast<uint32_t>(x & 0xFFFF);
    s->x1 = static_cast<uint32_t>((x >> 16) & 0xFFFF);
    s->x2 = static_cast<uint32_t>(x >> 32);
    // 48 bits less 17 leaves 31, so the result is never negative.
    return static_cast<int32_t>(x >> 17);
}

State g_fallback = {0x330E, 1, 0, nullptr};

// With an empty stack, before the start or after the end, numbers come from the fallback state.
State *Top()
{
    return g_top ? g_top : &g_fallback;
}

} // namespace

struct RlRandomGenerator
{
    State *state;
};

LtStatus RlRandomStart()
{
    if (g_stateList)
        return 0;
    g_stateList = LiFreeListCreate(0x10003, sizeof(State));
    if (!g_stateList)
        return 0x20000006;
    g_top = static_cast<State *>(LiFreeListAllocate(g_stateList));
    if (!g_top)
        return 0x20000006;
    Seed(g_top, 1);
    g_top->next = nullptr;
    // Comes last because the table is filled from the state just seeded. This uses 100 steps, so
    // the first number drawn afterwards is the 101st of seed 1.
    return LiSimpleRandomFloatInitialise(kSimpleTableSize);
}

LtStatus RlRandomTerminate()
{
    // States go back to the list before the list itself is destroyed.
    while (g_top) {
        State *next = g_top->next;
        LiFreeListDeallocate(g_stateList, g_top);
        g_top = next;
    }
    LtStatus status = g_stateList ? LiFreeListDestroy(g_stateList) : 0;
    g_stateList = nullptr;
    LiDeallocate(g_table);
    g_table = nullptr;
    g_tableCount = g_tablePosition = 0;
    return status;
}

void LiRandomInitialise(uint32_t seed)
{
    Seed(Top(), seed);
}

// The copy continues the current sequence, and popping returns to the moment of the push: push,
// draw three, pop, and the same three follow again.
LtStatus LiRandomPush(void)
{
    auto *s = static_cast<State *>(g_stateList ? LiFreeListAllocate(g_stateList) : nullptr);
    if (!s)
        return 0x20000006;
    *s = *Top();
    s->next = g_top;
    g_top = s;
    return 0;
}

LtStatus LiRandomPop(void)
{
    // The bottom state cannot be popped, so a started system always has one.
    if (!g_top || !g_top->next)
        return 0x20000012;
    State *s = g_top;
    g_top = s->next;
    LiFreeListDeallocate(g_stateList, s);
    return 0;
}

int32_t LiRandomInt32(void)
{
    return Step(Top());
}

float LiRandomFloat(void)
{
    return static_cast<float>(Step(Top()) * kFraction);
}

double LiRandomDouble(void)
{
    return Step(Top()) * kFraction;
}

LtStatus LiSimpleRandomFloatInitialise(int count)
{
    if (count <= 0)
        return 0;
    auto *table = static_cast<double *>(LiAllocate(static_cast<size_t>(count) * sizeof(double)));
    if (!table)
        return 0x20000006;
    // The old table is freed once the new one is allocated, so a failure keeps it. A count of zero
    // or less also leaves it in place.
    LiDeallocate(g_table);
    g_table = table;
    g_tableCount = count;
    for (int i = 0; i < count; ++i)
        g_table[i] = LiRandomDouble();
    g_tablePosition = 0;
    return 0;
}

LtStatus LiSimpleRandomFloatTerminate(void)
{
    return 0;
}

void LiSimpleRandomFloatReset(void)
{
    // Spends one number of the main sequence on a new start position; 0.5 with 100 entries gives
    // 50.
    if (g_tableCount)
        g_tablePosition = static_cast<int>(LiRandomDouble() * g_tableCount) % g_tableCount;
}

// Reads the table in a circle without advancing the main sequence, so values repeat after
// g_tableCount calls.
double LiSimpleRandomFloat(void)
{
    if (!g_tableCount)
        return 0;
    double v = g_table[g_tablePosition];
    g_tablePosition = (g_tablePosition + 1) % g_tableCount;
    return v;
}

// Needs RlRandomStart first. The new state is all zero, not seeded, and its first number is 0
// unless LiRandomGeneratorInitialise is called.
RlRandomGenerator *LiRandomGeneratorCreate(void)
{
    if (!g_stateList)
        return nullptr;
    auto *g = static_cast<RlRandomGenerator *>(LiAllocate(sizeof(RlRandomGenerator)));
    if (!g)
        return nullptr;
    g->state = static_cast<State *>(LiFreeListAllocate(g_stateList));
    if (!g->state) {
        LiDeallocate(g);
        return nullptr;
    }
    *g->state = State{0, 0, 0, nullptr};
    return g;
}

void LiRandomGeneratorInitialise(uint32_t seed, RlRandomGenerator *generator)
{
    Seed(generator->state, seed);
}

LtStatus LiRandomGeneratorDestroy(RlRandomGenerator *generator)
{
    if (!generator)
        return 0;
    // After RlRandomTerminate there is no list to return the state to, and just the generator
    // object is freed.
    if (g_stateList)
        LiFreeListDeallocate(g_stateList, generator->state);
    LiDeallocate(generator);
    return 0;
}

// The copy has a state of its own, so both go on to give the same numbers independently.
RlRandomGenerator *LiRandomGeneratorCopy(RlRandomGenerator *generator)
{
    RlRandomGenerator *copy = generator ? LiRandomGeneratorCreate() : nullptr;
    if (copy)
        *copy->state = *generator->state;
    return copy;
}

float LiRandomGeneratorFloat(RlRandomGenerator *generator)
{
    return static_cast<float>(Step(generator->state) * kFraction);
}

double LiRandomGeneratorDouble(RlRandomGenerator *generator)
{
    return Step(generator->state) * kFraction;
}

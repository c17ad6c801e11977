// Random streams of shading events on the anti-aliasing state: begins and
// ends in any order, events outside the table, ray-bounce limits that size
// the kind stack, contexts put into any slot (numbers outside 1 to 7
// included), softness values of any kind (NaN, infinities, negatives),
// pushes and pops, kinds set directly, state copies and defaults rebuilt.
// Every call must answer; the kind stack stays within its room, the active
// kind names a slot, nothing is freed twice and nothing leaks.
#include "ShadingFuzzKit.h"
#include "limemman.h"
#include "lishader.h"
#include "../tests/BounceLimitRenderer.h"
#include "si_aautl.h"
#include "ss_entry.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

constexpr int kMaxOperations = 512;
// Contexts the target holds itself (not put into a slot) at most.
constexpr size_t kMostLoose = 16;

bool Start()
{
    // No bounce limit until an input gives one.
    RendererBounceLimit() = 0;
    return ShadingFuzzKitStart(BounceLimitRendererEntry);
}

// A sampler whose private record is a block of kit memory: a second free
// or a lost copy shows under the sanitizers. Its update reads the event
// data as the samplers do (16 bytes when there are any).
LtStatus ReadingUpdate(RlShadingContext *, LiAAContext *context, LtNat32, void *data, LtInt32 kind)
{
    if (kind < 0 || kind >= kRlAASlotCount)
        __builtin_trap();
    double read[2] = {};
    if (data)
        std::memcpy(read, data, sizeof read);
    if (context->privateData)
        std::memcpy(context->privateData, read, sizeof read);
    return 0;
}

void *CopyBlock(void *block)
{
    void *copy = LiAllocate(16);
    if (copy)
        std::memcpy(copy, block, 16);
    return copy;
}

LtStatus FreeBlock(LiAAContext *context)
{
    LiDeallocate(context->privateData);
    context->privateData = nullptr;
    return 0;
}

// Contexts that carry a sampler of the kit keep it: the events drive it.
void GiveSampler(LiAAContext *c)
{
    if (!c || c->update || c->samplerType != kRlAANoSampler)
        return;
    c->privateData = LiAllocate(16);
    if (c->privateData)
        std::memset(c->privateData, 0, 16);
    c->update = ReadingUpdate;
    c->copyPrivate = CopyBlock;
    c->destroyPrivate = FreeBlock;
}

RlAAState *State()
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? static_cast<RlAAState *>(c->aaState) : nullptr;
}

void Check(const RlAAState *s)
{
    if (!s)
        return;
    if (s->kindDepth < 0 || s->kindDepth > s->kindCapacity || s->kindOverflow < 0)
        __builtin_trap();
    if (s->activeKind < 0 || s->activeKind >= kRlAASlotCount)
        __builtin_trap();
    if (s->kindCapacity && !s->kindStack)
        __builtin_trap();
    LiAAContext *active = LiAAContextGet();
    if (active && active != s->contexts[s->activeKind])
        __builtin_trap();
}

struct Reader : ShadingFuzzReader
{
    LtInt32 Slot()
    {
        // Mostly 0 to 8, sometimes anything.
        const uint8_t b = Byte();
        return b < 0xF0 ? b % 9 : static_cast<LtInt32>(static_cast<int8_t>(Byte()) * 1000003);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        return 0;
    Reader in{{data, size}};
    // A fresh state for every input.
    RlAATerminate();
    if (RlAAInitialise() != 0)
        return 0;
    RendererBounceLimit() = static_cast<int8_t>(in.Byte());
    RlAAState *s = State();
    for (LtInt32 slot = 1; slot < kRlAASlotCount; ++slot)
        GiveSampler(s->contexts[slot]);
    RlAAEventHandlerRegister();
    // The thread starts unless the input says otherwise.
    if (in.Byte() % 8)
        LiEventSignal(1, nullptr);
    std::vector<LiAAContext *> loose;
    auto pick = [&](uint8_t b) -> LiAAContext * {
        RlAAState *now = State();
        if (b % 3 == 0 && !loose.empty())
            return loose[b % loose.size()];
        if (b % 3 == 1 && now)
            return now->contexts[b % kRlAASlotCount];
        return nullptr;
    };
    auto keep = [&](LiAAContext *c) {
        if (!c)
            return;
        if (loose.size() < kMostLoose)
            loose.push_back(c);
        else
            LiAAContextDestroy(c);
    };
    // Hands a loose context over to the state (the state owns its slots).
    auto handOver = [&](LiAAContext *c) {
        for (size_t i = 0; i < loose.size(); ++i)
            if (loose[i] == c) {
                loose.erase(loose.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        return false;
    };

    for (int op = 0; op < kMaxOperations && in.size; ++op) {
        double block[4] = {in.Real(), in.Real(), 0, 0};
        switch (in.Byte() % 12) {
        case 0:
        case 1:
        case 2:
        case 3: {
            // Events 0 to 31: the handler's, others and ones above the table.
            const LtNat32 event = in.Byte() % 32;
            // A ray's data holds the address of its new direction first.
            void *ray[2] = {block, nullptr};
            const bool isRay = event == 14 || event == 16 || event == 18;
            LiEventSignal(event, in.Byte() % 4 ? (isRay ? static_cast<void *>(ray) : block) : nullptr);
            break;
        }
        case 4: {
            // A loose context, a new one or none into a slot, or a slot's
            // context into another.
            const uint8_t b = in.Byte();
            LiAAContext *c = b % 4 == 0 ? LiAAContextCreate() : pick(b);
            const bool wasLoose = handOver(c);
            const LtInt32 slot = in.Slot();
            const LtStatus status = LiAAContextSetShadingContext(c, slot);
            if (status != 0 && (b % 4 == 0 || wasLoose))
                keep(c);
            if (status == 0 && (slot < 1 || slot > 7))
                __builtin_trap();
            if (LiAAContextGetShadingContext(slot) != (status == 0 ? c : nullptr) && status != 0x20000102)
                __builtin_trap();
            break;
        }
        case 5: {
            LiAAContext *c = pick(in.Byte());
            const double softness = in.Real();
            const double before = c ? c->softness : 0;
            const LtStatus status = LiAAContextSetSoftness(c, softness);
            if (c && (status == 0) != (softness >= 0))
                __builtin_trap();
            if (c && status != 0 && std::memcmp(&c->softness, &before, sizeof before) != 0)
                __builtin_trap();
            break;
        }
        case 6:
            LiAAContextPush(pick(in.Byte()));
            break;
        case 7:
            keep(LiAAContextPop());
            break;
        case 8: {
            // The active slot's context replaced, by a loose or new one.
            const uint8_t b = in.Byte();
            LiAAContext *c = b % 2 ? LiAAContextCreate() : pick(b);
            const bool wasLoose = handOver(c);
            if (LiAAContextSet(c) != 0 && (b % 2 || wasLoose))
                keep(c);
            break;
        }
        case 9: {
            RlAAState *copy = nullptr;
            RlAAStateCopy(State(), &copy);
            if (copy)
                for (LtInt32 slot = 0; slot < kRlAASlotCount; ++slot)
                    if (copy->contexts[slot] && State() && copy->contexts[slot] == State()->contexts[slot])
                        __builtin_trap();
            RlAAStateFree(copy);
            break;
        }
        case 10: {
            // Baking and patch kinds, set and restored by their callers.
            RlAAState *now = State();
            const LtInt32 saved = now->activeKind;
            now->activeKind = in.Byte() % 2 ? kRlAAKindBaking : kRlAAKindPatch;
            Check(now);
            LtInt32 count = 0;
            double *out = nullptr;
            LiAAContext *c = LiAAContextGet();
            LiAAContextGetSTAreaPoly(c, 3, &count, &out);
            LiAAContextGetDecomposedSTArea(c, 1, block[0], 0, &count, &out);
            LiAAContextGetPPAreaPoly(c, 3);
            LiAAContextSetEnabled(c, in.Byte() % 2);
            now->activeKind = saved;
            break;
        }
        case 11: {
            const uint8_t b = in.Byte();
            if (b % 4 == 0) {
                LiAAContextSetDefaults();
                for (LtInt32 slot = 1; slot < kRlAASlotCount; ++slot)
                    GiveSampler(State()->contexts[slot]);
            } else if (b % 4 == 1) {
                keep(LiAAContextCopy(pick(in.Byte())));
            } else if (b % 4 == 2) {
                GiveSampler(pick(in.Byte()));
            } else {
                LiAAContextSetForScreenSample(pick(in.Byte()), nullptr, block);
                LiAAContextUpdateForReflectedRay(pick(in.Byte()), nullptr, block);
                LiAAContextPReset(pick(in.Byte()));
            }
            break;
        }
        }
        Check(State());
    }

    LiEventSignal(2, nullptr);
    RlAAEventHandlerUnregister();
    for (LiAAContext *c : loose)
        LiAAContextDestroy(c);
    return 0;
}

// The keys that pointer-typed properties hold: 32-bit words naming an
// object of a stated kind through the module's key table, never an address.
// A key is a slot number (low 24 bits, from 1) and the slot's generation
// (high 8 bits). Removing a key moves its slot's generation on, so the old
// key is found stale; a slot whose generation would come round again is
// retired instead of reused, so no stale key ever names a new object.
//
// Render threads resolve keys at every property read, so a lookup takes no
// lock: slots live in pages that never move, and a reader checks that the
// slot's state word is the same before and after it read the object, which
// a removal or reuse in between would have changed. Adding and removing
// keys take the table's lock.
#include "ge_vars.h"

#include <atomic>
#include <mutex>
#include <new>
#include <vector>

namespace
{

constexpr LtNat32 kSlotBits = 24, kSlotMask = (1u << kSlotBits) - 1, kLastGeneration = 0xFF;
constexpr LtNat32 kPageBits = 12, kPageSlots = 1u << kPageBits, kPages = (kSlotMask >> kPageBits) + 1;
// A slot's state: live flag, generation and kind in one word.
constexpr LtNat32 kLive = 1u << 31;

LtNat32 StateOf(LtNat32 generation, LtNat32 kind, bool live)
{
    return (live ? kLive : 0) | (generation << 16) | (kind & 0xFFFF);
}

struct Slot
{
    std::atomic<void *> object;
    std::atomic<LtNat32> state;
};

struct KeyTable
{
    std::mutex lock;
    std::atomic<Slot *> pages[kPages];
    LtNat32 used = 0;
    std::vector<LtNat32> free;
};

KeyTable *g_keys = nullptr;

Slot *SlotOf(KeyTable *t, LtNat32 slot)
{
    Slot *page = t->pages[(slot - 1) >> kPageBits].load(std::memory_order_acquire);
    return page ? &page[(slot - 1) & (kPageSlots - 1)] : nullptr;
}

} // namespace

LtStatus RlGeomKeysInitialise()
{
    if (g_keys)
        return kRlGeomRefused;
    g_keys = new (std::nothrow) KeyTable;
    if (!g_keys)
        return kRlGeomNoMemory;
    for (auto &page : g_keys->pages)
        page.store(nullptr, std::memory_order_relaxed);
    return 0;
}

void RlGeomKeysTerminate()
{
    if (!g_keys)
        return;
    for (auto &page : g_keys->pages)
        delete[] page.load(std::memory_order_relaxed);
    delete g_keys;
    g_keys = nullptr;
}

LtNat32 RlGeomKeyAdd(void *object, LtNat32 kind)
{
    KeyTable *t = g_keys;
    if (!object || !t)
        return 0;
    std::lock_guard<std::mutex> hold(t->lock);
    LtNat32 slot = 0;
    if (!t->free.empty()) {
        slot = t->free.back();
        t->free.pop_back();
    } else {
        if (t->used >= kSlotMask)
            return 0;
        slot = t->used + 1;
        auto &page = t->pages[(slot - 1) >> kPageBits];
        if (!page.load(std::memory_order_relaxed)) {
            Slot *made = new (std::nothrow) Slot[kPageSlots];
            if (!made)
                return 0;
            for (LtNat32 i = 0; i < kPageSlots; ++i) {
                made[i].object.store(nullptr, std::memory_order_relaxed);
                made[i].state.store(0, std::memory_order_relaxed);
            }
            page.store(made, std::memory_order_release);
        }
        t->used = slot;
    }
    Slot *s = SlotOf(t, slot);
    const LtNat32 generation = (s->state.load(std::memory_order_relaxed) >> 16) & 0xFF;
    s->object.store(object, std::memory_order_release);
    s->state.store(StateOf(generation, kind, true), std::memory_order_release);
    return (generation << kSlotBits) | slot;
}

void *RlGeomKeyFind(LtNat32 key, LtNat32 kind)
{
    KeyTable *t = g_keys;
    const LtNat32 slot = key & kSlotMask;
    if (!t || slot == 0)
        return nullptr;
    Slot *s = SlotOf(t, slot);
    if (!s)
        return nullptr;
    const LtNat32 expected = StateOf(key >> kSlotBits, kind, true);
    if (s->state.load(std::memory_order_acquire) != expected)
        return nullptr;
    void *object = s->object.load(std::memory_order_acquire);
    return s->state.load(std::memory_order_acquire) == expected ? object : nullptr;
}

bool RlGeomKeyRemove(LtNat32 key)
{
    KeyTable *t = g_keys;
    const LtNat32 slot = key & kSlotMask;
    if (!t || slot == 0)
        return false;
    std::lock_guard<std::mutex> hold(t->lock);
    Slot *s = slot <= t->used ? SlotOf(t, slot) : nullptr;
    if (!s)
        return false;
    const LtNat32 state = s->state.load(std::memory_order_relaxed);
    const LtNat32 generation = (state >> 16) & 0xFF;
    if (!(state & kLive) || generation != key >> kSlotBits)
        return false;
    // The generation moves on before the object goes, so a reader between
    // the two sees a changed state and answers none.
    s->state.store(StateOf(generation == kLastGeneration ? generation : generation + 1, 0, false),
                   std::memory_order_release);
    s->object.store(nullptr, std::memory_order_release);
    if (generation != kLastGeneration) {
        try {
            t->free.push_back(slot);
        } catch (...) {
            // The slot is retired.
        }
    }
    return true;
}

// A primitive's contents change moves its entities into records of the new
// layout: the keys that named the old records are pointed at the new ones,
// so every place holding such a key stays valid without being rewritten.
bool RlGeomKeyRebind(LtNat32 key, void *object)
{
    KeyTable *t = g_keys;
    const LtNat32 slot = key & kSlotMask;
    if (!t || slot == 0 || !object)
        return false;
    std::lock_guard<std::mutex> hold(t->lock);
    Slot *s = slot <= t->used ? SlotOf(t, slot) : nullptr;
    if (!s)
        return false;
    const LtNat32 state = s->state.load(std::memory_order_relaxed);
    if (!(state & kLive) || ((state >> 16) & 0xFF) != key >> kSlotBits)
        return false;
    s->object.store(object, std::memory_order_release);
    return true;
}

// The keys that pointer-typed properties hold: 32-bit words naming an
// object of a stated kind through the module's key table, never an address.
// A key is a slot number (low 24 bits, from 1) and the slot's generation
// (high 8 bits). Removing a key moves its slot's generation on, so the old
// key is found stale; a slot whose generation would come round again is
// retired instead of reused, so no stale key ever names a new object.
#include "ge_vars.h"

#include <mutex>
#include <shared_mutex>
#include <vector>

namespace
{

constexpr LtNat32 kSlotBits = 24, kSlotMask = (1u << kSlotBits) - 1, kLastGeneration = 0xFF;

struct Slot
{
    void *object;
    LtNat32 kind;
    LtNat32 generation;
};

struct KeyTable
{
    std::shared_mutex lock;
    std::vector<Slot> slots;
    std::vector<LtNat32> free;
};

KeyTable *g_keys = nullptr;

} // namespace

LtStatus RlGeomKeysInitialise()
{
    if (g_keys)
        return kRlGeomRefused;
    g_keys = new (std::nothrow) KeyTable;
    return g_keys ? 0 : kRlGeomNoMemory;
}

void RlGeomKeysTerminate()
{
    delete g_keys;
    g_keys = nullptr;
}

LtNat32 RlGeomKeyAdd(void *object, LtNat32 kind)
{
    if (!object || !g_keys)
        return 0;
    std::unique_lock<std::shared_mutex> hold(g_keys->lock);
    try {
        LtNat32 slot;
        if (!g_keys->free.empty()) {
            slot = g_keys->free.back();
            g_keys->free.pop_back();
        } else {
            if (g_keys->slots.size() >= kSlotMask)
                return 0;
            g_keys->slots.push_back(Slot{nullptr, 0, 0});
            slot = static_cast<LtNat32>(g_keys->slots.size());
        }
        Slot &s = g_keys->slots[slot - 1];
        s.object = object;
        s.kind = kind;
        return (s.generation << kSlotBits) | slot;
    } catch (...) {
        return 0;
    }
}

void *RlGeomKeyFind(LtNat32 key, LtNat32 kind)
{
    const LtNat32 slot = key & kSlotMask;
    if (!g_keys || slot == 0)
        return nullptr;
    std::shared_lock<std::shared_mutex> hold(g_keys->lock);
    if (slot > g_keys->slots.size())
        return nullptr;
    const Slot &s = g_keys->slots[slot - 1];
    if (!s.object || s.kind != kind || s.generation != key >> kSlotBits)
        return nullptr;
    return s.object;
}

bool RlGeomKeyRemove(LtNat32 key)
{
    const LtNat32 slot = key & kSlotMask;
    if (!g_keys || slot == 0)
        return false;
    std::unique_lock<std::shared_mutex> hold(g_keys->lock);
    if (slot > g_keys->slots.size())
        return false;
    Slot &s = g_keys->slots[slot - 1];
    if (!s.object || s.generation != key >> kSlotBits)
        return false;
    s.object = nullptr;
    s.kind = 0;
    if (s.generation == kLastGeneration)
        return true;
    ++s.generation;
    try {
        g_keys->free.push_back(slot);
    } catch (...) {
        // The slot is retired.
    }
    return true;
}

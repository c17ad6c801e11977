// LcUPtrIdTable: the numbers a write stream gives the objects it has
// written, by the objects' addresses: one open-addressed array of address and
// number pairs, so that finding an object costs one probe run in one array
// rather than a walk to a node of its own.
//
// A null address is never entered. Clearing a large table lets its array go,
// so that a stream that forgets its objects often (at every commit) clears
// a table the size of what it wrote since, not of the largest it once held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class LcUPtrIdTable
{
public:
    // The number entered for key; 0 when none.
    unsigned Find(const void *key) const
    {
        if (m_size == 0)
            return 0;
        for (std::size_t i = Home(key);; i = (i + 1) & m_mask) {
            const Slot &slot = m_slots[i];
            if (slot.key == key)
                return slot.id;
            if (!slot.key)
                return 0;
        }
    }
    // Enters key (not null, not entered yet) with id.
    void Enter(const void *key, unsigned id);
    // 1 when key was entered and is no longer.
    int Remove(const void *key);
    void Clear();
    int IsEmpty() const { return m_size == 0; }
    std::size_t Size() const { return m_size; }

private:
    struct Slot
    {
        const void *key;
        unsigned id;
    };

    std::size_t Home(const void *key) const
    {
        // Objects lie at least 8 bytes apart: the low bits say little.
        std::uint64_t h = (std::uint64_t)(std::uintptr_t)key * 0x9E3779B97F4A7C15ull;
        return (std::size_t)(h >> 32) & m_mask;
    }
    void Grow();

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_size = 0;
};

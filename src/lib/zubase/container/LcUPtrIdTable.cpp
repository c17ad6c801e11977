#include "container/LcUPtrIdTable.h"

namespace
{

constexpr std::size_t kInitialSlots = 64;
// Clearing a table of more slots than this lets its array go.
constexpr std::size_t kKeptSlots = 4096;

} // namespace

void LcUPtrIdTable::Grow()
{
    std::vector<Slot> old;
    old.swap(m_slots);
    const std::size_t count = old.empty() ? kInitialSlots : old.size() * 2;
    m_slots.assign(count, Slot{nullptr, 0});
    m_mask = count - 1;
    for (const Slot &slot : old) {
        if (!slot.key)
            continue;
        std::size_t i = Home(slot.key);
        while (m_slots[i].key)
            i = (i + 1) & m_mask;
        m_slots[i] = slot;
    }
}

void LcUPtrIdTable::Enter(const void *key, unsigned id)
{
    // At most half full, so that probe runs stay short.
    if ((m_size + 1) * 2 > m_slots.size())
        Grow();
    std::size_t i = Home(key);
    while (m_slots[i].key)
        i = (i + 1) & m_mask;
    m_slots[i] = Slot{key, id};
    ++m_size;
}

int LcUPtrIdTable::Remove(const void *key)
{
    if (m_size == 0 || !key)
        return 0;
    std::size_t i = Home(key);
    while (m_slots[i].key != key) {
        if (!m_slots[i].key)
            return 0;
        i = (i + 1) & m_mask;
    }
    // Moves back every entry of the run after the hole that may sit there,
    // so that no later probe stops at the hole short of its entry.
    std::size_t hole = i;
    for (std::size_t j = (i + 1) & m_mask; m_slots[j].key; j = (j + 1) & m_mask) {
        const std::size_t home = Home(m_slots[j].key);
        // The entry may fill the hole when its home does not lie in the
        // cyclic range (hole, j].
        const int between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!between) {
            m_slots[hole] = m_slots[j];
            hole = j;
        }
    }
    m_slots[hole] = Slot{nullptr, 0};
    --m_size;
    return 1;
}

void LcUPtrIdTable::Clear()
{
    if (m_size == 0)
        return;
    if (m_slots.size() > kKeptSlots) {
        std::vector<Slot>().swap(m_slots);
        m_mask = 0;
    } else {
        m_slots.assign(m_slots.size(), Slot{nullptr, 0});
    }
    m_size = 0;
}

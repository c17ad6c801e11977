// Maps the kit's light-group ids to dense slot numbers, so a node keeps one
// light sample per slot. Slot 0 is light group 1 (the lights outside any
// group). Ids keep their slot while the index lives; the lookup is a
// direct table indexed by id when the ids are dense (fewer than 1024
// holes between the lowest and the highest) and a sorted table searched by
// bisection otherwise. An id the index has not met gets a slot of its own
// rather than sharing slot 0, so its contributions are never mixed with
// the ungrouped lights'.
#pragma once

#include "lisystem.h"

#include <vector>

class RlIIRLightGroupIndex
{
public:
    // Rebuilds the lookup from the kit's light-group ids: ids already known
    // keep their slots, new ones get the next slots.
    LtStatus Build(const std::vector<LtNat32> &ids);
    // Forgets every slot (a regeneration, a change of light groups).
    void Drop();
    // The slot of `id`; an unknown id is added with the next slot.
    LtNat32 Slot(LtNat32 id);
    // 1 plus the number of groups with a slot.
    LtNat32 SlotCount() const { return static_cast<LtNat32>(m_items.size()); }
    bool Direct() const { return m_direct; }
    // Entries of the lookup table in use (direct: highest − lowest + 1).
    LtNat32 TableSize() const { return static_cast<LtNat32>(m_direct ? m_table.size() : m_sorted.size()); }

private:
    struct Item
    {
        LtNat32 index;
        LtNat32 id;
        bool inUse;
    };
    LtNat32 Find(LtNat32 id) const;
    LtStatus Rebuild();

    // The number of holes between ids below which the direct table is used.
    static constexpr LtNat32 kDirectHoles = 1024;
    static constexpr LtNat32 kNone = 0xFFFFFFFF;

    std::vector<Item> m_items{{0, 1, true}};
    std::vector<LtNat32> m_table;  // direct: item per id − m_lowest, kNone for holes
    std::vector<LtNat32> m_sorted; // sorted: items in use by id
    LtNat32 m_lowest = 0, m_highest = 0;
    bool m_direct = false;
};

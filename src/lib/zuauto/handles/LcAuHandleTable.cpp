// Keys of the handle table.
#include "handles/LcAuHandleTable.h"

#include <limits>

// Live keys map to plain pointers, and one mutex guards both the map and the next key. Add hands
// out keys upwards from just above the floor, while Find and Remove answer null for a key that is
// not live. The table does not own the objects: removing a key or destroying the table releases
// nothing.
std::uint32_t LcAuHandleTable::Add(void *object)
{
    if (!object)
        return 0;
    std::lock_guard<std::mutex> lock(m_lock);
    const std::uint64_t span = std::uint64_t(std::numeric_limits<std::uint32_t>::max()) - m_floor;
    // `span` counts the usable keys, so a floor of 100 leaves 4294967195. Refusing a full table
    // here guarantees that the search below finds a free key and ends.
    if (m_objects.size() >= span)
        return 0;
    // After wrapping, keys still in use are skipped.
    while (m_next <= m_floor || m_objects.count(m_next))
        m_next = (m_next == std::numeric_limits<std::uint32_t>::max() || m_next <= m_floor) ? m_floor + 1
                                                                                            : m_next + 1;
    std::uint32_t key = m_next;
    m_next = key == std::numeric_limits<std::uint32_t>::max() ? m_floor + 1 : key + 1;
    m_objects.emplace(key, object);
    return key;
}

void *LcAuHandleTable::Find(std::uint32_t key) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_objects.find(key);
    return it == m_objects.end() ? nullptr : it->second;
}

void *LcAuHandleTable::Remove(std::uint32_t key)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_objects.find(key);
    if (it == m_objects.end())
        return nullptr;
    void *object = it->second;
    m_objects.erase(it);
    return object;
}

std::size_t LcAuHandleTable::Size() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_objects.size();
}

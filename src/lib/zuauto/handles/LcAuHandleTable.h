// LcAuHandleTable: 32-bit keys for identities handed across the automation
// boundary (handles, lock and initialisation tokens, connection cookies).
// A key is never a pointer: it names a slot, and a key that was removed or
// never given out is refused. Keys are never reused for the life of the
// table (until the 32-bit space above the floor is spent, when the table
// skips keys still in use), so a stale key cannot reach a newer object.
// Keys start above a floor, for interfaces in which small values mean
// something else (an index below the floor, a handle above it).
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

class LcAuHandleTable
{
public:
    explicit LcAuHandleTable(std::uint32_t floor = 0) : m_floor(floor), m_next(floor + 1) {}

    // A new key for `object` (not null); 0 when the table is full.
    std::uint32_t Add(void *object);
    // The object of a live key; null for a stale, forged or zero key.
    void *Find(std::uint32_t key) const;
    // Removes a live key and answers its object; null when the key is not live.
    void *Remove(std::uint32_t key);
    std::size_t Size() const;

private:
    std::uint32_t m_floor;
    std::uint32_t m_next;
    mutable std::mutex m_lock;
    std::unordered_map<std::uint32_t, void *> m_objects;
};

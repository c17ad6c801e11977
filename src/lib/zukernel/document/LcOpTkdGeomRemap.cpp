/*
 * Numbers stored and in-memory geometry from one shared counter, so ids from both add methods
 * interleave without gaps. The lookups work at any time, while BuildReverse takes a snapshot and
 * has to run again after further adds.
 */
#include "document/LcOpTkdGeomRemap.h"

int LcOpTkdGeomRemap::AddPaged(const LcUPageFile *file, unsigned id)
{
    if (!file || id == 0)
        return 0;
    auto found = m_file_ordinals.find(file);
    unsigned ordinal;
    if (found == m_file_ordinals.end()) {
        m_files.push_back(file);
        // Taken after the push, so the first file gets 1 and ordinal 0 stays free to mean no file.
        ordinal = (unsigned)m_files.size();
        m_file_ordinals.emplace(file, ordinal);
    } else {
        ordinal = found->second;
    }
    // A known key leaves the counter untouched.
    if (!m_paged.emplace(Key(ordinal, id), m_next).second)
        return 0;
    ++m_next;
    return 1;
}

int LcOpTkdGeomRemap::AddMemory(const void *geometry)
{
    if (!geometry || m_memory.Find(geometry))
        return 0;
    m_memory.Enter(geometry, m_next++);
    return 1;
}

unsigned LcOpTkdGeomRemap::LookupPaged(const LcUPageFile *file, unsigned id) const
{
    auto ordinal = m_file_ordinals.find(file);
    if (ordinal == m_file_ordinals.end())
        return 0;
    auto found = m_paged.find(Key(ordinal->second, id));
    return found == m_paged.end() ? 0 : found->second;
}

unsigned LcOpTkdGeomRemap::LookupMemory(const void *geometry) const
{
    return geometry ? m_memory.Find(geometry) : 0;
}

void LcOpTkdGeomRemap::BuildReverse()
{
    // Adding file A id 7, a memory geometry, then A id 9 gives (1,7), (0,0), (1,9).
    m_reverse.assign(m_next - 1, Key(0, 0));
    for (const auto &entry : m_paged)
        m_reverse[entry.second - 1] = entry.first;
}

int LcOpTkdGeomRemap::Reverse(unsigned newId, const LcUPageFile **file, unsigned *id) const
{
    if (newId == 0 || newId > m_reverse.size())
        return 0;
    const Key &key = m_reverse[newId - 1];
    if (file)
        *file = key.first ? m_files[key.first - 1] : nullptr;
    if (id)
        *id = key.second;
    return 1;
}

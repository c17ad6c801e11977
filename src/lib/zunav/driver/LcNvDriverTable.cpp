// The gesture-to-driver map of one paradigm.
#include "driver/LcNvDriverTable.h"

// The key packs the three parts without overlap: type 2, modifier 1 and value 65 give 0x02010041.
void LcNvDriverTable::SetDriver(unsigned char type, unsigned char modifier, unsigned short value,
                                LcNvDriver *driver)
{
    std::uint32_t key = MakeKey(type, modifier, value);
    if (driver == nullptr) {
        // A removal returns before the map is made, so clearing an entry in an empty table
        // allocates nothing.
        if (m_map)
            m_map->erase(key);
        return;
    }
    if (!m_map)
        m_map = std::make_unique<std::unordered_map<std::uint32_t, LcNvDriver *>>();
    (*m_map)[key] = driver;
}

LcNvDriver *LcNvDriverTable::GetDriver(unsigned char type, unsigned char modifier, unsigned short value) const
{
    if (!m_map)
        return nullptr;
    auto it = m_map->find(MakeKey(type, modifier, value));
    return it == m_map->end() ? nullptr : it->second;
}

// The table of travelling entity keys.
#include "OLE/LcOleEntityKeys.h"

#include "lisesman.h"
#include "lisystem.h"

#include <random>
#include <unistd.h>

namespace
{
// The kit variable of an entity's name: any live entity answers it, a
// destroyed handle is refused.
constexpr LtNat32 kNameVariable = 0x8001;
} // namespace

LcOleEntityKeys &LcOleEntityKeys::Instance()
{
    static LcOleEntityKeys keys;
    return keys;
}

LcOleEntityKeys::LcOleEntityKeys()
{
    std::random_device device;
    m_serial = (static_cast<uint64_t>(device()) << 32) ^ device();
    if (m_serial == 0)
        m_serial = 1;
}

int LcOleEntityKeys::ProcessId()
{
    return static_cast<int>(getpid());
}

bool LcOleEntityKeys::IsThisProcess(int pid, uint64_t serial) const
{
    return pid == ProcessId() && serial == m_serial;
}

bool LcOleEntityKeys::IsLive(_LtEntity *entity)
{
    LtData name{};
    return entity && (LiEntityGetVariable(entity, kNameVariable, &name) & 2) == 0;
}

uint32_t LcOleEntityKeys::KeyOf(_LtEntity *entity)
{
    if (!entity)
        return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    if (auto found = m_byEntity.find(entity); found != m_byEntity.end()) {
        // A handle the kit reused for a new entity after the old one went
        // keeps no old key: the old key must find nothing.
        if (m_byKey.count(found->second))
            return found->second;
    }
    if (m_next == 0)
        return 0;
    const uint32_t key = m_next++;
    m_byKey[key] = entity;
    m_byEntity[entity] = key;
    return key;
}

_LtEntity *LcOleEntityKeys::Find(uint32_t key)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_byKey.find(key);
    if (found == m_byKey.end())
        return nullptr;
    _LtEntity *entity = found->second;
    if (!IsLive(entity)) {
        m_byEntity.erase(entity);
        m_byKey.erase(found);
        return nullptr;
    }
    return entity;
}

void LcOleEntityKeys::Forget(_LtEntity *entity)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_byEntity.find(entity);
    if (found == m_byEntity.end())
        return;
    m_byKey.erase(found->second);
    m_byEntity.erase(found);
}

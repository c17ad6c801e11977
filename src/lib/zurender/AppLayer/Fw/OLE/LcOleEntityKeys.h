#pragma once
// LcOleEntityKeys: the keys by which entities travel in clipboard and drag
// data. Another process cannot use our pointers, and a pointer cut to 32
// bits names nothing, so the data carries {process id, process serial,
// key}. A key is handed out once per entity and looked up through this
// table only: an unknown key, or the key of an entity the kit has since
// destroyed, finds nothing. The serial is drawn at random when the table
// is first used, so a reused process id is not taken for this process.
#include <cstdint>
#include <mutex>
#include <unordered_map>

struct _LtEntity;

class LcOleEntityKeys
{
public:
    // Keys start above every index a message may carry instead of a key.
    static constexpr uint32_t kFirstKey = 0x10000;

    static LcOleEntityKeys &Instance();

    // The entity's key, made on first use; 0 for none.
    uint32_t KeyOf(_LtEntity *entity);
    // The live entity of a key, or null for an unknown key or a destroyed
    // entity (whose key is forgotten then).
    _LtEntity *Find(uint32_t key);
    // Forgets the entity's key, so that a later lookup of it fails.
    void Forget(_LtEntity *entity);

    uint64_t ProcessSerial() const { return m_serial; }
    static int ProcessId();
    // Whether data of that process id and serial came from this process.
    bool IsThisProcess(int pid, uint64_t serial) const;

    static bool IsLive(_LtEntity *entity);

private:
    LcOleEntityKeys();

    std::mutex m_lock;
    uint64_t m_serial = 0;
    uint32_t m_next = kFirstKey;
    std::unordered_map<uint32_t, _LtEntity *> m_byKey;
    std::unordered_map<_LtEntity *, uint32_t> m_byEntity;
};

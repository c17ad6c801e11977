#pragma once
// LcNvDriverTable: the drivers of one navigation paradigm, keyed by gesture
// (event type in bits 24-31, modifier in bits 16-23, value in bits 0-15).
// The map is made on the first entry; the table never owns its drivers.

#include <cstdint>
#include <memory>
#include <unordered_map>

class LcNvDriver;

class LcNvDriverTable
{
public:
    LcNvDriverTable() = default;
    LcNvDriverTable(const LcNvDriverTable &) = delete;
    LcNvDriverTable &operator=(const LcNvDriverTable &) = delete;

    // Enters or replaces the entry; a null driver removes it.
    void SetDriver(unsigned char type, unsigned char modifier, unsigned short value, LcNvDriver *driver);
    // The driver of the gesture, or null.
    LcNvDriver *GetDriver(unsigned char type, unsigned char modifier, unsigned short value) const;

    static std::uint32_t MakeKey(unsigned char type, unsigned char modifier, unsigned short value)
    {
        return (std::uint32_t(type) << 24) | (std::uint32_t(modifier) << 16) | value;
    }

private:
    std::unique_ptr<std::unordered_map<std::uint32_t, LcNvDriver *>> m_map;
};

#pragma once

// The operating system's id of one thread (the kernel thread id, 32 bits).
// Ids are compared with == and != and copied by assignment; the default id
// (0) names no thread.
class LcUThreadId
{
public:
    LcUThreadId() = default;
    explicit LcUThreadId(unsigned id) : m_id(id) {}

    unsigned GetId() const { return m_id; }

    bool operator==(const LcUThreadId &other) const { return m_id == other.m_id; }
    bool operator!=(const LcUThreadId &other) const { return m_id != other.m_id; }

private:
    unsigned m_id = 0;
};

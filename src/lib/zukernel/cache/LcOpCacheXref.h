// LcOpCacheXref: one file that a cached model referred to when its cache
// was made: the reference as the model states it, where it was found, and
// that file's modification time and size then. A cache stays good only
// while every found file still has the same time and size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "string/LcUWideString.h"

class LcUReadStream;
class LcUWriteStream;

class LcOpCacheXref
{
public:
    LcOpCacheXref() = default;
    // Time and size 0 until UpdateResolvedData.
    LcOpCacheXref(const unsigned short *name, const unsigned short *resolvedName);
    LcOpCacheXref(const LcOpCacheXref &other) = default;
    LcOpCacheXref &operator=(const LcOpCacheXref &other) = default;

    const unsigned short *GetName() const { return m_name.GetString(); }
    const unsigned short *GetResolvedName() const { return m_resolved_name.GetString(); }
    int IsResolved() const { return !m_resolved_name.IsNull(); }
    long GetTime() const { return m_time; }
    std::uint64_t GetSize() const { return m_size; }
    void SetTime(long time) { m_time = time; }
    void SetSize(std::uint64_t size) { m_size = size; }

    // Resolves the reference again for a document that moved from `from` to
    // `to`, starting from the resolved name (or the name when none); a
    // failure leaves it unresolved with time and size 0.
    void Resolve(const unsigned short *from, const unsigned short *to);
    // Takes the found file's current time and size; a file that cannot be
    // examined leaves the reference unresolved.
    void UpdateResolvedData();
    // 1 when the found file still exists with the stored time and size.
    int IsResolvedValid() const;

    bool operator==(const LcOpCacheXref &other) const;
    bool operator!=(const LcOpCacheXref &other) const { return !(*this == other); }

    // Name, resolved name, and from version 62 the time and size of a
    // resolved reference.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);
    // The rest, once the name has been read.
    void ReadContents(LcUReadStream *stream, const unsigned short *name);

    // From the process's small-block allocator.
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block, std::size_t size);

private:
    LcUWideString m_name;
    LcUWideString m_resolved_name;
    long m_time = 0;
    std::uint64_t m_size = 0;
};

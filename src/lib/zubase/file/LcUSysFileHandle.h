#pragma once
// LcUSysFileHandle: one directory entry, counted. A handle taken from a
// folder listing shares its record with the listing, so it shows the
// listing's current entry; read what you need before LcUSysDirHandle::Next.

#include <cstdint>
#include <string>

#include "string/LcUWideString.h"

class LcUWideStringBuffer;

class LcUSysFileHandle
{
public:
    // The entry's name (without folder).
    void GetNameW(LcUWideStringBuffer *out) const;
    // Its folder and name joined.
    void GetFullNameW(LcUWideStringBuffer *out) const;
    // Its size, or 0xFFFFFFFF when the size does not fit in 32 bits.
    unsigned int GetFileSize() const;
    // Its size in bytes.
    uint64_t GetFileSize64() const { return m_size; }
    int IsDirectory() const { return m_is_dir; }
    long GetModificationTime() const { return m_time; }

private:
    friend class LcUSysFile;
    friend class LcUSysDirHandle;

    LcUSysFileHandle() = default;
    void AddRef() { ++m_count; }
    // Drops one count; deletes the record at 0.
    void Release();

    int m_count = 1;
    std::string m_name; // UTF-8, as the file system gives it
    int m_is_dir = 0;
    long m_time = 0;
    uint64_t m_size = 0;
    LcUWideString m_dir; // the folder that holds the entry
};

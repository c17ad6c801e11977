// LcUStreamFormat: the named, versioned format of the objects in a stream,
// with one entry per kind of object. Formats are long-lived and shared by
// every stream that uses them; a stream never owns one.
#pragma once

#include <vector>

#include "stream/LcUStreamFormatEntry.h"

class LcUStreamFormat
{
public:
    // Recognises the name of an older version of the format and stores its
    // version; non-zero when the name is recognised.
    typedef int (*EarlierVersionCB)(const LcUStreamFormat *format, const char *name, int *version);

    LcUStreamFormat(const char *name, int extendable);
    LcUStreamFormat(const LcUStreamFormat &other) = default;
    LcUStreamFormat &operator=(const LcUStreamFormat &other);
    ~LcUStreamFormat();

    const char *GetName() const { return m_name; }
    void SetName(const char *name) { m_name = name; }
    int GetVersion() const { return m_version; }
    void SetVersion(int version) { m_version = version; }
    EarlierVersionCB GetEarlierVersionCB() const { return m_earlier_version_cb; }
    void SetEarlierVersionCB(EarlierVersionCB cb) { m_earlier_version_cb = cb; }
    int IsExtendable() const { return m_extendable; }

    int GetNumEntries() const { return (int)m_entries.size(); }
    // Grows with empty entries or shrinks from the end.
    void SetNumEntries(int n);
    void SetEntry(int index, LcUStreamFormatEntry::WriteMethod write,
                  LcUStreamFormatEntry::CreateMethod create, LcUStreamFormatEntry::ReadMethod read,
                  const char *name, int parent);
    const LcUStreamFormatEntry &GetEntry(int index) const { return m_entries[index]; }
    LcUStreamFormatEntry *EditEntry(int index) { return &m_entries[index]; }
    // The lowest index whose name equals name, or -1.
    int FindEntry(const char *name) const;

private:
    const char *m_name;
    int m_version = 0;
    EarlierVersionCB m_earlier_version_cb = nullptr;
    int m_extendable;
    std::vector<LcUStreamFormatEntry> m_entries;
};

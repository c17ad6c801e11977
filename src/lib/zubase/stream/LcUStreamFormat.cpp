// Stream formats and the kept bytes of objects read only as an ancestor kind.
#include "stream/LcUStreamFormat.h"

#include <cstdlib>

#include "stream/LcUStreamExtData.h"

// Keeps a format's table of entries, looked up by index or name, and the counted holder of an
// object's kept bytes. SetNumEntries has to size the table before SetEntry fills it, since
// SetEntry ignores an index outside it. The format stores the name pointer as given, so the
// characters must outlive it.
LcUStreamFormat::LcUStreamFormat(const char *name, int extendable) : m_name(name), m_extendable(extendable) {}

LcUStreamFormat::~LcUStreamFormat() = default;

LcUStreamFormat &LcUStreamFormat::operator=(const LcUStreamFormat &other)
{
    if (this != &other) {
        m_name = other.m_name;
        m_version = other.m_version;
        m_earlier_version_cb = other.m_earlier_version_cb;
        m_extendable = other.m_extendable;
        m_entries = other.m_entries;
    }
    return *this;
}

void LcUStreamFormat::SetNumEntries(int n)
{
    if (n < 0)
        n = 0;
    // Growth can move the entries, which invalidates references from GetEntry and pointers from
    // EditEntry.
    if ((size_t)n > m_entries.capacity())
        m_entries.reserve((size_t)n);
    m_entries.resize((size_t)n);
}

void LcUStreamFormat::SetEntry(int index, LcUStreamFormatEntry::WriteMethod write,
                               LcUStreamFormatEntry::CreateMethod create,
                               LcUStreamFormatEntry::ReadMethod read, const char *name, int parent)
{
    if (index < 0 || index >= GetNumEntries())
        return;
    LcUStreamFormatEntry &entry = m_entries[(size_t)index];
    entry.m_write = write;
    entry.m_create = create;
    entry.m_read = read;
    entry.m_name = name;
    entry.m_parent = parent;
    // Refilling a slot also drops an earlier read-as choice.
    entry.m_read_as = LcUStreamFormatEntry::eREAD_AS_SELF;
}

int LcUStreamFormat::FindEntry(const char *name) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (LcUString::Equal(m_entries[i].m_name.GetString(), name))
            return (int)i;
    return -1;
}

LcUStreamExtData::LcUStreamExtData(int entry, unsigned char *data, int size)
    : m_entry(entry), m_data(data), m_size(size)
{}

LcUStreamExtData::~LcUStreamExtData()
{
    // The holder owns the bytes, which must therefore come from malloc or a related call.
    std::free(m_data);
}

void LcUStreamExtData::Unref()
{
    // The holder must have been created with new; after the last release the caller's pointer is
    // dead.
    if (--m_ref_count <= 0)
        delete this;
}

// A folder listing that shares its current entry with the file handles taken from it.

#include "file/LcUSysDirHandle.h"

#include <cstring>
#include <sys/stat.h>

#include "file/LcUSysFileHandle.h"

LcUSysFileHandle *LcUSysDirHandle::OpenFile()
{
    if (!m_current)
        return nullptr;
    m_current->AddRef();
    return m_current;
}

void LcUSysDirHandle::Next()
{
    Advance();
}

void LcUSysDirHandle::Advance()
{
    while (m_dir) {
        struct dirent *entry = readdir(m_dir);
        if (!entry)
            break;
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        // Entries that do not exist through their path (dangling links) are skipped.
        std::string full = m_folder.empty() ? std::string(entry->d_name) : m_folder + "/" + entry->d_name;
        struct stat st;
        if (stat(full.c_str(), &st) != 0)
            continue;
        // The one record of the listing is overwritten in place.
        if (!m_current) {
            m_current = new LcUSysFileHandle;
            m_current->m_dir = reinterpret_cast<const unsigned short *>(m_wide_dir.c_str());
        }
        m_current->m_name = entry->d_name;
        m_current->m_is_dir = S_ISDIR(st.st_mode) ? 1 : 0;
        m_current->m_time = long(st.st_mtime);
        m_current->m_size = uint64_t(st.st_size);
        return;
    }
    if (m_current) {
        m_current->Release();
        m_current = nullptr;
    }
}

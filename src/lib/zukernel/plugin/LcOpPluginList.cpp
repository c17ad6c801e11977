/*
 * Grows an array of plug-in pointers by doubling, with every block taken from LcUMemory. Dealloc
 * is told the size and alignment of each block, so the capacity given by m_end_of_storage must
 * stay exact from PushBack to Free.
 */
#include "plugin/LcOpPluginList.h"

#include <cstring>

#include "memory/LcUMemory.h"

LcOpPluginList *LcOpPluginList::Create()
{
    void *block = LcUMemory::Alloc(sizeof(LcOpPluginList), alignof(LcOpPluginList));
    if (!block)
        return nullptr;
    LcOpPluginList *list = static_cast<LcOpPluginList *>(block);
    list->m_begin = list->m_end = list->m_end_of_storage = nullptr;
    return list;
}

void LcOpPluginList::Free(LcOpPluginList *list)
{
    if (!list)
        return;
    if (list->m_begin)
        LcUMemory::Dealloc(list->m_begin,
                           (unsigned)((list->m_end_of_storage - list->m_begin) * sizeof(LcOpPlugin *)),
                           alignof(LcOpPlugin *));
    LcUMemory::Dealloc(list, sizeof(LcOpPluginList), alignof(LcOpPluginList));
}

int LcOpPluginList::PushBack(LcOpPlugin *plugin)
{
    // True when the list is full and also when it has no storage yet, since both pointers are then
    // null. Capacity runs 0, 4, 8, so the fifth plug-in moves four pointers into a block for
    // eight. The members change only once the new block exists.
    if (m_end == m_end_of_storage) {
        int size = GetSize();
        int capacity = m_begin ? (int)(m_end_of_storage - m_begin) : 0;
        int grown = capacity ? capacity * 2 : 4;
        void *block = LcUMemory::Alloc((unsigned)(grown * sizeof(LcOpPlugin *)), alignof(LcOpPlugin *));
        if (!block)
            return 0;
        LcOpPlugin **storage = static_cast<LcOpPlugin **>(block);
        if (size)
            std::memcpy(storage, m_begin, (size_t)size * sizeof(LcOpPlugin *));
        if (m_begin)
            LcUMemory::Dealloc(m_begin, (unsigned)(capacity * sizeof(LcOpPlugin *)), alignof(LcOpPlugin *));
        m_begin = storage;
        m_end = storage + size;
        m_end_of_storage = storage + grown;
    }
    *m_end++ = plugin;
    return 1;
}

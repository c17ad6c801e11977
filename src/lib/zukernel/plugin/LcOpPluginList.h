// LcOpPluginList: the vector of plug-ins that a plug-in module's entry
// export hands to the plug-in database: three pointers (begin, end, end of
// storage) in a block of the base library's allocator. Module and database
// both grow and free it through these functions, so the storage always comes
// from one allocator. The list does not own the plug-ins.
#pragma once

class LcOpPlugin;

struct LcOpPluginList
{
    LcOpPlugin **m_begin;
    LcOpPlugin **m_end;
    LcOpPlugin **m_end_of_storage;

    // An empty list; null when memory is exhausted.
    static LcOpPluginList *Create();
    // Frees the storage and the list (null allowed), not the plug-ins.
    static void Free(LcOpPluginList *list);

    int GetSize() const { return m_begin ? (int)(m_end - m_begin) : 0; }
    LcOpPlugin *Get(int index) const { return m_begin[index]; }
    // Appends plugin; 0 when memory is exhausted (the list is unchanged).
    int PushBack(LcOpPlugin *plugin);
};

// The entry exports of a module: "LcOpPluginMain<base>" fills a list the
// database made; "LcOpPluginEntry<base>" answers a list of its own.
extern "C" {
typedef void (*LcOpPluginMainFunc)(LcOpPluginList *list);
typedef LcOpPluginList *(*LcOpPluginEntryFunc)();
}

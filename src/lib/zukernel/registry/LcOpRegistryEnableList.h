// LcOpRegistryEnableList: on/off switches for a list of items that users
// enable and disable in a check-list dialog, one settings value per item in
// one section. The switches are read (defaults written back) when the list
// is made, and each change is written at once.
#pragma once

#include "container/LcUInt32Vector.h"
#include "string/LcUString.h"

class LcOpRegistryItemInterface;

class LcOpRegistryEnableList
{
public:
    // Reads the switch of every item 0 to count-1; the interface is not owned.
    LcOpRegistryEnableList(const char *section, int count, LcOpRegistryItemInterface *items);
    LcOpRegistryEnableList(const LcOpRegistryEnableList &other) = default;
    LcOpRegistryEnableList &operator=(const LcOpRegistryEnableList &other) = default;
    ~LcOpRegistryEnableList() = default;

    const LcUString &GetSection() const { return m_section; }
    const LcUInt32Vector &GetEnableVector() const { return m_switches; }
    const LcOpRegistryItemInterface *GetInterface() const { return m_items; }
    int GetSize() const { return m_switches.Size(); }
    // No range check: item is below GetSize().
    int IsEnabled(int item) const { return (int)m_switches[item]; }
    // Stores a changed switch at once; an unchanged one writes nothing.
    void SetEnabled(int item, int enabled);

private:
    LcUString m_section;
    LcUInt32Vector m_switches;
    LcOpRegistryItemInterface *m_items;
};

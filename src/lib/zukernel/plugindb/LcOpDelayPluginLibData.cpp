/*
 * Holds a module's plug-ins by position until they are claimed; a position out of range yields
 * null or is ignored.
 */
#include "plugindb/LcOpDelayPluginLibData.h"

#include <cstddef>

#include "plugin/LcOpPluginList.h"

void LcOpDelayPluginLibData::SetModuleRecord(LcOpPluginList *record)
{
    m_module_record = record;
    m_plugins.clear();
    if (record)
        for (int i = 0; i < record->GetSize(); ++i)
            m_plugins.push_back(record->Get(i));
}

LcOpPlugin *LcOpDelayPluginLibData::GetPlugin(int index) const
{
    return index >= 0 && index < (int)m_plugins.size() ? m_plugins[(size_t)index] : nullptr;
}

void LcOpDelayPluginLibData::TakePlugin(int index)
{
    // The slot is cleared, not erased, so the remaining positions keep their numbers.
    if (index >= 0 && index < (int)m_plugins.size())
        m_plugins[(size_t)index] = nullptr;
}

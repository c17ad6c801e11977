#include "registry/LcOpRegistryEnableList.h"

#include "registry/LcOpRegistryItemInterface.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"

namespace
{

constexpr LcUSysRegistry::Mode kReadMode = 11;
constexpr LcUSysRegistry::Mode kWriteMode = 9;

} // namespace

LcOpRegistryEnableList::LcOpRegistryEnableList(const char *section, int count,
                                               LcOpRegistryItemInterface *items)
    : m_section(section), m_items(items)
{
    if (!items)
        return;
    for (int i = 0; i < count; ++i) {
        LcUStringBuffer name;
        items->GetRegistryName(i, &name);
        int on = LcUSysRegistry::GetBoolean(section, name.GetString(), items->GetDefault(i), kReadMode);
        m_switches.PushBack(on ? 1 : 0);
    }
}

void LcOpRegistryEnableList::SetEnabled(int item, int enabled)
{
    int value = enabled ? 1 : 0;
    if (m_switches[item] == value)
        return;
    m_switches[item] = value;
    if (!m_items)
        return;
    LcUStringBuffer name;
    m_items->GetRegistryName(item, &name);
    LcUSysRegistry::SetBoolean(m_section.GetString(), name.GetString(), value, kWriteMode);
}

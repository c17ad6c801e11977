// The name index of a material list.
#include "material/LcOwMaterialNameIndex.h"

#include "material/LcOwMaterial.h"

#include <algorithm>

std::u16string LcOwMaterialNameIndex::Key(const unsigned short *name)
{
    // No name can hold a NUL, so a lone NUL stands for the null name.
    if (!name)
        return std::u16string(1, u'\0');
    std::u16string key;
    for (const unsigned short *c = name; *c; ++c)
        key.push_back(static_cast<char16_t>(*c));
    return key;
}

void LcOwMaterialNameIndex::Enter(LcOwMaterial *material)
{
    m_names[Key(material->GetWideName())].push_back(material);
}

void LcOwMaterialNameIndex::Leave(LcOwMaterial *material)
{
    const auto it = m_names.find(Key(material->GetWideName()));
    if (it == m_names.end())
        return;
    std::vector<LcOwMaterial *> &holders = it->second;
    holders.erase(std::remove(holders.begin(), holders.end(), material), holders.end());
    if (holders.empty())
        m_names.erase(it);
}

const std::vector<LcOwMaterial *> *LcOwMaterialNameIndex::Find(const unsigned short *name) const
{
    const auto it = m_names.find(Key(name));
    return it == m_names.end() ? nullptr : &it->second;
}

// The application profile over the settings store, with batched saves.

#include "profile/LcOmAppProfile.h"

#include <string>

namespace
{

std::string &Key()
{
    static std::string key = "Desktop";
    return key;
}

struct SaveState
{
    int m_depth = 0;
    LcUSysRegistry::WriteBatch m_batch;
};

SaveState &Save()
{
    static SaveState state;
    return state;
}

std::string Section(const char *section)
{
    std::string full = Key();
    if (section && *section) {
        full.push_back('\\');
        full.append(section);
    }
    return full;
}

} // namespace

void LcOmAppProfile::SetRegistryKey(const char *key)
{
    Key() = key && *key ? key : "Desktop";
}

const char *LcOmAppProfile::GetRegistryKey()
{
    return Key().c_str();
}

int LcOmAppProfile::GetProfileInt(const char *section, const char *entry, int defaultValue)
{
    return LcUSysRegistry::GetInt32(Section(section).c_str(), entry, defaultValue, LcUSysRegistry::eUser);
}

int LcOmAppProfile::WriteProfileInt(const char *section, const char *entry, int value)
{
    if (Save().m_depth > 0)
        return Save().m_batch.SetInt32(Section(section).c_str(), entry, value);
    return LcUSysRegistry::SetInt32(Section(section).c_str(), entry, value, LcUSysRegistry::eUser);
}

void LcOmAppProfile::BeginSave()
{
    ++Save().m_depth;
}

int LcOmAppProfile::EndSave()
{
    SaveState &state = Save();
    if (state.m_depth == 0)
        return 0;
    if (--state.m_depth > 0)
        return 1;
    return state.m_batch.Commit(LcUSysRegistry::eUser);
}

int LcOmAppProfile::IsSaving()
{
    return Save().m_depth > 0;
}

// The application profile over the settings store, with batched saves.

#include "profile/LcOmAppProfile.h"

#include <string>

namespace
{

// Never empty, because SetRegistryKey puts "Desktop" back for a null or empty key.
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

// With the key "Desktop", section "Bars\Tree" gives "Desktop\Bars\Tree"; a null or empty section
// gives the key itself.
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
    // The pointer is good only until the next SetRegistryKey.
    return Key().c_str();
}

int LcOmAppProfile::GetProfileInt(const char *section, const char *entry, int defaultValue)
{
    // Reads go to the store and not to the batch, so a value queued in an open save is not looked
    // up here.
    return LcUSysRegistry::GetInt32(Section(section).c_str(), entry, defaultValue, LcUSysRegistry::eUser);
}

int LcOmAppProfile::WriteProfileInt(const char *section, const char *entry, int value)
{
    // The full section name is built when the value is queued, so a later SetRegistryKey does not
    // move it.
    if (Save().m_depth > 0)
        return Save().m_batch.SetInt32(Section(section).c_str(), entry, value);
    return LcUSysRegistry::SetInt32(Section(section).c_str(), entry, value, LcUSysRegistry::eUser);
}

void LcOmAppProfile::GetProfileString(const char *section, const char *entry, const char *defaultValue,
                                      LcUStringBuffer *out)
{
    LcUSysRegistry::GetString(Section(section).c_str(), entry, defaultValue, out, LcUSysRegistry::eUser);
}

int LcOmAppProfile::WriteProfileString(const char *section, const char *entry, const char *value)
{
    if (Save().m_depth > 0)
        return Save().m_batch.SetString(Section(section).c_str(), entry, value);
    return LcUSysRegistry::SetString(Section(section).c_str(), entry, value, LcUSysRegistry::eUser);
}

int LcOmAppProfile::DeleteSection(const char *section)
{
    // An empty section would name the whole profile key, and deleting it would remove every
    // setting.
    if (!section || !*section)
        return 0;
    if (Save().m_depth > 0)
        return Save().m_batch.RemoveSection(Section(section).c_str());
    // This call takes a full path, so the user root is put in front.
    const std::string key = std::string(LcUSysRegistry::GetUserRoot()) + "\\" + Section(section);
    LcUSysRegistry::RegZapKey(9, key.c_str());
    return 1;
}

void LcOmAppProfile::BeginSave()
{
    ++Save().m_depth;
}

int LcOmAppProfile::EndSave()
{
    SaveState &state = Save();
    // An EndSave without a BeginSave is refused, which keeps the depth from going negative.
    if (state.m_depth == 0)
        return 0;
    // An inner EndSave returns 1 with nothing stored yet; only the outermost one returns the
    // result of the commit.
    if (--state.m_depth > 0)
        return 1;
    return state.m_batch.Commit(LcUSysRegistry::eUser);
}

int LcOmAppProfile::IsSaving()
{
    return Save().m_depth > 0;
}

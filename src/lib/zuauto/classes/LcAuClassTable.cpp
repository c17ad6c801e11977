// The class table and its keys in the settings store.
#include "classes/LcAuClassTable.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"

namespace
{
// Longest programmatic identifier.
constexpr std::size_t kMaxProgId = 39;
constexpr const char *kClassesSection = "Classes";

struct Entry
{
    CLSID clsid;
    std::string progId;
    LcAuClassTable::Factory factory;
};

std::mutex &TableLock()
{
    static std::mutex m;
    return m;
}
std::vector<Entry> &Table()
{
    static std::vector<Entry> t;
    return t;
}

bool PlainName(const char *s)
{
    if (!s || !*s || std::strlen(s) > kMaxProgId)
        return false;
    for (const char *p = s; *p; ++p) {
        char c = *p;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-'))
            return false;
    }
    return true;
}

bool SameProgId(const std::string &a, const char *b)
{
    if (a.size() != std::strlen(b))
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string ClsidSection(const CLSID &clsid)
{
    return std::string(kClassesSection) + "\\CLSID\\" + LcAuClassTable::GuidToString(clsid);
}
std::string ProgIdSection(const std::string &progId)
{
    return std::string(kClassesSection) + "\\" + progId;
}

int Hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::string LcAuClassTable::GuidToString(const GUID &g)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.Data1),
                  unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                  g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

bool LcAuClassTable::StringToGuid(const char *text, GUID *out)
{
    // Positions of the hex digits in "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
    if (!text || std::strlen(text) != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-')
        return false;
    std::uint8_t bytes[16];
    int k = 0;
    for (int i = 1; i < 37;) {
        if (text[i] == '-') {
            ++i;
            continue;
        }
        int h = Hex(text[i]), l = Hex(text[i + 1]);
        if (h < 0 || l < 0)
            return false;
        bytes[k++] = std::uint8_t(h * 16 + l);
        i += 2;
    }
    GUID g;
    g.Data1 = (std::uint32_t(bytes[0]) << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
    g.Data2 = std::uint16_t((bytes[4] << 8) | bytes[5]);
    g.Data3 = std::uint16_t((bytes[6] << 8) | bytes[7]);
    std::memcpy(g.Data4, bytes + 8, 8);
    *out = g;
    return true;
}

bool LcAuClassTable::AddClass(REFCLSID clsid, const char *progId, Factory factory)
{
    if (!factory || !PlainName(progId))
        return false;
    std::lock_guard<std::mutex> lock(TableLock());
    for (Entry &e : Table()) {
        bool sameClass = e.clsid == clsid, sameName = SameProgId(e.progId, progId);
        if (sameClass && sameName) {
            e.factory = factory;
            return true;
        }
        if (sameClass || sameName)
            return false;
    }
    Table().push_back({clsid, progId, factory});
    return true;
}

void LcAuClassTable::RemoveClass(REFCLSID clsid)
{
    std::lock_guard<std::mutex> lock(TableLock());
    auto &t = Table();
    for (auto it = t.begin(); it != t.end(); ++it)
        if (it->clsid == clsid) {
            t.erase(it);
            return;
        }
}

bool LcAuClassTable::RegisterServer(REFCLSID clsid)
{
    std::string progId;
    {
        std::lock_guard<std::mutex> lock(TableLock());
        for (const Entry &e : Table())
            if (e.clsid == clsid)
                progId = e.progId;
    }
    if (progId.empty())
        return false;
    const LcUSysRegistry::Mode mode = LcUSysRegistry::eUser;
    return LcUSysRegistry::SetString(ClsidSection(clsid).c_str(), "ProgID", progId.c_str(), mode) &&
           LcUSysRegistry::SetString(ProgIdSection(progId).c_str(), "CLSID", GuidToString(clsid).c_str(),
                                     mode);
}

bool LcAuClassTable::UnregisterServer(REFCLSID clsid)
{
    std::string progId;
    if (!ProgIDFromCLSID(clsid, &progId))
        return false;
    // Mode 9 names the user copy for key deletion.
    const LcUSysRegistry::Mode userTree = LcUSysRegistry::eUser | LcUSysRegistry::eWriteDefault;
    std::string root = LcUSysRegistry::GetUserRoot();
    int a = LcUSysRegistry::RegZapKey(userTree, (root + "\\" + ClsidSection(clsid)).c_str());
    int b = LcUSysRegistry::RegZapKey(userTree, (root + "\\" + ProgIdSection(progId)).c_str());
    return a && b;
}

bool LcAuClassTable::CLSIDFromProgID(const char *progId, CLSID *out)
{
    if (!out || !PlainName(progId))
        return false;
    {
        std::lock_guard<std::mutex> lock(TableLock());
        for (const Entry &e : Table())
            if (SameProgId(e.progId, progId)) {
                *out = e.clsid;
                return true;
            }
    }
    if (!LcUSysRegistry::IsInitialised())
        return false;
    LcUStringBuffer text;
    LcUSysRegistry::GetString(ProgIdSection(progId).c_str(), "CLSID", nullptr, &text, LcUSysRegistry::eUser);
    return text.GetString() && StringToGuid(text.GetString(), out);
}

bool LcAuClassTable::ProgIDFromCLSID(REFCLSID clsid, std::string *out)
{
    {
        std::lock_guard<std::mutex> lock(TableLock());
        for (const Entry &e : Table())
            if (e.clsid == clsid) {
                *out = e.progId;
                return true;
            }
    }
    if (!LcUSysRegistry::IsInitialised())
        return false;
    LcUStringBuffer text;
    LcUSysRegistry::GetString(ClsidSection(clsid).c_str(), "ProgID", nullptr, &text, LcUSysRegistry::eUser);
    if (!text.GetString() || !PlainName(text.GetString()))
        return false;
    *out = text.GetString();
    return true;
}

HRESULT LcAuClassTable::CreateInstance(REFCLSID clsid, REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    Factory f = nullptr;
    {
        std::lock_guard<std::mutex> lock(TableLock());
        for (const Entry &e : Table())
            if (e.clsid == clsid)
                f = e.factory;
    }
    if (!f)
        return REGDB_E_CLASSNOTREG;
    return f(iid, out);
}

HRESULT LcAuClassTable::CreateInstance(const char *progId, REFIID iid, void **out)
{
    CLSID clsid;
    if (!CLSIDFromProgID(progId, &clsid)) {
        if (out)
            *out = nullptr;
        return REGDB_E_CLASSNOTREG;
    }
    return CreateInstance(clsid, iid, out);
}

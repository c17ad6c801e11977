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
// The value that stands for a key's default value.
constexpr const char *kDefaultValue = "Default";
// The value of "Classes\\<progid>" that earlier builds wrote the class
// identifier into (and "ProgID" of the class key); still read.
constexpr const char *kOldClsidValue = "CLSID";
constexpr const char *kOldProgIdValue = "ProgID";

struct Entry
{
    CLSID clsid;
    std::string progId;
    std::string independentProgId; // empty for none
    // Called without the table lock held; see CreateInstance.
    LcAuClassTable::Factory factory;
};

// The lock and the table are function-local statics, built on first use. A module can therefore
// add classes from its own static initialisers, whatever order the program's globals are
// constructed in.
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

// Null, empty and overlong names fail. The allowed set has no backslash, so an accepted name is
// exactly one key name when ProgIdSection puts it into a path.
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

// Compares without regard to ASCII letter case; `b` must not be null. The casts are needed because
// tolower is undefined for negative char values.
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

// Writes to the user copy of the store, the same one the reads and deletions here use.
bool SetDefault(const std::string &section, const std::string &value)
{
    return LcUSysRegistry::SetString(section.c_str(), kDefaultValue, value.c_str(), LcUSysRegistry::eUser) !=
           0;
}

// The class identifier as the default value of `section`; a value there
// that names the same class already, in whatever letter case a module's
// own registration wrote it, is kept as it is.
bool SetIdentifier(const std::string &section, const CLSID &clsid)
{
    LcUStringBuffer text;
    LcUSysRegistry::GetString(section.c_str(), kDefaultValue, nullptr, &text, LcUSysRegistry::eUser);
    CLSID stored;
    // The order of the tests matters: `stored` has a value only once StringToGuid has succeeded.
    // Comparing parsed identifiers rather than text is what makes the letter case irrelevant.
    if (text.GetString() && LcAuClassTable::StringToGuid(text.GetString(), &stored) && stored == clsid)
        return true;
    return SetDefault(section, LcAuClassTable::GuidToString(clsid));
}

// The default value of key `sub` of `parent`, else the value `oldName` (may
// be null) of `parent` that earlier builds wrote; empty when neither is
// there.
std::string ReadKey(const std::string &parent, const char *sub, const char *oldName)
{
    LcUStringBuffer text;
    LcUSysRegistry::GetString((parent + "\\" + sub).c_str(), kDefaultValue, nullptr, &text,
                              LcUSysRegistry::eUser);
    // An empty default value counts as missing, so the old value is still tried.
    if (text.GetString() && *text.GetString())
        return text.GetString();
    if (!oldName)
        return std::string();
    LcUSysRegistry::GetString(parent.c_str(), oldName, nullptr, &text, LcUSysRegistry::eUser);
    return text.GetString() ? text.GetString() : std::string();
}

// True when `progId` is either name of the entry. The test for an empty independent name keeps an
// entry without one from matching an empty string.
bool Named(const Entry &e, const char *progId)
{
    return SameProgId(e.progId, progId) ||
           (!e.independentProgId.empty() && SameProgId(e.independentProgId, progId));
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
    // The text is 38 characters, so it fits with its terminator.
    char buf[40];
    // The first three fields print as numbers and the last eight bytes in memory order, so
    // IID_IDispatch becomes {00020400-0000-0000-C000-000000000046}.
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
        // The digits C and 0 give 12 * 16 + 0 = 192.
        bytes[k++] = std::uint8_t(h * 16 + l);
        i += 2;
    }
    GUID g;
    // Built by shifts, so the result does not depend on the byte order of the machine: the bytes
    // 00 02 04 00 give 0x00020400.
    g.Data1 = (std::uint32_t(bytes[0]) << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
    g.Data2 = std::uint16_t((bytes[4] << 8) | bytes[5]);
    g.Data3 = std::uint16_t((bytes[6] << 8) | bytes[7]);
    std::memcpy(g.Data4, bytes + 8, 8);
    *out = g;
    return true;
}

// The scan and the append happen under one lock, so two threads cannot both add the same
// identifier. Adding a class again with the same names only replaces its factory, which lets a
// module repeat its set-up; a partial match is refused.
bool LcAuClassTable::AddClass(REFCLSID clsid, const char *progId, Factory factory,
                              const char *independentProgId)
{
    if (!factory || !PlainName(progId) || (independentProgId && !PlainName(independentProgId)) ||
        (independentProgId && SameProgId(progId, independentProgId)))
        return false;
    // Null becomes the empty string that Entry uses for none, so the name comparison below works
    // in both cases.
    const std::string independent = independentProgId ? independentProgId : "";
    std::lock_guard<std::mutex> lock(TableLock());
    for (Entry &e : Table()) {
        const bool sameNames =
            SameProgId(e.progId, progId) && SameProgId(e.independentProgId, independent.c_str());
        if (e.clsid == clsid && sameNames) {
            e.factory = factory;
            return true;
        }
        // New names are checked against both names of each entry. With Maker.Class.4 and
        // Maker.Class in the table, another class calling itself maker.class is refused.
        if (e.clsid == clsid || Named(e, progId) || (independentProgId && Named(e, independentProgId)))
            return false;
    }
    Table().push_back({clsid, progId, independent, factory});
    return true;
}

// AddClass keeps at most one entry per class, so the first match is the only one. Keys in the
// settings store stay until UnregisterServer.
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
    // The names are copied out under the lock, and the store is written after it is released, so
    // look-ups in other threads do not wait for the writes.
    std::string progId, independent;
    {
        std::lock_guard<std::mutex> lock(TableLock());
        for (const Entry &e : Table())
            if (e.clsid == clsid) {
                progId = e.progId;
                independent = e.independentProgId;
            }
    }
    // AddClass accepts no empty name, so an empty one here means that the class was not found.
    if (progId.empty())
        return false;
    LcUSysRegistry::Scope store;
    const std::string classKey = ClsidSection(clsid);
    // The chain stops at the first write that fails, and keys written before it stay in place.
    bool ok =
        SetIdentifier(ProgIdSection(progId) + "\\CLSID", clsid) && SetDefault(classKey + "\\ProgID", progId);
    if (ok && !independent.empty())
        ok = SetIdentifier(ProgIdSection(independent) + "\\CLSID", clsid) &&
             SetDefault(ProgIdSection(independent) + "\\CurVer", progId) &&
             SetDefault(classKey + "\\VersionIndependentProgID", independent);
    return ok;
}

// Works from ProgIDFromCLSID, so a class that is only in the store can be unregistered too. That
// call takes the table lock, which is not recursive, so it must not be held here.
bool LcAuClassTable::UnregisterServer(REFCLSID clsid)
{
    LcUSysRegistry::Scope store;
    std::string progId;
    if (!ProgIDFromCLSID(clsid, &progId))
        return false;
    const std::string classKey = ClsidSection(clsid);
    // Read before any deletion, because this name is stored under the class key that goes first.
    const std::string independent = ReadKey(classKey, "VersionIndependentProgID", nullptr);
    // Mode 9 names the user copy for key deletion.
    const LcUSysRegistry::Mode userTree = LcUSysRegistry::eUser | LcUSysRegistry::eWriteDefault;
    std::string root = LcUSysRegistry::GetUserRoot();
    // Both deletions run before their results are combined, so a failure of the first does not
    // skip the second.
    int a = LcUSysRegistry::RegZapKey(userTree, (root + "\\" + classKey).c_str());
    int b = LcUSysRegistry::RegZapKey(userTree, (root + "\\" + ProgIdSection(progId)).c_str());
    // This name comes from the store and goes into a deletion path. An empty one would address the
    // Classes key itself, and one with a backslash some other key. The outcome of this deletion
    // does not affect the answer.
    if (PlainName(independent.c_str()))
        LcUSysRegistry::RegZapKey(userTree, (root + "\\" + ProgIdSection(independent)).c_str());
    return a && b;
}

bool LcAuClassTable::CLSIDFromProgID(const char *progId, CLSID *out)
{
    if (!out || !PlainName(progId))
        return false;
    {
        // The lock covers the table scan only and is released before the store is read.
        std::lock_guard<std::mutex> lock(TableLock());
        for (const Entry &e : Table())
            if (Named(e, progId)) {
                *out = e.clsid;
                return true;
            }
    }
    LcUSysRegistry::Scope store;
    const std::string text = ReadKey(ProgIdSection(progId), "CLSID", kOldClsidValue);
    // `out` is written only when the stored text parses; on failure the caller's value is
    // unchanged.
    return !text.empty() && StringToGuid(text.c_str(), out);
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
    LcUSysRegistry::Scope store;
    const std::string text = ReadKey(ClsidSection(clsid), "ProgID", kOldProgIdValue);
    // Text from the store must pass the same name test as an added class, since UnregisterServer
    // builds a key path from this answer.
    if (!PlainName(text.c_str()))
        return false;
    *out = text;
    return true;
}

HRESULT LcAuClassTable::CreateInstance(REFCLSID clsid, REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // The factory is copied out and called after the lock is released. It may then use the class
    // table itself, which would deadlock if the lock were still held.
    Factory f = nullptr;
    {
        std::lock_guard<std::mutex> lock(TableLock());
        for (const Entry &e : Table())
            if (e.clsid == clsid)
                f = e.factory;
    }
    // A class known only from the settings store ends here as well: the store holds names, not
    // factories.
    if (!f)
        return REGDB_E_CLASSNOTREG;
    return f(iid, out);
}

// Resolves the name, then leaves the rest to the overload above, including the E_POINTER answer
// for a null `out`. A name found only in the store resolves, but still gives REGDB_E_CLASSNOTREG
// there.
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

/*
 * Looks for the numbered configuration files of a module and builds a proxy plug-in from each, so
 * that the module need not be opened at start-up. SetUpModule ties the proxies of one module to
 * one shared data object and hands them to the database as a module record. It is all or nothing:
 * one file that fails to parse or has the wrong type discards the proxies built so far. LoadModule
 * is the later half, which opens the module through the database when its record is needed.
 */
#include "plugindb/LcOpDelayLoad.h"

#include <cstring>
#include <string>
#include <vector>

#include "config/LcOpConfigParser.h"
#include "error/LcUError.h"
#include "file/LcUSysFile.h"
#include "plugin/LcOpPluginList.h"
#include "plugindb/LcOpDB.h"
#include "plugindb/LcOpDelayPlugin.h"
#include "plugindb/LcOpDelayPluginLibData.h"
#include "resource/LcUResource.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Only positions 0 to 9 of a module have a configuration file.
constexpr int kMaxConfigPositions = 10;
constexpr LcUWideLiteral kCfg(u".cfg");

std::string Utf8(const unsigned short *text)
{
    LcUStringBuffer out;
    LcUWideString::ExtractUTF8String(text, &out);
    return out.GetString() ? out.GetString() : "";
}

// Every module's shared data lives for the process, as its module does;
// held from a pointer that is never freed, so it stays reachable.
std::vector<LcOpDelayPluginLibData *> &LibraryData()
{
    static auto *all = new std::vector<LcOpDelayPluginLibData *>;
    return *all;
}

} // namespace

void LcOpDelayLoad::GetProxyName(const unsigned short *configPath, char *out, int size)
{
    if (!out || size <= 0)
        return;
    LcUWideStringBuffer file, base;
    LcUSysFile::RemovePathnameW(configPath, &file);
    LcUSysFile::RemoveFileExtensionW(file.GetString(), &base);
    std::string name = Utf8(base.GetString());
    // An underscore fourth from the end marks a language suffix: "libzupfoo0_deu" has 14
    // characters with '_' at index 10, so it is cut to "libzupfoo0".
    if (name.size() > 4 && name[name.size() - 4] == '_')
        name.resize(name.size() - 4);
    // Module files carry the "lib" prefix that plug-in names do not.
    if (name.size() > 3 && name.compare(0, 3, "lib") == 0)
        name.erase(0, 3);
    // strncpy writes no terminator when the name fills the space, so the last byte is set
    // separately.
    std::strncpy(out, name.c_str(), (size_t)size - 1);
    out[size - 1] = 0;
}

int LcOpDelayLoad::SetUpModule(const unsigned short *path)
{
    LcOpDelayPluginLibData *data = nullptr;
    std::vector<LcOpDelayPlugin *> proxies;
    int ok = 1;
    for (int i = 0; i < kMaxConfigPositions; ++i) {
        LcUWideStringBuffer base, configPath;
        LcUSysFile::RemoveFileExtensionW(path, &base);
        // One character holds the position because positions stop at 9.
        base.Append((unsigned short)('0' + i));
        // The first gap ends the search: with files 0 and 2 present, one proxy is made.
        if (!LcUResource::FindResourceFile(base.GetString(), kCfg, &configPath))
            break;
        if (!data)
            data = new LcOpDelayPluginLibData(path);
        LcOpConfigParser config;
        if (!LcOpDB::LoadConfig(configPath.GetString(), &config)) {
            ok = 0;
            break;
        }
        // The proxy class is itself a scene plug-in, so it cannot stand in for another type.
        if (config.GetType() != LcOpPlugin::ePLUGIN_SCENE) {
            LcUError::Post(LcUError::eERROR, LcOpDB::GetComponent(),
                           "Can't delay load plugin of type given by config file \"%s\"",
                           Utf8(configPath.GetString()).c_str());
            ok = 0;
            break;
        }
        char name[256];
        GetProxyName(configPath.GetString(), name, (int)sizeof name);
        // The position is kept as the index into the module's own list, so the files must be
        // numbered in the order in which the module hands over its plug-ins.
        proxies.push_back(new LcOpDelayPlugin(name, config, i, data));
    }
    // No configuration file at all also ends here, with data still null.
    if (!ok || proxies.empty()) {
        for (LcOpDelayPlugin *proxy : proxies)
            delete proxy;
        delete data;
        return 0;
    }
    data->SetNumPluginsExpected((int)proxies.size());
    // From here on the data is never deleted, so a later failure marks it failed instead.
    LibraryData().push_back(data);
    // The proxies' vector becomes the module's record, with no library.
    LcOpPluginList *list = LcOpPluginList::Create();
    for (LcOpDelayPlugin *proxy : proxies)
        if (!list || !list->PushBack(proxy)) {
            // Out of memory: the module is loaded at once instead.
            LcOpPluginList::Free(list);
            for (LcOpDelayPlugin *p : proxies)
                delete p;
            data->MarkFailed();
            return 0;
        }
    return LcOpDB::AcceptModule(list, nullptr, nullptr, 1);
}

LcOpPluginList *LcOpDelayLoad::LoadModule(const unsigned short *path, int quiet)
{
    if (!LcOpDB::LoadModule(path, 0, quiet))
        return nullptr;
    // The record just kept is taken to be the last one, so no other module may be recorded between
    // these two calls.
    return LcOpDB::GetModuleRecord(LcOpDB::GetNumModules() - 1);
}

#include "plugindb/LcOpDB.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "config/LcOpConfigParser.h"
#include "docplugin/LcOpQelPlugin.h"
#include "docplugin/LcOpQelSetPlugin.h"
#include "docplugin/LcOpTkcPlugin.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "file/LcUSysDirHandle.h"
#include "file/LcUSysFile.h"
#include "file/LcUSysFileHandle.h"
#include "kernel/LcOpKernel.h"
#include "kernel/LcOpKernelPlugins.h"
#include "library/LcUSysDynamicLib.h"
#include "name/LcOaName.h"
#include "platform/LcUSysFilePosix.h"
#include "imageformat/LcOpAnimFormatAdapterPlugin.h"
#include "imageformat/LcOpImageFormatPlugin.h"
#include "plugin/LcOpCollidorPlugin.h"
#include "plugin/LcOpFilePlugin.h"
#include "plugin/LcOpInputPlugin.h"
#include "plugin/LcOpVistrelPlugin.h"
#include "plugin/LcOpPlugin.h"
#include "plugin/LcOpPluginCallGuard.h"
#include "plugin/LcOpPluginList.h"
#include "plugin/LcOpScenePlugin.h"
#include "plugin/LcOpSceneSetPlugin.h"
#include "plugindb/LcOpDelayLoad.h"
#include "plugindb/LcOpPluginModuleName.h"
#include "property/LcOpPropertyPlugin.h"
#include "registry/LcOpRegistry.h"
#include "rule/LcOpCollidorAdaptorPlugin.h"
#include "rule/LcOpVistrelAdaptorPlugin.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "scene/LcOpSceneCreator.h"
#include "scene/LcOpXrefResolver.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"
#include "value/LcOaData.h"

extern char **environ;

namespace
{

LcUComponent s_component;

constexpr LcUSysRegistry::Mode kOptionsMode = 11;
// A value stored under a parameter's user name is read from the user's and
// older versions' sections, and never written back.
constexpr LcUSysRegistry::Mode kUserNameMode = 3;
// Only positions 0 to 9 of a module have a configuration file.
constexpr int kMaxConfigPositions = 10;

constexpr LcUWideLiteral kCfg(u".cfg");
constexpr LcUWideLiteral kAppName(u"Tarnwick 4");
constexpr LcUWideLiteral kInheritAppName(u"Tarnwick 3");
// The module that adapts automation plug-ins, loaded in control mode.
const char kAutomationModule[] = "libzupcom.so";
// The outside options editor in the install folder.
constexpr LcUWideLiteral kOptionsEditor(u"zuprop");

std::string Utf8(const unsigned short *text)
{
    LcUStringBuffer out;
    LcUWideString::ExtractUTF8String(text, &out);
    return out.GetString() ? out.GetString() : "";
}

// The database's state, all owned here.
struct State
{
    LcUWideString m_plugin_dir;
    std::vector<LcOpPlugin *> m_plugins;
    std::vector<LcOpInputPlugin *> m_input_plugins;
    std::vector<LcOpPluginList *> m_module_lists;
    unsigned m_property_bits = 0;
    LcOpScenePlugin *m_tarnwick = nullptr;
    LcOpSceneSetPlugin *m_tarnwick_set = nullptr;
    // Set while the built-in plug-ins are registered, and how many there are.
    int m_built_ins = 0;
    int m_num_built_ins = 0;
};

// The built-in document plug-ins, in registration order: name, number of
// the format name's text in module "zupqel", write version, and whether it
// is a file-set plug-in; the entry without a name is the cache-file one.
struct BuiltInDocumentPlugin
{
    const char *m_name;
    int m_text_number;
    int m_write_version;
    int m_set;
};
constexpr BuiltInDocumentPlugin kBuiltInDocumentPlugins[] = {
    {"zupqel", 0, 72, 0},   {"zuptkf", 1, 72, 1},  {nullptr, 0, 0, 0},    {"zupqel_3", 7, 19, 0},
    {"zuptkf_3", 8, 19, 1}, {"zupqel_2", 2, 3, 0}, {"zuptkf_2", 3, 3, 1},
};

State *s_state = nullptr;
int s_activex_mode = 0;

// The database's own reports end no process: they are in the log already.
int TakeReport(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

// Reports that a module posts while it is entered: logged, never fatal.
int TakeModuleReport(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

// What kernels ask of the database.
class KernelPlugins : public LcOpKernelPlugins
{
public:
    void StateCreated(LcOpKernel *kernel) override
    {
        for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i)
            LcOpDB::GetPlugin(i)->StateCreated(kernel);
    }
    void StateDestroyed(LcOpKernel *kernel) override
    {
        for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i)
            LcOpDB::GetPlugin(i)->StateDestroyed(kernel);
    }
    const unsigned short *LookupResourceString(const char *module, int key) override
    {
        return LcOpDB::LookupResourceString(module, key, 1);
    }
};

KernelPlugins *s_kernel_plugins = nullptr;

// What was installed before the database started, put back when it ends.
LcOpKernelPlugins *s_previous_kernel_plugins = nullptr;
LcOpSceneCreator::Lookup s_previous_lookup = nullptr;
LcOpXrefResolver::Hook s_previous_hook = nullptr;

LcOpSceneCreator *FindSceneCreator(const char *name)
{
    LcOpPlugin *plugin = LcOpDB::GetPluginByName(name);
    return LcOpScenePlugin::IsA(plugin) ? static_cast<LcOpScenePlugin *>(plugin) : nullptr;
}

// While a module's entry runs: the process state it might change is put
// back after it, and the errors it posts are taken, never fatal.
class EntryGuard
{
public:
    EntryGuard() : m_saved_handler(LcUError::GetHandler(-1, nullptr))
    {
        LcUError::SetHandler(&TakeModuleReport, -1, nullptr);
    }
    ~EntryGuard()
    {
        if (m_saved_handler)
            LcUError::SetHandler(m_saved_handler, -1, nullptr);
        else
            LcUError::RemoveHandler(-1, nullptr);
    }
    EntryGuard(const EntryGuard &) = delete;
    EntryGuard &operator=(const EntryGuard &) = delete;

private:
    LcOpPluginCallGuard m_process_state;
    LcUError::Handler m_saved_handler;
};

// What the plug-in folder holds runs as this user's code, so everything on
// the way to it must be beyond other users' reach: owned by this user or by
// root, and writable by nobody else. A folder above that others may write
// into is accepted only when it is sticky (as /tmp is): there nobody but
// the owner may rename or remove the entry below it, which is itself owned
// by this user or root.
bool IsTrustedOwner(const struct stat &st)
{
    return st.st_uid == geteuid() || st.st_uid == 0;
}

bool IsClosedToOthers(const struct stat &st)
{
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// 1 when path (UTF-8) is a folder that only this user or root may change,
// inside folders that only they may change, up to the root folder. Links
// are resolved first and the resolved folders are the ones tested.
int IsTrustedFolder(const std::string &path)
{
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved))
        return 0;
    std::string current = resolved;
    struct stat st;
    if (lstat(current.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !IsTrustedOwner(st) ||
        !IsClosedToOthers(st))
        return 0;
    while (current != "/") {
        std::string::size_type slash = current.find_last_of('/');
        current = slash == 0 || slash == std::string::npos ? std::string("/") : current.substr(0, slash);
        if (lstat(current.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !IsTrustedOwner(st))
            return 0;
        if (!IsClosedToOthers(st) && !(st.st_mode & S_ISVTX))
            return 0;
    }
    return 1;
}

// 1 when path (UTF-8) is a regular file inside folder (both resolved) that
// only this user or root may change.
int IsModuleInFolder(const std::string &path, const std::string &folder)
{
    char resolved[PATH_MAX], resolvedFolder[PATH_MAX];
    if (!realpath(path.c_str(), resolved) || !realpath(folder.c_str(), resolvedFolder))
        return 0;
    std::string file = resolved;
    size_t slash = file.find_last_of('/');
    if (slash == std::string::npos || file.substr(0, slash == 0 ? 1 : slash) != resolvedFolder)
        return 0;
    struct stat st;
    return stat(resolved, &st) == 0 && S_ISREG(st.st_mode) && IsTrustedOwner(st) && IsClosedToOthers(st);
}

// The configuration file of position i of the module at path: the module's
// path without ".so", the digit, ".cfg", in its best language variant.
int FindConfigFile(const unsigned short *modulePath, int position, LcUWideStringBuffer *out)
{
    LcUWideStringBuffer base;
    LcUSysFile::RemoveFileExtensionW(modulePath, &base);
    if (position >= 0)
        base.Append((unsigned short)('0' + position));
    return LcUResource::FindResourceFile(base.GetString(), kCfg, out);
}

} // namespace

int LcOpDB::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpDB", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcUError::Initialise();
    // Errors of the database, of configuration files and of modules are
    // reported and loading goes on: they never end the process.
    LcUError::SetHandler(&TakeReport, -1, &s_component);
    LcOpRegistry::Initialise();
    LcOpScenePlugin::Initialise();
    LcOpSceneSetPlugin::Initialise();
    LcUResource::Initialise();

    s_state = new State;

    LcUWideStringBuffer temp;
    const unsigned short empty[] = {0};
    LcUSysRegistry::GetWideString("Temp", "Dir", empty, &temp, kOptionsMode);
    if (!temp.IsEmpty())
        LcUSysFile::SetOverrideTempDir(temp.GetString(), 0);
    LcUWideStringBuffer install;
    LcUSysRegistry::GetWideString("Location", "Path", empty, &install, LcUSysRegistry::eInstall);
    if (!install.IsEmpty())
        LcUResource::SetInstallDir(install.GetString());
    LcUResource::SetAppName(kAppName);
    LcUResource::SetInheritAppName(kInheritAppName);

    s_previous_kernel_plugins = LcOpKernelPlugins::Get();
    s_previous_lookup = LcOpSceneCreator::GetLookup();
    s_previous_hook = LcOpXrefResolver::GetHook();
    s_kernel_plugins = new KernelPlugins;
    LcOpKernelPlugins::Install(s_kernel_plugins);
    LcOpSceneCreator::SetLookup(&FindSceneCreator);
    LcOpXrefResolver::SetHook(&LcOpPlugin::ResolveXRefHook);
    return 1;
}

int LcOpDB::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    if (LcOpXrefResolver::GetHook() == &LcOpPlugin::ResolveXRefHook)
        LcOpXrefResolver::SetHook(s_previous_hook);
    if (LcOpSceneCreator::GetLookup() == &FindSceneCreator)
        LcOpSceneCreator::SetLookup(s_previous_lookup);
    bool installed = LcOpKernelPlugins::Get() == s_kernel_plugins;
    delete s_kernel_plugins; // uninstalls itself
    s_kernel_plugins = nullptr;
    if (installed)
        LcOpKernelPlugins::Install(s_previous_kernel_plugins);

    const unsigned short *temp = LcUSysFile::GetOverrideTempDir();
    const unsigned short empty[] = {0};
    LcUSysRegistry::SetWideString("Temp", "Dir", temp ? temp : empty, kOptionsMode);
    LcUSysFile::SetOverrideTempDir(nullptr, 1);
    if (s_state) {
        for (LcOpPluginList *list : s_state->m_module_lists)
            LcOpPluginList::Free(list);
        delete s_state;
        s_state = nullptr;
    }
    LcUResource::Terminate();
    LcOpSceneSetPlugin::Terminate();
    LcOpScenePlugin::Terminate();
    LcOpRegistry::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcOpDB::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOpDB::GetComponent()
{
    return &s_component;
}

void LcOpDB::SetActiveXMode()
{
    s_activex_mode = 1;
}

int LcOpDB::GetActiveXMode()
{
    return s_activex_mode;
}

LcUWideString LcOpDB::GetPluginDir()
{
    const unsigned short empty[] = {0};
    return s_state && !s_state->m_plugin_dir.IsNull() ? s_state->m_plugin_dir : LcUWideString(empty);
}

int LcOpDB::GetInstallDir(LcUWideStringBuffer *dir)
{
    const unsigned short *install = LcUResource::GetDataSearchDir(LcUResource::eSearchInstall);
    dir->SetString(install);
    return LcUWideString::IsEmpty(install) ? 0 : 1;
}

void LcOpDB::LoadPlugins(const unsigned short *directory, int loadModules)
{
    if (!s_state)
        return;
    s_state->m_plugin_dir = directory;
    LcUResource::SetAppDir(directory);
    // The built-in document plug-ins come first, so that they win over
    // modules that claim the same suffixes; the first two become the native
    // ones.
    if (!s_state->m_built_ins) {
        s_state->m_built_ins = 1;
        const int before = GetNumPlugins();
        for (const BuiltInDocumentPlugin &entry : kBuiltInDocumentPlugins) {
            if (!entry.m_name)
                LoadPlugin(new LcOpTkcPlugin, eLOAD_DEFAULT);
            else if (entry.m_set)
                LoadPlugin(new LcOpQelSetPlugin(entry.m_name, entry.m_text_number, entry.m_write_version),
                           eLOAD_DEFAULT);
            else
                LoadPlugin(new LcOpQelPlugin(entry.m_name, entry.m_text_number, entry.m_write_version),
                           eLOAD_DEFAULT);
        }
        // Then the property plug-ins of the overrides and the kernel's own.
        // The current-animation factory and the user-defined trees are the
        // host's to register (LcOpCurrentAnimSequenceFactory::LoadPlugin,
        // LcOpUserSelectionTreePlugin::LoadSpecDirPlugins), after this.
        LcOpPropertyPlugin::LoadBuiltinPlugins();
        s_state->m_num_built_ins = GetNumPlugins() - before;
    }
    if (!loadModules || LcUWideString::IsEmpty(directory))
        return;
    std::string folder = Utf8(directory);
    if (!LcUSysFile::IsAbsoluteW(directory)) {
        LcUError::Post(LcUError::eERROR, &s_component, "Plugin folder \"%s\" is not an absolute path",
                       folder.c_str());
        return;
    }
    if (!IsTrustedFolder(folder)) {
        LcUError::Post(LcUError::eERROR, &s_component, "Plugin folder \"%s\" may be changed by other users",
                       folder.c_str());
        return;
    }
    LcUSysDirHandle *listing = LcUSysFile::OpenDirW(directory);
    if (!listing)
        return;
    std::vector<LcUWideString> modules;
    for (; listing->IsValid(); listing->Next()) {
        LcUSysFileHandle *entry = listing->OpenFile();
        if (!entry)
            continue;
        LcUWideStringBuffer name, full;
        entry->GetNameW(&name);
        entry->GetFullNameW(&full);
        LcUSysFile::CloseFile(entry);
        if (LcOpPluginModuleName::IsPluginModule(Utf8(name.GetString())))
            modules.emplace_back(full.GetString());
    }
    LcUSysFile::CloseDir(listing);
    for (const LcUWideString &module : modules)
        LoadModuleFile(module.GetString());
}

void LcOpDB::LoadModuleFile(const unsigned short *path)
{
    LcOpConfigParser parser;
    LcUWideStringBuffer configPath;
    int configured = FindConfigFile(path, 0, &configPath) && LoadConfig(configPath.GetString(), &parser);
    unsigned bits = configured ? parser.GetCapBits() : 0;
    if (s_activex_mode) {
        std::string full = Utf8(path);
        int dynamic = configured && parser.GetDynamicActiveX();
        if (full.find(kAutomationModule) == std::string::npos && !dynamic)
            return;
    }
    // A module that its configuration files describe completely is opened
    // only when one of its plug-ins is first used.
    if (configured && !(bits & LcOpPlugin::eCAP_NO_DELAY) && LcOpDelayLoad::SetUpModule(path))
        return;
    int quiet = configured && (bits & LcOpPlugin::eCAP_IGNORE_LOAD_ERROR) ? 1 : 0;
    LoadModule(path, 1, quiet);
}

void *LcOpDB::OpenAutomationModule(const unsigned short *name)
{
    if (!s_state || LcUWideString::IsEmpty(name) || s_state->m_plugin_dir.IsEmpty())
        return nullptr;
    LcUWideStringBuffer path;
    if (LcUSysFile::IsAbsoluteW(name))
        path.SetString(name);
    else
        LcUSysFile::PushPathW(s_state->m_plugin_dir.GetString(), name, &path);
    std::string folder = Utf8(s_state->m_plugin_dir.GetString());
    if (!IsTrustedFolder(folder) || !IsModuleInFolder(Utf8(path.GetString()), folder))
        return nullptr;
    return LcUSysDynamicLib::OpenW(path.GetString());
}

int LcOpDB::LoadModule(const unsigned short *path, int registerPlugins, int quiet)
{
    std::string file = Utf8(path);
    std::string folder = Utf8(s_state ? s_state->m_plugin_dir.GetString() : nullptr);
    // Code is mapped only from the plug-in folder itself.
    if (!IsModuleInFolder(file, folder)) {
        if (!quiet)
            LcUError::Post(LcUError::eERROR, &s_component, "Can't load plugin dll \"%s\"", file.c_str());
        return 0;
    }
    LcUSysDynamicLibHandle handle = LcUSysDynamicLib::OpenW(path);
    if (!handle) {
        if (!quiet)
            LcUError::Post(LcUError::eERROR, &s_component, "Can't load plugin dll \"%s\"", file.c_str());
        return 0;
    }
    std::string base = LcOpPluginModuleName::GetEntryBase(file);
    std::string mainName = "LcOpPluginMain" + base;
    std::string entryName = "LcOpPluginEntry" + base;
    LcOpPluginList *list = nullptr;
    if (void *main = LcUSysDynamicLib::FindFunction(handle, mainName.c_str())) {
        list = LcOpPluginList::Create();
        if (list) {
            EntryGuard guard;
            try {
                reinterpret_cast<LcOpPluginMainFunc>(main)(list);
            } catch (...) {
                LcUError::Post(LcUError::eERROR, &s_component, "Plugin dll \"%s\" failed in its entry",
                               file.c_str());
            }
        }
    } else if (void *entry = LcUSysDynamicLib::FindFunction(handle, entryName.c_str())) {
        EntryGuard guard;
        try {
            list = reinterpret_cast<LcOpPluginEntryFunc>(entry)();
        } catch (...) {
            LcUError::Post(LcUError::eERROR, &s_component, "Plugin dll \"%s\" failed in its entry",
                           file.c_str());
            list = nullptr;
        }
    } else {
        LcUError::Post(LcUError::eERROR, &s_component, "Can't find entry point in plugin dll \"%s\"",
                       file.c_str());
        // Nothing of the module was entered, so no code of it is in use.
        LcUSysDynamicLib::Close(handle);
        handle = nullptr;
    }
    if (AcceptModule(list, path, handle, registerPlugins))
        return 1;
    LcUError::Post(LcUError::eWARNING, &s_component, "No plugins loaded from plugin dll \"%s\"",
                   file.c_str());
    return 0;
}

int LcOpDB::AcceptModule(LcOpPluginList *list, const unsigned short *path, void *, int registerPlugins)
{
    if (!list)
        return 0;
    int any = 0;
    for (int i = 0; i < list->GetSize(); ++i) {
        LcOpPlugin *plugin = list->Get(i);
        if (!plugin)
            continue;
        any = 1;
        if (registerPlugins)
            LoadPlugin(plugin, eLOAD_DEFAULT);
        if (path && i < kMaxConfigPositions)
            ApplyPluginConfig(plugin, i, path);
    }
    if (!any) {
        LcOpPluginList::Free(list);
        return 0;
    }
    s_state->m_module_lists.push_back(list);
    // The module's record; the library handle is not kept, as modules are
    // never closed.
    return 1;
}

void LcOpDB::ApplyPluginConfig(LcOpPlugin *plugin, int position, const unsigned short *path)
{
    LcUWideStringBuffer configPath;
    if (!FindConfigFile(path, position, &configPath))
        return;
    LcOpConfigParser parser;
    if (!LoadConfig(configPath.GetString(), &parser))
        return;
    std::string file = Utf8(path);
    if (parser.GetType() != LcOpConfigParser::kDefaultType && parser.GetType() != plugin->GetType()) {
        LcUError::Post(LcUError::eERROR, &s_component, "Plugin %d loaded from \"%s\" has unexpected type",
                       position, file.c_str());
        return;
    }
    if (parser.GetVersion() != -1 && parser.GetVersion() != plugin->GetVersion()) {
        LcUError::Post(LcUError::eERROR, &s_component, "Plugin %d loaded from \"%s\" has unexpected version",
                       position, file.c_str());
        return;
    }
    plugin->SetDefaultConfig(&parser);
}

int LcOpDB::LoadPlugin(LcOpPlugin *plugin, LoadType)
{
    if (!plugin || !s_state)
        return 0;
    s_state->m_plugins.push_back(plugin);
    LcUError::Post(LcUError::eINFO, &s_component, "Loaded plugin %s",
                   plugin->GetName() ? plugin->GetName() : "");
    if (plugin->GetType() == LcOpPlugin::ePLUGIN_PROPERTY)
        s_state->m_property_bits |= plugin->GetCapBits();
    plugin->PostLoadPlugin();
    // Image format, interference-test and materials-module plug-ins get an
    // adaptor right behind them, appended without the steps above.
    const char *name = plugin->GetName() ? plugin->GetName() : "";
    switch (plugin->GetType()) {
    case LcOpPlugin::ePLUGIN_IMAGE_FORMAT:
        if (auto *image = dynamic_cast<LcOpImageFormatPlugin *>(plugin)) {
            s_state->m_plugins.push_back(new LcOpAnimFormatAdapterPlugin(image));
            LcUError::Post(LcUError::eINFO, &s_component, "Create image->animation adapter plugin for %s",
                           name);
        }
        break;
    case LcOpPlugin::ePLUGIN_INPUT:
        if (auto *input = dynamic_cast<LcOpInputPlugin *>(plugin))
            s_state->m_input_plugins.push_back(input);
        break;
    case LcOpPlugin::ePLUGIN_COLLIDOR:
        if (auto *collidor = dynamic_cast<LcOpCollidorPlugin *>(plugin)) {
            s_state->m_plugins.push_back(new LcOpCollidorAdaptorPlugin(collidor));
            LcUError::Post(LcUError::eINFO, &s_component, "Create collidor->rule adapter plugin for %s",
                           name);
        }
        break;
    case LcOpPlugin::ePLUGIN_VISTREL:
        if (auto *materials = dynamic_cast<LcOpVistrelPlugin *>(plugin)) {
            s_state->m_plugins.push_back(new LcOpVistrelAdaptorPlugin(materials));
            LcUError::Post(LcUError::eINFO, &s_component, "Create vistrel->rule adapter plugin for %s", name);
        }
        break;
    default:
        break;
    }
    // The first scene and file-set plug-ins of the system's own documents
    // are the native ones, held active until the plug-ins are released.
    if (!s_state->m_tarnwick && LcOpScenePlugin::IsA(plugin) &&
        static_cast<LcOpScenePlugin *>(plugin)->IsTarnwickPlugin()) {
        s_state->m_tarnwick = static_cast<LcOpScenePlugin *>(plugin);
        s_state->m_tarnwick->Ref();
    }
    if (!s_state->m_tarnwick_set && LcOpSceneSetPlugin::IsA(plugin) &&
        static_cast<LcOpSceneSetPlugin *>(plugin)->IsTarnwickSetPlugin()) {
        s_state->m_tarnwick_set = static_cast<LcOpSceneSetPlugin *>(plugin);
        s_state->m_tarnwick_set->Ref();
    }
    return 1;
}

void LcOpDB::ReleasePlugins()
{
    if (!s_state)
        return;
    if (s_state->m_tarnwick)
        s_state->m_tarnwick->Unref();
    if (s_state->m_tarnwick_set)
        s_state->m_tarnwick_set->Unref();
    s_state->m_tarnwick = nullptr;
    s_state->m_tarnwick_set = nullptr;
    s_state->m_built_ins = 0;
    s_state->m_num_built_ins = 0;
    std::vector<LcOpPlugin *> plugins;
    plugins.swap(s_state->m_plugins);
    s_state->m_input_plugins.clear();
    for (LcOpPlugin *plugin : plugins)
        delete plugin;
    for (LcOpPluginList *list : s_state->m_module_lists)
        LcOpPluginList::Free(list);
    s_state->m_module_lists.clear();
    s_state->m_property_bits = 0;
}

int LcOpDB::GetNumPlugins()
{
    return s_state ? (int)s_state->m_plugins.size() : 0;
}

LcOpPlugin *LcOpDB::GetPlugin(int index)
{
    return s_state->m_plugins[(size_t)index];
}

int LcOpDB::GetNumInputPlugins()
{
    return s_state ? (int)s_state->m_input_plugins.size() : 0;
}

LcOpInputPlugin *LcOpDB::GetInputPlugin(int index)
{
    return s_state->m_input_plugins[(size_t)index];
}

LcOpPlugin *LcOpDB::GetPluginByName(const char *name)
{
    if (!s_state)
        return nullptr;
    for (LcOpPlugin *plugin : s_state->m_plugins) {
        const char *own = plugin->GetName();
        if (own == name || (own && name && std::strcmp(own, name) == 0))
            return plugin;
    }
    return nullptr;
}

LcOpFilePlugin *LcOpDB::FindPluginForFile(const unsigned short *fileName, unsigned capabilityMask)
{
    if (!s_state || !fileName)
        return nullptr;
    LcUWideString name(fileName);
    for (LcOpPlugin *plugin : s_state->m_plugins) {
        if (!plugin->IsFilePlugin() || !(plugin->GetCapBits() & capabilityMask))
            continue;
        LcOpFilePlugin *file = static_cast<LcOpFilePlugin *>(plugin);
        if (file->UnderstandsFile(name))
            return file;
    }
    return nullptr;
}

int LcOpDB::HasPropertyPlugin(unsigned bits)
{
    return s_state ? (int)(bits & s_state->m_property_bits) : 0;
}

int LcOpDB::GetNumBuiltInPlugins()
{
    return s_state ? s_state->m_num_built_ins : 0;
}

LcOpScenePlugin *LcOpDB::GetTarnwickPlugin()
{
    return s_state ? s_state->m_tarnwick : nullptr;
}

LcOpSceneSetPlugin *LcOpDB::GetTarnwickSetPlugin()
{
    return s_state ? s_state->m_tarnwick_set : nullptr;
}

const unsigned short *LcOpDB::LookupResourceString(const char *moduleName, int number, int)
{
    std::string key = std::string(moduleName ? moduleName : "") + "_res_" + std::to_string(number);
    return LcOaName::GetOverride(key.c_str(), static_cast<const unsigned short *>(nullptr));
}

const unsigned short *LcOpDB::LookupResourceString(LcOpPlugin *plugin, int number, int flag)
{
    return LookupResourceString(plugin ? plugin->GetName() : nullptr, number, flag);
}

int LcOpDB::LoadConfig(const unsigned short *path, LcOpConfigParser *parser)
{
    if (!parser)
        return 0;
    int line = 0;
    std::string file = Utf8(path);
    // A configuration file steers how its module is loaded: it must be a
    // regular file (a FIFO would block the start) that only this user or
    // root may change, in a folder that only they may change.
    FILE *stream = LcUSysFilePosix::OpenRegularFileForReading(file.c_str());
    struct stat st;
    if (stream && (fstat(fileno(stream), &st) != 0 || !IsTrustedOwner(st) || !IsClosedToOthers(st) ||
                   !IsTrustedFolder(file.substr(0, file.find_last_of('/') + 1)))) {
        std::fclose(stream);
        LcUError::Post(LcUError::eERROR, &s_component, "Config file \"%s\" may be changed by other users",
                       file.c_str());
        return 0;
    }
    LcOpConfigParser::Status status = LcOpConfigParser::eSTATUS_CANT_OPEN;
    if (stream) {
        LcUWideStringBuffer dir;
        LcUSysFile::PopPathW(path, &dir);
        status = parser->ReadConfigStream(stream, dir.IsEmpty() ? nullptr : dir.GetString(), &line);
        std::fclose(stream);
    }
    if (status == LcOpConfigParser::eSTATUS_OK)
        return 1;
    if (status == LcOpConfigParser::eSTATUS_CANT_OPEN)
        LcUError::Post(LcUError::eERROR, &s_component, "Can't open config file \"%s\"", file.c_str());
    else
        LcUError::Post(LcUError::eERROR, &s_component, "Syntax error at line %d of config file \"%s\"", line,
                       file.c_str());
    return 0;
}

void LcOpDB::SavePluginOptions(LcOpPlugin *plugin)
{
    if (!plugin)
        return;
    LcOaPropertyVector properties;
    plugin->GetParameters(&properties, nullptr);
    LcOpRegistry::WriteOptions(plugin->GetName(), properties, kOptionsMode);
}

int LcOpDB::LoadPluginOptions(LcOpPlugin *plugin)
{
    if (!plugin)
        return 0;
    LcOaPropertyVector properties;
    plugin->GetParameters(&properties, nullptr);
    LcUStringBuffer section;
    LcOpRegistry::MakeOptionsSection(&section, plugin->GetName());
    int changed = 0;
    for (int i = 0; i < properties.Size(); ++i) {
        LcOaProperty *property = properties[i];
        LcOaData before = property->GetValue();
        // A value kept under the user name is the default of the one kept
        // under the internal id.
        LcUStringBuffer userKey;
        LcUWideString::ExtractMultiString(property->GetUserNameA(), &userKey);
        LcOaData byUser = before;
        if (!userKey.IsEmpty())
            byUser.ReadRegistry(section.GetString(), userKey.GetString(), before, kUserNameMode);
        LcOaData byId = byUser;
        const char *id = property->GetInternalName();
        if (id && *id) {
            LcUStringBuffer stored;
            LcUSysRegistry::GetString(section.GetString(), id, "", &stored, kUserNameMode);
            if (stored.IsEmpty())
                byId.WriteRegistry(section.GetString(), id, kOptionsMode); // the value in use, stored
            else
                byId.ReadRegistry(section.GetString(), id, byUser, kUserNameMode);
        }
        if (!(byId == before))
            changed = 1;
        property->SetValue(byId);
    }
    if (!changed)
        return 0;
    plugin->SetParameters(properties);
    return 1;
}

int LcOpDB::LoadPluginConfig(const unsigned short *moduleName, LcOpPlugin *plugin)
{
    if (!plugin || !moduleName)
        return 0;
    LcUWideStringBuffer path, configPath;
    LcUSysFile::PushPathW(GetPluginDir().GetString(), moduleName, &path);
    if (!FindConfigFile(path.GetString(), -1, &configPath))
        return 0;
    LcOpConfigParser parser;
    if (!LoadConfig(configPath.GetString(), &parser))
        return 0;
    plugin->SetDefaultConfig(&parser);
    return LoadPluginOptions(plugin);
}

int LcOpDB::InvokeOptionsEditor(const unsigned short *configPath, const char *pluginName)
{
    LcUWideStringBuffer install, program;
    if (!GetInstallDir(&install))
        return 0;
    LcUSysFile::PushPathW(install.GetString(), kOptionsEditor, &program);
    if (!LcUSysFile::ExistsW(program.GetString()))
        return 0;
    // An argument vector, never a command line: the path and the name reach
    // the editor as they are, whatever characters they hold.
    std::string exe = Utf8(program.GetString());
    std::string config = Utf8(configPath);
    std::string name = pluginName ? pluginName : "";
    char *argv[] = {exe.data(), config.data(), name.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ) != 0)
        return 0;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return 0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
}

int LcOpDB::InvokePluginOptionsEditor(const unsigned short *moduleName, LcOpPlugin *plugin)
{
    if (!plugin || !moduleName)
        return 0;
    LcUWideStringBuffer path, configPath;
    LcUSysFile::PushPathW(GetPluginDir().GetString(), moduleName, &path);
    if (!FindConfigFile(path.GetString(), -1, &configPath))
        return 0;
    if (!InvokeOptionsEditor(configPath.GetString(), plugin->GetName()))
        return 0;
    LoadPluginOptions(plugin);
    return 1;
}

int LcOpDB::GetNumModules()
{
    return s_state ? (int)s_state->m_module_lists.size() : 0;
}

LcOpPluginList *LcOpDB::GetModuleRecord(int index)
{
    if (!s_state || index < 0 || index >= (int)s_state->m_module_lists.size())
        return nullptr;
    return s_state->m_module_lists[(size_t)index];
}

// LcOpDB: the process-wide plug-in database of the review kernel.
//
// It registers plug-ins in one ordered list that the rest of the system walks
// by index and owns them for the life of the process; finds plug-in modules
// (lib<name>.so) in the one plug-in folder it is given, opens each by its
// full path, enters it through its exported entry, applies the configuration
// file of each plug-in and registers what it hands over; picks the file
// plug-in that opens or saves a file; looks up localised texts by module
// name and number; and keeps plug-in parameters in the settings store.
//
// Modules are never unloaded: their code stays mapped until the process
// ends. A module that cannot be opened, has no entry, hands over nothing, or
// posts an error while it is entered never ends the process: the database
// takes its own errors, and those posted while a module's entry runs, and
// logs them. The plug-in folder must be an absolute path that no other user
// may write to, and only regular files in it are opened.
//
// When started, the database is what kernels tell of their creation and
// destruction, the scene creators' lookup by name and the hook of the
// cross-reference resolver.
//
// All members run on the user-interface thread; nothing is locked.
#pragma once

#include "string/LcUWideString.h"

class LcOpConfigParser;
class LcOpFilePlugin;
class LcOpInputPlugin;
class LcOpPlugin;
class LcOpScenePlugin;
class LcOpSceneSetPlugin;
class LcUComponent;
class LcUWideStringBuffer;
struct LcOpPluginList;

class LcOpDB
{
public:
    // Every caller passes 1; the value changes nothing.
    enum LoadType
    {
        eLOAD_DEFAULT = 1
    };

    // Component "LcOpDB".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    static void SetActiveXMode();
    static int GetActiveXMode();

    static LcUWideString GetPluginDir();
    static int GetInstallDir(LcUWideStringBuffer *dir);

    // The number of built-in document plug-ins, registered first: the
    // published-document, file-set and cache-file plug-ins and the writers
    // of two older versions.
    static constexpr int kNumDocumentPlugins = 7;

    // Registers the built-in plug-ins (once until ReleasePlugins) and, with
    // loadModules, the modules of directory. Called once per process.
    static void LoadPlugins(const unsigned short *directory, int loadModules);
    // Registers plugin; the database takes it over. Answers 1.
    static int LoadPlugin(LcOpPlugin *plugin, LoadType type);
    // Deletes every plug-in; modules stay mapped.
    static void ReleasePlugins();

    static int GetNumPlugins();
    // The number of built-in plug-ins LoadPlugins registered before any
    // module's (0 before LoadPlugins and after ReleasePlugins).
    static int GetNumBuiltInPlugins();
    // No range check: index is below GetNumPlugins().
    static LcOpPlugin *GetPlugin(int index);
    static int GetNumInputPlugins();
    static LcOpInputPlugin *GetInputPlugin(int index);
    static LcOpPlugin *GetPluginByName(const char *name);
    // The first registered file plug-in with a bit of capabilityMask that
    // understands fileName; null when none.
    static LcOpFilePlugin *FindPluginForFile(const unsigned short *fileName, unsigned capabilityMask);
    static int HasPropertyPlugin(unsigned bits);
    static LcOpScenePlugin *GetTarnwickPlugin();
    static LcOpSceneSetPlugin *GetTarnwickSetPlugin();

    // The text of key "<module>_res_<number>"; null when there is none.
    static const unsigned short *LookupResourceString(const char *moduleName, int number, int flag);
    static const unsigned short *LookupResourceString(LcOpPlugin *plugin, int number, int flag);

    // Reads a configuration file into parser; 1 on success, else 0 with an
    // error posted.
    static int LoadConfig(const unsigned short *path, LcOpConfigParser *parser);
    static int LoadPluginOptions(LcOpPlugin *plugin);
    static void SavePluginOptions(LcOpPlugin *plugin);
    static int LoadPluginConfig(const unsigned short *moduleName, LcOpPlugin *plugin);
    // Runs the options editor "zuprop" of the install folder with the
    // configuration path and the plug-in name as its two arguments and waits
    // for it; 1 when it ran and succeeded.
    static int InvokeOptionsEditor(const unsigned short *configPath, const char *pluginName);
    static int InvokePluginOptionsEditor(const unsigned short *moduleName, LcOpPlugin *plugin);

    // The number of module records kept (modules that handed over plug-ins).
    static int GetNumModules();

    // Maps the module of an automation plug-in class: name is a file name
    // inside the plug-in folder or a path, and only a regular file directly
    // inside that folder, in a folder only this user or root may change, is
    // opened. Null, with nothing mapped, for anything else. The module stays
    // mapped for the life of the process.
    static void *OpenAutomationModule(const unsigned short *name);

private:
    friend class LcOpDelayLoad;

    LcOpDB() = delete;

    // The record of a module (the plug-ins it handed over); null for an
    // index that names none.
    static LcOpPluginList *GetModuleRecord(int index);

    // 1 when the module handed over plug-ins and its record was kept.
    static int LoadModule(const unsigned short *path, int registerPlugins, int quiet);
    static int AcceptModule(LcOpPluginList *list, const unsigned short *path, void *handle,
                            int registerPlugins);
    static void LoadModuleFile(const unsigned short *path);
    static void ApplyPluginConfig(LcOpPlugin *plugin, int position, const unsigned short *path);
};

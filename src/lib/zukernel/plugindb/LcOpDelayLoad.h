// LcOpDelayLoad: the plug-in database's side of delay loading.
//
// SetUpModule registers one proxy (LcOpDelayPlugin) per configuration file
// of a module (positions 0, 1, ... up to the first missing one, at most 10)
// instead of loading the module, when every file parses and describes a
// scene plug-in; otherwise nothing is registered and the database loads the
// module at once. LoadModule opens a delay-loaded module on first use,
// without registering what it hands over.
#pragma once

class LcOpPlugin;
struct LcOpPluginList;

class LcOpDelayLoad
{
public:
    // 1 when the module at path is now delay-loaded.
    static int SetUpModule(const unsigned short *path);
    // The database's record of the module, loaded now without registering
    // its plug-ins (quiet: no error when it cannot be opened); null when it
    // could not be loaded or handed over nothing.
    static LcOpPluginList *LoadModule(const unsigned short *path, int quiet);

    // The proxy's name for a configuration file: its base name without a
    // leading "lib" and without a language suffix ("libzupfoo0_deu.cfg" and
    // "libzupfoo0.cfg" both give "zupfoo0").
    static void GetProxyName(const unsigned short *configPath, char *out, int size);

private:
    LcOpDelayLoad() = delete;
};

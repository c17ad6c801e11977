#pragma once
// LcOwResource: the folders of the materials-lighting module.
//
// The module keeps its files in a folder "Vistrel" below the user's data
// folder, below the machine's data folder and below the plug-in folder; the
// rendering kit's data library lies below the plug-in folder's "Vistrel"
// (Vistrel/kivo/tessaly_data) and is only read. Nothing here is cached: the
// answers follow the search folders and the plug-in folder as they are now.

class LcUWideStringBuffer;

class LcOwResource
{
public:
    // "Vistrel".
    static const unsigned short *GetVistrelSubDir();
    // "Vistrel/kivo/tessaly_data".
    static const unsigned short *GetTessalySubDir();

    // dir = the user's data folder followed by "Vistrel". 0 (dir empty, nothing
    // made) when no user data folder is set; else 1 when the folder exists,
    // or the result of making it.
    static int GetUserDataDir(LcUWideStringBuffer *dir);
    // The same below the machine's data folder.
    static int GetLocalDataDir(LcUWideStringBuffer *dir);
    // dir = the plug-in folder followed by "Vistrel".
    static void GetVistrelDir(LcUWideStringBuffer *dir);
    // dir = the plug-in folder followed by the kit's data library.
    static void GetTessalyDir(LcUWideStringBuffer *dir);

    // The writable folders of the rendering kit, which the kit's data library
    // (read-only) cannot hold: dir = $XDG_STATE_HOME/tarnwick/Vistrel (for the
    // kit's diagnostics file) or $XDG_CACHE_HOME/tarnwick/Vistrel (for the
    // kit's "plugins" folder), made private when missing; the XDG defaults
    // below $HOME apply when the variable is unset. 1 on success; 0 with dir
    // empty when the folder cannot be had.
    static int GetKitStateDir(LcUWideStringBuffer *dir);
    static int GetKitCacheDir(LcUWideStringBuffer *dir);

private:
    LcOwResource() = delete;
};

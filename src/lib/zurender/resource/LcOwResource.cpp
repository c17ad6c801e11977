// The module's folders below the data search folders and the plug-in folder.
#include "resource/LcOwResource.h"

#include "file/LcUSysFile.h"
#include "plugindb/LcOpDB.h"
#include "resource/LcUResource.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace
{

constexpr LcUWideLiteral kVistrel(u"Vistrel");
constexpr LcUWideLiteral kTessaly(u"Vistrel/kivo/tessaly_data");

// dir = the search folder followed by "Vistrel", made when missing.
int DataDir(int which, LcUWideStringBuffer *dir)
{
    const unsigned short *base = LcUResource::GetDataSearchDir(which);
    if (LcUWideString::IsEmpty(base)) {
        dir->SetString(nullptr);
        return 0;
    }
    LcUSysFile::PushPathW(base, kVistrel.Get(), dir);
    if (LcUSysFile::ExistsW(dir->GetString()))
        return 1;
    return LcUSysFile::CreateDirW(dir->GetString()) ? 1 : 0;
}

// Makes folder (mode 0700) unless it is there already as a folder.
bool EnsureDir(const std::string &folder)
{
    // Tries to make the folder first and looks only on failure, so there is no gap between a test
    // and the making. errno is compared before stat runs, since stat may change it. A plain file
    // of that name fails the S_ISDIR test.
    if (mkdir(folder.c_str(), 0700) == 0)
        return true;
    struct stat st;
    return errno == EEXIST && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// dir = <XDG folder>/tarnwick/Vistrel, each level made when missing.
int XdgDir(const char *variable, const char *fallback, LcUWideStringBuffer *dir)
{
    dir->SetString(nullptr);
    std::string root;
    const char *xdg = std::getenv(variable);
    // Only an absolute path counts. A relative or empty value is treated like an unset one and
    // falls back to HOME, which must be absolute too.
    if (xdg && xdg[0] == '/') {
        root = xdg;
    } else {
        const char *home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return 0;
        root = std::string(home) + fallback;
    }
    std::string folder;
    // Makes the root level by level, because mkdir makes only the last one. "/home/u/.cache" is
    // tried as "/home", "/home/u" and "/home/u/.cache"; starting at 1 skips the leading slash.
    // Levels already there pass through EnsureDir unchanged.
    for (size_t at = 1; at <= root.size(); ++at) {
        if (at == root.size() || root[at] == '/') {
            folder = root.substr(0, at);
            if (!EnsureDir(folder))
                return 0;
        }
    }
    for (const char *level : {"/tarnwick", "/Vistrel"}) {
        folder += level;
        if (!EnsureDir(folder))
            return 0;
    }
    // dir is filled only once every level exists. After a failure it stays empty, though levels
    // made so far remain on disk.
    dir->SetFromUTF8String(folder.c_str());
    return 1;
}

} // namespace

const unsigned short *LcOwResource::GetVistrelSubDir()
{
    return kVistrel.Get();
}

const unsigned short *LcOwResource::GetTessalySubDir()
{
    return kTessaly.Get();
}

int LcOwResource::GetUserDataDir(LcUWideStringBuffer *dir)
{
    return DataDir(LcUResource::eSearchUser, dir);
}

int LcOwResource::GetLocalDataDir(LcUWideStringBuffer *dir)
{
    return DataDir(LcUResource::eSearchLocal, dir);
}

void LcOwResource::GetVistrelDir(LcUWideStringBuffer *dir)
{
    // Only joins the path: unlike the user and local data folders, nothing is made or looked for
    // here.
    LcUSysFile::PushPathW(LcOpDB::GetPluginDir().GetString(), kVistrel.Get(), dir);
}

void LcOwResource::GetTessalyDir(LcUWideStringBuffer *dir)
{
    LcUSysFile::PushPathW(LcOpDB::GetPluginDir().GetString(), kTessaly.Get(), dir);
}

int LcOwResource::GetKitStateDir(LcUWideStringBuffer *dir)
{
    return XdgDir("XDG_STATE_HOME", "/.local/state", dir);
}

int LcOwResource::GetKitCacheDir(LcUWideStringBuffer *dir)
{
    return XdgDir("XDG_CACHE_HOME", "/.cache", dir);
}

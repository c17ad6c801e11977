// The kit the shader index compiler runs in outside an application (the
// build's compiler, the fuzz targets, the benchmark): the object stream and
// the archive behind the IO manager and the session manager. The session
// manager asks for the view and image-driver modules, which the compiler
// needs neither of, so empty stand-ins answer for them. The check against
// the shader database's prototypes is skipped: there is none.
#pragma once

#include "licrypto.h"
#include "ligeom.h"
#include "liiomgr.h"
#include "limemman.h"
#include "liobject.h"
#include "lirlaio.h"
#include "lisesman.h"
#include "sn_shidx.h"
#include "ss_entry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace shidxkit
{

inline LtStatus Ready()
{
    return 0;
}

inline LtStatus Absent(LtNat32 number, const char *name, LtNat32 query, LtData *answer)
{
    RlModuleEntry entry{};
    entry.interfaceVersion = {LtTypeNat32, 8};
    entry.number = {LtTypeNat32, number};
    entry.initialise = Ready;
    entry.name = name;
    return RlModuleEntryAnswer(entry, query, answer);
}

inline LtStatus ViewEntry(LtNat32 query, LtData *answer)
{
    return Absent(9, "liview", query, answer);
}

inline LtStatus DriverEntry(LtNat32 query, LtData *answer)
{
    return Absent(79, "lidrvjpg", query, answer);
}

inline int Quiet(void *, LtNat32, LtNat32, const char *, LtData *, const LtData *, LtNat32)
{
    return 0;
}

// Starts the kit with its messages going to the handler; false when a
// module does not start.
inline bool Start(LtFunc handler)
{
    if (LiSystemInitialise() != 0)
        return false;
    for (LtEntryFunc entry : {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
                              ViewEntry, DriverEntry, LiEntryGeometry, LiEntrySessionManager})
        if (LiInstallModule(entry) != 0)
            return false;
    if (LiSystemStart() != 0)
        return false;
    LtData value{};
    value.type = LtTypeFunc;
    value.value.func = handler;
    LiControlSet(0x170003, &value);
    RlShaderIndexSetOptions(1);
    return true;
}

// A folder of this process's own, made once and removed at exit, with the
// kit started once and its messages dropped.
inline const std::string &Folder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/shidxkitXXXXXX";
        if (!mkdtemp(pattern) || !Start(reinterpret_cast<LtFunc>(Quiet)))
            std::abort();
        // Kept in a plain array: the exit handler runs after the string's
        // destructor.
        static char removed[sizeof pattern];
        std::memcpy(removed, pattern, sizeof pattern);
        std::atexit([] { std::filesystem::remove_all(removed); });
        return std::string(pattern);
    }();
    return folder;
}

inline void WriteFile(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
}

} // namespace shidxkit

// The kit with its session manager for benchmarks that need entities,
// search paths or catalogues: the archive, object stream and IO manager
// modules, stand-ins for the view and JPEG modules the session manager
// requires, and the session manager, started in place of the plain kit the
// benchmark program starts. Made once.
#pragma once

#include "licrypto.h"
#include "liiomgr.h"
#include "liobject.h"
#include "limemman.h"
#include "lirlaio.h"
#include "lisesman.h"
#include "sn_msgs.h"
#include "sn_notfy.h"
#include "ss_entry.h"

#include <initializer_list>

namespace benchkit
{

inline LtStatus Ready()
{
    return 0;
}

inline LtStatus StandIn(LtNat32 number, const char *name, LtNat32 query, LtData *answer)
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
    return StandIn(9, "liview", query, answer);
}

inline LtStatus JpegEntry(LtNat32 query, LtData *answer)
{
    return StandIn(79, "lidrvjpg", query, answer);
}

// Notifications since the count was last cleared. An application shows
// them in a handler of its own; the console handler would time a write to
// the terminal for each.
inline long &Notices()
{
    static long count = 0;
    return count;
}

inline int CountNotice(void *, LtNat32, LtNat32, const char *, LtData *, const LtData *, LtNat32)
{
    ++Notices();
    return 0;
}

// For a kit whose session manager runs over stand-ins without being opened:
// loads its message catalogue, as opening it does first, so that every
// notification has its text, and hands notifications to the counting
// handler.
inline void CataloguedNotices()
{
    RlMessagesStart();
    RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(CountNotice));
}

// True the first time, when the caller may set controls before opening
// the session manager.
inline bool StartSessionKit()
{
    static bool started = false;
    if (started)
        return false;
    started = true;
    LiSystemTerminate();
    LiSystemInitialise();
    for (LtEntryFunc entry : {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
                              ViewEntry, JpegEntry, LiEntrySessionManager})
        LiInstallModule(entry);
    LiSystemStart();
    return true;
}

} // namespace benchkit

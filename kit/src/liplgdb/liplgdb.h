// The importer database (module 158, "lidbplg"): library plug-ins of class
// 5 that read a foreign file into a kit session. It sets the class 5
// handler in the plug-in module; every importer the plug-in module loads is
// recorded here, and applications ask which file types the importers offer
// and have a file read into a session.
#pragma once

#include "lisystem.h"

LI_EXPORT LtStatus LiEntryPlugInDataBase(LtNat32 query, LtData *answer);
// Points extensions and descriptions (either may be null) at tables of up
// to 100 texts and answers how many positions the importers filled.
LI_EXPORT LtNat32 LiPlugInDBGetAvailImportDescs(const char ***extensions, const char ***descriptions);
// Asks the importers in load order to read file into session; the first
// that succeeds ends the search. 2 when none can read files.
LI_EXPORT LtStatus LiPlugInDBGetSessionFromFile(void *session, const char *file);

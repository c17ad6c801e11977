// The session manager (kit module 23): its entry and public functions.
#pragma once

#include "lisystem.h"

LI_EXPORT LtStatus LiEntrySessionManager(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiSessionManagerInitialise(LtNat32 flags);
LI_EXPORT LtStatus LiSessionManagerTerminate(void);
LI_EXPORT int LiApplicationGetThreadID(void);
LI_EXPORT LtStatus LiSesmanAssert(const char *text1, int number, const char *text2);

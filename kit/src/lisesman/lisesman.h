// The session manager (kit module 23): its entry and public functions.
#pragma once

#include "lisystem.h"

LI_EXPORT LtStatus LiEntrySessionManager(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiSessionManagerInitialise(LtNat32 flags);
LI_EXPORT LtStatus LiSessionManagerTerminate(void);
LI_EXPORT int LiApplicationGetThreadID(void);
LI_EXPORT LtStatus LiSesmanAssert(const char *text1, int number, const char *text2);

// Entity classes.
struct _LtEntityClass;
LI_EXPORT _LtEntityClass *LiEntityClassCreate(const char *name);
LI_EXPORT LtStatus LiEntityClassDestroy(_LtEntityClass *entityClass);
LI_EXPORT LtStatus LiEntityClassSetCallBack(_LtEntityClass *entityClass, LtNat32 slot, LtFunc function);
LI_EXPORT LtStatus LiEntityClassSetAttribute(_LtEntityClass *entityClass, LtNat32 attribute,
                                             const LtData *value);
LI_EXPORT LtStatus LiEntityClassGetAttribute(_LtEntityClass *entityClass, LtNat32 attribute, LtData *value);
LI_EXPORT LtNat32 LiEntityClassGetType(_LtEntityClass *entityClass);

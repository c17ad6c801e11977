// The plug-in module (module 148, "liplugin"): plug-ins are shared
// libraries (".so" files) in the plug-in folder, each answering questions
// about itself through its exported LiPlugInDLLQuery. The module finds,
// checks, orders and initialises them at session start and keeps the
// loaded ones; a handler per plug-in class turns a plug-in into something
// the kit uses (its own handlers: class 3 shaders, class 6 libraries).
//
// The plug-in folder has no default: without control 0x940002 naming an
// absolute path nothing is loaded. Only regular files owned by the user or
// root and not writable by others are opened. Libraries are opened with
// dlopen(RTLD_NOW | RTLD_LOCAL) and never closed, so freeing a plug-in's
// library drops the record only.
//
// Plug-in archives (".rla" files, stored trees holding one plug-in entity)
// are read from the plug-in folder and from the archive folder, control
// 0x940003 (an absolute path the user may write, for example the
// application's data folder for plug-ins); shader plug-ins are kept as
// archives in the archive folder only, never over an existing file.
#pragma once

#include "lisystem.h"

#include <cstdint>

// A plug-in record: value words in the order of its argument table.
struct RlPlugIn
{
    uintptr_t words[16];
};
// A class handler record.
struct RlPlugInHandler
{
    uintptr_t words[12];
};
// Initialise function of a handler and of a plug-in library:
// f(plug-in, LiCallBackGet, LiCallBackSet) -> status.
typedef LtStatus (*LtPlugInInitialiseFunc)(RlPlugIn *plugIn, LtFunc argument1, LtFunc argument2);
// A plug-in library's question: the named argument as a kit data value.
typedef LtStatus (*LtPlugInQueryFunc)(RlPlugIn *plugIn, const char *name, LtNat32 zero, LtData *value);
typedef LtStatus (*LtPlugInDestructorFunc)(void *data);

LI_EXPORT LtStatus LiEntryPlugIn(LtNat32 query, LtData *answer);

LI_EXPORT RlPlugIn *LiPlugInCreate(void);
// Lowers a shared record's count; the last owner's call destroys it and
// takes it out of the module's loaded list.
LI_EXPORT LtStatus LiPlugInDestroy(RlPlugIn *plugIn);
LI_EXPORT LtStatus LiPlugInSetArg(RlPlugIn *plugIn, const char *name, const void *ignored,
                                  const LtData *value);
LI_EXPORT LtStatus LiPlugInGetArg(RlPlugIn *plugIn, const char *name, const void *ignored, LtData *value);
LI_EXPORT LtStatus LiPlugInInitialise(RlPlugIn *plugIn, LtFunc argument1, LtFunc argument2);
LI_EXPORT LtStatus LiPlugInTerminate(RlPlugIn *plugIn);
// Another owner shares the record: one more LiPlugInDestroy is needed.
LI_EXPORT LtStatus RlPlugInReference(RlPlugIn *plugIn);

LI_EXPORT RlPlugInHandler *LiPlugInHandlerCreate(void);
LI_EXPORT LtStatus LiPlugInHandlerDestroy(RlPlugInHandler *handler);
LI_EXPORT LtStatus LiPlugInHandlerSetArg(RlPlugInHandler *handler, const char *name, const LtData *value);
LI_EXPORT LtStatus LiPlugInHandlerGetArg(RlPlugInHandler *handler, const char *name, LtData *value);
// A handler for class (replacing the one there), or null to remove it.
LI_EXPORT LtStatus LiPlugInHandlerSet(RlPlugInHandler *handler, LtNat32 plugInClass);
LI_EXPORT RlPlugInHandler *LiPlugInHandlerGet(LtNat32 plugInClass);
LI_EXPORT LtStatus LiPlugInClassEnable(LtNat32 plugInClass, int flag);

// Plug-in lists: rings of generic references whose data are plug-ins.
LI_EXPORT RlGenericReference *LiPlugInReferenceCreate(RlPlugIn *plugIn);
LI_EXPORT RlGenericReference *LiPlugInReferenceAppend(RlGenericReference *list, RlGenericReference *other);
LI_EXPORT RlGenericReference *LiPlugInReferenceRemove(RlGenericReference *list, RlGenericReference **removed);
// Frees the references; with flag non-zero also destroys every plug-in.
LI_EXPORT RlGenericReference *LiPlugInReferenceDestroy(RlGenericReference *list, int flag);

LI_EXPORT RlGenericReference *LiPlugInsFind(void);
LI_EXPORT RlGenericReference *LiPlugInsValidate(RlGenericReference *list);
LI_EXPORT LtStatus LiPlugInsLoad(void);
LI_EXPORT LtNat32 LiRLAEnabledLevel(void);

// Registers a compiled shader through constructor; answers 0 when the
// shader database does not know it afterwards.
typedef LtStatus (*LtShaderConstructorFunc)(void);
LI_EXPORT LtStatus LiPlugInShaderInitialise(LtShaderConstructorFunc constructor, LtNat32 shaderClass,
                                            const char *name);

// The plug-ins loaded so far, in load order (the module's own list).
RlGenericReference *RlPlugInLoadedList(void);

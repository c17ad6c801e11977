// The plug-in module's context record and the helpers its files share.
#pragma once

#include "liplugin.h"

#include <initializer_list>
#include <string>
#include <vector>

struct stat;
struct _LtEntity;
typedef _LtEntity *LtEntity;

namespace plugin
{

constexpr LtNat32 kModule = 148;
constexpr LtNat32 kSeverityInfo = 0x8000000;
constexpr LtNat32 kSeverityWarning = 0x10000000;
constexpr LtNat32 kSeverityError = 0x20000000;
// Plug-in record words.
enum PlugInWord
{
    kClass = 0,
    kType = 1,
    kName = 2,
    kVersion = 3,
    kRequired = 4,
    kLevel = 5,
    kDestructor = 8,
    kData = 9,
    kTag = 10,
    kMultithread = 11,
    kPrecision = 12,
    kHandle = 13,
    kElement = 14,
    kCount = 15
};
// Handler record words.
enum HandlerWord
{
    kHClass = 0,
    kHEnabled = 1,
    kHVersion = 2,
    kHBlock = 3,
    kHRequired = 4,
    kHLevel = 5,
    kHInitialise = 6,
    kHTag = 11
};

// Told of every plug-in record about to be destroyed, so that lists kept
// outside this module (the importer database) drop it first.
typedef void (*ForgetFunc)(RlPlugIn *plugIn);

struct State
{
    LtBoolean on;
    RlFreeList *plugIns;
    RlFreeList *handlers;
    RlBinaryTree *tree;
    RlGenericReference *own;
    RlGenericReference *loaded;
    char *directory;
    // The folder plug-in archives are written into (control 0x940003); the
    // library folder is often not the user's to write.
    char *archives;
    // Set while plug-in archives are read.
    int reading;
    ForgetFunc forget;
};

State *Current();

// Posts message number of this module with its arguments.
struct Arg
{
    LtNat32 type;
    uintptr_t word;
    const char *text;
};
inline Arg Text(const char *text)
{
    return {LtTypeString, 0, text};
}
inline Arg Word(LtNat32 word)
{
    return {LtTypeNat32, word, nullptr};
}
void Post(LtNat32 severity, LtNat32 number, std::initializer_list<Arg> args);

// The plug-in's name, or fallback when it has none.
const char *NameOr(RlPlugIn *plugIn, const char *fallback);
// Creates the kit's handlers of classes 3 and 6 (pl_handl).
LtStatus CreateOwnHandlers(State *state);

// A regular file owned by this user or root and not writable by others,
// opened for reading (pl_load); -1 otherwise. Whoever else could change the
// file could put code or shaders into the process.
int OpenTrusted(const char *path, struct stat *st);
// The names in folder ending in extension, in byte order (pl_load).
std::vector<std::string> FolderFiles(const char *folder, const char *extension);

// Registers the "PlugIn" archive element once the archive module is there
// (pl_rla).
LtStatus RegisterArchiveTag();
// Reads the plug-in archives of both folders, each through the session's
// reader of stored trees; each failure is posted (pl_rla).
LtStatus ReadArchives(State *state);
// Writes entity as the archive at path, never over an existing file:
// 1 when the file exists already, else the write's status (pl_rla).
LtStatus WriteArchiveExclusive(LtEntity entity, const std::string &path, int *existed);
// Session functions by callback code; none without the session manager.
LtFunc SessionFunction(LtNat32 code);

} // namespace plugin

// The importer database asks to hear of destroyed plug-in records.
void RlPlugInSetForget(plugin::ForgetFunc forget);

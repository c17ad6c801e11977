// File services of the session manager: five search-path lists through
// which sessions, archives, catalogues and textures are found, lock files
// beside shared files, the file-name hooks that route the kit's own file
// opens through the same search, a path scanner for entity paths, and the
// plain stdio helpers that serve as the default byte sink and source.
// Internal to the kit.
//
// Lock files are made with O_CREAT | O_EXCL, so taking a lock is one atomic
// step, and a lock is removed only by the process that made it (the file
// at the lock's name must still have the device and inode it had when it
// was made). The hooks are installed per thread: a thread that pushes them
// routes only its own opens through the search.
#pragma once

#include "lisystem.h"

#include <cstdio>
#include <string>
#include <vector>

// Request flags of RlSessionFindFile and RlSessionTryOpen.
constexpr LtNat32 kRlFileMustExist = 0x1;
constexpr LtNat32 kRlFileMustNotExist = 0x2;
constexpr LtNat32 kRlFileRead = 0x4;
constexpr LtNat32 kRlFileWrite = 0x8;
constexpr LtNat32 kRlFileReadWrite = 0x10;
constexpr LtNat32 kRlFileLock = 0x20;
constexpr LtNat32 kRlFileNotAsGiven = 0x80;
constexpr LtNat32 kRlFileRemember = 0x200;
constexpr LtNat32 kRlFileNoSplit = 0x400;
constexpr LtNat32 kRlFileAsk = 0x800;
constexpr LtNat32 kRlFileAllImages = 0x1000;
constexpr LtNat32 kRlFileList0 = 0x10000;
constexpr LtNat32 kRlFileLastResort = 0x80000000u;
constexpr int kRlSearchLists = 5;

// Outcomes of RlSessionTryOpen; 0 to 3 count as found.
enum RlTryOpenOutcome : int
{
    RlTryPassed = 0,
    RlTryOpened = 1,
    RlTryLocked = 3,
    RlTryLockExists = 4,
    RlTryConditionFailed = 5,
    RlTryOpenFailed = 6
};

LtStatus RlSessionUtilsInitialise();
LtStatus RlSessionUtilsStart();
LtStatus RlSessionUtilsPurge();
LtStatus RlSessionUtilsTerminate();

// Adds a directory to search list 0 to 4 (flags: 1 add when missing, 2 give
// 0x20000012 when missing, 4 take the directory part of the path; the upper
// half is kept as the entry's flags).
LtStatus RlSessionAddSearchPath(int list, const char *directory, LtNat32 flags, LtNat32 *index);
// Takes a directory out of a list again; 2 when the list does not hold it.
LtStatus RlSessionRemoveSearchPath(int list, const std::string &directory);
// A copy of a list's paths, for callers that show them.
std::vector<std::string> RlSessionSearchPaths(int list);
// The dialog filter text of a list, none when it has none.
const char *RlSessionSearchFilter(int list);
// Splits a path at its last "/" or "\": 0 (file name, maybe a directory), 2
// (all directory), 0x20000012 (empty). The parts stay valid until the
// thread's next split.
LtStatus RlSessionSplitPath(const char *path, const char **directory, const char **file);
int RlSessionTryOpen(const char *path, LtNat32 flags, FILE **file);
// 0 found, 2 not found (outputs cleared). The path stays valid until the
// thread's next find.
LtStatus RlSessionFindFile(const char *name, LtNat32 flags, LtNat32 *how, FILE **file, const char **path);
LtStatus RlSessionRemoveLockFile(const char *name, FILE *file);
LtStatus RlSessionFileHooksPush(LtNat32 mark);
LtStatus RlSessionFileHooksPop();
// Unmatched pushes of the calling thread.
LtNat32 RlSessionFileHooksDepth();
// The hook function of slot 0x10012, 0x10013 or 0x10014.
LtFunc RlSessionFileHook(LtNat32 slot);
LtStatus RlSessionSetFlags(LtNat32 value);
LtNat32 RlSessionGetFlags();
// Utility flags (module control 0x170012): file-name arguments of shaders
// are located through the search lists, the lists are searched, names found
// through a list are stored as the caller wrote them instead of as the full
// path, and the file-name hooks are installed.
constexpr LtNat32 kRlUtilityLocateArgFiles = 0x1;
constexpr LtNat32 kRlUtilitySearchLists = 0x2;
constexpr LtNat32 kRlUtilityKeepNamesAsGiven = 0x4;
constexpr LtNat32 kRlUtilityFileHooks = 0x8;

// Image drivers: selector 0 is the kit's current driver, 1 to 12 the rows
// of the built-in driver table (none when that driver is not installed),
// any larger value a driver handle, returned as it is.
void *RlSessionGetDriver(uintptr_t selector);
// The file-dialog filter of the image drivers that can read (request bits
// 0x1 or 0x4) and/or write (0x8); with 0x1000 an entry for all image types
// comes first. Kept until the next filter for another direction.
const char *RlSessionImageFilter(LtNat32 flags);

// The shader class of a prototype (the shader's own when none is given),
// 0 when there is none or the shader database cannot say; the interface
// class out is 0 while no interface module answers for the shader.
struct _LtShader;
struct _LtShaderPrototype;
LtNat32 RlSessionShaderGetClass(_LtShader *shader, _LtShaderPrototype *prototype, LtNat32 *interfaceClass);
// The prototype's name, none on any failure.
const char *RlSessionShaderGetName(_LtShader *shader, _LtShaderPrototype *prototype);

// The path scanner of entity paths.
struct RlPathScanner
{
    char text[2048];
    char separators[10];
    char quotes[10];
    size_t position;
    size_t length;
    char output[2048];
};
LtStatus RlPathScanBegin(RlPathScanner *scanner, const char *text, const char *separators,
                         const char *quotes);
const char *RlPathScanLeading(RlPathScanner *scanner);
int RlPathScanMore(const RlPathScanner *scanner);
const char *RlPathScanNext(RlPathScanner *scanner);
void RlPathScanReset(RlPathScanner *scanner);

// Replaces a file users keep: the writer fills an exclusive temporary file
// beside it, which is synced and renamed over the file; the file as it was
// stays as "<path>.bak". On any failure the file is left untouched and the
// temporary removed; the writer's failure, or 2.
typedef LtStatus (*RlFileWriterFunc)(FILE *file, void *context);
LtStatus RlSessionReplaceFile(const char *path, RlFileWriterFunc writer, void *context);
// Makes the names a folder holds durable (after a file was renamed or
// linked into it); a folder that cannot be opened is left as it is.
void RlSessionSyncFolder(const char *folder);

// A path as the C library takes it (from the session's encoding), and a
// native path as a session string.
std::string RlSessionPathToNative(const char *path);
std::string RlSessionPathFromNative(const std::string &path);

// The default byte sink and source over stdio files; the source called
// without buffer skips length bytes and fails (2) where fewer are left.
LtStatus RlStdioWrite(const void *data, size_t length, FILE *file);
LtStatus RlStdioRead(void *buffer, size_t length, FILE *file);
FILE *RlStdioOpen(const char *name, LtNat32 mode);
LtStatus RlStdioClose(FILE *file);
LtStatus RlStdioSeek(FILE *file, long offset);
void *RlMemoryResize(void *block, size_t size);

// The archive class (class 5): an entity that stands for a tree of
// entities kept in a file of its own, loaded when something first reaches
// into it. One process-wide list holds a record per archive file; archive
// entities are handles on those records, and copies or entities read from
// several documents share one. Entity paths that begin with an archive's
// name are found through the same list. Internal to the kit.
//
// A file path that came from a stored tree is a name inside the session's
// search folders: it is never used as given, and whatever it names after
// symbolic links are followed must lie inside the folder it was found in.
// Only a regular file found that way is ever deleted, and saving always
// replaces the file through a synced temporary one.
#pragma once

#include "lisesman.h"

#include <string>

class LcUnknownElement;

// Archive flags; the low 24 bits are visible to callers.
constexpr LtNat32 kRlArchiveProtected = 0x1;
constexpr LtNat32 kRlArchiveModified = 0x2;
constexpr LtNat32 kRlArchiveOwnerTwo = 0x4;
constexpr LtNat32 kRlArchiveRestoreFlag = 0x10;
constexpr LtNat32 kRlArchiveNoFile = 0x1000000;
constexpr LtNat32 kRlArchiveLoadFailed = 0x2000000;
constexpr LtNat32 kRlArchiveVisibleFlags = 0xFFFFFF;

// Variables and the delete action of the class.
constexpr LtNat32 kRlArchiveRootVariable = 0x500005;
constexpr LtNat32 kRlArchiveName = 0x508001;
constexpr LtNat32 kRlArchivePath = 0x508002;
constexpr LtNat32 kRlArchiveRootText = 0x508004;
constexpr LtNat32 kRlArchiveFlags = 0x50C003;
constexpr LtNat32 kRlArchiveDelete = 0x508001;

struct RlArchiveRecord
{
    // The process-wide list, newest first.
    RlArchiveRecord *previous, *next;
    // Session strings: the name that starts the paths of the entities
    // inside, the name before the first rename (kept until the next save),
    // and the file path, which may be the name's own string.
    char *name;
    char *originalName;
    char *path;
    // The loaded tree, or none.
    LtEntity root;
    // 1 for a new record; -1 while it is torn down at termination.
    int32_t references;
    LtNat32 flags;
    // Stored content of the element this kit does not interpret.
    LcUnknownElement *element;
    // The path came from a stored tree: it is confined to the search
    // folders.
    bool storedPath;
    // Order of entry into the list (later is newer).
    uint64_t serial;
};

// The body of LiEntityCreateArchive: an archive entity on the record of
// the file (or of the root entity), made when there is none; none when no
// name can be had or the record cannot be made.
LI_EXPORT LtEntity RlArchiveEntityCreate(const char *name, const char *fileName, void *root);
// Saves an archive entity's tree, or an archive root's: without a path to
// its own file when loaded (0 when not), with one to that file.
LI_EXPORT LtStatus RlArchiveSave(LtEntity entity, const char *fileName);
// The root of the archive the name stands for, loaded when needed; none
// (with the trace "Archive lookup failed ...") for an unknown name.
LI_EXPORT LtEntity RlArchiveLookup(const char *name);
LI_EXPORT int RlArchiveIsRoot(LtEntity entity);
LI_EXPORT const char *RlArchiveRootGetName(LtEntity entity);
LI_EXPORT LtNat32 RlArchiveRootGetFlags(LtEntity entity);
// Whether any archive in the list is protected (flag 0x1): while none is,
// no entity lies below a protected archive root.
LI_EXPORT int RlArchiveAnyProtected();
LI_EXPORT LtStatus RlArchiveRootMarkModified(LtEntity entity);

// Loads a record's tree (0), or answers 2 when it cannot be had; a record
// that failed once is never read again.
LtStatus RlArchiveLoad(RlArchiveRecord *record, bool forWriting);
// The file a record's tree is read from or written to (native path), empty
// when it cannot be found or a stored path would leave its folder.
std::string RlArchiveResolvePath(RlArchiveRecord *record, bool forWriting);
// Moves a record to another path, asking the application first.
LtStatus RlArchiveRename(RlArchiveRecord *record, const char *path);
// Lowers the count and tears the record down when it reaches 0.
LtStatus RlArchiveRecordRelease(RlArchiveRecord *record, LtNat32 flags);

LtStatus RlArchiveClassInitialise();
LtStatus RlArchiveClassPurge();
LtStatus RlArchiveClassTerminate();
// Records alive (for tests of sharing and freeing).
LtNat32 RlArchiveRecordCount();
// The record of an archive entity, none for any other entity.
RlArchiveRecord *RlArchiveRecordOf(LtEntity entity);

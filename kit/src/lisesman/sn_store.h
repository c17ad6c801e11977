// Saving and reading entity trees: the records of entities and their bodies
// in the object stream, the write-version table that writes a tree as an
// older kit would, the byte sink and source through which callers take or
// give the bytes, and the file-level save and restore. Internal to the kit.
#pragma once

#include "lisesman.h"

#include <cstdint>
#include <cstdio>

class LcWriter;

// Caller byte functions: 0 when all length bytes were taken or delivered
// (a source called without buffer skips them), 2 otherwise.
typedef LtStatus (*LtEntitySinkFunc)(const void *data, LtNat32 length, void *handle);
typedef LtStatus (*LtEntitySourceFunc)(void *buffer, LtNat32 length, void *handle);

// Flags of both: 2 the caller opened the object interface on the handle
// (the tree goes into its back end), 4 the interface stays open after; on
// reading 1 drops the stored owners.
LI_EXPORT LtStatus LiEntityWrite(LtEntity entity, void *destination, LtEntitySinkFunc sink, LtNat32 flags);
LI_EXPORT LtEntity LiEntityRead(void *handle, LtEntitySourceFunc source, LtNat32 flags);
LI_EXPORT LtStatus LiEntitySave(LtEntity entity, const char *fileName);
LI_EXPORT LtEntity LiEntityRestore(const char *fileName);
LI_EXPORT LtEntity RlEntityRestoreFromFile(const char *name, const char *path, LtNat32 searchFlags,
                                           LtNat32 readFlags);

// Reading a tree among other objects of an interface the caller opened:
// the tagged archive reads its whole file at the first object read, so
// the nodes it makes on the way belong to this scope. Nodes of the tree
// kept stay; every other node made while the scope lived goes with it.
// Flag 1 drops the stored owners, as for LiEntityRead.
class RlEntityReadScope
{
public:
    explicit RlEntityReadScope(LtNat32 flags);
    ~RlEntityReadScope();
    RlEntityReadScope(const RlEntityReadScope &) = delete;
    RlEntityReadScope &operator=(const RlEntityReadScope &) = delete;
    void Keep(LtEntity top);

private:
    struct Context;
    Context *m_context;
};

// The kit's own byte functions over stdio files.
LtStatus RlEntityFileSink(const void *data, LtNat32 length, void *handle);
LtStatus RlEntityFileSource(void *buffer, LtNat32 length, void *handle);

LtStatus RlEntityWriteArchive(LtEntity entity, void *destination, LtEntitySinkFunc sink, LtNat32 flags);
LtEntity RlEntityReadArchive(void *handle, LtEntitySourceFunc source, LtNat32 flags);

// Declares the versions of the stored types as the kit version wrote them;
// the archive version number of writes follows (0: the current form).
LtStatus RlEntityWriteVersionApply(LtNat32 version);
LtNat32 RlEntityArchiveVersion();
// The entity whose record is being written or read (none outside).
LtEntity RlEntityBeingRead();
int RlEntityClassWritableAtVersion(LtNat32 number, LtNat32 archiveVersion);
int RlArchiveWriteVersionInRange(LtNat32 low, LtNat32 high);

// For class writers and readers: an entity inside private data is a shared
// entity object; a borrowed entity is stored as none; a failed read gives
// none.
LtStatus RlEntityRefWrite(LtEntity entity, void *stream);
LtStatus RlEntityRefRead(LtEntity *entity, void *stream);
// A session string (none allowed) as the entity stream stores names; a
// text read back longer than a name may be fails the read.
LtStatus RlEntityStreamTextWrite(const char *text, void *stream);
LtStatus RlEntityStreamTextRead(char **out, void *stream);

// The same for classes' own archive tags: an entity inside private data is
// a shared "Entity" child element, and the value such a child hands up is
// the entity (none for any other value).
LtStatus RlEntityElementWrite(LtEntity entity, LcWriter *writer);
LtEntity RlEntityOfElementValue(LtNat32 code, void *value);

// One generic variable (name, class, id, owner and the rest) of the top
// entity stored in a file, found by name through the session's file search
// or given open (its position is kept): only the header is read, and the
// entity read is taken apart again; a text answer lives until the next
// query. 0x20000012 when nothing can be read.
LtStatus RlArchiveQueryStoredEntity(const char *name, FILE *file, LtNat32 code, LtData *out);

// Writes a session into an open file as a stored tree (the sessions'
// writer).
LtStatus RlEntityWriteToFile(LtEntity entity, FILE *file);

// Entity tables: for each entity type number at most one entity that
// stands for the table's owner (a session's directories for new entities,
// its current entities, a session view's own scene, configuration, render
// style and the rest). An entry can hold the path of an entity instead of
// the entity: a table restored with an entity saved by its path keeps the
// path and resolves it on the first access after the entity it names has
// been loaded. Internal to the kit.
//
// The store is a kit hash table keyed by entity type; a record is an
// entity, or for a type in the path mask a session string holding a path
// that the table owns. Removing an entry leaves its key with no record;
// every walk skips such entries. The table does not own its entities
// unless its destruction is asked to destroy them.
//
// Stored forms: in an entity data stream a sequence of entries, each a
// type word (kind 2; bit 31 set: a path follows as a string, clear: an
// entity reference follows) ended by the word 0; in a tagged archive an
// "EntityTable" element of "EntityTableEntry" children.
#pragma once

#include "lisesman.h"

struct RlHashTable;
struct LcElementFrame;
class LcWriter;
class LcTagAttributes;

struct RlEntityTableRecord
{
    RlHashTable *store;
    _LtEntityMask *paths;
};

// Type-word bit that marks a path-valued entry in both stored forms.
constexpr LtNat32 kRlEntityTablePathBit = 0x80000000u;
// The archive tags of the two elements.
constexpr LtNat32 kRlEntityTableElementTag = 0x170068, kRlEntityTableEntryTag = 0x170069;
// Write scopes besides an entity: every entity saved itself, or by path.
inline LtEntity const kRlEntityTableScopeEntities = nullptr;
inline LtEntity const kRlEntityTableScopePaths = reinterpret_cast<LtEntity>(1);

// A new table in place: a store of 5 buckets and the empty path mask;
// 0x20000006 when the store cannot be had (the table is then empty).
LI_EXPORT LtStatus RlEntityTableInitialise(RlEntityTableRecord *table);
// Stores the entity (or none) under the type; the entity held before,
// none when there was none or a stored path did not resolve (that path is
// dropped).
LI_EXPORT LtEntity RlEntityTableSet(RlEntityTableRecord *table, LtNat32 type, LtEntity entity);
// The entity of the type, a stored path resolved first; none when there is
// none or the path does not resolve yet.
LI_EXPORT LtEntity RlEntityTableGet(RlEntityTableRecord *table, LtNat32 type);
// Empties the entry of the type when it holds exactly the entity (type 0:
// the first entry that holds it); the type emptied, else 0.
LI_EXPORT LtNat32 RlEntityTableRemove(RlEntityTableRecord *table, LtNat32 type, LtEntity entity);
// Adds every non-empty entry of the source to the destination: a path as
// a copy of the string, an entity as a copy of the entity (copy mode 4).
LI_EXPORT LtStatus RlEntityTableCopy(RlEntityTableRecord *to, RlEntityTableRecord *from);
// Puts each entity of a type in the mask at the head of the reference
// list; the number added.
LI_EXPORT int RlEntityTableCollect(RlEntityTableRecord *table, _LtEntityMask *mask, LtEntityRef *list);
// The stream form; the scope decides whether an entity is saved itself or
// by its path (see the constants above; an entity: its own tree saved,
// any other by path).
LI_EXPORT LtStatus RlEntityTableWrite(RlEntityTableRecord *table, LtEntity scope, void *stream);
LI_EXPORT LtStatus RlEntityTableWriteEntry(LtEntity entity, LtNat32 type, LtEntity scope, void *stream);
// Reads entries into the table until the terminator: a failed entry stops
// the reading with its status when `stop` is set, else it is skipped.
LI_EXPORT LtStatus RlEntityTableRead(RlEntityTableRecord *table, int stop, void *stream);
// Releases the paths, destroys the entities too when asked (with the
// flags; statuses ORed) and the store; the record itself stays.
LI_EXPORT LtStatus RlEntityTableDestroy(RlEntityTableRecord *table, LtNat32 flags, int destroyEntities);
// Registers the "EntityTable" and "EntityTableEntry" tags unless their
// codes are registered already; 0, or 2 when a tag cannot be registered.
LI_EXPORT LtStatus RlEntityTableArchiveRegister(void);

// What the "EntityTable" tag's write callback takes.
struct RlEntityTableWriting
{
    RlEntityTableRecord *table;
    LtEntity scope;
};
// The tags' callbacks, for the owners that write and read tables.
LtStatus RlEntityTableArchiveWrite(LcWriter *writer, void *value, LcTagAttributes *attributes);
LtStatus RlEntityTableEntryArchiveWrite(LcWriter *writer, void *value, LcTagAttributes *attributes);
LtStatus RlEntityTableArchiveBegin(LcElementFrame *element);
LtStatus RlEntityTableEntryArchiveEnd(LcElementFrame *element, LtStatus status);
LtStatus RlEntityTableArchiveEnd(LcElementFrame *element, LtStatus status);
// Frees a table handed up and never taken, with its entities.
void RlEntityTableArchiveFree(struct RlArchiveValue *record);
// Whether the type's entry is path-valued (for tests and owners).
LI_EXPORT int RlEntityTableHasPath(RlEntityTableRecord *table, LtNat32 type);

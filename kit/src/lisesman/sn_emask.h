// Entity masks and entity child lists, the two services every container
// entity class builds on. Internal to the kit.
//
// An entity mask is a set of flag numbers 0 to 1023 (entity class numbers:
// built-in classes 1 to 24, registered classes from 512) handed around as
// one word. Handles 0 to 5 name predefined sets (0 every flag, 1 none, 2
// flags 0..255, 3 flags 256..511, 4 flags 512..767, 5 flags 0..255 and
// 512..767); any other handle is an interned node. Every set is interned
// once in its packed form, so equal packed forms always give the same
// handle and handles compare by value. Interned nodes live until the mask
// component is terminated. A handle that the component never gave out is
// taken as the empty set rather than read as memory.
//
// An entity child list is the record in which a container keeps its
// children: a chain of entities through their own sibling links, a type
// filter, and either one side entity held outside the chain or, for a
// typed list (at most one entity per class), the mask of the classes the
// chain holds.
#pragma once

#include "lisesman.h"

#include <cstdint>

class LcUnknownElement;

// Predefined mask handles.
inline _LtEntityMask *const kRlMaskAll = reinterpret_cast<_LtEntityMask *>(0);
inline _LtEntityMask *const kRlMaskNone = reinterpret_cast<_LtEntityMask *>(1);
inline _LtEntityMask *const kRlMaskPredefinedEntities = reinterpret_cast<_LtEntityMask *>(2);
inline _LtEntityMask *const kRlMaskAllFlags = reinterpret_cast<_LtEntityMask *>(3);
inline _LtEntityMask *const kRlMaskUserEntities = reinterpret_cast<_LtEntityMask *>(4);
inline _LtEntityMask *const kRlMaskAllEntities = reinterpret_cast<_LtEntityMask *>(5);

// Mask operations.
constexpr LtNat32 kRlMaskUnion = 0;
constexpr LtNat32 kRlMaskIntersection = 1;
constexpr LtNat32 kRlMaskDifference = 2;
constexpr LtNat32 kRlMaskTest = 3;

// The object-stream kind of a packed mask.
constexpr LtNat32 kRlMaskObjectKind = 0x170005;

// Component steps: initialise (0x20000012 when done already, 0x20000006
// without memory), purge and terminate (0x20000012 before initialise).
LtStatus RlEntityMaskInitialise();
LtStatus RlEntityMaskPurge();
LtStatus RlEntityMaskTerminate();

// The mask of an operation on a mask with an operand of `count` flags read
// from `flags` (read as a signed count: negative, the operand is every flag
// but the |count| listed; 0, the operand is every flag). Operations: 0
// union, 1 intersection, 2 difference, any other a containment test that
// answers the mask itself when the operand lies within it and 0 otherwise.
// Flags outside 0..1023 are ignored. 0 when a node cannot be made.
LI_EXPORT _LtEntityMask *RlEntityMaskApply(_LtEntityMask *mask, LtNat32 operation, LtNat32 count,
                                           const LtNat32 *flags);
// The same with exactly one flag.
LI_EXPORT _LtEntityMask *RlEntityMaskOfFlags(_LtEntityMask *mask, LtNat32 operation, LtNat32 flag);
// The mask of one flag.
LI_EXPORT _LtEntityMask *RlEntityMaskForFlag(LtNat32 flag);
// 1 when the mask holds the flag (mask 0 holds every flag), else 0.
LI_EXPORT int RlEntityMaskHasFlags(_LtEntityMask *mask, LtNat32 flag);
// With an array (room for 1024), writes the listed flags in increasing
// order and answers their number, negated for a complement mask; without
// one answers the number. Handles 0 and 1 answer 0 and write nothing.
LI_EXPORT int RlEntityMaskGetFlags(_LtEntityMask *mask, LtNat32 *out);
// The number of flags listed and whether the mask is a complement.
LtNat32 RlEntityMaskCount(_LtEntityMask *mask, bool *complement);

// The packed form as a typed value of type 41 (a fresh copy of the header
// and words); 0x20000006 without memory, 0x20000012 without a place.
LtStatus RlEntityMaskToValue(_LtEntityMask *mask, LtData *out);
// Interns the packed words of such a value; 0x20000012 for a missing or
// malformed value.
LtStatus RlEntityMaskFromValue(_LtEntityMask **out, const LtData *value);
// Interns a packed form given as words (header first); 0x20000012 when the
// header's word counts are out of range or do not match `size`.
LtStatus RlEntityMaskFromPacked(const LtNat32 *words, LtNat32 size, _LtEntityMask **out);

// The mask in an object stream: from entity-stream version 3 on one data
// object of kind 0x170005 holding the packed form, before it one LtNat32 of
// flags 0 to 31.
LtStatus RlEntityMaskWrite(_LtEntityMask *mask, void *stream);
LtStatus RlEntityMaskRead(_LtEntityMask **mask, void *stream);

// Lists the mask in the session trace.
LtStatus RlEntityMaskDebugPrint(_LtEntityMask *mask);

// ---- Entity child lists ---------------------------------------------------

struct RlEntityNode;

// Options of a child list.
constexpr LtNat32 kRlListTyped = 0x1;

struct RlEntityList
{
    // First entity of the chain; entities chain through their nodes'
    // sibling links.
    RlEntityNode *first;
    // Classes the list accepts (none: every class).
    _LtEntityMask *filter;
    // Untyped list: the one entity held outside the chain, or none.
    LtEntity side;
    // Typed list: the classes the chain holds (1 when empty).
    _LtEntityMask *classes;
    // Last entity of the chain, so that appending does not walk it.
    RlEntityNode *last;
    // Entities in the chain (32 bits, so no number of children wraps).
    LtNat32 count;
    LtNat32 options;
    // Archive object cached for the list, released with it.
    LcUnknownElement *archiveElement;
};

// A new empty list, none without memory.
RlEntityList *RlEntityListCreate(LtNat32 options, _LtEntityMask *filter);
// Adds an entity (mode 8 after the position or last, otherwise before the
// position or first; 0x100000 moves an entity already chained). A typed
// list first destroys the chained entity of the same class; 0x20000012 for
// a missing list or entity.
LtStatus RlEntityListAdd(RlEntityList *list, LtEntity entity, LtEntity position, LtNat32 mode);
// Unlinks an entity, or forgets the side entity; 0x20000012 when neither.
LtStatus RlEntityListRemove(RlEntityList *list, LtEntity entity);
// Prepends the entities that pass the filter to the reference list (chain
// order, side entity first) and answers how many; -1 for no list.
int RlEntityListCollect(RlEntityList *list, _LtEntityMask *filter, LtNat32 flags, LtEntityRef *out);
// A list with the same filter and options holding copies of the chain
// (none with copy flag 8); the side entity is not copied.
LtStatus RlEntityListCopy(RlEntityList *list, LtNat32 flags, RlEntityList **out);
// Destroys the chained entities; 2 when one of them is still held (the
// list is kept), else 0 and the list is freed.
LtStatus RlEntityListDestroy(RlEntityList *list, LtNat32 flags);
LtStatus RlEntityListDestroyEntities(RlEntityList *list, LtNat32 flags);
// Purges every entity of a chain from its first one; the statuses or-ed.
LtStatus RlEntityListPurge(RlEntityNode *first, LtNat32 flags);
bool RlEntityListContains(const RlEntityList *list, LtEntity entity);
bool RlEntityListAccepts(const RlEntityList *list, LtEntity entity, LtEntity position, LtNat32 mode);
bool RlEntityListIsEmpty(const RlEntityList *list);
LtStatus RlEntityListSetFilter(RlEntityList *list, _LtEntityMask *mask);
LtStatus RlEntityListGetFilter(const RlEntityList *list, _LtEntityMask **mask);
// The chain, first to last (for callers that walk it).
LtEntity RlEntityListFirst(const RlEntityList *list);
LtEntity RlEntityListNext(LtEntity entity);
// The list in an object stream; reading restores the chain order. A read
// whose entities all failed gives 0x20000002 unless the directory class's
// keep bits (RlEntityListSetReadKeepBits) were set.
LtStatus RlEntityListWrite(RlEntityList *list, void *stream);
LtStatus RlEntityListRead(void *stream, RlEntityList **out);
// Bits 0x1 and 0x2 of the directory class's flags word, which keep a list
// whose entities could not be read; the previous value.
LtNat32 RlEntityListSetReadKeepBits(LtNat32 bits);
LtStatus RlEntityListDebugPrint(const RlEntityList *list, LtNat32 flags);

// The shared answers of a container class's slot 4 (set entity) and slot
// 5 (children) over its child list.
int RlEntityListSetEntitySlot(RlEntityList *list, LtEntity entity, LtEntity position, LtNat32 mode);
int RlEntityListChildrenSlot(RlEntityList *list, _LtEntityMask *filter, LtNat32 flags, LtEntityRef *out);

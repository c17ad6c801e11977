// The entity tree on top of the container classes' child lists: binding an
// entity into a container (move, reorder, add a reference or a copy),
// listing children, names kept unique among siblings, entity paths, find by
// path or pattern, and merging one tree into another. Internal to the kit.
#pragma once

#include "lisesman.h"

// The filter value that passes every class (besides none).
inline _LtEntityMask *const kRlEveryClass = reinterpret_cast<_LtEntityMask *>(5);

// Whether the entity's own class, or the class of the entity it stands for,
// is in the filter.
bool RlEntityPassesFilter(LtEntity entity, _LtEntityMask *filter);

LtStatus RlEntitySetEntity(LtEntity entity, LtEntity container, LtEntity sibling, LtNat32 flags);
// Takes an entity about to be destroyed out of its parent's child list (a
// pure removal without access checks; quiet with flag 0x40000000), so no
// container goes on listing a freed node. Nothing to do (0) for a parent
// that keeps no child list (the parts a session holds in its record) or
// that is being destroyed itself, whose free callback walks that list.
LtStatus RlEntityDetachForDestroy(LtEntity entity, LtNat32 flags);
int RlEntityGetChildren(LtEntity entity, _LtEntityMask *filter, LtNat32 flags, LtEntityRef *list);
// What a class's children callback calls for each child: filters it (hidden,
// inactive, class), counts it and puts it at the head of the list.
LtStatus RlEntityChildListAdd(LtEntityRef *list, LtEntity entity, _LtEntityMask *filter, LtNat32 flags,
                              int *counter);

// Gives the entity the name, made unique among the container's children
// (none: the name as it is).
LtStatus RlEntityRename(LtEntity entity, LtEntity container, const char *name);
// The name unique among the container's children; the text lives in a
// buffer the next call overwrites.
const char *RlEntityUniqueName(LtEntity entity, LtEntity container, const char *name);
// 0 when the name matches the pattern (flags: 2 exact, 0x40 no message
// reference conversion), else nonzero.
int RlEntityNameCompare(const char *name, const char *pattern, LtNat32 flags);

// The entity's path from the top of its tree, in a buffer of 4096
// characters that the next call overwrites; none when it does not fit.
const char *RlEntityGetPath(LtEntity entity, int keepReferences);
LtEntity RlEntityFindByPath(LtEntity start, const char *path);
typedef LtEntityFindFunc RlEntityFindFunc;
int RlEntityFind(LtEntity start, const char *path, _LtEntityMask *filter, RlEntityFindFunc callback,
                 void *data, LtNat32 depth, LtNat32 flags, LtNat32 maximum, LtEntityRef *out);

// Body of LiEntityMerge: the destination that received the merge, or none.
LtEntity RlEntityMerge(LtEntity destination, LtEntity source, _LtEntityMask *mask, LtNat32 flags);
LtEntity RlEntityCopyForMerge(LtEntity entity, _LtEntityMask *mask);
LtStatus RlEntityMergeInto(LtEntity destination, LtEntity source, _LtEntityMask *mask, LtNat32 flags);
LtStatus RlEntityMergeChild(LtEntity destination, LtEntity child, _LtEntityMask *mask, LtNat32 flags);

// Drops the indexes of children's names (at purge and terminate).
void RlEntityNameIndexesClear();
// Containers with an index of children's names (for tests).
size_t RlEntityNameIndexCount();

// Services of neighbouring components, there when those are linked in.
LI_EXPORT LtEntity RlArchiveLookup(const char *path);
LI_EXPORT const char *RlArchiveRootGetName(LtEntity entity);

// Directory entities: the folders of the entity tree. A directory's private
// record is an entity child list, so its children keep their order and pass
// its class filter; besides them it keeps one default entity per class
// (its default material, light studio and so on), which entities below it
// find by asking their ancestors. A typed directory holds the defaults as
// its own children, one per class; an ordinary one keeps them in a hidden
// typed sub-directory held beside its children.
//
// The "Directory" archive element stores any child list (directories,
// schemes, sceneries and group primitives write theirs through it).
// Internal to the kit.
#pragma once

#include "lisesman.h"

class LcWriter;
struct RlEntityList;

// Body of LiEntityCreateDirectory: an untyped directory with the filter.
LI_EXPORT LtEntity RlDirectoryEntityCreate(const char *name, _LtEntityMask *mask);
// Binds an entity under a directory whose filter would refuse it: the
// filter is widened by the entity's class for the binding and set back.
LtStatus RlDirectoryBindWithFilter(LtEntity directory, LtEntity entity);

// Writes a child list as a "Directory" element (none is refused).
LtStatus RlDirectoryListWriteElement(RlEntityList *list, LcWriter *writer);

LtStatus RlDirectoryClassInitialise();
LtStatus RlDirectoryClassPurge();
LtStatus RlDirectoryClassTerminate();

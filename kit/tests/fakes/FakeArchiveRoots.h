// Stand-ins for the archive class's root queries: the flags of entities a
// test names as loaded archive roots (bit 0x1 read-only), found by name as
// the first part of a path, and the entities marked modified.
#pragma once

#include "lisesman.h"

#include <map>
#include <vector>

std::map<LtEntity, LtNat32> &FakeArchiveRoots();
std::vector<LtEntity> &FakeArchivesModified();

LI_EXPORT LtNat32 RlArchiveRootGetFlags(LtEntity entity);
LI_EXPORT LtEntity RlArchiveLookup(const char *path);
LI_EXPORT LtStatus RlArchiveRootMarkModified(LtEntity entity);

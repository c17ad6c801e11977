// Stand-ins for the archive class's root queries and the reference class's
// propagation: the flags of entities a test names as loaded archive roots
// (bit 0x1 read-only), and the entities marked modified or propagated.
#pragma once

#include "lisesman.h"

#include <map>
#include <vector>

std::map<LtEntity, LtNat32> &FakeArchiveRoots();
std::vector<LtEntity> &FakeArchivesModified();
std::vector<LtEntity> &FakeReferencesPropagated();

LI_EXPORT LtNat32 RlArchiveRootGetFlags(LtEntity entity);
LI_EXPORT LtStatus RlArchiveRootMarkModified(LtEntity entity);
LI_EXPORT LtStatus RlReferencesPropagate(LtEntity entity);

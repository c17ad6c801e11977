// Plain model-state class callbacks for the tests of the model-state
// machinery itself.
#pragma once

#include "lishader.h"
#include "sh_state.h"

#include <map>
#include <set>
#include <vector>

// Plain store and compare over the built-in model-state classes, for tests
// of the model-state machinery itself (the classes' own callbacks copy and
// compare scene data): the live scene of each class is a table of object
// id to value that a test fills; a store snapshots each value into an
// item, a compare compares the values. A class id in failingStores makes
// that class's store post its label with 1167 and fail.
// FakeModelStateClassesInstall puts these callbacks in place of the
// classes' own until the module terminates.
struct FakeModelStateScene
{
    std::map<LtNat32, std::map<LtNat32, long>> live;
    std::set<LtNat32> failingStores;
    // The items alive now (made by stores, not yet released).
    long liveItems = 0;
};
FakeModelStateScene &FakeModelState();
LtStatus FakeModelStateClassesInstall(void);

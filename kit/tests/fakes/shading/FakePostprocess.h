// A stand-in for the post-process module (module 68) as the shading module
// sees it: callbacks 0x440001 (list set) and 0x440002 (list get). Not
// installed, the module is absent; installed, each call is recorded and
// the list set is the one get answers.
#pragma once

#include "lisystem.h"

#include <vector>

struct FakePostprocessRecord
{
    std::vector<void *> listsSet;
    int gets = 0;
    void *list = nullptr;
};
FakePostprocessRecord &FakePostprocess();
LtStatus FakePostprocessEntry(LtNat32 query, LtData *answer);
LtStatus FakePostprocessListSet(void *list);
void *FakePostprocessListGet(void);

/*
 * Hands out a set and a get function that share one static record. Set appends the list to a
 * history and makes it the current one; get counts its call and answers the current list, null
 * until one is set.
 */
#include "FakePostprocess.h"
#include "ss_entry.h"

namespace
{

LtStatus Initialise()
{
    return 0;
}

LtStatus CallBacks(int install, LtNat32 code, LtFunc *slot)
{
    // Neither callback can be replaced: an install is refused before its code is looked at.
    if (install || !slot)
        return 0x20000012;
    if (code == 0x440001)
        *slot = reinterpret_cast<LtFunc>(FakePostprocessListSet);
    else if (code == 0x440002)
        *slot = reinterpret_cast<LtFunc>(FakePostprocessListGet);
    else
        return 0x20000012;
    return 0;
}

} // namespace

FakePostprocessRecord &FakePostprocess()
{
    static FakePostprocessRecord record;
    return record;
}

LtStatus FakePostprocessListSet(void *list)
{
    FakePostprocess().listsSet.push_back(list);
    FakePostprocess().list = list;
    return 0;
}

void *FakePostprocessListGet(void)
{
    ++FakePostprocess().gets;
    return FakePostprocess().list;
}

LtStatus FakePostprocessEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 68},
        .initialise = Initialise,
        .name = "fake post-process",
        .callBacks = CallBacks,
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

/*
 * Hands out the address of a poll function that adds one to a shared atomic counter and then
 * returns the answer set at that moment.
 */
#include "FakeDriverPoll.h"
#include "ss_entry.h"

namespace
{

LtStatus Initialise()
{
    return 0;
}

LtStatus CallBacks(int install, LtNat32 code, LtFunc *slot)
{
    // The callback can be read but not replaced: an install gets the same error as an unknown
    // code.
    if (install || code != 0x1A001A || !slot)
        return 0x20000012;
    *slot = reinterpret_cast<LtFunc>(FakeDriverPollInterrupt);
    return 0;
}

} // namespace

FakeDriverPollRecord &FakeDriverPoll()
{
    static FakeDriverPollRecord record;
    return record;
}

int FakeDriverPollInterrupt(void)
{
    ++FakeDriverPoll().calls;
    return FakeDriverPoll().answer.load();
}

LtStatus FakeDriverPollEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 26},
        .initialise = Initialise,
        .name = "fake driver poll",
        .callBacks = CallBacks,
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

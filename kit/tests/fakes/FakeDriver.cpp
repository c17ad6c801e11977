#include "FakeDriver.h"
#include "ss_entry.h"

namespace
{

LtStatus TextOutput(const char *text)
{
    FakeDriverTexts().emplace_back(text ? text : "");
    return 0;
}

LtStatus Initialise()
{
    return 0;
}

LtStatus CallBacks(int set, LtNat32 slot, LtFunc *value)
{
    if (set || slot != 0x1A0017)
        return 0x20000012;
    *value = reinterpret_cast<LtFunc>(TextOutput);
    return 0;
}

} // namespace

std::vector<std::string> &FakeDriverTexts()
{
    static std::vector<std::string> texts;
    return texts;
}

LtStatus FakeDriverEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 26},
        .initialise = Initialise,
        .name = "lidriver",
        .callBacks = CallBacks,
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

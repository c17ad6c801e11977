#include "FakeDriver.h"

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
    switch (query) {
    case 3:
        answer->type = LtTypeNat32;
        answer->value.n32 = 8;
        break;
    case 4:
        answer->type = LtTypeNat32;
        answer->value.n32 = 26;
        break;
    case 5:
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(Initialise);
        break;
    case 6:
        answer->type = LtTypeString;
        answer->value.str = "lidriver";
        break;
    case 12:
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(CallBacks);
        break;
    default:
        answer->type = LtTypeNull;
        break;
    }
    return 0;
}

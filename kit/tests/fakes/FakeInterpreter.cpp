#include "FakeInterpreter.h"

#include <cstring>

namespace
{

LtStatus Register(const char *name, LtFunc stub)
{
    FakeInterpreterNames().emplace_back(name, stub);
    return 0;
}

LtFunc Find(const char *name)
{
    for (auto &entry : FakeInterpreterNames())
        if (entry.first == name)
            return entry.second;
    return nullptr;
}

LtStatus Initialise()
{
    return 0;
}

LtStatus CallBacks(int set, LtNat32 slot, LtFunc *value)
{
    if (set)
        return 0x20000012;
    switch (slot) {
    case 0x9A0014:
        *value = reinterpret_cast<LtFunc>(Register);
        return 0;
    case 0x9A0016:
        *value = reinterpret_cast<LtFunc>(Find);
        return 0;
    default:
        return 0x20000012;
    }
}

} // namespace

std::vector<std::pair<std::string, LtFunc>> &FakeInterpreterNames()
{
    static std::vector<std::pair<std::string, LtFunc>> names;
    return names;
}

LtStatus FakeInterpreterEntry(LtNat32 query, LtData *answer)
{
    switch (query) {
    case 3:
        answer->type = LtTypeNat32;
        answer->value.n32 = 8;
        break;
    case 4:
        answer->type = LtTypeNat32;
        answer->value.n32 = 154;
        break;
    case 5:
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(Initialise);
        break;
    case 6:
        answer->type = LtTypeString;
        answer->value.str = "livm";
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

#include "FakeInterpreter.h"
#include "ss_entry.h"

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
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 154},
        .initialise = Initialise,
        .name = "livm",
        .callBacks = CallBacks,
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

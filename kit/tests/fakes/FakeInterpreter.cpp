#include "FakeInterpreter.h"
#include "ss_entry.h"

namespace
{

LtStatus Register(const char *name, RlVmStub stub)
{
    if (FakeInterpreterFailing() == name)
        return 0x40000022;
    FakeInterpreterNames().emplace_back(name, reinterpret_cast<LtFunc>(stub));
    return 0;
}

RlVmStub Find(const char *name)
{
    for (auto &entry : FakeInterpreterNames())
        if (entry.first == name)
            return reinterpret_cast<RlVmStub>(entry.second);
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

std::string &FakeInterpreterFailing()
{
    static std::string name;
    return name;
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

FakeProgram::FakeProgram() = default;

LtNat32 FakeProgram::Place(LtNat32 bytes, LtNat32 align)
{
    LtNat32 at = (m_used + align - 1) / align * align;
    if (at > kArenaSize || bytes > kArenaSize - at)
        return 0;
    m_used = at + bytes;
    return at;
}

LtNat32 FakeProgram::PutText(const char *text)
{
    LtNat32 bytes = static_cast<LtNat32>(std::strlen(text) + 1);
    LtNat32 at = Place(bytes, 1);
    std::memcpy(m_arena + at, text, bytes);
    return at;
}

LtStatus FakeProgram::Call(const char *name, std::vector<LtData> arguments, LtData *result)
{
    RlVmStub stub = Find(name);
    if (!stub)
        return 0x7FFFFFFF;
    return Call(stub, std::move(arguments), result);
}

LtStatus FakeProgram::Call(RlVmStub stub, std::vector<LtData> arguments, LtData *result)
{
    RlVmCall call;
    call.arena = m_arena;
    call.arenaSize = kArenaSize;
    call.count = static_cast<LtNat32>(arguments.size());
    call.handles = &m_handles;
    return stub(arguments.data(), &call, result);
}

LtData VmWord(LtNat32 word)
{
    LtData d{};
    d.type = LtTypeNat32;
    d.value.n32 = word;
    return d;
}

LtData VmReal(double value)
{
    LtData d{};
    d.type = LtTypeDouble;
    d.value.d = value;
    return d;
}

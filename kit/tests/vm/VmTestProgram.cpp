#include "VmTestProgram.h"
#include "VmAsm.h"

#include <cstdio>

namespace
{

// The call a program's module is running: its module imports one native,
// which hands the arguments on to this stub and keeps what it answered, so
// the test sees the status and the result record as the stub left them.
struct Pending
{
    RlVmStub stub = nullptr;
    LtStatus status = 0;
    LtData answer{};
    bool called = false;
};
thread_local Pending t_pending;

LtStatus Forward(LtData *arguments, void *call, LtData *result)
{
    t_pending.called = true;
    t_pending.status = t_pending.stub(arguments, call, &t_pending.answer);
    result->type = 0;
    result->value.n32 = t_pending.status;
    return t_pending.status;
}

constexpr LtNat32 kMemoryType = 23; // an array of 32-bit words

// The module of one call: the memory global, then a function that fills
// the native argument area, calls and stops with the status.
std::string CallText(const std::vector<LtData> &arguments)
{
    std::string text = "import call\nglobal memory " + std::to_string(kMemoryType) +
                       " 0\nfunction main 2 16\n  NativeArgsClear.476\n";
    for (const LtData &argument : arguments) {
        if (argument.type == LtTypeDouble) {
            char real[64];
            std::snprintf(real, sizeof real, "%a", argument.value.d);
            text += std::string("  NativeArgConst.484 ") + real + "\n";
        } else {
            text += "  NativeArgConst.482 " + std::to_string(argument.value.n32) + "\n";
        }
    }
    return text + "  CallNative.475 0\n  Stop.112\nend\n";
}

} // namespace

std::vector<std::pair<std::string, LtFunc>> VmTestNames()
{
    std::vector<std::pair<std::string, LtFunc>> names;
    // The machine registers its built-ins first, while it starts.
    RlVmNatives builtins;
    RlVmBuiltinsRegister(builtins);
    if (const RlVmNatives *table = RlVmNativeTable())
        for (size_t i = builtins.Count(); i < table->Count(); ++i)
            names.emplace_back(table->Name(i), reinterpret_cast<LtFunc>(table->Function(i)));
    return names;
}

VmTestProgram::VmTestProgram()
    : m_machine(std::make_unique<RlVmMachine>()), m_memory(kMemoryBytes, 0),
      // The module area follows the shading window; the memory global is
      // its first item, its words after the global's value record.
      m_first(kRlVmShadingWindow + kRlVmShadingWindowBytes + sizeof(LtData)), m_used(m_first)
{}

VmTestProgram::~VmTestProgram() = default;

LtNat32 VmTestProgram::Place(LtNat32 bytes, LtNat32 align)
{
    LtNat32 at = (m_used + align - 1) / align * align;
    if (at > ArenaSize() || bytes > ArenaSize() - at)
        return 0;
    m_used = at + bytes;
    return at;
}

LtNat32 VmTestProgram::PutText(const char *text)
{
    LtNat32 bytes = static_cast<LtNat32>(std::strlen(text) + 1);
    LtNat32 at = Place(bytes, 1);
    if (at)
        std::memcpy(Host(at), text, bytes);
    return at;
}

LtStatus VmTestProgram::Call(const char *name, std::vector<LtData> arguments, LtData *result)
{
    auto lookup = reinterpret_cast<RlVmStub (*)(const char *)>(LiCallBackGet(0x9A0016));
    RlVmStub stub = lookup ? lookup(name) : nullptr;
    if (!stub)
        return 0x7FFFFFFF;
    return Call(stub, std::move(arguments), result);
}

LtStatus VmTestProgram::Call(RlVmStub stub, std::vector<LtData> arguments, LtData *result)
{
    std::vector<uint8_t> image;
    std::string error;
    RlVmNatives natives;
    natives.Register("call", Forward);
    RlVmModule module;
    RlVmError refusal;
    if (!VmAssemble(CallText(arguments), image, error) ||
        !RlVmModuleParse(image.data(), image.size(), &natives, module, refusal))
        return kRlVmFailed;
    LtData memory{};
    memory.type = kMemoryType;
    memory.value.arr.count = kMemoryBytes / 4;
    memory.value.arr.elements = m_memory.data();
    RlVmGlobalSetValue(module.globals[0], memory);

    t_pending = Pending{};
    t_pending.stub = stub;
    if (result)
        t_pending.answer = *result;
    LtData status{};
    LtStatus run = m_machine->Run(module, 0, nullptr, 0, &status);
    if (m_machine->GlobalAddress(0) + sizeof(LtData) != m_first || m_machine->ArenaSize() != ArenaSize())
        return kRlVmFailed;
    std::memcpy(m_memory.data(), m_machine->Arena() + m_first, kMemoryBytes);
    // The machine must have made the call and handed its status back.
    if (run != 0 || !t_pending.called || status.value.n32 != t_pending.status)
        return kRlVmFailed;
    if (result)
        *result = t_pending.answer;
    return t_pending.status;
}

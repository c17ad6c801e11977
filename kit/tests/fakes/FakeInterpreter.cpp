/*
 * Keeps a list of named stubs, runs them against a small simulated program memory, and plays back
 * scripted byte code without executing anything. CallBacks hands the functions out by slot number:
 * Register and Find share the list behind FakeInterpreterNames, while the Vm functions work on a
 * FakeVmInstance that points at its FakeVmCode. FakeProgram::Call by name goes through the same
 * list, so a stub has to be registered first. The list, the log and the live count belong to the
 * whole process and carry over from one test to the next unless a caller resets them.
 */
#include "FakeInterpreter.h"
#include "ss_entry.h"

namespace
{

// Appends without looking for an earlier entry, so a name registered twice is listed twice and
// Find answers the first stub.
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

// Index of a global's value in the instance, or -1.
int GlobalIndex(const FakeVmInstance *vm, const char *name)
{
    // The listed globals come first and the two fixed ones take the places after them: with two
    // globals, "$shader_globals" is index 2 and "$vertex" index 3, matching the two extra values
    // VmCreate makes room for.
    const auto &globals = vm->code->globals;
    for (size_t i = 0; i < globals.size(); ++i)
        if (globals[i] == name)
            return static_cast<int>(i);
    if (std::strcmp(name, "$shader_globals") == 0)
        return static_cast<int>(globals.size());
    if (std::strcmp(name, "$vertex") == 0)
        return static_cast<int>(globals.size() + 1);
    return -1;
}

// The instance keeps the pointer to its code, so the code must outlive it. A refusal leaves both
// *instance and the live count untouched.
LtStatus VmCreate(const void *code, void **instance)
{
    auto *c = static_cast<const FakeVmCode *>(code);
    if (!c || c->broken)
        return 0x40000022;
    auto *vm = new FakeVmInstance;
    vm->code = c;
    // Handles are addresses of elements of this vector. It gets its full size here and must not be
    // resized later, or handles already given out would dangle.
    vm->values.resize(c->globals.size() + 2);
    *instance = vm;
    ++FakeVmLive();
    return 0;
}

// Every call lowers the live count, so an instance is to be destroyed exactly once.
LtStatus VmDestroy(void *instance)
{
    delete static_cast<FakeVmInstance *>(instance);
    --FakeVmLive();
    return 0;
}

// Ignores the arguments and leaves the result record alone; the outcome is the code's scripted
// answer. An unknown name gives 2 and no log entry.
LtStatus VmCallName(void *instance, const char *name, LtData *, LtNat32, LtData *)
{
    auto *vm = static_cast<FakeVmInstance *>(instance);
    for (const std::string &n : vm->code->named)
        if (n == name) {
            if (vm->code->log)
                FakeVmLog().push_back(name);
            return vm->code->answer;
        }
    return 2;
}

LtStatus VmCallNumber(void *instance, LtNat32 number, LtData *, LtNat32, LtData *)
{
    auto *vm = static_cast<FakeVmInstance *>(instance);
    for (LtNat32 f : vm->code->functions)
        if (f == number) {
            // Logged in decimal, so function 3 appears as "3".
            if (vm->code->log)
                FakeVmLog().push_back(std::to_string(number));
            return vm->code->answer;
        }
    return 2;
}

LtStatus VmGlobalByName(void *instance, const char *name, void **handle)
{
    auto *vm = static_cast<FakeVmInstance *>(instance);
    int i = GlobalIndex(vm, name);
    if (i < 0)
        return 2;
    *handle = &vm->values[static_cast<size_t>(i)];
    return 0;
}

LtStatus VmGlobalNumber(void *instance, const char *name, LtNat32 *number)
{
    auto *vm = static_cast<FakeVmInstance *>(instance);
    int i = GlobalIndex(vm, name);
    if (i < 0)
        return 2;
    // Turns an index into the public number: with two globals, 0 and 1 stay as they are, 2 becomes
    // kFakeVmShaderGlobals and 3 becomes kFakeVmVertex.
    const auto count = static_cast<int>(vm->code->globals.size());
    *number = i < count ? static_cast<LtNat32>(i) : i == count ? kFakeVmShaderGlobals : kFakeVmVertex;
    return 0;
}

LtStatus VmGlobalByNumber(void *instance, LtNat32 number, void **handle)
{
    auto *vm = static_cast<FakeVmInstance *>(instance);
    const size_t count = vm->code->globals.size();
    // The reverse of VmGlobalNumber. With two globals the valid indexes are 0 to 3, and 4 is the
    // first one refused.
    size_t i = number == kFakeVmShaderGlobals ? count : number == kFakeVmVertex ? count + 1 : number;
    if (i >= count + 2)
        return 0x20000012;
    *handle = &vm->values[i];
    return 0;
}

// The handle is the address of the value itself, so it must come from one of the lookups above and
// its instance must still exist.
LtStatus VmGlobalGet(void *handle, LtData *value)
{
    *value = *static_cast<LtData *>(handle);
    return 0;
}

LtStatus VmGlobalSet(void *handle, const LtData *value)
{
    *static_cast<LtData *>(handle) = *value;
    return 0;
}

// Answers 1 or 0 rather than a status, and writes nothing to the log.
int VmExists(void *instance, LtNat32 number)
{
    auto *vm = static_cast<FakeVmInstance *>(instance);
    for (LtNat32 f : vm->code->functions)
        if (f == number)
            return 1;
    return 0;
}

// Gives functions of different signatures one common pointer type; a caller must cast back to the
// real signature before calling.
template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// The slots can be read but not replaced: a non-zero set is refused, and an unknown slot leaves
// *value as it was.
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
    case 0x9A0003:
        *value = Fn(VmCreate);
        return 0;
    case 0x9A0004:
        *value = Fn(VmDestroy);
        return 0;
    case 0x9A0005:
        *value = Fn(VmCallName);
        return 0;
    case 0x9A0007:
        *value = Fn(VmCallNumber);
        return 0;
    case 0x9A000A:
        *value = Fn(VmGlobalByName);
        return 0;
    case 0x9A000B:
        *value = Fn(VmGlobalNumber);
        return 0;
    case 0x9A000C:
        *value = Fn(VmGlobalByNumber);
        return 0;
    case 0x9A000F:
        *value = Fn(VmGlobalGet);
        return 0;
    case 0x9A0010:
        *value = Fn(VmGlobalSet);
        return 0;
    case 0x9A0012:
        *value = Fn(VmExists);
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

std::vector<std::string> &FakeVmLog()
{
    static std::vector<std::string> log;
    return log;
}

int &FakeVmLive()
{
    static int live = 0;
    return live;
}

LtData FakeVmGlobal(void *instance, const std::string &name)
{
    auto *vm = static_cast<FakeVmInstance *>(instance);
    int i = GlobalIndex(vm, name.c_str());
    return i < 0 ? LtData{} : vm->values[static_cast<size_t>(i)];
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
    // Rounds up to the next multiple of align, which must not be 0: with 21 bytes used and an
    // alignment of 8, (21 + 7) / 8 * 8 gives 24.
    LtNat32 at = (m_used + align - 1) / align * align;
    // Compares with the room left instead of adding, so a huge size cannot wrap around. The first
    // test keeps the subtraction from going below zero. A refused request leaves m_used unchanged,
    // so a smaller one may still fit.
    if (at > kArenaSize || bytes > kArenaSize - at)
        return 0;
    m_used = at + bytes;
    return at;
}

LtNat32 FakeProgram::PutText(const char *text)
{
    // Counts the terminating zero, so "abc" takes 4 bytes.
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

// The arguments are this call's own copy, so whatever a stub writes into them is lost to the
// caller. The arena and the handle table belong to the program and carry over to later calls.
LtStatus FakeProgram::Call(RlVmStub stub, std::vector<LtData> arguments, LtData *result)
{
    RlVmCall call;
    call.arena = m_arena;
    call.arenaSize = kArenaSize;
    call.count = static_cast<LtNat32>(arguments.size());
    call.handles = &m_handles;
    return stub(arguments.data(), &call, result);
}

// The module's entry and its operations. The native function table is the
// process's, filled while the kit starts; each thread runs byte code on
// the machine of its own copy of the module's context record, so threads
// never share stacks or a module's running globals.
#include "livm.h"
#include "limemman.h"
#include "sh_pipe.h"
#include "ss_entry.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

struct _LtPrimitive;
typedef _LtPrimitive *LtPrimitive;
struct _LtContents;
typedef _LtContents *LtContents;
// The geometry module, when it is present, knows how long the current
// primitive's vertex records are.
LI_EXPORT LtContents LiPrimitiveGetContents(LtPrimitive primitive);
LI_EXPORT LtNat32 LiContentsGetEntitySize(LtContents contents, LtNat32 which);

namespace
{

constexpr LtNat32 kModule = 154;
// The entity kind of vertex records.
constexpr LtNat32 kVertexRecords = 8;
constexpr LtStatus kUnknown = 2;
// The deepest nesting of runs: a native that runs byte code runs it on a
// machine of its own, leaving the outer run's state as it was.
constexpr size_t kMaxNesting = 16;

RlVmNatives *g_natives = nullptr;
std::atomic<size_t> g_loaded{0};

constexpr LtNat32 kShaderGlobalsIndex = 0x1000001;
constexpr LtNat32 kVertexIndex = 0x1000002;

// The thread's copy of the module's state: its machines, and for each
// module it touched the two special globals, which every thread sets to
// the records of the point it shades.
struct Record
{
    std::unique_ptr<RlVmMachine> machines[kMaxNesting];
    size_t depth = 0;
    std::unordered_map<uint64_t, std::array<RlVmGlobal, 2>> specials;
};

// The status of a call from a thread the kit does not know: it would run
// on, and read the special globals of, another thread's machines.
constexpr LtStatus kUnknownThread = 0x20000022;

Record *Current()
{
    return static_cast<Record *>(LiContext(kModule));
}

LtStatus CopyRecord(void *, void **copy)
{
    auto *record = new (std::nothrow) Record;
    if (!record)
        return 0x20000006;
    *copy = record;
    return 0;
}

LtStatus FreeRecord(void *record)
{
    delete static_cast<Record *>(record);
    return 0;
}

void Post(LtNat32 message, const std::string &text)
{
    LiDiagnosticBegin(0x40000000, message, kModule);
    LiDiagnosticString(text.c_str());
    LiDiagnosticEnd();
}

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

LtStatus NoOp()
{
    return 0;
}

LtStatus Free(void *block)
{
    LiDeallocate(block);
    return 0;
}

LtNat32 ModuleGetSize(const void *image)
{
    if (!image)
        return 0;
    LtNat32 size;
    std::memcpy(&size, image, 4);
    return size;
}

// The image's length is its first word: the only length a compiled module
// carries, which every holder of one keeps it with.
LtStatus ModuleLoad(const void *image, RlVmModule **out)
{
    if (!out)
        return kRlVmFailed;
    auto module = std::make_unique<RlVmModule>();
    RlVmError error;
    static const RlVmNatives empty;
    LtNat32 size = ModuleGetSize(image);
    if (!RlVmModuleParse(static_cast<const uint8_t *>(image), image ? size : 0,
                         g_natives ? g_natives : &empty, *module, error)) {
        if (!error.missingImport.empty())
            Post(1369, error.missingImport);
        Post(1368, error.text);
        return kRlVmFailed;
    }
    *out = module.release();
    ++g_loaded;
    return 0;
}

LtStatus ModuleFree(RlVmModule *module)
{
    // Another thread's special globals of the module are its own to drop:
    // a thread the kit does not know has none.
    if (module && RlThreadKnown())
        if (Record *record = Current())
            record->specials.erase(module->serial);
    if (module)
        --g_loaded;
    delete module;
    return 0;
}

// The thread's special global of module (0 "$shader_globals", 1 "$vertex"),
// empty and null until set.
RlVmGlobal *SpecialGlobal(const RlVmModule *module, int which)
{
    Record *record = Current();
    if (!module || !record)
        return nullptr;
    auto found = record->specials.find(module->serial);
    if (found == record->specials.end()) {
        std::array<RlVmGlobal, 2> pair;
        pair[0].name = "$shader_globals";
        pair[1].name = "$vertex";
        for (RlVmGlobal &global : pair)
            global.storage.assign(sizeof(LtData), 0);
        found = record->specials.emplace(module->serial, std::move(pair)).first;
    }
    return &found->second[static_cast<size_t>(which)];
}

LtStatus GlobalByName(RlVmModule *module, const char *name, RlVmGlobal **out)
{
    if (!module || !name || !out)
        return kUnknown;
    if (!RlThreadKnown())
        return kUnknownThread;
    RlVmGlobal *global = nullptr;
    if (std::strcmp(name, "$shader_globals") == 0)
        global = SpecialGlobal(module, 0);
    else if (std::strcmp(name, "$vertex") == 0)
        global = SpecialGlobal(module, 1);
    else
        for (RlVmGlobal &candidate : module->globals)
            if (candidate.name == name) {
                global = &candidate;
                break;
            }
    if (!global)
        return kUnknown;
    *out = global;
    return 0;
}

LtStatus GlobalByIndex(RlVmModule *module, LtNat32 index, RlVmGlobal **out)
{
    if (!module || !out)
        return 0x20000012;
    if (!RlThreadKnown())
        return kUnknownThread;
    RlVmGlobal *global = nullptr;
    if (index == kShaderGlobalsIndex)
        global = SpecialGlobal(module, 0);
    else if (index == kVertexIndex)
        global = SpecialGlobal(module, 1);
    else if (index < module->globals.size())
        global = &module->globals[index];
    if (!global)
        return 0x20000012;
    *out = global;
    return 0;
}

LtStatus GlobalGetName(RlVmGlobal *global, char **name, LtNat32 *length)
{
    if (!global || !name)
        return 0x20000012;
    char *copy = static_cast<char *>(LiAllocate(global->name.size() + 1));
    if (!copy)
        return 0x20000006;
    std::memcpy(copy, global->name.c_str(), global->name.size() + 1);
    *name = copy;
    if (length)
        *length = static_cast<LtNat32>(global->name.size());
    return 0;
}

// The place of a global's name is its record: the name is renamed there.
LtStatus GlobalSetName(RlVmGlobal *global, const char *text)
{
    if (!global || !text)
        return 0x20000012;
    global->name = text;
    return 0;
}

LtStatus GlobalGetValue(RlVmGlobal *global, LtData *value)
{
    if (!global || !value)
        return 0x20000012;
    RlVmGlobalGetValue(*global, *value);
    return 0;
}

LtStatus GlobalSetValue(RlVmGlobal *global, const LtData *value)
{
    if (!global || !value)
        return 0x20000012;
    RlVmGlobalSetValue(*global, *value);
    return 0;
}

LtStatus CallByIndex(RlVmModule *module, LtNat32 index, const LtData *arguments, LtNat32 count,
                     LtData *result)
{
    if (!RlThreadKnown())
        return kUnknownThread;
    Record *record = Current();
    if (!module || !record || record->depth >= kMaxNesting)
        return kRlVmFailed;
    std::unique_ptr<RlVmMachine> &machine = record->machines[record->depth];
    if (!machine) {
        machine.reset(new (std::nothrow) RlVmMachine);
        if (!machine)
            return 0x20000006;
    }
    machine->SetInterrupt(reinterpret_cast<LtStatus (*)(void)>(LiCallBackGet(0x1A001A)));
    // The point this thread shades: the record its "$shader_globals" holds,
    // and the vertex record "$vertex" holds. A generic pointer carries no
    // length: the vertex record is as long as the records of the shaded
    // point's primitive, and out of reach when that length is unknown.
    RlShaderGlobals *shading = nullptr;
    void *vertex = nullptr;
    auto specials = record->specials.find(module->serial);
    if (specials != record->specials.end()) {
        LtData value;
        RlVmGlobalGetValue(specials->second[0], value);
        if (value.type == LtTypeGenericPtr)
            shading = static_cast<RlShaderGlobals *>(value.value.ptr);
        RlVmGlobalGetValue(specials->second[1], value);
        if (value.type == LtTypeGenericPtr)
            vertex = value.value.ptr;
    }
    machine->SetShadingRecord(shading);
    LtNat32 vertexBytes = 0;
    if (vertex && shading && shading->prim)
        vertexBytes = LiContentsGetEntitySize(LiPrimitiveGetContents(static_cast<LtPrimitive>(shading->prim)),
                                              kVertexRecords);
    // A record longer than the window leaves none.
    machine->SetVertexRecord(vertexBytes ? vertex : nullptr, vertexBytes);
    ++record->depth;
    LtStatus status = machine->Run(*module, index, arguments, count, result);
    --record->depth;
    return status;
}

bool Find(const RlVmModule *module, const char *name, LtNat32 &index)
{
    if (!module || !name)
        return false;
    for (size_t i = 0; i < module->functions.size(); ++i)
        if (module->functions[i].name == name) {
            index = static_cast<LtNat32>(i);
            return true;
        }
    return false;
}

LtStatus CallByName(RlVmModule *module, const char *name, const LtData *arguments, LtNat32 count,
                    LtData *result)
{
    LtNat32 index;
    if (!Find(module, name, index))
        return kUnknown;
    return CallByIndex(module, index, arguments, count, result);
}

LtStatus FunctionFind(RlVmModule *module, const char *name, LtNat32 *index)
{
    LtNat32 found;
    if (!index || !Find(module, name, found))
        return kUnknown;
    *index = found;
    return 0;
}

// A new array of new copies of texts, which the caller frees with 0x9A0002.
template <typename Texts>
LtStatus Names(const Texts &texts, LtNat32 *count, char ***names)
{
    if (!count || !names)
        return 0x20000012;
    char **array = static_cast<char **>(LiAllocate(sizeof(char *) * (texts.size() ? texts.size() : 1)));
    if (!array)
        return 0x20000006;
    for (size_t i = 0; i < texts.size(); ++i) {
        array[i] = static_cast<char *>(LiAllocate(texts[i].size() + 1));
        if (!array[i]) {
            while (i > 0)
                LiDeallocate(array[--i]);
            LiDeallocate(array);
            return 0x20000006;
        }
        std::memcpy(array[i], texts[i].c_str(), texts[i].size() + 1);
    }
    *count = static_cast<LtNat32>(texts.size());
    *names = array;
    return 0;
}

LtStatus FunctionNames(RlVmModule *module, LtNat32 *count, char ***names)
{
    if (!module)
        return 0x20000012;
    std::vector<std::string> texts;
    for (const auto &fn : module->functions)
        texts.push_back(fn.name);
    return Names(texts, count, names);
}

LtStatus GlobalNames(RlVmModule *module, LtNat32 *count, char ***names)
{
    if (!module)
        return 0x20000012;
    std::vector<std::string> texts;
    for (const auto &global : module->globals)
        texts.push_back(global.name);
    return Names(texts, count, names);
}

LtStatus GlobalFind(RlVmModule *module, const char *name, LtNat32 *index)
{
    if (!module || !name || !index)
        return kUnknown;
    if (std::strcmp(name, "$shader_globals") == 0) {
        *index = kShaderGlobalsIndex;
        return 0;
    }
    if (std::strcmp(name, "$vertex") == 0) {
        *index = kVertexIndex;
        return 0;
    }
    for (size_t i = 0; i < module->globals.size(); ++i)
        if (module->globals[i].name == name) {
            *index = static_cast<LtNat32>(i);
            return 0;
        }
    return kUnknown;
}

int FunctionExists(RlVmModule *module, const char *name)
{
    LtNat32 index;
    return Find(module, name, index) ? 1 : 0;
}

int FunctionIsDefined(RlVmModule *module, LtNat32 index)
{
    return module && index < module->functions.size() && module->functions[index].slotCount != 0 ? 1 : 0;
}

LtStatus NativeRegister(const char *name, RlVmStub function)
{
    return g_natives ? g_natives->Register(name, function) : kRlVmFailed;
}

LtStatus NativeUnregister(const char *name)
{
    return g_natives ? g_natives->Unregister(name) : kRlVmFailed;
}

RlVmStub NativeLookup(const char *name)
{
    return g_natives ? g_natives->Lookup(name) : nullptr;
}

// A request to replace one of the machine's operations is refused: callers
// would otherwise believe a replacement took effect.
LtStatus CallBacks(int replace, LtNat32 code, LtFunc *value)
{
    if (replace)
        return 0x20000012;
    LtFunc f = nullptr;
    switch (code) {
    case 0x9A0001:
        f = Fn(NoOp);
        break;
    case 0x9A0002:
        f = Fn(Free);
        break;
    case 0x9A0003:
        f = Fn(ModuleLoad);
        break;
    case 0x9A0004:
        f = Fn(ModuleFree);
        break;
    case 0x9A0005:
        f = Fn(CallByName);
        break;
    case 0x9A0006:
        f = Fn(FunctionFind);
        break;
    case 0x9A0007:
        f = Fn(CallByIndex);
        break;
    case 0x9A0008:
        f = Fn(FunctionNames);
        break;
    case 0x9A0009:
        f = Fn(GlobalNames);
        break;
    case 0x9A000A:
        f = Fn(GlobalByName);
        break;
    case 0x9A000B:
        f = Fn(GlobalFind);
        break;
    case 0x9A000C:
        f = Fn(GlobalByIndex);
        break;
    case 0x9A000D:
        f = Fn(GlobalGetName);
        break;
    case 0x9A000E:
        f = Fn(GlobalSetName);
        break;
    case 0x9A000F:
        f = Fn(GlobalGetValue);
        break;
    case 0x9A0010:
        f = Fn(GlobalSetValue);
        break;
    case 0x9A0011:
        f = Fn(FunctionExists);
        break;
    case 0x9A0012:
        f = Fn(FunctionIsDefined);
        break;
    case 0x9A0013:
        f = Fn(ModuleGetSize);
        break;
    case 0x9A0014:
        f = Fn(NativeRegister);
        break;
    case 0x9A0015:
        f = Fn(NativeUnregister);
        break;
    case 0x9A0016:
        f = Fn(NativeLookup);
        break;
    default:
        return kUnknown;
    }
    if (!value)
        return 0x20000012;
    *value = f;
    return 0;
}

LtStatus Initialise()
{
    if (g_natives)
        return 0x20000012;
    auto *record = new (std::nothrow) Record;
    if (!record)
        return 0x20000006;
    LtStatus status = LiContextRegister(kModule, record, CopyRecord, FreeRecord, Fn(NoOp));
    if (status & 2) {
        delete record;
        return status;
    }
    g_natives = new (std::nothrow) RlVmNatives;
    if (!g_natives) {
        LiContextUnregister(kModule);
        delete record;
        return kRlVmFailed;
    }
    return RlVmBuiltinsRegister(*g_natives);
}

LtStatus Terminate()
{
    LtStatus status = g_natives ? 0 : kRlVmFailed;
    delete g_natives;
    g_natives = nullptr;
    Record *record = Current();
    status |= LiContextUnregister(kModule);
    delete record;
    return status;
}

LtStatus NoControl(LtNat32, const LtData *)
{
    return 2;
}

LtStatus NoControlGet(LtNat32, LtData *)
{
    return 2;
}

} // namespace

const RlVmNatives *RlVmNativeTable()
{
    return g_natives;
}

size_t RlVmModulesLoaded()
{
    return g_loaded;
}

LtStatus RlVmNativeRegisterKind(const char *name, RlVmStub function, RlVmResultKind kind)
{
    return g_natives ? g_natives->Register(name, function, kind) : kRlVmFailed;
}

LtStatus LiEntryVirtualMachine(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = NoControl,
        .controlGet = NoControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kModule},
        .initialise = Initialise,
        .name = "livm",
        .terminate = Terminate,
        .text = "KIVO 7.48.40 (release)   Built for intel\\nt4\\msoft60",
        .callBacks = CallBacks,
        .version = {LtTypeNat32, 0x07048328},
        .tag = "vm__",
        .buildTime = {LtTypeNat32, 0x418110FA},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

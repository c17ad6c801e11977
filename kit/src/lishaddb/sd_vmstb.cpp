// Interpreter stubs of the shader database, in the kit's stub convention
// (ss_vmstb.h): shaders, prototypes, argument definitions and automatic
// set-up records are handle keys of the program, texts and results live in
// its arena.
//
// Interpreted code comes from archives, so a typed value it hands over is
// taken only when its type carries no host pointer (numbers, colours,
// vectors, points, enumerations, bit fields); a typed value written back
// to it has the value of any other type cleared, so that no host address
// reaches the program. Left out (registered, answering 0x20000012, and
// outside the kit's allow-list of ss_vmstb.cpp), by group:
// - the module entry (LiEntryShaderDatabase): it hands out the module's
//   functions;
// - class creation and prototype construction, registration and release
//   (LiShaderClassCreate, LiShaderPrototypeCreate, CreateInstance,
//   CreateInterfaces, Commit, Register, Unregister, DestroyInstance,
//   SetArg): they change the registry every shader relies on, and take
//   collections of host records;
// - entry setting and reading (LiShaderSetEntry, LiShaderGetEntry,
//   LiShaderPrototypeSetEntryCode, LiShaderExecuteEntry): they install or
//   hand out host functions, or free an instance's data block;
// - the data block and alias data (LiShaderGetData, LiShaderAliasPrerender,
//   LiShaderAliasPostrender): host addresses;
// - reference counting (LiShaderIncrementReferenceCount,
//   LiShaderDecrementReferenceCount): a count the program cannot see could
//   free a shader while its key still names it; LiShaderDestroy releases a
//   key with the program's reference;
// - export, import and the services of the shading module not kept here
//   (LiMaterialExport, LiMaterialImport, LiShaderExport, LiShaderImport,
//   LiShaderAutoSetupPostProcess, LiShaderAutoSetupResetBuffer,
//   LiShaderAutoSetupSetBuffer).
#include "sd_vars.h"
#include "ss_state.h"
#include "ss_vmstb.h"

#include <array>
#include <iterator>

namespace
{

using namespace rlvm;

// A typed value in the arena whose type carries no host pointer.
struct V
{
    using type = const LtData *;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        LtData *at = nullptr;
        if (!Span<LtData>(call, Word(a[i]), 1, at))
            return false;
        out = at;
        return PlainType(at->type);
    }
};

// As V, and 0 is no value.
struct VOpt
{
    using type = const LtData *;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        if (Word(a[i]) == 0) {
            out = nullptr;
            return true;
        }
        return V::Get(call, a, i, out);
    }
};

// A kit object by key, or 0 for none.
template <typename T>
struct KOpt
{
    using type = T *;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        out = nullptr;
        return a[i].value.n32 == 0 || K<T>::Get(call, a, i, out);
    }
};

// The result record in the arena.
using Out = P<LtData>;

void DestroyShader(_LtShader *shader)
{
    LiShaderDestroy(shader);
}

void DestroySetup(RlShaderAutoSetup *record)
{
    LiShaderAutoSetupDestroy(record);
}

template <typename T>
void Keep(T *)
{}

LtStatus GetArg(LtShader shader, const char *name, LtData *out)
{
    LtData value{};
    return Give(LiShaderGetArg(shader, name, &value), value, out);
}

LtStatus GetArgById(LtShader shader, LtNat32 id, LtData *out)
{
    LtData value{};
    return Give(LiShaderGetArgById(shader, id, &value), value, out);
}

LtStatus GetPredefinedArg(LtShader shader, const char *name, LtData *out, int *found)
{
    LtData value{};
    return Give(LiShaderGetPredefinedArg(shader, name, &value, found), value, out);
}

LtStatus ParameterEnquire(LtShader shader, const char *name, LtNat32 enquiry, LtData *out)
{
    LtData value{};
    return Give(LiShaderParameterEnquire(shader, name, enquiry, &value), value, out);
}

LtStatus PrototypeEnquire(LtShaderPrototype prototype, LtNat32 enquiry, const LtData *data, LtData *out)
{
    LtData value{};
    return Give(LiShaderPrototypeEnquire(prototype, enquiry, data, &value), value, out);
}

LtStatus PrototypeGetArg(LtShaderPrototype prototype, const char *name, const LtData *index, LtData *out)
{
    LtData value{};
    return Give(LiShaderPrototypeGetArg(prototype, name, index, &value), value, out);
}

LtStatus PrototypeGetEntryCode(LtShaderPrototype prototype, LtNat32 code, LtNat32 kind, LtData *out)
{
    LtData value{};
    return Give(LiShaderPrototypeGetEntryCode(prototype, code, kind, &value), value, out);
}

LtStatus AutoSetupGetArg(RlShaderAutoSetup *record, LtNat32 field, LtData *out)
{
    LtData value{};
    return Give(LiShaderAutoSetupGetArg(record, field, &value), value, out);
}

// Sets the automatic set-up's numeric fields; the buffer (1) and the
// style shader (5) are host addresses, which a program cannot name, so
// setting them is refused.
LtStatus AutoSetupSetArg(RlShaderAutoSetup *record, LtNat32 field, const LtData *value)
{
    if (field == 1 || field == 5)
        return kRlVmRefused;
    return LiShaderAutoSetupSetArg(record, field, value);
}

// The comparison without its list of names, which are host texts: a
// program that asks for the list is refused.
LtStatus Compare(LtShader a, LtShader b, LtNat32 *result, LtNat32 list)
{
    return list ? kRlVmRefused : LiShaderCompare(a, b, result, nullptr);
}

// The class and the count without the texts.
LtStatus Enquire(LtShader shader, LtNat32 *shaderClass, LtNat32 name, LtNat32 *count, LtNat32 names)
{
    if (name || names)
        return kRlVmRefused;
    return LiShaderEnquire(shader, shaderClass, nullptr, count, nullptr);
}

LtStatus GetPrototypes(LtNat32 shaderClass, LtNat32 *count, LtNat32 names)
{
    return names ? kRlVmRefused : LiShaderGetPrototypes(shaderClass, count, nullptr);
}

LtStatus Debug(LtShader shader, LtNat32)
{
    return LiShaderDebug(shader, nullptr);
}

constexpr RlVmTableRow kStubs[] = {
    {"LiEntryShaderDatabase", nullptr},
    {"LiMaterialExport", nullptr},
    {"LiMaterialImport", nullptr},
    {"LiShaderAliasPostrender", nullptr},
    {"LiShaderAliasPrerender", nullptr},
    {"LiShaderArgFindFromName",
     RL_VM_STUB(LiShaderArgFindFromName, RKey<RlParameter, Keep<RlParameter>>, K<_LtShaderPrototype>, S)},
    {"LiShaderAutoSetup", RL_VM_STUB(LiShaderAutoSetup, RWord, K<_LtShader>, KOpt<RlShaderAutoSetup>)},
    {"LiShaderAutoSetupCreate", RL_VM_STUB(LiShaderAutoSetupCreate, RKey<RlShaderAutoSetup, DestroySetup>)},
    {"LiShaderAutoSetupDestroy", RL_VM_STUB(LiShaderAutoSetupDestroy, RWord, KDrop<RlShaderAutoSetup>)},
    {"LiShaderAutoSetupGet",
     RL_VM_STUB(LiShaderAutoSetupGet, RKey<RlShaderAutoSetup, Keep<RlShaderAutoSetup>>)},
    {"LiShaderAutoSetupGetArg", RL_VM_STUB(AutoSetupGetArg, RWord, K<RlShaderAutoSetup>, W<LtNat32>, Out)},
    {"LiShaderAutoSetupPostProcess", nullptr},
    {"LiShaderAutoSetupResetBuffer", nullptr},
    {"LiShaderAutoSetupSet", RL_VM_STUB(LiShaderAutoSetupSet, RWord, KOpt<RlShaderAutoSetup>)},
    {"LiShaderAutoSetupSetArg", RL_VM_STUB(AutoSetupSetArg, RWord, K<RlShaderAutoSetup>, W<LtNat32>, V)},
    {"LiShaderAutoSetupSetBuffer", nullptr},
    {"LiShaderClassCreate", nullptr},
    {"LiShaderCompare", RL_VM_STUB(Compare, RWord, K<_LtShader>, K<_LtShader>, P<LtNat32>, W<LtNat32>)},
    {"LiShaderCopy", RL_VM_STUB(LiShaderCopy, RKey<_LtShader, DestroyShader>, K<_LtShader>)},
    {"LiShaderCreate", RL_VM_STUB(LiShaderCreate, RKey<_LtShader, DestroyShader>, W<LtNat32>, S)},
    {"LiShaderDebug", RL_VM_STUB(Debug, RWord, K<_LtShader>, W<LtNat32>)},
    {"LiShaderDecrementReferenceCount", nullptr},
    {"LiShaderDestroy", RL_VM_STUB(LiShaderDestroy, RWord, KDrop<_LtShader>)},
    {"LiShaderEnquire", RL_VM_STUB(Enquire, RWord, K<_LtShader>, P<LtNat32, 1, true>, W<LtNat32>,
                                   P<LtNat32, 1, true>, W<LtNat32>)},
    {"LiShaderExecuteEntry", nullptr},
    {"LiShaderExport", nullptr},
    {"LiShaderGetArg", RL_VM_STUB(GetArg, RWord, K<_LtShader>, S, Out)},
    {"LiShaderGetArgById", RL_VM_STUB(GetArgById, RWord, K<_LtShader>, W<LtNat32>, Out)},
    {"LiShaderGetData", nullptr},
    {"LiShaderGetEntry", nullptr},
    {"LiShaderGetFlags", RL_VM_STUB(LiShaderGetFlags, RWord, K<_LtShader>, W<LtNat32>, P<LtNat32>)},
    {"LiShaderGetGlobalUse", RL_VM_STUB(LiShaderGetGlobalUse, RWord, KOpt<_LtShader>, S)},
    {"LiShaderGetId", RL_VM_STUB(LiShaderGetId, RWord, K<_LtShader>)},
    {"LiShaderGetPredefinedArg", RL_VM_STUB(GetPredefinedArg, RWord, K<_LtShader>, S, Out, P<int>)},
    {"LiShaderGetPrototypes", RL_VM_STUB(GetPrototypes, RWord, W<LtNat32>, P<LtNat32>, W<LtNat32>)},
    {"LiShaderGetShaderPrototype",
     RL_VM_STUB(LiShaderGetShaderPrototype, RKey<_LtShaderPrototype, Keep<_LtShaderPrototype>>,
                K<_LtShader>)},
    {"LiShaderImport", nullptr},
    {"LiShaderIncrementReferenceCount", nullptr},
    {"LiShaderInverse", RL_VM_STUB(LiShaderInverse, RWord, K<_LtShader>)},
    {"LiShaderParameterEnquire", RL_VM_STUB(ParameterEnquire, RWord, K<_LtShader>, S, W<LtNat32>, Out)},
    {"LiShaderPostrender", RL_VM_STUB(LiShaderPostrender, RWord, K<_LtShader>)},
    {"LiShaderPrerender", RL_VM_STUB(LiShaderPrerender, RWord, K<_LtShader>)},
    {"LiShaderPrototypeCommit", nullptr},
    {"LiShaderPrototypeCreate", nullptr},
    {"LiShaderPrototypeCreateInstance", nullptr},
    {"LiShaderPrototypeCreateInterfaces", nullptr},
    {"LiShaderPrototypeDestroyInstance", nullptr},
    {"LiShaderPrototypeEnquire",
     RL_VM_STUB(PrototypeEnquire, RWord, K<_LtShaderPrototype>, W<LtNat32>, VOpt, Out)},
    {"LiShaderPrototypeFindFromName",
     RL_VM_STUB(LiShaderPrototypeFindFromName, RKey<_LtShaderPrototype, Keep<_LtShaderPrototype>>, W<LtNat32>,
                S)},
    {"LiShaderPrototypeGetArg", RL_VM_STUB(PrototypeGetArg, RWord, K<_LtShaderPrototype>, S, VOpt, Out)},
    {"LiShaderPrototypeGetEntryCode",
     RL_VM_STUB(PrototypeGetEntryCode, RWord, K<_LtShaderPrototype>, W<LtNat32>, W<LtNat32>, Out)},
    {"LiShaderPrototypeOverride",
     RL_VM_STUB(LiShaderPrototypeOverride, RWord, K<_LtShaderPrototype>, W<LtNat32>, V)},
    {"LiShaderPrototypeRegister", nullptr},
    {"LiShaderPrototypeSetArg", nullptr},
    {"LiShaderPrototypeSetEntryCode", nullptr},
    {"LiShaderPrototypeUnregister", nullptr},
    {"LiShaderReplace", RL_VM_STUB(LiShaderReplace, RWord, K<_LtShader>, S)},
    {"LiShaderReset", RL_VM_STUB(LiShaderReset, RWord, K<_LtShader>)},
    {"LiShaderSetArg", RL_VM_STUB(LiShaderSetArg, RWord, K<_LtShader>, S, V)},
    {"LiShaderSetArgById", RL_VM_STUB(LiShaderSetArgById, RWord, K<_LtShader>, W<LtNat32>, V)},
    {"LiShaderSetColour", RL_VM_STUB(LiShaderSetColour, RWord, K<_LtShader>, P<const double, 3>)},
    {"LiShaderSetEntry", nullptr},
    {"LiShaderSetGlobalUse", RL_VM_STUB(LiShaderSetGlobalUse, RWord, KOpt<_LtShader>, S)},
    {"LiShaderSetId", RL_VM_STUB(LiShaderSetId, RWord, K<_LtShader>, W<LtNat32>)},
    {"LiShaderSetPredefinedArg", RL_VM_STUB(LiShaderSetPredefinedArg, RWord, K<_LtShader>, S, V, P<int>)},
    {"LiShaderUseGlobal", RL_VM_STUB(LiShaderUseGlobal, RWord, S)},
};

static_assert(std::size(kStubs) == 66);

} // namespace

// Registers the table unless there is no interpreter or it already knows
// "LiEntryShaderDatabase"; a name outside the kit's allow-list gets the
// refusing stub whatever its row holds.
LtStatus RlShaderDbRegisterInterpreter()
{
    static const std::vector<RlVmTableRow> rows = RlVmAllowedTable(kStubs, std::size(kStubs));
    return RlVmRegisterTable(rows.data(), rows.size());
}

const RlVmTableRow *RlShaderDbInterpreterTable(size_t *count)
{
    *count = std::size(kStubs);
    return kStubs;
}

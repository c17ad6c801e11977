// Interpreter stubs of the plug-in module, in the kit's stub convention
// (ss_vmstb.h). Plug-in and handler records are kit objects held by key;
// argument values are kit data records in the program's arena.
//
// Interpreted code is outside input: it may read and set only the numeric
// arguments of records. A function, pointer, name or handle word would
// become a host pointer or leak one, so those arguments are refused, as
// are the calls that hand over host pointers (module entry, plug-in lists,
// initialising a plug-in with the kit's callback functions) and the
// interpreted-shader gate itself.
#include "pl_vars.h"
#include "ss_vmstb.h"

#include <vector>

LtStatus RlPlugInRegisterInterpreter();

namespace
{

using namespace rlvm;

bool IsNumber(LtNat32 type)
{
    return type == LtTypeEnum || type == LtTypeNat32 || type == LtTypeBitfield || type == LtTypeBoolean;
}

// The argument's type as the record's table gives it; 0 for no argument.
template <typename Get>
LtNat32 TypeOf(Get get)
{
    LtData value{};
    return get(&value) == 0 ? value.type : 0;
}

LtStatus GetNumber(LtStatus status, const LtData &value, LtData *out)
{
    if (status)
        return status;
    if (!IsNumber(value.type))
        return kRlVmRefused;
    *out = LtData{};
    out->type = value.type;
    out->value.n32 = value.value.n32;
    return 0;
}

LtStatus VmPlugInGetArg(RlPlugIn *p, const char *name, LtNat32, LtData *out)
{
    LtData value{};
    return GetNumber(LiPlugInGetArg(p, name, nullptr, &value), value, out);
}

LtStatus VmPlugInSetArg(RlPlugIn *p, const char *name, LtNat32, const LtData *in)
{
    LtNat32 type = TypeOf([&](LtData *v) { return LiPlugInGetArg(p, name, nullptr, v); });
    if (type && !IsNumber(type))
        return kRlVmRefused;
    LtData value{};
    value.type = in->type;
    value.value.n32 = in->value.n32;
    return LiPlugInSetArg(p, name, nullptr, &value);
}

LtStatus VmHandlerGetArg(RlPlugInHandler *h, const char *name, LtData *out)
{
    LtData value{};
    return GetNumber(LiPlugInHandlerGetArg(h, name, &value), value, out);
}

LtStatus VmHandlerSetArg(RlPlugInHandler *h, const char *name, const LtData *in)
{
    LtNat32 type = TypeOf([&](LtData *v) { return LiPlugInHandlerGetArg(h, name, v); });
    if (type && !IsNumber(type))
        return kRlVmRefused;
    LtData value{};
    value.type = in->type;
    value.value.n32 = in->value.n32;
    return LiPlugInHandlerSetArg(h, name, &value);
}

// A handler the program made leaves the handler tree before it is freed.
void FreeHandler(RlPlugInHandler *h)
{
    if (plugin::State *s = plugin::Current()) {
        std::vector<LtNat32> classes;
        // The tree's walk wraps round to its first key after the last.
        LtNat32 key = 0;
        for (LtStatus status = LiBinaryTreeGetFirstNode(s->tree, &key); status == 0 && key;) {
            if (LiPlugInHandlerGet(key) == h)
                classes.push_back(key);
            LtNat32 next = 0;
            status = LiBinaryTreeGetNextNode(key, s->tree, &next);
            if (next <= key)
                break;
            key = next;
        }
        for (LtNat32 cls : classes)
            LiPlugInHandlerSet(nullptr, cls);
    }
    LiPlugInHandlerDestroy(h);
}

LtStatus VmHandlerDestroy(RlPlugInHandler *h)
{
    FreeHandler(h);
    return 0;
}

LtStatus VmPlugInDestroy(RlPlugIn *p)
{
    return LiPlugInDestroy(p);
}

void FreePlugIn(RlPlugIn *p)
{
    LiPlugInDestroy(p);
}

LtNat32 VmEnabledLevel()
{
    return LiRLAEnabledLevel();
}

LtStatus VmPlugInsLoad()
{
    return LiPlugInsLoad();
}

using NewPlugIn = RKey<RlPlugIn, FreePlugIn>;
using NewHandler = RKey<RlPlugInHandler, FreeHandler>;

constexpr RlVmTableRow kStubs[] = {
    {"LiEntryPlugIn", nullptr},
    {"LiRLAEnabledLevel", RL_VM_STUB(VmEnabledLevel, RWord)},
    {"LiPlugInClassEnable", RL_VM_STUB(LiPlugInClassEnable, RWord, W<LtNat32>, W<int>)},
    {"LiPlugInCreate", RL_VM_STUB(LiPlugInCreate, NewPlugIn)},
    {"LiPlugInDestroy", RL_VM_STUB(VmPlugInDestroy, RWord, KDrop<RlPlugIn>)},
    {"LiPlugInGetArg", RL_VM_STUB(VmPlugInGetArg, RWord, K<RlPlugIn>, S, W<LtNat32>, P<LtData>)},
    {"LiPlugInHandlerCreate", RL_VM_STUB(LiPlugInHandlerCreate, NewHandler)},
    {"LiPlugInHandlerDestroy", RL_VM_STUB(VmHandlerDestroy, RWord, KDrop<RlPlugInHandler>)},
    {"LiPlugInHandlerGet", nullptr},
    {"LiPlugInHandlerGetArg", RL_VM_STUB(VmHandlerGetArg, RWord, K<RlPlugInHandler>, S, P<LtData>)},
    {"LiPlugInHandlerSet", RL_VM_STUB(LiPlugInHandlerSet, RWord, K<RlPlugInHandler>, W<LtNat32>)},
    {"LiPlugInHandlerSetArg", RL_VM_STUB(VmHandlerSetArg, RWord, K<RlPlugInHandler>, S, P<const LtData>)},
    {"LiPlugInInitialise", nullptr},
    {"LiPlugInReferenceAppend", nullptr},
    {"LiPlugInReferenceCreate", nullptr},
    {"LiPlugInReferenceDestroy", nullptr},
    {"LiPlugInReferenceRemove", nullptr},
    {"LiPlugInSetArg", RL_VM_STUB(VmPlugInSetArg, RWord, K<RlPlugIn>, S, W<LtNat32>, P<const LtData>)},
    {"LiPlugInTerminate", RL_VM_STUB(LiPlugInTerminate, RWord, K<RlPlugIn>)},
    {"LiPlugInsFind", nullptr},
    {"LiPlugInsLoad", RL_VM_STUB(VmPlugInsLoad, RWord)},
    {"LiPlugInsValidate", nullptr},
    {"LiRunTimeInterpCallFunction", nullptr},
};

} // namespace

// Registers the table unless there is no interpreter or it already knows
// "LiEntryPlugIn"; the statuses of the registrations are ORed together.
LtStatus RlPlugInRegisterInterpreter()
{
    return RlVmRegisterTable(kStubs);
}

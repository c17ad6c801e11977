// The session manager's interpreter stubs: the 90 names of the session
// API, in the kit's stub convention (ss_vmstb.h). Interpreted code comes
// from plug-in archives and documents, so every word it passes is checked
// before a function sees it: entities and reference lists are keys of the
// program's handle table (a forged or stale key is refused), texts lie in
// the program's arena, and a key names only the kind of object it was
// made for.
//
// The names without a stub stay registered, so that programs naming them
// still resolve, but they answer 0x20000012 and call nothing:
// - reading, writing, saving and restoring entity trees and the search
//   path (LiEntityRead, LiEntityWrite, LiEntitySave, LiEntityRestore,
//   LiApplicationModifyPath): they reach files;
// - the manager's initialise and terminate, its module entry, devices and
//   the render queue: they change what the host runs;
// - entity classes, creation calls that take host records (shaders,
//   materials, primitives, masks, plug-ins, drivers), copies, links,
//   merges, purges, assignments, variables and user data (typed values
//   that may hold host pointers), children lists written through out
//   pointers, find with its callback, strings the kit owns and the shader
//   index calls that hand out host texts or records.
// What a program may do: ask the session, look one up by name, make a
// scene of its own and destroy it (only what it made), ask an entity's
// type, build and walk reference lists of its own over the entities the
// kit lent it, and write text.
#include "sn_vmstb.h"

#include "lisesman.h"
#include "sn_api.h"

namespace
{

using namespace rlvm;

// A reference list the program owns, or 0 for none; the key is forgotten
// after the call, whose result list takes the nodes over.
struct ListOrNone
{
    using type = _LtEntityRef *;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        out = nullptr;
        if (a[i].value.n32 == 0)
            return true;
        return KDrop<_LtEntityRef>::Get(call, a, i, out);
    }
};

// An entity the kit lent the program (a session): one of the program's own
// could be destroyed while a list still holds it.
struct Lent
{
    using type = _LtEntity *;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        return K<_LtEntity>::Get(call, a, i, out) &&
               !call.handles->Owned(a[i].value.n32, RlVmHandles::Kind<_LtEntity>());
    }
};

} // namespace

namespace rlvm
{
// The list argument of LiEntityRefPrepend is dropped like a KDrop one.
template <>
struct IsDrop<ListOrNone> : std::true_type
{};
} // namespace rlvm

namespace
{

LtStatus DestroyEntity(_LtEntity *entity)
{
    return LiEntityDestroy(entity);
}

LtStatus DestroyList(_LtEntityRef *list)
{
    return LiEntityRefDestroy(list);
}

// A kit object the session lends the program: a key without a destroy
// function, which the program can never destroy.
template <typename T>
struct RLent
{
    static constexpr bool needsHandles = true;
    static LtStatus Put(const RlVmCall &call, LtData *r, T *object)
    {
        r->type = 0;
        r->value.n32 = object ? call.handles->Add(object, RlVmHandles::Kind<T>(), nullptr) : 0;
        return r->value.n32;
    }
};

// The entity of a node and the node after it, read from the node the key
// names.
_LtEntity *RefEntity(_LtEntityRef *node)
{
    return node->entity;
}

_LtEntityRef *RefNext(_LtEntityRef *node)
{
    return node->next;
}

// Destroying a program's object may free objects the kit lent it (the
// nodes of a list, a list's entities): their keys are forgotten with it.
template <RlVmStub Stub>
LtStatus DestroyAndForgetLent(LtData *arguments, void *call, LtData *result)
{
    const LtStatus status = Stub(arguments, call, result);
    if (call && status != kRlVmRefused)
        if (RlVmHandles *handles = static_cast<RlVmCall *>(call)->handles)
            handles->ForgetLent();
    return status;
}

constexpr RlVmTableRow kStubs[] = {
    {"LiApplicationGetThreadID", RL_VM_STUB(LiApplicationGetThreadID, RWord)},
    {"LiApplicationModifyPath", nullptr},
    {"LiEntityAssign", nullptr},
    {"LiEntityClassCreate", nullptr},
    {"LiEntityClassDestroy", nullptr},
    {"LiEntityClassGetAttribute", nullptr},
    {"LiEntityClassGetType", nullptr},
    {"LiEntityClassSetAttribute", nullptr},
    {"LiEntityClassSetCallBack", nullptr},
    {"LiEntityCopy", nullptr},
    {"LiEntityCreate", nullptr},
    {"LiEntityCreateArchive", nullptr},
    {"LiEntityCreateBackground", nullptr},
    {"LiEntityCreateCopy", nullptr},
    {"LiEntityCreateDecal", nullptr},
    {"LiEntityCreateDirectory", nullptr},
    {"LiEntityCreateEnvironment", nullptr},
    {"LiEntityCreateForeground", nullptr},
    {"LiEntityCreateLight", nullptr},
    {"LiEntityCreateLightStudio", nullptr},
    {"LiEntityCreateMaterial", nullptr},
    {"LiEntityCreatePlugIn", nullptr},
    {"LiEntityCreatePrimitive", nullptr},
    {"LiEntityCreateRPCObject", nullptr},
    {"LiEntityCreateRadiosityControl", nullptr},
    {"LiEntityCreateRadiosityRef", nullptr},
    {"LiEntityCreateReference", nullptr},
    {"LiEntityCreateRenderStyle", nullptr},
    {"LiEntityCreateScene", RL_VM_STUB(LiEntityCreateScene, RKey<_LtEntity, DestroyEntity>, S)},
    {"LiEntityCreateScenery", nullptr},
    {"LiEntityCreateScheme", nullptr},
    {"LiEntityCreateSession", nullptr},
    {"LiEntityCreateSessionView", nullptr},
    {"LiEntityCreateShader", nullptr},
    {"LiEntityCreateTextureSpace", nullptr},
    {"LiEntityCreateView", nullptr},
    {"LiEntityDebug", nullptr},
    {"LiEntityDestroy", DestroyAndForgetLent<RL_VM_STUB(LiEntityDestroy, RWord, KDrop<_LtEntity>)>},
    {"LiEntityFind", nullptr},
    {"LiEntityGetChildren", nullptr},
    {"LiEntityGetType", RL_VM_STUB(LiEntityGetType, RWord, K<_LtEntity>, P<LtNat32, 1, true>)},
    {"LiEntityGetUserData", nullptr},
    {"LiEntityGetVariable", nullptr},
    {"LiEntityIsLeaf", RL_VM_STUB(LiEntityIsLeaf, RWord, K<_LtEntity>)},
    {"LiEntityIsType", RL_VM_STUB(LiEntityIsType, RWord, K<_LtEntity>, W<LtNat32>)},
    {"LiEntityLink", nullptr},
    {"LiEntityMaskFlagOperation", nullptr},
    {"LiEntityMaskGetFlags", nullptr},
    {"LiEntityMaskOperation", nullptr},
    {"LiEntityMerge", nullptr},
    {"LiEntityPurge", nullptr},
    {"LiEntityRead", nullptr},
    {"LiEntityRefDestroy", DestroyAndForgetLent<RL_VM_STUB(LiEntityRefDestroy, RWord, KDrop<_LtEntityRef>)>},
    {"LiEntityRefGetEntity", RL_VM_STUB(RefEntity, RLent<_LtEntity>, K<_LtEntityRef>)},
    {"LiEntityRefGetNext", RL_VM_STUB(RefNext, RLent<_LtEntityRef>, K<_LtEntityRef>)},
    {"LiEntityRefPrepend", RL_VM_STUB(LiEntityRefPrepend, RKey<_LtEntityRef, DestroyList>, ListOrNone, Lent)},
    {"LiEntityRestore", nullptr},
    {"LiEntitySave", nullptr},
    {"LiEntitySetEntity", nullptr},
    {"LiEntitySetUserData", nullptr},
    {"LiEntitySetVariable", nullptr},
    {"LiEntityUpdate", nullptr},
    {"LiEntityWrite", nullptr},
    {"LiEntrySessionManager", nullptr},
    {"LiGStringCreate", nullptr},
    {"LiGStringDestroy", nullptr},
    {"LiMessageIdGetGString", nullptr},
    {"LiPrimitiveGetEntity", nullptr},
    {"LiPrimitiveSetEntity", nullptr},
    {"LiRenderQueueAction", nullptr},
    {"LiSesmanAssert", nullptr},
    {"LiSessionCreateDevice", nullptr},
    {"LiSessionDestroyDevice", nullptr},
    {"LiSessionGet", RL_VM_STUB(LiSessionGet, RLent<_LtEntity>)},
    {"LiSessionLookup", RL_VM_STUB(LiSessionLookup, RLent<_LtEntity>, S)},
    {"LiSessionManagerInitialise", nullptr},
    {"LiSessionManagerTerminate", nullptr},
    {"LiSessionSet", nullptr},
    {"LiSessionTextInput", nullptr},
    {"LiSessionTextOutput", RL_VM_STUB(LiSessionTextOutput, RWord, S)},
    {"LiSessionViewSetSession", nullptr},
    {"LiShaderClassGetIndices", nullptr},
    {"LiShaderCreateByIndex", nullptr},
    {"LiShaderEnquireByIndex", nullptr},
    {"LiShaderEnumGetIndices", nullptr},
    {"LiShaderGetIndex", nullptr},
    {"LiShaderIndexGetString", nullptr},
    {"LiShaderQueryArgByIndex", nullptr},
    {"LiShaderSetArgByIndex", nullptr},
    {"LiShaderStringGetIndex", nullptr},
};
static_assert(sizeof kStubs / sizeof kStubs[0] == 90);

} // namespace

const RlVmTableRow *RlSessionManagerStubTable(size_t *count)
{
    *count = sizeof kStubs / sizeof kStubs[0];
    return kStubs;
}

LtStatus RlSessionManagerRegisterStubs()
{
    return RlVmRegisterTable(kStubs);
}

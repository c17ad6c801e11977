// The IIR object's functions: creation with the control defaults, the
// controls with their types checked on set, the memory enquiry, the current
// object, the disk-cache path, and the memory-limit check with its
// cache-full function.
#include "ii_object.h"

#include <cstring>
#include <new>

namespace
{

LtIIRObject g_current = nullptr;
LtIIRCacheFullFunc g_cacheFull = RlIIRDefaultCacheFull;

// Indexed by control number. The table's length is also the bound that set and get test, so a new
// control needs both an entry here and a case in ControlField, whose result is dereferenced
// without a null test.
constexpr LtNat32 kControlTypes[] = {LtTypeEnum,    LtTypeBoolean,  LtTypeNat32,
                                     LtTypeBoolean, LtTypeBitfield, LtTypeNat32};
constexpr LtNat32 kControlCount = sizeof(kControlTypes) / sizeof(kControlTypes[0]);

LtNat32 *ControlField(RlIIRObject *o, LtNat32 control)
{
    switch (control) {
    case 0:
        return &o->control0;
    case 1:
        return &o->control1;
    case 2:
        return &o->control2;
    case 3:
        return &o->control3;
    case 4:
        return &o->control4;
    case 5:
        return &o->control5;
    default:
        return nullptr;
    }
}

// Only bit 0x2 means failure. 18 (0x12) and 0x20000006 carry it, while the interrupted bit 0x40
// alone does not, so an interrupted status passes this test as not failed.
bool Failed(LtStatus status)
{
    return (status & 0x2) != 0;
}

// A new state holding the whole scene, or null with the reason.
LtModelState StoredState(LtStatus *status);

} // namespace

LtIIRObject LiIIRObjectCreate(void)
{
    auto *o = new (std::nothrow) RlIIRObject;
    if (!o)
        return nullptr;
    // The tree is given the addresses of three of the object's own fields, so the object must stay
    // at this address for as long as the tree lives.
    o->surfaces.reset(new (std::nothrow)
                          RlIIRSurfaceTree(&o->cacheBuffer, &o->memoryCount, &o->sampleMemory));
    if (!o->surfaces) {
        delete o;
        return nullptr;
    }
    return o;
}

// Accepts null. An object that is still current is first taken out of that role, so LiIIRObjectGet
// cannot hand out a dangling pointer.
LtStatus LiIIRObjectDestroy(LtIIRObject object)
{
    if (!object)
        return 0;
    if (g_current == object)
        g_current = nullptr;
    RlIIRObjectDiscardCache(object);
    // The tree goes before the buffer and the object because it holds pointers to the buffer field
    // and to both memory counts.
    object->surfaces.reset();
    if (object->cacheBuffer)
        LiScreenBufferDestroy(object->cacheBuffer);
    delete object;
    return 0;
}

// The type must match the table exactly, otherwise the answer is 18 and the field keeps its value.
// Every control type is read through the same 32-bit member, and the value's range is not tested.
LtStatus LiIIRObjectSetControl(LtIIRObject object, LtNat32 control, const LtData *value)
{
    if (!object || !value || control >= kControlCount)
        return kRlIIRBad;
    if (value->type != kControlTypes[control])
        return kRlIIRBad;
    *ControlField(object, control) = value->value.n32;
    return 0;
}

LtStatus LiIIRObjectGetControl(LtIIRObject object, LtNat32 control, LtData *value)
{
    if (!object || !value || control >= kControlCount)
        return kRlIIRBad;
    *value = LtData{};
    value->type = kControlTypes[control];
    value->value.n32 = *ControlField(object, control);
    return 0;
}

// Stores the pointer without taking ownership. Null is accepted and leaves no current object.
LtStatus LiIIRObjectSet(LtIIRObject object)
{
    g_current = object;
    return 0;
}

LtIIRObject LiIIRObjectGet(void)
{
    return g_current;
}

// Enquiry 0 is answered here with the memory total. Every other number is passed on to the
// reference state, and gives 18 when there is none.
LtStatus LiIIRObjectQuery(LtIIRObject object, LtNat32 enquiry, LtData *value)
{
    if (!object || !value)
        return kRlIIRBad;
    // Model-state enquiries need the reference state, which only a
    // complete regeneration leaves.
    if (enquiry != 0)
        return object->reference ? LiModelStateEnquire(object->reference, enquiry, 0, nullptr, value)
                                 : kRlIIRBad;
    // Summed in 64 bits so that the parts cannot wrap before the clamp below.
    uint64_t total = object->memoryCount;
    total += LiModelStateMemory(object->reference);
    total += LiModelStateMemory(object->current);
    if (object->cacheBuffer) {
        LtData held{};
        const LtStatus status =
            LiScreenBufferGetControl(object->cacheBuffer, LI_CONTROL_SCREEN_BUFFER_MEMORY, &held);
        if (Failed(status))
            return status;
        total += held.value.n32;
    }
    *value = LtData{};
    value->type = LtTypeNat32;
    // Clamped, not truncated: a total of 0x100000010 is answered as 0xFFFFFFFF, where a plain cast
    // would give 0x10.
    value->value.n32 = total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<LtNat32>(total);
    return 0;
}

// Makes the object current only while the pass executes, then puts the former one back whatever
// the status, so callers keep their own current object.
LtStatus LiIIRObjectRegenerate(LtIIRObject object)
{
    LtIIRObject previous = g_current;
    g_current = object;
    const LtStatus status = LiExecute(kRlIIRCacheRenderingPass);
    g_current = previous;
    return status;
}

LtStatus LiIIRObjectDiskCache(LtIIRObject object, const char *path)
{
    if (!object)
        return kRlIIRBad;
    try {
        // The copy is the only step that can throw, and it comes before any change, so running out
        // of memory leaves the old path and the count as they were. A null path is kept as an
        // empty one.
        std::string copy = path ? path : "";
        // The count includes the terminating null: replacing "abc" by "ab" takes away 4 and adds
        // 3. The flag keeps the first call from taking away a byte that was never added.
        if (object->hasDiskCachePath)
            object->memoryCount -= static_cast<LtNat32>(object->diskCachePath.size() + 1);
        object->diskCachePath.swap(copy);
        object->hasDiskCachePath = true;
        object->memoryCount += static_cast<LtNat32>(object->diskCachePath.size() + 1);
    } catch (const std::bad_alloc &) {
        return kRlIIRNoMemory;
    }
    return 0;
}

LtStatus LiIIRObjectSave(LtIIRObject, const char *)
{
    return kRlIIRNotSupported;
}

LtStatus LiIIRObjectLoad(LtIIRObject)
{
    return 0;
}

LtStatus LiPrimitiveSetIIRObject(void *, LtIIRObject)
{
    return kRlIIRNotSupported;
}

// Leaves the limit as it is, so capturing goes on beyond it and RlIIRMemoryCheck asks again at its
// next call over the limit.
LtStatus RlIIRDefaultCacheFull(LtIIRObject, LtNat32 *, LtNat32 *decision, const LtData *)
{
    if (decision)
        *decision = kRlIIRKeepCapturing;
    return 0;
}

LtStatus RlIIRDiscardAtLimit(LtIIRObject, LtNat32 *, LtNat32 *decision, const LtData *)
{
    if (decision)
        *decision = kRlIIRDiscard;
    return 0;
}

// One function serves all objects. Refusing null here is what lets RlIIRMemoryCheck call it
// without a test.
LtStatus RlIIRCacheFullSet(LtIIRCacheFullFunc function)
{
    if (!function)
        return kRlIIRBad;
    g_cacheFull = function;
    return 0;
}

LtIIRCacheFullFunc RlIIRCacheFullGet(void)
{
    return g_cacheFull;
}

void RlIIRModelStateDrop(RlIIRObject *object)
{
    if (!object)
        return;
    // In material-edit mode both fields hold the same state, which must be destroyed only once.
    if (object->current && object->current != object->reference)
        LiModelStateDestroy(object->current);
    if (object->reference)
        LiModelStateDestroy(object->reference);
    object->current = object->reference = nullptr;
}

LtStatus RlIIRModelStateTakeReference(RlIIRObject *object)
{
    if (!object)
        return kRlIIRBad;
    // Dropped before the new state is taken, so after a failed store there is no reference and
    // RlIIRModelStateTakeCurrent answers 18.
    RlIIRModelStateDrop(object);
    LtStatus status = 0;
    object->reference = StoredState(&status);
    return status;
}

namespace
{

constexpr LtNat32 kAllClasses = 0x50000, kGeometryClass = 0x50002, kListAspect = 0x50004;
constexpr LtNat32 kTagShare = 0x2000A, kContract = 0x2000B;
constexpr LtStatus kGeometryChanged = 0x20000002;
constexpr LtNat32 kGeometryChangedMessage = 1174;
constexpr LtNat32 kRecordedControlsClass = 0x50009, kShadowFlags = 0x50007;

// Hands the status back unchanged, so a caller can report the reason and return in one statement.
LtStatus GeometryChanged(LtStatus status, const char *reason)
{
    LiDiagnosticBegin(status, kGeometryChangedMessage, kRlIIRModule);
    LiDiagnosticString(reason);
    LiDiagnosticEnd();
    return status;
}

LtModelState StoredState(LtStatus *status)
{
    LtModelState state = LiModelStateCreate();
    if (!state) {
        *status = kRlIIRNoMemory;
        return nullptr;
    }
    // The recorded controls: the shadow flags, whose change counts as a
    // change of the lights.
    LtModelStateClass controls = LiModelStateGetClass(state, kRecordedControlsClass);
    // Without the controls class the state is stored without the flags, which is no error. With
    // it, the flags object has to be added before the store below.
    LtModelStateObject flags = controls ? LiModelStateObjectCreateInstance(controls, kShadowFlags) : nullptr;
    *status = !controls ? 0 : !flags ? kRlIIRNoMemory : LiModelStateClassAddObject(controls, flags);
    if (!*status)
        *status = LiModelStateStore(state, kAllClasses, nullptr);
    // Any non-zero status gives up the state, not only one with the failure bit, so a state that
    // is returned always comes with status 0.
    if (*status) {
        LiModelStateDestroy(state);
        return nullptr;
    }
    return state;
}

} // namespace

// Keeps the two values that RlIIRGeometryCompare later holds against the live controls.
LtStatus RlIIRGeometryControlsRecord(RlIIRObject *object)
{
    if (!object)
        return kRlIIRBad;
    LtData v{};
    if (LtStatus status = LiControlGet(kContract, &v))
        return status;
    object->contractGeometry = v.value.n32;
    if (LtStatus status = LiControlGet(kTagShare, &v))
        return status;
    object->groupTagShare = v.value.n32;
    return 0;
}

// Stops at the first reason found: the primitive lists, then the two controls. The controls are
// read live and compared with the object's record, not looked up in either state.
LtStatus RlIIRGeometryCompare(RlIIRObject *object, LtModelState reference, LtModelState fresh)
{
    if (!object || !reference || !fresh)
        return kRlIIRBad;
    LtData aspect{};
    aspect.type = LtTypeEnum;
    aspect.value.n32 = kListAspect;
    LtData result{};
    LtStatus status = LiModelStateCompare(reference, fresh, kGeometryClass, 0, &aspect, &result);
    if (Failed(status))
        return GeometryChanged(status, "Unknown");
    // An answer of 0x50000 is the one taken as agreement of the lists. Any other value counts as
    // changed geometry.
    if (result.value.n32 != kAllClasses)
        return GeometryChanged(kGeometryChanged, "Primitive list");
    LtData v{};
    status = LiControlGet(kContract, &v);
    if (status)
        return GeometryChanged(status, "Unknown");
    if (v.value.n32 != object->contractGeometry)
        return GeometryChanged(kGeometryChanged, "LI_CONTROL_CONTRACT_GEOMETRY");
    status = LiControlGet(kTagShare, &v);
    if (status)
        return GeometryChanged(status, "Unknown");
    if (v.value.n32 != object->groupTagShare)
        return GeometryChanged(kGeometryChanged, "LI_CONTROL_GROUP_PRIMITIVE_TAG_SHARE");
    return 0;
}

LtStatus RlIIRModelStateTakeCurrent(RlIIRObject *object, bool editMode)
{
    if (!object || !object->reference)
        return kRlIIRBad;
    if (object->current && object->current != object->reference)
        LiModelStateDestroy(object->current);
    // Cleared before anything can fail, so no error path leaves a pointer to the destroyed state.
    object->current = nullptr;
    if (editMode) {
        // An alias, not a second state. This is why the other functions compare the two pointers
        // before they destroy the current one.
        object->current = object->reference;
        return 0;
    }
    LtStatus status = 0;
    LtModelState fresh = StoredState(&status);
    if (!fresh)
        return status;
    status = RlIIRGeometryCompare(object, object->reference, fresh);
    if (status) {
        // The new state belongs to this function until it is assigned to the object, so a refused
        // one is destroyed here.
        LiModelStateDestroy(fresh);
        return status;
    }
    object->current = fresh;
    return 0;
}

LtStatus RlIIRViewRecord(RlIIRObject *object)
{
    if (!object)
        return kRlIIRBad;
    LtView current = LiViewGet();
    if (!current)
        return kRlIIRBad;
    // Recorded as the render will see it: a clipping or size set since the
    // view was last evaluated is in the record, as in the view a later
    // scene-change test evaluates and compares with it.
    if (LtStatus status = LiViewEvaluate(current); status & 0x2)
        return status;
    LtView copy = LiViewCopy(current);
    if (!copy)
        return kRlIIRNoMemory;
    // The old view is destroyed only once the copy exists, so a failed evaluation or copy keeps
    // the previous record.
    if (object->view)
        LiViewDestroy(object->view);
    object->view = copy;
    return 0;
}

// Works on a temporary state and leaves the object's own states alone. Except for a missing object
// and a failed geometry comparison, whatever prevents an answer is treated as a need to
// regenerate.
LtStatus RlIIRSceneChanged(RlIIRObject *object, bool viewOnly)
{
    constexpr LtStatus kRegenerate = 0x28000002;
    constexpr LtNat32 kViewAspects = 0x3FFFFFF, kAllowed = 0x8000 | 0x2000000;
    if (!object)
        object = g_current;
    if (!object)
        return kRlIIRBad;
    if (!viewOnly) {
        if (!object->reference)
            return kRegenerate;
        LtStatus status = 0;
        LtModelState fresh = StoredState(&status);
        if (!fresh)
            return kRegenerate;
        status = RlIIRGeometryCompare(object, object->reference, fresh);
        LiModelStateDestroy(fresh);
        if (status)
            return status;
    }
    LtView current = LiViewGet();
    if (!object->view || !current)
        return kRegenerate;
    if (LiViewEvaluate(current) & 0x2)
        return kRegenerate;
    LtNat32 differences = 0;
    // Differences outside the two allowed bits force a regeneration: 0x8000 alone passes, while
    // 0x8001 leaves 0x1 after masking and does not. A failed comparison counts the same way.
    if ((LiViewCompare(object->view, current, kViewAspects, &differences) & 0x2) || (differences & ~kAllowed))
        return kRegenerate;
    return 0;
}

LtStatus RlIIRModelStateCommit(RlIIRObject *object, bool reshaded, LtStatus status, bool editMode)
{
    if (!object)
        return status;
    // In material-edit mode the current state is the reference itself.
    if (editMode) {
        // Only the alias is dropped here. The state lives on as the reference.
        if (object->current == object->reference)
            object->current = nullptr;
        return status;
    }
    if (object->current && object->current != object->reference) {
        // The status must be exactly 0, so an interrupted run (0x40) also keeps the old reference
        // although it is not a failure.
        if (status == 0 && reshaded) {
            if (object->reference)
                LiModelStateDestroy(object->reference);
            // Ownership moves to the reference. Clearing the current field below leaves the state
            // with one owner.
            object->reference = object->current;
        } else {
            LiModelStateDestroy(object->current);
        }
    }
    object->current = nullptr;
    return status;
}

// The cache buffer, disk-cache path, controls and cache state stay. With reference and view gone,
// RlIIRSceneChanged asks for a regeneration until both are recorded again.
void RlIIRObjectDiscardCache(RlIIRObject *object)
{
    if (!object)
        return;
    if (object->surfaces)
        object->surfaces->Clear();
    RlIIRModelStateDrop(object);
    if (object->view)
        LiViewDestroy(object->view);
    object->view = nullptr;
    object->sampleMemory = 0;
    object->valid = 0;
}

LtStatus RlIIRMemoryCheck(RlIIRObject *object, bool regenerating, LtNat32 *statusWord)
{
    if (!object)
        return kRlIIRBad;
    // A limit of 0 means that no limit is applied.
    if (object->control5 == 0 || !regenerating)
        return 0;
    LtData figure{};
    figure.type = LtTypeNat32;
    LtStatus status = 0;
    // Without a cache buffer the plane figure stays 0 and the sample memory alone is held against
    // the limit.
    if (object->cacheBuffer) {
        status =
            LiScreenBufferGetControl(object->cacheBuffer, LI_CONTROL_SCREEN_BUFFER_PLANE_MEMORY, &figure);
        if (Failed(status))
            return status;
    }
    // Reaching the limit exactly still passes: with a limit of 1000 and 600 of samples, planes of
    // 400 pass and 401 call the cache-full function. The sum is made in 64 bits so that it cannot
    // wrap to a small value.
    if (uint64_t{object->control5} >= uint64_t{object->sampleMemory} + figure.value.n32)
        return 0;
    // Once a decision other than to keep capturing stands, the function is not asked again.
    if (object->cacheState != 0 && object->cacheState != kRlIIRKeepCapturing)
        return status;
    // The function may change the limit through the pointer. A decision it leaves untouched stays
    // 0, which keeps capturing.
    LtNat32 limit = object->control5, decision = 0;
    const LtStatus answer = g_cacheFull(object, &limit, &decision, &figure);
    if (Failed(answer))
        return answer;
    // Kept before it is examined, so an unsupported decision also stops later calls of the
    // function.
    object->cacheState = decision;
    switch (decision) {
    case 0:
    case kRlIIRKeepCapturing:
        // The limit the function answered becomes control 5 itself, so later checks and
        // LiIIRObjectGetControl see the new value.
        object->control5 = limit;
        return 0;
    case kRlIIRInterruptAndDiscard:
        if (statusWord)
            *statusWord |= kRlIIRInterrupted;
        [[fallthrough]];
    case kRlIIRDiscard:
        object->control5 = limit;
        RlIIRObjectDiscardCache(object);
        // Carries 0x40 without the failure bit, so a caller has to test for that bit to learn that
        // the cache was emptied.
        return status | kRlIIRInterrupted;
    default:
        return kRlIIRNotSupported;
    }
}

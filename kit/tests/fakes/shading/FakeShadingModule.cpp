/*
 * Registers callbacks that make the model-state classes snapshot plain numbers instead of scene
 * data. A class store turns each entry of the class's live table into an object whose item is a
 * heap-allocated long; the object callbacks refresh, hand out, compare and release that item. They
 * all work on one static scene, whose liveItems rises with each allocation and falls with each
 * release, so a balanced run ends at the count it began with.
 */
#include "FakeShadingModule.h"
#include "ss_entry.h"
#include "sh_state.h"

// Plain store and compare over the built-in model-state classes.

FakeModelStateScene &FakeModelState()
{
    static FakeModelStateScene scene;
    return scene;
}

namespace
{

long *NewItem(long value)
{
    ++FakeModelState().liveItems;
    return new long(value);
}

long *NewItem(LtNat32 classId, LtNat32 objectId)
{
    // Indexing by class adds an empty table for a class not seen before. An object id missing from
    // the table snapshots as 0, and so compares the same as a live value of 0.
    const auto &live = FakeModelState().live[classId];
    auto found = live.find(objectId);
    return NewItem(found == live.end() ? 0 : found->second);
}

void ReleaseItem(LtModelStateObject object)
{
    // Clearing the pointer after the delete makes a second release do nothing, so the count drops
    // once per item.
    if (object->item) {
        --FakeModelState().liveItems;
        delete static_cast<long *>(object->item);
        object->item = nullptr;
    }
}

const char *Label(LtNat32 classId)
{
    // The six classes labelled here are the ones that get ClassStore below, so a forced failure
    // has a label to post.
    switch (classId) {
    case kRlClassMaterials:
        return "MATERIALS";
    case kRlClassGeometry:
        return "GEOMETRY";
    case kRlClassToneShaders:
        return "TONE SHADERS";
    case kRlClassLights:
        return "LIGHTS";
    case kRlClassLightGroups:
        return "LIGHT GROUPS";
    case kRlClassTextureSpaces:
        return "TEXTURE SPACES";
    default:
        return "";
    }
}

LtStatus ClassStore(void *record, LtNat32, const LtData *)
{
    auto *instance = static_cast<LtModelStateClass>(record);
    // A class in any state but freshly created is first emptied through the destroy callback
    // registered for it. With none registered the status counts as 0 and the store goes on.
    if (instance->status != kRlModelStateCreated) {
        LtFunc purge = nullptr;
        LiModelStateClassGetCallBack(instance->classId, kRlModelStateDestroy, &purge);
        if (LtStatus status = purge ? reinterpret_cast<RlModelStateDestroyFunc>(purge)(instance) : 0) {
            instance->status = kRlModelStateStoreFailed;
            return status;
        }
        instance->status = kRlModelStateCreated;
    }
    // The forced failure comes after the purge, so a class stored earlier has already been through
    // its destroy callback when it fails.
    if (FakeModelState().failingStores.count(instance->classId)) {
        LiDiagnosticBegin(0x20000000, 1167, 5);
        LiDiagnosticString(Label(instance->classId));
        LiDiagnosticEnd();
        instance->status = kRlModelStateStoreFailed;
        return 0x28000000;
    }
    for (const auto &[id, value] : FakeModelState().live[instance->classId]) {
        LtModelStateObject object = LiModelStateObjectCreateInstance(instance, id);
        if (!object)
            return 0x40000006;
        object->item = NewItem(value);
        // The object is dropped when its id is already present or the add fails. Its item is
        // released first, which keeps liveItems right.
        if (LiModelStateClassGetObject(instance, id) || LiModelStateClassAddObject(instance, object) != 0) {
            ReleaseItem(object);
            LiModelStateObjectDestroyInstance(object);
        }
    }
    instance->status = kRlModelStateStored;
    return 0;
}

LtStatus ObjectStore(void *record, LtNat32, const LtData *)
{
    auto *object = static_cast<LtModelStateObject>(record);
    // The old item goes before the new one is made; without this, each repeated store would leak a
    // long and leave liveItems too high.
    ReleaseItem(object);
    object->item = NewItem(object->classId, object->id);
    return 0;
}

LtStatus ObjectUpdate(void *record, LtNat32, LtNat32, void *)
{
    return ObjectStore(record, 0, nullptr);
}

// The answer points at the object's own item, not at a copy, so it holds only until the next
// store, update or destroy of that object.
LtStatus ObjectEnquire(void *record, LtNat32, LtNat32, void *, LtData *result)
{
    *result = RlDataPointer(static_cast<LtModelStateObject>(record)->item);
    return 0;
}

LtStatus ObjectCompare(void *first, void *second, LtNat32, LtNat32, const LtData *, LtData *result)
{
    auto *a = static_cast<LtModelStateObject>(first);
    auto *b = static_cast<LtModelStateObject>(second);
    if (!a || !b) {
        *result = RlDataNat32(kRlModelStateNotComparable, LtTypeEnum);
        return 0x40000012;
    }
    // Sameness needs an item on both sides, so two objects without items count as different. Items
    // 5 and 5 give the same, 5 and 6 different.
    const bool same = a->item && b->item && *static_cast<long *>(a->item) == *static_cast<long *>(b->item);
    *result = RlDataNat32(same ? kRlModelStateSame : kRlModelStateDifferent, LtTypeEnum);
    return 0;
}

LtStatus ObjectDestroy(void *record)
{
    ReleaseItem(static_cast<LtModelStateObject>(record));
    return 0;
}

} // namespace

LtStatus FakeModelStateClassesInstall(void)
{
    // The kinds each class takes from the shading services (bits: 1 store,
    // 2 update, 4 enquire, 8 compare, 16 destroy), at class and object
    // level; the machinery's defaults serve the rest.
    struct Kinds
    {
        LtNat32 classId, classKinds, objectKinds;
    };
    static constexpr Kinds kClasses[] = {
        {kRlClassView, 0, 1 | 8 | 16},
        {kRlClassForeground, 0, 1 | 4 | 8 | 16},
        {kRlClassBackground, 0, 1 | 4 | 8 | 16},
        {kRlClassLights, 1, 4 | 8 | 16},
        {kRlClassMaterials, 1 | 16, 2 | 4 | 8 | 16},
        {kRlClassTextureSpaces, 1 | 16, 2 | 4 | 8 | 16},
        {kRlClassGeometry, 1, 4 | 8 | 16},
        {kRlClassToneShaders, 1, 4 | 8 | 16},
        {kRlClassControls, 0, 1 | 2 | 4 | 8 | 16},
        {kRlClassLightGroups, 1, 8 | 16},
    };
    // Slots 1 to 3 are null at class level; no classKinds mask above selects them.
    const LtFunc classCallbacks[5] = {reinterpret_cast<LtFunc>(ClassStore), nullptr, nullptr, nullptr,
                                      reinterpret_cast<LtFunc>(RlModelStateClassPurge)};
    const LtFunc objectCallbacks[5] = {
        reinterpret_cast<LtFunc>(ObjectStore), reinterpret_cast<LtFunc>(ObjectUpdate),
        reinterpret_cast<LtFunc>(ObjectEnquire), reinterpret_cast<LtFunc>(ObjectCompare),
        reinterpret_cast<LtFunc>(ObjectDestroy)};
    // Statuses are combined with OR, so 0 means every registration succeeded, while a nonzero
    // result may mix several codes.
    LtStatus status = 0;
    // Bit i selects slot i of the callback arrays and the kind kRlModelStateStore + i. For
    // materials, classKinds 1 | 16 has bits 0 and 4 set, which installs ClassStore and
    // RlModelStateClassPurge.
    for (const Kinds &k : kClasses)
        for (LtNat32 i = 0; i < 5; ++i) {
            if (k.classKinds & (1u << i))
                status |= LiModelStateClassSetCallBack(k.classId, kRlModelStateStore + i, classCallbacks[i]);
            if (k.objectKinds & (1u << i))
                status |=
                    LiModelStateObjectSetCallBack(k.classId, kRlModelStateStore + i, objectCallbacks[i]);
        }
    return status;
}

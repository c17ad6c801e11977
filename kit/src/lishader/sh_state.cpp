// Model states: the class registry, state, class-instance and object
// records, and the default callbacks that store, update, enquire, compare
// and destroy over the three levels. The registry and the state-id counter
// hang off the shading context (its first model-state word), so they live
// from the shading module's initialise step to its terminate step.
#include "sh_state.h"
#include "limemman.h"
#include "lishader.h"

#include <cstring>

// Asked at run time for the object size of the view class, the one built-in class whose size is
// not a constant in kBuiltIns.
LI_EXPORT LtNat32 LiViewSize(void);

namespace
{

constexpr LtNat32 kModule = 5;
// The bits matter as well as the values, because several callers join statuses with a bitwise or.
// A combined result can therefore equal none of these constants, so test it against zero rather
// than for equality.
constexpr LtStatus kBadArgument = 0x40000012, kNoMemory = 0x40000006, kFailed = 0x28000000,
                   kNoClassId = 0x68000012, kUnknown = 256;
// Diagnostics (1167, a failed store of a built-in class, is the class
// callbacks' own).
constexpr LtNat32 kDiagObjectWithoutClass = 1168, kDiagStateEnquiry = 1169, kDiagEmptyClass = 1170,
                  kDiagClassNotHeld = 1171, kDiagNotFiled = 1172, kDiagCompareFailed = 1173;
// The memory estimate's fixed parts: a state, a class instance, an object
// record, a GEOMETRY object's primitive copy.
constexpr LtNat32 kStateBytes = 88, kClassBytes = 92, kObjectBytes = 4, kGeometryCopyBytes = 44;
// The kit's estimate of one shader's size, which several object sizes are
// made of.
constexpr LtNat32 kShaderBytes = 32;
// The length of the one answer buffer that RlModelStateInitialise allocates, counted in LtNat32
// words and not in bytes.
constexpr LtNat32 kAnswerWords = 14;
// What a walk's visitor answers to end the walk early without a failure.
constexpr LtStatus kStopWalk = 1;

// One registered class. The entry owns both callback tables. Class instances and objects keep
// plain pointers to them, so a callback changed here takes effect for all instances of the class
// at once.
struct RegistryEntry
{
    LtNat32 classId;
    // Counts the instances that exist now. LiModelStateClassCreateInstance raises it and also uses
    // the new value as the instance id, and LiModelStateClassDestroyInstance lowers it.
    LtNat32 live;
    // Bytes that LiModelStateMemory adds for each object of the class. It only feeds that
    // estimate, and no allocation here is sized by it.
    LtNat32 objectSize;
    RlModelStateCallbacks *classCallbacks;
    RlModelStateCallbacks *objectCallbacks;
};

// The free lists the built-in classes draw their items from, by
// identifier, with the item sizes they are made for.
struct ItemList
{
    LtNat32 id;
    LtNat32 size;
};
constexpr ItemList kItemLists[] = {{0x5000D, 8 + sizeof(LtData)},
                                   {0x5000E, 64},
                                   {0x5000F, 16},
                                   {0x50010, 24},
                                   {0x50011, 64},
                                   {0x50012, 16},
                                   {0x50014, 24},
                                   {0x50015, 24}};
// The length of kItemLists and of Module::itemLists. The two arrays share their index, so a new
// identifier needs only a new row in the table.
constexpr size_t kItemListCount = sizeof(kItemLists) / sizeof(kItemLists[0]);

// Everything the model states share within one shading context. It is zeroed on creation, so that
// a partly finished initialise leaves null pointers behind instead of garbage.
struct Module
{
    // The id the next state receives. It starts at 1 because 0 is the answer of LiModelStateGetId
    // for a missing state.
    LtNat32 counter;
    // Handle of a circular list of RegistryEntry records, null while no class is registered. A
    // walk ends when it meets the handle again, not at a null link.
    RlGenericReference *registry;
    LtNat32 *answer;
    RlFreeList *itemLists[kItemListCount];
    void *lightGroup;
};

// Null without a shading context, and also before initialise and after terminate. Callers must
// test the result, since most entry points can be reached in those phases.
Module *TheModule()
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? static_cast<Module *>(c->modelState[0]) : nullptr;
}

RegistryEntry *Find(LtNat32 classId)
{
    Module *m = TheModule();
    // Id 0 means no class throughout, so it is turned away before the search. Callers rely on
    // this: an object created for a null instance looks up class 0 and fails here.
    if (!m || !m->registry || classId == 0)
        return nullptr;
    RlGenericReference *n = m->registry;
    do {
        auto *e = static_cast<RegistryEntry *>(n->data);
        if (e->classId == classId)
            return e;
        n = n->next;
    } while (n != m->registry);
    return nullptr;
}

// Returns the address of the slot, so that one lookup serves both reading and writing. A null
// answer means no table or an unknown kind, whereas a known kind with no callback gives a valid
// address holding null.
LtFunc *Slot(RlModelStateCallbacks *table, LtNat32 kind)
{
    if (!table)
        return nullptr;
    switch (kind) {
    case kRlModelStateStore:
        return &table->store;
    case kRlModelStateUpdate:
        return &table->update;
    case kRlModelStateEnquire:
        return &table->enquire;
    case kRlModelStateCompare:
        return &table->compare;
    case kRlModelStateDestroy:
        return &table->destroy;
    default:
        return nullptr;
    }
}

template <typename F>
F As(LtFunc f)
{
    return reinterpret_cast<F>(f);
}

// Objects are filed under this key and not under their raw id, which differs for id 0. Each tree
// access that starts from an object id has to pass through here, or the object of id 0 is not
// found.
LtNat32 Key(LtNat32 objectId)
{
    return objectId ? objectId : kRlModelStateKeyOfIdZero;
}

void SetEnum(LtData *result, LtNat32 value)
{
    if (result)
        *result = RlDataNat32(value, LtTypeEnum);
}

void SetList(LtData *result, RlGenericReference *list)
{
    if (result)
        *result = RlDataPointer(list);
}

// A missing result, or one that holds something other than an enum, counts as not comparable. A
// full comparison called without a result thus stops after the membership test, since the answer
// can never read as same.
LtNat32 Answer(const LtData *result)
{
    return result && result->type == LtTypeEnum ? result->value.n32 : kRlModelStateNotComparable;
}

// A missing selector means a full comparison. The state and class levels pass null downwards for
// this reason, so that each lower level compares completely whatever the caller selected at the
// top.
LtNat32 Selector(const LtData *selector)
{
    return selector ? selector->value.n32 : kRlSelectFull;
}

// Sends one diagnostic as a closed sequence: begin, the optional operation name, the numbers in
// the order given, end. With a count of 0 the values pointer is not read and may be null.
void Post(LtStatus status, LtNat32 message, const char *operation, const LtNat32 *values, int count)
{
    LiDiagnosticBegin(status, message, kModule);
    if (operation)
        LiDiagnosticString(operation);
    for (int i = 0; i < count; ++i)
        LiDiagnosticNat32(values[i]);
    LiDiagnosticEnd();
}

// Files a result list with the state, which then owns it, and drops the one before. A list handed
// to a caller therefore lasts only until the next call that replaces it or until the state is
// destroyed. Without a state there is no owner, and the list is destroyed at once.
void ReplaceChanges(LtModelState state, RlGenericReference *list)
{
    if (!state) {
        LiGenericReferenceDestroy(list, nullptr);
        return;
    }
    LiGenericReferenceDestroy(state->changes, nullptr);
    state->changes = list;
}

// Calls visit for each class instance in walk order (the one appended last
// first, then from the oldest), stopping at the first non-zero status.
template <typename F>
LtStatus ForEachClass(LtModelState state, F visit)
{
    RlGenericReference *n = state ? state->classes : nullptr;
    if (!n)
        return 0;
    do {
        // The successor is read before the visit, so a visitor may free the class instance itself.
        // It must leave the list nodes alone, because the loop still compares against
        // state->classes to find its end.
        RlGenericReference *next = n->next;
        if (LtStatus status = visit(static_cast<LtModelStateClass>(n->data)))
            return status;
        n = next;
    } while (n != state->classes);
    return 0;
}

// Calls visit for each object in ascending key order, stopping at the first
// non-zero status, after an object of id 0, or when the walk would start
// again.
template <typename F>
LtStatus ForEachObject(LtModelStateClass instance, F visit)
{
    LtNat32 first = 0;
    if (!instance || LiBinaryTreeGetFirstNode(instance->objects, &first) != 0)
        return 0;
    LtNat32 key = first;
    // The visitor must leave the object filed and alive: its id is read after the visit, and the
    // next key is looked up from the current one. RlModelStateClassPurge, which removes while
    // walking, has its own loop for that reason.
    for (;;) {
        void *data = nullptr;
        LiBinaryTreeGetData(instance->objects, key, &data);
        auto *object = static_cast<LtModelStateObject>(data);
        if (object) {
            if (LtStatus status = visit(object))
                return status;
            if (object->id == 0)
                return 0;
        }
        LtNat32 next = 0;
        // Three ways to end: no successor, a successor equal to the first key, or one equal to the
        // current key. The last two keep the loop finite if the tree answers with a key already
        // visited.
        if (LiBinaryTreeGetNextNode(key, instance->objects, &next) != 0 || next == first || next == key)
            return 0;
        key = next;
    }
}

// Finds an object by id, with null for a missing instance as well as for an id that is not filed.
// Callers can pass the result of a failed class lookup straight in.
LtModelStateObject ObjectUnder(LtModelStateClass instance, LtNat32 objectId)
{
    void *data = nullptr;
    if (!instance || LiBinaryTreeGetData(instance->objects, Key(objectId), &data) != 0)
        return nullptr;
    return static_cast<LtModelStateObject>(data);
}

bool HasObjects(LtModelStateClass instance)
{
    LtNat32 first = 0;
    return instance && LiBinaryTreeGetFirstNode(instance->objects, &first) == 0;
}

// Gives null both for an unregistered class and for an empty slot. Where the two need different
// statuses, as in DefaultStateCompare, the caller asks Find as well.
LtFunc ClassCallback(LtNat32 classId, LtNat32 kind)
{
    RegistryEntry *e = Find(classId);
    LtFunc *slot = e ? Slot(e->classCallbacks, kind) : nullptr;
    return slot ? *slot : nullptr;
}

LtFunc ObjectCallback(LtNat32 classId, LtNat32 kind)
{
    RegistryEntry *e = Find(classId);
    LtFunc *slot = e ? Slot(e->objectCallbacks, kind) : nullptr;
    return slot ? *slot : nullptr;
}

// Frees a class instance that its state holds: class destroy callback, live
// count, tree, record.
LtStatus DestroyHeldClass(LtModelStateClass instance)
{
    RegistryEntry *e = Find(instance->classId);
    if (!e)
        return kBadArgument;
    // The callback runs while the instance is still whole, since it needs the tree to reach the
    // objects. If it fails, the instance is not freed and the status goes back to the caller.
    if (e->classCallbacks->destroy)
        if (LtStatus status = As<RlModelStateDestroyFunc>(e->classCallbacks->destroy)(instance))
            return status;
    return LiModelStateClassDestroyInstance(instance);
}

// Default state callbacks.

LtStatus DefaultStateStore(void *record, LtNat32 mode, const LtData *data)
{
    auto *state = static_cast<LtModelState>(record);
    if (!state)
        return kBadArgument;
    // Two ways to store. A full store walks the classes in list order and carries on past
    // failures, joining their statuses. A selection follows the fixed order below and returns at
    // the first failure.
    if (mode == kRlSelectFull || !data) {
        // Taken for the use it holds over the stores; the list itself is
        // the GEOMETRY store's to read.
        LiRenderPrimitiveListGet();
        LtStatus status = 0;
        // In a fresh state the walk begins with the light groups, which were added last, and goes
        // on from the view. Materials were added before geometry, so they are also stored before
        // it here.
        ForEachClass(state, [&](LtModelStateClass instance) -> LtStatus {
            RegistryEntry *e = Find(instance->classId);
            if (!e)
                status |= kBadArgument;
            else if (e->classCallbacks->store)
                status |= As<RlModelStateStoreFunc>(e->classCallbacks->store)(instance, mode, data);
            return status & 0x40 ? status : 0;
        });
        // Reached whether or not a class failed, so each use taken above is given back.
        status |= LiRenderPrimitiveListRelease();
        return status;
    }
    // A selection: bits in the order that stores MATERIALS before GEOMETRY.
    static constexpr struct
    {
        LtNat32 bit, classId;
    } kOrder[] = {{0x1, kRlClassView},
                  {0x10, kRlClassLights},
                  {0x40, kRlClassToneShaders},
                  {0x100, kRlClassControls},
                  {0x80, kRlClassLightGroups},
                  {0x8, kRlClassMaterials},
                  {0x200, kRlClassTextureSpaces},
                  {0x20, kRlClassGeometry}};
    // The bits in the data choose the classes and the table decides the order. With the value
    // 0x28, bits 0x8 and 0x20 are set, so materials are stored first and geometry second. A class
    // the state does not hold, or one without a store callback, is passed over without an error.
    for (const auto &o : kOrder) {
        if (!(data->value.n32 & o.bit))
            continue;
        LtModelStateClass instance = LiModelStateGetClass(state, o.classId);
        LtFunc store = instance ? ClassCallback(o.classId, kRlModelStateStore) : nullptr;
        if (store)
            if (LtStatus status = As<RlModelStateStoreFunc>(store)(instance, mode, data))
                return status;
    }
    return 0;
}

LtStatus DefaultStateUpdate(void *record, LtNat32 classId, LtNat32 objectId, void *argument)
{
    // Each class receives its own id in place of the one passed in, and a class without an update
    // callback counts as done. The first failure ends the walk, leaving the later classes not
    // updated.
    return ForEachClass(static_cast<LtModelState>(record), [&](LtModelStateClass instance) -> LtStatus {
        RegistryEntry *e = Find(instance->classId);
        if (!e)
            return kBadArgument;
        (void)classId;
        LtFunc update = e->classCallbacks->update;
        return update ? As<RlModelStateUpdateFunc>(update)(instance, instance->classId, objectId, argument)
                      : 0;
    });
}

LtStatus DefaultStateEnquire(void *, LtNat32, LtNat32, void *, LtData *result)
{
    // A state has no default answer of its own to an enquiry. Until a caller installs an enquire
    // callback on the state, each enquiry without a class id ends here with a diagnostic and a
    // null list.
    Post(0x40000000, kDiagStateEnquiry, nullptr, nullptr, 0);
    SetList(result, nullptr);
    return kFailed;
}

// Same when both states hold classes of the same ids.
LtNat32 ClassMembership(LtModelState first, LtModelState second)
{
    auto heldByOther = [](LtModelState a, LtModelState b) {
        return ForEachClass(a, [&](LtModelStateClass c) -> LtStatus {
                   return LiModelStateGetClass(b, c->classId) ? 0 : 1;
               }) == 0;
    };
    // Both directions are needed. If the first state holds classes 1 and 2 and the second holds 1,
    // 2 and 3, the first test passes, and only the second one finds that class 3 is missing.
    return heldByOther(first, second) && heldByOther(second, first) ? kRlModelStateSame
                                                                    : kRlModelStateDifferent;
}

LtStatus DefaultStateCompare(void *firstRecord, void *secondRecord, LtNat32, LtNat32, const LtData *selector,
                             LtData *result)
{
    auto *first = static_cast<LtModelState>(firstRecord);
    auto *second = static_cast<LtModelState>(secondRecord);
    const LtNat32 select = Selector(selector);
    // Compares two instances of one class completely and leaves the answer in the caller's result.
    // An unregistered class gives kBadArgument, a registered one without a compare callback gives
    // kFailed.
    auto compareClass = [&](LtModelStateClass a, LtModelStateClass b) -> LtStatus {
        LtFunc compare = ClassCallback(a->classId, kRlModelStateCompare);
        if (!Find(a->classId))
            return kBadArgument;
        if (!compare)
            return kFailed;
        return As<RlModelStateCompareFunc>(compare)(a, b, a->classId, 0, nullptr, result);
    };
    switch (select) {
    case kRlSelectFull:
    case kRlSelectMembership: {
        // Membership is settled first, which also guarantees that the lookup in the second state
        // below finds an instance for each class of the first.
        SetEnum(result, ClassMembership(first, second));
        if (select == kRlSelectMembership || Answer(result) != kRlModelStateSame)
            return 0;
        LtStatus status = ForEachClass(first, [&](LtModelStateClass a) -> LtStatus {
            if (LtStatus status = compareClass(a, LiModelStateGetClass(second, a->classId)))
                return status;
            return Answer(result) != kRlModelStateSame ? kStopWalk : 0;
        });
        // kStopWalk only says that a difference was found. The answer is already in the result, so
        // the comparison itself succeeded and 0 is returned.
        return status == kStopWalk ? 0 : status;
    }
    case kRlSelectCommon: {
        // Preset to same, so two states with no class in common compare as same. Classes held by
        // only one side have no influence on this selection.
        SetEnum(result, kRlModelStateSame);
        LtStatus status = ForEachClass(first, [&](LtModelStateClass a) -> LtStatus {
            LtModelStateClass b = LiModelStateGetClass(second, a->classId);
            if (!b)
                return 0;
            if (LtStatus s = compareClass(a, b))
                return s;
            return Answer(result) != kRlModelStateSame ? kStopWalk : 0;
        });
        return status == kStopWalk ? 0 : status;
    }
    case kRlSelectSecondOnly:
    case kRlSelectFirstOnly:
    case kRlSelectChanged: {
        RlGenericReference *list = nullptr;
        // The walk runs over the side whose classes are to be listed. For second-only the roles
        // are swapped; for first-only and changed the first state is walked, and classes missing
        // from the second are not reported as changed.
        LtModelState from = select == kRlSelectSecondOnly ? second : first;
        LtModelState other = select == kRlSelectSecondOnly ? first : second;
        LtStatus status = ForEachClass(from, [&](LtModelStateClass a) -> LtStatus {
            LtModelStateClass b = LiModelStateGetClass(other, a->classId);
            bool listed = false;
            if (select != kRlSelectChanged) {
                listed = !b;
            } else if (b) {
                // A local answer keeps the caller's result free for the list. An answer of not
                // comparable is treated like a difference, so such a class is listed too.
                LtData answer{};
                LtFunc compare = ClassCallback(a->classId, kRlModelStateCompare);
                if (!Find(a->classId))
                    return kBadArgument;
                if (!compare)
                    return kFailed;
                if (LtStatus s = As<RlModelStateCompareFunc>(compare)(a, b, a->classId, 0, nullptr, &answer))
                    return s;
                listed = Answer(&answer) != kRlModelStateSame;
            }
            if (listed) {
                RlGenericReference *node = LiGenericReferenceCreate(a);
                if (!node)
                    return kNoMemory;
                list = LiGenericReferenceAppend(list, node);
            }
            return 0;
        });
        // On failure the partial list is dropped before it is filed, so the list from an earlier
        // call remains with the first state.
        if (status) {
            LiGenericReferenceDestroy(list, nullptr);
            SetList(result, nullptr);
            return status;
        }
        // The list is kept by the first state even when it names classes of the second. It only
        // points at the instances, which still belong to their states. Nothing to list gives a
        // null pointer with status 0.
        ReplaceChanges(first, list);
        SetList(result, list);
        return 0;
    }
    default:
        return kUnknown;
    }
}

LtStatus DefaultStateDestroy(void *record)
{
    auto *state = static_cast<LtModelState>(record);
    if (!state)
        return kBadArgument;
    // Frees what the state holds but not the state record, its callback table or its change list;
    // those are left to LiModelStateDestroy.
    LtStatus status =
        ForEachClass(state, [](LtModelStateClass instance) { return DestroyHeldClass(instance); });
    state->classes = LiGenericReferenceDestroy(state->classes, nullptr);
    return status;
}

// Default class callbacks.

LtStatus DefaultClassStore(void *record, LtNat32 mode, const LtData *data)
{
    auto *instance = static_cast<LtModelStateClass>(record);
    if (!instance)
        return kBadArgument;
    // An instance that is no longer freshly created first runs its class destroy callback. If that
    // fails, the status becomes kRlModelStateStoreFailed and nothing is stored, so a later store
    // comes through here and tries again.
    if (instance->status != kRlModelStateCreated) {
        LtFunc purge = ClassCallback(instance->classId, kRlModelStateDestroy);
        LtStatus status = purge ? As<RlModelStateDestroyFunc>(purge)(instance) : 0;
        instance->status = status ? kRlModelStateStoreFailed : kRlModelStateCreated;
        if (status)
            return status;
    }
    LtFunc store = ObjectCallback(instance->classId, kRlModelStateStore);
    if (!store)
        return 0;
    return ForEachObject(instance, [&](LtModelStateObject object) {
        return As<RlModelStateStoreFunc>(store)(object, mode, data);
    });
}

LtStatus DefaultClassUpdate(void *record, LtNat32 classId, LtNat32, void *argument)
{
    auto *instance = static_cast<LtModelStateClass>(record);
    LtFunc update = instance ? ObjectCallback(instance->classId, kRlModelStateUpdate) : nullptr;
    if (!update)
        return 0;
    // Each object gets its own id, while the class id is passed on as received. The walk stops at
    // the first object that fails, and the objects before it stay updated.
    return ForEachObject(instance, [&](LtModelStateObject object) {
        return As<RlModelStateUpdateFunc>(update)(object, classId, object->id, argument);
    });
}

LtStatus DefaultClassEnquire(void *record, LtNat32 classId, LtNat32, void *argument, LtData *result)
{
    auto *instance = static_cast<LtModelStateClass>(record);
    SetList(result, nullptr);
    LtFunc enquire = instance ? ObjectCallback(instance->classId, kRlModelStateEnquire) : nullptr;
    if (!enquire)
        return kFailed;
    // An empty class is not a failure: it posts a diagnostic with the class id and returns 0 with
    // a null list. The caller has to accept a null list together with a zero status.
    if (!HasObjects(instance)) {
        const LtNat32 id = instance->classId;
        Post(0x20000000, kDiagEmptyClass, nullptr, &id, 1);
        return 0;
    }
    // The previous list is released before the new one is built, so a list from an earlier enquiry
    // must not be used during or after this call.
    ReplaceChanges(instance->owner, nullptr);
    RlGenericReference *list = nullptr;
    LtStatus status = ForEachObject(instance, [&](LtModelStateObject object) -> LtStatus {
        LtData scratch{};
        if (LtStatus s =
                As<RlModelStateEnquireFunc>(enquire)(object, classId, object->id, argument, &scratch))
            return s;
        // The node takes the pointer the object callback answered with, which by default is the
        // object's item and not the object record.
        RlGenericReference *node = LiGenericReferenceCreate(scratch.value.ptr);
        if (!node)
            return kNoMemory;
        list = LiGenericReferenceAppend(list, node);
        return 0;
    });
    // The list is filed even after a failure, so that the owner frees the part already built. The
    // caller sees it only on success; otherwise the result stays the null set at the start.
    ReplaceChanges(instance->owner, list);
    if (!status)
        SetList(result, list);
    return status;
}

LtNat32 ObjectMembership(LtModelStateClass first, LtModelStateClass second)
{
    // LiModelStateCompare passes null for a class its state does not hold. Two missing classes
    // count as same and one missing class as different, and neither case needs a walk.
    if (!first || !second)
        return first == second ? kRlModelStateSame : kRlModelStateDifferent;
    auto heldByOther = [](LtModelStateClass a, LtModelStateClass b) {
        return ForEachObject(
                   a, [&](LtModelStateObject o) -> LtStatus { return ObjectUnder(b, o->id) ? 0 : 1; }) == 0;
    };
    return heldByOther(first, second) && heldByOther(second, first) ? kRlModelStateSame
                                                                    : kRlModelStateDifferent;
}

LtStatus CompareObjects(LtModelStateObject a, LtModelStateObject b, LtData *result)
{
    // The first object decides which class's callback is used. An object without a class id gets
    // its own status, so that it can be told from a class that has no compare callback.
    if (a->classId == 0)
        return kNoClassId;
    LtFunc compare = ObjectCallback(a->classId, kRlModelStateCompare);
    if (!compare)
        return kFailed;
    return As<RlModelStateCompareFunc>(compare)(a, b, a->classId, a->id, nullptr, result);
}

LtStatus DefaultClassCompare(void *firstRecord, void *secondRecord, LtNat32, LtNat32, const LtData *selector,
                             LtData *result)
{
    auto *first = static_cast<LtModelStateClass>(firstRecord);
    auto *second = static_cast<LtModelStateClass>(secondRecord);
    const LtNat32 select = Selector(selector);
    switch (select) {
    case kRlSelectFull:
    case kRlSelectMembership: {
        SetEnum(result, ObjectMembership(first, second));
        if (select == kRlSelectMembership || Answer(result) != kRlModelStateSame)
            return 0;
        // Both sides hold the same ids at this point, so the object looked up in the second class
        // exists. The walk ends at the first object that does not compare as same.
        LtStatus status = ForEachObject(first, [&](LtModelStateObject a) -> LtStatus {
            if (LtStatus s = CompareObjects(a, ObjectUnder(second, a->id), result))
                return s;
            return Answer(result) != kRlModelStateSame ? kStopWalk : 0;
        });
        return status == kStopWalk ? 0 : status;
    }
    case kRlSelectCommon: {
        SetEnum(result, kRlModelStateSame);
        LtStatus status = ForEachObject(first, [&](LtModelStateObject a) -> LtStatus {
            LtModelStateObject b = ObjectUnder(second, a->id);
            if (!b)
                return 0;
            if (LtStatus s = CompareObjects(a, b, result))
                return s;
            return Answer(result) != kRlModelStateSame ? kStopWalk : 0;
        });
        return status == kStopWalk ? 0 : status;
    }
    case kRlSelectSecondOnly:
    case kRlSelectFirstOnly:
    case kRlSelectChanged: {
        RlGenericReference *list = nullptr;
        LtModelStateClass from = select == kRlSelectSecondOnly ? second : first;
        LtModelStateClass other = select == kRlSelectSecondOnly ? first : second;
        LtStatus status = ForEachObject(from, [&](LtModelStateObject a) -> LtStatus {
            LtModelStateObject b = ObjectUnder(other, a->id);
            bool listed = false;
            // For the one-sided selections the absence on the other side is enough and no callback
            // runs. For changed, only ids present on both sides are compared.
            if (select != kRlSelectChanged) {
                listed = !b;
            } else if (b) {
                LtData answer{};
                if (LtStatus s = CompareObjects(a, b, &answer))
                    return s;
                listed = Answer(&answer) != kRlModelStateSame;
            }
            if (listed) {
                RlGenericReference *node = LiGenericReferenceCreate(a);
                if (!node)
                    return kNoMemory;
                list = LiGenericReferenceAppend(list, node);
            }
            return 0;
        });
        if (status) {
            LiGenericReferenceDestroy(list, nullptr);
            SetList(result, nullptr);
            return status;
        }
        // The state that owns the first class keeps the list. If the first class is missing there
        // is no owner, ReplaceChanges destroys the list at once, and the result is set to null so
        // that it does not point at freed nodes.
        ReplaceChanges(first ? first->owner : nullptr, list);
        SetList(result, first ? list : nullptr);
        return 0;
    }
    default:
        return kUnknown;
    }
}

// Default object callbacks.

LtStatus DefaultObjectNothing(void *record)
{
    return record ? 0 : kBadArgument;
}

LtStatus DefaultObjectStore(void *record, LtNat32, const LtData *)
{
    return DefaultObjectNothing(record);
}

LtStatus DefaultObjectUpdate(void *record, LtNat32, LtNat32, void *)
{
    return DefaultObjectNothing(record);
}

// Hands out the item pointer itself, so the answer is valid only as long as the object keeps that
// item.
LtStatus DefaultObjectEnquire(void *record, LtNat32, LtNat32, void *, LtData *result)
{
    auto *object = static_cast<LtModelStateObject>(record);
    SetList(result, nullptr);
    if (!object)
        return kBadArgument;
    if (result)
        *result = RlDataPointer(object->item);
    return 0;
}

LtStatus DefaultObjectCompare(void *firstRecord, void *secondRecord, LtNat32, LtNat32, const LtData *,
                              LtData *result)
{
    auto *a = static_cast<LtModelStateObject>(firstRecord);
    auto *b = static_cast<LtModelStateObject>(secondRecord);
    if (!a || !b) {
        SetEnum(result, kRlModelStateNotComparable);
        return kBadArgument;
    }
    // Compares the addresses and not the contents. Two items with equal data at different
    // addresses are different, and two objects that both have no item are the same.
    SetEnum(result, a->item == b->item ? kRlModelStateSame : kRlModelStateDifferent);
    return 0;
}

// Allocates a table that the receiver owns and must free, either a state or a registry entry. Null
// means no memory.
RlModelStateCallbacks *NewTable(LtFunc store, LtFunc update, LtFunc enquire, LtFunc compare, LtFunc destroy)
{
    auto *t = static_cast<RlModelStateCallbacks *>(LiAllocate(sizeof(RlModelStateCallbacks)));
    if (t)
        *t = {store, update, enquire, compare, destroy};
    return t;
}

#define RL_FUNC(f) reinterpret_cast<LtFunc>(f)

RlModelStateCallbacks *DefaultStateTable()
{
    return NewTable(RL_FUNC(DefaultStateStore), RL_FUNC(DefaultStateUpdate), RL_FUNC(DefaultStateEnquire),
                    RL_FUNC(DefaultStateCompare), RL_FUNC(DefaultStateDestroy));
}

// The built-in classes in the order they are registered, with the kinds
// whose callbacks the shading services supply at class and object level
// (bits: 1 store, 2 update, 4 enquire, 8 compare, 16 destroy).
struct BuiltIn
{
    LtNat32 classId;
    LtNat32 classKinds, objectKinds;
    LtNat32 objectSize;
};
// Values for the masks in kBuiltIns. For the view, kS | kC | kD is 1 + 8 + 16 = 25, so its objects
// get services for store, compare and destroy while update and enquire keep the defaults.
constexpr LtNat32 kS = 1, kU = 2, kE = 4, kC = 8, kD = 16;
// A kind left out of a mask keeps the default callback from LiModelStateClassCreate. The sizes are
// estimates for LiModelStateMemory: a material counts 4 * 32 + 232 = 360 bytes.
constexpr BuiltIn kBuiltIns[] = {
    {kRlClassView, 0, kS | kC | kD, 0},
    {kRlClassForeground, 0, kS | kE | kC | kD, kShaderBytes},
    {kRlClassBackground, 0, kS | kE | kC | kD, kShaderBytes},
    {kRlClassLights, kS, kE | kC | kD, kShaderBytes},
    {kRlClassMaterials, kS | kD, kC | kD | kE | kU, 4 * kShaderBytes + 232},
    {kRlClassTextureSpaces, kS | kD, kC | kD | kE | kU, kShaderBytes},
    {kRlClassGeometry, kS, kC | kD | kE, 8},
    {kRlClassToneShaders, kS, kC | kD | kE, kShaderBytes},
    {kRlClassControls, 0, kS | kU | kE | kC | kD, 64},
    {kRlClassLightGroups, kS, kC | kD, 128},
};
// The order has to match the mask bits, because InstallServices uses the index as the bit number.
// Index 2 is bit 4, which is enquire.
constexpr LtNat32 kKinds[] = {kRlModelStateStore, kRlModelStateUpdate, kRlModelStateEnquire,
                              kRlModelStateCompare, kRlModelStateDestroy};

LtStatus InstallServices(const BuiltIn &b)
{
    LtStatus status = 0;
    for (int i = 0; i < 5; ++i) {
        const LtNat32 bit = 1u << i;
        for (int objectLevel = 0; objectLevel < 2; ++objectLevel) {
            if (!((objectLevel ? b.objectKinds : b.classKinds) & bit))
                continue;
            // A null service leaves the default in its slot instead of clearing it, so a kind
            // named in the mask still has a working callback.
            if (LtFunc f = RlModelStateClassCallbacks(b.classId, objectLevel, kKinds[i]))
                status |= objectLevel ? LiModelStateObjectSetCallBack(b.classId, kKinds[i], f)
                                      : LiModelStateClassSetCallBack(b.classId, kKinds[i], f);
        }
    }
    return status;
}

// Sets an id field of a state, class or object record; id 0 stands for
// none and is refused, like a missing record.
template <typename Record>
LtStatus SetNonZeroId(Record *record, LtNat32 Record::*field, LtNat32 id)
{
    if (!record || id == 0)
        return kBadArgument;
    record->*field = id;
    return 0;
}

// The classes a fresh state holds, in the order they are added; the first
// three receive one object of id 0.
constexpr LtNat32 kStateClasses[] = {
    kRlClassView,     kRlClassForeground, kRlClassBackground,  kRlClassMaterials, kRlClassTextureSpaces,
    kRlClassGeometry, kRlClassLights,     kRlClassToneShaders, kRlClassControls,  kRlClassLightGroups};

} // namespace

LtStatus RlModelStateInitialise(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBadArgument;
    // A second initialise starts over: the old registry, counter and lists go first. This also
    // clears up after an initialise that failed half way, since the module stays on the context
    // then.
    if (c->modelState[0])
        RlModelStateTerminate();
    auto *m = static_cast<Module *>(LiAllocate(sizeof(Module)));
    if (!m)
        return kNoMemory;
    std::memset(m, 0, sizeof(*m));
    m->counter = 1;
    // The module has to be on the context before the classes are registered, because
    // LiModelStateClassCreate and the callback setters reach the registry through it.
    c->modelState[0] = m;
    LtStatus status = 0;
    m->answer = static_cast<LtNat32 *>(LiAllocate(kAnswerWords * sizeof(LtNat32)));
    if (!m->answer)
        status |= kNoMemory;
    for (size_t i = 0; i < kItemListCount; ++i)
        if (!(m->itemLists[i] = LiFreeListCreate(kItemLists[i].id, kItemLists[i].size)))
            status |= kNoMemory;
    // A missing buffer or free list ends the call here, after all of them were tried and before
    // any class is registered.
    if (status)
        return status;
    for (const BuiltIn &b : kBuiltIns) {
        if (LtStatus s = LiModelStateClassCreate(b.classId))
            return s;
        if (LtStatus s = InstallServices(b))
            return s;
        LiModelStateClassSetObjectSize(b.classId, b.classId == kRlClassView ? LiViewSize() : b.objectSize);
    }
    return 0;
}

LtStatus RlModelStateTerminate(void)
{
    RlShadingContext *c = RlShadingContextGet();
    Module *m = c ? static_cast<Module *>(c->modelState[0]) : nullptr;
    if (!m)
        return 0;
    LtStatus status = 0;
    for (RlFreeList *&list : m->itemLists) {
        if (list)
            status |= LiFreeListDestroy(list);
        list = nullptr;
    }
    LiDeallocate(m->answer);
    m->answer = nullptr;
    // The built-in classes are taken out in a fixed order. One that was never registered, or was
    // already destroyed, adds kBadArgument to the status but does not stop the rest.
    static constexpr LtNat32 kOrder[] = {
        kRlClassView,        kRlClassGeometry,  kRlClassForeground,    kRlClassBackground,  kRlClassLights,
        kRlClassLightGroups, kRlClassMaterials, kRlClassTextureSpaces, kRlClassToneShaders, kRlClassControls};
    for (LtNat32 id : kOrder)
        status |= LiModelStateClassDestroy(id);
    // Classes a caller registered and left behind.
    while (m->registry) {
        auto *e = static_cast<RegistryEntry *>(m->registry->data);
        LiModelStateClassDestroy(e->classId);
    }
    // The module goes last and is still on the context until then, because the class destroys
    // above find the registry through it.
    LiDeallocate(m);
    c->modelState[0] = nullptr;
    return status;
}

// Gives the address of a word in the module, so the caller can both read and set it. The address
// is valid only until terminate.
void **RlModelStateLightGroupWord(void)
{
    Module *m = TheModule();
    return m ? &m->lightGroup : nullptr;
}

// Exposes the live counter, not a copy. A caller that sets it decides the id of the next state
// LiModelStateCreate makes.
LtNat32 *RlModelStateIdCounter(void)
{
    Module *m = TheModule();
    return m ? &m->counter : nullptr;
}

// Answers null for an identifier outside kItemLists, without a module, and also when the creation
// of that list had failed.
RlFreeList *RlModelStateItemList(LtNat32 id)
{
    Module *m = TheModule();
    for (size_t i = 0; m && i < kItemListCount; ++i)
        if (kItemLists[i].id == id)
            return m->itemLists[i];
    return nullptr;
}

// There is one buffer for the whole context, so an answer written to it lasts only until the next
// use.
LtNat32 *RlModelStateAnswerBuffer(void)
{
    Module *m = TheModule();
    return m ? m->answer : nullptr;
}

// Empties a class: each object is unfiled, passed to the object destroy callback and freed. The
// class record and its tree remain and can take new objects. It is the default class destroy
// callback.
LtStatus RlModelStateClassPurge(void *record)
{
    auto *instance = static_cast<LtModelStateClass>(record);
    if (!instance)
        return kBadArgument;
    LtNat32 first = 0;
    if (LiBinaryTreeGetFirstNode(instance->objects, &first) != 0)
        return 0;
    LtFunc destroy = ObjectCallback(instance->classId, kRlModelStateDestroy);
    LtNat32 key = first;
    for (;;) {
        void *data = nullptr;
        LiBinaryTreeGetData(instance->objects, key, &data);
        auto *object = static_cast<LtModelStateObject>(data);
        LtNat32 next = 0;
        // The successor is looked up while the current key is still in the tree, since the lookup
        // starts from that key. An object of id 0 ends the walk, as in ForEachObject.
        const bool hasNext =
            object && object->id != 0 && LiBinaryTreeGetNextNode(key, instance->objects, &next) == 0;
        if (!object || LiBinaryTreeRemove(instance->objects, key) != 0) {
            const LtNat32 values[2] = {instance->classId, object ? object->id : key};
            Post(0x40000000, kDiagNotFiled, "LiModelStateClassRemoveObject", values, 2);
            return kFailed;
        }
        // The object is out of the tree before its callback runs and is freed whatever the
        // callback answers. A failure then ends the purge, with the remaining objects still filed.
        LtStatus status = destroy ? As<RlModelStateDestroyFunc>(destroy)(object) : 0;
        LiModelStateObjectDestroyInstance(object);
        if (status)
            return status;
        if (!hasNext || next == key || next == first)
            return 0;
        key = next;
    }
}

// States.

LtModelState LiModelStateCreate(void)
{
    Module *m = TheModule();
    if (!m)
        return nullptr;
    auto *state = static_cast<LtModelState>(LiAllocate(sizeof(_LtModelState)));
    if (!state)
        return nullptr;
    std::memset(state, 0, sizeof(*state));
    state->callbacks = DefaultStateTable();
    state->id = m->counter++;
    state->status = kRlModelStateCreated;
    // An id of 0 can appear once the counter has wrapped round. It would read as no state, so
    // creation is refused instead.
    bool ok = state->callbacks && state->id != 0;
    for (LtNat32 classId : kStateClasses) {
        if (!ok)
            break;
        LtModelStateClass instance = LiModelStateClassCreateInstance(state, classId);
        if (!instance) {
            ok = false;
            break;
        }
        RlGenericReference *node = LiGenericReferenceCreate(instance);
        if (!node) {
            // This instance is not in the state's list yet, so the clean-up below would not reach
            // it and it has to be freed here.
            LiModelStateClassDestroyInstance(instance);
            ok = false;
            break;
        }
        state->classes = LiGenericReferenceAppend(state->classes, node);
        if (classId == kRlClassView || classId == kRlClassForeground || classId == kRlClassBackground) {
            LtModelStateObject object = LiModelStateObjectCreateInstance(instance, 0);
            if (!object || LiModelStateClassAddObject(instance, object) != 0) {
                // Either the object could not be made or it was not filed. In both cases the tree
                // does not hold it, so the purge below cannot free it; a null object is simply
                // refused by this call.
                LiModelStateObjectDestroyInstance(object);
                ok = false;
            }
        }
    }
    if (!ok) {
        // The three single objects have no items yet: their records go with
        // the classes.
        ForEachClass(state, [](LtModelStateClass instance) -> LtStatus {
            RlModelStateClassPurge(instance);
            return 0;
        });
        ForEachClass(state,
                     [](LtModelStateClass instance) { return LiModelStateClassDestroyInstance(instance); });
        state->classes = LiGenericReferenceDestroy(state->classes, nullptr);
        LiDeallocate(state->callbacks);
        LiDeallocate(state);
        return nullptr;
    }
    return state;
}

LtStatus LiModelStateDestroy(LtModelState state)
{
    if (!state)
        return kBadArgument;
    RlShadingContext *c = RlShadingContextGet();
    // Sharing behaviour is switched off only while the state is being destroyed. The old value is
    // put back at the end, so the caller's setting survives.
    const LtInt32 saved = c ? c->textureUnshareOnDestroy : 0;
    if (c)
        c->textureUnshareOnDestroy = 0;
    LtStatus status = state->callbacks && state->callbacks->destroy
                          ? As<RlModelStateDestroyFunc>(state->callbacks->destroy)(state)
                          : 0;
    // The state's own records are freed even if the destroy callback failed. The status reports
    // the failure, but the state must not be used again in either case.
    LiDeallocate(state->callbacks);
    LiGenericReferenceDestroy(state->changes, nullptr);
    LiDeallocate(state);
    if (c)
        c->textureUnshareOnDestroy = saved;
    return status;
}

// Runs the state's store callback and records the outcome. Only a store that returns 0 marks the
// state as stored, which LiModelStateCompare demands of both sides; without a store callback the
// call returns 0 and the status is unchanged.
LtStatus LiModelStateStore(LtModelState state, LtNat32 mode, const LtData *data)
{
    if (!state)
        return kBadArgument;
    if (!state->callbacks->store)
        return 0;
    LtStatus status = As<RlModelStateStoreFunc>(state->callbacks->store)(state, mode, data);
    state->status = status ? kRlModelStateStoreFailed : kRlModelStateStored;
    return status;
}

// The two ids choose the level: both 0 means the state, a class id alone the class, both the
// object, and an object id alone is refused. Since 0 means the whole class, the object of id 0 can
// be updated only through its class.
LtStatus LiModelStateUpdate(LtModelState state, LtNat32 classId, LtNat32 objectId, void *argument)
{
    if (!state)
        return kBadArgument;
    if (classId == 0) {
        if (objectId != 0) {
            Post(0x40000000, kDiagObjectWithoutClass, "LiModelStateUpdate", nullptr, 0);
            return kFailed;
        }
        LtFunc update = state->callbacks->update;
        return update ? As<RlModelStateUpdateFunc>(update)(state, 0, 0, argument) : 0;
    }
    LtModelStateClass instance = LiModelStateGetClass(state, classId);
    if (!instance) {
        Post(0x40000000, kDiagClassNotHeld, "LiModelStateUpdate", &classId, 1);
        return kFailed;
    }
    if (objectId != 0) {
        LtModelStateObject object = ObjectUnder(instance, objectId);
        // An object that is not held is an error here, unlike in LiModelStateEnquire, which
        // answers it with a null list.
        if (!object)
            return kBadArgument;
        LtFunc update = ObjectCallback(classId, kRlModelStateUpdate);
        return update ? As<RlModelStateUpdateFunc>(update)(object, classId, objectId, argument) : 0;
    }
    LtFunc update = ClassCallback(classId, kRlModelStateUpdate);
    return update ? As<RlModelStateUpdateFunc>(update)(instance, classId, 0, argument) : 0;
}

LtStatus LiModelStateCompare(LtModelState first, LtModelState second, LtNat32 classId, LtNat32 objectId,
                             const LtData *selector, LtData *result)
{
    if (!result)
        return kBadArgument;
    LtStatus status = 0;
    // Both states must have been stored successfully. One that was only created, or whose last
    // store failed, is refused before any callback sees it.
    if (!first || !second || first->status != kRlModelStateStored || second->status != kRlModelStateStored) {
        status = kBadArgument;
    } else if (classId != 0) {
        LtModelStateClass a = LiModelStateGetClass(first, classId);
        LtModelStateClass b = LiModelStateGetClass(second, classId);
        if (objectId != 0) {
            LtFunc compare = ObjectCallback(classId, kRlModelStateCompare);
            // Classes or objects that are not held reach the callback as null, so a compare
            // callback has to cope with null on either side.
            status = compare ? As<RlModelStateCompareFunc>(compare)(ObjectUnder(a, objectId),
                                                                    ObjectUnder(b, objectId), classId,
                                                                    objectId, selector, result)
                             : kFailed;
        } else {
            LtFunc compare = ClassCallback(classId, kRlModelStateCompare);
            status =
                compare ? As<RlModelStateCompareFunc>(compare)(a, b, classId, 0, selector, result) : kFailed;
        }
    } else if (objectId != 0) {
        Post(0x20000000, kDiagObjectWithoutClass, "LiModelStateCompare", nullptr, 0);
        status = kFailed;
    } else {
        LtFunc compare = first->callbacks->compare;
        status =
            compare ? As<RlModelStateCompareFunc>(compare)(first, second, 0, 0, selector, result) : kFailed;
    }
    // Each failure ends the same way, with a diagnostic and a null pointer in place of a partial
    // answer. An object id without a class therefore posts two diagnostics, the specific one and
    // this one.
    if (status) {
        Post(0x20000000, kDiagCompareFailed, "LiModelStateCompare", nullptr, 0);
        SetList(result, nullptr);
    }
    return status;
}

LtStatus LiModelStateEnquire(LtModelState state, LtNat32 classId, LtNat32 objectId, void *argument,
                             LtData *result)
{
    if (!state || !result)
        return kBadArgument;
    LtStatus status = 0;
    if (classId != 0) {
        LtModelStateClass instance = LiModelStateGetClass(state, classId);
        if (!instance) {
            Post(0x40000000, kDiagClassNotHeld, "LiModelStateEnquire", &classId, 1);
            status = kFailed;
        } else if (objectId != 0) {
            LtModelStateObject object = ObjectUnder(instance, objectId);
            if (!object) {
                // Asking for an object that is not held succeeds with a null pointer. A caller
                // must look at the result as well as the status to learn whether the object
                // exists.
                SetList(result, nullptr);
                return 0;
            }
            LtFunc enquire = ObjectCallback(classId, kRlModelStateEnquire);
            status = enquire
                         ? As<RlModelStateEnquireFunc>(enquire)(object, classId, objectId, argument, result)
                         : kFailed;
        } else {
            LtFunc enquire = ClassCallback(classId, kRlModelStateEnquire);
            status = enquire ? As<RlModelStateEnquireFunc>(enquire)(instance, classId, 0, argument, result)
                             : kFailed;
        }
    } else if (objectId != 0) {
        Post(0x40000000, kDiagObjectWithoutClass, "LiModelStateEnquire", nullptr, 0);
        status = kBadArgument;
    } else {
        LtFunc enquire = state->callbacks->enquire;
        status = enquire ? As<RlModelStateEnquireFunc>(enquire)(state, 0, 0, argument, result) : kFailed;
    }
    if (status) {
        Post(0x20000000, kDiagCompareFailed, "LiModelStateEnquire", nullptr, 0);
        SetList(result, nullptr);
    }
    return status;
}

LtStatus LiModelStateSetId(LtModelState state, LtNat32 id)
{
    return SetNonZeroId(state, &_LtModelState::id, id);
}

LtNat32 LiModelStateGetId(LtModelState state)
{
    return state ? state->id : 0;
}

// An estimate from fixed sizes, not a measurement. With the built-in sizes a fresh state gives 88
// for the state, 10 * 92 for its classes, 2 * (4 + 32) for foreground and background and 4 for the
// view object: 1084, plus LiViewSize() and whatever RlModelStateItemMemory answers for the three
// objects.
LtNat32 LiModelStateMemory(LtModelState state)
{
    if (!state)
        return 0;
    LtNat32 bytes = kStateBytes;
    ForEachClass(state, [&](LtModelStateClass instance) -> LtStatus {
        bytes += kClassBytes;
        RegistryEntry *e = Find(instance->classId);
        return ForEachObject(instance, [&](LtModelStateObject object) -> LtStatus {
            RegistryEntry *oe = Find(object->classId);
            bytes += kObjectBytes + (oe ? oe->objectSize : 0);
            // A geometry object adds its primitive copy on top, so it counts 4 + 8 + 44 = 56 bytes
            // before its item.
            if (e && e->classId == kRlClassGeometry)
                bytes += kGeometryCopyBytes;
            bytes += RlModelStateItemMemory(object);
            return 0;
        });
    });
    return bytes;
}

LtStatus LiModelStateGetCallBack(LtModelState state, LtNat32 kind, LtFunc *callback)
{
    // Cleared before the arguments are checked, so the caller never reads an old value after a
    // failure. The getters below do the same.
    if (callback)
        *callback = nullptr;
    if (!state || !callback)
        return kBadArgument;
    LtFunc *slot = Slot(state->callbacks, kind);
    if (!slot)
        return kUnknown;
    *callback = *slot;
    return 0;
}

// Changes this state alone, since each state has its own table. A null callback is accepted: store
// and update then do nothing and return 0, while compare and enquire fail.
LtStatus LiModelStateSetCallBack(LtModelState state, LtNat32 kind, LtFunc callback)
{
    if (!state)
        return kBadArgument;
    LtFunc *slot = Slot(state->callbacks, kind);
    if (!slot)
        return kUnknown;
    *slot = callback;
    return 0;
}

LtStatus LiModelStateAddClass(LtModelState state, LtModelStateClass instance)
{
    if (!state || !instance)
        return kBadArgument;
    // A state holds at most one instance per class id. A second one is not added although the call
    // returns 0, so it remains the caller's to free.
    if (LiModelStateGetClass(state, instance->classId))
        return 0;
    RlGenericReference *node = LiGenericReferenceCreate(instance);
    if (!node)
        return kNoMemory;
    state->classes = LiGenericReferenceAppend(state->classes, node);
    return 0;
}

LtStatus LiModelStateRemoveClass(LtModelState, LtModelStateClass)
{
    return kUnknown;
}

LtModelStateClass LiModelStateGetClass(LtModelState state, LtNat32 classId)
{
    LtModelStateClass found = nullptr;
    ForEachClass(state, [&](LtModelStateClass instance) -> LtStatus {
        if (instance->classId != classId)
            return 0;
        found = instance;
        // Ends the walk as soon as the class is found. The status has no further use, and a class
        // that is not held leaves the null set at the start.
        return kStopWalk;
    });
    return found;
}

LtModelStateClass LiModelStateGetFirstClass(LtModelState state)
{
    // The list handle points at the class added last, so for a fresh state this is the light
    // groups and not the view.
    return state && state->classes ? static_cast<LtModelStateClass>(state->classes->data) : nullptr;
}

// Goes round the list without an end: after the last class the first comes again, and a state with
// a single class returns that class itself. A loop has to stop when it meets its starting class.
// Null means that the instance is not held.
LtModelStateClass LiModelStateGetNextClass(LtModelState state, LtModelStateClass instance)
{
    RlGenericReference *n = state ? state->classes : nullptr;
    if (!n || !instance)
        return nullptr;
    do {
        if (n->data == instance)
            return static_cast<LtModelStateClass>(n->next->data);
        n = n->next;
    } while (n != state->classes);
    return nullptr;
}

// The registry.

LtStatus LiModelStateClassCreate(LtNat32 classId)
{
    Module *m = TheModule();
    // An id can be registered only once. A second attempt is refused and leaves the existing entry
    // and its callbacks as they are.
    if (!m || classId == 0 || Find(classId))
        return kBadArgument;
    auto *e = static_cast<RegistryEntry *>(LiAllocate(sizeof(RegistryEntry)));
    if (!e)
        return kNoMemory;
    e->classId = classId;
    e->live = 0;
    e->objectSize = 0;
    e->classCallbacks =
        NewTable(RL_FUNC(DefaultClassStore), RL_FUNC(DefaultClassUpdate), RL_FUNC(DefaultClassEnquire),
                 RL_FUNC(DefaultClassCompare), RL_FUNC(RlModelStateClassPurge));
    e->objectCallbacks =
        NewTable(RL_FUNC(DefaultObjectStore), RL_FUNC(DefaultObjectUpdate), RL_FUNC(DefaultObjectEnquire),
                 RL_FUNC(DefaultObjectCompare), RL_FUNC(DefaultObjectNothing));
    // Either everything is built or nothing is registered. The node is made only when both tables
    // exist, so one test covers all three allocations.
    RlGenericReference *node =
        e->classCallbacks && e->objectCallbacks ? LiGenericReferenceCreate(e) : nullptr;
    if (!node) {
        LiDeallocate(e->classCallbacks);
        LiDeallocate(e->objectCallbacks);
        LiDeallocate(e);
        return kNoMemory;
    }
    m->registry = LiGenericReferenceAppend(m->registry, node);
    return 0;
}

// Takes an entry out of the circular list and frees it with both callback tables. Instances and
// objects of the class point into those tables, so their pointers are dead afterwards.
LtStatus LiModelStateClassDestroy(LtNat32 classId)
{
    Module *m = TheModule();
    RegistryEntry *e = Find(classId);
    if (!m || !e)
        return kBadArgument;
    RlGenericReference *n = m->registry;
    // Removal works from the node before the entry. The loop has no other exit, but Find has just
    // shown that the entry is in the list, so it ends.
    while (n->next->data != e)
        n = n->next;
    // If the handle's own node is removed, the registry must move to the list that remains, or it
    // would point at a destroyed node. For any other node the handle stays as it is.
    const bool wasHandle = n->next == m->registry;
    RlGenericReference *removed = nullptr;
    RlGenericReference *rest = LiGenericReferenceRemove(n, &removed);
    if (!rest)
        m->registry = nullptr;
    else if (wasHandle)
        m->registry = rest;
    LiGenericReferenceDestroy(removed, nullptr);
    LiDeallocate(e->classCallbacks);
    LiDeallocate(e->objectCallbacks);
    LiDeallocate(e);
    return 0;
}

void LiModelStateClassSetObjectSize(LtNat32 classId, LtNat32 size)
{
    // An unknown class is ignored without a report; LiModelStateClassGetObjectSize answers 0 for
    // it.
    if (RegistryEntry *e = Find(classId))
        e->objectSize = size;
}

LtNat32 LiModelStateClassGetObjectSize(LtNat32 classId)
{
    RegistryEntry *e = Find(classId);
    return e ? e->objectSize : 0;
}

namespace
{

// Shared by the class and object getters. The member pointer picks which of the entry's two tables
// is read, so both levels treat ids and kinds alike.
LtStatus TableGet(RlModelStateCallbacks *RegistryEntry::*table, LtNat32 classId, LtNat32 kind,
                  LtFunc *callback)
{
    if (callback)
        *callback = nullptr;
    RegistryEntry *e = Find(classId);
    if (!e || !callback)
        return kBadArgument;
    LtFunc *slot = Slot(e->*table, kind);
    if (!slot)
        return kUnknown;
    *callback = *slot;
    return 0;
}

// The change applies to existing instances too, since callbacks are looked up in the registry at
// each call. A null callback empties the slot.
LtStatus TableSet(RlModelStateCallbacks *RegistryEntry::*table, LtNat32 classId, LtNat32 kind,
                  LtFunc callback)
{
    RegistryEntry *e = Find(classId);
    if (!e)
        return kBadArgument;
    LtFunc *slot = Slot(e->*table, kind);
    if (!slot)
        return kUnknown;
    *slot = callback;
    return 0;
}

} // namespace

LtStatus LiModelStateClassGetCallBack(LtNat32 classId, LtNat32 kind, LtFunc *callback)
{
    return TableGet(&RegistryEntry::classCallbacks, classId, kind, callback);
}

LtStatus LiModelStateClassSetCallBack(LtNat32 classId, LtNat32 kind, LtFunc callback)
{
    return TableSet(&RegistryEntry::classCallbacks, classId, kind, callback);
}

LtStatus LiModelStateObjectGetCallBack(LtNat32 classId, LtNat32 kind, LtFunc *callback)
{
    return TableGet(&RegistryEntry::objectCallbacks, classId, kind, callback);
}

LtStatus LiModelStateObjectSetCallBack(LtNat32 classId, LtNat32 kind, LtFunc callback)
{
    return TableSet(&RegistryEntry::objectCallbacks, classId, kind, callback);
}

// Class instances.

LtModelStateClass LiModelStateClassCreateInstance(LtModelState state, LtNat32 classId)
{
    RegistryEntry *e = Find(classId);
    if (!e)
        return nullptr;
    auto *instance = static_cast<LtModelStateClass>(LiAllocate(sizeof(_LtModelStateClass)));
    if (!instance)
        return nullptr;
    std::memset(instance, 0, sizeof(*instance));
    instance->objects = LiBinaryTreeCreate(nullptr);
    if (!instance->objects) {
        LiDeallocate(instance);
        return nullptr;
    }
    instance->classId = classId;
    // The id is the live count after this creation: with two instances alive the next one gets 3.
    // The count falls again when instances are destroyed, so a number can recur.
    instance->instanceId = ++e->live;
    instance->status = kRlModelStateCreated;
    // Borrowed from the registry entry, which frees it; the instance must not.
    instance->callbacks = e->classCallbacks;
    instance->owner = state;
    return instance;
}

// Frees the tree and the record without running the class destroy callback. DestroyHeldClass runs
// that callback first, so that the objects are dealt with while the tree still exists.
LtStatus LiModelStateClassDestroyInstance(LtModelStateClass instance)
{
    if (!instance)
        return kBadArgument;
    // The count is unsigned, so the test for zero keeps it from wrapping round to a huge value.
    if (RegistryEntry *e = Find(instance->classId); e && e->live)
        --e->live;
    LiBinaryTreeDestroy(instance->objects);
    LiDeallocate(instance);
    return 0;
}

LtStatus LiModelStateClassSetId(LtModelStateClass instance, LtNat32 id)
{
    return SetNonZeroId(instance, &_LtModelStateClass::classId, id);
}

LtNat32 LiModelStateClassGetId(LtModelStateClass instance)
{
    return instance ? instance->classId : 0;
}

LtStatus LiModelStateClassSetInstanceId(LtModelStateClass instance, LtNat32 id)
{
    return SetNonZeroId(instance, &_LtModelStateClass::instanceId, id);
}

LtNat32 LiModelStateClassGetInstanceId(LtModelStateClass instance)
{
    return instance ? instance->instanceId : 0;
}

LtStatus LiModelStateClassAddObject(LtModelStateClass instance, LtModelStateObject object)
{
    if (!instance || !object)
        return kBadArgument;
    void *data = nullptr;
    LtStatus found = LiBinaryTreeGetData(instance->objects, Key(object->id), &data);
    // An id that is already filed keeps its old object. The call still returns 0, and the object
    // passed in stays with the caller.
    if (found == 0 && data)
        return 0;
    // Status 0x2 from the lookup goes on to the insertion. Any other non-zero status is passed
    // back and the tree is not changed.
    if (found != 0 && found != 0x2)
        return found;
    return LiBinaryTreeInsert(instance->objects, Key(object->id), object);
}

// Takes the object out of the tree without freeing it, so the record belongs to the caller
// afterwards. The lookup uses the object's id, so it must be the id under which the object was
// filed.
LtStatus LiModelStateClassRemoveObject(LtModelStateClass instance, LtModelStateObject object)
{
    if (!instance || !object)
        return kBadArgument;
    void *data = nullptr;
    if (LiBinaryTreeGetData(instance->objects, Key(object->id), &data) != 0 || !data ||
        LiBinaryTreeRemove(instance->objects, Key(object->id)) != 0) {
        const LtNat32 values[2] = {instance->classId, object->id};
        Post(0x40000000, kDiagNotFiled, "LiModelStateClassRemoveObject", values, 2);
        return kFailed;
    }
    return 0;
}

LtModelStateObject LiModelStateClassGetObject(LtModelStateClass instance, LtNat32 objectId)
{
    return ObjectUnder(instance, objectId);
}

LtModelStateObject LiModelStateClassGetFirstObject(LtModelStateClass instance)
{
    LtNat32 first = 0;
    void *data = nullptr;
    if (!instance || LiBinaryTreeGetFirstNode(instance->objects, &first) != 0)
        return nullptr;
    LiBinaryTreeGetData(instance->objects, first, &data);
    return static_cast<LtModelStateObject>(data);
}

// Unlike the walk over classes, this one ends: null follows the object of id 0, or the last key.
// It starts from the object's id, so fetch the next object before removing the current one.
LtModelStateObject LiModelStateClassGetNextObject(LtModelStateClass instance, LtModelStateObject object)
{
    if (!instance || !object || object->id == 0)
        return nullptr;
    LtNat32 next = 0;
    void *data = nullptr;
    if (LiBinaryTreeGetNextNode(Key(object->id), instance->objects, &next) != 0)
        return nullptr;
    LiBinaryTreeGetData(instance->objects, next, &data);
    return static_cast<LtModelStateObject>(data);
}

// Objects.

LtModelStateObject LiModelStateObjectCreateInstance(LtModelStateClass instance, LtNat32 objectId)
{
    const LtNat32 classId = instance ? instance->classId : 0;
    RegistryEntry *e = Find(classId);
    if (!e)
        return nullptr;
    auto *object = static_cast<LtModelStateObject>(LiAllocate(sizeof(_LtModelStateObject)));
    if (!object)
        return nullptr;
    *object = {objectId, classId, kRlModelStateCreated, e->objectCallbacks, nullptr, instance};
    return object;
}

// Frees the record only. The item is not touched, and an object still in a tree has to be removed
// first, or the tree keeps a pointer to freed memory.
LtStatus LiModelStateObjectDestroyInstance(LtModelStateObject object)
{
    if (!object)
        return kBadArgument;
    LiDeallocate(object);
    return 0;
}

// The tree key was taken from the id when the object was filed, and this call does not file it
// again. Set the id before adding the object to a class.
LtStatus LiModelStateObjectSetId(LtModelStateObject object, LtNat32 id)
{
    return SetNonZeroId(object, &_LtModelStateObject::id, id);
}

LtNat32 LiModelStateObjectGetId(LtModelStateObject object)
{
    return object ? object->id : 0;
}

LtStatus LiModelStateObjectSetClassId(LtModelStateObject object, LtNat32 id)
{
    return SetNonZeroId(object, &_LtModelStateObject::classId, id);
}

LtNat32 LiModelStateObjectGetClassId(LtModelStateObject object)
{
    return object ? object->classId : 0;
}

LtStatus LiModelStateObjectSetItem(LtModelStateObject object, void *item)
{
    if (!object)
        return kBadArgument;
    // The earlier item is overwritten, not freed, so a caller that still needs to release it must
    // fetch it first.
    object->item = item;
    return 0;
}

LtStatus LiModelStateObjectGetItem(LtModelStateObject object, void **item)
{
    if (item)
        *item = nullptr;
    if (!object || !item)
        return kBadArgument;
    *item = object->item;
    return 0;
}

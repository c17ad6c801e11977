// Model-state callbacks of the built-in classes.
#include "si_mscb.h"
#include "si_msgeo.h"
#include "si_msviw.h"
#include "lishaddb.h"
#include "lishader.h"
#include "limemman.h"
#include "sh_compr.h"
#include "sh_light.h"
#include "sh_tone.h"
#include "si_light.h"
#include "si_thred.h"

#include <cstring>
#include <new>
#include <set>
#include <vector>

// Fills, compares, updates and frees the contents of model-state classes through callbacks that
// RlModelStateClassCallbacks hands out by class, level and kind. Class-level store callbacks walk
// the render, light, tone or light-group list and add one object per new key; object-level
// callbacks then work on the item each object holds. Objects for materials and texture spaces hold
// only an id, while the copy sits in a counted SharedRecord in the class's binary tree. Comparing
// materials asks LiMaterialCompare first and turns to the trees of nested shader arguments only
// when that finds no difference.
struct _LtPrimitive;
LI_EXPORT LtNat32 LiPrimitiveGetTag(_LtPrimitive *primitive);
LI_EXPORT _LtMaterial *LiPrimitiveGetMaterial(_LtPrimitive *primitive);
LI_EXPORT _LtShader *LiPrimitiveGetTextureSpace(_LtPrimitive *primitive);

namespace
{

// Bit 0x2 is the failure bit that the code below tests with status & 2; the low bytes 0x06, 0x22
// and 0x12 all carry it. A nonzero status without that bit lets a scan go on and still end as
// stored.
constexpr LtStatus kNoMemory = 0x40000006, kMissing = 0x40000022, kNoItem = 0x40000012;
constexpr LtNat32 kModule = 5, kMessageScanFailed = 1167;
constexpr LtStatus kWarning = 0x20000000;
// Every item of the list form: all bits of the answer.
constexpr LtNat32 kEveryItem = 0x1FFF;
// Bits of the bit form that mark every item in the list form:
// transparency, displacement and texture space.
constexpr LtNat32 kStructuralBits = 0xB;
constexpr LtNat32 kListType = 16;
// The answer buffer holds fourteen words: six numbers and the end mark
// fit.
constexpr int kBuckets = 5;
// The class of each bucket, in bucket order.
constexpr LtNat32 kBucketClass[kBuckets] = {kRlTransparencyClass, kRlDisplacementClass, kRlColourClass,
                                            kRlTextureSpaceClass, kRlReflectanceClass};

// The index is also the bit number in the masks of NodeBits and TreeBits: a difference in the
// texture-space bucket, index 3, gives 1 << 3 = 8. Reordering kBucketClass therefore also means
// changing kStructuralBits, the list in BuildNodes and the tests for buckets 0 and 4 in the list
// form.
int BucketOf(LtNat32 shaderClass)
{
    for (int b = 0; b < kBuckets; ++b)
        if (kBucketClass[b] == shaderClass)
            return b;
    // MakeNode skips an argument of such a class, and with it everything below that argument.
    return -1;
}

LtNat32 ClassOf(LtShader shader)
{
    LtNat32 shaderClass = 0;
    LiShaderEnquire(shader, &shaderClass, nullptr, nullptr, nullptr);
    return shaderClass;
}

// A copy that keeps its source's id.
LtShader CopyKeepingId(LtShader source)
{
    LtShader copy = LiShaderCopy(source);
    // CompareShaderItems pairs arguments by id, so the copies have to carry the ids of their
    // sources. A source id of 0 is not written to the copy.
    if (copy && LiShaderGetId(source))
        LiShaderSetId(copy, LiShaderGetId(source));
    return copy;
}

// The shader-valued arguments of a shader, in argument order.
std::vector<LtShader> ShaderArguments(LtShader shader)
{
    std::vector<LtShader> found;
    LtNat32 count = 0;
    const char *const *names = nullptr;
    if (LiShaderEnquire(shader, nullptr, nullptr, &count, &names) != 0 || !names)
        return found;
    for (LtNat32 i = 0; i < count; ++i) {
        LtData value{};
        // An argument counts only when it can be read, has the shader type and holds a non-null
        // pointer. No copy is made here; MakeNode and MakeShaderItem copy what they keep.
        if (names[i] && LiShaderGetArg(shader, names[i], &value) == 0 && value.type == LtTypeShader &&
            value.value.ptr)
            found.push_back(static_cast<LtShader>(value.value.ptr));
    }
    return found;
}

// A comparison that fails counts as a difference, so two shaders pass as equal only when
// LiShaderCompare succeeds and reports 0. The failure is also merged into status, from which
// MaterialCompare can tell not comparable from different.
bool ShadersDiffer(LtShader a, LtShader b, LtStatus *status)
{
    LtNat32 result = 0;
    const LtStatus s = LiShaderCompare(a, b, &result, nullptr);
    if (status)
        *status |= s;
    return s != 0 || result != 0;
}

void Post(const char *label)
{
    LiDiagnosticBegin(kWarning, kMessageScanFailed, kModule);
    LiDiagnosticString(label);
    LiDiagnosticEnd();
}

// A missing selector reads as request 0.
LtNat32 Request(const LtData *selector)
{
    return selector ? selector->value.n32 : 0;
}

void SetEnum(LtData *result, LtNat32 value)
{
    if (result)
        *result = RlDataNat32(value, LtTypeEnum);
}

// The callbacks have different parameter lists but travel as one function type. Whoever calls one
// must cast it back to the signature that belongs to its kind, since a call through another type
// is undefined.
template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// ---- Shader nodes ----------------------------------------------------------

// A shader copy and its shader-valued arguments by class bucket.
struct ShaderNode
{
    // Owned by the node and destroyed with it.
    LtShader copy = nullptr;
    // Indexed like kBucketClass and owned by the node. Within a ring the children keep argument
    // order, which matters because NodesDiffer and ListRing pair them by position.
    std::vector<ShaderNode *> rings[kBuckets];
    // Bit 0: a texture-space shader occurs in this node or below it.
    LtNat32 flags = 0;
};

// Frees the children before the node itself. The recursion ends and frees nothing twice because
// MakeNode builds a strict tree: a child is newly made for one ring and never links back to an
// ancestor.
void DestroyNode(ShaderNode *node)
{
    if (!node)
        return;
    for (auto &ring : node->rings)
        for (ShaderNode *child : ring)
            DestroyNode(child);
    if (node->copy)
        LiShaderDestroy(node->copy);
    delete node;
}

// A node for shader and its arguments below it. A shader already on the
// path from the top is not entered again, so a cyclic shader graph ends.
ShaderNode *MakeNode(LtShader shader, std::set<LtShader> &path, LtStatus *status)
{
    auto *node = new (std::nothrow) ShaderNode;
    if (!node || !(node->copy = CopyKeepingId(shader))) {
        delete node;
        *status |= kNoMemory;
        return nullptr;
    }
    if (ClassOf(shader) == kRlTextureSpaceClass)
        node->flags |= 1;
    // A shader is on the path only while its own arguments are walked. If A holds B and B holds A,
    // the inner A is skipped; if A holds B and C and both hold D, D is entered twice, as two
    // separate nodes.
    path.insert(shader);
    for (LtShader child : ShaderArguments(shader)) {
        const int bucket = BucketOf(ClassOf(child));
        if (bucket < 0 || path.count(child))
            continue;
        ShaderNode *made = MakeNode(child, path, status);
        if (!made) {
            // Destroying the node also frees the children already placed in its rings, so a
            // failure deep down unwinds level by level to a null top node.
            path.erase(shader);
            DestroyNode(node);
            return nullptr;
        }
        node->flags |= made->flags & 1;
        node->rings[bucket].push_back(made);
    }
    path.erase(shader);
    return node;
}

ShaderNode *MakeTopNode(LtShader shader, LtStatus *status)
{
    if (!shader)
        return nullptr;
    std::set<LtShader> path;
    return MakeNode(shader, path, status);
}

// Whether two nodes differ below their own shaders: a ring on one side
// only, of another length, a pair that compares different, or a
// difference further down.
bool NodesDiffer(const ShaderNode *a, const ShaderNode *b, LtStatus *status)
{
    // Equal lengths are established first because the loops index rb by the size of ra. All pairs
    // of a ring are then compared at their own level before any of them is descended into.
    for (int r = 0; r < kBuckets; ++r) {
        const auto &ra = a->rings[r], &rb = b->rings[r];
        if (ra.size() != rb.size())
            return true;
        for (size_t i = 0; i < ra.size(); ++i)
            if (ShadersDiffer(ra[i]->copy, rb[i]->copy, status))
                return true;
        for (size_t i = 0; i < ra.size(); ++i)
            if (NodesDiffer(ra[i], rb[i], status))
                return true;
    }
    return false;
}

// The bit form of two nodes: bit r for each child ring r that differs.
LtNat32 NodeBits(const ShaderNode *a, const ShaderNode *b, LtStatus *status)
{
    // If only the displacement ring (1) and the texture-space ring (3) differ, the answer is 2 | 8
    // = 0xA. The !differ test ends a ring at its first difference and also keeps rings of unequal
    // length from being indexed.
    LtNat32 bits = 0;
    for (int r = 0; r < kBuckets; ++r) {
        const auto &ra = a->rings[r], &rb = b->rings[r];
        bool differ = ra.size() != rb.size();
        for (size_t i = 0; !differ && i < ra.size(); ++i)
            differ = ShadersDiffer(ra[i]->copy, rb[i]->copy, status) || NodesDiffer(ra[i], rb[i], status);
        if (differ)
            bits |= 1u << r;
    }
    return bits;
}

// ---- Shared records --------------------------------------------------------

// The shared record of a material (or, with nodes empty and copy set, of a
// texture-space shader).
struct SharedRecord
{
    LtNat32 id = 0;
    // The number of objects whose ObjectItem names this record; ReleaseRecord frees the record
    // when it reaches 0.
    LtNat32 count = 0;
    // A record holds either a material or a shader, depending on its class. Both are copies owned
    // by the record.
    LtMaterial material = nullptr;
    LtShader shader = nullptr;
    // One top node per bucket, null where the material has no shader of that class. They are built
    // from the record's material copy, so replacing that copy means rebuilding them.
    ShaderNode *nodes[kBuckets] = {};
};

// What a materials or texture-spaces object holds.
struct ObjectItem
{
    // Finds the shared record in the owning class's tree; the item holds no pointer to it.
    LtNat32 id;
    // The primitive's tag, which is also the key of the object.
    LtNat32 tag;
    LtNat32 classId;
};

// Insertion, lookup and removal all have to use this mapping; otherwise the record for id 0 would
// be filed under one key and sought under another.
LtNat32 KeyOf(LtNat32 id)
{
    return id ? id : kRlModelStateKeyOfIdZero;
}

void ClearNodes(SharedRecord *r)
{
    // Taken by reference so that the slot itself is nulled. SharedUpdate goes on to refill the
    // same record, and a second clearing then finds nothing to free.
    for (ShaderNode *&n : r->nodes) {
        DestroyNode(n);
        n = nullptr;
    }
}

LtStatus BuildNodes(SharedRecord *r)
{
    // The shaders are read from the record's own copy, in the order of kBucketClass. The loop
    // stops at the first failure and leaves the remaining slots null, which ClearNodes accepts, so
    // TakeRecord can destroy a half-built record.
    LtStatus status = 0;
    LtShader tops[kBuckets] = {LiMaterialGetShader(r->material, kRlTransparencyClass),
                               LiMaterialGetShader(r->material, kRlDisplacementClass),
                               LiMaterialGetShader(r->material, kRlColourClass),
                               LiMaterialGetTextureSpace(r->material),
                               LiMaterialGetShader(r->material, kRlReflectanceClass)};
    for (int b = 0; b < kBuckets && !(status & 2); ++b)
        r->nodes[b] = MakeTopNode(tops[b], &status);
    return status;
}

void DestroyRecord(SharedRecord *r)
{
    ClearNodes(r);
    if (r->material)
        LiMaterialDestroy(r->material);
    if (r->shader)
        LiShaderDestroy(r->shader);
    delete r;
}

// With make false, a class that has never held a record answers null, which FindRecord takes as
// not found; the tree comes into being with the first record.
RlBinaryTree *TreeOf(LtModelStateClass instance, bool make)
{
    if (!instance->classPrivate && make)
        instance->classPrivate = LiBinaryTreeCreate(nullptr);
    return static_cast<RlBinaryTree *>(instance->classPrivate);
}

SharedRecord *FindRecord(LtModelStateClass instance, LtNat32 id)
{
    RlBinaryTree *tree = instance ? TreeOf(instance, false) : nullptr;
    void *data = nullptr;
    if (!tree || LiBinaryTreeGetData(tree, KeyOf(id), &data) != 0)
        return nullptr;
    return static_cast<SharedRecord *>(data);
}

// The shared record for a material or texture-space shader, counted once
// more, made with count 1 when the class has none of that id.
SharedRecord *TakeRecord(LtModelStateClass instance, LtMaterial material, LtShader shader, LtStatus *status)
{
    const LtNat32 id = material ? LiMaterialGetId(material) : LiShaderGetId(shader);
    // Records are matched by id alone. When primitives with tags 7, 8 and 9 all use the material
    // of id 4, the first makes the record and its copy, and the other two only raise count to 3.
    if (SharedRecord *found = FindRecord(instance, id)) {
        ++found->count;
        return found;
    }
    RlBinaryTree *tree = TreeOf(instance, true);
    auto *r = new (std::nothrow) SharedRecord;
    if (!tree || !r) {
        delete r;
        *status |= kNoMemory;
        return nullptr;
    }
    r->id = id;
    r->count = 1;
    if (material) {
        r->material = LiMaterialCopy(material);
        if (r->material)
            LiMaterialSetId(r->material, id);
        *status |= r->material ? BuildNodes(r) : kNoMemory;
    } else {
        r->shader = CopyKeepingId(shader);
        if (!r->shader)
            *status |= kNoMemory;
    }
    // Insertion comes last, so the tree never holds an incomplete record and a failed one can be
    // destroyed without being removed first. The test reads the whole status word, so the caller
    // has to pass it in without bit 0x2, as ScanPrimitives does by starting at 0.
    if ((*status & 2) || LiBinaryTreeInsert(tree, KeyOf(id), r) != 0) {
        DestroyRecord(r);
        *status |= kNoMemory;
        return nullptr;
    }
    return r;
}

void ReleaseRecord(LtModelStateClass instance, LtNat32 id)
{
    SharedRecord *r = FindRecord(instance, id);
    // Other objects still refer to the record while the lowered count is above 0.
    if (!r || --r->count > 0)
        return;
    // Taken out of the tree before it is destroyed, so that no lookup can reach a freed record.
    LiBinaryTreeRemove(TreeOf(instance, false), KeyOf(id));
    DestroyRecord(r);
}

ObjectItem *ItemOf(LtModelStateObject object)
{
    return object ? static_cast<ObjectItem *>(object->item) : nullptr;
}

SharedRecord *RecordOf(LtModelStateObject object)
{
    // The record is sought in the tree of the object's own class, so objects of two model states
    // with the same id lead to two separate copies. The answer is null for a null object, one
    // without an item, or an id the tree does not hold.
    ObjectItem *item = ItemOf(object);
    return item ? FindRecord(object->owner, item->id) : nullptr;
}

// ---- Scans -----------------------------------------------------------------

const char *LabelOf(LtNat32 classId)
{
    switch (classId) {
    case kRlClassMaterials:
        return "MATERIALS";
    case kRlClassTextureSpaces:
        return "TEXTURE SPACES";
    case kRlClassGeometry:
        return "GEOMETRY";
    case kRlClassToneShaders:
        return "TONE SHADERS";
    case kRlClassLights:
        return "LIGHTS";
    default:
        return "LIGHT GROUPS";
    }
}

// Empties a class about to be filled; false when that failed.
bool BeginScan(LtModelStateClass instance)
{
    // A class in the created state is taken as empty. Any other is purged first, because the scans
    // skip keys the class already has and would otherwise keep the copies of an earlier scan.
    if (instance->status == kRlModelStateCreated)
        return true;
    if (RlModelStateClassPurge(instance) != 0) {
        instance->status = kRlModelStateStoreFailed;
        return false;
    }
    instance->status = kRlModelStateCreated;
    return true;
}

// Marks the class complete, or failed (posting 1167 with its name) when a
// step failed or the interrupt check stopped the scan.
LtStatus EndScan(LtModelStateClass instance, LtStatus status, bool stopped)
{
    // A stopped scan is marked failed even if its status lacks bit 0x2, since the class then holds
    // only part of the list.
    if (status & 2 || stopped) {
        instance->status = kRlModelStateStoreFailed;
        Post(LabelOf(instance->classId));
        return status;
    }
    instance->status = kRlModelStateStored;
    return status;
}

// Adds an object keyed by key holding item; frees the object when the
// class refuses it.
LtStatus AddObject(LtModelStateClass instance, LtNat32 key, void *item, LtModelStateObject *made)
{
    LtModelStateObject object = LiModelStateObjectCreateInstance(instance, key);
    if (!object)
        return kNoMemory;
    object->item = item;
    if (LtStatus s = LiModelStateClassAddObject(instance, object)) {
        // The item is detached before the object is destroyed, so it still belongs to the caller.
        // The added kNoMemory guarantees bit 0x2 in the answer, on which the callers free the item
        // themselves.
        object->item = nullptr;
        LiModelStateObjectDestroyInstance(object);
        return s | kNoMemory;
    }
    if (made)
        *made = object;
    return 0;
}

} // namespace

LtStatus RlModelStateRenderListWalk(const std::function<LtStatus(_LtPrimitive *, LtNat32)> &step,
                                    bool *stopped)
{
    // The step is called once per list entry, with a null primitive and tag 0 for an entry without
    // data. Statuses are merged, and the walk ends early on bit 0x2 or on an interrupt; only the
    // interrupt sets stopped.
    LtStatus status = 0;
    *stopped = false;
    auto *list = reinterpret_cast<RlGenericReference *>(LiRenderPrimitiveListGet());
    if (list) {
        RlGenericReference *n = list->next;
        do {
            auto *primitive = static_cast<_LtPrimitive *>(n->data);
            const LtNat32 tag = primitive ? LiPrimitiveGetTag(primitive) : 0;
            status |= step(primitive, tag);
            if (status & 2)
                break;
            // Checked after the step, so the current primitive has been dealt with completely when
            // the walk stops.
            if (LtStatus interrupted = RlShadingInterruptCheck()) {
                status |= interrupted;
                *stopped = true;
                break;
            }
            n = n->next;
        } while (n != list->next);
    }
    // Pairs with LiRenderPrimitiveListGet. The loop is left by break rather than return so that
    // this call is always reached.
    LiRenderPrimitiveListRelease();
    return status;
}

namespace
{

LtStatus ScanPrimitives(void *record, LtNat32, const LtData *)
{
    auto *instance = static_cast<LtModelStateClass>(record);
    if (!instance)
        return kMissing;
    if (!BeginScan(instance)) {
        Post(LabelOf(instance->classId));
        return kNoMemory;
    }
    // The same callback serves both classes; for each primitive just one of material and space is
    // asked for, and the other stays null.
    const bool materials = instance->classId == kRlClassMaterials;
    bool stopped = false;
    const LtStatus status = RlModelStateRenderListWalk(
        [&](_LtPrimitive *primitive, LtNat32 tag) {
            LtMaterial material = primitive && materials ? LiPrimitiveGetMaterial(primitive) : nullptr;
            LtShader space = primitive && !materials ? LiPrimitiveGetTextureSpace(primitive) : nullptr;
            LtStatus made = 0;
            // The first primitive with a given tag decides. Later ones are skipped before
            // TakeRecord, because a count raised without a new object would never be lowered
            // again.
            if ((material || space) && !LiModelStateClassGetObject(instance, tag)) {
                if (SharedRecord *r = TakeRecord(instance, material, space, &made)) {
                    auto *item = new (std::nothrow) ObjectItem{r->id, tag, instance->classId};
                    made |= item ? AddObject(instance, tag, item, nullptr) : kNoMemory;
                    // Undoes both steps: the item was left here by AddObject, and the count taken
                    // by TakeRecord is given back, which frees the record if this was its first
                    // use.
                    if (made & 2) {
                        delete item;
                        ReleaseRecord(instance, r->id);
                    }
                }
            }
            return made;
        },
        &stopped);
    return EndScan(instance, status, stopped);
}

// ---- Shader items ----------------------------------------------------------

struct ShaderItem
{
    LtShader copy = nullptr;
    // Owned copies of the shader-valued arguments, one level deep. They are filled only when the
    // source shader has bit 0x10 in its flag word 4; otherwise the list stays empty.
    std::vector<LtShader> arguments;
};

void DestroyShaderItem(ShaderItem *item)
{
    if (!item)
        return;
    if (item->copy)
        LiShaderDestroy(item->copy);
    for (LtShader a : item->arguments)
        LiShaderDestroy(a);
    delete item;
}

ShaderItem *MakeShaderItem(LtShader shader, bool reset, LtStatus *status)
{
    auto *item = new (std::nothrow) ShaderItem;
    if (!item || !(item->copy = CopyKeepingId(shader))) {
        delete item;
        *status |= kNoMemory;
        return nullptr;
    }
    // Only the copy is reset; the shader in the scanned list is left as it is. ScanShaders and
    // GroupLightsScan ask for this for lights, while tone, foreground and background shaders are
    // copied without it.
    if (reset)
        LiShaderReset(item->copy);
    LtNat32 flags = 0;
    if (LiShaderGetFlags(shader, 4, &flags) == 0 && (flags & 0x10))
        for (LtShader a : ShaderArguments(shader)) {
            LtShader copy = CopyKeepingId(a);
            if (!copy) {
                // Frees the shader copy and the argument copies gathered so far.
                DestroyShaderItem(item);
                *status |= kNoMemory;
                return nullptr;
            }
            item->arguments.push_back(copy);
        }
    return item;
}

// Adds a copy of a shader of a scanned list to a class instance, unless the
// instance has it already; answers the status of making and adding it.
LtStatus AddShaderObject(LtModelStateClass instance, LtShader shader, bool reset)
{
    // The id becomes the object's key, so of two shaders with the same id the first in the list is
    // kept. A null entry is passed over with status 0.
    const LtNat32 id = shader ? LiShaderGetId(shader) : 0;
    if (!shader || LiModelStateClassGetObject(instance, id))
        return 0;
    LtStatus made = 0;
    if (ShaderItem *item = MakeShaderItem(shader, reset, &made)) {
        made |= AddObject(instance, id, item, nullptr);
        if (made & 2)
            DestroyShaderItem(item);
    }
    return made;
}

LtNat32 CompareShaderItems(const ShaderItem *a, const ShaderItem *b)
{
    // An item without a shader copy counts as no item: two such items are the same, and one set
    // against a real copy is different.
    if (!a || !a->copy)
        return b && b->copy ? kRlModelStateDifferent : kRlModelStateSame;
    if (!b || !b->copy)
        return kRlModelStateDifferent;
    LtStatus status = 0;
    if (ShadersDiffer(a->copy, b->copy, &status))
        return kRlModelStateDifferent;
    if (a->arguments.empty())
        return kRlModelStateSame;
    if (b->arguments.empty())
        return kRlModelStateDifferent;
    // Arguments are paired by id and not by position, so ids 3, 5 on one side and 5, 3 on the
    // other still match up. An id without a partner makes the items different.
    for (LtShader old : a->arguments) {
        LtShader match = nullptr;
        for (LtShader candidate : b->arguments)
            if (LiShaderGetId(candidate) == LiShaderGetId(old)) {
                match = candidate;
                break;
            }
        if (!match || ShadersDiffer(old, match, &status))
            return kRlModelStateDifferent;
    }
    return kRlModelStateSame;
}

LtStatus ScanShaders(void *record, LtNat32, const LtData *)
{
    auto *instance = static_cast<LtModelStateClass>(record);
    if (!instance)
        return kMissing;
    if (!BeginScan(instance)) {
        Post(LabelOf(instance->classId));
        return kNoMemory;
    }
    const bool lights = instance->classId == kRlClassLights;
    // LiLightListGet answers null while the default list is in force, so the eye light is not
    // recorded and the class ends up stored with no objects.
    RlGenericReference *ring = lights ? reinterpret_cast<RlGenericReference *>(LiLightListGet())
                                      : reinterpret_cast<RlGenericReference *>(LiToneListGet());
    LtStatus status = 0;
    bool stopped = false;
    if (ring) {
        RlGenericReference *n = ring->next;
        do {
            status |= AddShaderObject(instance, static_cast<LtShader>(n->data), lights);
            if (status & 2)
                break;
            if (lights)
                if (LtStatus interrupted = RlShadingInterruptCheck()) {
                    status |= interrupted;
                    stopped = true;
                    break;
                }
            n = n->next;
        } while (n != ring->next);
    }
    return EndScan(instance, status, stopped);
}

LtStatus ShaderItemCreate(void *record, LtNat32, const LtData *)
{
    auto *object = static_cast<LtModelStateObject>(record);
    if (!object)
        return kMissing;
    // Frees the item of an earlier store first. With no context or no shader in force the item
    // then stays null and the answer is still 0; comparison treats that as having no shader.
    DestroyShaderItem(static_cast<ShaderItem *>(object->item));
    object->item = nullptr;
    RlShadingContext *c = RlShadingContextGet();
    LtShader shader = !c                                      ? nullptr
                      : object->classId == kRlClassForeground ? c->foregroundShader
                                                              : c->backgroundShader;
    if (!shader)
        return 0;
    LtStatus status = 0;
    object->item = MakeShaderItem(shader, false, &status);
    return status;
}

LtStatus ShaderItemValue(void *record, LtNat32, LtNat32, void *, LtData *result)
{
    auto *object = static_cast<LtModelStateObject>(record);
    // Hands out the item's own copy, which stays owned by the item: the pointer is good only until
    // the object is stored again or destroyed.
    auto *item = object ? static_cast<ShaderItem *>(object->item) : nullptr;
    *result = RlDataPointer(item ? item->copy : nullptr);
    return object ? 0 : kMissing;
}

LtStatus ShaderItemCompare(void *first, void *second, LtNat32, LtNat32, const LtData *, LtData *result)
{
    auto *a = static_cast<LtModelStateObject>(first);
    auto *b = static_cast<LtModelStateObject>(second);
    if (!a || !b) {
        // Since at least one side is null here, a == b holds only when both are.
        SetEnum(result, a == b ? kRlModelStateSame : kRlModelStateDifferent);
        return 0;
    }
    SetEnum(result, kRlModelStateNotComparable);
    SetEnum(result,
            CompareShaderItems(static_cast<ShaderItem *>(a->item), static_cast<ShaderItem *>(b->item)));
    return 0;
}

LtStatus ShaderItemDestroy(void *record)
{
    auto *object = static_cast<LtModelStateObject>(record);
    if (!object)
        return kMissing;
    DestroyShaderItem(static_cast<ShaderItem *>(object->item));
    object->item = nullptr;
    return 0;
}

// ---- Controls --------------------------------------------------------------

struct ControlItem
{
    LtNat32 code;
    LtData value;
};

LtStatus ControlCreate(void *record, LtNat32, const LtData *)
{
    auto *object = static_cast<LtModelStateObject>(record);
    if (!object)
        return kMissing;
    auto *item = static_cast<ControlItem *>(object->item);
    if (!item) {
        item = new (std::nothrow) ControlItem{};
        if (!item)
            return kNoMemory;
        object->item = item;
    }
    *item = {};
    // The id of a control object is the code of the control it records. An item left by an earlier
    // store is cleared and used again.
    item->code = object->id;
    return LiControlGet(item->code, &item->value);
}

LtStatus ControlUpdate(void *record, LtNat32, LtNat32, void *)
{
    auto *object = static_cast<LtModelStateObject>(record);
    auto *item = object ? static_cast<ControlItem *>(object->item) : nullptr;
    // An object that was never stored is stored now; otherwise the current value is read again
    // with the code kept in the item.
    if (!item)
        return ControlCreate(record, 0, nullptr);
    item->value = {};
    return LiControlGet(item->code, &item->value);
}

LtStatus ControlValue(void *record, LtNat32, LtNat32, void *, LtData *result)
{
    auto *object = static_cast<LtModelStateObject>(record);
    auto *item = object ? static_cast<ControlItem *>(object->item) : nullptr;
    if (!item)
        return kNoItem;
    *result = item->value;
    return 0;
}

LtStatus ControlCompare(void *first, void *second, LtNat32, LtNat32, const LtData *, LtData *result)
{
    auto *a = static_cast<LtModelStateObject>(first);
    auto *b = static_cast<LtModelStateObject>(second);
    // Equality of the two pointers decides when a value is missing: two nulls, or one object
    // without an item compared with itself, are the same, but two distinct objects are different
    // even if neither has an item.
    if (!a || !b || !a->item || !b->item) {
        SetEnum(result, a == b ? kRlModelStateSame : kRlModelStateDifferent);
        return 0;
    }
    int equal = 0;
    const LtStatus status = LiDataCompare(&static_cast<ControlItem *>(a->item)->value,
                                          &static_cast<ControlItem *>(b->item)->value, &equal);
    SetEnum(result, status ? kRlModelStateNotComparable : equal ? kRlModelStateSame : kRlModelStateDifferent);
    return status;
}

LtStatus ControlDestroy(void *record)
{
    auto *object = static_cast<LtModelStateObject>(record);
    if (!object || !object->item)
        return kNoItem;
    delete static_cast<ControlItem *>(object->item);
    object->item = nullptr;
    return 0;
}

// ---- Materials and texture spaces ------------------------------------------

LtStatus SharedUpdate(void *record, LtNat32, LtNat32, void *argument)
{
    auto *object = static_cast<LtModelStateObject>(record);
    SharedRecord *r = RecordOf(object);
    if (!r)
        return kMissing;
    // The new value goes into the shared record, so every object of this class with the same id
    // sees it, not just the one passed in.
    if (object->classId == kRlClassMaterials) {
        auto *material = static_cast<LtMaterial>(argument);
        LtMaterial copy = material ? LiMaterialCopy(material) : nullptr;
        if (!copy)
            return kNoMemory;
        // The copy was made before anything old is released, so a failed copy leaves the record as
        // it was. It takes the record's id, under which the tree files it, whatever id the
        // argument has. The old nodes go before the new material is read by BuildNodes.
        LiMaterialSetId(copy, r->id);
        ClearNodes(r);
        LiMaterialDestroy(r->material);
        r->material = copy;
        return BuildNodes(r);
    }
    auto *shader = static_cast<LtShader>(argument);
    LtShader copy = shader ? CopyKeepingId(shader) : nullptr;
    if (!copy)
        return kNoMemory;
    LiShaderDestroy(r->shader);
    r->shader = copy;
    return 0;
}

LtStatus SharedValue(void *record, LtNat32, LtNat32, void *, LtData *result)
{
    *result = RlDataPointer(RlModelStateLookup(static_cast<LtModelStateObject>(record)));
    return 0;
}

LtStatus SharedDestroy(void *record)
{
    auto *object = static_cast<LtModelStateObject>(record);
    ObjectItem *item = ItemOf(object);
    if (!item)
        return kNoItem;
    // Has to come before the item is deleted, because the item holds the id by which the record is
    // found.
    ReleaseRecord(object->owner, item->id);
    delete item;
    object->item = nullptr;
    return 0;
}

LtStatus SharedClassDestroy(void *record)
{
    auto *instance = static_cast<LtModelStateClass>(record);
    if (!instance)
        return kMissing;
    // Objects are purged while the tree still exists, because SharedDestroy looks up each record
    // there to lower its count. Clearing classPrivate afterwards lets TreeOf make a new tree if
    // the class is filled again.
    const LtStatus status = RlModelStateClassPurge(instance);
    if (RlBinaryTree *tree = TreeOf(instance, false)) {
        LiBinaryTreeDestroy(tree);
        instance->classPrivate = nullptr;
    }
    return status;
}

LtStatus TextureSpaceCompare(void *first, void *second, LtNat32, LtNat32, const LtData *, LtData *result)
{
    auto *a = static_cast<LtModelStateObject>(first);
    auto *b = static_cast<LtModelStateObject>(second);
    SharedRecord *ra = RecordOf(a), *rb = RecordOf(b);
    if (!a || !b || !ra || !rb) {
        SetEnum(result, a == b ? kRlModelStateSame : kRlModelStateDifferent);
        return 0;
    }
    LtNat32 differ = 0;
    // A failed comparison is answered as not comparable along with its status, unlike in
    // ShadersDiffer, where it counts as a difference.
    if (LtStatus status = LiShaderCompare(ra->shader, rb->shader, &differ, nullptr)) {
        SetEnum(result, kRlModelStateNotComparable);
        return status;
    }
    SetEnum(result, differ ? kRlModelStateDifferent : kRlModelStateSame);
    return 0;
}

// The bit form over the five buckets of two shared records.
LtNat32 TreeBits(const SharedRecord *a, const SharedRecord *b, LtStatus *status)
{
    // A bucket filled on one side only sets its bit at once. Where both are filled, only the
    // levels below the two top shaders are examined; MaterialCompare calls this after
    // LiMaterialCompare has found the materials themselves equal.
    LtNat32 bits = 0;
    for (int k = 0; k < kBuckets; ++k) {
        const ShaderNode *na = a->nodes[k], *nb = b->nodes[k];
        if (!na && !nb)
            continue;
        if (!na || !nb || NodesDiffer(na, nb, status))
            bits |= 1u << k;
    }
    return bits;
}

LtNat32 ListRings(const ShaderNode *a, const ShaderNode *b, LtNat32 request, LtStatus *status);

// The list mask of two rings of child nodes of bucket k.
LtNat32 ListRing(const std::vector<ShaderNode *> &ra, const std::vector<ShaderNode *> &rb, int k,
                 LtNat32 request, LtStatus *status)
{
    // Rings of unequal length cannot be paired, so every item is reported without looking at a
    // single pair.
    if (ra.size() != rb.size())
        return kEveryItem;
    LtNat32 mask = 0;
    for (size_t i = 0; i < ra.size(); ++i) {
        const ShaderNode *na = ra[i], *nb = rb[i];
        LtNat32 pair = 0;
        if (k == 0 || k == 4) {
            // Only transparency and reflectance shaders are compared in
            // list form, each through a scratch material holding it.
            LtMaterial ma = LiMaterialCreate(), mb = LiMaterialCreate();
            if (ma && mb && LiMaterialSetShader(ma, na->copy) == 0 &&
                LiMaterialSetShader(mb, nb->copy) == 0) {
                LtData answer{};
                *status |= LiMaterialCompare(ma, mb, request, &answer);
                // The answer is a run of item numbers closed by kRlCompareSame: the numbers 2 and
                // 5 give pair = 0x4 | 0x20 = 0x24. Numbers from 32 up are skipped because they
                // cannot be shifted into a 32-bit mask.
                if (answer.type == kListType && answer.value.ptr)
                    for (const LtNat32 *n = static_cast<const LtNat32 *>(answer.value.ptr);
                         *n != kRlCompareSame; ++n)
                        if (*n < 32)
                            pair |= 1u << *n;
            } else {
                *status |= kNoMemory;
            }
            if (ma)
                LiMaterialDestroy(ma);
            if (mb)
                LiMaterialDestroy(mb);
        }
        // Calls back into this function for the five child rings, so differences at any depth rise
        // into the mask of the top call. The recursion ends with the finite node trees.
        pair |= ListRings(na, nb, request, status);
        // For these two requests, a pair that showed nothing so far is checked once more for
        // nested differences in transparency, displacement or texture space. Ring bits 0x1, 0x2
        // and 0x8 meet the mask 0xB and report every item; a colour difference alone, 0x4, does
        // not.
        if (pair == 0 && (request == 0x5008A || request == 0x5008B) &&
            (NodeBits(na, nb, status) & kStructuralBits))
            pair = kEveryItem;
        mask |= pair;
    }
    return mask;
}

// The list mask of the five child rings of two nodes.
LtNat32 ListRings(const ShaderNode *a, const ShaderNode *b, LtNat32 request, LtStatus *status)
{
    LtNat32 mask = 0;
    for (int r = 0; r < kBuckets; ++r)
        mask |= ListRing(a->rings[r], b->rings[r], r, request, status);
    return mask;
}

LtNat32 TreeList(const SharedRecord *a, const SharedRecord *b, LtNat32 request, LtStatus *status)
{
    LtNat32 mask = 0;
    for (int k = 0; k < kBuckets; ++k) {
        const ShaderNode *na = a->nodes[k], *nb = b->nodes[k];
        if (!na && !nb)
            continue;
        // A top shader present on one side only leaves no rings to pair, so every item is
        // reported.
        if (!na || !nb) {
            mask |= kEveryItem;
            continue;
        }
        for (int r = 0; r < kBuckets; ++r) {
            const LtNat32 ring = ListRing(na->rings[r], nb->rings[r], r, request, status);
            mask |= ring;
            // The structural check at the top level is made for the reflectance bucket alone, and
            // once, after its last ring and only if that ring showed nothing. The other buckets
            // get it further down, inside ListRing.
            if (k == 4 && r == kBuckets - 1 && ring == 0 && (request == 0x5008A || request == 0x5008B) &&
                (NodeBits(na, nb, status) & kStructuralBits))
                mask |= kEveryItem;
        }
    }
    return mask;
}

// Writes the numbers of the mask's six low bits, lowest first, and the end
// mark into the shared answer buffer and answers it.
void AnswerList(LtNat32 mask, LtData *result)
{
    LtNat32 *buffer = RlModelStateAnswerBuffer();
    if (!buffer) {
        SetEnum(result, kRlModelStateNotComparable);
        return;
    }
    // A mask of 0x24 writes 2, 5 and the end mark; kEveryItem writes 0 to 5 and the end mark, its
    // bits from 6 up being dropped; a mask of 0 writes the end mark alone, which reads as no
    // difference.
    int n = 0;
    for (LtNat32 b = 0; b < 6; ++b)
        if (mask & (1u << b))
            buffer[n++] = b;
    buffer[n] = kRlCompareSame;
    result->type = kListType;
    result->value.ptr = buffer;
}

LtStatus MaterialCompare(void *first, void *second, LtNat32, LtNat32, const LtData *selector, LtData *result)
{
    auto *a = static_cast<LtModelStateObject>(first);
    auto *b = static_cast<LtModelStateObject>(second);
    SharedRecord *ra = RecordOf(a), *rb = RecordOf(b);
    if (!a || !b || !ra || !rb) {
        SetEnum(result, a == b ? kRlModelStateSame : kRlModelStateDifferent);
        return 0;
    }
    LtNat32 request = Request(selector);
    const bool list = request >= kRlCompareReflectanceFirst && request <= kRlCompareReflectanceLast;
    // Any other request is reduced to 0, for which the answer of LiMaterialCompare stands alone
    // and the nested shaders are not consulted.
    if (request != kRlCompareSame && request != kRlCompareFailed && request != kRlCompareDifferenceMask &&
        !list)
        request = 0;
    // Writes the answer for the materials themselves into result. The branches below replace it
    // only when it reports no difference, so a difference found here is never overwritten.
    if (LtStatus status = LiMaterialCompare(ra->material, rb->material, request, result))
        return status;
    LtStatus status = 0;
    if (request == kRlCompareSame || request == kRlCompareFailed) {
        if (result->value.n32 == kRlCompareSame) {
            // Status is tested before the bits because a failed comparison inside the nodes also
            // sets bits; without that order a failure would pass as a difference.
            const LtNat32 bits = TreeBits(ra, rb, &status);
            SetEnum(result, status & 2 ? kRlModelStateNotComparable
                            : bits     ? kRlModelStateDifferent
                                       : kRlModelStateSame);
        }
    } else if (request == kRlCompareDifferenceMask) {
        // Both the type and the value are checked, so an answer of another type is left alone.
        if (result->type == LtTypeBitfield && result->value.n32 == 0)
            *result = RlDataNat32(TreeBits(ra, rb, &status), LtTypeBitfield);
    } else if (list) {
        const auto *answer = static_cast<const LtNat32 *>(result->value.ptr);
        // An empty list, meaning null or one that starts with the end mark, is the list form of no
        // difference.
        if (!answer || answer[0] == kRlCompareSame)
            AnswerList(TreeList(ra, rb, request, &status), result);
    }
    // A status without bit 0x2 is answered as 0.
    return status & 2 ? status : 0;
}

// ---- Light groups ----------------------------------------------------------

// A group's intensity and colour, and a nested state of its lights.
struct LightGroupItem
{
    double intensity = 0;
    double colour[3] = {};
    // Owned by the item; GroupLightsScan fills its LIGHTS class.
    LtModelState lights = nullptr;
};

void DestroyGroupItem(LightGroupItem *item)
{
    if (!item)
        return;
    if (item->lights)
        LiModelStateDestroy(item->lights);
    delete item;
}

// The store of a group's nested state: its LIGHTS class gets a shader item
// for each light of the group being snapshot.
LtStatus GroupLightsScan(void *record, LtNat32, const LtData *)
{
    auto *state = static_cast<LtModelState>(record);
    LtModelStateClass lights = state ? LiModelStateGetClass(state, kRlClassLights) : nullptr;
    // The record passed in is the nested state and does not name its group, so the group comes
    // through the shared word that ScanLightGroups sets around the store. Called at any other
    // time, with the word null, this answers kMissing.
    void **word = RlModelStateLightGroupWord();
    auto *group = word ? static_cast<LtLightGroup>(*word) : nullptr;
    if (!lights || !group)
        return kMissing;
    if (!BeginScan(lights)) {
        Post(LabelOf(kRlClassLights));
        return kNoMemory;
    }
    auto *ring = reinterpret_cast<RlGenericReference *>(LiLightGroupGetLights(group));
    LtStatus status = 0;
    if (ring) {
        RlGenericReference *n = ring->next;
        do {
            // The lights become shader items as in ScanShaders, reset copies keyed by id, so the
            // usual object callbacks of the LIGHTS class can compare and free them.
            status |= AddShaderObject(lights, static_cast<LtShader>(n->data), true);
            n = n->next;
        } while (!(status & 2) && n != ring->next);
        // The list is the group's copy; the lights stay the group's.
        LiGenericReferenceDestroy(ring, nullptr);
    }
    return EndScan(lights, status, false);
}

LtStatus ScanLightGroups(void *record, LtNat32, const LtData *)
{
    auto *instance = static_cast<LtModelStateClass>(record);
    if (!instance)
        return kMissing;
    if (!BeginScan(instance)) {
        Post(LabelOf(instance->classId));
        return kNoMemory;
    }
    void **word = RlModelStateLightGroupWord();
    auto *ring = reinterpret_cast<RlGenericReference *>(LiLightGroupListGet());
    LtStatus status = 0;
    if (ring && word) {
        RlGenericReference *n = ring->next;
        do {
            auto *group = static_cast<LtLightGroup>(n->data);
            const LtNat32 id = group ? LiLightGroupGetId(group) : 0;
            if (group && !LiModelStateClassGetObject(instance, id)) {
                auto *item = new (std::nothrow) LightGroupItem;
                LtStatus made = item ? 0 : kNoMemory;
                // Argument 0 is read as the intensity and argument 1 as the colour. One that
                // cannot be read leaves the zeros the item started with.
                LtData arg{};
                if (item && LiLightGroupGetArg(group, 0, &arg) == 0)
                    item->intensity = arg.value.d;
                if (item && LiLightGroupGetArg(group, 1, &arg) == 0)
                    std::memcpy(item->colour, arg.value.v, sizeof(item->colour));
                if (item && !(item->lights = LiModelStateCreate()))
                    made |= kNoMemory;
                if (!(made & 2)) {
                    // The order matters: the callback has to be in place and the word has to name
                    // the group before LiModelStateStore runs, as the store is what calls
                    // GroupLightsScan. The word is cleared straight afterwards so that it never
                    // outlasts this group.
                    made |= LiModelStateSetCallBack(item->lights, kRlModelStateStore, Fn(GroupLightsScan));
                    *word = group;
                    const LtData lightsOnly = RlDataNat32(16, LtTypeEnum);
                    made |= LiModelStateStore(item->lights, kRlModelStateUpdate, &lightsOnly);
                    *word = nullptr;
                }
                if (!(made & 2))
                    made |= AddObject(instance, id, item, nullptr);
                // Up to a successful AddObject the item belongs to this loop, and destroying it
                // also takes down the nested state, if one was made.
                if (made & 2)
                    DestroyGroupItem(item);
                status |= made;
            }
            n = n->next;
        } while (!(status & 2) && n != ring->next);
    }
    return EndScan(instance, status, false);
}

LtStatus LightGroupCompare(void *first, void *second, LtNat32, LtNat32, const LtData *selector,
                           LtData *result)
{
    auto *a = static_cast<LtModelStateObject>(first);
    auto *b = static_cast<LtModelStateObject>(second);
    auto *ia = a ? static_cast<LightGroupItem *>(a->item) : nullptr;
    auto *ib = b ? static_cast<LightGroupItem *>(b->item) : nullptr;
    if (!ia || !ib) {
        SetEnum(result, a == b ? kRlModelStateSame : kRlModelStateDifferent);
        return 0;
    }
    if (Request(selector) == kRlSelectMembership) {
        // Two nested states always hold the same classes, so membership is
        // asked of their LIGHTS classes: which lights each group holds.
        const LtData membership = RlDataNat32(kRlSelectMembership, LtTypeEnum);
        return LiModelStateCompare(ia->lights, ib->lights, kRlClassLights, 0, &membership, result);
    }
    // Compared bit by bit, not as numbers: 0.0 and -0.0 count as different, while a NaN equals
    // another with the same bits. The lights play no part here; they are compared only when
    // membership is asked for.
    const bool same = std::memcmp(&ia->intensity, &ib->intensity, sizeof(ia->intensity)) == 0 &&
                      std::memcmp(ia->colour, ib->colour, sizeof(ia->colour)) == 0;
    SetEnum(result, same ? kRlModelStateSame : kRlModelStateDifferent);
    return 0;
}

LtStatus LightGroupDestroy(void *record)
{
    auto *object = static_cast<LtModelStateObject>(record);
    if (!object)
        return kMissing;
    DestroyGroupItem(static_cast<LightGroupItem *>(object->item));
    object->item = nullptr;
    return 0;
}

// ---- The table -------------------------------------------------------------


} // namespace

void *RlModelStateLookup(LtModelStateObject object)
{
    SharedRecord *r = RecordOf(object);
    if (!r)
        return nullptr;
    // A record of the materials class has its material set, and one of the texture-space class
    // only its shader. The pointer stays owned by the record.
    return r->material ? static_cast<void *>(r->material) : static_cast<void *>(r->shader);
}

LtNat32 RlModelStateSharedCount(LtModelStateClass instance, LtNat32 id)
{
    SharedRecord *r = FindRecord(instance, id);
    return r ? r->count : 0;
}

namespace
{

// The estimate of one shader copy, and of one plug-in light reference.
constexpr LtNat32 kShaderCopyBytes = 32, kLightReferenceBytes = 12;

LtNat32 LightReferences(const RlPluginLightReference *list)
{
    LtNat32 n = 0;
    for (const RlPluginLightReference *r = list; r; r = r->next)
        ++n;
    return n;
}

// A material copy: its texture space and the filled slots of its override
// set as shader copies, and each reference in its fourteen plug-in light
// lists (the list of all and one per reflectance class).
LtNat32 MaterialCopyBytes(LtMaterial m)
{
    if (!m)
        return 0;
    // A copy with a texture space, two override shaders, two entries in the list of all lights and
    // the same two in class lists counts 3 shaders and 4 references: 3 * 32 + 4 * 12 = 144 bytes.
    LtNat32 shaders = m->slots[kRlSlotTextureSpace] ? 1 : 0;
    for (LtShader s : m->overrides.slots)
        shaders += s ? 1 : 0;
    LtNat32 references = LightReferences(m->pluginLights);
    for (const RlPluginLightReference *list : m->pluginLightsByClass)
        references += LightReferences(list);
    return shaders * kShaderCopyBytes + references * kLightReferenceBytes;
}

} // namespace

LtNat32 RlModelStateItemMemory(LtModelStateObject object)
{
    if (!object || !object->item || !object->callbacks)
        return 0;
    // Only an item these callbacks made is read: a class whose object
    // callbacks were put in place by someone else holds items of its own.
    const LtFunc destroy = RlModelStateClassCallbacks(object->classId, 1, kRlModelStateDestroy);
    // The destroy callback identifies who made the item. The casts below depend on this test,
    // because reading a foreign item as one of these types would be undefined.
    if (!destroy || object->callbacks->destroy != destroy)
        return 0;
    switch (object->classId) {
    case kRlClassMaterials: {
        SharedRecord *r = RecordOf(object);
        return r ? MaterialCopyBytes(r->material) : 0;
    }
    case kRlClassLightGroups:
        return LiModelStateMemory(static_cast<LightGroupItem *>(object->item)->lights);
    case kRlClassGeometry:
        return RlModelStateGeometryItemMemory(object);
    default:
        return 0;
    }
}

LtFunc RlModelStateClassCallbacks(LtNat32 classId, int objectLevel, LtNat32 kind)
{
    // A null answer means the class has no callback of that kind at that level. A function
    // returned here must have the signature belonging to its kind, as Fn hides any mismatch from
    // the compiler.
    switch (classId) {
    case kRlClassMaterials:
    case kRlClassTextureSpaces: {
        const bool materials = classId == kRlClassMaterials;
        if (!objectLevel)
            return kind == kRlModelStateStore     ? Fn(ScanPrimitives)
                   : kind == kRlModelStateDestroy ? Fn(SharedClassDestroy)
                                                  : nullptr;
        // There is no store at object level: ScanPrimitives makes the items while it fills the
        // class.
        switch (kind) {
        case kRlModelStateUpdate:
            return Fn(SharedUpdate);
        case kRlModelStateEnquire:
            return Fn(SharedValue);
        case kRlModelStateCompare:
            return materials ? Fn(MaterialCompare) : Fn(TextureSpaceCompare);
        case kRlModelStateDestroy:
            return Fn(SharedDestroy);
        default:
            return nullptr;
        }
    }
    case kRlClassToneShaders:
    case kRlClassLights:
        // At class level the list scan is the one callback; at object level these two classes
        // share the shader-item callbacks with foreground and background.
        if (!objectLevel)
            return kind == kRlModelStateStore ? Fn(ScanShaders) : nullptr;
        [[fallthrough]];
    case kRlClassForeground:
    case kRlClassBackground:
        if (!objectLevel)
            return nullptr;
        switch (kind) {
        // Tone shaders and lights get their items from ScanShaders, so only foreground and
        // background objects store themselves, each from its shader in the context.
        case kRlModelStateStore:
            return classId == kRlClassForeground || classId == kRlClassBackground ? Fn(ShaderItemCreate)
                                                                                  : nullptr;
        case kRlModelStateEnquire:
            return Fn(ShaderItemValue);
        case kRlModelStateCompare:
            return Fn(ShaderItemCompare);
        case kRlModelStateDestroy:
            return Fn(ShaderItemDestroy);
        default:
            return nullptr;
        }
    case kRlClassLightGroups:
        if (!objectLevel)
            return kind == kRlModelStateStore ? Fn(ScanLightGroups) : nullptr;
        return kind == kRlModelStateCompare   ? Fn(LightGroupCompare)
               : kind == kRlModelStateDestroy ? Fn(LightGroupDestroy)
                                              : nullptr;
    // Controls have no class-level scan; each object reads its own control when it is stored.
    case kRlClassControls:
        if (!objectLevel)
            return nullptr;
        switch (kind) {
        case kRlModelStateStore:
            return Fn(ControlCreate);
        case kRlModelStateUpdate:
            return Fn(ControlUpdate);
        case kRlModelStateEnquire:
            return Fn(ControlValue);
        case kRlModelStateCompare:
            return Fn(ControlCompare);
        case kRlModelStateDestroy:
            return Fn(ControlDestroy);
        default:
            return nullptr;
        }
    case kRlClassView:
        return RlModelStateViewCallback(objectLevel, kind);
    case kRlClassGeometry:
        return RlModelStateGeometryCallback(objectLevel, kind);
    default:
        return nullptr;
    }
}

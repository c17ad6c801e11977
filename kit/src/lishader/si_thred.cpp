// The image shader table and the shading threads' duplicates of it.
//
// Collecting keys materials and shaders by address in two of the kit's
// hash tables. Their keys are 32 bits wide while addresses are 64, so a
// key is a fold of the address and its record is a chain of the objects
// sharing that key: two objects whose addresses fold alike are both kept.
//
// A shader that passes its arguments on has its shader-valued arguments
// collected too, once, when it first enters the table: walking them again
// on every meeting would never end for a shader graph that leads back to
// itself, which an archive can hold. The walk keeps its own list of
// shaders still to visit, so a long chain of arguments does not grow the
// stack.
#include "si_thred.h"

#include "limemman.h"
#include "lishader.h"

#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

LI_EXPORT LtShader LiPrimitiveGetTextureSpace(_LtPrimitive *primitive);
LI_EXPORT _LtMaterial *LiPrimitiveGetMaterial(_LtPrimitive *primitive);
LI_EXPORT LtNat32 LiPrimitiveGetFlags(_LtPrimitive *primitive);
LI_EXPORT LtStatus LiPrimitiveGetProperty(_LtPrimitive *primitive, LtNat32 id, LtData *value);
struct LtReference;
LI_EXPORT LtReference *LiPrimitiveListGet(void);
LI_EXPORT void *RlGeomKeyFind(LtNat32 key, LtNat32 kind);
LI_EXPORT LtNat32 RlShaderGetArgCount(LtShader shader);

namespace
{

constexpr LtStatus kNoMemory = 0x40000006;
constexpr LtNat32 kMaterialBuckets = 1000, kShaderBuckets = 4000;
// Flag word 4 of a shader: bit 0x10, it passes its arguments on.
constexpr LtNat32 kArgumentFlagWord = 4, kPassesArguments = 0x10;
// Primitive kinds that hold a nested primitive list (group, instance), and
// the property that holds it. The property's value points at the 32-bit
// handle key the primitive keeps, of the reference-ring kind; the key, not
// an address, names the ring.
constexpr LtNat32 kGroupKind = 9, kInstanceKind = 10, kNestedListProperty = 292;
constexpr LtNat32 kReferenceRingKey = 5;

// One object in the chain of a hash key.
struct Entry
{
    void *object;
    Entry *next;
};

LtNat32 KeyOf(const void *object)
{
    auto a = reinterpret_cast<uintptr_t>(object);
    return static_cast<LtNat32>((a >> 4) ^ (a >> 36));
}

// A set of objects over one kit hash table.
class Collection
{
public:
    explicit Collection(LtNat32 buckets) : m_table(LiHashTableCreate(buckets)) {}
    ~Collection()
    {
        if (!m_table)
            return;
        LtNat32 key = 0;
        void *data = nullptr;
        for (int more = LiHashTableGetFirst(m_table, &key, &data); more;
             more = LiHashTableGetNext(m_table, &key, &data))
            for (auto *e = static_cast<Entry *>(data); e;) {
                Entry *next = e->next;
                LiDeallocate(e);
                e = next;
            }
        LiHashTableDestroy(m_table);
    }
    Collection(const Collection &) = delete;
    Collection &operator=(const Collection &) = delete;

    bool Made() const { return m_table != nullptr; }
    LtNat32 Count() const { return m_count; }

    // Adds the object when new: *added says whether it was; 0x40000006
    // when memory runs out.
    LtStatus Add(void *object, bool *added)
    {
        *added = false;
        const LtNat32 key = KeyOf(object);
        auto *head = static_cast<Entry *>(LiHashTableExtractRecord(m_table, key));
        for (Entry *e = head; e; e = e->next)
            if (e->object == object)
                return 0;
        auto *e = static_cast<Entry *>(LiAllocate(sizeof(Entry)));
        if (!e)
            return kNoMemory;
        *e = Entry{object, head};
        if (LtStatus status = LiHashTableStoreRecord(m_table, key, e)) {
            LiDeallocate(e);
            return status;
        }
        ++m_count;
        *added = true;
        return 0;
    }

    // Every object in the table's walking order.
    template <typename F>
    void Walk(F visit) const
    {
        LtNat32 key = 0;
        void *data = nullptr;
        for (int more = LiHashTableGetFirst(m_table, &key, &data); more;
             more = LiHashTableGetNext(m_table, &key, &data))
            for (auto *e = static_cast<Entry *>(data); e; e = e->next)
                visit(e->object);
    }

private:
    RlHashTable *m_table;
    LtNat32 m_count = 0;
};

LtNat32 FlagWord(LtShader shader, LtNat32 word)
{
    LtNat32 flags = 0;
    LiShaderGetFlags(shader, word, &flags);
    return flags;
}

LtNat32 ArgumentCount(LtShader shader)
{
    return RlShaderGetArgCount(shader);
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    return LiShaderEnquire(shader, &shaderClass, &name, &count, &names) ? 0 : count;
}

struct Builder
{
    Collection materials{kMaterialBuckets};
    Collection shaders{kShaderBuckets};
    LtNat32 materialFlags = 0;
    std::vector<LtShader> pending;

    // Enters a shader and, the first time, every shader among the
    // arguments of the shaders it brings in.
    LtStatus Collect(LtShader shader)
    {
        if (!shader)
            return 0;
        bool added = false;
        if (LtStatus status = shaders.Add(shader, &added))
            return status;
        if (!added)
            return 0;
        pending.push_back(shader);
        while (!pending.empty()) {
            LtShader s = pending.back();
            pending.pop_back();
            if (!(FlagWord(s, kArgumentFlagWord) & kPassesArguments))
                continue;
            const LtNat32 count = ArgumentCount(s);
            for (LtNat32 i = 0; i < count; ++i) {
                LtData value{};
                if (RlShaderArgGetValueByIndex(s, i, &value) || value.type != LtTypeShader ||
                    !value.value.ptr)
                    continue;
                auto argument = static_cast<LtShader>(value.value.ptr);
                if (LtStatus status = shaders.Add(argument, &added))
                    return status;
                if (added)
                    pending.push_back(argument);
            }
        }
        return 0;
    }

    LtStatus CollectMaterial(_LtPrimitive *primitive, _LtMaterial *m)
    {
        LtStatus status = 0;
        for (int slot : {kRlSlotColour, kRlSlotReflectance, kRlSlotTransparency, kRlSlotDisplacement})
            status |= Collect(m->slots[slot]);
        status |= Collect(LiPrimitiveGetTextureSpace(primitive));
        status |= Collect(m->slots[kRlSlotPipeline]);
        status |= Collect(m->slots[kRlSlotVertex]);
        for (LtShader s : m->overrides.slots)
            status |= Collect(s);
        return status;
    }

    // The primitives of a ring known by its last node, first to last, a
    // group's or instance's nested list walked where it is met. The walk
    // keeps its own stack of rings under way; a list already walked (the
    // same group under two instances, or a group holding itself) is not
    // walked again, as it could bring nothing new.
    LtStatus Gather(RlGenericReference *ring)
    {
        struct Position
        {
            RlGenericReference *list, *at;
        };
        std::vector<Position> stack;
        std::unordered_set<RlGenericReference *> walked;
        auto enter = [&](RlGenericReference *list) {
            if (list && list->next && walked.insert(list).second)
                stack.push_back({list, list->next});
        };
        enter(ring);
        while (!stack.empty()) {
            Position &top = stack.back();
            RlGenericReference *at = top.at;
            if (at == top.list || !at->next)
                stack.pop_back();
            else
                top.at = at->next;
            auto *primitive = static_cast<_LtPrimitive *>(at->data);
            if (!primitive)
                continue;
            if (_LtMaterial *m = LiPrimitiveGetMaterial(primitive)) {
                materialFlags |= m->needsRayTracing;
                bool added = false;
                if (LtStatus status = materials.Add(m, &added))
                    return status;
                if (added)
                    if (LtStatus status = CollectMaterial(primitive, m))
                        return status;
            }
            const LtNat32 kind = LiPrimitiveGetFlags(primitive) & 0xF;
            if (kind == kGroupKind || kind == kInstanceKind)
                enter(NestedList(primitive));
        }
        return 0;
    }

    // The ring a group or instance holds in its nested-list property; none
    // when it holds none or its key is stale.
    static RlGenericReference *NestedList(_LtPrimitive *primitive)
    {
        LtData nested{};
        if ((LiPrimitiveGetProperty(primitive, kNestedListProperty, &nested) & 2) || !nested.value.ptr)
            return nullptr;
        LtNat32 key = 0;
        std::memcpy(&key, nested.value.ptr, sizeof key);
        return static_cast<RlGenericReference *>(RlGeomKeyFind(key, kReferenceRingKey));
    }
};

void FreeArrays(RlImageShaderTable *t)
{
    LiDeallocate(t->materials);
    LiDeallocate(t->shaders);
    t->materials = nullptr;
    t->shaders = nullptr;
    t->materialCount = t->shaderCount = 0;
}

void DestroyStates(RlImageShaderTable *t)
{
    for (LtNat32 i = 0; i < t->textureSpaceSlotCount; ++i)
        RlTextureSpaceStateDestroy(t->textureSpaceSlots[i]);
    LiDeallocate(t->textureSpaceSlots);
    t->textureSpaceSlots = nullptr;
    t->textureSpaceSlotCount = 0;
}

void SetIdentity(double *m)
{
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1 : 0;
}

LtStatus Visit(LtStatus (*pass)(LtShader))
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !c->imageShaderTable.shaders)
        return 0;
    LtStatus status = 0;
    for (LtNat32 i = 0; i < c->imageShaderTable.shaderCount; ++i)
        status |= pass(c->imageShaderTable.shaders[i]);
    return status;
}

// The duplicate of a shader the material holds, found by its slot; the
// original when the slot does not name it (a shader the table did not
// collect).
LtShader Repoint(LtShader shader, const RlImageShaderTable *main, LtShader *duplicates)
{
    if (!shader)
        return nullptr;
    const LtNat32 slot = RlShaderGetSlot(shader);
    return slot < main->shaderCount && main->shaders[slot] == shader ? duplicates[slot] : shader;
}

} // namespace

RlTextureSpaceState *RlTextureSpaceStateCreate(void)
{
    auto *state = static_cast<RlTextureSpaceState *>(LiAllocate(sizeof(RlTextureSpaceState)));
    if (!state)
        return nullptr;
    std::memset(state, 0, sizeof(*state));
    SetIdentity(state->m0);
    SetIdentity(state->m0Inverse);
    SetIdentity(state->carry);
    return state;
}

LtStatus RlTextureSpaceStateDestroy(RlTextureSpaceState *state)
{
    LiDeallocate(state);
    return 0;
}

LtStatus RlImageShaderTableInitialise(void *record)
{
    auto *table = static_cast<RlImageShaderTable *>(record);
    if (!table)
        return 0x20000012;
    *table = RlImageShaderTable{};
    return 0;
}

LtStatus RlImageShaderTableBuild(void *record)
{
    auto *table = static_cast<RlImageShaderTable *>(record);
    RlShadingContext *c = RlShadingContextGet();
    if (!table || !c)
        return 0x20000012;
    // A table still built from the last image is let go first.
    FreeArrays(table);
    table->materialFlags = 0;
    Builder b;
    if (!b.materials.Made() || !b.shaders.Made())
        return kNoMemory;
    LtStatus status = b.Gather(reinterpret_cast<RlGenericReference *>(LiPrimitiveListGet()));
    table->materialFlags = b.materialFlags;
    for (LtShader s : {c->backgroundShader, c->foregroundShader, c->pipelineShader, c->vertexShader,
                       c->shadowMapPipelineShader})
        if (!status)
            status = b.Collect(s);
    if (auto *tones = static_cast<RlGenericReference *>(c->toneList)) {
        for (RlGenericReference *at = tones->next; at && !status; at = at->next) {
            status = b.Collect(static_cast<LtShader>(at->data));
            if (at == tones)
                break;
        }
    }
    if (status)
        return status;
    auto **materials = static_cast<_LtMaterial **>(
        b.materials.Count() ? LiAllocate(b.materials.Count() * sizeof(_LtMaterial *)) : nullptr);
    auto *shaders = static_cast<LtShader *>(
        b.shaders.Count() ? LiAllocate(b.shaders.Count() * sizeof(LtShader)) : nullptr);
    if ((b.materials.Count() && !materials) || (b.shaders.Count() && !shaders)) {
        LiDeallocate(materials);
        LiDeallocate(shaders);
        return kNoMemory;
    }
    LtNat32 i = 0;
    b.materials.Walk([&](void *object) {
        auto *m = static_cast<_LtMaterial *>(object);
        m->imageIndex = i;
        materials[i++] = m;
    });
    i = 0;
    b.shaders.Walk([&](void *object) {
        auto s = static_cast<LtShader>(object);
        RlShaderSetSlot(s, i);
        shaders[i++] = s;
    });
    table->materials = materials;
    table->shaders = shaders;
    table->materialCount = b.materials.Count();
    table->shaderCount = b.shaders.Count();
    return 0;
}

LtStatus RlImageShaderTableClear(void *record)
{
    auto *table = static_cast<RlImageShaderTable *>(record);
    if (!table)
        return 0x20000012;
    FreeArrays(table);
    table->materialFlags = 0;
    return 0;
}

LtStatus RlImageShaderTableTerminate(void *record)
{
    auto *table = static_cast<RlImageShaderTable *>(record);
    if (!table)
        return 0x20000012;
    FreeArrays(table);
    DestroyStates(table);
    return 0;
}

LtNat32 RlImageShaderTableNeedsRayTracing(void *record)
{
    auto *table = static_cast<RlImageShaderTable *>(record);
    return table && table->materialFlags ? 1 : 0;
}

LtStatus RlImageShadersPrerender(void)
{
    return Visit(LiShaderPrerender);
}

LtStatus RlImageShadersPostrender(void)
{
    return Visit(LiShaderPostrender);
}

LtStatus RlImageShaderTableThreadCopy(void *record)
{
    auto *table = static_cast<RlImageShaderTable *>(record);
    if (!table)
        return 0x20000012;
    const RlImageShaderTable main = *table;
    // From here on the copy holds nothing of the main table's arrays.
    table->materials = nullptr;
    table->shaders = nullptr;
    table->textureSpaceSlots = nullptr;
    table->materialCount = table->shaderCount = table->textureSpaceSlotCount = 0;

    auto *shaders =
        static_cast<LtShader *>(main.shaderCount ? LiAllocate(main.shaderCount * sizeof(LtShader)) : nullptr);
    auto **materials = static_cast<_LtMaterial **>(
        main.materialCount ? LiAllocate(main.materialCount * sizeof(_LtMaterial *)) : nullptr);
    auto **states = static_cast<RlTextureSpaceState **>(
        main.textureSpaceSlotCount ? LiAllocate(main.textureSpaceSlotCount * sizeof(RlTextureSpaceState *))
                                   : nullptr);
    bool failed = (main.shaderCount && !shaders) || (main.materialCount && !materials) ||
                  (main.textureSpaceSlotCount && !states);
    LtNat32 shadersMade = 0, materialsMade = 0, statesMade = 0;
    for (; !failed && shadersMade < main.shaderCount; ++shadersMade) {
        shaders[shadersMade] = RlShaderRecordDuplicate(main.shaders[shadersMade]);
        failed = !shaders[shadersMade];
    }
    for (; !failed && materialsMade < main.materialCount; ++materialsMade) {
        _LtMaterial *m = RlMaterialRecordDuplicate(main.materials[materialsMade]);
        materials[materialsMade] = m;
        if (!(failed = !m)) {
            for (int slot : {kRlSlotColour, kRlSlotReflectance, kRlSlotDisplacement, kRlSlotTransparency})
                m->slots[slot] = Repoint(m->slots[slot], &main, shaders);
            for (LtShader &s : m->overrides.slots)
                s = Repoint(s, &main, shaders);
        }
    }
    for (; !failed && statesMade < main.textureSpaceSlotCount; ++statesMade) {
        states[statesMade] = main.textureSpaceSlots[statesMade] ? RlTextureSpaceStateCreate() : nullptr;
        failed = main.textureSpaceSlots[statesMade] && !states[statesMade];
    }
    if (failed) {
        // The loops stopped one past the entry that failed (null).
        for (LtNat32 i = 0; i < shadersMade; ++i)
            RlShaderRecordFree(shaders[i]);
        for (LtNat32 i = 0; i < materialsMade; ++i)
            RlMaterialRecordFree(materials[i]);
        for (LtNat32 i = 0; i < statesMade; ++i)
            RlTextureSpaceStateDestroy(states[i]);
        LiDeallocate(shaders);
        LiDeallocate(materials);
        LiDeallocate(states);
        return kNoMemory;
    }
    table->shaders = shaders;
    table->materials = materials;
    table->textureSpaceSlots = states;
    table->shaderCount = main.shaderCount;
    table->materialCount = main.materialCount;
    table->textureSpaceSlotCount = main.textureSpaceSlotCount;
    return 0;
}

LtStatus RlImageShaderTableThreadFree(void *record)
{
    auto *table = static_cast<RlImageShaderTable *>(record);
    if (!table)
        return 0x20000012;
    for (LtNat32 i = 0; i < table->shaderCount; ++i)
        RlShaderRecordFree(table->shaders[i]);
    for (LtNat32 i = 0; i < table->materialCount; ++i)
        RlMaterialRecordFree(table->materials[i]);
    FreeArrays(table);
    DestroyStates(table);
    return 0;
}

LtInt32 RlImageTextureSpaceSlotAllocate(void *record)
{
    auto *table = static_cast<RlImageShaderTable *>(record);
    if (!table)
        return -1;
    for (LtNat32 i = 0; i < table->textureSpaceSlotCount; ++i)
        if (!table->textureSpaceSlots[i]) {
            table->textureSpaceSlots[i] = RlTextureSpaceStateCreate();
            return table->textureSpaceSlots[i] ? static_cast<LtInt32>(i) : -1;
        }
    RlTextureSpaceState *state = RlTextureSpaceStateCreate();
    if (!state)
        return -1;
    auto **grown = static_cast<RlTextureSpaceState **>(LiReallocate(
        table->textureSpaceSlots, (table->textureSpaceSlotCount + 1) * sizeof(RlTextureSpaceState *)));
    if (!grown) {
        RlTextureSpaceStateDestroy(state);
        return -1;
    }
    grown[table->textureSpaceSlotCount] = state;
    table->textureSpaceSlots = grown;
    return static_cast<LtInt32>(table->textureSpaceSlotCount++);
}

LtStatus RlImageTextureSpaceSlotFree(void *record, LtNat32 index)
{
    auto *table = static_cast<RlImageShaderTable *>(record);
    if (!table || table->textureSpaceSlotCount == 0)
        return 0;
    if (index >= table->textureSpaceSlotCount)
        return 0x20000012;
    LtStatus status = RlTextureSpaceStateDestroy(table->textureSpaceSlots[index]);
    table->textureSpaceSlots[index] = nullptr;
    return status;
}

RlTextureSpaceState *RlImageTextureSpaceSlotGet(void *record, LtNat32 index)
{
    auto *table = static_cast<RlImageShaderTable *>(record);
    return table && index < table->textureSpaceSlotCount ? table->textureSpaceSlots[index] : nullptr;
}

_LtMaterial *RlMaterialRecordDuplicate(_LtMaterial *material)
{
    if (!material)
        return nullptr;
    auto *copy = static_cast<_LtMaterial *>(LiAllocate(sizeof(_LtMaterial)));
    if (copy)
        std::memcpy(copy, material, sizeof(*copy));
    return copy;
}

void RlMaterialRecordFree(_LtMaterial *material)
{
    LiDeallocate(material);
}

LtStatus RlShadingInterruptCheck(void)
{
    RlShadingContext *c = RlShadingContextGet();
    auto poll = c ? reinterpret_cast<LtStatus (*)(void)>(c->driverInterruptPoll) : nullptr;
    if (!poll || !poll())
        return 0;
    if (c->interruptFlags)
        __atomic_fetch_or(c->interruptFlags, 0x40u, __ATOMIC_SEQ_CST);
    return 0x40;
}

// Light groups: records from the shading context's group free list, their
// intensity and colour arguments, the binding of the light list's lights to
// groups, the active list, and the per-thread copies of all groups with
// their own aliases of every light.
#include "lishader.h"
#include "limemman.h"

#include <cmath>
#include <cstring>

namespace
{

// Light and group lists have the generic reference ring's layout.
RlGenericReference *Ring(LtShaderReference *list)
{
    // The cast keeps the address, so a list and its ring are the same nodes seen through two
    // types. LiLightGroupReferenceDestroy relies on this when it compares a caller's handle with
    // the one in force.
    return reinterpret_cast<RlGenericReference *>(list);
}
RlGenericReference *Ring(LtLightGroupReference *list)
{
    return reinterpret_cast<RlGenericReference *>(list);
}
LtShaderReference *Lights(RlGenericReference *list)
{
    return reinterpret_cast<LtShaderReference *>(list);
}
LtLightGroupReference *Groups(RlGenericReference *list)
{
    return reinterpret_cast<LtLightGroupReference *>(list);
}

constexpr LtNat32 kModule = 5;
// Both codes contain bit 0x2, and statuses are ORed together (the two give 0x20000016), so
// RlLightGroupStateDuplicate can test that one bit to catch either.
constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006;
constexpr LtNat32 kDiagBadGroupArgument = 1159, kDiagLightKind = 990;
constexpr LtNat32 kGroupFreeList = 0x5000C;
// A shader whose flag word 4 has this bit hands its shader-valued
// arguments' instance data to the group's data chain.
constexpr LtNat32 kFlagWordArguments = 4, kFlagArgumentsShared = 0x10;
// The depth to which shader-valued arguments are followed: shader graphs
// from documents may loop.
constexpr int kDataChainDepth = 32;

// The position counts the operation's arguments from 1. The refusal status comes back so that a
// caller can return it directly; those that return a pointer or an id drop it.
LtStatus Refuse(const char *operation, LtNat32 position)
{
    LiDiagnosticBegin(kRefused, kDiagBadGroupArgument, kModule);
    LiDiagnosticString(operation);
    LiDiagnosticNat32(position);
    LiDiagnosticEnd();
    return kRefused;
}

// Walks a ring in list order: the handle (appended last) first, then from
// the oldest; stops when visit answers true.
template <typename F>
void Walk(RlGenericReference *list, F visit)
{
    // An empty ring is a null handle and gets no visits. With A, B and C appended in that order
    // the handle is C, and the visits go C, A, B.
    if (!list)
        return;
    RlGenericReference *n = list;
    do {
        // The next node is read before the visit, so the walk does not touch the current node
        // again once visit has run.
        RlGenericReference *next = n->next;
        if (visit(n->data))
            return;
        n = next;
    } while (n != list);
}

bool Holds(RlGenericReference *lights, LtShader shader)
{
    bool found = false;
    Walk(lights, [&](void *s) { return found = s == shader; });
    return found;
}

// Must run after any change to lights, intensity or colour. Intensity 2 with colour (0.5, 0, 1)
// gives (1, 0, 2), and the group is active if it also has lights. It updates only the group's own
// fields; the context's active list is RebuildActive's work.
void RecomputeActive(LtLightGroup g)
{
    for (int i = 0; i < 3; ++i)
        g->scaledColour[i] = g->intensity * g->colour[i];
    const bool coloured = g->colour[0] != 0 || g->colour[1] != 0 || g->colour[2] != 0;
    g->active = g->lights && g->intensity != 0 && coloured ? 1 : 0;
}

// Returns null until RlLightGroupInitialise has made the free list. The record is zeroed first, so
// a new group has no lights, no chains and active 0, and its intensity 1 and white colour agree
// with nonDefault being 0.
LtLightGroup NewGroup(RlLightGroupContext *c)
{
    if (!c || !c->groupFreeList)
        return nullptr;
    auto *g = static_cast<LtLightGroup>(LiFreeListAllocate(c->groupFreeList));
    if (!g)
        return nullptr;
    std::memset(g, 0, sizeof(*g));
    g->intensity = 1.0;
    for (int i = 0; i < 3; ++i)
        g->colour[i] = g->scaledColour[i] = 1.0;
    // Counting starts at 1 with the default group, so the first group a caller creates after
    // initialisation gets id 2.
    g->id = c->nextId++;
    return g;
}

// Frees the links alone; the shaders and instance data they point to are borrowed. Links are never
// shared between groups, which is why both copy routines reset or rebuild the chain.
void FreeDataChain(LtLightGroup g)
{
    for (RlLightDataLink *l = g->dataChain; l;) {
        RlLightDataLink *next = l->next;
        LiDeallocate(l);
        l = next;
    }
    g->dataChain = nullptr;
}

// Drops the chain heads without freeing the lights, which are not the group's own. Not for a
// thread's copy: its chains hold aliases that ReleaseThreadGroup has to destroy.
void ClearChains(LtLightGroup g)
{
    for (LtGenericLight &chain : g->chains)
        chain = nullptr;
    FreeDataChain(g);
}

// Leaves the light chains and the context's lists alone, so aliases must already be gone and no
// list still in use may refer to the group.
void FreeGroup(RlLightGroupContext *c, LtLightGroup g)
{
    LiGenericReferenceDestroy(g->lights, nullptr);
    g->lights = nullptr;
    FreeDataChain(g);
    LiFreeListDeallocate(c->groupFreeList, g);
}

// The active list has nodes of its own that point at the groups. The default group is added first,
// then the listed groups in Walk order. It trusts each group's active flag, so RecomputeActive has
// to come first.
void RebuildActive(RlLightGroupContext *c)
{
    c->active = LiGenericReferenceDestroy(c->active, nullptr);
    auto add = [c](LtLightGroup g) {
        if (g && g->active)
            c->active = LiGenericReferenceAppend(c->active, LiGenericReferenceCreate(g));
    };
    add(c->defaultGroup);
    Walk(c->groups, [&](void *g) {
        add(static_cast<LtLightGroup>(g));
        return false;
    });
}

// Files the instance data of a shader's shader-valued arguments in the
// group's data chain, following them down; each record once.
LtStatus CollectData(LtLightGroup g, LtShader shader, int depth)
{
    LtNat32 flags = 0;
    // A shader that cannot be asked or lacks the flag ends this branch without an error. The first
    // call has depth 0, so shaders down to depth 32 are examined and a call at 33 returns at once.
    if (!shader || depth > kDataChainDepth || LiShaderGetFlags(shader, kFlagWordArguments, &flags) != 0 ||
        !(flags & kFlagArgumentsShared))
        return 0;
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    if (LiShaderEnquire(shader, &shaderClass, &name, &count, &names) != 0 || !names)
        return 0;
    LtStatus status = 0;
    for (LtNat32 i = 0; i < count; ++i) {
        LtData value{};
        if (!names[i] || LiShaderGetArg(shader, names[i], &value) != 0 || value.type != LtTypeShader ||
            !value.value.ptr)
            continue;
        auto *inner = static_cast<LtShader>(value.value.ptr);
        void *data = LiShaderGetData(inner);
        bool known = false;
        // The search covers the whole group's chain, so data reached from two different lights of
        // one group is still filed once.
        for (RlLightDataLink *l = g->dataChain; l && !known; l = l->next)
            known = l->data == data;
        // A record already filed has had its own arguments followed: shader
        // graphs that share or loop are walked once.
        if (!data || known)
            continue;
        auto *link = static_cast<RlLightDataLink *>(LiAllocate(sizeof(RlLightDataLink)));
        // Links filed before the failure stay in the chain, where FreeDataChain will find them.
        if (!link)
            return kNoMemory;
        *link = {g->dataChain, inner, data};
        g->dataChain = link;
        status |= CollectData(g, inner, depth + 1);
    }
    return status;
}

// Picks which of a group's four chains a light belongs in. Type 1 is split by its second type, 8
// or 16; any other combination answers -1, which must not be used as an index.
int ChainOf(LtGenericLight light)
{
    switch (light->type) {
    case 1:
        return light->secondType == 8    ? kRlChainType1Word8
               : light->secondType == 16 ? kRlChainType1Word16
                                         : -1;
    case 2:
        return kRlChainType2;
    case 4:
        return kRlChainType4;
    default:
        return -1;
    }
}

// A thread's copy of one group: the fields and lights list copied, the id
// kept, and an alias of every chain member bound to the copy.
LtStatus CopyForThread(RlLightGroupContext *copy, LtLightGroup from, LtLightGroup *out)
{
    *out = nullptr;
    auto *g = static_cast<LtLightGroup>(LiFreeListAllocate(copy->groupFreeList));
    if (!g)
        return kNoMemory;
    *g = *from;
    // The structure assignment also copied the source's pointers. Those the copy owns are replaced
    // here and below, or releasing the copy would free the main context's lists.
    g->lights = LiGenericReferenceCopy(from->lights, nullptr);
    g->dataChain = nullptr;
    g->visibleSamples = nullptr;
    g->evaluatedMask = 0;
    // A source without lights is no failure; only a ring that existed and could not be copied is.
    LtStatus status = from->lights && !g->lights ? kNoMemory : 0;
    for (int k = 0; k < 4; ++k) {
        g->chains[k] = nullptr;
        // The tail points at the link to fill next, so order is kept: members m1, m2, m3 become
        // aliases a1, a2, a3. Adding at the head would reverse them.
        LtGenericLight *tail = &g->chains[k];
        bool failed = false;
        for (LtGenericLight m = from->chains[k]; m && !failed; m = m->chainLink) {
            LtGenericLight alias = LiLightAliasCreate(m);
            if (!alias) {
                failed = true;
                break;
            }
            alias->group = g;
            *tail = alias;
            tail = &alias->chainLink;
        }
        // A chain that cannot be copied in full is emptied rather than left partial. The other
        // chains are still tried, and the failure is kept in the status.
        if (failed) {
            for (LtGenericLight a = g->chains[k]; a;) {
                LtGenericLight next = a->chainLink;
                LiLightAliasDestroy(a);
                a = next;
            }
            g->chains[k] = nullptr;
            status |= kNoMemory;
        }
    }
    // The links are new but still point to the source's shaders and data, and they keep the
    // source's order.
    RlLightDataLink **tail = &g->dataChain;
    for (RlLightDataLink *l = from->dataChain; l; l = l->next) {
        auto *link = static_cast<RlLightDataLink *>(LiAllocate(sizeof(RlLightDataLink)));
        if (!link) {
            status |= kNoMemory;
            break;
        }
        *link = {nullptr, l->shader, l->data};
        *tail = link;
        tail = &link->next;
    }
    *out = g;
    // The group is handed out even when the status reports a failure, so the caller must take it
    // and release it. It stays null only if the record itself could not be allocated.
    return status;
}

// For thread copies only: there the chains hold aliases made by CopyForThread, while a main
// group's chains link the lights themselves. The next link is read before its alias is destroyed.
void ReleaseThreadGroup(RlLightGroupContext *c, LtLightGroup g)
{
    for (LtGenericLight &chain : g->chains) {
        for (LtGenericLight a = chain; a;) {
            LtGenericLight next = a->chainLink;
            LiLightAliasDestroy(a);
            a = next;
        }
        chain = nullptr;
    }
    FreeGroup(c, g);
}

} // namespace

RlLightGroupContext *RlLightGroupContextGet(void)
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? &c->lightGroups : nullptr;
}

// Returns the context's own list, not a copy. LiLightGroupListSet, or a LiLightGroupSetArg that
// changes whether a group is active, destroys and rebuilds it, so the pointer should not be held
// across them.
RlGenericReference *RlLightGroupActiveListGet(void)
{
    RlLightGroupContext *c = RlLightGroupContextGet();
    return c ? c->active : nullptr;
}

LtLightGroup RlLightGroupDefaultGet(void)
{
    RlLightGroupContext *c = RlLightGroupContextGet();
    return c ? c->defaultGroup : nullptr;
}

LtStatus RlLightGroupInitialise(void)
{
    RlLightGroupContext *c = RlLightGroupContextGet();
    if (!c)
        return kRefused;
    // Initialising twice starts afresh. This has to precede the assignments below, because
    // termination sets nextId to 0.
    if (c->groupFreeList)
        RlLightGroupTerminate();
    c->nextId = 1;
    c->groups = c->active = nullptr;
    c->isThreadCopy = 0;
    c->groupFreeList = LiFreeListCreate(kGroupFreeList, sizeof(_LtLightGroup));
    if (!c->groupFreeList)
        return kNoMemory;
    c->defaultGroup = NewGroup(c);
    if (!c->defaultGroup) {
        // Without a default group the free list is given up too. A null free list is how the other
        // functions recognise a context that is not set up.
        LiFreeListDestroy(c->groupFreeList);
        c->groupFreeList = nullptr;
        return kNoMemory;
    }
    return 0;
}

LtStatus RlLightGroupTerminate(void)
{
    RlLightGroupContext *c = RlLightGroupContextGet();
    if (!c || !c->groupFreeList)
        return 0;
    c->active = LiGenericReferenceDestroy(c->active, nullptr);
    // The default group returns to the free list before that list is destroyed. The ring in groups
    // is only forgotten below, since it belongs to whoever passed it to LiLightGroupListSet.
    if (c->defaultGroup)
        FreeGroup(c, c->defaultGroup);
    LtStatus status = LiFreeListDestroy(c->groupFreeList);
    c->defaultGroup = nullptr;
    c->groupFreeList = nullptr;
    c->groups = nullptr;
    c->nextId = 0;
    return status;
}

LtLightGroup LiLightGroupCreate(void)
{
    return NewGroup(RlLightGroupContextGet());
}

LtLightGroup LiLightGroupCopy(LtLightGroup group)
{
    if (!group) {
        Refuse("LiLightGroupCopy", 1);
        return nullptr;
    }
    LtLightGroup g = NewGroup(RlLightGroupContextGet());
    if (!g)
        return nullptr;
    // The assignment that follows overwrites the fresh id with the source's, so it is saved and
    // put back; two groups would otherwise answer to the same id.
    const LtNat32 id = g->id;
    *g = *group;
    g->id = id;
    // The data links belong to the source, and sharing them would free them twice.
    // LiLightGroupListSet fills the chain again once the copy is in the list in force.
    g->dataChain = nullptr;
    g->visibleSamples = nullptr;
    g->evaluatedMask = 0;
    g->lights = LiGenericReferenceCopy(group->lights, nullptr);
    if (group->lights && !g->lights) {
        LiFreeListDeallocate(RlLightGroupContextGet()->groupFreeList, g);
        return nullptr;
    }
    return g;
}

// Does not take the group out of the list in force or the active list, so the caller must have
// removed it from both. LiLightGroupReferenceDestroy does so for a whole list.
LtStatus LiLightGroupDestroy(LtLightGroup group)
{
    if (!group)
        return Refuse("LiLightGroupDestroy", 1);
    RlLightGroupContext *c = RlLightGroupContextGet();
    if (!c || !c->groupFreeList)
        return kRefused;
    FreeGroup(c, group);
    return 0;
}

// A null list empties the group. Otherwise a copy is appended, so the caller keeps its own ring,
// and a failed copy leaves the group's lights as they were. Lights are bound to the group only by
// LiLightGroupListSet.
LtStatus LiLightGroupAddLights(LtLightGroup group, LtShaderReference *lightList)
{
    if (!group)
        return Refuse("LiLightGroupAddLights", 1);
    RlGenericReference *lights = Ring(lightList);
    LtStatus status = 0;
    if (!lights) {
        group->lights = LiGenericReferenceDestroy(group->lights, nullptr);
    } else if (RlGenericReference *copy = LiGenericReferenceCopy(lights, nullptr)) {
        group->lights = LiGenericReferenceAppend(group->lights, copy);
    } else {
        status = kNoMemory;
    }
    RecomputeActive(group);
    return status;
}

LtStatus LiLightGroupSetId(LtLightGroup group, LtNat32 id)
{
    if (!group)
        return Refuse("LiLightGroupSetId", 1);
    group->id = id;
    return 0;
}

// A null group answers 0, which the counter does not hand out at first but which LiLightGroupSetId
// accepts, so 0 alone does not prove a refusal.
LtNat32 LiLightGroupGetId(LtLightGroup group)
{
    if (!group) {
        Refuse("LiLightGroupGetId", 1);
        return 0;
    }
    return group->id;
}

LtShaderReference *LiLightGroupGetLights(LtLightGroup group)
{
    if (!group) {
        Refuse("LiLightGroupGetLights", 1);
        return nullptr;
    }
    return Lights(LiGenericReferenceCopy(group->lights, nullptr));
}

LtStatus LiLightGroupSetArg(LtLightGroup group, LtNat32 index, const LtData *value)
{
    static const char kName[] = "LiLightGroupSetArg";
    if (!group)
        return Refuse(kName, 1);
    if (index > 1)
        return Refuse(kName, 2);
    // A value of the wrong type, or one that is not a finite number, is
    // refused: the scaled colour multiplies every light sample.
    if (!value || value->type != (index == 0 ? LtTypeFloat : LtTypeColour))
        return Refuse(kName, 3);
    const int components = index == 0 ? 1 : 3;
    // Everything is checked before anything is stored, so a refused colour never leaves a partly
    // changed group. Intensity is checked as v[0] and stored from d, which therefore have to share
    // storage.
    for (int i = 0; i < components; ++i)
        if (!std::isfinite(value->value.v[i]))
            return Refuse(kName, 3);
    const LtNat32 wasActive = group->active;
    if (index == 0) {
        if (value->value.d != group->intensity) {
            group->intensity = value->value.d;
            group->nonDefault = group->intensity != 1.0 ? group->nonDefault | kRlGroupIntensityNotOne
                                                        : group->nonDefault & ~kRlGroupIntensityNotOne;
        }
    } else {
        const double *v = value->value.v;
        if (v[0] != group->colour[0] || v[1] != group->colour[1] || v[2] != group->colour[2]) {
            for (int i = 0; i < 3; ++i)
                group->colour[i] = v[i];
            const bool white = v[0] == 1.0 && v[1] == 1.0 && v[2] == 1.0;
            group->nonDefault = white ? group->nonDefault & ~kRlGroupColourNotWhite
                                      : group->nonDefault | kRlGroupColourNotWhite;
        }
    }
    RecomputeActive(group);
    // The active list holds pointers, so a new scaled colour is seen through them. Only a change
    // of membership needs a rebuild: intensity 1 to 0.5 does not, 1 to 0 on an active group does.
    if (group->active != wasActive)
        if (RlLightGroupContext *c = RlLightGroupContextGet())
            RebuildActive(c);
    return 0;
}

LtStatus LiLightGroupGetArg(LtLightGroup group, LtNat32 index, LtData *value)
{
    static const char kName[] = "LiLightGroupGetArg";
    if (!group)
        return Refuse(kName, 1);
    if (index > 1)
        return Refuse(kName, 2);
    if (!value)
        return Refuse(kName, 3);
    // Gives back the colour as it was set, not the one scaled by intensity, so a value read here
    // can be passed to LiLightGroupSetArg unchanged.
    if (index == 0) {
        *value = RlDataReal(group->intensity, LtTypeFloat);
    } else {
        *value = LtData{};
        value->type = LtTypeColour;
        for (int i = 0; i < 3; ++i)
            value->value.v[i] = group->colour[i];
    }
    return 0;
}

LtStatus LiLightGroupListSet(LtLightGroupReference *groupList)
{
    RlGenericReference *groups = Ring(groupList);
    RlLightGroupContext *c = RlLightGroupContextGet();
    if (!c || !c->defaultGroup)
        return kRefused;
    // The caller's ring is kept, not copied, and must outlive its time in force. Destroying it
    // through LiLightGroupReferenceDestroy also clears this pointer.
    c->groups = groups;
    LtLightGroup d = c->defaultGroup;
    // The default group is filled anew on each call with the lights no listed group claims, so its
    // earlier lights have to go first.
    d->lights = LiGenericReferenceDestroy(d->lights, nullptr);
    ClearChains(d);
    Walk(groups, [](void *g) {
        ClearChains(static_cast<LtLightGroup>(g));
        return false;
    });
    LtStatus status = 0;
    // The list in force, the default one included.
    auto *lights = reinterpret_cast<RlGenericReference *>(RlLightListCurrent());
    Walk(lights, [&](void *s) {
        auto *shader = static_cast<LtShader>(s);
        LtGenericLight light = LiLightAliasGetLight(shader);
        if (!light)
            return false;
        light->group = nullptr;
        LtLightGroup chosen = nullptr;
        // The first group in Walk order that holds the light wins. If both the newest and an older
        // group list it, the newest, being the handle, gets it.
        Walk(groups, [&](void *g) {
            auto *group = static_cast<LtLightGroup>(g);
            if (Holds(group->lights, shader))
                chosen = group;
            return chosen != nullptr;
        });
        if (!chosen) {
            // If no node can be made, the light is left with a null group and in no chain, and the
            // walk goes on with the next light.
            RlGenericReference *node = LiGenericReferenceCreate(shader);
            if (!node) {
                status |= kNoMemory;
                return false;
            }
            d->lights = LiGenericReferenceAppend(d->lights, node);
            chosen = d;
        }
        light->group = chosen;
        status |= CollectData(chosen, shader, 0);
        const int chain = ChainOf(light);
        // A light of an unsupported kind is reported but does not stop the others. It keeps its
        // group and takes no place in a chain.
        if (chain < 0) {
            LiDiagnosticBegin(kRefused, kDiagLightKind, kModule);
            LiDiagnosticGenericPtr(shader);
            LiDiagnosticEnd();
            status |= kRefused;
            return false;
        }
        // Lights are added at the head, so a chain runs opposite to the walk: L1, L2, L3 are
        // chained as L3, L2, L1.
        light->chainLink = chosen->chains[chain];
        chosen->chains[chain] = light;
        return false;
    });
    // Only the default group's lights changed here. The listed groups' flags are already current
    // from LiLightGroupAddLights and LiLightGroupSetArg, and the rebuild needs them all.
    RecomputeActive(d);
    RebuildActive(c);
    return status;
}

LtLightGroupReference *LiLightGroupListGet(void)
{
    RlLightGroupContext *c = RlLightGroupContextGet();
    return c ? Groups(c->groups) : nullptr;
}

// With copyGroups zero the new ring refers to the same groups; otherwise LiLightGroupCopy makes
// each one anew, with an id of its own.
LtLightGroupReference *LiLightGroupReferenceCopy(LtLightGroupReference *list, LtNat32 copyGroups)
{
    if (!copyGroups)
        return Groups(LiGenericReferenceCopy(Ring(list), nullptr));
    return Groups(LiGenericReferenceCopy(
        Ring(list), [](void *g) -> void * { return LiLightGroupCopy(static_cast<LtLightGroup>(g)); }));
}

LtLightGroupReference *LiLightGroupReferenceDestroy(LtLightGroupReference *list, LtNat32 destroyGroups)
{
    RlLightGroupContext *c = RlLightGroupContextGet();
    // Destroying the list in force first withdraws it, so the active list is not left pointing at
    // groups about to be freed. The test compares handles, so the caller must pass the same handle
    // it set.
    if (c && list && c->groups == Ring(list)) {
        c->active = LiGenericReferenceDestroy(c->active, nullptr);
        c->groups = nullptr;
    }
    if (!destroyGroups)
        return Groups(LiGenericReferenceDestroy(Ring(list), nullptr));
    return Groups(LiGenericReferenceDestroy(
        Ring(list), [](void *g) { LiLightGroupDestroy(static_cast<LtLightGroup>(g)); }));
}

LtStatus RlLightGroupStateDuplicate(const RlLightGroupContext *main, RlLightGroupContext *copy)
{
    if (!main || !copy)
        return kRefused;
    *copy = *main;
    // The assignment above copied the main context's pointers. Clearing them before any return
    // means a release after an early failure cannot free what the main context owns.
    copy->groups = copy->active = copy->ownedGroups = nullptr;
    copy->defaultGroup = nullptr;
    copy->contextPool = copy->samplePool = copy->generator = nullptr;
    copy->isThreadCopy = 1;
    if (!main->groupFreeList)
        return 0;
    LtStatus status = RlLightPoolCreate(copy);
    if (status & 0x2)
        return status;
    Walk(main->groups, [&](void *g) {
        LtLightGroup made = nullptr;
        status |= CopyForThread(copy, static_cast<LtLightGroup>(g), &made);
        // A group that was copied only in part is filed as well, so that RlLightGroupStateRelease
        // finds it and frees it.
        if (made)
            copy->ownedGroups = LiGenericReferenceAppend(copy->ownedGroups, LiGenericReferenceCreate(made));
        return (status & 0x2) != 0;
    });
    // The copies keep the ids of the groups they copy.
    copy->groups = copy->ownedGroups;
    if (main->defaultGroup && !(status & 0x2))
        status |= CopyForThread(copy, main->defaultGroup, &copy->defaultGroup);
    // The active list is built from the copies, whose active flags came with them, so a thread
    // never reaches the main context's groups through it.
    RebuildActive(copy);
    return status;
}

LtStatus RlLightGroupStateRelease(RlLightGroupContext *copy)
{
    // The flag keeps a main context from being torn down here: its groups belong to callers and
    // its chains hold no aliases.
    if (!copy || !copy->isThreadCopy)
        return 0;
    copy->active = LiGenericReferenceDestroy(copy->active, nullptr);
    Walk(copy->ownedGroups, [&](void *g) {
        ReleaseThreadGroup(copy, static_cast<LtLightGroup>(g));
        return false;
    });
    copy->ownedGroups = LiGenericReferenceDestroy(copy->ownedGroups, nullptr);
    // This was the same ring as ownedGroups, which has just been destroyed, so it is only cleared.
    copy->groups = nullptr;
    if (copy->defaultGroup)
        ReleaseThreadGroup(copy, copy->defaultGroup);
    copy->defaultGroup = nullptr;
    return RlLightPoolDestroy(copy);
}

LtLightGroupReference *LiLightGroupReferenceCreate(LtLightGroup group)
{
    return Groups(LiGenericReferenceCreate(group));
}

LtLightGroupReference *LiLightGroupReferenceAppend(LtLightGroupReference *list, LtLightGroupReference *other)
{
    return Groups(LiGenericReferenceAppend(Ring(list), Ring(other)));
}

LtLightGroupReference *LiLightGroupReferenceRemove(LtLightGroupReference *list,
                                                   LtLightGroupReference **removed)
{
    RlGenericReference *taken = nullptr;
    // The caller should go on with the returned handle instead of the one it passed in; what was
    // taken out is handed over through removed.
    RlGenericReference *rest = LiGenericReferenceRemove(Ring(list), &taken);
    if (removed)
        *removed = Groups(taken);
    return Groups(rest);
}

LtLightGroupReference *LiLightGroupReferenceListCreate(LtNat32 count, LtLightGroup *groups)
{
    return Groups(LiGenericListCreate(count, reinterpret_cast<void **>(groups)));
}

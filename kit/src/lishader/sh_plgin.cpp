// Plug-in lights: the records, their counted reference lists, the
// registered and active lists of the shading context, the calls around
// images, points and terms, and the term callbacks that make them.
#include "sh_plgin.h"
#include "limemman.h"

namespace
{

constexpr LtStatus kBadArgument = 0x20000012, kNoMemory = 0x20000006;

// The shading context's words: the registered list, the active list of the
// image, and the plug-in-lights-active flag (set while a light is global).
enum
{
    // These index pluginLights in the shading context, whose three slots are untyped pointers. The
    // third is read as a yes or no: it holds the context's own address for yes and null for no.
    kRegistered,
    kActive,
    kActiveFlag
};

// A null context reads as an empty list, so the lookups below need no context check of their own.
// SetList has no such guard, and its callers test the context first.
RlPluginLightReference *ListAt(const RlShadingContext *c, int which)
{
    return c ? static_cast<RlPluginLightReference *>(c->pluginLights[which]) : nullptr;
}

void SetList(RlShadingContext *c, int which, RlPluginLightReference *list)
{
    c->pluginLights[which] = list;
}

// Returns the address of the link that points at the first match, not the node, so a caller
// unlinks with one assignment whether the node is first or in the middle. When it is first, that
// link is the caller's own head variable, which then has to be stored back into the context.
RlPluginLightReference **Find(RlPluginLightReference **list, const RlPluginLight *light)
{
    for (; *list; list = &(*list)->next)
        if ((*list)->light == light)
            return list;
    return nullptr;
}

// The count stops at zero instead of wrapping. That matters for nodes that were put on a list
// without being counted, since dropping one of those may find the count already at zero.
void Uncount(RlPluginLight *light)
{
    if (light && light->references)
        --light->references;
}

// Callbacks are stored as plain LtFunc, so F has to be the signature that belongs to the type; the
// cast checks nothing. The index is not checked either, and the result is null for a slot that was
// not set.
template <class F>
F Callback(const RlPluginLight *light, LtNat32 type)
{
    return reinterpret_cast<F>(light->callbacks[type]);
}

// Takes a registered light off the registered list: its unregister
// callback, then its reference dropped (the light itself is kept).
LtStatus Unregister(RlShadingContext *c, RlPluginLight *light)
{
    RlPluginLightReference *head = ListAt(c, kRegistered);
    RlPluginLightReference **at = Find(&head, light);
    if (!at)
        return 0;
    LtStatus status = 0;
    if (auto f = Callback<RlPluginLightFunc>(light, kRlPluginUnregister))
        status = f(light);
    // The callback may have changed the list: look again.
    head = ListAt(c, kRegistered);
    if ((at = Find(&head, light))) {
        RlPluginLightReference *gone = *at;
        *at = gone->next;
        // If the removed node was the first one, the unlinking changed just the local head, so the
        // context must be given the new one before the node is freed.
        SetList(c, kRegistered, head);
        Uncount(light);
        LiDeallocate(gone);
    }
    return status;
}

bool IsRegistered(const RlShadingContext *c, const RlPluginLight *light)
{
    RlPluginLightReference *head = ListAt(c, kRegistered);
    return Find(&head, light) != nullptr;
}

// Compares node addresses, not lights: two nodes for the same light are different here, which is
// what tells the caller whether its very node sits on the list.
bool HoldsNode(const RlPluginLightReference *list, const RlPluginLightReference *node)
{
    for (; list; list = list->next)
        if (list == node)
            return true;
    return false;
}

} // namespace

RlPluginLight *LiShadingPluginLightCreate(void)
{
    // A new light starts with no callbacks, no data and a count of zero, and it is on no list.
    // Null comes back when the allocation fails.
    auto *light = static_cast<RlPluginLight *>(LiAllocate(sizeof(RlPluginLight)));
    if (light)
        *light = {};
    return light;
}

LtStatus LiShadingPluginLightDestroy(RlPluginLight *light)
{
    if (!light)
        return kBadArgument;
    RlShadingContext *c = RlShadingContextGet();
    // A light a material or a caller's list still holds is kept: freeing it
    // would leave those references pointing at freed memory.
    LtNat32 held = light->references;
    const bool registered = c && IsRegistered(c, light);
    LtNat32 active = 0;
    for (RlPluginLightReference *r = ListAt(c, kActive); r; r = r->next)
        active += r->light == light ? 1 : 0;
    // What is left after taking off the context's own references is what others hold. With a count
    // of 3, one registration and one active node, 3 - 2 = 1 and the call is refused; with a count
    // of 2 the result is 0 and the light goes. An uncounted registration gives 0 - 1, which wraps
    // to a large value and is refused too.
    held -= (registered ? 1 : 0) + active;
    if (held > light->references || held != 0)
        return kBadArgument;
    LtStatus status = 0;
    // The unregister callback runs here, while the light and its data still exist, so it can
    // release what the data points at.
    if (registered)
        status = Unregister(c, light);
    if (c && active) {
        RlPluginLightReference *list = ListAt(c, kActive);
        // Repeats until no active node names the light, because the image's list would otherwise
        // keep a pointer to freed memory. Release is 0 here since the light is freed once, below.
        while (Find(&list, light))
            list = LiPluginLightListRemove(list, light, 0);
        SetList(c, kActive, list);
    }
    LiDeallocate(light);
    return status;
}

LtStatus LiShadingPluginLightSetData(RlPluginLight *light, void *data)
{
    if (!light)
        return kBadArgument;
    light->data = data;
    return 0;
}

LtStatus LiShadingPluginLightGetData(RlPluginLight *light, void **data)
{
    if (!light || !data)
        return kBadArgument;
    *data = light->data;
    return 0;
}

LtStatus LiShadingPluginLightCallBackSet(RlPluginLight *light, LtNat32 type, LtFunc callback)
{
    // The type is unsigned, so the one comparison covers the whole range of the table. A null
    // callback is accepted and empties the slot, which the code that makes the calls treats as
    // nothing to do.
    if (!light || type >= kRlPluginLightCallBackCount)
        return kBadArgument;
    light->callbacks[type] = callback;
    return 0;
}

LtStatus LiShadingPluginLightCallBackGet(RlPluginLight *light, LtNat32 type, LtFunc *callback)
{
    if (!light || !callback || type >= kRlPluginLightCallBackCount)
        return kBadArgument;
    *callback = light->callbacks[type];
    return 0;
}

LtStatus LiShadingPluginLightRegister(RlPluginLight *light)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!light || !c)
        return kBadArgument;
    // Registering twice succeeds and leaves the light at its first place, with no second node and
    // no change to its count.
    if (IsRegistered(c, light))
        return 0;
    RlPluginLightReference *r = LiPluginLightReferenceCreate(light);
    if (!r)
        return kNoMemory;
    // Append returns the new node itself when the list was empty, so the head has to be stored
    // each time.
    SetList(c, kRegistered, LiPluginLightReferenceAppend(ListAt(c, kRegistered), r));
    return 0;
}

LtStatus LiShadingPluginLightRegisterAsFirst(RlPluginLight *light)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!light || !c)
        return kBadArgument;
    // A light that is already registered is taken off first, so that it moves to the front instead
    // of appearing twice. Its unregister callback runs in that case, and the status of that
    // callback is what this call returns.
    LtStatus status = Unregister(c, light);
    RlPluginLightReference *r = LiPluginLightReferenceCreate(light);
    if (!r)
        return kNoMemory;
    r->next = ListAt(c, kRegistered);
    SetList(c, kRegistered, r);
    return status;
}

LtStatus LiShadingPluginLightUnregister(RlPluginLight *light)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!light || !c)
        return kBadArgument;
    return Unregister(c, light);
}

LtStatus LiShadingPluginLightIsRegistered(RlPluginLight *light, LtNat32 *registered)
{
    if (!light || !registered)
        return kBadArgument;
    *registered = IsRegistered(RlShadingContextGet(), light) ? 1 : 0;
    return 0;
}

RlPluginLightReference *LiShadingPluginLightListGet(void)
{
    // The caller gets the context's own list, not a copy, and the counts are not raised.
    // LiPluginLightListCopy gives a list that can be kept.
    return ListAt(RlShadingContextGet(), kRegistered);
}

// Swaps the head and nothing more: the previous list is neither freed nor uncounted, and the new
// nodes are taken as they come. The argument is returned even when there is no context to store it
// in.
RlPluginLightReference *LiShadingPluginLightListSet(RlPluginLightReference *list)
{
    if (RlShadingContext *c = RlShadingContextGet())
        SetList(c, kRegistered, list);
    return list;
}

// The new node counts as one reference to the light, which LiPluginLightReferenceDestroy later
// gives back. A null light is allowed and counts nothing.
RlPluginLightReference *LiPluginLightReferenceCreate(RlPluginLight *light)
{
    auto *r = static_cast<RlPluginLightReference *>(LiAllocate(sizeof(RlPluginLightReference)));
    if (!r)
        return nullptr;
    *r = {nullptr, light, nullptr};
    if (light)
        ++light->references;
    return r;
}

// Frees the node and gives back its reference, but does not repair a list that still links to it,
// so unlink it first. With release set, a light whose count drops from 1 to 0 is freed as well;
// without it the light stays allocated at zero until someone destroys it.
LtStatus LiPluginLightReferenceDestroy(RlPluginLightReference *r, LtNat32 release)
{
    if (!r)
        return 0;
    RlPluginLight *light = r->light;
    Uncount(light);
    const bool releasing = release && light && light->references == 0;
    RlShadingContext *c = RlShadingContextGet();
    if (releasing && c && IsRegistered(c, light)) {
        // Unregistering drops the registered list's reference, which may be
        // this very one (a list set without counting).
        const bool registeredNode = HoldsNode(ListAt(c, kRegistered), r);
        Unregister(c, light);
        if (!registeredNode)
            LiDeallocate(r);
    } else {
        LiDeallocate(r);
    }
    // The light goes last, because Unregister above still reads its callbacks and hands it to one
    // of them.
    if (releasing)
        LiDeallocate(light);
    return 0;
}

LtStatus LiPluginLightListDestroy(RlPluginLightReference *list, LtNat32 release)
{
    while (list) {
        // The link is read first, as the node is gone after the next call.
        RlPluginLightReference *next = list->next;
        LiPluginLightReferenceDestroy(list, release);
        list = next;
    }
    return 0;
}

RlPluginLightReference *LiPluginLightReferenceAppend(RlPluginLightReference *list,
                                                     RlPluginLightReference *more)
{
    if (!list)
        return more;
    if (!more)
        return list;
    // Walks to the end, so the cost grows with the list. A whole chain can be passed as the second
    // argument, and counts do not change because no node is created.
    RlPluginLightReference *last = list;
    while (last->next)
        last = last->next;
    last->next = more;
    return list;
}

RlPluginLightReference *LiPluginLightReferenceRemove(RlPluginLightReference *r)
{
    // Detaches the first node from the rest and returns the rest. The node is not freed and keeps
    // its reference to the light, so it still has to be destroyed or linked elsewhere.
    if (!r)
        return nullptr;
    RlPluginLightReference *next = r->next;
    r->next = nullptr;
    return next;
}

RlPluginLightReference *LiPluginLightListRemove(RlPluginLightReference *list, RlPluginLight *light,
                                                LtNat32 release)
{
    if (!light)
        return list;
    // Takes off the first node for the light, so a light listed twice needs two calls. The
    // returned head replaces the caller's, which may be the node just freed.
    RlPluginLightReference **at = Find(&list, light);
    if (!at)
        return list;
    RlPluginLightReference *gone = *at;
    *at = gone->next;
    LiPluginLightReferenceDestroy(gone, release);
    return list;
}

RlPluginLightReference *LiPluginLightReferenceCopy(RlPluginLightReference *r)
{
    if (!r)
        return nullptr;
    RlPluginLightReference *copy = LiPluginLightReferenceCreate(r->light);
    if (copy) {
        // The copy shares the rest of the original list instead of duplicating it. Destroying both
        // as lists would free the shared nodes twice; LiPluginLightListCopy makes separate nodes.
        copy->next = r->next;
        copy->data = r->data;
    }
    return copy;
}

RlPluginLightReference *LiPluginLightListCopy(RlPluginLightReference *list)
{
    // The tail points at the link to fill next, beginning with head itself, so order is kept
    // without a special case for the first node.
    RlPluginLightReference *head = nullptr, **tail = &head;
    for (RlPluginLightReference *r = list; r; r = r->next) {
        RlPluginLightReference *copy = LiPluginLightReferenceCreate(r->light);
        if (!copy) {
            // A partial copy is undone and its counts given back. Null is therefore the result
            // both for failed memory and for an empty list, and a caller that cares must check the
            // input.
            LiPluginLightListDestroy(head, 0);
            return nullptr;
        }
        copy->data = r->data;
        *tail = copy;
        tail = &copy->next;
    }
    return head;
}

LtNat32 RlPluginLightsActive(const RlShadingContext *c)
{
    // A registered light is enough for 1, even if it was left out of the current image. Lights
    // that hang only on a material do not count here.
    return c && (c->pluginLights[kActiveFlag] || c->pluginLights[kRegistered]) ? 1 : 0;
}

RlPluginLightReference *RlPluginLightActiveList(const RlShadingContext *c)
{
    return ListAt(c, kActive);
}

LtStatus RlPluginLightsImageBegin(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBadArgument;
    // Starts from an empty active list, so an image that begins without the previous one having
    // ended does not collect the same lights twice.
    LiPluginLightListDestroy(ListAt(c, kActive), 0);
    SetList(c, kActive, nullptr);
    c->pluginLights[kActiveFlag] = nullptr;
    LtStatus status = 0;
    RlPluginLightReference **activeTail = nullptr;
    for (RlPluginLightReference *r = ListAt(c, kRegistered); r;) {
        // Read before the callback, which may unregister its own light and so free this node.
        RlPluginLightReference *next = r->next;
        RlPluginLight *light = r->light;
        LtInt32 flag = 0;
        auto begin = Callback<RlPluginImageBeginFunc>(light, kRlPluginImageBegin);
        if (begin)
            status |= begin(light, &flag);
        // A light without the callback takes part with flag 0 and is not global. One with the
        // callback takes part only if it answers 1, which also makes it global and sets the
        // context's flag; if it leaves the flag at 0, it stays off the active list for this image.
        if (!begin || flag == 1) {
            RlPluginLightReference *active = LiPluginLightReferenceCreate(light);
            if (!active)
                return status | kNoMemory;
            if (!activeTail)
                SetList(c, kActive, active);
            else
                *activeTail = active;
            activeTail = &active->next;
        }
        light->global = static_cast<LtNat32>(flag);
        if (flag == 1)
            c->pluginLights[kActiveFlag] = c;
        r = next;
    }
    return status;
}

LtStatus RlPluginLightsImageEnd(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBadArgument;
    // The active list goes before the callbacks run, so they see none. They are called for the
    // registered lights, including those that sat this image out.
    LiPluginLightListDestroy(ListAt(c, kActive), 0);
    SetList(c, kActive, nullptr);
    LtStatus status = 0;
    for (RlPluginLightReference *r = ListAt(c, kRegistered); r;) {
        RlPluginLightReference *next = r->next;
        if (auto end = Callback<RlPluginLightFunc>(r->light, kRlPluginImageEnd))
            status |= end(r->light);
        r = next;
    }
    return status;
}

LtStatus RlPluginLightsTerminate(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return 0;
    // The heads are cleared before the nodes are freed. Otherwise LiPluginLightReferenceDestroy
    // would find the lights still registered and unregister them, freeing nodes of the list being
    // walked. As a result the unregister callbacks do not run here.
    RlPluginLightReference *active = ListAt(c, kActive), *registered = ListAt(c, kRegistered);
    SetList(c, kActive, nullptr);
    SetList(c, kRegistered, nullptr);
    c->pluginLights[kActiveFlag] = nullptr;
    // Active references go first and without release. The registered pass can then bring a light's
    // count to zero and free it, while a light that a material still references survives.
    LiPluginLightListDestroy(active, 0);
    LiPluginLightListDestroy(registered, 1);
    return 0;
}

namespace
{

// Calls f(light, reference data) for the lights of the active list, then
// for those of the material's list (null: none) that are not global this
// image; with a mask, stops once a call leaves the stop bit in it.
template <class F>
LtStatus EachLight(RlShadingContext *c, RlPluginLightReference *materialList, const LtNat32 *stopMask, F &&f)
{
    LtStatus status = 0;
    // Looks through the pointer after each call, because the callbacks change the mask during the
    // walk.
    auto stopped = [stopMask] { return stopMask && (*stopMask & kRlLightMaskStop); };
    for (RlPluginLightReference *r = ListAt(c, kActive); r; r = r->next) {
        status |= f(r->light, nullptr);
        if (stopped())
            return status;
    }
    for (RlPluginLightReference *r = materialList; r; r = r->next) {
        // A global light has had its call through the active list, so it is passed over here. The
        // two calls differ in their reference data: null from the active list, the node's own data
        // from a material's.
        if (!r->light || r->light->global == 1)
            continue;
        status |= f(r->light, r->data);
        if (stopped())
            return status;
    }
    return status;
}

RlPluginLightReference *ClassList(const RlShaderGlobals *g, const RlReflectanceClass *k)
{
    // The id is checked because it indexes the material's table. Without globals, a material or an
    // id in range the list is empty, and the active lights alone are called.
    return g && g->material && k->id < kRlReflectanceClassCount ? g->material->pluginLightsByClass[k->id]
                                                                : nullptr;
}

LtStatus Shade(RlShadingContext *c, LtNat32 type)
{
    if (!c || !c->shaderGlobals)
        return kBadArgument;
    RlShaderGlobals *g = c->shaderGlobals;
    // No stop mask is passed, so one light cannot keep the others from their shade calls.
    return EachLight(c, g->material ? g->material->pluginLights : nullptr, nullptr,
                     [&](RlPluginLight *light, void *referenceData) -> LtStatus {
                         auto f = Callback<RlPluginShadeFunc>(light, type);
                         return f ? f(light, light->data, referenceData, g) : 0;
                     });
}

LtStatus BeforeTerm(RlShadingContext *c, RlReflectanceClass *k, LtNat32 *mask, double *colour)
{
    RlShaderGlobals *g = c->shaderGlobals;
    // The lights share one mask and one colour: each sees what the earlier ones left there, and
    // setting the stop bit ends the walk.
    return EachLight(c, ClassList(g, k), mask, [&](RlPluginLight *light, void *referenceData) -> LtStatus {
        auto f = Callback<RlPluginBeforeTermFunc>(light, kRlPluginBeforeTerm);
        return f ? f(light, light->data, referenceData, g, k, mask, colour) : 0;
    });
}

LtStatus AfterTerm(RlShadingContext *c, RlReflectanceClass *k, LtNat32 mask, double *colour)
{
    RlShaderGlobals *g = c->shaderGlobals;
    // The mask comes by value and there is no stop, so the lights get their call after the term
    // even if one of them cut the calls before it short.
    return EachLight(c, ClassList(g, k), nullptr, [&](RlPluginLight *light, void *referenceData) -> LtStatus {
        auto f = Callback<RlPluginAfterTermFunc>(light, kRlPluginAfterTerm);
        return f ? f(light, light->data, referenceData, g, k, mask, colour) : 0;
    });
}

LtStatus BeforeGroupTerm(RlShadingContext *c, LtLightGroup group, RlReflectanceClass *k, LtNat32 *mask,
                         double *colour)
{
    RlShaderGlobals *g = c->shaderGlobals;
    return EachLight(c, ClassList(g, k), mask, [&](RlPluginLight *light, void *referenceData) -> LtStatus {
        auto f = Callback<RlPluginBeforeGroupTermFunc>(light, kRlPluginBeforeGroupTerm);
        return f ? f(light, light->data, referenceData, g, group, k, mask, colour) : 0;
    });
}

LtStatus AfterGroupTerm(RlShadingContext *c, LtLightGroup group, RlReflectanceClass *k, LtNat32 mask,
                        double *colour)
{
    RlShaderGlobals *g = c->shaderGlobals;
    return EachLight(c, ClassList(g, k), nullptr, [&](RlPluginLight *light, void *referenceData) -> LtStatus {
        auto f = Callback<RlPluginAfterGroupTermFunc>(light, kRlPluginAfterGroupTerm);
        return f ? f(light, light->data, referenceData, g, group, k, mask, colour) : 0;
    });
}

void Zero(double *v)
{
    v[0] = v[1] = v[2] = 0;
}

// Carries the term's values through the untyped pointer that RlReflectanceTermGroupsEach hands on
// for each group. The mask is the one the calls before the term left.
struct GroupsTerm
{
    RlShadingContext *c;
    RlReflectanceClass *k;
    LtNat32 mask;
    double *out;
};

LtStatus OneGroupWithPlugins(LtLightGroup group, void *data)
{
    auto *t = static_cast<GroupsTerm *>(data);
    double part[3] = {};
    // A copy per group, starting from what the term's callbacks already covered, so bits set for
    // one group do not carry over to the next.
    LtNat32 mask = t->mask;
    LtStatus status = BeforeGroupTerm(t->c, group, t->k, &mask, part);
    // The stop bit has done its work in the walk over the lights. It is cleared so that it neither
    // upsets the comparison below nor reaches the callbacks after the term.
    mask &= ~kRlLightMaskStop;
    if (mask != kRlLightMaskAll) {
        LtNat32 evaluated = 0;
        // The method is asked just for the bits the plug-ins did not mark. If they marked the full
        // mask it is skipped, and the part holds what they wrote.
        status |= RlReflectanceGroupMethod(t->k, t->c->shaderGlobals, group, kRlLightMaskAll & ~mask, part,
                                           &evaluated);
    }
    status |= AfterGroupTerm(t->c, group, t->k, mask, part);
    // Added after the group's last callbacks, so those can still change this group's share without
    // touching what other groups gave.
    RlReflectanceGroupAdd(group, part, t->out);
    return status;
}

} // namespace

LtStatus RlPluginLightsPreShade(RlShadingContext *c)
{
    return Shade(c, kRlPluginBeforeShade);
}

LtStatus RlPluginLightsPostShade(RlShadingContext *c)
{
    return Shade(c, kRlPluginAfterShade);
}

LtStatus RlReflectanceTermSinglePlugin(RlShadingContext *c, RlReflectanceClass *k, double *out)
{
    // Cleared before the callbacks, since they write into the same colour and the method is given
    // it afterwards.
    Zero(out);
    LtNat32 mask = 0;
    LtStatus status = BeforeTerm(c, k, &mask, out);
    mask &= ~kRlLightMaskStop;
    if (mask != kRlLightMaskAll)
        if (LtLightGroup group = RlReflectanceTermSingleGroup(c, k)) {
            LtNat32 evaluated = 0;
            status |= RlReflectanceGroupMethod(k, c->shaderGlobals, group, kRlLightMaskAll & ~mask, out,
                                               &evaluated);
        }
    status |= AfterTerm(c, k, mask, out);
    return status;
}

LtStatus RlReflectanceTermGroupsPlugin(RlShadingContext *c, RlReflectanceClass *k, double *out)
{
    Zero(out);
    LtNat32 mask = 0;
    LtStatus status = BeforeTerm(c, k, &mask, out);
    mask &= ~kRlLightMaskStop;
    if (mask != kRlLightMaskAll) {
        // Lives on this stack frame, so the pointer to it is good only while the walk over the
        // groups runs.
        GroupsTerm term{c, k, mask, out};
        status |= RlReflectanceTermGroupsEach(c, OneGroupWithPlugins, &term);
    }
    // Passes the full mask whatever the callbacks before the term left, unlike the single-group
    // version, which passes the mask itself.
    status |= AfterTerm(c, k, kRlLightMaskAll, out);
    return status;
}

// The light list, light shading over images and render threads, on-demand
// evaluation of light groups, illumination of one point, irradiance and
// photometric light colours.
//
// The list words are kept in the shading context's lightPool: the count
// of accepted lights, the list in force, the default list and the eye
// light. A render thread's copy of the context carries the same words, and
// its own copies of the groups with their aliases of the lights, so the
// per-point state (visible samples, evaluated kinds) is the thread's own.
#include "si_light.h"
#include "liphoto.h"
#include "si_aautl.h"

#include <cstdint>
#include <cstring>

// Services of the view, anti-aliasing and shader database modules.
struct _LtView;
struct LiAAContext;
LI_EXPORT LtStatus LiViewEvaluate(_LtView *view);
LI_EXPORT LiAAContext *LiAAContextGet(void);
LI_EXPORT LtInt32 LiAAContextSetEnabled(LiAAContext *context, LtInt32 enabled);
LI_EXPORT LtShaderReference *LiShaderReferenceCreate(LtShader shader);
LI_EXPORT LtStatus LiShaderReferenceDestroy(LtShaderReference *list, LtNat32 flag);

namespace
{

constexpr LtStatus kRefused = 0x20000012, kNotSupported = 0x20000102;
constexpr LtNat32 kModule = 5, kDiagNotALight = 990;
constexpr LtNat32 kLightClass = 0x50008;
// Kinds a mask can ask for: the light-kind bits and the bits above them
// that later kinds may take.
constexpr LtNat32 kEveryKind = 0x7FF;
constexpr LtNat32 kFlagKind1 = 0x1, kFlagKind2 = 0x2, kFlagKind4 = 0x4, kFlagRayShadows = 0x10000;
// The sampling parameters light shading hands every light.
constexpr double kSampleFirst = 0.0, kSampleSecond = 1.0, kSampleThird = 0.1;
// Foot-candles to lux.
constexpr double kLuxPerFootCandle = 10.76391042;
// The method slot of a light's illuminate operation.
constexpr LtNat32 kIlluminate = 19;
// Places of the list words in lightPool.
enum
{
    kWordCount,
    kWordCurrent,
    kWordDefault,
    kWordEye
};

// A typed copy of the four pointer slots. Changing it has no effect on the context until Store
// writes it back. The current list may be the default list itself.
struct ListWords
{
    LtNat32 count;
    LtShaderReference *current;
    LtShaderReference *defaultList;
    LtShader eye;
};

ListWords Load(const RlShadingContext *c)
{
    // The count is an integer kept in a pointer slot, so it goes through uintptr_t in both
    // directions and never points at anything.
    return {static_cast<LtNat32>(reinterpret_cast<uintptr_t>(c->lightPool[kWordCount])),
            static_cast<LtShaderReference *>(c->lightPool[kWordCurrent]),
            static_cast<LtShaderReference *>(c->lightPool[kWordDefault]),
            static_cast<LtShader>(c->lightPool[kWordEye])};
}

void Store(RlShadingContext *c, const ListWords &w)
{
    c->lightPool[kWordCount] = reinterpret_cast<void *>(static_cast<uintptr_t>(w.count));
    c->lightPool[kWordCurrent] = w.current;
    c->lightPool[kWordDefault] = w.defaultList;
    c->lightPool[kWordEye] = w.eye;
}

RlGenericReference *Ring(LtShaderReference *list)
{
    return reinterpret_cast<RlGenericReference *>(list);
}

LtNat32 ClassOf(LtShader shader)
{
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    // A null shader and a failed enquiry both give class 0, which differs from kLightClass and so
    // is refused like any other non-light.
    if (!shader || LiShaderEnquire(shader, &shaderClass, &name, &count, &names) != 0)
        return 0;
    return shaderClass;
}

// Every group of the context's list, then the default group.
template <typename F>
void EachGroup(RlLightGroupContext *lg, F visit)
{
    // A list handle points at the last node of a ring, so the walk starts at its successor and
    // stops after visiting the handle itself. A ring of one node is visited once.
    if (RlGenericReference *list = lg->groups) {
        RlGenericReference *n = list->next;
        do {
            // The link is read before the visit, so a visit that changes the node's link does not
            // mislead the walk.
            RlGenericReference *next = n->next;
            if (auto *g = static_cast<LtLightGroup>(n->data))
                visit(g);
            if (n == list)
                break;
            n = next;
        } while (true);
    }
    if (lg->defaultGroup)
        visit(lg->defaultGroup);
}

// The groups light shading works on for a point: the active ones, or the
// default group when the context has no list of groups.
template <typename F>
void EachActiveGroup(RlLightGroupContext *lg, F visit)
{
    // The default group stands in only when there is no list at all; with a list whose groups are
    // all inactive nothing is visited.
    if (!lg->groups) {
        if (lg->defaultGroup)
            visit(lg->defaultGroup);
        return;
    }
    if (RlGenericReference *list = lg->active) {
        RlGenericReference *n = list->next;
        do {
            if (auto *g = static_cast<LtLightGroup>(n->data))
                visit(g);
            if (n == list)
                break;
            n = n->next;
        } while (true);
    }
}

template <typename F>
void EachLight(LtGenericLight chain, F visit)
{
    for (LtGenericLight l = chain; l; l = l->chainLink)
        visit(l);
}

// Accepts both a closed ring and a chain ending in null, and visits the first sample in either
// case.
template <typename F>
void EachSample(LtLightSample ring, F visit)
{
    if (!ring)
        return;
    LtLightSample s = ring;
    do {
        visit(s);
        s = s->visible;
    } while (s && s != ring);
}

bool RayShadowsAvailable(const RlShadingContext *c)
{
    return c->rayShadowsAllowed && c->rayCoreServices[0];
}

// Tells whether this light will trace shadow rays: it must cast shadows, the context must offer
// ray shadows, and either the light or its light context must ask for shadow type 2.
bool NeedsRayShadows(const RlShadingContext *c, LtGenericLight l)
{
    if (!l->castsShadows || !RayShadowsAvailable(c))
        return false;
    if (l->shadowType == 2)
        return true;
    // A light context that asks for ray-traced shadows.
    return l->lightContext && l->lightContext->shadowType == 2;
}

// The light's illuminate operation; the third sampling parameter has no
// place in it.
LtStatus Illuminate(LtGenericLight l, LtInt32 shadows, const double *position, const double *normal,
                    double first, double second, LtLightSample *samples)
{
    *samples = nullptr;
    auto op = reinterpret_cast<RlLightSampleFunc>(l->methods[kIlluminate]);
    // A light without the operation succeeds with no samples, so it adds no light and causes no
    // failure.
    if (!op)
        return 0;
    return op(l, static_cast<LtNat32>(shadows), first, second, position, normal, samples);
}

void Zero(double *v)
{
    v[0] = v[1] = v[2] = 0;
}

} // namespace

// The list.

LtStatus RlLightListInitialise(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kRefused;
    // Only clears the words and releases nothing, so it must not run while a default list is still
    // held; RlLightListTerminate is the call that releases it.
    Store(c, ListWords{});
    return 0;
}

LtStatus RlLightListStart(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kRefused;
    ListWords w = Load(c);
    // An eye light already present means the module has started, so a second call changes nothing.
    if (w.eye)
        return 0;
    // Without the eye light the module runs without lights; that is not a
    // failure of start, and nothing is posted.
    LtShader eye = RlShaderPrototypeExists(kLightClass, "eye") ? LiShaderCreate(kLightClass, "eye") : nullptr;
    if (!eye)
        return 0;
    LtShaderReference *list = LiShaderReferenceCreate(eye);
    if (!list) {
        // With no list to hold it, the eye light would be left without an owner, so it is
        // destroyed here.
        LiShaderDestroy(eye);
        return 0;
    }
    w.eye = eye;
    w.defaultList = list;
    // The words must be stored before LiLightListSet, which loads them afresh and writes them
    // back; the eye light and default list would otherwise be lost.
    Store(c, w);
    LiLightListSet(list);
    return 0;
}

LtStatus RlLightListTerminate(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return 0;
    ListWords w = Load(c);
    LtStatus status = 0;
    // Only the default list is destroyed. A list set by a caller is merely forgotten and remains
    // the caller's to release.
    if (w.defaultList) {
        status = LiShaderReferenceDestroy(w.defaultList, 1);
    }
    Store(c, ListWords{});
    return status;
}

// Makes a list current if every entry is a light shader, and links each light record to its shader
// on the way. A null list is accepted and gives a count of 0.
LtStatus LiLightListSet(LtShaderReference *list)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kRefused;
    const ListWords saved = Load(c);
    ListWords w = saved;
    w.current = list;
    LtNat32 count = 0;
    LtStatus status = 0;
    if (RlGenericReference *ring = Ring(list)) {
        RlGenericReference *n = ring->next;
        do {
            auto *entry = static_cast<LtShader>(n->data);
            // A single wrong entry refuses the whole list; the diagnostic carries the offending
            // pointer, which may be null.
            if (!entry || ClassOf(entry) != kLightClass) {
                LiDiagnosticBegin(kRefused, kDiagNotALight, kModule);
                LiDiagnosticGenericPtr(entry);
                LiDiagnosticEnd();
                status = kRefused;
                break;
            }
            // A light shader without its record is passed over.
            if (LtGenericLight l = LiLightAliasGetLight(entry)) {
                l->shader = entry;
                ++count;
            }
            if (n == ring)
                break;
            n = n->next;
        } while (true);
    }
    // The new list and its count enter the context together, and after a refusal the earlier words
    // are put back, so the count always belongs to the list in force.
    if (status == 0) {
        w.count = count;
        Store(c, w);
    } else {
        Store(c, saved);
    }
    // The group list is set again in either case so that the groups follow the lights now in
    // force, and its status is merged into the answer.
    return status | LiLightGroupListSet(LiLightGroupListGet());
}

LtShaderReference *LiLightListGet(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return nullptr;
    const ListWords w = Load(c);
    // The built-in default list is reported as null, so a caller sees only lists that were set
    // explicitly. RlLightListCurrent returns the default as well.
    return w.current == w.defaultList ? nullptr : w.current;
}

LtShaderReference *RlLightListCurrent(void)
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? Load(c).current : nullptr;
}

LtNat32 RlLightListCount(void)
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? Load(c).count : 0;
}

LtShader RlLightListEyeLight(void)
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? Load(c).eye : nullptr;
}

// Images and threads.

LtStatus LiLightShadingBegin(LtInt32, LtNat32 *flags)
{
    LtNat32 word = 0;
    RlShadingContext *c = RlShadingContextGet();
    if (flags)
        *flags = 0;
    if (!c)
        return kRefused;
    // Must come first, since the eye point and view parameters read below are results of this
    // evaluation.
    LiViewEvaluate(nullptr);
    // The eye point and the image's eye vector (the look-at point minus
    // the eye), as an image's start gives them; view parameter 14 is the
    // image's horizontal axis, not a point, so lights that reach the eye
    // ("eye") would be lit from along that axis.
    if (RlShaderGlobals *g = c->shaderGlobals) {
        const double *eye = c->viewEyePoint, *to = static_cast<const double *>(c->viewParam17);
        for (int i = 0; i < 3; ++i) {
            if (eye)
                g->E[i] = eye[i];
            // The vector is not normalised. An eye at (0, 0, 5) looking at the origin gives (0, 0,
            // -5).
            if (eye && to)
                g->I[i] = to[i] - eye[i];
            if (c->viewParam15)
                g->viewVector[i] = c->viewParam15[i];
        }
        g->shadingMode = 5;
    }
    c->jitterIndex = 0;
    LtStatus status = 0;
    EachGroup(&c->lightGroups, [&](LtLightGroup g) {
        // The shaders on a group's data chain are reset before the lights of that group.
        for (RlLightDataLink *d = g->dataChain; d; d = d->next)
            status |= LiShaderReset(d->shader);
        static constexpr struct
        {
            int chain;
            LtNat32 flag;
        } kKinds[] = {{kRlChainType1Word8, kFlagKind1},
                      {kRlChainType1Word16, kFlagKind1},
                      {kRlChainType2, kFlagKind2},
                      {kRlChainType4, kFlagKind4}};
        for (const auto &k : kKinds) {
            // The flag reports that a chain is not empty, whatever state its lights are in.
            if (g->chains[k.chain])
                word |= k.flag;
            EachLight(g->chains[k.chain], [&](LtGenericLight l) {
                if (l->shader)
                    status |= LiShaderReset(l->shader);
            });
        }
    });
    // The hook runs after all resets, and its status joins theirs without undoing any of the work.
    if (c->lightShadingBeginHook)
        status |= reinterpret_cast<LtStatus (*)(void)>(c->lightShadingBeginHook)();
    if (flags)
        *flags = word;
    return status;
}

LtStatus LiLightShadingEnd(void)
{
    return 0;
}

// Prepares the calling thread's aliases of groups and lights, sums the ambient light and reports
// the kinds present and the need for ray shadows. A failing shader does not stop the walk.
LtStatus LiLightShadingThreadBegin(LtNat32 *flags)
{
    LtNat32 word = 0;
    if (flags)
        *flags = 0;
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kRefused;
    RlShaderGlobals *globals = c->shaderGlobals;
    RlLightGroupContext *lg = &c->lightGroups;
    LtStatus status = 0;
    // A separate pass, so that the data shaders of every group are prerendered before any light.
    EachGroup(lg, [&](LtLightGroup g) {
        for (RlLightDataLink *d = g->dataChain; d; d = d->next)
            status |= LiShaderAliasPrerender(d->shader, d->data);
    });
    // Cleared before the pass below adds to it; otherwise the ambient light would grow with each
    // image.
    if (globals)
        Zero(globals->ambient);
    EachGroup(lg, [&](LtLightGroup g) {
        if (g->chains[kRlChainType1Word8])
            word |= kFlagKind1;
        EachLight(g->chains[kRlChainType1Word8], [&](LtGenericLight l) {
            l->globals = globals;
            LtLightGroup group = l->group;
            // A light whose group is missing or inactive has been given the globals but is neither
            // prerendered nor added to the ambient sum.
            if (!group || !group->active)
                return;
            status |= LiShaderAliasPrerender(l->shader, l);
            if (!globals)
                return;
            const double *colour = l->ambientColour;
            // Groups other than the default scale the light's colour channel by channel. A colour
            // of 0.5 in a group scaled by 2 adds 1.
            for (int i = 0; i < 3; ++i)
                globals->ambient[i] += group->nonDefault ? colour[i] * group->scaledColour[i] : colour[i];
        });
    });
    static constexpr struct
    {
        int chain;
        LtNat32 flag;
    } kSampled[] = {
        {kRlChainType1Word16, kFlagKind1}, {kRlChainType2, kFlagKind2}, {kRlChainType4, kFlagKind4}};
    // The kind is the outer loop, so all groups finish one kind before the next begins.
    for (const auto &k : kSampled)
        EachGroup(lg, [&](LtLightGroup g) {
            if (g->chains[k.chain])
                word |= k.flag;
            EachLight(g->chains[k.chain], [&](LtGenericLight l) {
                // The statuses of these steps are not part of the answer.
                LiLightGenericLightInitialise(l);
                l->globals = globals;
                LiShaderAliasPrerender(l->shader, l);
                // One light that needs ray shadows is enough to set the flag for the whole thread.
                if (NeedsRayShadows(c, l))
                    word |= kFlagRayShadows;
            });
        });
    if (flags)
        *flags = word;
    return status;
}

LtStatus LiLightShadingThreadEnd(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kRefused;
    LtStatus status = 0;
    EachGroup(&c->lightGroups, [&](LtLightGroup g) {
        // The order is the reverse of the start: lights first, then the data shaders.
        for (LtGenericLight chain : g->chains)
            EachLight(chain, [&](LtGenericLight l) { status |= LiShaderAliasPostrender(l->shader, l); });
        for (RlLightDataLink *d = g->dataChain; d; d = d->next)
            status |= LiShaderAliasPostrender(d->shader, d->data);
    });
    return status;
}

LtStatus LiLightShadingInitialise(LtInt32 ignored, LtNat32 *flags)
{
    LtNat32 first = 0, second = 0;
    LtStatus status = LiLightShadingBegin(ignored, &first);
    // If the image part fails, the thread part is left out and the flags hold only what the first
    // part found.
    if (status == 0)
        status = LiLightShadingThreadBegin(&second);
    if (flags)
        *flags = first | second;
    return status;
}

LtStatus LiLightShadingTerminate(void)
{
    // LiLightShadingEnd has nothing to do, so ending the thread part undoes both halves of
    // LiLightShadingInitialise.
    return LiLightShadingThreadEnd();
}

// Per point.

LtStatus RlLightGroupsClearEvaluated(RlShadingContext *c)
{
    if (!c)
        return kRefused;
    EachActiveGroup(&c->lightGroups, [](LtLightGroup g) {
        g->visibleSamples = nullptr;
        g->evaluatedMask = 0;
    });
    return 0;
}

// Evaluates the lights of a group on demand, each kind at most once per point, and appends the new
// samples to those already there.
LtStatus RlLightGroupIlluminate(RlShadingContext *c, LtLightGroup group, LtNat32 mask)
{
    if (!c || !group)
        return kRefused;
    // With kind 2 evaluated earlier, a mask of 0x6 leaves only 0x4, so just the kind 4 chain is
    // sampled. If nothing is left, not even the events are sent.
    const LtNat32 todo = mask & kEveryKind & ~group->evaluatedMask;
    if (!todo)
        return 0;
    RlShaderGlobals *g = c->shaderGlobals;
    // Both the point and the context must allow shadows; without globals there are none.
    const LtInt32 shadows = g && g->shadowRequest && c->shadowsEnabled ? 1 : 0;
    // Event 7 before sampling and event 8 after it form a pair, so no return may be placed between
    // them.
    LtStatus status = RlEventDispatch(c, 7, nullptr);
    LtLightSample visible = group->visibleSamples;
    auto sampleChain = [&](LtGenericLight chain) {
        EachLight(chain, [&](LtGenericLight l) {
            // The mark is cleared before each light so that none of them inherits it from the
            // light before.
            RlAAStateClearMark(c);
            LtLightSample samples = nullptr;
            auto op = reinterpret_cast<RlLightSampleFunc>(l->methods[kIlluminate]);
            if (op)
                status |= op(l, static_cast<LtNat32>(shadows), kSampleFirst, kSampleSecond,
                             g ? g->P : nullptr, g ? g->N : nullptr, &samples);
            if (samples)
                visible = LiLightSampleVisibleAppend(visible, samples);
        });
    };
    if (todo & kFlagKind2)
        sampleChain(group->chains[kRlChainType2]);
    if (todo & kFlagKind4)
        sampleChain(group->chains[kRlChainType4]);
    group->visibleSamples = visible;
    // Every requested kind is marked, including those without a chain to sample here, so that
    // asking again ends at the early return.
    group->evaluatedMask |= todo;
    status |= RlEventDispatch(c, 8, nullptr);
    return status;
}

// Evaluates every kind of light for the groups of the active list. A node without a group adds a
// refusal to the status but does not stop the walk.
LtStatus LiShadingInitialiseLights(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kRefused;
    LtStatus status = 0;
    if (RlGenericReference *list = c->lightGroups.active) {
        RlGenericReference *n = list->next;
        do {
            status |= RlLightGroupIlluminate(c, static_cast<LtLightGroup>(n->data), kEveryKind);
            if (n == list)
                break;
            n = n->next;
        } while (true);
    }
    return status;
}

LtStatus LiShadingInitialiseLightsFromLightGroup(LtLightGroup group, LtNat32 mask)
{
    return RlLightGroupIlluminate(RlShadingContextGet(), group, mask);
}

void *LiShadingTerminateLights(void)
{
    RlLightGroupsClearEvaluated(RlShadingContextGet());
    return nullptr;
}

LtStatus LiShadingGetVisibleSamples(LtNat32 *count)
{
    if (count)
        *count = 0;
    // Samples are not handed out through this call; the count is set to 0 so that a caller
    // ignoring the status finds none.
    return kNotSupported;
}

// One light.

LtStatus LiLightIlluminatePoint(LtShader light, LtInt32 shadows, void *primitive, void *,
                                const double *position, const double *normal, double first, double second,
                                double, LtLightSample *samples)
{
    LtLightSample answer = nullptr;
    LtGenericLight l = LiLightAliasGetLight(light);
    if (!l) {
        if (samples)
            *samples = nullptr;
        return kRefused;
    }
    LtLightGroup group = l->group;
    LtStatus status = 0;
    // A light in an inactive group succeeds with no samples, whereas a shader without a light
    // record is refused.
    if (!group || group->active) {
        // A point lit away from any primitive has no footprint to filter
        // the light over.
        LiAAContext *aa = !primitive ? LiAAContextGet() : nullptr;
        // The setter's answer is kept and handed back to it after the call, so filtering that was
        // already off stays off.
        const LtInt32 enabled = aa ? LiAAContextSetEnabled(aa, 0) : 0;
        status = Illuminate(l, shadows, position, normal, first, second, &answer);
        if (aa)
            LiAAContextSetEnabled(aa, enabled);
        // The group's colour is multiplied into the samples in place, so callers must not apply it
        // again.
        if (group && group->nonDefault)
            EachSample(answer, [&](LtLightSample s) {
                for (int i = 0; i < 3; ++i)
                    s->colour[i] *= group->scaledColour[i];
            });
    }
    if (samples)
        *samples = answer;
    return status;
}

// Adds up colour times diffuse factor over the light's samples. Colours 0.5 and 0.2 with factors
// 0.8 and 0.5 give 0.4 + 0.1 = 0.5. After a failure the result is black and unlit.
LtStatus LiLightIrradianceAtPoint(LtShader light, LtInt32 shadows, void *primitive, void *polygon,
                                  const double *position, const double *normal, double first, double second,
                                  double third, double *colour, LtNat32 *lit)
{
    LtLightSample samples = nullptr;
    LtStatus status = LiLightIlluminatePoint(light, shadows, primitive, polygon, position, normal, first,
                                             second, third, &samples);
    double sum[3] = {0, 0, 0};
    if (status == 0)
        EachSample(samples, [&](LtLightSample s) {
            for (int i = 0; i < 3; ++i)
                sum[i] += s->colour[i] * s->diffuse;
        });
    if (colour)
        for (int i = 0; i < 3; ++i)
            colour[i] = sum[i];
    // The light counts as reaching the point when at least one channel of the sum is positive.
    if (lit)
        *lit = status == 0 && (sum[0] > 0 || sum[1] > 0 || sum[2] > 0) ? 1 : 0;
    return status;
}

// Runs one light for a point described by the globals. The samples are not passed on; the caller
// receives only the status.
LtStatus LiShadingInitLightsShadingPoint(LtShader light, const double *position, const double *normal,
                                         LtNat32)
{
    if (!light)
        return kRefused;
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!g)
        return kRefused;
    // Without a normal the point lies on no surface, so the primitive and polygon are cleared. The
    // null primitive also makes LiLightIlluminatePoint switch off footprint filtering.
    if (!normal) {
        g->prim = nullptr;
        g->poly = nullptr;
        g->unsetMarks[0] = g->unsetMarks[1] = -1.0;
        g->shadowRequest = 1;
    }
    LtLightSample samples = nullptr;
    return LiLightIlluminatePoint(light, g->shadowRequest, g->prim, g->poly, position, normal, kSampleFirst,
                                  kSampleSecond, kSampleThird, &samples);
}

// Puts a position and normal into the globals for later light evaluation. A null argument leaves
// the corresponding value as it was.
void LiShadingInitialisePoint(const double *position, const double *normal)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!g)
        return;
    if (normal) {
        // The globals refer to the normal by pointer. An unset pointer is first directed to the
        // globals' own storage; one already set is written through. The position is handled in the
        // same way.
        if (!g->N)
            g->N = g->storageN;
        for (int i = 0; i < 3; ++i) {
            g->N[i] = normal[i];
            g->Ng[i] = normal[i];
        }
    }
    if (position) {
        if (!g->P)
            g->P = g->storageP;
        for (int i = 0; i < 3; ++i)
            g->P[i] = position[i];
    }
    g->accumulatedDepth = g->hitDistance;
    g->shadowRequest = 1;
}

void LiLightGetIntensity(LtShader light, LtNat32 *on, double *intensity, double *colour)
{
    LtGenericLight l = LiLightAliasGetLight(light);
    LtLightContext lc = l ? l->lightContext : nullptr;
    // Without a light context the light reads as off with intensity 0, while the colour argument
    // is left untouched.
    if (!lc) {
        if (on)
            *on = 0;
        if (intensity)
            *intensity = 0;
        return;
    }
    if (intensity)
        *intensity = lc->intensity;
    // An intensity of zero or below counts as off.
    if (on)
        *on = lc->intensity > 0 ? 1 : 0;
    if (colour)
        for (int i = 0; i < 3; ++i)
            colour[i] = lc->colour[i];
}

// Photometry.

namespace
{

// Selects which units codes are accepted: 1 to 4 for a point light and 5, 6 and 8 for a distant
// one, with 0 open to both.
enum class Emitter
{
    Point,
    Distant
};

// Turns a photometric description into a light colour in three steps: the units code yields a
// quantity, the temperature or given colour yields a tint, and the two are combined. Refused input
// leaves out unwritten.
LtStatus EvaluateColour(Emitter kind, const double *given, double intensity, double kelvin, double solidAngle,
                        LtNat32 units, double *out)
{
    if (!out)
        return kRefused;
    // What each units code makes of the intensity, and whether it goes
    // through the radiometric conversion; a code without an entry fails.
    double quantity = 0;
    bool convert = true;
    bool known = true;
    // Code 0 takes the intensity as it is and simply multiplies it into the colour, without the
    // photometric conversion.
    if (units == 0) {
        quantity = intensity;
        convert = false;
    } else if (kind == Emitter::Point) {
        switch (units) {
        case 1:
            quantity = intensity;
            break;
        case 2:
            quantity = intensity * 1000;
            break;
        case 3:
        case 4:
            // A solid angle that is not positive would make the light's
            // colour infinite or negative for the whole render.
            if (!(solidAngle > 0))
                return kRefused;
            // An amount spread over a solid angle: with code 4, intensity 2 and solid angle 4, the
            // quantity is 2 * 1000 / 4 = 500.
            quantity = intensity * (units == 4 ? 1000 : 1) / solidAngle;
            break;
        default:
            known = false;
        }
    } else {
        switch (units) {
        case 5:
            quantity = intensity;
            break;
        case 6:
            quantity = intensity * 1000;
            break;
        case 8:
            // An intensity of 10 becomes about 107.6.
            quantity = intensity * kLuxPerFootCandle;
            break;
        default:
            known = false;
        }
    }
    // Unknown codes return before the colour handle is obtained, so there is nothing to free on
    // this path.
    if (!known)
        return kRefused;
    static const double kWhite[3] = {1, 1, 1};
    double *handle = LiPhotoColourHandle(kelvin, given);
    double colour[3];
    // The handle's colour has priority, then the caller's, then white. It is copied to a local
    // array, so the source is no longer needed once the handle is freed.
    const double *from = handle ? handle : (given ? given : kWhite);
    for (int i = 0; i < 3; ++i)
        colour[i] = from[i];
    LtStatus status = 0;
    if (convert) {
        status = LiPhotoConvertToRadio(quantity, colour, out);
    } else {
        for (int i = 0; i < 3; ++i)
            out[i] = colour[i] * quantity;
    }
    // Released after either branch, even when the conversion failed, and its status is added to
    // the result.
    if (handle)
        status |= LiPhotoFreeColourHandle(handle);
    return status;
}

} // namespace

LtStatus LiLightPointEvaluateColour(const double *colour, double intensity, double kelvin, double solidAngle,
                                    LtNat32 units, double *out)
{
    return EvaluateColour(Emitter::Point, colour, intensity, kelvin, solidAngle, units, out);
}

LtStatus LiLightDistantEvaluateColour(const double *colour, double intensity, double kelvin, LtNat32 units,
                                      double *out)
{
    // The solid angle of 1.0 only fills the parameter; no units code of a distant light reads it.
    return EvaluateColour(Emitter::Distant, colour, intensity, kelvin, 1.0, units, out);
}

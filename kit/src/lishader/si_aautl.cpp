// Anti-aliasing contexts and the anti-aliasing state of a shading context:
// the context records, the default slots, the kind stack that the event
// handler keeps, the footprint queries that pass on to a context's sampler,
// and the per-thread copies of the state.
#include "si_aautl.h"
#include "lishader.h"
#include "limemman.h"

#include <cstring>

struct _LtView;
typedef _LtView *LtView;

// The samplers' configure steps, one per type, and the current view's
// resolution.
LI_EXPORT LtStatus RlAAPixelPolygonConfigure(LiAAContext *context, LtInt32 kind);
LI_EXPORT LtStatus RlAAFootprintPPConfigure(LiAAContext *context, LtInt32 kind);
LI_EXPORT LtStatus RlAAWorldBoxConfigure(LiAAContext *context, LtInt32 kind);
LI_EXPORT LtStatus RlAAExplicitPPConfigure(LiAAContext *context, LtInt32 kind);
LI_EXPORT LtStatus RlAAPixelSTSamplerConfigure(LiAAContext *context, LtInt32 kind);
LI_EXPORT LtStatus RlAAFixedSTConfigure(LiAAContext *context, LtInt32 kind);
LI_EXPORT LtStatus RlAAExplicitSTConfigure(LiAAContext *context, LtInt32 kind);
LI_EXPORT LtStatus RlAAScreenSamplerConfigure(LiAAContext *context, LtInt32 kind);
LI_EXPORT LtView LiViewGet(void);
LI_EXPORT LtStatus LiViewGetResolution(LtView view, LtNat32 *width, LtNat32 *height, double *aspect);

namespace
{

constexpr LtStatus kNoMemory = 0x20000006, kBad = 0x20000012, kNotAvailable = 0x20000102;
// The standard scan-line renderer (module 12) and its ray-bounce limit.
constexpr LtNat32 kRendererModule = 12, kBounceLimitControl = 0xC0013;
// A bounce limit above this is taken as this: the kind stack is sized from
// it, and a renderer's word must not decide how much memory a thread takes.
constexpr LtInt32 kMostBounces = 1 << 16;

thread_local RlAAState *t_copyTarget = nullptr;

RlAAState *CurrentState()
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? static_cast<RlAAState *>(c->aaState) : nullptr;
}

RlAAState *StateOf(RlShadingContext *shading)
{
    return shading ? static_cast<RlAAState *>(shading->aaState) : nullptr;
}

void Defaults(LiAAContext *c)
{
    std::memset(c, 0, sizeof(*c));
    c->enabled = 1;
    c->softness = c->workingSoftness = 1.0;
    c->samplerType = kRlAANoSampler;
}

// A new record with every field of the source and, when the source has a
// private record, its own copy of it. Without a copy callback the private
// record cannot be duplicated: the copy then uses the source's without
// owning it (its destroyPrivate is cleared), so the record is freed once,
// by its owner. Null when memory runs out.
LiAAContext *CopyRecord(const LiAAContext *source)
{
    auto *copy = static_cast<LiAAContext *>(LiAllocate(sizeof(LiAAContext)));
    if (!copy)
        return nullptr;
    std::memcpy(copy, source, sizeof(*copy));
    copy->next = nullptr;
    if (source->privateData) {
        if (source->copyPrivate) {
            copy->privateData = source->copyPrivate(source->privateData);
            if (!copy->privateData) {
                LiDeallocate(copy);
                return nullptr;
            }
        } else {
            copy->destroyPrivate = nullptr;
        }
    }
    return copy;
}

// Frees the contexts of the slots, each once however many slots hold it,
// and every copy left on the push stack; ORs their destroy statuses.
LtStatus ReleaseContexts(RlAAState *state)
{
    LtStatus result = 0;
    for (LtInt32 slot = 0; slot < kRlAASlotCount; ++slot) {
        LiAAContext *context = state->contexts[slot];
        if (!context)
            continue;
        for (LtInt32 later = slot; later < kRlAASlotCount; ++later)
            if (state->contexts[later] == context)
                state->contexts[later] = nullptr;
        result |= LiAAContextDestroy(context);
    }
    while (LiAAContext *top = state->pushStack) {
        state->pushStack = top->next;
        result |= LiAAContextDestroy(top);
    }
    return result;
}

// Puts a context into a slot. The state owns what its slots hold: the
// context that leaves is destroyed unless another slot still holds it.
void PutIntoSlot(RlAAState *state, LtInt32 slot, LiAAContext *context)
{
    LiAAContext *old = state->contexts[slot];
    state->contexts[slot] = context;
    if (!old || old == context)
        return;
    for (LiAAContext *held : state->contexts)
        if (held == old)
            return;
    LiAAContextDestroy(old);
}

bool ValidSlot(LtInt32 slot)
{
    return slot >= 1 && slot < kRlAASlotCount;
}

// The kind stack. An end pops only while its own kind is active; any other
// end, and one on an empty stack, arrives without its begin and is
// ignored. A push on a full stack (or before the thread has one) changes
// nothing. A ray or light loop may nest in one of its own kind, so its
// refused push is counted and its end refused in turn (each refused end
// takes one count), which keeps the kinds below paired with their own
// ends; a screen sample begins only when no kind is active, so its refused
// begin leaves nothing for its end to pop and needs no count.
bool Push(RlAAState *s, LtInt32 kind)
{
    if (!s->kindStack || s->kindDepth >= s->kindCapacity) {
        if (kind != kRlAAKindScreenSample)
            ++s->kindOverflow;
        return false;
    }
    s->kindStack[s->kindDepth++] = s->activeKind;
    s->activeKind = kind;
    return true;
}

bool Pop(RlAAState *s, LtInt32 kind)
{
    if (kind != kRlAAKindScreenSample && s->kindOverflow > 0) {
        --s->kindOverflow;
        return false;
    }
    if (s->kindDepth <= 0 || s->activeKind != kind)
        return false;
    s->activeKind = s->kindStack[--s->kindDepth];
    return true;
}

LtStatus Update(RlShadingContext *shading, RlAAState *s, LtInt32 slot, LtNat32 event, void *data)
{
    LiAAContext *c = s->contexts[slot];
    return c && c->update ? c->update(shading, c, event, data, slot) : 0;
}

// Sample counts of the quality levels; other levels keep the counts.
void ApplyQuality(RlAAState *s)
{
    static constexpr struct
    {
        LtInt32 quality, counts[3];
    } kLevels[] = {{1, {1, 3, 1}}, {2, {1, 6, 2}}, {4, {3, 9, 5}}, {5, {8, 18, 9}}};
    for (const auto &level : kLevels)
        if (level.quality == s->quality)
            std::memcpy(s->sampleCounts, level.counts, sizeof(s->sampleCounts));
}

LtInt32 BounceLimit()
{
    if (LiModuleIsInitialised(kRendererModule, 0) != 0)
        return 0;
    LtData value{};
    if (LiControlGet(kBounceLimitControl, &value) != 0)
        return 0;
    LtInt32 limit = 0;
    if (value.type == LtTypeInt32 || value.type == LtTypeEnum)
        limit = value.value.i32;
    else if (value.type == LtTypeNat32)
        limit = value.value.n32 > LtNat32(kMostBounces) ? kMostBounces : LtInt32(value.value.n32);
    return limit < 0 ? 0 : limit > kMostBounces ? kMostBounces : limit;
}

// Half a pixel in screen units from the current view's resolution; none
// without a view or with a zero resolution.
void HalfPixel(RlAAState *s)
{
    s->halfPixelX = s->halfPixelY = 0;
    LtNat32 x = 0, y = 0;
    double aspect = 0;
    if (LiViewGetResolution(LiViewGet(), &x, &y, &aspect) != 0)
        return;
    if (x)
        s->halfPixelX = 0.5 / x;
    if (y)
        s->halfPixelY = 0.5 / y;
}

// A ray or light-loop begin: its kind, then its slot's sampler told.
LtStatus BeginKind(RlShadingContext *shading, LtNat32 event, void *data, LtInt32 kind)
{
    RlAAState *s = StateOf(shading);
    if (!s)
        return 0;
    s->areaValid = 0;
    if (!Push(s, kind))
        return 0;
    Update(shading, s, kind, event, data);
    return 0;
}

// A ray or light-loop end pops only while its own kind is active: any
// other end arrives without its begin and is ignored.
LtStatus EndKind(RlShadingContext *shading, LtNat32 event, void *data, LtInt32 kind)
{
    RlAAState *s = StateOf(shading);
    if (!s || !Pop(s, kind))
        return 0;
    Update(shading, s, kind, event, data);
    return 0;
}

// The handler destroyed while its state still names it (the event table
// went first) leaves no dangling link behind.
LtStatus HandlerGone(RlEventHandler *handler)
{
    if (auto *s = static_cast<RlAAState *>(LiEventHandlerDataGet(handler, 0));
        s && s->eventHandler == handler)
        s->eventHandler = nullptr;
    return 0;
}

LtStatus UpdateForRay(LiAAContext *context, void *ray, const double *direction, LtNat32 event, LtInt32 kind)
{
    if (!context || !context->update)
        return 0;
    void *data[2] = {const_cast<double *>(direction), ray};
    context->update(RlShadingContextGet(), context, event, data, kind);
    return 0;
}

LtStatus UpdateForReset(LiAAContext *context, LtNat32 event)
{
    if (!context || !context->update)
        return 0;
    double block[2] = {};
    context->update(RlShadingContextGet(), context, event, block, kRlAAKindSecondaryRay);
    return 0;
}

} // namespace

LiAAContext *LiAAContextCreate(void)
{
    auto *c = static_cast<LiAAContext *>(LiAllocate(sizeof(LiAAContext)));
    if (c)
        Defaults(c);
    return c;
}

LtStatus LiAAContextDestroy(LiAAContext *context)
{
    if (!context)
        return 0;
    LtStatus status = context->destroyPrivate ? context->destroyPrivate(context) : 0;
    LiDeallocate(context);
    return status;
}

LiAAContext *LiAAContextCopy(LiAAContext *context)
{
    return context ? CopyRecord(context) : nullptr;
}

LtStatus LiAAContextPPConfigure(LiAAContext *context, LtInt32 type, LtInt32 kind)
{
    if (!context)
        return kBad;
    LtStatus (*configure)(LiAAContext *, LtInt32) = nullptr;
    switch (type) {
    case 1:
        configure = RlAAPixelPolygonConfigure;
        break;
    case 2:
        configure = RlAAFootprintPPConfigure;
        break;
    case 3:
        configure = RlAAWorldBoxConfigure;
        break;
    case 4:
        configure = RlAAExplicitPPConfigure;
        break;
    default:
        break;
    }
    return configure ? configure(context, kind) : 0;
}

LtStatus LiAAContextSTConfigure(LiAAContext *context, LtInt32 type, LtInt32 kind)
{
    if (!context)
        return kBad;
    LtStatus (*configure)(LiAAContext *, LtInt32) = nullptr;
    switch (type) {
    case 1:
        configure = RlAAPixelSTSamplerConfigure;
        break;
    case 3:
        configure = RlAAFixedSTConfigure;
        break;
    case 4:
        configure = RlAAExplicitSTConfigure;
        break;
    case 5:
        configure = RlAAScreenSamplerConfigure;
        break;
    default:
        // Type 2 installs nothing; other types are not samplers.
        break;
    }
    return configure ? configure(context, kind) : 0;
}

LtStatus LiAAContextPPSetArg(LiAAContext *context, LtNat32 argument, const LtData *value)
{
    if (!context)
        return kBad;
    return context->ppSetArg ? context->ppSetArg(context, argument, value) : kNotAvailable;
}

LtStatus LiAAContextSTSetArg(LiAAContext *context, LtNat32 argument, const LtData *value)
{
    if (!context)
        return kBad;
    return context->stSetArg ? context->stSetArg(context, argument, value) : kNotAvailable;
}

LtStatus LiAAContextPPGetArg(LiAAContext *context, LtNat32 argument, LtData *value)
{
    if (!context)
        return kBad;
    return context->ppGetArg ? context->ppGetArg(context, argument, value) : kBad;
}

LtStatus LiAAContextSTGetArg(LiAAContext *context, LtNat32 argument, LtData *value)
{
    if (!context)
        return kBad;
    return context->stGetArg ? context->stGetArg(context, argument, value) : kNotAvailable;
}

LtStatus LiAAContextSetSoftness(LiAAContext *context, double softness)
{
    // Written so that NaN is refused too.
    if (!context || !(softness >= 0))
        return kBad;
    context->softness = softness;
    return 0;
}

LtStatus LiAAContextSetShadingContext(LiAAContext *context, LtInt32 slot)
{
    if (!ValidSlot(slot))
        return kBad;
    RlAAState *s = CurrentState();
    if (!s)
        return kNotAvailable;
    PutIntoSlot(s, slot, context);
    return 0;
}

LiAAContext *LiAAContextGetShadingContext(LtInt32 slot)
{
    RlAAState *s = CurrentState();
    return s && ValidSlot(slot) ? s->contexts[slot] : nullptr;
}

LtStatus LiAAContextSetDefaults(void)
{
    RlAAState *s = CurrentState();
    if (!s)
        return kNotAvailable;
    s->quality = 2;
    s->sampleCounts[0] = 1, s->sampleCounts[1] = 6, s->sampleCounts[2] = 2;
    // Each context: its s-t and pixel-polygon sampler types in the order
    // they are configured, its kind and the slots it fills.
    struct Built
    {
        LtInt32 firstType;
        bool stFirst;
        LtInt32 secondType;
        LtInt32 kind;
        LtInt32 slots[3];
    } const built[] = {
        {5, true, 2, kRlAAKindScreenSample, {1, 0, 0}}, {2, false, 5, kRlAAKindReflectedRay, {2, 3, 4}},
        {5, true, 2, kRlAAKindLightLoop, {5, 0, 0}},    {3, true, 3, kRlAAKindBaking, {6, 0, 0}},
        {4, true, 4, kRlAAKindPatch, {7, 0, 0}},
    };
    for (const Built &b : built) {
        LiAAContext *c = LiAAContextCreate();
        if (!c)
            return kNoMemory;
        LtStatus status = b.stFirst ? LiAAContextSTConfigure(c, b.firstType, b.kind)
                                    : LiAAContextPPConfigure(c, b.firstType, b.kind);
        if (!status)
            status = b.stFirst ? LiAAContextPPConfigure(c, b.secondType, b.kind)
                               : LiAAContextSTConfigure(c, b.secondType, b.kind);
        if (status) {
            LiAAContextDestroy(c);
            return status;
        }
        if (b.kind == kRlAAKindScreenSample)
            PutIntoSlot(s, 0, nullptr);
        for (LtInt32 slot : b.slots)
            if (slot)
                PutIntoSlot(s, slot, c);
    }
    return 0;
}

LiAAContext *RlAAContextGetActive(RlShadingContext *shading)
{
    RlAAState *s = StateOf(shading);
    if (!s || !s->contextsOn || !ValidSlot(s->activeKind))
        return nullptr;
    return s->contexts[s->activeKind];
}

LiAAContext *LiAAContextGet(void)
{
    return RlAAContextGetActive(RlShadingContextGet());
}

LtStatus LiAAContextSet(LiAAContext *context)
{
    RlAAState *s = CurrentState();
    if (!s || !ValidSlot(s->activeKind))
        return kBad;
    PutIntoSlot(s, s->activeKind, context);
    return 0;
}

LtInt32 LiAAContextSetEnabled(LiAAContext *context, LtInt32 enabled)
{
    if (!context)
        return 0;
    LtInt32 old = context->enabled;
    context->enabled = enabled;
    return old;
}

LtInt32 LiAAContextGetEnabled(LiAAContext *context)
{
    return context ? context->enabled : 0;
}

LtStatus LiAAContextPush(LiAAContext *context)
{
    if (!context)
        return kBad;
    RlAAState *s = CurrentState();
    if (!s)
        return kNotAvailable;
    LiAAContext *copy = CopyRecord(context);
    if (!copy)
        return kNoMemory;
    copy->next = s->pushStack;
    s->pushStack = copy;
    return 0;
}

LiAAContext *LiAAContextPop(void)
{
    RlAAState *s = CurrentState();
    LiAAContext *top = s ? s->pushStack : nullptr;
    if (top) {
        s->pushStack = top->next;
        top->next = nullptr;
    }
    return top;
}

LtStatus LiAAContextGetSTAreaPoly(LiAAContext *context, LtInt32 code, LtInt32 *count, double **vertices)
{
    if (!context || !context->enabled || !context->stAreaPoly)
        return kNotAvailable;
    return context->stAreaPoly(context, code, count, vertices);
}

LtStatus LiAAContextGetDecomposedSTArea(LiAAContext *context, LtInt32 mode, double threshold, LtInt32 clamp,
                                        LtInt32 *count, double **boxes)
{
    if (!context || !context->enabled || !context->decomposedSTArea)
        return kNotAvailable;
    return context->decomposedSTArea(context, mode, threshold, clamp, count, boxes);
}

LtShadeContextReference *LiAAContextGetPPAreaPoly(LiAAContext *context, LtInt32 code)
{
    if (!context || !context->enabled || !context->ppAreaPoly)
        return nullptr;
    return context->ppAreaPoly(context, code);
}

LtStatus LiAAContextGetSPPCoordsP(LiAAContext *context, LtInt32 *count, double **points)
{
    if (!context || !context->enabled || !context->sppCoordsP)
        return kNotAvailable;
    return context->sppCoordsP(context, count, points);
}

LtStatus LiAAContextGetSPPCoordsPw(LiAAContext *context, LtInt32 *count, double **points)
{
    if (!context || !context->enabled || !context->sppCoordsPw)
        return kNotAvailable;
    return context->sppCoordsPw(context, count, points);
}

LtStatus LiAAContextGetSPPCoordsPwN(LiAAContext *context, LtInt32 *count, double **points, double **normals)
{
    if (!context || !context->enabled || !context->sppCoordsPwN)
        return kNotAvailable;
    return context->sppCoordsPwN(context, count, points, normals);
}

LtStatus LiAAContextSetForScreenSample(LiAAContext *context, void *, const double *box)
{
    if (!box)
        return kBad;
    if (context && context->update) {
        double size[2] = {box[1] - box[0], box[3] - box[2]};
        context->update(RlShadingContextGet(), context, 3, size, kRlAAKindReflectedRay);
    }
    return 0;
}

LtStatus LiAAContextUpdateForReflectedRay(LiAAContext *context, void *ray, const double *direction)
{
    return UpdateForRay(context, ray, direction, 16, kRlAAKindReflectedRay);
}

LtStatus LiAAContextUpdateForRefractedRay(LiAAContext *context, void *ray, const double *direction)
{
    return UpdateForRay(context, ray, direction, 14, kRlAAKindRefractedRay);
}

LtStatus LiAAContextUpdateForUndefSecondaryRay(LiAAContext *context, void *ray, const double *direction)
{
    return UpdateForRay(context, ray, direction, 18, kRlAAKindSecondaryRay);
}

LtStatus LiAAContextPReset(LiAAContext *context)
{
    return UpdateForReset(context, 21);
}

LtStatus LiAAContextSTReset(LiAAContext *context)
{
    return UpdateForReset(context, 20);
}

LtStatus LiAAContextUpdateForFiltering(LiAAContext *, void *, void *)
{
    return 0;
}

LtStatus LiAAContextUpdateForShadowTest(LiAAContext *, void *, void *, double)
{
    return 0;
}

void *LiAAContextViewReset(LiAAContext *)
{
    return nullptr;
}

LtStatus LiAAContextInitThread(RlShadingContext *shading, LtNat32 event, void *data)
{
    RlAAState *s = StateOf(shading);
    if (!s)
        return 0;
    // A second thread start replaces the stack of the first.
    LiDeallocate(s->kindStack);
    s->kindStack = nullptr;
    s->kindCapacity = s->kindDepth = s->kindOverflow = 0;
    s->activeKind = kRlAAKindNone;
    const LtInt32 capacity = BounceLimit() + kRlAAKindStackSpare;
    s->kindStack = static_cast<LtInt32 *>(LiAllocate(sizeof(LtInt32) * size_t(capacity)));
    if (!s->kindStack)
        return kNoMemory;
    s->kindCapacity = capacity;
    HalfPixel(s);
    ApplyQuality(s);
    s->areaValid = 0;
    s->contextsOn = 1;
    s->shadowLight = nullptr;
    for (int i = 0; i < 3; ++i)
        s->eyeToImage[i] = (shading->imageCorner ? shading->imageCorner[i] : 0) -
                           (shading->viewEyePoint ? shading->viewEyePoint[i] : 0);
    LtStatus result = 0;
    for (LtInt32 slot = 0; slot < kRlAASlotCount; ++slot)
        result |= Update(shading, s, slot, event, data);
    return result;
}

LtStatus LiAAContextTermThread(RlShadingContext *shading, LtNat32 event, void *data)
{
    RlAAState *s = StateOf(shading);
    if (!s)
        return 0;
    LtStatus result = 0;
    for (LtInt32 slot = 0; slot < kRlAASlotCount; ++slot)
        result |= Update(shading, s, slot, event, data);
    LiDeallocate(s->kindStack);
    s->kindStack = nullptr;
    s->kindCapacity = s->kindDepth = s->kindOverflow = 0;
    return result;
}

LtStatus LiAAContextFrontSampleBegin(RlShadingContext *shading, LtNat32 event, void *data)
{
    RlAAState *s = StateOf(shading);
    if (!s || s->activeKind != kRlAAKindNone)
        return 0;
    if (!Push(s, kRlAAKindScreenSample))
        return 0;
    s->areaValid = 0;
    if (event == 25) {
        // A transparency continuation keeps the extent of its sample.
        s->alphaSample = 1;
    } else {
        s->alphaSample = 0;
        if (const auto *size = static_cast<const double *>(data)) {
            s->sampleHalfX = s->halfPixelX * size[0];
            s->sampleHalfY = s->halfPixelY * size[1];
        }
    }
    return 0;
}

LtStatus LiAAContextFrontSampleEnd(RlShadingContext *shading, LtNat32 event, void *)
{
    RlAAState *s = StateOf(shading);
    if (!s || s->activeKind != kRlAAKindScreenSample)
        return 0;
    // A transparency continuation ends only with its own end event.
    if ((s->alphaSample ? 26u : 4u) == event)
        Pop(s, kRlAAKindScreenSample);
    return 0;
}

LtStatus LiAAContextBackSampleBegin(RlShadingContext *shading, LtNat32, void *)
{
    RlAAState *s = StateOf(shading);
    if (!s || s->activeKind != kRlAAKindNone)
        return 0;
    s->areaValid = 0;
    Push(s, kRlAAKindScreenSample);
    return 0;
}

LtStatus LiAAContextBackSampleEnd(RlShadingContext *shading, LtNat32, void *)
{
    RlAAState *s = StateOf(shading);
    if (s && s->activeKind == kRlAAKindScreenSample)
        Pop(s, kRlAAKindScreenSample);
    return 0;
}

LtStatus LiAAContextReflectedRayBegin(RlShadingContext *shading, LtNat32 event, void *data)
{
    return BeginKind(shading, event, data, kRlAAKindReflectedRay);
}

LtStatus LiAAContextReflectedRayEnd(RlShadingContext *shading, LtNat32 event, void *data)
{
    return EndKind(shading, event, data, kRlAAKindReflectedRay);
}

LtStatus LiAAContextRefractedRayBegin(RlShadingContext *shading, LtNat32 event, void *data)
{
    return BeginKind(shading, event, data, kRlAAKindRefractedRay);
}

LtStatus LiAAContextRefractedRayEnd(RlShadingContext *shading, LtNat32 event, void *data)
{
    return EndKind(shading, event, data, kRlAAKindRefractedRay);
}

LtStatus LiAAContextSecondaryRayBegin(RlShadingContext *shading, LtNat32 event, void *data)
{
    return BeginKind(shading, event, data, kRlAAKindSecondaryRay);
}

LtStatus LiAAContextSecondaryRayEnd(RlShadingContext *shading, LtNat32 event, void *data)
{
    return EndKind(shading, event, data, kRlAAKindSecondaryRay);
}

LtStatus LiAAContextLightsBegin(RlShadingContext *shading, LtNat32 event, void *data)
{
    RlAAState *s = StateOf(shading);
    if (s && Push(s, kRlAAKindLightLoop))
        Update(shading, s, kRlAAKindLightLoop, event, data);
    return 0;
}

LtStatus LiAAContextLightsEnd(RlShadingContext *shading, LtNat32, void *)
{
    if (RlAAState *s = StateOf(shading))
        Pop(s, kRlAAKindLightLoop);
    return 0;
}

LtStatus LiAAContextStReset(RlShadingContext *shading, LtNat32, void *)
{
    if (RlAAState *s = StateOf(shading))
        s->areaValid = 0;
    return 0;
}

LtStatus LiAAContextShadowBegin(RlShadingContext *, LtNat32, void *)
{
    return 0;
}

LtStatus LiAAContextShadowEnd(RlShadingContext *, LtNat32, void *)
{
    return 0;
}

LtStatus LiAAContextFilteringBegin(RlShadingContext *, LtNat32, void *)
{
    return 0;
}

LtStatus LiAAContextFilteringEnd(RlShadingContext *, LtNat32, void *)
{
    return 0;
}

LtStatus LiAAContextVertexShadeBegin(RlShadingContext *, LtNat32, void *)
{
    return 0;
}

LtStatus LiAAContextVertexShadeEnd(RlShadingContext *, LtNat32, void *)
{
    return 0;
}

LtStatus LiAAContextPolygonInitialise(RlShadingContext *, LtNat32, void *)
{
    return 0;
}

LtStatus LiAAContextPwReset(RlShadingContext *, LtNat32, void *)
{
    return 0;
}

LtStatus LiAAContextScnReset(RlShadingContext *, LtNat32, void *)
{
    return 0;
}

LtStatus RlAAInitialise(void)
{
    RlShadingContext *shading = RlShadingContextGet();
    if (!shading)
        return kBad;
    // A second initialise keeps the state and its settings.
    if (shading->aaState)
        return 0;
    auto *s = static_cast<RlAAState *>(LiAllocate(sizeof(RlAAState)));
    if (!s)
        return kNoMemory;
    std::memset(s, 0, sizeof(*s));
    s->contextsOn = 1;
    shading->aaState = s;
    if (LtStatus status = LiAAContextSetDefaults()) {
        ReleaseContexts(s);
        LiDeallocate(s);
        shading->aaState = nullptr;
        return status;
    }
    RlEventHandler *handler = LiEventHandlerCreate();
    if (!handler)
        return kNoMemory;
    static constexpr struct
    {
        LtNat32 event;
        RlEventCallBack callback;
    } kBindings[] = {
        {1, LiAAContextInitThread},         {2, LiAAContextTermThread},
        {3, LiAAContextFrontSampleBegin},   {25, LiAAContextFrontSampleBegin},
        {4, LiAAContextFrontSampleEnd},     {26, LiAAContextFrontSampleEnd},
        {5, LiAAContextBackSampleBegin},    {6, LiAAContextBackSampleEnd},
        {7, LiAAContextLightsBegin},        {8, LiAAContextLightsEnd},
        {9, LiAAContextShadowBegin},        {10, LiAAContextShadowEnd},
        {14, LiAAContextRefractedRayBegin}, {15, LiAAContextRefractedRayEnd},
        {16, LiAAContextReflectedRayBegin}, {17, LiAAContextReflectedRayEnd},
        {18, LiAAContextSecondaryRayBegin}, {19, LiAAContextSecondaryRayEnd},
        {20, LiAAContextStReset},
    };
    for (const auto &b : kBindings)
        LiEventHandlerCallBackSet(handler, b.event, b.callback);
    // Event 0 has no callback: its data word names the state, for the
    // handler's destructor.
    LiEventHandlerDataSet(handler, 0, s);
    LiEventHandlerDestructorSet(handler, HandlerGone);
    s->eventHandler = handler;
    RlAAModeApply();
    return 0;
}

LtStatus RlAATerminate(void)
{
    RlShadingContext *shading = RlShadingContextGet();
    RlAAState *s = StateOf(shading);
    if (!s)
        return 0;
    LtStatus result = 0;
    if (RlEventHandler *handler = s->eventHandler) {
        s->eventHandler = nullptr;
        result = LiEventHandlerDestroy(handler);
    }
    result |= ReleaseContexts(s);
    LiDeallocate(s->kindStack);
    LiDeallocate(s);
    shading->aaState = nullptr;
    return result;
}

void RlAAStateClearMark(RlShadingContext *context)
{
    if (RlAAState *s = StateOf(context))
        s->areaValid = 0;
}

LtStatus RlAAEventHandlerRegister(void)
{
    RlAAState *s = CurrentState();
    if (!s || !s->eventHandler)
        return 0;
    RlAAEventHandlerUnregister();
    return LiEventHandlerRegister(s->eventHandler);
}

LtStatus RlAAEventHandlerUnregister(void)
{
    RlAAState *s = CurrentState();
    if (s && s->eventHandler)
        LiEventHandlerUnregister(s->eventHandler);
    return 0;
}

RlAAState *RlAAStateCopyTarget(void)
{
    return t_copyTarget;
}

LtStatus RlAAStateCopy(const RlAAState *state, RlAAState **out)
{
    if (!out)
        return kBad;
    *out = nullptr;
    if (!state)
        return 0;
    auto *copy = static_cast<RlAAState *>(LiAllocate(sizeof(RlAAState)));
    if (!copy)
        return kNoMemory;
    std::memcpy(copy, state, sizeof(*copy));
    // The handler stays the main state's; the stacks are the thread's own.
    copy->eventHandler = nullptr;
    copy->pushStack = nullptr;
    copy->kindStack = nullptr;
    copy->kindDepth = copy->kindCapacity = copy->kindOverflow = 0;
    RlAAState *outer = t_copyTarget;
    t_copyTarget = copy;
    for (LtInt32 slot = 0; slot < kRlAASlotCount; ++slot)
        copy->contexts[slot] = state->contexts[slot] ? CopyRecord(state->contexts[slot]) : nullptr;
    t_copyTarget = outer;
    *out = copy;
    return 0;
}

LtStatus RlAAStateFree(RlAAState *state)
{
    if (!state)
        return 0;
    // A thread may have put one context into several slots of its copy:
    // each is destroyed once all the same.
    LtStatus result = ReleaseContexts(state);
    LiDeallocate(state->kindStack);
    LiDeallocate(state);
    return result;
}

// Anti-aliasing modes: the flags control, the installation of the methods
// they choose, and the four s-t range methods.

// The texture filters' installation, and the pixel-polygon services of the
// filter and shade-context code.
LI_EXPORT LtStatus RlTextureFiltersInstall(void);
LI_EXPORT void *LiPixelPolygonGet(void);
LI_EXPORT void *LiPixelPrimitiveGet(void);
LI_EXPORT LtShadeContextReference *LiShadeContextPolygonCreate(void *primitive, void *polygon);
LI_EXPORT LtShadeContextReference *LiShadeContextPolygonDestroy(LtShadeContextReference *ring);

namespace
{

// The purposes of the s-t range tables and the flag bit of each.
constexpr LtNat32 kRangePurposeBits[4] = {0x8, 0x10, 0x200, 0x800};
// The context method asks for one box at this exactness threshold.
constexpr double kRangeThreshold = 0.45;
constexpr LtInt32 kRangeMode = 1, kRangeAreaCode = 3;

// The active context, when the state has one and it is enabled.
LiAAContext *ActiveEnabled(RlShadingContext *shading)
{
    LiAAContext *c = RlAAContextGetActive(shading);
    return c && c->enabled ? c : nullptr;
}

void Widen(double value, double &least, double &most)
{
    if (value < least)
        least = value;
    if (value > most)
        most = value;
}

// Ranges over a ring of s-t points; the diagonal one when asked.
struct RangeWalk
{
    double *range, *diagonal;
    bool first = true;
    void Add(double s, double t)
    {
        if (first) {
            range[0] = range[1] = s, range[2] = range[3] = t;
            if (diagonal)
                diagonal[0] = diagonal[1] = t - s, diagonal[2] = diagonal[3] = t + s;
            first = false;
            return;
        }
        Widen(s, range[0], range[1]);
        Widen(t, range[2], range[3]);
        if (diagonal) {
            Widen(t - s, diagonal[0], diagonal[1]);
            Widen(t + s, diagonal[2], diagonal[3]);
        }
    }
};

LtStatus PixelPolygonRange(double *range, double *diagonal, LtStatus createFailure)
{
    void *polygon = LiPixelPolygonGet();
    if (!polygon)
        return kNotAvailable;
    void *primitive = LiPixelPrimitiveGet();
    LtShadeContextReference *ring = LiShadeContextPolygonCreate(primitive, polygon);
    if (!ring)
        return createFailure;
    RangeWalk walk{range, diagonal};
    const LtShadeContextReference *r = ring;
    do {
        double s = 0, t = 0;
        LiShadeContextGetS(r->context, &s);
        LiShadeContextGetT(r->context, &t);
        walk.Add(s, t);
        r = r->next;
    } while (r && r != ring);
    LiShadeContextPolygonDestroy(ring);
    return 0;
}

} // namespace

LtStatus RlAAModeSet(LtNat32, const LtData *value)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !value)
        return kBad;
    if (c->aaModeFlags != value->value.n32)
        RlShaderChangeCountIncrement();
    c->aaModeFlags = value->value.n32;
    RlAAModeApply();
    return 0;
}

LtStatus RlAAModeGet(LtNat32, LtData *value)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !value)
        return kBad;
    *value = RlDataNat32(c->aaModeFlags, LtTypeBitfield);
    return 0;
}

void RlAAModeApply(void)
{
    RlTextureFiltersInstall();
    RlShadingContext *c = RlShadingContextGet();
    RlAAState *s = StateOf(c);
    if (!s)
        return;
    for (int purpose = 0; purpose < 4; ++purpose) {
        const bool context = (c->aaModeFlags & kRangePurposeBits[purpose]) != 0;
        s->stRange[purpose] = context ? RlAASTRangeFromContext : RlAASTRangeFromPixelPolygon;
        s->stRangeExtended[purpose] =
            context ? RlAASTRangeExtendedFromContext : RlAASTRangeExtendedFromPixelPolygon;
    }
}

LtStatus RlAASTRangeFromContext(RlShadingContext *shading, double *range)
{
    LiAAContext *c = ActiveEnabled(shading);
    if (!c || !range || !c->decomposedSTArea)
        return kNotAvailable;
    LtInt32 count = 1;
    double *boxes = nullptr;
    if (LtStatus status = c->decomposedSTArea(c, kRangeMode, kRangeThreshold, 0, &count, &boxes))
        return status;
    if (!boxes || count < 1)
        return kNotAvailable;
    std::memcpy(range, boxes, 4 * sizeof(double));
    return 0;
}

LtStatus RlAASTRangeExtendedFromContext(RlShadingContext *shading, double *range, double *diagonal)
{
    LiAAContext *c = ActiveEnabled(shading);
    if (!c || !range || !diagonal || !c->stAreaPoly)
        return kNotAvailable;
    LtInt32 count = 0;
    double *vertices = nullptr;
    if (LtStatus status = c->stAreaPoly(c, kRangeAreaCode, &count, &vertices))
        return status;
    if (!vertices || count < 1)
        return kNotAvailable;
    RangeWalk walk{range, diagonal};
    for (LtInt32 i = 0; i < count; ++i)
        walk.Add(vertices[3 * i], vertices[3 * i + 1]);
    return 0;
}

LtStatus RlAASTRangeFromPixelPolygon(RlShadingContext *, double *range)
{
    return range ? PixelPolygonRange(range, nullptr, kNotAvailable) : kBad;
}

LtStatus RlAASTRangeExtendedFromPixelPolygon(RlShadingContext *, double *range, double *diagonal)
{
    return range && diagonal ? PixelPolygonRange(range, diagonal, 2) : kBad;
}

LtInt32 RlAABounceLimit(void)
{
    return BounceLimit();
}

// The reflectance comparison of two materials: both reflectance shaders run
// on one fixed sample while the term and ray callbacks record, instead of
// lighting and tracing, which reflectance terms they evaluate (with copies
// of the terms' arguments) and which rays they trace. The answers list the
// terms and rays one material uses and the other does not, or uses
// differently, so an interactive renderer knows which of its kept results
// a change of material spoils.
#include "sh_cmprf.h"
#include "limemman.h"
#include "sh_compr.h"
#include "sh_rclas.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr LtStatus kBadArgument = 0x20000012, kNoMemory = 0x40000006, kNoCopyMethod = 0x40000022;
// The list answer's type (LtEnum *).
constexpr LtNat32 kTypeEnumList = 16;
constexpr LtNat32 kRayKinds = 6, kTracedKinds = 3;
// Ray directions closer than this trace the same ray.
constexpr double kSameDirectionWithin = 0.0001;
// The events of reflected and refracted rays, silenced while the shaders
// run so handlers do not see rays that are never traced.
constexpr LtNat32 kSilencedEvents[] = {16, 17, 14, 15};

struct Recording
{
    double direction[kTracedKinds][3];
    double weight[kTracedKinds];
    LtNat32 kindUsed[kRayKinds];
    void *data[kRlReflectanceClassCount];
    LtNat32 terms;
    LtNat32 classUsed[kRlReflectanceClassCount];
};

// The comparison area of a shading context: one recording per material,
// the pass (0 outside a comparison) and the list answer.
struct CompareArea
{
    Recording recordings[2];
    LtNat32 pass;
    LtNat32 list[kRlReflectanceClassCount + 1];
};

CompareArea *AreaOf(const RlShadingContext *c)
{
    return c ? static_cast<CompareArea *>(c->materialCompareArea) : nullptr;
}

Recording *Current(RlShadingContext *c)
{
    CompareArea *area = AreaOf(c);
    return area && (area->pass == 1 || area->pass == 2) ? &area->recordings[area->pass - 1] : nullptr;
}

RlReflectanceClass *ClassOf(LtNat32 id)
{
    return RlReflectanceClassGet(id);
}

void FreeRecording(Recording &r)
{
    for (LtNat32 id = 0; id < kRlReflectanceClassCount; ++id) {
        if (!r.data[id])
            continue;
        RlReflectanceClass *k = ClassOf(id);
        auto release = k ? reinterpret_cast<RlReflectanceFreeFunc>(k->methods[kRlMethodFree]) : nullptr;
        if (release)
            release(k, r.data[id]);
        r.data[id] = nullptr;
    }
}

LtStatus NullEventCallback(RlShadingContext *, LtNat32, void *)
{
    return 0;
}

// The event callbacks replaced for the comparison, to be put back.
struct SavedEvent
{
    RlEventHandler *handler;
    LtNat32 event;
    RlEventCallBack callback;
};

LtStatus SilenceEvents(SavedEvent **saved, size_t *count)
{
    *saved = nullptr;
    *count = 0;
    size_t handlers = 0;
    for (RlEventHandler *h = RlEventFirstHandler(); h; h = h->next)
        ++handlers;
    if (!handlers)
        return 0;
    const size_t room = handlers * (sizeof(kSilencedEvents) / sizeof(kSilencedEvents[0]));
    auto *list = static_cast<SavedEvent *>(LiAllocate(room * sizeof(SavedEvent)));
    if (!list)
        return kNoMemory;
    size_t n = 0;
    for (RlEventHandler *h = RlEventFirstHandler(); h; h = h->next)
        for (LtNat32 event : kSilencedEvents) {
            list[n++] = {h, event, h->callbacks[event]};
            // Only handlers on an event's list are called, so a callback
            // that was empty stays empty.
            if (h->callbacks[event])
                h->callbacks[event] = NullEventCallback;
        }
    *saved = list;
    *count = n;
    return 0;
}

void RestoreEvents(SavedEvent *saved, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        saved[i].handler->callbacks[saved[i].event] = saved[i].callback;
    LiDeallocate(saved);
}

void SetVector(double *v, double x, double y, double z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

// The one sample both shaders are run on.
void FixedSample(RlShadingContext *c, RlShaderGlobals *g)
{
    RlShaderGlobalsDefaults(c, g);
    g->s = 0.173;
    g->t = 0.317;
    g->N = g->storageN;
    SetVector(g->N, 0, 0, 1);
    SetVector(g->Ng, 0, 0, 1);
    g->P = g->storageP;
    SetVector(g->P, 0, 0, 0);
    SetVector(g->unitI, 0.707106781, 0, -0.707106781);
    SetVector(g->E, 0.707106781, 0, 0.707106781);
}

bool DirectionsApart(const Recording &a, const Recording &b, LtNat32 kind)
{
    double squared = 0;
    for (int i = 0; i < 3; ++i) {
        const double d = a.direction[kind][i] - b.direction[kind][i];
        squared += d * d;
    }
    return !(std::sqrt(squared) < kSameDirectionWithin);
}

// Whether a ray kind traced by both materials is traced differently.
bool KindDiffers(const Recording &a, const Recording &b, LtNat32 kind, LtMaterial first, LtMaterial second)
{
    if (kind < kTracedKinds)
        return DirectionsApart(a, b, kind);
    if (kind == kRlRayAlpha)
        return LiMaterialIsOpaque(first) != LiMaterialIsOpaque(second);
    return false;
}

// Forms the list answer of a mode from the two recordings (a is the first
// material's); a failing class comparison ends the list with its status.
LtStatus Answer(CompareArea *area, LtNat32 mode, LtMaterial first, LtMaterial second)
{
    const Recording &a = area->recordings[0], &b = area->recordings[1];
    LtNat32 *out = area->list;
    LtNat32 n = 0;
    LtStatus status = 0;
    auto classesDiffer = [&](LtNat32 id, LtNat32 *differ) -> LtStatus {
        *differ = 0;
        RlReflectanceClass *k = ClassOf(id);
        auto compare = k ? reinterpret_cast<RlReflectanceCompareFunc>(k->methods[kRlMethodCompare]) : nullptr;
        return compare ? compare(k, a.data[id], b.data[id], differ) : 0;
    };
    switch (mode) {
    case 0x50088:
    case 0x50089:
        for (LtNat32 id = 0; id < kRlReflectanceClassCount; ++id) {
            const bool onlyFirst = a.classUsed[id] && !b.classUsed[id];
            const bool onlySecond = b.classUsed[id] && !a.classUsed[id];
            if (mode == 0x50088 ? onlySecond : onlyFirst)
                out[n++] = id;
        }
        break;
    case 0x5008A:
    case 0x5008B:
        for (LtNat32 id = 0; id < kRlReflectanceClassCount && !status; ++id) {
            if (!a.classUsed[id])
                continue;
            if (!b.classUsed[id]) {
                if (mode == 0x5008B)
                    out[n++] = id;
                continue;
            }
            LtNat32 differ = 0;
            status = classesDiffer(id, &differ);
            if (!status && differ)
                out[n++] = id;
        }
        break;
    case 0x5008C:
    case 0x5008D:
        for (LtNat32 kind = 0; kind < kRayKinds; ++kind) {
            const bool onlyFirst = a.kindUsed[kind] && !b.kindUsed[kind];
            const bool onlySecond = b.kindUsed[kind] && !a.kindUsed[kind];
            if (mode == 0x5008C ? onlySecond : onlyFirst)
                out[n++] = kind;
        }
        break;
    case 0x5008E:
    case 0x5008F:
        for (LtNat32 kind = 0; kind < kRayKinds; ++kind) {
            if (!a.kindUsed[kind])
                continue;
            if (!b.kindUsed[kind]) {
                if (mode == 0x5008F)
                    out[n++] = kind;
                continue;
            }
            if (KindDiffers(a, b, kind, first, second))
                out[n++] = kind;
        }
        break;
    default:
        break;
    }
    out[n] = kRlCompareSame;
    return status;
}

LtData ListAnswer(const LtNat32 *list)
{
    LtData d = RlDataPointer(const_cast<LtNat32 *>(list));
    d.type = kTypeEnumList;
    return d;
}

LtShader ReflectanceOf(LtMaterial m)
{
    return m->slots[kRlSlotReflectance];
}

} // namespace

LtStatus RlMaterialCompareRecordRay(double *out, LtInt32 kind, const double *, const double *direction,
                                    double weight)
{
    if (out)
        SetVector(out, 0, 0, 0);
    Recording *r = Current(RlShadingContextGet());
    if (!r || kind < 0 || kind >= static_cast<LtInt32>(kRayKinds))
        return 0;
    r->kindUsed[kind] = 1;
    if (kind < static_cast<LtInt32>(kTracedKinds) && direction) {
        std::memcpy(r->direction[kind], direction, sizeof(r->direction[kind]));
        r->weight[kind] = weight;
    }
    return 0;
}

LtStatus RlMaterialCompareRecordTerm(RlShadingContext *c, RlReflectanceClass *k, double *out)
{
    if (out)
        SetVector(out, 0, 0, 0);
    Recording *r = Current(c);
    if (!r || !k)
        return 0;
    ++r->terms;
    if (k->id >= kRlReflectanceClassCount)
        return 0;
    r->classUsed[k->id] = 1;
    auto copy = reinterpret_cast<RlReflectanceCopyFunc>(k->methods[kRlMethodCopy]);
    if (!copy)
        return kNoCopyMethod;
    // A term used twice keeps the arguments of its last use.
    void *made = nullptr;
    const LtStatus status = copy(k, &made);
    if (status == 0) {
        if (r->data[k->id])
            if (auto release = reinterpret_cast<RlReflectanceFreeFunc>(k->methods[kRlMethodFree]))
                release(k, r->data[k->id]);
        r->data[k->id] = made;
    }
    return status;
}

LtStatus RlMaterialCompareInitialise(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBadArgument;
    if (AreaOf(c))
        return 0;
    auto *area = static_cast<CompareArea *>(LiAllocate(sizeof(CompareArea)));
    if (!area)
        return kNoMemory;
    std::memset(area, 0, sizeof(*area));
    area->list[0] = kRlCompareSame;
    c->materialCompareArea = area;
    return 0;
}

LtStatus RlMaterialCompareTerminate(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (CompareArea *area = AreaOf(c)) {
        FreeRecording(area->recordings[0]);
        FreeRecording(area->recordings[1]);
        LiDeallocate(area);
        c->materialCompareArea = nullptr;
    }
    return 0;
}

LtStatus RlMaterialCompareReflectance(LtMaterial first, LtMaterial second, LtNat32 mode, LtData *out)
{
    RlShadingContext *c = RlShadingContextGet();
    CompareArea *area = AreaOf(c);
    if (!out || !c || !c->shaderGlobals || !area || area->pass != 0)
        return kBadArgument;
    area->list[0] = kRlCompareSame;
    *out = ListAnswer(area->list);
    if (!first || !second)
        return 0;

    LtStatus status = RlShaderGlobalsPush(c);
    if (status)
        return status;
    for (Recording &r : area->recordings) {
        FreeRecording(r);
        std::memset(&r, 0, sizeof(r));
    }
    LtShader shaders[2] = {ReflectanceOf(first), ReflectanceOf(second)};
    for (LtShader s : shaders)
        if (s)
            status |= LiShaderReset(s);
    SavedEvent *saved = nullptr;
    size_t savedCount = 0;
    if (!status)
        status = SilenceEvents(&saved, &savedCount);
    if (status) {
        RlShaderGlobalsPop(c);
        return status;
    }

    const LtFunc tracer = c->rayTraceCallback;
    void *const term = c->reflectanceTerm;
    c->rayTraceCallback = reinterpret_cast<LtFunc>(RlMaterialCompareRecordRay);
    c->reflectanceTerm = reinterpret_cast<void *>(RlMaterialCompareRecordTerm);
    RlShaderGlobals *g = c->shaderGlobals;
    LtMaterial materials[2] = {first, second};
    for (LtNat32 pass = 1; pass <= 2; ++pass) {
        FixedSample(c, g);
        g->material = materials[pass - 1];
        area->pass = pass;
        LiShaderExecute(shaders[pass - 1]);
    }
    area->pass = 0;

    status = Answer(area, mode, first, second);
    RestoreEvents(saved, savedCount);
    c->rayTraceCallback = tracer;
    c->reflectanceTerm = term;
    RlShaderGlobalsPop(c);
    for (Recording &r : area->recordings)
        FreeRecording(r);
    return status;
}

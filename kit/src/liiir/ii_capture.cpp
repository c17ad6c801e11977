/*
 * Keeps one pass at a time in g_pass, built by the install and deleted by the removal; the
 * callbacks between them share data through the current level of the pass's ray stack. In a
 * capture the begin of an eye sample finds the pixel's record and marks it pending, the vertex
 * shader fills it, and the end of the sample adds the result colour and pops the level. In a
 * replay RlIIRPixelReshade pushes a level holding a record read back, and the same vertex shader
 * copies it into the globals before the surface is shaded. A failure to store a record does not
 * stop the rendering: it is remembered and answered at removal.
 */
#include "ii_capture.h"

#include "RlIIRModuleControls.h"
#include "RlIIRRayStack.h"
#include "RlIIRSavedControls.h"
#include "ii_object.h"
#include "ii_light.h"
#include "ii_second.h"
#include "lishaddb.h"
#include "lishader.h"
#include "sh_rayrq.h"
#include "si_spipe.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

struct _LtContents;
LI_EXPORT _LtContents *LiPrimitiveGetContents(_LtPrimitive *primitive);
LI_EXPORT int32_t LiContentsFindOffset(_LtContents *contents, LtNat32 id);
LI_EXPORT LtNat32 LiPrimitiveGetFlags(_LtPrimitive *primitive);
LI_EXPORT LtNat32 LiPrimitiveGetTag(_LtPrimitive *primitive);
struct _LtTransform;
LI_EXPORT _LtTransform *LiPrimitiveGetTransform(_LtPrimitive *primitive);

namespace
{

constexpr LtNat32 kEventEyeBegin = 3, kEventEyeEnd = 4;
constexpr LtNat32 kOverallDepth = 0xC0013, kRayTracing = 0x880004, kMinimumDistance = 0x88000A;
constexpr double kNoHit = 1e38;
constexpr LtNat32 kEmptyPixelFlags = 7;
constexpr LtNat32 kVertexVersion = 0x07010300;

// Where the record keeps each input (see RlIIRShadingRecords).
constexpr size_t kAtPoint = 0, kAtWorld = 24, kAtNormal = 48, kAtGeometric = 72, kAtCoordinates = 96,
                 kAtColour = 176, kAtValues = 200, kAtResult = 240, kAtRay = 264, kAtReverse = 272,
                 kAtFacing = 276;
// Channel flags of a node.
constexpr LtNat32 kWorldChannel = 0x2, kNormalChannel = 0x8, kSetA = 0x20, kSetB = 0x80,
                  kColourChannel = 0x4000, kReverseChannel = 0x40000, kFacingChannel = 0x80000;
// The order follows the five values as CopyIn writes them, kgauss, kmean, kabs, kmin, kmax, and
// not the order of the bits: kabs, at index 2, has 0x200.
constexpr LtNat32 kValueChannels[5] = {0x400, 0x800, 0x200, 0x1000, 0x2000};
// Contents properties the channel flags are made from.
constexpr LtNat32 kChannelProperties[] = {1025, 1028, 1030, 1034, 1031, 1033, 1044, 1045, 1046, 1047, 1048};

// The state of the running pass. The object is borrowed; the shaders, the event handler and the
// saved controls belong to the pass and are given back by RlIIRHooksRemove.
struct Pass
{
    RlIIRObject *object = nullptr;
    LtNat32 mode = 0;
    RlIIRRayStack stack;
    std::unique_ptr<RlIIRSavedControls> controls;
    // `iir` is the shader made for the pass; `kept` is the one that was current before it, held by
    // a reference of the pass's own.
    LtShader iir = nullptr, kept = nullptr;
    RlEventHandler *handler = nullptr;
    // An eye sample whose inputs the vertex shader has still to copy.
    bool pending = false;
    // Run after the application's shader on a traced hit.
    RlIIRVertexHook vertexHook = nullptr;
    // The first status that failed while a record was being looked up. Once it is set, later eye
    // samples get no record.
    LtStatus failed = 0;
    double inverseWidth = 0, inverseHeight = 0;
    // Ids of untagged primitives, so each keeps a node of its own.
    std::map<void *, LtNat32> untagged;
    // The eye sample that ended last: the ray tracer sends the see-through
    // continuation of a surface it hit only after the sample's end.
    struct
    {
        RlIIRSurfaceNode *node = nullptr;
        void *record = nullptr;
        LtInt32 x = 0, y = 0;
        // True from the end of an eye sample that had a node and a record until the next sample
        // begins. Reopening leaves it set, so one sample can be continued more than once.
        bool open = false;
    } lastEye;
};

// Null outside a pass. The install refuses to run while it is set, so passes cannot nest.
Pass *g_pass = nullptr;

// Nothing checks the bounds: the offsets must leave room for what is copied. The coordinates, for
// example, take ten doubles from byte 96 to 175, and the colour starts at 176.
void Put(unsigned char *record, size_t at, const void *from, size_t bytes)
{
    std::memcpy(record + at, from, bytes);
}

void Take(const unsigned char *record, size_t at, void *to, size_t bytes)
{
    std::memcpy(to, record + at, bytes);
}

// Runs the vertex shader that was current before the pass.
LtStatus RunKept(RlShaderGlobals *g, void *vertex)
{
    LtShader kept = g_pass ? g_pass->kept : nullptr;
    LtFunc entry = kept ? RlShaderGetEvaluationPair(kept)[1] : nullptr;
    // With no pass, no earlier shader or no entry in it there is nothing to run, and that counts
    // as success.
    if (!entry)
        return 0;
    return reinterpret_cast<RlVertexStageFunc>(entry)(RlShaderGetShaderPrototypeFast(kept), g,
                                                      RlShaderGetDataFast(kept), vertex);
}

// Fills a record from the globals, with a stand-by for pointers that may be null: the world point
// falls back to P and then to zeros, the normal to Ng. Values are written whatever the channel
// flags say, except the coordinates; CopyOut decides what is used.
void CopyIn(const RlShaderGlobals *g, LtNat32 flags, unsigned char *r)
{
    const double zero[3] = {0, 0, 0};
    Put(r, kAtPoint, g->P ? g->P : zero, 24);
    Put(r, kAtWorld, g->Pw ? g->Pw : (g->P ? g->P : zero), 24);
    Put(r, kAtNormal, g->N ? g->N : g->Ng, 24);
    Put(r, kAtGeometric, g->Ng, 24);
    // Room for one set of coordinates: four numbers, then two vectors at indices 4 and 7. Set A
    // wins when both flags are present, and with neither the record gets zeros.
    double set[10] = {};
    if (flags & kSetA) {
        set[0] = g->s, set[1] = g->t, set[2] = g->ds, set[3] = g->dt;
        std::memcpy(set + 4, g->dPds ? g->dPds : zero, 24);
        std::memcpy(set + 7, g->dPdt ? g->dPdt : zero, 24);
    } else if (flags & kSetB) {
        set[0] = g->u, set[1] = g->v, set[2] = g->du, set[3] = g->dv;
        std::memcpy(set + 4, g->dPdu ? g->dPdu : zero, 24);
        std::memcpy(set + 7, g->dPdv ? g->dPdv : zero, 24);
    }
    Put(r, kAtCoordinates, set, sizeof set);
    Put(r, kAtColour, g->Ci ? g->Ci : zero, 24);
    const double values[5] = {g->kgauss, g->kmean, g->kabs, g->kmin, g->kmax};
    Put(r, kAtValues, values, sizeof values);
    Put(r, kAtRay, &g->modI, 8);
    const LtInt32 reverse = g->reverse;
    const LtNat32 facing = g->facing;
    Put(r, kAtReverse, &reverse, 4);
    Put(r, kAtFacing, &facing, 4);
}

// Puts a record back into the globals by the node's channel flags.
void CopyOut(RlShaderGlobals *g, LtNat32 flags, unsigned char *r)
{
    RlShadingContext *c = g->context;
    Take(r, kAtRay, &g->modI, 8);
    Take(r, kAtGeometric, g->Ng, 24);
    // The pointers are aimed at the globals' own storage, which is then filled from the record, so
    // shaders reading through P and Pw see the kept point.
    g->P = g->storageP;
    g->Pw = g->storagePw;
    Take(r, kAtPoint, g->storageP, 24);
    if (flags & kWorldChannel)
        Take(r, kAtWorld, g->storagePw, 24);
    else {
        // Without a world channel the point serves as the world point too, and the record is
        // brought into line with that.
        std::memcpy(g->storagePw, g->storageP, 24);
        Put(r, kAtWorld, g->storageP, 24);
    }
    // Must follow the choice of the world point above. With a scale of 0.1 a world coordinate of
    // 20 gives 2.
    for (int i = 0; i < 3; ++i)
        g->Pm[i] = g->storagePw[i] * g->scale;
    if (flags & kColourChannel) {
        Take(r, kAtColour, g->storageCi, 24);
        g->Ci = g->storageCi;
    }
    g->N = g->storageN;
    // A node without the normal channel is shaded with the geometric normal.
    Take(r, (flags & kNormalChannel) ? kAtNormal : kAtGeometric, g->storageN, 24);
    double set[10];
    Take(r, kAtCoordinates, set, sizeof set);
    g->dPds = g->storageDPds;
    g->dPdt = g->storageDPdt;
    if (flags & kSetA) {
        g->s = set[0], g->t = set[1], g->ds = set[2], g->dt = set[3];
        std::memcpy(g->storageDPds, set + 4, 24);
        std::memcpy(g->storageDPdt, set + 7, 24);
    } else {
        if (flags & kSetB) {
            // dPdu then lies at byte 96 + 32 = 128 of the record and dPdv at byte 152, so the
            // record must stay in place until the surface has been shaded.
            g->u = set[0], g->v = set[1], g->du = set[2], g->dv = set[3];
            // The set's vectors are read where the record holds them.
            g->dPdu = reinterpret_cast<double *>(r + kAtCoordinates) + 4;
            g->dPdv = reinterpret_cast<double *>(r + kAtCoordinates) + 7;
        } else if (c) {
            g->dPdu = c->defaultDerivativeU;
            g->dPdv = c->defaultDerivativeV;
        }
        // Without set A the coordinates come from the world point: (2, 3, 0) gives s = 2 and t =
        // -3, with both steps 1.
        g->s = g->storagePw[0];
        g->t = -g->storagePw[1];
        g->ds = g->dt = 1.0;
        if (c) {
            std::memcpy(g->storageDPds, c->defaultDerivativeU, 24);
            std::memcpy(g->storageDPdt, c->defaultDerivativeV, 24);
        }
    }
    double values[5];
    Take(r, kAtValues, values, sizeof values);
    double *into[5] = {&g->kgauss, &g->kmean, &g->kabs, &g->kmin, &g->kmax};
    // A value whose channel the node lacks is set to 0, so nothing is left over from the surface
    // shaded before.
    for (int i = 0; i < 5; ++i)
        *into[i] = (flags & kValueChannels[i]) ? values[i] : 0.0;
    if (flags & kReverseChannel)
        Take(r, kAtReverse, &g->reverse, 4);
    if (flags & kFacingChannel)
        Take(r, kAtFacing, &g->facing, 4);
    // Set last, so that it follows the reverse value just restored; without that channel it
    // follows what the globals already held.
    g->inside_solid = g->reverse;
}

// The "IIR" vertex shader: in a capture it runs the application's vertex
// shader and keeps the inputs of an eye sample's point; in a replay a
// call without a vertex puts the current record back, and a call with one
// (a ray traced for real) is the application's shader's.
LtStatus IIRVertexShade(LtShaderPrototype, RlShaderGlobals *g, void *, void *vertex)
{
    if (!g || !g_pass)
        return RunKept(g, vertex);
    // The level pushed by EyeEvent, RlIIRReopenEyeSample or RlIIRPixelReshade is how this shader
    // learns which node and record it works on.
    RlIIRRayStack::Level &level = g_pass->stack.Current();
    auto *record = static_cast<unsigned char *>(level.record);
    if (g_pass->mode == kRlIIRModeReplay && !vertex) {
        // The globals must be restored before the material is loaded below; a level without a
        // record leaves them as they are.
        if (record && level.node)
            CopyOut(g, level.node->channelFlags, record);
        // The surface is shaded with the material the cache rendering
        // bound to it when that is not the primitive's own (the material
        // under edit, or one the surface took since).
        const RlIIRSurfaceRecord *bound = level.node ? level.node->record : nullptr;
        if (bound && bound->primitive && bound->material && bound->material != g->material)
            return RlMaterialStagesLoadPrimitive(static_cast<_LtPrimitive *>(bound->primitive),
                                                 static_cast<LtMaterial>(bound->material), nullptr, false);
        return 0;
    }
    // Runs before the copy, because the record has to hold the inputs as the application's shader
    // leaves them.
    LtStatus status = RunKept(g, vertex);
    // The pending mark lets one shading per eye sample fill the record. Later calls in the same
    // sample, and rays of another type, would otherwise overwrite the inputs of the visible point.
    if (g_pass->mode == kRlIIRModeCapture && g_pass->pending && record && level.node &&
        g->sample_type == kRlRayEye) {
        CopyIn(g, level.node->channelFlags, record);
        g_pass->pending = false;
    }
    if (vertex && g_pass->vertexHook)
        status |= g_pass->vertexHook(g);
    return status;
}

// Fills entry 4 of the prototype, where there is no work to do, and reports success.
LtStatus Nothing(void *)
{
    return 0;
}

// Works out the key and channel flags a primitive is kept under. It reads g_pass without a test,
// so a pass must be running.
RlIIRSurface SurfaceOf(void *primitive)
{
    auto *p = static_cast<_LtPrimitive *>(primitive);
    RlIIRSurface s;
    s.primitive = primitive;
    LtMaterial m = LiPrimitiveGetMaterial(p);
    LtShader space = LiPrimitiveGetTextureSpace(p);
    s.material = m;
    s.key.material = m ? LiMaterialGetId(m) : 0;
    s.key.space = space ? LiShaderGetId(space) : 0;
    s.primitiveTag = LiPrimitiveGetTag(p);
    LtNat32 id = s.primitiveTag;
    if (!id) {
        auto at = g_pass->untagged.find(primitive);
        // The first untagged primitive gets 0x80000000, the second 0x80000001. The map lasts for
        // the pass, so meeting the same primitive again gives the same id and thus the same node.
        if (at == g_pass->untagged.end())
            at = g_pass->untagged.emplace(primitive, 0x80000000u + LtNat32(g_pass->untagged.size())).first;
        id = at->second;
    }
    // The primitive's own id stands for its contents: every primitive keeps
    // a node of its own, so a change on one never marks another's pixels.
    s.key.contents = id;
    _LtContents *contents = LiPrimitiveGetContents(p);
    LtNat32 properties[sizeof kChannelProperties / sizeof kChannelProperties[0]];
    // Counts the listed properties the contents really have; a primitive without contents passes
    // on none.
    LtNat32 count = 0;
    for (LtNat32 property : kChannelProperties)
        if (contents && LiContentsFindOffset(contents, property) >= 0)
            properties[count++] = property;
    s.channelFlags =
        RlIIRChannelFlags(properties, count, LiPrimitiveGetTransform(p) != nullptr, LiPrimitiveGetFlags(p));
    return s;
}

// Begin and end of an eye sample in a capture: the pixel's record in the
// top-level node of the primitive being shaded becomes current.
LtStatus EyeEvent(RlShadingContext *c, LtNat32 event, void *)
{
    if (!g_pass || g_pass->mode != kRlIIRModeCapture)
        return 0;
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    // The result colour is written here because it is known once the sample has ended. The level
    // is a reference into the stack, so it is read completely before the pop.
    if (event == kEventEyeEnd) {
        RlIIRRayStack::Level &level = g_pass->stack.Current();
        if (level.record && g)
            Put(static_cast<unsigned char *>(level.record), kAtResult, g->Co, 24);
        g_pass->lastEye.node = level.node;
        g_pass->lastEye.record = level.record;
        g_pass->lastEye.x = g ? g->xp : 0;
        g_pass->lastEye.y = g ? g->yp : 0;
        g_pass->lastEye.open = level.node && level.record && g;
        g_pass->pending = false;
        g_pass->stack.Pop();
        return 0;
    }
    // A new sample closes the last one: continuations of the earlier pixel can no longer be
    // attached.
    g_pass->lastEye.open = false;
    // Pushed before the tests below, so that the pop at the sample's end has a level to match even
    // when this one gets no record.
    g_pass->stack.Push(5);
    RlIIRRayStack::Level &level = g_pass->stack.Current();
    level.mode = kRlIIRModeCapture;
    RlIIRObject *o = g_pass->object;
    if (!g || !g->prim || g_pass->stack.Beyond() || !o || !o->surfaces || g_pass->failed)
        return 0;
    RlIIRSurfaceNode *node = nullptr;
    RlIIRShadingRecords *records = nullptr;
    unsigned char *record = nullptr;
    // Node, its record store, then the pixel's record: each step needs the one before, and the
    // first failure skips the rest.
    LtStatus status = o->surfaces->TopLevel(SurfaceOf(g->prim), &node);
    if (!status)
        status = o->surfaces->ShadingRecords(node, &records);
    if (!status)
        status = records->Store(g->xp, g->yp, &record);
    if (status) {
        // Answering 0 lets the rendering go on; RlIIRHooksRemove reports the status later.
        g_pass->failed = status;
        return 0;
    }
    // Set after all three steps succeeded, so a level never carries a node without its record.
    level.node = node;
    level.record = record;
    g_pass->pending = true;
    return 0;
}

// Prepares the globals for an eye sample at the pixel's centre: x = 3 in a picture 100 wide gives
// xs = 3.5 and xi = 0.035. The primitive and polygon are cleared so that none remains from the
// previous pixel.
void SetPixel(RlShaderGlobals *g, LtInt32 x, LtInt32 y)
{
    g->xp = x;
    g->yp = y;
    g->xs = x + 0.5;
    g->ys = y + 0.5;
    g->xi = g->xs * g_pass->inverseWidth;
    g->yi = g->ys * g_pass->inverseHeight;
    g->modI = kNoHit;
    g->prim = nullptr;
    g->poly = nullptr;
    g->sample_type = kRlRayEye;
}

// Writes back the records and light samples of every node below the
// holder.
LtStatus FlushHolder(const RlIIRNodeHolder &holder)
{
    LtStatus status = 0;
    // A failure does not end the loop: the remaining nodes and their children are still written,
    // and the first failing status is kept.
    for (RlIIRSurfaceNode *n : holder.nodes) {
        if (n->shading)
            if (LtStatus s = n->shading->Flush(); s && !status)
                status = s;
        if (n->light)
            if (LtStatus s = n->light->Flush(); s && !status)
                status = s;
        for (const auto &child : n->children)
            if (child)
                if (LtStatus s = FlushHolder(*child); s && !status)
                    status = s;
    }
    return status;
}

// The ray controls of the pass: the secondary rays' minimum distance
// factor, and the overall depth bounded by the object's own.
LtStatus RaySetUp(Pass &p)
{
    // Stored in the pass before anything is changed, so the removal can restore the controls even
    // if a later step fails.
    p.controls = std::make_unique<RlIIRSavedControls>();
    RlIIRModuleControls *m = RlIIRModuleControlsGet();
    LtData value{};
    value.type = LtTypeDouble;
    value.value.d = m->minimumDistance;
    p.controls->Change(kMinimumDistance, value);
    LtData depth{}, tracing{};
    LtNat32 overall = 0;
    if (LiControlGet(kOverallDepth, &depth) == 0) {
        overall = depth.value.n32;
        if (LiControlGet(kRayTracing, &tracing) == 0 && tracing.value.n32) {
            // With control2 at 3 and an overall depth of 8 the control becomes 3, while the ray
            // stack below is still given 8. The control is left alone when ray tracing is off.
            const LtNat32 bounded = std::min(p.object->control2, overall);
            LtData set = depth;
            set.value.n32 = bounded;
            p.controls->Change(kOverallDepth, set);
        }
    }
    return p.stack.SetUp(overall, p.mode);
}

} // namespace

LtStatus RlIIRVertexPrototypeRegister()
{
    if (LiShaderPrototypeFindFromName(kRlVertexClass, "IIR"))
        return 0;
    static const LtNat32 kFlags[8] = {3, 0, 4, 0x440023, 0, 1, 0, 0};
    static const char *const kGlobals[] = {"Ci", "Pw", "P",    "Ng",   "N",  "s",  "t",  "dPds", "dPdt",
                                           "u",  "v",  "dPdu", "dPdv", "du", "dv", "ds", "dt",   "Pm"};
    const LtFunc shade = reinterpret_cast<LtFunc>(IIRVertexShade);
    // Entries 2 and 3 share one function, which tells its cases apart by the mode and by whether
    // it got a vertex.
    const RlBuiltInEntry entries[] = {{2, shade}, {3, shade}, {4, reinterpret_cast<LtFunc>(Nothing)}};
    return RlBuiltInPrototypeRegister({.shaderClass = kRlVertexClass,
                                       .name = "IIR",
                                       .version = kVertexVersion,
                                       .globals = kGlobals,
                                       .globalCount = sizeof kGlobals / sizeof kGlobals[0],
                                       .defaultFlags = kFlags,
                                       .entries = entries,
                                       .entryCount = sizeof entries / sizeof entries[0]});
}

LtStatus RlIIRHooksInstall(RlIIRObject *object, LtNat32 mode)
{
    if (!object || !object->surfaces || g_pass || (mode != kRlIIRModeCapture && mode != kRlIIRModeReplay))
        return kRlIIRBad;
    auto *p = new (std::nothrow) Pass;
    if (!p)
        return kRlIIRNoMemory;
    p->object = object;
    p->mode = mode;
    p->inverseWidth = object->width ? 1.0 / object->width : 0.0;
    p->inverseHeight = object->height ? 1.0 / object->height : 0.0;
    // Set before the first step that can fail, because RlIIRHooksRemove, which undoes a partial
    // install, works on g_pass.
    g_pass = p;
    LtStatus status = RaySetUp(*p);
    LiSystemUpdate();
    if (!status) {
        LtData current{};
        // The current shader has to be read before "IIR" takes its place; the added reference
        // keeps it alive while it is not current.
        if (RlPipelineControlGet(0x50024, &current) == 0 && current.value.ptr) {
            p->kept = static_cast<LtShader>(current.value.ptr);
            LiShaderIncrementReferenceCount(p->kept);
        }
        if (RlIIRVertexPrototypeRegister() == 0)
            p->iir = LiShaderCreate(kRlVertexClass, "IIR");
        if (!p->iir || RlVertexShaderSet(p->iir) != 0)
            status |= 0x2;
    }
    if (!status && mode == kRlIIRModeCapture) {
        p->handler = LiEventHandlerCreate();
        if (!p->handler)
            status = kRlIIRNoMemory;
        else {
            LiEventHandlerCallBackSet(p->handler, kEventEyeBegin, EyeEvent);
            LiEventHandlerCallBackSet(p->handler, kEventEyeEnd, EyeEvent);
            status = LiEventHandlerRegister(p->handler);
        }
    }
    // These come last and run only if all earlier steps succeeded, when the pass they belong to is
    // already in place.
    if (!status)
        status = RlIIRSecondaryInstall(mode);
    if (!status)
        status = RlIIRLightInstall(object, mode);
    LiShaderGlobalsReset();
    if (status) {
        // Its own status is dropped in favour of the one that made the install fail. It calls the
        // secondary and light removals even when their installs were not reached.
        RlIIRHooksRemove();
        return status;
    }
    return 0;
}

LtStatus RlIIRHooksRemove()
{
    Pass *p = g_pass;
    if (!p)
        return 0;
    LtStatus status = RlIIRSecondaryRemove();
    status |= RlIIRLightRemove();
    if (p->handler)
        status |= LiEventHandlerDestroy(p->handler);
    // The application's shader is made current again before the pass gives up its reference to it.
    if (p->kept) {
        status |= RlVertexShaderSet(p->kept);
        LiShaderDestroy(p->kept);
    }
    if (p->iir)
        LiShaderDestroy(p->iir);
    // A failed write-back replaces the status collected so far, unless that already carries bit 2.
    if (p->object && p->object->surfaces)
        if (LtStatus flushed = FlushHolder(p->object->surfaces->Root()); flushed && !(status & 2))
            status = flushed;
    if (p->controls)
        if (LtStatus restored = p->controls->Restore(); restored && !status)
            status = restored;
    p->stack.Release();
    // A capture failure is reported only when the removal itself went well, so it never hides a
    // later one.
    if (p->failed && !status)
        status = p->failed;
    // Cleared before the delete, so that no callback can find a pass that is gone.
    g_pass = nullptr;
    delete p;
    LiShaderGlobalsReset();
    return status;
}

LtStatus RlIIRBackgroundNodeBuild(RlIIRObject *o)
{
    if (!o || !o->surfaces || !o->cacheBuffer)
        return kRlIIRBad;
    LtNat32 rect[4] = {0, 0, 0, 0};
    // The rectangle holds first and last column, then first and last row, all inclusive. If it
    // cannot be had, the whole picture is taken: a width of 640 gives columns 0 to 639.
    if (LiScreenBufferGetSubImage(o->cacheBuffer, rect) & 2) {
        rect[0] = 0;
        rect[1] = o->width ? o->width - 1 : 0;
        rect[2] = 0;
        rect[3] = o->height ? o->height - 1 : 0;
    }
    if (!o->width || !o->height)
        return 0;
    LtScreenBufferRegion captured = o->surfaces->Captured();
    // A surface left at its defaults is the key of the background node.
    RlIIRSurface background;
    RlIIRSurfaceNode *node = nullptr;
    if (LtStatus status = o->surfaces->TopLevel(background, &node))
        return status;
    LtNat32 pixels = 0;
    for (LtInt32 y = LtInt32(rect[2]); y <= LtInt32(rect[3]); ++y) {
        LtInt32 start = -1;
        // Runs one column past the right edge, where no pixel counts as free, so a run reaching
        // the edge is closed too. In columns 0 to 5 with 2 and 3 captured, the spans are 0 to 1 at
        // index 0 and 4 to 5 at index 2.
        for (LtInt32 x = LtInt32(rect[0]); x <= LtInt32(rect[1]) + 1; ++x) {
            const bool free =
                x <= LtInt32(rect[1]) && !(captured && LiScreenBufferRegionContainsPixel(captured, x, y));
            if (free && start < 0)
                start = x;
            if (!free && start >= 0) {
                if (LtStatus status =
                        LiScreenBufferRegionAddSpan(node->primary, y, start, x - 1, LtInt32(pixels));
                    status & 2)
                    return status;
                pixels += LtNat32(x - start);
                start = -1;
            }
        }
    }
    // When surfaces cover the whole rectangle the node would be empty, so it is taken out again.
    if (!pixels)
        o->surfaces->Drop(node);
    return 0;
}

bool RlIIRReopenEyeSample(LtInt32 x, LtInt32 y)
{
    // Depth 0 means that no level is open, so the ray cannot belong to a sample still being
    // shaded.
    if (!g_pass || g_pass->mode != kRlIIRModeCapture || !g_pass->lastEye.open || g_pass->stack.Depth() != 0 ||
        g_pass->lastEye.x != x || g_pass->lastEye.y != y)
        return false;
    g_pass->stack.Push(5);
    RlIIRRayStack::Level &level = g_pass->stack.Current();
    level.mode = kRlIIRModeCapture;
    // Beyond the stack's depth the level stays without node and record, but the answer is still
    // true and the caller still has to pop.
    if (!g_pass->stack.Beyond()) {
        level.node = g_pass->lastEye.node;
        level.record = g_pass->lastEye.record;
    }
    return true;
}

LtStatus RlIIRPixelReshade(RlIIRSurfaceNode *node, LtInt32 x, LtInt32 y, double colour[3])
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g_pass || !node || !g || !colour)
        return kRlIIRBad;
    RlIIRShadingRecords *records = node->shading.get();
    unsigned char *record = nullptr;
    bool found = false;
    if (records)
        if (LtStatus status = records->Read(x, y, &record, &found))
            return status;
    // The surface is shaded through the primitive the cache rendering bound
    // to it: the one the node was made on may be gone.
    void *primitive = node->record ? node->record->primitive : nullptr;
    // Leaves before anything is pushed, so `colour` is untouched and the stack stays balanced.
    if (!found || !node->primitive || !primitive)
        return 0;
    // The level has to be current before the shading call, since the vertex shader takes the
    // record from it.
    g_pass->stack.Push(5);
    RlIIRRayStack::Level &level = g_pass->stack.Current();
    level.node = node;
    level.record = record;
    level.mode = kRlIIRModeReplay;
    SetPixel(g, x, y);
    const LtStatus status = LiEyeGlobalsShade(static_cast<_LtPrimitive *>(primitive), 1, 1.0, 1.0);
    // The colour is handed out and kept in the record even when the shading reports a failure; the
    // status tells the caller.
    std::memcpy(colour, g->Co, 3 * sizeof(double));
    Put(record, kAtResult, g->Co, 24);
    g_pass->stack.Pop();
    return status;
}

LtStatus RlIIRPixelBackground(LtInt32 x, LtInt32 y, double colour[3])
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g_pass || !g || !colour)
        return kRlIIRBad;
    // No level is pushed here, as a background pixel has no record to restore.
    SetPixel(g, x, y);
    g->alpha = 0.0;
    const LtStatus status = LiEmptyPixelShade(kEmptyPixelFlags);
    std::memcpy(colour, g->Co, 3 * sizeof(double));
    return status;
}

RlIIRObject *RlIIRPassObject()
{
    return g_pass ? g_pass->object : nullptr;
}

LtNat32 RlIIRPassMode()
{
    return g_pass ? g_pass->mode : 0;
}

// Points into the pass itself, so it must not be used after RlIIRHooksRemove has deleted the pass.
RlIIRRayStack *RlIIRPassStack()
{
    return g_pass ? &g_pass->stack : nullptr;
}

// Needs no running pass, since it works on its arguments alone; a null argument makes it do
// nothing.
void RlIIRRecordCapture(const RlShaderGlobals *g, LtNat32 channelFlags, unsigned char *record)
{
    if (g && record)
        CopyIn(g, channelFlags, record);
}

RlIIRSurface RlIIRSurfaceOfPrimitive(void *primitive)
{
    // Outside a pass, or for a null primitive, the answer is the default surface, which is also
    // the background's key, so callers must tell the two apart themselves.
    return g_pass && primitive ? SurfaceOf(primitive) : RlIIRSurface{};
}

RlIIRVertexHook RlIIRVertexHookSet(RlIIRVertexHook hook)
{
    if (!g_pass)
        return nullptr;
    // The previous hook is answered so that a caller can put it back when done. Null removes the
    // hook, and outside a pass nothing is kept.
    const RlIIRVertexHook previous = g_pass->vertexHook;
    g_pass->vertexHook = hook;
    return previous;
}

/*
 * Hooks a plugin light into shading so that the colours of light terms are kept by pixel, slot and
 * reflectance class, and handed back in a replay pass instead of being evaluated again.
 * RlIIRLightInstall builds the slot index, then sets either the plain or the group pair of
 * callbacks; both pairs end in Before, which fetches, and After, which stores. These find the
 * surface node through the pass's ray stack and share the marks in g_lighting, which stop a sample
 * from fetching or storing a term twice. RlIIRLightRemove must run before another install can
 * succeed.
 */
#include "ii_light.h"

#include "RlIIRLightGroupIndex.h"
#include "RlIIRRayStack.h"
#include "ii_capture.h"
#include "ii_object.h"
#include "lishader.h"
#include "sh_plgin.h"
#include "sh_rclas.h"

#include <cstring>
#include <set>

namespace
{

// The answer that marks every light term of an evaluation as done (the
// light terms and the stop bit).
constexpr LtNat32 kAllTermsDone = 4095;
// The intensity a capture raises switched-off light groups to.
constexpr double kRaised = 1e-12;

// What was asked for and kept at one level of the ray stack in its
// current shading sample: per slot, the reflectance classes fetched and
// the classes stored.
struct SampleMarks
{
    // Together with the pixel below, these pointers only identify the sample the marks belong to;
    // they are compared and not followed.
    const void *record = nullptr;
    const void *node = nullptr;
    LtInt32 x = -1, y = -1;
    // Indexed by slot, with one bit per class: asking for class 3 in slot 2 sets the value 8 in
    // asked[2].
    std::vector<LtNat32> asked, stored;
};

struct Lighting
{
    // Non-null only between a successful install and the removal, which is how a second install is
    // recognised.
    RlPluginLight *light = nullptr;
    LtNat32 mode = 0;
    std::vector<SampleMarks> levels;
};

Lighting g_lighting;
// Not reset along with g_lighting, so slot numbers can still be asked for after the plugin light
// is removed.
RlIIRLightGroupIndex g_index;

// The marks of the current level's sample, started afresh when the level
// shades another sample than the one they were made for.
SampleMarks *MarksOf(RlIIRRayStack &stack, const RlShaderGlobals *g, LtNat32 slot)
{
    const RlIIRRayStack::Level &level = stack.Current();
    const size_t depth = stack.Depth();
    try {
        // Depth 3 needs four entries. Growing may move the marks, so a pointer returned earlier
        // holds only until the next call.
        if (g_lighting.levels.size() <= depth)
            g_lighting.levels.resize(depth + 1);
        SampleMarks &m = g_lighting.levels[depth];
        // A difference in any one of the four starts the marks afresh. The vectors keep their
        // length and are only zeroed.
        if (m.record != level.record || m.node != level.node || m.x != g->xp || m.y != g->yp) {
            m.record = level.record;
            m.node = level.node;
            m.x = g->xp;
            m.y = g->yp;
            std::fill(m.asked.begin(), m.asked.end(), 0);
            std::fill(m.stored.begin(), m.stored.end(), 0);
        }
        if (m.asked.size() <= slot) {
            m.asked.resize(slot + 1, 0);
            m.stored.resize(slot + 1, 0);
        }
        return &m;
    } catch (const std::bad_alloc &) {
        // Both callers take null as a reason to leave the cache alone, so a lack of memory costs
        // the kept sample but does not stop the shading.
        return nullptr;
    }
}

// The surface node the sample being shaded belongs to, when it keeps light
// samples (the background's node does not).
RlIIRSurfaceNode *ShadedNode(RlIIRRayStack **stack)
{
    *stack = RlIIRPassStack();
    if (!*stack || (*stack)->Beyond())
        return nullptr;
    RlIIRSurfaceNode *node = (*stack)->Current().node;
    return node && node->primitive ? node : nullptr;
}

// Terms without a group share slot 0 with the plain callbacks.
LtNat32 SlotOf(LtLightGroup group)
{
    return group ? g_index.Slot(LiLightGroupGetId(group)) : 0;
}

// Before a term in a cache rendering: the kept sample of (slot, class) at
// the pixel, the first time the sample asks for it.
LtStatus Before(RlShaderGlobals *g, LtNat32 slot, RlReflectanceClass *rclass, LtNat32 *mask, double *colour)
{
    RlIIRRayStack *stack = nullptr;
    RlIIRSurfaceNode *node = ShadedNode(&stack);
    if (g_lighting.mode != kRlIIRModeReplay || !node || !node->light || !g || !rclass || !mask || !colour)
        return 0;
    const LtNat32 cls = LiReflectanceClassGetId(rclass);
    SampleMarks *marks = MarksOf(*stack, g, slot);
    // Classes from 32 up have no bit in a mark word, so they bypass the cache and are evaluated as
    // usual.
    if (!marks || cls >= 32 || (marks->asked[slot] & (1u << cls)))
        return 0;
    // Set before the fetch, so a miss is remembered too and the same sample does not search again.
    marks->asked[slot] |= 1u << cls;
    double kept[3];
    bool found = false;
    // The fetch goes into a local array, so on a miss or a failure colour and mask stay as they
    // came and the term is evaluated.
    if (node->light->Fetch(slot, cls, g->xp, g->yp, kept, &found) != 0 || !found)
        return 0;
    std::memcpy(colour, kept, sizeof kept);
    *mask = kAllTermsDone;
    return 0;
}

// After a term: its colour kept as the sample of (slot, class) at the
// pixel, the first time the sample delivers it.
LtStatus After(RlShaderGlobals *g, LtNat32 slot, RlReflectanceClass *rclass, const double *colour)
{
    RlIIRObject *o = RlIIRPassObject();
    RlIIRRayStack *stack = nullptr;
    RlIIRSurfaceNode *node = ShadedNode(&stack);
    if (!o || !o->surfaces || o->cacheState == 2 || o->cacheState == 3 || !node || !g || !rclass || !colour)
        return 0;
    const LtNat32 cls = LiReflectanceClassGetId(rclass);
    SampleMarks *marks = MarksOf(*stack, g, slot);
    if (!marks || cls >= 32 || (marks->stored[slot] & (1u << cls)))
        return 0;
    // Marked before storing: later deliveries of the same term within this sample do not replace
    // the first, even if storing it fails.
    marks->stored[slot] |= 1u << cls;
    RlIIRLightSamples *samples = nullptr;
    if (o->surfaces->LightSamples(node, RlIIRLightSlotCount(), &samples) != 0 || !samples)
        return 0;
    if (samples->SetSlotCount(RlIIRLightSlotCount()) != 0)
        return 0;
    // Only bit 2 of the status is passed on: an answer of 3 becomes 2, an answer of 1 becomes 0.
    return samples->Store(slot, cls, g->xp, g->yp, colour) & 2;
}

LtStatus ImageBegin(RlPluginLight *, LtInt32 *global)
{
    if (global)
        *global = 1;
    return 0;
}

LtStatus BeforeTerm(RlPluginLight *, void *, void *, RlShaderGlobals *g, RlReflectanceClass *rclass,
                    LtNat32 *mask, double *colour)
{
    return Before(g, 0, rclass, mask, colour);
}

LtStatus AfterTerm(RlPluginLight *, void *, void *, RlShaderGlobals *g, RlReflectanceClass *rclass, LtNat32,
                   double *colour)
{
    return After(g, 0, rclass, colour);
}

LtStatus BeforeGroupTerm(RlPluginLight *, void *, void *, RlShaderGlobals *g, LtLightGroup group,
                         RlReflectanceClass *rclass, LtNat32 *mask, double *colour)
{
    return Before(g, SlotOf(group), rclass, mask, colour);
}

// A group a capture raised from off to the least intensity is evaluated
// only so that its terms are kept: its lights stay out of the picture.
LtStatus AfterGroupTerm(RlPluginLight *, void *, void *, RlShaderGlobals *g, LtLightGroup group,
                        RlReflectanceClass *rclass, LtNat32, double *colour)
{
    // The term must be stored before the colour is blacked out below, or the cache would keep
    // zeros. A group at intensity 1e-12 is blacked out after storing, one at 0.5 keeps its colour.
    const LtStatus status = After(g, SlotOf(group), rclass, colour);
    LtData intensity{};
    if (g_lighting.mode == kRlIIRModeCapture && group && colour &&
        LiLightGroupGetArg(group, 0, &intensity) == 0 && intensity.value.d <= kRaised)
        colour[0] = colour[1] = colour[2] = 0.0;
    return status;
}

LtStatus IndexBuild()
{
    const std::vector<LtNat32> ids = RlIIRLightGroupIds();
    if (ids.empty()) {
        g_index.Drop();
        return 0;
    }
    return g_index.Build(ids);
}

} // namespace

std::vector<LtNat32> RlIIRLightGroupIds()
{
    std::vector<LtNat32> ids;
    auto *ring = reinterpret_cast<RlGenericReference *>(LiLightGroupListGet());
    if (!ring || !ring->next)
        return ids;
    // The walk starts at the entry after the list handle and ends when it comes back there, so a
    // ring of one entry is visited once. Entries without data are skipped.
    RlGenericReference *node = ring->next;
    do {
        if (auto group = static_cast<LtLightGroup>(node->data))
            ids.push_back(LiLightGroupGetId(group));
        node = node->next;
    } while (node && node != ring->next);
    return ids;
}

// Answers true only if at least one light differs and each differing light exists in both states
// and is ambient. Whatever cannot be established, such as a missing class or a failed comparison,
// answers false.
bool RlIIRLightsOnlyAmbientChanged(LtModelState reference, LtModelState current)
{
    constexpr LtNat32 kLights = 0x50004, kAmbientType = 1, kAmbientKind = 8;
    LtModelStateClass before = reference ? LiModelStateGetClass(reference, kLights) : nullptr;
    LtModelStateClass after = current ? LiModelStateGetClass(current, kLights) : nullptr;
    if (!before || !after)
        return false;
    // The union of both states' ids, so a light present in only one of them is examined too; an id
    // found in both is compared once.
    std::set<LtNat32> ids;
    // The walk of a class's objects goes round: it ends back at the first.
    for (LtModelStateClass held : {before, after}) {
        LtModelStateObject first = LiModelStateClassGetFirstObject(held);
        for (LtModelStateObject o = first; o;) {
            ids.insert(LiModelStateObjectGetId(o));
            o = LiModelStateClassGetNextObject(held, o);
            if (o == first)
                break;
        }
    }
    auto *ring = reinterpret_cast<RlGenericReference *>(LiLightListGet());
    auto shaderOf = [ring](LtNat32 id) -> LtShader {
        if (!ring || !ring->next)
            return nullptr;
        RlGenericReference *n = ring->next;
        do {
            if (auto s = static_cast<LtShader>(n->data); s && LiShaderGetId(s) == id)
                return s;
            n = n->next;
        } while (n && n != ring->next);
        return nullptr;
    };
    bool any = false;
    for (LtNat32 id : ids) {
        LtData answer{};
        if (LiModelStateCompare(reference, current, kLights, id, nullptr, &answer) & 2)
            return false;
        const LtNat32 v = answer.value.n32;
        if (v == 0 || v == 0x50000 || v == 0x50004)
            continue;
        // A light that was added or deleted is more than a changed setting, whatever its kind.
        if (!LiModelStateClassGetObject(before, id) || !LiModelStateClassGetObject(after, id))
            return false;
        // The kind is read from the live light in the scene's list, not from either state; an id
        // no longer listed there answers false.
        LtShader shader = shaderOf(id);
        LtGenericLight light = shader ? LiLightAliasGetLight(shader) : nullptr;
        if (!light || light->type != kAmbientType || light->secondType != kAmbientKind)
            return false;
        any = true;
    }
    return any;
}

LtStatus RlIIRLightGroupsRebuild()
{
    g_index.Drop();
    return IndexBuild();
}

LtNat32 RlIIRLightSlotCount()
{
    return g_index.SlotCount();
}

const RlIIRLightGroupIndex &RlIIRLightIndex()
{
    return g_index;
}

LtStatus RlIIRLightInstall(RlIIRObject *object, LtNat32 mode)
{
    if (!object || g_lighting.light)
        return 18;
    // A capture numbers its slots from an empty index; other modes pass the index on to Build as
    // it stands.
    if (mode == kRlIIRModeCapture)
        g_index.Drop();
    LtStatus status = IndexBuild();
    if (status)
        return status;
    // Drops the marks of an earlier pass, whose record and node pointers could otherwise match new
    // ones by chance.
    g_lighting = Lighting{};
    g_lighting.mode = mode;
    RlPluginLight *light = LiShadingPluginLightCreate();
    if (!light)
        return 0x20000006;
    // Exactly one pair of callbacks is set and the other is cleared, so a term is not handled both
    // with and without its group.
    const bool groups = object->control3 && !RlIIRLightGroupIds().empty();
    const LtFunc none = nullptr;
    status |=
        LiShadingPluginLightCallBackSet(light, kRlPluginImageBegin, reinterpret_cast<LtFunc>(ImageBegin));
    status |= LiShadingPluginLightCallBackSet(light, kRlPluginBeforeTerm,
                                              groups ? none : reinterpret_cast<LtFunc>(BeforeTerm));
    status |= LiShadingPluginLightCallBackSet(light, kRlPluginAfterTerm,
                                              groups ? none : reinterpret_cast<LtFunc>(AfterTerm));
    status |= LiShadingPluginLightCallBackSet(light, kRlPluginBeforeGroupTerm,
                                              groups ? reinterpret_cast<LtFunc>(BeforeGroupTerm) : none);
    status |= LiShadingPluginLightCallBackSet(light, kRlPluginAfterGroupTerm,
                                              groups ? reinterpret_cast<LtFunc>(AfterGroupTerm) : none);
    // Bit 2 marks failure in the collected status; the light is registered only once its callbacks
    // are in place.
    if (!(status & 2))
        status |= LiShadingPluginLightRegisterAsFirst(light);
    if (status & 2) {
        // g_lighting.light is still null here, so a later install may try again.
        LiShadingPluginLightDestroy(light);
        return status;
    }
    g_lighting.light = light;
    return 0;
}

LtStatus RlIIRLightRemove()
{
    RlPluginLight *light = g_lighting.light;
    if (!light)
        return 0;
    LtStatus status = 0;
    // The term callbacks are cleared before the light is unregistered and destroyed.
    for (LtNat32 type :
         {kRlPluginBeforeTerm, kRlPluginAfterTerm, kRlPluginBeforeGroupTerm, kRlPluginAfterGroupTerm})
        status |= LiShadingPluginLightCallBackSet(light, type, nullptr);
    status |= LiShadingPluginLightUnregister(light);
    status |= LiShadingPluginLightDestroy(light);
    // Reset even if a step above failed; otherwise the next install would answer 18.
    g_lighting = Lighting{};
    return status & 2 ? status : 0;
}

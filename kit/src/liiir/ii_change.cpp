#include "ii_change.h"

#include "RlIIRModuleControls.h"
#include "ii_flags.h"
#include "ii_light.h"
#include "ii_medit.h"
#include "ii_object.h"
#include "ligeom.h"
#include "lishaddb.h"
#include "lishader.h"
#include "sh_compr.h"
#include "sh_tone.h"

#include <new>
#include <unordered_map>
#include <unordered_set>

namespace
{

constexpr LtNat32 kSame = 0x50000, kSameLights = 0x50004;
// The type of a comparison's list answer.
constexpr LtNat32 kListType = 16;
constexpr LtNat32 kMaterials = 0x50001, kGeometry = 0x50002, kTone = 0x50003, kLights = 0x50004,
                  kGroups = 0x50005, kForeground = 0x50007, kBackground = 0x50008, kControls = 0x50009,
                  kTextureSpaces = 0x5000A;
constexpr LtNat32 kGroupsAspect = 0x50004, kGroupSettingsAspect = 0x50005, kMaskAspect = 0x50087,
                  kClassesGoneAspect = 0x50088, kClassesChangedAspect = 0x5008A, kRaysChangedAspect = 0x5008F,
                  kShadingStateAspect = 0x50090;
// Surface-record flags.
constexpr LtNat32 kBackgroundRecord = 0x1, kReshade = 0x4, kEvaluated = 0x10, kDiscardSamples = 0x20,
                  kStaleChildren = 0x40, kChildrenDiscarded = 0x8000, kLightingReset = 0x10000,
                  kChildReshade = 0x20000;
constexpr LtNat32 kReset = kReshade | kDiscardSamples | kLightingReset;
constexpr LtNat32 kChildValid = 0, kChildStale = 3, kChildUnevaluated = 4;
// The ray kind of see-through continuations.
constexpr size_t kSeeThrough = 3;
// A shader whose flags word 4 has this bit is shaded again every time.
constexpr LtNat32 kAlwaysShade = 0x80, kFollowsForeground = 0x20, kFollowsBackground = 0x40;
// The shadow flags and their transparent-shadows bit.
constexpr LtNat32 kShadowFlags = 0x50007, kTransparentShadows = 0x1;
// The shading-state bit of a shader difference.
constexpr LtNat32 kShaderDiffers = 0x2;

// One comparison between the states; a failing comparison answers its
// status with `answer` cleared.
LtStatus Compare(LtModelState reference, LtModelState current, LtNat32 classId, LtNat32 object,
                 LtNat32 aspect, LtData *answer)
{
    LtData selector = RlDataNat32(aspect, LtTypeEnum);
    *answer = LtData{};
    return LiModelStateCompare(reference, current, classId, object, aspect ? &selector : nullptr, answer);
}

// Whether a class (or one object of it) differs; a failing comparison
// counts as a change.
bool Differs(LtModelState reference, LtModelState current, LtNat32 classId, LtNat32 object, LtNat32 aspect)
{
    LtData answer{};
    if (Compare(reference, current, classId, object, aspect, &answer) & 2)
        return true;
    return answer.value.n32 != 0 && answer.value.n32 != kSame && answer.value.n32 != kSameLights;
}

LtNat32 Flags(void *shader, LtNat32 word)
{
    LtNat32 flags = 0;
    if (shader)
        LiShaderGetFlags(static_cast<LtShader>(shader), word, &flags);
    return flags;
}

// The entries of a list answer (ended by 0x50000), or null when the answer
// is not a list.
const LtNat32 *List(const LtData &answer)
{
    return answer.type == kListType ? static_cast<const LtNat32 *>(answer.value.ptr) : nullptr;
}

// The first entry of a list answer: 0x50000 for an empty list; another
// answer counts as its value.
LtNat32 First(const LtData &answer)
{
    if (answer.type != kListType)
        return answer.value.n32 == kSameLights ? kSame : answer.value.n32;
    const LtNat32 *list = List(answer);
    return list ? list[0] : kSame;
}

bool ToneAlwaysShades()
{
    RlToneList *list = LiToneListGet();
    if (!list || !list->next)
        return false;
    RlGenericReference *node = list->next;
    do {
        if (Flags(node->data, 4) & kAlwaysShade)
            return true;
        node = node->next;
    } while (node && node != list->next);
    return false;
}

// Whether shadows are filtered by the surfaces they pass (shadow flags bit
// 0x1): a surface's material then reaches the light every other surface
// gets.
bool TransparentShadows()
{
    LtData flags{};
    return LiControlGet(kShadowFlags, &flags) == 0 && (flags.value.n32 & kTransparentShadows);
}

RlIIRSceneChanges CompareScene(LtModelState reference, LtModelState current)
{
    RlIIRSceneChanges c;
    const bool controls = Differs(reference, current, kControls, 0, 0);
    c.lights = controls || Differs(reference, current, kLights, 0, 0);
    // Ambient lights reach the shading through the ambient term alone: the
    // kept light terms still hold when only they changed.
    if (c.lights && !controls && RlIIRLightsOnlyAmbientChanged(reference, current)) {
        c.lights = false;
        c.ambient = true;
    }
    // Under shadows through transparent surfaces a changed material may
    // change the shadows it casts on the others: the lights count as
    // changed.
    if (!c.lights && TransparentShadows() && Differs(reference, current, kMaterials, 0, 0))
        c.lights = true;
    c.groups = Differs(reference, current, kGroups, 0, kGroupsAspect);
    c.groupSettings = c.groups || Differs(reference, current, kGroups, 0, kGroupSettingsAspect);
    // A lit foreground shades again when the lighting changed.
    c.foreground = Differs(reference, current, kForeground, 0, 0) ||
                   RlIIRSurroundingStale(LiForegroundGet(), c.AnyLighting());
    c.background = Differs(reference, current, kBackground, 0, 0) ||
                   RlIIRSurroundingStale(LiBackgroundGet(), c.AnyLighting());
    c.tone = Differs(reference, current, kTone, 0, 0) || ToneAlwaysShades();
    return c;
}

// One cache rendering's walk over the nodes.
struct Walk
{
    RlIIRObject *object;
    bool editMode;
    void *edited;
    LtNat32 editedId;
    RlIIRSceneChanges changes;

    // Whether the surface's material is the one under edit.
    bool IsEdited(const RlIIRSurfaceRecord *r) const { return edited && r->key.material == editedId; }

    // A comparison of the surface's material in a mode: between the
    // states, or in material-edit mode the kept material against the one
    // under edit.
    LtStatus MaterialAnswer(const RlIIRSurfaceRecord *r, LtNat32 aspect, LtData *answer) const
    {
        if (editMode)
            return RlIIREditCompare(object, r->primitiveTag, r->primitive, aspect, answer);
        return Compare(object->reference, object->current, kMaterials, r->primitiveTag, aspect, answer);
    }

    // The reflectance shader's own reasons to reset.
    LtNat32 ReflectanceTest(void *material) const
    {
        const LtNat32 word =
            Flags(LiMaterialGetShader(static_cast<LtMaterial>(material), kRlReflectanceClass), 4);
        if ((word & kAlwaysShade) || ((word & kFollowsForeground) && changes.foreground) ||
            ((word & kFollowsBackground) && changes.background))
            return kReset;
        return 0;
    }

    // Whether a shader of the material has flags word 0 of 1 or 3.
    static bool Varies(void *material, LtNat32 shaderClass)
    {
        const LtNat32 word = Flags(LiMaterialGetShader(static_cast<LtMaterial>(material), shaderClass), 0);
        return word == 1 || word == 3;
    }

    // The material comparison of a surface: the flags it sets (0x4 when
    // changed, 0x10024 when it resets), and whether the search for stale
    // children skips comparing the whole material again.
    LtNat32 MaterialChanges(const RlIIRSurfaceRecord *r, void *material, bool *skipWhole) const
    {
        LtData answer{};
        if (MaterialAnswer(r, kMaskAspect, &answer) & 2)
            return kReset;
        // Without the tag in both states the answer is whether they differ.
        if (answer.type != LtTypeBitfield)
            return answer.value.n32 == kSame || answer.value.n32 == kSameLights ? ReflectanceTest(material)
                                                                                : kReset;
        LtNat32 mask = answer.value.n32;
        if (!editMode && Differs(object->reference, object->current, kTextureSpaces, r->primitiveTag, 0))
            mask |= kRlDiffTextureSpace;
        if (mask) {
            if (mask & kRlDiffDisplacement) {
                *skipWhole = true;
                return kReset;
            }
            if ((MaterialAnswer(r, kClassesGoneAspect, &answer) & 2) || First(answer) != kSame)
                return kReset;
            const LtStatus classes = MaterialAnswer(r, kClassesChangedAspect, &answer);
            if (!(classes & 2) && First(answer) != kSame)
                return kReset;
            if ((mask & kRlDiffTextureSpace) &&
                (Varies(material, kRlReflectanceClass) || Varies(material, kRlTransparencyClass) ||
                 Varies(material, kRlDisplacementClass)))
                return kReset;
            return kReshade | ReflectanceTest(material);
        }
        LtData shading{};
        const LtStatus geometry = editMode ? 0
                                           : Compare(object->reference, object->current, kGeometry,
                                                     r->primitiveTag, kShadingStateAspect, &shading);
        if ((geometry & 2) || (shading.value.n32 & kShaderDiffers)) {
            if (Varies(material, kRlDisplacementClass)) {
                *skipWhole = true;
                return kReset;
            }
            if (Varies(material, kRlReflectanceClass) || Varies(material, kRlTransparencyClass))
                return kReset;
            return kReshade | ReflectanceTest(material);
        }
        return ReflectanceTest(material);
    }

    // Which kinds of the surface's secondary rays (0 to 3) are stale.
    void StaleChildKinds(RlIIRSurfaceRecord *r, bool skipWhole) const
    {
        r->childStates.fill(kChildValid);
        LtData answer{};
        if (MaterialAnswer(r, kRaysChangedAspect, &answer) & 2) {
            r->childStates.fill(kChildStale);
            r->flags |= kStaleChildren;
            return;
        }
        const bool cacheOnly = object->control1 != 0;
        if (!cacheOnly) {
            bool any = false;
            for (const LtNat32 *k = List(answer); k && *k != kSame; ++k) {
                if (*k < 4)
                    r->childStates[*k] = kChildStale;
                any = true;
            }
            if (any)
                r->flags |= kStaleChildren | kChildrenDiscarded | kChildReshade;
        }
        if (skipWhole || (editMode && IsEdited(r)))
            return;
        const bool failed = MaterialAnswer(r, kMaskAspect, &answer) & 2;
        if ((failed || (answer.value.n32 & kRlDiffDisplacement)) && !cacheOnly) {
            for (LtNat32 k = 0; k < 3; ++k)
                r->childStates[k] = kChildStale;
            r->flags |= kStaleChildren;
        }
    }

    void EvaluateSurface(RlIIRSurfaceRecord *r, void *material) const
    {
        // Without terms kept per light group a group's new settings cannot
        // be applied to the kept terms: they go.
        if (changes.lights || changes.groups || (changes.groupSettings && !object->control3))
            r->flags |= kReset;
        else if (changes.groupSettings || changes.ambient)
            r->flags |= kReshade;
        bool skipWhole = false;
        const bool compared = !editMode || IsEdited(r);
        LtNat32 found = 0;
        if (compared)
            found = MaterialChanges(r, material, &skipWhole);
        r->flags |= found;
        if (editMode && (found & kReshade))
            RlIIREditRecord(r->key.material, r->primitiveTag, edited);
        const RlIIREdit &edit = RlIIREditRecorded();
        if ((r->flags & kReshade) && editMode && !edited && edit.recorded &&
            edit.materialId == r->key.material) {
            r->childStates.fill(kChildValid);
            r->flags &= ~kReshade;
        } else if (compared) {
            StaleChildKinds(r, skipWhole);
        }
        bool reshade = (r->flags & kReshade) || changes.foreground;
        for (LtNat32 shaderClass :
             {kRlColourClass, kRlReflectanceClass, kRlTransparencyClass, kRlDisplacementClass})
            reshade |= (Flags(LiMaterialGetShader(static_cast<LtMaterial>(material), shaderClass), 4) &
                        kAlwaysShade) != 0;
        if (reshade)
            r->flags |= kReshade;
        else
            r->flags &= ~kReshade;
    }

    // Tags whose primitives in the current render list carry different
    // materials: the scene's state keeps one material per tag, so such a
    // tag does not name the material of each of its surfaces.
    std::unordered_set<LtNat32> sharedTags;

    // The material a surface is shaded with: in material-edit mode the one
    // under edit for its surfaces; else the one the current scene gives
    // its tag. The primitive a surface was seen on may be a piece an
    // expansion made during the regeneration, which keeps the material the
    // piece had then (or is gone once geometry is contracted); the scene's
    // state holds what the tag's primitive carries now. A tag the state
    // does not know, or one shared by surfaces of different materials,
    // keeps the primitive's own.
    void *MaterialOf(const RlIIRSurfaceNode *n) const
    {
        if (!n->primitive)
            return nullptr;
        if (IsEdited(n->record))
            return edited;
        const LtNat32 tag = n->record ? n->record->primitiveTag : 0;
        if (!editMode && tag && object->current && !sharedTags.count(tag)) {
            LtData now{};
            if (!(LiModelStateEnquire(object->current, kMaterials, tag, nullptr, &now) & 2) && now.value.ptr)
                return now.value.ptr;
        }
        return LiPrimitiveGetMaterial(static_cast<_LtPrimitive *>(n->primitive));
    }

    // Evaluates a node and those below it; answers whether its pixels are
    // shaded again.
    bool Evaluate(RlIIRSurfaceNode *n) const
    {
        RlIIRSurfaceRecord *r = n->record;
        const bool background = (r->flags & kBackgroundRecord) != 0;
        if (!(r->flags & kEvaluated)) {
            // The material the replay shades the surface with, prepared as
            // a render prepares it: one the surface took since the cache
            // was made has never been set up for this picture.
            r->material = MaterialOf(n);
            if (r->material)
                LiMaterialReset(static_cast<LtMaterial>(r->material));
            if (LtShader space = n->primitive
                                     ? LiPrimitiveGetTextureSpace(static_cast<_LtPrimitive *>(n->primitive))
                                     : nullptr)
                LiShaderReset(space);
            if (background) {
                if (changes.AnySurroundings())
                    r->flags |= kReshade;
            } else {
                EvaluateSurface(r, MaterialOf(n));
            }
            r->flags |= kEvaluated;
        }
        bool reshade = (r->flags & kReshade) != 0;
        if (r->flags & kDiscardSamples) {
            object->surfaces->DropLightSamples(n);
            r->flags |= kLightingReset;
        }
        if (r->flags & kStaleChildren) {
            for (LtNat32 k = 0; k < 4; ++k)
                if (r->childStates[k] != kChildValid)
                    object->surfaces->DropChildren(n, k);
            r->flags |= kChildrenDiscarded;
        }
        n->nodeKind = 5;
        const RlIIREdit &edit = RlIIREditRecorded();
        const bool keepChildren = editMode && !edited && edit.recorded && edit.materialId == r->key.material;
        if (keepChildren) {
            RlIIREditClear();
        } else {
            for (const auto &holder : n->children) {
                if (!holder)
                    continue;
                for (RlIIRSurfaceNode *child : holder->nodes)
                    if (Evaluate(child)) {
                        r->flags |= kChildReshade;
                        reshade = true;
                    }
            }
        }
        n->nodeKind = background ? (reshade ? 3 : 4) : (reshade ? 2 : 1);
        return reshade;
    }
};

// Clears what the last pass marked on the records below a holder, keeping
// the background flag, and marks their children unevaluated.
void Unbind(const RlIIRNodeHolder &holder)
{
    for (RlIIRSurfaceNode *n : holder.nodes) {
        n->record->flags &= kBackgroundRecord;
        n->record->childStates.fill(kChildUnevaluated);
        for (const auto &child : n->children)
            if (child)
                Unbind(*child);
    }
}

// Collects the tags that primitives of different materials share in the
// current render list.
LtStatus SharedTags(std::unordered_set<LtNat32> *shared)
{
    shared->clear();
    auto *list = reinterpret_cast<RlGenericReference *>(LiRenderPrimitiveListGet());
    LtStatus status = 0;
    try {
        std::unordered_map<LtNat32, void *> seen;
        if (list) {
            RlGenericReference *n = list->next;
            do {
                if (auto *p = static_cast<_LtPrimitive *>(n->data)) {
                    void *material = LiPrimitiveGetMaterial(p);
                    const auto [at, fresh] = seen.emplace(LiPrimitiveGetTag(p), material);
                    if (!fresh && at->second != material)
                        shared->insert(at->first);
                }
                n = n->next;
            } while (n != list->next);
        }
    } catch (const std::bad_alloc &) {
        status = kRlIIRNoMemory;
    }
    LiRenderPrimitiveListRelease();
    return status;
}

} // namespace

LtStatus RlIIRChangesFind(RlIIRObject *object, bool editMode, std::vector<RlIIRNodeOrderEntry> &stale,
                          RlIIRSceneChanges *found)
{
    stale.clear();
    if (!object || !object->reference || !object->current || !object->surfaces)
        return kRlIIRBad;
    void *edited = editMode ? RlIIREditedMaterial() : nullptr;
    Walk walk{object,
              editMode,
              edited,
              edited ? LiMaterialGetId(static_cast<LtMaterial>(edited)) : 0,
              editMode ? RlIIRSceneChanges{} : CompareScene(object->reference, object->current),
              {}};
    // An edit under shadows through transparent surfaces may change the
    // shadows the edited material casts on every other surface.
    if (editMode && edited && TransparentShadows())
        walk.changes.lights = true;
    if (found)
        *found = walk.changes;
    if (LtStatus status = SharedTags(&walk.sharedTags))
        return status;
    Unbind(object->surfaces->Root());
    try {
        for (RlIIRSurfaceNode *n : object->surfaces->Root().nodes) {
            const bool reshade = walk.Evaluate(n);
            if (walk.changes.tone) {
                n->record->flags |= kReshade;
                // The ray tracer shades what a surface seen from the eye
                // lets through as an eye sample, toned: under a new tone
                // those continuations are traced again.
                n->record->childStates[kSeeThrough] = kChildStale;
            }
            if (!reshade && !walk.changes.tone)
                continue;
            LtData pixels{};
            LiScreenBufferRegionEnquire(n->primary, LI_SCREEN_BUFFER_REGION_PIXELS, &pixels);
            RlIIRNodeOrderEntry e;
            e.node = n;
            e.material = walk.MaterialOf(n);
            e.flags = n->record->flags;
            e.pixels = pixels.value.n32;
            stale.push_back(e);
        }
    } catch (const std::bad_alloc &) {
        stale.clear();
        return kRlIIRNoMemory;
    }
    return 0;
}

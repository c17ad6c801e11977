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

#include <cstdint>
#include <functional>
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

// Primitive flag of what an expansion made (it goes when contracted).
constexpr LtNat32 kMadeByExpansion = 0x400;

struct TagAndMaterialHash
{
    size_t operator()(const std::pair<LtNat32, LtNat32> &k) const
    {
        return std::hash<uint64_t>{}(uint64_t{k.first} << 32 | k.second);
    }
};

// What the current render list held when a cache rendering read it. The
// primitives are keys only: they are never read once the list is given
// back. Each material and texture space it names is held by a reference
// of its own until the cache rendering has shaded: the primitive that
// carried one may have been its last holder.
struct RlIIRSceneNow
{
    RlIIRSceneNow() = default;
    RlIIRSceneNow(const RlIIRSceneNow &) = delete;
    RlIIRSceneNow &operator=(const RlIIRSceneNow &) = delete;

    // Takes a reference on a material the scene names, once.
    void Hold(void *material)
    {
        if (material && heldMaterials.insert(material).second)
            LiMaterialIncrementReferenceCount(static_cast<LtMaterial>(material));
    }
    void Hold(LtShader space)
    {
        if (space && heldSpaces.insert(space).second)
            LiShaderIncrementReferenceCount(space);
    }
    // Gives every reference back and forgets the scene.
    void Release()
    {
        for (void *m : heldMaterials)
            LiMaterialDecrementReferenceCount(static_cast<LtMaterial>(m));
        for (LtShader space : heldSpaces)
            LiShaderDecrementReferenceCount(space);
        heldMaterials.clear();
        heldSpaces.clear();
        byPrimitive.clear();
        byTagAndMaterial.clear();
        spaces.clear();
        sharedTags.clear();
    }

    struct Seen
    {
        LtNat32 tag = 0;
        void *material = nullptr;
        // Handed in by the application rather than made by expansion.
        bool own = false;
    };
    std::unordered_map<const void *, Seen> byPrimitive;
    std::unordered_map<std::pair<LtNat32, LtNat32>, void *, TagAndMaterialHash> byTagAndMaterial;
    std::unordered_map<LtNat32, LtShader> spaces;
    // Tags primitives of different materials share.
    std::unordered_set<LtNat32> sharedTags;
    std::unordered_set<void *> heldMaterials;
    std::unordered_set<LtShader> heldSpaces;
};

// The scene of the cache rendering in progress (one shading thread per
// context runs the module's passes).
RlIIRSceneNow g_now;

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
            return RlIIREditCompare(object, r->primitiveTag, SpaceNow(r->primitiveTag), aspect, answer);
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

    // What the current render list holds, read once per cache rendering
    // while the list is held: its primitives go when it is given back once
    // geometry is contracted, the materials and texture spaces they carry
    // stay (the application owns those).
    const RlIIRSceneNow &now;

    // The texture space the first primitive of the tag in the current
    // render list carries, or none.
    LtShader SpaceNow(LtNat32 tag) const
    {
        const auto at = now.spaces.find(tag);
        return at == now.spaces.end() ? nullptr : at->second;
    }

    // The material a surface is shaded with: in material-edit mode the one
    // under edit for its surfaces; else the one the current scene gives
    // its tag. The primitive a surface was seen on may be a piece an
    // expansion made during the regeneration, which kept the material the
    // piece had then and is freed once geometry is contracted: it is never
    // read. A tag shared by surfaces of different materials does not name
    // one material, and in material-edit mode the state is the one the
    // cache was last complete with: such a surface takes the material its
    // primitive carries in the current render list when that primitive is
    // still there, else the material of its tag's primitive that is still
    // the one the surface was seen with, else the tag's.
    void *MaterialOf(const RlIIRSurfaceNode *n) const
    {
        if (!n->primitive)
            return nullptr;
        if (IsEdited(n->record))
            return edited;
        const RlIIRSurfaceRecord *r = n->record;
        const LtNat32 tag = r ? r->primitiveTag : 0;
        if (!tag || editMode || now.sharedTags.count(tag)) {
            const auto seen = now.byPrimitive.find(n->primitive);
            if (seen != now.byPrimitive.end() && seen->second.tag == tag)
                return seen->second.material;
            if (r) {
                const auto same = now.byTagAndMaterial.find({tag, r->key.material});
                if (same != now.byTagAndMaterial.end())
                    return same->second;
            }
        }
        if (tag && object->current) {
            LtData material{};
            if (!(LiModelStateEnquire(object->current, kMaterials, tag, nullptr, &material) & 2) &&
                material.value.ptr)
                return material.value.ptr;
        }
        return r && r->primitive ? LiPrimitiveGetMaterial(static_cast<_LtPrimitive *>(r->primitive))
                                 : nullptr;
    }

    // The primitive a surface is shaded through in this cache rendering:
    // the one the current scene state keeps for its tag (a copy the state
    // owns for as long as it lives). An untagged surface has no entry
    // there: it keeps the application's own primitive while the current
    // render list holds it as it was handed in, and is otherwise left as
    // the cache holds it.
    void *PrimitiveOf(const RlIIRSurfaceNode *n) const
    {
        if (!n->primitive || !n->record)
            return nullptr;
        const LtNat32 tag = n->record->primitiveTag;
        if (!tag) {
            const auto seen = now.byPrimitive.find(n->primitive);
            return seen != now.byPrimitive.end() && seen->second.tag == 0 && seen->second.own ? n->primitive
                                                                                              : nullptr;
        }
        LtData primitive{};
        if (!object->current ||
            (LiModelStateEnquire(object->current, kGeometry, tag, nullptr, &primitive) & 2))
            return nullptr;
        return primitive.type == LtTypeGenericPtr ? primitive.value.ptr : nullptr;
    }

    // Binds every surface record below a holder to the scene of now, once
    // however many nodes share it: clears what the last pass marked
    // (keeping the background flag), marks the children unevaluated, looks
    // up the primitive and the material it is shaded with, and prepares
    // both as a render prepares them (a material the surface took since
    // the cache was made has never been set up for this picture).
    void Bind(const RlIIRNodeHolder &holder, std::unordered_set<const RlIIRSurfaceRecord *> &bound) const
    {
        for (RlIIRSurfaceNode *n : holder.nodes) {
            RlIIRSurfaceRecord *r = n->record;
            for (const auto &child : n->children)
                if (child)
                    Bind(*child, bound);
            if (!bound.insert(r).second)
                continue;
            r->flags &= kBackgroundRecord;
            r->childStates.fill(kChildUnevaluated);
            r->primitive = r->material = nullptr;
            if (!(r->flags & kBackgroundRecord)) {
                r->primitive = PrimitiveOf(n);
                r->material = MaterialOf(n);
                if (r->material)
                    LiMaterialReset(static_cast<LtMaterial>(r->material));
                if (LtShader space =
                        r->primitive ? LiPrimitiveGetTextureSpace(static_cast<_LtPrimitive *>(r->primitive))
                                     : nullptr)
                    LiShaderReset(space);
            }
        }
    }

    // Evaluates a node and those below it; answers whether its pixels are
    // shaded again.
    bool Evaluate(RlIIRSurfaceNode *n) const
    {
        RlIIRSurfaceRecord *r = n->record;
        const bool background = (r->flags & kBackgroundRecord) != 0;
        if (!(r->flags & kEvaluated)) {
            if (background) {
                if (changes.AnySurroundings())
                    r->flags |= kReshade;
            } else {
                EvaluateSurface(r, r->material);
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

// Reads the current render list: each primitive's tag, material and
// whether the application handed it in (not made by expansion), the
// material of each tag and material id, the texture space of each tag's
// first primitive, and the tags primitives of different materials share.
LtStatus SceneNow(RlIIRSceneNow *now)
{
    now->Release();
    auto *list = reinterpret_cast<RlGenericReference *>(LiRenderPrimitiveListGet());
    LtStatus status = 0;
    try {
        std::unordered_map<LtNat32, void *> first;
        if (list) {
            RlGenericReference *n = list->next;
            do {
                if (auto *p = static_cast<_LtPrimitive *>(n->data)) {
                    void *material = LiPrimitiveGetMaterial(p);
                    const LtNat32 tag = LiPrimitiveGetTag(p);
                    now->Hold(material);
                    now->byPrimitive[p] = {tag, material, (LiPrimitiveGetFlags(p) & kMadeByExpansion) == 0};
                    if (material)
                        now->byTagAndMaterial.emplace(
                            std::pair{tag, LiMaterialGetId(static_cast<LtMaterial>(material))}, material);
                    const auto [at, fresh] = first.emplace(tag, material);
                    if (fresh) {
                        LtShader space = LiPrimitiveGetTextureSpace(p);
                        now->Hold(space);
                        now->spaces.emplace(tag, space);
                    } else if (at->second != material) {
                        now->sharedTags.insert(tag);
                    }
                }
                n = n->next;
            } while (n != list->next);
        }
    } catch (const std::bad_alloc &) {
        now->Release();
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
              g_now};
    // An edit under shadows through transparent surfaces may change the
    // shadows the edited material casts on every other surface.
    if (editMode && edited && TransparentShadows())
        walk.changes.lights = true;
    if (found)
        *found = walk.changes;
    if (LtStatus status = SceneNow(&g_now))
        return status;
    try {
        std::unordered_set<const RlIIRSurfaceRecord *> bound;
        walk.Bind(object->surfaces->Root(), bound);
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
            e.material = n->record->material;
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

void RlIIRChangesRelease()
{
    g_now.Release();
}

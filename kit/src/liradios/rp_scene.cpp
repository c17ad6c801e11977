// The radiosity scene build, its destruction, the pass bracket and the
// solution-step executes.
#include "rp_scene.h"

#include "ge_model.h"
#include "ligeops.h"
#include "rc_api.h"
#include "rp_entity.h"
#include "rp_mesh.h"
#include "rp_prog.h"
#include "rp_recv.h"
#include "rp_shoot.h"
#include "rp_source.h"
#include "rp_gathr.h"
#include "rp_plgin.h"
#include "rp_state.h"
#include "si_light.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr LtStatus kRefused = 0x40000012;
constexpr LtStatus kInconsistent = 0x40000002;
constexpr LtStatus kNoMemory = 0x40000006;
constexpr LtNat32 kHasTransformFlag = 0x200;
// What an expansion marks its results with: made by it (0x400), fresh
// (0x40000), made outside or inside an execute (0x2000000, 0x4000000).
constexpr LtNat32 kMadeByExpansion = 0x400;
constexpr LtNat32 kExpansionMarks = kMadeByExpansion | 0x40000 | 0x2000000 | 0x4000000;

LtReference *g_occluders = nullptr;
LtReference *g_scene = nullptr;
LtReference *g_saved = nullptr;
// The expansions of the instances, placed groups and procedural
// primitives that take part: their primitives are the expansion's own and
// live as long as the scene.
std::vector<LtReference *> g_expansions;
bool g_passOpen = false;

// The primitives of a ring in walk order: the handle's own reference (the
// last) first, then from the first round to the one before it.
std::vector<LtPrimitive> WalkOrder(LtReference *ring)
{
    std::vector<LtPrimitive> out;
    RlGenericReference *last = RlRing(ring);
    if (!last)
        return out;
    out.push_back(static_cast<LtPrimitive>(last->data));
    for (RlGenericReference *n = last->next; n != last; n = n->next)
        out.push_back(static_cast<LtPrimitive>(n->data));
    return out;
}

bool Append(LtReference **ring, LtPrimitive primitive)
{
    LtReference *r = LiPrimitiveReferenceCreate(primitive);
    if (!r)
        return false;
    *ring = LiPrimitiveReferenceAppend(*ring, r);
    return true;
}

// Whether the primitive receives radiosity: its own record decides when
// it sets the criterion, else the scene record when that sets it.
bool Receives(LtPrimitive primitive)
{
    const LtNat32 bit = RlRadiosityCriterionBit(LI_RP_CRIT_RECEIVE);
    const RlRadiosityRefinement *own = LiPrimitiveGetRadiosityRefinement(primitive);
    if (own && (own->setbits & bit))
        return own->bits & kRlRefReceive;
    const RlRadiosityState *s = RlRadiosityStateGet();
    if (s && s->scene && (s->scene->setbits & bit))
        return s->scene->bits & kRlRefReceive;
    return true;
}

// The mesh copy of a polygonal primitive: its contents with what the
// solver keeps in its records, without what it never reads.
// Whether a two-sided primitive's copy is meshed on both sides: its own
// record decides when it sets the criterion, else the scene record when
// that sets it; one side otherwise.
bool DoubleSided(LtPrimitive primitive)
{
    const LtNat32 bit = RlRadiosityCriterionBit(LI_RP_CRIT_DOUBLE_SIDED);
    const RlRadiosityRefinement *own = LiPrimitiveGetRadiosityRefinement(primitive);
    if (own && (own->setbits & bit))
        return own->bits & kRlRefDoubleSided;
    const RlRadiosityState *s = RlRadiosityStateGet();
    if (s && s->scene && (s->scene->setbits & bit))
        return s->scene->bits & kRlRefDoubleSided;
    return false;
}

// Sets or clears the copy's "parent" (263): the outermost compound whose
// expansion made its source, so that an area light whose geometry is that
// compound finds the entities it emits from.
bool SetParent(LtPrimitive copy, LtPrimitive compound)
{
    const LtData parent = RlDataPointer(compound);
    return !(LiPrimitiveSetProperty(copy, LI_PROP_PRIM_PARENT, &parent) & 2);
}

LtPrimitive MeshCopy(LtPrimitive primitive, bool elementSampling, LtPrimitive parent)
{
    std::vector<LtNat32> add = RlRadiosityMeshCopyHandles(elementSampling);
    // The copy has room for a renderer's retained expansion from the start
    // (gaining it at its first drawing would widen the contents and move
    // every record the solver points into) and for its parent.
    add.push_back(LI_PROP_PRIM_RETAINED);
    add.push_back(LI_PROP_PRIM_PARENT);
    // A copy meshed on both sides keeps a normal at every vertex: the
    // vertices of its back are its own, facing the other way.
    const bool twoSided = LiPrimitiveGetSidedness(primitive) && DoubleSided(primitive);
    if (twoSided)
        add.push_back(LI_PROP_VERT_NORMAL);
    const std::vector<LtNat32> &drop = RlRadiosityMeshCopyLeftOut();
    LtContents contents =
        LiContentsUnion(LiPrimitiveGetContents(primitive), static_cast<LtNat32>(add.size()), add.data());
    if (contents)
        contents = LiContentsSubtract(contents, static_cast<LtNat32>(drop.size()), drop.data());
    if (!contents)
        return nullptr;
    LtPrimitive copy = LiPrimitiveCopy(primitive, contents);
    if (!copy)
        return nullptr;
    // The copy is the solver's own: it carries none of the marks of the
    // expansion that may have made its source (the renderers free what an
    // expansion made when they contract), nor a transform flag its source
    // holds no transform for.
    LtNat32 cleared = 0x4 | 0x8 | 0x100 | 0xF | kExpansionMarks;
    if (!RlPrimitiveTransformOf(primitive))
        cleared |= kHasTransformFlag;
    const LtNat32 flags = LiPrimitiveGetFlags(copy) & ~cleared;
    if (LiPrimitiveSetFlags(copy, flags | LI_PRIM_TYPE_MESH | kRlRadiosityMeshCopy) & 2) {
        LiPrimitiveDestroy(copy);
        return nullptr;
    }
    if (twoSided && ((LiVertexResetProperty(copy, nullptr, LI_PROP_VERT_NORMAL) & 2) ||
                     (LiPrimitiveDuplicateSides(copy) & 2))) {
        LiPrimitiveDestroy(copy);
        return nullptr;
    }
    if (!SetParent(copy, parent)) {
        LiPrimitiveDestroy(copy);
        return nullptr;
    }
    // A copy's vertex colours are the radiosity it gathers: colours its
    // source carried are no light, and start black as after a restart (an
    // emitter gets its emission when its source is made).
    for (void *v = RlModelFirst(copy, LI_PROP_PRIM_VERTS), *first = v; v;) {
        if (double *c = RlModelDoubles(copy, v, LI_PROP_VERT_COLOUR))
            c[0] = c[1] = c[2] = 0;
        v = RlModelNext(copy, v, LI_PROP_VERT_NEXT);
        if (v == first)
            break;
    }
    return copy;
}

// Compounds nested deeper than this are drawn as they are: a group that
// holds itself cannot hold the build for ever.
constexpr int kDeepestCompound = 64;
constexpr LtNat32 kGroupKind = 9, kInstanceKind = 10;
// Expansion through every level down to base primitives.
constexpr LtNat32 kExpandRecursive = 0x4;

// Keeps what an expansion made for as long as the scene lives: the
// primitives the expansion made, not the members it handed back as they
// were.
bool KeepExpansion(LtReference *results)
{
    LtReference *made = nullptr;
    bool ok = true;
    for (LtPrimitive p : WalkOrder(results))
        if (p && (LiPrimitiveGetFlags(p) & kMadeByExpansion) && !(ok = Append(&made, p)))
            break;
    LiPrimitiveReferenceDestroy(results, 0);
    if (made)
        g_expansions.push_back(made);
    return ok;
}

// A restore under way: the entities come from the saved pairs, in the
// order the build made them, and who receives follows the saved setting.
struct Restoring
{
    RlRadiositySceneMake make;
    void *context;
    LtNat32 receiveCode;
};
const Restoring *g_restoring = nullptr;

bool ReceivesRestored(LtPrimitive primitive, LtNat32 code);

// A polygonal primitive's entity over its mesh copy; the primitive is an
// occluder and the copy is drawn.
LtStatus AddPolygonal(LtPrimitive primitive, bool elementSampling, LtPrimitive parent)
{
    if (g_restoring) {
        // An entity made before a failure is linked too, so that taking the
        // restore back frees it with the others.
        RlRadiosityEntity *entity = nullptr;
        const LtStatus status = g_restoring->make(g_restoring->context, primitive, &entity);
        RlRadiosityEntityLink(entity);
        if (status || !entity)
            return status ? status : kInconsistent;
        // The restored copy is the solver's own, as a built one is.
        LtNat32 cleared = kExpansionMarks;
        if (!RlPrimitiveTransformOf(entity->mesh))
            cleared |= kHasTransformFlag;
        if ((LiPrimitiveSetFlags(entity->mesh, LiPrimitiveGetFlags(entity->mesh) & ~cleared) & 2) ||
            !SetParent(entity->mesh, parent))
            return kInconsistent;
        return Append(&g_occluders, primitive) && Append(&g_scene, entity->mesh) ? 0 : kNoMemory;
    }
    LtPrimitive copy = MeshCopy(primitive, elementSampling, parent);
    if (!copy)
        return kInconsistent;
    RlRadiosityEntity *entity = RlRadiosityEntityCreate(primitive, copy);
    if (!entity) {
        LiPrimitiveDestroy(copy);
        return kInconsistent;
    }
    if (!Append(&g_occluders, primitive) || !Append(&g_scene, copy)) {
        RlRadiosityEntityLink(entity);
        return kNoMemory;
    }
    RlRadiosityEntityLink(entity);
    return 0;
}

// compound is the outermost compound that stands for the entities made
// (groups without a transform of their own stand for none); parent the
// outermost compound of any kind, which the copies name as their parent.
LtStatus AddPrimitive(LtPrimitive primitive, bool elementSampling, int depth = 0,
                      LtPrimitive compound = nullptr, LtPrimitive parent = nullptr)
{
    if (!primitive)
        return kRefused;
    const bool receives =
        g_restoring ? ReceivesRestored(primitive, g_restoring->receiveCode) : Receives(primitive);
    if (!receives)
        return Append(&g_occluders, primitive) && Append(&g_scene, primitive) ? 0 : kNoMemory;
    const LtNat32 flags = LiPrimitiveGetFlags(primitive), kind = flags & 0xF;
    // A group without a transform of its own takes part through its
    // members, each added as it would be alone. An instance, a group with
    // a transform of its own, a procedural primitive and a polygonal one
    // with a transform of its own take part through the primitives their
    // expansion makes (a placed group's members moved by its transform,
    // the base primitives of the others placed by their transforms), which
    // live as long as the scene and which the outermost of these
    // compounds stands for.
    const bool placed = flags & kHasTransformFlag;
    const bool group = kind == kGroupKind && !placed;
    const bool procedural = kind == LI_PRIM_TYPE_PROCEDURAL;
    const bool placedMesh = (kind == 1 || kind == LI_PRIM_TYPE_MESH) && placed;
    if ((kind == kGroupKind || procedural || placedMesh || kind == kInstanceKind) &&
        depth < kDeepestCompound) {
        // Expanded through to base primitives, the results the scene's own:
        // a retained expansion is shared with the renderers, which let it
        // go when they contract.
        LtReference *members =
            LiPrimitiveExpand(primitive, nullptr, procedural || placedMesh ? kExpandRecursive : 0);
        const std::vector<LtPrimitive> made = WalkOrder(members);
        // A procedural primitive that makes nothing is drawn as it is; a
        // polygonal one its expansion does not move is meshed as it is.
        if (!members && procedural)
            return Append(&g_scene, primitive) ? 0 : kNoMemory;
        if (placedMesh && (!members || std::find(made.begin(), made.end(), primitive) != made.end())) {
            if (members)
                LiPrimitiveReferenceDestroy(members, 0);
            return AddPolygonal(primitive, elementSampling, parent);
        }
        if (!members)
            return kInconsistent;
        const bool stands = !group;
        LtPrimitive outer = compound;
        if (!outer && stands)
            outer = primitive;
        RlRadiosityEntity *before = nullptr;
        for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next)
            before = e;
        LtStatus status = 0;
        for (LtPrimitive member : WalkOrder(members))
            if (member && (status = AddPrimitive(member, elementSampling, depth + 1, outer,
                                                 parent ? parent : primitive)))
                break;
        if (kind == kInstanceKind) {
            g_expansions.push_back(members);
        } else if (stands) {
            if (!KeepExpansion(members) && !status)
                status = kNoMemory;
        } else {
            LiPrimitiveReferenceDestroy(members, 0);
        }
        if (stands && !compound)
            for (RlRadiosityEntity *e = before ? before->next : RlRadiosityEntitiesFirst(); e; e = e->next)
                e->scene = primitive;
        return status;
    }
    // Polygonal primitives are meshed; others are drawn as they are.
    if (kind != 1 && kind != LI_PRIM_TYPE_MESH)
        return Append(&g_scene, primitive) ? 0 : kNoMemory;
    return AddPolygonal(primitive, elementSampling, parent);
}

bool Stops(LtStatus status)
{
    return (status & 0x2) || (status & 0x40);
}

bool EntitiesExist()
{
    return RlRadiosityEntitiesFirst() != nullptr;
}

} // namespace

void RlRadiositySceneForget(LtPrimitive copy)
{
    if (!g_scene || !copy)
        return;
    const std::vector<LtPrimitive> members = WalkOrder(g_scene);
    if (std::find(members.begin(), members.end(), copy) == members.end())
        return;
    // The ring is made again without the copy, in the order it was built.
    LtReference *kept = nullptr;
    for (size_t i = 1; i <= members.size(); ++i) {
        LtPrimitive p = members[i % members.size()];
        if (p != copy && !Append(&kept, p)) {
            if (kept)
                LiPrimitiveReferenceDestroy(kept, 0);
            return;
        }
    }
    LiPrimitiveReferenceDestroy(g_scene, 0);
    g_scene = kept;
}

LtReference *RlRadiositySceneOccluders()
{
    return g_occluders;
}

LtReference *RlRadiositySceneList()
{
    return g_scene;
}

LtStatus RlRadiositySceneDestroy()
{
    LtStatus status = 0;
    if (g_scene) {
        if (LiPrimitiveListGet() == g_scene) {
            LiDiagnosticBegin(0x20000000, 575, kRlRadiosityModule);
            LiDiagnosticEnd();
            status |= LiPrimitiveListSet(nullptr);
        }
        for (LtPrimitive p : WalkOrder(g_scene))
            if (p && (LiPrimitiveGetFlags(p) & kRlRadiosityMeshCopy))
                if (const LtStatus st = LiPrimitiveDestroy(p); st & 2) {
                    status |= st;
                    break;
                }
        status |= LiPrimitiveReferenceDestroy(g_scene, 0);
        g_scene = nullptr;
    }
    if (g_occluders) {
        status |= LiPrimitiveReferenceDestroy(g_occluders, 0);
        g_occluders = nullptr;
    }
    // The expansions' results go after the lists that referred to them.
    for (LtReference *expansion : g_expansions)
        status |= LiPrimitiveReferenceDestroy(expansion, 1);
    g_expansions.clear();
    return status;
}

LtStatus RlRadiositySceneBuild()
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s)
        return 0x40000022;
    LtReference *list = LiPrimitiveListGet();
    if (!list)
        return kRefused;
    LtStatus status = RlRadiositySceneDestroy();
    if (status & 2)
        return status;
    for (LtPrimitive p : WalkOrder(list))
        if (const LtStatus st = AddPrimitive(p, s->elementSampling))
            return st;
    if (!g_occluders)
        return kRefused;
    return RlRadiositySourcesForAllLights();
}

namespace
{

void ReceiveChanged(const RlRadiosityRefinement *scene)
{
    LiDiagnosticBegin(0x20000000, 1322, kRlRadiosityModule);
    LiDiagnosticGenericPtr(const_cast<RlRadiosityRefinement *>(scene));
    LiDiagnosticEnd();
}

// Whether the primitive takes part in a restored solution saved with the
// given "receive radiosity" code.
bool ReceivesRestored(LtPrimitive primitive, LtNat32 code)
{
    const LtNat32 bit = RlRadiosityCriterionBit(LI_RP_CRIT_RECEIVE);
    const RlRadiosityRefinement *own = LiPrimitiveGetRadiosityRefinement(primitive);
    if (own && (own->setbits & bit))
        return own->bits & kRlRefReceive;
    const RlRadiosityState *s = RlRadiosityStateGet();
    const RlRadiosityRefinement *scene = s ? s->scene : nullptr;
    if (!scene)
        return code != 2;
    if (!(scene->setbits & bit)) {
        if (code == 1 || code == 2)
            ReceiveChanged(scene);
        return true;
    }
    const bool receives = scene->bits & kRlRefReceive;
    // Set now: a save without the setting, or with the other value.
    if (code >= 3 || (code == 1) != receives)
        ReceiveChanged(scene);
    return receives;
}

} // namespace

LtStatus RlRadiositySceneRestore(RlRadiositySceneMake make, void *context)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    LtReference *list = LiPrimitiveListGet();
    if (!s || !make || !list)
        return kRefused;
    // The scene is walked as the build walks it, compounds expanded alike,
    // so that each entity takes the pair saved for it.
    const Restoring restoring{make, context, s->savedReceiveCode};
    g_restoring = &restoring;
    LtStatus status = 0;
    for (LtPrimitive p : WalkOrder(list))
        if ((status = AddPrimitive(p, s->elementSampling)))
            break;
    g_restoring = nullptr;
    if (status)
        return status;
    return g_occluders ? 0 : kRefused;
}

LtStatus RlRadiosityPassBegin()
{
    RlRadiosityState *s = RlRadiosityStateGet();
    LtNat32 flags = 0;
    LtStatus status = LiLightShadingInitialise(7, &flags);
    // Modules started after this one have the plug-in light and the final
    // gather class registered now.
    status |= RlRadiosityPluginLightRegister();
    status |= RlRadiosityGatherRegister();
    LtData word{};
    if (LiControlGet(0x50007, &word) == 0 && s)
        s->transparentShadow = word.value.n32;
    status |= LiRayTraceTerminate();
    if (g_occluders) {
        g_saved = LiPrimitiveListGet();
        status |= LiPrimitiveListSet(g_occluders);
    }
    g_passOpen = true;
    return status;
}

LtStatus RlRadiosityPassEnd()
{
    if (!g_passOpen)
        return 0;
    g_passOpen = false;
    LtStatus status = LiRayTraceTerminate();
    if (g_occluders) {
        status |= LiPrimitiveListSet(g_saved);
        g_saved = nullptr;
    }
    return status | LiLightShadingTerminate();
}

LtStatus RlRadiosityStep(LtNat32 execute)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s)
        return 0x40000022;
    LtStatus result = RlRadiosityEntitiesCheckMeshes();
    if (result)
        return result;
    RlRadiosityPlanEntry *plan = nullptr;
    const bool resuming = RlRadiosityMeshingResumeEntity() || RlRadiosityShootResumeEntity();
    if (s->solutionState == 1) {
        // A scene whose entities a reset destroyed (0x60006 keeps the
        // copies) is built again, so that the step solves afresh.
        if (!resuming && g_scene && EntitiesExist())
            return 0;
        if (!resuming) {
            result = RlRadiositySceneBuild();
            if (Stops(result))
                return result;
        }
        result |= RlRadiositySceneSize();
        if (!Stops(result) && s->global)
            result |= RlRadiosityRefinementResolve(s->global);
        if (!Stops(result) && s->scene)
            result |= RlRadiosityRefinementResolve(s->scene);
        if (!Stops(result))
            result |= RlRadiosityProgressPlan(execute, &plan);
        RlRadiosityPlanEntry *const planned = plan;
        if (!Stops(result) && s->meshingStage < 6)
            result |= RlRadiosityInitialMeshing(&plan);
        if (!Stops(result)) {
            LtNat32 count = 0;
            result |= RlRadiositySourcesCount(execute, &count);
            s->sceneLights = count;
            if (RlRadiositySourcesListCount())
                RlRadiositySourcesRewind();
            const double area = s->emitterArea + s->receiverArea;
            const double power = RlRadiosityUnshotPower(RlRadiosityEntitiesFirst());
            s->initialUnshotPower = s->lastUnshotPower = power;
            s->derivedPowerShare = area > 0 ? power * s->powerShareFactor / (area * 300) : 0.0;
        }
        if (Stops(result))
            return result | RlRadiosityProgressPlanEnd(execute, planned);
        if (plan) {
            LtStatus pass = RlRadiosityPassBegin();
            if (!Stops(pass))
                pass |= RlRadiosityShoot(execute, &plan);
            result |= pass | RlRadiosityPassEnd();
        }
        return result | RlRadiosityProgressPlanEnd(execute, planned);
    }
    if (s->solutionState == 4) {
        s->solutionState = 2;
        if (RlRadiositySourcesListCount())
            RlRadiositySourcesRewind();
    }
    result = RlRadiosityProgressPlan(execute, &plan);
    if (result)
        return result;
    RlRadiosityPlanEntry *const planned = plan;
    if (plan) {
        LtStatus pass = RlRadiosityPassBegin();
        if (!Stops(pass))
            pass |= RlRadiosityShoot(execute, &plan);
        result |= pass | RlRadiosityPassEnd();
    }
    return result | RlRadiosityProgressPlanEnd(execute, planned);
}

void *LiRadiosityGetSolution(void)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s || !g_scene)
        return nullptr;
    if (s->ambientTerm)
        RlRadiosityAmbientUpdate();
    else
        s->ambient[0] = s->ambient[1] = s->ambient[2] = 0;
    if (s->radiosityShader) {
        LtData colour{};
        colour.type = LtTypeColour;
        for (int i = 0; i < 3; ++i)
            colour.value.v[i] = s->ambient[i];
        LiShaderSetArg(static_cast<_LtShader *>(s->radiosityShader), "ambient", &colour);
    }
    return g_scene;
}

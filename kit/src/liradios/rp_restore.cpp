// The solution's restore (LiRadiosityRestore): a saved mesh is read back
// through the mesh reader and rebuilt against the current primitive list:
// each taking-part primitive takes the next saved mesh copy (its radiosity
// kept in the vertex colours) and patch primitive (its patches' vertices
// and unshot radiosity), then the light sources are made again, the state
// words put back, the shooting cursor placed and any pending batch rebuilt,
// so that the next step goes on where the saved one stopped. A restore
// that fails takes back everything it built: the module is left without a
// solution and with its state as before.
#include "ge_model.h"
#include "limeshio.h"
#include "lishader.h"
#include "rp_direct.h"
#include "rp_entity.h"
#include "rp_mesh.h"
#include "rp_recv.h"
#include "rp_save.h"
#include "rp_scene.h"
#include "rp_shoot.h"
#include "rp_source.h"
#include "rp_state.h"
#include "rp_swords.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{

constexpr LtStatus kRefused = 0x40000012, kCannot = 0x40000002;
// An element's flag word: taken by a patch while the patches are linked.
constexpr LtNat32 kElementFlags = 523, kTaken = 0x80;
constexpr LtNat32 kVertexFlags = 1036;
// A primitive's flag: its polygons are triangles of the meshing.
constexpr LtNat32 kTriangulated = 0x80;

void Post(LtStatus code, LtNat32 message, void *object = nullptr)
{
    LiDiagnosticBegin(code, message, kRlRadiosityModule);
    if (object)
        LiDiagnosticGenericPtr(object);
    LiDiagnosticEnd();
}

bool Fails(LtStatus status)
{
    return status & 0x2;
}

std::vector<void *> Ring(LtPrimitive p, LtNat32 first, LtNat32 next)
{
    std::vector<void *> out;
    std::unordered_set<void *> met;
    // A ring that does not come back to its head ends where it repeats.
    for (void *r = RlModelFirst(p, first); r && met.insert(r).second; r = RlModelNext(p, r, next))
        out.push_back(r);
    return out;
}

std::vector<void *> Polygons(LtPrimitive p)
{
    return Ring(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
}

std::vector<void *> Vertices(LtPrimitive p)
{
    return Ring(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
}

LtNat32 NumberAt(LtPrimitive p, void *record, LtNat32 id)
{
    const unsigned char *place = RlModelPlace(p, record, id);
    return place ? LiMeshLoadedNumber(place) : 0;
}

LtNat32 *Word(LtPrimitive p, void *record, LtNat32 id)
{
    return reinterpret_cast<LtNat32 *>(RlModelPlace(p, record, id));
}

// What the mesh reader gave: the state primitive last, before it the saved
// pairs of mesh copy and patch primitive.
struct Saved
{
    std::vector<LtPrimitive> copies, patches;
    LtPrimitive state = nullptr;
    size_t next = 0;
    LtInt32 version = 0;
    bool elementSampling = false;
};

// Every loaded pointer place that still holds a saved number is emptied:
// the copy stays with the solution and must name live objects only.
void ForgetNumbers(LtPrimitive p)
{
    LtNat32 count = 0;
    const LtNat32 *listed = nullptr;
    if (LiPropertiesMatch(LiPrimitiveGetContents(p), &count, &listed) != 0 || !listed)
        return;
    const std::vector<LtNat32> ids(listed, listed + count);
    const std::vector<void *> polygons = Polygons(p), vertices = Vertices(p);
    for (LtNat32 id : ids) {
        const char *name = nullptr;
        LtNat32 type = 0, n = 0, size = 0;
        if (LiPropertyEnquire(id, &name, &type, &n, &size) != 0 || !LiMeshPointerType(type))
            continue;
        const LtNat32 kind = id >> 8;
        std::vector<void *> records;
        if (kind == 1)
            records = {RlPrimitiveRecord(p)};
        else if (kind == 2)
            records = polygons;
        else if (kind == 4)
            records = vertices;
        for (void *r : records) {
            unsigned char *place = RlModelPlace(p, r, id);
            for (LtNat32 slot = 0; place && slot < std::max<LtNat32>(n, 1); ++slot)
                if (LiMeshLoadedNumber(place + 4 * slot))
                    RlModelSetLinkAt(place + 4 * slot, kMeshNumberKey, nullptr);
        }
    }
}

// The saved patches of one entity, linked to their elements by the saved
// numbers; 0x40000002 for a patch no element names or a vertex position
// beyond the copy's ring.
LtStatus RebuildPatches(RlRadiosityEntity *entity, LtPrimitive patchPrimitive)
{
    LtPrimitive mesh = entity->mesh;
    const std::vector<void *> polygons = Polygons(patchPrimitive);
    const std::vector<void *> vertices = Vertices(mesh);
    const std::vector<void *> elements = Polygons(mesh);
    // The elements by the number they carry, in ring order.
    std::unordered_map<LtNat32, std::vector<size_t>> byNumber;
    for (size_t i = 0; i < elements.size(); ++i)
        byNumber[NumberAt(mesh, elements[i], kRlPropPatch)].push_back(i);
    // The saved links go: edges and patches are made again below.
    for (void *element : elements)
        RlRadiosityElementClearLinks(mesh, element);
    if (polygons.empty() || NumberAt(patchPrimitive, polygons[0], kRlPropPatch) == 0)
        return 0;
    RlRadiosityPatch **tail = &entity->patches;
    for (void *polygon : polygons) {
        const LtNat32 *places = Word(patchPrimitive, polygon, kRlSavePatchVertices);
        const double *unshot = RlModelDoubles(patchPrimitive, polygon, kRlSavePatchUnshot);
        if (!places || !unshot)
            return kCannot;
        void *corner[3];
        for (int k = 0; k < 3; ++k) {
            if (places[k] >= vertices.size())
                return kCannot;
            corner[k] = vertices[places[k]];
        }
        RlRadiosityPatch *patch =
            RlRadiosityPatchFromVertices(entity, corner[0], corner[1], corner[2], unshot);
        if (!patch)
            return kCannot;
        *tail = patch;
        tail = &patch->next;
        const LtNat32 number = NumberAt(patchPrimitive, polygon, kRlPropPatch);
        bool linked = false;
        const auto named = byNumber.find(number);
        for (size_t i : named == byNumber.end() ? std::vector<size_t>{} : named->second) {
            LtNat32 *flags = Word(mesh, elements[i], kElementFlags);
            if (!flags || (*flags & kTaken))
                continue;
            *flags |= kTaken;
            unsigned char *place = RlModelPlace(mesh, elements[i], kRlPropPatch);
            if (!place || !RlModelSetLinkAt(place, kRlKeyGeneric, patch))
                return kCannot;
            if (!linked)
                patch->plane = RlModelDoubles(mesh, elements[i], LI_PROP_POLY_PLANE);
            linked = true;
        }
        if (!linked)
            return kCannot;
    }
    for (void *element : elements)
        if (LtNat32 *flags = Word(mesh, element, kElementFlags))
            *flags &= ~kTaken;
    return 0;
}

// The entity of one taking-part scene primitive from the next saved pair.
LtStatus Make(void *context, LtPrimitive scene, RlRadiosityEntity **made)
{
    auto &saved = *static_cast<Saved *>(context);
    if (saved.next >= saved.copies.size())
        return kCannot;
    LtPrimitive copy = saved.copies[saved.next];
    LtPrimitive patchPrimitive = saved.patches[saved.next];
    ++saved.next;
    // The layout the build gives a copy of this primitive, with what was
    // saved of it.
    std::vector<LtNat32> add = RlRadiosityMeshCopyHandles(saved.elementSampling);
    add.push_back(LI_PROP_PRIM_RETAINED);
    add.push_back(LI_PROP_PRIM_PARENT);
    const std::vector<LtNat32> &drop = RlRadiosityMeshCopyLeftOut();
    LtContents contents =
        LiContentsUnionContents(LiPrimitiveGetContents(copy), LiPrimitiveGetContents(scene), 15);
    if (contents)
        contents = LiContentsUnion(contents, static_cast<LtNat32>(add.size()), add.data());
    if (contents)
        contents = LiContentsSubtract(contents, static_cast<LtNat32>(drop.size()), drop.data());
    if (!contents || Fails(LiPrimitiveSetContents(copy, contents)))
        return kCannot;
    // A copy saved while a hybrid display had its direct light taken out
    // keeps the marks of it, so that the next pass puts the light back
    // rather than taking it out a second time.
    const LtNat32 removed = LiPrimitiveGetFlags(copy) & (kRlDirectRemoved | kRlAreaDirectRemoved);
    const LtNat32 flags = LiPrimitiveGetFlags(scene) & ~LtNat32{0x4 | 0x8 | 0x100 | 0x400 | 0xF};
    if (Fails(LiPrimitiveSetFlags(copy, flags | removed | LI_PRIM_TYPE_MESH | kRlRadiosityMeshCopy)))
        return kCannot;
    if (LtShader space = LiPrimitiveGetTextureSpace(scene))
        if (Fails(LiPrimitiveSetTextureSpace(copy, space)))
            return kCannot;
    if (LtMaterial material = LiPrimitiveGetMaterial(scene))
        if (Fails(LiPrimitiveSetMaterial(copy, material)))
            return kCannot;
    RlRadiosityEntity *entity = RlRadiosityEntityCreate(scene, copy);
    if (!entity)
        return kCannot;
    *made = entity;
    if (const LtStatus status = RebuildPatches(entity, patchPrimitive))
        return status;
    // A copy's vertices are their own coverts, as copying makes them.
    if (RlModelStores(copy, LI_PROP_VERT_COVERT))
        for (void *v : Vertices(copy))
            if (!RlModelSetLink(copy, v, LI_PROP_VERT_COVERT, v))
                return kCannot;
    ForgetNumbers(copy);
    if (!entity->patches)
        return 0;
    // Meshed: the copy is marked triangulated, as meshing left it, and the
    // elements are measured and edged again.
    if (Fails(LiPrimitiveSetFlags(copy, LiPrimitiveGetFlags(copy) | kTriangulated)))
        return kCannot;
    RlRadiosityEntityMarkMeshed(entity);
    entity->flags |= kRlEntityKeep;
    LtNat32 count = 0;
    for (void *element : Polygons(copy)) {
        if (const LtStatus status = RlRadiosityElementRemeasure(copy, element, entity))
            return status;
        ++count;
        if (saved.elementSampling)
            if (double *centre = RlModelDoubles(copy, element, 522)) {
                centre[0] = centre[1] = centre[2] = 0;
                for (void *v : RlRadiosityElementCorners(copy, element))
                    if (const double *at = RlModelDoubles(copy, v, LI_PROP_VERT_WORLD))
                        for (int k = 0; k < 3; ++k)
                            centre[k] += at[k];
                for (int k = 0; k < 3; ++k)
                    centre[k] *= 0.3333333333;
            }
    }
    if (const LtStatus status = RlRadiosityInverseFaceCounts(entity))
        return status;
    entity->elementCount = count;
    for (void *v : Vertices(copy))
        if (const LtNat32 *bits = Word(copy, v, kVertexFlags); bits && (*bits & 1)) {
            entity->flags |= kRlEntityVisibleVertex;
            break;
        }
    return 0;
}

// The sums of the restored entities, up to the first without patches.
LtStatus Recount(RlRadiosityState *s)
{
    double emitterArea = 0, receiverArea = 0;
    LtNat32 elements = 0, emitterElements = 0, verts = 0, emitterPatches = 0;
    for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next)
        if (e->emitterSource)
            for (RlRadiosityPatch *p = e->patches; p; p = p->next)
                ++emitterPatches;
    for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e && e->patches; e = e->next) {
        const std::vector<void *> ring = Polygons(e->mesh);
        if (ring.size() != e->elementCount)
            return kCannot;
        const bool emitter = e->emitterSource != nullptr;
        for (void *element : ring)
            (emitter ? emitterArea : receiverArea) += RlRadiosityElementArea(e->mesh, element);
        elements += e->elementCount;
        if (emitter)
            emitterElements += e->elementCount;
        verts += static_cast<LtNat32>(Vertices(e->mesh).size());
    }
    s->emitterPatches = emitterPatches;
    s->emitterArea = emitterArea;
    s->receiverArea = receiverArea;
    s->elements = elements;
    s->emitterElements = emitterElements;
    s->vrefs = 3 * elements;
    s->verts = verts;
    return 0;
}

// How many list sources an older file counts for one source.
LtNat32 Entries(const RlRadiositySource *source, LtInt32 version)
{
    if (version >= 7 || source->kind == kRlSourcePoint || source->kind == kRlSourceExtended)
        return 1;
    LtNat32 entities = 0, patches = 0;
    for (const RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next)
        if (e->emitterSource == source) {
            ++entities;
            for (const RlRadiosityPatch *p = e->patches; p; p = p->next)
                ++patches;
        }
    if (source->kind == kRlSourceArea && version <= 4)
        return patches;
    return entities;
}

RlRadiosityEntity *EntityAt(LtNat32 position)
{
    RlRadiosityEntity *e = RlRadiosityEntitiesFirst();
    for (; e && position; --position)
        e = e->next;
    return e;
}

// Places the shooting cursor after the sources shot (word 3) of the
// scene's lights (word 4).
LtStatus SourcesSeek(RlRadiosityState *s, const LtInt32 *words, LtInt32 version)
{
    const LtNat32 consumed = static_cast<LtNat32>(words[3]), total = static_cast<LtNat32>(words[4]);
    RlRadiositySource *at = RlRadiositySourcesFirst();
    if (consumed < total) {
        LtNat32 sum = 0, shot = 0;
        while (sum < consumed) {
            if (!at) {
                Post(0x40000000, 1347);
                return kCannot;
            }
            sum += Entries(at, version);
            ++shot;
            if (sum > consumed) {
                Post(0x40000000, 1310, at->light);
                return kCannot;
            }
            at = at->next;
        }
        s->shootersShot = shot;
        s->convergence = 0;
        s->convergedPower = 0;
        RlRadiositySourcesSetCursor(at);
        return at ? 0 : kCannot;
    }
    LtNat32 extra = 0;
    for (; at; at = at->next)
        extra += Entries(at, version) - 1;
    s->shootersShot -= std::min(extra, s->shootersShot);
    if (consumed == total) {
        s->convergence = 0;
        s->convergedPower = 0;
    }
    RlRadiositySourcesSetCursor(nullptr);
    return 0;
}

// One source of the pending batch from its nine words; none when it cannot
// be rebuilt.
RlRadiositySource *SourceFromSaved(const LtInt32 *w, const Saved &saved, const RlRadiosityState *s)
{
    double colour[3];
    for (int k = 0; k < 3; ++k)
        colour[k] = RlRadiosityStateWordsDouble(w, 1 + 2 * k);
    if (w[0] == 1) {
        LtNat32 remaining = static_cast<LtNat32>(w[7]);
        RlRadiositySource *list = RlRadiositySourcesFirst();
        while (list && remaining) {
            const LtNat32 entries = Entries(list, saved.version);
            if (remaining < entries) {
                Post(0x40000000, 1310, list->light);
                return nullptr;
            }
            remaining -= entries;
            list = list->next;
        }
        RlRadiositySource *copy = list ? RlRadiositySourceCopy(list) : nullptr;
        if (!copy)
            return nullptr;
        const LtInt32 kind = copy->kind;
        if (copy->data &&
            (kind == kRlSourceArea || kind == kRlSourceAreaGoniometric || kind == kRlSourceAreaSky))
            std::memcpy(copy->data->unshot, colour, sizeof colour);
        if (RlRadiositySource *cursor = RlRadiositySourcesCursor())
            RlRadiositySourcesSetCursor(cursor->next);
        return copy;
    }
    if (w[0] != 0 || w[8] < 0 || static_cast<size_t>(w[8]) >= saved.patches.size())
        return nullptr;
    RlRadiosityEntity *entity = EntityAt(static_cast<LtNat32>(w[8]));
    if (!entity)
        return nullptr;
    const std::vector<void *> polygons = Polygons(saved.patches[static_cast<size_t>(w[8])]);
    RlRadiosityPatch *patch = entity->patches;
    bool found = false;
    for (void *polygon : polygons) {
        if (!patch)
            break;
        if (NumberAt(saved.patches[static_cast<size_t>(w[8])], polygon, kRlPropPatch) ==
            static_cast<LtNat32>(w[7])) {
            found = true;
            break;
        }
        patch = patch->next;
    }
    if (!found || !patch)
        return nullptr;
    RlRadiositySource *source = RlRadiositySourceCreate(kRlSourcePatch);
    if (!source)
        return nullptr;
    double reflectance[3];
    RlRadiosityPatchReflectance(patch, reflectance);
    source->data->geometry = patch;
    for (int k = 0; k < 3; ++k) {
        source->data->unshot[k] = colour[k];
        // What the patch gave its source when chosen: its unshot radiosity,
        // which the shot colour is by its reflectance.
        source->data->taken[k] = reflectance[k] != 0 ? colour[k] / reflectance[k] : 0.0;
    }
    source->data->transparentShadow = static_cast<LtInt32>(s->transparentShadow);
    return source;
}

LtStatus CursorAndBatch(RlRadiosityState *s, const LtInt32 *words, const Saved &saved)
{
    if (s->meshingStage <= 5) {
        RlRadiosityMeshingResumeSet(s->meshingStage > 0 ? EntityAt(static_cast<LtNat32>(words[2])) : nullptr);
        return 0;
    }
    if (const LtStatus status = SourcesSeek(s, words, saved.version))
        return status;
    s->lightsWaiting = RlRadiositySourcesRemaining();
    const LtNat32 pending = static_cast<LtNat32>(words[1]);
    if (pending == 0)
        return 0;
    RlRadiosityEntity *resume = EntityAt(static_cast<LtNat32>(words[2]));
    const std::vector<void *> polygons = Polygons(saved.state);
    if (polygons.size() < pending)
        return kCannot;
    RlRadiositySource *batch = nullptr, **tail = &batch;
    for (LtNat32 i = 0; i < pending; ++i) {
        const auto *w =
            reinterpret_cast<const LtInt32 *>(RlModelPlace(saved.state, polygons[i], kRlSaveSource));
        RlRadiositySource *source = w ? SourceFromSaved(w, saved, s) : nullptr;
        if (!source) {
            RlRadiositySourcesFreeBatch(batch);
            return kCannot;
        }
        *tail = source;
        tail = &source->next;
    }
    RlRadiosityShootPendingSet(batch, resume, RlRadiosityStateWordsDouble(words, 42));
    return 0;
}

LtStatus Rebuild(RlRadiosityState *s, Saved &saved)
{
    const auto *stored = reinterpret_cast<const LtInt32 *>(
        RlModelPlace(saved.state, RlPrimitiveRecord(saved.state), kRlSaveState));
    if (!stored)
        return kCannot;
    LtInt32 words[kRlStateWords];
    saved.version = stored[0];
    if (const LtStatus status = RlRadiosityStateWordsUpgrade(stored, kRlStateWords, words))
        return status;
    if (const LtStatus status = RlRadiosityStateWordsApply(words))
        return status;
    // Putting the criteria back marked each of them set; the record is the
    // saved one only with the saved marks.
    s->global->setbits = static_cast<LtNat32>(words[7]);
    saved.elementSampling = s->elementSampling != 0;
    if (const LtStatus status = RlRadiositySceneDestroy(); Fails(status))
        return status;
    if (!LiPrimitiveListGet())
        return kRefused;
    if (const LtStatus status = RlRadiositySceneRestore(Make, &saved))
        return status;
    LtStatus result = RlRadiositySourcesForAllLights();
    if (Fails(result))
        return result;
    if (const LtStatus status = Recount(s))
        return status;
    if (RlRadiosityEntitiesFirst())
        if (const LtStatus status = RlRadiositySceneSize(); Fails(status))
            return status;
    for (RlRadiosityRefinement *record : {s->global, s->scene})
        if (record)
            if (const LtStatus status = RlRadiosityRefinementResolve(record); Fails(status))
                return status;
    for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next)
        if (RlRadiosityRefinement *own = LiPrimitiveGetRadiosityRefinement(e->scene))
            if (const LtStatus status = RlRadiosityRefinementResolve(own); Fails(status))
                return status;
    // The reflectances the shooting reads, known again.
    if (s->meshingStage == 6)
        for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next)
            RlRadiosityEntityReflectances(e);
    if (const LtStatus status = CursorAndBatch(s, words, saved))
        return status;
    return result;
}

// Everything a failed restore built goes, the copies the scene list held
// with it (answered); the state is put back.
std::vector<LtPrimitive> TakeBack(RlRadiosityState *s, const RlRadiosityState &before,
                                  const RlRadiosityRefinement &global, const LtData &units)
{
    std::vector<LtPrimitive> adopted;
    if (RlGenericReference *last = RlRing(RlRadiositySceneList()))
        for (RlGenericReference *n = last->next;; n = n->next) {
            adopted.push_back(static_cast<LtPrimitive>(n->data));
            if (n == last)
                break;
        }
    RlRadiosityShootPendingSet(nullptr, nullptr, 0);
    RlRadiosityMeshingResumeSet(nullptr);
    RlRadiositySourcesReset(0x60003);
    RlRadiosityEntitiesReset(0x60003);
    RlRadiositySceneDestroy();
    RlRadiosityRefinement *record = s->global;
    *s = before;
    if (record)
        *record = global;
    LiControlSet(0x20005, &units);
    return adopted;
}

} // namespace

LtStatus LiRadiosityRestore(void)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s || !RlRadiositySaveDeclared() || !s->global)
        return kRefused;
    if (RlRadiosityEntitiesFirst() || RlRadiositySceneOccluders() || RlRadiositySceneList()) {
        Post(0x40000000, 886);
        return kRefused;
    }
    Saved saved;
    std::vector<LtPrimitive> loaded;
    if (LtReference *list = LiMeshLoad()) {
        for (LtReference *node = list->next;; node = node->next) {
            loaded.push_back(static_cast<LtPrimitive>(node->object));
            if (node == list)
                break;
        }
        LiPrimitiveReferenceDestroy(list, 0);
    }
    LtStatus status = 0;
    if (loaded.empty() || !RlModelPlace(loaded.back(), RlPrimitiveRecord(loaded.back()), kRlSaveState))
        status = kCannot;
    // Mesh copies and patch primitives alternate before the state.
    if (!status && loaded.size() % 2 == 0)
        status = kCannot;
    for (size_t i = 0; !status && i + 1 < loaded.size(); i += 2) {
        saved.copies.push_back(loaded[i]);
        saved.patches.push_back(loaded[i + 1]);
        const std::vector<void *> polygons = Polygons(loaded[i + 1]);
        if (polygons.empty() || !RlModelPlace(loaded[i + 1], polygons[0], kRlSavePatchUnshot))
            status = kCannot;
    }
    // The copies the solution took (or destroyed taking a failure back).
    std::vector<LtPrimitive> taken;
    if (!status) {
        saved.state = loaded.back();
        const RlRadiosityState before = *s;
        const RlRadiosityRefinement global = *s->global;
        LtData units{};
        LiControlGet(0x20005, &units);
        status = Rebuild(s, saved);
        if (status && (Fails(status) || status == 256))
            taken = TakeBack(s, before, global, units);
        else
            taken.assign(saved.copies.begin(),
                         saved.copies.begin() + static_cast<std::ptrdiff_t>(saved.next));
    }
    // The patch and state primitives go, and the copies no entity took.
    for (LtPrimitive p : loaded)
        if (std::find(taken.begin(), taken.end(), p) == taken.end())
            LiPrimitiveDestroy(p);
    return status;
}

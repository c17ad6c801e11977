// The solution's save (LiRadiositySave): the mesh list is built from the
// entities, their patches, the state words and the pending batch, written
// by the mesh writer, and the primitives made for it are destroyed again;
// the mesh copies stay with their entities.
#include "rp_save.h"

#include "ge_model.h"
#include "limeshio.h"
#include "rp_entity.h"
#include "rp_shoot.h"
#include "rp_source.h"
#include "rp_state.h"
#include "rp_swords.h"

#include <cstring>
#include <unordered_map>

namespace
{

constexpr LtStatus kRefused = 0x40000012, kCannot = 0x40000002;

constexpr LtNat32 kPatchContents[] = {266, 262, 257, 258, 514, 516, 528, 536, 537, 1025, 1026};
constexpr LtNat32 kStateContents[] = {266, 262, 257, 258, 315, 538, 514, 516, 1025, 1026};

// Which of a handle's kind the save keeps: of the kit's fixed primitive,
// polygon and vertex properties only those a restore reads or a renderer
// shows; no edge properties; every other property (an application's own).
bool Kept(LtNat32 id)
{
    static constexpr LtNat32 kPrimitive[] = {262, 266, 315};
    static constexpr LtNat32 kPolygon[] = {518, 521, 523, 524, 525, 528, 536, 537, 538};
    static constexpr LtNat32 kVertex[] = {1025, 1028, 1030, 1031, 1032, 1033, 1034, 1036, 1038};
    auto in = [id](const auto &list) {
        for (LtNat32 k : list)
            if (k == id)
                return true;
        return false;
    };
    if (id >= 256 && id < 356)
        return in(kPrimitive);
    if (id >= 512 && id < 542)
        return in(kPolygon);
    if (id >= 768 && id < 1024)
        return false;
    if (id > 1024 && id < 1054)
        return in(kVertex);
    return true;
}

// The three fixed vertices (1, 0, 0), (0, 1, 0), (0, 0, 1) in the
// primitive's vertex ring, in that order.
bool FixedVertices(LtPrimitive p, void *out[3])
{
    for (int i = 0; i < 3; ++i) {
        void *v = LiVertexCreate(p);
        double *at = v ? RlModelDoubles(p, v, LI_PROP_VERT_WORLD) : nullptr;
        if (!at)
            return false;
        at[0] = at[1] = at[2] = 0;
        at[i] = 1;
        out[i] = v;
    }
    // An insert goes after the ring's entry: the first becomes the entry,
    // then the third and the second after it, so the ring reads in order.
    if (RlVertexRingInsert(p, out[0]) != 0 || RlVertexRingInsert(p, out[2]) != 0 ||
        RlVertexRingInsert(p, out[1]) != 0)
        return false;
    return true;
}

// A polygon with a reference ring over the fixed vertices, after `after`
// in the polygon ring (first when null).
void *FixedPolygon(LtPrimitive p, void *const fixed[3], void *after)
{
    void *polygon = LiPolygonCreate(p);
    if (!polygon)
        return nullptr;
    RlGenericReference *ring = nullptr;
    for (int i = 0; i < 3; ++i) {
        RlGenericReference *node = LiGenericReferenceCreate(fixed[i]);
        if (!node) {
            LiGenericReferenceDestroy(ring, nullptr);
            return nullptr;
        }
        ring = LiGenericReferenceAppend(ring, node);
    }
    if (!RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring)) {
        LiGenericReferenceDestroy(ring, nullptr);
        return nullptr;
    }
    return RlPolygonRingInsert(p, polygon, after) == 0 ? polygon : nullptr;
}

LtPrimitive Create(const LtNat32 *ids, size_t count)
{
    LtContents contents = LiContentsMatch(static_cast<LtNat32>(count), ids);
    return contents ? LiPrimitiveCreate(contents, LI_PRIM_TYPE_MESH) : nullptr;
}

// Each vertex's 0-based place along the copy's vertex ring, from its first
// vertex (a damaged ring ends where it meets a vertex again).
std::unordered_map<const void *, LtNat32> VertexPlaces(LtPrimitive mesh)
{
    std::unordered_map<const void *, LtNat32> places;
    LtNat32 n = 0;
    for (void *v = RlModelFirst(mesh, LI_PROP_PRIM_VERTS); v && places.emplace(v, n).second; ++n)
        v = RlModelNext(mesh, v, LI_PROP_VERT_NEXT);
    return places;
}

// The patch primitive of one entity (algorithm of the patch polygons).
LtPrimitive PatchPrimitive(const RlRadiosityEntity *entity)
{
    LtPrimitive p = Create(kPatchContents, std::size(kPatchContents));
    void *fixed[3];
    if (!p || !FixedVertices(p, fixed)) {
        if (p)
            LiPrimitiveDestroy(p);
        return nullptr;
    }
    const auto placeOf = VertexPlaces(entity->mesh);
    void *last = nullptr;
    const RlRadiosityPatch *patch = entity->patches;
    do {
        void *polygon = FixedPolygon(p, fixed, last);
        if (!polygon) {
            LiPrimitiveDestroy(p);
            return nullptr;
        }
        LtFloat unshot[3] = {0, 0, 0};
        LtNat32 places[3] = {0, 0, 0};
        if (patch) {
            for (int k = 0; k < 3; ++k)
                unshot[k] = patch->unshot[k];
            // A vertex not in the ring gives 0.
            for (int k = 0; k < 3; ++k)
                if (auto found = placeOf.find(patch->vertices[k]); found != placeOf.end())
                    places[k] = found->second;
            unsigned char *place = RlModelPlace(p, polygon, kRlPropPatch);
            if (!place || !RlModelSetLinkAt(place, kRlKeyGeneric, const_cast<RlRadiosityPatch *>(patch))) {
                LiPrimitiveDestroy(p);
                return nullptr;
            }
        }
        unsigned char *u = RlModelPlace(p, polygon, kRlSavePatchUnshot);
        unsigned char *w = RlModelPlace(p, polygon, kRlSavePatchVertices);
        if (!u || !w) {
            LiPrimitiveDestroy(p);
            return nullptr;
        }
        std::memcpy(u, unshot, sizeof unshot);
        std::memcpy(w, places, sizeof places);
        last = polygon;
        patch = patch ? patch->next : nullptr;
    } while (patch);
    return p;
}

void PutDouble(LtInt32 *words, size_t at, double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    words[at] = static_cast<LtInt32>(static_cast<uint32_t>(bits));
    words[at + 1] = static_cast<LtInt32>(static_cast<uint32_t>(bits >> 32));
}

// The nine words of one pending source; false when its light's place or
// its patch's number cannot be had.
bool SourceWords(RlRadiositySource *source, LtInt32 words[kRlSaveSourceWords])
{
    std::memset(words, 0, sizeof(LtInt32) * kRlSaveSourceWords);
    const RlRadiositySourceData *data = source->data;
    if (source->kind != kRlSourcePatch) {
        words[0] = 1;
        const bool area = source->kind == kRlSourceArea || source->kind == kRlSourceAreaGoniometric ||
                          source->kind == kRlSourceAreaSky;
        if (area && data)
            for (int k = 0; k < 3; ++k)
                PutDouble(words, 1 + 2 * k, data->unshot[k]);
        LtNat32 index = 0;
        if (RlRadiositySourceIndexOfLight(source, &index) != 0)
            return false;
        words[7] = static_cast<LtInt32>(index);
        return true;
    }
    const auto *patch = data ? static_cast<const RlRadiosityPatch *>(data->geometry) : nullptr;
    if (!patch)
        return false;
    for (int k = 0; k < 3; ++k)
        PutDouble(words, 1 + 2 * k, data->unshot[k]);
    LtNat32 number = 0;
    if (LiMeshMarshalNumber(patch, &number) != 0 || number == 0)
        return false;
    words[7] = static_cast<LtInt32>(number);
    LtNat32 position = 0;
    const RlRadiosityEntity *e = RlRadiosityEntitiesFirst();
    for (; e && e != patch->entity; e = e->next)
        ++position;
    if (!e)
        return false;
    words[8] = static_cast<LtInt32>(position);
    return true;
}

// The state primitive: the state words and a polygon per pending source.
LtStatus StatePrimitive(LtPrimitive *out)
{
    *out = nullptr;
    LtInt32 words[kRlStateWords];
    if (RlRadiosityStateWordsFill(words) != 0)
        return kCannot;
    LtPrimitive p = Create(kStateContents, std::size(kStateContents));
    void *fixed[3];
    unsigned char *state = p ? RlModelPlace(p, RlPrimitiveRecord(p), kRlSaveState) : nullptr;
    if (!state || !FixedVertices(p, fixed)) {
        if (p)
            LiPrimitiveDestroy(p);
        return kCannot;
    }
    std::memcpy(state, words, sizeof words);
    void *last = nullptr;
    auto *source = const_cast<RlRadiositySource *>(RlRadiosityShootPendingBatch());
    do {
        void *polygon = FixedPolygon(p, fixed, last);
        if (!polygon) {
            LiPrimitiveDestroy(p);
            return kCannot;
        }
        if (source) {
            LtInt32 saved[kRlSaveSourceWords];
            unsigned char *place = RlModelPlace(p, polygon, kRlSaveSource);
            if (!place || !SourceWords(source, saved)) {
                LiPrimitiveDestroy(p);
                return kCannot;
            }
            std::memcpy(place, saved, sizeof saved);
            source = source->next;
        }
        // Without a batch the one polygon's source words stay zero: a
        // reader takes the number of sources from state word 1.
        last = polygon;
    } while (source);
    *out = p;
    return 0;
}

} // namespace

std::vector<LtNat32> RlRadiositySaveProperties()
{
    static constexpr LtNat32 kOwn[] = {kRlSavePatchUnshot, kRlSavePatchVertices, kRlSaveSource, kRlSaveState};
    LtContents all = LiContentsMatch(static_cast<LtNat32>(std::size(kOwn)), kOwn);
    for (const RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e && all; e = e->next)
        all = LiContentsUnionContents(all, LiPrimitiveGetContents(e->mesh), 15);
    LtNat32 count = 0;
    const LtNat32 *ids = nullptr;
    if (!all || LiPropertiesMatch(all, &count, &ids) != 0 || !ids)
        return {};
    std::vector<LtNat32> kept;
    for (LtNat32 i = 0; i < count; ++i)
        if (ids[i] != LI_PROP_PRIM_FLAGS && Kept(ids[i]))
            kept.push_back(ids[i]);
    kept.push_back(LI_PROP_PRIM_FLAGS);
    return kept;
}

LtStatus LiRadiositySave(void)
{
    if (!RlRadiositySaveDeclared() || !RlRadiosityStateGet())
        return kRefused;
    if (const LtStatus status = RlRadiosityEntitiesFollowMoves())
        return status;
    const std::vector<LtNat32> ids = RlRadiositySaveProperties();
    if (ids.size() < 2)
        return kCannot;
    // One numbering for the whole save, opened before the source words take
    // their patches' numbers.
    if (LiMeshMarshalBegin() != 0)
        return kRefused;
    LtReference *list = nullptr;
    std::vector<LtPrimitive> made;
    LtStatus status = 0;
    auto append = [&list](LtPrimitive p) {
        LtReference *node = LiPrimitiveReferenceCreate(p);
        if (!node)
            return false;
        list = LiPrimitiveReferenceAppend(list, node);
        return true;
    };
    for (const RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e && !status; e = e->next) {
        LtPrimitive patches = e->mesh ? PatchPrimitive(e) : nullptr;
        if (patches)
            made.push_back(patches);
        if (!patches || !append(e->mesh) || !append(patches))
            status = kCannot;
    }
    LtPrimitive state = nullptr;
    if (!status)
        status = StatePrimitive(&state);
    if (state) {
        made.push_back(state);
        if (!append(state))
            status = kCannot;
    }
    if (!status)
        status = LiMeshSave(list, static_cast<LtNat32>(ids.size()), ids.data());
    LiMeshMarshalEnd();
    if (list)
        LiPrimitiveReferenceDestroy(list, 0);
    for (LtPrimitive p : made)
        LiPrimitiveDestroy(p);
    return status;
}

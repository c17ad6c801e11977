// The octree's reading of the kit's render primitive list, lazy
// tessellation of one kit primitive, and the ray-trace exports.
//
// Every traced kit primitive becomes an RlRayPrimitive whose expansion
// calls the geometry module's base expansion and copies the resulting
// polygons' planes and vertex positions into this worker's own arrays, so
// the octree never reads a kit record while it walks. The kit polygon and
// primitive each copy came from are kept beside it for the hit queries.
#include "rc_api.h"

#include "ligeom.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

struct _LtMaterial;
struct _LtShader;
// The shading module's preparation of a primitive's material and texture
// space.
LI_EXPORT _LtMaterial *LiPrimitiveGetMaterial(_LtPrimitive *primitive);
LI_EXPORT _LtShader *LiPrimitiveGetTextureSpace(_LtPrimitive *primitive);
LI_EXPORT LtStatus LiMaterialReset(_LtMaterial *material);
LI_EXPORT LtStatus LiShaderReset(_LtShader *shader);

namespace
{

// The base expansion the octree asks for: recursive, retained, with
// parents and the material and texture-space hand-downs.
constexpr LtNat32 kExpandFlags = 118;
// Primitive flags: a transform of its own, retained expansion results.
constexpr LtNat32 kOwnTransform = 0x200, kRetained = 0x2000;
// The bits of a material reset's status that say memory ran out.
constexpr LtStatus kMemoryBits = 0x6;
// The top bit of the memory-exhausted flags word, set while the core resets
// a material, and the two policy bits.
constexpr LtNat32 kResetting = 0x80000000u, kStopped = 0x1, kContinueAlways = 0x2;
// The standard renderer's memory-exhausted decision slot.
constexpr LtNat32 kDecisionSlot = 0xC0013;
// The driver's interrupt test.
constexpr LtNat32 kInterruptSlot = 0x1A001A;
// A ring longer than this is taken as damaged.
constexpr LtNat32 kRingGuard = 1u << 26;

// The layout offsets the copy reads, for one contents.
struct Layout
{
    _LtContents *contents = nullptr;
    int32_t plane = -1, ring = -1, clipRing = -1, position = -1, screen = -1;
};

enum : int
{
    kOffsetPlane,
    kOffsetRing,
    kOffsetNext,
    kOffsetPosition,
};

} // namespace

// One kit primitive the octree traces: its polygons once expanded, each
// with the kit polygon and base primitive it came from.
struct RlRayKitPrimitive
{
    _LtPrimitive *kit = nullptr;
    RlRayKitScene *scene = nullptr;
    bool expanded = false;
    LtStatus expandStatus = 0;
    std::vector<RlRayPolygon> polygons;
    std::vector<double> positions;
    std::vector<void *> kitPolygons;
    std::vector<_LtPrimitive *> kitElements;
    // The references the expansion answered.
    RlGenericReference *expansion = nullptr;
    // The kit primitive's change stamp when it was tessellated; in a kept
    // scene, the primitive itself when its copies can be taken again on an
    // equal stamp (kitPolygons and kitElements then stay too, to be used
    // only once the stamp has said they still name its records).
    uint64_t stamp = 0;
    _LtPrimitive *stamped = nullptr;
    // Set on a fresh scene's entry whose kept copies were taken on the stamp.
    bool carried = false;
};

struct RlRayKitScene
{
    RlRayTraceContext *context = nullptr;
    std::vector<RlRayPrimitive> primitives;
    std::vector<const RlRayPrimitive *> pointers;
    std::vector<std::unique_ptr<RlRayKitPrimitive>> kit;
    RlRayPrimitiveList list{};
    std::unordered_map<const void *, const RlRayPolygon *> byKitPolygon;
    std::unordered_map<const void *, const RlRayPrimitive *> byKitElement;
    _LtContents *layoutContents = nullptr;
    int32_t offsets[4] = {-1, -1, -1, -1};
    // The ring of expanded source primitives kept for terminate.
    RlGenericReference *retained = nullptr;
};

namespace
{

// The workers' hand-over of retained references to the holder.
std::mutex g_holderLock;

template <typename F>
void ForEachNode(RlGenericReference *ring, F f)
{
    if (!ring)
        return;
    RlGenericReference *node = ring->next;
    for (LtNat32 guard = 0; node && guard < kRingGuard; ++guard) {
        RlGenericReference *next = node->next;
        const bool last = node == ring;
        f(node->data);
        if (last)
            break;
        node = next;
    }
}

void Diagnostic(LtStatus code, LtNat32 message)
{
    LiDiagnosticBegin(code, message, kRlRayTraceModule);
    LiDiagnosticEnd();
}

// The offsets of the element's layout, cached while the contents stays.
const int32_t *Offsets(RlRayKitScene *scene, _LtPrimitive *element)
{
    _LtContents *contents = LiPrimitiveGetContents ? LiPrimitiveGetContents(element) : nullptr;
    if (contents != scene->layoutContents) {
        scene->layoutContents = contents;
        const LtNat32 ids[4] = {LI_PROP_POLY_PLANE, LI_PROP_POLY_VREFS, LI_PROP_POLY_NEXT,
                                LI_PROP_VERT_WORLD};
        for (int k = 0; k < 4; ++k)
            scene->offsets[k] = contents ? LiContentsFindOffset(contents, ids[k]) : -1;
    }
    return scene->offsets;
}

// Resets the primitive's material and texture space; answers the reset's
// status. Materials are the main thread's to prepare, before the workers
// start: a worker's copy that builds a scene of its own takes them as they
// are, since its shading context counts changes apart from the main
// thread's and its resets would prepare the shared materials again while
// other workers prepare or shade them.
LtStatus ResetShading(RlRayTraceContext *context, _LtPrimitive *primitive)
{
    LtStatus status = 0;
    _LtMaterial *material = context->master ? LiPrimitiveGetMaterial(primitive) : nullptr;
    if (material) {
        if (context->memoryFlags)
            *context->memoryFlags |= kResetting;
        status = LiMaterialReset(material);
        if (context->memoryFlags)
            *context->memoryFlags &= ~kResetting;
    }
    _LtShader *space = LiPrimitiveGetTextureSpace(primitive);
    if (space)
        LiShaderReset(space);
    return status;
}

bool Finite3(const double *p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Copies one kit polygon: its vertex positions and its plane. A polygon
// whose ring is missing or holds fewer than three finite points is left
// out. The plane comes from the polygon's plane property when it holds a
// unit normal, else from the vertices (Newell's normal), and its offset
// always from the first vertex so that it passes through the copy.
void CopyPolygon(RlRayKitPrimitive *out, _LtPrimitive *element, unsigned char *polygon, const int32_t *o,
                 std::vector<size_t> &starts)
{
    if (o[kOffsetRing] < 0 || o[kOffsetPosition] < 0)
        return;
    auto *ring =
        static_cast<RlGenericReference *>(RlGeomKeyObjectAt(polygon + o[kOffsetRing], kRlKeyReferenceRing));
    if (!ring)
        return;
    const size_t start = out->positions.size();
    LtNat32 count = 0;
    bool finite = true;
    ForEachNode(ring, [&](void *vertex) {
        if (!vertex) {
            finite = false;
            return;
        }
        double p[3];
        std::memcpy(p, static_cast<unsigned char *>(vertex) + o[kOffsetPosition], sizeof p);
        finite = finite && Finite3(p);
        out->positions.insert(out->positions.end(), p, p + 3);
        ++count;
    });
    if (!finite || count < 3) {
        out->positions.resize(start);
        return;
    }
    const double *v = out->positions.data() + start;
    double n[3] = {0, 0, 0};
    if (o[kOffsetPlane] >= 0) {
        std::memcpy(n, polygon + o[kOffsetPlane], sizeof n);
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!Finite3(n) || !(std::fabs(length - 1.0) < 1e-6))
            n[0] = n[1] = n[2] = 0.0;
    }
    if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0) {
        for (LtNat32 i = 0; i < count; ++i) {
            const double *a = v + 3 * i, *b = v + 3 * ((i + 1) % count);
            n[0] += (a[1] - b[1]) * (a[2] + b[2]);
            n[1] += (a[2] - b[2]) * (a[0] + b[0]);
            n[2] += (a[0] - b[0]) * (a[1] + b[1]);
        }
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double &x : n)
            x = length > 0.0 && std::isfinite(length) ? x / length : 0.0;
    }
    RlRayPolygon copy{};
    copy.plane[0] = n[0];
    copy.plane[1] = n[1];
    copy.plane[2] = n[2];
    copy.plane[3] = -(n[0] * v[0] + n[1] * v[1] + n[2] * v[2]);
    copy.count = count;
    out->polygons.push_back(copy);
    starts.push_back(start);
    out->kitPolygons.push_back(polygon);
    out->kitElements.push_back(element);
}

// Copies the polygons of one base primitive (a polygon or a mesh).
void CopyElement(RlRayKitPrimitive *out, _LtPrimitive *element, std::vector<size_t> &starts)
{
    const LtNat32 kind = LiPrimitiveGetFlags ? LiPrimitiveGetFlags(element) & kRlRayKindMask : 0;
    if (kind != kRlRayKindPolygon && kind != kRlRayKindMesh)
        return;
    const int32_t *o = Offsets(out->scene, element);
    LtData first{};
    if (LiPrimitiveGetProperty(element, LI_PROP_PRIM_POLYS, &first) != 0 || !first.value.ptr)
        return;
    void *const head = RlGeomKeyObjectAt(first.value.ptr, kRlKeyPolygon);
    void *polygon = head;
    for (LtNat32 guard = 0; polygon && guard < kRingGuard; ++guard) {
        CopyPolygon(out, element, static_cast<unsigned char *>(polygon), o, starts);
        if (kind == kRlRayKindPolygon || o[kOffsetNext] < 0)
            break;
        polygon = RlGeomKeyObjectAt(static_cast<unsigned char *>(polygon) + o[kOffsetNext], kRlKeyPolygon);
        if (polygon == head)
            break;
    }
}

LtStatus InterruptTest(RlRayTraceContext *context)
{
    auto test = reinterpret_cast<LtStatus (*)(void)>(LiCallBackGet(kInterruptSlot));
    if (test && test() != 0) {
        if (context->octree.renderStatus)
            context->octree.renderStatus->fetch_or(kRlRayInterrupted);
        return kRlRayInterrupted;
    }
    return 0;
}

// Lazy tessellation of one kit primitive: its base expansion, copied. The
// copy is made once; a later call (after a rebuild) answers it again.
LtStatus KitExpand(const RlRayPrimitive *primitive, const RlRayPolygon **polygons, LtNat32 *count)
{
    auto *p = static_cast<RlRayKitPrimitive *>(primitive->user);
    *polygons = nullptr;
    *count = 0;
    if (!p->expanded) {
        RlRayTraceContext *context = p->scene->context;
        if (const LtStatus interrupted = context->refiningForFarm ? 0 : InterruptTest(context))
            return interrupted;
        if (context->octree.renderStatus && *context->octree.renderStatus)
            return *context->octree.renderStatus;
        p->expanded = true;
        p->stamp = RlPrimitiveGetStamp(p->kit);
        const bool retainedBefore = LiPrimitiveGetFlags && (LiPrimitiveGetFlags(p->kit) & kRetained);
        auto *ring = reinterpret_cast<RlGenericReference *>(
            LiPrimitiveExpandBase(p->kit, context->contents, kExpandFlags));
        p->expansion = ring;
        std::vector<size_t> starts;
        bool something = false;
        ForEachNode(ring, [&](void *data) {
            auto *element = static_cast<_LtPrimitive *>(data);
            if (!element)
                return;
            something = true;
            const LtStatus reset = ResetShading(context, element);
            if ((reset & kMemoryBits) == kMemoryBits && !RlRayTraceMaterialMemoryPolicy(context, reset))
                p->expandStatus |= kRlRayNoMemory;
            CopyElement(p, element, starts);
            p->scene->byKitElement[element] = primitive;
        });
        // Sized once for the whole mesh rather than rehashed as it grows.
        p->scene->byKitPolygon.reserve(p->scene->byKitPolygon.size() + p->polygons.size());
        for (size_t i = 0; i < p->polygons.size(); ++i) {
            p->polygons[i].positions = p->positions.data() + starts[i];
            p->scene->byKitPolygon[p->kitPolygons[i]] = &p->polygons[i];
        }
        const bool retainedAfter = LiPrimitiveGetFlags && (LiPrimitiveGetFlags(p->kit) & kRetained);
        if (something || (!retainedBefore && retainedAfter)) {
            RlGenericReference *node = LiGenericReferenceCreate(p->kit);
            if (node)
                p->scene->retained = LiGenericReferenceAppend(p->scene->retained, node);
        }
        if (!context->refiningForFarm && InterruptTest(context))
            p->expandStatus |= kRlRayInterrupted;
    }
    *polygons = p->polygons.data();
    *count = static_cast<LtNat32>(p->polygons.size());
    if (p->expandStatus)
        return p->expandStatus;
    return p->polygons.empty() ? kRlRayFailed : 0;
}

// The primitive's box in world space: its own box, placed by its
// transform when it has one.
bool KitBox(_LtPrimitive *primitive, LtNat32 flags, double box[6])
{
    std::memset(box, 0, 6 * sizeof(double));
    if (flags & kOwnTransform)
        return RlPrimitiveGetWorldBounds(primitive, box) == 0;
    return LiPrimitiveGetBounds(primitive, box) == 0;
}

RlRayKitScene *NewScene(RlRayTraceContext *context)
{
    auto *scene = new (std::nothrow) RlRayKitScene;
    if (scene)
        scene->context = context;
    return scene;
}

bool SameControls(const RlRayTraceControls &a, const RlRayTraceControls &b)
{
    return a.depth == b.depth && a.leafItems == b.leafItems && a.budget == b.budget &&
           a.enabled == b.enabled && a.edgeTolerance == b.edgeTolerance &&
           a.startTolerance == b.startTolerance && a.secondaryMinDistance == b.secondaryMinDistance &&
           a.facingThreshold == b.facingThreshold;
}

// A polygon or mesh without a transform of its own is its own base
// expansion: its copies come from its records alone, which its change
// stamp covers.
bool Stampable(LtNat32 flags)
{
    const LtNat32 kind = flags & kRlRayKindMask;
    return (kind == kRlRayKindPolygon || kind == kRlRayKindMesh) && !(flags & kOwnTransform);
}

bool SamePolygons(const RlRayKitPrimitive &a, const RlRayKitPrimitive &b)
{
    if (a.expandStatus != b.expandStatus || a.polygons.size() != b.polygons.size() ||
        a.positions.size() != b.positions.size())
        return false;
    for (size_t i = 0; i < a.polygons.size(); ++i) {
        const RlRayPolygon &x = a.polygons[i], &y = b.polygons[i];
        if (x.count != y.count || std::memcmp(x.plane, y.plane, sizeof x.plane) != 0 ||
            x.positions - a.positions.data() != y.positions - b.positions.data())
            return false;
    }
    return a.positions.empty() ||
           std::memcmp(a.positions.data(), b.positions.data(), a.positions.size() * sizeof(double)) == 0;
}

// Whether the kept octree is the one a build from the fresh scene would
// make: the same controls, scene box and primitives (flags, tags, boxes,
// in order), and every primitive the kept octree tessellated yielding the
// same polygons now. The octree is made from nothing else, so tracing it
// gives the picture a new build gives. A primitive whose change stamp is
// the one it had when the kept copies were made yields them again and is
// carried over as it is; the others of those primitives are tessellated
// here, as the build would when rays reached them, and compared.
bool KeptMatches(RlRayTraceContext *context, RlRayKitScene *kept, RlRayKitScene *fresh)
{
    if (!SameControls(context->keptControls, context->octree.controls) ||
        std::memcmp(kept->list.sceneBox, fresh->list.sceneBox, sizeof kept->list.sceneBox) != 0 ||
        kept->primitives.size() != fresh->primitives.size())
        return false;
    for (size_t i = 0; i < kept->primitives.size(); ++i) {
        const RlRayPrimitive &a = kept->primitives[i], &b = fresh->primitives[i];
        if (a.flags != b.flags || a.tag != b.tag || std::memcmp(a.box, b.box, sizeof a.box) != 0 ||
            a.memberCount != b.memberCount || a.memberCount != 0)
            return false;
    }
    // A build asks the driver for no interrupt: neither do these
    // tessellations (the render status word still stops them).
    const bool refining = context->refiningForFarm;
    context->refiningForFarm = true;
    bool same = true;
    for (size_t i = 0; same && i < kept->primitives.size(); ++i) {
        RlRayKitPrimitive &k = *kept->kit[i], &f = *fresh->kit[i];
        if (!k.expanded)
            continue;
        if (k.stamped && k.stamped == f.kit && Stampable(fresh->primitives[i].flags) &&
            RlPrimitiveGetStamp(f.kit) == k.stamp) {
            f.carried = true;
            continue;
        }
        const RlRayPolygon *polygons = nullptr;
        LtNat32 count = 0;
        KitExpand(&fresh->primitives[i], &polygons, &count);
        same = SamePolygons(*kept->kit[i], *fresh->kit[i]);
    }
    context->refiningForFarm = refining;
    return same;
}

// Moves the fresh scene's kit pointers (primitives, expansions, the kit
// polygons and elements behind each copy, the layout cache and the
// retained references) into the kept scene, whose copies the octree's
// items name, and frees the rest of the fresh scene. A primitive carried
// over on its stamp keeps the kit polygons and elements it had, and their
// entries in the map of kit polygons, and is expanded again here (a
// reference to itself) and retained, as its tessellation would have.
void AdoptKitPointers(RlRayTraceContext *context, RlRayKitScene *kept, RlRayKitScene *fresh)
{
    kept->byKitElement.clear();
    // The kept map holds the polygons of the primitives kept on their
    // stamps: those not carried over lose theirs (records that may be gone,
    // or another primitive's now) before any new one goes in.
    size_t polygons = 0;
    for (size_t i = 0; i < kept->kit.size(); ++i) {
        RlRayKitPrimitive &k = *kept->kit[i], &f = *fresh->kit[i];
        if (!f.carried) {
            for (void *polygon : k.kitPolygons)
                kept->byKitPolygon.erase(polygon);
        }
        polygons += f.carried ? k.kitPolygons.size() : f.kitPolygons.size();
    }
    kept->byKitPolygon.reserve(polygons);
    kept->byKitElement.reserve(fresh->byKitElement.size());
    kept->retained = fresh->retained;
    fresh->retained = nullptr;
    for (size_t i = 0; i < kept->kit.size(); ++i) {
        RlRayKitPrimitive &k = *kept->kit[i], &f = *fresh->kit[i];
        k.kit = f.kit;
        k.stamped = nullptr;
        if (f.carried) {
            ++context->primitivesCarried;
            k.expansion = reinterpret_cast<RlGenericReference *>(
                LiPrimitiveExpandBase(k.kit, context->contents, kExpandFlags));
            if (RlGenericReference *node = LiGenericReferenceCreate(k.kit))
                kept->retained = LiGenericReferenceAppend(kept->retained, node);
            kept->byKitElement[k.kit] = &kept->primitives[i];
        } else {
            k.expansion = f.expansion;
            f.expansion = nullptr;
            k.kitPolygons.swap(f.kitPolygons);
            k.kitElements.swap(f.kitElements);
            k.stamp = f.stamp;
            for (size_t j = 0; j < k.kitPolygons.size(); ++j)
                kept->byKitPolygon[k.kitPolygons[j]] = &k.polygons[j];
        }
    }
    for (const auto &[element, primitive] : fresh->byKitElement)
        kept->byKitElement[element] = &kept->primitives[size_t(primitive - fresh->primitives.data())];
    kept->layoutContents = fresh->layoutContents;
    std::memcpy(kept->offsets, fresh->offsets, sizeof kept->offsets);
    delete fresh;
}

} // namespace

bool RlRayTraceKeepScene(RlRayTraceContext *context)
{
    RlRayTraceState *state = &context->octree;
    RlRayKitScene *scene = context->scene;
    const bool stopped = state->renderStatus && state->renderStatus->load() != 0;
    if (!context->master || !scene || context->keptScene || context->sharedScene || state->shared ||
        !state->root || state->status.load() != 0 || stopped)
        return false;
    // What stays between passes is bounded by the octree's memory budget:
    // the tree's nominal size and the polygon copies with their kit links.
    uint64_t bytes = state->memoryInUse;
    for (const auto &p : scene->kit)
        bytes += p->positions.size() * sizeof(double) +
                 p->polygons.size() * (sizeof(RlRayPolygon) + sizeof(void *) + sizeof(_LtPrimitive *));
    if (bytes > state->controls.budget)
        return false;
    // A primitive whose tessellation was interrupted or failed is left out
    // of the octree for good, though the next build would trace it: such
    // an octree is not kept.
    for (LtNat32 i = 0; i < state->recordCount; ++i) {
        const RlRayPrimitiveRecord &record = state->records[i];
        if (record.state != -1)
            continue;
        const auto *p =
            record.primitive ? static_cast<const RlRayKitPrimitive *>(record.primitive->user) : nullptr;
        if (!p || !p->expanded || p->expandStatus)
            return false;
    }
    for (size_t i = 0; i < scene->kit.size(); ++i) {
        RlRayKitPrimitive *p = scene->kit[i].get();
        if (p->expansion)
            LiPrimitiveReferenceDestroy(reinterpret_cast<LtReference *>(p->expansion), 0);
        p->expansion = nullptr;
        // A primitive its stamp covers keeps its kit pointers, and their
        // entries in the map of kit polygons, for the next pass's check; the
        // others' go now.
        const bool stamped = p->expanded && !p->expandStatus && Stampable(scene->primitives[i].flags);
        p->stamped = stamped ? p->kit : nullptr;
        p->kit = nullptr;
        if (!stamped) {
            for (void *polygon : p->kitPolygons)
                scene->byKitPolygon.erase(polygon);
            p->kitPolygons.clear();
            p->kitElements.clear();
        }
    }
    scene->byKitElement.clear();
    scene->layoutContents = nullptr;
    context->retained = LiGenericReferenceAppend(context->retained, scene->retained);
    scene->retained = nullptr;
    context->scene = nullptr;
    context->keptScene = scene;
    context->keptMemory = state->memoryInUse;
    context->keptControls = state->controls;
    state->hitItem = 0;
    return true;
}

void RlRayTraceKeptFree(RlRayTraceContext *context)
{
    RlRayKitScene *kept = context->keptScene;
    if (!kept)
        return;
    context->keptScene = nullptr;
    RlOctreeFree(&context->octree, true);
    context->octree.list = nullptr;
    delete kept;
}

int RlRayTraceMaterialMemoryPolicy(RlRayTraceContext *context, LtStatus status)
{
    LtNat32 *flags = context->memoryFlags;
    bool proceed = false;
    if (flags && (*flags & kContinueAlways)) {
        proceed = true;
    } else {
        // The slot holds the standard renderer's decision type, which reads
        // the flags word through control 0xC0064 itself.
        auto decide = reinterpret_cast<int (*)(void)>(LiCallBackGet(kDecisionSlot));
        const int answer = decide ? decide() : 0;
        switch (answer) {
        case 1:
            Diagnostic(0x20000000, 1415);
            if (flags)
                *flags |= kContinueAlways;
            proceed = true;
            break;
        case 2:
            Diagnostic(0x20000000, 1415);
            proceed = true;
            break;
        case 0:
            if (flags)
                *flags |= kStopped;
            Diagnostic(0x20000000, 1416);
            break;
        default:
            Diagnostic(0x20000000, 1416);
            break;
        }
    }
    if (proceed && !(status & kRlRayNoMemory) && context->octree.renderStatus)
        context->octree.renderStatus->fetch_and(~kRlRayNoMemory);
    return proceed ? 1 : 0;
}

LtStatus RlRayTraceBuildFromHolder(RlRayTraceContext *context)
{
    RlRayTraceHolder *holder = context->holder;
    if (!holder || !holder->held.load()) {
        LiDiagnosticBegin(kRlRayFailed, 914, kRlRayTraceModule);
        LiDiagnosticEnd();
        return kRlRayFailed;
    }
    RlRayTraceSceneFree(context);
    RlRayTraceContext *lender = holder->shared.load(std::memory_order_acquire);
    if (lender && lender != context) {
        context->sharedScene = lender->scene;
        return RlOctreeShare(&context->octree, &lender->octree);
    }
    RlRayKitScene *scene = NewScene(context);
    if (!scene)
        return kRlRayNoMemory;
    context->scene = scene;
    LtNat32 total = 0;
    ForEachNode(holder->list, [&](void *) { ++total; });
    try {
        scene->primitives.reserve(total);
        scene->kit.reserve(total);
    } catch (const std::bad_alloc &) {
        return kRlRayNoMemory;
    }
    LtStatus ored = 0, remembered = 0;
    bool stop = false;
    ForEachNode(holder->list, [&](void *data) {
        auto *kit = static_cast<_LtPrimitive *>(data);
        if (stop || !kit)
            return;
        const LtNat32 flags = LiPrimitiveGetFlags ? LiPrimitiveGetFlags(kit) : 0;
        Offsets(scene, kit);
        ored |= ResetShading(context, kit);
        if ((ored & kMemoryBits) == kMemoryBits) {
            if (!RlRayTraceMaterialMemoryPolicy(context, ored)) {
                stop = true;
                return;
            }
            remembered |= ored;
            ored = 0;
            return;
        }
        if ((flags & kRlRayKindMask) == kRlRayKindGroup)
            return;
        auto entry = std::make_unique<RlRayKitPrimitive>();
        entry->kit = kit;
        entry->scene = scene;
        RlRayPrimitive primitive{};
        primitive.flags = flags;
        primitive.tag = LiPrimitiveGetTag(kit);
        if (!KitBox(kit, flags, primitive.box) && !(flags & kRlRayOutside))
            return;
        primitive.expand = KitExpand;
        primitive.user = entry.get();
        scene->kit.push_back(std::move(entry));
        scene->primitives.push_back(primitive);
    });
    if (remembered && context->farmError)
        context->farmError->fetch_or(remembered);
    for (const RlRayPrimitive &p : scene->primitives)
        scene->pointers.push_back(&p);
    scene->list.primitives = scene->pointers.data();
    scene->list.count = static_cast<LtNat32>(scene->pointers.size());
    if (!holder->list || LiBoundsGet(scene->list.sceneBox) != 0)
        std::memset(scene->list.sceneBox, 0, sizeof scene->list.sceneBox);
    RlRayTraceState *state = &context->octree;
    if (RlRayKitScene *kept = context->keptScene) {
        // A set render status word stops a build: it stops taking the kept
        // octree too, which goes as a failed build's would.
        const bool stopped = state->renderStatus && state->renderStatus->load() != 0;
        if (!stop && !remembered && !stopped && KeptMatches(context, kept, scene)) {
            context->keptScene = nullptr;
            AdoptKitPointers(context, kept, scene);
            context->scene = kept;
            state->list = &kept->list;
            state->memoryInUse = context->keptMemory;
            state->hitItem = 0;
            ++context->octreesKept;
            return 0;
        }
        RlRayTraceKeptFree(context);
    }
    state->list = &scene->list;
    return RlOctreeBuild(state);
}

void RlRayTraceSceneFree(RlRayTraceContext *context)
{
    RlRayKitScene *scene = context->scene;
    if (context->sharedScene) {
        RlOctreeFree(&context->octree, false);
        context->sharedScene = nullptr;
    }
    if (!scene)
        return;
    RlOctreeFree(&context->octree, false);
    context->octree.list = nullptr;
    for (auto &p : scene->kit)
        if (p->expansion)
            LiPrimitiveReferenceDestroy(reinterpret_cast<LtReference *>(p->expansion), 0);
    // The retained references stay on the worker's record until its
    // terminate hands them on.
    context->retained = LiGenericReferenceAppend(context->retained, scene->retained);
    delete scene;
    context->scene = nullptr;
}

LtStatus RlRayTraceRetainedRelease(RlRayTraceContext *context, bool mainThread)
{
    RlRayTraceHolder *holder = context->holder;
    std::lock_guard<std::mutex> guard(g_holderLock);
    if (!mainThread) {
        holder->retained = LiGenericReferenceAppend(holder->retained, context->retained);
        context->retained = nullptr;
        return 0;
    }
    RlGenericReference *all = LiGenericReferenceAppend(context->retained, holder->retained);
    context->retained = nullptr;
    holder->retained = nullptr;
    LtStatus status = 0;
    if (all) {
        status |= LiPrimitiveReferenceContractRetained(reinterpret_cast<LtReference *>(all));
        status |= LiPrimitiveReferenceDestroy(reinterpret_cast<LtReference *>(all), 0);
    }
    return status;
}

// The kit primitive and polygon behind an item.
bool RlRayTraceItemKit(RlRayTraceState *state, RlRayHandle handle, _LtPrimitive **primitive, void **polygon)
{
    if (!handle)
        return false;
    const RlRayItem *item = RlRayItemGet(state, handle);
    if (!item->primitive || !item->primitive->user)
        return false;
    auto *p = static_cast<RlRayKitPrimitive *>(item->primitive->user);
    const size_t index = static_cast<size_t>(item->polygon - p->polygons.data());
    if (index >= p->polygons.size())
        return false;
    *primitive = p->kitElements[index];
    *polygon = p->kitPolygons[index];
    return true;
}


const RlRayPolygon *RlRayTracePolygonOf(RlRayTraceContext *context, const void *polygon)
{
    const RlRayKitScene *scene = context->scene ? context->scene : context->sharedScene;
    if (!polygon || !scene)
        return nullptr;
    auto found = scene->byKitPolygon.find(polygon);
    return found == scene->byKitPolygon.end() ? nullptr : found->second;
}

const RlRayPrimitive *RlRayTracePrimitiveOf(RlRayTraceContext *context, const _LtPrimitive *primitive)
{
    const RlRayKitScene *scene = context->scene ? context->scene : context->sharedScene;
    if (!primitive || !scene)
        return nullptr;
    auto found = scene->byKitElement.find(primitive);
    return found == scene->byKitElement.end() ? nullptr : found->second;
}

// ---- Queries -----------------------------------------------------------------

void *LiRayTraceVisibility(const double *origin, const double *direction, double nearDistance,
                           double farDistance, void *skipPolygon)
{
    RlRayTraceContext *context = RlRayTraceContextGet();
    if (!context || !origin || !direction)
        return nullptr;
    RlRayTraceState *state = &context->octree;
    if (!state->controls.enabled || state->status)
        return nullptr;
    if (!state->exists && LiRayTraceInitialise() != 0)
        return nullptr;
    if (!state->exists)
        return nullptr;
    RlRayQuery query;
    RlRayQueryInit(&query, state, origin, direction, nearDistance, farDistance);
    query.leavesPolygon = RlRayTracePolygonOf(context, skipPolygon);
    const RlRayHandle hit = RlOctreeIntersect(&query);
    _LtPrimitive *primitive = nullptr;
    void *polygon = nullptr;
    return RlRayTraceItemKit(state, hit, &primitive, &polygon) ? polygon : nullptr;
}

LtStatus LiRayTraceIntersect(_LtPrimitive **primitive, void **polygon, double *point)
{
    RlRayTraceContext *context = RlRayTraceContextGet();
    _LtPrimitive *p = nullptr;
    void *q = nullptr;
    if (context && RlRayTraceItemKit(&context->octree, context->octree.hitItem, &p, &q) && point)
        std::memcpy(point, context->octree.hitPoint, sizeof context->octree.hitPoint);
    else if (context && point)
        std::memcpy(point, context->octree.hitPoint, sizeof context->octree.hitPoint);
    if (primitive)
        *primitive = p;
    if (polygon)
        *polygon = q;
    return 0;
}

void *LiRayTraceIntersectPolygon(void)
{
    RlRayTraceContext *context = RlRayTraceContextGet();
    _LtPrimitive *p = nullptr;
    void *q = nullptr;
    return context && RlRayTraceItemKit(&context->octree, context->octree.hitItem, &p, &q) ? q : nullptr;
}

_LtPrimitive *LiRayTraceIntersectPrimitive(void)
{
    RlRayTraceContext *context = RlRayTraceContextGet();
    _LtPrimitive *p = nullptr;
    void *q = nullptr;
    return context && RlRayTraceItemKit(&context->octree, context->octree.hitItem, &p, &q) ? p : nullptr;
}

double LiRayTraceIntersectDistance(void)
{
    RlRayTraceContext *context = RlRayTraceContextGet();
    return context ? context->octree.hitDistance : 0.0;
}

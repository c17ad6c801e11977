// Shading bound to primitives: making a primitive and one of its polygons
// current (polygon begin), shading a vertex of it or a ray hit on it
// through the loaded stages, the eye-sample forms that signal the begin
// and end events and tone the result, and baking shaded colours into a
// scene's vertices.
//
// Vertex data is read at the byte offsets of the primitive's contents,
// which the globals cache and refresh only when the contents change, so
// shading many points of one primitive looks nothing up.
#include "lishader.h"
#include "limemman.h"
#include "sh_pspan.h"
#include "sh_rayrq.h"
#include "si_tmder.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

struct _LtPrimitive;
struct _LtContents;
struct _LtTransform;
struct LtReference;
typedef LtStatus (*LtVertexInterpolateFunc)(_LtPrimitive *primitive, _LtContents *sourceContents,
                                            LtNat32 count, void *const *sources, const double *weights,
                                            void *dest);
LI_EXPORT LtVertexInterpolateFunc LiContentsGetVertexInterpolateFunc(_LtContents *contents);
LI_EXPORT _LtContents *LiPrimitiveGetContents(_LtPrimitive *primitive);
LI_EXPORT _LtContents *LiContentsMatch(LtNat32 count, const LtNat32 *ids);
LI_EXPORT int32_t LiContentsFindOffset(_LtContents *contents, LtNat32 id);
LI_EXPORT LtNat32 LiContentsGetEntitySize(_LtContents *contents, LtNat32 which);
LI_EXPORT _LtContents *LiContentsUnion(_LtContents *contents, LtNat32 count, const LtNat32 *ids);
LI_EXPORT LtStatus LiPrimitiveSetContents(_LtPrimitive *primitive, _LtContents *contents);
LI_EXPORT LtNat32 LiPrimitiveGetFlags(_LtPrimitive *primitive);
LI_EXPORT LtNat32 LiPrimitiveGetTag(_LtPrimitive *primitive);
LI_EXPORT _LtTransform *LiPrimitiveGetTransform(_LtPrimitive *primitive);
LI_EXPORT LtStatus LiPrimitiveGetProperty(_LtPrimitive *primitive, LtNat32 id, LtData *value);
LI_EXPORT LtStatus LiPolygonGetProperty(_LtPrimitive *primitive, void *polygon, LtNat32 id, LtData *value);
LI_EXPORT LtStatus LiVertexGetProperty(_LtPrimitive *primitive, void *vertex, LtNat32 id, LtData *value);
LI_EXPORT LtStatus LiVertexSetProperty(_LtPrimitive *primitive, void *vertex, LtNat32 id,
                                       const LtData *value);
LI_EXPORT void *RlGeomKeyFind(LtNat32 key, LtNat32 kind);
LI_EXPORT LtReference *LiPrimitiveListGet(void);

namespace
{

constexpr LtStatus kBad = 0x20000012;
// The vertex list, corner ring and next-vertex properties answer with a key word that KeyObject
// turns into an object. The plane property's pointer is read directly as the normal's three
// doubles.
constexpr LtNat32 kPropVerts = 266, kPropPolygonVertices = 514, kPropPolygonPlane = 518,
                  kPropVertexNext = 1026;
constexpr LtNat32 kPropWorld = 1025, kPropColour = 1028, kPropNormal = 1030, kPropTexture = 1034,
                  kPropTransparency = 1035;
// Key kinds of the primitive model: vertices and reference rings.
constexpr LtNat32 kVertexKey = 4, kRingKey = 5;
// Primitive flags: normals turn round with the facing (0x40), and colours
// are inverse-toned before use (0x80000000).
constexpr LtNat32 kReversible = 0x40, kInverseTone = 0x80000000u;
// Shading-context mode bits that ask for texture derivatives.
constexpr LtNat32 kDerivativeModes = 0x7D4;
// The vertices a polygon's texture derivatives are fitted over at most.
constexpr LtNat32 kDerivativeCorners = 64;
// Room of the one-position vertex the eye ray of a kept point is set up
// from (the world position's offset in the contents must fit).
constexpr size_t kEyeVertexDoubles = 64;
// Event numbers.
constexpr LtNat32 kEventEyeBegin = 3, kEventEyeEnd = 4, kEventSampleBegin = 5, kEventSampleEnd = 6,
                  kEventVertexBegin = 11, kEventVertexEnd = 12, kEventPolygon = 13;

// The third argument is null when a polygon begins. The eye-sample forms pass a contents record
// there, or null when no position can be handed over, so a hook must not treat it as a primitive.
typedef LtStatus (*EyeRaySetUpFunc)(RlShadingContext *context, RlShaderGlobals *globals, void *primitive);
typedef LtStatus (*PolygonBeginFunc)(_LtPrimitive *primitive, void *polygon);

// The vertex properties the globals cache offsets of, in their order.
constexpr LtNat32 kCachedProperties[kRlVertexPropertyCount] = {
    kPropWorld, kPropColour, kPropNormal, kPropTexture, 1031, 1032, 1033, 1044, 1045, 1046, 1047, 1048};

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The value points at a key, not at the object itself. A null pointer or a zero key gives null
// without a lookup.
void *KeyObject(const LtData &value, LtNat32 kind)
{
    const auto *word = static_cast<const LtNat32 *>(value.value.ptr);
    return word && *word ? RlGeomKeyFind(*word, kind) : nullptr;
}

// Missing contents give -1, so a caller's test for a negative offset treats a primitive without
// contents like one whose layout lacks the property.
int32_t Offset(_LtContents *contents, LtNat32 id)
{
    return contents ? LiContentsFindOffset(contents, id) : -1;
}

bool IsEye(const RlShaderGlobals *g)
{
    return g->sample_type == kRlRayEye;
}

LtStatus Signal(RlShadingContext *c, LtNat32 event, void *data)
{
    return RlEventDispatch(c, event, data);
}

// The vertices of a polygon's corner ring in order, at most `room`.
LtNat32 Corners(_LtPrimitive *p, void *polygon, void **out, LtNat32 room)
{
    LtData value{};
    // Bit 2 is what this file tests as failure in a status; other bits do not stop the work. For
    // example, 0x20000012 ends in binary 10010 and so counts as failure, while a status of 1 would
    // pass.
    if ((LiPolygonGetProperty(p, polygon, kPropPolygonVertices, &value) & 2))
        return 0;
    auto *ring = static_cast<RlGenericReference *>(KeyObject(value, kRingKey));
    if (!ring)
        return 0;
    LtNat32 n = 0;
    // The handle's next node is the first corner, so the walk starts there and the handle's own
    // node comes last. Nodes without data are skipped and take no room. With room for 64, a ring
    // of 70 corners gives its first 64.
    RlGenericReference *node = ring->next;
    do {
        if (node->data && n < room)
            out[n++] = node->data;
        node = node->next;
    } while (node && node != ring->next && n < room);
    return n;
}

// The polygon's texture derivatives from its corners' positions and
// texture coordinates; 2 when they cannot be had.
LtStatus PolygonDerivatives(_LtPrimitive *p, void *polygon, RlShaderGlobals *g)
{
    _LtContents *contents = LiPrimitiveGetContents(p);
    const int32_t world = Offset(contents, kPropWorld), texture = Offset(contents, kPropTexture);
    if (world < 0 || texture < 0)
        return 2;
    void *corners[kDerivativeCorners];
    const LtNat32 n = Corners(p, polygon, corners, kDerivativeCorners);
    // Fewer than three corners span no plane, so there is nothing to fit.
    if (n < 3)
        return 2;
    double positions[3 * kDerivativeCorners], coordinates[2 * kDerivativeCorners];
    for (LtNat32 i = 0; i < n; ++i) {
        std::memcpy(positions + 3 * i, static_cast<char *>(corners[i]) + world, 3 * sizeof(double));
        std::memcpy(coordinates + 2 * i, static_cast<char *>(corners[i]) + texture, 2 * sizeof(double));
    }
    LtNat32 flip = 0;
    // Ng is an input to the fit, so the polygon's normal must already be in place and turned to
    // its final side. The mask reduces the answer to 0 or 2, so a status with only other bits set
    // counts as success here.
    return RlTexDerivsFromVertices(n, positions, coordinates, g->Ng, g->storageDPds, g->storageDPdt, &g->ds,
                                   &g->dt, &flip) &
           2;
}

// Asks from the cheapest test to the dearest whether the loaded material could use texture
// derivatives. A shader counts when its flags can be read and the word is not zero. Displacement
// and reflectance count in every mode, colour and transparency only when the modes below allow it.
bool NeedsDerivatives(RlShadingContext *c, RlShaderGlobals *g)
{
    if (c->interactivePass)
        return true;
    LtMaterial m = g->material;
    if (!m)
        return false;
    LtNat32 word = 0;
    if (LtShader d = m->slots[kRlSlotDisplacement]; d && LiShaderGetFlags(d, 0, &word) == 0 && word)
        return true;
    if (LtShader r = m->slots[kRlSlotReflectance]; r && LiShaderGetFlags(r, 0, &word) == 0 && word)
        return true;
    // An eye sample needs the value 3 exactly. Other rays also qualify through any one of the mode
    // bits: 0x10 lies within 0x7D4 and qualifies, 0x8 does not.
    const bool combined = IsEye(g) ? c->imageShadingFlags == 3
                                   : ((c->modeFlags & kDerivativeModes) != 0 || c->imageShadingFlags == 3);
    if (!combined)
        return false;
    for (LtShader s : {m->slots[kRlSlotColour], m->slots[kRlSlotTransparency]})
        if (s && LiShaderGetFlags(s, 0, &word) == 0 && word)
            return true;
    return false;
}

// Writes into the same storage that the fit fills, so calling it after a failed fit replaces
// whatever the fit left there.
void DefaultDerivatives(RlShadingContext *c, RlShaderGlobals *g)
{
    std::memcpy(g->storageDPds, c->defaultDerivativeU, sizeof g->storageDPds);
    std::memcpy(g->storageDPdt, c->defaultDerivativeV, sizeof g->storageDPdt);
    g->ds = g->dt = 1;
}

// Takes the primitive's transform, flags and contents offsets, and loads
// its material.
void TakePrimitive(RlShadingContext *c, RlShaderGlobals *g, _LtPrimitive *p, bool allowDefaults)
{
    // RlShadeVertex and RlShadingPolygonBegin compare against this pointer to decide whether the
    // primitive has to be taken again.
    g->prim = p;
    RlShadeContextCacheContents(g, p);
    g->transform = LiPrimitiveGetTransform(p);
    g->primitiveFlags = LiPrimitiveGetFlags(p);
    _LtContents *contents = LiPrimitiveGetContents(p);
    // Without per-vertex values these pointers go to the context's shared zero colour, which must
    // therefore not be written through them. When the layout has the property, the pointer is left
    // as it was.
    if (Offset(contents, kPropTransparency) < 0)
        g->Ti = c->zeroColour;
    if (Offset(contents, kPropColour) < 0)
        g->Ci = c->zeroColour;
    RlMaterialStagesLoadPrimitive(p, nullptr, nullptr, allowDefaults);
}

} // namespace

// Refills the offset table from the primitive's layout. A null primitive, or one without contents,
// sets each offset to -1, so nothing is later read through offsets of an earlier layout.
void RlShadeContextCacheContents(RlShaderGlobals *g, _LtPrimitive *primitive)
{
    if (!g)
        return;
    _LtContents *contents = primitive ? LiPrimitiveGetContents(primitive) : nullptr;
    // The layouts are compared by pointer. Null contents never match here, so the table is then
    // refilled with -1.
    if (contents && contents == g->offsetsContents)
        return;
    g->offsetsContents = contents;
    for (int i = 0; i < kRlVertexPropertyCount; ++i)
        g->vertexOffsets[i] = Offset(contents, kCachedProperties[i]);
}

// Does the full set-up only when the primitive or polygon differs from the current one, and sends
// the polygon event either way. The order inside matters: primitive, eye ray, normal, facing, then
// the values derived from the normal.
LtStatus RlShadingPolygonBegin(_LtPrimitive *p, void *polygon)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!g || !p)
        return kBad;
    bool changed = p != g->prim;
    const LtNat32 tag = LiPrimitiveGetTag(p);
    // The same pointer is not proof of the same state, so the tag must match too. A current
    // primitive with tag 7 that now reports 8 is taken again, and one with tag 0 is taken again at
    // each call.
    if (!changed && (tag == 0 || tag != g->primitiveTag))
        changed = true;
    g->primitiveTag = tag;
    void *both[2] = {p, polygon};
    // Everything set below still holds for this polygon. The comma drops the event's own status,
    // so the answer is 0.
    if (!changed && polygon == g->poly)
        return Signal(c, kEventPolygon, both), 0;
    g->poly = polygon;
    if (changed)
        TakePrimitive(c, g, p, true);
    g->dPds = g->storageDPds;
    g->dPdt = g->storageDPdt;
    // Must come before the facing test below, which reads unitI.
    if (IsEye(g) && c->notRayTraced && c->eyeRaySetUpHook)
        reinterpret_cast<EyeRaySetUpFunc>(c->eyeRaySetUpHook)(c, g, nullptr);
    LtData plane{};
    // With no polygon or no readable plane, Ng keeps the value it had before.
    if (polygon && !(LiPolygonGetProperty(p, polygon, kPropPolygonPlane, &plane) & 2) && plane.value.ptr)
        std::memcpy(g->Ng, plane.value.ptr, sizeof g->Ng);
    g->reverse = 0;
    // A positive product means the normal points the way the ray travels, so the polygon is seen
    // from behind. With unitI (0, 0, -1) and Ng (0, 0, -1) the product is 1, Ng becomes (0, 0, 1)
    // and reverse is 1. An edge-on polygon gives 0 and is not turned.
    if ((g->primitiveFlags & kReversible) && Dot(g->unitI, g->Ng) > 0) {
        for (double &v : g->Ng)
            v = -v;
        g->reverse = 1;
    }
    // With refraction tracking on, the flag is left for RlShadeRayHit, which settles it by
    // comparing materials.
    if (!c->refractionTracking)
        g->inside_solid = g->reverse;
    // This wipes the sample's position, which is why the ray forms save xs and ys before a polygon
    // begin and put them back for eye rays at entry level 3.
    g->xs = g->ys = -1.0;
    _LtContents *contents = LiPrimitiveGetContents(p);
    // A layout without vertex normals is shaded with the flat normal. The copy is taken after the
    // turn above, so N faces the same side as Ng.
    if (Offset(contents, kPropNormal) < 0) {
        std::memcpy(g->storageN, g->Ng, sizeof g->storageN);
        g->N = g->storageN;
    }
    g->facing = 1;
    // Eye samples at level 0 or 1 never get fitted derivatives. From 4 upwards any ray gets them
    // when texture coordinates exist, and in between NeedsDerivatives decides.
    const bool eyeLow = IsEye(g) && c->imageShadingFlags <= 1;
    const bool wanted = !eyeLow && Offset(contents, kPropTexture) >= 0 &&
                        (c->imageShadingFlags > 3 || NeedsDerivatives(c, g));
    if (!wanted || !polygon || PolygonDerivatives(p, polygon, g))
        DefaultDerivatives(c, g);
    return Signal(c, kEventPolygon, both), 0;
}

LtStatus LiShadingInitialisePolygon(_LtPrimitive *primitive, void *polygon)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBad;
    // An installed hook takes the place of the standard polygon begin altogether, and its status
    // is returned unchanged.
    if (c->polygonSetUpHook)
        return reinterpret_cast<PolygonBeginFunc>(c->polygonSetUpHook)(primitive, polygon);
    return RlShadingPolygonBegin(primitive, polygon);
}

LtStatus RlShadeVertex(_LtPrimitive *p, void *vertex)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!g || !p)
        return kBad;
    Signal(c, kEventVertexBegin, vertex);
    // The normal and derivatives still belong to the former primitive. Clearing poly makes the
    // next begin on a real polygon do its full set-up instead of taking the shortcut.
    if (p != g->prim) {
        g->poly = nullptr;
        TakePrimitive(c, g, p, false);
    }
    LtStatus status = 0;
    if (g->stageEntry[kRlStageVertex])
        status |= reinterpret_cast<RlVertexStageFunc>(g->stageEntry[kRlStageVertex])(
            g->stagePrototype[kRlStageVertex], g, g->stageData[kRlStageVertex], vertex);
    // An eye ray starts the depth count afresh, where other rays carry on from the depth already
    // gathered. It must be set before the point is shaded.
    if (IsEye(g))
        g->accumulatedDepth = g->opaqueDepth = g->modI;
    status |= RlShadePoint(g);
    Signal(c, kEventVertexEnd, nullptr);
    return status;
}

LtStatus LiVertexShade(_LtPrimitive *primitive, void *vertex)
{
    LtStatus status = RlShadeVertex(primitive, vertex);
    // The null test is needed because RlShadeVertex refuses a null primitive only through its
    // status, and the flags are read afterwards.
    if (primitive && (LiPrimitiveGetFlags(primitive) & kInverseTone))
        status |= LiInverseToneShade();
    return status;
}

LtStatus LiEyeVertexShade(_LtPrimitive *primitive, void *vertex, LtNat32 eye, double first, double second)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!g || !primitive)
        return kBad;
    // This array lives on the stack, so event handlers may use the pointer only until this call
    // returns.
    double values[2] = {first, second};
    Signal(c, eye ? kEventEyeBegin : kEventSampleBegin, values);
    // The eye ray to the vertex being shaded: the set-up finds its position
    // through the primitive's vertex contents (a primitive is not a
    // contents record, and the globals still held the vertex before).
    if (c->eyeRaySetUpHook) {
        g->vertexData = vertex;
        reinterpret_cast<EyeRaySetUpFunc>(c->eyeRaySetUpHook)(c, g, LiPrimitiveGetContents(primitive));
    }
    LtStatus status = RlShadeVertex(primitive, vertex);
    const bool inverse = (LiPrimitiveGetFlags(primitive) & kInverseTone);
    // A failed sample is not toned, and neither is a primitive marked for inverse toning.
    if (!(status & 2) && !inverse) {
        status |= LiToneShade();
        if (c->intermediatePass) {
            double through[3] = {0, 0, 0}, at[3], along[3];
            std::memcpy(at, g->P, sizeof at);
            std::memcpy(along, g->unitI, sizeof along);
            status |= LiRayTraceAlpha(through, at, along);
        }
    }
    Signal(c, eye ? kEventEyeEnd : kEventSampleEnd, nullptr);
    return status;
}

LtStatus LiEyeGlobalsShade(_LtPrimitive *primitive, LtNat32 eye, double first, double second)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!g || !primitive)
        return kBad;
    double values[2] = {first, second};
    Signal(c, eye ? kEventEyeBegin : kEventSampleBegin, values);
    Signal(c, kEventVertexBegin, nullptr);
    // The primitive's material as it is now, loaded afresh: a material
    // changed since the inputs were kept is the one shaded.
    g->poly = nullptr;
    TakePrimitive(c, g, primitive, false);
    g->dPds = g->storageDPds;
    g->dPdt = g->storageDPdt;
    LtStatus status = 0;
    // No vertex is passed: the stage has to work from the inputs the globals already hold.
    if (g->stageEntry[kRlStageVertex])
        status |= reinterpret_cast<RlVertexStageFunc>(g->stageEntry[kRlStageVertex])(
            g->stagePrototype[kRlStageVertex], g, g->stageData[kRlStageVertex], nullptr);
    // The eye ray to the world point the vertex stage left, found as the
    // set-up finds it from a vertex: a vertex holding only that position,
    // placed as the primitive's layout places it, or as a layout of the
    // position alone does for a primitive whose layout keeps none (the
    // copy a scene state keeps of a polygon or mesh).
    if (c->eyeRaySetUpHook && g->Pw) {
        _LtContents *contents = LiPrimitiveGetContents(primitive);
        if (Offset(contents, kPropWorld) < 0)
            contents = LiContentsMatch(1, &kPropWorld);
        const int32_t at = Offset(contents, kPropWorld);
        double vertex[kEyeVertexDoubles] = {};
        // The position needs three whole doubles inside the buffer. With 8-byte doubles, offset
        // 488 is index 61 and just fits, since 61 + 3 = 64; offset 496 would need 65, and offset
        // 20 is not aligned to a double.
        const bool fits = at >= 0 && at % sizeof(double) == 0 &&
                          static_cast<size_t>(at) / sizeof(double) + 3 <= kEyeVertexDoubles;
        if (fits)
            std::memcpy(vertex + at / sizeof(double), g->Pw, 3 * sizeof(double));
        const double kept = g->modI;
        // The vertex is a local array, so the pointer is cleared right after the hook; left in the
        // globals, it would dangle once this block ends.
        g->vertexData = fits ? vertex : nullptr;
        reinterpret_cast<EyeRaySetUpFunc>(c->eyeRaySetUpHook)(c, g, fits ? contents : nullptr);
        g->vertexData = nullptr;
        // Without a position the hook had no vertex to measure to, so the kept value is restored
        // before the depths are taken from it.
        if (!fits)
            g->modI = kept;
    }
    if (IsEye(g))
        g->accumulatedDepth = g->opaqueDepth = g->modI;
    status |= RlShadePoint(g);
    Signal(c, kEventVertexEnd, nullptr);
    const bool inverse = (LiPrimitiveGetFlags(primitive) & kInverseTone);
    if (!(status & 2) && !inverse) {
        status |= LiToneShade();
        if (c->intermediatePass) {
            double through[3] = {0, 0, 0}, at[3], along[3];
            std::memcpy(at, g->P, sizeof at);
            std::memcpy(along, g->unitI, sizeof along);
            status |= LiRayTraceAlpha(through, at, along);
        }
    }
    Signal(c, eye ? kEventEyeEnd : kEventSampleEnd, nullptr);
    return status;
}

// Makes the polygon current, brings the depths up to date, blends a vertex at the hit point into
// the context's scratch buffer and shades it like a stored vertex. The hit position must already
// be in Pw, because the blending weights are computed from it.
LtStatus RlShadeRayHit(RlShadingContext *c, const double *origin, const double *direction, _LtPrimitive *p,
                       void *polygon)
{
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!g || !p || !origin || !direction)
        return kBad;
    const bool keep = IsEye(g) && c->entryLevel == 3;
    const double xs = g->xs, ys = g->ys;
    LiShadingInitialisePolygon(p, polygon);
    if (keep) {
        g->xs = xs;
        g->ys = ys;
    }
    if (IsEye(g)) {
        g->accumulatedDepth = g->opaqueDepth = g->modI;
    } else {
        // The opaque depth is taken before this stretch is added, and moves on only if alpha is
        // under the threshold. From a gathered depth of 10 and a modI of 4, the gathered depth
        // becomes 14, and the opaque depth is 10, or 14 below the threshold.
        g->opaqueDepth = g->accumulatedDepth;
        g->accumulatedDepth += g->modI;
        if (g->alpha < c->shadowMapOpacityThreshold)
            g->opaqueDepth = g->accumulatedDepth;
    }
    std::memcpy(g->E, origin, sizeof g->E);
    std::memcpy(g->unitI, direction, sizeof g->unitI);
    _LtContents *contents = LiPrimitiveGetContents(p);
    const LtNat32 size = contents ? LiContentsGetEntitySize(contents, 8) : 0;
    // A layout without a size leaves no vertex to blend into, so the hit is refused before the
    // buffer is touched.
    if (!size)
        return kBad;
    // The buffer belongs to the context and only grows. A capacity of 96 is raised to 128 for a
    // 128-byte vertex, and a later 64-byte vertex reuses it. Pointer and capacity are stored after
    // the allocation succeeds, so they stay a matching pair when it fails.
    if (contents != c->scratchContents || c->scratchCapacity < static_cast<LtInt32>(size)) {
        if (c->scratchCapacity < static_cast<LtInt32>(size)) {
            void *grown = LiReallocate(c->scratchBuffer, size);
            if (!grown)
                return 0x20000006;
            c->scratchBuffer = grown;
            c->scratchCapacity = static_cast<LtInt32>(size);
        }
        c->scratchContents = contents;
    }
    // The interpolated vertex: the corners' data weighted at the hit point,
    // blended across the scan line through it in the plane of "Ng".
    std::memset(c->scratchBuffer, 0, size);
    void *sources[4];
    double weights[4];
    // A result of 0 means the weights were found. If there is no polygon, no weights or no
    // interpolate function, the cleared vertex is shaded as all zeros.
    if (polygon && RlPolygonInterpolationWeights(p, polygon, g->Pw, g->Ng, sources, weights) == 0)
        if (LtVertexInterpolateFunc interpolate = LiContentsGetVertexInterpolateFunc(contents))
            interpolate(p, contents, 4, sources, weights, c->scratchBuffer);
    // When tracking, the hit is inside only if its material is the one the ray is travelling in; a
    // null material counts as outside.
    if (c->refractionTracking)
        g->inside_solid = g->material && g->material == g->insideMaterial ? 1 : 0;
    else
        g->inside_solid = g->reverse;
    const LtStatus status = RlShadeVertex(p, c->scratchBuffer);
    // Both pointers go back to the globals' own storage, so neither can refer to the scratch
    // vertex, which the next hit overwrites.
    g->P = g->storageP;
    g->N = g->storageN;
    return status;
}

double RlShadingGetOpaqueDepth(void)
{
    RlShadingContext *c = RlShadingContextGet();
    return c && c->shaderGlobals ? c->shaderGlobals->opaqueDepth : 0;
}

LtStatus LiRayShade(const double *origin, const double *direction, _LtPrimitive *primitive, void *polygon)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!g || !primitive)
        return kBad;
    const bool keep = IsEye(g) && c->entryLevel == 3;
    const double xs = g->xs, ys = g->ys;
    // RlShadeRayHit begins the same polygon again. With no hook installed and a nonzero, unchanged
    // tag, that second begin only repeats the event.
    LiShadingInitialisePolygon(primitive, polygon);
    if (keep) {
        g->xs = xs;
        g->ys = ys;
    }
    LtStatus status = RlShadeRayHit(c, origin, direction, primitive, polygon);
    if ((LiPrimitiveGetFlags(primitive) & kInverseTone))
        status |= LiInverseToneShade();
    return status;
}

LtStatus LiEyeRayShade(const double *origin, const double *direction, _LtPrimitive *primitive, void *polygon,
                       LtNat32 eye, double first, double second)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!g || !primitive)
        return kBad;
    const bool keep = IsEye(g) && c->entryLevel == 3;
    const double xs = g->xs, ys = g->ys;
    LiShadingInitialisePolygon(primitive, polygon);
    if (keep) {
        g->xs = xs;
        g->ys = ys;
    }
    double values[2] = {first, second};
    Signal(c, eye ? kEventEyeBegin : kEventSampleBegin, values);
    LtStatus status = RlShadeRayHit(c, origin, direction, primitive, polygon);
    Signal(c, eye ? kEventEyeEnd : kEventSampleEnd, nullptr);
    // After a successful shade the toning status alone is returned. Otherwise the shading status
    // goes back and nothing is toned.
    if (!(status & 2) && !((LiPrimitiveGetFlags(primitive) & kInverseTone)))
        return LiToneShade();
    return status;
}

// Bakes each primitive's shaded colour, times scale, into its vertices and then gives it one new
// material, which is also the result. The answer is null when there is no primitive list or the
// material cannot be made. Without shader globals the material is returned but no primitive is
// touched.
LtMaterial LiApplyVertexShading(double scale)
{
    auto *list = reinterpret_cast<RlGenericReference *>(LiPrimitiveListGet());
    if (!list)
        return nullptr;
    LtMaterial material = LiMaterialCreate();
    if (!material)
        return nullptr;
    for (auto [shaderClass, name] :
         {std::pair{kRlColourClass, "base"}, std::pair{kRlReflectanceClass, "constant"}})
        LiMaterialSetShaderByPrototype(material, shaderClass, name);
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    RlGenericReference *node = list->next;
    do {
        auto *p = static_cast<_LtPrimitive *>(node->data);
        if (p && g) {
            // A primitive without vertex colours gets them before the walk:
            // widening the contents moves every vertex record.
            _LtContents *contents = LiPrimitiveGetContents(p);
            if (contents && Offset(contents, kPropColour) < 0) {
                const LtNat32 id = kPropColour;
                if (_LtContents *wider = LiContentsUnion(contents, 1, &id))
                    LiPrimitiveSetContents(p, wider);
            }
            const bool inverse = (LiPrimitiveGetFlags(p) & kInverseTone);
            LtData value{};
            void *first =
                (LiPrimitiveGetProperty(p, kPropVerts, &value) & 2) ? nullptr : KeyObject(value, kVertexKey);
            // The walk follows next-vertex keys and ends at a failed read, a zero key or the first
            // vertex again, so both open and closed lists finish.
            for (void *v = first; v;) {
                RlShadeVertex(p, v);
                if (inverse)
                    LiInverseToneShade();
                // With a scale of 0.5, a shaded colour of (0.8, 0.4, 0.2) is stored as (0.4, 0.2,
                // 0.1).
                double colour[3] = {scale * g->Co[0], scale * g->Co[1], scale * g->Co[2]};
                LtData set = RlDataPointer(colour);
                LiVertexSetProperty(p, v, kPropColour, &set);
                LtData next{};
                v = (LiVertexGetProperty(p, v, kPropVertexNext, &next) & 2) ? nullptr
                                                                            : KeyObject(next, kVertexKey);
                if (v == first)
                    break;
            }
            // Must follow the vertex walk: replaced any earlier, the new material could be the one
            // shaded instead of the primitive's own.
            LiPrimitiveSetMaterial(p, material);
        }
        node = node->next;
    } while (node != list->next);
    return material;
}

LtStatus LiShaderPrepareVertex(RlShaderGlobals *g, void *vertex)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !g || !c->vertexShader)
        return kBad;
    LtShader s = c->vertexShader;
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    LiShaderEnquire(s, &shaderClass, &name, &count, &names);
    // A shader of another class is run through the general call, which receives neither the
    // globals nor the vertex given here.
    if (shaderClass != kRlVertexClass)
        return LiShaderExecute(s);
    // The second entry of the evaluation pair is the one that takes a vertex. A shader without it
    // has nothing to prepare, which counts as success.
    LtFunc entry = RlShaderGetEvaluationPair(s)[1];
    return entry ? reinterpret_cast<RlVertexStageFunc>(entry)(RlShaderGetShaderPrototypeFast(s), g,
                                                              RlShaderGetDataFast(s), vertex)
                 : 0;
}

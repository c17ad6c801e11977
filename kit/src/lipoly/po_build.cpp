// Incremental construction of a polygonal primitive: one construction at a
// time on each thread (the geometry operators build on worker threads as
// well as on the kit's), vertices filed under the caller's keys, the vertex
// consumers of the five construction types, loops closed and merged into
// polygons, the edges phase and the end that hands the primitive out.
//
// Vertex records move when the primitive's contents widen (the edge ring
// is added at the end), so the key table maps a key to the vertex's place
// in creation order, and the vertices are found again along the vertex
// chain after every contents change.
#include "po_state.h"

#include <unordered_map>
#include <vector>

namespace
{

// A begin moves Idle to Begun and the first new vertex moves that to PolygonOpen. LoopOpen is
// reached only once a loop of the polygon has been closed, so it marks a hole, not the outer ring.
// Closing a polygon returns to Begun, and the edges phase admits no more geometry.
enum class Phase
{
    Idle,
    Begun,
    PolygonOpen,
    LoopOpen,
    Edges,
    EdgesEnded,
};

// Callers test bit 2 of a status to see whether something is unusable. The 0x4... codes here carry
// it (0x40000006 & 2 is 2), while the two 0x2... refusals do not.
constexpr LtStatus kRefused = 0x20000000;
constexpr LtStatus kNoLoops = 0x20000010;
constexpr LtStatus kFailed = 0x40000002;
constexpr LtStatus kNoMemory = 0x40000006;
constexpr LtStatus kBadType = 0x40000012;
// The key table's size, kept from one construction to the next.
constexpr size_t kKeyBuckets = 1999;

struct State
{
    bool made = false;
    std::unordered_map<uintptr_t, LtNat32> keys;
    // Lets Discard leave an untouched key table alone.
    bool keysUsed = false;
    Phase phase = Phase::Idle;
    // Set by the first new vertex, whose normal or lack of one settles withNormals for the whole
    // construction.
    bool formFixed = false;
    bool withNormals = false;
    // Owned by the state until LiPrimitiveEndPolygonal hands it out.
    LtPrimitive primitive = nullptr;
    // Anything but zero poisons the construction: Prologue then fails every call until the end or
    // the next begin.
    int32_t failures = 0;
    LtNat32 type = 0;
    // The ring of corners being collected, with openCount corners; the two are always cleared
    // together.
    RlGenericReference *open = nullptr;
    LtNat32 openCount = 0;
    // A circular list of the polygon's closed loops. The entry stays on the first one closed, the
    // outer boundary.
    RlPolygonalLoop *loops = nullptr;
    // The polygon after which later ones are linked; null until the first, and again after each
    // contents change.
    void *anchor = nullptr;
    LtNat32 polygonsMade = 0;
    // Vertices in creation order (the chain's order).
    std::vector<void *> vertices;
    // Corners waiting for the next strip polygon or separate triangle; a null slot is still to be
    // filled.
    void *strip[3] = {};
    bool parity = false;
    // Set while the module itself closes a ring, so that EndLoopInner does not insist on the
    // LoopOpen phase.
    bool internal = false;
    // Stays set once any polygon needed its loops merged; it decides whether Finish or
    // LiPolygonalBeginEdges makes the edge ring.
    bool holes = false;
    bool block = false;
    // Handed to the plane computation of each loop of a polygon and zeroed before the next
    // polygon.
    double normal[3] = {0, 0, 0};
    // The ids declared through LiPolygonalSetProperties; vertex data is accepted for these alone.
    std::vector<LtNat32> extra;
    bool extraSet = false;
};

// Each thread's own construction.
thread_local State g;

bool Tolerant()
{
    RlPolygonalControls *c = RlPolygonalControlsGet();
    // With no controls to consult, degenerate input counts as a failure.
    return c && (c->toleranceFlags & 1);
}

// A check-flags word a caller on this thread set for its constructions, in
// place of the module's control.
thread_local bool t_checkOverride = false;
thread_local LtNat32 t_checkFlags = 0;

LtNat32 CheckFlags()
{
    // This thread's override hides the control completely, even when its flags are 0.
    if (t_checkOverride)
        return t_checkFlags;
    RlPolygonalControls *c = RlPolygonalControlsGet();
    return c ? c->checkFlags : 0;
}

// Used for degenerate input. Failures to allocate raise the count directly, whatever the tolerance
// flag says.
void CountUnlessTolerant()
{
    if (!Tolerant())
        ++g.failures;
}

void DropOpenRing()
{
    if (g.open)
        LiVertexReferenceDestroy(g.primitive, reinterpret_cast<LtReference *>(g.open), 0);
    g.open = nullptr;
    g.openCount = 0;
}

void DropLoops()
{
    RlPolygonalLoopsDrop(g.primitive, g.loops, true);
    g.loops = nullptr;
}

bool EdgesPhase()
{
    return g.phase == Phase::Edges || g.phase == Phase::EdgesEnded;
}

// The common opening of every call but the begin: a poisoned or idle
// construction fails (and counts one more failure).
bool Prologue(LtStatus *status)
{
    if (g.failures != 0) {
        ++g.failures;
        *status = kFailed;
        return false;
    }
    if (g.phase == Phase::Idle) {
        // The failure counted here makes the calls that follow fail by the first test, until a
        // begin resets the count or an end clears it.
        g.failures = 1;
        *status = kFailed;
        return false;
    }
    return true;
}

// Finds the vertices again along the chain after the contents changed.
void VerticesReread()
{
    LtPrimitive p = g.primitive;
    // The chain is in creation order, so each vertex regains its old place and the numbers in the
    // key table stay valid although the records have moved.
    g.vertices.clear();
    void *first = RlModelFirst(p, LI_PROP_PRIM_VERTS);
    for (void *v = first; v;) {
        g.vertices.push_back(v);
        v = RlModelNext(p, v, LI_PROP_VERT_NEXT);
        // The chain is circular; coming back to the first vertex ends the walk.
        if (v == first)
            break;
    }
}

LtStatus ContentsSet(LtContents contents)
{
    const LtStatus status = LiPrimitiveSetContents(g.primitive, contents);
    // Done whatever the status, since the old pointers may no longer hold.
    VerticesReread();
    // Polygons moved too; nothing links after the anchor once the contents
    // widen at the end, so only the count of polygons made is kept.
    g.anchor = nullptr;
    return status;
}

void *VertexOf(LtGenericPtr key)
{
    // A null key, an unknown key and a place beyond the vertices all answer null.
    if (!key)
        return nullptr;
    auto found = g.keys.find(reinterpret_cast<uintptr_t>(key));
    return found == g.keys.end() || found->second >= g.vertices.size() ? nullptr : g.vertices[found->second];
}

// Links a polygon into the chain: the first becomes the anchor and the
// primitive's entry; each later one goes directly after the anchor.
void LinkPolygon(void *polygon)
{
    LtPrimitive p = g.primitive;
    if (!g.anchor) {
        if (g.polygonsMade == 0 || !RlModelFirst(p, LI_PROP_PRIM_POLYS)) {
            // A lone polygon links to itself, which keeps the chain circular from the start.
            RlModelSetLink(p, polygon, LI_PROP_POLY_NEXT, polygon);
            RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, polygon);
            g.anchor = polygon;
            ++g.polygonsMade;
            return;
        }
        // Polygons exist but a contents change cleared the anchor, so the chain's present entry
        // takes over.
        g.anchor = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    }
    // Going in directly behind the anchor needs no walk to the tail, but it changes the order:
    // polygons 1, 2, 3 end up chained as 1, 3, 2.
    void *after = RlModelLink(p, g.anchor, LI_PROP_POLY_NEXT);
    RlModelSetLink(p, polygon, LI_PROP_POLY_NEXT, after ? after : g.anchor);
    RlModelSetLink(p, g.anchor, LI_PROP_POLY_NEXT, polygon);
    ++g.polygonsMade;
}

void EntryToAnchor()
{
    if (g.anchor)
        RlModelSetLink(g.primitive, g.primitive->record, LI_PROP_PRIM_POLYS, g.anchor);
}

// A polygon of a strip or of separate triangles over the given corners.
LtStatus StripPolygon(void *const *corners, int count)
{
    LtPrimitive p = g.primitive;
    RlGenericReference *ring = nullptr;
    for (int i = 0; i < count; ++i) {
        RlGenericReference *r = LiGenericReferenceCreate(corners[i]);
        if (!r) {
            if (ring)
                LiGenericReferenceDestroy(ring, nullptr);
            ++g.failures;
            // A quadrilateral strip answers 0 here; the failure shows through the count at the
            // next call.
            return g.type == 3 ? 0 : kNoMemory;
        }
        ring = LiGenericReferenceAppend(ring, r);
    }
    void *polygon = LiPolygonCreate(p);
    if (!polygon || !RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring)) {
        if (polygon)
            LiPolygonDestroy(p, polygon);
        // The ring is not yet tied to a polygon and has to be freed by itself. The paths after the
        // link destroy only the polygon.
        LiGenericReferenceDestroy(ring, nullptr);
        ++g.failures;
        return g.type == 3 ? 0 : kNoMemory;
    }
    if ((CheckFlags() & 4) && RlPolygonalRingCoincides(p, ring)) {
        LiPolygonDestroy(p, polygon);
        CountUnlessTolerant();
        return kFailed;
    }
    const LtStatus status = RlPolygonalPlaneReset(p, polygon);
    // Bit 2 means no usable plane, as with a degenerate polygon. It is dropped before being
    // linked, so the chain never holds it.
    if (status & 2) {
        LiPolygonDestroy(p, polygon);
        CountUnlessTolerant();
        return status;
    }
    LinkPolygon(polygon);
    return 0;
}

LtStatus Consume(void *v)
{
    switch (g.type) {
    case 0:
    case 1: {
        RlGenericReference *r = LiGenericReferenceCreate(v);
        if (!r) {
            ++g.failures;
            return kNoMemory;
        }
        // Types 0 and 1 merely collect corners; the polygon is made when the ring is closed.
        g.open = LiGenericReferenceAppend(g.open, r);
        ++g.openCount;
        return 0;
    }
    case 2: {
        if (!g.strip[0] || !g.strip[1]) {
            g.strip[g.strip[0] ? 1 : 0] = v;
            return 0;
        }
        // Vertices 0 to 4 give triangles 0 1 2, then 2 1 3, then 2 3 4. The new vertex replaces
        // the two kept corners in turn, which holds the winding the same along the strip.
        void *corners[3] = {g.strip[0], g.strip[1], v};
        const LtStatus status = StripPolygon(corners, 3);
        // Done even when the triangle was dropped, so one degenerate triangle does not put the
        // rest of the strip out of step.
        g.strip[g.parity ? 1 : 0] = v;
        g.parity = !g.parity;
        return status;
    }
    case 3: {
        for (void *&slot : g.strip)
            if (!slot) {
                slot = v;
                return 0;
            }
        // Vertices 0 to 7 give the rings 0 1 2 3, then 3 2 5 4, then 4 5 6 7. The swap on every
        // second one makes neighbours run along their shared edge in opposite directions.
        void *corners[4] = {g.strip[0], g.strip[1], g.strip[2], v};
        if (g.parity)
            std::swap(corners[2], corners[3]);
        const LtStatus status = StripPolygon(corners, 4);
        // The last two vertices become the first two corners of the next quadrilateral, their
        // order depending on the parity; the third slot is emptied for the next vertex.
        void *c = g.strip[2];
        if (!g.parity) {
            g.strip[0] = v;
            g.strip[1] = c;
        } else {
            g.strip[0] = c;
            g.strip[1] = v;
        }
        g.strip[2] = nullptr;
        g.parity = !g.parity;
        return status;
    }
    default: {
        if (!g.strip[0] || !g.strip[1]) {
            g.strip[g.strip[0] ? 1 : 0] = v;
            return 0;
        }
        void *corners[3] = {g.strip[0], g.strip[1], v};
        // Cleared before the triangle is made, so the next three vertices start afresh whether or
        // not this one succeeds.
        g.strip[0] = g.strip[1] = nullptr;
        return StripPolygon(corners, 3);
    }
    }
}

void AddLoop(RlPolygonalLoop *loop)
{
    if (!g.loops) {
        g.loops = loop;
        loop->next = loop;
    } else {
        // Inserting behind the entry leaves the outer boundary first: closing A, B, C gives A, C,
        // B.
        loop->next = g.loops->next;
        g.loops->next = loop;
    }
}

LtStatus EndLoopInner()
{
    if (!g.internal && g.phase != Phase::LoopOpen)
        return kRefused;
    LtPrimitive p = g.primitive;
    // Fewer than three corners enclose nothing; flag 2 also turns away a ring whose corners all
    // coincide.
    if (g.openCount < 3 || ((CheckFlags() & 2) && RlPolygonalRingCoincides(p, g.open))) {
        CountUnlessTolerant();
        DropOpenRing();
        return kFailed;
    }
    RlPolygonalLoop *loop = RlPolygonalLoopTake(p, g.open);
    if (!loop) {
        ++g.failures;
        return kNoMemory;
    }
    // The loop record is released first and the ring afterwards through g.open, which is why
    // g.open is cleared only once the loop has been accepted.
    if (RlPolygonalLoopPlane(p, loop, g.normal) & 2) {
        RlPolygonalLoopRelease(loop);
        CountUnlessTolerant();
        DropOpenRing();
        return kFailed;
    }
    AddLoop(loop);
    g.open = nullptr;
    g.openCount = 0;
    // The next new vertex finds closed loops and moves the phase on to LoopOpen.
    g.phase = Phase::PolygonOpen;
    return 0;
}

LtStatus EndLoopInternal()
{
    // The former value is restored rather than cleared because LiPolygonalBeginPolygon may already
    // have set the flag around this call.
    const bool was = g.internal;
    g.internal = true;
    const LtStatus status = EndLoopInner();
    g.internal = was;
    return status;
}

LtStatus Abandon()
{
    // The primitive itself is kept; with a failure counted, no later call adds to it, and the next
    // begin discards it.
    DropOpenRing();
    DropLoops();
    g.phase = Phase::Begun;
    return kFailed;
}

// After a dropped polygon: the chain's entry is the anchor again.
LtStatus Finish(bool edges)
{
    LtPrimitive p = g.primitive;
    // With merged holes the edge ring is made here, at the last close; LiPolygonalBeginEdges makes
    // it itself when there were none.
    if (edges && g.holes) {
        const LtNat32 id = LI_PROP_PRIM_EDGES;
        LtContents wider = LiContentsUnion(p->contents, 1, &id);
        if (wider && ContentsSet(wider) == 0)
            LiPrimitiveResetProperty(g.primitive, LI_PROP_PRIM_EDGES);
    }
    DropOpenRing();
    DropLoops();
    g.phase = Phase::Begun;
    return 0;
}

// A dropped polygon in the tolerant mode goes on without it; otherwise the
// construction is abandoned.
LtStatus DropOrAbandon(bool edges)
{
    CountUnlessTolerant();
    // The count may come from the line above, so this is where the tolerant and the strict mode
    // part.
    if (g.failures != 0)
        return Abandon();
    EntryToAnchor();
    return Finish(edges);
}

LtStatus ClosePolygon(bool link, bool edges)
{
    LtPrimitive p = g.primitive;
    // Called with link set at the end of a mesh, having no open corners is normal once loops or
    // polygons exist. A single polygon, closed without link, always needs three.
    if (g.openCount < 3 && !(link && (g.loops || g.polygonsMade))) {
        CountUnlessTolerant();
        return Abandon();
    }
    // Everything was closed before; only the finishing work is left.
    if (!g.open && !g.loops)
        return Finish(edges);
    if ((CheckFlags() & 2) && g.open && g.loops && RlPolygonalRingCoincides(p, g.open)) {
        CountUnlessTolerant();
        if (g.failures != 0)
            return Abandon();
        // The last hole is dropped and the loops closed before it still make the polygon.
        DropOpenRing();
    }
    if ((CheckFlags() & 4) && g.open && !g.loops && RlPolygonalRingCoincides(p, g.open)) {
        CountUnlessTolerant();
        if (g.failures != 0)
            return Abandon();
        DropOpenRing();
        return Finish(edges);
    }
    void *polygon = LiPolygonCreate(p);
    if (!polygon) {
        ++g.failures;
        return kNoMemory;
    }
    // The open ring is the last hole of a polygon whose earlier loops are closed, so it joins them
    // before the merge.
    if (g.open && g.loops) {
        RlPolygonalLoop *loop = RlPolygonalLoopTake(p, g.open);
        if (!loop) {
            LiPolygonDestroy(p, polygon);
            ++g.failures;
            return kNoMemory;
        }
        if (RlPolygonalLoopPlane(p, loop, g.normal) & 2) {
            RlPolygonalLoopRelease(loop);
            LiPolygonDestroy(p, polygon);
            return DropOrAbandon(edges);
        }
        AddLoop(loop);
        g.open = nullptr;
        g.openCount = 0;
    } else if (g.open) {
        if (!RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, g.open)) {
            LiPolygonDestroy(p, polygon);
            ++g.failures;
            return kNoMemory;
        }
        // The ring now hangs on the polygon. Cleared before the plane check, so that dropping the
        // polygon does not free the ring a second time.
        g.open = nullptr;
        g.openCount = 0;
        if (RlPolygonalPlaneReset(p, polygon) & 2) {
            LiPolygonDestroy(p, polygon);
            return DropOrAbandon(edges);
        }
    }
    if (g.loops) {
        // A loop that links to itself is alone and needs no merging; otherwise the merge joins all
        // of them into one ring.
        if (g.loops->next != g.loops) {
            g.holes = true;
            if (RlPolygonalMergeLoops(p, &g.loops) != 0) {
                LiPolygonDestroy(p, polygon);
                return DropOrAbandon(edges);
            }
        }
        RlGenericReference *ring = g.loops->head;
        if (!RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring)) {
            LiPolygonDestroy(p, polygon);
            ++g.failures;
            return Abandon();
        }
        // Only the loop record goes; its ring belongs to the polygon from here on.
        RlPolygonalLoopRelease(g.loops);
        g.loops = nullptr;
        if (RlPolygonalPlaneReset(p, polygon) & 2) {
            LiPolygonDestroy(p, polygon);
            return DropOrAbandon(edges);
        }
    }
    if (link)
        LinkPolygon(polygon);
    // The entry moves to the polygon just closed. The chain is circular, so the others are still
    // reached from it, and EntryToAnchor moves it back if a later polygon is dropped.
    RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, polygon);
    // LinkPolygon has already counted a linked polygon.
    if (!link)
        ++g.polygonsMade;
    return Finish(edges);
}

// Lets go of everything the state holds for the construction.
void Discard()
{
    // The ring and the loops go first because dropping them needs the primitive they were built
    // for.
    DropOpenRing();
    DropLoops();
    if (g.primitive)
        LiPrimitiveDestroy(g.primitive);
    g.primitive = nullptr;
    g.extra.clear();
    g.extraSet = false;
    g.vertices.clear();
    if (g.keysUsed) {
        g.keys.clear();
        g.keys.reserve(kKeyBuckets);
        g.keysUsed = false;
    }
}

// Finishes the polygons at the edges phase or the end: 2 in the answer
// means the primitive is not usable.
LtStatus FinishPolygons()
{
    // The strips and separate triangles linked their polygons as the vertices came in, so for them
    // it only matters that at least one was made.
    if (g.type == 0)
        return ClosePolygon(true, true);
    if (g.type == 1)
        return ClosePolygon(false, true);
    return g.polygonsMade ? 0 : kFailed;
}

} // namespace

LtStatus RlPolygonalStateInitialise()
{
    // Concerns the calling thread's state alone. Other threads start from the member defaults, and
    // LiPrimitiveBeginPolygonal does not ask for this call.
    if (g.made)
        return 0x40000002;
    g = State{};
    g.keys.reserve(kKeyBuckets);
    g.made = true;
    return 0;
}

LtStatus RlPolygonalStateTerminate()
{
    if (!g.made)
        return 0x40000002;
    // Has to come before the state is overwritten, or the unfinished primitive would be lost
    // without being freed.
    Discard();
    g = State{};
    return 0;
}

LtStatus LiPrimitiveBeginPolygonal(LtNat32 type)
{
    // An unfinished construction is thrown away, even if the new type turns out to be invalid.
    Discard();
    g.failures = 0;
    g.strip[0] = g.strip[1] = g.strip[2] = nullptr;
    g.parity = g.internal = g.holes = g.block = false;
    g.anchor = nullptr;
    g.polygonsMade = 0;
    g.normal[0] = g.normal[1] = g.normal[2] = 0;
    g.formFixed = g.withNormals = false;
    if (type > 4) {
        g.phase = Phase::Idle;
        return kBadType;
    }
    g.type = type;
    // A single polygon is created as kind 1; the four other types all build kind 3.
    LtContents contents = RlPolygonalCreationContents(type == 1 ? 1 : 3, 0, nullptr);
    g.primitive = contents ? LiPrimitiveCreate(contents, type == 1 ? 1 : 3) : nullptr;
    if (!g.primitive) {
        g.phase = Phase::Idle;
        return kNoMemory;
    }
    g.phase = Phase::Begun;
    return 0;
}

LtStatus LiPolygonalSetProperties(LtNat32 count, LtNat32 ids[])
{
    LtStatus status = 0;
    if (!Prologue(&status))
        return status;
    // Properties can be declared once, before the first vertex, polygon or vertex block.
    if (g.phase != Phase::Begun || g.block || !g.vertices.empty() || g.polygonsMade || g.extraSet ||
        !g.primitive)
        return kRefused;
    if (count == 0 || !ids)
        return kFailed;
    // All ids are checked before anything is stored, so one bad id leaves the construction
    // unchanged. For instance 0x412 passes and 0x312 does not.
    for (LtNat32 i = 0; i < count; ++i)
        if ((ids[i] & 0x700) != 0x400)
            return kFailed;
    g.extra.assign(ids, ids + count);
    g.extraSet = true;
    LtContents wider = LiContentsUnion(g.primitive->contents, count, ids);
    if (!wider)
        return kNoMemory;
    status = ContentsSet(wider);
    if (status) {
        ++g.failures;
        return status;
    }
    return 0;
}

LtStatus LiPolygonalBeginAddVertices(void)
{
    LtStatus status = 0;
    if (!Prologue(&status))
        return status;
    // Blocks do not nest, and the edges phase takes no more vertices.
    if (g.block || EdgesPhase())
        return kRefused;
    g.block = true;
    return 0;
}

LtStatus LiPolygonalEndAddVertices(void)
{
    LtStatus status = 0;
    if (!Prologue(&status))
        return status;
    if (!g.block || EdgesPhase())
        return kRefused;
    g.block = false;
    return 0;
}

LtStatus LiPolygonalAddNewVertex(LtGenericPtr key, LtPoint *position, LtVector *normal)
{
    LtStatus status = 0;
    if (!Prologue(&status))
        return status;
    if (EdgesPhase())
        return kRefused;
    LtPrimitive p = g.primitive;
    // The first vertex decides: given a normal, the vertices are widened to hold one; given none,
    // normals passed with later vertices are ignored.
    if (!g.formFixed) {
        g.formFixed = true;
        if (normal) {
            const LtNat32 id = LI_PROP_VERT_NORMAL;
            LtContents wider = LiContentsUnion(p->contents, 1, &id);
            if (!wider) {
                ++g.failures;
                return kFailed;
            }
            const LtStatus set = ContentsSet(wider);
            if (set & 2) {
                ++g.failures;
                return set;
            }
            g.withNormals = true;
        }
    }
    void *v = LiVertexCreate(p);
    if (!v) {
        ++g.failures;
        return kNoMemory;
    }
    if (double *w = RlModelDoubles(p, v, LI_PROP_VERT_WORLD); w && position)
        std::memcpy(w, *position, sizeof(LtPoint));
    if (g.withNormals)
        if (double *n = RlModelDoubles(p, v, LI_PROP_VERT_NORMAL)) {
            // A vertex without a normal in a construction that has them points along +z.
            static const double kUp[3] = {0, 0, 1};
            std::memcpy(n, normal ? *normal : kUp, sizeof(LtVector));
        }
    // The chain runs in creation order and comes round to the first vertex.
    void *first = g.vertices.empty() ? v : g.vertices.front();
    // The new vertex is linked to the first before the last is linked to it, so the chain is
    // closed at every step. The very first vertex links to itself and becomes the primitive's
    // entry.
    if (!RlModelSetLink(p, v, LI_PROP_VERT_NEXT, first) ||
        (g.vertices.empty() ? !RlModelSetLink(p, p->record, LI_PROP_PRIM_VERTS, v)
                            : !RlModelSetLink(p, g.vertices.back(), LI_PROP_VERT_NEXT, v))) {
        LiVertexDestroy(p, v);
        ++g.failures;
        return kNoMemory;
    }
    g.vertices.push_back(v);
    if (key) {
        // A key used again now names the newer vertex; corners already made keep the older one.
        g.keys[reinterpret_cast<uintptr_t>(key)] = LtNat32(g.vertices.size() - 1);
        g.keysUsed = true;
    }
    // Vertices of a block are filed only; they become corners through LiPolygonalAddVertexRef.
    if (g.block)
        return status;
    status |= Consume(v);
    if (g.phase == Phase::Begun)
        g.phase = Phase::PolygonOpen;
    else if (g.loops)
        g.phase = Phase::LoopOpen;
    return status;
}

LtStatus LiPolygonalAddVertexRef(LtGenericPtr key)
{
    LtStatus status = 0;
    if (!Prologue(&status))
        return status;
    if (g.block || EdgesPhase())
        return kRefused;
    void *v = VertexOf(key);
    // An unknown key fails this call alone. No failure is counted, so the construction stays
    // usable.
    if (!v)
        return kFailed;
    // The phase stays as it was, unlike with a new vertex. A further hole made of references
    // therefore needs LiPolygonalBeginLoop before LiPolygonalEndLoop will take it.
    return Consume(v);
}

LtStatus LiPolygonalAddVertexData(LtGenericPtr key, LtNat32 id, LtData *value)
{
    LtStatus status = 0;
    if (!Prologue(&status))
        return status;
    bool declared = false;
    for (LtNat32 each : g.extra)
        declared = declared || each == id;
    // A null key means the newest vertex, while an unknown key is an error.
    void *v = key ? VertexOf(key) : (g.vertices.empty() ? nullptr : g.vertices.back());
    if (!declared || !value || !v)
        return kFailed;
    return LiVertexSetProperty(g.primitive, v, id, value);
}

LtStatus LiPolygonalSetCovert(LtGenericPtr key, LtGenericPtr covertKey)
{
    LtStatus status = 0;
    if (!Prologue(&status))
        return status;
    bool declared = false;
    for (LtNat32 each : g.extra)
        declared = declared || each == LI_PROP_VERT_COVERT;
    void *v = key ? VertexOf(key) : (g.vertices.empty() ? nullptr : g.vertices.back());
    // Here a null key names nothing and the call fails; the newest vertex is the default for the
    // first key only.
    void *covert = VertexOf(covertKey);
    if (!declared || !v || !covert)
        return kFailed;
    // The covert is a link: the record holds a key naming the vertex.
    return RlModelSetLink(g.primitive, v, LI_PROP_VERT_COVERT, covert) ? 0 : 0x20000006;
}

LtStatus LiPolygonalBeginPolygon(void)
{
    LtStatus status = 0;
    if (!Prologue(&status))
        return status;
    if (g.type != 0 || g.block || EdgesPhase())
        return kRefused;
    // A polygon still collecting corners is ended on the caller's behalf, and its status becomes
    // this call's answer.
    if (g.open) {
        g.internal = true;
        status = LiPolygonalEndPolygon();
        g.internal = false;
    }
    g.phase = Phase::PolygonOpen;
    return status;
}

LtStatus LiPolygonalEndPolygon(void)
{
    LtStatus status = 0;
    if (!Prologue(&status))
        return status;
    if (g.type != 0 || g.block || EdgesPhase())
        return kRefused;
    if (g.open) {
        status = EndLoopInternal();
        // The last ring of the polygon was dropped: the loops closed before
        // it go with it, so none of them joins the next polygon.
        if (status)
            DropLoops();
    }
    // The edge ring is not made yet, as more polygons may follow; the final close asks for it.
    if (status == 0 && g.failures == 0)
        status = ClosePolygon(true, false);
    g.normal[0] = g.normal[1] = g.normal[2] = 0;
    g.phase = Phase::Begun;
    return status;
}

LtStatus LiPolygonalBeginLoop(void)
{
    LtStatus status = 0;
    if (!Prologue(&status))
        return status;
    if (g.block || EdgesPhase())
        return kRefused;
    if (g.type == 1) {
        // A single polygon cannot have holes, so the corners collected so far are dropped as well.
        CountUnlessTolerant();
        DropOpenRing();
        return kFailed;
    }
    if (g.type != 0)
        return kNoLoops;
    if (g.open)
        status = EndLoopInternal();
    // A closed loop exists, either from the line above or from before, so the next corners form a
    // hole. This holds even if the ring just closed was dropped.
    if (g.loops) {
        g.phase = Phase::LoopOpen;
        return status;
    }
    // A hole without an outer boundary counts as a failure in the tolerant mode too.
    ++g.failures;
    DropOpenRing();
    return kFailed;
}

LtStatus LiPolygonalEndLoop(void)
{
    LtStatus status = 0;
    if (!Prologue(&status))
        return status;
    if (g.block || EdgesPhase())
        return kRefused;
    if (g.type == 1) {
        CountUnlessTolerant();
        DropOpenRing();
        return kFailed;
    }
    if (g.type != 0)
        return kNoLoops;
    // The phase check applies here, so the outer ring is refused; it is closed by
    // LiPolygonalBeginLoop or LiPolygonalEndPolygon.
    return EndLoopInner();
}

LtStatus LiPolygonalBeginEdges(void)
{
    LtStatus status = 0;
    if (!Prologue(&status))
        return status;
    if (EdgesPhase())
        return kRefused;
    // Nothing usable was made, yet the answer is 0; the state goes idle and the next call reports
    // the failure.
    if (!g.primitive || (FinishPolygons() & 2)) {
        Discard();
        g.phase = Phase::Idle;
        return 0;
    }
    g.phase = Phase::Edges;
    if (!g.holes) {
        const LtNat32 id = LI_PROP_PRIM_EDGES;
        LtContents wider = LiContentsUnion(g.primitive->contents, 1, &id);
        if (wider && ContentsSet(wider) == 0)
            LiPrimitiveResetProperty(g.primitive, LI_PROP_PRIM_EDGES);
    }
    return 0;
}

LtStatus LiPolygonalSetEdgeFlag(LtGenericPtr key1, LtGenericPtr key2, LtBitfield flags)
{
    LtStatus status = 0;
    if (!Prologue(&status))
        return status;
    if (g.phase != Phase::Edges)
        return kRefused;
    // Unknown keys are passed over without an error.
    void *v1 = VertexOf(key1), *v2 = VertexOf(key2);
    if (!v1 || !v2)
        return 0;
    LtPrimitive p = g.primitive;
    void *first = RlModelFirst(p, LI_PROP_PRIM_EDGES);
    // Each call walks the edge ring from its start, so the cost grows with the number of edges.
    for (void *e = first; e;) {
        auto *node = static_cast<RlGenericReference *>(RlModelLink(p, e, LI_PROP_EDGE_VREFS));
        // An edge matches in either direction, and the walk stops at the first match.
        if (node &&
            ((node->data == v1 && node->next->data == v2) || (node->data == v2 && node->next->data == v1))) {
            if (unsigned char *place = RlModelPlace(p, e, LI_PROP_EDGE_FLAGS)) {
                LtNat32 word = 0;
                std::memcpy(&word, place, sizeof word);
                // Flags are added to those already set; this call cannot clear any.
                word |= flags;
                std::memcpy(place, &word, sizeof word);
            }
            return 0;
        }
        e = RlModelNext(p, e, LI_PROP_EDGE_NEXT);
        if (e == first)
            break;
    }
    return 0;
}

LtStatus LiPolygonalEndEdges(void)
{
    LtStatus status = 0;
    if (!Prologue(&status))
        return status;
    if (g.phase != Phase::Edges)
        return kRefused;
    g.phase = Phase::EdgesEnded;
    return 0;
}

LtPrimitive LiPrimitiveEndPolygonal(void)
{
    g.block = false;
    if (g.failures != 0) {
        // The unfinished primitive stays with the state and is freed by the next begin or by the
        // terminate call.
        g.failures = 0;
        g.phase = Phase::Idle;
        return nullptr;
    }
    if (g.phase == Phase::Idle) {
        g.failures = 1;
        return nullptr;
    }
    // After the edges phase the polygons are finished and the edge ring,
    // with its flags, goes out with the primitive.
    if (!EdgesPhase() && (FinishPolygons() & 2)) {
        Discard();
        g.phase = Phase::Idle;
        return nullptr;
    }
    LtPrimitive p = g.primitive;
    // Ownership passes to the caller; left in place, the pointer would be destroyed by the next
    // Discard.
    g.primitive = nullptr;
    g.phase = Phase::Idle;
    DropOpenRing();
    DropLoops();
    g.vertices.clear();
    if (p)
        LiPrimitiveResetProperty(p, LI_PROP_PRIM_BOUNDS);
    return p;
}

void RlPolygonalCheckFlagsOverride(bool on, LtNat32 flags)
{
    // Both words are thread-local, so a worker sets its own flags without locking and must switch
    // them off itself.
    t_checkOverride = on;
    t_checkFlags = flags;
}

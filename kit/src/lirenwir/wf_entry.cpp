// The wireframe renderer's entry, controls, interpreter stub and its one
// pass: the walk of the primitive list, classifying what it meets against
// the view, expanding what is not drawn directly and drawing outlines,
// flagged edges and boxes either through the driver (inside the view) or
// as world-space paths (across the view's border).
#include "lirenwir.h"

#include "RlLineDriver.h"
#include "dr_drivr.h"
#include "ge_model.h"
#include "ligeom.h"
#include "limemman.h"
#include "liview.h"
#include "rn_frame.h"
#include "ss_vmstb.h"

#include <cstring>
#include <new>

namespace
{

// Tested against an edge's own flag word. kFeatureEdges holds two bits, 0x200 and 0x80, and either
// one is enough to match.
constexpr LtNat32 kEdgeHidden = 0x20, kFeatureEdges = 0x280;
// Tested against the primitive's flag word, so 0x200 here has nothing to do with the 0x200 bit
// inside kFeatureEdges.
constexpr LtNat32 kTransformed = 0x200, kOpen = 0x800, kEdgesBuilt = 0x100;
constexpr LtNat32 kExpansionFlags = 33;
constexpr LtNat32 kLinePrimitive = 0x404;
constexpr LtNat32 kVmRegister = 0x9A0014, kVmLookup = 0x9A0016;

// The values are those LiViewClassifyScreenPoints returns, since Classify casts its result
// straight to this type. Renumbering them would break that cast.
enum Mode : LtNat32
{
    kOutside = 0,
    kCrossing = 1,
    kInside = 2
};

using Driver = RlLineDriver;

// The module's single state, reached through g_state. The three controls last from pass to pass,
// while the pointers and the driver's callbacks are borrowed and taken again by FetchDriver.
struct State
{
    LtBoolean boxes = 0;
    // Levels of expansion still allowed. A negative value sets no limit, because it is counted
    // down and so moves away from the 0 at which DrawPrimitive stops expanding.
    LtInt32 depth = -1;
    LtBoolean allEdges = 0;
    const LtNat32 *pixelBounds = nullptr;
    LtNat32 *statusWord = nullptr;
    Driver driver;
};

State *g_state = nullptr;

// Runs at each Update and at the start of each pass. The status word and the pixel bounds may both
// come back null, so their users test them first.
void FetchDriver(State *s)
{
    RlLineDriverFetch(s->driver);
    s->statusWord = RlLineStatusWord();
    LtData bounds{};
    s->pixelBounds =
        LiViewParamGet(9, &bounds) == 0 ? static_cast<const LtNat32 *>(bounds.value.ptr) : nullptr;
}

// Polled by Walk on entry and after each primitive. It returns kRlRenderInterrupted once either
// the host's status word or the driver's callback asks for a stop, and 0 otherwise.
LtStatus Interrupted(State *s)
{
    if (s->statusWord && (*s->statusWord & kRlRenderInterruptBit))
        return kRlRenderInterrupted;
    if (s->driver.interrupt && s->driver.interrupt() != 0) {
        // Recording the driver's request in the status word makes the next poll stop at the first
        // test, even if the callback answers 0 by then.
        if (s->statusWord)
            *s->statusWord |= kRlRenderInterruptBit;
        return kRlRenderInterrupted;
    }
    return 0;
}

// One drawing: a run of points that either goes to the view as a path
// (crossing mode, world points) or to the driver as a polyline of
// two-point image primitives (inside mode, projected points).
class Pen
{
public:
    // The mode is fixed for the pen's life. Nothing is opened until the first point arrives, so a
    // pen that gets no points sends no begin or end.
    Pen(State *s, Mode mode) : m_s(s), m_mode(mode) {}
    ~Pen() { End(); }

    // Takes three world coordinates. Crossing mode passes them on unprojected, as clipping is left
    // to the view; inside mode projects them and goes on through Screen.
    void Point(const double *world)
    {
        if (m_mode == kCrossing) {
            if (!m_open) {
                LiPathBegin();
                m_open = true;
            }
            LiPathPoint3(world);
            return;
        }
        double screen[4];
        LiViewProjectWorldToScreen(world, screen);
        Screen(screen);
    }

    // Takes four doubles, already projected. In inside mode n points give n - 1 line primitives:
    // the first is just remembered, and each later one is joined to the point before it.
    void Screen(const double *screen)
    {
        if (m_mode == kCrossing) {
            if (!m_open) {
                LiPathBegin();
                m_open = true;
            }
            LiPathPoint4(screen);
            return;
        }
        if (!m_open) {
            if (m_s->driver.polylineBegin)
                m_status |= m_s->driver.polylineBegin(0);
            m_open = true;
            m_have = false;
        }
        if (m_have && m_s->driver.imagePrimitive) {
            // The driver's point list takes pointers to non-const doubles, hence the cast.
            double *points[2] = {m_last, const_cast<double *>(screen)};
            const LtDriverPointList list = {nullptr, points};
            m_status |= m_s->driver.imagePrimitive(kLinePrimitive, 2, &list);
        }
        // Copied rather than pointed to, because callers pass a local buffer that is gone or
        // overwritten by the next point.
        std::memcpy(m_last, screen, sizeof m_last);
        m_have = true;
    }

    // Closes the current run, after which the next point opens a new one, so one pen can draw
    // several separate paths. Calling it with nothing open does nothing, which lets the destructor
    // repeat it.
    void End()
    {
        if (!m_open)
            return;
        m_open = false;
        m_have = false;
        if (m_mode == kCrossing)
            LiPathEnd();
        else if (m_s->driver.polylineEnd)
            m_status |= m_s->driver.polylineEnd();
    }

    // The driver callbacks' results ORed together. Callers call End before reading it, since
    // polylineEnd's result would otherwise arrive in the destructor, after the return value was
    // taken.
    LtStatus Status() const { return m_status; }

private:
    State *m_s;
    Mode m_mode;
    bool m_open = false, m_have = false;
    double m_last[4] = {};
    LtStatus m_status = 0;
};

// A box given as x0 x1 y0 y1 z0 z1, drawn as one path of sixteen corners
// that visits all twelve sides.
LtStatus DrawBox(State *s, const double *b, Mode mode)
{
    // Each entry picks the low (0) or high (1) value of x, y and z: {0, 1, 1} reads b[0], b[3] and
    // b[5]. Sixteen corners give fifteen segments, so three of the twelve sides are traced twice
    // to keep the path unbroken.
    static const int kCorners[16][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0},
                                        {1, 0, 1}, {1, 1, 1}, {1, 1, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                        {0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}};
    Pen pen(s, mode == kOutside ? kInside : mode);
    for (const auto &c : kCorners) {
        const double world[3] = {b[c[0]], b[2 + c[1]], b[4 + c[2]]};
        double screen[4];
        LiViewProjectWorldToScreen(world, screen);
        pen.Screen(screen);
    }
    pen.End();
    return pen.Status();
}

// Projects the eight corners of a box, laid out as for DrawBox, into 8 x 4 doubles and lets the
// view judge them together.
Mode Classify(const double *b)
{
    double points[32];
    int n = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                const double world[3] = {b[i], b[2 + j], b[4 + k]};
                LiViewProjectWorldToScreen(world, points + 4 * n++);
            }
    return static_cast<Mode>(LiViewClassifyScreenPoints(8, points));
}

// The vertex's world position, or null for a null vertex. Callers leave out a corner that has
// none, and the line then runs on to the next corner.
const double *World(LtPrimitive p, void *vertex)
{
    return vertex ? RlModelDoubles(p, vertex, LI_PROP_VERT_WORLD) : nullptr;
}

// A polygon's (or polyline's) corners in ring order, the first again at
// the end of a closed one.
LtStatus DrawOutline(State *s, LtPrimitive p, void *polygon, bool closed, Mode mode)
{
    // The ring is circular and is entered at ring->next, which is therefore both the first corner
    // and the one repeated to close the outline. Four corners give four segments when closed and
    // three when open.
    RlGenericReference *ring = RlPolygonRing(p, polygon);
    if (!ring)
        return 0;
    Pen pen(s, mode);
    RlGenericReference *n = ring->next;
    do {
        if (const double *w = World(p, n->data))
            pen.Point(w);
        n = n->next;
    } while (n != ring->next);
    if (closed)
        if (const double *w = World(p, ring->next->data))
            pen.Point(w);
    pen.End();
    return pen.Status();
}

// The primitive's edge ring: drawn edges that join make one path.
LtStatus DrawFlaggedEdges(State *s, LtPrimitive p, bool allEdges, Mode mode)
{
    void *entry = RlModelFirst(p, LI_PROP_PRIM_EDGES);
    if (!entry)
        return 0;
    Pen pen(s, mode);
    // The vertex at which the last drawn edge ended. Edges A-B, B-C, D-E come out as two paths, A
    // B C and D E. An edge joins only if its start is that vertex, so D-C after B-C begins a new
    // path.
    void *lastEnd = nullptr;
    LtNat32 guard = 0;
    for (void *e = entry; e && guard < 0x7FFFFFFF; ++guard) {
        const LtNat32 *flagsAt = reinterpret_cast<const LtNat32 *>(RlModelPlace(p, e, LI_PROP_EDGE_FLAGS));
        const LtNat32 flags = flagsAt ? *flagsAt : 0;
        // The hidden bit keeps an edge out even when the allEdges argument is set; the module's
        // own every-edge control overrides both tests.
        const bool drawn = (!(flags & kEdgeHidden) && (allEdges || (flags & kFeatureEdges))) || s->allEdges;
        auto *start = static_cast<RlGenericReference *>(RlModelLink(p, e, LI_PROP_EDGE_VREFS));
        if (drawn && start && start->next) {
            void *from = start->data, *to = start->next->data;
            if (from != lastEnd || !lastEnd) {
                pen.End();
                if (const double *w = World(p, from))
                    pen.Point(w);
            }
            if (const double *w = World(p, to))
                pen.Point(w);
            lastEnd = to;
        }
        e = RlModelNext(p, e, LI_PROP_EDGE_NEXT);
        // The edge ring is circular, so coming back to the entry ends the walk. The guard bounds
        // it if the ring never does.
        if (e == entry)
            break;
    }
    pen.End();
    return pen.Status();
}

// Gives back a primitive an expansion made (nothing for the others).
void ContractMember(void *data)
{
    LiPrimitiveContract(static_cast<_LtPrimitive *>(data));
}

// Declared ahead because Walk and DrawPrimitive call each other: expanding a primitive gives a
// list that is walked in turn.
LtStatus Walk(State *s, LtReference *list, Mode parent, LtInt32 depth);

// Draws one primitive, or expands it and walks its members one level deeper. A nonzero result
// makes the calling Walk stop.
LtStatus DrawPrimitive(State *s, LtPrimitive p, Mode parent, LtInt32 depth)
{
    const LtNat32 flags = LiPrimitiveGetFlags(p);
    const LtNat32 kind = flags & 0xF;
    double bounds[6] = {};
    if (flags & kTransformed)
        RlPrimitiveGetWorldBounds(p, bounds);
    else
        LiPrimitiveGetBounds(p, bounds);
    // Comes before the primitive is classified, so the box is drawn in the parent's mode.
    if (s->boxes && depth < 1)
        return DrawBox(s, bounds, parent);
    // Whatever lies in a box wholly inside the view is inside too, so only children of a crossing
    // parent need a test of their own.
    const Mode mode = parent == kCrossing ? Classify(bounds) : parent;
    if (mode == kOutside)
        return 0;
    // A transformed primitive is expanded whatever its kind, because the drawing below takes
    // vertex positions as they stand.
    const bool direct = !(flags & kTransformed) && (kind == 1 || kind == 3 || kind == 5 || kind == 6);
    if (!direct) {
        if (depth == 0)
            return 0;
        LtReference *members = LiPrimitiveExpand(p, nullptr, kExpansionFlags);
        LtStatus status = 0;
        if (members)
            status = Walk(s, members, mode, depth - 1);
        // The members the expansion made go with their list, once drawn.
        LiGenericReferenceDestroy(reinterpret_cast<RlGenericReference *>(members), ContractMember);
        return status;
    }
    LtData edgesProperty{};
    // The flag, the property call and a non-null pointer must all agree before the edge ring is
    // used; otherwise the outlines are drawn.
    const bool hasEdges = (flags & kEdgesBuilt) &&
                          LiPrimitiveGetProperty(p, LI_PROP_PRIM_EDGES, &edgesProperty) == 0 &&
                          edgesProperty.value.ptr;
    const bool closed = !(flags & kOpen);
    if (s->driver.primGeometry)
        s->driver.primGeometry(p->selfKey);
    // Kinds 1 and 5 are drawn from their first polygon alone, while kinds 3 and 6 go through the
    // whole polygon ring below.
    if (kind == 1 || kind == 5) {
        if (hasEdges)
            return DrawFlaggedEdges(s, p, true, mode);
        void *polygon = RlModelFirst(p, LI_PROP_PRIM_POLYS);
        return polygon ? DrawOutline(s, p, polygon, closed, mode) : 0;
    }
    LtStatus status = 0;
    // Without edge data a side shared by two polygons is drawn once for each: a cube gives 6 x 4 =
    // 24 segments, against 12 from its edges.
    if (!hasEdges) {
        void *entry = RlModelFirst(p, LI_PROP_PRIM_POLYS);
        LtNat32 guard = 0;
        for (void *polygon = entry; polygon && guard < 0x7FFFFFFF; ++guard) {
            status |= DrawOutline(s, p, polygon, closed, mode);
            polygon = RlModelNext(p, polygon, LI_PROP_POLY_NEXT);
            if (polygon == entry)
                break;
        }
        return status;
    }
    // With edge data the primitive's edges are drawn once each.
    return DrawFlaggedEdges(s, p, true, mode);
}

// Draws the members of a list in ring order and stops at the first nonzero status, be it an
// interrupt or a driver's result. The interrupt is polled before the outside test, so it is
// reported even when there is nothing to draw.
LtStatus Walk(State *s, LtReference *list, Mode parent, LtInt32 depth)
{
    if (LtStatus i = Interrupted(s))
        return i;
    if (parent == kOutside || !list)
        return 0;
    // RlRing's result is taken as the last member, so the walk starts at its next and ends on
    // coming round to it again.
    RlGenericReference *last = RlRing(list);
    RlGenericReference *n = last->next;
    LtNat32 guard = 0;
    do {
        if (n->data) {
            LtStatus status = DrawPrimitive(s, static_cast<LtPrimitive>(n->data), parent, depth);
            if (LtStatus i = Interrupted(s))
                status |= i;
            if (status)
                return status;
        }
        n = n->next;
    } while (n != last->next && ++guard < 0x7FFFFFFF);
    return 0;
}

// Runs the pass: fetch driver and status word, evaluate the view, begin the image, draw, end the
// image. The view has to be evaluated before Classify or a pen projects anything through it.
LtStatus Execute(LtNat32 code)
{
    State *s = g_state;
    if (!s)
        return 2;
    if (code != kRlWireframePass)
        return kRlRenderRefused;
    FetchDriver(s);
    // Clears an interrupt left from an earlier pass, which would otherwise stop this one at Walk's
    // first poll.
    if (s->statusWord)
        *s->statusWord = 0;
    LtStatus status = LiViewEvaluate(nullptr);
    // Returns before imageBegin, so no image is left open. Other status bits do not stop the pass
    // and are dropped when status is reset below.
    if (status & 2)
        return status;
    LtData bounds{};
    s->pixelBounds =
        LiViewParamGet(9, &bounds) == 0 ? static_cast<const LtNat32 *>(bounds.value.ptr) : nullptr;
    if (s->driver.imageType)
        s->driver.imageType(1);
    LtReference *list = LiPrimitiveListGet();
    const LtNat32 *r = s->pixelBounds;
    if (s->driver.imageBegin && r)
        s->driver.imageBegin(LtInt32(r[0]), LtInt32(r[1]), LtInt32(r[2]), LtInt32(r[3]));
    status = 0;
    if (list) {
        double scene[6];
        if (LiBoundsGet(scene) == 0) {
            const Mode mode = Classify(scene);
            // The top level counts as one step. A limit of 1 walks the list with depth 0, so
            // direct primitives are drawn and the rest are not expanded; a limit of 2 allows one
            // expansion. The default of -1 passes -2 and never reaches 0.
            if (s->depth != 0)
                status = Walk(s, list, mode, s->depth - 1);
            else if (s->boxes && mode != kOutside)
                status = DrawBox(s, scene, mode);
        }
    }
    // Reached after an interrupt as well, so the driver can finish the image it began.
    if (s->driver.imageEnd)
        s->driver.imageEnd();
    return status;
}

// Answers from the stored state. The depth travels in the unsigned n32 field, so -1 goes out as
// 0xFFFFFFFF and the caller converts it back.
LtStatus ControlGet(LtNat32 code, LtData *out)
{
    State *s = g_state;
    if (!s || !out)
        return kRlRenderRefused;
    switch (code) {
    case kRlWireframeBoxes:
        *out = RlDataNat32(s->boxes, LtTypeBoolean);
        return 0;
    case kRlWireframeDepth:
        *out = RlDataNat32(LtNat32(s->depth), LtTypeInt32);
        return 0;
    case kRlWireframeAllEdges:
        *out = RlDataNat32(s->allEdges, LtTypeBoolean);
        return 0;
    default:
        return kRlRenderRefused;
    }
}

// Stores a setting for later passes. Any nonzero n32 turns a Boolean control on and is kept as 1.
LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    State *s = g_state;
    if (!s || !value)
        return kRlRenderRefused;
    switch (code) {
    case kRlWireframeBoxes:
        s->boxes = value->value.n32 != 0;
        return 0;
    case kRlWireframeDepth:
        s->depth = LtInt32(value->value.n32);
        return 0;
    case kRlWireframeAllEdges:
        s->allEdges = value->value.n32 != 0;
        return 0;
    default:
        return kRlRenderRefused;
    }
}


// Fetches the driver again and offers the entry to the interpreter. Without a state it succeeds
// and does nothing, which is why Initialise sets g_state before calling it.
LtStatus Update()
{
    State *s = g_state;
    if (!s)
        return 0;
    FetchDriver(s);
    // The table is registered only when the host has installed both callbacks; a host without the
    // interpreter skips this and still gets success.
    if (LiCallBackGet(kVmRegister) && LiCallBackGet(kVmLookup)) {
        static const RlVmTableRow kRows[] = {{"LiEntryWireframe", rlvm::EntryStub<LiEntryWireframe>}};
        RlVmRegisterTable(kRows);
    }
    return 0;
}

// A second call keeps the existing state and its control settings, and does not run Update.
LtStatus Initialise()
{
    if (g_state)
        return 0;
    void *memory = LiAllocate(sizeof(State));
    if (!memory)
        return kRlRenderNoMemory;
    // LiAllocate gives raw memory, so the State is constructed in place for its default values to
    // take effect.
    g_state = new (memory) State();
    return Update();
}

LtStatus Terminate()
{
    // Undoes Initialise in reverse: destructor by hand, then the memory. Clearing g_state makes a
    // repeated call harmless and lets a later Initialise start again from the default controls.
    if (g_state) {
        g_state->~State();
        LiDeallocate(g_state);
        g_state = nullptr;
    }
    return 0;
}

constexpr LtNat32 kBuildTime = 0x4164E19E;

// The fields are matched by position. Initialise, Terminate and Update share one signature, so the
// compiler would not notice if they were swapped.
const RlRenderModuleEntry kEntry = {kRlWireframeModule,
                                    "lirenwir",
                                    RlRenderVersionCode(7, 41, 25),
                                    RL_RENDER_BANNER("7.41.25"),
                                    kBuildTime,
                                    kRlRenderQueriesAll,
                                    ControlSet,
                                    ControlGet,
                                    Initialise,
                                    Execute,
                                    Terminate,
                                    Update,
                                    nullptr,
                                    nullptr};

} // namespace

// The module's way in from outside: everything else here has internal linkage and is reached
// through kEntry.
LtStatus LiEntryWireframe(LtNat32 query, LtData *answer)
{
    return RlRenderEntryAnswer(&kEntry, query, answer);
}

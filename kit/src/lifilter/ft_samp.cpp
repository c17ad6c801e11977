// The adaptive pulse generator: a quadtree over the pixel that samples a
// cell's corners, then its centre, and splits the cell where the shaded
// colour or alpha differs, down to a deepest level. At the end of a pixel
// the shallower regions are filled in by interpolation, so that every
// region carries the density of the deepest level reached. Nodes and
// cells come from the module's free lists and are recycled per thread.
#include "ft_vars.h"
#include "limemman.h"
#include "si_contx.h"

#include <cmath>
#include <initializer_list>

namespace
{

// Samples a pixel as a pull loop: the reset makes four corner nodes and a root cell, each next
// call hands out one waiting node's position, and the feedback after it stores the shaded result
// in that node. Nodes wait in a queue and undecided cells on a stack; a cell is popped only while
// the queue is empty, so the nodes it asked for have been handed out by then. When both run dry,
// next interpolates the shallow regions, gives the tree back and answers 2. The tree belongs to
// the generator, while the recycling chains belong to the calling thread's module record.
constexpr LtStatus kNoMemory = 0x20000006, kRefused = 0x20000012;
// The adaptive level is held to this: a cell of level L costs up to 4^L
// pulses, and a level past 8 would make one pixel cost 65,536 or more.
constexpr LtNat32 kMaxLevel = 8;

enum : LtInt32
{
    // Must stay 0: NewNode clears a node to zeros, and the tests take that state to mean the node
    // still has to be shaded.
    kUnsampled = 0,
    kMissed = 1,
    kHit = 2,
    kInterpolated = 3
};
enum : LtInt32
{
    kCellNew = 0,
    kCellCorners = 1,
    kCellCentre = 2,
    kCellOutside = 4
};

struct Adaptive
{
    LtNat32 level;
    double threshold;
    double smallestArea;
    LtInt32 deepest;
    RlPulseNode *queue;
    RlPulseNode *current;
    RlPulseCell *stack;
    RlPulseCell *root;
};

LtFunc Func(auto f)
{
    return reinterpret_cast<LtFunc>(f);
}

Adaptive *AdaptiveOf(void *data)
{
    return static_cast<Adaptive *>(data);
}

// The area of one cell at the given level when the pixel counts as 1: level 2 gives 1 / 2^4 =
// 0.0625, level 8 gives 1 / 65,536.
double SmallestArea(LtNat32 level)
{
    return 1.0 / static_cast<double>(uint64_t{1} << ((2 * level) % 32));
}

// Takes a node from the thread's recycling chain first and from the free list only when that is
// empty. The node is cleared before use, so a recycled one keeps no colour, state or link from its
// former pixel. Null without a module or memory.
RlPulseNode *NewNode(double xo, double yo)
{
    RlFilterModule *m = RlFilterModuleGet();
    if (!m)
        return nullptr;
    RlPulseNode *n = m->work.recycledNodes;
    if (n)
        m->work.recycledNodes = n->link;
    else if (m->nodes)
        n = static_cast<RlPulseNode *>(LiFreeListAllocate(m->nodes));
    if (!n)
        return nullptr;
    *n = RlPulseNode{};
    n->xo = xo;
    n->yo = yo;
    return n;
}

// The corner order matters: in the default layout a and b share yo, a and c share xo, and d lies
// opposite a. Edges, midpoints and children are worked out from that layout.
RlPulseCell *NewCell(LtInt32 level, RlPulseNode *a, RlPulseNode *b, RlPulseNode *c, RlPulseNode *d)
{
    RlFilterModule *m = RlFilterModuleGet();
    if (!m)
        return nullptr;
    RlPulseCell *cell = m->work.recycledCells;
    if (cell)
        m->work.recycledCells = cell->link;
    else if (m->cells)
        cell = static_cast<RlPulseCell *>(LiFreeListAllocate(m->cells));
    if (!cell)
        return nullptr;
    *cell = RlPulseCell{};
    cell->level = level;
    cell->a = a;
    cell->b = b;
    cell->c = c;
    cell->d = d;
    return cell;
}

void Queue(Adaptive *s, RlPulseNode *n)
{
    n->link = s->queue;
    s->queue = n;
}

void Push(Adaptive *s, RlPulseCell *c)
{
    c->link = s->stack;
    s->stack = c;
}

RlPulseCell *Pop(Adaptive *s)
{
    RlPulseCell *c = s->stack;
    if (c)
        s->stack = c->link;
    return c;
}

// A relative test with 1 added so that it still works near zero. At t = 0.1, 0.5 and 0.8 differ
// (0.3 >= 0.23) while 0.5 and 0.7 do not (0.2 < 0.22). At t = 0 even equal values differ, so cells
// split down to the level limit.
bool Differ(double a, double b, double t)
{
    return std::fabs(a - b) >= t * (std::fabs(a) + std::fabs(b) + 1);
}

bool NodesDiffer(const RlPulseNode *p, const RlPulseNode *q, double t, int channel)
{
    return channel < 0 ? Differ(p->alpha, q->alpha, t) : Differ(p->colour[channel], q->colour[channel], t);
}

// Alpha over every pair first, then red, green and blue pair by pair.
bool PairsDiffer(const RlPulseNode *const (*pairs)[2], int count, double t)
{
    for (int i = 0; i < count; ++i)
        if (NodesDiffer(pairs[i][0], pairs[i][1], t, -1))
            return true;
    for (int i = 0; i < count; ++i)
        for (int channel = 0; channel < 3; ++channel)
            if (NodesDiffer(pairs[i][0], pairs[i][1], t, channel))
                return true;
    return false;
}

// 1 when the cell needs nothing more now, 0 when it is to be split.
LtInt32 TestCorners(Adaptive *s, RlPulseCell *cell)
{
    if (cell->state != kCellNew)
        return 0;
    RlPulseNode *corners[4] = {cell->a, cell->b, cell->c, cell->d};
    for (RlPulseNode *n : corners)
        if (n->state == kUnsampled) {
            // One unsampled corner is enough to wait: the cell goes back on the stack, still in
            // its new state, and is judged again after the queue has drained.
            Queue(s, n);
            Push(s, cell);
            return 1;
        }
    cell->state = kCellCorners;
    int missed = 0;
    for (RlPulseNode *n : corners)
        missed += n->state == kMissed;
    if (missed == 0) {
        const RlPulseNode *const edges[4][2] = {
            {cell->a, cell->b}, {cell->b, cell->d}, {cell->d, cell->c}, {cell->c, cell->a}};
        return PairsDiffer(edges, 4, s->threshold) ? 0 : 1;
    }
    if (missed == 4) {
        cell->state = kCellOutside;
        return 1;
    }
    // Some corners hit and some missed: an edge crosses the cell, so it goes on to the centre
    // whatever the colours.
    return 0;
}

// Follows a corner test that asked for a closer look. The answer 1 means waiting or settled, 0
// means split; a missed node among the five gives 0 without comparing colours, as it has none.
LtInt32 TestCentre(Adaptive *s, RlPulseCell *cell)
{
    if (cell->state != kCellCorners)
        return 0;
    if (cell->centre->state == kUnsampled) {
        Queue(s, cell->centre);
        Push(s, cell);
        return 1;
    }
    cell->state = kCellCentre;
    RlPulseNode *nodes[5] = {cell->a, cell->b, cell->c, cell->d, cell->centre};
    for (RlPulseNode *n : nodes)
        if (n->state == kMissed)
            return 0;
    const RlPulseNode *const pairs[4][2] = {
        {cell->a, cell->centre}, {cell->b, cell->centre}, {cell->c, cell->centre}, {cell->d, cell->centre}};
    return PairsDiffer(pairs, 4, s->threshold) ? 0 : 1;
}

RlPulseNode *Midpoint(const RlPulseNode *p, const RlPulseNode *q)
{
    return NewNode((p->xo + q->xo) / 2, (p->yo + q->yo) / 2);
}

RlPulseNode *Interpolate(const RlPulseNode *p, const RlPulseNode *q, bool accumulate)
{
    RlPulseNode *n = Midpoint(p, q);
    if (!n)
        return nullptr;
    for (int i = 0; i < 3; ++i)
        n->colour[i] = (p->colour[i] + q->colour[i]) / 2;
    n->alpha = (p->alpha + q->alpha) / 2;
    n->state = kInterpolated;
    RlFilterModule *m = RlFilterModuleGet();
    if (accumulate && m && m->work.current && m->work.current->reconstructor) {
        // The interpolated sample goes through the execution's shade
        // context: its transparency and normal stay as the filter restored.
        LtShadeContext c = m->work.currentContext;
        if (c) {
            for (int i = 0; i < 3; ++i)
                c->Co[i] = n->colour[i];
            c->Alpha = n->alpha;
            c->Xo = n->xo;
            c->Yo = n->yo;
            LiReconstructorAccumulate(m->work.current->reconstructor, c);
        }
    }
    return n;
}

// Makes the four children over the centre and the edge midpoints; false
// when memory ran out (the cell then stays a leaf).
bool MakeChildren(Adaptive *s, RlPulseCell *cell, RlPulseNode *ab, RlPulseNode *bd, RlPulseNode *dc,
                  RlPulseNode *ac, bool push)
{
    // Each child keeps the parent's corner layout, the quarters taken in the order a, b, c, d. The
    // centre m is thus d of the first child and a of the last, one node shared by four cells.
    RlPulseNode *m = cell->centre;
    RlPulseCell *k[4] = {
        NewCell(cell->level + 1, cell->a, ab, ac, m), NewCell(cell->level + 1, ab, cell->b, m, bd),
        NewCell(cell->level + 1, ac, m, cell->c, dc), NewCell(cell->level + 1, m, bd, dc, cell->d)};
    bool made = true;
    for (int i = 0; i < 4; ++i) {
        if (!k[i]) {
            made = false;
            continue;
        }
        k[i]->parent = cell;
        k[i]->index = i + 1;
        cell->children[i] = k[i];
    }
    if (s->deepest < cell->level + 1)
        s->deepest = cell->level + 1;
    // Children with midpoints to shade are pushed for testing; interpolated ones are not, since
    // FillIn walks them itself. The d quarter, pushed last, is tested first.
    if (push)
        for (RlPulseCell *child : k)
            if (child)
                Push(s, child);
    return made;
}

void Split(Adaptive *s, RlPulseCell *cell)
{
    if (cell->level >= static_cast<LtInt32>(s->level) || !cell->centre)
        return;
    RlPulseNode *ab = Midpoint(cell->a, cell->b), *bd = Midpoint(cell->b, cell->d),
                *dc = Midpoint(cell->d, cell->c), *ac = Midpoint(cell->a, cell->c);
    if (!ab || !bd || !dc || !ac) {
        // Out of memory: the cell stays as it is; what was taken goes back.
        RlFilterModule *m = RlFilterModuleGet();
        for (RlPulseNode *n : {ab, bd, dc, ac})
            if (n && m) {
                n->link = m->work.recycledNodes;
                m->work.recycledNodes = n;
            }
        return;
    }
    for (RlPulseNode *n : {ab, bd, dc, ac})
        Queue(s, n);
    MakeChildren(s, cell, ab, bd, dc, ac, true);
}

// The counterpart of Split for leaves that need no shading: the midpoints are averaged and
// accumulated at once, so nothing is queued or pushed.
void SplitInterpolated(Adaptive *s, RlPulseCell *cell)
{
    if (cell->level >= static_cast<LtInt32>(s->level) || !cell->centre)
        return;
    RlPulseNode *ab = Interpolate(cell->a, cell->b, true), *bd = Interpolate(cell->b, cell->d, true),
                *dc = Interpolate(cell->c, cell->d, true), *ac = Interpolate(cell->a, cell->c, true);
    if (!ab || !bd || !dc || !ac) {
        RlFilterModule *m = RlFilterModuleGet();
        for (RlPulseNode *n : {ab, bd, dc, ac})
            if (n && m) {
                n->state = kUnsampled;
                n->link = m->work.recycledNodes;
                m->work.recycledNodes = n;
            }
        return;
    }
    MakeChildren(s, cell, ab, bd, dc, ac, false);
}

// Descends to the leaves and refines those shallower than the deepest level. With deepest 2, a
// leaf of level 1 without a centre gains five samples, the centre and four edge midpoints; its
// children, now at level 2, end the recursion.
void FillIn(Adaptive *s, RlPulseCell *cell)
{
    if (!cell || cell->state == kCellOutside)
        return;
    if (cell->children[0] || cell->children[1] || cell->children[2] || cell->children[3]) {
        for (RlPulseCell *child : cell->children)
            FillIn(s, child);
        return;
    }
    if (cell->level >= s->deepest || cell->level >= static_cast<LtInt32>(s->level))
        return;
    if (!cell->centre) {
        // The centre is the mean of the four corners, reached through two helper midpoints. Those
        // are not accumulated and go back to the chain at once, as no cell points to them.
        RlPulseNode *top = Interpolate(cell->a, cell->b, false),
                    *bottom = Interpolate(cell->c, cell->d, false);
        if (top && bottom)
            cell->centre = Interpolate(top, bottom, true);
        RlFilterModule *m = RlFilterModuleGet();
        for (RlPulseNode *n : {top, bottom})
            if (n && m) {
                n->state = kUnsampled;
                n->link = m->work.recycledNodes;
                m->work.recycledNodes = n;
            }
        if (!cell->centre)
            return;
    }
    // After the split the cell has children, so the second call descends into them. Without
    // children it must not be made, or it could repeat endlessly.
    SplitInterpolated(s, cell);
    if (cell->children[0])
        FillIn(s, cell);
}

// The state doubles as the mark for being on the chain. A node shared by four cells is linked on
// the first visit and skipped on the other three; linking it twice would corrupt the chain.
void RecycleNode(RlFilterModule *m, RlPulseNode *n)
{
    if (!n || n->state == kUnsampled)
        return;
    n->state = kUnsampled;
    n->link = m->work.recycledNodes;
    m->work.recycledNodes = n;
}

void Release(RlPulseCell *cell)
{
    RlFilterModule *m = RlFilterModuleGet();
    if (!cell || !m)
        return;
    // Unsampled nodes still waiting are recycled by the caller's queue
    // walk; sampled ones shared by several cells go once, by their state.
    for (RlPulseNode *n : {cell->a, cell->b, cell->c, cell->d, cell->centre})
        RecycleNode(m, n);
    RlPulseCell *children[4] = {cell->children[0], cell->children[1], cell->children[2], cell->children[3]};
    cell->link = m->work.recycledCells;
    m->work.recycledCells = cell;
    for (RlPulseCell *child : children)
        Release(child);
}

// Gives back whatever tree the last pixel left: the queue's waiting nodes
// and every cell under the root.
void ReleaseTree(Adaptive *s)
{
    RlFilterModule *m = RlFilterModuleGet();
    if (m)
        while (RlPulseNode *n = s->queue) {
            s->queue = n->link;
            // A waiting node is unsampled: mark it so the release does not
            // see it twice.
            n->state = kMissed;
            RecycleNode(m, n);
        }
    s->queue = nullptr;
    Release(s->root);
    s->root = nullptr;
    s->stack = nullptr;
    s->current = nullptr;
}

double Coverage()
{
    RlFilterModule *m = RlFilterModuleGet();
    return m && m->coverage ? m->coverage() : -1.0;
}

LtStatus AdaptiveCreate(void **data)
{
    auto *s = static_cast<Adaptive *>(LiAllocate(sizeof(Adaptive)));
    *data = s;
    if (!s)
        return kNoMemory;
    *s = Adaptive{};
    s->level = 2;
    s->threshold = 0.1;
    s->smallestArea = SmallestArea(2);
    return 0;
}

LtStatus AdaptiveDestroy(void *data)
{
    if (!data)
        return 0;
    ReleaseTree(AdaptiveOf(data));
    LiDeallocate(data);
    return 0;
}

// Answers 0 to go ahead and 2 when the pixel's coverage is below one smallest cell. Coverage gives
// -1 when the module has no such operation, which is refused too, and the negated comparison also
// refuses a value that is not a number.
LtStatus AdaptivePreSample(void *data)
{
    Adaptive *s = AdaptiveOf(data);
    const double covered = Coverage();
    return !s || !(covered >= s->smallestArea) ? 2 : 0;
}

LtStatus AdaptiveReset(void *data)
{
    Adaptive *s = AdaptiveOf(data);
    if (!s || !(Coverage() >= s->smallestArea))
        return 2;
    ReleaseTree(s);
    double runs[8] = {0.1, 0.1, 0.9, 0.1, 0.1, 0.9, 0.9, 0.9};
    RlFilterModule *m = RlFilterModuleGet();
    if (m && m->sampleRuns) {
        // The answer lands in a copy, four x and y pairs, so a failed call or a single value that
        // is not finite leaves the default corners whole.
        double asked[8] = {0.1, 0.1, 0.9, 0.1, 0.1, 0.9, 0.9, 0.9};
        if (m->sampleRuns(asked) == 0) {
            bool finite = true;
            for (double v : asked)
                finite = finite && std::isfinite(v);
            if (finite)
                for (int i = 0; i < 8; ++i)
                    runs[i] = asked[i];
        }
    }
    RlPulseNode *a = NewNode(runs[0], runs[1]), *b = NewNode(runs[2], runs[3]),
                *c = NewNode(runs[4], runs[5]), *d = NewNode(runs[6], runs[7]);
    RlPulseCell *root = a && b && c && d ? NewCell(0, a, b, c, d) : nullptr;
    if (!root) {
        for (RlPulseNode *n : {a, b, c, d})
            if (n && m) {
                n->link = m->work.recycledNodes;
                m->work.recycledNodes = n;
            }
        return kNoMemory;
    }
    for (RlPulseNode *n : {a, b, c, d})
        Queue(s, n);
    s->root = root;
    s->stack = nullptr;
    Push(s, root);
    s->deepest = 0;
    s->current = nullptr;
    return 0;
}

// Returns 0 with a position in the context, or 2 at the end of the pixel. AdaptiveFeedback has to
// follow each 0: a node without a result stays unsampled, and its cell would queue it again.
LtStatus AdaptiveNext(void *data, LtShadeContext context)
{
    Adaptive *s = AdaptiveOf(data);
    if (!s || !context)
        return 2;
    while (!s->queue) {
        RlPulseCell *cell = Pop(s);
        if (!cell)
            break;
        if (TestCorners(s, cell) == 1)
            continue;
        if (cell->centre) {
            if (TestCentre(s, cell) == 0 && !cell->children[0])
                Split(s, cell);
            continue;
        }
        RlPulseNode *centre = NewNode((cell->a->xo + cell->b->xo + cell->c->xo + cell->d->xo) / 4,
                                      (cell->a->yo + cell->b->yo + cell->c->yo + cell->d->yo) / 4);
        if (!centre)
            continue;
        cell->centre = centre;
        Queue(s, centre);
        Push(s, cell);
    }
    if (RlPulseNode *n = s->queue) {
        s->queue = n->link;
        n->link = nullptr;
        s->current = n;
        context->Xo = n->xo;
        context->Yo = n->yo;
        return 0;
    }
    // Filling in reads the tree's nodes and accumulates into the filter under way, so it has to
    // come before the release.
    FillIn(s, s->root);
    Release(s->root);
    s->root = nullptr;
    s->current = nullptr;
    return 2;
}

// The steps that queue a node also push the cell that needs it, so the stack alone tells whether
// work remains; 1 means finished.
LtStatus AdaptiveFinished(void *data)
{
    Adaptive *s = AdaptiveOf(data);
    return !s || !s->stack ? 1 : 0;
}

LtStatus AdaptiveFeedback(void *data, LtShadeContext context)
{
    Adaptive *s = AdaptiveOf(data);
    if (!s || !s->current)
        return 0;
    RlPulseNode *n = s->current;
    if (context) {
        n->state = kHit;
        for (int i = 0; i < 3; ++i)
            n->colour[i] = context->Co[i];
        n->alpha = context->Alpha;
    } else {
        n->state = kMissed;
    }
    return 0;
}

LtStatus AdaptiveGetArg(void *data, LtNat32 index, LtData *value)
{
    Adaptive *s = AdaptiveOf(data);
    if (!s || !value)
        return kRefused;
    if (index == 2) {
        *value = RlDataNat32(s->level);
        return 0;
    }
    if (index == 3) {
        *value = RlDataReal(s->threshold, LtTypeFloat);
        return 0;
    }
    return kRefused;
}

LtStatus AdaptiveSetArg(void *data, LtNat32 index, LtData *value)
{
    Adaptive *s = AdaptiveOf(data);
    if (!s || !value)
        return kRefused;
    if (index == 2) {
        // Level 0 would never split; past the cap a pixel costs too much.
        LtNat32 level = value->value.n32;
        // Asking for 0 gives 1, and 12 gives 8. smallestArea has to follow the level, or the
        // coverage test would judge by the wrong cell size.
        level = level < 1 ? 1 : level > kMaxLevel ? kMaxLevel : level;
        s->level = level;
        s->smallestArea = SmallestArea(level);
        return 0;
    }
    if (index == 3) {
        const double t = value->value.d;
        // A threshold that is not a number or below 0 keeps the previous.
        if (t >= 0)
            s->threshold = t;
        return 0;
    }
    return kRefused;
}

} // namespace

LtStatus LiPulseAdaptiveRect(LtNat32 code, LtData *value)
{
    // The position in the table is the operation's code, from 0 for create to 8 for the pre-sample
    // test, so entries must keep this order.
    const LtFunc operations[] = {Func(AdaptiveCreate), Func(AdaptiveDestroy),  Func(AdaptiveReset),
                                 Func(AdaptiveNext),   Func(AdaptiveFinished), Func(AdaptiveGetArg),
                                 Func(AdaptiveSetArg), Func(AdaptiveFeedback), Func(AdaptivePreSample)};
    return RlFilterClassAnswer(code, value, operations);
}

void RlPulseAdaptiveReturnRecycled(RlFilterModule *m)
{
    if (!m)
        return;
    // The link is read before the node is given back, since its memory may be reused from then on.
    while (RlPulseNode *n = m->work.recycledNodes) {
        m->work.recycledNodes = n->link;
        if (m->nodes)
            LiFreeListDeallocate(m->nodes, n);
    }
    while (RlPulseCell *c = m->work.recycledCells) {
        m->work.recycledCells = c->link;
        if (m->cells)
            LiFreeListDeallocate(m->cells, c);
    }
}

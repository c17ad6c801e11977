// Transform lists: transforms that cannot be multiplied into one matrix
// are kept as a chain of private member copies and applied first to last.
#include "xf_procl.h"

#include <cmath>
#include <cstring>

namespace
{

// Implements a transform class whose data is a chain of members, each applied to the previous
// one's result. RlTransformListConcatenate copies the source with CopyChain, then appends the
// copies to a target that is a list or turns the target itself into one. The slots set by
// RlTransformListClassFill walk the chain forwards, mostly by way of Through, or backwards after
// Reverse. Nodes own their members, so FreeChain releases both. ListGetMatrix leaves its product
// in class state that all lists share.
LtStatus FreeChain(RlListNode *node)
{
    LtStatus status = 0;
    while (node) {
        // The link has to be read first, because the node goes back to the free list before the
        // loop moves on.
        RlListNode *next = node->next;
        status |= RlTransformRelease(node->member);
        if (g_rlXformClasses)
            status |= LiFreeListDeallocate(g_rlXformClasses->listNodes, node);
        node = next;
    }
    return status;
}

// A chain of copies of the transforms: of a list's members for a list,
// else of the transform itself; none when memory ran out or the chain
// would pass the size cap.
RlListNode *CopyChain(LtTransform source, int *length)
{
    // tail points at the link to fill next: head at first, then the next field of the newest node.
    // Copies thus keep the source's order, and the first one needs no special case.
    RlListNode *head = nullptr, **tail = &head;
    // A transform that is not a list is wrapped in a node on the stack, so the same loop copies it
    // as a chain of one.
    RlListNode single{source, nullptr};
    const bool list = source->transformClass->kind == kRlXformKindList;
    *length = 0;
    for (RlListNode *n = list ? RlListChain(source) : &single; n; n = n->next) {
        auto *node = static_cast<RlListNode *>(LiFreeListAllocate(g_rlXformClasses->listNodes));
        LtTransform copy = node ? LiTransformCopy(n->member) : nullptr;
        // The length grows only once a copy has succeeded, and the test counts the new copy: with
        // a cap of N, copy N + 1 fails the whole call.
        if (!copy || ++*length > kRlXformListSizeCap) {
            // This node is not linked yet, so FreeChain(head) would miss it; node and copy are
            // given back separately.
            if (node)
                LiFreeListDeallocate(g_rlXformClasses->listNodes, node);
            RlTransformRelease(copy);
            FreeChain(head);
            return nullptr;
        }
        *node = RlListNode{copy, nullptr};
        *tail = node;
        tail = &node->next;
    }
    return head;
}

int Length(const RlListNode *n)
{
    int count = 0;
    for (; n; n = n->next)
        ++count;
    return count;
}

LtStatus ListFree(LtTransform t)
{
    return FreeChain(RlListChain(t));
}

void *ListCopy(LtTransform t)
{
    if (!RlListChain(t))
        return nullptr;
    int length = 0;
    return CopyChain(t, &length);
}

// The matrix and inverse of a member: the identity for the identity class.
LtStatus MemberMatrices(LtTransform m, const double **matrix, const double **inverse)
{
    static const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (m->transformClass->kind == kRlXformKindIdentity) {
        *matrix = kIdentity;
        if (inverse)
            *inverse = kIdentity;
        return 0;
    }
    if (!m->transformClass->getMatrix)
        return kRlXformRefused;
    *matrix = nullptr;
    if (inverse)
        *inverse = nullptr;
    const LtStatus status = m->transformClass->getMatrix(m, matrix, inverse);
    // Refusals stop here as well as a plain 2, since 0x40000012 & 2 is 2.
    if (status & 2)
        return status;
    // A member that reports success but leaves a requested pointer null is refused, so a caller
    // that finds status & 2 clear may read through the pointers.
    return *matrix && (!inverse || *inverse) ? status : kRlXformRefused;
}

LtStatus ListGetMatrix(LtTransform t, const double **matrix, const double **inverse)
{
    RlXformClassState *s = g_rlXformClasses;
    // The products grow in locals, so a member that fails halfway leaves the shared result of an
    // earlier call as it was.
    double m[16], inv[16], product[16];
    LiMatrixSetIdentity(m);
    LiMatrixSetIdentity(inv);
    for (RlListNode *n = RlListChain(t); n; n = n->next) {
        const double *a = nullptr, *b = nullptr;
        if (const LtStatus status = MemberMatrices(n->member, &a, inverse ? &b : nullptr); status & 2)
            return status;
        // Each member multiplies on the right, the side that applies it after those already in m.
        // The product goes to a separate array because m is also an operand.
        LiMatrixMultiply(product, m, a);
        std::memcpy(m, product, sizeof m);
        if (inverse) {
            // Inverses multiply on the left, because undoing A then B means undoing B first: for
            // members A, B the loop ends with inverse(B) * inverse(A).
            LiMatrixMultiply(product, b, inv);
            std::memcpy(inv, product, sizeof inv);
        }
    }
    // The pointers handed out refer to this one buffer, so the next successful call for any list
    // overwrites them. Callers that need two results must copy the first.
    std::memcpy(s->listMatrix, m, sizeof m);
    std::memcpy(s->listInverse, inv, sizeof inv);
    if (matrix)
        *matrix = s->listMatrix;
    if (inverse)
        *inverse = s->listInverse;
    return 0;
}

LtStatus Answer2(LtTransform)
{
    return 2;
}

LtStatus ForwardFirstSpare(LtTransform t)
{
    // Statuses are ORed, so one failing member neither keeps the others from being called nor
    // loses its own status.
    LtStatus status = 0;
    for (RlListNode *n = RlListChain(t); n; n = n->next)
        if (n->member->transformClass->firstSpare)
            status |= n->member->transformClass->firstSpare(n->member);
    return status;
}

LtStatus ForwardSecondSpare(LtTransform t)
{
    LtStatus status = 0;
    for (RlListNode *n = RlListChain(t); n; n = n->next)
        if (n->member->transformClass->secondSpare)
            status |= n->member->transformClass->secondSpare(n->member);
    return status;
}

// Updates the members in order and answers with the largest status, so 0, 1, 0 gives 1: one
// changed member marks the whole list as changed. The count is likewise the largest member count,
// not a sum.
LtStatus ListUpdate(LtTransform t, LtInt32 *count)
{
    *count = 1;
    LtStatus answer = 0;
    for (RlListNode *n = RlListChain(t); n; n = n->next) {
        RlTransformClass *c = n->member->transformClass;
        // Stays 1 for a member without an update slot, and for one whose update fails before it
        // sets a count.
        LtInt32 memberCount = 1;
        const LtStatus r = c->update ? c->update(n->member, &memberCount) : 0;
        // Members after this one are not updated, and count keeps the largest value found before
        // it.
        if (r == 2 && r > answer)
            return 2;
        if (r > answer)
            answer = r;
        if (memberCount > *count)
            *count = memberCount;
    }
    return answer;
}

LtStatus ListDebug(LtTransform t)
{
    LtStatus status = 0;
    for (RlListNode *n = RlListChain(t); n; n = n->next) {
        LiDiagnosticBegin(0x10000000, 386, kLiTransformsModule);
        LiDiagnosticGenericPtr(n->member);
        LiDiagnosticEnd();
        if (n->member->transformClass->debug)
            status |= n->member->transformClass->debug(n->member);
    }
    return status;
}

// Passes a value of Size through every member's operation in order.
template <int Size, LtStatus (*Apply)(LtFloat *, const LtFloat *, LtTransform)>
LtStatus Through(LtFloat *out, const LtFloat *in, LtTransform t)
{
    if (!out || !in)
        return kRlXformRefused;
    // The value travels in local arrays, so out may be the same array as in, and out is written
    // only after every member has succeeded. An empty chain copies the input through.
    LtFloat a[Size], b[Size];
    std::memcpy(a, in, sizeof a);
    for (RlListNode *n = RlListChain(t); n; n = n->next) {
        if (const LtStatus status = Apply(b, a, n->member))
            return status;
        std::memcpy(a, b, sizeof a);
    }
    std::memcpy(out, a, sizeof a);
    return 0;
}

// The normal at a point: its plane through every member, then the plane's
// direction at unit length (the zero vector when it collapses).
LtStatus ListNormal(LtFloat *out, const LtFloat *point, const LtFloat *normal, LtTransform t)
{
    if (!out || !point || !normal)
        return kRlXformRefused;
    // The plane through the point is n.x + d = 0 with d = -(p.n). For point (0, 0, 5) and normal
    // (0, 0, 1) it is (0, 0, 1, -5).
    const LtFloat plane[4] = {normal[0], normal[1], normal[2],
                              -(point[0] * normal[0] + point[1] * normal[1] + point[2] * normal[2])};
    LtFloat moved[4];
    if (const LtStatus status = Through<4, LiTransformPlaneEquation>(moved, plane, t))
        return status;
    const double length = std::sqrt(moved[0] * moved[0] + moved[1] * moved[1] + moved[2] * moved[2]);
    // Dividing by a length near zero would give huge or non-finite components, so the test comes
    // first.
    for (int i = 0; i < 3; ++i)
        out[i] = length < kRlXformEpsilon ? 0 : moved[i] / length;
    return 0;
}

// Turns A, B, C into C, B, A by relinking the nodes, with no allocation that could fail. A second
// call restores the order; null stays null.
RlListNode *Reverse(RlListNode *n)
{
    RlListNode *reversed = nullptr;
    while (n) {
        RlListNode *next = n->next;
        n->next = reversed;
        reversed = n;
        n = next;
    }
    return reversed;
}

// Back through the members, last first: the chain is turned round in
// place for the walk and restored.
LtStatus ListInversePoint(LtFloat *out, const LtFloat *point, LtTransform t)
{
    if (!out || !point)
        return kRlXformRefused;
    // From here until the restore, t->data still points at the old first node, which is now the
    // last, so a walk starting from t would see one member only.
    RlListNode *reversed = Reverse(RlListChain(t));
    LtFloat a[3] = {point[0], point[1], point[2]}, b[3];
    LtStatus status = 0;
    // A failure ends the loop through its condition instead of returning, because the chain must
    // be turned back on every path.
    for (RlListNode *n = reversed; n && !status; n = n->next)
        if ((status = LiTransformInversePoint(b, a, n->member)) == 0)
            std::memcpy(a, b, sizeof a);
    t->data = Reverse(reversed);
    if (status == 0)
        std::memcpy(out, a, sizeof a);
    return status;
}

// The inverse normal at a point of the output: each member, last first,
// carries the normal back at the point in its own output space, and the
// point goes back with it. A member that cannot answers 0x40000012.
LtStatus ListInverseNormal(LtFloat *out, const LtFloat *point, const LtFloat *normal, LtTransform t)
{
    if (!out || !point || !normal)
        return kRlXformRefused;
    RlListNode *reversed = Reverse(RlListChain(t));
    LtFloat p[3] = {point[0], point[1], point[2]}, n[3] = {normal[0], normal[1], normal[2]}, q[3], m[3];
    bool failed = false;
    for (RlListNode *at = reversed; at && !failed; at = at->next) {
        // The normal goes first because it needs p in this member's output space; the second call
        // then takes p to the member's input, which is the output space of the member before it.
        failed = LiTransformInverseNormal(m, p, n, at->member) != 0 ||
                 LiTransformInversePoint(q, p, at->member) != 0;
        if (!failed) {
            std::memcpy(n, m, sizeof n);
            std::memcpy(p, q, sizeof p);
        }
    }
    t->data = Reverse(reversed);
    if (failed)
        return kRlXformRefused;
    std::memcpy(out, n, sizeof n);
    return 0;
}

// The double normal, through the members' double plane equations.
LtStatus ListDoubleNormal(LtDouble *out, const LtDouble *point, const LtDouble *normal, LtTransform t)
{
    if (!out || !point || !normal)
        return kRlXformRefused;
    const LtDouble plane[4] = {normal[0], normal[1], normal[2],
                               -(point[0] * normal[0] + point[1] * normal[1] + point[2] * normal[2])};
    LtDouble moved[4];
    // Any nonzero status becomes a refusal here, whereas ListNormal passes the member's own status
    // on.
    if (Through<4, LiTransformDoublePlaneEquation>(moved, plane, t) != 0)
        return kRlXformRefused;
    const double length = std::sqrt(moved[0] * moved[0] + moved[1] * moved[1] + moved[2] * moved[2]);
    for (int i = 0; i < 3; ++i)
        out[i] = length < kRlXformEpsilon ? 0 : moved[i] / length;
    return 0;
}

LtStatus ListInverseDoubleNormal(LtDouble *, const LtDouble *, const LtDouble *, LtTransform)
{
    return 2;
}

LtStatus Bounds(LtFloat *out, const LtFloat *in, LtTransform t)
{
    return LiTransformBounds(out, in, t);
}

} // namespace

void RlTransformListClassFill(RlTransformClass *c)
{
    std::memset(c, 0, sizeof *c);
    // The memset leaves the last byte zero and the copy stops short of it, so the name is
    // terminated.
    std::strncpy(c->name, "rl:transform-list", sizeof c->name - 1);
    c->freeData = ListFree;
    c->copyData = ListCopy;
    c->getMatrix = ListGetMatrix;
    c->invert = Answer2;
    c->firstSpare = ForwardFirstSpare;
    c->update = ListUpdate;
    c->secondSpare = ForwardSecondSpare;
    c->debug = ListDebug;
    c->point = Through<3, LiTransformPoint>;
    c->vector = Through<3, LiTransformVector>;
    c->normal = ListNormal;
    c->planeEquation = Through<4, LiTransformPlaneEquation>;
    c->hpoint = Through<4, LiTransformHPoint>;
    c->bounds = Through<6, Bounds>;
    c->inversePoint = ListInversePoint;
    c->inverseNormal = ListInverseNormal;
    // The double slots take the same template as the single ones, which compiles only while
    // LtFloat and LtDouble are one type.
    c->doublePoint = Through<3, LiTransformDoublePoint>;
    c->doubleVector = Through<3, LiTransformDoubleVector>;
    c->doubleNormal = ListDoubleNormal;
    c->doublePlaneEquation = Through<4, LiTransformDoublePlaneEquation>;
    c->doubleHPoint = Through<4, LiTransformDoubleHPoint>;
    c->inverseDoublePoint = ListInversePoint;
    c->inverseDoubleNormal = ListInverseDoubleNormal;
    c->kind = kRlXformKindList;
    c->archiveClass = -1;
}

RlTransformClass *RlTransformListClass()
{
    return g_rlXformClasses ? &g_rlXformClasses->listClass : nullptr;
}

LtStatus RlTransformListConcatenate(LtTransform target, LtTransform source)
{
    if (!g_rlXformClasses)
        return kRlXformRefused;
    int added = 0;
    // Copying comes before any change to the target, so a list can be appended to itself: A, B
    // becomes A, B, A', B' and the walk never meets its own additions.
    RlListNode *nodes = CopyChain(source, &added);
    if (!nodes)
        return kRlXformNoMemory;
    if (target->transformClass->kind == kRlXformKindList) {
        if (Length(RlListChain(target)) + added > kRlXformListSizeCap) {
            FreeChain(nodes);
            return kRlXformNoMemory;
        }
        // A list made by the branch below has at least two nodes, the old target and one copy, so
        // there is a last node to find.
        RlListNode *last = RlListChain(target);
        while (last->next)
            last = last->next;
        last->next = nodes;
        return 0;
    }
    auto *first = static_cast<RlListNode *>(LiFreeListAllocate(g_rlXformClasses->listNodes));
    // The target's class and data move into a new member without being copied, so a reference
    // count inside the data stays right. The member starts without the destroyed flag, whatever
    // the target carries.
    LtTransform old = first ? RlTransformAllocate(target->transformClass, target->data,
                                                  target->flags & ~kLiTransformDestroyed)
                            : nullptr;
    if (!old) {
        if (first)
            LiFreeListDeallocate(g_rlXformClasses->listNodes, first);
        FreeChain(nodes);
        return kRlXformNoMemory;
    }
    *first = RlListNode{old, nodes};
    // The target changes only after both allocations have succeeded. Its handle stays the same, so
    // holders of it now see the list.
    target->transformClass = &g_rlXformClasses->listClass;
    target->data = first;
    return 0;
}

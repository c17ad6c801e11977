#pragma once
// LcOcPrioritizedWalk: the best-first walk shared by the prioritized
// traversal and the prioritized visitor (an implementation header of the
// library, not part of its interface).
//
// The walk keeps every candidate in its parent's list of states, best first
// and the others in order of priority, and an explicit stack of (bound,
// parent) frames for the ancestors of the current node. With the list in
// order a descent finds the best waiting sibling in second place instead of
// searching all the siblings for it again on every descent. At each step it descends into the best child of the current
// node unless an ancestor's waiting alternative (the bound) is better, in
// which case the current node is suspended with the priority of its best
// child and the walk unwinds to that ancestor. A Walker supplies what
// differs between rendering and visiting:
//   int Stopped()                    the frame was clipped / the visit pruned
//   int Diving()                     descend to a leaf ignoring the bound
//   double SortSlack(), SlackStart()
//   void Candidate(LcOcTravState*)   the next candidate after the current one
//   int Occluded(LcOcTravState*)     1 when a pending query hides the node
//   int Expand(LcOcTravState*)       0 when the node has children to walk
//   void Finished(LcOcTravState*)    the node and all below it are done
//   void Free(LcOcTravState*)        the state goes back to its arena
#include <cfloat>

#include "cull/LcOcTravState.h"
#include "memory/LcUMemory.h"
#include "node/LcOcTraversable.h"

class LcOcPrioritizedWalk
{
public:
    template <class Walker>
    static void Run(Walker &walker, LcOcTravState *root)
    {
        struct Frame
        {
            double m_bound;
            LcOcTravState *m_parent;
        };
        unsigned capacity = 50;
        Frame *stack = static_cast<Frame *>(LcUMemory::Alloc(capacity * sizeof(Frame), 8));
        unsigned top = 0;

        LcOcTravState *c = root;
        double bound = DBL_MAX;
        LcOcTravState *parent = nullptr;
        bool unwind = false;
        if (!stack)
            unwind = true;

        for (;;) {
            if (!unwind) {
                LcOcTravState *h = c->m_children;
                // The head's node and the waiting sibling are read next;
                // on a large scene neither is in the cache any more. Opening
                // the node reads past its first line (a group's children).
                __builtin_prefetch(h->m_traversable);
                __builtin_prefetch(reinterpret_cast<const char *>(h->m_traversable) + 64);
                __builtin_prefetch(h->m_next);
                c->m_traversable->SetTraversed();
                if (walker.Stopped()) {
                    unwind = true;
                    continue;
                }
                double t = bound > walker.SlackStart() ? bound + walker.SortSlack() : bound;
                if (t < h->m_cull_data.m_priority && !walker.Diving()) {
                    // Suspended with the priority of its best child.
                    c->m_cull_data.m_priority = h->m_cull_data.m_priority;
                    unwind = true;
                    continue;
                }
                if (LcOcTravState *best = h->m_next) {
                    // The best waiting sibling is the bound below the head.
                    if (best->m_cull_data.m_priority < t)
                        t = best->m_cull_data.m_priority;
                    walker.Candidate(best);
                }
                if (top == capacity) {
                    Frame *grown = static_cast<Frame *>(
                        LcUMemory::Resize(stack, capacity * sizeof(Frame), 2 * capacity * sizeof(Frame), 8));
                    if (!grown) {
                        unwind = true;
                        continue;
                    }
                    stack = grown;
                    capacity *= 2;
                }
                stack[top++] = {bound, parent};
                bound = t;
                parent = c;
                c = h;
                if (c->m_children)
                    continue;
                if (walker.Occluded(c) || walker.Expand(c) != 0)
                    unwind = true;
                continue;
            }

            // Unwind from c.
            c->m_traversable->ClearTraversed();
            if (!parent)
                break;
            const Frame f = stack[--top];
            if (!c->m_children) {
                walker.Finished(c);
                parent->m_children = c->m_next;
                walker.Free(c);
            } else {
                // Suspended with a new priority: it goes back among its
                // siblings ahead of every one that is not strictly better,
                // so that the list stays in order.
                const double p = c->m_cull_data.m_priority;
                LcOcTravState *next = c->m_next;
                if (next && next->m_cull_data.m_priority < p) {
                    LcOcTravState *at = next;
                    while (at->m_next && at->m_next->m_cull_data.m_priority < p)
                        at = at->m_next;
                    parent->m_children = next;
                    c->m_next = at->m_next;
                    at->m_next = c;
                }
            }
            c = parent;
            bound = f.m_bound;
            parent = f.m_parent;
            unwind = c->m_children == nullptr;
        }
        if (stack)
            LcUMemory::Dealloc(stack, capacity * sizeof(Frame), 8);
    }

    // Takes a node's appended children off its state, tests each with test
    // (which returns 0 for a culled child) and puts the survivors back best
    // first, the others following in order of priority and, among equals, in
    // the reverse of the order in which they were passed over. Returns the
    // number of survivors.
    template <class Test, class Free>
    static int SortChildren(LcOcTravState *s, Test test, Free free)
    {
        LcOcTravState *list = s->m_children;
        s->m_children = nullptr;
        LcOcTravState *best = nullptr;
        int survivors = 0;
        while (list) {
            LcOcTravState *x = list;
            list = list->m_next;
            if (!test(x)) {
                free(x);
                continue;
            }
            ++survivors;
            x->m_children = nullptr;
            if (!best)
                best = x;
            else if (x->m_cull_data.m_priority < best->m_cull_data.m_priority) {
                best->m_next = s->m_children;
                s->m_children = best;
                best = x;
            } else {
                x->m_next = s->m_children;
                s->m_children = x;
            }
        }
        if (best) {
            best->m_next = SortByPriority(s->m_children, survivors - 1);
            s->m_children = best;
        }
        return survivors;
    }

private:
    // A stable merge sort of the n states of list by priority.
    static LcOcTravState *SortByPriority(LcOcTravState *list, int n)
    {
        if (n <= 1) {
            if (list)
                list->m_next = nullptr;
            return list;
        }
        const int half = n / 2;
        LcOcTravState *second = list;
        for (int i = 0; i < half; ++i)
            second = second->m_next;
        LcOcTravState *b = SortByPriority(second, n - half);
        LcOcTravState *a = SortByPriority(list, half);
        LcOcTravState *head = nullptr;
        LcOcTravState **tail = &head;
        while (a && b) {
            if (b->m_cull_data.m_priority < a->m_cull_data.m_priority) {
                *tail = b;
                b = b->m_next;
            } else {
                *tail = a;
                a = a->m_next;
            }
            tail = &(*tail)->m_next;
        }
        *tail = a ? a : b;
        return head;
    }
};

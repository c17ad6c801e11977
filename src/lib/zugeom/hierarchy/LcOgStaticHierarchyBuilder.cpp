// Bounding-volume hierarchy by centroid splits with overflow bands.

#include "hierarchy/LcOgStaticHierarchyBuilder.h"

#include <new>

#include "error/LcUError.h"
#include "memory/LcUMemory.h"

// Collects items and turns them into a tree of nodes made through the subclass's callbacks. Append
// copies each box, count and data pointer into an Item; End sums these into a root part for
// BuildIndex, which calls Split repeatedly to cut the part into children and recurses, or falls
// back to BuildLeaf. Parts are index ranges into m_items, and Split reorders pointers only inside
// its own range, so sibling ranges stay disjoint.
struct LcOgStaticHierarchyBuilder::Item
{
    double m_min[3];
    double m_max[3];
    unsigned m_count;
    void *m_data;
};

namespace
{

enum Class
{
    eLOW = 0,
    eHIGH = 1,
    eOVERFLOW = 2
};

} // namespace

LcOgStaticHierarchyBuilder::~LcOgStaticHierarchyBuilder()
{
    FreeItems();
}

void LcOgStaticHierarchyBuilder::FreeItems()
{
    for (int i = 0; i < m_items.Size(); ++i)
        LcUMemory::Dealloc(m_items[i], sizeof(Item), 8);
    m_items.Clear();
}

void LcOgStaticHierarchyBuilder::Begin()
{
    FreeItems();
}

void LcOgStaticHierarchyBuilder::Append(const LcLBox3f &box, unsigned count, void *data)
{
    void *block = LcUMemory::Alloc(sizeof(Item), 8);
    if (!block)
        return;
    Item *item = new (block) Item;
    for (int a = 0; a < 3; ++a) {
        item->m_min[a] = box.GetMin()[a];
        item->m_max[a] = box.GetMax()[a];
    }
    item->m_count = count;
    // The pointer is only stored and handed to the callbacks; FreeItems releases the Item record,
    // not what this points to.
    item->m_data = data;
    if (!m_items.PushBack(item))
        LcUMemory::Dealloc(block, sizeof(Item), 8);
}

void *LcOgStaticHierarchyBuilder::End(LcLBox3f *boxOut, unsigned *countOut)
{
    LcOgSHBStore root;
    root.m_box.MakeEmpty();
    root.m_count = 0;
    root.m_begin = 0;
    root.m_end = m_items.Size();
    if (root.m_end == 0) {
        if (boxOut)
            *boxOut = root.m_box;
        if (countOut)
            *countOut = 0;
        return nullptr;
    }
    for (int i = 0; i < root.m_end; ++i) {
        const Item *item = static_cast<const Item *>(m_items[i]);
        root.m_box.ExtendBy(LcLBox3f(LcLPos3f(item->m_min[0], item->m_min[1], item->m_min[2]),
                                     LcLPos3f(item->m_max[0], item->m_max[1], item->m_max[2])));
        root.m_count += item->m_count;
    }
    void *node = BuildIndex(root, 0);
    FreeItems();
    if (boxOut)
        *boxOut = root.m_box;
    if (countOut)
        *countOut = root.m_count;
    return node;
}

// The part must not be empty, since its first item is read unconditionally. End returns early
// without items, and Split leaves at least one item on each side.
void *LcOgStaticHierarchyBuilder::BuildLeaf(const LcOgSHBStore &part)
{
    void **items = m_items.Begin();
    int n = part.GetNumItems();
    void *node = BeginNode(n, static_cast<Item *>(items[part.m_begin])->m_data, 1);
    for (int i = 1; i < n; ++i)
        SetChild(node, static_cast<Item *>(items[part.m_begin + i])->m_data, i);
    return EndNode(node);
}

void *LcOgStaticHierarchyBuilder::BuildIndex(const LcOgSHBStore &part, int depth)
{
    if (depth > GetRecursionLimit()) {
        LcUError::Post(LcUError::eWARNING, GetComponent(), "Exceeeded recursion limit");
        return BuildLeaf(part);
    }
    // A count equal to the threshold goes on to splitting: with 1000, a part of 999 becomes a
    // leaf. The cast to a wider signed type keeps a negative threshold from turning into a huge
    // unsigned value.
    if (static_cast<long long>(part.m_count) < m_tri_split_threshold)
        return BuildLeaf(part);

    LcOgSHBStore sub[kMaxChildren];
    int active[kMaxChildren] = {};
    sub[0] = part;
    active[0] = 1;
    int n = 1;
    // The threshold is not tested again here, so even a small sub-part may be cut further while
    // the node has room for children.
    while (n < kMaxChildren) {
        int pick = -1;
        for (int i = n - 1; i >= 0; --i) {
            if (active[i] && sub[i].m_box.Volume() > -1.0) {
                pick = i;
                break;
            }
        }
        if (pick < 0)
            break;
        if (sub[pick].GetNumItems() < 2 || !Split(&sub[pick], &sub[n])) {
            // A sub-part that cannot be cut is no longer tried, but it stays a child of this node.
            active[pick] = 0;
            continue;
        }
        active[n] = 1;
        ++n;
    }
    if (n == 1)
        return BuildLeaf(part);
    // The first child is complete before its parent begins, while the others are built between the
    // parent's BeginNode and EndNode. A subclass therefore sees calls for other nodes nested
    // inside that pair.
    void *node = BeginNode(n, BuildIndex(sub[0], depth + 1), 0);
    for (int i = 1; i < n; ++i)
        SetChild(node, BuildIndex(sub[i], depth + 1), i);
    return EndNode(node);
}

int LcOgStaticHierarchyBuilder::Split(LcOgSHBStore *part, LcOgSHBStore *rest)
{
    Item **items = reinterpret_cast<Item **>(m_items.Begin());
    int begin = part->m_begin;
    int end = part->m_end;
    int numItems = end - begin;

    double centroid[3] = {0.0, 0.0, 0.0};
    // The mean is taken over box centres, each item weighing the same whatever its triangle count.
    for (int i = begin; i < end; ++i)
        for (int a = 0; a < 3; ++a)
            centroid[a] += 0.5 * (items[i]->m_min[a] + items[i]->m_max[a]);
    for (int a = 0; a < 3; ++a)
        centroid[a] /= numItems;

    // Axes by extent, largest first; an axis moves ahead only when strictly larger.
    LcLVec3f extent = part->m_box.GetSize();
    int order[3] = {0, 1, 2};
    for (int i = 1; i < 3; ++i)
        for (int j = i; j > 0 && extent[order[j]] > extent[order[j - 1]]; --j) {
            int t = order[j];
            order[j] = order[j - 1];
            order[j - 1] = t;
        }

    for (int attempt = 0; attempt < 3; ++attempt) {
        int a = order[attempt];
        double s = centroid[a];
        double h = 0.125 * (part->m_box.GetMax()[a] - part->m_box.GetMin()[a]);
        int count[3] = {0, 0, 0};
        unsigned sum[3] = {0, 0, 0};
        LcLBox3f box[3];
        for (LcLBox3f &b : box)
            b.MakeEmpty();
        // A straddling item joins the side it reaches into further, unless it sticks out past the
        // band on the other side. With a box from 0 to 8, s = 4 and h = 1, the span 3.5 to 6 is
        // high, 1 to 5 is low and 2 to 7 is overflow.
        auto classify = [&](const Item *item) {
            double lo = item->m_min[a];
            double hi = item->m_max[a];
            if (hi <= s)
                return eLOW;
            if (lo >= s)
                return eHIGH;
            if (hi - s >= s - lo)
                return lo >= s - h ? eHIGH : eOVERFLOW;
            return hi <= s + h ? eLOW : eOVERFLOW;
        };
        for (int i = begin; i < end; ++i) {
            const Item *item = items[i];
            int c = classify(item);
            ++count[c];
            sum[c] += item->m_count;
            box[c].ExtendBy(LcLBox3f(LcLPos3f(item->m_min[0], item->m_min[1], item->m_min[2]),
                                     LcLPos3f(item->m_max[0], item->m_max[1], item->m_max[2])));
        }
        // Both sides need an item and at most a quarter may overflow: of 8 items, 2 may and 3 may
        // not. Items that all share one centre fail on every axis, and the part stays whole.
        if (count[eLOW] == 0 || count[eHIGH] == 0 || count[eOVERFLOW] > numItems * 0.25)
            continue;

        // Items of class `first` go to the front of the range.
        int first = count[eOVERFLOW] ? eOVERFLOW : eLOW;
        int i = begin;
        int j = end - 1;
        // Everything before i is of class `first` and everything after j is not, so i ends as the
        // start of the remainder.
        for (;;) {
            while (i <= j && classify(items[i]) == first)
                ++i;
            while (i <= j && classify(items[j]) != first)
                --j;
            if (i >= j)
                break;
            Item *t = items[i];
            items[i] = items[j];
            items[j] = t;
        }
        if (i == begin || i == end) {
            LcUError::Post(LcUError::eWARNING, GetComponent(),
                           first == eLOW ? "Bad left/right partition" : "Bad overflow partition");
            return 0;
        }
        rest->m_begin = i;
        rest->m_end = end;
        part->m_end = i;
        if (first == eLOW) {
            part->m_box = box[eLOW];
            part->m_count = sum[eLOW];
            rest->m_box = box[eHIGH];
            rest->m_count = sum[eHIGH];
        } else {
            part->m_box = box[eOVERFLOW];
            part->m_count = sum[eOVERFLOW];
            rest->m_box = box[eLOW].Union(box[eHIGH]);
            rest->m_count = sum[eLOW] + sum[eHIGH];
        }
        return 1;
    }
    return 0;
}

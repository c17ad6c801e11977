// LcOgStaticHierarchyBuilder: the bounding-volume hierarchy over geometry
// fragments that the traversal walks.
//
// A part whose triangle count reaches the split threshold is cut into at
// most six sub-parts: each cut splits one sub-part at the centroid of its
// item centres along its longest acceptable axis, with items straddling a
// band around the cut set apart as an overflow sub-part. Items are
// partitioned in place in one pointer array.
#pragma once

#include "container/LcUVoidPtrVector.h"
#include "hierarchy/LcOgHierarchyBuilder.h"
#include "hierarchy/LcOgSHBStore.h"

class LcOgStaticHierarchyBuilder : public LcOgHierarchyBuilder
{
public:
    // Most children of an inner node.
    static const int kMaxChildren = 6;

    LcOgStaticHierarchyBuilder() : m_tri_split_threshold(1000) {}
    explicit LcOgStaticHierarchyBuilder(int threshold) : m_tri_split_threshold(threshold) {}
    LcOgStaticHierarchyBuilder(const LcOgStaticHierarchyBuilder &) = delete;
    LcOgStaticHierarchyBuilder &operator=(const LcOgStaticHierarchyBuilder &) = delete;
    ~LcOgStaticHierarchyBuilder() override;

    int GetTriSplitThreshold() const { return m_tri_split_threshold; }
    // Takes effect at the next End; a subclass may set it once every item
    // is known.
    void SetTriSplitThreshold(int threshold) { m_tri_split_threshold = threshold; }

    void Begin() override;
    void Append(const LcLBox3f &box, unsigned count, void *data) override;
    void *End(LcLBox3f *boxOut, unsigned *countOut) override;

private:
    struct Item;

    void *BuildIndex(const LcOgSHBStore &part, int depth);
    void *BuildLeaf(const LcOgSHBStore &part);
    // Shrinks `part` and writes the split-off remainder into `rest`; 0 when
    // no axis gives an acceptable split.
    int Split(LcOgSHBStore *part, LcOgSHBStore *rest);
    void FreeItems();

    LcUVoidPtrVector m_items;
    int m_tri_split_threshold;
};

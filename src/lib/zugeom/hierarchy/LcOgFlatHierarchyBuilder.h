// LcOgFlatHierarchyBuilder: the trivial hierarchy — every item under one leaf.
#pragma once

#include "container/LcUVoidPtrVector.h"
#include "hierarchy/LcOgHierarchyBuilder.h"

class LcOgFlatHierarchyBuilder : public LcOgHierarchyBuilder
{
public:
    LcOgFlatHierarchyBuilder() { m_box.MakeEmpty(); }
    LcOgFlatHierarchyBuilder(const LcOgFlatHierarchyBuilder &) = default;
    LcOgFlatHierarchyBuilder &operator=(const LcOgFlatHierarchyBuilder &) = default;

    void Begin() override;
    void Append(const LcLBox3f &box, unsigned count, void *data) override;
    // Null without items or when BeginNode gives null.
    void *End(LcLBox3f *boxOut, unsigned *countOut) override;

private:
    LcLBox3f m_box;
    unsigned m_count = 0;
    LcUVoidPtrVector m_data;
};

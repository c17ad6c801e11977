#pragma once
// PlantShape: one item of the plant benchmark as a drawable leaf of the
// traversal core: its box, its triangle count and the strip set that the
// benchmark's context draws when the walk reaches it.

#include "node/LcOcShape.h"

class PlantContext;
class ZuglTriStripSet;

class PlantShape : public LcOcShape
{
public:
    // Takes a reference to strips.
    PlantShape(const LcLBox3f &box, unsigned tris, ZuglTriStripSet *strips, PlantContext *context);
    ~PlantShape() override;

    LcLBox3f CalcShapeBox() const override { return m_box; }
    void RenderShape(LcOcRenderTraversal *traversal) override;
    void PickFrustumShape(LcOcPickFrustumTraversal *) override {}

    ZuglTriStripSet *GetStrips() const { return m_strips; }

private:
    LcLBox3f m_box;
    ZuglTriStripSet *m_strips;
    PlantContext *m_context;
};

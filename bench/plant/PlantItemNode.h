#pragma once
// PlantItemNode: one item of the plant as a geometry node of the scene
// graph. Its geometry is ready to draw (the strips the OBJ reader made), so
// the node hands it to the geometry store as it is, the cheapest way a file
// reader's node can give geometry: the store makes it one result, and the
// partition's update one core shape placed by the item's offset. The node
// lets the strips go once it has handed them over: it generates once.

#include "geomnode/LcOaGeometry.h"
#include "vector/LcLVec3f.h"

class ZuglTriStripSet;

class PlantItemNode : public LcOaGeometry
{
public:
    // Takes a reference to strips, whose coordinates are relative to offset.
    PlantItemNode(ZuglTriStripSet *strips, const LcLVec3f &offset);
    ~PlantItemNode() override;

protected:
    void Generate() override;

private:
    ZuglTriStripSet *m_strips;
    LcLVec3f m_offset;
};

#include "PlantItemNode.h"

#include "strip/ZuglTriStripSet.h"

PlantItemNode::PlantItemNode(ZuglTriStripSet *strips, const LcLVec3f &offset)
    : m_strips(strips), m_offset(offset)
{
    m_strips->Ref();
}

PlantItemNode::~PlantItemNode()
{
    m_strips->Unref();
}

void PlantItemNode::Generate()
{
    Geometry(m_strips, m_offset);
}

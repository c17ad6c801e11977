#include "PlantItemNode.h"

#include "strip/ZuglTriStripSet.h"

PlantItemNode::PlantItemNode(ZuglTriStripSet *strips, const LcLVec3f &offset)
    : m_strips(strips), m_offset(offset)
{
    m_strips->Ref();
}

PlantItemNode::~PlantItemNode()
{
    if (m_strips)
        m_strips->Unref();
}

void PlantItemNode::Generate()
{
    if (!m_strips)
        return;
    Geometry(m_strips, m_offset);
    // The shape made from the strips holds them now; a file reader's node
    // keeps no copy of what it handed over, so an item is generated once.
    m_strips->Unref();
    m_strips = nullptr;
}

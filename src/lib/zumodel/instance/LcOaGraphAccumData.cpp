// The accumulated record of a visited node.
#include "instance/LcOaGraphAccumData.h"

#include "object/LcOaSceneBase.h"

namespace {

// Every kind of change the graph reader collects.
constexpr int kAllKinds = 239;

} // namespace

void LcOaGraphAccumData::MarkAllModified()
{
    m_mask |= kAllKinds;
    if (m_transform_data)
        m_modified_flags |= LcOaSceneBase::eMODIFY_TRANSFORM;
    if (m_semantic_priority_data)
        m_modified_flags |= LcOaSceneBase::eMODIFY_SEMANTIC_PRIORITY;
    if (m_material_data)
        m_modified_flags |= LcOaSceneBase::eMODIFY_MATERIAL;
}

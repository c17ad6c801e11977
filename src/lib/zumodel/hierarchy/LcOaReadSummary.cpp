/*
 * Folds the children of a group or leaf into one running summary while they are read, then hands
 * the result to the node in one step. The caller runs Add once per child and must keep the pointer
 * it returns, because that can be a new leaf instead of the child. Apply comes after the last
 * child, with the list of those returned pointers.
 */
#include "hierarchy/LcOaReadSummary.h"

#include "hierarchy/LcOcStaticBase.h"
#include "partition/LcOaRuntimeLeaf.h"

namespace
{

// Scene change bits of the children that become summary updates.
constexpr unsigned kSceneTransform = 0x100;
constexpr unsigned kScenePriority = 0x2000;
constexpr unsigned kSceneOverrides = 0x8000;

} // namespace

LcOcBaseTraversable *LcOaReadSummary::Add(LcOcBaseTraversable *child, int nodeIsLeaf)
{
    LcLBox3f childBox = child->IsShape() ? static_cast<LcOcShape *>(child)->CalcShapeBox()
                                         : static_cast<LcOcTraversable *>(child)->GetBoundingBox();
    // The new leaf holds one shape, so its summary is a plain copy of the shape's values.
    if (!nodeIsLeaf && child->IsShape()) {
        LcOaRuntimeLeaf *leaf = new LcOaRuntimeLeaf;
        if (!leaf)
            return nullptr;
        LcOcShape *shape = static_cast<LcOcShape *>(child);
        leaf->SetChildren(&shape, 1);
        leaf->SetBoundingBox(childBox);
        leaf->SetTris(child->GetTris());
        leaf->SetPrimitives(child->GetPrimitives());
        leaf->SetScale(child->GetScale());
        leaf->SetHideRender(child->IsHideRender());
        leaf->SetForceRender(child->IsForceRender());
        leaf->SetModified(child->GetModified());
        child = leaf;
    }
    m_box.ExtendBy(childBox);
    m_tris += child->GetTris();
    if (child->GetScale() < m_scale)
        m_scale = child->GetScale();
    m_hide = m_hide && child->IsHideRender();
    m_force = m_force || child->IsForceRender();
    m_primitives |= child->GetPrimitives();
    m_pending |= child->GetModified();
    return child;
}

void LcOaReadSummary::Apply(LcOcStaticBase *node, std::vector<LcOcBaseTraversable *> &children) const
{
    node->SetChildren(children.data(), (int)children.size());
    node->SetBoundingBox(m_box);
    node->SetTris(m_tris);
    node->SetPrimitives(m_primitives);
    node->SetScale(m_scale);
    // m_hide starts at 1, so without the size test a node with no children would count as hidden.
    node->SetHideRender(m_hide && !children.empty());
    node->SetForceRender(m_force);
    // A pending change of the scene below becomes a pending summary update.
    unsigned own = m_pending & 0xFF00u;
    // For example, pending bits 0x2100 hold priority and transform, so eMOD_SCALE and eMOD_BOX are
    // added and eMOD_HIDE and eMOD_FORCE are not.
    if (own & kSceneOverrides)
        own |= LcOcBaseTraversable::eMOD_HIDE | LcOcBaseTraversable::eMOD_FORCE;
    if (own & kScenePriority)
        own |= LcOcBaseTraversable::eMOD_SCALE;
    if (own & kSceneTransform)
        own |= LcOcBaseTraversable::eMOD_BOX;
    node->SetModified(own);
}

/*
 * Starts a frustum pick through the root's PickFrustum hook and answers whether a node or shape
 * can be skipped. The cull bits in the base carry state between tests: a set bit is a frustum
 * plane still to be tested.
 */
#include "pick/LcOcPickFrustumTraversal.h"

#include "error/LcUComponent.h"
#include "node/LcOcShape.h"
#include "node/LcOcTraversable.h"

LcUComponent LcOcPickFrustumTraversal::m_component;

int LcOcPickFrustumTraversal::Initialise()
{
    if (!m_component.Initialise("LcOcPickFrustumTraversal", "zucore pick/LcOcPickFrustumTraversal.cpp"))
        return 0;
    LcOcPickTraversal::Initialise();
    return 1;
}

int LcOcPickFrustumTraversal::Terminate()
{
    if (!m_component.Terminate())
        return 0;
    LcOcPickTraversal::Terminate();
    return 1;
}

int LcOcPickFrustumTraversal::IsInitialised()
{
    return m_component.IsInitialised();
}

LcUComponent *LcOcPickFrustumTraversal::GetComponent()
{
    return &m_component;
}

LcOcPickFrustumTraversal::LcOcPickFrustumTraversal(LcOcContext *context)
    : LcOcPickTraversal(context), m_pick_bits(0), m_result_bits(0), m_contained_only(0)
{}

LcOcPickFrustumTraversal::~LcOcPickFrustumTraversal() = default;

void LcOcPickFrustumTraversal::StartPick(LcOcTraversable *root)
{
    // Sets bits 0 to 5, so that planes cleared during an earlier pick are tested again.
    SetCullBits(63);
    m_result_bits = 0;
    if (!CanCull(root))
        root->PickFrustum(this);
}

// The frustum test clears the bits of the planes that contain the box; the
// distance test prunes boxes wholly beyond the nearest hit, unless every hit
// shape is to be collected.
int LcOcPickFrustumTraversal::CanCullBox(const LcLBox3f &box)
{
    int bits = GetCullBits();
    const int culled = m_frustum.CanCull(box, &bits);
    // The stored bits hold for this box and what lies inside it; before a sibling is tested, the
    // parent's bits have to be set again.
    SetCullBits(bits);
    return culled;
}

int LcOcPickFrustumTraversal::CanCull(LcOcTraversable *node)
{
    const LcLBox3f &box = node->GetBoundingBox();
    if (CanCullBox(box) || CanRenderCull(node))
        return 1;
    // The distance means something only once a shape is picked. With a hit at 5, a box starting at
    // 7 is skipped, while one starting at exactly 5 is still entered.
    if (GetPickedShape() && !(GetRequiredPropertyBits() & ePROP_ALL_SHAPES) &&
        m_frustum.MinDistance(box) > GetDistance())
        return 1;
    return 0;
}

int LcOcPickFrustumTraversal::CanCull(LcOcShape *shape)
{
    // Needs no box, so it runs before the shape's box is calculated.
    if (CanRenderCull(shape))
        return 1;
    const LcLBox3f box = shape->CalcShapeBox();
    if (CanCullBox(box))
        return 1;
    if (GetPickedShape() && !(GetRequiredPropertyBits() & ePROP_ALL_SHAPES) &&
        m_frustum.MinDistance(box) > GetDistance())
        return 1;
    return 0;
}

/*
 * Runs a sweep pick in one of two ways, fixed by whether an ordered visitor exists. Without one,
 * the root's PickSweep hook starts the walk with the cull bits kept in the base; with one, the
 * visitor's Apply runs it and calls back into the same CanCull tests. The traversal owns its
 * visitor and the visitor points back to it, so a copy makes its own and never shares the pointer.
 */
#include "pick/LcOcPickSweepTraversal.h"

#include "error/LcUComponent.h"
#include "node/LcOcShape.h"
#include "node/LcOcTraversable.h"
#include "pick/LcOcPickSweepVisitor.h"

LcUComponent LcOcPickSweepTraversal::m_component;

int LcOcPickSweepTraversal::Initialise()
{
    if (!m_component.Initialise("LcOcPickSweepTraversal", "zucore pick/LcOcPickSweepTraversal.cpp"))
        return 0;
    LcOcPickTraversal::Initialise();
    LcLPickSweep::Initialise();
    return 1;
}

int LcOcPickSweepTraversal::Terminate()
{
    if (!m_component.Terminate())
        return 0;
    LcLPickSweep::Terminate();
    LcOcPickTraversal::Terminate();
    return 1;
}

int LcOcPickSweepTraversal::IsInitialised()
{
    return m_component.IsInitialised();
}

LcUComponent *LcOcPickSweepTraversal::GetComponent()
{
    return &m_component;
}

LcOcPickSweepTraversal::LcOcPickSweepTraversal(LcOcContext *context, int ordered)
    : LcOcPickTraversal(context), m_ordered_visitor(ordered ? new LcOcPickSweepVisitor(this) : nullptr)
{}

LcOcPickSweepTraversal::~LcOcPickSweepTraversal()
{
    delete m_ordered_visitor;
}

LcOcPickSweepTraversal::LcOcPickSweepTraversal(const LcOcPickSweepTraversal &other)
    : LcOcPickTraversal(other), m_sweep(other.m_sweep),
      m_ordered_visitor(other.m_ordered_visitor ? new LcOcPickSweepVisitor(this) : nullptr)
{}

LcOcPickSweepTraversal &LcOcPickSweepTraversal::operator=(const LcOcPickSweepTraversal &other)
{
    if (this == &other)
        return *this;
    LcOcPickTraversal::operator=(other);
    m_sweep = other.m_sweep;
    // Only the presence of a visitor is matched. One that exists already points to this traversal
    // and is kept; its start plane needs no copying, as StartPick sets it for each ordered pick.
    if (other.m_ordered_visitor && !m_ordered_visitor)
        m_ordered_visitor = new LcOcPickSweepVisitor(this);
    else if (!other.m_ordered_visitor && m_ordered_visitor) {
        delete m_ordered_visitor;
        m_ordered_visitor = nullptr;
    }
    return *this;
}

int LcOcPickSweepTraversal::CanCull(LcOcTraversable *node)
{
    // Bit 0 stands for triangles, the one kind of primitive a sweep can hit.
    if (!(node->GetPrimitives() & 1u))
        return 1;
    int bits = GetCullBits();
    const int culled = m_sweep.CanCull(node->GetBoundingBox(), &bits);
    SetCullBits(bits);
    if (culled)
        return 1;
    return CanRenderCull(node);
}

int LcOcPickSweepTraversal::CanCull(LcOcShape *shape)
{
    if (!(shape->GetPrimitives() & 1u) || CanRenderCull(shape))
        return 1;
    int bits = GetCullBits();
    const int culled = m_sweep.CanCull(shape->CalcShapeBox(), &bits);
    SetCullBits(bits);
    return culled;
}

void LcOcPickSweepTraversal::StartPick(LcOcTraversable *root)
{
    // Only this branch sets the starting cull bits; the ordered visitor brings its own.
    if (!m_ordered_visitor) {
        SetCullBits(63);
        if (!CanCull(root))
            root->PickSweep(this);
        return;
    }
    const LcLUnitVec3f normal(m_sweep.GetSweep());
    // The plane lies at the sweep's center with its normal along the sweep, so distance from it
    // ranks boxes along the path.
    m_ordered_visitor->SetStartPlane(LcLPlane3f(normal, m_sweep.GetCenter()));
    m_ordered_visitor->Apply(root);
}

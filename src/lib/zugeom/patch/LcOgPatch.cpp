/*
 * Ties a surface to the chain of loops that trims it and caches the parameter box of the outer
 * loop. Attaching a loop binds its edges to the patch and, through them, their curves to the
 * patch's surface, which therefore has to be set beforehand. The cached box is what
 * FindNearSplitPoint measures distances against.
 */
#include "patch/LcOgPatch.h"

#include <cmath>

LcOgPatch::LcOgPatch()
{
    m_bounds.MakeEmpty();
}

LcOgPatch::LcOgPatch(LcOgSurface *surface, LcOgPLoop *boundary) : m_surface(surface)
{
    m_bounds.MakeEmpty();
    m_boundary = boundary;
    // The surface is already set by the initialiser list, so SetPatch can pass it on to the
    // curves. Unlike SetBoundary, this leaves the loop's type alone.
    if (boundary) {
        boundary->SetPatch(this);
        boundary->SetNext(nullptr);
    }
    if (IsValid())
        ComputeBounds();
}

LcLUnitVec3f LcOgPatch::Normal(double u, double v) const
{
    LcLPos3f p;
    LcLUnitVec3f n;
    // The surface is used without a null check, so the patch must have one.
    m_surface->ValueNormal(u, v, &p, &n);
    if (m_sense == -1)
        n.Negate();
    return n;
}

void LcOgPatch::Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const
{
    *uMin = m_bounds.GetMin()[0];
    *vMin = m_bounds.GetMin()[1];
    *uMax = m_bounds.GetMax()[0];
    *vMax = m_bounds.GetMax()[1];
}

void LcOgPatch::SetBoundary(LcOgPLoop *loop)
{
    // Replacing the head of the chain drops the former holes from this patch, hence the count of
    // 0.
    m_boundary = loop;
    m_num_holes = 0;
    if (loop) {
        loop->SetType(LcOgPLoop::eBOUNDARY);
        loop->SetPatch(this);
        loop->SetNext(nullptr);
    }
    // While the patch is not valid, the box keeps its previous value.
    if (IsValid())
        ComputeBounds();
}

int LcOgPatch::AddHole(LcOgPLoop *loop)
{
    if (!loop)
        return m_num_holes;
    loop->SetType(LcOgPLoop::eHOLE);
    loop->SetPatch(this);
    loop->SetNext(nullptr);
    if (!m_boundary)
        m_boundary = loop;
    else {
        LcOgPLoop *last = m_boundary;
        while (last->Next())
            last = last->Next();
        last->SetNext(loop);
    }
    return ++m_num_holes;
}

int LcOgPatch::IsValid() const
{
    return m_surface != nullptr && m_boundary != nullptr && m_boundary->IsValid();
}

int LcOgPatch::SortNumber() const
{
    if (!m_surface)
        return 0;
    return (m_surface->IsUPeriodic() ? 1 : 0) + (m_surface->IsVPeriodic() ? 1 : 0);
}

double LcOgPatch::FindNearSplitPoint(LtOgSplitAction action, double value) const
{
    if (action != 2 && action != 3)
        return value;
    int axis = action == 2 ? 0 : 1;
    double extent = m_bounds.GetMax()[axis] - m_bounds.GetMin()[axis];
    // The negated test also turns away an extent that is not a number, before it is used as a
    // divisor.
    if (extent == 0.0 || !(extent > 0.0))
        return value;
    double best = value;
    // With an extent from 0 to 10 and value 5, a vertex at 4 has ratio 0.1 and is taken, while one
    // at 9.8 has 0.48 and is refused. This keeps the split away from the ends of the patch.
    double bestRatio = 0.45;
    for (LcOgPLoop *loop = m_boundary; loop; loop = loop->Next()) {
        LcOgPEdgeIterator it(loop->FirstEdge());
        if (!it.Current())
            continue;
        do {
            LcOgPEdge *e = it.Current();
            // Looking at end vertices alone is enough, since in a closed ring each end is the next
            // edge's start. Holes are searched as well, and on a tie the vertex found first wins.
            double c = e->Value(e->End())[axis];
            double ratio = std::fabs(c - value) / extent;
            if (ratio < bestRatio) {
                bestRatio = ratio;
                best = c;
            }
        } while (it.Next());
    }
    return best;
}

void LcOgPatch::ComputeBounds()
{
    if (m_boundary)
        m_bounds = m_boundary->Bounds();
    else
        m_bounds.MakeEmpty();
}

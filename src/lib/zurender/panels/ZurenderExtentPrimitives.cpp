// The extent of a geometry along a direction.
#include "panels/ZurenderExtentPrimitives.h"

#include "fragment/LcOaFragment.h"
#include "geometry/ZuglGeometry.h"
#include "paged/ZuglGeomRef.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaNode.h"

// Projects triangle vertices onto a direction and keeps the smallest and largest result. Measure
// walks a node's instances and their fragments and lets each locked geometry feed one sink, whose
// Triangle hands the three corners to Take. The sink's offset and running extent are shared by all
// these calls, so the offset must be set before a geometry generates its triangles.
void ZurenderExtentPrimitives::Take(const ZuglSimpleVertex &v)
{
    // With direction (0, 0, 1) and offset (0, 0, 10), a vertex at z 2 projects to 12. The
    // direction is not normalised, so a longer one scales the extent.
    const double t = m_direction[0] * (double(v.m_coord[0]) + m_offset[0]) +
                     m_direction[1] * (double(v.m_coord[1]) + m_offset[1]) +
                     m_direction[2] * (double(v.m_coord[2]) + m_offset[2]);
    // Both tests for every vertex: the first vertex may hold the largest
    // projection as well as the smallest.
    if (t < m_minimum)
        m_minimum = t;
    if (t > m_maximum)
        m_maximum = t;
}

void ZurenderExtentPrimitives::Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b,
                                        const ZuglSimpleVertex &c)
{
    Take(a);
    Take(b);
    Take(c);
}

int ZurenderExtentPrimitives::Measure(const LcOaNode *node, const LcLVec3f &direction, double *minimum,
                                      double *maximum)
{
    if (!node)
        return 0;
    ZurenderExtentPrimitives sink(direction);
    for (const LcOaPathLink *link = node->GetFirstInstance(); link; link = link->GetNextInstance())
        for (auto it = link->GetImplicitFragPathBegin(); it.IsValid(); ++it)
            for (int i = 0; i < it->GetNumFragments(); ++i) {
                auto *fragment = dynamic_cast<LcOaFragment *>(it->GetFragment(i));
                ZuglGeomRef *ref = fragment ? fragment->GetGeomRef() : nullptr;
                const ZuglGeometry *geometry = ref ? ref->LockGeometry() : nullptr;
                // Nothing was locked here, so skipping the unlock below is right.
                if (!geometry)
                    continue;
                sink.SetOffset(ref->GetUserOffset());
                geometry->GenerateSimplePrimitives(&sink);
                ref->UnlockGeometry(geometry);
            }
    // Without a triangle the minimum is still above the maximum, and the outputs stay as the
    // caller left them.
    if (!sink.HasExtent())
        return 0;
    *minimum = sink.GetMinimum();
    *maximum = sink.GetMaximum();
    return 1;
}

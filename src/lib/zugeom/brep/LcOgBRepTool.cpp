/*
 * Runs a complete faceting job and keeps its results for later queries. Each run starts in Init,
 * which drops the previous results and builds a new dictionary and patch builder; patches then
 * enter the list by shell conversion or directly, are checked, and are refined in place by
 * LcOgBRepRefiner. GenerateTriangles afterwards walks the same list, so it reports whatever the
 * last run left there. The refinement object is borrowed and is lent this tool's point dictionary
 * for the duration.
 */
#include "brep/LcOgBRepTool.h"

#include "brep/LcOgBRepRefiner.h"
#include "box/LcLBox3f.h"
#include "patch/LcOgPatch.h"
#include "patch/LcOgPatchTriangulator.h"
#include "pointdict/LcOgPointDict.h"
#include "refine/LcOgRefinement.h"
#include "shell/LcOgShellConverter.h"
#include "topology/LcOgShell.h"

namespace
{
// Forwards the triangles of each patch to the receiver.
class ForwardingTriangulator : public LcOgPatchTriangulator
{
public:
    ForwardingTriangulator(LcOgPointDict *dict, LcOgTriangularPrimitives *out)
        : LcOgPatchTriangulator(dict), m_out(out)
    {}
    int Triangle(LcOgPatch *, const LcOgPatchVertex &a, const LcOgPatchVertex &b,
                 const LcOgPatchVertex &c) override
    {
        // The receiver's return value goes back to the triangulator unchanged, which is how the
        // receiver can stop the work.
        return m_out->SurfaceIndexedTriangle(a, b, c);
    }

private:
    LcOgTriangularPrimitives *m_out;
};
} // namespace

LcOgBRepTool::LcOgBRepTool(LcOgRefinement *refinement) : m_refinement(refinement)
{
    m_points.Init(LcOgEntityMeshArray::ePER_POINT | LcOgEntityMeshArray::eVALUE, sizeof(LcLPos3f), nullptr);
    if (m_refinement)
        m_refinement->SetPointDict(nullptr);
}

LcOgBRepTool::~LcOgBRepTool()
{
    // The list is emptied before the builder goes, since its patches may belong to the builder.
    m_patches.Clear();
    m_builder.reset();
    // The refinement outlives the tool and may have been given another dictionary since, so the
    // pointer is cleared just when it still refers to this one.
    if (m_refinement && m_dict && m_refinement->GetPointDict() == m_dict.get())
        m_refinement->SetPointDict(nullptr);
    m_dict.reset();
}

void LcOgBRepTool::Init()
{
    m_patches.Clear();
    m_builder.reset();
    m_created.Clear();
    // The point array is set up again before the new dictionary is built on it.
    m_points.Init(LcOgEntityMeshArray::ePER_POINT | LcOgEntityMeshArray::eVALUE, sizeof(LcLPos3f), nullptr);
    double tolerance = m_refinement ? m_refinement->GetTolerance() : 1e-6;
    LcLBox3f box(LcLPos3f(0.0, 0.0, 0.0), LcLPos3f(1.0, 1.0, 1.0));
    m_dict.reset(new LcOgPointDict(box, &m_points, tolerance));
    if (m_refinement)
        m_refinement->SetPointDict(m_dict.get());
    m_builder.reset(new LcOgPatchBuilder(m_dict.get()));
}

int LcOgBRepTool::FacetShell(LcOgShell *shell)
{
    // Runs before the shell is checked, so even a rejected shell discards the results of the
    // previous run.
    Init();
    if (!shell || !LcOgShellConverter::CheckShell(shell))
        return eSHELL_CHECK;
    {
        LcOgShellConverter converter(m_builder.get(), &m_patches, m_refinement);
        int converted = converter.Convert(shell);
        // The patches made so far refer to these objects either way.
        converter.TakeCreatedObjects(&m_created);
        if (!converted)
            return eCONVERSION;
    }
    if (!CheckPatches())
        return ePATCH_CHECK;
    return Refine();
}

int LcOgBRepTool::FacetPatch(LcOgPatch *patch)
{
    Init();
    m_patches.Append(patch);
    // Has to precede CheckPatches, which compares coedges by point number and so needs the numbers
    // assigned.
    ValidatePatchEdges();
    if (!CheckPatches())
        return ePATCH_CHECK;
    return Refine();
}

int LcOgBRepTool::Refine()
{
    if (!m_refinement)
        return eREFINEMENT;
    LcOgBRepRefiner refiner(m_builder.get(), m_dict.get(), m_refinement, &m_patches);
    return refiner.Refine() ? eOK : eREFINEMENT;
}

int LcOgBRepTool::NumPoints() const
{
    return m_dict ? m_dict->Size() : 0;
}

LcLPos3f LcOgBRepTool::GetPoint(int i) const
{
    return m_dict ? m_dict->Point(i) : LcLPos3f(0.0, 0.0, 0.0);
}

// Reports the patches in list order, each between BeginSurface and EndSurface. The first negative
// status ends the walk and is returned; a null receiver gives 0.
int LcOgBRepTool::GenerateTriangles(LcOgTriangularPrimitives *primitives)
{
    if (!primitives)
        return 0;
    ForwardingTriangulator triangulator(m_dict.get(), primitives);
    for (LcOgPatch *patch = m_patches.Head(); patch; patch = patch->Next()) {
        primitives->BeginSurface(patch->Surface(), patch->GetSense());
        int status = triangulator.Triangulate(patch);
        if (status < 0)
            return status;
        primitives->EndSurface();
    }
    return 0;
}

int LcOgBRepTool::ValidatePatchEdges()
{
    if (!m_builder)
        return 1;
    for (LcOgPatch *patch = m_patches.Head(); patch; patch = patch->Next()) {
        // A missing point number is found by evaluating the vertex in (u, v) and then on the
        // surface, so patches without a surface are passed over.
        if (!patch->Surface())
            continue;
        for (LcOgPLoop *loop = patch->Boundary(); loop; loop = loop->Next()) {
            LcOgPEdgeIterator it(loop->FirstEdge());
            if (!it.Current())
                continue;
            do {
                LcOgPEdge *e = it.Current();
                if (!e->Start().IsValid())
                    e->EditStart().SetIndex(m_builder->AddPoint(patch->Value(e->Value(e->Start()))));
                if (!e->End().IsValid())
                    e->EditEnd().SetIndex(m_builder->AddPoint(patch->Value(e->Value(e->End()))));
            } while (it.Next());
        }
    }
    return 1;
}

int LcOgBRepTool::CheckPatches() const
{
    for (LcOgPatch *patch = m_patches.Head(); patch; patch = patch->Next()) {
        if (!patch->IsValid())
            return 0;
        for (LcOgPLoop *loop = patch->Boundary(); loop; loop = loop->Next()) {
            if (!loop->IsValid())
                return 0;
            LcOgPEdgeIterator it(loop->FirstEdge());
            do {
                LcOgPEdge *e = it.Current();
                if (!e->IsValid())
                    return 0;
                LcOgPEdge *c = e->Coedge();
                // Coedges run in opposite directions: an edge from point 5 to point 8 needs a
                // coedge from 8 to 5. Numbers are compared, not coordinates, so two nearby but
                // unmerged points fail the check. An edge without a coedge is accepted.
                if (c && (c->Start().Index() != e->End().Index() || c->End().Index() != e->Start().Index()))
                    return 0;
            } while (it.Next());
        }
    }
    return 1;
}

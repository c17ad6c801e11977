// LcOgBRepTool: facets a boundary-representation shell, or trimmed patches,
// into an indexed triangle set: model-space points shared by every face
// (NumPoints, GetPoint) and triangles reported face by face through
// GenerateTriangles.
//
// A run makes a fresh point dictionary and patch builder, converts the faces
// into trimmed patches, checks them, subdivides them along isocurves and
// splits their edges as the refinement asks, and triangulates the final
// patches. FacetShell and FacetPatch return 0, or -1 the shell check failed,
// -2 a face could not be converted, -3 the patch check failed, -4 the
// refinement failed. GenerateTriangles returns 0, -6 (the receiver stopped)
// or -7 (tessellator error).
//
// The patches, loops, edges and isocurves of a run, and the curves and
// surfaces the face conversion made for them, belong to the tool and are
// freed by the next run or the tool's destruction. Patches handed to
// FacetPatch stay the caller's, but their loops may then refer to edges and
// pieces of the run: use them only while the run's results are kept.
#pragma once

#include <memory>

#include "brep/LcOgTriangularPrimitives.h"
#include "container/LcURefPtrVector.h"
#include "mesh/LcOgBase.h"
#include "mesh/LcOgEntityMeshArray.h"
#include "patch/LcOgPatchBuilder.h"
#include "patch/LcOgPatchList.h"
#include "vector/LcLPos3f.h"

class LcOgPatch;
class LcOgPointDict;
class LcOgRefinement;
class LcOgShell;

typedef int LtOgBRepInputType;

class LcOgBRepTool
{
public:
    enum Result
    {
        eOK = 0,
        eSHELL_CHECK = -1,
        eCONVERSION = -2,
        ePATCH_CHECK = -3,
        eREFINEMENT = -4
    };

    explicit LcOgBRepTool(LcOgRefinement *refinement);
    LcOgBRepTool(const LcOgBRepTool &) = delete;
    LcOgBRepTool &operator=(const LcOgBRepTool &) = delete;
    ~LcOgBRepTool();

    // Empties the patch list and starts a new point dictionary (box (0,0,0)
    // to (1,1,1), the refinement's tolerance) and patch builder.
    void Init();

    int FacetShell(LcOgShell *shell);
    int FacetPatch(LcOgPatch *patch);

    int NumPoints() const;
    LcLPos3f GetPoint(int i) const;
    int GenerateTriangles(LcOgTriangularPrimitives *primitives);
    // Gives every loop vertex without a point number the number of its
    // model-space point; 1.
    int ValidatePatchEdges();
    // Accepted and ignored.
    void SetBRepInputMode(LtOgBRepInputType) {}

    LcOgPatchList &PatchList() { return m_patches; }
    LcOgPatchBuilder *PatchBuilder() const { return m_builder.get(); }
    LcOgPointDict *PointDict() const { return m_dict.get(); }
    LcOgRefinement *Refinement() const { return m_refinement; }

    // 1 when every patch is valid, every loop is a closed ring of valid edges
    // and every coedge pair runs between the same two points; 0 otherwise.
    int CheckPatches() const;

private:
    int Refine();

    LcOgPatchList m_patches;
    LcOgEntityMeshArray m_points;
    std::unique_ptr<LcOgPointDict> m_dict;
    LcOgRefinement *m_refinement;
    std::unique_ptr<LcOgPatchBuilder> m_builder;
    // Curves and surfaces made by the face conversion that the patches use.
    LcURefPtrVector<LcOgBase> m_created;
};

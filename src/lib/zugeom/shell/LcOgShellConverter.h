// LcOgShellConverter: turns every face of a closed boundary-representation
// shell into trimmed patches for faceting.
//
// Each face becomes one or more patches: its surface with an outer loop and
// holes of patch edges on parameter-space curves. The conversion is built
// for watertight output: every 3D point where trimming curves end is one
// shared point object, the two coedges of an edge become partner segments
// that are split together, and on periodic surfaces the parameter domain is
// cut at its seam and the two sides are matched point for point. It runs
// three passes over all faces: set-up, cleaning and patch building.
//
// One converter serves one conversion. The patches, loops and edges it makes
// go to the given patch list and builder. The parameter curves and oriented
// surface clones it makes are referred to by those patches; the converter
// holds them until TakeCreatedObjects hands them to whoever keeps the
// patches (otherwise they are released with the converter).
#pragma once

#include "container/LcURefPtrVector.h"
#include "container/LcUVoidPtrDict.h"
#include "mesh/LcOgBase.h"
#include "shell/LcOgShellListPool.h"

class LcOgFaceDomain;
class LcOgPatchBuilder;
class LcOgPatchList;
class LcOgRefinement;
class LcOgSharedPointTable;
class LcOgShell;

class LcOgShellConverter
{
public:
    // Makes the shared point table with the refinement's tolerance.
    LcOgShellConverter(LcOgPatchBuilder *builder, LcOgPatchList *patches, const LcOgRefinement *refinement);
    LcOgShellConverter(const LcOgShellConverter &) = delete;
    LcOgShellConverter &operator=(const LcOgShellConverter &) = delete;
    // Releases the point table, the coedge dictionary, the face records and
    // every created object not taken.
    ~LcOgShellConverter();

    // 1 when every face has a surface, every loop of every face has a face,
    // and every coedge has either an edge with a 3D curve and a partner
    // coedge, or no edge but a vertex: only closed shells pass.
    static int CheckShell(const LcOgShell *shell);

    // Converts every face; 1 on success, 0 when a face fails (patches made
    // before the failure stay on the list).
    int Convert(LcOgShell *shell);

    // Moves the curves and surfaces made by the conversion into keep, which
    // must outlive the patches.
    void TakeCreatedObjects(LcURefPtrVector<LcOgBase> *keep);

    // Inspection, for tests.
    int GetNumFaces() const { return m_faces.Size(); }
    const LcOgShellList<LcOgFaceDomain> &Faces() const { return m_faces; }
    LcOgSharedPointTable *GetPointTable() const { return m_points; }
    // The face that failed the last conversion and the pass it failed in
    // (1 to 3); null and 0 after a success.
    LcOgFaceDomain *GetFailedFace() const { return m_failed_face; }
    int GetFailedPass() const { return m_failed_pass; }

    // Initialises the list-node pool.
    static void Initialise();
    static void Terminate();
    static int IsInitialised();

private:
    friend class LcOgShellConverterImpl;

    LcOgPatchBuilder *m_builder;
    LcOgPatchList *m_patches;
    const LcOgRefinement *m_refinement;
    LcOgSharedPointTable *m_points;
    LcUVoidPtrDict m_coedges;
    LcOgShellList<LcOgFaceDomain> m_faces;
    LcURefPtrVector<LcOgBase> m_created;
    LcOgFaceDomain *m_failed_face = nullptr;
    int m_failed_pass = 0;
};

// LcOgTriMeshAlg: cleaning, normals and splitting of a triangle mesh.
//
// Turns a freshly built mesh into one fit for drawing: removes duplicate
// triangles, groups the vertices that may be shared when drawing (VEqualId),
// computes triangle normals and smoothed vertex normals with a crease angle,
// numbers manifold fragments (closed ones first, turned outward on request)
// and splits the mesh by a plane (EFragId). The algorithm object only points
// to its mesh.
#pragma once

#include "mesh/LcOgEntityMeshAlg.h"
#include "plane/LcLPlane3f.h"
#include "trimesh/LcOgTriMesh.h"
#include "vector/LcLPos3f.h"

class LcUComponent;

class LcOgTriMeshAlg : public LcOgEntityMeshAlg
{
public:
    explicit LcOgTriMeshAlg(LcOgTriMesh *mesh);
    LcOgTriMeshAlg(const LcOgTriMeshAlg &other);
    LcOgTriMeshAlg &operator=(const LcOgTriMeshAlg &other);
    ~LcOgTriMeshAlg();

    void SetMesh(LcOgTriMesh *mesh) { LcOgEntityMeshAlg::SetMesh(mesh); }
    LcOgTriMesh *GetMesh() const { return static_cast<LcOgTriMesh *>(LcOgEntityMeshAlg::GetMesh()); }

    // Classes of vertices that may be merged when drawing (VEqualId).
    void GenerateVEqualId();
    // Unit normal of every active triangle (TNormal).
    void GenerateTNormal();
    // Smoothed vertex normals (Normal3f) that stop at creases sharper than
    // the angle in radians.
    void GenerateNormal3f(double creaseAngle);
    // The same normals on shared vertices: the members of each group of
    // corners that GenerateNormal3f gives one mean become one vertex where
    // they agree on every other per-vertex value, so a smooth surface keeps
    // about one vertex a point. Corners are renumbered; points, triangles
    // and every vertex's values stay as GenerateNormal3f leaves them, so
    // drawing the mesh gives the same picture. Triangle normals are read
    // from the mesh when it holds one for every triangle, else computed from
    // the points as the walk needs them (the mesh's own are left as they
    // are). A mesh with a per-vertex array shorter than its vertices, or one
    // that cannot be written, gets GenerateNormal3f instead.
    void GenerateSharedNormal3f(double creaseAngle);
    // Deletes duplicate triangles; with sameOrientation zero a triangle and
    // its reverse count as duplicates.
    void EliminateDuplicates(int sameOrientation);
    // Numbers manifold fragments, closed ones first; with orient non-zero
    // every fragment faces outward. Returns the number of closed fragments.
    int GenerateManifoldEFragId(int orient);
    // Fragment 0 for triangles mostly on the positive side of the plane, 1
    // for the others; returns the number on the positive side.
    int GenerateSpatialEFragId(const LcLPlane3f &plane);

    static int Initialise();
    static int Terminate();
    static int IsInitialised();

private:
    int FindManifoldFragment(int seed, int *fragIds, int frag, int orient, int matchValues, int *list);
    int IsManifoldFragmentSolid(int list, int frag, const int *fragIds) const;
    LcLPos3f CalcAverage(int list) const;
    double CalcOrientationVolume(const LcLPos3f &centre, int list) const;
    void OrientFragment(int list);

    static LcUComponent m_component;
};

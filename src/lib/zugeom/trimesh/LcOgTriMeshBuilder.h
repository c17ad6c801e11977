// LcOgTriMeshBuilder: fills a triangle mesh triangle by triangle.
//
// Corners come from positions (merged into points through the point
// dictionary with the builder's tolerance) or from point indices (or alias
// indices with aliases on). Every triangle gets three vertices of its own, so
// per-corner normals, texture coordinates and colours never clash. End
// finishes the arrays and builds the mesh's point lists, dropping degenerate
// and illegal triangles there.
#pragma once

#include "mesh/LcOgEntityMeshBuilder.h"
#include "trimesh/LcOgTriMesh.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec2f.h"

class LcLBox3f;
class LcUComponent;

class LcOgTriMeshBuilder : public LcOgEntityMeshBuilder
{
public:
    explicit LcOgTriMeshBuilder(double tolerance = 0.0);
    LcOgTriMeshBuilder(const LcOgTriMeshBuilder &other);
    LcOgTriMeshBuilder &operator=(const LcOgTriMeshBuilder &other);
    ~LcOgTriMeshBuilder();

    void Begin(LcOgTriMesh *mesh, int expectedPoints);
    void Begin(LcOgTriMesh *mesh, const LcLBox3f &box, int expectedPoints);

    void AddTriangle(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c);
    void AddTriangle(int a, int b, int c);

    // Values of the three vertices of the most recently added triangle;
    // ignored when no triangle was added yet.
    void SetNormals(const LcLUnitVec3f &a, const LcLUnitVec3f &b, const LcLUnitVec3f &c);
    void SetTexCoords(const LcLVec2f &a, const LcLVec2f &b, const LcLVec2f &c);
    void SetColors(unsigned int a, unsigned int b, unsigned int c);

    // Finishes the build (shrinking the arrays with a non-zero argument),
    // builds the point lists and forgets the mesh.
    void End(int shrink);

    static int Initialise();
    static int Terminate();
    static int IsInitialised();

private:
    LcOgTriMesh *m_tri_mesh;

    static LcUComponent m_component;
};

// ZugLineMeshAlg: cleaning and grouping of a line mesh — vertex equality
// ids, removal of duplicate lines, fragments by connectivity or by a plane.
#pragma once

#include "container/LcUInt32Vector.h"
#include "linemesh/ZugLineMesh.h"
#include "mesh/LcOgEntityMeshAlg.h"
#include "plane/LcLPlane3f.h"

class LcUComponent;

class ZugLineMeshAlg : public LcOgEntityMeshAlg
{
public:
    explicit ZugLineMeshAlg(ZugLineMesh *mesh) : LcOgEntityMeshAlg(mesh) {}

    ZugLineMesh *GetMesh() const { return static_cast<ZugLineMesh *>(LcOgEntityMeshAlg::GetMesh()); }
    void SetMesh(ZugLineMesh *mesh) { LcOgEntityMeshAlg::SetMesh(mesh); }

    // Component "ZugLineMeshAlg"; starts "ZugLineMesh".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // Gives the vertices at one point that have equal attributes one id.
    void GenerateVEqualId();
    // Deletes every later line with the same two points and attributes.
    void EliminateDuplicates();
    // One fragment per connected group of lines; the active list is left
    // grouped by fragment.
    void GenerateConnectedEFragId();
    // Fragment 0 for lines on the positive side of the plane, 1 for the
    // others; returns the number of lines in fragment 0.
    int GenerateSpatialEFragId(const LcLPlane3f &plane);

private:
    void FindFragment(int start, int *ids, int id, int vertexCheck, int *head);
};

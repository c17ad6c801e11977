// LcOgPointMeshAlg: cleaning and splitting of a point mesh: vertex classes,
// duplicate removal and the split by a plane.
#pragma once

#include "mesh/LcOgEntityMeshAlg.h"
#include "plane/LcLPlane3f.h"
#include "pointmesh/LcOgPointMesh.h"

class LcUComponent;

class LcOgPointMeshAlg : public LcOgEntityMeshAlg
{
public:
    explicit LcOgPointMeshAlg(LcOgPointMesh *mesh);
    LcOgPointMeshAlg(const LcOgPointMeshAlg &other);
    LcOgPointMeshAlg &operator=(const LcOgPointMeshAlg &other);
    ~LcOgPointMeshAlg();

    void SetMesh(LcOgPointMesh *mesh) { LcOgEntityMeshAlg::SetMesh(mesh); }
    LcOgPointMesh *GetMesh() const { return static_cast<LcOgPointMesh *>(LcOgEntityMeshAlg::GetMesh()); }

    void GenerateVEqualId();
    // Of every group of equal entities at one point, keeps the first in list
    // order.
    void EliminateDuplicates();
    // Fragment 0 for points on the positive side of the plane (or on it), 1
    // for the others; returns the number on the positive side.
    int GenerateSpatialEFragId(const LcLPlane3f &plane);

    static int Initialise();
    static int Terminate();
    static int IsInitialised();

private:
    static LcUComponent m_component;
};

// LcOgPointMeshBuilder: fills a point mesh point by point; positions merge
// into points through the point dictionary, every entity gets its own vertex.
#pragma once

#include "mesh/LcOgEntityMeshBuilder.h"
#include "pointmesh/LcOgPointMesh.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec2f.h"

class LcLBox3f;
class LcUComponent;

class LcOgPointMeshBuilder : public LcOgEntityMeshBuilder
{
public:
    explicit LcOgPointMeshBuilder(double tolerance = 0.0);
    LcOgPointMeshBuilder(const LcOgPointMeshBuilder &other);
    LcOgPointMeshBuilder &operator=(const LcOgPointMeshBuilder &other);
    ~LcOgPointMeshBuilder();

    void Begin(LcOgPointMesh *mesh, int expectedPoints);
    void Begin(LcOgPointMesh *mesh, const LcLBox3f &box, int expectedPoints);

    void AddPoint(int index);
    void AddPoint(const LcLPos3f &p);

    // Values of the most recently added vertex; ignored before the first point.
    void SetNormal(const LcLUnitVec3f &n);
    void SetTexCoord(const LcLVec2f &t);
    void SetColor(unsigned int c);

    void End(int shrink);

    static int Initialise();
    static int Terminate();
    static int IsInitialised();

private:
    LcOgPointMesh *m_point_mesh;

    static LcUComponent m_component;
};

// ZugLineMeshBuilder: fills a line mesh line by line, merging end points
// within the builder's tolerance; End builds the line lists.
#pragma once

#include "linemesh/ZugLineMesh.h"
#include "mesh/LcOgEntityMeshBuilder.h"

class LcUComponent;

class ZugLineMeshBuilder : public LcOgEntityMeshBuilder
{
public:
    explicit ZugLineMeshBuilder(double tolerance = 0.0) : LcOgEntityMeshBuilder(tolerance) {}

    // Component "ZugLineMeshBuilder"; starts "LcOgEntityMeshBuilder" and "ZugLineMesh".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    int Begin(ZugLineMesh *mesh, int pointCapacity)
    {
        return LcOgEntityMeshBuilder::Begin(mesh, pointCapacity);
    }
    int Begin(ZugLineMesh *mesh, const LcLBox3f &box, int pointCapacity)
    {
        return LcOgEntityMeshBuilder::Begin(mesh, box, pointCapacity);
    }
    void AddLine(const LcLPos3f &p0, const LcLPos3f &p1)
    {
        AddEntityCorner(p0);
        AddEntityCorner(p1);
        AddEntity();
    }
    // Two point indices, or two alias indices with aliases on.
    void AddLine(int i0, int i1)
    {
        AddEntityCorner(i0);
        AddEntityCorner(i1);
        AddEntity();
    }
    // Attributes of the two ends of the line added last.
    void SetNormals(const LcLUnitVec3f &first, const LcLUnitVec3f &second)
    {
        SetNormal(first, -2);
        SetNormal(second, -1);
    }
    void SetTexCoords(const LcLVec2f &first, const LcLVec2f &second)
    {
        SetTexCoord(first, -2);
        SetTexCoord(second, -1);
    }
    void SetColors(unsigned first, unsigned second)
    {
        SetColor(first, -2);
        SetColor(second, -1);
    }
    void End(int exact);
};

// The point mesh builder: one corner and one entity per point.
#include "pointmesh/LcOgPointMeshBuilder.h"

#include "error/LcUComponent.h"

// Feeds the base builder one corner and one entity per point. A non-null m_point_mesh marks a
// build in progress: Begin sets it, End clears it, and the calls that add points or set values do
// nothing outside that span. End lets the base builder finish the arrays before the mesh builds
// its lists from them.
LcUComponent LcOgPointMeshBuilder::m_component;

int LcOgPointMeshBuilder::Initialise()
{
    if (!m_component.Initialise("LcOgPointMeshBuilder", "zugeom pointmesh/LcOgPointMeshBuilder.cpp"))
        return 0;
    LcOgEntityMeshBuilder::Initialise();
    LcOgPointMesh::Initialise();
    return 1;
}

int LcOgPointMeshBuilder::Terminate()
{
    if (!m_component.Terminate())
        return 0;
    // Shuts down in the reverse of the order in Initialise.
    LcOgPointMesh::Terminate();
    LcOgEntityMeshBuilder::Terminate();
    return 1;
}

int LcOgPointMeshBuilder::IsInitialised()
{
    return m_component.IsInitialised();
}

LcOgPointMeshBuilder::LcOgPointMeshBuilder(double tolerance)
    : LcOgEntityMeshBuilder(tolerance), m_point_mesh(nullptr)
{}

// A copy starts with no point mesh, so it ignores points until its own Begin is called.
LcOgPointMeshBuilder::LcOgPointMeshBuilder(const LcOgPointMeshBuilder &other)
    : LcOgEntityMeshBuilder(other), m_point_mesh(nullptr)
{}

LcOgPointMeshBuilder &LcOgPointMeshBuilder::operator=(const LcOgPointMeshBuilder &other)
{
    LcOgEntityMeshBuilder::operator=(other);
    return *this;
}

LcOgPointMeshBuilder::~LcOgPointMeshBuilder() {}

void LcOgPointMeshBuilder::Begin(LcOgPointMesh *mesh, int expectedPoints)
{
    // Kept beside the base builder's mesh because End calls LcOgPointMesh::Init through it.
    m_point_mesh = mesh;
    LcOgEntityMeshBuilder::Begin(mesh, expectedPoints);
}

void LcOgPointMeshBuilder::Begin(LcOgPointMesh *mesh, const LcLBox3f &box, int expectedPoints)
{
    m_point_mesh = mesh;
    LcOgEntityMeshBuilder::Begin(mesh, box, expectedPoints);
}

void LcOgPointMeshBuilder::AddPoint(int index)
{
    if (!m_point_mesh)
        return;
    // The corner goes in first, so that AddEntity has the single corner its entity consists of.
    AddEntityCorner(index);
    AddEntity();
}

void LcOgPointMeshBuilder::AddPoint(const LcLPos3f &p)
{
    if (!m_point_mesh)
        return;
    AddEntityCorner(p);
    AddEntity();
}

void LcOgPointMeshBuilder::SetNormal(const LcLUnitVec3f &n)
{
    // Values follow their point: call AddPoint, then the setters. Before the first entity there is
    // no vertex to receive them.
    if (m_point_mesh && GetNumEntitiesWritten() > 0)
        LcOgEntityMeshBuilder::SetNormal(n, -1);
}

void LcOgPointMeshBuilder::SetTexCoord(const LcLVec2f &t)
{
    if (m_point_mesh && GetNumEntitiesWritten() > 0)
        LcOgEntityMeshBuilder::SetTexCoord(t, -1);
}

void LcOgPointMeshBuilder::SetColor(unsigned int c)
{
    if (m_point_mesh && GetNumEntitiesWritten() > 0)
        LcOgEntityMeshBuilder::SetColor(c, -1);
}

void LcOgPointMeshBuilder::End(int shrink)
{
    if (!m_point_mesh)
        return;
    LcOgEntityMeshBuilder::End(shrink);
    // Init reads the corners, so it runs after the base End and only when that array is valid.
    if (m_point_mesh->GetECornersArray()->IsValid())
        m_point_mesh->Init();
    // With both pointers cleared, a second End returns at once and the mesh is not touched again
    // until the next Begin.
    SetBuildMesh(nullptr);
    m_point_mesh = nullptr;
}

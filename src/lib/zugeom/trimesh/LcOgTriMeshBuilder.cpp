// The triangle mesh builder: three corners and one triangle per call, then
// the point lists at End.
#include "trimesh/LcOgTriMeshBuilder.h"

#include "error/LcUComponent.h"

// Turns each triangle into three AddEntityCorner calls closed by one AddEntity on the base
// builder. Begin stores the mesh, and while none is stored the add, set and End calls return
// without effect. Per-vertex values go to the triangle added last, so they must be set before the
// next AddTriangle. End finishes the arrays, has the mesh build its point lists and lets go of it.
LcUComponent LcOgTriMeshBuilder::m_component;

int LcOgTriMeshBuilder::Initialise()
{
    // A zero from the component stops here, so the base builder and the mesh class are started
    // only together with this one; Terminate follows the same rule.
    if (!m_component.Initialise("LcOgTriMeshBuilder", "zugeom trimesh/LcOgTriMeshBuilder.cpp"))
        return 0;
    LcOgEntityMeshBuilder::Initialise();
    LcOgTriMesh::Initialise();
    return 1;
}

int LcOgTriMeshBuilder::Terminate()
{
    if (!m_component.Terminate())
        return 0;
    // Stopped in the reverse of the start order: the mesh class first, then the base builder.
    LcOgTriMesh::Terminate();
    LcOgEntityMeshBuilder::Terminate();
    return 1;
}

int LcOgTriMeshBuilder::IsInitialised()
{
    return m_component.IsInitialised();
}

LcOgTriMeshBuilder::LcOgTriMeshBuilder(double tolerance)
    : LcOgEntityMeshBuilder(tolerance), m_tri_mesh(nullptr)
{}

// A copy takes the base state but no mesh, so it ignores triangles until its own Begin.
LcOgTriMeshBuilder::LcOgTriMeshBuilder(const LcOgTriMeshBuilder &other)
    : LcOgEntityMeshBuilder(other), m_tri_mesh(nullptr)
{}

LcOgTriMeshBuilder &LcOgTriMeshBuilder::operator=(const LcOgTriMeshBuilder &other)
{
    LcOgEntityMeshBuilder::operator=(other);
    return *this;
}

LcOgTriMeshBuilder::~LcOgTriMeshBuilder() {}

void LcOgTriMeshBuilder::Begin(LcOgTriMesh *mesh, int expectedPoints)
{
    m_tri_mesh = mesh;
    LcOgEntityMeshBuilder::Begin(mesh, expectedPoints);
}

void LcOgTriMeshBuilder::Begin(LcOgTriMesh *mesh, const LcLBox3f &box, int expectedPoints)
{
    m_tri_mesh = mesh;
    LcOgEntityMeshBuilder::Begin(mesh, box, expectedPoints);
}

void LcOgTriMeshBuilder::AddTriangle(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c)
{
    if (!m_tri_mesh)
        return;
    AddEntityCorner(a);
    AddEntityCorner(b);
    AddEntityCorner(c);
    AddEntity();
}

void LcOgTriMeshBuilder::AddTriangle(int a, int b, int c)
{
    if (!m_tri_mesh)
        return;
    AddEntityCorner(a);
    AddEntityCorner(b);
    AddEntityCorner(c);
    AddEntity();
}

// The three vertices of the last triangle sit just below the next vertex
// index; before any triangle there are none to set.
void LcOgTriMeshBuilder::SetNormals(const LcLUnitVec3f &a, const LcLUnitVec3f &b, const LcLUnitVec3f &c)
{
    if (!m_tri_mesh || GetNumEntitiesWritten() == 0)
        return;
    // Offsets count back from the next vertex index: after two triangles that index is 6, so -3,
    // -2 and -1 reach vertices 3, 4 and 5.
    SetNormal(a, -3);
    SetNormal(b, -2);
    SetNormal(c, -1);
}

void LcOgTriMeshBuilder::SetTexCoords(const LcLVec2f &a, const LcLVec2f &b, const LcLVec2f &c)
{
    if (!m_tri_mesh || GetNumEntitiesWritten() == 0)
        return;
    SetTexCoord(a, -3);
    SetTexCoord(b, -2);
    SetTexCoord(c, -1);
}

void LcOgTriMeshBuilder::SetColors(unsigned int a, unsigned int b, unsigned int c)
{
    if (!m_tri_mesh || GetNumEntitiesWritten() == 0)
        return;
    SetColor(a, -3);
    SetColor(b, -2);
    SetColor(c, -1);
}

void LcOgTriMeshBuilder::End(int shrink)
{
    if (!m_tri_mesh)
        return;
    // The base must finish the corner array first, because Init builds the point lists from it.
    LcOgEntityMeshBuilder::End(shrink);
    if (m_tri_mesh->GetECornersArray()->IsValid())
        m_tri_mesh->Init();
    // With both pointers cleared, a second End or a late AddTriangle returns at its mesh check.
    SetBuildMesh(nullptr);
    m_tri_mesh = nullptr;
}

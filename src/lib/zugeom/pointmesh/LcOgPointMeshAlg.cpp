// Point mesh algorithms: vertex classes, duplicate removal, split by a plane.
#include "pointmesh/LcOgPointMeshAlg.h"

#include "error/LcUComponent.h"

// Walks the active list and, for each entity, the chain of its point, so only entities at the same
// point are compared with each other. The vertex classes and the plane split write their result
// into id arrays of the mesh, while duplicate removal changes the mesh itself. All three rely on
// the lists that LcOgPointMesh::Init builds, and do nothing without a mesh.
LcUComponent LcOgPointMeshAlg::m_component;

int LcOgPointMeshAlg::Initialise()
{
    if (!m_component.Initialise("LcOgPointMeshAlg", "zugeom pointmesh/LcOgPointMeshAlg.cpp"))
        return 0;
    LcOgPointMesh::Initialise();
    return 1;
}

int LcOgPointMeshAlg::Terminate()
{
    if (!m_component.Terminate())
        return 0;
    LcOgPointMesh::Terminate();
    return 1;
}

int LcOgPointMeshAlg::IsInitialised()
{
    return m_component.IsInitialised();
}

LcOgPointMeshAlg::LcOgPointMeshAlg(LcOgPointMesh *mesh) : LcOgEntityMeshAlg(mesh) {}

LcOgPointMeshAlg::LcOgPointMeshAlg(const LcOgPointMeshAlg &other) : LcOgEntityMeshAlg(other) {}

LcOgPointMeshAlg &LcOgPointMeshAlg::operator=(const LcOgPointMeshAlg &other)
{
    LcOgEntityMeshAlg::operator=(other);
    return *this;
}

LcOgPointMeshAlg::~LcOgPointMeshAlg() {}

void LcOgPointMeshAlg::GenerateVEqualId()
{
    LcOgPointMesh *mesh = GetMesh();
    if (!mesh)
        return;
    SetupCallbacks();
    int numVertices = mesh->GetVertexCapacity();
    LcOgEntityMeshArray *array = mesh->GetArray(LcOgEntityMesh::eVEQUALID);
    // Without vertices, or when the array cannot be resized, ids stays null and the class count is
    // set to 0 at the end.
    int *ids =
        (numVertices > 0 && array->Resize(numVertices)) ? static_cast<int *>(array->BeginWrite()) : nullptr;
    int n = 0;
    if (ids) {
        // -1 means not classed yet; a vertex that no active entity uses keeps it.
        for (int v = 0; v < numVertices; ++v)
            ids[v] = -1;
        for (int e = mesh->GetFirstEntityIndex(); e >= 0; e = mesh->GetEAList()[e].next) {
            int v = mesh->GetPEnds(e);
            if (ids[v] != -1)
                continue;
            // Opens a new class, numbered without gaps from 0. With vertices 0, 1, 2 at one point,
            // visited in that order and only 0 and 2 equal, the ids become 0, 1, 0 and n ends at
            // 2.
            ids[v] = n;
            for (int f = mesh->GetPEList()[mesh->GetEntityPoint(e)]; f >= 0; f = mesh->GetEPList()[f]) {
                int w = mesh->GetPEnds(f);
                if (f != e && EqualVertexValues(v, w))
                    ids[w] = n;
            }
            ++n;
        }
    }
    mesh->SetNumVEqualId(n);
}

void LcOgPointMeshAlg::EliminateDuplicates()
{
    LcOgPointMesh *mesh = GetMesh();
    if (!mesh)
        return;
    SetupCallbacks();
    for (int e = mesh->GetFirstEntityIndex(); e >= 0; e = mesh->GetEAList()[e].next) {
        int v = mesh->GetPEnds(e);
        for (int f = mesh->GetPEList()[mesh->GetEntityPoint(e)]; f >= 0;) {
            int cur = f;
            // The link is read before the entity may be deleted, since afterwards its slot no
            // longer belongs to this chain.
            f = mesh->GetEPList()[f];
            // Skipping e itself keeps one entity of each group and leaves the outer loop standing
            // on an active entity. With chain 5, 2, 0 all equal and e = 2, entities 5 and 0 go and
            // 2 stays.
            if (cur == e || !EqualEntityValues(e, cur) || !EqualVertexValues(v, mesh->GetPEnds(cur)))
                continue;
            mesh->DeletePoint(cur);
        }
    }
}

int LcOgPointMeshAlg::GenerateSpatialEFragId(const LcLPlane3f &plane)
{
    LcOgPointMesh *mesh = GetMesh();
    if (!mesh)
        return 0;
    int numEntities = mesh->GetEntityCapacity();
    LcOgEntityMeshArray *array = mesh->GetArray(LcOgEntityMesh::eEFRAGID);
    int *ids =
        (numEntities > 0 && array->Resize(numEntities)) ? static_cast<int *>(array->BeginWrite()) : nullptr;
    int count = 0;
    if (ids) {
        const LcLPos3f *points = mesh->GetPoint3f();
        for (int e = mesh->GetFirstEntityIndex(); e >= 0; e = mesh->GetEAList()[e].next) {
            // Distances 1.5, 0.0 and -2.0 give ids 0, 0 and 1, and a count of 2.
            ids[e] = plane.DistanceFromPlane(points[mesh->GetEntityPoint(e)]) >= 0.0 ? 0 : 1;
            count += ids[e] == 0;
        }
    }
    // Two fragments are declared even when all points lie on one side, so one of them can be
    // empty.
    mesh->SetNumEFragId(2);
    return count;
}

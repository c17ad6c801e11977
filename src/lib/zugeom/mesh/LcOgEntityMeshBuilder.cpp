// Incremental filling of entity meshes with point merging.

#include "mesh/LcOgEntityMeshBuilder.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "pointdict/LcOgPointDict.h"

namespace
{

constinit LcUComponent s_component;

// Used both as the first size of the arrays and as the size to restart from if one is found empty,
// since doubling 0 would never grow.
const int kInitialSize = 1024;

// The per-vertex attribute arrays that the builder writes and grows.
const int kVertexAttributes[3] = {LcOgEntityMesh::eNORMAL3F, LcOgEntityMesh::eTEXCOORD2F,
                                  LcOgEntityMesh::eCOLOR4B};

} // namespace

int LcOgEntityMeshBuilder::Initialise()
{
    // The dependencies are started only when this component's Initialise returns nonzero, but the
    // caller gets 1 either way.
    if (s_component.Initialise("LcOgEntityMeshBuilder", "LcOgEntityMeshBuilder.cpp")) {
        LcUError::Initialise();
        LcOgEntityMesh::Initialise();
    }
    return 1;
}

int LcOgEntityMeshBuilder::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    // The mesh component is stopped before the error component, the reverse of the order in
    // Initialise.
    LcOgEntityMesh::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcOgEntityMeshBuilder::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOgEntityMeshBuilder::GetComponent()
{
    return &s_component;
}

LcOgEntityMeshBuilder::~LcOgEntityMeshBuilder()
{
    // The dictionary lives from Begin to End; this covers a builder destroyed between the two.
    delete m_dict;
}

int LcOgEntityMeshBuilder::Begin(LcOgEntityMesh *mesh, int pointCapacity)
{
    // Without a box from the caller, the dictionary is given the unit cube.
    LcLBox3f box(LcLPos3f(0.0, 0.0, 0.0), LcLPos3f(1.0, 1.0, 1.0));
    return Begin(mesh, box, pointCapacity);
}

int LcOgEntityMeshBuilder::Begin(LcOgEntityMesh *mesh, const LcLBox3f &box, int pointCapacity)
{
    // A build that was never ended is dropped here, so Begin can be called again at any time.
    delete m_dict;
    m_dict = nullptr;
    m_mesh = mesh;
    m_num_entities = 0;
    m_next_vertex = 0;
    m_aliases.Clear();
    m_ecorners = nullptr;
    m_vindex = nullptr;
    if (!mesh)
        return 0;
    // A new build: attributes of an earlier one no longer match any vertex.
    for (int index : kVertexAttributes)
        mesh->GetArray(index)->Release();
    int ok =
        mesh->GetECornersArray()->SetData(kInitialSize, nullptr, 0, 0) &&
        mesh->GetVIndexArray()->SetData(kInitialSize, nullptr, 0, 0) &&
        mesh->GetPoint3fArray()->SetData(pointCapacity > 0 ? pointCapacity : kInitialSize, nullptr, 0, 0);
    // The raw addresses are cached so that adding a corner or an entity needs no array call. They
    // hold only until the array is resized, after which they must be fetched again.
    m_ecorners = static_cast<int *>(mesh->GetECornersArray()->BeginWrite());
    m_vindex = static_cast<int *>(mesh->GetVIndexArray()->BeginWrite());
    m_dict = new LcOgPointDict(box, mesh->GetPoint3fArray(), m_tolerance);
    return ok && m_ecorners && m_vindex;
}

int LcOgEntityMeshBuilder::GetNextIndex() const
{
    // The next index counts alias entries when aliases are on and points otherwise, matching what
    // AddVertex returns in each mode.
    if (m_index_aliases)
        return m_aliases.Size();
    return m_dict ? m_dict->NextIndex() : 0;
}

int LcOgEntityMeshBuilder::GetPointIndex(int i) const
{
    if (m_index_aliases)
        return (i >= 0 && i < m_aliases.Size()) ? m_aliases[i] : -1;
    return i;
}

int LcOgEntityMeshBuilder::AddVertex(const LcLPos3f &p)
{
    if (!m_dict)
        return -1;
    if (!m_index_aliases)
        return m_dict->AddToList(p);
    // The caller gets a position in m_aliases, not a point index. If Add returns 5, 6 and 5 for
    // three calls, the list holds 5, 6, 5; the third call returns 2, and GetPointIndex(2) gives 5.
    int point = m_dict->Add(p);
    if (!m_aliases.PushBack(point))
        return -1;
    return m_aliases.Size() - 1;
}

void LcOgEntityMeshBuilder::AddEntityCorner(const LcLPos3f &p)
{
    int point = m_dict ? m_dict->Add(p) : -1;
    // The corner also gets an alias entry, so the numbers that AddVertex returns later count it
    // too.
    if (m_index_aliases)
        m_aliases.PushBack(point);
    AddRemappedEntityCorner(point);
}

void LcOgEntityMeshBuilder::AddEntityCorner(int i)
{
    // With aliases on, a number outside the list becomes -1 and is stored as the corner's point;
    // with aliases off, the number is stored unchecked.
    AddRemappedEntityCorner(m_index_aliases ? GetPointIndex(i) : i);
}

int LcOgEntityMeshBuilder::GrowVertexArrays(int n)
{
    // If this fails, the old buffer and the cached m_vindex both stay valid, so only the corner
    // being added is lost.
    if (!m_mesh->GetVIndexArray()->Resize(n))
        return 0;
    // Resize may have moved the buffer, and writing through the old address would then hit freed
    // memory.
    m_vindex = static_cast<int *>(m_mesh->GetVIndexArray()->BeginWrite());
    for (int index : kVertexAttributes) {
        LcOgEntityMeshArray *a = m_mesh->GetArray(index);
        // Only attributes already in use grow along with the vertices; an unused one is created at
        // the current size when AttributeSlot first needs it.
        if (a->IsValid())
            a->Resize(n);
    }
    return m_vindex != nullptr;
}

void LcOgEntityMeshBuilder::AddRemappedEntityCorner(int point)
{
    if (!m_mesh || !m_vindex)
        return;
    int size = m_mesh->GetVIndexArray()->GetSize();
    // Doubling keeps the number of reallocations small: 1024 becomes 2048 when the corner with
    // index 1024 arrives.
    if (m_next_vertex >= size && !GrowVertexArrays(size > 0 ? 2 * size : kInitialSize))
        return;
    m_vindex[m_next_vertex++] = point;
}

namespace
{

// The attribute array `index` of the mesh, created with `size` elements when
// absent; the address of element v, or null when v names no element.
void *AttributeSlot(LcOgEntityMesh *mesh, int index, int size, int v)
{
    LcOgEntityMeshArray *a = mesh->GetArray(index);
    // An attribute array comes into being with the first value set for it, so a mesh that never
    // gets a colour, say, carries no colour array.
    if (!a->IsValid() && !a->SetData(size, nullptr, 0, 0))
        return nullptr;
    // The check uses the attribute array's own size, so a write stays in bounds even if that array
    // could not grow with the vertex indices.
    if (v < 0 || v >= a->GetSize())
        return nullptr;
    char *data = static_cast<char *>(a->BeginWrite());
    return data ? data + static_cast<long>(v) * a->GetStride() : nullptr;
}

} // namespace

void LcOgEntityMeshBuilder::SetNormal(const LcLUnitVec3f &n, int offset)
{
    if (!m_mesh)
        return;
    // The offset counts from the next corner to be added: 0 is that corner and -1 the last one
    // added. After three corners m_next_vertex is 3, so -1 writes element 2.
    void *slot = AttributeSlot(m_mesh, LcOgEntityMesh::eNORMAL3F, m_mesh->GetVIndexArray()->GetSize(),
                               m_next_vertex + offset);
    if (slot)
        *static_cast<LcLUnitVec3f *>(slot) = n;
}

void LcOgEntityMeshBuilder::SetTexCoord(const LcLVec2f &t, int offset)
{
    if (!m_mesh)
        return;
    void *slot = AttributeSlot(m_mesh, LcOgEntityMesh::eTEXCOORD2F, m_mesh->GetVIndexArray()->GetSize(),
                               m_next_vertex + offset);
    if (slot)
        *static_cast<LcLVec2f *>(slot) = t;
}

void LcOgEntityMeshBuilder::SetColor(unsigned c, int offset)
{
    if (!m_mesh)
        return;
    void *slot = AttributeSlot(m_mesh, LcOgEntityMesh::eCOLOR4B, m_mesh->GetVIndexArray()->GetSize(),
                               m_next_vertex + offset);
    if (slot)
        *static_cast<unsigned *>(slot) = c;
}

void LcOgEntityMeshBuilder::AddEntity()
{
    if (!m_mesh || !m_ecorners)
        return;
    LcOgEntityMeshArray *ec = m_mesh->GetECornersArray();
    if (m_num_entities >= ec->GetSize()) {
        int size = ec->GetSize();
        // On failure the entity is dropped and not counted, while the old array and its cached
        // address stay usable.
        if (!ec->Resize(size > 0 ? 2 * size : kInitialSize))
            return;
        m_ecorners = static_cast<int *>(ec->BeginWrite());
        if (!m_ecorners)
            return;
    }
    int dim = m_mesh->GetDimension();
    int *corners = m_ecorners + static_cast<long>(m_num_entities) * dim;
    for (int k = 0; k < dim; ++k) {
        // An entity is made of the last dim corners added, so its corners must be added first.
        // With dim 3 and m_next_vertex 6 it gets 3, 4, 5; with only two corners present the first
        // would be -1, which the next line keeps as -1.
        int v = m_next_vertex - dim + k;
        corners[k] = v >= 0 ? v : -1;
    }
    ++m_num_entities;
}

void LcOgEntityMeshBuilder::End(int exact)
{
    if (!m_mesh)
        return;
    // The number of points is known only to the dictionary, so it is read before the dictionary is
    // deleted.
    int numPoints = m_dict ? m_dict->NextIndex() : 0;
    delete m_dict;
    m_dict = nullptr;
    if (exact) {
        // An array that cannot be reallocated to its size keeps its room
        // but still ends at its last element.
        auto fit = [](LcOgEntityMeshArray *a, int n) {
            if (!a->Resize(n))
                a->Truncate(n);
        };
        // Resize(0) releases an array, so after an exact End with no entities this array holds no
        // data, whereas the Truncate branch below leaves it valid with size 0.
        fit(m_mesh->GetECornersArray(), m_num_entities);
        fit(m_mesh->GetVIndexArray(), m_next_vertex);
        fit(m_mesh->GetPoint3fArray(), numPoints);
        for (int index : kVertexAttributes) {
            LcOgEntityMeshArray *a = m_mesh->GetArray(index);
            if (a->IsValid())
                fit(a, m_next_vertex);
        }
    } else {
        // The arrays keep their spare room and no memory is moved; only the sizes drop to what was
        // filled.
        m_mesh->GetECornersArray()->Truncate(m_num_entities);
        m_mesh->GetVIndexArray()->Truncate(m_next_vertex);
        m_mesh->GetPoint3fArray()->Truncate(numPoints);
        for (int index : kVertexAttributes) {
            LcOgEntityMeshArray *a = m_mesh->GetArray(index);
            if (a->IsValid())
                a->Truncate(m_next_vertex);
        }
    }
    // The mesh no longer belongs to a build. With these addresses cleared, AddEntity and the
    // corner calls do nothing until the next Begin.
    m_ecorners = nullptr;
    m_vindex = nullptr;
}

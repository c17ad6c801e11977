// The point mesh: array set-up, the per-point entity lists and the split hook.
#include "pointmesh/LcOgPointMesh.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "mesh/LcOgEntityMeshSubData.h"

// Keeps two linked structures over the same entities: the active and free lists of the base class,
// and one chain per point, headed in m_pelist and linked through m_eplist. Init builds both from
// the corner and vertex index arrays, so these must be filled first. DeletePoint later takes
// single entities out, first from the chain and then through DeleteEntity. A split builds a
// temporary mesh for the fragment, runs the same Init on it and lends it to a callback.
LcUComponent LcOgPointMesh::m_component;

int LcOgPointMesh::Initialise()
{
    if (!m_component.Initialise("LcOgPointMesh", "zugeom pointmesh/LcOgPointMesh.cpp"))
        return 0;
    LcOgEntityMesh::Initialise();
    return 1;
}

int LcOgPointMesh::Terminate()
{
    if (!m_component.Terminate())
        return 0;
    LcOgEntityMesh::Terminate();
    return 1;
}

int LcOgPointMesh::IsInitialised()
{
    return m_component.IsInitialised();
}

LcUComponent *LcOgPointMesh::GetComponent()
{
    // Null while the component is not initialised, so the error posts below may pass a null
    // component.
    return m_component.IsInitialised() ? &m_component : nullptr;
}

LcOgPointMesh::LcOgPointMesh() : LcOgEntityMesh(1)
{
    Construct();
}

LcOgPointMesh::LcOgPointMesh(const LcOgPointMesh &other) : LcOgEntityMesh(1)
{
    // Gives both list arrays their kind and element size before the assignment fills them.
    Construct();
    *this = other;
}

LcOgPointMesh &LcOgPointMesh::operator=(const LcOgPointMesh &other)
{
    if (this != &other) {
        Copy(other);
        // The links are entity indices, not addresses, so they keep their meaning in the copy.
        m_eplist = other.m_eplist;
        m_pelist = other.m_pelist;
    }
    return *this;
}

LcOgPointMesh::~LcOgPointMesh()
{
    m_pelist.Release();
    m_eplist.Release();
}

void LcOgPointMesh::Construct()
{
    LcOgEntityMesh::Construct(1);
    m_eplist.Init(LcOgEntityMeshArray::ePER_ENTITY, sizeof(EPList), nullptr);
    m_pelist.Init(LcOgEntityMeshArray::ePER_POINT, sizeof(PEList), nullptr);
}

LcOgPointIt LcOgPointMesh::GetFirstEntity() const
{
    return LcOgPointIt(this, GetFirstEntityIndex());
}

LcOgPointIt LcOgPointMesh::GetEntity(int entity) const
{
    return LcOgPointIt(this, entity);
}

LcOgPointPtIt LcOgPointMesh::GetFirstEntityForPt(int point) const
{
    // An out-of-range point gives an iterator on entity -1, which IsValid reports as false, though
    // it still carries the point number asked for.
    return LcOgPointPtIt(this, IsPointInRange(point) ? GetPEList()[point] : -1, point);
}

const LcOgPointMesh::PEnds *LcOgPointMesh::GetPEnds() const
{
    return static_cast<const PEnds *>(GetECorners());
}

LcOgPointMesh::PEnds *LcOgPointMesh::BeginWritePEnds()
{
    return static_cast<PEnds *>(BeginWriteECorners());
}

// Builds the point lists; entities whose vertex or point lies outside the
// arrays go to the free list and are counted in a warning.
void LcOgPointMesh::Init()
{
    if (!LcOgEntityMesh::Init(0))
        return;
    *EditActiveHead() = -1;
    *EditDeletedHead() = -1;
    // Both heads have just been emptied because the loop below puts each entity on one of the two
    // lists again.
    int numEntities = GetEntityCapacity();
    int numPoints = GetPointCapacity();
    int numVertices = GetVertexCapacity();
    if (!m_pelist.Resize(numPoints) || !m_eplist.Resize(numEntities))
        return;
    PEList *pelist = BeginWritePEList();
    EPList *eplist = BeginWriteEPList();
    // A null buffer is a failure only when there is something to store; a mesh without points or
    // entities may have none.
    if ((numPoints > 0 && !pelist) || (numEntities > 0 && !eplist))
        return;
    // -1 marks an empty chain and also becomes the end mark, since the first entity at a point
    // copies this value into its link.
    for (int p = 0; p < numPoints; ++p)
        pelist[p] = -1;
    const PEnds *ends = GetPEnds();
    const int *vindex = GetVIndex();
    int illegal = 0;
    int active = numEntities;
    for (int j = 0; j < numEntities; ++j) {
        int v = ends[j];
        // The vertex is tested before it is used as an index; a bad one gives -1 and so falls into
        // the same branch as a bad point.
        int p = (v >= 0 && v < numVertices) ? vindex[v] : -1;
        if (p < 0 || p >= numPoints) {
            LcOgEntityMesh::AddList(j, EditDeletedHead());
            --active;
            ++illegal;
            continue;
        }
        LcOgEntityMesh::AddList(j, EditActiveHead());
        // Inserts at the head. If entities 2 and 5 share point 3, entity 2 gets link -1 and
        // pelist[3] becomes 2; then entity 5 gets link 2 and pelist[3] becomes 5. The chain reads
        // 5, 2: highest index first.
        eplist[j] = pelist[p];
        pelist[p] = j;
    }
    // Counts the active entities only: with 10 slots and 2 illegal entities it is set to 8, while
    // m_eplist keeps 10 links.
    SetNumEntities(active);
    if (illegal)
        LcUError::Post(LcUError::eWARNING, GetComponent(), "Removed %d illegal lines", illegal);
}

void LcOgPointMesh::RemovePointList(int entity)
{
    int p = GetEntityPoint(entity);
    EPList *eplist = BeginWriteEPList();
    PEList *pelist = BeginWritePEList();
    // Points at the slot holding the current index, first the head and then a link, so removing
    // the first or a later entity is the same write. Removing 2 from 5, 2, 0 stops with link at
    // eplist[5], which then receives eplist[2], that is 0.
    int *link = &pelist[p];
    // Bounds the walk, so that a chain running in a circle still ends in the error post.
    int guard = GetEntityCapacity();
    while (*link >= 0 && *link < GetEntityCapacity() && guard-- >= 0) {
        if (*link == entity) {
            *link = eplist[entity];
            return;
        }
        link = &eplist[*link];
    }
    LcUError::Post(LcUError::eERROR, GetComponent(), "LcOgPointMesh::RemoveList: Point not found");
}

// An entity that is not on its point's list (a freed one) is left alone:
// moving it between the entity lists would corrupt them.
void LcOgPointMesh::DeletePoint(int entity)
{
    if (!IsEntityInRange(entity) || entity >= m_eplist.GetSize())
        return;
    const int *p = GetVIndex(GetPEnds(entity));
    if (!p || !IsPointInRange(*p))
        return;
    // Write access to the lists is obtained before anything is changed, so a failure here leaves
    // chain and entity lists as they were.
    if ((GetEAListArray()->IsValid() && !BeginWriteEAList()) || !BeginWriteEPList() || !BeginWritePEList())
        return;
    bool listed = false;
    for (int e = GetPEList()[*p]; e >= 0 && !listed; e = GetEPList()[e])
        listed = e == entity;
    if (!listed) {
        LcUError::Post(LcUError::eERROR, GetComponent(), "LcOgPointMesh::RemoveList: Point not found");
        return;
    }
    // RemovePointList finds the chain through the entity's corner and vertex, so it runs before
    // the entity is given up.
    RemovePointList(entity);
    DeleteEntity(entity);
}

void LcOgPointMesh::DoSplitMeshCB(LcOgEntityMeshSubData *data)
{
    LcOgPointMesh fragment;
    // The qualified name is needed because Init() of this class hides the base overload that takes
    // the split data. The second Init then builds the fragment's own point chains.
    fragment.LcOgEntityMesh::Init(data);
    fragment.Init();
    // The fragment is a local object: the callback must copy what it wants to keep, as the pointer
    // dies on return.
    if (data->m_callback)
        data->m_callback(&fragment, data->m_fragment, data->m_user);
}

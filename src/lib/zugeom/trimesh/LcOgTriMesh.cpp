// The triangle mesh: array set-up, point lists, triangle edits and the mesh
// queries (solid test, surface area, split hook).
#include "trimesh/LcOgTriMesh.h"

#include <cmath>
#include <vector>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "mesh/LcOgEntityMeshSubData.h"

LcUComponent LcOgTriMesh::m_component;

int LcOgTriMesh::Initialise()
{
    if (!m_component.Initialise("LcOgTriMesh", "zugeom trimesh/LcOgTriMesh.cpp"))
        return 0;
    LcOgEntityMesh::Initialise();
    return 1;
}

int LcOgTriMesh::Terminate()
{
    if (!m_component.Terminate())
        return 0;
    LcOgEntityMesh::Terminate();
    return 1;
}

int LcOgTriMesh::IsInitialised()
{
    return m_component.IsInitialised();
}

LcUComponent *LcOgTriMesh::GetComponent()
{
    return m_component.IsInitialised() ? &m_component : nullptr;
}

LcOgTriMesh::LcOgTriMesh() : LcOgEntityMesh(3)
{
    Construct();
}

LcOgTriMesh::LcOgTriMesh(const LcOgTriMesh &other) : LcOgEntityMesh(3)
{
    Construct();
    *this = other;
}

LcOgTriMesh &LcOgTriMesh::operator=(const LcOgTriMesh &other)
{
    if (this != &other) {
        Copy(other);
        m_tplist = other.m_tplist;
        m_ptlist = other.m_ptlist;
        m_fragment_point_lists = other.m_fragment_point_lists;
        m_fragments_kept = other.m_fragments_kept;
        m_made_as_fragment = false;
        m_source_tested = false;
    }
    return *this;
}

LcOgTriMesh::~LcOgTriMesh()
{
    m_ptlist.Release();
    m_tplist.Release();
}

void LcOgTriMesh::Construct()
{
    LcOgEntityMesh::Construct(3);
    m_tplist.Init(LcOgEntityMeshArray::ePER_ENTITY, sizeof(TPList), nullptr);
    m_ptlist.Init(LcOgEntityMeshArray::ePER_POINT, sizeof(PTList), nullptr);
    GetArray(eTNORMAL)->Init(LcOgEntityMeshArray::ePER_ENTITY, sizeof(LcLUnitVec3f),
                             LcOgEntityMeshArray::EqualDouble3);
    GetArray(eTEDGEID)->Init(LcOgEntityMeshArray::ePER_ENTITY, sizeof(TEdgeId), nullptr);
    GetArray(eTPARTNER)->Init(LcOgEntityMeshArray::ePER_ENTITY, sizeof(TEdgeId), nullptr);
}

LcOgTriIt LcOgTriMesh::GetTri(int tri) const
{
    return LcOgTriIt(this, tri);
}

LcOgTriIt LcOgTriMesh::GetFirstTri() const
{
    return LcOgTriIt(this, GetFirstTriIndex());
}

LcOgTriMesh::TCorners *LcOgTriMesh::BeginWriteTCorners()
{
    m_made_as_fragment = false;
    return reinterpret_cast<TCorners *>(BeginWriteECorners());
}

const LcOgTriMesh::TEdgeId *LcOgTriMesh::GetTEdgeId() const
{
    return static_cast<const TEdgeId *>(GetArray(eTEDGEID)->GetValues());
}

const LcOgTriMesh::TEdgeId *LcOgTriMesh::GetTPartner() const
{
    return static_cast<const TEdgeId *>(GetArray(eTPARTNER)->GetValues());
}

LcOgTriMesh::TEdgeId *LcOgTriMesh::BeginWriteTEdgeId()
{
    LcOgEntityMeshArray *a = GetArray(eTEDGEID);
    return a->IsValid() ? static_cast<TEdgeId *>(a->BeginWrite()) : nullptr;
}

LcOgTriMesh::TEdgeId *LcOgTriMesh::BeginWriteTPartner()
{
    LcOgEntityMeshArray *a = GetArray(eTPARTNER);
    return a->IsValid() ? static_cast<TEdgeId *>(a->BeginWrite()) : nullptr;
}

int LcOgTriMesh::BeginWriteLists()
{
    if (GetEAListArray()->IsValid() && !BeginWriteEAList())
        return 0;
    if (m_tplist.IsValid() && !m_tplist.BeginWrite())
        return 0;
    if (m_ptlist.IsValid() && !m_ptlist.BeginWrite())
        return 0;
    return 1;
}

// Builds the point lists. Triangles whose corners name a vertex or point
// outside the arrays are illegal: they go to the free list and are counted in
// a warning. Degenerate triangles (a repeated point or two corners at exactly
// the same position) go to the free list silently.
void LcOgTriMesh::Init()
{
    m_made_as_fragment = false;
    Build(true, false);
}

void LcOgTriMesh::Build(bool pointLists, bool tested)
{
    if (!pointLists)
        ReleasePointLists();
    if (!LcOgEntityMesh::Init(0))
        return;
    // The entity links were just made afresh, so heads left from an earlier
    // build would point into the discarded links: both lists start empty.
    *EditActiveHead() = -1;
    *EditDeletedHead() = -1;
    int numTris = GetEntityCapacity();
    int numPoints = GetPointCapacity();
    int numVertices = GetVertexCapacity();
    PTList *ptlist = nullptr;
    TPList *tplist = nullptr;
    if (pointLists) {
        if (!m_ptlist.Resize(numPoints) || !m_tplist.Resize(numTris))
            return;
        ptlist = BeginWritePTList();
        tplist = BeginWriteTPList();
        if ((numPoints > 0 && !ptlist) || (numTris > 0 && !tplist))
            return;
        for (int p = 0; p < numPoints; ++p)
            ptlist[p] = -1;
    }

    const TCorners *corners = GetTCorners();
    const int *vindex = GetVIndex();
    const LcLPos3f *points = GetPoint3f();
    // The links were made for every triangle just above; they are written
    // directly here, pushing each triangle on the front of its list as
    // AddList does.
    EAList *links = EditEAList();
    if (numTris > 0 && !links)
        return;
    if (tested) {
        // The lists the loop below makes when every triangle passes: each
        // pushed on the front of the active list in index order.
        for (int t = 0; t < numTris; ++t) {
            links[t].next = t - 1;
            links[t].prev = t + 1 < numTris ? t + 1 : -1;
        }
        *EditActiveHead() = numTris - 1;
        if (pointLists)
            for (int t = 0; t < numTris; ++t)
                for (int k = 0; k < 3; ++k) {
                    const int p = vindex[corners[t][k]];
                    tplist[t][k] = ptlist[p];
                    ptlist[p] = t;
                }
        SetNumEntities(numTris);
        return;
    }
    auto push = [links](int t, int *head) {
        links[t].prev = -1;
        links[t].next = *head;
        if (*head >= 0)
            links[*head].prev = t;
        *head = t;
    };
    int illegal = 0;
    int active = numTris;
    for (int t = 0; t < numTris; ++t) {
        int pt[3];
        bool legal = true;
        for (int c = 0; c < 3 && legal; ++c) {
            // The sizes are not negative: one unsigned comparison each.
            const unsigned v = static_cast<unsigned>(corners[t][c]);
            if (v >= static_cast<unsigned>(numVertices)) {
                legal = false;
                break;
            }
            pt[c] = vindex[v];
            legal = static_cast<unsigned>(pt[c]) < static_cast<unsigned>(numPoints);
        }
        if (!legal) {
            push(t, EditDeletedHead());
            --active;
            ++illegal;
            continue;
        }
        const LcLPos3f &a = points[pt[0]];
        const LcLPos3f &b = points[pt[1]];
        const LcLPos3f &c = points[pt[2]];
        bool degenerate = pt[0] == pt[1] || pt[1] == pt[2] || pt[2] == pt[0] ||
                          (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) ||
                          (b[0] == c[0] && b[1] == c[1] && b[2] == c[2]) ||
                          (c[0] == a[0] && c[1] == a[1] && c[2] == a[2]);
        if (degenerate) {
            push(t, EditDeletedHead());
            --active;
            continue;
        }
        push(t, EditActiveHead());
        if (!pointLists)
            continue;
        for (int k = 0; k < 3; ++k) {
            tplist[t][k] = ptlist[pt[k]];
            ptlist[pt[k]] = t;
        }
    }
    SetNumEntities(active);
    if (illegal)
        LcUError::Post(LcUError::eWARNING, GetComponent(), "Removed %d illegal triangles", illegal);
}

// The lists Init builds for the triangles it leaves active: every active
// triangle in increasing index order pushed on the front of its points'
// lists. For a fragment finished without lists, whose arrays and entity
// lists are as Init left them, these are the lists Init would have built.
int LcOgTriMesh::BuildPointLists()
{
    const int numTris = GetEntityCapacity();
    const int numPoints = GetPointCapacity();
    if (m_tplist.GetSize() == numTris && m_ptlist.GetSize() == numPoints)
        return 1;
    std::vector<char> active(static_cast<size_t>(numTris), 0);
    const EAList *links = GetEAList();
    for (int t = GetFirstTriIndex(), steps = 0; links && t >= 0 && t < numTris && steps < numTris;
         t = links[t].next, ++steps)
        active[static_cast<size_t>(t)] = 1;
    if (!m_ptlist.Resize(numPoints) || !m_tplist.Resize(numTris))
        return 0;
    PTList *ptlist = BeginWritePTList();
    TPList *tplist = BeginWriteTPList();
    if ((numPoints > 0 && !ptlist) || (numTris > 0 && !tplist))
        return 0;
    for (int p = 0; p < numPoints; ++p)
        ptlist[p] = -1;
    const TCorners *corners = GetTCorners();
    const int *vindex = GetVIndex();
    const unsigned numVertices = static_cast<unsigned>(GetVertexCapacity());
    for (int t = 0; t < numTris; ++t) {
        if (!active[static_cast<size_t>(t)])
            continue;
        // An active triangle refers to real vertices and points unless its
        // corners were written since: such a one is left off the lists.
        int pt[3];
        bool legal = true;
        for (int k = 0; k < 3 && legal; ++k) {
            const unsigned v = static_cast<unsigned>(corners[t][k]);
            pt[k] = v < numVertices ? vindex[v] : -1;
            legal = pt[k] >= 0 && pt[k] < numPoints;
        }
        if (!legal)
            continue;
        for (int k = 0; k < 3; ++k) {
            tplist[t][k] = ptlist[pt[k]];
            ptlist[pt[k]] = t;
        }
    }
    return 1;
}

void LcOgTriMesh::AddList(int tri, int corner)
{
    int p = GetCornerPoint(tri, corner);
    TPList *tplist = BeginWriteTPList();
    PTList *ptlist = BeginWritePTList();
    tplist[tri][corner] = ptlist[p];
    ptlist[p] = tri;
}

int LcOgTriMesh::RemoveList(int tri, int corner)
{
    int p = GetCornerPoint(tri, corner);
    if (IsPointInRange(p)) {
        TPList *tplist = BeginWriteTPList();
        PTList *ptlist = BeginWritePTList();
        int *link = &ptlist[p];
        int guard = GetEntityCapacity();
        while (*link >= 0 && *link < GetEntityCapacity() && guard-- >= 0) {
            int u = *link;
            int c = FindWhichVertex(u, p);
            if (c < 0)
                break;
            if (u == tri) {
                *link = tplist[tri][corner];
                return 1;
            }
            link = &tplist[u][c];
        }
    }
    LcUError::Post(LcUError::eERROR, GetComponent(), "LcOgTriMesh::RemoveList: Tri not found");
    return 0;
}

// A triangle that is not on its points' lists (a freed or never linked one)
// is left alone: moving it between the entity lists would corrupt them.
void LcOgTriMesh::DeleteTri(int tri)
{
    if (!IsTriInRange(tri) || !BeginWriteLists())
        return;
    const int *c = GetECorners(tri);
    for (int k = 0; k < 3; ++k) {
        const int *p = GetVIndex(c[k]);
        if (!p || !IsPointInRange(*p))
            return;
    }
    if (!RemoveList(tri, 0))
        return;
    RemoveList(tri, 1);
    RemoveList(tri, 2);
    DeleteEntity(tri);
}

void LcOgTriMesh::ReverseTri(int tri)
{
    if (!IsTriInRange(tri) || !BeginWriteLists())
        return;
    TCorners *corners = BeginWriteTCorners();
    TPList *tplist = BeginWriteTPList();
    if (!corners || !tplist)
        return;
    int v = corners[tri][0];
    corners[tri][0] = corners[tri][2];
    corners[tri][2] = v;
    int l = tplist[tri][0];
    tplist[tri][0] = tplist[tri][2];
    tplist[tri][2] = l;
}

int LcOgTriMesh::FindWhichEdge(WhichVertex a, WhichVertex b)
{
    if (a < 0 || a > 2 || b < 0 || b > 2 || a == b)
        return -1;
    int s = a + b;
    // {0,1} → 0, {1,2} → 1, {0,2} → 2.
    return s == 1 ? 0 : (s == 3 ? 1 : 2);
}

int LcOgTriMesh::FindWhichEdge(int tri, int p1, int p2) const
{
    int a = FindWhichVertex(tri, p1);
    int b = FindWhichVertex(tri, p2);
    if (a < 0 || b < 0)
        return -1;
    return FindWhichEdge(static_cast<WhichVertex>(a), static_cast<WhichVertex>(b));
}

LcOgTriPtIt LcOgTriMesh::GetFirstTriForPt(int point) const
{
    return LcOgTriPtIt(this, FirstTriForPt(point), point);
}

LcOgTriEdgeIt LcOgTriMesh::GetFirstTriForEdge(int p1, int p2) const
{
    return LcOgTriEdgeIt(this, LcOgBaseTriEdgeIt::GetFirstTri(this, p1, p2), p1, p2);
}

int LcOgTriMesh::IsSolid() const
{
    for (int t = GetFirstTriIndex(); t >= 0; t = GetEAList()[t].next) {
        for (int e = 0; e < 3; ++e) {
            int p1 = GetCornerPoint(t, e);
            int p2 = GetCornerPoint(t, NextVertex(e));
            int others = 0;
            for (int u = LcOgBaseTriEdgeIt::GetFirstTri(this, p1, p2); u >= 0;) {
                if (u != t)
                    ++others;
                LcOgTriEdgeIt it(this, u, p1, p2);
                it.Next();
                u = it.GetTriIndex();
            }
            if (others != 1)
                return 0;
        }
    }
    return 1;
}

double LcOgTriMesh::CalcSurfaceArea() const
{
    double sum = 0.0;
    const LcLPos3f *points = GetPoint3f();
    for (int t = GetFirstTriIndex(); t >= 0; t = GetEAList()[t].next) {
        const LcLPos3f &a = points[GetCornerPoint(t, 0)];
        const LcLPos3f &b = points[GetCornerPoint(t, 1)];
        const LcLPos3f &c = points[GetCornerPoint(t, 2)];
        sum += (b - a).Cross(c - a).Length();
    }
    return sum * 0.5;
}

void LcOgTriMesh::DoSplitMeshCB(LcOgEntityMeshSubData *data)
{
    LcOgTriMesh fragment;
    PassOn(&fragment);
    fragment.LcOgEntityMesh::Init(data);
    fragment.BuildFragment(true);
    if (data->m_callback)
        data->m_callback(&fragment, data->m_fragment, data->m_user);
}

// LcOgTriMesh: the library's indexed triangle mesh.
//
// An entity mesh whose entities have three corners. On top of the entity
// mesh it keeps, for every point, a singly linked list of the triangles that
// use it (PTList holds each point's first triangle, TPList one link per
// triangle corner), so triangles can be walked by point, by edge and around a
// point (fan). The builder fills the corner, vertex and point arrays and calls
// Init, which builds the lists and drops degenerate and illegal triangles to
// the free list.
//
// Edge e of a triangle runs from corner e to corner e+1 and lies opposite
// corner e+2 (modulo 3).
#pragma once

#include "mesh/LcOgEntityMesh.h"
#include "mesh/LcOgEntityMeshArray.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec3f.h"

class LcUComponent;
struct LcOgEntityMeshSubData;
class LcOgTriIt;
class LcOgTriPtIt;
class LcOgTriEdgeIt;

class LcOgTriMesh : public LcOgEntityMesh
{
public:
    enum WhichVertex
    {
        eVertex0 = 0,
        eVertex1 = 1,
        eVertex2 = 2
    };
    enum WhichEdge
    {
        eEdge0 = 0,
        eEdge1 = 1,
        eEdge2 = 2
    };
    // Offset added to a corner: 0 the edge starting at it, 1 the edge
    // opposite it, 2 the edge ending at it.
    enum VertexToEdge
    {
        eStartEdge = 0,
        eOppositeEdge = 1,
        eEndEdge = 2
    };

    // The three vertex indices of a triangle's corners 0, 1, 2.
    struct TCorners
    {
        int m_vertex[3];
        int operator[](int i) const { return m_vertex[i]; }
        int &operator[](int i) { return m_vertex[i]; }
    };
    // For each corner, the next triangle in the list of that corner's point.
    struct TPList
    {
        int m_next[3];
        int operator[](int i) const { return m_next[i]; }
        int &operator[](int i) { return m_next[i]; }
    };
    // The first triangle of a point's list, -1 if none.
    typedef int PTList;
    // Three 32-bit ids per triangle (table entries 3 and 4).
    struct TEdgeId
    {
        int m_id[3];
        int operator[](int i) const { return m_id[i]; }
        int &operator[](int i) { return m_id[i]; }
    };

    LcOgTriMesh();
    LcOgTriMesh(const LcOgTriMesh &other);
    LcOgTriMesh &operator=(const LcOgTriMesh &other);
    ~LcOgTriMesh();

    // Builds the point lists once the corner, vertex and point arrays are
    // filled; drops illegal and degenerate triangles to the free list.
    void Init();

    // Triangle-named forms of the entity mesh's accessors.
    int GetNumTris() const { return GetNumEntities(); }
    int GetTriCapacity() const { return GetEntityCapacity(); }
    int GetFirstTriIndex() const { return GetFirstEntityIndex(); }
    LcOgTriIt GetTri(int tri) const;
    LcOgTriIt GetFirstTri() const;
    // Inline, as the walks read it for every triangle they visit.
    const TCorners *GetTCorners() const { return reinterpret_cast<const TCorners *>(GetECorners()); }
    const TCorners &GetTCorners(int tri) const { return GetTCorners()[tri]; }
    TCorners *BeginWriteTCorners();
    void EndWriteTCorners() {}
    using LcOgEntityMesh::AddList;
    // The entity mesh's FindWhichVertex with the corner count fixed at three,
    // as the point lists are walked with it at every step.
    int FindWhichVertex(int tri, int point) const
    {
        const int *c = GetECorners(tri);
        if (!c)
            return -1;
        const int *vindex = GetVIndex();
        const unsigned numVertices = static_cast<unsigned>(GetVertexCapacity());
        for (int k = 0; k < 3; ++k) {
            const unsigned v = static_cast<unsigned>(c[k]);
            if (v < numVertices && vindex[v] == point)
                return k;
        }
        return -1;
    }
    using LcOgEntityMesh::RemoveList;

    const TPList *GetTPList() const { return static_cast<const TPList *>(m_tplist.GetValues()); }
    const TPList &GetTPList(int tri) const { return GetTPList()[tri]; }
    const PTList *GetPTList() const { return static_cast<const PTList *>(m_ptlist.GetValues()); }
    const PTList &GetPTList(int point) const { return GetPTList()[point]; }
    void EndWriteTPList() {}
    void EndWritePTList() {}

    const TEdgeId *GetTEdgeId() const;
    const TEdgeId *GetTPartner() const;
    TEdgeId *BeginWriteTEdgeId();
    TEdgeId *BeginWriteTPartner();
    void EndWriteTEdgeId() {}
    void EndWriteTPartner() {}

    // Unlinks an active triangle from its points' lists and moves it to the
    // free list. A triangle that is not active is left alone.
    void DeleteTri(int tri);
    // Swaps corners 0 and 2 (and their point-list links) of a triangle.
    void ReverseTri(int tri);
    // The edge of tri joining points p1 and p2, or -1.
    int FindWhichEdge(int tri, int p1, int p2) const;
    // The edge joining two distinct corners, -1 for a corner outside 0..2.
    static int FindWhichEdge(WhichVertex a, WhichVertex b);

    static int NextVertex(int v) { return v == 2 ? 0 : v + 1; }
    static int PrevVertex(int v) { return v == 0 ? 2 : v - 1; }
    static int NextEdge(int e) { return e == 2 ? 0 : e + 1; }
    static int PrevEdge(int e) { return e == 0 ? 2 : e - 1; }
    static int WhichVertexToEdge(int v, int k) { return (v + k) % 3; }
    static int WhichEdgeToStart(int e) { return e; }
    static int WhichEdgeToEnd(int e) { return NextVertex(e); }
    static int WhichEdgeToOpposite(int e) { return PrevVertex(e); }

    // A point iterator on the head of the point's list (-1 when empty or
    // when the point is out of range).
    LcOgTriPtIt GetFirstTriForPt(int point) const;
    // An edge iterator on the first triangle of p1's list that holds p2.
    LcOgTriEdgeIt GetFirstTriForEdge(int p1, int p2) const;

    // Drops the point lists (this holder's share of them), for a mesh that
    // is only split after this: splitting reads the entity lists, corners,
    // vertices, points and properties, and each fragment builds its own
    // point lists. Afterwards the walks by point, edge and fan find nothing.
    void ReleasePointLists()
    {
        m_tplist.Release();
        m_ptlist.Release();
    }

    // Whether the fragments SplitMeshReleasing makes of this mesh get their
    // point lists when they are finished (the default), or are left without
    // them, for fragments that may be split again before they are walked.
    // Fragments pass the setting on to theirs. BuildPointLists makes the
    // lists of a fragment left without them, the lists Init would have made.
    void SetFragmentPointLists(bool made) { m_fragment_point_lists = made; }
    // Whether the caller leaves the triangles of every fragment as they were
    // made until it splits that fragment again: its corners, vertices, points
    // and active list unwritten, except by reversing or deleting triangles,
    // making fragment ids or point lists. The fragments of such a fragment
    // then take its active triangles as its own making found them, legal and
    // not degenerate, instead of testing each again (a fragment copies its
    // source's points and tells its points apart as the source does), and
    // splitting such a fragment does not test that its corners name real
    // vertices and points, as its making wrote them so. The fragments of
    // this mesh itself are tested. Fragments pass the setting on.
    void SetFragmentsKeptAsMade(bool kept) { m_fragments_kept = kept; }
    // Makes the point lists of a mesh that has none (after ReleasePointLists
    // or for a fragment left without them): the active triangles, in index
    // order, on the lists of their points. Nothing for a mesh that has them.
    // Returns 0 when memory runs out.
    int BuildPointLists();

    // Every edge of every active triangle has exactly one other triangle.
    int IsSolid() const;
    double CalcSurfaceArea() const;

    // Makes the entity links and point lists private to this mesh before
    // they are edited, so a copy that shares them is never changed. Returns
    // 0 when an array cannot be written.
    int BeginWriteLists();
    // One checked step of a point's list: the first triangle of the list,
    // and the triangle after tri (-1 at the end or for bad indices).
    int FirstTriForPt(int point) const { return IsPointInRange(point) ? GetPTList()[point] : -1; }
    int NextTriForPt(int tri, int point) const
    {
        if (!IsTriInRange(tri))
            return -1;
        const int c = FindWhichVertex(tri, point);
        return c < 0 ? -1 : GetTPList()[tri][c];
    }

    // Calls f(u) for every triangle u of p1's list that also holds p2, in
    // list order: the edge search of GetFirstTriForEdge and its iterator's
    // Next, with the same range checks, reading each triangle's corners
    // once for both points. f must not change the lists.
    template <class F>
    void ForEachTriOnEdge(int p1, int p2, F f) const
    {
        // With p3 = p2 both answers are whether the triangle holds p2.
        ForEachTriOnEdges(p1, p2, p2, [&f](int u, bool, bool) { f(u); });
    }

    // ForEachTriOnEdge for the two edges from p1 to p2 and to p3 in one walk
    // of p1's list: calls f(u, holds2, holds3) for every triangle u of the
    // list that holds p2 or p3, saying which it holds.
    template <class F>
    void ForEachTriOnEdges(int p1, int p2, int p3, F f) const
    {
        const TCorners *corners = GetTCorners();
        const int *vindex = GetVIndex();
        const TPList *tplist = GetTPList();
        const unsigned numCorners = static_cast<unsigned>(GetEntityCapacity());
        const unsigned numLinks = static_cast<unsigned>(m_tplist.GetSize());
        const unsigned numVertices = static_cast<unsigned>(GetVertexCapacity());
        for (int u = FirstTriForPt(p1); u >= 0;) {
            int c1 = -1;
            bool holds2 = false;
            bool holds3 = false;
            if (static_cast<unsigned>(u) < numCorners)
                FindPoints(corners[u], vindex, numVertices, p1, p2, p3, &c1, &holds2, &holds3);
            const int next = c1 >= 0 && static_cast<unsigned>(u) < numLinks ? tplist[u][c1] : -1;
            if (holds2 || holds3)
                f(u, holds2, holds3);
            u = next;
        }
    }

    // For the edge walks: the first corner of a triangle whose point is p1
    // (-1 for none), and whether a corner's point is p2 and p3; a corner
    // naming a vertex outside the array matches nothing. The three vertices
    // are checked at once, as they are all in range in every listed
    // triangle, and one by one otherwise.
    static void FindPoints(const TCorners &c, const int *vindex, unsigned numVertices, int p1, int p2, int p3,
                           int *c1, bool *holds2, bool *holds3)
    {
        const unsigned v0 = static_cast<unsigned>(c[0]);
        const unsigned v1 = static_cast<unsigned>(c[1]);
        const unsigned v2 = static_cast<unsigned>(c[2]);
        if (v0 < numVertices && v1 < numVertices && v2 < numVertices) {
            const int q0 = vindex[v0], q1 = vindex[v1], q2 = vindex[v2];
            *c1 = q0 == p1 ? 0 : (q1 == p1 ? 1 : (q2 == p1 ? 2 : -1));
            *holds2 = *holds2 || q0 == p2 || q1 == p2 || q2 == p2;
            *holds3 = *holds3 || q0 == p3 || q1 == p3 || q2 == p3;
            return;
        }
        for (int k = 0; k < 3; ++k) {
            const unsigned v = static_cast<unsigned>(c[k]);
            if (v >= numVertices)
                continue;
            const int p = vindex[v];
            if (p == p1 && *c1 < 0)
                *c1 = k;
            *holds2 = *holds2 || p == p2;
            *holds3 = *holds3 || p == p3;
        }
    }

    // Point and triangle range checks used by the iterators.
    bool IsTriInRange(int tri) const
    {
        return tri >= 0 && tri < GetEntityCapacity() && tri < m_tplist.GetSize();
    }
    bool IsPointInRange(int point) const { return point >= 0 && point < m_ptlist.GetSize(); }
    // The point of a triangle corner (through its vertex).
    // Unchecked: the triangle and its vertex must be in range.
    int GetCornerPoint(int tri, int corner) const { return GetVIndex()[GetTCorners(tri)[corner]]; }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

protected:
    void DoSplitMeshCB(LcOgEntityMeshSubData *data) override;
    LcOgEntityMesh *NewFragment() const override
    {
        LcOgTriMesh *fragment = new LcOgTriMesh;
        PassOn(fragment);
        return fragment;
    }
    // Builds the fragment's lists, as DoSplitMeshCB does (the point lists
    // unless its mesh said otherwise).
    void FinishFragment() override { BuildFragment(m_fragment_point_lists); }
    // A fragment kept as it was made (SetFragmentsKeptAsMade).
    bool CornersMadeInRange() const override { return m_fragments_kept && m_made_as_fragment; }
    void ReleaseArrays() override
    {
        LcOgEntityMesh::ReleaseArrays();
        ReleasePointLists();
    }

private:
    void Construct();
    // Init, with or without the point lists. With `tested`, every triangle
    // is taken as legal and not degenerate and made active.
    void Build(bool pointLists, bool tested);
    // The settings a fragment takes from this mesh.
    void PassOn(LcOgTriMesh *fragment) const
    {
        fragment->m_fragment_point_lists = m_fragment_point_lists;
        fragment->m_fragments_kept = m_fragments_kept;
        fragment->m_source_tested = m_fragments_kept && m_made_as_fragment;
    }
    // Build for a fragment just filled.
    void BuildFragment(bool pointLists)
    {
        Build(pointLists, m_source_tested);
        m_made_as_fragment = true;
    }
    void AddList(int tri, int corner);
    // 0 (after posting an error) when tri is not on the list.
    int RemoveList(int tri, int corner);
    TPList *BeginWriteTPList() { return static_cast<TPList *>(m_tplist.BeginWrite()); }
    PTList *BeginWritePTList() { return static_cast<PTList *>(m_ptlist.BeginWrite()); }

    LcOgEntityMeshArray m_tplist;
    LcOgEntityMeshArray m_ptlist;
    bool m_fragment_point_lists = true;
    bool m_fragments_kept = false;
    // Made by a split, its triangles tested (or its source's) as it was
    // built; and whether its source's were.
    bool m_made_as_fragment = false;
    bool m_source_tested = false;

    static LcUComponent m_component;
};

#include "trimesh/LcOgTriEdgeIt.h"
#include "trimesh/LcOgTriFanIt.h"
#include "trimesh/LcOgTriIt.h"
#include "trimesh/LcOgTriPtIt.h"

// ZugLineMesh: an entity mesh of dimension 2 whose entities are line
// segments between two vertices.
//
// Besides the entity mesh's arrays it keeps, per point, the list of lines
// that meet there: PLList holds the first line of each point and LPList, per
// line and end, the next line at that end's point. Init builds these lists
// after the arrays were filled and drops degenerate lines and lines whose
// vertices or points lie outside the arrays.
#pragma once

#include "mesh/LcOgEntityMesh.h"
#include "mesh/LcOgEntityMeshSubData.h"

class LcUComponent;
class ZugLineIt;
class ZugLinePtIt;

class ZugLineMesh : public LcOgEntityMesh
{
public:
    // Per line: the next line at the point of end 0 and of end 1 (-1 ends).
    struct LPList
    {
        int next[2];
    };
    // Per point: the first line of the point's list.
    typedef int PLList;
    // The two vertices of a line.
    struct LEnds
    {
        int v[2];
    };
    typedef int WhichVertex;
    static WhichVertex NextVertex(WhichVertex w) { return w > 0 ? 0 : w + 1; }
    static WhichVertex PrevVertex(WhichVertex w) { return w <= 0 ? 1 : w - 1; }

    ZugLineMesh() : LcOgEntityMesh(2) { Construct(); }
    ZugLineMesh(const ZugLineMesh &other);
    ZugLineMesh &operator=(const ZugLineMesh &other)
    {
        Copy(other);
        return *this;
    }
    ~ZugLineMesh() = default;

    // Component "ZugLineMesh"; starts "LcOgEntityMesh".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // Builds the line lists; returns 0 when memory runs out.
    int Init();

    int GetNumLines() const { return GetNumEntities(); }
    int GetFirstLineIndex() const { return GetFirstEntityIndex(); }
    int GetLineCapacity() const { return GetEntityCapacity(); }
    ZugLineIt GetFirstLine();
    ZugLineIt GetLine(int i);
    ZugLinePtIt GetFirstLineForPt(int point);

    const LEnds *GetLEnds() const { return reinterpret_cast<const LEnds *>(GetECorners()); }
    const LEnds *GetLEnds(int i) const { return reinterpret_cast<const LEnds *>(GetECorners(i)); }
    LEnds *BeginWriteLEnds() { return reinterpret_cast<LEnds *>(BeginWriteECorners()); }
    void EndWriteLEnds() {}
    const LPList *GetLPList() const { return static_cast<const LPList *>(m_lplist.GetValues()); }
    const LPList *GetLPList(int i) const { return static_cast<const LPList *>(m_lplist.Get(i)); }
    const PLList *GetPLList() const { return static_cast<const PLList *>(m_pllist.GetValues()); }
    const PLList *GetPLList(int i) const { return static_cast<const PLList *>(m_pllist.Get(i)); }
    LcOgEntityMeshArray *GetLPListArray() { return &m_lplist; }
    LcOgEntityMeshArray *GetPLListArray() { return &m_pllist; }
    WhichVertex FindWhichVertex(int line, int point) const
    {
        return LcOgEntityMesh::FindWhichVertex(line, point);
    }

    // The entity list operations (entity, list head) stay public beside the
    // private point-list ones (line, end).
    using LcOgEntityMesh::AddList;
    using LcOgEntityMesh::RemoveList;

    // 1 when at every end of every active line exactly one other line meets.
    int IsLoop() const;
    // Sum of the lengths of the active lines.
    double CalcLength() const;
    // Removes an active line from its points' lists and deletes it. Returns
    // 0 (with a warning) for a line out of range or not active.
    int DeleteLine(int i);

private:
    friend class ZugLineMeshAlg;
    friend class ZugLineMeshOut;

    void AddList(int line, WhichVertex end);
    int RemoveList(int line, WhichVertex end);
    void Construct();
    void Copy(const ZugLineMesh &other);
    void DoSplitMeshCB(LcOgEntityMeshSubData *sub) override;
    // Point of the given end of a line (lists built, so valid).
    int EndPoint(int line, WhichVertex end) const { return GetVIndex()[GetECorners()[2 * line + end]]; }
    // Writable point lists, made private to this mesh first so that a copy
    // sharing them is never changed; null when they cannot be written.
    LPList *EditLPList() { return static_cast<LPList *>(m_lplist.BeginWrite()); }
    PLList *EditPLList() { return static_cast<PLList *>(m_pllist.BeginWrite()); }

    LcOgEntityMeshArray m_lplist;
    LcOgEntityMeshArray m_pllist;
};

#include "linemesh/ZugLinePtIt.h"
#include "linemesh/ZugLineIt.h"

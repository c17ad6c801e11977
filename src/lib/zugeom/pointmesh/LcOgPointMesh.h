// LcOgPointMesh: the library's mesh of isolated points.
//
// An entity mesh whose entities have one corner (one drawn point each). For
// every point it keeps a singly linked list of the entities drawn there
// (PEList holds each point's first entity, EPList the link of each entity).
// The builder fills the arrays and calls Init, which builds the lists and
// drops entities with an illegal point index to the free list.
#pragma once

#include "mesh/LcOgEntityMesh.h"
#include "mesh/LcOgEntityMeshArray.h"

class LcUComponent;
struct LcOgEntityMeshSubData;
class LcOgPointIt;
class LcOgPointPtIt;

class LcOgPointMesh : public LcOgEntityMesh
{
public:
    // The next entity in the list of the same point, -1 at the end.
    typedef int EPList;
    // The first entity at a point, -1 if none.
    typedef int PEList;
    // The vertex of an entity's single corner.
    typedef int PEnds;

    LcOgPointMesh();
    LcOgPointMesh(const LcOgPointMesh &other);
    LcOgPointMesh &operator=(const LcOgPointMesh &other);
    ~LcOgPointMesh();

    void Init();

    LcOgPointIt GetFirstEntity() const;
    LcOgPointIt GetEntity(int entity) const;
    LcOgPointPtIt GetFirstEntityForPt(int point) const;

    // Unlinks an active entity from its point's list and frees it.
    void DeletePoint(int entity);
    using LcOgEntityMesh::AddList;
    using LcOgEntityMesh::RemoveList;

    const EPList *GetEPList() const { return static_cast<const EPList *>(m_eplist.GetValues()); }
    const EPList &GetEPList(int entity) const { return GetEPList()[entity]; }
    const PEList *GetPEList() const { return static_cast<const PEList *>(m_pelist.GetValues()); }
    const PEList &GetPEList(int point) const { return GetPEList()[point]; }
    const PEnds *GetPEnds() const;
    const PEnds &GetPEnds(int entity) const { return GetPEnds()[entity]; }
    PEnds *BeginWritePEnds();
    void EndWritePEnds() {}
    void EndWriteEPList() {}
    void EndWritePEList() {}

    bool IsEntityInRange(int entity) const { return entity >= 0 && entity < GetEntityCapacity(); }
    bool IsPointInRange(int point) const { return point >= 0 && point < m_pelist.GetSize(); }
    // The point of an entity (through its vertex).
    // Unchecked: the entity and its vertex must be in range.
    int GetEntityPoint(int entity) const { return GetVIndex()[GetPEnds(entity)]; }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

protected:
    void DoSplitMeshCB(LcOgEntityMeshSubData *data) override;

private:
    void Construct();
    void RemovePointList(int entity);
    EPList *BeginWriteEPList() { return static_cast<EPList *>(m_eplist.BeginWrite()); }
    PEList *BeginWritePEList() { return static_cast<PEList *>(m_pelist.BeginWrite()); }

    LcOgEntityMeshArray m_eplist;
    LcOgEntityMeshArray m_pelist;

    static LcUComponent m_component;
};

#include "pointmesh/LcOgPointIt.h"
#include "pointmesh/LcOgPointPtIt.h"

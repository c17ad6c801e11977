// LcOgEntityMeshSubData: the work area of LcOgEntityMesh::SplitMesh.
//
// One work area serves every fragment: the fragment mesh's arrays are sized
// to the source's capacities once, and copied vertices and points are
// stamped with the fragment number instead of clearing the maps between
// fragments.
#pragma once

#include "mesh/LcOgEntityMesh.h"

struct LcOgEntityMeshSubData
{
    LcOgEntityMesh::SplitMeshCB m_callback = nullptr;
    void *m_user = nullptr;
    LcOgEntityMesh *m_source = nullptr;
    // First entity (along EAList next) of the fragment being produced.
    int m_firstEntity = -1;
    int m_fragment = -1;

    // Core and property arrays of the fragment meshes, source capacities.
    LcOgEntityMeshArray m_ecorners;
    LcOgEntityMeshArray m_vindex;
    LcOgEntityMeshArray m_point3f;
    LcOgEntityMeshArray m_arrays[LcOgEntityMesh::eNUM_ARRAYS];
    int m_numVEqualId = 0;

    // Per source vertex: the fragment that copied it last and its new index.
    int *m_vertexStamp = nullptr;
    int *m_vertexRemap = nullptr;
    int m_numVertexProps = 0;
    int m_vertexProps[LcOgEntityMesh::eNUM_ARRAYS] = {};

    // Per source point: the same.
    int *m_pointStamp = nullptr;
    int *m_pointRemap = nullptr;
    int m_numPointProps = 0;
    int m_pointProps[LcOgEntityMesh::eNUM_ARRAYS] = {};

    int m_entityCapacity = 0;
    int m_numEntityProps = 0;
    int m_entityProps[LcOgEntityMesh::eNUM_ARRAYS] = {};
};

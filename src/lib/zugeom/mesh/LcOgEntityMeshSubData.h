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
    int m_first_entity = -1;
    int m_fragment = -1;

    // Core and property arrays of the fragment meshes, source capacities.
    LcOgEntityMeshArray m_ecorners;
    LcOgEntityMeshArray m_vindex;
    LcOgEntityMeshArray m_point3f;
    LcOgEntityMeshArray m_arrays[LcOgEntityMesh::eNUM_ARRAYS];
    int m_num_v_equal_id = 0;

    // Per source vertex: the fragment that copied it last and its new index.
    int *m_vertex_stamp = nullptr;
    int *m_vertex_remap = nullptr;
    int m_num_vertex_props = 0;
    int m_vertex_props[LcOgEntityMesh::eNUM_ARRAYS] = {};

    // Per source point: the same.
    int *m_point_stamp = nullptr;
    int *m_point_remap = nullptr;
    int m_num_point_props = 0;
    int m_point_props[LcOgEntityMesh::eNUM_ARRAYS] = {};

    int m_entity_capacity = 0;
    int m_num_entity_props = 0;
    int m_entity_props[LcOgEntityMesh::eNUM_ARRAYS] = {};
};

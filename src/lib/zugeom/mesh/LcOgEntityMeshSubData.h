// LcOgEntityMeshSubData: the work area of LcOgEntityMesh::SplitMesh.
//
// One work area serves every fragment: the fragment mesh's arrays are sized
// once to the largest fragment's counts (not the source's), and the maps from
// source vertices and points to fragment indices are offset by a base that
// grows from fragment to fragment, so that what an earlier fragment wrote
// reads as not copied without clearing it.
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

    // Core and property arrays of the fragment meshes, sized to the largest
    // fragment.
    LcOgEntityMeshArray m_ecorners;
    LcOgEntityMeshArray m_vindex;
    LcOgEntityMeshArray m_point3f;
    LcOgEntityMeshArray m_arrays[LcOgEntityMesh::eNUM_ARRAYS];
    int m_num_v_equal_id = 0;

    // Per source vertex: m_vertex_base plus its index in the fragment being
    // made; a value below m_vertex_base when the fragment has not copied it.
    int *m_vertex_remap = nullptr;
    int m_vertex_base = 0;
    int m_num_vertex_props = 0;
    int m_vertex_props[LcOgEntityMesh::eNUM_ARRAYS] = {};

    // Per source point: the same, with m_point_base.
    int *m_point_remap = nullptr;
    int m_point_base = 0;
    int m_num_point_props = 0;
    int m_point_props[LcOgEntityMesh::eNUM_ARRAYS] = {};

    int m_entity_capacity = 0;
    int m_num_entity_props = 0;
    int m_entity_props[LcOgEntityMesh::eNUM_ARRAYS] = {};
};

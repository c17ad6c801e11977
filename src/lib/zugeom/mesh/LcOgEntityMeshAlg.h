// LcOgEntityMeshAlg: work on any entity mesh — transforms, normal reversal
// and the attribute-equality tests that the mesh cleaners use.
//
// The equality tests compare vertices (or entities) through the property
// arrays that carry the value flag: SetupCallbacks chooses, from the mesh's
// current arrays, which arrays to compare and how; every mesh algorithm
// calls it before it uses EqualVertexValues or EqualEntityValues.
#pragma once

#include "container/LcUInt32Vector.h"
#include "matrix/LcLAffine3f.h"
#include "matrix/LcLMatrix3f.h"
#include "matrix/LcLMatrix4f.h"
#include "mesh/LcOgEntityMesh.h"
#include "transform/LcLTransform3f.h"
#include "vector/LcLVec3f.h"

class LcUComponent;

class LcOgEntityMeshAlg
{
public:
    // Nonzero when the two elements are equal in every listed property array.
    typedef int (*EqualCB)(const LcOgEntityMesh *mesh, const LcUInt32Vector &properties, int first,
                           int second);

    explicit LcOgEntityMeshAlg(LcOgEntityMesh *mesh) : m_mesh(mesh) {}
    LcOgEntityMeshAlg(const LcOgEntityMeshAlg &other) = default;
    LcOgEntityMeshAlg &operator=(const LcOgEntityMeshAlg &other) = default;
    ~LcOgEntityMeshAlg() = default;

    LcOgEntityMesh *GetMesh() const { return m_mesh; }
    void SetMesh(LcOgEntityMesh *mesh) { m_mesh = mesh; }

    // Component "LcOgEntityMeshAlg"; starts "LcOgEntityMesh".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // Move every point; the linear part also turns the entity and vertex
    // normals, which are normalised again. The 4×4 form changes nothing on a
    // mesh without active entities.
    void Translate(const LcLVec3f &v);
    void Transform(const LcLMatrix3f &m);
    void Transform(const LcLAffine3f &a);
    void Transform(const LcLMatrix4f &m);
    void Transform(const LcLTransform3f &t);
    void Rotate(const LcLMatrix3f &m) { Transform(m); }
    // Negates every entity and vertex normal (when the mesh has an active entity).
    void ReverseNormals();

protected:
    void SetupCallbacks();
    // 1 when there is no callback.
    int EqualVertexValues(int first, int second) const
    {
        return m_equal_vertex ? m_equal_vertex(m_mesh, m_vertex_props, first, second) : 1;
    }
    int EqualEntityValues(int first, int second) const
    {
        return m_equal_entity ? m_equal_entity(m_mesh, m_entity_props, first, second) : 1;
    }
    EqualCB GetEqualVertexCallback() const { return m_equal_vertex; }
    EqualCB GetEqualEntityCallback() const { return m_equal_entity; }

    // Indices, increasing, of the arrays with data that carry the vertex (or
    // entity) flag and the value flag.
    static LcUInt32Vector GetVertexValueProperties(const LcOgEntityMesh *mesh);
    static LcUInt32Vector GetEntityValueProperties(const LcOgEntityMesh *mesh);
    static EqualCB GetEqualVertexCB(const LcUInt32Vector &properties);
    static EqualCB GetEqualEntityCB(const LcUInt32Vector &properties);

private:
    // Applies `point` to every point and `normal` (followed by normalising)
    // to every entity and vertex normal present.
    template <class PointOp, class NormalOp>
    void Apply(PointOp point, NormalOp normal);

    LcOgEntityMesh *m_mesh;
    LcUInt32Vector m_vertex_props;
    LcUInt32Vector m_entity_props;
    EqualCB m_equal_vertex = nullptr;
    EqualCB m_equal_entity = nullptr;
};

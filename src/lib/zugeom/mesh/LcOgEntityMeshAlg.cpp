// Transforms, normal reversal and attribute-equality tests of entity meshes.

#include "mesh/LcOgEntityMeshAlg.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"

namespace
{

// Initialise and Terminate both go through this one object, and its return values decide whether
// the components that this class depends on are started or stopped as well.
constinit LcUComponent s_component;

// Compares only the vertices' equality ids.
int EqualVEqualId(const LcOgEntityMesh *mesh, const LcUInt32Vector &, int first, int second)
{
    // The id array alone decides, whatever else the property list holds. GetEqualVertexCB returns
    // this test only for a list that contains eVEQUALID, so the array held data when the list was
    // made.
    return mesh->GetArray(LcOgEntityMesh::eVEQUALID)->EqualValues(first, second);
}

// Every listed array must hold equal elements; an array without an equality
// function counts as different.
int EqualGeneral(const LcOgEntityMesh *mesh, const LcUInt32Vector &properties, int first, int second)
{
    for (int k = 0; k < properties.Size(); ++k) {
        const LcOgEntityMeshArray *a = mesh->GetArray(properties[k]);
        // The first array that differs ends the test, so two elements are equal only when all the
        // listed arrays agree.
        if (!a || !a->GetEqualFunc() || !a->EqualValues(first, second))
            return 0;
    }
    return 1;
}

LcUInt32Vector ValueProperties(const LcOgEntityMesh *mesh, unsigned kind)
{
    LcUInt32Vector list;
    for (int i = 0; i < LcOgEntityMesh::eNUM_ARRAYS; ++i) {
        const LcOgEntityMeshArray *a = mesh->GetArray(i);
        unsigned f = a->GetFlags();
        // Both flags are needed: an array of the right kind without eVALUE takes no part in the
        // equality tests. Walking the indices upwards gives the list its increasing order.
        if (a->IsValid() && (f & kind) && (f & LcOgEntityMeshArray::eVALUE))
            list.PushBack(i);
    }
    return list;
}

} // namespace

int LcOgEntityMeshAlg::Initialise()
{
    if (s_component.Initialise("LcOgEntityMeshAlg", "LcOgEntityMeshAlg.cpp")) {
        LcUError::Initialise();
        LcOgEntityMesh::Initialise();
    }
    return 1;
}

int LcOgEntityMeshAlg::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    // The dependencies are stopped in the reverse of the order in which Initialise starts them,
    // and only after this component's own Terminate has returned nonzero.
    LcOgEntityMesh::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcOgEntityMeshAlg::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOgEntityMeshAlg::GetComponent()
{
    return &s_component;
}

template <class PointOp, class NormalOp>
void LcOgEntityMeshAlg::Apply(PointOp point, NormalOp normal)
{
    LcOgEntityMeshArray *points = m_mesh->GetPoint3fArray();
    if (points->IsValid()) {
        // BeginWrite detaches a shared buffer first, so other holders keep the old positions
        // unless this array is marked writable while shared. For a read-only array it returns
        // null, and the loop then does nothing.
        LcLPos3f *p = static_cast<LcLPos3f *>(points->BeginWrite());
        int n = points->GetSize();
        for (int i = 0; p && i < n; ++i)
            p[i] = point(p[i]);
    }
    const int normals[2] = {LcOgEntityMesh::eTNORMAL, LcOgEntityMesh::eNORMAL3F};
    for (int index : normals) {
        LcOgEntityMeshArray *a = m_mesh->GetArray(index);
        if (!a->IsValid())
            continue;
        LcLUnitVec3f *u = static_cast<LcLUnitVec3f *>(a->BeginWrite());
        int n = a->GetSize();
        // The operation may change a normal's length, so the result is rebuilt as a unit vector
        // before it is stored.
        for (int i = 0; u && i < n; ++i)
            u[i] = LcLUnitVec3f(normal(static_cast<const LcLVec3f &>(u[i])));
    }
}

void LcOgEntityMeshAlg::Translate(const LcLVec3f &v)
{
    // Adding a vector to the points leaves directions alone, so the normal arrays are not touched
    // and a shared normal buffer stays shared.
    LcOgEntityMeshArray *points = m_mesh->GetPoint3fArray();
    if (!points->IsValid())
        return;
    LcLPos3f *p = static_cast<LcLPos3f *>(points->BeginWrite());
    int n = points->GetSize();
    for (int i = 0; p && i < n; ++i)
        p[i] += v;
}

void LcOgEntityMeshAlg::Transform(const LcLMatrix3f &m)
{
    Apply([&](const LcLPos3f &p) { return (p.Vec() * m).Pos(); }, [&](const LcLVec3f &n) { return n * m; });
}

void LcOgEntityMeshAlg::Transform(const LcLAffine3f &a)
{
    // Points take the whole affine map, but normals take only its linear part, since a translation
    // must not change a direction.
    const LcLMatrix3f &l = a.GetLinear();
    Apply([&](const LcLPos3f &p) { return p * a; }, [&](const LcLVec3f &n) { return n * l; });
}

void LcOgEntityMeshAlg::Transform(const LcLMatrix4f &m)
{
    if (m_mesh->GetNumEntities() <= 0)
        return;
    Apply([&](const LcLPos3f &p) { return p * m; },
          [&](const LcLVec3f &n) { return m.multVecAffineMatrix(n); });
}

void LcOgEntityMeshAlg::Transform(const LcLTransform3f &t)
{
    uint32_t traits = t.GetTraits();
    if (traits == 0)
        return;
    // The projective bit is tested first because it can occur together with the others. The range
    // test after it relies on the linear traits lying below the translation bit, so linear plus
    // translation fails both middle tests and goes to the affine form.
    if (traits & LcLTransform3f::ePROJECTIVE)
        Transform(t.GetMatrix());
    else if (traits <= LcLTransform3f::eLINEAR_MASK)
        Transform(t.GetLinear());
    else if (traits == LcLTransform3f::eTRANSLATION)
        Translate(t.GetTranslation());
    else
        Transform(t.GetAffine());
}

void LcOgEntityMeshAlg::ReverseNormals()
{
    if (m_mesh->GetNumEntities() <= 0)
        return;
    const int normals[2] = {LcOgEntityMesh::eTNORMAL, LcOgEntityMesh::eNORMAL3F};
    for (int index : normals) {
        LcOgEntityMeshArray *a = m_mesh->GetArray(index);
        if (!a->IsValid())
            continue;
        LcLUnitVec3f *u = static_cast<LcLUnitVec3f *>(a->BeginWrite());
        int n = a->GetSize();
        // Negating a unit vector keeps its length, so this loop needs no normalising and does not
        // go through Apply, which would also rewrite the points.
        for (int i = 0; u && i < n; ++i)
            u[i] = -u[i];
    }
}

void LcOgEntityMeshAlg::SetupCallbacks()
{
    // The lists must be filled before the callbacks, which are chosen from them. All four members
    // are a snapshot: if a listed array is released later, its EqualValues returns 0 and
    // EqualGeneral reports every pair as different until this runs again.
    m_vertex_props = GetVertexValueProperties(m_mesh);
    m_entity_props = GetEntityValueProperties(m_mesh);
    m_equal_vertex = GetEqualVertexCB(m_vertex_props);
    m_equal_entity = GetEqualEntityCB(m_entity_props);
}

LcUInt32Vector LcOgEntityMeshAlg::GetVertexValueProperties(const LcOgEntityMesh *mesh)
{
    return ValueProperties(mesh, LcOgEntityMeshArray::ePER_VERTEX);
}

LcUInt32Vector LcOgEntityMeshAlg::GetEntityValueProperties(const LcOgEntityMesh *mesh)
{
    return ValueProperties(mesh, LcOgEntityMeshArray::ePER_ENTITY);
}

LcOgEntityMeshAlg::EqualCB LcOgEntityMeshAlg::GetEqualVertexCB(const LcUInt32Vector &properties)
{
    // Without a property to compare there is no callback, and EqualVertexValues then treats any
    // two vertices as equal.
    if (properties.Empty())
        return nullptr;
    // Position 0 is a hit too, hence the test for >= 0.
    if (properties.Find(LcOgEntityMesh::eVEQUALID) >= 0)
        return EqualVEqualId;
    return EqualGeneral;
}

LcOgEntityMeshAlg::EqualCB LcOgEntityMeshAlg::GetEqualEntityCB(const LcUInt32Vector &properties)
{
    // Entities have no counterpart to the vertices' equality ids, so any list that is not empty
    // gets the general test.
    return properties.Empty() ? nullptr : EqualGeneral;
}

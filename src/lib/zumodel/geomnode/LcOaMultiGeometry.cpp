// Compound geometry nodes.
#include "geomnode/LcOaMultiGeometry.h"

#include "geomnode/LcOaGeometry.h"

// Runs its children one after another into the store it is given, keeping a counted reference on
// each from AddGeom until destruction.
int LcOaMultiGeometry::m_class_type = 0;

LcOaMultiGeometry::LcOaMultiGeometry() = default;

LcOaMultiGeometry::~LcOaMultiGeometry()
{
    for (LcOaExGeometry *child : m_children)
        child->Unref();
}

int LcOaMultiGeometry::GetType() const
{
    return m_class_type;
}

unsigned LcOaMultiGeometry::InternalSizeOf() const
{
    return sizeof(LcOaMultiGeometry);
}

LcOaSceneBase *LcOaMultiGeometry::MakeExplicit(LcOaExplicitDict *dict)
{
    return LcOaGeometry::SubClassMakeExplicit(this, dict);
}

void LcOaMultiGeometry::AddGeom(LcOaExGeometry *geometry)
{
    if (!geometry)
        return;
    // The same child may be added twice; it then holds two references and executes twice, and the
    // destructor releases both.
    geometry->Ref();
    m_children.push_back(geometry);
}

void LcOaMultiGeometry::Execute(LcOaGeometryImpl *store)
{
    for (LcOaExGeometry *child : m_children)
        child->Execute(store);
}

void *LcOaMultiGeometry::Create(LcUReadStream *, int)
{
    return static_cast<LcOaBase *>(new LcOaMultiGeometry);
}

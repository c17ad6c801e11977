// Procedural geometry nodes.
#include "geomnode/LcOaGeometry.h"

#include "object/LcOaExplicitDict.h"

// Runs a subclass's Generate against a borrowed store and turns geometry nodes into plain ones for
// storage.
int LcOaGeometry::m_class_type = 0;

LcOaGeometry::LcOaGeometry() = default;

LcOaGeometry::~LcOaGeometry() = default;

int LcOaGeometry::GetType() const
{
    return m_class_type;
}

unsigned LcOaGeometry::InternalSizeOf() const
{
    return sizeof(LcOaGeometry);
}

void LcOaGeometry::Execute(LcOaGeometryImpl *store)
{
    m_store = store;
    Generate();
    m_store = nullptr;
}

LcOaSceneBase *LcOaGeometry::SubClassMakeExplicit(LcOaExGeometry *node, LcOaExplicitDict *dict)
{
    if (LcOaSceneBase *known = dict->Find(node))
        return known;
    LcOaExGeometry *copy = new LcOaExGeometry;
    // This reference protects the copy while its contents are filled in and it is entered;
    // UnrefNoDelete later drops it without destroying the copy.
    copy->Ref();
    node->MakeContentsExplicit(dict, copy);
    dict->Enter(node, copy);
    copy->UnrefNoDelete();
    return copy;
}

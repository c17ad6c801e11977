#include "wrapper/tkCreateObject.h"

#include "attribute/LcOaAttribute.h"
#include "attribute/LcOaBinaryAttribute.h"
#include "attribute/LcOaExMaterial.h"
#include "attribute/LcOaNameAttribute.h"
#include "attribute/LcOaNat64Attribute.h"
#include "attribute/LcOaPropertyAttribute.h"
#include "attribute/LcOaTextAttribute.h"
#include "attribute/LcOaTransform.h"
#include "attribute/tkOaRichAttributes.h"
#include "attribute/tkOaValueAttributes.h"
#include "attribute/tkOaPublishAttribute.h"
#include "attribute/tkURL.h"
#include "hyperlink/LcOaURLAttribute.h"
#include "geomnode/LcOaExGeometry.h"
#include "scene/LcOcomAttributeRef.h"
#include "scene/tkOaAttribute.h"
#include "scene/tkOaNode.h"
#include "scene/tkOaPartition.h"

namespace
{
// Nodes and their attributes belong to the scene, which a new document
// frees: their wrappers never take the permanent lock, which a scene reset
// leaves valid, but the state's writable lock, which it invalidates. Null
// when the state has no lock set.
const LcOcomLockRef *SceneLock(const LcOcomLockRef &lock)
{
    const LcOcomLock *l = lock.GetLock();
    if (!l || l->GetType() != LcOcomLock::ePERMANENT)
        return &lock;
    const LcOcomLockRef &writable = lock.WritableLockRef();
    return writable.GetLock() ? &writable : nullptr;
}

template <class W>
HRESULT MakeNode(LcOaNode *node, IDispatch **out, bool own, const LcOcomLockRef &lock)
{
    W *w = nullptr;
    if (W::CreateInstance(&w) != S_OK)
        return E_FAIL;
    w->Attach(node, lock, own);
    *out = static_cast<typename W::InterfaceType *>(w);
    return S_OK;
}

// One kind of attribute wrapper: the kernel class it serves, whether a node
// may take a standalone attribute of it over, and its maker.
struct AttributeKind
{
    int (*classType)();
    bool adoptable;
    HRESULT (*make)(LcOcomAttributeRef *ref, IDispatch **out, const LcOcomLockRef &lock);
};

template <class W>
HRESULT MakeAttribute(LcOcomAttributeRef *ref, IDispatch **out, const LcOcomLockRef &lock)
{
    W *w = nullptr;
    if (W::CreateInstance(&w) != S_OK)
        return E_FAIL;
    w->Attach(ref, lock, true);
    *out = static_cast<typename W::InterfaceType *>(w);
    return S_OK;
}

// Tested in order, the most derived kinds first; the plain kind serves every
// attribute the others leave.
const AttributeKind kAttributeKinds[] = {
    {&LcOaPropertyAttribute::GetClassType, true, &MakeAttribute<tkOaPropertyAttribute>},
    {&LcOaExMaterial::GetClassType, true, &MakeAttribute<tkOaMaterial>},
    {&LcOaTransform::GetClassType, true, &MakeAttribute<tkOaTransform>},
    {&LcOaURLAttribute::GetClassType, true, &MakeAttribute<tkOaURLAttribute>},
    {&LcOaNat64Attribute::GetClassType, true, &MakeAttribute<tkOaNat64Attribute>},
    {&LcOaTextAttribute::GetClassType, true, &MakeAttribute<tkOaTextAttribute>},
    {&LcOaNameAttribute::GetClassType, true, &MakeAttribute<tkOaNameAttribute>},
    {&LcOaPublishAttribute::GetClassType, false, &MakeAttribute<tkOaPublishAttribute>},
    {&LcOaBinaryAttribute::GetClassType, false, &MakeAttribute<tkOaBinaryAttribute>},
    {&LcOaAttribute::GetClassType, false, &MakeAttribute<tkOaAttribute>},
};
} // namespace

HRESULT CreateNodeObject(LcOaNode *node, IDispatch **out, bool own, const LcOcomLockRef &lock)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    const LcOcomLockRef *scene = SceneLock(lock);
    if (!node || !scene)
        return E_FAIL;
    if (node->IsOfType(LcOaPartition::GetClassType()))
        return MakeNode<tkOaPartition>(node, out, own, *scene);
    if (node->IsOfType(LcOaGroup::GetClassType()))
        return MakeNode<tkOaGroup>(node, out, own, *scene);
    if (node->IsOfType(LcOaExGeometry::GetClassType()))
        return MakeNode<tkOaGeometry>(node, out, own, *scene);
    if (node->IsOfType(LcOaNode::GetClassType()))
        return MakeNode<tkOaNode>(node, out, own, *scene);
    throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
}

HRESULT CreateAttributeObject(LcOaNode *node, int index, IDispatch **out, const LcOcomLockRef &lock)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    const LcOcomLockRef *scene = SceneLock(lock);
    if (!node || !scene || index < 0 || index >= node->GetNumAttributes())
        return E_FAIL;
    const LcOaAttribute *attribute = node->GetAttribute(index);
    if (!attribute)
        return E_FAIL;
    for (const AttributeKind &kind : kAttributeKinds) {
        if (!attribute->IsOfType(kind.classType()))
            continue;
        auto *ref = new (std::nothrow) LcOcomAttributeRef(node, index, kind.classType(), kind.adoptable);
        if (!ref)
            return E_FAIL;
        HRESULT hr = kind.make(ref, out, *scene);
        if (hr != S_OK)
            delete ref;
        return hr;
    }
    return E_FAIL;
}

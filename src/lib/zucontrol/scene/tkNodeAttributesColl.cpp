#include "scene/tkNodeAttributesColl.h"

#include <string>

#include "attribute/LcOaAttribute.h"
#include "attribute/LcOaRenderAttribute.h"
#include "attribute/tkOaRichAttributes.h"
#include "name/LcOaName.h"
#include "scene/LcOaNode.h"
#include "scene/LcOcomAttributeRef.h"
#include "wrapper/tkCreateObject.h"

HRESULT tkNodeAttributesColl::FillItems()
{
    if (!Node())
        return E_FAIL;
    const int count = Node()->GetNumAttributes();
    for (int i = 0; i < count; ++i) {
        // An attribute no wrapper can show keeps its place as an empty item,
        // so item i stays attribute i.
        IDispatch *wrapper = nullptr;
        if (CreateAttributeObject(Node(), i, &wrapper, m_lock) != S_OK)
            wrapper = nullptr;
        LcAuVariant item;
        item.vt = VT_DISPATCH;
        item.pdispVal = wrapper;
        m_items.push_back(std::move(item));
    }
    return S_OK;
}

HRESULT tkNodeAttributesColl::ClearItems()
{
    LcOcomAttributeRef::AttributesCleared(Node());
    for (int i = 0; i < Node()->GetNumAttributes(); ++i)
        tkDetachAttributeViews(Node()->GetAttribute(i));
    for (int n = Node()->GetNumAttributes(); n > 0; --n)
        Node()->RemoveAttributeIndex(0);
    m_items.clear();
    return S_OK;
}

HRESULT tkNodeAttributesColl::RemoveItem(std::int32_t position)
{
    if (position >= Node()->GetNumAttributes())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    LcOcomAttributeRef::AttributeRemoved(Node(), position);
    tkDetachAttributeViews(Node()->GetAttribute(position));
    Node()->RemoveAttributeIndex(position);
    m_items.clear();
    return FillItems();
}

HRESULT tkNodeAttributesColl::KeyToIndex(const VARIANT &key, std::int32_t *index)
{
    *index = -1;
    if (key.vt != VT_BSTR)
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    std::string name;
    if (!LcAuBstrToUtf8(key.bstrVal, &name))
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    const int count = Node()->GetNumAttributes();
    for (int i = 0; i < count; ++i) {
        const LcOaAttribute *attribute = Node()->GetAttribute(i);
        const LcOaName *className = attribute ? attribute->GetClassNameEx() : nullptr;
        const char *internal = className ? className->GetInternalName() : nullptr;
        if (internal && name == internal) {
            *index = i;
            return S_OK;
        }
    }
    throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
}

HRESULT tkNodeAttributesColl::AddItem(IUnknown *object)
{
    // An attribute wrapper of this process and thread whose kind may be
    // added; anything else is refused before anything changes.
    tkWrapperCore *core = tkWrapperCore::Of(object);
    auto *ref = core && std::string(core->GetKernelType()) == "LcOcomAttributeRef" && core->IsUsable() &&
                        core->GetProcess() == tkWrapperCore::CurrentProcess() &&
                        core->GetThread() == tkWrapperCore::CurrentThread()
                    ? static_cast<LcOcomAttributeRef *>(core->GetKernelObject())
                    : nullptr;
    if (!ref || !ref->IsAdoptable())
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    if (!ref->IsStandalone())
        throw LcOcomErr(LcOcomErr::eOBJECT_NOT_NEW, 0);
    LcOaAttribute *attribute = ref->BindToNode(Node(), Node()->GetNumAttributes());
    core->ShareLock(m_lock);
    // A render attribute (a material, a transform) reaches the drawn
    // picture of a loaded scene only when it keeps the nodes that hold it,
    // and is announced to them once it is in place.
    auto *render = attribute->IsOfType(LcOaRenderAttribute::GetClassType())
                       ? static_cast<LcOaRenderAttribute *>(attribute)
                       : nullptr;
    if (render)
        render->SetDynamic(1);
    Node()->AddAttribute(attribute);
    if (render)
        render->SetModified();
    // The node holds the attribute alone now.
    attribute->Unref();
    m_items.clear();
    return FillItems();
}

// The state object's members over node attributes and hyperlink overrides:
// the properties of an attribute as a standalone vector, and the hyperlinks
// that stand in for those of selected items.
#include <new>
#include <string>

#include "attribute/tkOaProperty.h"
#include "attribute/tkURL.h"
#include "find/tkOpSelection.h"
#include "kernelex/LcOpKernelEx.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "path/LcOaBasePath.h"
#include "scene/LcOcomAttributeRef.h"
#include "scene/tkOaPath.h"
#include "state/tkOpState.h"

namespace
{
// The attribute behind an attribute wrapper of this process and thread;
// 505 for anything else, 500 when its reference names no attribute.
LcOaAttribute *RequiredAttribute(IDispatch *object)
{
    tkWrapperCore *core = object ? tkWrapperCore::Of(object) : nullptr;
    if (!core || std::string(core->GetKernelType()) != "LcOcomAttributeRef" || !core->IsUsable() ||
        core->GetProcess() != tkWrapperCore::CurrentProcess() ||
        core->GetThread() != tkWrapperCore::CurrentThread())
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    LcOaAttribute *attribute = static_cast<LcOcomAttributeRef *>(core->GetKernelObject())->Resolve();
    if (!attribute)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return attribute;
}

template <class W>
typename W::KernelType &Required(IDispatch *object)
{
    typename W::KernelType *found = W::Unwrap(object, true);
    if (!found)
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    return *found;
}
} // namespace

HRESULT tkOpState::GetAttributeProperties(IDispatch *attribute, IDispatch **result)
{
    return Read([&] {
        *result = nullptr;
        const LcOaAttribute *a = RequiredAttribute(attribute);
        LcOaPropertyVector *properties = new (std::nothrow) LcOaPropertyVector;
        if (!properties)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        a->GetProperties(properties, GetState()->EditNameDict(), LcOaAttribute::ePROPS_PUBLISH);
        *result = Standalone<tkOaPropertyVec>(properties);
        return *result ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT tkOpState::SetOverrideURL(IDispatch *sel, IDispatch *url_override)
{
    return Write([&] {
        const LcOpSelection &selection = Required<tkOpSelection>(sel);
        const LcOaURLDefVector &links = Required<tkURLOverride>(url_override);
        GetKernelEx()->OverrideHyperlinks(&selection, links);
        return S_OK;
    });
}

HRESULT tkOpState::GetOverrideURL(IDispatch *path, VARIANT include_model, IDispatch **result)
{
    return Read([&] {
        *result = nullptr;
        const LcOaPathLink *link = Required<tkOaPath>(path).FindLink();
        // Only VARIANT_TRUE asks for the item's own hyperlinks as well.
        LcAuVariant flag;
        const bool withModel = VariantChangeType(&flag, &include_model, 0, VT_BOOL) == S_OK &&
                               flag.vt == VT_BOOL && flag.boolVal == VARIANT_TRUE;
        const LcOaURLDefVector *found =
            link ? LcOpHyperlinksOverrideElement::GetHyperlinks(GetState(), link, withModel ? 1 : 0)
                 : nullptr;
        if (!found)
            throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
        LcOaURLDefVector *copy = new (std::nothrow) LcOaURLDefVector(*found);
        if (!copy)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        *result = Standalone<tkURLOverride>(copy);
        return *result ? S_OK : E_OUTOFMEMORY;
    });
}

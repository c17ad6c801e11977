/*
 * Makes the utility object and serves its two script calls, a factory for resource objects and a
 * lookup of constants. A creator is registered with the control module during static
 * initialisation, so hosts can ask for the class by its id without a set-up call.
 */
#include "utility/tkUtilityObject.h"

#include <new>

#include "constants/ScriptConstantTable.h"
#include "control/tkControlModule.h"
#include "attribute/tkUResource.h"
#include "variant/LcAuVariant.h"

HRESULT tkUtilityObject::CreateInstance(tkUtilityObject **out)
{
    if (!out)
        return E_POINTER;
    *out = new (std::nothrow) tkUtilityObject;
    return *out ? S_OK : E_OUTOFMEMORY;
}

namespace
{
// Hosts create the utility object by its class through the module.
const bool kCreatorSet = [] {
    tkControlModule::SetCreator(CLSID_tkUtilityObject, [](REFIID iid, void **out) -> HRESULT {
        tkUtilityObject *util = nullptr;
        HRESULT hr = tkUtilityObject::CreateInstance(&util);
        if (hr != S_OK)
            return hr;
        // QueryInterface takes the caller's reference and Release drops the creating one. If the
        // interface is refused, that Release frees the object.
        hr = util->QueryInterface(iid, out);
        util->Release();
        return hr;
    });
    return true;
}();
} // namespace

tkUtilityObject::tkUtilityObject()
    : LcAuDispatchImpl<ItkUtilityObject>(kItkUtilityObjectTable),
      LcOcomErrorSource(CLSID_tkUtilityObject, IID_ItkUtilityObject)
{}

HRESULT tkUtilityObject::ObjectFactory(std::int32_t eType, VARIANT, VARIANT, VARIANT *result)
{
    // The type is tested before the pointer, so a wrong type with a null result answers
    // E_INVALIDARG.
    if (eType != eUtilObjType_tkUResource)
        return E_INVALIDARG;
    if (!result)
        return E_POINTER;
    return Guard([&] {
        // This frees whatever the variant held, so the caller must pass an initialised one. If
        // creation then fails, it is left empty.
        VariantClear(result);
        tkUResource *resource = tkUResource::Create();
        if (!resource)
            return E_FAIL;
        result->vt = VT_UNKNOWN;
        // The creating reference passes to the variant without an AddRef; clearing the variant
        // releases it.
        result->punkVal = static_cast<IDispatch *>(resource);
        return S_OK;
    });
}

HRESULT tkUtilityObject::GetEnum(BSTR sName, std::int32_t *result)
{
    if (!result)
        return E_POINTER;
    return Guard([&] {
        *result = ScriptConstantTable::GetEnum(sName);
        return S_OK;
    });
}

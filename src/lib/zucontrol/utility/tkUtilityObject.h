// tkUtilityObject: what scripts and hosts need without a control or review
// state: the value of an enumeration constant by its exact name (GetEnum,
// through the script constant table) and new resource-string objects
// (ObjectFactory with eUtilObjType_tkUResource, 1: a tkUResource, whose
// temporary names are made with mkstemps inside the user's private
// folder). Errors are reported with
// the utility class as source and ItkUtilityObject as interface.
#pragma once

#include "ItkUtilityObject.h"
#include "dispatch/LcAuDispatchImpl.h"
#include "error/LcOcomErrorSource.h"

// The types ObjectFactory makes.
enum tkEUtilObjType : std::int32_t
{
    eUtilObjType_Reserved = 0,
    eUtilObjType_tkUResource = 1
};

class tkUtilityObject : public LcAuDispatchImpl<ItkUtilityObject>, private LcOcomErrorSource
{
public:
    // A new utility object with one reference.
    static HRESULT CreateInstance(tkUtilityObject **out);

    // E_INVALIDARG (result untouched) for a type other than 1; else a new
    // tkUResource as VT_UNKNOWN, its only reference.
    HRESULT ObjectFactory(std::int32_t eType, VARIANT ovReserved1, VARIANT ovReserved2,
                          VARIANT *result) override;
    // Error 508 for a name that is not a constant's (case counts).
    HRESULT GetEnum(BSTR sName, std::int32_t *result) override;

private:
    tkUtilityObject();
    ~tkUtilityObject() override = default;
};

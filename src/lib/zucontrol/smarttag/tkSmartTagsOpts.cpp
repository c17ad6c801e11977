/*
 * Gives scripts a collection that works directly on the options object's condition list, and frees
 * that list once it is no longer needed. Conditions passes the list itself, not a copy, so
 * wrappers may still refer to its entries when DeleteOwned runs.
 */
#include "smarttag/tkSmartTagsOpts.h"

#include "find/tkOpFindCondition.h"

void tkSmartTagsOpts::DeleteOwned(LcOpFindConditionVector *conditions)
{
    if (!conditions)
        return;
    for (int i = 0; i < conditions->Size(); ++i)
        tkWrapperCore::DetachAll((*conditions)[i], nullptr);
    delete conditions;
}

HRESULT tkSmartTagsOpts::Conditions(IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    HRESULT checked = Guard([&] {
        GetLockRef().Check(LcOcomLock::eCHECK_READ);
        return S_OK;
    });
    // The list pointer is fetched only once the read check has passed.
    if (checked != S_OK)
        return checked;
    // Without a list (after tkInvalidate) there is nothing to show.
    LcOpFindConditionVector *conditions = GetKernel();
    if (!conditions)
        return E_FAIL;
    // Whatever code Make fails with, the caller sees E_FAIL.
    return tkOpFindConditionsColl::Make(this, conditions, conditions, GetLockRef(), result) == S_OK ? S_OK
                                                                                                    : E_FAIL;
}

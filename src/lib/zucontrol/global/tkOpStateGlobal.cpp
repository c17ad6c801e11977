// The state object's members that hand out the review's global settings
// and the list of the system's plug-ins.
#include "global/tkGlobalProperties.h"
#include "global/tkPluginsColl.h"
#include "lock/LcOcomLockSet.h"
#include "state/tkOpState.h"

HRESULT tkOpState::GlobalProperties(IDispatch **result)
{
    return Read([&]() -> HRESULT {
        *result = nullptr;
        ItkGlobalProperties2 *props = tkGlobalProperties::Make(GetState());
        if (!props)
            return E_FAIL;
        *result = props;
        return S_OK;
    });
}

HRESULT tkOpState::Plugins(IDispatch **result)
{
    return Read([&]() -> HRESULT {
        *result = nullptr;
        LcOpState *state = GetState();
        LcOcomLockSet *locks = LcOcomLockSet::Of(state);
        if (!locks)
            return E_FAIL;
        return tkPluginsColl::Make(state, locks->GetWritable(), result);
    });
}

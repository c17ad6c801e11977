// The state object's member that hands out the review's global settings.
#include "global/tkGlobalProperties.h"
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

// The state object's way into the scene: the root partition of the loaded
// document as a node wrapper under the state's read-only lock, so a script
// reads the scene through it and asks again after a new document.
#include "partition/LcOaPartition.h"
#include "state/tkOpState.h"
#include "wrapper/tkCreateObject.h"

HRESULT tkOpState::get_CurrentPartition(IDispatch **result)
{
    return Read([&]() -> HRESULT {
        *result = nullptr;
        auto *root = const_cast<LcOaPartition *>(GetPartition());
        const LcOcomLockRef &readOnly = GetLockRef().ReadOnlyLockRef();
        if (!readOnly.GetLock())
            return E_FAIL;
        return CreateNodeObject(root, result, false, readOnly) == S_OK ? S_OK : E_FAIL;
    });
}

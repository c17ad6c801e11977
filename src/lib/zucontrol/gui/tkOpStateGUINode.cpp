// The state object's member that hands out the property display's view of
// one model item.
#include "gui/tkGUIPropertyNode.h"
#include "path/LcOaBasePath.h"
#include "scene/tkOaPath.h"
#include "state/tkOpState.h"

// Tells two bad inputs apart: an argument that yields no path is an invalid object, while a path
// for which no link is found is an invalid argument.
HRESULT tkOpState::GetGUIPropertyNode(IDispatch *path, VARIANT_BOOL show_internal, IDispatch **result)
{
    return Read([&]() -> HRESULT {
        *result = nullptr;
        const LcOaBasePath *found = tkOaPath::Unwrap(path, true);
        if (!found)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        const LcOaPathLink *link = found->FindLink();
        if (!link)
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        // Only VARIANT_TRUE, which is -1, shows internal properties; a caller passing 1 gets them
        // hidden.
        ItkGUIPropertyNode2 *node = tkGUIPropertyNode::Make(GetState(), link, show_internal == VARIANT_TRUE,
                                                            GetLockRef().PermanentLockRef());
        if (!node)
            return E_FAIL;
        *result = node;
        return S_OK;
    });
}

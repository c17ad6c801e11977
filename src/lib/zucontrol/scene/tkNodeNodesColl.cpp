/*
 * Fills the collection with one wrapper per child of a group, each created under the collection's
 * own lock.
 */
#include "scene/tkNodeNodesColl.h"

#include "scene/LcOaGroup.h"
#include "wrapper/tkCreateObject.h"

HRESULT tkNodeNodesColl::FillItems()
{
    auto *node = static_cast<LcOaNode *>(m_container);
    // Only a group has children to show, whatever wrapper handed it out.
    if (!node || !node->IsOfType(LcOaGroup::GetClassType()))
        return E_FAIL;
    const auto &children = static_cast<LcOaGroup *>(node)->GetChildren();
    m_items.reserve(children.size());
    for (LcOaNode *child : children) {
        IDispatch *wrapper = nullptr;
        HRESULT hr = CreateNodeObject(child, &wrapper, false, m_lock);
        // The first failure ends the fill with that code; wrappers already added stay in m_items.
        if (hr != S_OK)
            return hr;
        LcAuVariant item;
        item.vt = VT_DISPATCH;
        item.pdispVal = wrapper;
        m_items.push_back(std::move(item));
    }
    return S_OK;
}

/*
 * Wraps a property node so that scripts can list an item's tabs and edit those a reviewer added.
 * Make builds a record holding the node, the internal-properties choice and the scene number, and
 * hands it to the wrapper. The members then pass through CheckedNode before they touch the state
 * or path link. Reading builds a fresh node from the record, while the two editing members write
 * through LcOpPropertyOverrideElement under a scoped write lock.
 */
#include "gui/tkGUIPropertyNode.h"

#include <new>
#include <string>

#include "attribute/tkOaProperty.h"
#include "find/tkSceneEpoch.h"
#include "fragment/tkGUIAttribute.h"
#include "override/LcOpPropertyOverrideElement.h"
#include "property/LcOpPropertyNode.h"
#include "variant/LcAuBstr.h"

ItkGUIPropertyNode2 *tkGUIPropertyNode::Make(LcOpState *state, const LcOaPathLink *link, bool showInternal,
                                             const LcOcomLockRef &permanent)
{
    auto *record = new (std::nothrow) LcOcomGUIPropertyNode;
    if (!record)
        return nullptr;
    record->node = std::make_shared<LcOpPropertyNode>(state, link, showInternal ? 1 : 0);
    record->showInternal = showInternal;
    record->scene = tkSceneEpoch::Current(permanent);
    tkGUIPropertyNode *wrapper = nullptr;
    if (CreateInstance(&wrapper) != S_OK) {
        // The record has no owner until Attach, so it must be freed by hand on this way out.
        delete record;
        return nullptr;
    }
    wrapper->Attach(record, permanent, true);
    return static_cast<ItkGUIPropertyNode2 *>(wrapper);
}

// Compares the scene number noted by Make with the current one before giving out the node. A
// record made in scene 4 throws once the current scene is 5, so its path link is not followed.
LcOpPropertyNode *tkGUIPropertyNode::CheckedNode(LcOcomGUIPropertyNode *record) const
{
    if (!record->node || tkSceneEpoch::Current(GetLockRef()) != record->scene)
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    return record->node.get();
}

HRESULT tkGUIPropertyNode::GUIAttributes(IDispatch **result)
{
    return Guard([&]() -> HRESULT {
        *result = nullptr;
        LcOcomGUIPropertyNode *record = ReadKernel();
        const LcOpPropertyNode *node = CheckedNode(record);
        auto now = std::make_shared<LcOpPropertyNode>(node->GetState(), node->GetPath(),
                                                      record->showInternal ? 1 : 0);
        return tkGUIAttributesColl::Make(std::move(now), GetLockRef(), result);
    });
}

HRESULT tkGUIPropertyNode::RemoveUserDefined(std::int32_t ndx)
{
    return Guard([&]() -> HRESULT {
        LcOcomScopedLockRef write(GetLockRef());
        LcOpPropertyNode *node = CheckedNode(WriteKernel(write));
        LcOpState *state = node->GetState();
        const LcOaPathLink *link = node->GetPath();
        const LcOaPropOverrideCatVec *present = LcOpPropertyOverrideElement::GetCategories(state, link);
        const int count = present ? present->Size() : 0;
        // Index 0 means all tabs, so it succeeds even when there is nothing to remove. Other
        // indexes are one-based and must name a present tab.
        if (ndx == 0 && count == 0)
            return S_OK;
        if (count == 0 || ndx < 0 || ndx > count)
            throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
        // The tabs to keep are copied into a new vector that replaces the old one. With three tabs
        // and ndx 2, position 1 is skipped and tabs 1 and 3 stay; with ndx 0 the loop does not run
        // and the vector stays empty.
        LcOaPropOverrideCatVec kept;
        if (ndx != 0)
            for (int i = 0; i < count; ++i)
                if (i != ndx - 1)
                    kept.Append(new LcOaPropOverrideCategory(*present->Get(i)));
        // An empty vector removes the item's entry.
        LcOpPropertyOverrideElement::SetCategories(state, link, kept);
        return S_OK;
    });
}

HRESULT tkGUIPropertyNode::SetUserDefined(std::int32_t ndx, BSTR user_name, BSTR internal_name,
                                          IDispatch *props)
{
    return Guard([&]() -> HRESULT {
        LcOcomScopedLockRef write(GetLockRef());
        LcOpPropertyNode *node = CheckedNode(WriteKernel(write));
        std::string internal;
        // Both names must be present and not empty, and the internal name must also convert to
        // UTF-8. This is checked before any tab is changed.
        if (!user_name || !user_name[0] || !internal_name || !internal_name[0] ||
            !LcAuBstrToUtf8(internal_name, &internal) || internal.empty())
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        if (!props)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        const LcOaPropertyVector &properties = *tkOaPropertyVec::Unwrap(props, true);
        const auto *userName = reinterpret_cast<const unsigned short *>(user_name);
        LcOpState *state = node->GetState();
        const LcOaPathLink *link = node->GetPath();
        if (ndx == 0) {
            // The tab takes copies: the script's vector stays the script's.
            LcOaPropOverrideCategory category;
            category.SetInternalName(internal.c_str());
            category.SetUserName(userName);
            category.EditProperties() = properties;
            LcOpPropertyOverrideElement::AppendCategory(state, link, category);
            return S_OK;
        }
        // Replacing needs an existing tab. Only 0 appends, so a negative index is refused here
        // too.
        const LcOaPropOverrideCatVec *present = LcOpPropertyOverrideElement::GetCategories(state, link);
        if (!present || ndx < 1 || ndx > present->Size())
            throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
        // The edit is made on a copy and stored as a whole by SetCategories. Tab ndx sits at
        // position ndx - 1.
        LcOaPropOverrideCatVec changed(*present);
        LcOaPropOverrideCategory *category = changed.Get(ndx - 1);
        category->SetInternalName(internal.c_str());
        category->SetUserName(userName);
        category->EditProperties() = properties;
        LcOpPropertyOverrideElement::SetCategories(state, link, changed);
        return S_OK;
    });
}

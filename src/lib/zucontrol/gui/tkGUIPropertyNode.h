// tkGUIPropertyNode: one model item as the property display shows it. Its
// GUIAttributes lists the item's tabs (the attributes along its path with
// the review's overrides applied, then the tabs a reviewer added), and
// SetUserDefined / RemoveUserDefined add, replace and remove the reviewer's
// tabs, which the review keeps for the item's path link.
//
// Every GUIAttributes call lists the tabs as they are now through a new
// property node (a node counts its tabs once), which the collection shares
// with every attribute it hands out, so an attribute never outlives the
// node it reads. The record notes which scene the item's path link belongs
// to: once another document replaced the scene, the link is gone and every
// member answers 513 rather than following it.
#pragma once

#include <memory>

#include "ItkGUIPropertyNode2.h"
#include "wrapper/tkWrapper.h"

class LcOaPathLink;
class LcOpPropertyNode;

// {810F177B-A6A0-453B-88ED-C87AD7264D19}
constexpr IID IID_ItkGUIPropertyNode = {
    0x810F177B, 0xA6A0, 0x453B, {0x88, 0xED, 0xC8, 0x7A, 0xD7, 0x26, 0x4D, 0x19}};

// The kernel object of a GUI property node.
struct LcOcomGUIPropertyNode
{
    std::shared_ptr<LcOpPropertyNode> node;
    bool showInternal = false;
    // The scene generation the node's path link belongs to.
    unsigned long long scene = 0;
};

class tkGUIPropertyNode : public tkWrapper<tkGUIPropertyNode, ItkGUIPropertyNode2, LcOcomGUIPropertyNode>
{
public:
    static constexpr const char16_t *kObjectName = u"tkGUIPropertyNode";
    static constexpr const char *kKernelType = "LcOcomGUIPropertyNode";
    static constexpr bool kCopyable = false;
    static const LcAuMemberTable &Table() { return kItkGUIPropertyNode2Table; }
    static bool AnswersBase(REFIID iid) { return iid == IID_ItkGUIPropertyNode; }

    tkGUIPropertyNode() : tkWrapper(Table()) {}

    // A new wrapper owning a property node of `state` for the item `link`
    // (internal properties shown when `showInternal`), under the state's
    // permanent lock `permanent`; null when it cannot be made.
    static ItkGUIPropertyNode2 *Make(LcOpState *state, const LcOaPathLink *link, bool showInternal,
                                     const LcOcomLockRef &permanent);

    HRESULT GUIAttributes(IDispatch **result) override;
    HRESULT RemoveUserDefined(std::int32_t ndx) override;
    HRESULT SetUserDefined(std::int32_t ndx, BSTR user_name, BSTR internal_name, IDispatch *props) override;

private:
    // The node once the lock check passed; 513 when the scene it reads was
    // replaced.
    LcOpPropertyNode *CheckedNode(LcOcomGUIPropertyNode *record) const;
};

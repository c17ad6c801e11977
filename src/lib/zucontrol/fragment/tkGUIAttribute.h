// tkGUIAttribute: one attribute of a model item as the property display
// shows it, overrides applied — the item's own properties (attribute 0),
// one of its attributes, or one a property plug-in adds — with its display
// name, internal and display class names, whether the user may edit it,
// and its properties. tkGUIAttributesColl lists every attribute of one
// property node.
//
// Each wrapper owns its record under the state's permanent lock. The record
// shares the property node with the collection that made it, so an
// attribute never outlives the node it reads. The node reads the scene
// through its item's path link: once another document replaced the scene
// every member answers 513 instead of following a link of the freed scene.
// Every Properties call refills the record's one property vector; the
// collections and property objects an earlier call handed out are emptied
// and detached first, so they never reach the properties the refill freed.
#pragma once

#include <memory>

#include "ItkGUIAttribute2.h"
#include "ItkGUIAttributesColl.h"
#include "collection/tkCollImpl.h"
#include "property/LcOaPropertyVector.h"
#include "wrapper/tkWrapper.h"

class LcOpPropertyNode;

// {4A9D2E63-1B57-4C08-9E3F-6D2A8C1B7E05}
constexpr IID IID_ItkGUIAttribute = {
    0x4A9D2E63, 0x1B57, 0x4C08, {0x9E, 0x3F, 0x6D, 0x2A, 0x8C, 0x1B, 0x7E, 0x05}};

// The kernel object of a GUI attribute.
struct LcOcomGUIAttribute
{
    // Empty until Properties is called; filled again by every call.
    LcOaPropertyVector properties;
    // 0 for the item itself, then the node's attributes, then plug-in ones.
    std::int32_t index = 0;
    std::shared_ptr<LcOpPropertyNode> node;
    // The scene generation the node's path link belongs to.
    unsigned long long scene = 0;
};

class tkGUIAttribute : public tkWrapper<tkGUIAttribute, ItkGUIAttribute2, LcOcomGUIAttribute>
{
public:
    static constexpr const char16_t *kObjectName = u"tkGUIAttribute";
    static constexpr const char *kKernelType = "LcOcomGUIAttribute";
    static constexpr bool kCopyable = false;
    static const LcAuMemberTable &Table() { return kItkGUIAttribute2Table; }
    static bool AnswersBase(REFIID iid) { return iid == IID_ItkGUIAttribute; }

    tkGUIAttribute() : tkWrapper(Table()) {}

    // Empties the collections over the record's properties, then frees it.
    static void DeleteOwned(LcOcomGUIAttribute *record);

    HRESULT Properties(IDispatch **result) override;
    HRESULT get_name(BSTR *result) override;
    HRESULT get_ClassName(BSTR *result) override;
    HRESULT get_ClassUserName(BSTR *result) override;
    HRESULT get_UserDefined(VARIANT_BOOL *result) override;

private:
    // The read prologue, then 513 once the scene was replaced.
    LcOcomGUIAttribute *ReadRecord() const;
};

class tkGUIAttributesColl : public tkCollImpl<tkGUIAttributesColl, ItkGUIAttributesColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkGUIAttributesCollTable; }

    // The attributes of `node` (shared with every attribute made), made
    // under the permanent lock of `lock`'s state; the result is the fill's
    // (E_FAIL when a record or wrapper cannot be made).
    static HRESULT Make(std::shared_ptr<LcOpPropertyNode> node, const LcOcomLockRef &lock,
                        IDispatch **result);

protected:
    HRESULT FillItems() override;

private:
    std::shared_ptr<LcOpPropertyNode> m_node;
};

// tkOaNode, tkOaGroup, tkOaGeometry: the automation wrappers of the nodes of
// a loaded scene. Scripts walk the tree through them: names, class names,
// the flags word, the node's box, and the collections of its attributes and
// (for groups) its children.
//
// The scene owns its nodes: a node wrapper never frees one, whatever its own
// flag says, and every wrapper of a node answers the same tkID. A wrapper
// whose node was dropped (tkInvalidate) answers 500 from the members that
// read the node and E_FAIL without error information from the members that
// hand out collections. Group and geometry nodes can be renamed; a plain node
// answers 506 once the write checks passed.
//
// The partition's wrapper (tkOaPartition) shares this shape.
#pragma once

#include "ItkOaGeometry.h"
#include "ItkOaGroup.h"
#include "ItkOaNode.h"
#include "scene/LcOaGroup.h"
#include "wrapper/tkWrapper.h"

// {D9A87A86-28F1-4C17-AAA1-D81BB1A9F0A1}: the names every scene object has.
constexpr IID IID_ItkOaSceneBase = {
    0xD9A87A86, 0x28F1, 0x4C17, {0xAA, 0xA1, 0xD8, 0x1B, 0xB1, 0xA9, 0xF0, 0xA1}};

// The work of the node members, shared by every node wrapper class.
namespace tkNodeMembers
{
// The node a reading member works on: the lock is valid (513) and the
// wrapper holds a node (500).
LcOaNode *Read(const LcOaNode *node, const LcOcomLockRef &lock);
// The names of any scene object (nodes and attributes alike): "" where the
// object has no user name; an object without a class name answers its
// class's type name and the text users read for it.
BSTR UserName(const LcOaSceneBase *object);
BSTR ClassUserName(const LcOaSceneBase *object);
BSTR ClassName(const LcOaSceneBase *object);
// Under a write already checked. Rename interns the class name in the
// dictionary of the lock's state (500 without one); an empty internal name
// gives a class name without one.
void SetUserName(LcOaSceneBase *object, BSTR name);
void Rename(LcOaSceneBase *object, const LcOcomLockRef &lock, BSTR className, BSTR classUserName);
// A new owned box under the state's permanent lock (500 when it cannot be
// made).
IDispatch *BoundingBox(const LcOaNode *node, const LcOcomLockRef &lock, VARIANT_BOOL ignoreHidden,
                       VARIANT_BOOL applyTransform);
// The collections; their result is the fill's.
HRESULT Attributes(LcOaNode *node, const LcOcomLockRef &lock, IDispatch **result);
HRESULT Children(LcOaNode *node, const LcOcomLockRef &lock, IDispatch **result);
HRESULT Fragments(LcOaNode *node, const LcOcomLockRef &lock, IDispatch **result);
} // namespace tkNodeMembers

template <class Derived, class Interface, bool Renamable>
class tkOaNodeImpl : public tkWrapper<Derived, Interface, LcOaNode>
{
    using Base = tkWrapper<Derived, Interface, LcOaNode>;

public:
    // Every node wrapper files its node under one kernel type, so two
    // wrappers of a node share their id whatever their class.
    static constexpr const char *kKernelType = "LcOaNode";
    static constexpr bool kCopyable = false;
    static constexpr bool kNeverOwns = true;
    static void DeleteOwned(LcOaNode *) {}
    static bool AnswersBase(REFIID iid) { return iid == IID_ItkOaNode || iid == IID_ItkOaSceneBase; }

    // ItkOaSceneBase.
    HRESULT get_UserName(BSTR *result) override
    {
        return this->Guard([&] {
            *result = tkNodeMembers::UserName(ReadNode());
            return S_OK;
        });
    }
    HRESULT put_UserName(BSTR value) override
    {
        return WriteNode([&](LcOaNode *node) { tkNodeMembers::SetUserName(node, value); });
    }
    HRESULT get_ClassUserName(BSTR *result) override
    {
        return this->Guard([&] {
            *result = tkNodeMembers::ClassUserName(ReadNode());
            return S_OK;
        });
    }
    HRESULT get_ClassName(BSTR *result) override
    {
        return this->Guard([&] {
            *result = tkNodeMembers::ClassName(ReadNode());
            return S_OK;
        });
    }
    HRESULT Rename(BSTR class_name, BSTR class_username) override
    {
        return WriteNode([&](LcOaNode *node) {
            tkNodeMembers::Rename(node, this->GetLockRef(), class_name, class_username);
        });
    }

    // ItkOaNode.
    HRESULT get_IsGeometry(VARIANT_BOOL *result) override { return Flag(LcOaNode::eGEOMETRY, result); }
    HRESULT get_IsGroup(VARIANT_BOOL *result) override { return Flag(LcOaNode::eGROUP, result); }
    HRESULT get_IsPartition(VARIANT_BOOL *result) override { return Flag(LcOaNode::ePARTITION, result); }
    HRESULT get_IsInsert(VARIANT_BOOL *result) override { return Flag(LcOaNode::eINSERT, result); }
    HRESULT get_IsLayer(VARIANT_BOOL *result) override { return Flag(LcOaNode::eDIRECT, result); }
    HRESULT Attributes(IDispatch **result) override
    {
        return this->Guard([&] {
            this->GetLockRef().Check(LcOcomLock::eCHECK_READ);
            return tkNodeMembers::Attributes(this->GetKernel(), this->GetLockRef(), result);
        });
    }
    // Every fragment below every instance of the node.
    HRESULT Fragments(IDispatch **result) override
    {
        return this->Guard([&] {
            this->GetLockRef().Check(LcOcomLock::eCHECK_READ);
            return tkNodeMembers::Fragments(this->GetKernel(), this->GetLockRef(), result);
        });
    }
    HRESULT GetBoundingBox(VARIANT_BOOL ignore_hidden, VARIANT_BOOL apply_xform, IDispatch **result) override
    {
        return this->Guard([&] {
            *result = tkNodeMembers::BoundingBox(ReadNode(), this->GetLockRef(), ignore_hidden, apply_xform);
            return S_OK;
        });
    }
    HRESULT get_IsOverrideHide(VARIANT_BOOL *result) override
    {
        return Flag(LcOaNode::eOVERRIDE_HIDE << LcOaNode::eOVERRIDES_SHIFT, result);
    }
    HRESULT get_IsOverrideShow(VARIANT_BOOL *result) override
    {
        return Flag(LcOaNode::eOVERRIDE_SHOW << LcOaNode::eOVERRIDES_SHIFT, result);
    }
    // Two-sided drawing is no override a node can carry.
    HRESULT get_IsOverrideTwoSided(VARIANT_BOOL *result) override
    {
        return this->Guard([&] {
            this->GetLockRef().Check(LcOcomLock::eCHECK_READ);
            *result = VARIANT_FALSE;
            return S_OK;
        });
    }
    HRESULT get_IsOverrideMaterial(VARIANT_BOOL *result) override
    {
        return Flag(LcOaNode::eOVERRIDE_MATERIAL << LcOaNode::eOVERRIDES_SHIFT, result);
    }

protected:
    tkOaNodeImpl() : Base(Derived::Table()) {}

    LcOaNode *ReadNode() const { return tkNodeMembers::Read(this->GetKernel(), this->GetLockRef()); }

    // The write prologue (513, 503, 504), then 506 for a class that cannot
    // be renamed, then 500 without a node.
    template <class Body>
    HRESULT WriteNode(Body &&body)
    {
        return this->Guard([&] {
            LcOcomScopedLockRef write(this->GetLockRef());
            write.Check(LcOcomLock::eCHECK_WRITE);
            if (!Renamable)
                throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0);
            LcOaNode *node = this->GetKernel();
            if (!node)
                throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
            body(node);
            return S_OK;
        });
    }

private:
    HRESULT Flag(unsigned bit, VARIANT_BOOL *result)
    {
        return this->Guard([&] {
            *result = (ReadNode()->GetFlags() & bit) ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        });
    }
};

// A node that is neither a group nor geometry.
class tkOaNode : public tkOaNodeImpl<tkOaNode, ItkOaNode, false>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaNode";
    static const LcAuMemberTable &Table() { return kItkOaNodeTable; }
};

// The group members on top of the node's, shared with the partition.
template <class Derived, class Interface, bool Renamable>
class tkOaGroupImpl : public tkOaNodeImpl<Derived, Interface, Renamable>
{
public:
    static bool AnswersBase(REFIID iid)
    {
        return iid == IID_ItkOaGroup || tkOaNodeImpl<Derived, Interface, Renamable>::AnswersBase(iid);
    }
    HRESULT Children(IDispatch **result) override
    {
        return this->Guard([&] {
            this->GetLockRef().Check(LcOcomLock::eCHECK_READ);
            return tkNodeMembers::Children(this->GetKernel(), this->GetLockRef(), result);
        });
    }
};

class tkOaGroup : public tkOaGroupImpl<tkOaGroup, ItkOaGroup, true>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaGroup";
    static const LcAuMemberTable &Table() { return kItkOaGroupTable; }
};

class tkOaGeometry : public tkOaNodeImpl<tkOaGeometry, ItkOaGeometry, true>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaGeometry";
    static const LcAuMemberTable &Table() { return kItkOaGeometryTable; }
};

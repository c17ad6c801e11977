// tkOaAttribute: the automation wrapper of a node attribute of a kind that
// no richer wrapper claims: scripts read its user name and class name and
// nothing else. Every attribute wrapper has this shape (tkOaAttributeImpl):
// it holds an LcOcomAttributeRef of its own (owned, so each wrapper has its
// own tkID) and resolves the attribute anew on every call.
//
// Reading members check the lock (513), then resolve: a wrapper without a
// reference (after tkInvalidate) or whose reference names no attribute
// answers 500, and one whose attribute was removed through automation 513.
// Writing members take the write checks first (513, 503, 504); the kinds
// that cannot be renamed then answer 506.
#pragma once

#include "ItkOaAttribute.h"
#include "scene/LcOcomAttributeRef.h"
#include "scene/tkOaNode.h"
#include "wrapper/tkWrapper.h"

class LcOaAttribute;

template <class Derived, class Interface, bool Renamable>
class tkOaAttributeImpl : public tkWrapper<Derived, Interface, LcOcomAttributeRef>
{
    using Base = tkWrapper<Derived, Interface, LcOcomAttributeRef>;

public:
    static constexpr const char *kKernelType = "LcOcomAttributeRef";
    static constexpr bool kCopyable = false;
    static bool AnswersBase(REFIID iid) { return iid == IID_ItkOaAttribute || iid == IID_ItkOaSceneBase; }

    // ItkOaSceneBase.
    HRESULT get_UserName(BSTR *result) override
    {
        return this->Guard([&] {
            *result = tkNodeMembers::UserName(ReadAttribute());
            return S_OK;
        });
    }
    HRESULT put_UserName(BSTR value) override
    {
        return WriteAttribute([&](LcOaAttribute *a) { tkNodeMembers::SetUserName(a, value); });
    }
    HRESULT get_ClassUserName(BSTR *result) override
    {
        return this->Guard([&] {
            *result = tkNodeMembers::ClassUserName(ReadAttribute());
            return S_OK;
        });
    }
    HRESULT get_ClassName(BSTR *result) override
    {
        return this->Guard([&] {
            *result = tkNodeMembers::ClassName(ReadAttribute());
            return S_OK;
        });
    }
    HRESULT Rename(BSTR class_name, BSTR class_username) override
    {
        return WriteAttribute([&](LcOaAttribute *a) {
            tkNodeMembers::Rename(a, this->GetLockRef(), class_name, class_username);
        });
    }

    // A reference into a node's list names an attribute of the scene.
    bool ViewsOthersObject() const override
    {
        const LcOcomAttributeRef *ref = this->GetKernel();
        return !this->GetOwn() || (ref && !ref->IsStandalone());
    }

protected:
    tkOaAttributeImpl() : Base(Derived::Table()) {}

    // The attribute a reading member works on (513, 500).
    LcOaAttribute *ReadAttribute() const
    {
        this->GetLockRef().Check(LcOcomLock::eCHECK_READ);
        return Resolve();
    }
    // The write prologue, 506 for the kinds that cannot be renamed, then the
    // attribute (513, 500).
    template <class Body>
    HRESULT WriteAttribute(Body &&body)
    {
        return this->Guard([&] {
            LcOcomScopedLockRef write(this->GetLockRef());
            write.Check(LcOcomLock::eCHECK_WRITE);
            if (!Renamable)
                throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0);
            body(Resolve());
            return S_OK;
        });
    }

private:
    LcOaAttribute *Resolve() const
    {
        const LcOcomAttributeRef *ref = this->GetKernel();
        LcOaAttribute *attribute = ref ? ref->Resolve() : nullptr;
        if (!attribute)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return attribute;
    }
};

class tkOaAttribute : public tkOaAttributeImpl<tkOaAttribute, ItkOaAttribute, false>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaAttribute";
    static const LcAuMemberTable &Table() { return kItkOaAttributeTable; }
};

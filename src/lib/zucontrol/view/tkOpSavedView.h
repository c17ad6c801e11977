// The saved views of a review for scripts and hosts: the members every
// saved view shares (its name, type and comments), the wrapper of a saved
// view of no insertable kind (a plain group view, or a type the kernel
// does not name) and of a cut. Named views, folders and animations add
// their members in their own headers.
//
// A wrapper in the review's tree never owns its view (the parent group
// does); a standalone one (the factory's, a copy) owns it under the state's
// permanent lock until a saved-views collection adopts it. A view is freed
// with everything below it through DetachTree first, so that no wrapper or
// collection of the view, its comments, its anonymous view or its children
// is left on freed memory: each answers 513 instead.
#pragma once

#include "ItkOpCutView.h"
#include "ItkOpSavedView.h"
#include "view/tkCommentsColl.h"
#include "views/LcOpCutView.h"
#include "views/LcOpGroupView.h"
#include "views/LcOpSavedView.h"
#include "wrapper/tkWrapper.h"

// {DFEE8E91-4EFC-426C-AE0D-5FBBF2E6B8F8}: the members of the saved views
// that hold other saved views.
constexpr IID IID_ItkOpGroupView = {
    0xDFEE8E91, 0x4EFC, 0x426C, {0xAE, 0x0D, 0x5F, 0xBB, 0xF2, 0xE6, 0xB8, 0xF8}};

// Every wrapper of `view` (but `keep`), of its comments, of its anonymous
// view and of its children (recursively) lets go of it, and so does every
// collection over its comments, planes or children: `view` is about to be
// freed, or it joins a tree and what was handed out under its old lock must
// not outlive the tree's objects.
void DetachTree(LcOpSavedView *view, const tkWrapperCore *keep = nullptr);
// DetachTree for every child of `group`, which stays: its children are
// about to be replaced (an animation assigned another's key frames).
// Collections over the group fill again before their next change.
void DetachChildren(LcOpGroupView *group);

template <class Derived, class Interface, class Kernel>
class tkSavedViewImpl : public tkWrapper<Derived, Interface, Kernel>
{
    using Base = tkWrapper<Derived, Interface, Kernel>;

public:
    // Frees an owned view and everything below it.
    static void DeleteOwned(Kernel *view)
    {
        DetachTree(view);
        delete view;
    }

    // The text up to its first NUL; a null text empties the name.
    HRESULT put_name(BSTR value) override
    {
        return this->Guard([&] {
            LcOcomScopedLockRef write(this->GetLockRef());
            static const unsigned short empty[] = {0};
            this->WriteKernel(write)->SetName(value ? value : empty);
            return S_OK;
        });
    }
    HRESULT get_name(BSTR *result) override
    {
        return this->Guard([&] {
            const unsigned short *name = this->ReadKernel()->GetName();
            static const unsigned short empty[] = {0};
            *result = SysAllocString(name ? name : empty);
            return S_OK;
        });
    }
    // The kernel's type value as it is (3 for a plain group view).
    HRESULT get_Type(std::int32_t *result) override
    {
        return this->Guard([&] {
            *result = static_cast<std::int32_t>(this->ReadKernel()->GetType());
            return S_OK;
        });
    }
    // A new collection of the view's comments on every call.
    HRESULT Comments(IDispatch **result) override
    {
        return this->Guard([&]() -> HRESULT {
            Kernel *view = this->ReadKernel();
            *result = nullptr;
            HRESULT fill = S_OK;
            LcAuPtr<IDispatch> comments =
                tkCommentsColl::Make(view->EditComments(), this->GetLockRef(), &fill);
            if (!comments)
                return E_OUTOFMEMORY;
            *result = comments.Detach();
            return fill;
        });
    }

protected:
    tkSavedViewImpl() : Base(Derived::Table()) {}

    // A standalone copy through the view's own copy (500 when it fails).
    HRESULT CopyView(VARIANT *result)
    {
        return this->Guard([&] {
            const Kernel *view = this->ReadKernel();
            VariantInit(result);
            Kernel *copy = dynamic_cast<Kernel *>(view->Copy());
            Derived *wrapper = nullptr;
            if (!copy || Derived::CreateInstance(&wrapper) != S_OK) {
                delete copy;
                throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
            }
            wrapper->Attach(copy, this->GetLockRef().PermanentLockRef(), true);
            result->vt = VT_UNKNOWN;
            result->punkVal = static_cast<Interface *>(wrapper);
            return S_OK;
        });
    }
};

// A saved view of no insertable kind: never owned, never copied.
class tkOpSavedView : public tkSavedViewImpl<tkOpSavedView, ItkOpSavedView, LcOpSavedView>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOpSavedView";
    static constexpr const char *kKernelType = "LcOpSavedView";
    static constexpr bool kCopyable = false;
    static const LcAuMemberTable &Table() { return kItkOpSavedViewTable; }
    // The tree owns the view, whatever the own flag says.
    static void DeleteOwned(LcOpSavedView *) {}
};

// A cut among the key frames of an animation; its delay is not shown.
class tkOpCutView : public tkSavedViewImpl<tkOpCutView, ItkOpCutView, LcOpCutView>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOpCutView";
    static constexpr const char *kKernelType = "LcOpCutView";
    static constexpr bool kCopyable = false;
    static const LcAuMemberTable &Table() { return kItkOpCutViewTable; }
    static bool AnswersBase(REFIID iid) { return iid == IID_ItkOpSavedView; }

    HRESULT Copy(VARIANT *result) override { return CopyView(result); }
};

// Saved views that hold other saved views, for scripts and hosts: folders
// (the root of the review's saved views is one) and viewpoint animations,
// whose children are their key frames and which loop or not and smooth
// between key frames. Each hands out its children as a new saved-views
// collection on every call; copies copy the whole subtree.
#pragma once

#include "ItkOpAnimView.h"
#include "ItkOpFolderView.h"
#include "view/tkOpSavedView.h"
#include "view/tkSavedViewsColl.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpFolderView.h"

template <class Derived, class Interface, class Kernel>
class tkGroupViewImpl : public tkSavedViewImpl<Derived, Interface, Kernel>
{
public:
    static bool AnswersBase(REFIID iid) { return iid == IID_ItkOpGroupView || iid == IID_ItkOpSavedView; }

    // E_FAIL (without error information) for a wrapper that holds no view.
    HRESULT SavedViews(IDispatch **result) override
    {
        return this->Guard([&]() -> HRESULT {
            this->GetLockRef().Check(LcOcomLock::eCHECK_READ);
            Kernel *group = this->GetKernel();
            if (!group)
                return E_FAIL;
            *result = nullptr;
            HRESULT fill = S_OK;
            LcAuPtr<IDispatch> views = tkSavedViewsColl::Make(group, this->GetLockRef(), &fill);
            if (!views)
                return E_OUTOFMEMORY;
            *result = views.Detach();
            return fill;
        });
    }
    HRESULT Copy(VARIANT *result) override { return this->CopyView(result); }
};

class tkOpFolderView : public tkGroupViewImpl<tkOpFolderView, ItkOpFolderView, LcOpFolderView>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOpFolderView";
    static constexpr const char *kKernelType = "LcOpFolderView";
    static constexpr bool kCopyable = false;
    static const LcAuMemberTable &Table() { return kItkOpFolderViewTable; }
};

class tkOpAnimView : public tkGroupViewImpl<tkOpAnimView, ItkOpAnimView, LcOpAnimView>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOpAnimView";
    static constexpr const char *kKernelType = "LcOpAnimView";
    static constexpr bool kCopyable = false;
    static const LcAuMemberTable &Table() { return kItkOpAnimViewTable; }

    // Looping is stored as 1 for VARIANT_TRUE, else 0, and reads as true
    // only when it is exactly 1.
    HRESULT put_Looped(VARIANT_BOOL value) override;
    HRESULT get_Looped(VARIANT_BOOL *result) override;
    // Any value is stored and read back.
    HRESULT put_Smoothing(std::int32_t value) override;
    HRESULT get_Smoothing(std::int32_t *result) override;
};

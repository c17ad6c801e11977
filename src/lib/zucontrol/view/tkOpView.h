// tkOpView: a named view for scripts and hosts — its anonymous view (the
// viewpoint and section planes, handed out as one cached live view and set
// by copying those two parts of another view) and whether applying it
// restores the hide and material states captured with it.
#pragma once

#include "ItkOpView.h"
#include "view/tkOpAnonView.h"
#include "view/tkOpSavedView.h"
#include "views/LcOpView.h"

class tkOpView : public tkSavedViewImpl<tkOpView, ItkOpView, LcOpView>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOpView";
    static constexpr const char *kKernelType = "LcOpView";
    static constexpr bool kCopyable = false;
    static const LcAuMemberTable &Table() { return kItkOpViewTable; }
    static bool AnswersBase(REFIID iid) { return iid == IID_ItkOpSavedView; }

    // Takes only the viewpoint and the section planes of the argument.
    HRESULT put_anonview(IDispatch *value) override;
    HRESULT get_anonview(IDispatch **result) override;
    // The flags need the review's extended kernel behind the lock (500
    // without one); a flag is set only by VARIANT_TRUE.
    HRESULT put_ApplyHideAttribs(VARIANT_BOOL value) override { return PutFlag(true, value); }
    HRESULT get_ApplyHideAttribs(VARIANT_BOOL *result) override { return GetFlag(true, result); }
    HRESULT put_ApplyMaterialAttribs(VARIANT_BOOL value) override { return PutFlag(false, value); }
    HRESULT get_ApplyMaterialAttribs(VARIANT_BOOL *result) override { return GetFlag(false, result); }
    HRESULT Copy(VARIANT *result) override { return CopyView(result); }

private:
    ~tkOpView() override;
    HRESULT PutFlag(bool hide, VARIANT_BOOL value);
    HRESULT GetFlag(bool hide, VARIANT_BOOL *result);

    tkOpAnonView *m_anonview = nullptr;
};

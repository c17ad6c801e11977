// tkOpAnonView: a view without a name — a viewpoint and the section planes
// seen with it — for scripts and hosts: the current, plan and section views
// of the review, the view inside a saved view, or a standalone view made by
// the state's factory or by Copy, which owns its value under the state's
// permanent lock. Setting another view from this one copies the data.
//
// The viewpoint is handed out as one cached live view; the section planes
// as a new clipping-plane collection on every call. When a standalone view
// goes (released, invalidated or bound to another view), every object it
// handed out lets go of it: the viewpoint and its parts and the planes are
// detached and the collections emptied, so each answers 513 instead of
// reaching freed memory.
#pragma once

#include "ItkOpAnonView.h"
#include "view/tkNvViewPoint.h"
#include "views/LcOpAnonView.h"

class tkOpAnonView : public tkWrapper<tkOpAnonView, ItkOpAnonView, LcOpAnonView>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOpAnonView";
    static constexpr const char *kKernelType = "LcOpAnonView";
    // Copies come from the view's own allocator (see Copy).
    static constexpr bool kCopyable = false;
    static const LcAuMemberTable &Table() { return kItkOpAnonViewTable; }

    tkOpAnonView() : tkWrapper(Table()) {}

    // A new view for the object factory: no viewpoint part present, a
    // default camera and walker, the set's default section planes. Null
    // when out of memory.
    static LcOpAnonView *NewView();
    // The view is about to go: every wrapper of its viewpoint (and its
    // parts) and of its section planes is detached, and every collection of
    // its planes lets go of them.
    static void DetachParts(LcOpAnonView *view);
    static void DeleteOwned(LcOpAnonView *view);
    // A new collection of the view's section planes under `lock` that lets
    // go of them when the view goes; null when it cannot be made.
    static LcAuPtr<IDispatch> MakePlanes(LcOpAnonView *view, const LcOcomLockRef &lock, HRESULT *fill);

    HRESULT put_ViewPoint(IDispatch *value) override;
    HRESULT get_ViewPoint(IDispatch **result) override;
    HRESULT ClippingPlanes(IDispatch **result) override;
    HRESULT Copy(VARIANT *result) override;

private:
    ~tkOpAnonView() override;

    tkNvViewPoint *m_viewpoint = nullptr;
};

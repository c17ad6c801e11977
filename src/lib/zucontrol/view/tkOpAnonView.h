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

#include <vector>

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
    // Detaches every wrapper of the view's viewpoint (and its parts) and of
    // its section planes.
    static void DetachParts(LcOpAnonView *view);
    static void DeleteOwned(LcOpAnonView *view);

    // Binds like every wrapper; an owned view it lets go of is freed only
    // after the collections it handed out were emptied.
    bool Attach(LcOpAnonView *view, const LcOcomLockRef &lock, bool own);
    void PreAttach(LcOpAnonView *view) override;

    HRESULT put_ViewPoint(IDispatch *value) override;
    HRESULT get_ViewPoint(IDispatch **result) override;
    HRESULT ClippingPlanes(IDispatch **result) override;
    HRESULT tkInvalidate() override;
    HRESULT Copy(VARIANT *result) override;

private:
    ~tkOpAnonView() override;
    // The owned view is about to go: empties every collection handed out.
    void ReleasePlanes();

    tkNvViewPoint *m_viewpoint = nullptr;
    // The collections handed out that someone else still holds.
    std::vector<LcAuPtr<IDispatch>> m_planes;
};

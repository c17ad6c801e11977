// tkClippingPlaneColl: the clipping planes of a view's clip-plane set as a
// one-based collection of live clip planes, with the set's own settings:
// the current plane, the linked flag and the range. The collection never
// owns the set; it shares the lock of the object that handed it out.
//
// Planes count from 1 in every member, CreatePlane included; the set holds
// at most six, so an index beyond them is refused with 508 and nothing is
// created. Removing or clearing planes detaches every wrapper of a plane
// the set frees, so none is left on freed memory. The items reflect the set
// as it was at the last fill: a change of the current plane, or of the set
// through another object, shows once the collection fills again.
#pragma once

#include "ItkClippingPlaneColl2.h"
#include "clip/LcOaClipPlaneSet.h"
#include "collection/tkCollImpl.h"
#include "light/tkOaClipPlane.h"

// {400794A5-CEA4-45AB-954C-D855CE1495B4}: the shared collection members
// under the planes' own name.
constexpr IID IID_ItkClippingPlaneColl = {
    0x400794A5, 0xCEA4, 0x45AB, {0x95, 0x4C, 0xD8, 0x55, 0xCE, 0x14, 0x95, 0xB4}};

class tkClippingPlaneColl : public tkCollImpl<tkClippingPlaneColl, ItkClippingPlaneColl2>
{
public:
    static const LcAuMemberTable &Table() { return kItkClippingPlaneColl2Table; }

    tkClippingPlaneColl() = default;

    // A new collection over `set` under `lock`; null when it cannot be made.
    // `fill` receives the fill's result.
    static LcAuPtr<IDispatch> Make(LcOaClipPlaneSet *set, const LcOcomLockRef &lock, HRESULT *fill = nullptr);

    HRESULT CreatePlane(std::int32_t ndx) override;
    HRESULT put_CurrentPlane(std::int32_t ndx) override;
    HRESULT get_CurrentPlane(std::int32_t *result) override;
    HRESULT put_Linked(VARIANT_BOOL value) override;
    HRESULT get_Linked(VARIANT_BOOL *result) override;
    HRESULT SetRange(IDispatch *range) override;
    HRESULT GetRange(IDispatch **result) override;

protected:
    void *QueryOtherInterface(REFIID iid) override;
    HRESULT FillItems() override;
    HRESULT ClearItems() override;
    HRESULT RemoveItem(std::int32_t i) override;

private:
    LcOaClipPlaneSet *Set() const { return static_cast<LcOaClipPlaneSet *>(m_container); }
    // The set of a member: a valid lock (513), then the set (513 without).
    LcOaClipPlaneSet *ReadSet() const;
    // The set of a write member, under `write` started by the caller.
    LcOaClipPlaneSet *WriteSet(const LcOcomScopedLockRef &write) const;
    // A zero-based plane position from a one-based member index; 508
    // outside the planes a set can hold.
    static int Position(std::int32_t ndx);
    // Empties the cache and fills it again; the fill's result.
    HRESULT Refill();
};

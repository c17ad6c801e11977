// tkSavedViewsColl: the children of a saved-view group (a folder, an
// animation, the root of the review's saved views) as one-based items, each
// wrapped by the class of its kind. Adding, inserting and replacing adopt a
// new named view, folder, animation or cut (one its wrapper owns, as the
// factory and Copy make); the group owns it from then on. Removing,
// replacing and clearing destroy the children they take out with
// everything below them; their wrappers and collections let go first and
// answer 513. When the group itself goes, the collection lets go of it.
#pragma once

#include "ItkSavedViewsColl.h"
#include "view/tkWatchedColl.h"
#include "views/LcOpGroupView.h"

class tkSavedViewsColl : public tkWatchedColl<tkSavedViewsColl, ItkSavedViewsColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkSavedViewsCollTable; }

    tkSavedViewsColl() = default;

    // A new collection over `group` under `lock`; null when it cannot be
    // made. `fill` receives the fill's result.
    static LcAuPtr<IDispatch> Make(LcOpGroupView *group, const LcOcomLockRef &lock, HRESULT *fill = nullptr);
    // A new wrapper of the class that fits the view's kind, bound to it
    // under `lock` with `own`; null when none can be made.
    static LcAuPtr<IDispatch> WrapView(LcOpSavedView *view, const LcOcomLockRef &lock, bool own);

protected:
    HRESULT FillItems() override;
    HRESULT ClearItems() override;
    HRESULT RemoveItem(std::int32_t position) override;
    HRESULT InsertItem(std::int32_t position, IUnknown *object) override;
    std::int32_t LiveCount() const override;
    const void *LiveElement(std::int32_t index) const override;

private:
    ~tkSavedViewsColl() override = default;
    LcOpGroupView *Group() const { return static_cast<LcOpGroupView *>(m_container); }
    // The group of a change (513 once it went).
    LcOpGroupView *EditGroup() const;
};

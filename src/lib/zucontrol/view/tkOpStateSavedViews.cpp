// The state object's members over the review's saved views, its current
// animation and its selection sets: live collections and wrappers of the
// review elements under a lock on the element's class, so that a change
// through them takes the review's lock and its release tells the watchers
// (the state events among them).
#include "convert/LcOcomValueConvert.h"
#include "kernelex/LcOpKernelEx.h"
#include "selection/LcOpSelectionSetList.h"
#include "standard/LcOpCurrentAnimationElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "state/LcOpAutoLock.h"
#include "state/tkOpState.h"
#include "view/tkOpGroupView.h"
#include "view/tkOpSelectionSet.h"
#include "view/tkOpView.h"
#include "view/tkSavedViewsColl.h"

namespace
{
// The element of class E, made through an edit of its class when the
// review has none yet (504 when the lock is refused, 511 when no element
// results).
template <class E>
E *ElementMadeWhenAbsent(LcOpState *state)
{
    if (const E *present = E::Get(state))
        return const_cast<E *>(present);
    if (!E::GetClass())
        throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
    LcOcomOwnWrite own(state);
    LcOpAutoLock lock(E::GetClass(), state, 0);
    if (!lock.IsLocked())
        throw LcOcomErr(LcOcomErr::eLOCK_FAILED, 0);
    E *made = E::Edit(state, lock);
    if (!made)
        throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
    return made;
}

// The saved view behind a script's argument when it is a wrapper of any
// kind of saved view of this process and thread; else null.
LcOpSavedView *SavedViewOf(IDispatch *object)
{
    if (!object)
        return nullptr;
    if (LcOpSavedView *v = tkOpView::Unwrap(object, false))
        return v;
    if (LcOpSavedView *v = tkOpAnimView::Unwrap(object, false))
        return v;
    if (LcOpSavedView *v = tkOpCutView::Unwrap(object, false))
        return v;
    if (LcOpSavedView *v = tkOpFolderView::Unwrap(object, false))
        return v;
    return tkOpSavedView::Unwrap(object, false);
}

// The index path of a script's array argument (508 when it is no usable
// array of positions from 1).
LcUInt32Vector IndexPath(const VARIANT &indexes)
{
    const VARIANT *array = &indexes;
    if (array->vt == (VT_BYREF | VT_VARIANT) && array->pvarVal)
        array = array->pvarVal;
    LcUInt32Vector path;
    if (!(array->vt & VT_ARRAY) || (array->vt & VT_BYREF) ||
        !SafeArrayToIndexVector(array->vt, array->parray, &path))
        throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
    return path;
}
} // namespace

HRESULT tkOpState::SavedViews(IDispatch **result)
{
    return Read([&]() -> HRESULT {
        *result = nullptr;
        auto *element = ElementMadeWhenAbsent<LcOpSavedViewsElement>(GetState());
        HRESULT fill = S_OK;
        LcAuPtr<IDispatch> views =
            tkSavedViewsColl::Make(element->Edit(), NewElementLock(LcOpSavedViewsElement::GetClass()), &fill);
        if (!views)
            return E_OUTOFMEMORY;
        *result = views.Detach();
        return fill < 0 ? E_FAIL : S_OK;
    });
}

HRESULT tkOpState::NdxArray2SavedView(VARIANT indexes, IDispatch **result)
{
    return Read([&]() -> HRESULT {
        *result = nullptr;
        const auto *element = ReadElement<LcOpSavedViewsElement>();
        const LcOpSavedView *view = element->Get(IndexPath(indexes));
        if (!view)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        LcAuPtr<IDispatch> wrapped = tkSavedViewsColl::WrapView(
            const_cast<LcOpSavedView *>(view), NewElementLock(LcOpSavedViewsElement::GetClass()), false);
        if (!wrapped)
            return E_FAIL;
        *result = wrapped.Detach();
        return S_OK;
    });
}

HRESULT tkOpState::SelectionSets(IDispatch **result)
{
    return Read([&]() -> HRESULT {
        *result = nullptr;
        auto *element = ElementMadeWhenAbsent<LcOpSelectionSetsElement>(GetState());
        HRESULT fill = S_OK;
        LcAuPtr<IDispatch> sets = tkSelectionSetColl::Make(
            element->Edit(), NewElementLock(LcOpSelectionSetsElement::GetClass()), &fill);
        if (!sets)
            return E_OUTOFMEMORY;
        *result = sets.Detach();
        return fill < 0 ? E_FAIL : S_OK;
    });
}

HRESULT tkOpState::get_CurrentAnimation(IDispatch **result)
{
    return Read([&]() -> HRESULT {
        *result = nullptr;
        LcOpState *state = GetState();
        ReadElement<LcOpCurrentAnimationElement>();
        // Opened for change: the animation may change through the wrapper,
        // and the lock's release tells the watchers so.
        LcOcomOwnWrite own(state);
        LcOpAutoLock lock(LcOpCurrentAnimationElement::GetClass(), state, 0);
        if (!lock.IsLocked())
            throw LcOcomErr(LcOcomErr::eLOCK_FAILED, 0);
        LcOpCurrentAnimationElement *element = LcOpCurrentAnimationElement::Edit(state, lock);
        if (!element)
            throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
        tkOpAnimView *w = nullptr;
        if (tkOpAnimView::CreateInstance(&w) != S_OK)
            return E_FAIL;
        w->Attach(element->Edit(), NewElementLock(LcOpCurrentAnimationElement::GetClass()), false);
        *result = static_cast<ItkOpAnimView *>(w);
        return S_OK;
    });
}

HRESULT tkOpState::put_CurrentAnimation(IDispatch *value)
{
    return Write([&] {
        LcOpAnimView *given = tkOpAnimView::Unwrap(value, true);
        if (!given)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        // Copied first: the argument may be the element's own animation.
        const LcOpAnimView copy(*given);
        WriteElement<LcOpCurrentAnimationElement>([&](LcOpCurrentAnimationElement &element) {
            // The key frames and comments replaced go: whatever was handed
            // out of them lets go first and answers 513.
            LcOpAnimView *animation = element.Edit();
            DetachChildren(animation);
            tkCommentsColl::DetachList(animation->EditComments());
            element.Set(copy);
        });
        return S_OK;
    });
}

HRESULT tkOpState::ApplyView(IDispatch *view)
{
    return Write([&] {
        LcOpSavedView *saved = SavedViewOf(view);
        if (!saved)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        // A standalone view (the factory's, a copy) belongs to no review.
        const tkWrapperCore *core = tkWrapperCore::Of(view);
        if (!core)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        if (core->GetOwn())
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        // Nor may a view of another review's tree become this one's.
        const LcOpSavedView *top = saved;
        while (top->GetParent())
            top = top->GetParent();
        const auto *element = LcOpSavedViewsElement::Get(GetState());
        if (!element || top != &element->Get())
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        GetKernelEx()->SetCurrentSavedView(saved);
        return S_OK;
    });
}

// The state object's current selection and current find specification:
// live wrappers of the review's elements under a lock on the element's
// class, so a write through them takes the review's lock and notifies its
// watchers; a put replaces the element's value with a copy.
#include "find/tkOpFindSpec.h"
#include "find/tkOpSelection.h"
#include "standard/LcOpFindSpecElement.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"
#include "state/tkOpState.h"

namespace
{
// A lock reference on the element class `Element` of `state`; the kernel
// adds the class's own part when it locks.
template <class Element>
LcOcomLockRef ElementLock(LcOpState *state)
{
    return LcOcomLockRef(Element::GetClass(), state, 0);
}

// The element of class `Element` for change under `lock` (504 when the
// review refuses the lock, 511 when it has no such element class).
template <class Element>
Element *EditElement(LcOpState *state, LcOpAutoLock &lock)
{
    if (!lock.IsLocked())
        throw LcOcomErr(LcOcomErr::eLOCK_FAILED, 0);
    Element *element = Element::Edit(state, lock);
    if (!element)
        throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
    return element;
}
} // namespace

HRESULT tkOpState::get_CurrentSelection(IDispatch **result)
{
    return Guard([&] {
        LcOpState *state = GetState();
        if (!LcOpSelectionElement::GetClass() || !LcOpSelectionElement::Get(state))
            throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
        // Taken for change once: the element forgets the locator that made
        // it, as the selection may now change through the wrapper.
        LcOcomOwnWrite own(state);
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), state, 0);
        LcOpSelection *selection = EditElement<LcOpSelectionElement>(state, lock)->Edit();
        if (!selection)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        if (!tkOpSelection::Make(selection, ElementLock<LcOpSelectionElement>(state), false, result))
            return E_FAIL;
        return S_OK;
    });
}

HRESULT tkOpState::put_CurrentSelection(IDispatch *value)
{
    return Guard([&] {
        LcOpState *state = GetState();
        LcOpSelection copy(*tkOpSelection::Argument(value));
        if (!LcOpSelectionElement::GetClass())
            throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
        LcOcomOwnWrite own(state);
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), state, 0);
        EditElement<LcOpSelectionElement>(state, lock)->Set(copy);
        return S_OK;
    });
}

HRESULT tkOpState::get_CurrentFindSpec(IDispatch **result)
{
    return Guard([&] {
        LcOpState *state = GetState();
        const LcOpFindSpecElement *element =
            LcOpFindSpecElement::GetClass() ? LcOpFindSpecElement::Get(state) : nullptr;
        if (!element)
            throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
        // Writes through the wrapper take the element's lock themselves.
        auto *spec = const_cast<LcOpFindSpec *>(&element->Get());
        tkOpFindSpec *w = nullptr;
        if (tkOpFindSpec::CreateInstance(&w) != S_OK)
            return E_FAIL;
        w->Attach(spec, ElementLock<LcOpFindSpecElement>(state), false);
        *result = static_cast<ItkOpFindSpec *>(w);
        return S_OK;
    });
}

HRESULT tkOpState::put_CurrentFindSpec(IDispatch *value)
{
    return Guard([&] {
        LcOpState *state = GetState();
        LcOpFindSpec copy(*tkOpFindSpec::Argument(value));
        if (!LcOpFindSpecElement::GetClass())
            throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
        LcOcomOwnWrite own(state);
        LcOpAutoLock lock(LcOpFindSpecElement::GetClass(), state, 0);
        LcOpFindSpec *spec = EditElement<LcOpFindSpecElement>(state, lock)->Edit();
        // The conditions replaced go: their wrappers answer 513.
        tkOpFindSpec::DetachConditions(spec);
        *spec = copy;
        return S_OK;
    });
}

#pragma once
// LcOwCommitDelta: how every element of the module commits one edit, so
// that it is locked, applied, notified and recorded for undo by the kernel.
//
// When the state holds the element, the element's pending delta is renewed
// (EditDelta), filled and committed under a write lock on the class: the
// kernel applies it as it grants the lock and keeps the inverse for undo.
// When the element is missing and the edit may create it, an automatic lock
// on the class is taken first and the state makes the element under it;
// the filled delta is then applied to the new element at once, as the
// kernel's undo of that lock removes the element again. A delta must never
// stay pending without a commit, so callers check whether the edit can be
// made before they call this.

#include "element/LcOpDelta.h"
#include "element/LcOpDeltaElement.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"

// Element: an LcOpElementT class deriving from LcOpDeltaElement; Delta: its
// delta class; fill(Delta *) fills the delta. 1 when committed, else 0.
template <class Element, class Delta, class Fill>
int LcOwCommitDelta(LcOpState *state, int create, Fill &&fill)
{
    if (!state || !Element::GetClass())
        return 0;
    const int index = Element::GetClassIndex();
    if (const Element *element = Element::Get(static_cast<const LcOpState *>(state))) {
        fill(static_cast<Delta *>(element->EditDelta()));
        return LcOpDeltaElement::CommitDelta(state, index);
    }
    if (!create)
        return 0;
    LcOpAutoLock lock(Element::GetClass(), state, 0);
    Element *made = Element::Edit(state, lock);
    if (!made)
        return 0;
    LcOpDelta *delta = made->CreateDelta();
    fill(static_cast<Delta *>(delta));
    LcOpDelta *inverse = made->ApplyDelta(delta);
    if (inverse != delta)
        delete inverse;
    delete delta;
    return 1;
}

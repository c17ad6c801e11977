// The state object's members over review objects: the partition, the current, plan and section views as live objects, and the
// operations that take a selection (overrides, visibility, zooming).
//
// Arguments are taken strictly: another module's object answers 505, and so
// does a null one where the member copies from it or hands it on by
// reference. The kernel's selection calls take a null selection as none
// (the reset members as every item).
#include <new>

#include "convert/LcOcomFinite.h"
#include "find/tkOpSelection.h"
#include "kernelex/LcOpKernelEx.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaBasePath.h"
#include "path/LcOaPathLink.h"
#include "scene/tkOaNode.h"
#include "scene/tkOaPartition.h"
#include "scene/tkOaPath.h"
#include "smarttag/LcOpSmartTags.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpPlanViewElement.h"
#include "standard/LcOpSectionViewElement.h"
#include "state/tkOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "values/tkLTransform3f.h"
#include "values/tkLVec3f.h"
#include "view/tkOpAnonView.h"

namespace
{

// The selection behind an argument the kernel may take as null.
const LcOpSelection *OptionalSelection(IDispatch *sel)
{
    return sel ? tkOpSelection::Argument(sel) : nullptr;
}

// The selection behind an argument the kernel takes by reference.
const LcOpSelection &RequiredSelection(IDispatch *sel)
{
    // The null test has to come before the dereference below, because a reference cannot stand for
    // "no selection".
    if (!sel)
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    return *tkOpSelection::Argument(sel);
}

// The kernel object behind an argument of wrapper class W; 505 for a null or
// foreign one.
template <class W>
typename W::KernelType &Required(IDispatch *object)
{
    typename W::KernelType *found = W::Unwrap(object, true);
    if (!found)
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    return *found;
}

// A live view of the view kept by element class E.
template <class E>
HRESULT ViewOf(tkOpState &state, IDispatch **result)
{
    *result = nullptr;
    // The element is read as const, and the cast below only opens Edit() on it. The view object is
    // attached to the element's own data, not to a copy, which is what makes it live.
    const E *element = state.ReadElement<E>();
    tkOpAnonView *view = nullptr;
    if (tkOpAnonView::CreateInstance(&view) != S_OK)
        return E_FAIL;
    // The lock reference names this element class, unlike the read-only one that
    // get_CurrentPartition passes on, so the view is tied to the element it shows.
    view->Attach(const_cast<E *>(element)->Edit(), state.NewElementLock(E::GetClass()), false);
    *result = static_cast<ItkOpAnonView *>(view);
    return S_OK;
}

// The view kept by element class E becomes a copy of the argument's.
template <class E>
void SetViewOf(tkOpState &state, IDispatch *value)
{
    // Copied first: the argument may be a live view of this very element.
    const LcOpAnonView copy(Required<tkOpAnonView>(value));
    state.WriteElement<E>([&](E &element) { element.Set(copy); });
}

} // namespace

// Builds the lock reference that ViewOf gives to a live view, from the element class and the bound
// state. A null class throws here, so no view is handed out with a lock that has no element class
// behind it.
LcOcomLockRef tkOpState::NewElementLock(const LcOpElementClass *elementClass) const
{
    if (!elementClass)
        throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
    return LcOcomLockRef(elementClass, GetState(), 0);
}

HRESULT tkOpState::get_CurrentPartition(IDispatch **result)
{
    return Read([&] {
        *result = nullptr;
        // The cast only satisfies Attach, which takes a mutable pointer; the read-only lock
        // reference goes along with it.
        auto *partition = const_cast<LcOaPartition *>(GetPartition());
        tkOaPartition *wrapper = nullptr;
        if (tkOaPartition::CreateInstance(&wrapper) != S_OK)
            return E_FAIL;
        wrapper->Attach(partition, GetLockRef().ReadOnlyLockRef(), false);
        *result = static_cast<ItkOaPartition3 *>(wrapper);
        return S_OK;
    });
}

HRESULT tkOpState::get_CurrentView(IDispatch **result)
{
    // Handing out the view counts as a read, even though the object returned is live, since it
    // carries its own element lock reference.
    return Read([&] { return ViewOf<LcOpCurrentViewElement>(*this, result); });
}

HRESULT tkOpState::put_CurrentView(IDispatch *value)
{
    return Write([&] {
        SetViewOf<LcOpCurrentViewElement>(*this, value);
        return S_OK;
    });
}

HRESULT tkOpState::get_CurrentPlanView(IDispatch **result)
{
    return Read([&] { return ViewOf<LcOpPlanViewElement>(*this, result); });
}

HRESULT tkOpState::put_CurrentPlanView(IDispatch *value)
{
    return Write([&] {
        // Because SetViewOf works on a copy, a script can assign one of the state's live views to
        // another, such as the section view to the plan view.
        SetViewOf<LcOpPlanViewElement>(*this, value);
        return S_OK;
    });
}

HRESULT tkOpState::get_CurrentSectionView(IDispatch **result)
{
    return Read([&] { return ViewOf<LcOpSectionViewElement>(*this, result); });
}

HRESULT tkOpState::put_CurrentSectionView(IDispatch *value)
{
    return Write([&] {
        SetViewOf<LcOpSectionViewElement>(*this, value);
        return S_OK;
    });
}

HRESULT tkOpState::ZoomInCurViewOnSel(IDispatch *sel)
{
    return Write([&] {
        GetKernelEx()->ZoomInCurViewOnSel(OptionalSelection(sel));
        return S_OK;
    });
}

HRESULT tkOpState::ZoomInViewOnSel(IDispatch *sel, IDispatch *view)
{
    return Write([&] {
        // Both arguments are resolved before the kernel is called. A null selection passes as
        // null, but a null view throws 505 and nothing is zoomed.
        const LcOpSelection *selection = OptionalSelection(sel);
        LcOpAnonView &target = Required<tkOpAnonView>(view);
        GetKernelEx()->ZoomInViewOnSel(selection, &target);
        return S_OK;
    });
}

HRESULT tkOpState::OverrideColor(IDispatch *sel, IDispatch *colour)
{
    return Write([&] {
        const LcOpSelection *selection = OptionalSelection(sel);
        const LcLVec3f &c = Required<tkLVec3f>(colour);
        // The kernel takes the colour in single precision, so each component is narrowed
        // explicitly; 0.1 arrives as the nearest float.
        GetKernelEx()->OverrideColour(selection, ZuglVec3f(static_cast<float>(c[0]), static_cast<float>(c[1]),
                                                           static_cast<float>(c[2])));
        return S_OK;
    });
}

HRESULT tkOpState::OverrideTransparency(IDispatch *sel, double transparency)
{
    return Write([&] {
        GetKernelEx()->OverrideTransparency(OptionalSelection(sel), transparency);
        return S_OK;
    });
}

HRESULT tkOpState::OverrideReset(IDispatch *sel)
{
    return Write([&] {
        GetKernelEx()->OverrideMaterialReset(OptionalSelection(sel));
        return S_OK;
    });
}

HRESULT tkOpState::put_SelectionHidden(IDispatch *sel, VARIANT_BOOL value)
{
    return Write([&] {
        // Only VARIANT_TRUE, which is -1, hides the selection. Any other value, 1 included, counts
        // as false and shows it.
        GetKernelEx()->SetSelectionHidden(OptionalSelection(sel), value == VARIANT_TRUE);
        return S_OK;
    });
}

HRESULT tkOpState::get_SelectionHidden(IDispatch *sel, VARIANT_BOOL *result)
{
    return Read([&] {
        *result = GetKernelEx()->IsSelectionHidden(OptionalSelection(sel)) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT tkOpState::put_SelectionRequired(IDispatch *sel, VARIANT_BOOL value)
{
    return Write([&] {
        // The same strict test as in put_SelectionHidden: 1 is not VARIANT_TRUE and clears the
        // flag.
        GetKernelEx()->SetSelectionRequired(OptionalSelection(sel), value == VARIANT_TRUE);
        return S_OK;
    });
}

HRESULT tkOpState::get_SelectionRequired(IDispatch *sel, VARIANT_BOOL *result)
{
    return Read([&] {
        *result = GetKernelEx()->IsSelectionRequired(OptionalSelection(sel)) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT tkOpState::OverrideTransform(IDispatch *sel, IDispatch *transform)
{
    return Write([&] {
        // The selection and the matrix are both resolved, and the matrix is checked, before the
        // kernel sees either. Keep this order, so that a refused argument leaves the present
        // overrides as they were.
        const LcOpSelection &selection = RequiredSelection(sel);
        const LcLTransform3f &t = Required<tkLTransform3f>(transform);
        LcOcomCheckFinite(t);
        GetKernelEx()->OverrideTransform(selection, t);
        return S_OK;
    });
}

HRESULT tkOpState::OverrideTransformReset(IDispatch *sel)
{
    return Write([&] {
        // Unlike OverrideReset and OverrideURLReset, this reset takes its selection by reference.
        // A null therefore answers 505 and cannot be used to reset the whole model.
        GetKernelEx()->OverrideTransformReset(RequiredSelection(sel));
        return S_OK;
    });
}

HRESULT tkOpState::OverrideURLReset(IDispatch *sel)
{
    return Write([&] {
        GetKernelEx()->OverrideHyperlinksReset(OptionalSelection(sel));
        return S_OK;
    });
}

HRESULT tkOpState::IsComposite(IDispatch *group, VARIANT_BOOL *result)
{
    return Read([&] {
        // The argument has to unwrap as a group, although the question is then put through the
        // base node type.
        const LcOaNode &node = Required<tkOaGroup>(group);
        *result = node.IsComposite() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT tkOpState::GetFirstInstanceOfNode(IDispatch *node, IDispatch **result)
{
    return Read([&] {
        *result = nullptr;
        // A node without an instance link answers 505, the same code as a null or foreign
        // argument, so a caller cannot tell these cases apart by the number.
        const LcOaPathLink *link = Required<tkOaNode>(node).GetFirstInstance();
        if (!link)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        // The wrapper is made first because MakePath fills the path it already holds. *result is
        // set last, so the caller never receives a path that is still unfilled.
        tkOaPath *path = tkOaPath::MakeOwned(GetLockRef().ReadOnlyLockRef());
        if (!path)
            return E_FAIL;
        link->MakePath(path->GetKernel());
        *result = static_cast<ItkOaPath3 *>(path);
        return S_OK;
    });
}

HRESULT tkOpState::SmartTagText(IDispatch *path, BSTR *result)
{
    return Read([&] {
        *result = nullptr;
        // The tags are looked up by the path's link, not by the path object. A path for which no
        // link is found is an invalid argument rather than an empty text.
        const LcOaPathLink *link = Required<tkOaPath>(path).FindLink();
        if (!link)
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        // The text is gathered in this buffer and then copied into a BSTR by length; a length of 0
        // or less is passed on as 0.
        LcUWideStringBuffer text;
        LcOpSmartTags::GetSmartTagsForPath(GetState(), link,
                                           reinterpret_cast<const unsigned short *>(u"\r\n"), &text);
        *result = SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.GetString()),
                                    static_cast<unsigned>(text.GetLength() > 0 ? text.GetLength() : 0));
        // An empty text still allocates a BSTR of length 0, so a null here can only mean that
        // memory ran out.
        return *result ? S_OK : E_OUTOFMEMORY;
    });
}

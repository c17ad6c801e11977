/*
 * Wraps a find specification and the find that runs it for scripts. Specifications and selections
 * passed in are copied, while the getters hand out wrappers that look straight into the kernel
 * objects, so those wrappers are detached before what they show is freed. A find searches by its
 * embedded m_spec: Bind points the kernel find at it and resets the search, after which Find steps
 * from match to match. Under the permanent lock both classes drop their scene links once their
 * epoch says that the scene has moved.
 */
#include "find/tkOpFindSpec.h"

#include "convert/LcOcomValueConvert.h"
#include "find/tkOpFindCondition.h"
#include "find/tkOpSelection.h"
#include "variant/LcAuSafeArray.h"

namespace
{
// False also when the reference has no lock at all.
bool IsPermanent(const LcOcomLockRef &lock)
{
    return lock.GetLock() && lock.GetLock()->GetType() == LcOcomLock::ePERMANENT;
}
} // namespace

// Covers the conditions only; DeleteOwned and ~tkOpFind detach the wrappers of the search
// selection themselves. The vector is left unchanged.
void tkOpFindSpec::DetachConditions(LcOpFindSpec *spec)
{
    const LcOpFindConditionVector &conditions = spec->GetConditions();
    for (int i = 0; i < conditions.Size(); ++i)
        tkWrapperCore::DetachAll(conditions[i], nullptr);
}

// The order matters: the conditions and the selection are reached through spec, and a wrapper
// still attached after the delete would point at freed memory. Null is accepted and does nothing.
void tkOpFindSpec::DeleteOwned(LcOpFindSpec *spec)
{
    if (!spec)
        return;
    DetachConditions(spec);
    tkWrapperCore::DetachAll(spec->EditExplicitSelection(), nullptr);
    delete spec;
}

tkOpFindSpec::~tkOpFindSpec()
{
    // Lets go of the kept selection wrapper while the specification it looks into still exists.
    m_selection = LcAuPtr<IDispatch>();
}

LcOpFindSpec *tkOpFindSpec::Argument(IDispatch *object)
{
    return RefreshedArgument<tkOpFindSpec>(object, IID_ItkOpFindSpec);
}

void tkOpFindSpec::Refresh()
{
    if (m_epoch.Moved(GetLockRef()) && GetKernel() && IsPermanent(GetLockRef()))
        GetKernel()->EditExplicitSelection()->SelectNone();
}

// ReadKernel comes first so that its checks have passed before Refresh changes anything.
LcOpFindSpec *tkOpFindSpec::Read()
{
    LcOpFindSpec *spec = ReadKernel();
    Refresh();
    return spec;
}

HRESULT tkOpFindSpec::Conditions(IDispatch **result)
{
    // A null result pointer or a missing kernel is answered before the lambda runs, with a bare
    // result code and no error information. The lambda has its own Guard, so failures of the read
    // are reported under this object's identifiers.
    return tkMakeConditionsColl(
        this, GetKernel(),
        [&] {
            return Guard([&] {
                Read();
                return S_OK;
            });
        },
        result);
}

HRESULT tkOpFindSpec::put_selection(IDispatch *value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOpFindSpec *spec = WriteKernel(write);
        // Any clearing owed to a replaced scene is done before the new selection goes in; done
        // afterwards, it would empty that selection.
        Refresh();
        // A null argument is not an error here: it means searching everything.
        if (!value) {
            spec->SelectAll();
            return S_OK;
        }
        // A copy first: the argument may be this specification's own.
        LcOpSelection copy(*tkOpSelection::Argument(value));
        spec->SetExplicitSelection(copy);
        return S_OK;
    });
}

// Works without Guard, so every failure is a plain E_FAIL with no error information. A null result
// is allowed and just brings the kept wrapper up to date.
HRESULT tkOpFindSpec::get_selection(IDispatch **result)
{
    try {
        LcOpFindSpec *spec = GetKernel();
        const LcOcomLock *lock = GetLockRef().GetLock();
        if (!spec || !lock || !lock->IsValid())
            return E_FAIL;
        Refresh();
        // Resolving has to come before the explicit selection is fetched, because that is what the
        // wrapper shows to the caller.
        spec->EditSelection()->ResolveSelection(GetLockRef().GetState());
        LcOpSelection *resolved = spec->EditExplicitSelection();
        auto *kept = m_selection
                         ? dynamic_cast<tkOpSelection *>(static_cast<ItkOpSelection2 *>(m_selection.Get()))
                         : nullptr;
        // The same wrapper is handed out again as long as it shows this selection; one that shows
        // something else, or nothing, is replaced.
        if (!kept || kept->GetKernel() != resolved) {
            IDispatch *made = nullptr;
            // Made with false because the specification goes on owning the selection.
            if (!tkOpSelection::Make(resolved, GetLockRef(), false, &made))
                return E_FAIL;
            m_selection = LcAuPtr<IDispatch>::Adopt(made);
        }
        // m_selection keeps its own reference, so the caller's needs a separate AddRef.
        if (result) {
            *result = m_selection.Get();
            (*result)->AddRef();
        }
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT tkOpFindSpec::put_ResultDisjoint(VARIANT_BOOL value)
{
    // A write like every other: refused under a read-only lock.
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        WriteKernel(write)->SetResultDisjoint(value == VARIANT_TRUE ? 1 : 0);
        return S_OK;
    });
}

HRESULT tkOpFindSpec::get_ResultDisjoint(VARIANT_BOOL *result)
{
    return Guard([&] {
        *result = Read()->IsResultDisjoint() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT tkOpFindSpec::put_SearchMode(std::int32_t value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        WriteKernel(write)->SetSearchMode(static_cast<unsigned>(value));
        return S_OK;
    });
}

HRESULT tkOpFindSpec::get_SearchMode(std::int32_t *result)
{
    return Guard([&] {
        *result = static_cast<std::int32_t>(Read()->GetSearchMode());
        return S_OK;
    });
}

// ---------------------------------------------------------------------------
// The find

tkOpFind::~tkOpFind()
{
    // The find goes first (the base frees an owned one only after this), so
    // it must not keep pointing at the specification that goes with us.
    m_spec_view = LcAuPtr<IDispatch>();
    if (LcOpFind *find = GetKernel(); find && find->GetFindSpec() == &m_spec)
        find->SetFindSpec(nullptr);
    // m_spec is a member and is destroyed after this body ends, so the wrappers of its conditions,
    // of its selection and of itself have to be detached here.
    tkOpFindSpec::DetachConditions(&m_spec);
    tkWrapperCore::DetachAll(m_spec.EditExplicitSelection(), nullptr);
    tkWrapperCore::DetachAll(&m_spec, nullptr);
}

LcOpFind *tkOpFind::Read()
{
    LcOpFind *find = ReadKernel();
    if (m_epoch.Moved(GetLockRef()) && IsPermanent(GetLockRef())) {
        // The place of a search under way and the search selection are
        // links of the scene that went.
        find->Reset();
        m_spec.EditExplicitSelection()->SelectNone();
    }
    return find;
}

// After this the kernel find holds a raw pointer into this object; the destructor and Copy both
// allow for that. Any search under way loses its place.
void tkOpFind::Bind(LcOpFind *find)
{
    find->SetFindSpec(&m_spec);
    find->Reset();
}

HRESULT tkOpFind::put_FindSpec(IDispatch *value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        // Called for its checks alone; the kernel find itself is not changed here.
        WriteKernel(write);
        // Clears links of a replaced scene now, so that this does not happen to the new
        // specification later.
        Read();
        // Copied before anything is detached or overwritten, since the argument may be a view of
        // m_spec from get_FindSpec. A refused argument leaves m_spec as the caller's earlier calls
        // set it, apart from the clearing above.
        LcOpFindSpec copy(*tkOpFindSpec::Argument(value));
        // The conditions held so far go: their wrappers answer 513.
        tkOpFindSpec::DetachConditions(&m_spec);
        // Assigned in place: the address of m_spec stays the same, so a find bound to it stays
        // bound.
        m_spec = copy;
        return S_OK;
    });
}

// Shows the specification the kernel find is bound to, and answers E_FAIL when it is bound to
// none. Like get_selection it works without Guard and sets no error information.
HRESULT tkOpFind::get_FindSpec(IDispatch **result)
{
    try {
        if (!result)
            return E_POINTER;
        *result = nullptr;
        LcOpFind *find = GetKernel();
        const LcOcomLock *lock = GetLockRef().GetLock();
        if (!find || !lock || !lock->IsValid() || !find->GetFindSpec())
            return E_FAIL;
        auto *bound = const_cast<LcOpFindSpec *>(find->GetFindSpec());
        auto *kept = m_spec_view
                         ? dynamic_cast<tkOpFindSpec *>(static_cast<ItkOpFindSpec *>(m_spec_view.Get()))
                         : nullptr;
        if (!kept || kept->GetKernel() != bound) {
            tkOpFindSpec *w = nullptr;
            if (tkOpFindSpec::CreateInstance(&w) != S_OK)
                return E_FAIL;
            // Attached with false: the wrapper is a view and must not free the specification.
            w->Attach(bound, GetLockRef(), false);
            m_spec_view = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOpFindSpec *>(w));
        }
        *result = m_spec_view.Get();
        (*result)->AddRef();
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT tkOpFind::FindAll(IDispatch **result)
{
    HRESULT hr = Guard([&] {
        LcOpFind *find = Read();
        // Binding resets the find, so a search going on through Find does not survive a call to
        // FindAll.
        Bind(find);
        auto *found = new (std::nothrow) LcOpSelection;
        if (!found)
            return E_FAIL;
        // Every result code leaves a selection: no match, nothing that can
        // match and a cancelled search give what was found.
        find->FindAll(found);
        find->Reset();
        IDispatch *made = nullptr;
        // The selection is handed over with true, owned by its wrapper and under the permanent
        // lock. If no wrapper is made, ownership never passed and it is deleted here.
        if (!tkOpSelection::Make(found, GetLockRef().PermanentLockRef(), true, &made)) {
            delete found;
            return E_FAIL;
        }
        *result = made;
        return S_OK;
    });
    return hr;
}

// Meant for a loop that passes the same first variable each time: VARIANT_TRUE starts a search and
// is switched to VARIANT_FALSE, so the next call goes on from there. S_OK with a null result means
// that there is no further match.
HRESULT tkOpFind::Find(VARIANT_BOOL *first, VARIANT *match_data, IDispatch **result)
{
    return Guard([&] {
        LcOpFind *find = Read();
        *result = nullptr;
        LcOpFind::Result found;
        if (*first == VARIANT_TRUE) {
            *first = VARIANT_FALSE;
            Bind(find);
            found = find->FindFirst();
        } else {
            found = find->FindNext();
        }
        if (found != LcOpFind::eFOUND || !find->GetCurrentPath())
            return S_OK;
        IDispatch *path = nullptr;
        if (!tkMakePathObject(find->GetCurrentPath(), GetLockRef(), &path))
            return E_FAIL;
        // Holds the path so that the early return below releases it; Detach at the end passes the
        // reference to the caller.
        LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(path);
        // An argument left out arrives as VT_ERROR, and then no array is built.
        if (match_data && match_data->vt != VT_ERROR) {
            // One element per condition: the value the condition found on
            // this match, empty where it found none.
            int count = find->GetNumMatchingValues();
            LcAuVariant values;
            // The bound is a count and a lower index: three values with array base 1 get the
            // indices 1 to 3, with base 0 the indices 0 to 2.
            SAFEARRAYBOUND bound = {static_cast<unsigned>(count), GetArrayBase()};
            SAFEARRAY *array = SafeArrayCreate(VT_VARIANT, 1, &bound);
            if (!array)
                return E_FAIL;
            values.vt = VT_ARRAY | VT_VARIANT;
            values.parray = array;
            for (int i = 0; i < count; ++i) {
                LcAuVariant element;
                const LcOaData *data = find->GetMatchingValue(i);
                if (data && !DataToVariant(*data, &element))
                    VariantClear(&element);
                std::int32_t at = GetArrayBase() + i;
                // SafeArrayPutElement stores a copy, so element can go at the end of each pass.
                SafeArrayPutElement(array, &at, &element);
            }
            // VariantCopy frees what match_data held before and gives it an array of its own.
            VariantCopy(match_data, &values);
        }
        *result = held.Detach();
        return S_OK;
    });
}

HRESULT tkOpFind::Copy(VARIANT *result)
{
    return Guard([&] {
        // Reading first means that the copy is not made from links of a replaced scene.
        LcOpFind *find = Read();
        VariantInit(result);
        tkOpFind *copy = nullptr;
        auto *kernel = new (std::nothrow) LcOpFind(*find);
        // If the kernel copy failed, no wrapper is created and the delete acts on null; if the
        // wrapper failed, the kernel copy is freed here because nothing owns it yet.
        if (!kernel || CreateInstance(&copy) != S_OK) {
            delete kernel;
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        }
        copy->m_spec = m_spec;
        // A copy never points into this object, which may go first: bound
        // to its own copy of the specification when this find was bound to
        // its own (which starts its search afresh), else to none.
        kernel->SetFindSpec(find->GetFindSpec() == &m_spec ? &copy->m_spec : nullptr);
        // From here on the new wrapper owns the kernel find, under the permanent lock whatever
        // lock this object has.
        copy->Attach(kernel, GetLockRef().PermanentLockRef(), true);
        // Notes the current scene for the copy, so that its first Read does not take the scene as
        // moved and drop the place and selection just copied.
        copy->m_epoch.Note(GetLockRef());
        result->vt = VT_UNKNOWN;
        // The reference from CreateInstance goes to the caller with the variant, hence no AddRef.
        result->punkVal = static_cast<ItkOpFind *>(copy);
        return S_OK;
    });
}

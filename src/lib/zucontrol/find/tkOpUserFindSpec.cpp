/*
 * Exposes one level specification of a user tree as script properties, each a thin pass to a
 * kernel setter or getter. Setters run through Write, which holds a scoped write lock around the
 * change; number and flag getters run through ReadNumber and ReadFlag, so the access checks sit in
 * one place. Numbers are cast without a range check in either direction. The two static functions
 * at the top handle teardown, where wrappers of the conditions have to be detached before the
 * conditions are freed.
 */
#include "find/tkOpUserFindSpec.h"

#include "find/tkOpFindCondition.h"

namespace
{
const OLECHAR kNoText[] = {0};

// SysAllocString gives null when memory runs out. Throwing here keeps the getter from reporting
// success with a null text, and leaves the caller's `result` unwritten.
BSTR Checked(BSTR text)
{
    if (!text)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return text;
}
} // namespace

// Only the link between wrappers and conditions is cut; the conditions stay in the specification's
// vector. `spec` must not be null, which DeleteOwned checks before calling.
void tkOpUserFindSpec::DetachParts(LcOpUserFindSpec *spec)
{
    const LcOpFindConditionVector &conditions = spec->GetConditions();
    for (int i = 0; i < conditions.Size(); ++i)
        tkWrapperCore::DetachAll(conditions[i], nullptr);
}

void tkOpUserFindSpec::DeleteOwned(LcOpUserFindSpec *spec)
{
    if (!spec)
        return;
    // Must precede the delete: the conditions go with the specification, and a script may still
    // hold wrappers that point at them.
    DetachParts(spec);
    delete spec;
}

// `write` outlives the call to `change`, so the whole change happens under the lock. If
// WriteKernel throws, `change` is never run.
template <class Change>
HRESULT tkOpUserFindSpec::Write(Change &&change)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        change(WriteKernel(write));
        return S_OK;
    });
}

// The cast undoes the one in the setters: -1 is stored as the unsigned 4294967295 and comes back
// as -1.
template <class Get>
HRESULT tkOpUserFindSpec::ReadNumber(Get &&get, std::int32_t *result)
{
    return Guard([&] {
        *result = static_cast<std::int32_t>(get(ReadKernel()));
        return S_OK;
    });
}

// `get` supplies a plain truth value, and the result is then exactly VARIANT_TRUE (-1) or
// VARIANT_FALSE (0), whatever nonzero number the kernel uses for a set flag.
template <class Get>
HRESULT tkOpUserFindSpec::ReadFlag(Get &&get, VARIANT_BOOL *result)
{
    return Guard([&] {
        *result = get(ReadKernel()) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

// The enumerations are stored as given: a script may keep a number this
// build does not know, and reads it back unchanged.
HRESULT tkOpUserFindSpec::put_NameMode(std::int32_t value)
{
    return Write([&](LcOpUserFindSpec *s) {
        s->SetNameMode(static_cast<LcOpUserFindSpec::NameMode>(static_cast<unsigned>(value)));
    });
}
HRESULT tkOpUserFindSpec::get_NameMode(std::int32_t *result)
{
    return ReadNumber([](LcOpUserFindSpec *s) { return s->GetNameMode(); }, result);
}

HRESULT tkOpUserFindSpec::put_ExplicitName(BSTR value)
{
    // A null text is the empty text; the name ends at its first NUL.
    return Write([&](LcOpUserFindSpec *s) { s->SetExplicitName(value ? value : kNoText); });
}
HRESULT tkOpUserFindSpec::get_ExplicitName(BSTR *result)
{
    return Guard([&] {
        const unsigned short *name = ReadKernel()->GetExplicitName().GetString();
        *result = Checked(SysAllocString(name ? name : kNoText));
        return S_OK;
    });
}

HRESULT tkOpUserFindSpec::put_GroupMode(std::int32_t value)
{
    return Write([&](LcOpUserFindSpec *s) {
        s->SetGroupMode(static_cast<LcOpUserFindSpec::GroupMode>(static_cast<unsigned>(value)));
    });
}
HRESULT tkOpUserFindSpec::get_GroupMode(std::int32_t *result)
{
    return ReadNumber([](LcOpUserFindSpec *s) { return s->GetGroupMode(); }, result);
}

HRESULT tkOpUserFindSpec::put_TextFormatMode(std::int32_t value)
{
    return Write([&](LcOpUserFindSpec *s) {
        s->SetTextFormatMode(static_cast<LcOpUserFindSpec::TextFormatMode>(static_cast<unsigned>(value)));
    });
}
HRESULT tkOpUserFindSpec::get_TextFormatMode(std::int32_t *result)
{
    return ReadNumber([](LcOpUserFindSpec *s) { return s->GetTextFormatMode(); }, result);
}

// Sets the value alone; the mode is left to put_TextFormatMode, so a caller who needs both must
// make two calls. ExplicitIcon and IconMode are split the same way.
HRESULT tkOpUserFindSpec::put_ExplicitTextFormat(std::int32_t value)
{
    return Write([&](LcOpUserFindSpec *s) { s->SetExplicitTextFormatValue(static_cast<unsigned>(value)); });
}
HRESULT tkOpUserFindSpec::get_ExplicitTextFormat(std::int32_t *result)
{
    return ReadNumber([](LcOpUserFindSpec *s) { return s->GetExplicitTextFormatValue(); }, result);
}

HRESULT tkOpUserFindSpec::put_IconMode(std::int32_t value)
{
    return Write([&](LcOpUserFindSpec *s) {
        s->SetIconMode(static_cast<LcOpUserFindSpec::IconMode>(static_cast<unsigned>(value)));
    });
}
HRESULT tkOpUserFindSpec::get_IconMode(std::int32_t *result)
{
    return ReadNumber([](LcOpUserFindSpec *s) { return s->GetIconMode(); }, result);
}

HRESULT tkOpUserFindSpec::put_ExplicitIcon(std::int32_t value)
{
    return Write([&](LcOpUserFindSpec *s) { s->SetExplicitIconValue(static_cast<unsigned>(value)); });
}
HRESULT tkOpUserFindSpec::get_ExplicitIcon(std::int32_t *result)
{
    return ReadNumber([](LcOpUserFindSpec *s) { return s->GetExplicitIconValue(); }, result);
}

// The sub-paths flag is the boolean form of bit 0 of the search mode:
// True (bit clear) searches below the entry's paths, leaving them out.
HRESULT tkOpUserFindSpec::put_SelectionSubPaths(VARIANT_BOOL value)
{
    // Only VARIANT_TRUE itself counts as true: -1 stores 1, while 0 and any other number, 1
    // included, store 0. The other two flag setters compare in the same way.
    return Write([&](LcOpUserFindSpec *s) { s->SetSelectionSubPaths(value == VARIANT_TRUE ? 1 : 0); });
}
HRESULT tkOpUserFindSpec::get_SelectionSubPaths(VARIANT_BOOL *result)
{
    return ReadFlag([](LcOpUserFindSpec *s) { return s->IsSelectionSubPaths() != 0; }, result);
}

HRESULT tkOpUserFindSpec::put_SelectionDisjoint(VARIANT_BOOL value)
{
    return Write([&](LcOpUserFindSpec *s) { s->SetSelectionDisjoint(value == VARIANT_TRUE ? 1 : 0); });
}
HRESULT tkOpUserFindSpec::get_SelectionDisjoint(VARIANT_BOOL *result)
{
    return ReadFlag([](LcOpUserFindSpec *s) { return s->IsSelectionDisjoint() != 0; }, result);
}

HRESULT tkOpUserFindSpec::put_Continued(VARIANT_BOOL value)
{
    return Write([&](LcOpUserFindSpec *s) { s->SetContinued(value == VARIANT_TRUE ? 1 : 0); });
}
HRESULT tkOpUserFindSpec::get_Continued(VARIANT_BOOL *result)
{
    return ReadFlag([](LcOpUserFindSpec *s) { return s->IsContinued() != 0; }, result);
}

// The check is handed over as a callable that returns an HRESULT. ReadKernel is called in it only
// for its checks, and its pointer is dropped, since the kernel object is passed separately.
HRESULT tkOpUserFindSpec::Conditions(IDispatch **result)
{
    return tkMakeConditionsColl(
        this, GetKernel(),
        [&] {
            return Guard([&] {
                ReadKernel();
                return S_OK;
            });
        },
        result);
}

// Replaces the whole mode, bit 0 included, so a put here also changes what SelectionSubPaths
// reads. A caller who wants to keep that flag has to carry the bit over from get_SearchMode.
HRESULT tkOpUserFindSpec::put_SearchMode(std::int32_t value)
{
    return Write([&](LcOpUserFindSpec *s) { s->SetSearchMode(static_cast<unsigned>(value)); });
}
HRESULT tkOpUserFindSpec::get_SearchMode(std::int32_t *result)
{
    return ReadNumber([](LcOpUserFindSpec *s) { return s->GetSearchMode(); }, result);
}

/*
 * Gives scripts access to one interference test: its settings, selections, results and the command
 * that runs it. Getters mostly read the kernel test through ReadKernel inside Guard. Setters take
 * a scoped write lock and reach the test through WriteKernel, many of them by way of Change, which
 * also decides whether the test's Changed is called. The selection getters use a two-slot cache of
 * wrappers instead. Before results or an owned test are freed, LcOcomCollidorModules detaches the
 * wrappers over them.
 */
#include "interference/tkOcdCollidorTest.h"

#include "element/LcOpCollidorElement.h"
#include "find/tkOpSelection.h"
#include "interference/LcOcomCollidorModules.h"
#include "interference/tkTestResultsColl.h"

namespace
{

const unsigned short kEmpty[] = {0};

// A BSTR as the kernel's text: a null BSTR is the empty text.
const unsigned short *Text(const unsigned short *value)
{
    return value ? value : kEmpty;
}

// VARIANT_TRUE is -1, not 1, so a plain conversion from bool would give a value that fails a
// comparison with VARIANT_TRUE, such as those in the setters below.
VARIANT_BOOL Bool(bool value)
{
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// Test types and the two views of them.
constexpr std::int32_t kHard = LcOcdCollidorTest::eHARD;
constexpr std::int32_t kHardConservative = LcOcdCollidorTest::eHARD_CONSERVATIVE;
constexpr std::int32_t kClearance = LcOcdCollidorTest::eCLEARANCE;
// The two views share the single field m_test_type. ToleranceType reads 1 for a clearance test and
// IntersectionMethod reads 1 for a conservative one, so they can never both be 1 for the same
// test; a plain hard test reads 0 in both.
constexpr std::int32_t kToleranceClearance = 1;
constexpr std::int32_t kMethodFacetTouch = 1;

} // namespace

tkOcdCollidorTest::~tkOcdCollidorTest()
{
    // The loop variable is a reference to the slot, so clearing it empties the cache itself. Each
    // filled slot holds one reference of its own.
    for (IDispatch *&cached : m_selection_cache)
        if (cached) {
            cached->Release();
            cached = nullptr;
        }
}

void tkOcdCollidorTest::DeleteOwned(LcOcdCollidorTest *test)
{
    // Must come before the delete, because RetireTest walks the test's results and selections to
    // find the wrappers to detach.
    LcOcomCollidorModules::RetireTest(test);
    delete test;
}

// Makes a test that belongs to its wrapper until a tests collection adopts it. A missing module
// throws, while a wrapper that cannot be created gives null.
IUnknown *tkOcdCollidorTest::NewStandalone(const LcOcomLockRef &permanent)
{
    LcOcdCollidorTest *test = LcOcomCollidorModules::NewTest();
    if (!test)
        throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
    tkOcdCollidorTest *w = nullptr;
    if (CreateInstance(&w) != S_OK) {
        // No wrapper owns the test yet, so it is freed here.
        delete test;
        return nullptr;
    }
    w->Attach(test, permanent, true);
    return static_cast<ItkOcdCollidorTest2 *>(w);
}

// Runs one edit under the write lock. Changed is called after the edit, so it sees the new value;
// callers pass false when the edit does its own bookkeeping or does not call for it.
template <class Set>
HRESULT tkOcdCollidorTest::Change(Set &&set, bool changed)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOcdCollidorTest *test = WriteKernel(write);
        set(test);
        if (changed)
            test->Changed();
        return S_OK;
    });
}

HRESULT tkOcdCollidorTest::ClearResults()
{
    return Change(
        [](LcOcdCollidorTest *test) {
            // The wrappers are detached while the results still exist; after ClearResults their
            // pointers would lead to freed memory.
            LcOcomCollidorModules::RetireResults(test);
            test->ClearResults();
        },
        false);
}

HRESULT tkOcdCollidorTest::RemoveResolved()
{
    return Change(
        [](LcOcdCollidorTest *test) {
            // With true, only results whose status is resolved are retired, so wrappers of the
            // remaining results stay usable.
            LcOcomCollidorModules::RetireResults(test, true);
            test->RemoveResolved();
        },
        false);
}

// Runs the test at a one-based position in the state's element, which need not be the test this
// wrapper holds. The second argument is not used.
HRESULT tkOcdCollidorTest::RunTest(std::int32_t test_ndx, VARIANT)
{
    return Guard([&] {
        // Called for its checks alone; the test it returns is not needed.
        ReadKernel();
        LcOpPlugin *plugin = LcOcomCollidorModules::Plugin();
        if (!plugin)
            throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
        LcOpState *state = GetLockRef().GetState();
        // The run replaces the results of the element's test at that
        // position: their wrappers let go first.
        if (LcOpCollidorElement *element = LcOcomCollidorModules::Element(state)) {
            const auto &tests = element->GetTests();
            // This range check guards only the lookup. An index outside it retires nothing but
            // still goes to the plug-in, whose answer decides the outcome.
            if (test_ndx >= 1 && test_ndx <= tests.Size())
                LcOcomCollidorModules::RetireResults(tests[test_ndx - 1]);
        }
        // The plug-in counts from zero: test_ndx 3 retires tests[2] above and sends 2 here. An
        // answer of 0 is turned into an error.
        if (!LcOcomCollidorModules::Command(plugin, state, 0, static_cast<std::intptr_t>(test_ndx) - 1))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return S_OK;
    });
}

HRESULT tkOcdCollidorTest::results(IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    // No test, no collection: a plain failure without error information.
    if (!GetKernel())
        return E_FAIL;
    // The collection is built directly over the test's own result vector and shares this wrapper's
    // lock. A null collection means it could not be made; otherwise the fill's own code is
    // returned along with it.
    return Guard([&]() -> HRESULT {
        LcOcdCollidorTest *test = ReadKernel();
        HRESULT fill = S_OK;
        LcAuPtr<IDispatch> made = tkTestResultsColl::Make(&test->m_results, GetLockRef(), &fill);
        if (!made)
            return E_OUTOFMEMORY;
        *result = made.Detach();
        return fill;
    });
}

HRESULT tkOcdCollidorTest::get_Modified(VARIANT_BOOL *result)
{
    return Guard([&] {
        *result = Bool(ReadKernel()->m_modified != 0);
        return S_OK;
    });
}

HRESULT tkOcdCollidorTest::get_NumNewResults(std::int32_t *result)
{
    return Guard([&] {
        *result = ReadKernel()->GetNumNewResults();
        return S_OK;
    });
}

HRESULT tkOcdCollidorTest::get_CollidorsIgnored(std::int32_t *result)
{
    // The test keeps no count of what its rules left out; the member
    // answers the rules themselves, as IgnoreRuleFlags does.
    return get_IgnoreRuleFlags(result);
}

HRESULT tkOcdCollidorTest::get_name(BSTR *result)
{
    return Guard([&] {
        *result = SysAllocString(Text(ReadKernel()->m_name.GetString()));
        // SysAllocString makes a copy that the caller must free. Text turns a missing name into an
        // empty string first.
        return S_OK;
    });
}

HRESULT tkOcdCollidorTest::put_name(BSTR value)
{
    return Change(
        [&](LcOcdCollidorTest *test) {
            test->m_name = Text(value);
            // Renaming marks the test modified directly and passes false, so Changed is not called
            // for a mere change of name.
            test->m_modified = 1;
        },
        false);
}

HRESULT tkOcdCollidorTest::get_status(std::int32_t *result)
{
    return Guard([&] {
        *result = ReadKernel()->m_status;
        return S_OK;
    });
}

HRESULT tkOcdCollidorTest::put_status(std::int32_t value)
{
    return Change(
        [&](LcOcdCollidorTest *test) {
            test->m_status = value;
            // Handled like the name: the modified mark is set without calling Changed.
            test->m_modified = 1;
        },
        false);
}

HRESULT tkOcdCollidorTest::get_ToleranceType(std::int32_t *result)
{
    return Guard([&] {
        *result = ReadKernel()->m_test_type == kClearance ? kToleranceClearance : 0;
        return S_OK;
    });
}

// Value 1 selects clearance and any other value counts as 0. Written without Change because
// Changed must run only in the branches that set the type. A conservative test given 0 stays as it
// is, but given 1 and then 0 it ends up plain hard, as the field cannot remember the earlier type.
HRESULT tkOcdCollidorTest::put_ToleranceType(std::int32_t value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOcdCollidorTest *test = WriteKernel(write);
        if (value == kToleranceClearance) {
            test->m_test_type = kClearance;
            test->Changed();
        } else if (test->m_test_type != kHard && test->m_test_type != kHardConservative) {
            // Hard, keeping a conservative test conservative.
            test->m_test_type = kHard;
            test->Changed();
        }
        return S_OK;
    });
}

// Returns the wrapper of one selection, reusing the last one where possible so that repeated reads
// give the same object. It works without Guard: failures, thrown ones included, come back as plain
// E_FAIL.
HRESULT tkOcdCollidorTest::CachedSelection(int which, IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    try {
        LcOcdCollidorTest *test = GetKernel();
        LcOpState *state = GetLockRef().GetState();
        // GetKernel is used here rather than ReadKernel, so the lock is checked by hand before the
        // test is touched.
        if (!test || !GetLockRef().GetLock() || !GetLockRef().GetLock()->IsValid())
            return E_FAIL;
        LcOpFindSelection &find = which == 0 ? test->m_selection1 : test->m_selection2;
        // Resolving comes before the explicit selection is fetched, so the wrapper shows what the
        // search finds in this state.
        if (state)
            find.ResolveSelection(state);
        auto *resolved = const_cast<LcOpSelection *>(&find.GetExplicitSelection());
        IDispatch *&cached = m_selection_cache[which];
        if (cached) {
            // Reused while it is still bound to this very selection.
            const tkWrapperCore *core = tkWrapperCore::Of(cached);
            if (core && core->IsUsable() && core->GetKernelObject() == resolved) {
                cached->AddRef();
                *result = cached;
                return S_OK;
            }
        }
        IDispatch *made = nullptr;
        // The old wrapper is released only after a new one exists, so a failure here leaves the
        // slot as it was.
        if (!tkOpSelection::Make(resolved, GetLockRef(), false, &made))
            return E_FAIL;
        if (cached)
            cached->Release();
        cached = made;
        // The reference from Make stays with the cache; this second one belongs to the caller.
        cached->AddRef();
        *result = cached;
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

// Leaves the cached wrapper alone. The next read compares its kernel object with the current
// selection and replaces it if they differ.
HRESULT tkOcdCollidorTest::PutSelection(int which, IDispatch *value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOcdCollidorTest *test = WriteKernel(write);
        if (!value)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        const LcOpSelection *selection = tkOpSelection::Argument(value);
        (which == 0 ? test->m_selection1 : test->m_selection2).SetExplicitSelection(*selection);
        test->Changed();
        return S_OK;
    });
}

HRESULT tkOcdCollidorTest::get_Selection1(IDispatch **result)
{
    return CachedSelection(0, result);
}

HRESULT tkOcdCollidorTest::put_Selection1(IDispatch *value)
{
    return PutSelection(0, value);
}

HRESULT tkOcdCollidorTest::get_Selection2(IDispatch **result)
{
    return CachedSelection(1, result);
}

HRESULT tkOcdCollidorTest::put_Selection2(IDispatch *value)
{
    return PutSelection(1, value);
}

HRESULT tkOcdCollidorTest::get_SelfIntersect1(VARIANT_BOOL *result)
{
    return Guard([&] {
        *result = Bool(ReadKernel()->m_self_intersect1 != 0);
        return S_OK;
    });
}

// Only VARIANT_TRUE switches the flag on; any other value, 1 included, stores 0.
HRESULT tkOcdCollidorTest::put_SelfIntersect1(VARIANT_BOOL value)
{
    return Change([&](LcOcdCollidorTest *test) { test->m_self_intersect1 = value == VARIANT_TRUE ? 1 : 0; },
                  true);
}

HRESULT tkOcdCollidorTest::get_SelfIntersect2(VARIANT_BOOL *result)
{
    return Guard([&] {
        *result = Bool(ReadKernel()->m_self_intersect2 != 0);
        return S_OK;
    });
}

HRESULT tkOcdCollidorTest::put_SelfIntersect2(VARIANT_BOOL value)
{
    return Change([&](LcOcdCollidorTest *test) { test->m_self_intersect2 = value == VARIANT_TRUE ? 1 : 0; },
                  true);
}

HRESULT tkOcdCollidorTest::get_Tolerance(double *result)
{
    return Guard([&] {
        *result = ReadKernel()->m_tolerance;
        return S_OK;
    });
}

// Passes true, as the other tolerance setters do, so Changed runs even when the value is the same
// as before.
HRESULT tkOcdCollidorTest::put_Tolerance(double value)
{
    return Change([&](LcOcdCollidorTest *test) { test->m_tolerance = value; }, true);
}

HRESULT tkOcdCollidorTest::get_IsRelTouchTolerance(VARIANT_BOOL *result)
{
    return Guard([&] {
        *result = Bool(ReadKernel()->m_rel_touch != 0);
        return S_OK;
    });
}

HRESULT tkOcdCollidorTest::put_IsRelTouchTolerance(VARIANT_BOOL value)
{
    return Change([&](LcOcdCollidorTest *test) { test->m_rel_touch = value == VARIANT_TRUE ? 1 : 0; }, true);
}

HRESULT tkOcdCollidorTest::get_RelTouchTolerance(double *result)
{
    return Guard([&] {
        *result = ReadKernel()->m_rel_touch_tolerance;
        return S_OK;
    });
}

HRESULT tkOcdCollidorTest::put_RelTouchTolerance(double value)
{
    return Change([&](LcOcdCollidorTest *test) { test->m_rel_touch_tolerance = value; }, true);
}

HRESULT tkOcdCollidorTest::get_AbsTouchTolerance(double *result)
{
    return Guard([&] {
        *result = ReadKernel()->m_abs_touch_tolerance;
        return S_OK;
    });
}

HRESULT tkOcdCollidorTest::put_AbsTouchTolerance(double value)
{
    return Change([&](LcOcdCollidorTest *test) { test->m_abs_touch_tolerance = value; }, true);
}

HRESULT tkOcdCollidorTest::get_IntersectionMethod(std::int32_t *result)
{
    return Guard([&] {
        *result = ReadKernel()->m_test_type == kHardConservative ? kMethodFacetTouch : 0;
        return S_OK;
    });
}

// The counterpart of put_ToleranceType. Value 1 turns a clearance test into a conservative one,
// after which ToleranceType reads 0. Any other value turns a conservative test into a plain hard
// one and leaves clearance tests alone.
HRESULT tkOcdCollidorTest::put_IntersectionMethod(std::int32_t value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOcdCollidorTest *test = WriteKernel(write);
        if (value == kMethodFacetTouch) {
            test->m_test_type = kHardConservative;
            test->Changed();
        } else if (test->m_test_type != kHard && test->m_test_type != kClearance) {
            // Facet, keeping a clearance test a clearance test.
            test->m_test_type = kHard;
            test->Changed();
        }
        return S_OK;
    });
}

HRESULT tkOcdCollidorTest::get_IgnoreRuleFlags(std::int32_t *result)
{
    return Guard([&] {
        *result = static_cast<std::int32_t>(ReadKernel()->GetIgnoreRulesTK3());
        return S_OK;
    });
}

// Uses the setter that pairs with the getter's GetIgnoreRulesTK3, so flags are read and written in
// the same form.
HRESULT tkOcdCollidorTest::put_IgnoreRuleFlags(std::int32_t value)
{
    return Change([&](LcOcdCollidorTest *test) { test->SetIgnoreRulesTK3(value); }, false);
}

// A null BSTR stores the empty text, which clears the custom name.
HRESULT tkOcdCollidorTest::put_CustomTestName(BSTR value)
{
    return Change([&](LcOcdCollidorTest *test) { test->m_custom_test_name = Text(value); }, false);
}

HRESULT tkOcdCollidorTest::get_CustomTestName(BSTR *result)
{
    return Guard([&] {
        *result = SysAllocString(Text(ReadKernel()->m_custom_test_name.GetString()));
        return S_OK;
    });
}

// Sets the shared field directly, so both views change at once. The value is stored as given: one
// that is none of the three named types reads 0 in both views, and writing 0 to either view then
// makes the test plain hard.
HRESULT tkOcdCollidorTest::put_TestType(std::int32_t value)
{
    return Change([&](LcOcdCollidorTest *test) { test->m_test_type = value; }, true);
}

HRESULT tkOcdCollidorTest::get_TestType(std::int32_t *result)
{
    return Guard([&] {
        *result = ReadKernel()->m_test_type;
        return S_OK;
    });
}

/*
 * Gives scripts and hosts the review's interference element: its tests, and the operations that
 * clear, prune or run all of them together. Make attaches a wrapper that does not own the element,
 * under a lock tied to the element's class and state. Each operation that drops results first
 * calls RetireResults, so that result wrappers let go while their results still exist. Clearing
 * and pruning open a write only if a result would really go.
 */
#include "interference/tkOpCollidorElement.h"

#include "interference/LcOcomCollidorModules.h"
#include "interference/tkCollidorTestsColl.h"
#include "result/LcOcdTestResult.h"

LcAuPtr<IDispatch> tkOpCollidorElement::Make(LcOpState *state)
{
    const LcOpElementClass *elementClass = LcOcomCollidorModules::ElementClass();
    LcOpCollidorElement *element = elementClass ? LcOcomCollidorModules::Element(state) : nullptr;
    if (!element)
        throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
    tkOpCollidorElement *w = nullptr;
    if (CreateInstance(&w) != S_OK)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    // Adopted at once, so the wrapper is released if building the lock or attaching throws.
    LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOpCollidorElement *>(w));
    LcOcomLockRef lock(elementClass, state, 0);
    w->Attach(element, lock, false);
    return held;
}

namespace
{

// Whether any test holds a result that `drop` would take away.
template <class Drop>
bool AnyResult(const LcOpCollidorElement *element, Drop drop)
{
    // Empty slots among tests and results are skipped, and the first match ends the search.
    for (int i = 0; i < element->GetTests().Size(); ++i)
        if (const LcOcdCollidorTest *test = element->GetTests()[i])
            for (int r = 0; r < test->m_results.Size(); ++r)
                if (test->m_results[r] && drop(*test->m_results[r]))
                    return true;
    return false;
}

} // namespace

HRESULT tkOpCollidorElement::ClearResults()
{
    return Guard([&] {
        // Nothing to drop is no change of the review: the element is left
        // without a write, so the document does not count as modified.
        GetLockRef().Check(LcOcomLock::eCHECK_VALID | LcOcomLock::eCHECK_WRITABLE);
        if (!AnyResult(ReadKernel(), [](const LcOcdTestResult &) { return true; }))
            return S_OK;
        LcOcomScopedLockRef write(GetLockRef());
        LcOpCollidorElement *element = WriteKernel(write);
        for (int i = 0; i < element->GetTests().Size(); ++i)
            if (LcOcdCollidorTest *test = element->EditTests()[i]) {
                // Must come before ClearResults; afterwards the wrappers would still point at
                // results that are gone.
                LcOcomCollidorModules::RetireResults(test);
                test->ClearResults();
            }
        return S_OK;
    });
}

HRESULT tkOpCollidorElement::RemoveResolved()
{
    return Guard([&] {
        // Checked even when nothing is resolved, so the answer for a review that cannot be written
        // does not depend on its results.
        GetLockRef().Check(LcOcomLock::eCHECK_VALID | LcOcomLock::eCHECK_WRITABLE);
        if (!AnyResult(ReadKernel(),
                       [](const LcOcdTestResult &r) { return r.m_status == LcOcdTestResult::eRESOLVED; }))
            return S_OK;
        LcOcomScopedLockRef write(GetLockRef());
        LcOpCollidorElement *element = WriteKernel(write);
        for (int i = 0; i < element->GetTests().Size(); ++i)
            if (LcOcdCollidorTest *test = element->EditTests()[i]) {
                // Passed true, unlike in ClearResults, because only resolved results go: of three
                // results with one resolved, the other two stay.
                LcOcomCollidorModules::RetireResults(test, true);
                test->RemoveResolved();
            }
        return S_OK;
    });
}

HRESULT tkOpCollidorElement::RunAllTests(VARIANT)
{
    return Guard([&] {
        LcOpCollidorElement *element = ReadKernel();
        LcOpPlugin *plugin = LcOcomCollidorModules::Plugin();
        // Tested before any wrapper is retired, so without the plug-in the existing results remain
        // usable.
        if (!plugin)
            throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
        for (int i = 0; i < element->GetTests().Size(); ++i)
            LcOcomCollidorModules::RetireResults(element->GetTests()[i]);
        // A zero answer is a failure. The wrappers have been retired by then and stay so.
        if (!LcOcomCollidorModules::Command(plugin, GetLockRef().GetState(), 1, 0))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return S_OK;
    });
}

HRESULT tkOpCollidorElement::Tests(IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!GetKernel())
        return E_FAIL;
    return Guard([&]() -> HRESULT {
        LcOpCollidorElement *element = ReadKernel();
        HRESULT fill = S_OK;
        // The collection gets the address of the element's own list and shares this wrapper's
        // lock, so it works on the live tests and not on a copy.
        LcAuPtr<IDispatch> made = tkCollidorTestsColl::Make(&element->EditTests(), GetLockRef(), &fill);
        if (!made)
            return E_OUTOFMEMORY;
        *result = made.Detach();
        return fill;
    });
}

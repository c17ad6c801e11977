// The interference tests' two collections: the element's tests and a
// test's results.
#include "interference/LcOcomCollidorModules.h"
#include "interference/tkCollidorTestsColl.h"
#include "interference/tkOcdCollidorTest.h"
#include "interference/tkOcdTestResult.h"
#include "interference/tkTestResultsColl.h"

LcAuPtr<IDispatch> tkTestResultsColl::Make(LcUOwnPtrVector<LcOcdTestResult> *results,
                                           const LcOcomLockRef &lock, HRESULT *fill)
{
    return MakeOver(results, lock, fill);
}

HRESULT tkTestResultsColl::FillItems()
{
    // Watches the vector itself, the same address that RetireTest reports through
    // tkContainerWatch::Gone.
    Watch(Results());
    if (!Results())
        return E_FAIL;
    for (int i = 0; i < Results()->Size(); ++i) {
        LcOcdTestResult *result = (*Results())[i];
        tkOcdTestResult *w = nullptr;
        if (!result || tkOcdTestResult::CreateInstance(&w) != S_OK)
            return E_FAIL;
        // The wrapper does not own the result (false): the test's vector does.
        w->Attach(result, m_lock, false);
        // Adopt takes over the reference from CreateInstance, so the loop gives it back at the end
        // of each round, after the item is cached.
        LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOcdTestResult *>(w));
        CacheItem(held.Get());
    }
    return S_OK;
}

std::int32_t tkTestResultsColl::LiveCount() const
{
    return Results() ? Results()->Size() : 0;
}

// Needs an index below LiveCount. That also covers a missing vector, for which LiveCount answers
// 0.
const void *tkTestResultsColl::LiveElement(std::int32_t index) const
{
    return (*Results())[index];
}

LcAuPtr<IDispatch> tkCollidorTestsColl::Make(LcUOwnPtrVector<LcOcdCollidorTest> *tests,
                                             const LcOcomLockRef &lock, HRESULT *fill)
{
    return MakeOver(tests, lock, fill);
}

HRESULT tkCollidorTestsColl::FillItems()
{
    Watch(Tests());
    if (!Tests())
        return E_FAIL;
    for (int i = 0; i < Tests()->Size(); ++i) {
        LcOcdCollidorTest *test = (*Tests())[i];
        tkOcdCollidorTest *w = nullptr;
        if (!test || tkOcdCollidorTest::CreateInstance(&w) != S_OK)
            return E_FAIL;
        // Not owned either: the element's vector keeps and frees the test.
        w->Attach(test, m_lock, false);
        LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOcdCollidorTest2 *>(w));
        CacheItem(held.Get());
    }
    return S_OK;
}

HRESULT tkCollidorTestsColl::ClearItems()
{
    auto *tests = static_cast<LcUOwnPtrVector<LcOcdCollidorTest> *>(EditContainer());
    // The wrappers must let go before Clear destroys the tests, since RetireTest still reads each
    // test's results and selections.
    for (int i = 0; i < tests->Size(); ++i)
        LcOcomCollidorModules::RetireTest((*tests)[i]);
    tests->Clear();
    m_items.clear();
    return S_OK;
}

// Takes one test out of the vector and its item out of the cache, both at the same zero-based
// position.
HRESULT tkCollidorTestsColl::RemoveItem(std::int32_t position)
{
    auto *tests = static_cast<LcUOwnPtrVector<LcOcdCollidorTest> *>(EditContainer());
    // Resync comes before the range check and the edit, because one position is used for both the
    // tests and m_items and the two must match.
    Resync();
    if (position >= tests->Size())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    LcOcomCollidorModules::RetireTest((*tests)[position]);
    tests->Erase(tests->Begin() + position);
    m_items.erase(m_items.begin() + position);
    return S_OK;
}

HRESULT tkCollidorTestsColl::InsertItem(std::int32_t position, IUnknown *object)
{
    auto *tests = static_cast<LcUOwnPtrVector<LcOcdCollidorTest> *>(EditContainer());
    Resync();
    // A position equal to the size is allowed here and appends. With three tests, insertion
    // accepts up to 3 but removal only up to 2.
    if (position > tests->Size())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    LcAuVariant item;
    // The position is checked first, so a bad index leaves the standalone test with its wrapper.
    LcOcdCollidorTest *test = Adopt<tkOcdCollidorTest>(object, &item);
    if (!tests->InsertOwn(tests->Begin() + position, test))
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    // The variant filled by Adopt goes in at the test's position, which keeps items and tests in
    // step.
    m_items.insert(m_items.begin() + position, item);
    return S_OK;
}

std::int32_t tkCollidorTestsColl::LiveCount() const
{
    return Tests() ? Tests()->Size() : 0;
}

const void *tkCollidorTestsColl::LiveElement(std::int32_t index) const
{
    return (*Tests())[index];
}

// tkOcdCollidorTest: an interference test for scripts and hosts — its name,
// the two sets of items with their self-intersection flags, the test type
// and its tolerances, the ignore rules, and its results.
//
// One stored number, the test type, stands behind TestType, ToleranceType
// (clearance or hard) and IntersectionMethod (hard conservative or facet).
// A test the state's factory made is owned by its wrapper under the state's
// permanent lock until a tests collection adopts it; one listed by a
// collection belongs to the review's interference element and shares the
// collection's lock. When a test is removed from the element its wrappers
// let go and answer 513.
#pragma once

#include "ItkOcdCollidorTest2.h"
#include "test/LcOcdCollidorTest.h"
#include "wrapper/tkWrapper.h"

// {09A345FE-A143-423C-8E74-709D66F1F2B2}: the test's first interface, which
// the extension repeats.
constexpr IID IID_ItkOcdCollidorTest = {
    0x09A345FE, 0xA143, 0x423C, {0x8E, 0x74, 0x70, 0x9D, 0x66, 0xF1, 0xF2, 0xB2}};

class tkOcdCollidorTest : public tkWrapper<tkOcdCollidorTest, ItkOcdCollidorTest2, LcOcdCollidorTest>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOcdCollidorTest";
    static constexpr const char *kKernelType = "LcOcdCollidorTest";
    static constexpr bool kCopyable = false;
    static const LcAuMemberTable &Table() { return kItkOcdCollidorTest2Table; }
    static bool AnswersBase(REFIID iid) { return iid == IID_ItkOcdCollidorTest; }

    tkOcdCollidorTest() : tkWrapper(Table()) {}
    ~tkOcdCollidorTest() override;

    // Frees an owned test and lets every wrapper of its results go first.
    static void DeleteOwned(LcOcdCollidorTest *test);
    // A new default test owned by a new wrapper under `permanent`; throws
    // 511 when the interference modules are missing.
    static IUnknown *NewStandalone(const LcOcomLockRef &permanent);

    HRESULT ClearResults() override;
    HRESULT RemoveResolved() override;
    HRESULT RunTest(std::int32_t test_ndx, VARIANT ovProgress) override;
    HRESULT results(IDispatch **result) override;
    HRESULT get_Modified(VARIANT_BOOL *result) override;
    HRESULT get_NumNewResults(std::int32_t *result) override;
    HRESULT get_CollidorsIgnored(std::int32_t *result) override;
    HRESULT get_name(BSTR *result) override;
    HRESULT put_name(BSTR value) override;
    HRESULT get_status(std::int32_t *result) override;
    HRESULT put_status(std::int32_t value) override;
    HRESULT get_ToleranceType(std::int32_t *result) override;
    HRESULT put_ToleranceType(std::int32_t value) override;
    HRESULT get_Selection1(IDispatch **result) override;
    HRESULT put_Selection1(IDispatch *value) override;
    HRESULT get_Selection2(IDispatch **result) override;
    HRESULT put_Selection2(IDispatch *value) override;
    HRESULT get_SelfIntersect1(VARIANT_BOOL *result) override;
    HRESULT put_SelfIntersect1(VARIANT_BOOL value) override;
    HRESULT get_SelfIntersect2(VARIANT_BOOL *result) override;
    HRESULT put_SelfIntersect2(VARIANT_BOOL value) override;
    HRESULT get_Tolerance(double *result) override;
    HRESULT put_Tolerance(double value) override;
    HRESULT get_IsRelTouchTolerance(VARIANT_BOOL *result) override;
    HRESULT put_IsRelTouchTolerance(VARIANT_BOOL value) override;
    HRESULT get_RelTouchTolerance(double *result) override;
    HRESULT put_RelTouchTolerance(double value) override;
    HRESULT get_AbsTouchTolerance(double *result) override;
    HRESULT put_AbsTouchTolerance(double value) override;
    HRESULT get_IntersectionMethod(std::int32_t *result) override;
    HRESULT put_IntersectionMethod(std::int32_t value) override;
    HRESULT get_IgnoreRuleFlags(std::int32_t *result) override;
    HRESULT put_IgnoreRuleFlags(std::int32_t value) override;
    HRESULT put_CustomTestName(BSTR value) override;
    HRESULT get_CustomTestName(BSTR *result) override;
    HRESULT put_TestType(std::int32_t value) override;
    HRESULT get_TestType(std::int32_t *result) override;

private:
    // The cached wrapper of selection 1 or 2 (step of Selection1/2 get).
    HRESULT CachedSelection(int which, IDispatch **result);
    HRESULT PutSelection(int which, IDispatch *value);
    // A change of a setting under the kernel lock; `changed` calls Changed.
    template <class Set>
    HRESULT Change(Set &&set, bool changed);

    IDispatch *m_selection_cache[2] = {nullptr, nullptr};
};

// LcOcdCollidorTest: one interference test: two sets of items tested
// against each other (and each against itself when asked), how (the test
// type and its tolerances), which pairs to leave out (ignore rules), and the
// results of its last run.
//
// The automation layer reads and writes the members directly and reaches
// the operations through the virtual table, so it needs none of this
// library's symbols; it makes tests through LcOcdCollidorTestCreate, which
// it finds by name when it loads the library.
//
// Run gathers each selected item's triangles in world coordinates from its
// fragments and hands them to LcOcdCollider. A result that joins the same
// two items as one of the previous run keeps that result's review data
// (name, status, approval, viewpoint, comments).
#pragma once

#include <cstdint>
#include <ctime>

#include "container/LcUOwnPtrVector.h"
#include "find/LcOpFindSelection.h"
#include "result/LcOcdTestResult.h"
#include "string/LcUWideString.h"

class LcOpModelAction;
class LcOpState;
class LcUReadStream;
class LcUWriteStream;

class LcOcdCollidorTest
{
public:
    enum Type
    {
        eHARD = 0,
        eHARD_CONSERVATIVE = 1,
        eCLEARANCE = 2,
        eDUPLICATE = 3,
        eCUSTOM = 4
    };
    enum Status
    {
        eNEW = 0,     // never run
        eOLD = 1,     // changed since its last run
        ePARTIAL = 2, // its last run stopped early
        eOK = 3       // its results are those of its settings
    };
    // Ignore-rule bits.
    enum Ignore : long
    {
        eIGNORE_NONE = 0,
        eIGNORE_LAYER = 2,
        eIGNORE_PARTITION = 4,
        eIGNORE_GROUP = 8
    };

    // The clock that stamps new results; tests set their own.
    using Clock = std::int64_t (*)();

    LcOcdCollidorTest();
    LcOcdCollidorTest(const LcOcdCollidorTest &other);
    LcOcdCollidorTest &operator=(const LcOcdCollidorTest &other);
    virtual ~LcOcdCollidorTest();

    virtual void ClearResults();
    // Drops the results whose status is resolved.
    virtual void RemoveResolved();
    // After a setting changed: modified, and a test that ran is now old.
    virtual void Changed();
    virtual int GetNumNewResults() const;
    virtual long GetIgnoreRulesTK3() const { return m_ignore_rules; }
    virtual void SetIgnoreRulesTK3(long flags) { m_ignore_rules = flags; }
    // Runs the test on the state's model; 0 when the state has no model.
    virtual int Run(LcOpState *state);
    virtual void UpdateModel(LcOpModelAction *action);

    void WriteContents(LcUWriteStream *stream) const;
    // 0 when the stream failed or a count is beyond reason; the test then
    // holds what was read so far.
    int ReadContents(LcUReadStream *stream, unsigned version);

    static void SetClock(Clock clock);
    static std::int64_t Now();

    LcUWideString m_name;
    std::int32_t m_test_type = eHARD;
    std::int32_t m_status = eNEW;
    std::int32_t m_modified = 0;
    LcUOwnPtrVector<LcOcdTestResult> m_results;
    LcOpFindSelection m_selection1;
    std::int32_t m_self_intersect1 = 0;
    LcOpFindSelection m_selection2;
    std::int32_t m_self_intersect2 = 0;
    double m_tolerance = 0.0;
    std::int32_t m_rel_touch = 0;
    double m_rel_touch_tolerance = 0.0;
    double m_abs_touch_tolerance = 0.0;
    LcUWideString m_custom_test_name;
    long m_ignore_rules = eIGNORE_NONE;
};

// A new test with the module's defaults; the automation layer's maker.
extern "C" LcOcdCollidorTest *LcOcdCollidorTestCreate();

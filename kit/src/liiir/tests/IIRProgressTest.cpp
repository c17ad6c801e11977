// The rows after which a cache rendering reports progress and tests for
// interruption.
#include "RlIIRProgress.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Runs RlIIRProgress with two recording callbacks and checks after which rows it tests for
// interruption and reports progress. A full run is Begin, then RowWritten once for each row, then
// End. Record appends to g_reports, and Interrupt notes g_row, which the test loops advance before
// each RowWritten. These globals are shared by the tests, so SetUp empties them first.
struct Report
{
    LtNat32 code;
    bool hasValue;
    double value;
};
std::vector<Report> g_reports;
std::vector<LtNat32> g_tests;
LtNat32 g_row = 0, g_stopAt = 0;

// Keeps whether a value came at all, because the first and last codes of a run must come without
// one. A missing value is stored as 0.
LtStatus Record(LtNat32 code, const LtData *value)
{
    g_reports.push_back({code, value != nullptr, value ? value->value.d : 0});
    return 0;
}

// Asks for a stop at row g_stopAt. Rows count from 1, so the 0 that SetUp leaves there means no
// stop.
LtStatus Interrupt()
{
    g_tests.push_back(g_row);
    return g_row == g_stopAt ? 1 : 0;
}

class IIRProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_reports.clear();
        g_tests.clear();
        g_row = 0;
        g_stopAt = 0;
    }
};

TEST_F(IIRProgressTest, TestsAndReportsFollowTheInitialCountsAndFrequencies)
{
    struct Case
    {
        LtNat32 initialInterrupt, interruptFrequency, initialProgress, progressFrequency;
        std::vector<LtNat32> tests, reports;
    };
    // The frequency is the step between rows and the initial count the first of them: 5 and 5 test
    // after rows 5, 10, 15. An initial count above the frequency does not delay the start, so 3
    // with a frequency of 1 tests from row 1.
    const Case cases[] = {
        {1, 5, 1, 20, {1, 6, 11, 16, 21, 26, 31, 36, 41, 46}, {1, 21, 41}},
        {5, 5, 20, 20, {5, 10, 15, 20, 25, 30, 35, 40, 45, 50}, {20, 40}},
        {3,
         1,
         0,
         25,
         {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
          26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50},
         {1, 26}}, // an initial count of 0 still reports after the first row
    };
    for (const Case &c : cases) {
        // The framework calls SetUp once for the test, not for each case, so it is repeated here.
        SetUp();
        RlIIRProgress progress(Record, Interrupt);
        progress.Begin(50, c.initialInterrupt, c.interruptFrequency, c.initialProgress, c.progressFrequency);
        ASSERT_EQ(g_reports.size(), 2u);
        EXPECT_EQ(g_reports[0].code, 0x720103u);
        EXPECT_FALSE(g_reports[0].hasValue);
        EXPECT_EQ(g_reports[1].code, 0x720105u);
        EXPECT_EQ(g_reports[1].value, 0.0);
        g_reports.clear();
        std::vector<LtNat32> reportedAfter;
        // The global is the loop variable because Interrupt reads it to know the row.
        for (g_row = 1; g_row <= 50; ++g_row) {
            const size_t before = g_reports.size();
            EXPECT_EQ(progress.RowWritten(nullptr), 0u);
            if (g_reports.size() > before) {
                reportedAfter.push_back(g_row);
                EXPECT_EQ(g_reports.back().code, 0x720105u);
                // The value is a percentage of the 50 rows, so row 21 reports 42.
                EXPECT_DOUBLE_EQ(g_reports.back().value, g_row * 100.0 / 50);
            }
        }
        EXPECT_EQ(g_tests, c.tests) << c.interruptFrequency << "/" << c.initialInterrupt;
        EXPECT_EQ(reportedAfter, c.reports) << c.progressFrequency << "/" << c.initialProgress;
        g_reports.clear();
        // End reports 100 percent itself: in the first case the last row to report was 41, at 82
        // percent.
        progress.End();
        ASSERT_EQ(g_reports.size(), 2u);
        EXPECT_EQ(g_reports[0].code, 0x720105u);
        EXPECT_EQ(g_reports[0].value, 100.0);
        EXPECT_EQ(g_reports[1].code, 0x720109u);
        EXPECT_FALSE(g_reports[1].hasValue);
    }
}

TEST_F(IIRProgressTest, AnInterruptMarksTheStatusWordAndStopsTheRow)
{
    RlIIRProgress progress(Record, Interrupt);
    progress.Begin(20, 1, 5, 1, 20);
    // With an initial count of 1 and a frequency of 5 the tests fall after rows 1 and 6, so the
    // second one stops the run.
    g_stopAt = 6;
    LtNat32 word = 0;
    for (g_row = 1; g_row <= 6; ++g_row) {
        const LtStatus status = progress.RowWritten(&word);
        EXPECT_EQ(status, g_row == 6 ? 0x40u : 0u) << g_row;
    }
    EXPECT_EQ(word, 0x40u);
    // The row that was interrupted still counts as done.
    EXPECT_EQ(progress.RowsDone(), 6u);
}

} // namespace

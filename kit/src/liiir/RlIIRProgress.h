// The progress and interruption schedule of a cache rendering: after every
// row written, a counter for each; the interrupt test runs when its
// counter reaches the interrupt frequency and the progress report when
// its counter reaches the progress frequency. Both counters start at their
// frequency less the initial count, so the first test comes after the
// initial rows and the following ones every frequency rows (frequency 5,
// initial 1: after rows 1, 6, 11). The reporter and the interrupt test are
// the kit's by default and can be replaced, so a test sees the schedule
// exactly.
#pragma once

#include "lisystem.h"

class RlIIRProgress
{
public:
    typedef LtStatus (*ReportFunc)(LtNat32 code, const LtData *value);
    typedef LtStatus (*InterruptFunc)(void);

    // The kit's progress service and the image driver's interrupt slot.
    RlIIRProgress();
    RlIIRProgress(ReportFunc report, InterruptFunc interrupt) : m_report(report), m_interrupt(interrupt) {}

    // Begins a walk of `totalRows` rows: reports the beginning and 0 %.
    void Begin(LtNat32 totalRows, LtNat32 initialInterrupt, LtNat32 interruptFrequency,
               LtNat32 initialProgress, LtNat32 progressFrequency);
    // After a written row: answers 0x40 (and marks `statusWord`) when the
    // interrupt test asked to stop, else 0.
    LtStatus RowWritten(LtNat32 *statusWord);
    // Reports 100 % and the end.
    void End();

    LtNat32 RowsDone() const { return m_done; }

private:
    void Report(LtNat32 event, const LtData *value);

    ReportFunc m_report;
    InterruptFunc m_interrupt;
    LtNat32 m_total = 0, m_done = 0;
    LtNat32 m_interruptCounter = 0, m_interruptFrequency = 0;
    LtNat32 m_progressCounter = 0, m_progressFrequency = 0;
};

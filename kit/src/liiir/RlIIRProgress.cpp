/*
 * Counts written rows and turns them into interrupt tests and progress reports. Begin loads both
 * counters and announces the start, RowWritten advances them, and End sends the closing reports.
 * Begin has to come first: until then both frequencies are zero, so every row would trigger both.
 */
#include "RlIIRProgress.h"

#include "liiir.h"

namespace
{

constexpr LtNat32 kInterruptSlot = 0x1A001A;
constexpr LtNat32 kProcess = 1;
constexpr LtNat32 kBegin = 0x03, kFraction = 0x05, kEnd = 0x09;

LtStatus DriverInterrupt()
{
    // Looked up at every test, so the slot's present function is the one used; an empty slot means
    // no interruption.
    auto test = reinterpret_cast<LtStatus (*)(void)>(LiCallBackGet(kInterruptSlot));
    return test ? test() : 0;
}

} // namespace

RlIIRProgress::RlIIRProgress() : m_report(LiProgress), m_interrupt(DriverInterrupt) {}

void RlIIRProgress::Report(LtNat32 event, const LtData *value)
{
    if (m_report)
        m_report(kRlIIRModule << 16 | kProcess << 8 | event, value);
}

void RlIIRProgress::Begin(LtNat32 totalRows, LtNat32 initialInterrupt, LtNat32 interruptFrequency,
                          LtNat32 initialProgress, LtNat32 progressFrequency)
{
    m_total = totalRows;
    m_done = 0;
    m_interruptFrequency = interruptFrequency;
    m_progressFrequency = progressFrequency;
    // An initial count above the frequency tests on the first row.
    m_interruptCounter = interruptFrequency > initialInterrupt ? interruptFrequency - initialInterrupt : 0;
    // The comparison also keeps the unsigned subtraction from wrapping when the initial count is
    // larger.
    m_progressCounter = progressFrequency > initialProgress ? progressFrequency - initialProgress : 0;
    Report(kBegin, nullptr);
    LtData zero{};
    zero.type = LtTypeDouble;
    zero.value.d = 0.0;
    Report(kFraction, &zero);
}

LtStatus RlIIRProgress::RowWritten(LtNat32 *statusWord)
{
    ++m_done;
    LtStatus answer = 0;
    if (++m_interruptCounter >= m_interruptFrequency) {
        m_interruptCounter = 0;
        if (m_interrupt && m_interrupt() != 0) {
            if (statusWord)
                *statusWord |= 0x40;
            // The answer is held back so that this row's progress is still counted and reported.
            answer = 0x40;
        }
    }
    if (++m_progressCounter >= m_progressFrequency) {
        m_progressCounter = 0;
        LtData fraction{};
        fraction.type = LtTypeDouble;
        // Five rows of 40 report 12.5; a total of zero reports 100 instead of dividing by it.
        fraction.value.d = m_total ? m_done * 100.0 / m_total : 100.0;
        Report(kFraction, &fraction);
    }
    return answer;
}

void RlIIRProgress::End()
{
    LtData full{};
    full.type = LtTypeDouble;
    full.value.d = 100.0;
    Report(kFraction, &full);
    Report(kEnd, nullptr);
}

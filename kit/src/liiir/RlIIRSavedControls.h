// The kit controls an IIR pass changes, kept on entry and written back on
// every way out (success, a failed set-up step, an interrupt, no memory):
// the values are read when the record is made, and written back in the
// reverse order when it is restored or goes out of scope. A control whose
// read failed is left alone, as it was never changed through this record.
#pragma once

#include "lisystem.h"

#include <initializer_list>
#include <vector>

class RlIIRSavedControls
{
public:
    RlIIRSavedControls() = default;
    explicit RlIIRSavedControls(std::initializer_list<LtNat32> codes);
    ~RlIIRSavedControls() { Restore(); }
    RlIIRSavedControls(const RlIIRSavedControls &) = delete;
    RlIIRSavedControls &operator=(const RlIIRSavedControls &) = delete;

    // Keeps one more control (once; a second call for a code keeps the
    // first value). Answers the read's status.
    LtStatus Keep(LtNat32 code);
    // Keeps `code` and sets it to `value`.
    LtStatus Change(LtNat32 code, const LtData &value);
    // Writes every kept value back, last kept first; answers the first
    // failing status. Restoring twice writes nothing the second time.
    LtStatus Restore();
    bool Holds(LtNat32 code) const;

private:
    struct Kept
    {
        LtNat32 code;
        LtData value;
    };
    std::vector<Kept> m_kept;
};

// The multithread control a pass runs with: one worker.
constexpr LtNat32 kRlIIRThreadsControl = 0x520001;
constexpr LtInt32 kRlIIROneThread = 1;

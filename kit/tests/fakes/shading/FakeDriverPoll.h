// A stand-in for the driver module (module 26) as the shading module sees
// it: callback 0x1A001A, the interrupt poll, answers what a test sets (non
// zero: the user asked to stop the render) and counts its calls.
#pragma once

#include "lisystem.h"

#include <atomic>

struct FakeDriverPollRecord
{
    std::atomic<int> answer{0};
    std::atomic<int> calls{0};
};
FakeDriverPollRecord &FakeDriverPoll();
// The stand-in's module entry, and its poll.
LtStatus FakeDriverPollEntry(LtNat32 query, LtData *answer);
int FakeDriverPollInterrupt(void);

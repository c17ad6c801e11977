#pragma once
// LcUExceptionHandler: runs a body under protection against processor faults.
//
// Derive, implement IRun (the protected body) and IRecover (called after a
// fault or a C++ exception in the body), and call Try. A fault inside IRun -
// SIGSEGV, SIGBUS, SIGFPE or SIGILL, a stack overflow included - returns
// control to Try, which restores the floating-point environment, releases the
// stack pages an overflow used, calls IRecover and returns 1. Try returns 0
// when IRun completed normally.
//
// A fault leaves IRun's frames without running their destructors (the fault
// is not a C++ throw), so a body should own nothing it cannot afford to leak
// on a fault. Each thread that calls Try gets an alternate signal stack, so a
// stack overflow can be caught; Try calls may nest.

#include "error/LcUComponent.h"
#include "error/LcUException.h"

class LcUExceptionHandler
{
public:
    virtual ~LcUExceptionHandler() = default;

    // Runs IRun under protection: 1 when a fault or exception was caught (after
    // IRecover ran), 0 when IRun completed normally.
    int Try();

    // The fault or exception caught by the last Try of the calling thread that
    // returned 1 (a C++ exception other than LcUException gives code 0).
    static LcUException LastException();

    // Component pattern for "LcUExceptionHandler" (depends on LcUError only).
    static void Initialise();
    static void Terminate();
    static int IsInitialised();

protected:
    virtual void IRun() = 0;
    virtual void IRecover() = 0;

private:
    // Gives back the stack pages an overflow used, below the current position.
    static void FixStack();
};

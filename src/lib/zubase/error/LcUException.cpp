// A processor fault as an exception object, and the mapping of fault signals
// to fault codes.

#include "error/LcUException.h"

#include <csignal>

const char *LcUException::what() const noexcept
{
    return "unspecified Structured Exception";
}

unsigned int LcUException::CodeFromSignal(int signal, int signalCode, bool stackOverflow) noexcept
{
    switch (signal) {
    case SIGSEGV:
        return stackOverflow ? eSTACK_OVERFLOW : eACCESS_VIOLATION;
    case SIGBUS:
        switch (signalCode) {
        case BUS_ADRALN:
            return eDATATYPE_MISALIGNMENT;
        case BUS_ADRERR:
        case BUS_OBJERR:
            return eIN_PAGE_ERROR;
        default:
            return eACCESS_VIOLATION;
        }
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV:
            return eINT_DIVIDE_BY_ZERO;
        case FPE_INTOVF:
            return eINT_OVERFLOW;
        case FPE_FLTDIV:
            return eFLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF:
            return eFLT_OVERFLOW;
        case FPE_FLTUND:
            return eFLT_UNDERFLOW;
        case FPE_FLTRES:
            return eFLT_INEXACT_RESULT;
        case FPE_FLTSUB:
            return eARRAY_BOUNDS_EXCEEDED;
        default:
            return eFLT_INVALID_OPERATION;
        }
    case SIGILL:
        switch (signalCode) {
        case ILL_PRVOPC:
        case ILL_PRVREG:
            return ePRIV_INSTRUCTION;
        default:
            return eILLEGAL_INSTRUCTION;
        }
    default:
        return 0;
    }
}

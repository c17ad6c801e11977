#pragma once
// LcUException: a processor or operating-system fault (access violation, stack
// overflow, division by zero, ...) seen as an ordinary exception object.
//
// The code is the status code of the fault kind, one of the `Code` values; a
// signal is mapped to it by CodeFromSignal.

#include <exception>

class LcUException : public std::exception
{
public:
    enum Code : unsigned int
    {
        eDATATYPE_MISALIGNMENT = 0x80000002u,
        eACCESS_VIOLATION = 0xC0000005u,
        eIN_PAGE_ERROR = 0xC0000006u,
        eILLEGAL_INSTRUCTION = 0xC000001Du,
        eARRAY_BOUNDS_EXCEEDED = 0xC000008Cu,
        eFLT_DENORMAL_OPERAND = 0xC000008Du,
        eFLT_DIVIDE_BY_ZERO = 0xC000008Eu,
        eFLT_INEXACT_RESULT = 0xC000008Fu,
        eFLT_INVALID_OPERATION = 0xC0000090u,
        eFLT_OVERFLOW = 0xC0000091u,
        eFLT_STACK_CHECK = 0xC0000092u,
        eFLT_UNDERFLOW = 0xC0000093u,
        eINT_DIVIDE_BY_ZERO = 0xC0000094u,
        eINT_OVERFLOW = 0xC0000095u,
        ePRIV_INSTRUCTION = 0xC0000096u,
        eSTACK_OVERFLOW = 0xC00000FDu
    };

    LcUException() noexcept = default;
    LcUException(unsigned int code, const void *where) noexcept : m_where(where), m_code(code) {}
    LcUException(const LcUException &) noexcept = default;
    LcUException &operator=(const LcUException &) noexcept = default;
    ~LcUException() override = default;

    // "unspecified Structured Exception"
    const char *what() const noexcept override;

    unsigned int code() const noexcept { return m_code; }
    const void *where() const noexcept { return m_where; }

    // The fault code of a signal as a SA_SIGINFO handler receives it
    // (si_signo, si_code); `stackOverflow` when a SIGSEGV hit the end of the
    // faulting thread's stack. 0 for a signal that is not a fault.
    static unsigned int CodeFromSignal(int signal, int signalCode, bool stackOverflow) noexcept;

private:
    const void *m_where = nullptr;
    unsigned int m_code = 0;
};

// Assertions reported as debug diagnostics.
#include "ss_state.h"

LtStatus LiAssert(const char *text, int number)
{
    LiDiagnosticBegin(kStDebug, 100, 1);
    LiDiagnosticString(text);
    LiDiagnosticInt32(number);
    return LiDiagnosticEnd();
}

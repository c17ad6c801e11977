// tkbasecheck: starts the base components, posts one message of each
// severity (each one handled, so none ends the process), prints the whole
// in-memory log to standard output and stops the components again.

#include <cstdio>

#include "error/LcUError.h"
#include "error/LcUExceptionHandler.h"

namespace {

// Accepts every post: an unhandled error would end the process.
int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

void PrintLog(const char *text, void *)
{
    fputs(text, stdout);
}

} // namespace

int main()
{
    LcUError::Initialise();
    LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
    LcUExceptionHandler::Initialise();

    const LcUComponent *self = LcUError::GetComponent();
    LcUError::Post(LcUError::eERROR, self, "tkbasecheck: error post");
    LcUError::Post(LcUError::eWARNING, self, "tkbasecheck: warning post");
    LcUError::Post(LcUError::ePRECONDITION, self, "tkbasecheck: precondition post");
    LcUError::Post(LcUError::eASSERT, self, "tkbasecheck: assert post");
    LcUError::Post(LcUError::eDEBUG, self, "tkbasecheck: debug post");
    LcUError::Post(LcUError::eINFO, self, "tkbasecheck: info post");

    LcUError::OutputLogBuffer(PrintLog, nullptr);
    fflush(stdout);

    LcUExceptionHandler::Terminate();
    LcUError::Terminate();
    return 0;
}

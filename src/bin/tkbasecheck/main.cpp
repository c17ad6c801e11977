// tkbasecheck: starts the base components, posts one message of each
// severity (each one handled, so none ends the process), prints the whole
// in-memory log to standard output and stops the components again.

#include <cstdio>

#include "container/LcUBitArray.h"
#include "container/LcUDict.h"
#include "container/LcUVector.h"
#include "error/LcUError.h"
#include "error/LcUExceptionHandler.h"
#include "memory/LcUMemory.h"
#include "registry/LcUSysRegistry.h"
#include "stream/LcUStream.h"
#include "string/LcUString.h"
#include "string/LcUStringTokeniser.h"
#include "thread/LcULock.h"
#include "thread/LcUThread.h"
#include "time/LcUTime.h"

namespace
{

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
    // Each component starts the ones it depends on first; the log shows the order.
    LcUMemory::Initialise();
    LcUString::Initialise();
    LcUStringTokeniser::Initialise();
    LcUVector::Initialise();
    LcUBitArray::Initialise();
    LcUDict::Initialise();
    LcULock::Initialise();
    LcUThread::Initialise();
    LcUSysRegistry::Initialise();
    LcUTime::Initialise();
    LcUStream::Initialise();

    const LcUComponent *self = LcUError::GetComponent();
    LcUError::Post(LcUError::eERROR, self, "tkbasecheck: error post");
    LcUError::Post(LcUError::eWARNING, self, "tkbasecheck: warning post");
    LcUError::Post(LcUError::ePRECONDITION, self, "tkbasecheck: precondition post");
    LcUError::Post(LcUError::eASSERT, self, "tkbasecheck: assert post");
    LcUError::Post(LcUError::eDEBUG, self, "tkbasecheck: debug post");
    LcUError::Post(LcUError::eINFO, self, "tkbasecheck: info post");

    LcUError::OutputLogBuffer(PrintLog, nullptr);
    fflush(stdout);
    LcUError::ClearLogBuffer();

    // Stop in the reverse order of starting.
    LcUStream::Terminate();
    LcUTime::Terminate();
    LcUSysRegistry::Terminate();
    LcUThread::Terminate();
    LcULock::Terminate();
    LcUDict::Terminate();
    LcUBitArray::Terminate();
    LcUVector::Terminate();
    LcUStringTokeniser::Terminate();
    LcUString::Terminate();
    LcUMemory::Terminate();
    LcUExceptionHandler::Terminate();

    // The termination lines are written after the log was printed: show them too.
    std::fputs("--- after termination ---\n", stdout);
    LcUError::Terminate();
    LcUError::OutputLogBuffer(PrintLog, nullptr);
    return 0;
}

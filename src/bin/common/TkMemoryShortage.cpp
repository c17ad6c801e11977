#include "TkMemoryShortage.h"

#include <QString>
#include <QtGlobal>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "context/ZuglRendererMemory.h"
#include "error/LcUError.h"
#include "thread/LcUThread.h"
#include "window/LcOmGLWnd.h"

namespace
{

// Address space and memory a dialog takes when it is first built and
// shown: its style's icons and fonts, its widgets and its window's
// picture, with room to spare.
constexpr std::uint64_t kDialogBytes = 64ull << 20;

// Arenas of the C library's allocator under an address-space limit: the
// main one and one the other threads share.
constexpr int kArenasUnderLimit = 2;

// The id LcUThread posts when a thread cannot be started.
constexpr int kThreadNotStarted = 0;

const char *s_program = "tarnwick";
QtMessageHandler s_previous_qt_handler = nullptr;
std::atomic<bool> s_picture_said{false};
std::atomic<bool> s_thread_said{false};

// A thread the base library needs could not be started: the process has no
// memory or address space left for its stack. The library's own report
// would end the program as well; this one says why in the program's words.
// Nothing here allocates.
int ThreadNotStarted(int, const LcUComponent *, int, const void *, const char *)
{
    std::fprintf(stderr,
                 "%s: not enough memory to start a thread: the address space or memory the process may "
                 "use has run out\n",
                 s_program);
    _exit(1);
}

// Qt's lines for what it could not allocate from the window system or the
// system's threads, said once each in the program's words; any other line
// goes on to the handler that was there.
void QtMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("failed to mmap segment"))) {
        if (!s_picture_said.exchange(true))
            std::fprintf(stderr,
                         "%s: not enough memory for a window's picture: the window system's shared memory "
                         "could not be mapped, so the window may not be drawn\n",
                         s_program);
        return;
    }
    if (message.contains(QLatin1String("Thread creation error"))) {
        if (!s_thread_said.exchange(true))
            std::fprintf(stderr, "%s: not enough memory to start a thread of the window system\n", s_program);
        return;
    }
    if (s_previous_qt_handler)
        s_previous_qt_handler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

void TkLimitAllocatorArenas()
{
    rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        mallopt(M_ARENA_MAX, kArenasUnderLimit);
}

void TkInstallMemoryReports(const char *program)
{
    s_program = program;
    // The thread component's own slot for that report: the component need
    // not be started yet, and no other report comes here.
    LcUError::SetHandler(ThreadNotStarted, LcUError::eERROR, LcUThread::GetComponent(), kThreadNotStarted);
    QtMessageHandler previous = qInstallMessageHandler(QtMessages);
    if (previous != QtMessages)
        s_previous_qt_handler = previous;
}

bool TkReportViewRefusal(const char *program)
{
    const char *refusal = LcOmGLWnd::GetMemoryRefusal();
    if (!*refusal)
        return false;
    std::fprintf(stderr, "%s: %s\n", program, refusal);
    return true;
}

bool TkHasRoomForDialog()
{
    return ZuglRendererMemory::GetAddressSpaceLeft() >= kDialogBytes &&
           ZuglRendererMemory::GetMemoryAvailable() >= kDialogBytes;
}

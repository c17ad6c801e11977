#include "errorhandler/LcOpSecurity.h"

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "string/LcUWideString.h"

namespace
{

// The base library's message-box codes: Abort/Retry/Ignore buttons, the
// error icon, no help, and the answers that end the process or break.
constexpr int kButtonsAbortRetryIgnore = 0;
constexpr int kIconError = 4;
constexpr int kNoHelp = -1;
constexpr int kAnswerAbort = 2;
constexpr int kAnswerOk = 7;
constexpr int kAnswerRetry = 8;

const char *const kSeverityNames[] = {"eERROR", "eWARNING", "ePRECONDITION", "eASSERT", "eDEBUG"};

// Length of text with a UTF-8 sequence cut off at its end removed.
size_t WholeCharacters(const char *text, size_t length)
{
    size_t start = length;
    // Back up over at most three continuation bytes to the sequence's lead.
    while (start > 0 && length - start < 4 && ((unsigned char)text[start - 1] & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return length;
    unsigned char lead = (unsigned char)text[start - 1];
    size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    size_t have = length - (start - 1);
    return lead >= 0xC0 && have < need ? start - 1 : length;
}

int Handle(int severity, const LcUComponent *component, int id, const void *data, const char *message,
           int showBox)
{
    char text[LcOpSecurity::kTextSize];
    size_t length = LcOpSecurity::FormatReport(severity, component, id, data, message, text);
    if (showBox && severity != LcUError::eWARNING && severity != LcUError::eDEBUG) {
        // The box shows the text without the line feed the log gets.
        text[length - 1] = 0;
        LcUWideString wide;
        wide.SetFromMultiString(text);
        int answer = LcUError::MessageBoxA(wide.GetString(), kButtonsAbortRetryIgnore, kIconError, kNoHelp);
        text[length - 1] = '\n';
        if (answer == kAnswerAbort || answer == kAnswerOk)
            _exit(1); // at once: no unwinding, no exit handlers
        if (answer == kAnswerRetry && LcOpSecurity::IsDebuggerAttached())
            std::raise(SIGTRAP);
    }
    if (LcUError::IsInitialised())
        LcUError::Log("%s", text);
    return 1;
}

} // namespace

const char *LcOpSecurity::GetSeverityName(int severity)
{
    if (severity < 0 || severity >= (int)(sizeof kSeverityNames / sizeof kSeverityNames[0]))
        return "UKNOWN";
    return kSeverityNames[severity];
}

size_t LcOpSecurity::FormatReport(int severity, const LcUComponent *component, int id, const void *data,
                                  const char *message, char (&text)[kTextSize])
{
    const char *name = component && component->GetName() ? component->GetName() : kNoComponentName;
    // One byte stays free for the line feed.
    int written = std::snprintf(text, kTextSize - 1, "Tarnwick: \n %s: %s id(%d), data(%" PRIxPTR "), \"%s\"",
                                GetSeverityName(severity), name, id, (uintptr_t)data, message ? message : "");
    size_t length = written < 0 ? 0 : (size_t)written;
    if (length >= kTextSize - 1)
        length = WholeCharacters(text, kTextSize - 2);
    text[length++] = '\n';
    text[length] = 0;
    return length;
}

int LcOpSecurity::IsDebuggerAttached()
{
    // The kernel names the tracing process in the status file; 0 is none.
    int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[4096];
    ssize_t got = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (got <= 0)
        return 0;
    buffer[got] = 0;
    const char *field = std::strstr(buffer, "\nTracerPid:");
    if (!field)
        return 0;
    return std::strtol(field + std::strlen("\nTracerPid:"), nullptr, 10) != 0 ? 1 : 0;
}

int LcOpSecurity::BasicLogErrorHandler(int severity, const LcUComponent *component, int id, const void *data,
                                       const char *message)
{
    return Handle(severity, component, id, data, message, 0);
}

int LcOpSecurity::BasicGUIErrorHandler(int severity, const LcUComponent *component, int id, const void *data,
                                       const char *message)
{
    return Handle(severity, component, id, data, message, 1);
}

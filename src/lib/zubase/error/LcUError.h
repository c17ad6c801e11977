#pragma once
// LcUError: the one place where failures are reported.
//
// A post carries a severity, the posting component, an optional numeric id
// (-1 for none), an optional data pointer and a printf-style text. Every post
// is appended to the in-memory log (and to the console and the log file when
// they are on) and then offered to the registered handlers, from the most to
// the least specific slot. An unhandled eERROR, ePRECONDITION or eASSERT (or an
// unknown severity) ends the process, after writing a crash dump when a dump
// path is configured. Every executable therefore registers a global handler
// first thing.
//
// LcUError also owns the message-box hook through which libraries ask the user
// something, the exit path of the process, and the crash-dump settings.
//
// Everything here is static and never allocates through the memory manager:
// the two log buffers are static, so LcUError works before anything else is
// initialised. Posting and logging may be used from several threads: one
// recursive process-wide lock guards the log, the handler slots and the
// component list; handlers are called outside it, so a handler may post again
// or wait for another thread that posts.

#include <cstdarg>
#include <cstddef>

#include "error/LcUComponent.h"

class LcUError
{
public:
    enum Severity
    {
        eERROR = 0,
        eWARNING = 1,
        ePRECONDITION = 2,
        eASSERT = 3,
        eDEBUG = 4,
        eINFO = 5
    };

    typedef LtUErrorHandler Handler;
    typedef void (*OutputCB)(const char *text, void *userData);
    typedef void (*ForceExitCB)();
    typedef int (*MessageBoxFuncMbcs)(const char *text, int buttons, int icon, int helpId);
    typedef int (*MessageBoxFuncWcs)(const unsigned short *text, int buttons, int icon, int helpId);
    typedef int (*BeforeDumpCB)(const char *path);
    typedef void (*AfterDumpCB)(const char *path);

    // Size of each of the two in-memory log buffers, and of a formatted post.
    static constexpr size_t kLogBufferSize = 131072;
    static constexpr size_t kPostTextSize = 8192;
    // Size of the field that holds the crash-dump path, terminator included.
    static constexpr size_t kDumpPathSize = 260;

    // Message-box style bits returned by ConvertMBFlagsToWin32: a button set in
    // the low bits, an icon, and the help-button flag. A GUI installs message-box
    // functions that honour them.
    enum MessageBoxStyle : unsigned
    {
        eMB_OK = 0x0,
        eMB_OKCANCEL = 0x1,
        eMB_ABORTRETRYIGNORE = 0x2,
        eMB_YESNOCANCEL = 0x3,
        eMB_YESNO = 0x4,
        eMB_RETRYCANCEL = 0x5,
        eMB_BUTTONMASK = 0xF,
        eMB_ICONERROR = 0x10,
        eMB_ICONQUESTION = 0x20,
        eMB_ICONWARNING = 0x30,
        eMB_ICONINFORMATION = 0x40,
        eMB_ICONMASK = 0xF0,
        eMB_HELP = 0x4000
    };
    // The answers a message box gives, as passed to ConvertWin32MBResult.
    enum MessageBoxAnswer
    {
        eID_OK = 1,
        eID_CANCEL = 2,
        eID_ABORT = 3,
        eID_RETRY = 4,
        eID_IGNORE = 5,
        eID_YES = 6,
        eID_NO = 7
    };

    // Component pattern for "LcUError". The first Initialise clears the global
    // and per-severity handlers and the crash-dump settings, so a program
    // registers its global handler right after it.
    static void Initialise();
    static void Terminate();
    static int IsInitialised();

    // Handler slots, named by (severity or -1 for any, component or none, id or -1).
    static void SetHandler(Handler handler, int severity, LcUComponent *component, int id = -1);
    static void SetHandler(Handler handler, int severity, const char *componentName, int id = -1);
    static void SetHandler(Handler handler, int severity, std::nullptr_t, int id = -1);
    static Handler GetHandler(int severity, const LcUComponent *component, int id = -1);
    static Handler GetHandler(int severity, std::nullptr_t, int id = -1);
    static Handler RemoveHandler(int severity, LcUComponent *component, int id = -1);
    static Handler RemoveHandler(int severity, const char *componentName, int id = -1);
    static Handler RemoveHandler(int severity, std::nullptr_t, int id = -1);

    // The component list, in order of first initialisation.
    static LcUComponent *FindComponent(const char *name);
    static LcUComponent *GetFirstComponent();
    static LcUComponent *GetLastComponent();

    // Posting: log, then walk the handlers; an unhandled fatal post ends the process.
    static void Post(int severity, const LcUComponent *component, int id, const void *data,
                     const char *format, ...) __attribute__((format(printf, 5, 6)));
    static void Post(int severity, const LcUComponent *component, const char *format, ...)
        __attribute__((format(printf, 3, 4)));
    static void PostV(int severity, const LcUComponent *component, int id, const void *data,
                      const char *format, va_list args) __attribute__((format(printf, 5, 0)));

    // Appends text to the log without any handling.
    static void Log(const char *format, ...) __attribute__((format(printf, 1, 2)));
    static void LogV(const char *format, va_list args) __attribute__((format(printf, 1, 0)));

    // Log file and console. Directory and file name are UTF-16 texts, copied.
    static void SetLogDir(const unsigned short *dir);
    static const unsigned short *GetLogDir();
    static void SetLogFile(const unsigned short *name);
    static const unsigned short *GetLogFile();
    static void SetLogFileEnable(int on);
    static int IsLogFileEnable();
    static void SetConsoleEnable(int on);
    static int IsConsoleEnable();

    // Hands the whole in-memory log to `callback`, one zero-terminated stretch per call.
    static void OutputLogBuffer(OutputCB callback, void *userData);
    static void ClearLogBuffer();

    // Ending the process.
    [[noreturn]] static void Abort();
    [[noreturn]] static void ForceExit();
    static void SetForceExitCB(ForceExitCB callback);

    // Message boxes through the installed functions (0 when none is installed).
    static int MessageBoxA(const char *text, int buttons, int icon, int helpId);
    static int MessageBoxA(const unsigned short *text, int buttons, int icon, int helpId);
    static void SetMessageBoxFuncMbcs(MessageBoxFuncMbcs func);
    static void SetMessageBoxFuncWcs(MessageBoxFuncWcs func);
    static unsigned ConvertMBFlagsToWin32(int buttons, int icon, int helpId);
    static int ConvertWin32MBResult(int answer);

    // Crash dumps. A non-empty path installs the crash handler for faults that
    // no LcUExceptionHandler::Try catches; a null or empty one removes it.
    static void SetDumpOnUnhandledException(const char *path, int includeLog, unsigned dumpType,
                                            BeforeDumpCB before, AfterDumpCB after);
    // Writes a dump now and, when that succeeds, ends the process; returns
    // only when no dump could be written.
    static void WriteDump(const char *path, int includeLog, unsigned dumpType);
    // Prints a dump's system description and log parts through `output`.
    // Returns 1 on success, 0 for a missing, truncated or corrupted dump.
    static int ReadDump(const char *path, OutputCB output, void *userData);
    // The same for a dump already in memory.
    static int ReadDumpMemory(const void *data, size_t size, OutputCB output, void *userData);

    // The component record of LcUError, for posts about the log itself.
    static const LcUComponent *GetComponent();

private:
    friend class LcUComponent;
    friend class LcUCrashDump;
    friend class LcUFaultSignals;

    // The process-wide recursive lock of the log, the handler slots and the list.
    static void Lock();
    static void Unlock();
    // Appends and removes a component record (called with the lock held).
    static void LinkComponent(LcUComponent *component);
    static void UnlinkComponent(LcUComponent *component);
    // The log's parts as a crash dump stores them: pointers into the log
    // buffers, sizes with the terminator. Takes no lock (called from the
    // crash handler). Returns the number of parts, 1 to 3.
    static int CollectLogParts(const char *text[3], size_t size[3]);
    // Formats `format` and appends it to the log (lock held by the caller).
    static void AppendLog(const char *format, va_list args);
    static void WriteNewText(const char *text, size_t length);
    // The slot named by (severity, component, id), making an id node when
    // `create`; null when the triple names no slot. Lock held by the caller.
    static Handler *FindSlot(int severity, const LcUComponent *component, int id, int create);
    // Frees the id node of `id` and returns its handler (lock held).
    static Handler RemoveIdNode(LcUComponent *component, int id);
    // Walks the handler chain of one post; returns 1 when a handler accepted it.
    static int WalkHandlers(int severity, const LcUComponent *component, int id, const void *data,
                            const char *text);
};

// LcOpSecurity: the two ready-made error handlers of the review kernel.
//
// Both have the form of a base-library error handler, so a program installs
// them with LcUError::SetHandler (the viewer installs the GUI handler for
// every severity, component and id at start-up). Each writes one line per
// report to the log:
//     Tarnwick: \n <severity>: <component> id(<id>), data(<hex>), "<message>"
// cut to fit a 1000-byte text. The GUI handler also shows every report other
// than a warning or a debug line in an Abort/Retry/Ignore message box: Abort
// (or OK) ends the process at once with exit code 1, without unwinding or
// running exit handlers; Retry breaks into a debugger only when one is
// attached and otherwise goes on, like Ignore.
//
// The handlers keep no state and may be called from any thread; the message
// box blocks the calling thread until it is answered. Both answer 1: the
// report is handled.
#pragma once

#include <cstddef>

class LcUComponent;

class LcOpSecurity
{
public:
    // The size of the text a report is formatted into, terminator and the
    // line feed appended for the log included.
    static constexpr size_t kTextSize = 1000;
    // What stands for the component's name when a report comes without one.
    static constexpr const char *kNoComponentName = "(no component)";

    static int BasicLogErrorHandler(int severity, const LcUComponent *component, int id, const void *data,
                                    const char *message);
    static int BasicGUIErrorHandler(int severity, const LcUComponent *component, int id, const void *data,
                                    const char *message);

    // The report's text as both handlers log it, line feed included, cut to
    // fit kTextSize bytes (terminator included) without splitting a UTF-8
    // character; answers its length.
    static size_t FormatReport(int severity, const LcUComponent *component, int id, const void *data,
                               const char *message, char (&text)[kTextSize]);
    // The name written for a severity; "UKNOWN" for a value that names none.
    static const char *GetSeverityName(int severity);
    // 1 when a debugger is tracing this process.
    static int IsDebuggerAttached();

private:
    LcOpSecurity() = delete;
};

// A small program that the error-handler tests run as a child process:
//     zukernel_errorhandler_child <answer> <severity>
// It answers every message box with <answer>, registers an exit handler that
// prints "exit handler ran", posts one report of <severity> through the GUI
// error handler, and when the handler returns prints "went on" and the log,
// then exits with code 0. A handler that ends the process ends it with its
// own code and leaves those lines unprinted.

#include <cstdio>
#include <cstdlib>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "errorhandler/LcOpSecurity.h"

namespace
{

int s_answer = 0;
int s_boxes = 0;

int Answer(const unsigned short *, int, int, int)
{
    ++s_boxes;
    return s_answer;
}

void PrintLog(const char *text, void *)
{
    std::fputs(text, stdout);
}

void AtExit()
{
    std::puts("exit handler ran");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    s_answer = std::atoi(argv[1]);
    int severity = std::atoi(argv[2]);
    LcUError::Initialise();
    LcUError::SetMessageBoxFuncWcs(&Answer);
    std::atexit(&AtExit);
    static LcUComponent component;
    component.Initialise("ErrorHandlerChild", __FILE__);
    int handled = LcOpSecurity::BasicGUIErrorHandler(severity, &component, 42, nullptr, "the report");
    std::printf("went on, handled %d, boxes %d\n", handled, s_boxes);
    LcUError::OutputLogBuffer(&PrintLog, nullptr);
    std::fflush(stdout);
    component.Terminate();
    LcUError::Terminate();
    return 0;
}

// LcOpPluginCallGuard: keeps the process state that code of an outside
// plug-in may change while it runs - the C library's locale and the fault
// handlers - and puts back, when it goes, whatever was changed. Entering a
// module and loading a file through a plug-in both run under one.
#pragma once

#include <signal.h>

#include <array>
#include <string>

class LcOpPluginCallGuard
{
public:
    LcOpPluginCallGuard();
    ~LcOpPluginCallGuard();
    LcOpPluginCallGuard(const LcOpPluginCallGuard &) = delete;
    LcOpPluginCallGuard &operator=(const LcOpPluginCallGuard &) = delete;

private:
    static constexpr std::array<int, 5> kSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
    std::string m_locale;
    struct sigaction m_actions[kSignals.size()];
};

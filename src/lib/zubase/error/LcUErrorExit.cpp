// The exit path of the process: the force-exit callback, ForceExit and
// Abort (which writes a crash dump first when a dump path is set).

#include "error/LcUError.h"

#include <cstdlib>
#include <unistd.h>

#include "error/LcUCrashDump.h"
#include "error/LcUErrorInternal.h"

using LcUErrorInternal::Guard;

namespace
{

LcUError::ForceExitCB s_force_exit = nullptr;

} // namespace

void LcUError::SetForceExitCB(ForceExitCB callback)
{
    Guard guard;
    s_force_exit = callback;
}

void LcUError::ForceExit()
{
    ForceExitCB callback = s_force_exit;
    if (callback != nullptr)
        callback();
    // Ends at once, without running exit handlers: this is also the path out
    // of the crash handler, where nothing else is safe.
    _exit(1);
}

void LcUError::Abort()
{
    const LcUCrashDump::Settings &settings = LcUCrashDump::s_settings;
    if (settings.m_path[0] != '\0') {
        if (settings.m_before == nullptr || settings.m_before(settings.m_path)) {
            if (LcUCrashDump::Write(settings.m_path, settings.m_include_log, settings.m_type, 0, 0, 0,
                                    nullptr, nullptr)) {
                if (settings.m_after != nullptr)
                    settings.m_after(settings.m_path);
            }
        }
        ForceExit();
    }
    abort();
}

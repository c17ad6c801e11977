#include "plugin/LcOpPluginCallGuard.h"

#include <clocale>

LcOpPluginCallGuard::LcOpPluginCallGuard()
{
    const char *locale = std::setlocale(LC_ALL, nullptr);
    m_locale = locale ? locale : "";
    for (size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], nullptr, &m_actions[i]);
}

LcOpPluginCallGuard::~LcOpPluginCallGuard()
{
    for (size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &m_actions[i], nullptr);
    const char *locale = std::setlocale(LC_ALL, nullptr);
    // Only what the plug-in changed is put back: the process's locale is
    // the application's to choose.
    if (!m_locale.empty() && (!locale || m_locale != locale))
        std::setlocale(LC_ALL, m_locale.c_str());
}

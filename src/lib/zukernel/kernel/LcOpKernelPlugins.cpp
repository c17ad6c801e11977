/*
 * Keeps one file-local pointer to the installed plug-in database, not owned here, which a dying
 * database clears only if it is still the installed one.
 */
#include "kernel/LcOpKernelPlugins.h"

namespace
{

LcOpKernelPlugins *s_plugins = nullptr;

} // namespace

LcOpKernelPlugins::~LcOpKernelPlugins()
{
    if (s_plugins == this)
        s_plugins = nullptr;
}

LcOpKernelPlugins *LcOpKernelPlugins::Get()
{
    return s_plugins;
}

void LcOpKernelPlugins::Install(LcOpKernelPlugins *plugins)
{
    s_plugins = plugins;
}

// The module's watcher plug-in.
#include "plugin/ZurenderRuntimePlugin.h"

#include "plugin/ZurenderPlugin.h"
#include "plugin/ZurenderPluginComponents.h"
#include "runtime/ZurenderRuntime.h"
#include "scope/ZurenderHelp.h"
#include "scope/ZurenderResourceScope.h"

#include <new>

namespace
{

// The scope object lives until the function returns, so the runtime's constructor runs wholly
// inside the resource library's scope. The result is null when the allocation fails, which is why
// the methods below test m_runtime before they use it.
ZurenderRuntime *NewRuntime()
{
    ZurenderResourceScope scope(ZurenderResourceScope::eRESOURCE_LIBRARY);
    return new (std::nothrow) ZurenderRuntime;
}

} // namespace

ZurenderRuntimePlugin::ZurenderRuntimePlugin()
    : LcOmWatcherPlugin(0, "zurender_runtime", kVersion), m_runtime(NewRuntime())
{}

ZurenderRuntimePlugin::~ZurenderRuntimePlugin()
{
    delete m_runtime;
}

int ZurenderRuntimePlugin::Activate()
{
    LcOmWatcherPlugin::Activate();
    ZurenderPluginStartComponents(0);
    return 1;
}

int ZurenderRuntimePlugin::Deactivate()
{
    // Deactivate undoes Activate in reverse: the components stop while the base plug-in is still
    // active.
    ZurenderPluginStopComponents(0);
    LcOmWatcherPlugin::Deactivate();
    return 1;
}

int ZurenderRuntimePlugin::WinHelp(unsigned long data, unsigned command)
{
    // Both the command and the context id must match. Command 8 with 0x1A807 shows the topic;
    // command 2 with the same id, or command 8 with another id, answers 0 and shows nothing.
    if ((command != 1 && command != 8 && command != 10) || data != kHelpId)
        return 0;
    ZurenderInvokeHelp(kHelpTopic);
    return 1;
}

void ZurenderRuntimePlugin::StartWatcher(LcOpState *state)
{
    if (m_runtime)
        m_runtime->Activate(state);
}

void ZurenderRuntimePlugin::StopWatcher(LcOpState *)
{
    if (m_runtime) {
        // The custom render goes with the runtime's deactivation, its kit
        // resources with it.
        m_runtime->Deactivate();
    }
    // Cleared even without a runtime, so references into EditStrings must not be kept past the end
    // of a watch.
    m_strings.clear();
}

int ZurenderRuntimePlugin::IHelpParameters()
{
    LcOpPlugin::InvokeHelp(nullptr, ZurenderPlugin::kParametersTopic);
    return 1;
}

int ZurenderRuntimePlugin::IGetNumParameters() const
{
    return ZurenderPlugin::kNumParameters;
}

const unsigned short *ZurenderRuntimePlugin::IGetParameter(int index, LcOaData *value)
{
    return m_runtime ? m_runtime->IGetParameter(index, value) : nullptr;
}

int ZurenderRuntimePlugin::IGetParameterEnabled(int index, LcOaData *value)
{
    return m_runtime ? m_runtime->IGetParameterEnabled(index, value) : 0;
}

int ZurenderRuntimePlugin::ISetParameter(int index, const LcOaData &value)
{
    return m_runtime ? m_runtime->ISetParameter(index, value) : 0;
}

void ZurenderRuntimePlugin::IGetDisplayName(LcUWideStringBuffer *out)
{
    ZurenderGetDialogTitle(out);
}

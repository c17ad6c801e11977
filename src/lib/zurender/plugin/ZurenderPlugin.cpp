// The module's dock-bar plug-in.
#include "plugin/ZurenderPlugin.h"

#include "Api/LcApplication.h"
#include "panels/ZurenderDialogBar.h"
#include "panels/ZurenderWidgetLayer.h"
#include "plugin/ZurenderPluginComponents.h"
#include "runtime/ZurenderRuntime.h"
#include "scope/ZurenderHelp.h"
#include "scope/ZurenderResourceScope.h"

#include <new>

namespace
{

LcOmResizableControlBar *s_dock_bar = nullptr;
QMainWindow *s_parent = nullptr;
// Whether the plug-in started the widget layer for its bar (and stops it).
bool s_started_widget_layer = false;

// The old-style help commands of a context request.
bool IsContextCommand(unsigned command)
{
    return command == 1 || command == 8 || command == 10;
}

ZurenderRuntime *NewRuntime()
{
    ZurenderResourceScope scope(ZurenderResourceScope::eRESOURCE_LIBRARY);
    return new (std::nothrow) ZurenderRuntime;
}

} // namespace

ZurenderPlugin::ZurenderPlugin() : LcOmDockBarPlugin(kCapBits, "zurender", kVersion), m_runtime(NewRuntime())
{}

ZurenderPlugin::~ZurenderPlugin()
{
    delete m_runtime;
}

int ZurenderPlugin::Activate()
{
    LcOmDockBarPlugin::Activate();
    ZurenderPluginStartComponents(1);
    s_dock_bar = nullptr;
    s_parent = nullptr;
    return 1;
}

int ZurenderPlugin::Deactivate()
{
    if (m_runtime)
        m_runtime->Deactivate();
    if (s_started_widget_layer) {
        ZurenderWidgetLayerStop();
        s_started_widget_layer = false;
    }
    ZurenderPluginStopComponents(1);
    s_dock_bar = nullptr;
    s_parent = nullptr;
    LcOmDockBarPlugin::Deactivate();
    return 1;
}

void ZurenderPlugin::IAppTerminating()
{
    // The bar's property sheet hears of the closing once the panels give
    // the module its bar; until then there is none.
}

int ZurenderPlugin::IsOwnHelpRequest(unsigned long data, unsigned command)
{
    if (!IsContextCommand(command) || (data >> 16) != kHelpIdHigh)
        return 0;
    const unsigned long low = data & 0xFFFF;
    return (low >= 901 && low <= 916) || low == 621 || low == 922 ? 1 : 0;
}

int ZurenderPlugin::WinHelp(unsigned long data, unsigned command)
{
    if (!IsOwnHelpRequest(data, command))
        return 0;
    ZurenderInvokeWinHelp(data, command);
    return 1;
}

void ZurenderPlugin::GetBarTitle(LcUWideStringBuffer *title)
{
    ZurenderGetBarName(title);
}

LcOmResizableControlBar *ZurenderPlugin::CreateBar(QMainWindow *parent, unsigned id, LcOpState *state)
{
    ZurenderResourceScope scope(ZurenderResourceScope::eRESOURCE_LIBRARY);
    // The runtime starts whether or not a bar can be made, so that the view
    // shows the module's materials and lights.
    if (m_runtime)
        m_runtime->Activate(state);
    // The bar's pages stand on the widget framework.
    if (!LfApp() && parent)
        s_started_widget_layer = (ZurenderWidgetLayerStart(nullptr) & 2) == 0;
    LcOmResizableControlBar *bar = parent ? ZurenderDialogBar::Create(parent, id, state, m_runtime) : nullptr;
    s_dock_bar = bar;
    s_parent = bar ? parent : nullptr;
    return bar;
}

int ZurenderPlugin::HelpMenu()
{
    ZurenderInvokeHelp(kHelpMenuTopic);
    return 1;
}

int ZurenderPlugin::IHelpParameters()
{
    LcOpPlugin::InvokeHelp(nullptr, kParametersTopic);
    return 1;
}

int ZurenderPlugin::IGetNumParameters() const
{
    return kNumParameters;
}

const unsigned short *ZurenderPlugin::IGetParameter(int index, LcOaData *value)
{
    return m_runtime ? m_runtime->IGetParameter(index, value) : nullptr;
}

int ZurenderPlugin::IGetParameterEnabled(int index, LcOaData *value)
{
    return m_runtime ? m_runtime->IGetParameterEnabled(index, value) : 0;
}

int ZurenderPlugin::ISetParameter(int index, const LcOaData &value)
{
    return m_runtime ? m_runtime->ISetParameter(index, value) : 0;
}

void ZurenderPlugin::IGetDisplayName(LcUWideStringBuffer *out)
{
    ZurenderGetDialogTitle(out);
}

LcOmResizableControlBar *ZurenderPlugin::GetDockBar()
{
    return s_dock_bar;
}

QMainWindow *ZurenderPlugin::GetParentWindow()
{
    return s_parent;
}

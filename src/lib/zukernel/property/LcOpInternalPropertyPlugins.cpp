// The kernel's own property plug-ins and the watcher that announces changes
// of what every item's properties show: registered with the plug-in
// database when it loads its built-in plug-ins.
#include "kernel/LcOpKernel.h"
#include "kernelex/LcOpKernelEx.h"
#include "name/LcOaName.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "override/LcOpPropertyOverrideElement.h"
#include "plugindb/LcOpDB.h"
#include "property/LcOpGeometryPropertyPlugin.h"
#include "property/LcOpMultiPropertyPlugin.h"
#include "property/LcOpPropertyNode.h"
#include "property/LcOpPropertyPlugin.h"
#include "property/LcOpPropertyPlugin2.h"
#include "state/LcOpUserPropertyData.h"
#include "watcher/LcOpStateWatcher.h"

namespace
{

// The options (for their property selection) and the hidden and required
// overrides.
constexpr unsigned kWatchedParts = LcOpPluginEnum::ePART_GLOBAL_PROPS | LcOpPluginEnum::ePART_NODE_OVERRIDES;

class InternalPropertyWatcher : public LcOpStateWatcher
{
public:
    explicit InternalPropertyWatcher(LcOpKernel *kernel)
        : LcOpStateWatcher(kernel, kWatchedParts), m_kernel(kernel)
    {}

    void Notify(unsigned parts, Access) override
    {
        // A new property selection changes which categories every item
        // shows.
        if ((parts & LcOpPluginEnum::ePART_GLOBAL_PROPS) && m_kernel->GetGlobalProps() &&
            LcOpPropertyNode::WhichPropsOf(m_kernel->GetGlobalProps()) !=
                LcOpPropertyNode::WhichPropsOf(&m_kernel->GetLastGlobalProps()))
            m_kernel->NotifyUserPropertyChanged(LcOpUserPropertyData());
        // Hidden and required flags are properties of the item category.
        if (parts & LcOpPluginEnum::ePART_NODE_OVERRIDES) {
            const char *item = LcOaName::StandardInternalName(LcOaName::eNODE);
            LcUWideStringBuffer user;
            LcOaName::StandardUserName(LcOaName::eNODE, &user);
            m_kernel->NotifyUserPropertyChanged(LcOpUserPropertyData(
                nullptr, item, user.GetString(), nullptr, nullptr, LcOpUserPropertyData::eTYPE_NO_PATH));
        }
    }

private:
    LcOpKernel *m_kernel;
};

} // namespace

void LcOpPropertyPlugin::LoadInternalPlugins()
{
    LcOpDB::LoadPlugin(new LcOpGeometryPropertyPlugin, LcOpDB::eLOAD_DEFAULT);
}

void LcOpPropertyPlugin::LoadBuiltinPlugins()
{
    // Each override plug-in exists once; a second load finds it registered.
    if (LcOpPropertyPlugin2 *links = LcOpHyperlinksOverrideElement::CreatePropertyPluginInternal())
        LcOpDB::LoadPlugin(links, LcOpDB::eLOAD_DEFAULT);
    if (LcOpMultiPropertyPlugin *overrides = LcOpPropertyOverrideElement::CreatePropertyPluginInternal())
        LcOpDB::LoadPlugin(overrides, LcOpDB::eLOAD_DEFAULT);
    LoadInternalPlugins();
}

void LcOpPropertyPlugin::AddInternalStateWatchers(LcOpKernelEx *kernel)
{
    if (kernel)
        kernel->AddStateWatcher(CreateInternalStateWatcher(kernel));
}

LcOpStateWatcher *LcOpPropertyPlugin::CreateInternalStateWatcher(LcOpKernel *kernel)
{
    return kernel ? new InternalPropertyWatcher(kernel) : nullptr;
}

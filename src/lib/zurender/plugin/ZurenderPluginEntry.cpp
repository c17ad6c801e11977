// The module's entry: the plug-ins the kernel's plug-in database registers
// when it loads libzurender.so.
//
// On the desktop the module hands over, in this order: its dock bar, its
// help-menu entry, the geometry archive export, the rendered image export,
// the item properties, the renderer factory, the four material rules
// (layer, material, selection set, property value) and the twelve
// context-menu commands. The embeddable control (the database's control
// mode) gets the watcher plug-in alone, so nothing of the widget layer
// starts there. A plug-in that cannot be allocated leaves a null entry in
// its place. Without the module's resource library the module hands over
// nothing and says why; the host lives on.
#include "element/LcOwVistrelElement.h"
#include "error/LcUError.h"
#include "export/ReZodImageExportPlugin.h"
#include "menu/ZurenderContextMenuPlugins.h"
#include "plugin/LcOpPluginList.h"
#include "plugin/ReZodLGAExportPlugin.h"
#include "plugin/ZurenderHelpMenuPlugin.h"
#include "plugin/ZurenderPlugin.h"
#include "plugin/ZurenderPropertyPlugin.h"
#include "plugin/ZurenderRendererFactory.h"
#include "plugin/ZurenderRuntimePlugin.h"
#include "plugindb/LcOpDB.h"
#include "rules/ZurenderLayerRulePlugin.h"
#include "rules/ZurenderMaterialRulePlugin.h"
#include "rules/ZurenderPropertyNameRulePlugin.h"
#include "rules/ZurenderSelectionSetRulePlugin.h"
#include "scope/ZurenderResourceScope.h"

#include <new>

namespace
{

template <class Plugin>
LcOpPlugin *Make()
{
    return new (std::nothrow) Plugin;
}

// Appends plugin (null allowed); 0 when the list could not grow, the
// plug-in then deleted.
int Append(LcOpPluginList *list, LcOpPlugin *plugin)
{
    if (list->PushBack(plugin))
        return 1;
    delete plugin;
    return 0;
}

void FillDesktop(LcOpPluginList *list)
{
    LcOpPlugin *const first[] = {
        Make<ZurenderPlugin>(),
        Make<ZurenderHelpMenuPlugin>(),
        Make<ReZodLGAExportPlugin>(),
        Make<ReZodImageExportPlugin>(),
        Make<ZurenderPropertyPlugin>(),
        Make<ZurenderRendererFactory>(),
        Make<ZurenderLayerRulePlugin>(),
        Make<ZurenderMaterialRulePlugin>(),
        Make<ZurenderSelectionSetRulePlugin>(),
        Make<ZurenderPropertyNameRulePlugin>(),
    };
    for (LcOpPlugin *plugin : first)
        Append(list, plugin);
    for (LcOpPlugin *plugin : ZurenderCreateContextMenuPlugins())
        Append(list, plugin);
    LcOwVistrelElement::RegisterVistrelInterface();
}

} // namespace

extern "C" __attribute__((visibility("default"))) LcOpPluginList *LcOpPluginEntryzurender()
{
    LcOpPluginList *list = LcOpPluginList::Create();
    if (!list)
        return nullptr;
    if (!ZurenderResourceScope::IsResourceLibraryLoaded()) {
        LcUError::Post(LcUError::eWARNING, LcOwVistrelElement::GetComponent(),
                       "The materials and lighting module hands over no plug-ins: its resource library "
                       "libzurenderres.so is missing");
        return list;
    }
    if (LcOpDB::GetActiveXMode())
        Append(list, Make<ZurenderRuntimePlugin>());
    else
        FillDesktop(list);
    return list;
}

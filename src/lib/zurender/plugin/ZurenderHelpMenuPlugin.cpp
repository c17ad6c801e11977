// The module's help-menu entry.
#include "plugin/ZurenderHelpMenuPlugin.h"

#include "plugin/ZurenderPluginComponents.h"
#include "scope/ZurenderHelp.h"

ZurenderHelpMenuPlugin::ZurenderHelpMenuPlugin() : LcOpExportPlugin(kCapBits, "ZurenderHelpMenuPlugin", 1) {}

void ZurenderHelpMenuPlugin::IGetUserString(LcUWideStringBuffer *out)
{
    ZurenderGetBarName(out);
}

// Offered in every state, even a null one, since opening help needs no document.
int ZurenderHelpMenuPlugin::ICanExport(unsigned, LcOpState *)
{
    return 1;
}

// No argument is read, so a null file name is fine and no file is written.
LcOpPlugin::ExportStatus ZurenderHelpMenuPlugin::IExport(unsigned, LcOpState *, LcOpProgress *,
                                                         const LcUWideString *)
{
    ZurenderInvokeHelp(kContentsTopic);
    return eEXPORT_OK;
}

// Opens the default topic, where IExport opens the contents.
int ZurenderHelpMenuPlugin::IHelpExport()
{
    ZurenderInvokeHelp(kDefaultTopic);
    return 1;
}

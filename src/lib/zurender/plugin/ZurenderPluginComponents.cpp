// The module's counted component "ZurenderPlugin": the kernel plug-in
// component and the module's element classes.
#include "plugin/ZurenderPluginComponents.h"

#include "element/LcOwForegroundElement.h"
#include "element/LcOwLightsElement.h"
#include "element/LcOwPrimitiveFlagsElement.h"
#include "element/LcOwRenderStyleElement.h"
#include "element/LcOwVistrelElement.h"
#include "error/LcUComponent.h"
#include "lisystem.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcOwResource.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "file/LcUSysFile.h"
#include "plugin/LcOpPlugin.h"
#include "resource/LcUResource.h"
#include "scope/ZurenderResourceScope.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmResourceModule.h"

#include "Api/LcApplication.h"
#include "panels/ZurenderWidgetLayer.h"
#include "panels/ZurenderWidgets.h"

#include <QGuiApplication>

namespace
{

LcUComponent s_component;
int s_app_layer = 0;
// 1 while the module's start runs the widget layer; 1 in s_owns_framework
// when that start also started the framework (and so its stop ends it).
int s_widget_layer = 0;
int s_owns_framework = 0;
// The kit's API journal while the setting "Vistrel\\Journal" asks for one.
FILE *s_journal = nullptr;

constexpr LtNat32 kJournalFile = 0x10005;
constexpr LtNat32 kJournalFlags = 0x10006;
// The kit's file mode of a file written from its start.
constexpr LtNat32 kKitFileWrite = 2;
constexpr LcUWideLiteral kJournalName(u"vistreljournal.txt");
// Reads look at the user's copy first; a missing value writes the default.
constexpr LcUSysRegistry::Mode kJournalMode = 9;

void OpenJournal()
{
    if (!LcUSysRegistry::GetBoolean("Vistrel", "Journal", 0, kJournalMode))
        return;
    // The module's folder is the installation's and not the user's to
    // write: the journal goes to the kit's own state folder.
    LcUWideStringBuffer dir, path;
    if (!LcOwResource::GetKitStateDir(&dir))
        return;
    LcUSysFile::PushPathW(dir.GetString(), kJournalName.Get(), &path);
    LcUStringBuffer multi;
    LcUWideString::ExtractMultiString(path.GetString(), &multi);
    if (multi.IsNull())
        return;
    s_journal = LiFileOpen(multi.GetString(), kKitFileWrite);
    if (!s_journal)
        return;
    const LtData file = RlDataPointer(s_journal);
    LiControlSet(kJournalFile, &file);
}

void CloseJournal()
{
    if (!s_journal)
        return;
    const LtData off = RlDataNat32(0, LtTypeBitfield);
    LiControlSet(kJournalFlags, &off);
    LiFileClose(s_journal);
    s_journal = nullptr;
}

// The widget layer and the module's widget types on it. Widgets need a GUI
// application: a program without one (a console converter) runs the module
// without them. A framework the host started before stays the host's.
void StartWidgetLayer()
{
    if (s_widget_layer || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // A second framework start would ask the user about it: a framework the
    // host runs gets only the module's types, its library is the host's.
    s_owns_framework = LfApp() ? 0 : 1;
    if (s_owns_framework)
        ZurenderWidgetLayerStart(nullptr);
    if (!LfApp())
        return;
    ZurenderWidgetsInitialise();
    s_widget_layer = 1;
}

// The reverse of the start: the module's types, then the layer.
void StopWidgetLayer()
{
    if (!s_widget_layer)
        return;
    ZurenderWidgetsTerminate();
    if (s_owns_framework)
        ZurenderWidgetLayerStop();
    s_widget_layer = 0;
    s_owns_framework = 0;
}

constexpr unsigned kBarNameString = 972;
const char kBrandingKey[] = "branding_zurender_export_name";

} // namespace

int ZurenderPluginStartComponents(int withApp)
{
    LcUComponent::Start start(&s_component, "ZurenderPlugin", __FILE__);
    if (!start.IsFirst()) {
        // The dock-bar plug-in may come after the watcher started the module.
        if (withApp) {
            s_app_layer = 1;
            StartWidgetLayer();
        }
        return 0;
    }
    LcOpPlugin::Initialise();
    LcOwVistrelElement::Initialise();
    LcOwLightsElement::Initialise();
    LcOwRenderStyleElement::Initialise();
    LcOwForegroundElement::Initialise();
    LcOwPrimitiveFlagsElement::Initialise();
    OpenJournal();
    // The resource library is looked for once, on the first start.
    ZurenderResourceScope scope(ZurenderResourceScope::eRESOURCE_LIBRARY);
    // The application layer's part of the module (the widget layer and the
    // module's widget types); only the dock-bar plug-in asks for it.
    if (withApp) {
        s_app_layer = 1;
        StartWidgetLayer();
    }
    return 1;
}

void ZurenderPluginStopComponents(int)
{
    if (!s_component.Terminate())
        return;
    StopWidgetLayer();
    CloseJournal();
    LcOwVistrelElement::Terminate();
    LcOwLightsElement::Terminate();
    LcOwRenderStyleElement::Terminate();
    LcOwForegroundElement::Terminate();
    LcOwPrimitiveFlagsElement::Terminate();
    LcOpPlugin::Terminate();
}

int ZurenderPluginComponentsStarted()
{
    return s_component.IsInitialised();
}

int ZurenderPluginJournalOpen()
{
    return s_journal ? 1 : 0;
}

int ZurenderPluginAppLayerStarted()
{
    return s_app_layer;
}

int ZurenderPluginWidgetLayerStarted()
{
    return s_widget_layer;
}

void ZurenderGetBarName(LcUWideStringBuffer *name)
{
    if (!name)
        return;
    if (LcUResource::FindString(kBrandingKey, name) && !name->IsEmpty())
        return;
    if (const LcOmResourceModule *library = ZurenderResourceScope::GetResourceLibrary())
        if (const unsigned short *text = library->FindString(kBarNameString); !LcUWideString::IsEmpty(text)) {
            name->SetString(text);
            return;
        }
    name->SetFromUTF8String("Vistrel");
}

void ZurenderGetDialogTitle(LcUWideStringBuffer *title)
{
    ZurenderGetBarName(title);
}

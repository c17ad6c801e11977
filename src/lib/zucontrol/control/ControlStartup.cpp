// Start-up and shutdown of the components every control of the process
// shares.
#include "control/ControlStartup.h"

#include <QCoreApplication>

#include <mutex>

#include "anim/LcOpAnimation.h"
#include "anim/LcOpCurrentAnimSequenceFactory.h"
#include "control/tkControl.h"
#include "control/tkControlModule.h"
#include "dialog/LcOmWin32LocaleDlgCreator.h"
#include "error/LcUError.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "kernel/LcOpReviewComponents.h"
#include "export/LcOmBmpFile.h"
#include "export/LcOmAVIFormatPlugin.h"
#include "export/LcOmAnimationExportPlugin.h"
#include "export/LcOmImageExportPlugin.h"
#include "offscreen/LcOmOpenGLRendererFactory.h"
#include "plugin/LcOpPlugin.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcOpRegistry.h"
#include "resource/LcUResource.h"
#include "string/LcUString.h"
#include "string/LcUWideString.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmWin32BasicString.h"
#include "text/LcOmWin32Cursor.h"
#include "tree/LcOpUserSelectionTreePlugin.h"
#include "viewer/LcOmViewer.h"

namespace
{
// Starts the shared components for the first control and stops them when the live count returns to
// zero. The functions outside the namespace take the module's start-up lock and work on g_started
// and g_live; StartComponents and StopComponents expect that lock to be held.
// InitialiseControlModule does not count a control, so a creator also has to reach AddLiveControl
// for its later TerminateControlModule to balance.
bool g_started = false;

// A function-local static is built at first use and outlives a shutdown, so references handed out
// by GetControlCursors stay valid across a restart.
LcOmWin32Cursor &Cursors()
{
    static LcOmWin32Cursor cursors;
    return cursors;
}
int g_live = 0;

// The control library's resource module: its strings are "zucontrol_res_N",
// its cursor images lie beside the library.
const LcOmResourceModule &ResourceModule()
{
    // Static because its address is handed to LcOmWin32SetGResourceHandle and must stay valid
    // after this function returns.
    static LcOmResourceModule module("zucontrol", tkControlModule::GetModuleFolder().c_str());
    return module;
}

LcUWideString Widen(const std::string &text)
{
    std::u16string wide(text.begin(), text.end());
    return LcUWideString(reinterpret_cast<const unsigned short *>(wide.c_str()));
}

// The order matters: the strings, the plug-in mode and the resource handle are in place before the
// plug-in database starts and the folder's plug-ins load.
void StartComponents(bool desktop)
{
    LcUResource::Initialise();
    LcOpRegistry::Initialise();
    LcOmViewer::Initialise();
    LcUString::Initialise();
    tkControlModule::InstallControlErrorHandler();

    // The scene, document and kernel components a review needs.
    LcOpReviewComponents::Initialise();

    // The library's folder holds the plug-ins, the string tables and the
    // cursor images of the control.
    LcUWideString folder = Widen(tkControlModule::GetModuleFolder());
    // An unknown folder is only logged; start-up goes on without the string tables.
    if (tkControlModule::GetModuleFolder().empty())
        LcUError::Log("Error: getting string resource file name\n");
    else
        LcUResource::AddStrings(folder.GetString(), nullptr, nullptr);

    // The mode has to be chosen before LcOpDB initialises and loads plug-ins below.
    if (!desktop)
        LcOpDB::SetActiveXMode();
    LcOmWin32SetGResourceHandle(&ResourceModule());
    LcOpAnimation::Initialise();
    LcOpDB::Initialise();
    LcOmWin32BasicString::Initialise();
    LcOpDB::LoadPlugins(folder.GetString(), 1);
    LcOpCurrentAnimSequenceFactory::LoadPlugin();
    LcOpUserSelectionTreePlugin::LoadSpecDirPlugins();
    LcOpDB::LoadPlugin(new LcOmOpenGLRendererFactory, LcOpDB::eLOAD_DEFAULT);
    // The image export ("zupimage") and its default format, bitmaps
    // ("zupvbmp"); scripts run it by name.
    LcOpDB::LoadPlugin(new LcOmBmpFormatPlugin, LcOpDB::eLOAD_DEFAULT);
    LcOpDB::LoadPlugin(new LcOmImageExportPlugin, LcOpDB::eLOAD_DEFAULT);
    // The animation export ("zupanim") and its movie format ("zupavi").
    LcOpDB::LoadPlugin(new LcOmAVIFormatPlugin, LcOpDB::eLOAD_DEFAULT);
    LcOpDB::LoadPlugin(new LcOmAnimationExportPlugin, LcOpDB::eLOAD_DEFAULT);

    // Installed after the plug-ins are loaded and taken out again in StopComponents, so no
    // reference is resolved through tkControl once the components are down.
    LcOpPlugin::SetResolveXRefCB(tkControl::ResolveXRef, LcOpPlugin::eRESOLVE_DEFAULT_FIRST, nullptr);

    LcOmWin32KernelEx::Initialise();
    // Cursors are pixmaps: they need the application object.
    if (QCoreApplication::instance())
        Cursors().LoadCursors(&ResourceModule());
    LcOmWin32LocaleDlgCreator::Initialise();
}

// Releases the plug-ins first, while the registry, the resources and the scene components they
// were loaded on top of are still up. Those base components are terminated last.
void StopComponents()
{
    LcOpDB::ReleasePlugins();
    LcOmWin32LocaleDlgCreator::Terminate();
    // Cleared so that the next InitialiseControlModule runs the whole start-up again.
    g_started = false;
    LcOpPlugin::SetResolveXRefCB(nullptr, LcOpPlugin::eRESOLVE_CALLBACK, nullptr);
    LcOmWin32KernelEx::Terminate();
    LcOmWin32BasicString::Terminate();
    LcOpDB::Terminate();
    LcOpAnimation::Terminate();
    LcOmWin32SetGResourceHandle(nullptr);

    LcOpReviewComponents::Terminate();

    tkControlModule::RemoveControlErrorHandler();
    LcUResource::Terminate();
    LcUString::Terminate();
    LcOmViewer::Terminate();
    LcOpRegistry::Terminate();
}
} // namespace

void InitialiseControlModule(bool desktop)
{
    std::lock_guard<std::recursive_mutex> lock(tkControlModule::GetStartupLock());
    if (g_started)
        return;
    // Set before the work begins: the lock is recursive, so a nested call on this thread gets
    // through it and must find the flag set to return instead of starting everything twice.
    g_started = true;
    StartComponents(desktop);
}

void AddLiveControl()
{
    std::lock_guard<std::recursive_mutex> lock(tkControlModule::GetStartupLock());
    ++g_live;
}

void TerminateControlModule()
{
    std::lock_guard<std::recursive_mutex> lock(tkControlModule::GetStartupLock());
    // Keeps the count from going negative. With two controls the first call takes it from 2 to 1
    // and stops nothing, and the second reaches 0 and stops the components.
    if (g_live > 0)
        --g_live;
    if (g_live == 0 && g_started)
        StopComponents();
}

int GetLiveControlCount()
{
    std::lock_guard<std::recursive_mutex> lock(tkControlModule::GetStartupLock());
    return g_live;
}

const LcOmWin32Cursor &GetControlCursors()
{
    return Cursors();
}

int IsControlModuleStarted()
{
    std::lock_guard<std::recursive_mutex> lock(tkControlModule::GetStartupLock());
    return g_started;
}

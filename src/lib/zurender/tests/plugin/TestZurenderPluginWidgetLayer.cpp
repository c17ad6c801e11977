// The module's start and stop run the widget layer and the module's widget
// types for the dock-bar plug-in: started after the layer, ended before it,
// never in a program without a GUI application, and a framework the host
// started before the module stays running after the module's stop.
#include "KitTestRun.h"

#include "panels/ZurenderWidgetLayer.h"
#include "panels/ZurenderWidgets.h"
#include "plugin/ZurenderPluginComponents.h"

#include "Api/LcApplication.h"
#include "Api/LcFwTypes.h"

#include <QApplication>
#include <QMenu>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// What the running program has of the layer: the module's flag, the
// framework, the library (its menu 14), the module's type 1005 and the
// component count of the module's types.
std::string Layer()
{
    std::string out = "layer " + std::to_string(ZurenderPluginWidgetLayerStarted());
    LcApplication *app = LfApp();
    if (!app)
        return out + " no framework";
    std::unique_ptr<QMenu> menu(static_cast<QMenu *>(app->CreateMenu(14)));
    const char *name = app->GetObjectClassName(LcFw::kWidgetRegister, 1005);
    out +=
        std::string(" framework, menu 14 ") + (menu ? "yes" : "no") + ", 1005 " + (name ? name : "(none)") +
        ", types started " + std::to_string(ZurenderWidgetsInitCount()) + ", font " +
        (ZurenderWidgetLayerFont() && app->GetFont() == ZurenderWidgetLayerFont() ? "the module's" : "other");
    return out;
}

// The body in a child with the kit started and, when asked, one offscreen
// Qt application (never destroyed, as the child's other Qt runs).
std::string RunModule(bool withApplication, const std::function<std::string()> &body)
{
    return RunWithModule([&] {
        if (withApplication) {
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
            static int argc = 1;
            static char name[] = "plugin";
            static char *argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        return body();
    });
}
} // namespace

TEST(ZurenderPluginWidgetLayer, TheDockBarStartRunsTheLayerAndTheModulesTypesAndTheLastStopEndsBoth)
{
    const std::string text = RunModule(true, [] {
        std::string out = "before: " + Layer() + "\n";
        ZurenderPluginStartComponents(1);
        out += "started: " + Layer() + "\n";
        ZurenderPluginStopComponents(1);
        out += "stopped: " + Layer() + " font " + (ZurenderWidgetLayerFont() ? "kept" : "gone") + "\n";
        // A second round starts afresh: the types register again.
        ZurenderPluginStartComponents(1);
        out += "again: " + Layer() + "\n";
        ZurenderPluginStopComponents(1);
        out += "end: " + Layer();
        return out;
    });
    EXPECT_EQ(text, "before: layer 0 no framework\n"
                    "started: layer 1 framework, menu 14 yes, 1005 ZurenderWidgetPreview, types started 1, "
                    "font the module's\n"
                    "stopped: layer 0 no framework font gone\n"
                    "again: layer 1 framework, menu 14 yes, 1005 ZurenderWidgetPreview, types started 1, "
                    "font the module's\n"
                    "end: layer 0 no framework");
}

TEST(ZurenderPluginWidgetLayer, TheWatcherStartHasNoLayerADockBarStartAfterItAddsItAndTheLastStopEndsIt)
{
    const std::string text = RunModule(true, [] {
        ZurenderPluginStartComponents(0);
        std::string out = "watcher: " + Layer() + "\n";
        ZurenderPluginStartComponents(1);
        out += "dock bar: " + Layer() + "\n";
        // A second dock-bar start is counted and starts nothing more.
        ZurenderPluginStartComponents(1);
        out += "twice: " + Layer() + "\n";
        ZurenderPluginStopComponents(1);
        ZurenderPluginStopComponents(1);
        out += "two stops: " + Layer() + "\n";
        ZurenderPluginStopComponents(0);
        out += "last stop: " + Layer();
        return out;
    });
    const std::string running =
        "layer 1 framework, menu 14 yes, 1005 ZurenderWidgetPreview, types started 1, font the module's";
    EXPECT_EQ(text, "watcher: layer 0 no framework\n"
                    "dock bar: " +
                        running + "\ntwice: " + running + "\ntwo stops: " + running +
                        "\nlast stop: layer 0 no framework");
}

TEST(ZurenderPluginWidgetLayer, AFrameworkTheHostStartedGetsTheModulesTypesAndOutlivesTheModule)
{
    const std::string text = RunModule(true, [] {
        if (LfInitialise(6) != 0)
            return std::string("the host's framework did not start");
        std::string out = "host: " + Layer() + "\n";
        ZurenderPluginStartComponents(1);
        LcApplication *app = LfApp();
        const char *name = app ? app->GetObjectClassName(LcFw::kWidgetRegister, 1001) : nullptr;
        out += std::string("module: layer ") + std::to_string(ZurenderPluginWidgetLayerStarted()) +
               ", 1001 " + (name ? name : "(none)") + ", types started " +
               std::to_string(ZurenderWidgetsInitCount()) + "\n";
        ZurenderPluginStopComponents(1);
        out += std::string("after the module: framework ") + (LfApp() == app ? "the host's" : "gone") +
               ", types started " + std::to_string(ZurenderWidgetsInitCount()) + "\n";
        LfTerminate();
        out += std::string("host's stop: framework ") + (LfApp() ? "left" : "gone");
        return out;
    });
    EXPECT_EQ(text, "host: layer 0 framework, menu 14 no, 1005 (none), types started 0, font other\n"
                    "module: layer 1, 1001 ZurenderWidgetListCtrl, types started 1\n"
                    "after the module: framework the host's, types started 0\n"
                    "host's stop: framework gone");
}

TEST(ZurenderPluginWidgetLayer, AProgramWithoutAGUIApplicationRunsTheModuleWithoutWidgets)
{
    const std::string text = RunModule(false, [] {
        ZurenderPluginStartComponents(1);
        std::string out = "started " + std::to_string(ZurenderPluginComponentsStarted()) + " app " +
                          std::to_string(ZurenderPluginAppLayerStarted()) + " " + Layer();
        ZurenderPluginStopComponents(1);
        return out + "; stopped " + std::to_string(ZurenderPluginComponentsStarted()) + " " + Layer();
    });
    EXPECT_EQ(text, "started 1 app 1 layer 0 no framework; stopped 0 layer 0 no framework");
}

#include "panels/ZurenderWidgetLayer.h"

#include "lisystem.h"

#include "Api/LcApplication.h"
#include "Api/LfWidgetLibRegister.h"
#include "error/LcUError.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>

namespace
{
// The kit's data-library folder, a text.
constexpr LtNat32 kDataLibraryControl = 0x170007;
// The framework's start level for the module.
constexpr unsigned kModuleLevel = 6;

QFont *g_font = nullptr;
} // namespace

unsigned ZurenderWidgetLayerStart(const char *text)
{
    // Drag and drop between the panels and the host needs no start of its
    // own here: Qt's drag and drop is always there.
    if (text) {
        const LtData value = RlDataText(text);
        LiControlSet(kDataLibraryControl, &value);
    }
    unsigned result = LfInitialise(kModuleLevel);
    if (!(result & 2))
        result |= LfWidgetLibRegister();
    if (LcApplication *app = LfApp()) {
        app->SetMetrics(6, 1);
        app->SetMetrics(11, 0);
        // The kit's diagnostics go to the program's log.
        app->SetLogOutput([](const char *text) { LcUError::Log("%s", text); });
    }
    if (!g_font)
        g_font = new QFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    if (LcApplication *app = LfApp())
        app->SetFont(g_font);
    return result;
}

unsigned ZurenderWidgetLayerStop()
{
    // The framework's destroyed windows go when control is back in the
    // event loop, which may not run again at the module's stop: they go now,
    // while the framework and the kit still release what they hold.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const unsigned result = LfTerminate();
    delete g_font;
    g_font = nullptr;
    return result;
}

QFont *ZurenderWidgetLayerFont()
{
    return g_font;
}

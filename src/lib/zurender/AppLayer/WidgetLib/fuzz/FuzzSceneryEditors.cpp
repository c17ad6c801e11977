// Builds and drives the scenery editors over scenery records as archives
// and documents hand them over: unknown kinds, NaN, negative and huge
// sizes, no parts and ten thousand. The layout is SceneryEditorFuzz.h's.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"

#include "SceneryEditorFuzz.h"

#include "Api/LfWidgetLibRegister.h"

#include <QApplication>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    new QApplication(*argc, *argv);
    if (StartKit(Modules::NoOpenGL) != 0)
        std::abort();
    const LtData folder = RlDataText(ZURTKIT_LIBRARY_DIR);
    LiControlSet(kSessionDataFolder, &folder);
    if (LfInitialise(6) & 2 || LfWidgetLibRegister() & 2)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (WlFuzzSceneryEditors(data, size) != 0)
        std::abort();
    return 0;
}

// Builds the argument editors over shader records as documents hand them
// over: unknown value types, long lists and strings, NaN bounds and values,
// deep and looping sub-shaders. The layout is ArgEditorFuzz.h's.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"

#include "ArgEditorFuzz.h"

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
    if (WlFuzzArgEditors(data, size) != 0)
        std::abort();
    return 0;
}

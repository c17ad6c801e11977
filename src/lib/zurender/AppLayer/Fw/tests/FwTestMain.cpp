// Entry point of the framework's tests: Qt's offscreen platform unless a
// display is named, one Qt application object for the whole run, and the
// kit started as a host starts it, over the data beside its library.
#include "KitHost.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (StartKit(Modules::NoOpenGL) != 0) {
        std::fprintf(stderr, "the kit did not start\n");
        return 1;
    }
    const LtData folder = RlDataText(ZURTKIT_LIBRARY_DIR);
    LiControlSet(kSessionDataFolder, &folder);
    return RUN_ALL_TESTS();
}

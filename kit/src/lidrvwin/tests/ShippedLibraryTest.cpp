// The shipped libraries as a host links them: libzurtkit.so names nothing
// of Qt, and libzurtkitqt.so exports the driver's entry and conversions
// and links the kit library and Qt Widgets.
#include "WinDriverFixture.h"

namespace
{

TEST(ShippedLibrary, KitLibraryIsFreeOfQt)
{
    const std::string needed = TkTestCommandOutput("ldd '" ZURTKIT_LIBRARY "'");
    ASSERT_FALSE(needed.empty());
    EXPECT_EQ(needed.find("Qt"), std::string::npos) << needed;
    const std::string symbols = TkTestCommandOutput("nm -D -C '" ZURTKIT_LIBRARY "'");
    ASSERT_FALSE(symbols.empty());
    EXPECT_EQ(symbols.find("QImage"), std::string::npos);
    EXPECT_EQ(symbols.find("QWidget"), std::string::npos);
    EXPECT_EQ(symbols.find("Qt_6"), std::string::npos);
}

TEST(ShippedLibrary, DriverLibraryExportsItsEntryAndConversions)
{
    const std::string symbols = TkTestCommandOutput("nm -D --defined-only '" ZURTKITQT_LIBRARY "'");
    for (const char *name : {" T LiEntryDriverWin", " T LiImageToMSDIB", " T LiImageToMSBitmap",
                             " T LiDrvWinTextInput", " T LiMSDIBToQImage"})
        EXPECT_NE(symbols.find(name), std::string::npos) << name;
    // The driver's own helpers stay inside.
    EXPECT_EQ(symbols.find("RlWn"), std::string::npos);
    const std::string needed = TkTestCommandOutput("ldd '" ZURTKITQT_LIBRARY "'");
    EXPECT_NE(needed.find("libzurtkit.so"), std::string::npos) << needed;
    EXPECT_NE(needed.find("libQt6Widgets"), std::string::npos) << needed;
}

} // namespace

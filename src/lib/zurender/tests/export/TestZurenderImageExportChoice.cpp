// The export dialog's rules on the file name, the format and the size.
#include "export/ZurenderExportFormats.h"
#include "export/ZurenderImageExportChoice.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string Show(const ZurenderImageExportChoice &c)
{
    return c.GetFileName() + " " + std::to_string(c.GetWidth()) + "x" + std::to_string(c.GetHeight()) +
           " mode " + std::to_string(c.GetSizeMode()) + (c.IsFileEnabled() ? " file" : "") +
           (c.IsWidthEnabled() ? " w" : "") + (c.IsHeightEnabled() ? " h" : "") +
           (c.IsOkEnabled() ? " ok" : "");
}

TEST(ZurenderImageExportChoiceTest, SizeModesOnAn800By600View)
{
    ZurenderImageExportChoice choice(800, 600);
    choice.Start("room.jpg", 640, 480, ZurenderExportFormats::eJPEG);
    EXPECT_EQ(Show(choice), "room.jpg 640x480 mode 0 file w h ok");
    // Keeping the view's aspect: the width follows the height.
    choice.OnSizeSelect(ZurenderImageExportChoice::eSIZE_KEEP_ASPECT);
    EXPECT_EQ(Show(choice), "room.jpg 640x480 mode 1 file h ok");
    choice.OnHeightEdit(300);
    EXPECT_EQ(Show(choice), "room.jpg 400x300 mode 1 file h ok");
    choice.OnWidthEdit(999);
    EXPECT_EQ(choice.GetWidth(), 400) << "the width is not typed while the aspect is kept";
    choice.OnHeightEdit(101);
    EXPECT_EQ(choice.GetWidth(), 134) << "134.67 truncated";
    // The view's size.
    choice.OnSizeSelect(ZurenderImageExportChoice::eSIZE_VIEW);
    EXPECT_EQ(Show(choice), "room.jpg 800x600 mode 2 file ok");
    choice.OnHeightEdit(50);
    EXPECT_EQ(choice.GetHeight(), 600);
    // No printer: the page mode changes nothing.
    choice.OnSizeSelect(ZurenderImageExportChoice::eSIZE_PRINTER_PAGE);
    EXPECT_EQ(Show(choice), "room.jpg 800x600 mode 2 file ok");
    choice.SetPrinter(true, 4960, 7016);
    choice.OnSizeSelect(ZurenderImageExportChoice::eSIZE_PRINTER_PAGE);
    EXPECT_EQ(Show(choice), "room.jpg 4960x7016 mode 3 file ok");
    // Back to an explicit size: the ratio is gone.
    choice.OnSizeSelect(ZurenderImageExportChoice::eSIZE_EXPLICIT);
    choice.OnHeightEdit(10);
    EXPECT_EQ(Show(choice), "room.jpg 4960x10 mode 0 file w h ok");
}

TEST(ZurenderImageExportChoiceTest, FormatsRenameTheFile)
{
    struct Step
    {
        int format;
        const char *expected;
    } steps[] = {
        {ZurenderExportFormats::eTIFF, "room.tif 64x48 mode 0 file w h ok"},
        {ZurenderExportFormats::eBITMAP, "room.bmp 64x48 mode 0 file w h ok"},
        // The printer takes no file and, without a printer, no OK.
        {ZurenderExportFormats::ePRINTER, "room.bmp 64x48 mode 0 w h"},
        {ZurenderExportFormats::eOBJECT_MOVIE, "room.mov 64x48 mode 0 file w h ok"},
        {42, "room.mov 64x48 mode 0 file w h ok"},
    };
    ZurenderImageExportChoice choice(800, 600);
    choice.Start("room.jpg", 64, 48, ZurenderExportFormats::eJPEG);
    for (const Step &s : steps) {
        choice.OnFormatSelect(s.format);
        EXPECT_EQ(Show(choice), s.expected) << s.format;
    }
    // A name without a "." gets the extension.
    choice.SetFileName("/a.b/room");
    choice.OnFormatSelect(ZurenderExportFormats::eJPEG);
    EXPECT_EQ(choice.GetFileName(), "/a.b/room.jpg");
}

} // namespace

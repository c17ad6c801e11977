// The image export: the size tool, its settings and options, the bitmap
// writer, and exports of the cube drawn off screen through the bitmap
// format.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QImage>
#include <QLineEdit>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "ScratchFolder.h"
#include "TestQtApplication.h"
#include "offscreen/OffscreenTestSupport.h"
#include "export/LcOmImageExportDialog.h"
#include "text/LcOmDesktopResourceModule.h"
#include "export/LcOmBmpFile.h"
#include "export/LcOmImageExportPlugin.h"
#include "export/LcOmImageExportSettings.h"
#include "export/LcOmImageSizeTool.h"
#include "imageformat/LcOpImageFormatPlugin.h"
#include "name/LcOaNameDict.h"
#include "plugindb/LcOpDB.h"
#include "property/LcOaProperty.h"
#include "property/LcOaPropertyVector.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The conversion from UTF-8 is a member of LcUWideStringBuffer, hence the detour through a buffer.
// The string comes back by value, so a caller that takes a pointer from it must keep it alive as
// long as the pointer is in use.
LcUWideString Wide(const std::string &text)
{
    LcUWideStringBuffer buffer;
    buffer.SetFromUTF8String(text.c_str());
    return LcUWideString(buffer.GetString());
}

// A file that cannot be opened gives an empty vector, not an error, so a caller checks the size
// before it reads at fixed positions. Binary mode keeps the bytes as they are on disk.
std::vector<unsigned char> ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// stat succeeds for a folder as well as for a file, so this tells whether anything has the name.
bool Exists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The export's script options.
LcOaPropertyVector Options(int width, int height, int passes, const char *format)
{
    LcOaPropertyVector options;
    // A property is keyed by an entry of the name dictionary, not by a plain string, so each
    // option's name is looked up first.
    auto name = [](const char *n) { return LcOaNameDict::Find(nullptr, n, nullptr); };
    options.AddInt32(name(LcOmImageExportSettings::kWidthOption), width);
    options.AddInt32(name(LcOmImageExportSettings::kHeightOption), height);
    options.AddInt32(name(LcOmImageExportSettings::kAntiAliasOption), passes);
    // The temporary wide string lives until the end of this statement, so its pointer is good for
    // the length of the call.
    options.AddWideString(name(LcOmImageExportSettings::kFormatOption), Wide(format).GetString());
    return options;
}

} // namespace

// The setters take the side by pointer and may change it, so each case checks four things: the
// answer, the value written back and both sides. Aspect 2 with a height limit of 500 shows the
// path: width 1200 asks for height 600, the limit makes it 500, and the width comes back as 1000.
TEST(ImageSizeTool, KeepsTheAspectAndTheLimitsAndWritesCorrectionsBack)
{
    const struct
    {
        // Width divided by height; 0 leaves the sides independent of each other.
        double aspect;
        // -1 stands for no limit on that side.
        int maxWidth, maxHeight;
        bool setWidth;
        int given;
        // The answer is 1 when something other than the given side had to change too: 600 at
        // aspect 2 is kept, yet answers 1 because the height becomes 300. With free sides, 300
        // changes nothing else and answers 0.
        int answer, writtenBack, width, height;
    } cases[] = {
        // The height's limit cuts the width too.
        {2.0, -1, 500, true, 1200, 1, 1000, 1000, 500},
        {2.0, -1, 500, true, 600, 1, 600, 600, 300},
        // The width's limit, then the height follows it.
        {0.5, 800, -1, false, 2000, 1, 1600, 800, 1600},
        {2.0, 2048, 2048, true, 4000, 1, 2048, 2048, 1024},
        // Free: only the smallest side corrects.
        {0.0, -1, -1, true, 300, 0, 300, 300, 1},
        {0.0, -1, -1, true, 0, 1, 1, 1, 1},
        {0.0, -1, -1, false, -5, 1, 1, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.aspect << " " << c.given);
        LcOmImageSizeTool tool;
        // Limits and aspect go in before the side, so the one setter call below has to apply them
        // together.
        tool.SetMaxImageSize(c.maxWidth, c.maxHeight);
        tool.SetAspectRatio(c.aspect);
        int value = c.given;
        EXPECT_EQ(c.setWidth ? tool.SetWidth(&value) : tool.SetHeight(&value), c.answer);
        EXPECT_EQ(value, c.writtenBack);
        EXPECT_EQ(tool.GetWidth(), c.width);
        EXPECT_EQ(tool.GetHeight(), c.height);
    }
}

// The steps build on one another: the width stays 400 throughout, and each new aspect is seen in
// the height it gives.
TEST(ImageSizeTool, TheSameWidthTwiceIsNothingUntilInvalidated)
{
    LcOmImageSizeTool tool;
    tool.SetAspectRatio(2.0);
    int width = 400;
    EXPECT_EQ(tool.SetWidth(&width), 1);
    EXPECT_EQ(tool.GetHeight(), 200);
    // The aspect changes behind the cached width: the same width is no news.
    tool.SetAspectRatio(4.0);
    int height = 100;
    // 400 / 4 is already 100, so this height brings no change and answers 0.
    EXPECT_EQ(tool.SetHeight(&height), 0);
    width = 400;
    EXPECT_EQ(tool.SetWidth(&width), 0);
    // Forgetting the cached width makes the next call with the same 400 count as a change again.
    tool.Invalidate();
    EXPECT_EQ(tool.SetWidth(&width), 1);
    EXPECT_EQ(tool.GetHeight(), 100);
    // A negative aspect counts as 1.
    tool.SetAspectRatio(-3.0);
    EXPECT_EQ(tool.GetHeight(), 400);
    // The aspect can also be given as two sides: 640 / 480 is 4 / 3, and 400 divided by that is
    // 300.
    tool.SetAspectRatio(640, 480);
    EXPECT_EQ(tool.GetHeight(), 300);
}

// The index is the power of two of the pass count: 8 passes are index 3 and 64 are index 6. A
// count that is no such power, or lies past 64, falls back to index 0 and one pass; it is not
// rounded to a neighbour.
TEST(ImageExportSettings, PassesPickTheirIndexAndOtherNumbersOnePass)
{
    LcOmImageExportSettings settings(nullptr, 1);
    const struct
    {
        int passes, index, used;
    } cases[] = {{1, 0, 1},   {2, 1, 2},   {3, 0, 1}, {8, 3, 8},
                 {16, 4, 16}, {64, 6, 64}, {0, 0, 1}, {128, 0, 1}};
    // The cases share one object, so 3 coming after 2 also shows that a bad count resets the index
    // and does not leave the former one standing.
    for (const auto &c : cases) {
        settings.SetAntiAliasPasses(c.passes);
        EXPECT_EQ(settings.GetAntiAliasIndex(), c.index) << c.passes;
        EXPECT_EQ(settings.GetAntiAliasPasses(), c.used) << c.passes;
    }
    // Index 6 is the last one, so 7 is the first past the end and gives index 0 as well.
    settings.SetAntiAliasIndex(7);
    EXPECT_EQ(settings.GetAntiAliasIndex(), 0);
}

TEST(ImageExportSettings, OptionsGoOutAndComeBackAsProperties)
{
    LcOmImageExportSettings from(nullptr, 0);
    from.SetWidth(640);
    from.SetHeight(480);
    from.SetAntiAliasPasses(16);
    from.SetFormatPlugin("zupexjpg");
    LcOaPropertyVector options;
    // The answer is the number of properties added. Their order is width, height, passes, format,
    // and the checks below read them by that position.
    ASSERT_EQ(from.GetIntoPropertyVector(&options), 4);
    ASSERT_EQ(options.Size(), 4);
    EXPECT_STREQ(options[0]->GetInternalName(), "export.image.width");
    EXPECT_STREQ(options[2]->GetInternalName(), "export.image.anti-alias.level");
    // The property carries the pass count, 16, and not the index; the receiving side turns it back
    // into index 4.
    EXPECT_EQ(options.GetSafeInt32(2), 16);

    LcOmImageExportSettings to(nullptr, 0);
    // The defaults are checked first, so the values seen after the transfer can only have come
    // from the vector.
    EXPECT_EQ(to.GetWidth(), 256);
    EXPECT_STREQ(to.GetFormatPlugin(), "zupvbmp");
    to.SetFromPropertyVector(&options);
    EXPECT_EQ(to.GetWidth(), 640);
    EXPECT_EQ(to.GetHeight(), 480);
    EXPECT_EQ(to.GetAntiAliasIndex(), 4);
    EXPECT_STREQ(to.GetFormatPlugin(), "zupexjpg");

    // Another name is not the settings'; a format that is no text empties it.
    LcOaProperty other(LcOaNameDict::Find(nullptr, "export.image.depth", nullptr));
    EXPECT_EQ(to.SetFromProperty(&other), 0);
    LcOaData number;
    number.SetInt32(5);
    LcOaProperty format(LcOaNameDict::Find(nullptr, LcOmImageExportSettings::kFormatOption, nullptr), number);
    // The answer tells whether the name was one of the settings, not whether the value was usable:
    // a number under the format's name still answers 1.
    EXPECT_EQ(to.SetFromProperty(&format), 1);
    EXPECT_STREQ(to.GetFormatPlugin(), "");
}

// Each settings object lives in its own block, so the second can know the first one's values only
// through the store. The second constructor argument decides whether changes are written; values
// are read from the section either way.
TEST(ImageExportSettings, PersistentSettingsKeepTheirChangesAndOthersWriteNothing)
{
    const char *section = "Image Export Test Settings";
    {
        LcOmImageExportSettings fresh(section, 1);
        EXPECT_EQ(fresh.GetWidth(), 256);
        // The fallback is -1, so reading 0 shows that a persistent object has already put its
        // defaults into the store before any setter is called.
        EXPECT_EQ(LcUSysRegistry::GetInt32(section, "Size", -1, LcUSysRegistry::eUser), 0);
        fresh.SetWidth(800);
        fresh.SetAntiAliasIndex(2);
        fresh.SetFormatPlugin("zupexjpg");
        fresh.SetLastDirectory(Wide("/tmp/pictures").GetString());
    }
    {
        LcOmImageExportSettings again(section, 0);
        EXPECT_EQ(again.GetWidth(), 800);
        EXPECT_EQ(again.GetAntiAliasIndex(), 2);
        EXPECT_STREQ(again.GetFormatPlugin(), "zupexjpg");
        EXPECT_EQ(again.GetLastDirectory(), Wide("/tmp/pictures"));
        // Not persistent: the change stays in the object.
        again.SetWidth(100);
    }
    // The 100 set on the second object is not here, even though that object has been destroyed by
    // now.
    EXPECT_EQ(LcUSysRegistry::GetInt32(section, "Width", -1, LcUSysRegistry::eUser), 800);
    // A copy without section never reaches the store.
    LcOmImageExportSettings none("", 1);
    none.SetHeight(99);
    EXPECT_EQ(LcUSysRegistry::GetInt32("", "Height", -1, LcUSysRegistry::eUser), -1);
}

namespace
{

class BmpFiles : public ::testing::Test, protected ScratchFolder
{
protected:
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
    // without its folder.
    void SetUp() override { ASSERT_TRUE(MakeScratch("tkbmp")); }
    void TearDown() override { RemoveScratch(); }
};

} // namespace

TEST_F(BmpFiles, ThreeByTwoPixelsGiveTheHeadersAndPaddedRows)
{
    // Rows of 9 bytes padded to 12, bottom row first: blue, green, red.
    const unsigned char pixels[24] = {
        255, 0, 0, 0,   255, 0,   0,  0,  255, 0, 0, 0, // bottom: blue, green, red
        0,   0, 0, 255, 255, 255, 10, 20, 30,  0, 0, 0, // top: black, white, (30, 20, 10)
    };
    // Numbers are stored low byte first, so 0x13 0x0b is 0x0b13, or 2835. The file size of 78 is
    // 14 bytes of file header, 40 of image header and 24 of pixels; 54 is where the pixels start.
    const unsigned char expected[54] = {
        'B',  'M',  78, 0, 0,    0,    0, 0, 0,  0, 54, 0, 0, 0, // file header
        40,   0,    0,  0, 3,    0,    0, 0, 2,  0, 0,  0,       // size, width, height
        1,    0,    24, 0, 0,    0,    0, 0, 24, 0, 0,  0,       // planes, bits, no compression, pixel bytes
        0x13, 0x0b, 0,  0, 0x13, 0x0b, 0, 0,                     // 2835 pixels a metre
        0,    0,    0,  0, 0,    0,    0, 0};                    // no palette
    const std::string path = Path("small.bmp");
    std::string error;
    // The image header takes the height before the width: 2, 3 is an image three pixels wide and
    // two high.
    ASSERT_EQ(LcOmBmpFile::Write(path.c_str(), LcOpImageHeader(2, 3, LcOpImageHeader::eRGB), pixels, &error),
              LcOpPluginEnum::eEXPORT_OK)
        << error;
    const std::vector<unsigned char> bytes = ReadBytes(path);
    // The size must be certain before the comparisons, which read 54 and then 24 bytes without
    // looking for the end.
    ASSERT_EQ(bytes.size(), 78u);
    EXPECT_TRUE(std::equal(expected, expected + 54, bytes.begin()));
    // The pixel rows go out unchanged, padding included, as the source is already in the bitmap's
    // order.
    EXPECT_TRUE(std::equal(pixels, pixels + 24, bytes.begin() + 54));

    QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(3, 2));
    // QImage counts rows from the top, so row 1 is the bottom one, the first in the buffer. The
    // bytes 255, 0, 0 read as blue, green, red and give pure blue.
    EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(2, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(2, 0), qRgb(30, 20, 10));
    // A second reader, independent of Qt, has to accept the file. The quotes keep the path one
    // word for the shell.
    EXPECT_EQ(TkTestCommandOutput("identify -format '%m %wx%h' '" + path + "'"), "BMP3 3x2");
}

TEST_F(BmpFiles, ImagesItCannotTakeAndPlacesItCannotWriteLeaveTheOldFile)
{
    const std::string path = Path("kept.bmp");
    // The temporary stream is closed at the end of the statement, so the old text is on disk
    // before the first write is tried.
    std::ofstream(path) << "old";
    // 16 bytes hold even a padded 2 x 2 colour image, two rows of 6 bytes padded to 8, so a
    // refusal comes from the case's own fault and not from too little data.
    const unsigned char pixels[16] = {};
    std::string error;
    // Images of the wrong kind, without a side or without pixels answer eEXPORT_NA; a missing
    // folder, or a folder in place of the file, answers eEXPORT_CANT_OPEN.
    const struct
    {
        LcOpImageHeader header;
        const unsigned char *pixels;
        std::string path;
        LcOpPluginEnum::ExportStatus status;
    } cases[] = {
        {LcOpImageHeader(2, 2, LcOpImageHeader::eGREY), pixels, path, LcOpPluginEnum::eEXPORT_NA},
        {LcOpImageHeader(0, 2, LcOpImageHeader::eRGB), pixels, path, LcOpPluginEnum::eEXPORT_NA},
        {LcOpImageHeader(1, 1, LcOpImageHeader::eRGB), nullptr, path, LcOpPluginEnum::eEXPORT_NA},
        {LcOpImageHeader(1, 1, LcOpImageHeader::eRGB), pixels, m_dir + "/missing/a.bmp",
         LcOpPluginEnum::eEXPORT_CANT_OPEN},
        {LcOpImageHeader(1, 1, LcOpImageHeader::eRGB), pixels, m_dir, LcOpPluginEnum::eEXPORT_CANT_OPEN},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LcOmBmpFile::Write(c.path.c_str(), c.header, c.pixels, &error), c.status) << c.path;
        EXPECT_FALSE(error.empty());
    }
    const std::vector<unsigned char> bytes = ReadBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
    // Nothing but the old file is left in the folder.
    EXPECT_EQ(TkTestCommandOutput("ls -A '" + m_dir + "'"), "kept.bmp\n");
}

namespace
{

// The bitmap format and the image export in the plug-in database, as the
// control's start-up puts them there.
class ImageExport : public offscreentest::OffscreenFixture
{
protected:
    void SetUp() override
    {
        OffscreenFixture::SetUp();
        // A fatal failure inside the base SetUp returns only from that function, so it has to be
        // asked for here before going on.
        if (HasFatalFailure())
            return;
        // The format is chosen by plug-in name in the export's options, so it has to be in the
        // database before an export runs.
        ASSERT_EQ(LcOpDB::LoadPlugin(new LcOmBmpFormatPlugin, LcOpDB::eLOAD_DEFAULT), 1);
        m_export = new LcOmImageExportPlugin;
        ASSERT_EQ(LcOpDB::LoadPlugin(m_export, LcOpDB::eLOAD_DEFAULT), 1);
    }

    LcOpPluginEnum::ExportStatus Export(const std::string &path, const LcOaPropertyVector &options)
    {
        // The export takes the name by address, so it needs a variable that lasts through the
        // call.
        const LcUWideString name = Wide(path);
        return m_export->Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, m_kernel.get(), nullptr, &name,
                                &options);
    }

    // Kept only to call the plug-in after it was handed to the database; the fixture does not
    // delete it.
    LcOmImageExportPlugin *m_export = nullptr;
};

} // namespace

TEST_F(ImageExport, TheViewIsWrittenAsABitmapAsTheOffscreenViewerDrawsIt)
{
    const std::string path = Path("view.bmp");
    ASSERT_EQ(Export(path, Options(640, 480, 4, "zupvbmp")), LcOpPluginEnum::eEXPORT_OK);
    EXPECT_EQ(TkTestCommandOutput("identify -format '%m %wx%h' '" + path + "'"), "BMP3 640x480");
    LcUWideStringBuffer exported;
    m_export->GetExportedFileName(&exported);
    EXPECT_EQ(LcUWideString(exported.GetString()), Wide(path));

    // The same view of the kernel drawn by the off-screen viewer itself.
    auto viewer = MakeViewer(640, 480, 4);
    // The viewer gets its own view, filled from the kernel's current view point and clip planes,
    // so both pictures start from the same camera and cuts.
    LcOpAnonView view;
    *view.EditViewPoint() = *m_kernel->GetCurrentView();
    *view.EditClipPlanes() = *m_kernel->GetCurrentClipPlane();
    viewer->SetView(m_kernel.get(), &view);
    viewer->GLRender(static_cast<LcOpProgress *>(nullptr));
    // Without a drawn pass the comparison below would say nothing about the export.
    ASSERT_GT(viewer->GetPassesDrawn(), 0);

    QImage image(QString::fromStdString(path));
    ASSERT_EQ(image.size(), QSize(640, 480));
    // Sums the differences of the three colour channels over all pixels; divided by 640 * 480 * 3
    // = 921600 it becomes the mean difference per channel, which must stay below one step of 255.
    double difference = 0;
    int cube = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const auto rgb = offscreentest::Pixel(*viewer, x, y);
            const QRgb got = image.pixel(x, y);
            difference +=
                std::abs(qRed(got) - rgb[0]) + std::abs(qGreen(got) - rgb[1]) + std::abs(qBlue(got) - rgb[2]);
            // A pixel counts as cube when its red differs from the background's. More than 6144
            // such pixels are needed, so two equal but empty pictures do not pass.
            cube += rgb[0] != offscreentest::kBackgroundBytes[0];
        }
    // The picture shows the cube, and the same pixels.
    EXPECT_GT(cube, 640 * 480 / 50);
    EXPECT_LT(difference / (640.0 * 480.0 * 3.0), 1.0);
    // The options of an export stay behind in the plug-in's settings: 4 passes are index 2.
    EXPECT_EQ(m_export->GetSettings().GetAntiAliasIndex(), 2);
}

TEST_F(ImageExport, AFormatThatIsNoImageFormatOrASizeTheRendererCannotDrawWritesNothing)
{
    const struct
    {
        int width, height;
        const char *format;
    } cases[] = {
        {64, 48, "zupimage"}, // an export plug-in, no image format
        {64, 48, "nosuchformat"}, {0, 48, "zupvbmp"},    {64, -1, "zupvbmp"},
        {2049, 48, "zupvbmp"},    {64, 2049, "zupvbmp"},
    };
    // The cases use one file name, and it must not exist after any of them: a refused export may
    // not leave even an empty file.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.format);
        const std::string path = Path("none.bmp");
        EXPECT_EQ(Export(path, Options(c.width, c.height, 1, c.format)), LcOpPluginEnum::eEXPORT_FAIL);
        EXPECT_FALSE(Exists(path));
    }
    // The largest side the renderer draws is taken.
    const std::string path = Path("tall.bmp");
    // 2048 is allowed while 2049 failed above, which pins the limit to the exact pixel.
    EXPECT_EQ(Export(path, Options(8, 2048, 1, "zupvbmp")), LcOpPluginEnum::eEXPORT_OK);
    EXPECT_EQ(TkTestCommandOutput("identify -format '%wx%h' '" + path + "'"), "8x2048");
}

TEST_F(ImageExport, TheFormatNamesItsSuffixAndTheOptionsAreTheSettings)
{
    LcOaPropertyVector options = Options(320, 200, 8, "zupvbmp");
    // No export is run here: the suffix and the current options follow from the settings alone.
    // The plug-in is still alive when the store is read at the end, so the change was written at
    // once and not on destruction.
    m_export->EditSettings().SetFromPropertyVector(&options);
    LcUWideStringBuffer text;
    m_export->GetFormatSuffix(&text);
    EXPECT_EQ(LcUWideString(text.GetString()), Wide(".bmp"));
    LcOaPropertyVector current;
    EXPECT_EQ(m_export->GetCurrentOptions(&current), 4);
    EXPECT_EQ(current.GetSafeInt32(0), 320);
    EXPECT_EQ(current.GetSafeInt32(2), 8);
    EXPECT_EQ(m_export->GetType(), LcOpPlugin::ePLUGIN_EXPORT);
    EXPECT_EQ(m_export->GetCapBits(), 515u);
    // The plug-in's settings are the store's.
    EXPECT_EQ(LcUSysRegistry::GetInt32(LcOmImageExportPlugin::kSection, "Width", -1, LcUSysRegistry::eUser),
              320);
}

TEST_F(ImageExport, TheDialogListsImageFormatsLimitsTheSidesAndHandsItsChoicesToTheSettings)
{
    // Qt needs its application object before the first widget is made.
    TestQtApplication();
    LcOaPropertyVector options = Options(300, 200, 4, "zupvbmp");
    // The settings are filled before the dialog starts, because OnInitDialog loads the controls
    // from them.
    m_export->EditSettings().SetFromPropertyVector(&options);
    LcOmImageExportDialog dialog(m_kernel.get(), m_export);
    dialog.OnInitDialog();
    auto control = [&](int id) { return LcOmDesktopResourceModule::FindControl(&dialog, id); };
    auto *format = qobject_cast<QComboBox *>(control(LcOmImageExportDialog::eFormatCombo));
    auto *size = qobject_cast<QComboBox *>(control(LcOmImageExportDialog::eSizeCombo));
    auto *antiAlias = qobject_cast<QComboBox *>(control(LcOmImageExportDialog::eAntiAliasCombo));
    auto *width = qobject_cast<QLineEdit *>(control(LcOmImageExportDialog::eWidthEdit));
    auto *height = qobject_cast<QLineEdit *>(control(LcOmImageExportDialog::eHeightEdit));
    // qobject_cast gives null for a missing control as well as for one of another kind, so this
    // check covers both before the pointers are used.
    ASSERT_TRUE(format && size && antiAlias && width && height);
    // Only image formats are offered; the export itself is none.
    // Users read the format's name; the settings keep the plug-in's.
    EXPECT_EQ(format->currentText(), QStringLiteral("BMP"));
    EXPECT_EQ(format->findText(QStringLiteral("zupvbmp")), -1);
    EXPECT_EQ(format->findText(QStringLiteral("zupimage")), -1);
    EXPECT_FALSE(control(LcOmImageExportDialog::eOptionsButton)->isEnabled());
    EXPECT_EQ(antiAlias->currentIndex(), 2);
    EXPECT_EQ(size->count(), 3);
    EXPECT_EQ(width->text(), QStringLiteral("300"));
    EXPECT_EQ(height->text(), QStringLiteral("200"));
    EXPECT_TRUE(width->isEnabled());

    // A side past the renderer's largest is shown cut back when its edit is done.
    width->setText(QStringLiteral("5000"));
    // setText does not send the signal that an edit is finished, so the handler is called
    // directly; the same holds for the height.
    dialog.OnWidthDone();
    EXPECT_EQ(width->text(), QStringLiteral("2048"));
    height->setText(QStringLiteral("0"));
    dialog.OnHeightDone();
    EXPECT_EQ(height->text(), QStringLiteral("1"));
    antiAlias->setCurrentIndex(5);
    // Setting the index in code does not count as a user's choice, so this handler is called by
    // hand as well. Index 5 is 32 passes.
    dialog.OnAASelect();
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The settings receive the corrected sides, 2048 and 1, not the typed 5000 and 0.
    EXPECT_EQ(m_export->GetSettings().GetWidth(), 2048);
    EXPECT_EQ(m_export->GetSettings().GetHeight(), 1);
    EXPECT_EQ(m_export->GetSettings().GetAntiAliasPasses(), 32);
    EXPECT_STREQ(m_export->GetSettings().GetFormatPlugin(), "zupvbmp");
    EXPECT_EQ(LcUSysRegistry::GetInt32(LcOmImageExportPlugin::kSection, "Size", -1, LcUSysRegistry::eUser),
              0);
}

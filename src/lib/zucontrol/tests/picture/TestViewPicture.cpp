// Pictures of views as scripts make them from the state object: the size
// taken from the kernel viewer's window (800 × 600) when a side is left
// out, refused sizes answered exactly, pixels close to the viewer's own
// picture of the same view scaled down, the HIMETRIC size, and the PNG file
// SaveAsFile writes, checked with file(1) and read back pixel for pixel.
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../state/StateTestKit.h"
#include "TkTestCommandOutput.h"
#include "imageformat/LcOpImage.h"
#include "offscreen/LcOmDIBViewer.h"
#include "picture/tkPicture.h"
#include "script/ScriptTestKit.h"

namespace
{

using namespace statetest;

// Pictures are made by calling CreatePicture on the state object, by this identifier or by name,
// and the QImage behind the returned object is then examined. The fixture gives the kernel an
// offscreen viewer, which supplies both the window size that missing sides are worked out from and
// the reference pixels. Picture fills up the argument list, ViewerPicture renders the same view
// directly, and MeanDifference compares the two. Later tests save pictures to the test's folder
// from C++, from Lua and from a parsed script that must first be allowed to save.
constexpr DISPID kCreatePicture = 1610809383;
constexpr int kWindowWidth = 800, kWindowHeight = 600;

LcAuVariant Object(IDispatch *d)
{
    LcAuVariant v;
    v.vt = VT_DISPATCH;
    v.pdispVal = d;
    // The variant gets a reference of its own, so the caller's pointer keeps its count. Null is
    // accepted because one test passes an empty object on purpose.
    if (d)
        d->AddRef();
    return v;
}

LcAuVariant Missing()
{
    LcAuVariant v;
    // This pair is Automation's marker for an optional argument that was left out, which is
    // different from an empty value or a zero.
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

LcAuVariant Text(const char *s)
{
    return LcAuVariant::Str(s);
}

class ViewPictureTest : public StateFixture
{
protected:
    void SetUp() override
    {
        StateFixture::SetUp();
        // The viewer library is started before a viewer is made, and the kernel knows the viewer
        // before the current view is fetched.
        LcOmDIBViewer::Initialise();
        // The kernel's viewer, whose window size pictures follow.
        m_viewer = std::make_unique<LcOmDIBViewer>(kWindowWidth, kWindowHeight, m_kernel.get(), nullptr);
        ASSERT_EQ(m_viewer->BeginImage(), 1) << m_viewer->GetErrorText();
        m_kernel->SetViewer(m_viewer.get());
        m_view = AsDispatch(InvokeName(State(), "CurrentView", DISPATCH_PROPERTYGET).value);
        ASSERT_TRUE(m_view);
    }
    void TearDown() override
    {
        // Undone in reverse: the view goes while its kernel lives, the kernel lets go of the
        // viewer before that is destroyed and would leave it a dangling pointer, and the library
        // ends once no viewer is left. The base class comes last because it owns the kernel.
        m_view = {};
        m_kernel->SetViewer(nullptr);
        m_viewer.reset();
        LcOmDIBViewer::Terminate();
        StateFixture::TearDown();
    }

    CallResult Picture(std::vector<LcAuVariant> args, bool byId = true)
    {
        // The view goes in front and the rest is filled up to five arguments. Picture({1, 400})
        // becomes view, 1, 400, missing, missing, which leaves the height to be worked out.
        args.insert(args.begin(), Object(m_view.Get()));
        while (args.size() < 5)
            args.push_back(Missing());
        return byId ? InvokeId(State(), kCreatePicture, DISPATCH_METHOD, args)
                    : InvokeName(State(), "CreatePicture", DISPATCH_METHOD, args);
    }

    // The viewer's own picture of the current view, top row first.
    QImage ViewerPicture()
    {
        m_viewer->SetView(m_kernel.get());
        m_viewer->GLRender(static_cast<LcOpProgress *>(nullptr));
        // Rows in the viewer's bitmap are padded, so the step from one row to the next is asked
        // for and not taken as 800 * 3.
        const unsigned row = LcOpImageHeader::GetPaddedRowSize(kWindowWidth, LcOpImageHeader::eRGB);
        QImage image(kWindowWidth, kWindowHeight, QImage::Format_RGB888);
        for (int y = 0; y < kWindowHeight; ++y) {
            // The bitmap starts with the bottom row: y = 0 reads row 599 and y = 599 reads row 0.
            const unsigned char *from =
                m_viewer->GetBitmap()->GetPixels() + size_t(kWindowHeight - 1 - y) * row;
            unsigned char *to = image.scanLine(y);
            for (int x = 0; x < kWindowWidth; ++x) {
                // The bitmap stores blue, green, red and QImage's RGB888 wants red first, so the
                // outer two bytes change places.
                to[3 * x] = from[3 * x + 2];
                to[3 * x + 1] = from[3 * x + 1];
                to[3 * x + 2] = from[3 * x];
            }
        }
        return image;
    }

    // The mean distance per colour byte, from 0 for equal images to 255. Both images must be
    // RGB888, and b at least as large as a, since the loops follow a's size alone.
    static double MeanDifference(const QImage &a, const QImage &b)
    {
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width() * 3; ++x)
                sum += std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
        return sum / (double(a.width()) * a.height() * 3);
    }

    std::unique_ptr<LcOmDIBViewer> m_viewer;
    LcAuPtr<IDispatch> m_view;
};

TEST_F(ViewPictureTest, APictureHalfTheWindowsWidthShowsWhatTheViewerShows)
{
    for (bool byId : {true, false}) {
        // Only the width is given, so the height follows the window's shape: 400 * 600 / 800 =
        // 300.
        CallResult r = Picture({LcAuVariant::I4(1), LcAuVariant::I4(400)}, byId);
        ASSERT_EQ(r.hr, S_OK);
        ASSERT_EQ(r.value.vt, VT_UNKNOWN);
        const QImage *image = tkPicture::ImageOf(r.value.punkVal);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width(), 400);
        EXPECT_EQ(image->height(), 300);
        const QImage expected = ViewerPicture()
                                    .scaled(400, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_RGB888);
        // The same view drawn at half size: the model where the viewer has
        // it, edges aside.
        EXPECT_LT(MeanDifference(*image, expected), 6.0);
        // And not the background alone.
        QImage background = expected.copy();
        // The corner pixel stands for the background, which holds as long as the model does not
        // reach the top left corner.
        background.fill(expected.pixel(0, 0));
        // Makes sure the reference shows a model at all; with an empty scene the comparison would
        // prove nothing.
        EXPECT_GT(MeanDifference(background, expected), 1.0);
        // A fixed limit alone could be met by a plain background when the model covers little of
        // the window, so the picture must also be at least twice as close as the background is.
        EXPECT_LT(MeanDifference(*image, expected), MeanDifference(background, expected) / 2);
        LcAuPtr<IDispatch> picture = AsDispatch(r.value);
        ASSERT_TRUE(picture);
        // HIMETRIC counts hundredths of a millimetre, 2540 to the inch. At 96 pixels to the inch
        // 400 pixels give 10583.3 and 300 give 7937.5, rounded to 10583 and 7938.
        EXPECT_EQ(InvokeName(picture.Get(), "Width", DISPATCH_PROPERTYGET).value.lVal, 10583);
        EXPECT_EQ(InvokeName(picture.Get(), "Height", DISPATCH_PROPERTYGET).value.lVal, 7938);
        EXPECT_EQ(InvokeName(picture.Get(), "Type", DISPATCH_PROPERTYGET).value.iVal, 1);
    }
}

TEST_F(ViewPictureTest, SizesFollowTheWindowAndBadOnesAreRefused)
{
    struct Case
    {
        const char *what;
        std::vector<LcAuVariant> args; // passes, width, height
        int code;                      // 0: a picture of width × height
        int width, height;
    };
    // A side that is missing, zero or negative is worked out from the other: height 150 gives 150
    // * 800 / 600 = 200, and -5 with height 30 gives 40. Text holding a number is read as one, so
    // "64" is a width. Width 1 would need a height of 0.75, which comes to no pixel and is
    // refused, not raised to 1.
    const std::vector<Case> cases = {
        {"nothing given", {}, 0, 800, 600},
        {"a height", {LcAuVariant::I4(1), LcAuVariant::I4(0), LcAuVariant::I4(150)}, 0, 200, 150},
        {"both sides", {LcAuVariant::I4(1), LcAuVariant::I4(40), LcAuVariant::I4(100)}, 0, 40, 100},
        {"four passes", {LcAuVariant::I4(4), LcAuVariant::I4(64)}, 0, 64, 48},
        {"text that is no number", {Text("many"), Text("64")}, 0, 64, 48},
        {"a negative width", {LcAuVariant::I4(1), LcAuVariant::I4(-5), LcAuVariant::I4(30)}, 0, 40, 30},
        {"a height that rounds to nothing", {LcAuVariant::I4(1), LcAuVariant::I4(1)}, 508, 0, 0},
        {"too wide", {LcAuVariant::I4(1), LcAuVariant::I4(4000)}, 508, 0, 0},
        {"too tall", {LcAuVariant::I4(1), LcAuVariant::I4(100), LcAuVariant::I4(100000)}, 508, 0, 0},
    };
    for (const Case &c : cases) {
        CallResult r = Picture(c.args, false);
        // A refusal must also leave the result empty, so a script cannot go on with half a
        // picture. There is no image to measure, hence the early continue.
        if (c.code) {
            EXPECT_EQ(r.code, c.code) << c.what;
            EXPECT_EQ(r.value.vt, VT_EMPTY) << c.what;
            continue;
        }
        ASSERT_EQ(r.hr, S_OK) << c.what;
        const QImage *image = tkPicture::ImageOf(r.value.punkVal);
        ASSERT_NE(image, nullptr) << c.what;
        EXPECT_EQ(image->width(), c.width) << c.what;
        EXPECT_EQ(image->height(), c.height) << c.what;
    }
    // Only an anonymous view of this process will do.
    LcAuPtr<IDispatch> selection =
        AsDispatch(InvokeName(State(), "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(18)}).value);
    EXPECT_EQ(InvokeName(State(), "CreatePicture", DISPATCH_METHOD,
                         {Object(selection.Get()), Missing(), Missing(), Missing(), Missing()})
                  .code,
              505);
    EXPECT_EQ(InvokeName(State(), "CreatePicture", DISPATCH_METHOD,
                         {Object(nullptr), Missing(), Missing(), Missing(), Missing()})
                  .code,
              505);
    // Without a viewer the size must be given whole.
    m_kernel->SetViewer(nullptr);
    // With no window there is nothing to take a missing side from, which has its own code, 511,
    // apart from the 508 of a bad size. With both sides given, the picture is made without the
    // viewer.
    EXPECT_EQ(Picture({}).code, 511);
    CallResult whole = Picture({LcAuVariant::I4(1), LcAuVariant::I4(32), LcAuVariant::I4(24)});
    ASSERT_EQ(whole.hr, S_OK);
    EXPECT_EQ(tkPicture::ImageOf(whole.value.punkVal)->width(), 32);
}

TEST_F(ViewPictureTest, SaveAsFileWritesThePictureAsPng)
{
    CallResult r = Picture({LcAuVariant::I4(1), LcAuVariant::I4(400)});
    ASSERT_EQ(r.hr, S_OK);
    LcAuPtr<IDispatch> picture = AsDispatch(r.value);
    ASSERT_TRUE(picture);
    const std::string path = m_folder.Path() + "/view.png";
    // A file already there is replaced whole.
    FILE *old = fopen(path.c_str(), "w");
    ASSERT_NE(old, nullptr);
    fputs("not a picture", old);
    fclose(old);
    ASSERT_EQ(InvokeName(picture.Get(), "SaveAsFile", DISPATCH_METHOD, {Text(path.c_str())}).hr, S_OK);
    // The text is cut after "8-bit/", so the test does not depend on how file(1) words the colour
    // type that follows.
    EXPECT_EQ(TkTestCommandOutput("file -b '" + path + "'").substr(0, 33),
              "PNG image data, 400 x 300, 8-bit/");
    QImage back(QString::fromStdString(path));
    ASSERT_FALSE(back.isNull());
    // The reader may choose another pixel format than the picture's, so the image is converted
    // first; PNG loses nothing, so equality is exact.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB888), *tkPicture::ImageOf(r.value.punkVal));

    EXPECT_EQ(InvokeName(picture.Get(), "SaveAsFile", DISPATCH_METHOD, {Text("")}).code, 508);
    // The folder in this path does not exist. Saving must fail and must not create it.
    const std::string nowhere = m_folder.Path() + "/missing/view.png";
    EXPECT_EQ(InvokeName(picture.Get(), "SaveAsFile", DISPATCH_METHOD, {Text(nowhere.c_str())}).code, 508);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(ViewPictureTest, LuaTakesAndSavesAPicture)
{
    const std::string path = m_folder.Path() + "/lua.png";
    // 200 pixels wide gives 150 high, or 5292 by 3969 in HIMETRIC. The script also asks for a
    // height of 5000 with the width left at 0, and expects the refusal as an error text.
    RunLua({{"state", State()}}, R"(
        local pic = state:CreatePicture(state.CurrentView, 1, 200)
        assert(pic.Width == 5292 and pic.Height == 3969, pic.Width .. " " .. pic.Height)
        pic:SaveAsFile(")" + path + R"(")
        assert(code_of(function() state:CreatePicture(state.CurrentView, 1, 0, 5000) end) ==
               "<<Tarnwick Error - Invalid argument>>")
    )");
    EXPECT_EQ(TkTestCommandOutput("file -b '" + path + "'").substr(0, 26), "PNG image data, 200 x 150,");
}

TEST_F(ViewPictureTest, AParsedScriptSavesAPictureOnlyWhenTheHostAllowsSaving)
{
    // A page's script takes pictures but writes no file where it likes.
    tkScriptParser *parser = nullptr;
    ASSERT_EQ(tkScriptParser::CreateInstance(&parser), S_OK);
    // Adopt takes over the reference CreateInstance handed out, so the parser is released once,
    // when keep goes.
    LcAuPtr<IDispatch> keep = LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(parser));
    ASSERT_EQ(parser->CreateEngine(scripttest::Text("Lua")), S_OK);
    ASSERT_EQ(parser->AddObject(scripttest::Text("m_state"), State()), S_OK);
    ASSERT_EQ(parser->Run(), S_OK);
    const std::string path = m_folder.Path() + "/script.png";
    const std::string script = "local p = m_state:CreatePicture(m_state.CurrentView, 1, 32)\n"
                               "assert(p.Width == 847)\n"
                               "p:SaveAsFile('" +
                               path + "')";
    // The same script runs twice. Its width check comes before the save, and the second run passes
    // it, so what stops the first run is the saving, not the taking of the picture.
    EXPECT_EQ(parser->LoadScript(scripttest::Text(script)), SCRIPT_E_REPORTED);
    EXPECT_FALSE(std::filesystem::exists(path));
    parser->SetScriptSaving(true);
    EXPECT_EQ(parser->LoadScript(scripttest::Text(script)), S_OK);
    EXPECT_EQ(TkTestCommandOutput("file -b '" + path + "'").substr(0, 24), "PNG image data, 32 x 24,");
    parser->Stop();
}

} // namespace

// A review whose render style draws lines exports a line drawing: the
// published plant with the "vector" style in its render-style element,
// opened by the program and exported through File, Export Rendered Image,
// gives the hidden-line drawing tkrender's hidden-line renderer writes of
// the same document; with the style's "show all edges" it gives the
// wireframe, the hidden edges drawn too. The export draws into a picture
// of its own, cleared to the ground first, although the window's view it
// copies draws over what its viewer has shown. The documents are made
// through the module's elements, as the render page sets them.
// The kit's headers come before Qt's, whose "slots" they would read as a
// macro.
#include "liitface.h"
#include "lishader.h"
#include "sn_api.h"

#include "element/ModuleElementsTestRun.h"

#include <QImage>

#include <cstdlib>
#include <string>

#include "TarnwickTestKit.h"
#include "TkPlantBuilder.h"
#include "TkTestCommandOutput.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "export/LcOmImageExportSettings.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "viewer/LcOaViewer.h"

namespace
{

constexpr LtNat32 kRenderStyleInterface = 0x8C0001;

// The plant published at path with a "vector" style, its "show all edges"
// as given; "" when written, else what failed.
std::string PublishVector(const std::string &path, bool allEdges)
{
    _LtShader *interface = LiInterfaceCreate(kRenderStyleInterface, "vector");
    if (!interface)
        return "no vector style";
    const LtData all = RlDataNat32(allEdges ? 1 : 0, LtTypeBoolean);
    const LtStatus set = LiShaderSetArg(interface, "show all edges", &all);
    _LtEntity *style = set ? nullptr : LiEntityCreateRenderStyle("style", interface);
    LiShaderDestroy(interface);
    if (!style)
        return set ? "\"show all edges\" refused" : "no style entity";
    TkPlantBuilder builder;
    LcOaPartition *root = builder.Build(2000);
    LcOpTkdDocument doc;
    doc.SetPartition(root);
    root->Unref();
    std::string failed = root->Update() == 1 ? "" : "no plant";
    if (failed.empty()) {
        LcOwRenderStyleElement::Require(doc.EditSceneProps().EditElements())->Set(style);
        const std::u16string wide(path.begin(), path.end());
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        if (writer.Save(reinterpret_cast<const unsigned short *>(wide.c_str()), &doc, nullptr) !=
            LcOpTkdWriter::eSAVED)
            failed = "not saved";
    }
    LiEntityDestroy(style);
    return failed;
}

class LineDrawingExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TkTestDisplay::Start());
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarnwick-lines-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        TkStartViewing();
    }
    void TearDown() override
    {
        TkEndViewing();
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    std::string Path(const std::string &name) const { return m_folder + "/" + name; }

    // The program on document, its File menu's rendered export confirmed
    // with the file name picture; "" when the picture was written, else
    // what went wrong.
    std::string Export(const std::string &document, const std::string &picture, const std::string &folder)
    {
        tarnwicktest::Program program(folder);
        program.SetEnv("XDG_STATE_HOME", folder + "/state");
        program.SetEnv("XDG_CACHE_HOME", folder + "/cache");
        if (!program.Start({document}))
            return "not started";
        const std::string window = program.MainWindow();
        if (window.empty())
            return "no window: " + program.Errors();
        if (!tarnwicktest::Menu(window, "f", "r"))
            return "the File menu did not open";
        std::string dialog;
        const auto find = [&] {
            dialog = tarnwicktest::Xdo({"search", "--all", "--onlyvisible", "--pid",
                                        std::to_string(program.Pid()), "--name", "^Vistrel Image Export$"});
            dialog = dialog.substr(0, dialog.find('\n'));
            return !dialog.empty();
        };
        if (!tarnwicktest::WaitFor(find))
            return "no export dialog: " + program.Errors();
        tarnwicktest::Xdo({"windowfocus", "--sync", dialog, "key", "--clearmodifiers", "ctrl+a"});
        tarnwicktest::Xdo({"type", "--delay", "5", picture});
        tarnwicktest::Xdo({"key", "--clearmodifiers", "Return"});
        if (!tarnwicktest::WaitFor([&] { return !find(); }))
            return "the dialog stayed: " + program.Errors();
        if (!tarnwicktest::WaitFor([&] { return !QImage(QString::fromStdString(picture)).isNull(); }, 60))
            return "no picture: " + program.Errors();
        const std::string told = tarnwicktest::Xdo({"search", "--all", "--onlyvisible", "--pid",
                                                    std::to_string(program.Pid()), "--name", "^Tarnwick$"});
        if (!told.empty())
            return "the user was told something: " + program.Errors();
        if (program.Quit(window) != 0)
            return "the program did not end well: " + program.Errors();
        return "";
    }

    // The dark pixels of a drawing on its light ground, white on black.
    std::string Lines(const std::string &picture, const std::string &name)
    {
        const std::string mask = Path(name + "-lines.png");
        TkTestCommandOutput("convert '" + picture + "' -colorspace Gray -threshold 50% -negate '" + mask +
                            "'");
        return mask;
    }

    // The share of the pixels of two pictures more than 3 % apart.
    static double Apart(const std::string &a, const std::string &b, int pixels)
    {
        return std::atof(TkTestCommandOutput("compare -metric AE -fuzz 3% '" + a + "' '" + b + "' null: 2>&1")
                             .c_str()) /
               pixels;
    }

    // The share of a mask's pixels that are set.
    static double Mean(const std::string &mask)
    {
        return std::atof(TkTestCommandOutput("convert '" + mask + "' -format '%[fx:mean]' info:").c_str());
    }

    std::string m_folder;
};

} // namespace

TEST_F(LineDrawingExport, AVectorStyleExportsTheHiddenLineDrawingAndAllEdgesTheWireframe)
{
    const std::string answer = RunWithElements([&] {
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOaViewer::Initialise();
        LcOaPublishAttribute::Initialise();
        const std::string text =
            PublishVector(Path("hidden.tkd"), false) + "|" + PublishVector(Path("all.tkd"), true);
        LcOaPublishAttribute::Terminate();
        LcOaViewer::Terminate();
        LcOpShadowElements::Terminate();
        LcOpStandardElements::Terminate();
        return text;
    });
    ASSERT_EQ(answer, "|");

    const int side = LcOmImageExportSettings::kDefaultSize;
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    const std::string tkrender = std::string(TK_BINARY_DIR) + "/bin/tkrender";
    const struct
    {
        const char *document, *renderer;
    } cases[] = {{"hidden", "hidden-line"}, {"all", "wireframe"}};
    double covered[2] = {0, 0};
    int at = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.document);
        const std::string document = Path(std::string(c.document) + ".tkd");
        const std::string exported = Path(std::string(c.document) + ".jpg");
        ASSERT_EQ(Export(document, exported, Path(std::string("program-") + c.document)), "");
        EXPECT_EQ(QImage(QString::fromStdString(exported)).size(), QSize(side, side));
        const std::string reference = Path(std::string(c.renderer) + ".jpg");
        std::string printed;
        ASSERT_EQ(TkTestRunProgram(
                      {tkrender, "--rendered", "--renderer", c.renderer, "--size", size, document, reference},
                      &printed),
                  0)
            << printed;
        covered[at] = Mean(Lines(exported, c.document));
        EXPECT_GT(covered[at], 0.005) << "hardly any lines";
        // The drawing tkrender's line renderer makes of the document, on
        // the same ground: the export draws with the review's style and
        // clears its picture first.
        EXPECT_LT(Apart(exported, reference, side * side), 0.005);
        ++at;
    }
    // The wireframe draws the edges the hidden-line drawing leaves out.
    EXPECT_GT(covered[1], covered[0] * 1.05);
}

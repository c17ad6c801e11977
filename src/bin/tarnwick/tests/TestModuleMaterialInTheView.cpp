// A module material as the user sees it in the review desktop: a review
// whose items a script gave a red "plain" material shows them red in the
// view once the user picks Display ▸ Full and Full Lights, and in the model's own
// colours when the program's plug-in folder lacks the materials module.
// The program runs as a child on the test display, driven by keys.
#include <QImage>

#include <filesystem>
#include <fstream>

#include "TarnwickTestKit.h"
#include "TkTestScripts.h"

namespace
{

using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;
using tarnwicktest::WaitFor;

class ModuleMaterialInTheView : public ReviewFolder
{
protected:
    void SetUp() override
    {
        ReviewFolder::SetUp();
        if (HasFatalFailure())
            return;
        // The plant, then the script's material on its storey, which holds
        // every item.
        const std::string bin = std::string(TK_BINARY_DIR) + "/bin/";
        m_plant = Path("plant.tkd");
        m_red = Path("red.tkd");
        ASSERT_EQ(TkTestRunProgram({bin + "tkplant", "--triangles", "12", m_plant}), 0);
        const std::string script = Path("red.lua");
        std::ofstream(script) << TkTestRedStoreyScript();
        std::string out;
        const std::string own = Path("script");
        ASSERT_EQ(
            TkTestRunProgram({bin + "tkscript", m_plant, script, "--save", m_red}, &out,
                             {{"XDG_CONFIG_HOME", own}, {"XDG_STATE_HOME", own}, {"XDG_CACHE_HOME", own}}),
            0)
            << out;
        ASSERT_NE(out.find("mapped\ttrue"), std::string::npos) << out;
        ASSERT_TRUE(std::filesystem::exists(m_red)) << out;
    }

    // The view's part of the screen after Display ▸ Full and Full Lights, once the
    // picture has settled; the program then quits.
    QImage ViewAfterFullLights(Program &program)
    {
        const std::string state = Path("state.txt");
        program.SetEnv("TARNWICK_HOST_STATE", state);
        EXPECT_TRUE(program.Start({m_red}));
        const std::string window = program.MainWindow();
        EXPECT_FALSE(window.empty()) << program.Errors();
        if (window.empty())
            return {};
        QRect view;
        EXPECT_TRUE(WaitFor([&] {
            std::istringstream in(tarnwicktest::StateLine(tarnwicktest::ReadFile(state), "viewarea"));
            int x = 0, y = 0, w = 0, h = 0;
            in >> x >> y >> w >> h;
            view = QRect(x, y, w, h);
            return (w > 0 && h > 0) || !program.Running();
        }));
        // The full style draws the materials, the full lights light them.
        EXPECT_TRUE(tarnwicktest::Menu(window, "d", "f"));
        EXPECT_TRUE(tarnwicktest::Menu(window, "d", "u"));
        const QImage shot = tarnwicktest::StableShot(view, Path("full-lights.png"), 2);
        EXPECT_EQ(program.Quit(window), 0) << program.Errors();
        return shot.isNull() ? QImage() : shot.copy(view);
    }

    // Pixels the red material gives (lit: red well above green and blue),
    // and pixels of the plant's own yellow pipes.
    static int Pixels(const QImage &image, bool yellow)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                const int r = qRed(p), g = qGreen(p), b = qBlue(p);
                if (yellow ? r > 100 && g * 10 > r * 5 && b * 3 < g : r > 90 && g * 3 < r && b * 3 < r)
                    ++n;
            }
        return n;
    }

    std::string m_plant, m_red;
};

TEST_F(ModuleMaterialInTheView, FullLightsShowsTheScriptsRedMaterial)
{
    Program program(Path("run"), TARNWICK_COLLAB_HOST);
    const QImage view = ViewAfterFullLights(program);
    ASSERT_FALSE(view.isNull());
    // The plant's items cover a good part of the view, each of them red:
    // none of the pipes keeps its yellow.
    EXPECT_GT(Pixels(view, false), view.width() * view.height() / 20);
    EXPECT_EQ(Pixels(view, true), 0);
}

// Without the module in the plug-in folder (the program's libraries from a
// folder of their own, the module left out) the same review shows the
// model's colours.
TEST_F(ModuleMaterialInTheView, WithoutTheModuleTheModelsOwnColoursShow)
{
    const std::string lib = std::string(TK_BINARY_DIR) + "/lib", own = Path("lib");
    std::filesystem::create_directories(own);
    for (const auto &entry : std::filesystem::directory_iterator(lib)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("libzurender", 0) == 0)
            continue;
        // The plug-in folder is where the base library lies, its links
        // followed: that one is copied, the others linked.
        if (name.rfind("libzubase.so", 0) == 0)
            std::filesystem::copy_file(entry.path(), own + "/" + name);
        else
            std::filesystem::create_symlink(entry.path(), own + "/" + name);
    }
    Program program(Path("run"), TARNWICK_COLLAB_HOST);
    program.SetEnv("LD_LIBRARY_PATH", own);
    const QImage view = ViewAfterFullLights(program);
    ASSERT_FALSE(view.isNull());
    // The yellow pipes are yellow again, and only the plant's own red
    // pipes are red.
    EXPECT_GT(Pixels(view, true), view.width() * view.height() / 100);
    EXPECT_LT(Pixels(view, false), Pixels(view, true));
}

} // namespace

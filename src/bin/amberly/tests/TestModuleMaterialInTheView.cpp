// A module material as the viewer's user sees it: a review whose items a
// script gave a red "plain" material shows them red once the view's context
// menu sets Viewpoint ▸ Rendering ▸ Full and Lighting ▸ Full Lights, while
// the same plant without the script's material keeps its yellow pipes. The
// viewer runs as a child on the test display, driven by xdotool.
#include <gtest/gtest.h>

#include <QImage>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "AmberlyTestKit.h"
#include "TkTestScripts.h"

namespace
{

using amberlytest::Scratch;
using amberlytest::Viewer;
using amberlytest::Xdo;

class ModuleMaterialInTheView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(amberlytest::StartDisplay());
        // The plant of one bay opening with full lighting, then the script's red
        // material on its storey, which holds every item.
        m_plant = m_folder / "plant.tkd";
        m_red = m_folder / "red.tkd";
        ASSERT_EQ(amberlytest::WriteReview(m_plant, 12), "");
        const std::string script = m_folder / "red.lua";
        std::ofstream(script) << TkTestRedStoreyScript();
        std::string out;
        const std::string own = m_folder / "script";
        ASSERT_EQ(TkTestRunProgram(
                      {std::string(TK_BINARY_DIR) + "/bin/tkscript", m_plant, script, "--save", m_red}, &out,
                      {{"XDG_CONFIG_HOME", own}, {"XDG_STATE_HOME", own}, {"XDG_CACHE_HOME", own}}),
                  0)
            << out;
        ASSERT_NE(out.find("mapped\ttrue"), std::string::npos) << out;
    }

    // The view after its context menu chose the full rendering and the full
    // lights, once shown (when given) holds of the screen and the picture
    // settled; the viewer then quits.
    QImage ViewWithFullLights(const std::string &document, const std::string &name,
                              const std::function<bool(const QImage &)> &shown = {})
    {
        const std::string config = m_folder / ("config-" + name);
        amberlytest::WritePlacement(config, "0,1,-1,-1,-1,-1,0,0,1024,720");
        Viewer viewer(m_folder, {{"XDG_CONFIG_HOME", config}});
        EXPECT_TRUE(viewer.Start({document}));
        const std::string window = viewer.MainWindow();
        EXPECT_FALSE(window.empty()) << viewer.Errors();
        if (window.empty())
            return {};
        const QRect frame = amberlytest::WindowGeometry(window);
        const QRect region(frame.x() + 150, frame.y() + 120, 700, 480);
        // The model shows before the menu is used.
        EXPECT_GT(
            amberlytest::Colours(amberlytest::StableShot(region, m_folder / (name + "-before.png")), region),
            50);
        // The context menu at the view's centre: Viewpoint ▸ Rendering ▸
        // Full, then Viewpoint ▸ Lighting ▸ Full Lights.
        for (const std::vector<std::string> &keys : {kRenderingFull, kFullLights}) {
            const int windows = Windows(viewer);
            MoveTo(region.center());
            Xdo({"click", "3"});
            // The pop-up is one more window of the viewer's.
            EXPECT_TRUE(amberlytest::WaitFor([&] { return Windows(viewer) > windows; })) << viewer.Errors();
            std::vector<std::string> args{"key", "--clearmodifiers", "--delay", "80"};
            args.insert(args.end(), keys.begin(), keys.end());
            Xdo(args);
            EXPECT_TRUE(amberlytest::WaitFor([&] { return Windows(viewer) == windows; })) << viewer.Errors();
        }
        if (shown) {
            EXPECT_TRUE(amberlytest::WaitFor([&] {
                const QImage now = amberlytest::Screenshot(m_folder / (name + "-now.png"));
                return !now.isNull() && shown(now.copy(region));
            }));
        }
        const QImage shot = amberlytest::StableShot(region, m_folder / (name + "-full.png"));
        Xdo({"windowfocus", "--sync", window});
        Xdo({"key", "--clearmodifiers", "ctrl+q"});
        EXPECT_EQ(viewer.Wait(), 0) << viewer.Errors();
        return shot.isNull() ? QImage() : shot.copy(region);
    }

    // Moves the pointer to a screen point; xdotool's wait for a move would
    // wait in vain when it is there already.
    static void MoveTo(const QPoint &at)
    {
        const std::string now = Xdo({"getmouselocation", "--shell"});
        if (now.find("X=" + std::to_string(at.x()) + "\n") == 0 &&
            now.find("\nY=" + std::to_string(at.y()) + "\n") != std::string::npos)
            return;
        Xdo({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())});
    }

    // How many windows of the viewer show (its frame's parts and pop-ups).
    static int Windows(Viewer &viewer)
    {
        const std::string ids =
            Xdo({"search", "--all", "--onlyvisible", "--pid", std::to_string(viewer.Pid()), "--class", "."});
        std::istringstream lines(ids);
        int n = 0;
        for (std::string line; std::getline(lines, line);)
            n += !line.empty();
        return n;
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

    static const std::vector<std::string> kRenderingFull, kFullLights;
    Scratch m_folder;
    std::string m_plant, m_red;
};

const std::vector<std::string> ModuleMaterialInTheView::kRenderingFull = {"v", "r", "f"};
const std::vector<std::string> ModuleMaterialInTheView::kFullLights = {"v", "i", "f"};

TEST_F(ModuleMaterialInTheView, FullLightsShowTheScriptsRedMaterial)
{
    // The redrawn view is the one photographed: red shows first.
    const QImage red = ViewWithFullLights(
        m_red, "red", [](const QImage &now) { return Pixels(now, false) > now.width() * now.height() / 20; });
    ASSERT_FALSE(red.isNull());
    // The plant's items cover a good part of the view, each of them red:
    // none of the pipes keeps its yellow.
    EXPECT_GT(Pixels(red, false), red.width() * red.height() / 20);
    EXPECT_EQ(Pixels(red, true), 0);
}

// The plant without the script's material keeps its yellow pipes under the
// same commands, and only its own red pipes are red.
TEST_F(ModuleMaterialInTheView, WithoutTheMaterialThePlantKeepsItsColours)
{
    const QImage plain = ViewWithFullLights(m_plant, "plain");
    ASSERT_FALSE(plain.isNull());
    EXPECT_GT(Pixels(plain, true), plain.width() * plain.height() / 100);
    EXPECT_LT(Pixels(plain, false), Pixels(plain, true));
}

} // namespace

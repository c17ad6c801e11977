// The viewer program itself, run as a child under the test display: its
// registration in the settings store, its window and the model in it, the
// saved-viewpoints button, its window placement from run to run, its
// automation document on a private session bus, and what it says about a
// missing or damaged document.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QToolButton>

#include "AmberlyTestKit.h"
#include "LcAmDBusServer.h"
#include "LcAmMainFrame.h"
#include "LcAmView.h"

namespace
{

using amberlytest::Run;
using amberlytest::Scratch;
using amberlytest::Viewer;
using amberlytest::ViewSpec;
using amberlytest::WaitFor;
using amberlytest::Xdo;

// The settings file as sections of named values, read as the store writes
// it: "[Software\Tarnwick\Tarnwick\4.0\<section>]" and "name"=type:"value".
std::map<std::string, std::map<std::string, std::string>> ReadSettings(const std::string &configHome)
{
    std::map<std::string, std::map<std::string, std::string>> out;
    std::istringstream in(amberlytest::ReadFile(configHome + "/tarnwick/settings.ini"));
    const std::string root = "Software\\Tarnwick\\Tarnwick\\4.0\\";
    std::string line, section;
    while (std::getline(in, line)) {
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            if (section.compare(0, root.size(), root) == 0)
                section = section.substr(root.size());
        } else if (line.size() > 2 && line.front() == '"') {
            const auto close = line.find('"', 1);
            const auto colon = line.find(':', close);
            if (close == std::string::npos || colon == std::string::npos)
                continue;
            std::string value = line.substr(colon + 1);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            out[section][line.substr(1, close - 1)] = value;
        }
    }
    return out;
}

// A settings file holding one window placement value.
void WritePlacement(const std::string &configHome, const std::string &value)
{
    std::filesystem::create_directories(configHome + "/tarnwick");
    std::ofstream(configHome + "/tarnwick/settings.ini")
        << "[Software\\Tarnwick\\Tarnwick\\4.0\\Tarnwick Amberly SR\\MainFrm]\n\"WindowPos\"=text:\"" << value
        << "\"\n";
}

class Program : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(amberlytest::StartDisplay()); }

    // A document of the plant with the saved views given.
    std::string Document(const std::string &name, const std::vector<ViewSpec> &views = {},
                         std::uint64_t triangles = 20000)
    {
        const std::string path = m_folder / name;
        EXPECT_EQ(amberlytest::WriteReview(path, triangles, views), "");
        return path;
    }

    // The screen once region (screen coordinates) shows the model and two
    // shots in a row agree there: the frame is finished.
    QImage StableShot(const QRect &region, const std::string &name)
    {
        QImage last, shot;
        WaitFor([&] {
            shot = amberlytest::Screenshot(m_folder / name);
            const bool done = !shot.isNull() && !last.isNull() && amberlytest::Colours(shot, region) > 50 &&
                              amberlytest::DifferentPixels(last, shot, region) == 0;
            last = shot;
            return done;
        });
        return shot;
    }

    Scratch m_folder;
};

TEST_F(Program, RegistrationWritesTheClassKeysInAnySpellingAndUnregistrationKeepsTheMainKey)
{
    for (const char *spelling : {"-RegServer", "/regserver", "-REGSERVER"}) {
        Scratch config;
        Viewer viewer(m_folder, {{"XDG_CONFIG_HOME", config.Path()}});
        ASSERT_TRUE(viewer.Start({spelling}));
        EXPECT_EQ(viewer.Wait(), 0) << spelling;
        auto settings = ReadSettings(config.Path());
        EXPECT_EQ(settings["Classes\\TarnwickAmberly.Document"]["CLSID"], "{56FC2CD6-B3CA-45ae-A20E-541526ACADB2}")
            << spelling;
        EXPECT_EQ(settings["Classes\\TarnwickAmberly.Document"]["CurVer"], "TarnwickAmberly.Document.4")
            << spelling;
        EXPECT_EQ(settings["Classes\\TarnwickAmberly.Document.4"]["CLSID"], "{56FC2CD6-B3CA-45AE-A20E-541526ACADB2}")
            << spelling;
        const auto &cls = settings["Classes\\CLSID\\{56FC2CD6-B3CA-45AE-A20E-541526ACADB2}"];
        EXPECT_EQ(cls.count("ProgID") ? cls.at("ProgID") : "", "TarnwickAmberly.Document.4");
        EXPECT_EQ(cls.count("LocalServer32") ? cls.at("LocalServer32") : "",
                  std::string(AMBERLY_PROGRAM) + " -Automation");
        // A registration run writes no window placement or recent files.
        EXPECT_EQ(settings.count("Tarnwick Amberly SR\\MainFrm"), 0u);
        EXPECT_EQ(settings.count("Tarnwick Amberly SR\\Recent File List"), 0u);

        Viewer undo(m_folder, {{"XDG_CONFIG_HOME", config.Path()}});
        ASSERT_TRUE(undo.Start({"/UnRegServer"}));
        EXPECT_EQ(undo.Wait(), 0);
        settings = ReadSettings(config.Path());
        EXPECT_EQ(settings["Classes\\TarnwickAmberly.Document"]["CurVer"], "TarnwickAmberly.Document.4");
        EXPECT_EQ(settings.count("Classes\\TarnwickAmberly.Document.4"), 0u);
    }
}

TEST_F(Program, ShowsTheModelAndTheSavedViewsButtonAppliesTheFirstSavedView)
{
    // The saved view looks from the east; a second document opens with
    // that very camera, so its picture is what the button must show.
    const std::string withViews = Document("views.tkd", {{ViewSpec::eView, "East", {}, 90}});
    const std::string east = m_folder / "east.tkd";
    ASSERT_EQ(amberlytest::WriteReview(east, 20000, {}, LcNvViewPoint::eEXAMINE, 90), "");

    // Where the button sits in the main window: the frame's own layout,
    // made here with the same code, style and fonts.
    QPoint button;
    {
        LcAmMainFrame frame(nullptr);
        ASSERT_TRUE(frame.Create());
        frame.show();
        QCoreApplication::processEvents();
        QToolButton *b = frame.GetSavedViewsButton();
        ASSERT_NE(b, nullptr);
        button = b->mapTo(&frame, QPoint(b->width() / 4, b->height() / 2));
    }

    const std::string config = m_folder / "config-shot";
    WritePlacement(config, "0,1,-1,-1,-1,-1,0,0,1024,720");
    const QRect region(150, 120, 700, 480);
    QImage applied;
    {
        Viewer viewer(m_folder, {{"XDG_CONFIG_HOME", config}});
        ASSERT_TRUE(viewer.Start({withViews}));
        const std::string window = viewer.MainWindow("views.tkd - Tarnwick Amberly SR");
        ASSERT_FALSE(window.empty()) << viewer.Errors();
        const QRect frame = amberlytest::WindowGeometry(window);
        ASSERT_EQ(frame, QRect(0, 0, 1024, 720));
        const QImage before = StableShot(region, "before.png");
        ASSERT_GT(amberlytest::Colours(before, region), 50);

        Xdo({"mousemove", "--sync", std::to_string(frame.x() + button.x()),
             std::to_string(frame.y() + button.y())});
        Xdo({"click", "1"});
        ASSERT_TRUE(WaitFor([&] {
            const QImage now = amberlytest::Screenshot(m_folder / "changed.png");
            return !now.isNull() && amberlytest::DifferentPixels(before, now, region) > 2000;
        }));
        applied = StableShot(region, "after.png");
        EXPECT_TRUE(viewer.Running());
    }
    QImage direct;
    {
        Viewer viewer(m_folder, {{"XDG_CONFIG_HOME", config}});
        ASSERT_TRUE(viewer.Start({east}));
        ASSERT_FALSE(viewer.MainWindow("east.tkd - Tarnwick Amberly SR").empty()) << viewer.Errors();
        direct = StableShot(region, "east.png");
    }
    // The saved view shows what its camera shows, up to a few pixels.
    EXPECT_LT(amberlytest::DifferentPixels(applied, direct, region), region.width() * region.height() / 100);
}

} // namespace

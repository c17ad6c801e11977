// The viewer program itself, run as a child under the test display: its
// registration in the settings store, its window and the model in it, the
// saved-viewpoints button, its window placement from run to run, its
// automation document on a private session bus, a document and a review
// opened by a server's address, and what it says about a missing or
// damaged document.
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
#include "LoopbackHttpServer.h"
#include "TkViewingStart.h"
#include "kernel/LcOpKernel.h"

namespace
{

using amberlytest::Scratch;
using amberlytest::Viewer;
using amberlytest::ViewSpec;
using amberlytest::WaitFor;
using amberlytest::WritePlacement;
using amberlytest::Xdo;

// The settings file as sections of named values, read as the store writes
// it: "[Software\Tarnwick\Tarnwick\4.0\<section>]" and "name"=type:"value".
std::map<std::string, std::map<std::string, std::string>> ReadSettings(const std::string &configHome)
{
    // A section enters the map with its first named value, so a section header with no values
    // under it reads the same as an absent one. The counts of 0 in the tests rest on this.
    std::map<std::string, std::map<std::string, std::string>> out;
    std::istringstream in(amberlytest::ReadFile(configHome + "/tarnwick/settings.ini"));
    const std::string root = "Software\\Tarnwick\\Tarnwick\\4.0\\";
    std::string line, section;
    while (std::getline(in, line)) {
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            // A section outside the root keeps its full name; one inside loses the root.
            // "Software\Tarnwick\Tarnwick\4.0\Tarnwick Amberly SR\MainFrm" becomes "Tarnwick
            // Amberly SR\MainFrm", the form the tests look up.
            if (section.compare(0, root.size(), root) == 0)
                section = section.substr(root.size());
        } else if (line.size() > 2 && line.front() == '"') {
            // The colon is searched for after the closing quote of the name, and the first one
            // found ends the type, so colons inside the value stay in it. For
            // "File1"=type:"/a.tkd" close is 6 and colon is 12: the name is the 5 characters from
            // 1, the value starts at 13. A line without either mark is skipped.
            const auto close = line.find('"', 1);
            const auto colon = line.find(':', close);
            if (close == std::string::npos || colon == std::string::npos)
                continue;
            std::string value = line.substr(colon + 1);
            // The quotes go only as a pair; a value without them is kept as it stands. The size
            // check keeps a lone quote from counting as both ends. Escapes inside the value are
            // not undone.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            out[section][line.substr(1, close - 1)] = value;
        }
    }
    return out;
}

// Fixture of the tests that run the program as a child process. GoogleTest makes a new object for
// each test, so each has its own m_folder for documents, settings and screenshots, and nothing one
// test stores there reaches the next.
class Program : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so without a display no test goes
    // on to start the program.
    void SetUp() override { ASSERT_TRUE(amberlytest::StartDisplay()); }

    // A document of the plant with the saved views given.
    std::string Document(const std::string &name, const std::vector<ViewSpec> &views = {},
                         std::uint64_t triangles = 20000)
    {
        const std::string path = m_folder / name;
        // WriteReview answers an empty string on success. The check is not a fatal one because
        // ASSERT macros need a function that returns void; after a failure the path is still
        // returned and the test carries on.
        EXPECT_EQ(amberlytest::WriteReview(path, triangles, views), "");
        return path;
    }

    // One run with the settings under config: the document given (none: a
    // new one), its message answered when it fails to open, then Ctrl+Q
    // once the window shows title.
    void RunAndQuit(const std::string &config, const std::string &doc, bool fails, const std::string &title)
    {
        // The settings store is found through XDG_CONFIG_HOME, so runs given the same config see
        // what the earlier ones saved. A failed ASSERT in this helper returns from the helper
        // alone: the calling test continues with its next step.
        Viewer viewer(m_folder, {{"XDG_CONFIG_HOME", config}});
        // An empty doc becomes an empty argument list, not one empty argument.
        ASSERT_TRUE(viewer.Start(doc.empty() ? std::vector<std::string>{} : std::vector<std::string>{doc}));
        if (fails) {
            // The title is anchored at both ends because the main window's title ends in the same
            // words: "^Tarnwick Amberly SR$" finds the message box and not "first.tkd - Tarnwick
            // Amberly SR". Until the box is answered the run does not get to its window.
            const std::string box = viewer.MainWindow("^Tarnwick Amberly SR$");
            ASSERT_FALSE(box.empty()) << viewer.Errors();
            Xdo({"windowfocus", "--sync", box});
            Xdo({"key", "Return"});
        }
        const std::string window = viewer.MainWindow(title);
        ASSERT_FALSE(window.empty()) << viewer.Errors();
        Xdo({"windowfocus", "--sync", window});
        Xdo({"key", "--clearmodifiers", "ctrl+q"});
        // The exit is awaited before returning, so a caller that reads the settings file next
        // reads what the finished run left, not a file still to be written.
        EXPECT_EQ(viewer.Wait(), 0) << viewer.Errors();
    }

    QImage StableShot(const QRect &region, const std::string &name)
    {
        return amberlytest::StableShot(region, m_folder / name);
    }

    // As a member of the fixture it outlives the locals of a test body: viewers, buses and servers
    // are destroyed before the folder they use.
    Scratch m_folder;
};

TEST_F(Program, RegistrationWritesTheClassKeysInAnySpellingAndUnregistrationKeepsTheMainKey)
{
    for (const char *spelling : {"-RegServer", "/regserver", "-REGSERVER"}) {
        // A new settings folder for each spelling; in a shared one the keys written for the first
        // spelling would make the later ones pass.
        Scratch config;
        Viewer viewer(m_folder, {{"XDG_CONFIG_HOME", config.Path()}});
        ASSERT_TRUE(viewer.Start({spelling}));
        EXPECT_EQ(viewer.Wait(), 0) << spelling;
        // Looking up a missing section with [] gives empty text, which fails the comparison
        // without throwing, but it also adds that section to the map. The counts further down
        // therefore ask about sections that have not been looked up this way since the file was
        // read.
        auto settings = ReadSettings(config.Path());
        // The comparison is exact, and the same identifier is stored in two spellings: with "45ae"
        // in this key and with "45AE" in the keys of the automation layer below.
        EXPECT_EQ(settings["Classes\\TarnwickAmberly.Document"]["CLSID"],
                  "{56FC2CD6-B3CA-45ae-A20E-541526ACADB2}")
            << spelling;
        EXPECT_EQ(settings["Classes\\TarnwickAmberly.Document"]["CurVer"], "TarnwickAmberly.Document.4")
            << spelling;
        // The automation layer's keys of the class: CLSID and ProgID keys
        // whose default values name each other.
        EXPECT_EQ(settings["Classes\\TarnwickAmberly.Document.4\\CLSID"]["Default"],
                  "{56FC2CD6-B3CA-45AE-A20E-541526ACADB2}")
            << spelling;
        EXPECT_EQ(settings["Classes\\CLSID\\{56FC2CD6-B3CA-45AE-A20E-541526ACADB2}\\ProgID"]["Default"],
                  "TarnwickAmberly.Document.4")
            << spelling;
        // The reference stays valid while settings gains further sections, but not past the
        // assignment that reads the file again after unregistering. Use it before that point.
        const auto &cls = settings["Classes\\CLSID\\{56FC2CD6-B3CA-45AE-A20E-541526ACADB2}"];
        EXPECT_EQ(cls.count("LocalServer32") ? cls.at("LocalServer32") : "",
                  std::string(AMBERLY_PROGRAM) + " -Automation");
        // A registration run writes no window placement or recent files.
        EXPECT_EQ(settings.count("Tarnwick Amberly SR\\MainFrm"), 0u);
        EXPECT_EQ(settings.count("Tarnwick Amberly SR\\Recent File List"), 0u);

        // Unregistering works on the folder the registration has just filled, and after that run
        // has ended. With a fresh folder the counts of 0 below would hold without anything being
        // removed.
        Viewer undo(m_folder, {{"XDG_CONFIG_HOME", config.Path()}});
        ASSERT_TRUE(undo.Start({"/UnRegServer"}));
        EXPECT_EQ(undo.Wait(), 0);
        // Reading the file anew also drops the empty sections that the lookups above may have
        // added to the map.
        settings = ReadSettings(config.Path());
        EXPECT_EQ(settings["Classes\\TarnwickAmberly.Document"]["CurVer"], "TarnwickAmberly.Document.4");
        EXPECT_EQ(settings.count("Classes\\TarnwickAmberly.Document.4"), 0u);
        EXPECT_EQ(settings.count("Classes\\TarnwickAmberly.Document.4\\CLSID"), 0u);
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
        // The layout has to be carried out before the button's position is read; until then its
        // coordinates need not be those of the shown window.
        QCoreApplication::processEvents();
        QToolButton *b = frame.GetSavedViewsButton();
        ASSERT_NE(b, nullptr);
        // A quarter of the way in from the left lands on the button itself. Its right edge holds
        // the arrow that opens the list, which another test clicks at width - 4.
        button = b->mapTo(&frame, QPoint(b->width() / 4, b->height() / 2));
    }

    const std::string config = m_folder / "config-shot";
    // The last four numbers are the left, top, right and bottom edges, here a window of 1024 by
    // 720 at the screen's corner. Both runs below use this placement, so the same screen region
    // shows the same part of the view in each.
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
        // A blank view has few colours. Without this check two empty pictures would compare as
        // equal at the end and the test would pass without a model.
        ASSERT_GT(amberlytest::Colours(before, region), 50);

        Xdo({"mousemove", "--sync", std::to_string(frame.x() + button.x()),
             std::to_string(frame.y() + button.y())});
        Xdo({"click", "1"});
        // The change has to be seen before the stable picture is taken: right after the click the
        // old view is still on screen and holds still as well, so it could be taken for the
        // result.
        ASSERT_TRUE(WaitFor([&] {
            const QImage now = amberlytest::Screenshot(m_folder / "changed.png");
            return !now.isNull() && amberlytest::DifferentPixels(before, now, region) > 2000;
        }));
        applied = StableShot(region, "after.png");
        EXPECT_TRUE(viewer.Running());
    }
    // The second run supplies the reference picture. The two may differ in fewer than 700 * 480 /
    // 100 = 3360 of the region's 336000 pixels, one in a hundred.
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

TEST_F(Program, ThePlacementOfTheLastRunIsWhereTheNextRunOpens)
{
    // A small model is enough, as this test looks at the window's geometry and not at the picture.
    const std::string doc = Document("placed.tkd", {}, 2000);
    const std::string config = m_folder / "config-placement";
    {
        Viewer viewer(m_folder, {{"XDG_CONFIG_HOME", config}});
        ASSERT_TRUE(viewer.Start({doc}));
        const std::string window = viewer.MainWindow("placed.tkd - Tarnwick Amberly SR");
        ASSERT_FALSE(window.empty()) << viewer.Errors();
        Xdo({"windowmove", "--sync", window, "100", "80"});
        Xdo({"windowsize", "--sync", window, "800", "600"});
        // The program is told to quit only after the window is seen at its new place and size;
        // quitting earlier could store a placement from before the move or between the two steps.
        ASSERT_TRUE(WaitFor([&] { return amberlytest::WindowGeometry(window) == QRect(100, 80, 800, 600); }));
        Xdo({"windowfocus", "--sync", window});
        Xdo({"key", "--clearmodifiers", "ctrl+q"});
        EXPECT_EQ(viewer.Wait(), 0) << viewer.Errors();
    }
    auto settings = ReadSettings(config);
    // The stored edges are left, top, right and bottom, not a width and height: moved to 100,80
    // and sized 800 by 600, the window ends at 100 + 800 = 900 and 80 + 600 = 680.
    EXPECT_EQ(settings["Tarnwick Amberly SR\\MainFrm"]["WindowPos"], "0,1,-1,-1,-1,-1,100,80,900,680");
    EXPECT_EQ(settings["Tarnwick Amberly SR\\Recent File List"]["File1"], doc);
    {
        Viewer viewer(m_folder, {{"XDG_CONFIG_HOME", config}});
        ASSERT_TRUE(viewer.Start({doc}));
        const std::string window = viewer.MainWindow("placed.tkd - Tarnwick Amberly SR");
        ASSERT_FALSE(window.empty()) << viewer.Errors();
        EXPECT_EQ(amberlytest::WindowGeometry(window), QRect(100, 80, 800, 600));
    }
}

TEST_F(Program, TheRecentFilesOfEveryRunAreKeptForTheNext)
{
    const std::string first = Document("first.tkd", {}, 2000), second = Document("second.tkd", {}, 2000);
    const std::string config = m_folder / "config-recent";
    auto run = [&](const std::string &doc, const std::string &title) {
        RunAndQuit(config, doc, false, title);
    };
    // The file is read again at each call, so a call made after a run shows the list as that run
    // left it.
    auto recent = [&] { return ReadSettings(config)["Tarnwick Amberly SR\\Recent File List"]; };
    // The whole section is compared, so the unused places must be stored with empty text and an
    // entry beyond the fourth would fail the test.
    const std::map<std::string, std::string> both{
        {"File1", second}, {"File2", first}, {"File3", ""}, {"File4", ""}};

    run(first, "first.tkd - Tarnwick Amberly SR");
    EXPECT_EQ(recent()["File1"], first);
    run(second, "second.tkd - Tarnwick Amberly SR");
    EXPECT_EQ(recent(), both);
    // Runs that open nothing keep the list as it was.
    for (int i = 0; i < 2; ++i) {
        // An empty document name starts the program without arguments. Two such runs in a row also
        // show that a list read and saved again does not lose or shift its entries. The message
        // counts from 3 because two runs came before the loop.
        run("", "^Amberly - Tarnwick Amberly SR$");
        EXPECT_EQ(recent(), both) << "run " << i + 3;
    }
    // Opening the older one again puts it first.
    run(first, "first.tkd - Tarnwick Amberly SR");
    // The reopened document moves from second to first and is not listed twice: with a duplicate,
    // "File3" would hold a path.
    EXPECT_EQ(recent(), (std::map<std::string, std::string>{
                            {"File1", first}, {"File2", second}, {"File3", ""}, {"File4", ""}}));
}

TEST_F(Program, ADocumentThatFailsToOpenLeavesTheRecentFiles)
{
    const std::string first = Document("first.tkd", {}, 2000), later = Document("later.tkd", {}, 2000);
    const std::string damaged = m_folder / "damaged.tkd";
    // The stream is a temporary, so the file is written and closed by the end of the statement,
    // before any run opens it. The content is one byte repeated, which is not a document.
    std::ofstream(damaged, std::ios::binary) << std::string(4096, '\x5a');
    const std::string config = m_folder / "config-failed";
    auto run = [&](const std::string &doc, bool fails, const std::string &title) {
        RunAndQuit(config, doc, fails, title);
    };
    auto recent = [&] { return ReadSettings(config)["Tarnwick Amberly SR\\Recent File List"]; };
    using List = std::map<std::string, std::string>;

    run(first, false, "first.tkd - Tarnwick Amberly SR");
    run(later, false, "later.tkd - Tarnwick Amberly SR");
    EXPECT_EQ(recent(), (List{{"File1", later}, {"File2", first}, {"File3", ""}, {"File4", ""}}));
    // A damaged document is not added.
    run(damaged, true, "^Amberly - Tarnwick Amberly SR$");
    // The list is the same as before the failed open, in order too: the damaged file neither
    // enters it nor pushes the older entry down.
    EXPECT_EQ(recent(), (List{{"File1", later}, {"File2", first}, {"File3", ""}, {"File4", ""}}));
    // A listed document damaged since leaves the list when it fails.
    std::ofstream(later, std::ios::binary | std::ios::trunc) << std::string(4096, '\x5a');
    run(later, true, "^Amberly - Tarnwick Amberly SR$");
    // The entry below the removed one moves up, from "File2" to "File1", and the place it leaves
    // is stored as empty text.
    EXPECT_EQ(recent(), (List{{"File1", first}, {"File2", ""}, {"File3", ""}, {"File4", ""}}));
}

TEST_F(Program, ADamagedPlacementIsIgnoredAsAWhole)
{
    const std::string doc = Document("centred.tkd", {}, 2000);
    std::string screen = Xdo({"getdisplaygeometry"});
    // The size is printed as two numbers with a space between, and atoi stops at the first
    // character that is no digit. For "1280 1024" the width is 1280 and the height is read from
    // index 5. The centres used below are then 639,511 for the screen and 511,359 for the frame,
    // so the window belongs at 128,152.
    const int width = std::atoi(screen.c_str()), height = std::atoi(screen.c_str() + screen.find(' ') + 1);
    // The frame's own place: its default size centred on the screen.
    const QRect centred(QRect(0, 0, width, height).center() - QRect(0, 0, 1024, 720).center(),
                        QSize(1024, 720));
    // A sound value has ten whole numbers. These have nine, a word in the last place, eleven, and
    // digits followed by a letter. In all four the left and top edges, 100 and 80, are readable,
    // so a reader that kept the good part would miss the centred place.
    for (const char *value : {"0,1,-1,-1,-1,-1,100,80,900", "0,1,-1,-1,-1,-1,100,80,900,six",
                              "0,1,-1,-1,-1,-1,100,80,900,680,7", "0,1,-1,-1,-1,-1,100,80,90x,680"}) {
        const std::string config = m_folder / "config-damaged";
        WritePlacement(config, value);
        Viewer viewer(m_folder, {{"XDG_CONFIG_HOME", config}});
        ASSERT_TRUE(viewer.Start({doc}));
        const std::string window = viewer.MainWindow("centred.tkd - Tarnwick Amberly SR");
        ASSERT_FALSE(window.empty()) << viewer.Errors();
        EXPECT_EQ(amberlytest::WindowGeometry(window), centred) << value;
    }
}

// A private session bus for one test.
class SessionBus
{
public:
    // Starts a dbus-daemon whose standard output goes to a file in the folder, then waits for the
    // address to appear there. If the start fails or no address comes in time, Address() stays
    // empty, which the test has to check before it connects.
    explicit SessionBus(const Scratch &folder)
    {
        const std::string out = folder / "bus.address";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // With --nofork the daemon stays the process that was spawned, so m_pid is the one to
        // signal and wait for. --print-address=1 writes the address to descriptor 1, which the
        // file action above has pointed at the file.
        const char *argv[] = {"dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr};
        // posix_spawnp returns an error number rather than -1, and the pid is not to be relied on
        // after a failure, hence the reset to 0.
        if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, const_cast<char **>(argv), environ) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        if (m_pid)
            WaitFor([&] {
                const std::string text = amberlytest::ReadFile(out);
                // The file may be read while the daemon is still writing it. Only a text with its
                // line end is taken, so a half-written address is not used.
                if (text.find('\n') == std::string::npos)
                    return false;
                m_address = text.substr(0, text.find('\n'));
                return true;
            });
    }
    ~SessionBus()
    {
        // With a pid of 0 kill would signal the test's own process group, so a bus that did not
        // start must be left out. waitpid collects the ended daemon, which would otherwise remain
        // as a zombie.
        if (m_pid) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string &Address() const { return m_address; }

private:
    pid_t m_pid = 0;
    std::string m_address;
};

TEST_F(Program, OnTheBusTheDocumentOpensSetsAndReadsTheViewpointAndShowsTheWindow)
{
    // Declared before the client and the viewer, so the bus is destroyed after the viewer object
    // that depends on it.
    SessionBus bus(m_folder);
    ASSERT_FALSE(bus.Address().empty());
    QDBusConnection client =
        QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), "amberly-test");
    ASSERT_TRUE(client.isConnected());
    const std::string doc = Document("bus.tkd");
    Viewer viewer(m_folder, {{"DBUS_SESSION_BUS_ADDRESS", bus.Address()}});
    ASSERT_TRUE(viewer.Start({"-Automation"}));
    // The service name is derived from the process id, so the test can tell which name to wait for
    // as soon as the program has started.
    const QString service = LcAmDBusServer::ServiceName(viewer.Pid());
    // The wait also ends when the program exits, so a failed start is reported at once with its
    // error text instead of after the full waiting time.
    ASSERT_TRUE(WaitFor(
        [&] { return client.interface()->isServiceRegistered(service).value() || !viewer.Running(); }));
    ASSERT_TRUE(viewer.Running()) << viewer.Errors();
    // Neither splash nor window.
    EXPECT_EQ(Xdo({"search", "--all", "--onlyvisible", "--pid", std::to_string(viewer.Pid()), "--name", "."}),
              "");

    const QString iface = LcAmDBusServer::kInterface;
    // The call blocks until the reply arrives. An error comes back as a message too, with an error
    // name and no thrown exception, so each use has to check the type or the name before it trusts
    // the arguments.
    auto call = [&](const QString &interface, const QString &member, const QVariantList &args) {
        QDBusMessage m = QDBusMessage::createMethodCall(service, LcAmDBusServer::kPath, interface, member);
        m.setArguments(args);
        return client.call(m);
    };
    auto get = [&](const char *name) {
        return call("org.freedesktop.DBus.Properties", "Get", {iface, QString(name)});
    };
    // The standard Set member takes its value as a D-Bus variant, so the text is wrapped in a
    // QDBusVariant; a plain string would give the call another signature.
    auto set = [&](const char *name, const QString &value) {
        return call("org.freedesktop.DBus.Properties", "Set",
                    {iface, QString(name), QVariant::fromValue(QDBusVariant(value))});
    };

    // Writing SRC opens the document; reading it answers "NOTIMPL".
    QDBusMessage reply = set("SRC", QString::fromStdString(doc));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    reply = get("SRC");
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.arguments().value(0).value<QDBusVariant>().variant().toString(),
              QStringLiteral("NOTIMPL"));
    // The two properties differ when read: SRC replies with the text "NOTIMPL", while this one
    // replies with an error.
    reply = get("SRCAutoDelete");
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.NotSupported"));

    // The viewpoint set is the viewpoint read, the axis as a unit vector,
    // in either projection and with an aspect ratio other than the
    // window's, which the control draws with.
    reply = call(iface, "GetCurrentViewpoint", {});
    // The count is checked before any value is picked by index. Value 3 is the aspect ratio, 4 to
    // 6 the axis, 8 the projection and 9 the height, both here and in the arguments of
    // SetCurrentViewpoint.
    ASSERT_EQ(reply.arguments().size(), 10) << reply.errorMessage().toStdString();
    const double windowAspect = reply.arguments()[3].toDouble();
    EXPECT_GT(windowAspect, 1.0);
    // Each projection is tried with an aspect ratio below the window's and with one above it,
    // since 0.8 and 1.25 lie on either side of 1.
    struct Case
    {
        int projection;
        double z, aspect, height;
    } cases[] = {
        {LcAmView::kProjectionPerspective, 30.0, windowAspect * 0.8, 0.5},
        {LcAmView::kProjectionOrthographic, 400.0, windowAspect * 0.8, 0.8},
        {LcAmView::kProjectionOrthographic, 35.0, windowAspect * 1.25, 12.0},
        {LcAmView::kProjectionPerspective, 400.0, windowAspect * 1.25, 0.3},
    };
    for (const Case &c : cases) {
        reply = call(iface, "SetCurrentViewpoint",
                     {10.5, -20.25, c.z, c.aspect, 0.0, 0.0, 2.0, 0.75, c.projection, c.height});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        reply = call(iface, "GetCurrentViewpoint", {});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        const QVariantList values = reply.arguments();
        ASSERT_EQ(values.size(), 10);
        // The axis was sent as 0, 0, 2 and is expected as 0, 0, 1: it comes back with length one,
        // while the 0.75 after it must not be scaled along. The first eight values are compared
        // within a tolerance, the projection exactly.
        const double expected[] = {10.5, -20.25, c.z, c.aspect, 0.0, 0.0, 1.0, 0.75};
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(values[i].toDouble(), expected[i], 1e-5) << i << " projection " << c.projection;
        EXPECT_EQ(values[8].toInt(), c.projection);
        EXPECT_NEAR(values[9].toDouble(), c.height, 1e-6) << "projection " << c.projection;
    }

    // Arguments of the wrong type or number are refused before the member runs.
    reply = call(iface, "SetCurrentViewpoint", {QString("x"), 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 0, 1.0});
    // The call above had the right count, ten, with a string in the first place. The next has
    // numbers of a fitting type but only two of them, so type and count are tested apart from each
    // other.
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    reply = call(iface, "SetCurrentViewpoint", {1.0, 2.0});
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    reply = call(iface, "NoSuchMember", {});
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));

    // SRCAutoDelete opens and deletes nothing; a missing file is an error.
    const std::string copy = m_folder / "copy.tkd";
    // A copy is used so that doc is not the file at risk if the property did delete. It is also
    // the last document that opens, and so the one the view shows at the end.
    std::filesystem::copy_file(doc, copy);
    reply = set("SRCAutoDelete", QString::fromStdString(copy));
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_TRUE(std::filesystem::exists(copy));
    reply = set("SRC", QString::fromStdString(m_folder / "missing.tkd"));
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.Failed"));
    // Besides the error reply the message goes to standard error. No key is sent to close a
    // message box here, as the caller on the bus gets the failure in its reply.
    EXPECT_NE(viewer.Errors().find("missing.tkd\nThe file cannot be opened."), std::string::npos);

    // The introspection lists the members of the document's table.
    reply = call("org.freedesktop.DBus.Introspectable", "Introspect", {});
    // An error reply has no such argument; value(0) then gives an invalid value and empty text, so
    // each expected member is reported as missing and nothing is read out of range.
    const QString xml = reply.arguments().value(0).toString();
    for (const char *member :
         {"name=\"SetCurrentViewpoint\"", "name=\"GetCurrentViewpoint\"", "name=\"ShowViewer\"",
          "<property name=\"SRC\" type=\"s\" access=\"readwrite\"/>"})
        EXPECT_TRUE(xml.contains(member)) << member;

    reply = call(iface, "ShowViewer", {});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    // The failed open left a new document; its first step, File New, sent
    // nothing to the control, so the view shows the copy opened before.
    const std::string window = viewer.MainWindow("^Amberly - Tarnwick Amberly SR$");
    ASSERT_FALSE(window.empty());
    const QRect frame = amberlytest::WindowGeometry(window);
    // No placement was given for this run, so the region is taken from where the window really is,
    // with 150 pixels left off at each side and 120 above and below. A frame of 1024 by 720 leaves
    // 724 by 480.
    const QRect region(frame.x() + 150, frame.y() + 120, frame.width() - 300, frame.height() - 240);
    EXPECT_GT(amberlytest::Colours(StableShot(region, "bus.png"), region), 50);
    EXPECT_TRUE(viewer.Running());
}

TEST_F(Program, AMissingDocumentIsReportedAndTheProgramEnds)
{
    const std::string missing = m_folder / "absent.tkd";
    Viewer viewer(m_folder);
    ASSERT_TRUE(viewer.Start({missing}));
    // The message, the program's only window; Return closes it.
    const std::string box = viewer.MainWindow("^Tarnwick Amberly SR$");
    ASSERT_FALSE(box.empty()) << viewer.Errors();
    Xdo({"windowfocus", "--sync", box});
    Xdo({"key", "Return"});
    // The program ends by itself with 1 once the box is closed; no quit command is sent. A
    // document that exists but is damaged is treated differently: there the window stays.
    EXPECT_EQ(viewer.Wait(), 1);
    EXPECT_NE(viewer.Errors().find("amberly: " + missing + "\nThe file cannot be opened.\n"),
              std::string::npos)
        << viewer.Errors();
}

TEST_F(Program, ADamagedDocumentIsReportedAndTheWindowStays)
{
    const std::string damaged = m_folder / "damaged.tkd";
    std::ofstream(damaged, std::ios::binary) << std::string(4096, '\x5a');
    Viewer viewer(m_folder);
    ASSERT_TRUE(viewer.Start({damaged}));
    // The control reports while the document opens, before the window
    // shows: the message first, then the window.
    const std::string box = viewer.MainWindow("^Tarnwick Amberly SR$");
    ASSERT_FALSE(box.empty()) << viewer.Errors();
    // The text is already on standard error while the box is still open, so it can be checked
    // before the box is answered.
    EXPECT_NE(
        viewer.Errors().find("amberly: " + damaged + "\nThe document is damaged and cannot be opened.\n"),
        std::string::npos)
        << viewer.Errors();
    // The box holds up the rest of the start, so it has to be answered before the main window can
    // be waited for.
    Xdo({"windowfocus", "--sync", box});
    Xdo({"key", "Return"});
    // The window keeps the title of what it shows: no document yet.
    EXPECT_FALSE(viewer.MainWindow("^Amberly - Tarnwick Amberly SR$").empty()) << viewer.Errors();
    EXPECT_TRUE(viewer.Running());
}

TEST_F(Program, CtrlNGivesANewDocumentAndTheViewKeepsTheLastModel)
{
    const std::string doc = Document("shown.tkd");
    const std::string config = m_folder / "config-new";
    WritePlacement(config, "0,1,-1,-1,-1,-1,0,0,1024,720");
    Viewer viewer(m_folder, {{"XDG_CONFIG_HOME", config}});
    ASSERT_TRUE(viewer.Start({doc}));
    const std::string window = viewer.MainWindow("shown.tkd - Tarnwick Amberly SR");
    ASSERT_FALSE(window.empty()) << viewer.Errors();
    const QRect region(150, 120, 700, 480);
    const QImage model = StableShot(region, "model.png");
    ASSERT_GT(amberlytest::Colours(model, region), 50);
    Xdo({"windowfocus", "--sync", window});
    Xdo({"key", "--clearmodifiers", "ctrl+n"});
    // The title of a new document; nothing went to the control, so the
    // view still shows the model as it was.
    EXPECT_FALSE(viewer.MainWindow("^Amberly - Tarnwick Amberly SR$").empty());
    // Taken after the new title has been seen, so the picture is from after the command. A view
    // that was cleared would fail the colour check, and one that moved would fail the pixel
    // comparison.
    const QImage after = StableShot(region, "after-new.png");
    EXPECT_GT(amberlytest::Colours(after, region), 50);
    EXPECT_LT(amberlytest::DifferentPixels(model, after, region), region.width() * region.height() / 100);
}

TEST_F(Program, AnAddressOnTheCommandLineOpensFromAServer)
{
    // The document, and a review saved beside it that names it by the
    // local path it had: opened from the server, both show the model.
    const std::string doc = Document("doc.tkd");
    const std::string review = m_folder / "review.tkf";
    // The kernel is used between the start and the end of viewing. The inner block destroys it
    // before TkEndViewing is called.
    TkStartViewing();
    {
        LcOpKernel kernel;
        // Each byte of the path becomes one UTF-16 unit, which is right for ASCII text.
        const std::u16string from(doc.begin(), doc.end()), to(review.begin(), review.end());
        // The two calls report success with different values: 0 from LoadFile, 1 from SaveFile.
        EXPECT_EQ(kernel.LoadFile(reinterpret_cast<const unsigned short *>(from.c_str()), nullptr), 0);
        EXPECT_EQ(kernel.SaveFile(reinterpret_cast<const unsigned short *>(to.c_str()), nullptr), 1);
    }
    TkEndViewing();
    LoopbackHttpServer server(amberlytest::ReadFile(doc));
    const std::string reviewBody = amberlytest::ReadFile(review);
    ASSERT_FALSE(reviewBody.empty());
    server.Raw().Get("/review.tkf", [&reviewBody](const httplib::Request &req, httplib::Response &res) {
        unsigned long long a = 0, b = 0;
        // A range with both ends inside the body is answered as a part. An open one such as
        // "bytes=100-" fills only one of the two numbers, so it falls through to the last line,
        // which sets the whole body.
        if (std::sscanf(req.get_header_value("Range").c_str(), "bytes=%llu-%llu", &a, &b) == 2 && a <= b &&
            b < reviewBody.size()) {
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(a) + "-" + std::to_string(b) + "/" +
                                                std::to_string(reviewBody.size()));
            // Both ends of a byte range are included, hence the + 1: "bytes=0-1023" is 1024 bytes.
            res.set_content(reviewBody.substr(a, b - a + 1), "application/octet-stream");
            return;
        }
        res.set_content(reviewBody, "application/octet-stream");
    });
    ASSERT_TRUE(server.Start());
    const struct
    {
        const char *path;
        const char *title;
    } cases[] = {
        {"/doc.tkd", "doc.tkd.* - Tarnwick Amberly SR$"},
        {"/review.tkf", "review.tkf.* - Tarnwick Amberly SR$"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // Each address gets its own settings folder. The + 1 skips the leading slash, so
        // "/doc.tkd" gives "configdoc.tkd" and not a path with a subfolder.
        const std::string config = m_folder / (std::string("config") + (c.path + 1));
        WritePlacement(config, "0,1,-1,-1,-1,-1,0,0,1024,720");
        Viewer viewer(m_folder, {{"XDG_CONFIG_HOME", config}});
        ASSERT_TRUE(viewer.Start({server.Url(c.path)}));
        // The document is titled with the address's display name.
        const std::string window = viewer.MainWindow(c.title);
        ASSERT_FALSE(window.empty()) << viewer.Errors();
        const QRect region(150, 120, 700, 480);
        EXPECT_GT(amberlytest::Colours(StableShot(region, "served.png"), region), 50);
        // The program puts "amberly: " before each message it shows, so its absence means the open
        // reported nothing.
        EXPECT_EQ(viewer.Errors().find("amberly: "), std::string::npos) << viewer.Errors();
    }
}

TEST_F(Program, TheArrowListsTheSavedViewsAndTheChosenOneIsApplied)
{
    // The first saved view is the opening camera; the second looks from
    // the other side.
    const std::string doc =
        Document("arrow.tkd", {{ViewSpec::eView, "Front", {}, 0}, {ViewSpec::eView, "Back", {}, 180}});
    QPoint arrow;
    {
        LcAmMainFrame frame(nullptr);
        ASSERT_TRUE(frame.Create());
        frame.show();
        QCoreApplication::processEvents();
        QToolButton *b = frame.GetSavedViewsButton();
        ASSERT_NE(b, nullptr);
        // Four pixels in from the right edge is the arrow, which opens the list; a click further
        // left would apply the first view at once.
        arrow = b->mapTo(&frame, QPoint(b->width() - 4, b->height() / 2));
    }
    const std::string config = m_folder / "config-arrow";
    WritePlacement(config, "0,1,-1,-1,-1,-1,0,0,1024,720");
    Viewer viewer(m_folder, {{"XDG_CONFIG_HOME", config}});
    ASSERT_TRUE(viewer.Start({doc}));
    const std::string window = viewer.MainWindow("arrow.tkd - Tarnwick Amberly SR");
    ASSERT_FALSE(window.empty()) << viewer.Errors();
    const QRect region(150, 120, 700, 480);
    const QImage before = StableShot(region, "front.png");
    // The placement puts the window at 0,0, so a position within the frame is a screen position
    // too and needs no offset.
    Xdo({"mousemove", "--sync", std::to_string(arrow.x()), std::to_string(arrow.y())});
    Xdo({"click", "1"});
    // The menu opens below the button, over the view; the second entry is
    // "Back".
    const QRect below(arrow.x() - 40, arrow.y() + 20, 40, 30);
    // The keys below are meant for the menu, so it has to be on screen first. More than 50 of the
    // 1200 pixels in the small area under the button must have changed.
    ASSERT_TRUE(WaitFor([&] {
        const QImage now = amberlytest::Screenshot(m_folder / "menu.png");
        return !now.isNull() && amberlytest::DifferentPixels(before, now, below) > 50;
    }));
    // The first Down marks "Front", the second "Back". "Front" is the camera already shown, so
    // choosing it by mistake would leave the view unchanged and the next wait would run out.
    Xdo({"key", "Down", "Down", "Return"});
    ASSERT_TRUE(WaitFor([&] {
        const QImage now = amberlytest::Screenshot(m_folder / "back.png");
        return !now.isNull() && amberlytest::DifferentPixels(before, now, region) > 2000;
    }));
    EXPECT_TRUE(viewer.Running());
}

} // namespace

namespace
{
// Pixels of region that are pure red, as a red background draws.
int RedPixels(const QImage &shot, const QRect &region)
{
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence <=. The region is
    // also cut at the picture's edges, so a null picture counts 0.
    for (int y = region.top(); y <= region.bottom() && y < shot.height(); ++y)
        for (int x = region.left(); x <= region.right() && x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The comparison adds 1 or 0. The limits leave room for small deviations: 250,10,0
            // counts as red, while 255,16,0 does not.
            n += c.red() > 240 && c.green() < 16 && c.blue() < 16;
        }
    return n;
}
} // namespace

// "-Script" runs a Lua script against the document once the window shows
// it: what it prints goes to standard output, and what it changes in the
// review shows in the window.
TEST_F(Program, AScriptOnTheCommandLineRunsAgainstTheOpenDocument)
{
    const std::string document = Document("scripted.tkd");
    const std::string script = m_folder / "review.lua";
    // The script first reads from the document and prints, then changes the review. The two
    // effects are checked separately below, one in the output file and one on the screen.
    std::ofstream(script) << "print('triangles ' .. m_state.NumTriangles)\n"
                             "local red = m_state:ObjectFactory(3)\n"
                             "red:SetValue(1, 0, 0)\n"
                             "m_state.BackgroundColor = red\n";
    const std::string config = m_folder / "config-script";
    WritePlacement(config, "0,1,-1,-1,-1,-1,0,0,1024,720");
    const QRect region(150, 120, 700, 480);
    Viewer viewer(m_folder, {{"XDG_CONFIG_HOME", config}});
    ASSERT_TRUE(viewer.Start({document, "-Script", script}));
    ASSERT_FALSE(viewer.MainWindow("scripted.tkd - Tarnwick Amberly SR").empty()) << viewer.Errors();
    EXPECT_TRUE(WaitFor([&] {
        return amberlytest::ReadFile(m_folder / "viewer.out").find("triangles ") != std::string::npos;
    })) << viewer.Errors();
    QImage shot;
    // The model covers part of the background, so a quarter of the region is asked for: more than
    // 700 * 480 / 4 = 84000 red pixels.
    EXPECT_TRUE(WaitFor([&] {
        shot = amberlytest::Screenshot(m_folder / "scripted.png");
        return !shot.isNull() && RedPixels(shot, region) > region.width() * region.height() / 4;
    })) << viewer.Errors();
    EXPECT_TRUE(viewer.Running());
    EXPECT_EQ(viewer.Errors().find("amberly:"), std::string::npos) << viewer.Errors();
}

// A script that fails says why, naming its line, and the window stays with
// the document; -Script without a path ends the program at once.
TEST_F(Program, AFailingScriptIsReportedAndTheWindowStays)
{
    const std::string document = Document("failing.tkd");
    const std::string script = m_folder / "failing.lua";
    std::ofstream(script) << "local n = m_state.NumTriangles\nerror('review refused')\n";
    {
        Viewer viewer(m_folder);
        ASSERT_TRUE(viewer.Start({document, "-Script", script}));
        ASSERT_FALSE(viewer.MainWindow("failing.tkd - Tarnwick Amberly SR").empty()) << viewer.Errors();
        // The script starts only after the window shows the document, so its message can come
        // later than the title and has to be waited for.
        EXPECT_TRUE(WaitFor([&] {
            return viewer.Errors().find("amberly: " + script + "\nscript:2: review refused") !=
                   std::string::npos;
        })) << viewer.Errors();
        EXPECT_TRUE(viewer.Running());
    }
    Viewer viewer(m_folder);
    // The document is the same one that opened above, so the missing path is what ends this run.
    // It exits with 1 without a key being sent: there is no message box to answer.
    ASSERT_TRUE(viewer.Start({document, "-Script"}));
    EXPECT_EQ(viewer.Wait(), 1);
    EXPECT_NE(viewer.Errors().find("amberly: -Script needs the path of a Lua script"), std::string::npos)
        << viewer.Errors();
}

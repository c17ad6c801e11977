// AmberlyTestKit: what the viewer's tests share: a private folder, review
// documents written by the project's own writer (the synthetic plant, an
// opening camera and a tree of saved views), the test display with the Qt
// application, and the viewer program run as a child process with its own
// settings folder, its output kept in files, and xdotool and ImageMagick's
// import to drive and photograph it.
//
// Waiting is on conditions only: WaitFor polls until the condition holds;
// its cap is a guard against a hung test, never a measure of speed.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestQtApplication.h"
#include "TkPlantBuilder.h"
#include "TkTestDisplay.h"
#include "TkTestRunProgram.h"
#include "camera/LcNvCamera.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "partition/LcOaPartition.h"
#include "viewpoint/LcNvViewPoint.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpAnonView.h"
#include "views/LcOpCutView.h"
#include "views/LcOpFolderView.h"
#include "views/LcOpView.h"

extern char **environ;

namespace amberlytest
{

// A private folder (mkdtemp) removed with what the test put in it.
class Scratch
{
public:
    Scratch()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/amberly-test-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~Scratch()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    const std::string &Path() const { return m_path; }
    std::string operator/(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One saved view of a document to write.
struct ViewSpec
{
    enum Kind
    {
        eView,
        eFolder,
        eAnimation,
        eCut
    };
    Kind kind;
    std::string name;
    std::vector<ViewSpec> children;
    // A view's camera looks at the plant from this compass bearing.
    double bearing = 0.0;
};

inline std::u16string U16(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

// A camera that frames box from a bearing (degrees, about the up axis).
inline LcNvCamera FramingCamera(const LcLBox3f &box, double bearing)
{
    const LcLPos3f &a = box.GetMin();
    const LcLPos3f &b = box.GetMax();
    const LcLPos3f centre((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
    const double radius = (b - a).Length() / 2;
    const double t = bearing * M_PI / 180.0;
    LcNvCamera camera;
    camera.SetPosition(centre + LcLVec3f(-0.62 * std::cos(t) + 0.78 * std::sin(t),
                                         -0.78 * std::cos(t) - 0.62 * std::sin(t), 0.55) *
                                    (1.7 * radius));
    camera.PointAt(centre);
    camera.AlignUp(LcLVec3f(0, 0, 1));
    camera.SetHeightField(45.0 * M_PI / 180.0);
    camera.SetAspectRatio(1.6);
    camera.SetNear(0.01 * radius);
    camera.SetFar(4.0 * radius);
    return camera;
}

inline LcOpSavedView *MakeView(const ViewSpec &spec, const LcLBox3f &box)
{
    LcOpSavedView *made = nullptr;
    switch (spec.kind) {
    case ViewSpec::eView: {
        auto *view = new LcOpView();
        LcNvViewPoint *viewpoint = view->EditViewPoint();
        viewpoint->SetCamera(FramingCamera(box, spec.bearing));
        viewpoint->SetLighting(LcNvViewPoint::eLIGHTING_FULL);
        viewpoint->SetParadigm(LcNvViewPoint::eEXAMINE);
        made = view;
        break;
    }
    case ViewSpec::eFolder:
    case ViewSpec::eAnimation: {
        LcOpGroupView *group = spec.kind == ViewSpec::eFolder
                                   ? static_cast<LcOpGroupView *>(new LcOpFolderView())
                                   : new LcOpAnimView();
        for (const ViewSpec &child : spec.children)
            group->AddChild(MakeView(child, box));
        made = group;
        break;
    }
    case ViewSpec::eCut:
        made = new LcOpCutView();
        break;
    }
    const std::u16string name = U16(spec.name);
    made->SetName(reinterpret_cast<const unsigned short *>(name.c_str()));
    return made;
}

// A published plant with the saved views given and an opening camera;
// paradigm is the opening view's navigation mode. "" or the reason it
// failed.
inline std::string WriteReview(const std::string &path, std::uint64_t triangles,
                               const std::vector<ViewSpec> &views = {},
                               LcNvViewPoint::Paradigm paradigm = LcNvViewPoint::eEXAMINE,
                               double openingBearing = 0.0)
{
    TkPlantBuilder builder;
    LcOaPartition *root = builder.Build(triangles);
    LcOpTkdDocument document;
    document.SetPartition(root);
    root->Unref();
    if (root->Update() != 1)
        return "the plant's partition could not be built";
    LcOpSceneProps &props = document.EditSceneProps();
    const LcLBox3f box = root->GetBoundingBox();
    LcOpAnonView opening;
    LcNvViewPoint *viewpoint = opening.EditViewPoint();
    viewpoint->SetCamera(FramingCamera(box, openingBearing));
    viewpoint->SetLighting(LcNvViewPoint::eLIGHTING_FULL);
    viewpoint->SetParadigm(paradigm);
    props.SetCurrentView(opening);
    props.SetBackgroundColor(LcLVec3f(0.10, 0.12, 0.16));
    for (const ViewSpec &spec : views)
        props.EditSavedViews()->AddChild(MakeView(spec, box));
    const std::u16string name = U16(path);
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    if (writer.Save(reinterpret_cast<const unsigned short *>(name.c_str()), &document, nullptr) !=
        LcOpTkdWriter::eSAVED)
        return "the writer failed";
    return "";
}

// The display and the application object, once per test process.
inline bool StartDisplay()
{
    static bool started = [] {
        // A private display (TkTestDisplay never uses the caller's): the
        // tests place windows, press keys and photograph the whole screen.
        if (!TkTestDisplay::Start())
            return false;
        TestQtApplication();
        return true;
    }();
    return started;
}

// Polls condition until it holds; false only when the guard ran out.
inline bool WaitFor(const std::function<bool()> &condition, int guardSeconds = 180)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(guardSeconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Handles events until the widget's window is on the screen; false when
// that did not happen within a guard of time.
inline bool WaitExposed(QWidget *widget)
{
    // The cap guards against a window that never shows; a loaded machine
    // may take long to map one, so it counts time, not rounds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!(widget->windowHandle() && widget->windowHandle()->isExposed())) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// xdotool's answer, trailing line end removed.
inline std::string Xdo(const std::vector<std::string> &args)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out;
    TkTestRunProgram(argv, &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// The screen as an image (import -window root).
inline QImage Screenshot(const std::string &path)
{
    if (TkTestRunProgram({"import", "-window", "root", path}) != 0)
        return QImage();
    return QImage(QString::fromStdString(path));
}

// How many pixels of region differ between two images by more than a
// small tolerance in any channel.
inline int DifferentPixels(const QImage &a, const QImage &b, const QRect &region)
{
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
                std::abs(qBlue(p) - qBlue(q)) > 8)
                ++n;
        }
    return n;
}

// The number of distinct colours of region (up to limit).
inline int Colours(const QImage &image, const QRect &region, int limit = 1000)
{
    std::vector<QRgb> seen;
    for (int y = region.top(); y <= region.bottom(); y += 2)
        for (int x = region.left(); x <= region.right(); x += 2) {
            const QRgb p = image.pixel(x, y);
            if (std::find(seen.begin(), seen.end(), p) == seen.end()) {
                seen.push_back(p);
                if (static_cast<int>(seen.size()) >= limit)
                    return limit;
            }
        }
    return static_cast<int>(seen.size());
}

// The screen once region (screen coordinates) shows the model and two
// shots in a row agree there: the frame is finished. The shots go to path.
inline QImage StableShot(const QRect &region, const std::string &path)
{
    QImage last, shot;
    WaitFor([&] {
        shot = Screenshot(path);
        const bool done = !shot.isNull() && !last.isNull() && Colours(shot, region) > 50 &&
                          DifferentPixels(last, shot, region) == 0;
        last = shot;
        return done;
    });
    return shot;
}

// A settings file holding one window placement value.
inline void WritePlacement(const std::string &configHome, const std::string &value)
{
    std::filesystem::create_directories(configHome + "/tarnwick");
    std::ofstream(configHome + "/tarnwick/settings.ini")
        << "[Software\\Tarnwick\\Tarnwick\\4.0\\Tarnwick Amberly SR\\MainFrm]\n\"WindowPos\"=text:\"" << value
        << "\"\n";
}

// The viewer program run as a child: its own settings folder, standard
// output and error in files, ended with SIGTERM unless it ended itself.
class Viewer
{
public:
    explicit Viewer(const Scratch &folder, std::map<std::string, std::string> env = {})
        : m_folder(folder.Path())
    {
        m_env = std::move(env);
        if (!m_env.count("XDG_CONFIG_HOME"))
            m_env["XDG_CONFIG_HOME"] = m_folder + "/config";
        // The program's own exit is checked by its status; leaks of the
        // system libraries at exit are not the viewer's to report.
        m_env["ASAN_OPTIONS"] = "detect_leaks=0:allow_user_segv_handler=1:intercept_tls_get_addr=0";
    }
    ~Viewer() { Kill(); }

    // addressSpace: bytes of address space the program may use; 0 for no
    // limit.
    bool Start(const std::vector<std::string> &args, std::uint64_t addressSpace = 0)
    {
        std::vector<std::string> argv{AMBERLY_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        return m_process.Start(argv, m_env, m_folder + "/viewer.out", m_folder + "/viewer.err", addressSpace);
    }
    pid_t Pid() const { return m_process.Pid(); }
    // Whether the program is still running (reaps it when not).
    bool Running() { return m_process.Running(); }
    // Waits for the program to end; its exit status.
    int Wait() { return m_process.Wait(); }
    void Kill() { m_process.Kill(); }
    std::string Errors() const { return ReadFile(m_folder + "/viewer.err"); }
    const std::string &ConfigHome() { return m_env["XDG_CONFIG_HOME"]; }

    // The id of the visible main window, waiting for it and for the
    // splash to have gone; "" when the program ended first.
    std::string MainWindow(const std::string &title = "Tarnwick Amberly SR")
    {
        std::string id;
        WaitFor([&] {
            id = Xdo({"search", "--all", "--onlyvisible", "--pid", std::to_string(Pid()), "--name", title});
            id = id.substr(0, id.find('\n'));
            return !id.empty() || !Running();
        });
        WaitFor([&] {
            return !Running() || Xdo({"search", "--all", "--onlyvisible", "--pid", std::to_string(Pid()),
                                      "--name", "^Amberly splash$"})
                                     .empty();
        });
        return id;
    }

private:
    std::string m_folder;
    std::map<std::string, std::string> m_env;
    TkTestRunningProgram m_process;
};

// A window's geometry from xdotool: x, y, width, height.
inline QRect WindowGeometry(const std::string &id)
{
    std::string out;
    TkTestRunProgram({"xdotool", "getwindowgeometry", "--shell", id}, &out);
    std::map<std::string, int> v;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    return QRect(v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]);
}

} // namespace amberlytest

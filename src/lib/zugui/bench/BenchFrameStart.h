#pragma once
// What the benchmarks that open the desktop frame start first: the
// application on the window layer's platform, the viewing libraries, and the
// kernel, string, view and frame classes; and the desktop program's own
// resources (strings, menus, toolbars and their pictures), so the frame has
// every bar a user's has.

#include <QApplication>

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "BenchRatioReporter.h"
#include "TkViewingStart.h"
#include "doc/LcOmDoc.h"
#include "profile/LcOmAppProfile.h"
#include "frame/LcOmFrame.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmBasicString.h"
#include "view/LcOmView.h"
#include "viewer/ViewerTestSupport.h"
#include "window/LcOmWindow.h"

// program is the name the application is given; it must outlive it.
inline void BenchFrameStart(char *program)
{
    static int argc = 1;
    static char *argv[] = {program, nullptr};
    LcOmWindow::PrepareApplication();
    new QApplication(argc, argv);
    TkStartViewing();
    LcOmWin32KernelEx::Initialise();
    LcOmBasicString::Initialise();
    LcOmView::Initialise();
    LcOmFrame::Initialise();
}

// The desktop program's resource module, from its source folder.
inline std::unique_ptr<LcOmDesktopResourceModule> BenchFrameResources()
{
    return std::make_unique<LcOmDesktopResourceModule>("tarnwick", TK_DESKTOP_RESOURCES);
}

// The synthetic plant open in a desktop frame as a user has it: written to a
// scratch folder, opened in a document and shown in a frame with the
// desktop program's bars. m_error says what failed.
struct BenchFramePlant
{
    viewertest::ScratchFolder m_folder;
    std::string m_path;
    std::unique_ptr<LcOmDesktopResourceModule> m_module;
    std::unique_ptr<LcOmDoc> m_document;
    std::unique_ptr<LcOmFrame> m_frame;
    std::string m_error;

    // Writes a plant of about that many triangles to m_path.
    bool WritePlant(std::uint64_t triangles)
    {
        m_path = m_folder.Path() + "/plant.tkd";
        m_error = viewertest::WritePlant(m_path, triangles);
        return m_error.empty();
    }

    // Opens m_path in a document and a frame of that size at that place,
    // its settings under the key, and shows it with its view set up.
    bool OpenFrame(const char *registryKey, int width, int height, int x = -1, int y = -1)
    {
        m_module = BenchFrameResources();
        LcOmAppProfile::SetRegistryKey(registryKey);
        m_document = std::make_unique<LcOmDoc>();
        const std::u16string name(m_path.begin(), m_path.end());
        if (m_document->LoadFile(reinterpret_cast<const unsigned short *>(name.c_str()), nullptr) != 0) {
            m_error = "the plant did not open in the document";
            return false;
        }
        m_frame = std::make_unique<LcOmFrame>(m_document.get(), m_module.get());
        m_frame->resize(width, height);
        if (x >= 0)
            m_frame->move(x, y);
        if (m_frame->Create() != 0) {
            m_error = "the frame could not be made";
            return false;
        }
        m_frame->GetActiveOmView()->OnInitialUpdate();
        m_frame->show();
        return true;
    }
};

// The one scene of a frame benchmark program, made on first use after the
// frame's start; null, with the benchmark skipped, when it failed.
template <class Scene>
Scene *BenchFrameScene(benchmark::State &state, char *program)
{
    static Scene *scene = [program] {
        BenchFrameStart(program);
        return new Scene;
    }();
    if (!scene->m_error.empty()) {
        state.SkipWithError(scene->m_error.c_str());
        return nullptr;
    }
    return scene;
}

// A frame benchmark program's main: the frame writes its layout and panes'
// defaults, which are not the user's, so the run has a settings folder of
// its own, removed afterwards.
inline int BenchFrameMain(int argc, char **argv,
                          std::initializer_list<std::pair<const char *, const char *>> pairs,
                          const BenchRatioReporter::Layout &layout)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string settings = std::string(tmp && *tmp ? tmp : "/tmp") + "/zugui-bench-settings-XXXXXX";
    if (!mkdtemp(settings.data()))
        return 1;
    setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    const int result = BenchRatioReporter::RunAndPrint(argc, argv, pairs, layout);
    std::error_code ignored;
    std::filesystem::remove_all(settings, ignored);
    return result;
}

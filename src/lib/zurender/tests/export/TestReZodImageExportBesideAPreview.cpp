// The rendered image export while the widget framework's renderer runs a
// preview (held at its first poll by a gate): the export asks the running
// render to stop, waits for it and writes its file; when the framework
// renders on the calling thread (metric 6, as the module starts it) the
// cancel cannot wait, the preview keeps running and the export answers 3
// and writes nothing.
#include "RenderGate.h"

#include "KitTestRun.h"

#include "export/ReZodImageExportPlugin.h"
#include "export/ZurenderBackgroundRenderer.h"
#include "session/ZurenderSession.h"
#include "session/ZurenderStateFacade.h"

#include "name/LcOaNameDict.h"
#include "property/LcOaPropertyVector.h"
#include "string/LcUWideString.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "Api/LcRendererInterface.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>

namespace
{
// The framework's renderer as the export sees it. The held preview polls
// again once the cancel is asked, as a running render would.
struct FrameworkRenderer : ZurenderBackgroundRenderer
{
    explicit FrameworkRenderer(RenderGate &gate) : m_gate(gate) {}
    bool IsRendererBusy() override { return LfApp()->IsRendererBusy() != 0; }
    void RenderCancel() override
    {
        ++cancels;
        LfApp()->GetRenderer()->Cancel();
        if (!LfApp()->GetMetrics(6))
            m_gate.Open();
        LfApp()->RenderCancel();
    }
    RenderGate &m_gate;
    int cancels = 0;
};

// Leaves the kit's interrupt polls to the framework and answers the rest
// itself, so no message box waits for a user.
struct PassingHost : LcCallBackHandler
{
    int SessionNotifyHandler(_LtEntity *, unsigned kind, unsigned, void *, LtData *, char *) override
    {
        return kind == 10 ? 7 : 0;
    }
};

LcOaPropertyVector JpegOptions(int width, int height)
{
    LcOaPropertyVector options;
    options.AddInt32(LcOaNameDict::Find(nullptr, LcOmImageExportSettings::kWidthOption, nullptr), width);
    options.AddInt32(LcOaNameDict::Find(nullptr, LcOmImageExportSettings::kHeightOption, nullptr), height);
    LcUWideString name;
    name.SetFromUTF8String("lidrvjpg");
    options.AddWideString(LcOaNameDict::Find(nullptr, LcOmImageExportSettings::kFormatOption, nullptr),
                          name.GetString());
    return options;
}
} // namespace

TEST(ReZodImageExportPluginTest, ExportsBesideARunningPreviewOrAnswersWhyNot)
{
    ScratchDir dir;
    const std::string text = RunWithModule([&] {
        // The framework's windows need Qt's application object.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        int argc = 1;
        char name[] = "export";
        char *argv[] = {name, nullptr};
        QApplication qt(argc, argv);
        const bool started = LfApp() == nullptr;
        if (started && LfInitialise(6) != 0)
            return std::string("the framework did not start");
        std::string out;
        PassingHost host;
        LfApp()->SetCallBackHandler(&host);
        {
            ZurenderStateFacade facade;
            ZurenderSession session(nullptr, &facade);
            _LtView *camera = LiViewCreate();
            LtEntity view = LiEntityCreateSessionView("export", session.GetLtSession(),
                                                      LiDriverFindFromName("lidrvjpg"), nullptr, camera);
            LiViewDestroy(camera);
            const LtData method = RlDataNat32(0x170001, LtTypeEnum);
            LiEntitySetVariable(view, 0xB08014, &method);
            for (const int metric : {0, 1}) {
                RenderGate gate;
                LfApp()->SetMetrics(6, 0);
                LfApp()->SetRenderSessionView(gate.View());
                LfApp()->RenderExecute(0x30);
                gate.AwaitPoll();
                LfApp()->SetMetrics(6, metric);
                FrameworkRenderer renderer(gate);
                ReZodImageExportPlugin plugin;
                plugin.SetSessionView(view);
                plugin.SetBackgroundRenderer(&renderer);
                LcOaPropertyVector options = JpegOptions(160, 120);
                const std::string file = dir / ("metric" + std::to_string(metric) + ".jpg");
                LcUWideString name;
                name.SetFromUTF8String(file.c_str());
                const int status =
                    plugin.Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, nullptr, nullptr, &name, &options);
                out += "metric " + std::to_string(metric) + ": " + std::to_string(status) + " cancels " +
                       std::to_string(renderer.cancels) + " file " + std::to_string(IsFile(file)) +
                       " still rendering " + std::to_string(LfApp()->IsRendererBusy()) + " [" +
                       plugin.GetLastError().substr(0, 36) + "]\n";
                gate.Open();
                LfApp()->SetMetrics(6, 0);
                LfApp()->WaitForRenderer();
                LfApp()->SetRenderSessionView(nullptr);
            }
            LiEntityDestroy(view);
        }
        LfApp()->SetCallBackHandler(nullptr);
        if (started)
            LfTerminate();
        return out;
    });
    EXPECT_EQ(text,
              "metric 0: 0 cancels 1 file 1 still rendering 0 []\n"
              "metric 1: 3 cancels 1 file 0 still rendering 1 [the background renderer is busy and ]\n");
}

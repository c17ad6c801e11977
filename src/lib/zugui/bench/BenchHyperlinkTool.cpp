// The hyperlink tool's per-frame work and its rebuild.
//
// Per frame: ReorderData (project, cull and sort 10,000 links nearest
// first) plus the choice and drawing of the labels, in an off-screen
// surfaceless EGL context, beside a plain draw of the same labels (each
// anchor projected, the first "max_icons" on screen drawn in list order,
// nothing sorted). RecalculateData gathers the links of a model of 100,000
// items, beside a plain walk over the same items that reads each item's
// links directly from its attribute. Both are also timed at sizes a
// doubling apart, and the growth from each size to the next is checked
// against n log n.
#include <benchmark/benchmark.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchGLSurface.h"
#include "BenchRatioReporter.h"
#include "TkViewingStart.h"
#include "hyperlink/LcOaExURLAttribute.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "property/LcOaPropertyVector.h"
#include "scene/LcOaExGroup.h"
#include "text/LcOm2dGLWndContext.h"
#include "text/LcOmTexture2d.h"
#include "tool/LcOmWin32HyperlinkTool.h"

namespace
{

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

LcNvCamera Camera()
{
    LcNvCamera camera;
    camera.SetPosition(LcLPos3f(0.0, 0.0, 60.0));
    camera.PointAt(LcLPos3f(0.0, 0.0, 0.0));
    camera.SetAspectRatio(double(kWidth) / kHeight);
    camera.SetNear(0.5);
    camera.SetFar(500.0);
    return camera;
}

// The kernel with a one-item model (the tool reorders only with a root
// partition) and its hyperlink tool holding n links spread through the view.
struct Frame
{
    explicit Frame(int n)
    {
        kernel = std::make_unique<LcOmWin32KernelEx>();
        partition = new LcOaPartition;
        partition->Ref();
        partition->AddChild(new LcOaExGroup);
        partition->Update(LcOaPartition::eUPDATE_ALL);
        kernel->SetRootPartition(partition);
        tool = std::make_unique<LcOmWin32HyperlinkTool>(kernel.get());
        tool->SetHyperlinksEnabled(1);
        tool->SetDataValid();
        std::mt19937 random(11);
        std::uniform_real_distribution<double> spread(-25.0, 25.0);
        for (int i = 0; i < n; ++i) {
            auto link = std::make_unique<LcOmWin32Hyperlink>();
            link->m_name = W(u"link");
            link->m_target = W(u"http://a.example/");
            link->m_anchor = LcLPos3f(spread(random), spread(random), spread(random));
            link->m_icon = tool->GetImages()[0].get();
            tool->AddLink(std::move(link));
        }
    }
    ~Frame()
    {
        tool.reset();
        kernel->SetRootPartition(nullptr);
        kernel.reset();
        partition->Unref();
    }
    std::unique_ptr<LcOmWin32KernelEx> kernel;
    LcOaPartition *partition = nullptr;
    std::unique_ptr<LcOmWin32HyperlinkTool> tool;
};

struct Started
{
    Started()
    {
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
        ok = surface.Create(kWidth, kHeight);
        if (ok) {
            glViewport(0, 0, kWidth, kHeight);
            glEnable(GL_DEPTH_TEST);
            ok = glGetError() == GL_NO_ERROR;
        }
    }
    BenchGLSurface surface;
    int ok = 0;
};

Started &Start()
{
    static Started started;
    return started;
}

void BM_HyperlinkFrame(benchmark::State &state)
{
    if (!Start().ok) {
        state.SkipWithError("no surfaceless EGL context with framebuffer objects");
        return;
    }
    Frame frame(int(state.range(0)));
    LcOm2dGLWndContext context(Camera(), kWidth, kHeight, 0.0, frame.tool->GetLinkProps());
    for (auto _ : state) {
        frame.tool->DrawFrame(context, nullptr);
        glFinish();
    }
    state.SetComplexityN(state.range(0));
}

// The same labels without culling or sorting: project each, draw the first
// "max_icons" on screen.
void BM_PlainLabelDraw(benchmark::State &state)
{
    if (!Start().ok) {
        state.SkipWithError("no surfaceless EGL context with framebuffer objects");
        return;
    }
    Frame frame(int(state.range(0)));
    LcOm2dGLWndContext context(Camera(), kWidth, kHeight, 0.0, frame.tool->GetLinkProps());
    const size_t cap = size_t(frame.tool->GetLinkProps().m_max_icons);
    std::vector<LcOmWin32Hyperlink *> drawn;
    for (auto _ : state) {
        drawn.clear();
        for (const auto &link : frame.tool->GetLinks()) {
            int x = 0, y = 0;
            double depth = 0.0;
            if (context.ProjectPoint(link->m_anchor, link->m_box, &x, &y, &depth)) {
                link->m_label.Layout(nullptr, context, nullptr, link->m_icon, x, y, depth);
                if (drawn.size() < cap)
                    drawn.push_back(link.get());
            }
        }
        context.BeginOverlayState();
        context.PushOrtho();
        for (LcOmWin32Hyperlink *link : drawn)
            link->m_label.Draw(nullptr, nullptr, context);
        context.PopOrtho();
        glPopAttrib();
        glFinish();
    }
    state.SetComplexityN(state.range(0));
}

// A model of n items under groups of 1000, every tenth item with two links.
LcOaPartition *Model(int n)
{
    auto *partition = new LcOaPartition;
    partition->Ref();
    LcOaExGroup *group = nullptr;
    for (int i = 0; i < n; ++i) {
        if (i % 1000 == 0) {
            group = new LcOaExGroup;
            partition->AddChild(group);
        }
        auto *item = new LcOaExGroup;
        if (i % 10 == 0) {
            auto *links = new LcOaExURLAttribute;
            links->AddURL(W(u"one"), W(u"http://a.example/1"), nullptr);
            links->AddURL(W(u"two"), W(u"docs/b.pdf"), nullptr);
            item->AddAttribute(links);
        }
        group->AddChild(item);
    }
    partition->Update(LcOaPartition::eUPDATE_ALL);
    return partition;
}

void BM_RecalculateData(benchmark::State &state)
{
    Start();
    LcOmWin32KernelEx kernel;
    LcOaPartition *partition = Model(int(state.range(0)));
    kernel.SetRootPartition(partition);
    {
        LcOmWin32HyperlinkTool tool(&kernel);
        tool.SetHyperlinksEnabled(1);
        for (auto _ : state) {
            tool.InvalidateData();
            tool.RecalculateData();
            benchmark::DoNotOptimize(tool.GetLinks().size());
        }
    }
    kernel.SetRootPartition(nullptr);
    partition->Unref();
    state.SetComplexityN(state.range(0));
}

// The plain walk: every item of the tree, its links read straight from the
// attribute's properties.
void BM_PlainLinkWalk(benchmark::State &state)
{
    Start();
    LcOaPartition *partition = Model(int(state.range(0)));
    for (auto _ : state) {
        size_t found = 0;
        std::vector<const LcOaPathLink *> stack{partition->GetRootLink()};
        LcOaPropertyVector props;
        while (!stack.empty()) {
            const LcOaPathLink *link = stack.back();
            stack.pop_back();
            LcOaNode *node = link->GetNode();
            for (int a = 0; a < node->GetNumAttributes(); ++a)
                if (auto *urls = dynamic_cast<const LcOaURLAttribute *>(node->GetAttribute(a))) {
                    urls->GetProperties(&props, nullptr, LcOaAttribute::ePROPS_ATTACHMENTS);
                    found += size_t(props.Size());
                }
            for (const LcOaPathLink *child = link->GetFirstChild(); child; child = child->GetNextSibling())
                stack.push_back(child);
        }
        benchmark::DoNotOptimize(found);
    }
    partition->Unref();
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_HyperlinkFrame)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLabelDraw)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecalculateData)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLinkWalk)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Keeps each run's real time for the growth check.
    struct Reporter : BenchRatioReporter
    {
        void ReportRuns(const std::vector<Run> &runs) override
        {
            for (const Run &r : runs)
                m_real[r.benchmark_name()] = r.GetAdjustedRealTime();
            BenchRatioReporter::ReportRuns(runs);
        }
        double GetTime(const std::string &name) const
        {
            auto it = m_real.find(name);
            return it == m_real.end() ? 0.0 : it->second;
        }
        std::map<std::string, double> m_real;
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_HyperlinkFrame/10000", "BM_PlainLabelDraw/10000");
    reporter.PrintRatio("BM_RecalculateData/100000", "BM_PlainLinkWalk/100000");
    // Growth from each size to the next (a doubling) against n log n, with
    // room for measurement noise.
    int faults = 0;
    for (const char *name : {"BM_HyperlinkFrame", "BM_RecalculateData"}) {
        const std::vector<int> sizes = std::string(name) == "BM_HyperlinkFrame"
                                           ? std::vector<int>{2500, 5000, 10000, 20000}
                                           : std::vector<int>{25000, 50000, 100000, 200000};
        for (size_t i = 0; i + 1 < sizes.size(); ++i) {
            std::string a = std::string(name) + "/" + std::to_string(sizes[i]);
            std::string b = std::string(name) + "/" + std::to_string(sizes[i + 1]);
            double ta = reporter.GetTime(a), tb = reporter.GetTime(b);
            if (ta <= 0.0 || tb <= 0.0)
                continue;
            double n = sizes[i];
            double bound = 2.0 * std::log(2.0 * n) / std::log(n);
            double growth = tb / ta;
            int ok = growth <= bound * 1.5;
            faults += !ok;
            std::printf("%s growth %d -> %d: %.2f (n log n: %.2f) %s\n", name, sizes[i], sizes[i + 1], growth,
                        bound, ok ? "ok" : "FASTER THAN n log n");
        }
    }
    benchmark::Shutdown();
    return faults ? 2 : 0;
}

// The interactive locator's glide beside its peer, in the same run, with
// the ratios printed at the end: the 25 steps from the Plan view to the
// Side view and back, each a blocking render of the preview (on the
// calling thread) of a sphere of about 25,000, 50,000 and 100,000
// triangles, beside 25 renders of the same session view and cameras by the
// kit's image driver alone.
#include "WlBench.h"
#include "RoadScene.h"
#include "dr_drivr.h"
#include "lidrvwin.h"
#include "liview.h"

#include "Api/LcApplication.h"
#include "Api/LfWidgetLibRegister.h"
#include "CWidgets/LcCWnd.h"
#include "Widgets/LcEntityLocatorInteractive.h"
#include "Widgets/LcWidgetEntityLocatorInteractive.h"
#include "Widgets/LcWidgetPreviewInteractive.h"

#include <QApplication>
#include <QComboBox>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
// The locator decides for itself when its glide ends, and this constant sets the peer's render
// count and the item count of both. It has to equal the glide's own number of steps for the
// printed ratio to compare like with like.
constexpr int kSteps = 25;
constexpr LtNat32 kScanLine = 0x170001, kRenderAction = 0xB08001, kSetPrimitives = 0xC08007;
constexpr LtNat32 kOwnedModelList = 36, kFullRender = 0x840000;
// Spheres of about 25,000, 50,000 and 100,000 triangles (slices by stacks
// of quads, two triangles each).
int Slices(int triangles)
{
    // Taking the root as the slice count leaves about half as many stacks. For 25000 this gives
    // 158 slices and 25000 / 316 = 79 stacks, so 2 * 158 * 79 = 24964 triangles.
    return static_cast<int>(std::sqrt(triangles));
}

_LtEntity *g_session = nullptr;
_LtEntity *g_light = nullptr;
// The glide benchmark stores the preview's size here so that the kit benchmark can render at the
// same size; main prints it as well.
int g_width = 0, g_height = 0;

// The triangle count SetModel last built, 0 before its first call. MakeScene leaves it at 0, so
// its small starting sphere does not stop the first SetModel from building.
int g_triangles = 0;

// The sphere of the given triangles as the session's model.
void SetModel(int triangles)
{
    // The benchmark library may call a benchmark function several times for one size while it
    // settles on an iteration count; the sphere is then kept instead of being built again.
    if (g_triangles == triangles)
        return;
    g_triangles = triangles;
    const int slices = Slices(triangles);
    LtReference *list = nullptr;
    // If no primitive is made, list stays null and the action below is still sent with that null
    // pointer.
    if (_LtPrimitive *primitive = RoadPrimitive(RoadSphere(slices, std::max(2, triangles / (2 * slices)))))
        list = LiPrimitiveReferenceAppend(list, LiPrimitiveReferenceCreate(primitive));
    LtData arguments[3] = {RlDataNat32(kOwnedModelList), RlDataNat32(0), RlDataPointer(list)};
    LiEntityAction(g_session, kSetPrimitives, arguments);
}

// Builds what both benchmarks share: the session, a coarse model, a camera and a light. It must
// run after the kit has started and before any benchmark, since SetModel acts on g_session.
void MakeScene()
{
    g_session = LiEntityCreateSession("glide", "");
    LiSessionSet(g_session);
    LtReference *list = nullptr;
    if (_LtPrimitive *primitive = RoadPrimitive(RoadSphere(4, 2)))
        list = LiPrimitiveReferenceAppend(list, LiPrimitiveReferenceCreate(primitive));
    LtData arguments[3] = {RlDataNat32(kOwnedModelList), RlDataNat32(0), RlDataPointer(list)};
    LiEntityAction(g_session, kSetPrimitives, arguments);
    LtView camera = LiViewCreate();
    const double from[3] = {0, 6, 2}, to[3] = {0, 0.5, 0}, up[3] = {0, 0, 1};
    LiViewSetPinhole(camera, from, to, up, 2, 45);
    const LtData d = RlDataPointer(camera);
    LiEntitySetVariable(nullptr, 0xC0800D, &d);
    g_light = LiEntityCreateLight("sun", LiShaderCreateByIndex(0, 93));
    LtData p{};
    p.type = 42;
    p.value.v[0] = 3, p.value.v[1] = -4, p.value.v[2] = 5;
    LiEntitySetVariable(g_light, 0x8048, &p);
    const LtData current = RlDataPointer(g_light);
    LiEntitySetVariable(nullptr, 0xC08807, &current);
}

// Times whole glides, driven by hand instead of by a timer. Each iteration selects the other view
// and ticks until no steps are left, waiting for the renderer after each tick.
void BM_LocatorGlide(benchmark::State &state)
{
    SetModel(static_cast<int>(state.range(0)));
    LcApplication *app = LfApp();
    // Metric 6 is set for the timed loop and put back to 0 after it, once the renderer has
    // finished.
    app->SetMetrics(6, 1);
    app->SetMetrics(3, 0);
    LcCWnd parent;
    parent.resize(300, 260);
    parent.show();
    LcWidgetEntityLocatorInteractive widget;
    widget.Create(&parent, "Locator", 0);
    auto *locator = dynamic_cast<LcEntityLocatorInteractive *>(widget.GetWindow());
    locator->setGeometry(0, 0, 300, 260);
    widget.SetActive(1, 1);
    QWidget *preview = locator->Preview()->GetWindow();
    // Read after the locator has its geometry and is active, so the peer gets the size the preview
    // is really drawn at.
    g_width = preview->width();
    g_height = preview->height();
    int view = 9;
    for (auto _ : state) {
        locator->ViewCombo()->setCurrentIndex(view);
        // Qt emits a combo box's activated signal for a user's choice and not for setCurrentIndex,
        // so the handler is called directly.
        locator->OnViewSelected();
        while (locator->GlideStepsLeft() > 0) {
            locator->TickGlide();
            // Waiting inside the loop charges each step with its own render and keeps the next
            // tick from starting before that render is done.
            app->WaitForRenderer();
        }
        // Swapping the target makes each iteration glide away from where the last one ended. The
        // first selects 9, the second 10, then 9 again.
        view = view == 9 ? 10 : 9;
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
    app->WaitForRenderer();
    app->SetMetrics(6, 0);
    widget.Reset();
}

// Renders the same session through a view of its own, with no widget involved. The view, the image
// and the driver are set up once outside the timed loop, which moves the camera and renders.
void BM_KitImageDriver(benchmark::State &state)
{
    SetModel(static_cast<int>(state.range(0)));
    LtView camera = LiViewCreate();
    const double from[3] = {0, 6, 2}, to[3] = {0, 0.5, 0}, up[3] = {0, 0, 1};
    LiViewSetPinhole(camera, from, to, up, 1, 60);
    _LtEntity *view =
        LiEntityCreateSessionView(nullptr, g_session, LiDriverFindFromName("lidrvimg"), nullptr, camera);
    LiViewDestroy(camera);
    // The fallback size serves a run in which a filter left the glide out and no preview was
    // measured.
    const int w = g_width > 0 ? g_width : 210, h = g_height > 0 ? g_height : 230;
    const LtData method = RlDataNat32(kScanLine, LtTypeEnum), width = RlDataNat32(static_cast<LtNat32>(w)),
                 height = RlDataNat32(static_cast<LtNat32>(h));
    LiEntitySetVariable(view, 0xB08014, &method);
    LiEntitySetVariable(view, 0xB08015, &width);
    LiEntitySetVariable(view, 0xB08016, &height);
    LtImage image = LiImageCreate();
    // The image takes the same w and h as the view's variables above; the two must stay equal, as
    // the driver renders that view into this image.
    image->width = static_cast<LtNat32>(w);
    image->height = static_cast<LtNat32>(h);
    LiImageAllocateData(image);
    const LtData target = RlDataPointer(image);
    _LtDriver *driver = LiDriverFindFromName("lidrvimg");
    LtData kit{};
    // The local camera is already destroyed, so the loop moves the one fetched from the view. kit
    // starts zeroed, so shown is null if the query fills nothing in, and the loop then leaves the
    // camera alone.
    LiEntityGetVariable(view, 0xB00027, &kit);
    auto *shown = static_cast<_LtView *>(kit.value.ptr);
    for (auto _ : state)
        for (int i = 1; i <= kSteps; ++i) {
            // t runs from 1/25 to 1. Step 1 puts the eye at y = 5.84, z = 2.04 and step 25 at y =
            // 2, z = 3, with the target fixed.
            const double t = static_cast<double>(i) / kSteps;
            const double f[3] = {0, 6 - 4 * t, 2 + t}, a[3] = {0, 0.5, 0};
            if (shown)
                LiViewSetPinhole(shown, f, a, up, 1, 60);
            // The driver is made current and handed the image before every render, so this small
            // cost is part of the measured time.
            LiDriverSet(driver);
            LiDriverSetControl(driver, kLiControlDriverImage, &target);
            LtData arguments[1] = {RlDataNat32(kFullRender)};
            benchmark::DoNotOptimize(LiEntityAction(view, kRenderAction, arguments));
        }
    state.SetItemsProcessed(state.iterations() * kSteps);
    // The view goes first, as the driver was given a pointer to the image it renders into.
    LiEntityDestroy(view);
    LiImageDestroy(image);
}

// The glide is registered first so that its preview size is known when the peer runs. The sizes
// must match the strings in main, which looks results up by names such as BM_LocatorGlide/25000.
BENCHMARK(BM_LocatorGlide)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitImageDriver)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const LtData folder = RlDataText(ZURTKIT_LIBRARY_DIR);
    const LtData embedded = RlDataNat32(1, LtTypeBitfield);
    // The chain stops at the first step that returns nonzero, so its order is the start-up order:
    // the settings and the driver module come before LiSystemStart, and the widget library after
    // it.
    if (StartKit(Modules::NoOpenGL) != 0 || LiControlSet(kSessionDataFolder, &folder) != 0 ||
        LiControlSet(kLiControlDriverMode, &embedded) != 0 || LiInstallModule(LiEntryDriverWin) != 0 ||
        LiSystemStart() != 0 || LfInitialise(6) != 0 || LfWidgetLibRegister() != 0) {
        std::fprintf(stderr, "the widget library did not start\n");
        return 1;
    }
    WlBenchQuietHost host;
    LfApp()->SetCallBackHandler(&host);
    MakeScene();
    benchmark::Initialize(&argc, argv);
    FwBenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    for (const char *size : {"25000", "50000", "100000"}) {
        const std::string glide = std::string("BM_LocatorGlide/") + size,
                          driver = std::string("BM_KitImageDriver/") + size;
        if (t.count(glide) && t.count(driver))
            std::printf("%s triangles: locator glide, %d preview renders of %d x %d / kit image driver "
                        "renders: %.2f\n",
                        size, kSteps, g_width, g_height, t.at(glide) / t.at(driver));
    }
    // The scene is destroyed while the library still runs, and the handler is cleared before
    // LfTerminate because host is a local of main.
    LiEntityDestroy(g_light);
    LiEntityDestroy(g_session);
    LfApp()->SetCallBackHandler(nullptr);
    LfTerminate();
    benchmark::Shutdown();
    return 0;
}

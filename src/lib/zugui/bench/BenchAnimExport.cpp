// A 100-frame animation export of a plant of a million triangles at
// 640 x 480: every view drawn off screen and written to an AVI movie
// through the export plug-in, beside the same 100 views drawn by the
// export's renderer alone, so the ratio is what the export adds to drawing
// (the writer, the sequence, the plug-ins). The animation turns the camera
// round the plant, a quarter turn a second, over 99 frames at 25 a second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchFrameStart.h"
#include "BenchRatioReporter.h"
#include "anim/LcOpAnimSequence.h"
#include "camera/LcNvCamera.h"
#include "doc/LcOmDoc.h"
#include "export/LcOmAVIFormatPlugin.h"
#include "export/LcOmAnimExportSettings.h"
#include "export/LcOmAnimationExportPlugin.h"
#include "kernelex/LcOpKernelEx.h"
#include "name/LcOaNameDict.h"
#include "offscreen/LcOmDIBViewer.h"
#include "offscreen/LcOmOpenGLRendererFactory.h"
#include "plugin/LcOpAnimSequenceFactoryPlugin.h"
#include "plugindb/LcOpDB.h"
#include "property/LcOaPropertyVector.h"
#include "string/LcUWideStringBuffer.h"
#include "viewer/ViewerTestHost.h"
#include "viewpoint/LcNvViewPoint.h"
#include "views/LcOpAnonView.h"

namespace
{

// Builds one shared scene, the plant with the plug-ins loaded, on the first call of TheScene, and
// lets two benchmarks draw from it; each gives up with the scene's error text if the set-up
// failed. Both take their camera positions from Orbit and the same start view: the export reaches
// it through OrbitSource and OrbitSequence, the bare renderer calls it directly. The main function
// has to redirect the settings and start the kernel before the benchmarks run, because the scene
// is made inside them.
constexpr std::uint64_t kTriangles = 1000000;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFps = 25;
// 99 frames past time 0: the export's last frame is the first past it.
constexpr double kDuration = 98.5 / kFps;
// Frame i lies at i / 25 seconds. Frame 98 at 3.92 is still inside the duration of 3.94 and frame
// 99 at 3.96 is the first past it, so frames 0 to 99 make 100. The half frame of slack keeps
// rounding from changing the count. This number has to follow any change of the duration.
constexpr int kFrames = 100;

// Turns the start position about the y axis by a quarter turn for each second. Starting from (10,
// 2, 0), time 1 gives (0, 2, 10), with the height unchanged. Each view is worked out from the
// start and not from the view before, so times can be asked for in any order without error
// building up.
LcOpAnonView Orbit(const LcOpAnonView &start, double time)
{
    LcOpAnonView view = start;
    LcNvCamera *camera = view.EditViewPoint()->EditCamera();
    const LcLPos3f from = camera->GetPosition();
    const double angle = time * M_PI / 2;
    camera->SetPosition(LcLPos3f(float(from[0] * std::cos(angle) - from[2] * std::sin(angle)), from[1],
                                 float(from[0] * std::sin(angle) + from[2] * std::cos(angle))));
    // Aiming comes after the move, since the direction to the origin depends on where the camera
    // now stands.
    camera->PointAt(LcLPos3f(0, 0, 0));
    return view;
}

// Holds its own copy of the start view, so a later change to the source's view does not reach a
// sequence already made.
class OrbitSequence : public LcOpAnimSequence
{
public:
    explicit OrbitSequence(const LcOpAnonView &start) : m_start(start) {}
    double GetSequenceDuration() override { return kDuration; }
    LcOpAnonView GetSequenceView(LcOpState *, double time, int) override { return Orbit(m_start, time); }

private:
    LcOpAnonView m_start;
};

// Gives the export its animation under the name in kName, which the benchmark passes as the source
// option. Create copies m_start, so that must be set before an export begins. Sequences are made
// with new and go back through Destroy.
class OrbitSource : public LcOpAnimSequenceFactoryPlugin
{
public:
    static constexpr const char *kName = "bench-orbit";
    OrbitSource() : LcOpAnimSequenceFactoryPlugin(kName, 1) {}
    LcOpAnimSequence *Create(LcOpState *) override { return new OrbitSequence(m_start); }
    void Destroy(LcOpAnimSequence *sequence) override { delete sequence; }
    void GetShortName(LcUWideStringBuffer *out, LcOpState *) override { out->SetFromUTF8String("orbit"); }
    int CanCreate(LcOpState *) override { return 1; }
    void GetErrorReason(LcUWideStringBuffer *out) override { out->SetFromUTF8String(""); }

    LcOpAnonView m_start;
};

LcOaName *Name(const char *name)
{
    return LcOaNameDict::Find(nullptr, name, nullptr);
}

struct Scene
{
    viewertest::ScratchFolder m_folder;
    std::unique_ptr<LcOmDoc> m_document;
    OrbitSource *m_source = nullptr;
    LcOmAnimationExportPlugin *m_export = nullptr;
    LcOpAnonView m_start;
    std::string m_error;

    // Failures are kept in m_error instead of being thrown. After an early return the plug-in
    // pointers are still null, and the document may be too, so users of the scene test m_error
    // first.
    Scene()
    {
        const std::string path = m_folder.Path() + "/plant.tkd";
        m_error = viewertest::WritePlant(path, kTriangles);
        if (!m_error.empty())
            return;
        m_document = std::make_unique<LcOmDoc>();
        // Each byte of the path becomes one UTF-16 unit, which is right for plain ASCII paths.
        const std::u16string name(path.begin(), path.end());
        if (m_document->LoadFile(reinterpret_cast<const unsigned short *>(name.c_str()), nullptr) != 0) {
            m_error = "the plant did not open in the document";
            return;
        }
        // A document without a current view leaves the start view at its default.
        if (const LcNvViewPoint *present = m_document->GetCurrentView())
            *m_start.EditViewPoint() = *present;
        m_source = new OrbitSource;
        m_source->m_start = m_start;
        m_export = new LcOmAnimationExportPlugin;
        LcOpDB::LoadPlugin(new LcOmOpenGLRendererFactory, LcOpDB::eLOAD_DEFAULT);
        LcOpDB::LoadPlugin(new LcOmAVIFormatPlugin, LcOpDB::eLOAD_DEFAULT);
        LcOpDB::LoadPlugin(m_source, LcOpDB::eLOAD_DEFAULT);
        LcOpDB::LoadPlugin(m_export, LcOpDB::eLOAD_DEFAULT);
    }
    std::string Movie() { return m_folder.Path() + "/orbit.avi"; }
};

// Made once and kept to the end of the process, as the kernel's components
// outlive any object that ends with the program's statics.
Scene &TheScene()
{
    static Scene *scene = new Scene;
    return *scene;
}

void BM_AnimationExport(benchmark::State &state)
{
    Scene &scene = TheScene();
    if (!scene.m_error.empty()) {
        state.SkipWithError(scene.m_error.c_str());
        return;
    }
    LcOaPropertyVector options;
    LcUWideStringBuffer text;
    options.AddInt32(Name(LcOmImageExportSettings::kWidthOption), kWidth);
    options.AddInt32(Name(LcOmImageExportSettings::kHeightOption), kHeight);
    // One anti-aliasing pass, the same as BM_RendererAlone sets; the two must agree or the ratio
    // would compare different amounts of drawing.
    options.AddInt32(Name(LcOmImageExportSettings::kAntiAliasOption), 1);
    text.SetFromUTF8String("zupavi");
    options.AddWideString(Name(LcOmImageExportSettings::kFormatOption), text.GetString());
    options.AddInt32(Name(LcOmAnimExportSettings::kFpsOption), kFps);
    text.SetFromUTF8String(OrbitSource::kName);
    options.AddWideString(Name(LcOmAnimExportSettings::kSourceOption), text.GetString());
    text.SetFromUTF8String(LcOmOpenGLRendererFactory::kName);
    options.AddWideString(Name(LcOmAnimExportSettings::kRendererOption), text.GetString());
    const std::string movie = scene.Movie();
    const std::u16string name(movie.begin(), movie.end());
    const LcUWideString file(reinterpret_cast<const unsigned short *>(name.c_str()));
    // The options and file name are prepared before the loop, so only the export itself is timed.
    for (auto _ : state) {
        if (scene.m_export->Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, scene.m_document.get(), nullptr,
                                   &file, &options) != LcOpPluginEnum::eEXPORT_OK) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    // The rate divides the frames drawn by the measured time: one iteration of 100 frames in 5
    // seconds shows as 20 frames/s.
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}
// The fixed iteration count and the real time setting become part of the benchmark's reported
// name, which main spells out to pair the two results. A change here has to be made there too.
BENCHMARK(BM_AnimationExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_RendererAlone(benchmark::State &state)
{
    Scene &scene = TheScene();
    if (!scene.m_error.empty()) {
        state.SkipWithError(scene.m_error.c_str());
        return;
    }
    LcOmOpenGLViewRenderer renderer;
    if (!renderer.Init(kWidth, kHeight, LcOpKernelEx::FromState(scene.m_document.get()))) {
        state.SkipWithError("no renderer");
        return;
    }
    renderer.SetNumAAPasses(1);
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            // BeginImage and EndImage enclose each frame and are timed with it; creating and
            // ending the renderer stay outside the loop.
            if (!renderer.BeginImage()) {
                state.SkipWithError("no image");
                return;
            }
            const LcOpAnonView view = Orbit(scene.m_start, double(i) / kFps);
            benchmark::DoNotOptimize(renderer.Render(scene.m_document.get(), &view, nullptr));
            renderer.EndImage();
        }
    }
    renderer.Term();
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RendererAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Settings of the run's own, not the user's.
    const char *tmp = std::getenv("TMPDIR");
    std::string settings = std::string(tmp && *tmp ? tmp : "/tmp") + "/zugui-bench-settings-XXXXXX";
    // mkdtemp writes the final name over the X characters in place, so the string holds the real
    // folder from here on.
    if (!mkdtemp(settings.data()))
        return 1;
    // This must come before the kernel starts, so that settings looked up from then on come from
    // the temporary folder.
    setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    static char name[] = "BenchAnimExport";
    BenchFrameStart(name);
    LcOmDIBViewer::Initialise();
    const int result = BenchRatioReporter::RunAndPrint(
        argc, argv,
        {{"BM_AnimationExport/iterations:1/real_time", "BM_RendererAlone/iterations:1/real_time"}},
        {42, 40, 10, 1, "ms"});
    // The error_code form keeps a failed removal from throwing, so the benchmark's result is still
    // returned.
    std::error_code ignored;
    std::filesystem::remove_all(settings, ignored);
    return result;
}

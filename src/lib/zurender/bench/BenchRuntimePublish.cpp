// A publish's maps folder for 250, 500 and 1,000 image materials, every
// image of one base name in a folder of its own beside the document (the
// worst case for keeping names apart), beside a plain copy of the same
// files under the same numbered names with std::filesystem, in ms per
// publish, with the ratio printed. The runtime's time per material should
// stay flat as the count doubles.
#include "BenchRatioReporter.h"
#include "KitTestFolders.h"

#include "lisesman.h"
#include "lishaddb.h"
#include "lishader.h"
#include "sn_api.h"

#include "element/LcOwLightsElement.h"
#include "element/LcOwVistrelElement.h"
#include "kernel/LcOpKernel.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "runtime/ZurenderRuntime.h"
#include "util/LcOwUtil.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{

// Times a runtime's publish of image maps against a plain file copy of the same set. A world holds
// the files on disk, a kernel whose materials name them and a runtime active on that kernel.
// Worlds are built on first use, before the timed loop, and both benchmarks of a size share one
// through the globals. The main function sets up the folders and libraries first, and drops the
// worlds before it terminates the kernel classes.
constexpr int kFileBytes = 4096;

// One problem size: count files of the same name in folders f0, f1 and so on, and one material for
// each file, named M0, M1 and so on.
struct World
{
    explicit World(const std::string &folder, int count) : docs(folder + "/docs" + std::to_string(count))
    {
        std::filesystem::create_directories(docs);
        const std::string bytes(kFileBytes, 'x');
        for (int i = 0; i < count; ++i) {
            const std::string sub = "f" + std::to_string(i);
            std::filesystem::create_directories(docs + "/" + sub);
            WriteFile(docs + "/" + sub + "/wood.png", bytes);
            files.push_back(docs + "/" + sub + "/wood.png");
            LcOaVistrelMaterial description;
            auto *image = new LcOaShader;
            image->SetName("wrapped image");
            // The stored name is relative, such as "f7/wood.png", so it means something only
            // against the document folder set below.
            image->AddStringArg("file name", W(U16(sub + "/wood.png")));
            description.SetShader(LcOaVistrelMaterial::eCOLOR, image);
            _LtMaterial *material = LcOwUtil::MakeMaterial(description);
            _LtEntity *entity =
                material ? LiEntityCreateMaterial(("M" + std::to_string(i)).c_str(), material) : nullptr;
            if (material)
                LiMaterialDestroy(material);
            if (entity) {
                LcOwVistrelElement::DeltaAddMaterial(&kernel, entity);
                LiEntityDestroy(entity);
            }
        }
        runtime.Activate(&kernel);
        // Puts the document in the folder that holds f0, f1 and the rest, which gives the relative
        // names their base.
        runtime.SetDocumentOverride(docs + "/plant.tkd", "");
    }
    // Runs before the members are destroyed, so the runtime is deactivated while its kernel still
    // exists.
    ~World() { runtime.Deactivate(); }

    std::string docs;
    std::vector<std::string> files;
    LcOpKernel kernel;
    ZurenderRuntime runtime;
};

std::string g_folder;
std::unique_ptr<World> g_worlds[3];

World *WorldOf(int count)
{
    // Every count other than 250 and 500 lands in slot 2, so a further size needs a slot of its
    // own, or it would share the world of 1,000.
    const int slot = count == 250 ? 0 : count == 500 ? 1 : 2;
    if (!g_worlds[slot])
        g_worlds[slot] = std::make_unique<World>(g_folder, count);
    return g_worlds[slot].get();
}

void BM_RuntimePublish(benchmark::State &state)
{
    World *world = WorldOf((int)state.range(0));
    const std::string out = g_folder + "/out" + std::to_string(state.range(0)) + "/plant.tkd";
    std::filesystem::create_directories(g_folder + "/out" + std::to_string(state.range(0)));
    for (auto _ : state)
        if (world->runtime.PublishMaps(out) != (int)state.range(0))
            state.SkipWithError("not every image copied");
    // The rate is materials per second, then inverted to seconds per material: 250 materials in 50
    // ms give 5,000 per second, shown as 200u.
    state.counters["us/material"] = benchmark::Counter(
        (double)state.range(0), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RuntimePublish)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PlainCopy(benchmark::State &state)
{
    World *world = WorldOf((int)state.range(0));
    const std::string maps = g_folder + "/plain" + std::to_string(state.range(0));
    std::filesystem::create_directories(maps);
    for (auto _ : state) {
        int n = 0;
        for (const std::string &file : world->files) {
            // The first file keeps the plain name and later ones count from 1, so 250 files end at
            // "wood (249).png".
            const std::string name = n == 0 ? "wood.png" : "wood (" + std::to_string(n) + ").png";
            // Each iteration writes the same names again; without overwriting, the second one
            // would fail on the first file.
            std::filesystem::copy_file(file, maps + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
            ++n;
        }
    }
    state.counters["us/material"] = benchmark::Counter(
        (double)state.range(0), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainCopy)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    char base[] = "/tmp/zurender-bench-XXXXXX";
    if (!mkdtemp(base))
        return 1;
    g_folder = base;
    // Set before the libraries start, so settings, state and cache looked up through these
    // variables fall inside the temporary folder.
    for (const char *name : {"XDG_CONFIG_HOME", "TK_MACHINE_CONFIG", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        setenv(name, (g_folder + "/" + name).c_str(), 1);
    LcUResource::Initialise();
    LcUSysRegistry::Initialise();
    LcOpDB::Initialise();
    int result = 1;
    {
        KitFolders folders;
        // The module's resource library beside its plug-in folder, as
        // installed: the runtime reads its option labels from it.
        if (!folders.Ready() ||
            std::system(("chmod u+w '" + folders.Plugins() + "' && cp '" ZURENDER_RESOURCE_LIBRARY "' '" +
                         folders.Plugins() + "/'")
                            .c_str()) != 0)
            return 1;
        folders.Enter();
        LcOpKernel::Initialise();
        LcOwVistrelElement::Initialise();
        LcOwLightsElement::Initialise();
        BenchRatioReporter::Layout layout;
        layout.m_unit = "ms";
        result = BenchRatioReporter::RunAndPrint(argc, argv,
                                                 {{"BM_RuntimePublish/250", "BM_PlainCopy/250"},
                                                  {"BM_RuntimePublish/500", "BM_PlainCopy/500"},
                                                  {"BM_RuntimePublish/1000", "BM_PlainCopy/1000"}},
                                                 layout);
        // The worlds are globals and would otherwise outlive main, destroying their kernels and
        // runtimes after the terminations below.
        for (auto &world : g_worlds)
            world.reset();
        LcOwLightsElement::Terminate();
        LcOwVistrelElement::Terminate();
        LcOpKernel::Terminate();
    }
    LcOpDB::Terminate();
    LcUSysRegistry::Terminate();
    LcUResource::Terminate();
    std::filesystem::remove_all(g_folder);
    return result;
}

// The archive repository and material library files at three doubling
// sizes, each beside its peer in the same run with the ratio printed:
// - building the repository of 16, 32 and 64 archives (eight materials in
//   a "#lcow_material" folder each) and filling the material panel's tree,
//   beside the kit opening the same archive files and listing each one's
//   folders, which is the least a repository must do;
// - saving and loading libraries of 250, 500 and 1,000 materials (checked
//   read into a scratch dictionary, written through the safe writer, one
//   kernel edit), beside the dictionary writing and reading the same list
//   over a memory stream.
#include "BenchKitFolder.h"
#include "BenchRatioReporter.h"

#include "lisesman.h"
#include "sn_api.h"
#include "sn_store.h"

#include "dictionary/LcOwMaterialDict.h"
#include "element/LcOwVistrelElement.h"
#include "kernel/LcOpKernel.h"
#include "material/LcOwMaterial.h"
#include "panels/ZurenderArchiveFilter.h"
#include "panels/ZurenderArchiveRepository.h"
#include "panels/ZurenderMaterialLibrary.h"
#include "state/LcOpAutoLock.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideStringBuffer.h"
#include "util/LcOwUtil.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

constexpr int kMaterialsPerArchive = 8;
// These counts name the folders UseArchives copies from, so an Arg of the two archive benchmarks
// must appear here as well as in main's pairs.
const int kArchiveCounts[] = {16, 32, 64};
const int kLibrarySizes[] = {250, 500, 1000};

// The kernel pointer is set only while main runs the benchmarks; the fixtures below use it without
// a check.
std::string g_base, g_library;
LcOpKernel *g_kernel = nullptr;

// The caller gets the entity and must destroy it or hand it to a parent. The kit material is
// released here once the entity has been made from it.
_LtEntity *Material(const std::string &name, double shade)
{
    LcOaVistrelMaterial description;
    auto *colour = new LcOaShader;
    colour->SetName("plain");
    colour->AddColorArg("colour", shade, 0.5, 0.25);
    description.SetShader(LcOaVistrelMaterial::eCOLOR, colour);
    _LtMaterial *material = LcOwUtil::MakeMaterial(description);
    _LtEntity *entity = LiEntityCreateMaterial(name.c_str(), material);
    if (material)
        LiMaterialDestroy(material);
    return entity;
}

// archives/<count>/a<i>.rla for every count, written once.
bool WriteArchives()
{
    for (int count : kArchiveCounts) {
        const std::string folder = g_base + "/archives/" + std::to_string(count);
        if (std::system(("mkdir -p '" + folder + "'").c_str()) != 0)
            return false;
        for (int i = 0; i < count; ++i) {
            _LtEntity *top = LiEntityCreateDirectory(("Archive " + std::to_string(i)).c_str(), nullptr);
            _LtEntity *tagged = LiEntityCreateDirectory("#lcow_material", nullptr);
            // Shades run from 0 to 0.875. The children are handed over with the value the stock
            // archive tool calls kMoveIn, so just the top folder is destroyed below.
            for (int m = 0; m < kMaterialsPerArchive; ++m)
                LiEntitySetEntity(tagged, Material("M" + std::to_string(m), m / 8.0), nullptr, 0x30000);
            LiEntitySetEntity(top, tagged, nullptr, 0x30000);
            const std::string path = folder + "/a" + std::to_string(i) + ".rla";
            const LtStatus status = LiEntitySave(top, path.c_str());
            unlink((path + ".bak").c_str());
            LiEntityDestroy(top);
            // Tested after the destroy, so a failed save does not keep the tree alive. Bit 2 marks
            // the failure, and main then runs no benchmark.
            if (status & 2)
                return false;
        }
    }
    return true;
}

// Points the data library's archives at the count's set.
void UseArchives(int count)
{
    // The old set goes first because the sets share file names: after a run with 64, copying 16
    // over them would leave a16 to a63 in place and the entry count would be wrong.
    std::system(("rm -f '" + g_library + "'/*.rla && cp '" + g_base + "/archives/" + std::to_string(count) +
                 "'/*.rla '" + g_library + "'")
                    .c_str());
}

void BM_RepositoryBuild(benchmark::State &state)
{
    const int count = (int)state.range(0);
    UseArchives(count);
    static constexpr int kTypes[] = {ZurenderArchiveFilter::eMATERIAL};
    for (auto _ : state) {
        // Made anew in each pass, so building and tearing down the repository are both timed and
        // no pass profits from an earlier one.
        ZurenderArchiveRepository repository;
        _LtEntity *r = repository.BuildRepository();
        _LtEntity *panel = LiEntityCreateDirectory("materials", nullptr);
        repository.FillArchiveDirectory(kTypes, 1, panel);
        LtEntityRef list = nullptr;
        const int entries = LiEntityGetChildren(panel, nullptr, 0, &list);
        if (list)
            LiEntityRefDestroy(list);
        // The panel is expected to hold one entry per archive, not one per material: 16 for the
        // smallest set, not 128. An archive that is skipped or split therefore shows as an error
        // instead of a better time.
        if (!r || entries != count)
            state.SkipWithError("the panel did not get every archive");
        LiEntityDestroy(panel);
    }
    state.counters["archives"] = count;
}
BENCHMARK(BM_RepositoryBuild)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

// Opens the files by the names WriteArchives gave them, a0 up to count - 1. The archives stay open
// together until the whole set is listed, and closing them is part of the measured time.
void BM_KitArchiveOpen(benchmark::State &state)
{
    const int count = (int)state.range(0);
    UseArchives(count);
    for (auto _ : state) {
        std::vector<_LtEntity *> archives;
        for (int i = 0; i < count; ++i) {
            const std::string path = g_library + "/a" + std::to_string(i) + ".rla";
            _LtEntity *archive = LiEntityCreateArchive(nullptr, path.c_str(), nullptr);
            LtEntityRef list = nullptr;
            LiEntityGetChildren(archive, nullptr, 0, &list);
            // The list belongs to the caller and is released apart from the archive; it stays null
            // if the call sets none.
            if (list)
                LiEntityRefDestroy(list);
            archives.push_back(archive);
        }
        for (_LtEntity *archive : archives)
            if (archive)
                LiEntityDestroy(archive);
    }
    state.counters["archives"] = count;
}
BENCHMARK(BM_KitArchiveOpen)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

// The review's materials become n plain materials.
void FillReview(int n)
{
    // The lock has to outlive the edits, so it is held to the end of the function.
    LcOpAutoLock lock(LcOwVistrelElement::GetClass(), g_kernel, 0);
    LcOwMaterialDict &dict = LcOwVistrelElement::Edit(g_kernel, lock)->EditMaterialDict();
    // Emptying first makes the count exactly n whatever the previous benchmark left, which the
    // load check relies on.
    dict.RemoveAllMaterials();
    for (int i = 0; i < n; ++i) {
        // Names are unique while shades repeat every hundred: material 250 gets 50 / 100 = 0.5.
        _LtEntity *entity = Material("Material " + std::to_string(i), (i % 100) / 100.0);
        dict.AddEntity(entity, ("Material " + std::to_string(i)).c_str());
        LiEntityDestroy(entity);
    }
}

// Saving and loading use the same file for a given size. The load benchmark writes it again
// itself, so it also works when run alone through a filter.
std::string LibraryPath(int n)
{
    return g_base + "/library" + std::to_string(n) + ".tkp";
}

void BM_LibrarySave(benchmark::State &state)
{
    const int n = (int)state.range(0);
    FillReview(n);
    const std::string path = LibraryPath(n);
    for (auto _ : state) {
        // Puts each pass in the same state as the first, with no current library file left by the
        // SaveAs before it. The call is inside the timed part.
        ZurenderMaterialLibrary::ClearCurrentLibraryFile();
        if (ZurenderMaterialLibrary::SaveAs(g_kernel, &path) != ZurenderMaterialLibrary::eOK)
            state.SkipWithError("the library was not saved");
    }
    state.counters["materials"] = n;
}
BENCHMARK(BM_LibrarySave)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_LibraryLoad(benchmark::State &state)
{
    const int n = (int)state.range(0);
    FillReview(n);
    const std::string path = LibraryPath(n);
    // Preparation outside the timed loop: the file is written from the review just filled, so it
    // holds the n materials the check below expects.
    ZurenderMaterialLibrary::ClearCurrentLibraryFile();
    ZurenderMaterialLibrary::SaveAs(g_kernel, &path);
    for (auto _ : state) {
        // The review already holds n materials when a load starts, so the load must replace them:
        // one that appended 250 to the 250 there would show 500 and be reported.
        if (ZurenderMaterialLibrary::Load(g_kernel, path, nullptr) != ZurenderMaterialLibrary::eOK ||
            LcOwVistrelElement::Get(g_kernel)->GetNumMaterials() != n)
            state.SkipWithError("the library did not load");
    }
    state.counters["materials"] = n;
}
BENCHMARK(BM_LibraryLoad)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// Serialises the review's current materials, so FillReview has to come first. It reads through Get
// and takes no lock, unlike FillReview.
std::string WriteList()
{
    LcUStreamBuffer buffer;
    LcUWriteStream writer(&buffer);
    // BM_DictListRead sets the same 72 on its reader; the two must change together.
    writer.SetFormatVersion(72);
    writer.Begin(0, 0);
    const_cast<LcOwMaterialDict &>(LcOwVistrelElement::Get(g_kernel)->GetMaterialDict())
        .WriteMaterialList(&writer);
    writer.End();
    // The bytes are copied out because the buffer dies on return, and the length is passed because
    // binary data may hold zero bytes.
    return std::string(reinterpret_cast<const char *>(buffer.GetAlignedBuffer()),
                       size_t(buffer.GetAlignedSize()));
}

void BM_DictListWrite(benchmark::State &state)
{
    const int n = (int)state.range(0);
    FillReview(n);
    // The time includes the copy into the string that WriteList returns. DoNotOptimize keeps the
    // otherwise unused result from being dropped.
    for (auto _ : state) {
        const std::string bytes = WriteList();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["materials"] = n;
}
BENCHMARK(BM_DictListWrite)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_DictListRead(benchmark::State &state)
{
    const int n = (int)state.range(0);
    FillReview(n);
    const std::string bytes = WriteList();
    // Spelt out with its closing zero because a u"" literal has type char16_t, which does not
    // convert to the unsigned short text used here; main casts for the same reason.
    static constexpr unsigned short kQualifier[] = {'b', 0};
    for (auto _ : state) {
        // SetBuffer wants a writable pointer, so each pass gets its own copy and the original
        // bytes stay as written. The copying counts towards the time.
        std::string copy = bytes;
        LcUStreamBuffer buffer;
        buffer.SetBuffer(reinterpret_cast<unsigned char *>(copy.data()), (int)copy.size(),
                         LcUStreamBuffer::eHINT_COPY);
        LcUReadStream reader(&buffer);
        reader.Begin(0, 0);
        reader.SetCurrentReadVersion(72);
        // The read appends, so a fresh dictionary per pass keeps the count at n; a shared one
        // would hold 2n after the second pass.
        LcOwMaterialDict dict;
        dict.ReadAppendMaterialList(&reader, kQualifier);
        reader.End(0);
        if (dict.GetNumMaterials() != n)
            state.SkipWithError("the list did not read back");
    }
    state.counters["materials"] = n;
}
BENCHMARK(BM_DictListRead)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    std::string data;
    if (!MakeBenchKitFolder(&g_base, &data))
        return 1;
    g_library = data;
    // The environment and application name are set before the plug-ins load and the libraries
    // start, so those see the benchmark's folders from the outset.
    setenv("XDG_DATA_HOME", (g_base + "/share").c_str(), 1);
    setenv("TK_MACHINE_DATA", (g_base + "/machine/tarnwick").c_str(), 1);
    LcUResource::SetAppName(reinterpret_cast<const unsigned short *>(u"tarnwick"));
    LcUWideStringBuffer plugins;
    plugins.SetFromUTF8String((g_base + "/plugins").c_str());
    LcOpDB::LoadPlugins(plugins.GetString(), 0);
    LcOpKernel::Initialise();
    LcOwVistrelElement::Initialise();
    LcOwUtil::Initialise();
    // Stays 1 if the archives can't be written, and the shutdown and clean-up below still run.
    int result = 1;
    if (WriteArchives()) {
        // The block ends the kernel's life before LcOpKernel::Terminate is called, and the global
        // pointer is cleared before the kernel goes.
        LcOpKernel kernel;
        g_kernel = &kernel;
        BenchRatioReporter::Layout layout;
        layout.m_unit = "ms";
        // Each pair sets a benchmark beside its peer of the same size. The names are the
        // registered function and its Arg, so a renamed benchmark or a new size needs its pair
        // changed here.
        result = BenchRatioReporter::RunAndPrint(argc, argv,
                                                 {{"BM_RepositoryBuild/16", "BM_KitArchiveOpen/16"},
                                                  {"BM_RepositoryBuild/32", "BM_KitArchiveOpen/32"},
                                                  {"BM_RepositoryBuild/64", "BM_KitArchiveOpen/64"},
                                                  {"BM_LibrarySave/250", "BM_DictListWrite/250"},
                                                  {"BM_LibrarySave/500", "BM_DictListWrite/500"},
                                                  {"BM_LibrarySave/1000", "BM_DictListWrite/1000"},
                                                  {"BM_LibraryLoad/250", "BM_DictListRead/250"},
                                                  {"BM_LibraryLoad/500", "BM_DictListRead/500"},
                                                  {"BM_LibraryLoad/1000", "BM_DictListRead/1000"}},
                                                 layout);
        g_kernel = nullptr;
    }
    // The reverse of the order in which they were started.
    LcOwUtil::Terminate();
    LcOwVistrelElement::Terminate();
    LcOpKernel::Terminate();
    // Takes the archive sets and the saved .tkp libraries with it, as both are written under this
    // folder.
    std::system(("rm -rf '" + g_base + "'").c_str());
    return result;
}

// Scanning and loading a folder of 50 plug-in libraries through the
// plug-in module (ownership and mode checks, the library's answers, the
// checks against the kit, ordering, the class handler's initialisation)
// beside a bare loop that lists the folder and maps each library with
// dlopen and looks its query export up.
#include "BenchRatio.h"
#include "liplugin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr int kPlugIns = 50;

// The folder of plug-ins, made once; the kit restarted with the plug-in
// module and pointed at it.
const std::string &Folder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/kitplugbenchXXXXXX";
        std::string made = mkdtemp(pattern);
        for (int i = 0; i < kPlugIns; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/p%02d.so", i);
            std::filesystem::copy_file(std::string(ZURTKIT_TEST_PLUGINS) + "/lib6_v1.so", made + name);
        }
        static std::string removeAtExit = made;
        std::atexit([] { std::filesystem::remove_all(removeAtExit); });
        LiSystemTerminate();
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryPlugIn);
        LiSystemStart();
        LtData value{};
        value.type = LtTypeString;
        value.value.str = made.c_str();
        LiControlSet(0x940002, &value);
        return made;
    }();
    return folder;
}

void BM_PlugInsLoad(benchmark::State &state)
{
    Folder();
    for (auto _ : state) {
        LiPlugInsLoad();
        int loaded = 0;
        while (RlGenericReference *list = RlPlugInLoadedList()) {
            LiPlugInDestroy(static_cast<RlPlugIn *>(list->next->data));
            ++loaded;
        }
        if (loaded != kPlugIns)
            state.SkipWithError("not every plug-in loaded");
    }
    state.SetItemsProcessed(state.iterations() * kPlugIns);
}

void BM_BareDlopen(benchmark::State &state)
{
    const std::string &folder = Folder();
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR *dir = opendir(folder.c_str());
        while (dirent *entry = readdir(dir))
            if (std::strstr(entry->d_name, ".so"))
                names.emplace_back(entry->d_name);
        closedir(dir);
        std::sort(names.begin(), names.end());
        for (const std::string &name : names) {
            void *handle = dlopen((folder + "/" + name).c_str(), RTLD_NOW | RTLD_LOCAL);
            benchmark::DoNotOptimize(dlsym(handle, "LiPlugInDLLQuery"));
        }
    }
    state.SetItemsProcessed(state.iterations() * kPlugIns);
}

} // namespace

BENCHMARK(BM_PlugInsLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareDlopen)->Unit(benchmark::kMicrosecond);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_PlugInsLoad", "BM_BareDlopen"}};
}

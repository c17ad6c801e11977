// A kit with the memory, plug-in and importer database modules for one
// test, a private plug-in folder, and helpers that place the test plug-in
// libraries in it under chosen names.
#pragma once

#include "../../lisystem/tests/KitTestFixture.h"
#include "liplgdb.h"
#include "liplugin.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

class PlugInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RemoveFoldersOfEndedRuns();
        std::string pattern = std::string(kFolderPrefix) + std::to_string(getpid()) + "-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry : Modules())
            ASSERT_EQ(LiInstallModule(entry), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
    }
    void TearDown() override
    {
        if (g_rlRegistry)
            LiSystemTerminate();
        std::filesystem::remove_all(m_folder);
    }
    // A run killed before its tear-down leaves its folder behind. The
    // folders' names carry the id of the process that made them, so the
    // next run takes away those of processes that are gone, and nothing of
    // a run still going or of anyone else.
    static constexpr const char *kFolderPrefix = "/tmp/kitplug-";
    static void RemoveFoldersOfEndedRuns()
    {
        const std::string prefix = std::filesystem::path(kFolderPrefix).filename().string();
        std::error_code error;
        for (const auto &entry : std::filesystem::directory_iterator("/tmp", error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) != 0)
                continue;
            char *end = nullptr;
            const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
            if (pid <= 0 || *end != '-' || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
                continue;
            std::filesystem::remove_all(entry.path(), error);
        }
    }
    virtual std::vector<LtEntryFunc> Modules()
    {
        return {LiEntryMemory, LiEntryPlugIn, LiEntryPlugInDataBase};
    }

    // Copies the built variant stem into the folder as name.
    std::string Place(const char *stem, const std::string &name)
    {
        std::string target = m_folder + "/" + name;
        std::filesystem::copy_file(std::string(ZURTKIT_TEST_PLUGINS) + "/" + stem + ".so", target,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(target, std::filesystem::perms(0755));
        return target;
    }
    void UseFolder() { SetFolder(m_folder.c_str()); }
    static LtStatus SetFolder(const char *folder)
    {
        LtData value{};
        value.type = LtTypeString;
        value.value.str = folder;
        return LiControlSet(0x940002, &value);
    }
    // The loaded plug-ins' names in load order.
    static std::vector<std::string> LoadedNames()
    {
        std::vector<std::string> names;
        RlGenericReference *list = RlPlugInLoadedList();
        for (RlGenericReference *n = list; n;) {
            n = n->next;
            names.emplace_back(plugin_name(static_cast<RlPlugIn *>(n->data)));
            if (n == list)
                break;
        }
        return names;
    }
    static const char *plugin_name(RlPlugIn *p)
    {
        LtData value{};
        LiPlugInGetArg(p, "RLD:name", nullptr, &value);
        return value.value.str ? value.value.str : "";
    }
    // A counter the loaded library named name exports.
    static int Counter(const std::string &name, const char *counter)
    {
        RlGenericReference *list = RlPlugInLoadedList();
        for (RlGenericReference *n = list; n;) {
            n = n->next;
            auto *p = static_cast<RlPlugIn *>(n->data);
            if (name == plugin_name(p)) {
                LtData handle{};
                LiPlugInGetArg(p, "RLD:handle", nullptr, &handle);
                return *static_cast<int *>(dlsym(handle.value.ptr, counter));
            }
            if (n == list)
                break;
        }
        return -1;
    }

    std::string m_folder;
};

// A counter of the library at path, which this process has mapped already;
// -1 when it has not.
inline int LibraryCounter(const std::string &path, const char *counter)
{
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return -1;
    int value = *static_cast<int *>(dlsym(handle, counter));
    dlclose(handle); // drops only the count RTLD_NOLOAD added
    return value;
}

// Dynamic libraries: loading by name from the plug-in folder, exports,
// failures, no loading from the current folder, dependencies beside the
// library, and fault-signal handlers kept over a load.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "error/LcUError.h"
#include "file/FileTestUtil.h"
#include "library/LcUSysDynamicLib.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

std::string Log()
{
    std::string log;
    LcUError::OutputLogBuffer([](const char *text, void *user) { *static_cast<std::string *>(user) += text; },
                              &log);
    return log;
}

std::string PluginDir()
{
    LcUWideStringBuffer dir;
    LcUSysDynamicLib::GetPluginDirW(&dir);
    return T(dir);
}

LcUSysDynamicLibHandle Open(const std::string &path)
{
    std::u16string wide = W(path);
    return LcUSysDynamicLib::OpenW(U(wide.c_str()));
}

TEST(LcUSysDynamicLib, PluginFolderHoldsTheSystemLibraries)
{
    EXPECT_EQ(PluginDir(), std::filesystem::canonical(std::string(TK_BINARY_DIR) + "/lib").string());
    LcUWideStringBuffer extension;
    LcUSysDynamicLib::GetDynamicLibExtentionW(&extension);
    EXPECT_EQ(T(extension), ".so");
}

TEST(LcUSysDynamicLib, LoadsByNameAndFindsExports)
{
    LcUError::ClearLogBuffer();
    LcUSysDynamicLibHandle handle = Open("libzutestplugin.so");
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(Log().find("LcUSysDynamicLib, Loaded DLL from " + PluginDir() + "/libzutestplugin.so\n"),
              std::string::npos);
    auto answer = reinterpret_cast<int (*)()>(LcUSysDynamicLib::FindFunction(handle, "ZuTestPluginAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(LcUSysDynamicLib::FindFunction(handle, "NoSuchExport"), nullptr);
    EXPECT_EQ(LcUSysDynamicLib::FindFunction(handle, nullptr), nullptr);
    EXPECT_EQ(LcUSysDynamicLib::FindFunction(nullptr, "ZuTestPluginAnswer"), nullptr);
    EXPECT_NE(LcUSysDynamicLib::Close(handle), 0);
    EXPECT_EQ(LcUSysDynamicLib::Close(nullptr), 0);
}

TEST(LcUSysDynamicLib, MissingLibraryFailsWithTheLogLine)
{
    const char *names[] = {"libzumissing.so", "/nonexistent/folder/libzumissing.so", ""};
    for (const char *name : names) {
        LcUError::ClearLogBuffer();
        EXPECT_EQ(Open(name), nullptr) << name;
        EXPECT_NE(Log().find(std::string("LcUSysDynamicLib, Failed to load DLL from ") + name + "\n"),
                  std::string::npos)
            << Log();
    }
    // A file that is no library at all.
    ScratchFolder folder;
    FILE *file = std::fopen((folder / "libjunk.so").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("not an ELF file", file);
    std::fclose(file);
    EXPECT_EQ(Open(folder / "libjunk.so"), nullptr);
}

// Relative names stay inside the plug-in folder: the current folder and the
// loader's environment search are never used for them.
TEST(LcUSysDynamicLib, RelativeNamesNeverComeFromTheCurrentFolder)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    std::filesystem::copy_file(PluginDir() + "/libzutestplugindep.so", folder / "libzuhereonly.so");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(folder.Path().c_str()), 0);
    const char *oldLibraryPath = getenv("LD_LIBRARY_PATH");
    std::string savedLibraryPath = oldLibraryPath ? oldLibraryPath : "";
    setenv("LD_LIBRARY_PATH", ".", 1);

    EXPECT_EQ(Open("libzuhereonly.so"), nullptr);
    EXPECT_EQ(Open("./libzuhereonly.so"), nullptr);
    EXPECT_EQ(Open("../" + std::filesystem::path(folder.Path()).filename().string() + "/libzuhereonly.so"),
              nullptr);

    struct Case
    {
        const char *path;
        std::string resolved; // "" when refused
    } cases[] = {
        {"libx.so", PluginDir() + "/libx.so"},
        {"sub/libx.so", PluginDir() + "/sub/libx.so"},
        {"sub\\libx.so", PluginDir() + "/sub/libx.so"},
        {"../libx.so", ""},
        {"sub/../../libx.so", ""},
        {"..", ""},
        {"", ""},
        {"/abs/libx.so", "/abs/libx.so"},
        {"..libx.so", PluginDir() + "/..libx.so"},
    };
    for (const Case &c : cases) {
        std::u16string wide = W(c.path);
        LcUStringBuffer out;
        int ok = LcUSysDynamicLib::ResolvePath(U(wide.c_str()), &out);
        EXPECT_EQ(ok, c.resolved.empty() ? 0 : 1) << c.path;
        if (ok) {
            EXPECT_STREQ(out.GetString(), c.resolved.c_str()) << c.path;
        }
    }

    // Named with its folder, the caller's choice, it loads.
    LcUSysDynamicLibHandle handle = Open(folder / "libzuhereonly.so");
    EXPECT_NE(handle, nullptr);
    LcUSysDynamicLib::Close(handle);

    if (oldLibraryPath)
        setenv("LD_LIBRARY_PATH", savedLibraryPath.c_str(), 1);
    else
        unsetenv("LD_LIBRARY_PATH");
    ASSERT_EQ(chdir(cwd), 0);
}

// Runs in a fresh process (nothing loaded yet): a copy of the plug-in in
// another folder finds its dependency beside itself, and the environment is
// the same afterwards. 0 when all holds.
int DependencyChild()
{
    ScratchFolder folder;
    std::filesystem::copy_file(PluginDir() + "/libzutestplugin.so", folder / "libzutestplugin.so");
    std::filesystem::copy_file(PluginDir() + "/libzutestplugindep.so", folder / "libzutestplugindep.so");
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    LcUSysDynamicLibHandle handle = Open(folder / "libzutestplugin.so");
    if (!handle)
        return 1;
    void *dep = LcUSysDynamicLib::FindFunction(handle, "ZuTestPluginDepValue");
    Dl_info info;
    if (!dep || !dladdr(dep, &info) || !info.dli_fname ||
        std::string(info.dli_fname) != folder / "libzutestplugindep.so")
        return 2;
    if ((getenv("PATH") ? getenv("PATH") : "") != path)
        return 3;
    return 0;
}

// Runs in a fresh process: a library whose start-up installs a SIGSEGV
// handler leaves the handler of before in place, with the warning line.
int SignalChild()
{
    struct sigaction before, after;
    sigaction(SIGSEGV, nullptr, &before);
    LcUError::ClearLogBuffer();
    LcUSysDynamicLibHandle handle = Open("libzutestsignal.so");
    if (!handle || !LcUSysDynamicLib::FindFunction(handle, "ZuTestSignalLoaded"))
        return 1;
    sigaction(SIGSEGV, nullptr, &after);
    if ((before.sa_flags & SA_SIGINFO) != (after.sa_flags & SA_SIGINFO) ||
        ((before.sa_flags & SA_SIGINFO) ? before.sa_sigaction != after.sa_sigaction
                                        : before.sa_handler != after.sa_handler))
        return 2;
    if (Log().find("LcUSysDynamicLib, DLL load tried to change UnhandledExceptionFilter\n") ==
        std::string::npos)
        return 3;
    // A library that leaves the handlers alone gives no warning.
    LcUError::ClearLogBuffer();
    handle = Open("libzutestplugin.so");
    if (!handle || Log().find("UnhandledExceptionFilter") != std::string::npos)
        return 4;
    return 0;
}

TEST(LcUSysDynamicLibDeathTest, DependencyBesideTheLibraryIsFound)
{
    EXPECT_EXIT(_exit(DependencyChild()), ::testing::ExitedWithCode(0), "");
}

TEST(LcUSysDynamicLibDeathTest, LoadCannotReplaceTheFaultHandlers)
{
    EXPECT_EXIT(_exit(SignalChild()), ::testing::ExitedWithCode(0), "");
}

} // namespace

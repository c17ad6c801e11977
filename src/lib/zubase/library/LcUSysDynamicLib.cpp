// Loading shared libraries with dlopen, confined to the plug-in folder for
// names that are not absolute, with the fault-signal handlers kept in force.

#include "library/LcUSysDynamicLib.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

#include "error/LcUError.h"
#include "paging/LcUPage.h"
#include "platform/LcUSysFilePosix.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The signals whose handlers belong to the crash handling of this process.
const int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kFaultSignalCount = sizeof(kFaultSignals) / sizeof(kFaultSignals[0]);

int SameAction(const struct sigaction &a, const struct sigaction &b)
{
    if ((a.sa_flags & SA_SIGINFO) != (b.sa_flags & SA_SIGINFO))
        return 0;
    if (a.sa_flags & SA_SIGINFO)
        return a.sa_sigaction == b.sa_sigaction;
    return a.sa_handler == b.sa_handler;
}

// The folder of the shared object that holds this function, resolved.
std::string OwnFolder()
{
    Dl_info info;
    if (!dladdr(reinterpret_cast<void *>(&OwnFolder), &info) || !info.dli_fname || !*info.dli_fname)
        return std::string();
    std::string file = info.dli_fname;
    char resolved[PATH_MAX];
    if (realpath(file.c_str(), resolved))
        file = resolved;
    size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : file.substr(0, slash);
}

} // namespace

void LcUSysDynamicLib::GetDynamicLibExtentionW(LcUWideStringBuffer *out)
{
    if (out)
        out->SetFromMultiString(".so");
}

void LcUSysDynamicLib::GetPluginDirW(LcUWideStringBuffer *out)
{
    if (!out)
        return;
    std::string folder = OwnFolder();
    if (folder.empty())
        out->SetString(nullptr);
    else
        LcUSysFilePosix::FromNative(folder.c_str(), out);
}

int LcUSysDynamicLib::ResolvePath(const unsigned short *path, LcUStringBuffer *out)
{
    if (!out)
        return 0;
    out->SetString(nullptr);
    std::string file = LcUSysFilePosix::ToNative(path);
    if (file.empty())
        return 0;
    // Stored paths may use the other separator.
    for (char &c : file)
        if (c == '\\')
            c = '/';
    if (file[0] == '/') {
        out->SetString(file.c_str());
        return 1;
    }
    // A relative name never reaches the loader's own search (which would look in
    // folders named by the environment) nor the current folder: it is taken
    // inside the plug-in folder, and may not climb out of it.
    size_t start = 0;
    while (start <= file.size()) {
        size_t end = file.find('/', start);
        if (end == std::string::npos)
            end = file.size();
        if (file.compare(start, end - start, "..") == 0 && end - start == 2)
            return 0;
        start = end + 1;
    }
    std::string folder = OwnFolder();
    if (folder.empty())
        return 0;
    if (folder.back() != '/')
        folder += '/';
    folder += file;
    out->SetString(folder.c_str());
    return 1;
}

LcUSysDynamicLibHandle LcUSysDynamicLib::OpenW(const unsigned short *path)
{
    std::string named = LcUSysFilePosix::ToNative(path);
    LcUStringBuffer file;
    void *handle = nullptr;
    if (ResolvePath(path, &file)) {
        // The loaded code's start-up may install handlers of its own for the fault
        // signals; the ones in place before are put back afterwards.
        struct sigaction before[kFaultSignalCount];
        for (int i = 0; i < kFaultSignalCount; ++i)
            sigaction(kFaultSignals[i], nullptr, &before[i]);

        // Unresolved symbols fail the load now rather than fault later.
        handle = dlopen(file.GetString(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char *reason = dlerror();
            LcUError::Log("LcUSysDynamicLib, %s\n", reason ? reason : "unknown loader failure");
        }

        int changed = 0;
        for (int i = 0; i < kFaultSignalCount; ++i) {
            struct sigaction after;
            sigaction(kFaultSignals[i], nullptr, &after);
            if (!SameAction(before[i], after)) {
                sigaction(kFaultSignals[i], &before[i], nullptr);
                changed = 1;
            }
        }
        if (changed)
            LcUError::Log("LcUSysDynamicLib, DLL load tried to change UnhandledExceptionFilter\n");
    }
    if (handle)
        LcUError::Log("LcUSysDynamicLib, Loaded DLL from %s\n", file.GetString());
    else
        LcUError::Log("LcUSysDynamicLib, Failed to load DLL from %s\n", named.c_str());

    // The address space has changed whether or not the load succeeded.
    if (LcUPage::IsInitialised())
        LcUPage::CalcDefaultProcessMemoryLimit();
    return handle;
}

void *LcUSysDynamicLib::FindFunction(LcUSysDynamicLibHandle handle, const char *name)
{
    if (!handle || !name)
        return nullptr;
    return dlsym(handle, name);
}

int LcUSysDynamicLib::Close(LcUSysDynamicLibHandle handle)
{
    if (!handle)
        return 0;
    return dlclose(handle) == 0 ? 1 : 0;
}

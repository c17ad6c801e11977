// LcUSysFile's description of the running machine: uname and os-release for
// the operating system, the identification instruction (or /proc/cpuinfo)
// for the processor, the time-stamp counter's measured rate for
// its speed, getpwuid_r and gethostname for the names.

#include "file/LcUSysFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <pwd.h>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

#include "platform/LcUSysFilePosix.h"
#include "platform/LcUSysTime.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "system/LcUSysDescription.h"

namespace
{

// The text of a small system file, at most limit bytes; "" when unreadable.
std::string ReadSmallFile(const char *path, size_t limit)
{
    std::string text;
    FILE *file = std::fopen(path, "re");
    if (!file)
        return text;
    char block[4096];
    size_t n;
    while (text.size() < limit && (n = std::fread(block, 1, sizeof block, file)) > 0)
        text.append(block, n);
    std::fclose(file);
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

} // namespace

void LcUSysFile::GetOSDescription(LcUStringBuffer *out)
{
    if (!out)
        return;
    struct utsname name;
    if (uname(&name) != 0) {
        out->SetString("Unknown OS");
        return;
    }
    LcUStringBuffer edition;
    std::string osRelease = ReadSmallFile("/etc/os-release", 65536);
    if (osRelease.empty())
        osRelease = ReadSmallFile("/usr/lib/os-release", 65536);
    LcUSysDescription::EditionFromOSRelease(osRelease.c_str(), &edition);
    LcUSysDescription::DescribeOS(name.sysname, name.release, name.version, name.machine, edition.GetString(),
                                  out);
}

void LcUSysFile::GetCPUDescription(LcUStringBuffer *out)
{
    if (!out)
        return;
    unsigned regs[4];
    if (LcUSysDescription::NativeCpuId(0, regs, nullptr)) {
        LcUSysDescription::DescribeCPU(&LcUSysDescription::NativeCpuId, nullptr, out);
        return;
    }
    std::string cpuinfo = ReadSmallFile("/proc/cpuinfo", 1 << 20);
    LcUSysDescription::DescribeCPUInfo(cpuinfo.c_str(), out);
}

// The time-stamp counter's rate, measured once per process and shared with
// LcUTime's calibration, so logging the speed at every start-up costs nothing
// after the first call.
unsigned LcUSysFile::GetCPUSpeed()
{
    double frequency = LcUSysTime::CycleFrequency();
    if (frequency > 0.0)
        return LcUSysDescription::SpeedFromCycles(static_cast<uint64_t>(frequency), 1.0);
    std::string cpuinfo = ReadSmallFile("/proc/cpuinfo", 1 << 20);
    return LcUSysDescription::SpeedFromCPUInfo(cpuinfo.c_str());
}

void LcUSysFile::GetUserNameW(LcUWideStringBuffer *out)
{
    if (!out)
        return;
    static const unsigned short kEmpty[1] = {0};
    out->SetString(kEmpty);
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry;
    struct passwd *found = nullptr;
    int error;
    while ((error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found || !found->pw_name)
        return;
    LcUWideStringBuffer name;
    LcUSysFilePosix::FromNative(found->pw_name, &name);
    if (name.GetLength() <= 127)
        out->SetString(name.GetString());
}

void LcUSysFile::GetHostNameW(LcUWideStringBuffer *out)
{
    if (!out)
        return;
    static const unsigned short kEmpty[1] = {0};
    out->SetString(kEmpty);
    char name[256];
    if (gethostname(name, sizeof name) != 0)
        return;
    name[sizeof name - 1] = 0;
    LcUSysFilePosix::FromNative(name, out);
}

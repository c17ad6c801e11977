#pragma once
// LcUSysDescription: the texts that describe the machine in the log, built
// from fixed pieces so that logs from different machines compare.
//
// The descriptions are worked out from plain inputs - the processor's
// identification words, the kernel's name and release, the text of
// /proc/cpuinfo - so that each rule can be checked with made-up inputs;
// LcUSysFile's GetOSDescription, GetCPUDescription and GetCPUSpeed feed them
// from the running machine.

#include <cstdint>

class LcUStringBuffer;

class LcUSysDescription
{
public:
    // The registers of one identification query, in the order eax, ebx, ecx, edx.
    // Returns 0 when the query cannot be made.
    typedef int (*CpuIdQuery)(unsigned leaf, unsigned regs[4], void *user);

    // The processor's description from its identification queries.
    static void DescribeCPU(CpuIdQuery query, void *user, LcUStringBuffer *out);
    // The processor's description from the text of /proc/cpuinfo, for machines
    // without the identification instruction; "Unknown" when nothing is found.
    static void DescribeCPUInfo(const char *cpuinfo, LcUStringBuffer *out);
    // "<system> <release> <machine> <edition> (Build <version>)\n", the edition
    // (the distribution's name) left out when null or empty; "Unknown OS" when
    // the system name is missing.
    static void DescribeOS(const char *sysname, const char *release, const char *version, const char *machine,
                           const char *edition, LcUStringBuffer *out);
    // The PRETTY_NAME of an os-release text, unquoted; "" when none.
    static void EditionFromOSRelease(const char *osRelease, LcUStringBuffer *out);
    // Clock in MHz from a count of cycles over a time, rounded; 0 when the time is not positive.
    static unsigned SpeedFromCycles(uint64_t cycles, double seconds);
    // The "cpu MHz" of the first processor in /proc/cpuinfo, rounded; 0 when none.
    static unsigned SpeedFromCPUInfo(const char *cpuinfo);
    // The identification instruction of this processor, where there is one.
    static int NativeCpuId(unsigned leaf, unsigned regs[4], void *user);

private:
    LcUSysDescription() = delete;
};

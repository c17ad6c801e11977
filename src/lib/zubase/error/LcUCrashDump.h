#pragma once
// LcUCrashDump: the crash-dump file of the base library - its settings, the
// writer (safe to call from a signal handler) and the reader.
//
// File layout, every number little-endian and fixed width:
//   header, 24 bytes:
//     magic "TKDUMP\r\n" (8 bytes), u32 version (1), u32 stream count (at most
//     kMaxStreams), u32 offset of the directory, u32 dump type (the caller's
//     bits, kept as given);
//   the streams, one after the other;
//   the directory: per stream u32 type, u32 size, u32 offset.
// Streams:
//   7       system: four 64-byte fields, each zero-terminated and zero-padded:
//           system name, release, version, machine (256 bytes exactly);
//   3       fault: u32 signal (0 for a dump written on request), i32 signal
//           code, u32 exception code (LcUException::Code), u32 process id,
//           u64 fault address, u64 instruction address, u64 thread id,
//           u32 architecture (0 other, 1 x86-64, 2 AArch64), u32 register
//           count n (at most 64), then n u64 registers (48 + 8n bytes);
//   4       backtrace: u32 count n (at most 128), u32 zero, n u64 addresses;
//   5       module map: the text of /proc/self/maps, zero-terminated;
//   0x10000 log part 1, 0x10001 part 2, 0x10002 part 3: log text with its
//           terminating zero (only when the log is included).

#include <cstddef>

#include "error/LcUError.h"

class LcUCrashDump
{
public:
    enum StreamType : unsigned
    {
        eFAULT_STREAM = 3,
        eBACKTRACE_STREAM = 4,
        eMODULE_STREAM = 5,
        eSYSTEM_STREAM = 7,
        eLOG_STREAM = 0x10000
    };
    static constexpr unsigned kVersion = 1;
    static constexpr unsigned kMaxStreams = 16;
    static constexpr size_t kHeaderSize = 24;
    static constexpr size_t kEntrySize = 12;
    static constexpr size_t kSystemFieldSize = 64;
    static constexpr size_t kSystemStreamSize = 4 * kSystemFieldSize;
    static constexpr unsigned kMaxRegisters = 64;
    static constexpr unsigned kMaxFrames = 128;
    static const char kMagic[8];

    // The dump settings held for LcUError.
    struct Settings
    {
        char m_path[LcUError::kDumpPathSize];
        int m_include_log;
        unsigned m_type;
        LcUError::BeforeDumpCB m_before;
        LcUError::AfterDumpCB m_after;
    };
    static Settings s_settings;

    // Loads what the writer needs so that it allocates nothing later.
    static void Prepare();

    // Writes a dump to `path`; only async-signal-safe calls. `signal` 0 means
    // a dump on request. `context` is the ucontext_t of the fault, or null to
    // take the caller's. Returns 1 when the whole file was written.
    static int Write(const char *path, int includeLog, unsigned dumpType, int signal, int signalCode,
                     unsigned code, const void *faultAddress, const void *context);

    // Reads a dump held in memory; see LcUError::ReadDumpMemory.
    static int Read(const unsigned char *data, size_t size, LcUError::OutputCB output, void *userData);
};

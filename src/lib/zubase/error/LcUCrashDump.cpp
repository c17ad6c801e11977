// The crash-dump file: writer (async-signal-safe) and defensive reader.

#include "error/LcUCrashDump.h"

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

// Writes a crash dump straight to a file descriptor and prints a dump held in memory. Writer
// appends the streams in order, counts the offset and notes each stream in a directory kept in
// memory; Write puts that directory after the last stream and fills in the header at the very end.
// Reader checks the header and directory in Open, and Find then checks the requested stream
// against the data size, so Open must succeed before Find is called. A failure while writing
// sticks in m_ok and makes the result 0.
const char LcUCrashDump::kMagic[8] = {'T', 'K', 'D', 'U', 'M', 'P', '\r', '\n'};
// Starts with an empty path, the log included, type 0 and no callbacks.
LcUCrashDump::Settings LcUCrashDump::s_settings = {{}, 1, 0, nullptr, nullptr};

namespace
{

// Stores the low byte first whatever the byte order of the machine: 0x00010000 becomes the bytes
// 00 00 01 00.
void Put32(unsigned char *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void Put64(unsigned char *p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t Get32(const unsigned char *p)
{
    // Each byte is widened before its shift, since 0x80 or more shifted by 24 would overflow a
    // signed int.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint64_t Get64(const unsigned char *p)
{
    return static_cast<uint64_t>(Get32(p)) | static_cast<uint64_t>(Get32(p + 4)) << 32;
}

// Sequential writer of the dump file: plain write() calls only.
struct Writer
{
    int m_fd;
    // Bytes written so far, which is also the file offset of the next stream.
    uint64_t m_offset = 0;
    // Once false it stays false: Bytes then writes nothing more.
    bool m_ok = true;
    unsigned m_count = 0;
    unsigned char m_directory[LcUCrashDump::kMaxStreams * LcUCrashDump::kEntrySize];

    explicit Writer(int fd) : m_fd(fd) {}

    void Bytes(const void *data, size_t size)
    {
        const char *p = static_cast<const char *>(data);
        while (m_ok && size > 0) {
            // write may take only part of the data, so the loop goes on from the first byte not
            // taken; an interrupted call is repeated.
            ssize_t n = write(m_fd, p, size);
            if (n < 0 && errno == EINTR)
                continue;
            // A result of 0 counts as a failure too, or the loop could spin without progress.
            if (n <= 0) {
                m_ok = false;
                return;
            }
            p += n;
            size -= static_cast<size_t>(n);
            m_offset += static_cast<uint64_t>(n);
        }
        // Offsets are stored in 32 bits, so a file that grows past 4,294,967,295 bytes is marked
        // as failed.
        if (m_offset > 0xFFFFFFFFu)
            m_ok = false;
    }

    // Records a stream already written. The system stream, for example, gets type 7, size 256 and
    // offset 24, right behind the header. A seventeenth entry fails the dump instead of
    // overrunning m_directory.
    void Entry(unsigned type, uint64_t offset, uint64_t size)
    {
        if (m_count >= LcUCrashDump::kMaxStreams) {
            m_ok = false;
            return;
        }
        unsigned char *e = m_directory + m_count * LcUCrashDump::kEntrySize;
        Put32(e, type);
        Put32(e + 4, static_cast<uint32_t>(size));
        Put32(e + 8, static_cast<uint32_t>(offset));
        ++m_count;
    }

    void Stream(unsigned type, const void *data, size_t size)
    {
        uint64_t offset = m_offset;
        Bytes(data, size);
        Entry(type, offset, size);
    }
};

// Copies at most 63 bytes and no terminator: the caller passes a zeroed field, so its last byte
// stays zero, as Read demands.
void CopyField(unsigned char *field, const char *text)
{
    size_t n = strnlen(text, LcUCrashDump::kSystemFieldSize - 1);
    memcpy(field, text, n);
}

// Formats one message into 1,024 bytes and hands it to the output callback.
void Print(LcUError::OutputCB output, void *userData, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

void Print(LcUError::OutputCB output, void *userData, const char *format, ...)
{
    if (output == nullptr)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    output(text, userData);
}

// The directory of a dump held in memory; every entry checked against the size.
class Reader
{
public:
    Reader(const unsigned char *data, size_t size) : m_data(data), m_size(size) {}

    bool Open()
    {
        if (m_data == nullptr || m_size < LcUCrashDump::kHeaderSize)
            return false;
        if (memcmp(m_data, LcUCrashDump::kMagic, sizeof LcUCrashDump::kMagic) != 0)
            return false;
        if (Get32(m_data + 8) != LcUCrashDump::kVersion)
            return false;
        m_count = Get32(m_data + 12);
        m_directory = Get32(m_data + 16);
        if (m_count > LcUCrashDump::kMaxStreams)
            return false;
        // Summed in 64 bits, so an offset near the 32-bit limit cannot wrap to a small end that
        // passes the check.
        uint64_t end = uint64_t(m_directory) + uint64_t(m_count) * LcUCrashDump::kEntrySize;
        return m_directory >= LcUCrashDump::kHeaderSize && end <= m_size;
    }

    // The first stream of `type`; false when it is missing or lies outside the file.
    bool Find(unsigned type, const unsigned char **data, size_t *size) const
    {
        for (uint32_t i = 0; i < m_count; ++i) {
            const unsigned char *e = m_data + m_directory + i * LcUCrashDump::kEntrySize;
            if (Get32(e) != type)
                continue;
            uint64_t length = Get32(e + 4);
            uint64_t offset = Get32(e + 8);
            // The first entry of the type decides: when its range runs past the data, later
            // entries of the same type are not tried.
            if (offset + length > m_size)
                return false;
            *data = m_data + offset;
            *size = static_cast<size_t>(length);
            return true;
        }
        return false;
    }

private:
    const unsigned char *m_data;
    size_t m_size;
    uint32_t m_count = 0;
    uint32_t m_directory = 0;
};

// Prints one log part; returns 1 when it was readable.
int PrintLogPart(int part, const unsigned char *text, size_t size, LcUError::OutputCB output, void *userData)
{
    Print(output, userData, "\n\nLog Part %d\n", part);
    if (size == 0) {
        Print(output, userData, "Empty log\n");
        return 0;
    }
    // The callback gets no length, so the text must carry its own end.
    if (text[size - 1] != '\0') {
        Print(output, userData, "Log length %d is not NULL terminated\n",
              size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size));
        return 0;
    }
    // Handed over whole, since Print would cut it to 1,023 characters. A part that holds only its
    // terminator prints nothing but still counts as readable.
    if (output != nullptr && text[0] != '\0')
        output(reinterpret_cast<const char *>(text), userData);
    return 1;
}

} // namespace

void LcUCrashDump::Prepare()
{
    void *warm[2];
    // The first backtrace call in glibc may load libgcc and allocate, so it is made here ahead of
    // any fault; the frames are discarded.
    backtrace(warm, 2);
}

int LcUCrashDump::Write(const char *path, int includeLog, unsigned dumpType, int signal, int signalCode,
                        unsigned code, const void *faultAddress, const void *context)
{
    if (path == nullptr || path[0] == '\0')
        return 0;
    // Empties an earlier dump at the same path.
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    Writer w(fd);

    // Reserves the first 24 bytes with zeros. The real header comes last, so a file left
    // half-written has no magic and Open rejects it.
    unsigned char header[kHeaderSize] = {};
    w.Bytes(header, sizeof header);

    // System description.
    struct utsname names;
    memset(&names, 0, sizeof names);
    uname(&names);
    unsigned char system[kSystemStreamSize] = {};
    CopyField(system, names.sysname);
    CopyField(system + kSystemFieldSize, names.release);
    CopyField(system + 2 * kSystemFieldSize, names.version);
    CopyField(system + 3 * kSystemFieldSize, names.machine);
    w.Stream(eSYSTEM_STREAM, system, sizeof system);

    // The fault and the registers.
    ucontext_t own;
    if (context == nullptr) {
        getcontext(&own);
        context = &own;
    }
    const auto *uc = static_cast<const ucontext_t *>(context);
    // Room for 64 registers, of which only those of the architecture are written: the 23 of x86-64
    // give 48 + 8 * 23 = 232 bytes, an unknown architecture gives 48.
    unsigned char fault[48 + 8 * kMaxRegisters] = {};
    uint32_t architecture = 0, registers = 0;
    uint64_t pc = 0;
#if defined(__x86_64__)
    architecture = 1;
    registers = NGREG;
    for (uint32_t i = 0; i < registers; ++i)
        Put64(fault + 48 + 8 * i, static_cast<uint64_t>(uc->uc_mcontext.gregs[i]));
    pc = static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    architecture = 2;
    registers = 34;
    for (uint32_t i = 0; i < 31; ++i)
        Put64(fault + 48 + 8 * i, uc->uc_mcontext.regs[i]);
    Put64(fault + 48 + 8 * 31, uc->uc_mcontext.sp);
    Put64(fault + 48 + 8 * 32, uc->uc_mcontext.pc);
    Put64(fault + 48 + 8 * 33, uc->uc_mcontext.pstate);
    pc = uc->uc_mcontext.pc;
#else
    (void)uc;
#endif
    Put32(fault, static_cast<uint32_t>(signal));
    // Stored as a bit pattern that Read casts back: -6 becomes 0xFFFFFFFA and is printed as -6
    // again.
    Put32(fault + 4, static_cast<uint32_t>(signalCode));
    Put32(fault + 8, code);
    Put32(fault + 12, static_cast<uint32_t>(getpid()));
    Put64(fault + 16, reinterpret_cast<uintptr_t>(faultAddress));
    Put64(fault + 24, pc);
    Put64(fault + 32, static_cast<uint64_t>(syscall(SYS_gettid)));
    Put32(fault + 40, architecture);
    Put32(fault + 44, registers);
    w.Stream(eFAULT_STREAM, fault, 48 + 8 * registers);

    // Backtrace of the faulting thread (its unwinder was loaded by Prepare).
    void *frames[kMaxFrames];
    // The walk starts from this call, so the list begins inside Write and not at the pc stored in
    // the fault stream.
    int depth = backtrace(frames, static_cast<int>(kMaxFrames));
    if (depth < 0)
        depth = 0;
    unsigned char trace[8 + 8 * kMaxFrames] = {};
    Put32(trace, static_cast<uint32_t>(depth));
    for (int i = 0; i < depth; ++i)
        Put64(trace + 8 + 8 * i, reinterpret_cast<uintptr_t>(frames[i]));
    w.Stream(eBACKTRACE_STREAM, trace, 8 + 8 * static_cast<size_t>(depth));

    // Module map, so that the backtrace's addresses can be placed.
    int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps >= 0) {
        uint64_t start = w.m_offset;
        char chunk[2048];
        uint64_t total = 0;
        for (;;) {
            ssize_t n = read(maps, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            // Once more than 4,194,304 bytes are copied, the chunk just read is dropped and the
            // text ends there.
            if (n <= 0 || total > (4u << 20))
                break;
            w.Bytes(chunk, static_cast<size_t>(n));
            total += static_cast<uint64_t>(n);
        }
        close(maps);
        // Writes the terminating zero of the empty literal. The size of the map is known only now,
        // hence Bytes and Entry in place of Stream.
        w.Bytes("", 1);
        w.Entry(eMODULE_STREAM, start, w.m_offset - start);
    }

    if (includeLog) {
        const char *parts[3];
        size_t sizes[3];
        int count = LcUError::CollectLogParts(parts, sizes);
        for (int i = 0; i < count; ++i)
            w.Stream(eLOG_STREAM + static_cast<unsigned>(i), parts[i], sizes[i]);
    }

    uint64_t directory = w.m_offset;
    // Written with Bytes, so that the directory does not list itself; the header holds its offset.
    w.Bytes(w.m_directory, w.m_count * kEntrySize);

    memcpy(header, kMagic, sizeof kMagic);
    Put32(header + 8, kVersion);
    Put32(header + 12, w.m_count);
    Put32(header + 16, static_cast<uint32_t>(directory));
    Put32(header + 20, dumpType);
    // After an earlier failure the header is not written, so the zeros stay at the start.
    if (w.m_ok && lseek(fd, 0, SEEK_SET) == 0)
        w.Bytes(header, sizeof header);
    else
        w.m_ok = false;
    // close can report a write error that surfaced late, so its result counts too.
    if (close(fd) != 0)
        w.m_ok = false;
    return w.m_ok ? 1 : 0;
}

int LcUCrashDump::Read(const unsigned char *data, size_t size, LcUError::OutputCB output, void *userData)
{
    Reader reader(data, size);
    if (!reader.Open())
        return 0;

    const unsigned char *stream = nullptr;
    size_t length = 0;
    // The exact size is required before the four fields are indexed below; without this stream
    // nothing is printed.
    if (!reader.Find(eSYSTEM_STREAM, &stream, &length) || length != kSystemStreamSize)
        return 0;
    const char *fields[4];
    for (int i = 0; i < 4; ++i) {
        const unsigned char *field = stream + i * kSystemFieldSize;
        // A field without a zero in its 64 bytes would make %s run on into the next one.
        if (memchr(field, '\0', kSystemFieldSize) == nullptr)
            return 0;
        fields[i] = reinterpret_cast<const char *>(field);
    }
    Print(output, userData, "%s %s %s\n", fields[0], fields[1], fields[3]);
    Print(output, userData, "    %s\n", fields[2]);

    if (reader.Find(eFAULT_STREAM, &stream, &length)) {
        // The register count ends at byte 48, so it is read only when that much is there. With 23
        // registers the length must be exactly 232. A missing or damaged record does not stop the
        // reading.
        uint32_t registers = length >= 48 ? Get32(stream + 44) : 0;
        if (length < 48 || registers > kMaxRegisters || length != 48 + 8 * size_t(registers)) {
            Print(output, userData, "Fault record is damaged\n");
        } else if (Get32(stream) == 0) {
            Print(output, userData, "Dump written on request by thread %" PRIu64 "\n", Get64(stream + 32));
        } else {
            Print(output, userData,
                  "Signal %u (code %d), exception 0x%08X at 0x%" PRIx64 ", address 0x%" PRIx64
                  ", thread %" PRIu64 "\n",
                  Get32(stream), static_cast<int>(Get32(stream + 4)), Get32(stream + 8), Get64(stream + 24),
                  Get64(stream + 16), Get64(stream + 32));
        }
    }
    if (reader.Find(eBACKTRACE_STREAM, &stream, &length)) {
        uint32_t depth = length >= 8 ? Get32(stream) : 0;
        // The count must match the length exactly: 10 frames need 88 bytes.
        if (length < 8 || depth > kMaxFrames || length != 8 + 8 * size_t(depth)) {
            Print(output, userData, "Backtrace is damaged\n");
        } else {
            Print(output, userData, "Backtrace:\n");
            for (uint32_t i = 0; i < depth; ++i)
                Print(output, userData, "    #%u 0x%" PRIx64 "\n", i, Get64(stream + 8 + 8 * i));
        }
    }

    if (!reader.Find(eLOG_STREAM, &stream, &length))
        return 0;
    if (!PrintLogPart(1, stream, length, output, userData))
        return 0;
    // Parts 2 and 3 are optional: the chain stops at the first one missing or unreadable, and the
    // result stays 1.
    if (reader.Find(eLOG_STREAM + 1, &stream, &length) && PrintLogPart(2, stream, length, output, userData) &&
        reader.Find(eLOG_STREAM + 2, &stream, &length))
        PrintLogPart(3, stream, length, output, userData);
    return 1;
}

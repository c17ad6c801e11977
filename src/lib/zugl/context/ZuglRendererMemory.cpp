// ZuglRendererMemory: the renderer's memory needs against the process's
// address-space limit and the system's available memory.
#include "context/ZuglRendererMemory.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

#include "context/ZuglExtensions.h"
#include "memory/LcUMemory.h"
#include "paging/LcUPageSysMemory.h"

namespace
{

// Weighs the address space and resident memory a new context will take against what is left.
// CheckContext turns the driver's name into a thread count, adds the pixel size to get two needs,
// and hands both to Check, which also words the refusal. HasRoomForPageIn takes another path and
// answers from cached readings, which s_lock guards; s_renderers is atomic and is looked at before
// the lock. A figure that cannot be read counts as unlimited, so a failed reading never refuses
// anything.
constexpr std::uint64_t kMB = 1ull << 20;

// What the process draws with, counted.
std::atomic<int> s_renderers{0};

// The last reading of the address-space limit (0: none), and of the
// process's size with the allocator's count then.
std::mutex s_lock;
// Kept apart from s_sized because the limit can be known while the size could not be read.
int s_measured = 0;
std::uint64_t s_limit = 0;
int s_sized = 0;
std::uint64_t s_size = 0;
std::uint64_t s_allocated = 0;

// The limit of the address space; 0 for none.
std::uint64_t AddressSpaceLimit()
{
    rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    return (std::uint64_t)limit.rlim_cur;
}

// A whole number from 0 up in text; -1 when it is not one.
int ParseCount(const char *text)
{
    // An unset or empty variable gives -1 and so falls back to the processors, while "0" is a
    // valid count.
    if (!text || !*text)
        return -1;
    long n = 0;
    for (const char *p = text; *p; ++p) {
        if (*p < '0' || *p > '9')
            return -1;
        n = n * 10 + (*p - '0');
        // Tested after each digit, so n gets no further than 1000000 * 10 + 9 and cannot overflow.
        if (n > 1000000)
            return -1;
    }
    return (int)n;
}

} // namespace

int ZuglRendererMemory::GetRasterThreads(const char *driverName)
{
    if (driverName && std::strcmp(driverName, "swrast") != 0 && std::strcmp(driverName, "kms_swrast") != 0)
        return 0;
    const char *gallium = std::getenv("GALLIUM_DRIVER");
    if (gallium && std::strcmp(gallium, "softpipe") == 0)
        return 0;
    int threads = ParseCount(std::getenv("LP_NUM_THREADS"));
    if (threads < 0) {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        threads = online > 0 ? (int)online : 1;
    }
    return threads < kMaxRasterThreads ? threads : kMaxRasterThreads;
}

std::uint64_t ZuglRendererMemory::GetContextNeed(int width, int height, int threads)
{
    // Each side is widened before the product, which could overflow an int; a negative side counts
    // as 0.
    const std::uint64_t pixels =
        (std::uint64_t)(width > 0 ? width : 0) * (std::uint64_t)(height > 0 ? height : 0);
    // For 1920x1080 and 8 threads: 144 MB + 8 * 150 MB + 2073600 * 32 bytes (about 63 MB) is about
    // 1407 MB.
    return kContextBytes + (std::uint64_t)(threads > 0 ? threads : 0) * kThreadBytes +
           pixels * kFramebufferBytesPerPixel;
}

std::uint64_t ZuglRendererMemory::GetContextMemoryNeed(int width, int height)
{
    const std::uint64_t pixels =
        (std::uint64_t)(width > 0 ? width : 0) * (std::uint64_t)(height > 0 ? height : 0);
    return kContextResidentBytes + pixels * kFramebufferBytesPerPixel;
}

std::uint64_t ZuglRendererMemory::GetAddressSpaceLeft()
{
    const std::uint64_t limit = AddressSpaceLimit();
    std::uint64_t size = 0;
    if (limit == 0 || !LcUPageSysMemory::ReadAddressSpaceSize(&size))
        return std::numeric_limits<std::uint64_t>::max();
    // A limit lowered after the process grew can lie below its size; unsigned subtraction would
    // then wrap to a huge value.
    return limit > size ? limit - size : 0;
}

std::uint64_t ZuglRendererMemory::GetMemoryAvailable()
{
    std::uint64_t available = 0;
    if (!LcUPageSysMemory::ReadAvailableMemory(&available))
        return std::numeric_limits<std::uint64_t>::max();
    return available;
}

int ZuglRendererMemory::Check(std::uint64_t addressNeed, std::uint64_t memoryNeed, const char *what,
                              std::string *reason)
{
    const std::uint64_t left = GetAddressSpaceLeft();
    const std::uint64_t available = GetMemoryAvailable();
    if (left >= addressNeed && available >= memoryNeed)
        return 1;
    if (reason) {
        *reason = std::string(kNoMemoryText) + " for " + what + ": it needs about ";
        // When both are short, only the address space is reported.
        if (left < addressNeed)
            *reason += std::to_string(addressNeed / kMB) +
                       " MB of address space and the process's limit leaves " + std::to_string(left / kMB) +
                       " MB";
        else
            *reason += std::to_string(memoryNeed / kMB) + " MB of memory and the system has " +
                       std::to_string(available / kMB) + " MB available";
    }
    return 0;
}

int ZuglRendererMemory::CheckContext(void *eglDisplay, int width, int height, std::string *reason)
{
    EGLDisplay display = static_cast<EGLDisplay>(eglDisplay);
    const char *driver = nullptr;
    // Without a display, the extension or the entry point, driver stays null and the threads of
    // the software rasteriser are counted.
    if (display != EGL_NO_DISPLAY &&
        ZuglExtensions::HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_MESA_query_driver")) {
        typedef const char *(*DriverNameProc)(EGLDisplay);
        if (auto name =
                reinterpret_cast<DriverNameProc>(ZuglExtensions::GetProcAddress("eglGetDisplayDriverName")))
            driver = name(display);
    }
    const int threads = GetRasterThreads(driver);
    const std::string what = "an OpenGL context of " + std::to_string(width) + "x" + std::to_string(height) +
                             " pixels with " + std::to_string(threads) +
                             " renderer threads (LP_NUM_THREADS sets fewer)";
    // The drawing reserve is added to the address space only: the 1407 MB above become 1567.
    return Check(GetContextNeed(width, height, threads) + kDrawReserveBytes,
                 GetContextMemoryNeed(width, height), what.c_str(), reason);
}

void ZuglRendererMemory::AddRenderer()
{
    s_renderers.fetch_add(1, std::memory_order_relaxed);
}

void ZuglRendererMemory::RemoveRenderer()
{
    s_renderers.fetch_sub(1, std::memory_order_relaxed);
}

int ZuglRendererMemory::HasRoomForPageIn()
{
    if (s_renderers.load(std::memory_order_relaxed) <= 0)
        return 1;
    std::lock_guard<std::mutex> guard(s_lock);
    // The limit is read with the process's size, not at every question:
    // it changes only when someone sets it, and a test that does forgets
    // the reading.
    if (!s_measured)
        s_limit = AddressSpaceLimit();
    if (s_limit == 0) {
        s_measured = 1;
        return 1;
    }
    const std::uint64_t allocated = LcUMemory::GetMemoryAllocated64();
    // The larger value goes first because both are unsigned; memory given back counts as movement
    // too.
    const std::uint64_t moved = allocated > s_allocated ? allocated - s_allocated : s_allocated - allocated;
    if (!s_measured || !s_sized || moved > kRemeasureBytes) {
        s_measured = 1;
        // On failure s_sized and s_allocated stay as they were, so a first reading that fails is
        // tried again at the next question.
        if (!LcUPageSysMemory::ReadAddressSpaceSize(&s_size))
            return 1;
        s_allocated = allocated;
        s_sized = 1;
    }
    // What the allocator took since the reading counts against the room.
    const std::uint64_t grown = allocated > s_allocated ? allocated - s_allocated : 0;
    const std::uint64_t used = s_size + grown;
    // With a limit of 4096 MB and s_size at 3930, 5 MB grown leaves 161 and passes; 7 MB leaves
    // 159 and is refused. The first test keeps the subtraction from wrapping.
    return used < s_limit && s_limit - used >= kDrawReserveBytes;
}

void ZuglRendererMemory::Forget()
{
    std::lock_guard<std::mutex> guard(s_lock);
    // Clearing the flags is enough, since the old values are replaced before an answer rests on
    // them.
    s_measured = 0;
    s_sized = 0;
}

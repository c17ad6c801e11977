#pragma once
// ZuglRendererMemory: what the OpenGL renderer takes of this process's
// memory, and whether the process has it.
//
// Mesa's drivers do not survive running out of memory: when the address
// space a resource limit allows is used up, creating a context or drawing
// ends in a fault inside the driver instead of an error. So the layer asks
// before it goes there. Opening the display maps the driver; a context of
// the software rasteriser starts one thread per processor (LP_NUM_THREADS
// sets another count), and each thread takes its stack and its own
// allocator arena; its framebuffers take four bytes a pixel for colour and
// four for depth, twice. Drawing needs room of its own for the
// rasteriser's bins and vertex copies, which the layer keeps free while it
// pages geometry in.
//
// The figures are those of Mesa's software rasteriser, measured with some
// room to spare; a hardware driver's threads are not counted.

#include <cstdint>
#include <string>

class ZuglRendererMemory
{
public:
    // How every refusal of this class begins.
    static constexpr const char *kNoMemoryText = "not enough memory";

    // Address space the driver maps when the display is opened.
    static constexpr std::uint64_t kDisplayBytes = 256ull << 20;
    // Address space of a context before its rasteriser threads.
    static constexpr std::uint64_t kContextBytes = 144ull << 20;
    // Address space of one rasteriser thread: its stack and its allocator
    // arena (144 MB measured).
    static constexpr std::uint64_t kThreadBytes = 150ull << 20;
    // Bytes a pixel of the buffer pair takes, colour and depth of both
    // buffers, with the driver's copies.
    static constexpr std::uint64_t kFramebufferBytesPerPixel = 32;
    // Memory a context uses beside its framebuffers (compiled shaders,
    // the rasteriser's scenes).
    static constexpr std::uint64_t kContextResidentBytes = 64ull << 20;
    // Room drawing needs beyond the geometry drawn: the rasteriser's bins
    // and the vertices the driver copies for one draw call.
    static constexpr std::uint64_t kDrawReserveBytes = 160ull << 20;
    // Mesa's own bound on rasteriser threads.
    static constexpr int kMaxRasterThreads = 32;

    // Rasteriser threads a new context of the driver starts: for Mesa's
    // software driver ("swrast", or an unknown driver, null), LP_NUM_THREADS
    // when set, else the processors online, at most kMaxRasterThreads; 0
    // for softpipe and for a hardware driver.
    static int GetRasterThreads(const char *driverName);
    // Address space a context of width × height pixels with threads
    // rasteriser threads needs.
    static std::uint64_t GetContextNeed(int width, int height, int threads);
    // Memory (resident) the same context needs.
    static std::uint64_t GetContextMemoryNeed(int width, int height);

    // Address space left under the process's limit; UINT64_MAX without a
    // limit (or when it cannot be read).
    static std::uint64_t GetAddressSpaceLeft();
    // Memory the system can still give; UINT64_MAX when it cannot be read.
    static std::uint64_t GetMemoryAvailable();

    // 1 when addressNeed bytes of address space and memoryNeed bytes of
    // memory are there; otherwise 0 with *reason saying so, beginning with
    // kNoMemoryText and naming what: "for <what>".
    static int Check(std::uint64_t addressNeed, std::uint64_t memoryNeed, const char *what,
                     std::string *reason);
    // Check for a new context of width × height pixels on the EGL display
    // (EGLDisplay; its driver decides the rasteriser threads counted), with
    // kDrawReserveBytes to draw: what an off-screen context and a window's
    // context ask before the driver is let to make one.
    static int CheckContext(void *eglDisplay, int width, int height, std::string *reason);

    // Whether a page of geometry may be read in now: while the process has
    // something to draw with (AddRenderer), the address space left keeps
    // kDrawReserveBytes free; a process that only reads geometry may use
    // it all. Cheap enough to ask before every page-in: the limit is read
    // once until Forget, and the process's size again only after the
    // layer's allocator has moved by kRemeasureBytes since it was last read.
    static int HasRoomForPageIn();
    // Counts what the process draws with: an off-screen context made, a
    // state cache of a window's context. Each AddRenderer has its
    // RemoveRenderer.
    static void AddRenderer();
    static void RemoveRenderer();
    // Forgets the last reading (a test changes the limit).
    static void Forget();

private:
    static constexpr std::uint64_t kRemeasureBytes = 8ull << 20;
};

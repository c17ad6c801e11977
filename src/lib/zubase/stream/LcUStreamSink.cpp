// Default operations of the sink interface, the sinks' component and the
// region-sized blocks that block sinks fill.
#include "stream/LcUStreamSink.h"

#include <cstdarg>

#include "error/LcUError.h"
#include "memory/LcUMemory.h"

namespace
{
// Supplies the defaults a sink inherits when it has nothing to do at a step: begin, flush and end
// succeed, and direct reads are declined, so a reader falls back on ReadLock. It also hands out
// blocks in whole memory regions and posts warnings under one component, whose start and stop
// bring up and shut down the error and memory modules.
LcUComponent s_sink_component;

// Rounds size up to a whole number of memory-manager regions.
unsigned RegionRounded(int size)
{
    unsigned region = LcUMemory::GetRegionSize();
    if (region == 0)
        region = 65536;
    unsigned s = size <= 0 ? 1u : (unsigned)size;
    // With 65536-byte regions, 65537 becomes 131072 and 65536 stays as it is.
    return (s + region - 1) / region * region;
}
} // namespace

LcUStreamSink::~LcUStreamSink() = default;

int LcUStreamSink::WriteBegin(const LcUWriteStream *)
{
    return 1;
}
int LcUStreamSink::WriteFlush()
{
    return 1;
}
int LcUStreamSink::WriteEnd()
{
    return 1;
}
int LcUStreamSink::ReadBegin(const LcUReadStream *)
{
    return 1;
}
int LcUStreamSink::ReadEnd()
{
    return 1;
}
int LcUStreamSink::GetDirectReadSize() const
{
    return 0;
}

int LcUStreamSink::ReadDirect(unsigned char *, int, int *count)
{
    *count = 0;
    return 1;
}

unsigned char *LcUStreamSink::AllocBlock(int size)
{
    return static_cast<unsigned char *>(LcUMemory::AllocRegion(RegionRounded(size)));
}

int LcUStreamSink::DeallocBlock(unsigned char *block, int size)
{
    // The size goes through the same rounding as in AllocBlock, so the caller passes the size it
    // asked for.
    if (block)
        LcUMemory::DeallocRegion(block, RegionRounded(size));
    return 1;
}

int LcUStreamSink::Initialise()
{
    if (s_sink_component.Initialise("LcUStreamSink", "LcUStreamSink.cpp")) {
        LcUError::Initialise();
        LcUMemory::Initialise();
    }
    return 1;
}

int LcUStreamSink::Terminate()
{
    if (s_sink_component.Terminate()) {
        // Shut down in the reverse order of Initialise.
        LcUMemory::Terminate();
        LcUError::Terminate();
    }
    return 1;
}

int LcUStreamSink::IsInitialised()
{
    return s_sink_component.IsInitialised();
}

void LcUStreamSink::PostWarning(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    LcUError::PostV(LcUError::eWARNING, &s_sink_component, -1, nullptr, format, args);
    va_end(args);
}

// The geometry output module's state, shared by its entry and its writer:
// the two controls (kept from one initialise to the next), the line buffer
// every line is formatted into, the offsets the writer reads from the
// contents last seen, and the driver's interrupt test with the kit's
// interrupt word. Internal to the kit.
#pragma once

#include "ligeoout.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

inline constexpr std::size_t kRlGeoOutLineSize = 1024;
// The interrupt word's bit for work that was asked to stop, and the status
// the writer answers then.
inline constexpr LtNat32 kRlGeoOutInterrupted = 0x40;

struct RlGeoOutControls
{
    FILE *stream = nullptr;
    LtNat32 expand = 0;
};

// The offsets of the properties the writer reads, for one contents; -1 for
// a property the contents do not store.
struct RlGeoOutOffsets
{
    LtContents contents = nullptr;
    int32_t polyNext = -1;
    int32_t polyVrefs = -1;
    int32_t vertWorld = -1;
    int32_t vertScreen = -1;
    int32_t vertColour = -1;
    int32_t vertNormal = -1;
    int32_t vertNext = -1;
};

struct RlGeoOutState
{
    char *line = nullptr;
    std::size_t used = 0;
    bool overflow = false;
    RlGeoOutOffsets offsets;
    LtStatus (*interruptTest)(void) = nullptr;
    std::atomic<LtStatus> *interruptWord = nullptr;
    // Stands in for the kit's word when the system answers none.
    std::atomic<LtStatus> ownWord{0};
};

RlGeoOutControls &RlGeoOutControlsGet();
// The state between initialise and terminate, else none.
RlGeoOutState *RlGeoOutStateGet();
// Fetches the interrupt test (driver callback 0x1A001A) and the interrupt
// word (system control 0x10007) again.
void RlGeoOutFetchInterrupt(RlGeoOutState &state);
// Action 0x3B0001: the current primitive list, then its list call.
LtStatus RlGeoOutWriteList();

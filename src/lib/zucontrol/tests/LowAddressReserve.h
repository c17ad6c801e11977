// Keeps the lowest 4 GiB of the test process's address space from being
// handed out, so every kernel object, wrapper and heap block the tests make
// lies above it: a pointer cut to 32 bits anywhere on the way through an
// automation value then points at reserved memory and faults at once instead
// of passing unnoticed.
#pragma once

#include <cstdint>

namespace LowAddressReserve
{
constexpr std::uint64_t kLimit = std::uint64_t(1) << 32;

// Maps every free range below kLimit as inaccessible, no-reserve memory.
// Answers the number of ranges reserved; safe to call more than once.
int ReserveFreeRanges();

// Bytes below kLimit that are still neither mapped nor reserved, read from
// /proc/self/maps (the first 64 KiB, which the system keeps, excluded).
std::uint64_t FreeBytesBelowLimit();
} // namespace LowAddressReserve

// The test process keeps its lowest 4 GiB reserved, so the automation tests
// cannot pass with a pointer cut to 32 bits somewhere on the way.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "LowAddressReserve.h"

TEST(LowAddresses, NothingBelowFourGiBIsLeftToHandOut)
{
    EXPECT_EQ(LowAddressReserve::FreeBytesBelowLimit(), 0u);
    // Heap blocks of every size class and fresh mappings land above it.
    std::vector<std::unique_ptr<char[]>> blocks;
    for (std::size_t size :
         {std::size_t(16), std::size_t(4096), std::size_t(1) << 20, std::size_t(64) << 20}) {
        blocks.emplace_back(new char[size]);
        EXPECT_GE(reinterpret_cast<std::uintptr_t>(blocks.back().get()), LowAddressReserve::kLimit) << size;
    }
    void *mapped = mmap(nullptr, 1 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    EXPECT_GE(reinterpret_cast<std::uintptr_t>(mapped), LowAddressReserve::kLimit);
    munmap(mapped, 1 << 20);
    // A second call finds nothing more to reserve.
    EXPECT_EQ(LowAddressReserve::ReserveFreeRanges(), 0);
}

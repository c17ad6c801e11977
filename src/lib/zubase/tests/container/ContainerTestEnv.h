#pragma once

// Start-up shared by the container tests: the vectors, bit arrays and
// dictionaries need the memory manager and, for text keys, the strings.

#include <gtest/gtest.h>

#include "container/LcUBitArray.h"
#include "container/LcUDict.h"
#include "container/LcUVector.h"
#include "memory/LcUMemory.h"
#include "string/LcUString.h"

class LcUContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcUVector::Initialise();
        LcUBitArray::Initialise();
        LcUDict::Initialise();
        LcUString::Initialise();
        m_allocated = LcUMemory::GetDirectMemoryAllocated();
    }
    void TearDown() override
    {
        LcUString::Terminate();
        LcUDict::Terminate();
        LcUBitArray::Terminate();
        LcUVector::Terminate();
    }
    // Bytes the memory manager handed out since SetUp.
    long long AllocatedSinceSetUp() const
    {
        return static_cast<long long>(LcUMemory::GetDirectMemoryAllocated()) -
               static_cast<long long>(m_allocated);
    }

    unsigned m_allocated = 0;
};

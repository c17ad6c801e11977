// A kit with the memory module, the kit's virtual machine and the classic
// shader library installed and started.
#pragma once

#include "VmTestProgram.h"
#include "lishclas.h"
#include "limemman.h"
#include "livm.h"

#include <gtest/gtest.h>

class ClassicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryClassicShaders), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
    }
    void TearDown() override { LiSystemTerminate(); }
};

// A kit with the memory module, the virtual machine and the pro light
// utilities, started for one test, with a folder of the test's own for
// photometric files and a small goniometric test light that reaches the
// module's utilities by code, as the light shaders do.
#pragma once

#include "../lishpro.h"
#include "../../lisystem/tests/KitTestFixture.h"
#include "limemman.h"
#include "livm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class ProTestKit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryVirtualMachine, LiEntryProShaders}));
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tk-pro-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
    }

    void TearDown() override
    {
        EndKit();
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
    }

    std::string Write(const std::string &name, const std::string &bytes)
    {
        std::ofstream out(folder_ + name, std::ios::binary);
        out << bytes;
        return folder_ + name;
    }

    static std::string Read(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string folder_;
};

// A goniometric test light: its prepare step reads its file and normalises
// the set, its copy and free steps copy and free it, each through the
// function the module hands out for the code.
struct TestGonioLight
{
    using Read = LtStatus (*)(const char *, RlEmissionSet **);
    using Copy = RlEmissionSet *(*)(const RlEmissionSet *);
    using Destroy = LtStatus (*)(RlEmissionSet *);
    using Normalise = LtStatus (*)(void *, double *, double *);
    using Emission = double (*)(void *, double, double);

    RlEmissionSet *set = nullptr;
    double peak = 0, flux = 0;

    LtStatus Prepare(const std::string &file)
    {
        auto read = reinterpret_cast<Read>(LiCallBackGet(0x4C000F));
        auto normalise = reinterpret_cast<Normalise>(LiCallBackGet(0x4C040C));
        if (!read || !normalise)
            return 0x20000012;
        if (LtStatus status = read(file.c_str(), &set))
            return status;
        return normalise(set, &peak, &flux);
    }

    TestGonioLight CopyLight() const
    {
        TestGonioLight copy;
        copy.set = reinterpret_cast<Copy>(LiCallBackGet(0x4C0011))(set);
        copy.peak = peak;
        copy.flux = flux;
        return copy;
    }

    double Intensity(double plane, double cone) const
    {
        return reinterpret_cast<Emission>(LiCallBackGet(0x4C040B))(set, plane, cone);
    }

    LtStatus Free()
    {
        LtStatus status = set ? reinterpret_cast<Destroy>(LiCallBackGet(0x4C000C))(set) : 0;
        set = nullptr;
        return status;
    }
};

// Helpers of the crypto tests: a kit with the crypto module, hex text, and
// running an outside oracle program over bytes.
#pragma once

#include "../../lisystem/tests/KitTestFixture.h"
#include "licrypto.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using Bytes = std::vector<unsigned char>;

class CryptoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryCrypto), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(LiModuleIsInitialised(152, 0), 0u);
    }
    void TearDown() override
    {
        if (g_rlRegistry)
            LiSystemTerminate();
    }
};

inline std::string Hex(const void *bytes, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        unsigned char b = static_cast<const unsigned char *>(bytes)[i];
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

inline std::string Hex(const Bytes &b)
{
    return Hex(b.data(), b.size());
}

inline Bytes FromHex(const std::string &hex)
{
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Runs `command` with the bytes in a file named by "%s" and returns its
// standard output; the test fails if the program does not end with 0.
inline std::string RunOracle(const std::string &command, const Bytes &input)
{
    char path[] = "/tmp/zurtkit-oracle-XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    if (!input.empty()) {
        EXPECT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    }
    close(fd);
    std::string line = command;
    line.replace(line.find("%s"), 2, path);
    FILE *pipe = popen(line.c_str(), "r");
    std::string out;
    char buffer[4096];
    size_t n;
    while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    EXPECT_EQ(pipe ? pclose(pipe) : -1, 0) << line;
    unlink(path);
    return out;
}

// Enciphers or deciphers with raw key bytes through the encoder.
inline Bytes Process(LtNat32 algorithm, LtNat32 direction, const Bytes &key, const Bytes &data,
                     LtStatus *status = nullptr)
{
    LtEncoder encoder = RlEncoderCreate(algorithm);
    EXPECT_NE(encoder, nullptr);
    LtData descriptor{};
    descriptor.type = kLtTypeNat8Array;
    descriptor.value.arr.count = static_cast<uint32_t>(key.size());
    descriptor.value.arr.elements = const_cast<unsigned char *>(key.data());
    LtStatus s = RlEncoderStart(encoder, direction, 1, &descriptor);
    void *out = nullptr;
    LtNat32 length = 0;
    if (s == 0)
        s = RlEncoderProcessMem(encoder, static_cast<LtNat32>(data.size()),
                                data.empty() ? "" : (const void *)data.data(), &length, &out);
    RlEncoderDestroy(encoder);
    if (status) {
        *status = s;
    } else {
        EXPECT_EQ(s, 0u);
    }
    Bytes result(static_cast<unsigned char *>(out), static_cast<unsigned char *>(out) + length);
    LiDeallocate(out);
    return result;
}

// The halves of each 8-byte block, byte-reversed: the kit's Blowfish reads
// its halves least significant byte first, the published cipher most.
inline Bytes ReverseHalves(Bytes b)
{
    for (size_t i = 0; i + 4 <= b.size(); i += 4)
        std::swap(b[i], b[i + 3]), std::swap(b[i + 1], b[i + 2]);
    return b;
}

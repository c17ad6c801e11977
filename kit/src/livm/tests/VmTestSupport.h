// Helpers of the machine's tests: assembled programs loaded and run.
#pragma once

#include "VmAsm.h"
#include "livm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::vector<uint8_t> Assembled(const std::string &text)
{
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_TRUE(VmAssemble(text, image, error)) << error;
    return image;
}

// A module read from text over natives; fails the test when it does not load.
// Without verify the code skips the verifier, so the machine's own run
// checks can be reached.
inline RlVmModule Loaded(const std::string &text, const RlVmNatives &natives = RlVmNatives(),
                         bool verify = true)
{
    std::vector<uint8_t> image = Assembled(text);
    RlVmModule module;
    RlVmError error;
    EXPECT_TRUE(RlVmModuleParse(image.data(), image.size(), &natives, module, error, verify)) << error.text;
    return module;
}

// The reason text refuses to load for, or "" when it loads.
inline std::string Refusal(const std::string &text, const RlVmNatives &natives = RlVmNatives())
{
    std::vector<uint8_t> image = Assembled(text);
    RlVmModule module;
    RlVmError error;
    if (RlVmModuleParse(image.data(), image.size(), &natives, module, error))
        return "";
    return error.text;
}

// A one-function program: body lines, the return type and the depth.
inline std::string Program(const std::string &body, uint32_t type = 1, uint32_t depth = 16)
{
    return "function main " + std::to_string(type) + " " + std::to_string(depth) + "\n" + body + "\nend\n";
}

// A native that answers the number Value; each value is a native of its own.
template <LtNat32 Value>
LtStatus AnswerNumber(LtData *, void *, LtData *result)
{
    result->type = 0;
    result->value.n32 = Value;
    return 0;
}

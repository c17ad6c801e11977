// The shipped library started as a host starts it, with the screen buffers,
// the post-process module and the NPR module added, and helpers that make
// screen buffers of known pixels, run one of the NPR post-process shaders
// over a buffer and read the result back.
#pragma once

#include "KitHost.h"
#include "KitTestFixture.h"
#include "PythonOracle.h"
#include "liscrbuf.h"
#include "lishpost.h"
#include "linpr.h"
#include "liview.h"
#include "np_sketch.h"
#include "sh_pipe.h"
#include "st_kit.h"
#include "si_slist.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Starts a complete library instance for each test and stops it afterwards, so no state passes
// from one test to the next. Tests derive from the fixture class, make shaders and pixel buffers
// through its helpers, and leave their destruction to its teardown. A pass goes through the
// library's current post-process list and current screen buffer, which are set just for the time
// of the run. Expected values come from a Python script: a test sends it one request line and
// parses the answer line into numbers.
LI_EXPORT LtStatus LiEntryHiddenLine(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32, LtData *);

using Rgb = std::array<double, 3>;

// The numbers of one of the reference's answer lines.
inline std::vector<double> Numbers(const std::string &line)
{
    // Reading stops at the first token that is not a number, so "0.5 1 x 2" gives two values and
    // an error text gives none. Callers therefore compare the size before they index.
    std::istringstream in(line);
    std::vector<double> out;
    for (double v; in >> v;)
        out.push_back(v);
    return out;
}

class NprSketchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Memory and driver modules go in before the first start; the others follow and need the
        // second one. A failed ASSERT leaves SetUp at once, and GoogleTest then skips the test
        // body but still calls TearDown.
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(InstallHostModules(Modules::NoOpenGL), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryHiddenLine), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryScreenBuffer), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryPostprocess), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryNPR), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        // Writes stay in the buffers: no display is current here.
        const LtData on = RlDataNat32(1, LtTypeBoolean);
        ASSERT_EQ(LiControlSet(LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY, &on), 0u);
    }
    void TearDown() override
    {
        // The current list and buffer are unset before the objects behind them are destroyed.
        // Terminating comes last, so a derived class must release its own objects before it calls
        // this.
        LiPostprocessListSet(nullptr);
        LiScreenBufferSet(nullptr);
        for (LtShader s : shaders_)
            LiShaderDestroy(s);
        for (LtScreenBuffer b : buffers_)
            LiScreenBufferDestroy(b);
        LiSystemTerminate();
    }

    // The default class is the one Run executes. A failed creation is recorded without stopping
    // the test and null is returned, so a caller that goes on must check it.
    LtShader Shader(const char *name, LtNat32 shaderClass = 0x440001)
    {
        LtShader s = LiShaderCreate(shaderClass, name);
        EXPECT_NE(s, nullptr) << name;
        if (s)
            shaders_.push_back(s);
        return s;
    }
    // ASSERT in these setters leaves only the setter: the test is marked as failed but continues
    // with the argument unset.
    static void SetReal(LtShader s, const char *name, double v)
    {
        const LtData d = RlDataReal(v, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    static void SetInt(LtShader s, const char *name, LtInt32 v)
    {
        // Negative values survive the cast bit for bit: -3 travels as 0xFFFFFFFD and the type tag
        // marks it as signed.
        const LtData d = RlDataNat32(static_cast<LtNat32>(v), LtTypeInt32);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    static void SetFlag(LtShader s, const char *name, bool v)
    {
        const LtData d = RlDataNat32(v ? 1 : 0, LtTypeBoolean);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    static void SetColour(LtShader s, const char *name, Rgb c, LtNat32 type = LtTypeColour)
    {
        LtData d{};
        d.type = type;
        for (int k = 0; k < 3; ++k)
            d.value.v[k] = c[k];
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    // Only the address is handed over here. The tests that pass a vector field destroy it
    // themselves after the run.
    static void SetPointer(LtShader s, const char *name, void *p)
    {
        const LtData d = RlDataPointer(p);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }

    // A buffer of W x H with colour, and alpha and depth when given.
    LtScreenBuffer Buffer(LtNat32 W, LtNat32 H, const std::function<Rgb(LtNat32, LtNat32)> &colour,
                          const std::function<double(LtNat32, LtNat32)> &alpha = nullptr,
                          const std::function<double(LtNat32, LtNat32)> &depth = nullptr)
    {
        LtScreenBuffer b = LiScreenBufferCreate();
        EXPECT_NE(b, nullptr);
        buffers_.push_back(b);
        LtNat32 size[2] = {W, H};
        LtData pair{};
        pair.type = 13; // a pointer to two LtNat32
        // The control receives the address of a local array, which stays valid until this function
        // returns.
        pair.value.ptr = size;
        EXPECT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair), 0u);
        // An empty std::function tests as false, so a layer is allocated exactly when its function
        // was given, and the loop below writes to no other.
        const LtNat32 layers = LI_SCREEN_BUFFER_COLOUR | (alpha ? LtNat32(LI_SCREEN_BUFFER_ALPHA) : 0u) |
                               (depth ? LtNat32(LI_SCREEN_BUFFER_DEPTH) : 0u);
        EXPECT_EQ(LiScreenBufferAllocateData(b, layers), 0u);
        for (LtNat32 y = 0; y < H; ++y)
            for (LtNat32 x = 0; x < W; ++x) {
                LtData c{};
                c.type = LtTypeColour;
                const Rgb v = colour(x, y);
                for (int k = 0; k < 3; ++k)
                    c.value.v[k] = v[k];
                EXPECT_EQ(LiScreenBufferSetPixel(b, LI_SCREEN_BUFFER_COLOUR, x, y, &c), 0u);
                if (alpha) {
                    const LtData a = RlDataReal(alpha(x, y), LtTypeFloat);
                    EXPECT_EQ(LiScreenBufferSetPixel(b, LI_SCREEN_BUFFER_ALPHA, x, y, &a), 0u);
                }
                if (depth) {
                    const LtData z = RlDataReal(depth(x, y), LtTypeFloat);
                    EXPECT_EQ(LiScreenBufferSetPixel(b, LI_SCREEN_BUFFER_DEPTH, x, y, &z), 0u);
                }
            }
        return b;
    }
    static Rgb Pixel(LtScreenBuffer b, LtNat32 x, LtNat32 y)
    {
        LtData v{};
        EXPECT_EQ(LiScreenBufferGetPixel(b, LI_SCREEN_BUFFER_COLOUR, x, y, &v), 0u);
        return {v.value.v[0], v.value.v[1], v.value.v[2]};
    }
    static double Alpha(LtScreenBuffer b, LtNat32 x, LtNat32 y)
    {
        LtData v{};
        EXPECT_EQ(LiScreenBufferGetPixel(b, LI_SCREEN_BUFFER_ALPHA, x, y, &v), 0u);
        return v.value.d;
    }
    static double Depth(LtScreenBuffer b, LtNat32 x, LtNat32 y)
    {
        LtData v{};
        EXPECT_EQ(LiScreenBufferGetPixel(b, LI_SCREEN_BUFFER_DEPTH, x, y, &v), 0u);
        return v.value.d;
    }
    // Every pixel's colour, row by row.
    static std::vector<Rgb> Pixels(LtScreenBuffer b, LtNat32 W, LtNat32 H)
    {
        // Pixel (x, y) lands at index y * W + x, the order in which the reference answers are
        // compared.
        std::vector<Rgb> out;
        for (LtNat32 y = 0; y < H; ++y)
            for (LtNat32 x = 0; x < W; ++x)
                out.push_back(Pixel(b, x, y));
        return out;
    }
    // Runs the shader as the post-process list over the buffer.
    static LtStatus Run(LtScreenBuffer b, LtShader s)
    {
        LtShaderReference *list = LiShaderListCreate(1, &s);
        EXPECT_EQ(LiPostprocessListSet(list), 0u);
        EXPECT_EQ(LiScreenBufferSet(b), 0u);
        const LtStatus status = LiExecute(0x440001);
        // Both are unset before the list is destroyed, so neither keeps pointing at it. The status
        // is returned unchecked for the caller to judge.
        LiPostprocessListSet(nullptr);
        LiScreenBufferSet(nullptr);
        LiShaderReferenceDestroy(list, 0);
        return status;
    }
    static std::vector<std::string> Oracle(const std::string &input)
    {
        // The script path is relative to the working directory. Callers test the number of lines
        // first, as that is where a missing Python shows.
        return RunPythonOracle("../../linpr/tests/np_sketch_reference.py", input);
    }

    std::vector<LtShader> shaders_;
    std::vector<LtScreenBuffer> buffers_;
};

// The run-time library shaders of GPU programs: every lookup table a
// permutation of 0 to 255 with unit gradients and the reference rows, the
// 514-entry tables repeating from 256; the simple noise2 table against a
// Python run of the same edge averaging over the kit's own noise; each
// prototype's texture description, Cg text and uniform; the wood's
// generator flags; and the simple noise2 table shared by two instances.
#include "OpenGLFixture.h"
#include "TkTestRunProgram.h"
#include "gl_rtlib.h"
#include "og_gpulb.h"
#include "si_noise.h"
#include "si_tex.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The lookup tables are tested first as bare arrays, then through the shader library that hands
// them to GPU programs. The constructors declared here register the prototypes; the fixture runs
// them after making sure their shader class exists, and the tests then create instances by name.
// From an instance a test reaches its texture description, Cg text and uniform, or the noise table
// it shares with another instance. The program test goes one step further and attaches libraries
// to program texts by name.
LI_EXPORT LtStatus rls_RLD_wood_rtlib(void);
LI_EXPORT LtStatus rls_RLD_simple_noise2_rtlib(void);
LI_EXPORT LtStatus rls_RLD_noise3_rtlib(void);
LI_EXPORT LtStatus rls_RLD_noise2_rtlib(void);
LI_EXPORT LtStatus rls_RLD_perlin_noise_rtlib(void);
LI_EXPORT LtStatus rls_RLD_simple_noise_rtlib(void);
LI_EXPORT LtStatus rls_RLD_noise_rtlib(void);

namespace
{

// The channel count is also the stride in floats from one entry to the next. Each reference row
// pairs an entry's index with its expected channels, the permutation value last.
struct TableCase
{
    const char *name;
    const float *(*table)();
    int channels, entries;
    std::vector<std::pair<int, std::vector<float>>> rows;
};

TEST(RuntimeLibraryTables, EachIsAPermutationWithUnitGradientsAndTheReferenceRows)
{
    const TableCase cases[] = {
        {"gradients",
         RlRtGradientTable,
         4,
         514,
         {{0, {-0.59391f, -0.31352f, -0.74093f, 83}},
          {1, {-0.02046f, -0.6636f, -0.74781f, 49}},
          {2, {-0.69098f, 0.5409f, 0.47956f, 0}},
          {255, {-0.9882f, 0.15307f, 0.00624f, 234}}}},
        {"noise2",
         RlRtNoise2Table,
         3,
         514,
         {{0, {0.82221f, 0.56919f, 0}}, {1, {0.22304f, -0.97481f, 16}}, {255, {0.95673f, -0.29098f, 13}}}},
        {"perlin",
         RlRtPerlinTable,
         4,
         256,
         {{0, {-0.00046f, -0.75272f, 0.65834f, 252}},
          {1, {0.40528f, -0.42906f, 0.80726f, 27}},
          {255, {0.49363f, -0.38339f, -0.78061f, 11}}}},
    };
    for (const TableCase &c : cases) {
        SCOPED_TRACE(c.name);
        const float *t = c.table();
        ASSERT_NE(t, nullptr);
        std::set<int> seen;
        for (int i = 0; i < 256; ++i) {
            const float *e = t + size_t(i) * size_t(c.channels);
            // The last channel holds the permutation value, such as 83 in entry 0 of the
            // gradients. Checking it against its floor first means the conversion to int drops
            // nothing.
            const float p = e[c.channels - 1];
            ASSERT_EQ(p, std::floor(p)) << i;
            seen.insert(int(p));
            double length = 0;
            // The channels before the last form the gradient, so noise2 has two components:
            // 0.82221² + 0.56919² is about 1.00001. The tolerance leaves room for such rounding.
            for (int k = 0; k < c.channels - 1; ++k)
                length += double(e[k]) * e[k];
            EXPECT_NEAR(std::sqrt(length), 1.0, 1e-4) << i;
        }
        // 256 distinct integers with lowest 0 and highest 255 can only be the full range, each
        // value once.
        EXPECT_EQ(seen.size(), 256u);
        EXPECT_EQ(*seen.begin(), 0);
        EXPECT_EQ(*seen.rbegin(), 255);
        for (const auto &[at, values] : c.rows)
            for (int k = 0; k < c.channels; ++k)
                EXPECT_EQ(t[size_t(at) * size_t(c.channels) + size_t(k)], values[size_t(k)])
                    << at << "," << k;
        // Entry 256 must equal entry 0, and 513 must equal 257, which was itself matched with
        // entry 1 earlier in the loop. The perlin table ends at 256 entries, so the loop does not
        // run for it.
        for (int i = 256; i < c.entries; ++i)
            for (int k = 0; k < c.channels; ++k)
                ASSERT_EQ(t[size_t(i) * size_t(c.channels) + size_t(k)],
                          t[size_t(i - 256) * size_t(c.channels) + size_t(k)])
                    << i;
    }
}

// The Python program: the corners of each cell from the noise grid given,
// rounded to 32-bit floats, then the edge averaging, written as floats.
constexpr const char *kPython = R"(import struct, sys
def f(x):
    return struct.unpack('f', struct.pack('f', x))[0]
grid = [[float(v) for v in line.split()] for line in open(sys.argv[1])]
t = [[[0.0] * 4 for c in range(256)] for r in range(256)]
for r in range(256):
    for c in range(256):
        t[r][c] = [f(grid[r][c]), f(grid[r][c + 1]), f(grid[r + 1][c]), f(grid[r + 1][c + 1])]
for k in range(1, 256):
    m = f((t[k][255][0] + t[k][1][0]) / 2)
    t[k][0][0] = m
    t[k - 1][0][2] = m
    m = f((t[1][k][0] + t[255][k][0]) / 2)
    t[0][k][0] = m
    t[0][k - 1][1] = m
for k in range(1, 256):
    t[k - 1][255][1] = t[k - 1][0][0]
    t[k - 1][255][3] = t[k][0][0]
    t[255][k - 1][2] = t[0][k - 1][0]
    t[255][k - 1][3] = t[0][k][0]
with open(sys.argv[2], 'w') as out:
    for r in range(256):
        for c in range(256):
            out.write(' '.join(repr(v) for v in t[r][c]) + '\n')
)";

// Tests create instances through Library, which records them so that they are destroyed even when
// a fatal check ends the test early.
class RuntimeLibraryTest : public OpenGLModuleTest
{
protected:
    void SetUp() override
    {
        // A skip or fatal failure in the base set-up merely returns here, so it has to be tested
        // before anything that needs the module.
        OpenGLModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The class the interfaces module makes at its initialise.
        if (!RlShaderClassName(kRlRtLibraryClass)) {
            // Made only when absent, since creating instances by name needs the class to be there
            // already.
            ASSERT_EQ(LiShaderClassCreate(kRlRtLibraryClass, "realtime libs"), 0u);
        }
        for (LtStatus (*construct)() :
             {rls_RLD_wood_rtlib, rls_RLD_simple_noise2_rtlib, rls_RLD_noise3_rtlib, rls_RLD_noise2_rtlib,
              rls_RLD_perlin_noise_rtlib, rls_RLD_simple_noise_rtlib, rls_RLD_noise_rtlib})
            ASSERT_EQ(construct(), 0u);
    }
    // The instances go before the base tear-down, while the module they belong to is still set up.
    void TearDown() override
    {
        for (LtShader shader : m_shaders)
            LiShaderDestroy(shader);
        OpenGLModuleTest::TearDown();
    }
    // A failure is recorded but null is still returned, as a fatal check cannot be used in a
    // function that returns a value; callers have to test the result.
    LtShader Library(const char *name)
    {
        LtShader shader = LiShaderCreate(kRlRtLibraryClass, name);
        EXPECT_NE(shader, nullptr) << name;
        if (shader)
            m_shaders.push_back(shader);
        return shader;
    }
    // Instances still to be destroyed at tear-down. A test that destroys one itself must take it
    // out first, or it would be destroyed twice.
    std::vector<LtShader> m_shaders;
};

TEST_F(RuntimeLibraryTest, TheSimpleNoise2TableIsTheEdgeAveragingOfTheKitsNoise)
{
    char folder[] = "/tmp/snoise2.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string grid = std::string(folder) + "/grid.txt", out = std::string(folder) + "/table.txt",
                      script = std::string(folder) + "/table.py";
    {
        std::ofstream g(grid);
        // Seventeen significant digits bring a double back from text unchanged, so the comparison
        // does not measure lost digits.
        g.precision(17);
        // 257 points each way, because the last of the 256 cells also reads the row and column
        // after it. The step is 30 / 256, so the grid runs from 0 to 30 on both axes.
        for (int r = 0; r <= 256; ++r) {
            for (int c = 0; c <= 256; ++c)
                g << LiNoise2(c * 0.1171875, r * 0.1171875) << (c < 256 ? ' ' : '\n');
        }
        // The unnamed stream closes at the end of this statement, so the script is complete before
        // python3 starts.
        std::ofstream(script) << kPython;
    }
    std::string why;
    const int status = TkTestRunProgram({"python3", script, grid, out}, &why);
    // Read before the files are removed. If the program did not run, this stays empty and the
    // status check below ends the test first.
    std::vector<double> expected;
    {
        std::ifstream in(out);
        double v = 0;
        while (in >> v)
            expected.push_back(v);
    }
    for (const std::string &path : {grid, out, script})
        unlink(path.c_str());
    rmdir(folder);
    // A machine without python3 skips the test, while a script that starts and fails is an error.
    if (status == -1)
        GTEST_SKIP() << "python3 cannot be run here";
    ASSERT_EQ(status, 0) << why;
    ASSERT_EQ(expected.size(), size_t(256) * 256 * 4);
    // The caller owns this table and frees it at the end of the test.
    float *table = RlRtSimpleNoise2Compute();
    ASSERT_NE(table, nullptr);
    // Differences are counted so that a wrong table gives one message instead of up to 262144.
    size_t differing = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        differing += std::fabs(double(table[i]) - expected[i]) > 1e-12;
    EXPECT_EQ(differing, 0u);
    // It tiles: a cell's right and upper corners are the next row's and
    // column's first, across the table's last column and row too.
    auto at = [&](int r, int c, int k) { return table[(size_t(r) * 256 + size_t(c)) * 4 + size_t(k)]; };
    // k - 1 runs from 0 to 254, the span the script's last loop fills. For k = 1, channel 1 of
    // cell (0, 255) must equal channel 0 of cell (0, 0).
    for (int k = 1; k < 256; ++k) {
        EXPECT_EQ(at(k - 1, 255, 1), at(k - 1, 0, 0)) << k;
        EXPECT_EQ(at(255, k - 1, 2), at(0, k - 1, 0)) << k;
    }
    LiDeallocate(table);
}

TEST_F(RuntimeLibraryTest, EachLibraryHandsItsTableAsAFloatRectangleAndCarriesItsFunctions)
{
    const struct
    {
        const char *name, *uniform;
        // A width of 514 or 256 with height 1 is a table laid out as a single row; the simple
        // noise2 table is the one square here.
        LtNat32 width, height, format;
        std::vector<const char *> functions;
    } cases[] = {
        {"RLD wood", "rld_wood3_LUT", 514, 1, 1, {"rld_woodnoise", "rld_wood"}},
        {"RLD simple noise2",
         "rld_snoise2_LUT",
         256,
         256,
         1,
         {"rld_snoise2", "rld_sturbulence2", "rld_fractalcurve", "rld_srough2"}},
        {"RLD noise3", "rld_noise3_LUT", 514, 1, 1, {"rld_noise3", "rld_turbulence3", "rld_rough3"}},
        {"RLD noise2", "rld_noise2_LUT", 514, 1, 0, {"rld_noise2", "rld_turbulence2"}},
        {"RLD perlin noise",
         "rld_perlin_noise_LUT",
         256,
         1,
         1,
         {"GLATTICE", "rld_perlin3", "rld_perlin2", "rld_perlin1"}},
        {"RLD simple noise", "rld_simple_noise_LUT", 256, 1, 1, {"rld_simple_noise3", "rld_simple_noise2"}},
        {"RLD noise", "rld_noise3_LUT", 514, 1, 1, {"rld_noise3", "rld_noise2", "rld_noise1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LtShader shader = Library(c.name);
        ASSERT_NE(shader, nullptr);
        // The description is reached through the instance's own data, so this also shows that
        // creating an instance fills it in.
        RlTextureInfo *info = RlRtLibraryDescription(RlShaderGetDataFast(shader));
        ASSERT_NE(info, nullptr);
        EXPECT_NE(info->data, nullptr);
        EXPECT_EQ(info->kind, 4u);
        EXPECT_EQ(info->format, c.format);
        EXPECT_EQ(info->component, 1u);
        EXPECT_EQ(info->width, c.width);
        EXPECT_EQ(info->height, c.height);
        EXPECT_EQ(info->minFilter, 0u);
        EXPECT_EQ(info->magFilter, 0u);
        EXPECT_EQ(info->wrapS, 1u);
        EXPECT_EQ(info->wrapT, 1u);
        EXPECT_EQ(info->mipmaps, 0u);
        LtData text{};
        ASSERT_EQ(RlShaderGetOpenGLEntry(shader, 100, &text), 0u);
        // Fatal, because building a string from a null pointer is undefined.
        ASSERT_NE(text.value.ptr, nullptr);
        const std::string cg = static_cast<const char *>(text.value.ptr);
        // The leading space and the bracket make the whole name match: looking for rld_wood does
        // not stop at rld_woodnoise.
        for (const char *f : c.functions)
            EXPECT_NE(cg.find(std::string(" ") + f + "("), std::string::npos) << f;
        EXPECT_NE(cg.find(c.uniform), std::string::npos);
        // One private uniform: a texture of Cg programs only.
        RlParameter **uniforms = nullptr;
        LtNat32 count = 0;
        // The mask 0x800 picks out the uniform, whose flags, checked below, are 0xB00 = 0x800 +
        // 0x200 + 0x100.
        ASSERT_EQ(RlShaderUniformsCollect(shader, 0x800, &uniforms, &count), 0u);
        ASSERT_EQ(count, 1u);
        LtData d{};
        ASSERT_EQ(LiParameterEnquire(uniforms[0], 2, &d), 0u);
        EXPECT_STREQ(d.value.str, c.uniform);
        ASSERT_EQ(LiParameterEnquire(uniforms[0], 0, &d), 0u);
        EXPECT_EQ(d.value.n32, 0xB00u);
        // The list is released after the last enquiry, since the uniform is reached through it.
        RlUniformListFree(uniforms);
    }
    // The wood reads P and writes Co.
    LtShader wood = Library("RLD wood");
    ASSERT_NE(wood, nullptr);
    ASSERT_EQ(LiShaderReset(wood), 0u);
    LtNat32 flags = 0;
    LiShaderGetFlags(wood, 7, &flags);
    // Two bits, 0x20 and 0x04; the program test below expects the same pair once a program has
    // taken the wood library.
    EXPECT_EQ(flags, 0x24u);
}

TEST_F(RuntimeLibraryTest, TwoSimpleNoise2InstancesShareOneTableThatOutlivesTheFirst)
{
    LtShader first = Library("RLD simple noise2"), second = Library("RLD simple noise2");
    ASSERT_TRUE(first && second);
    const RlTextureInfo *a = RlRtLibraryDescription(RlShaderGetDataFast(first));
    const RlTextureInfo *b = RlRtLibraryDescription(RlShaderGetDataFast(second));
    ASSERT_TRUE(a && b);
    ASSERT_NE(a->data, nullptr);
    EXPECT_EQ(a->data, b->data);
    const float *table = static_cast<const float *>(b->data);
    // With two instances recorded, size - 2 is index 0, the first one. It leaves the list before
    // it is destroyed, so tear-down does not meet it again.
    m_shaders.erase(m_shaders.begin() + long(m_shaders.size() - 2));
    LiShaderDestroy(first);
    // The other instance still reads its table.
    EXPECT_EQ(RlRtSimpleNoise2Current(), table);
    // Going through all 262144 floats touches the whole table, not just its address, after the
    // first instance is gone.
    double sum = 0;
    for (size_t i = 0; i < size_t(256) * 256 * 4; ++i)
        sum += table[i];
    EXPECT_TRUE(std::isfinite(sum));
    m_shaders.pop_back();
    LiShaderDestroy(second);
    // The table lasts as long as its last user: once both instances are destroyed there is no
    // current table.
    EXPECT_EQ(RlRtSimpleNoise2Current(), nullptr);
}

TEST_F(RuntimeLibraryTest, AProgramListsEachLibraryOnceAndTheLibrariesAreMadeOnce)
{
    RlOpenGLProgramText first{}, second{};
    // A repeated name, two names that add no library and the closing null: five names leave two
    // libraries, and the call still returns 0.
    const char *const names[] = {"RLD noise3", "RLD noise3",  "RLD dump source",
                                 "RLD wood",   "RLD missing", nullptr};
    ASSERT_EQ(RlOpenGLProgramLibrariesAdd(&first, names), 0u);
    std::vector<const RlOpenGLProgramLibrary *> listed;
    for (const RlOpenGLProgramLibraryNode *n = first.libraries; n; n = n->next)
        listed.push_back(n->library);
    ASSERT_EQ(listed.size(), 2u);
    // The list runs against the order of the names: the wood is named after noise3 but stands in
    // front.
    EXPECT_STREQ(listed[0]->name, "RLD wood");
    EXPECT_STREQ(listed[1]->name, "RLD noise3");
    EXPECT_EQ(first.flags & 0x24u, 0x24u);
    const RlOpenGLProgramLibrary *noise = listed[1];
    ASSERT_EQ(noise->parameterCount, 1u);
    // The parameter's name has the prefix lib_0, whereas the program text checked below declares
    // the sampler without it.
    EXPECT_STREQ(noise->parameters[0].uniformName, "lib_0rld_noise3_LUT");
    EXPECT_STREQ(noise->parameters[0].cgType, "samplerRECT");
    ASSERT_NE(noise->text, nullptr);
    // Another program takes the same library.
    const char *const again[] = {"RLD noise3", nullptr};
    ASSERT_EQ(RlOpenGLProgramLibrariesAdd(&second, again), 0u);
    ASSERT_NE(second.libraries, nullptr);
    // The same pointer, not an equal copy: the second program takes the library made for the
    // first.
    EXPECT_EQ(second.libraries->library, noise);
    // Written once each into the program.
    first.flags |= kRlGpuCo;
    ASSERT_EQ(RlOpenGLFragmentProgramGenerate(&first), 0u);
    const std::string text = first.buffer;
    size_t count = 0;
    // The full signature with its parameter type matches the definition and not calls; searching
    // on from at + 1 finds any repeat.
    for (size_t at = text.find("float rld_noise3(float3 vec)"); at != std::string::npos;
         at = text.find("float rld_noise3(float3 vec)", at + 1))
        ++count;
    EXPECT_EQ(count, 1u);
    EXPECT_NE(text.find("samplerRECT  rld_noise3_LUT;\n"), std::string::npos);
    EXPECT_NE(text.find("samplerRECT  rld_wood3_LUT;\n"), std::string::npos);
    // Both lists are freed after the last use of the library pointers taken from them. The
    // generated text is a separate allocation, which the test frees itself.
    RlOpenGLProgramLibraryListFree(&first);
    RlOpenGLProgramLibraryListFree(&second);
    LiDeallocate(first.buffer);
}

TEST(ProgramLightKinds, EachLightNameHasItsKind)
{
    // Goniometric lights share kind 2 with point lights; an unlisted name such as area and a null
    // name both give -1.
    const std::pair<const char *, LtInt32> cases[] = {{"ambient", 0},     {"distant", 1}, {"point", 2},
                                                      {"goniometric", 2}, {"spot", 3},    {"eye", 4},
                                                      {"sun", 5},         {"area", -1},   {nullptr, -1}};
    for (const auto &[name, kind] : cases)
        EXPECT_EQ(RlOpenGLProgramLightKindOf(name), kind) << (name ? name : "none");
}

} // namespace

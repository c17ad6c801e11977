// The constructor under memory exhaustion: the n-th allocation failing,
// for every n until a run needs no more, gives 0x20000006 and leaves no
// prototype of that class and name; nothing it made leaks (the sanitized
// build checks). The program links the kit's allocator wrapped, so a test
// can make one allocation fail.
#include "LiteFixture.h"

#include <cstddef>

namespace
{

long g_countdown = 0;

} // namespace

extern "C" void *__real_LiAllocate(size_t size);

// Passes every allocation on, but the one a test armed.
extern "C" void *__wrap_LiAllocate(size_t size)
{
    if (g_countdown > 0 && --g_countdown == 0)
        return nullptr;
    return __real_LiAllocate(size);
}

namespace
{

class AllocationFailureTest : public SuperLiteTest
{};

TEST_F(AllocationFailureTest, EveryFailedAllocationLeavesNoPrototype)
{
    const struct
    {
        const char *name;
        LtNat32 shaderClass;
        LtStatus (*constructor)();
        long building;
    } cases[] = {{"wrapped brick", 0x50001, rls_wrapped_brick_colour, 100},
                 {"wrapped grid", 0x50001, rls_wrapped_grid_colour, 100},
                 {"wrapped square", 0x50003, rls_wrapped_square_transparency, 80},
                 {"chrome", 0x50001, rls_chrome_colour, 30}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        long n = 1;
        for (; n < 10000; ++n) {
            g_countdown = n;
            const LtStatus status = c.constructor();
            const bool failed = g_countdown == 0;
            g_countdown = 0;
            if (Prototype(c.name, c.shaderClass)) {
                // Registered: the run needed fewer than n allocations, or
                // the one that failed was of the declaration's last step
                // (its entries and GPU code), whose results do not fail
                // the shader.
                EXPECT_EQ(status, 0u) << n;
                break;
            }
            EXPECT_TRUE(failed) << "allocation " << n;
            EXPECT_EQ(status, 0x20000006u) << "allocation " << n;
        }
        // Every allocation of the names, arguments, constraints, histories,
        // uniforms and the prototype itself came before.
        EXPECT_GT(n, c.building) << "the constructor allocates";
    }
}

} // namespace

// The chrome environment failing to build for one instance: that instance
// holds no share of it, so ending it never releases the table another
// instance built afterwards (the sanitized build sees no stale read and no
// leak).
TEST_F(AllocationFailureTest, AChromeInstanceWithoutTheTableNeverReleasesAnothersTable)
{
    ASSERT_EQ(rls_chrome_2D_reflectance(), 0u);
    bool injected = false;
    for (long n = 1; n < 200 && !injected; ++n) {
        g_countdown = n;
        LtShader first = LiShaderCreate(0x50002, "chrome 2D");
        const bool failed = g_countdown == 0;
        g_countdown = 0;
        if (!first)
            continue;
        if (failed && RlChromeTableTexel(0, 0, 0) < 0) {
            injected = true;
            LtShader second = LiShaderCreate(0x50002, "chrome 2D");
            ASSERT_NE(second, nullptr);
            const double texel = RlChromeTableTexel(57, 3, 2);
            EXPECT_GE(texel, 0.15);
            EXPECT_EQ(LiShaderDestroy(first), 0u);
            EXPECT_EQ(RlChromeTableTexel(57, 3, 2), texel);
            EXPECT_EQ(LiShaderDestroy(second), 0u);
            EXPECT_EQ(RlChromeTableTexel(57, 3, 2), -1);
        } else {
            EXPECT_EQ(LiShaderDestroy(first), 0u);
        }
    }
    EXPECT_TRUE(injected);
}

// The same for the textured brick's random table.
TEST_F(AllocationFailureTest, ATexturedBrickWithoutTheTableNeverReleasesAnothersTable)
{
    ASSERT_EQ(rls_wrapped_textured_brick_colo(), 0u);
    bool injected = false;
    for (long n = 1; n < 200 && !injected; ++n) {
        g_countdown = n;
        LtShader first = LiShaderCreate(0x50001, "wrapped textured brick");
        const bool failed = g_countdown == 0;
        g_countdown = 0;
        if (!first)
            continue;
        if (failed && RlTexturedBrickRandomValue(0) < 0) {
            injected = true;
            LtShader second = LiShaderCreate(0x50001, "wrapped textured brick");
            ASSERT_NE(second, nullptr);
            const double value = RlTexturedBrickRandomValue(5);
            EXPECT_GE(value, 0);
            EXPECT_EQ(LiShaderDestroy(first), 0u);
            EXPECT_EQ(RlTexturedBrickRandomValue(5), value);
            EXPECT_EQ(LiShaderDestroy(second), 0u);
            EXPECT_EQ(RlTexturedBrickRandomValue(5), -1);
        } else {
            EXPECT_EQ(LiShaderDestroy(first), 0u);
        }
    }
    EXPECT_TRUE(injected);
}

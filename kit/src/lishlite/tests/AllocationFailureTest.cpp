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

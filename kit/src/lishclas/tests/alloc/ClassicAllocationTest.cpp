// The classic library's constructors under memory exhaustion, in the
// program that links the kit's objects with the allocator wrapped: each
// constructor run again with its n-th allocation failing, for every n
// until a run needs no more. A run that met the failure answers a failure
// status and leaves no prototype; the run without one registers it.
#include "AllocationCountdown.h"
#include "KitHost.h"
#include "cl_bgnds.h"
#include "cl_decal.h"
#include "cl_envrf.h"
#include "cl_fglit.h"
#include "cl_floor.h"
#include "cl_fresn.h"
#include "cl_gfog.h"
#include "cl_granite.h"
#include "cl_mirmp.h"
#include "cl_projl.h"
#include "cl_sunlt.h"
#include "cl_wood.h"
#include "lishaddb.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

class ClassicAllocationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(InstallHostModules(Modules::NoOpenGL), 0u);
    }
    void TearDown() override
    {
        g_allocationCountdown = 0;
        LiSystemTerminate();
    }
};

struct Constructor
{
    LtStatus (*make)(void);
    LtNat32 shaderClass;
    const char *name;
};

const Constructor kConstructors[] = {
    {rls_wrapped_mirror_map_reflecta, 0x50002, "wrapped mirror map"},
    {rls_environment_reflectance, 0x50002, "environment"},
    {rls_dielectric_reflectance, 0x50002, "dielectric"},
    {rls_decal_reflectance, 0x50002, "decal"},
    {rls_conductor_reflectance, 0x50002, "conductor"},
    {rls_sun_light, 0x50008, "sun"},
    {rls_projector_light, 0x50008, "projector"},
    {rls_wrapped_wood_floor_colour, 0x50001, "wrapped wood floor"},
    {rls_wood_colour, 0x50001, "wood"},
    {rls_wrapped_oak_floor_colour, 0x50001, "wrapped oak floor"},
    {rls_oak_colour, 0x50001, "oak"},
    {rls_wrapped_pine_floor_colour, 0x50001, "wrapped pine floor"},
    {rls_pine_colour, 0x50001, "pine"},
    {rls_wrapped_maple_floor_colour, 0x50001, "wrapped maple floor"},
    {rls_maple_colour, 0x50001, "maple"},
    {rls_granite_colour, 0x50001, "granite"},
    {rls_decal_colour, 0x50001, "decal"},
    {rls_wrapped_cherry_floor_colour, 0x50001, "wrapped cherry floor"},
    {rls_cherry_colour, 0x50001, "cherry"},
    {rls_wrapped_birch_floor_colour, 0x50001, "wrapped birch floor"},
    {rls_birch_colour, 0x50001, "birch"},
    {rls_ground_fog_foreground, 0x50006, "ground fog"},
    {rls_fog_light_foreground, 0x50006, "fog light"},
    {rls_environment_background, 0x50007, "environment"},
    {rls_two_planes_background, 0x50007, "two planes"},
    {rls_ray_cube_background, 0x50007, "ray cube"},
};

// Takes the prototype out of the database and frees it.
void Remove(LtShaderPrototype p)
{
    ASSERT_EQ(LiShaderPrototypeUnregister(p), 0u);
    EXPECT_EQ(LiShaderPrototypeDestroyInstance(p), 0u);
}

} // namespace

TEST_F(ClassicAllocationTest, AFailedAllocationLeavesNoPrototypeAndAFailureStatus)
{
    for (const Constructor &c : kConstructors) {
        SCOPED_TRACE(c.name);
        // The kit's built-in registration made it at the start.
        LtShaderPrototype made = LiShaderPrototypeFindFromName(c.shaderClass, c.name);
        ASSERT_NE(made, nullptr);
        const LtNat32 arguments = RlShaderPrototypeGetArgCount(made);
        ASSERT_NO_FATAL_FAILURE(Remove(made));
        ASSERT_EQ(LiShaderPrototypeFindFromName(c.shaderClass, c.name), nullptr);
        long n = 1, refused = 0;
        for (; n < 100000; ++n) {
            g_allocationCountdown = n;
            const LtStatus status = c.make();
            const bool reached = g_allocationCountdown == 0;
            g_allocationCountdown = 0;
            LtShaderPrototype now = LiShaderPrototypeFindFromName(c.shaderClass, c.name);
            if (!reached) {
                EXPECT_EQ(status, 0u);
                ASSERT_NE(now, nullptr);
                EXPECT_EQ(RlShaderPrototypeGetArgCount(now), arguments);
                break;
            }
            // Either the failure was met and answered with nothing left, or
            // an allocation the construction can do without failed and the
            // prototype stands whole.
            if (status & 2) {
                ++refused;
                EXPECT_EQ(now, nullptr) << "allocation " << n << " status " << std::hex << status;
                if (now) {
                    ASSERT_NO_FATAL_FAILURE(Remove(now));
                }
            } else {
                EXPECT_EQ(status, 0u) << "allocation " << n;
                ASSERT_NE(now, nullptr) << "allocation " << n;
                EXPECT_EQ(RlShaderPrototypeGetArgCount(now), arguments) << "allocation " << n;
                ASSERT_NO_FATAL_FAILURE(Remove(now));
            }
        }
        std::printf("[ figures  ] %s: %ld allocations, %ld failures answered\n", c.name, n - 1, refused);
        EXPECT_GT(n, 10) << "the constructor allocates";
        EXPECT_GT(refused, 0) << "failures are answered";
        EXPECT_NE(LiShaderPrototypeFindFromName(c.shaderClass, c.name), nullptr);
    }
}

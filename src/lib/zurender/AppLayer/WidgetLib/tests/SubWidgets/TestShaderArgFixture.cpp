// The fixture's arguments have the value types the controls' tests rely on.
#include "ShaderArgFixture.h"
#include "sn_shidx.h"

// Prints the type and value read back for chosen arguments of three fixture shaders, then writes
// two of granite's arguments and prints them again. The values go to standard output without being
// asserted. What can fail the test is a null entity or a nonzero status from one of the two
// writes.
TEST_F(WidgetLibTest, ArgumentsHaveTheirTypes)
{
    std::printf("name %s shader %p %p\n", LiShaderIndexGetString(3081), (void *)LiShaderCreateByIndex(0, 41),
                (void *)LiShaderCreateByIndex(0, 3081));
    _LtEntity *granite = ShaderArgFixture::Make(ShaderArgFixture::kGranite);
    ASSERT_NE(granite, nullptr);
    for (unsigned a : {3082u, 3083u, 3084u, 3095u}) {
        // Both d and i32 are printed because v.type decides which of them holds the value.
        LtData v = ShaderArgFixture::Get(granite, a);
        std::printf("%u type %u d %g i %d\n", a, v.type, v.value.d, v.value.i32);
    }
    _LtEntity *st = ShaderArgFixture::Make(ShaderArgFixture::kStLayout);
    ASSERT_NE(st, nullptr);
    for (unsigned a : {1215u, 1224u}) {
        LtData v = ShaderArgFixture::Get(st, a);
        std::printf("%u type %u n %u\n", a, v.type, v.value.n32);
    }
    _LtEntity *wood = ShaderArgFixture::Make(ShaderArgFixture::kWood);
    ASSERT_NE(wood, nullptr);
    for (unsigned a : {29u, 3000u}) {
        LtData v = ShaderArgFixture::Get(wood, a);
        std::printf("%u type %u %g %g %g\n", a, v.type, v.value.v[0], v.value.v[1], v.value.v[2]);
    }
    EXPECT_EQ(ShaderArgFixture::SetReal(granite, 3082, 2.5), 0u);
    std::printf("after %g\n", ShaderArgFixture::Get(granite, 3082).value.d);
    // The second write goes through LfShaderArgSet itself, with a whole number in place of the
    // real that SetReal takes.
    LtData seed = RlDataNat32(7, 1);
    EXPECT_EQ(LfShaderArgSet(granite, 3095, seed), 0u);
    std::printf("seed %d\n", ShaderArgFixture::Get(granite, 3095).value.i32);
    LiEntityDestroy(granite);
    LiEntityDestroy(st);
    LiEntityDestroy(wood);
}

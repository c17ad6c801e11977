// A scene's preview in a kit without the image driver: the driver module's
// lookup (its stand-in here, holding no driver) finds no "lidrvimg", so the
// preview is refused and nothing is made.
#include "StoredClassFixture.h"

#include "FakeImageDrivers.h"
#include "sn_api.h"

namespace
{

using ScenesWithoutDrivers = StoredClassTest;

TEST_F(ScenesWithoutDrivers, WithoutAnImageDriverThePreviewIsRefused)
{
    ASSERT_TRUE(FakeImageDrivers().empty());
    LtEntity scene = LiEntityCreateScene("Scene");
    const LtNat32 live = RlEntityLiveCount();
    EXPECT_EQ(LiEntityAction(scene, 0x8001, nullptr), 0x20000012u);
    LtData out{};
    EXPECT_EQ(LiEntityGetVariable(scene, 0x8040, &out), 0u);
    EXPECT_EQ(out.value.ptr, nullptr);
    EXPECT_EQ(RlEntityLiveCount(), live);
    LiEntityDestroy(scene);
}

} // namespace

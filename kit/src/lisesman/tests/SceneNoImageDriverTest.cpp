// A scene's preview in a kit without the image driver: the driver module's
// "lidrvimg" is built in and cannot be destroyed, so it goes by another
// name while the session manager starts (HideImageDriverEntry). The lookup
// finds no "lidrvimg" and the preview's view goes through the current
// driver instead, which the driver module always has (the null driver at
// least): the preview is made and no entity is left behind.
#include "StoredClassFixture.h"

#include "SessionDrivers.h"
#include "sn_api.h"

namespace
{

class ScenesWithoutDrivers : public StoredClassTest
{
protected:
    std::vector<LtEntryFunc> Modules() const override
    {
        std::vector<LtEntryFunc> modules = StoredClassTest::Modules();
        modules.insert(modules.end() - 1, HideImageDriverEntry);
        return modules;
    }
};

TEST_F(ScenesWithoutDrivers, WithoutAnImageDriverThePreviewGoesThroughTheCurrentDriver)
{
    ASSERT_EQ(LiDriverFindFromName("lidrvimg"), nullptr);
    ASSERT_EQ(LiDriverSet(LiDriverFindFromName("lidrvnul")), 0u);
    LtEntity scene = LiEntityCreateScene("Scene");
    const LtNat32 live = RlEntityLiveCount();
    EXPECT_EQ(LiEntityAction(scene, 0x8001, nullptr), 0u);
    LtData out{};
    EXPECT_EQ(LiEntityGetVariable(scene, 0x8040, &out), 0u);
    ASSERT_NE(out.value.ptr, nullptr);
    const auto *preview = static_cast<LtImage>(out.value.ptr);
    EXPECT_GT(preview->width, 0u);
    EXPECT_GT(preview->height, 0u);
    EXPECT_EQ(LiDriverGet(), LiDriverFindFromName("lidrvnul")) << "the current driver is kept";
    EXPECT_EQ(RlEntityLiveCount(), live);
    LiEntityDestroy(scene);
}

} // namespace

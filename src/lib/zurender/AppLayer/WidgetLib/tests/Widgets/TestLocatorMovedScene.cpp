// The interactive locator's Plan and Side views of a scene and of the same
// scene moved by (1000, 0, 0), rendered by the kit's image driver: the two
// pictures agree to within 1 % of their pixels, because both views are
// built from directions, never from points taken as directions.
#include "CWidgets/PreviewTestSupport.h"

#include "../CWidgets/LocatorTestSupport.h"

#include "RoadScene.h"
#include "Widgets/LcEntityLocatorInteractive.h"
#include "Widgets/LcWidgetEntityLocatorInteractive.h"
#include "Widgets/LcWidgetPreviewInteractive.h"
#include "lidriver.h"
#include "ligeom.h"
#include "liview.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace
{
constexpr LtNat32 kSetPrimitives = 0xC08007, kOwnedModelList = 36, kRenderAction = 0xB08001,
                  kFullRender = 0x840000, kScanLine = 0x170001;
// The edge of the square picture in pixels, which makes 96 * 96 = 9216 pixels.
constexpr int kSize = 96;

// A sphere of radius 12 at the origin and a box of edge 10 beside it, all
// moved by dx.
std::vector<RoadMesh> Scene(double dx)
{
    RoadMesh sphere = RoadSphere(24, 12), box = RoadBox();
    // Positions lie flat as x, y, z, so i % 3 == 0 picks the x values, the only ones moved. With
    // dx 1000, an x of 0.5 becomes 6 + 1000 = 1006, while a y of 0.5 becomes 6.
    for (size_t i = 0; i < sphere.positions.size(); ++i)
        sphere.positions[i] = sphere.positions[i] * 12 + (i % 3 == 0 ? dx : 0);
    // The box is shifted by a further 10 in x to stand beside the sphere: an x of 0.5 becomes 15,
    // or 1015 in the moved scene.
    for (size_t i = 0; i < box.positions.size(); ++i)
        box.positions[i] = box.positions[i] * 10 + (i % 3 == 0 ? dx + 10 : 0);
    return {sphere, box};
}

class LocatorMovedScene : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        ASSERT_TRUE(InstallWindowDriver());
        LfApp()->SetMetrics(6, 1);
        session = LiEntityCreateSession("moved", nullptr);
        LiSessionSet(session);
        light = LocatorLights::Make(LocatorLights::kDistant);
        parent.resize(420, 300);
        parent.show();
    }
    void TearDown() override
    {
        // A render may still be reading the scene, so it is waited for before anything is
        // destroyed. The widget and its deferred deletions follow, and the light and session go
        // last because the widget was showing them.
        if (LfApp()->GetRenderer())
            LfApp()->WaitForRenderer();
        widget.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LiEntityDestroy(light);
        LiEntityDestroy(session);
        WidgetLibTest::TearDown();
    }
    // The scene, camera and light, all moved by dx.
    void Place(double dx)
    {
        LtReference *list = nullptr;
        for (const RoadMesh &mesh : Scene(dx))
            if (_LtPrimitive *p = RoadPrimitive(mesh))
                list = LiPrimitiveReferenceAppend(list, LiPrimitiveReferenceCreate(p));
        LtData arguments[3] = {RlDataNat32(kOwnedModelList), RlDataNat32(0), RlDataPointer(list)};
        // Bit 2 of the result is taken as failure here, as in the other checks in this fixture;
        // the remaining bits are ignored.
        ASSERT_EQ(LiEntityAction(session, kSetPrimitives, arguments) & 2, 0u);
        LtView camera = LiViewCreate();
        // The two points move with dx but the up vector does not, because it is a direction.
        // Adding dx to it would tilt the camera and change the picture.
        const double from[3] = {dx + 40, -60, 30}, to[3] = {dx + 2, 1, 0}, up[3] = {0, 0, 1};
        LiViewSetPinhole(camera, from, to, up, 2, 45);
        const LtData d = RlDataPointer(camera);
        ASSERT_EQ(LiEntitySetVariable(nullptr, 0xC0800D, &d) & 2, 0u);
        const double position[3] = {dx + 8, -9, 14}, target[3] = {dx, 0, 2};
        // Group 0 is the position and group 1 the target. Both are points and both move, so the
        // direction between them stays (-8, 9, -12) for any dx.
        for (int group = 0; group < 2; ++group) {
            LtData v{};
            v.type = LcLocatorFields::kPointType;
            for (int i = 0; i < 3; ++i)
                v.value.v[i] = group ? target[i] : position[i];
            ASSERT_EQ(LiEntitySetVariable(light, group ? 0x8049 : 0x8048, &v) & 2, 0u);
        }
        // The widget is made on the first call only, once the scene and light are in place. Later
        // calls keep the same locator, so the moved picture also shows that it follows a scene
        // that changes under it.
        if (!widget) {
            const LtData current = RlDataPointer(light);
            LiEntitySetVariable(nullptr, 0xC08807, &current);
            widget = std::make_unique<LcWidgetEntityLocatorInteractive>();
            ASSERT_EQ(widget->Create(&parent, "Locator", 0), 0u);
            locator = dynamic_cast<LcEntityLocatorInteractive *>(widget->GetWindow());
        }
        // The light is given again even though it is the same entity, because its position and
        // target have just changed.
        locator->LFM_SetEntity(light, 1);
    }
    // The preset's camera, rendered as the locator shows it (parallel, 60
    // units across).
    std::vector<unsigned char> Render(int preset)
    {
        double from[3], to[3], up[3];
        EXPECT_TRUE(locator->PresetCamera(preset, from, to, up));
        LtView camera = LiViewCreate();
        LiViewSetPinhole(camera, from, to, up, 1, 60);
        _LtEntity *view =
            LiEntityCreateSessionView(nullptr, session, LiDriverFindFromName("lidrvimg"), nullptr, camera);
        LiViewDestroy(camera);
        const LtData method = RlDataNat32(kScanLine, LtTypeEnum), size = RlDataNat32(kSize);
        LiEntitySetVariable(view, 0xB08014, &method);
        LiEntitySetVariable(view, 0xB08015, &size);
        LiEntitySetVariable(view, 0xB08016, &size);
        LtImage image = LiImageCreate();
        image->width = image->height = kSize;
        LiImageAllocateData(image);
        const LtData target = RlDataPointer(image);
        _LtDriver *driver = LiDriverFindFromName("lidrvimg");
        LiDriverSet(driver);
        // The driver must have its target image before the render action below, since that is
        // where the pixels arrive.
        LiDriverSetControl(driver, kLiControlDriverImage, &target);
        LtData arguments[1] = {RlDataNat32(kFullRender)};
        EXPECT_EQ(LiEntityAction(view, kRenderAction, arguments) & 2, 0u);
        // A stride of 0 is read as tightly packed rows of 96 * 4 = 384 bytes, which gives 36864
        // bytes in all.
        const size_t bytes = static_cast<size_t>(image->stride ? image->stride : kSize * 4) * kSize;
        // The pixels are copied out because the image, and its data with it, is destroyed before
        // the function returns.
        std::vector<unsigned char> pixels(image->data, image->data + bytes);
        LiEntityDestroy(view);
        LiImageDestroy(image);
        return pixels;
    }

    _LtEntity *session = nullptr;
    _LtEntity *light = nullptr;
    LocatorParent parent;
    std::unique_ptr<LcWidgetEntityLocatorInteractive> widget;
    LcEntityLocatorInteractive *locator = nullptr;
};

// The share of pixels (of four bytes) that differ by more than 8 in a
// byte.
double Differing(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b)
{
    // The count follows the first picture alone, so the second must be at least as long; the test
    // asserts equal sizes before calling.
    size_t differ = 0, pixels = a.size() / 4;
    for (size_t p = 0; p < pixels; ++p)
        for (int c = 0; c < 4; ++c)
            if (std::abs(int(a[4 * p + c]) - int(b[4 * p + c])) > 8) {
                ++differ;
                // One byte is enough to count the pixel, and leaving the loop keeps it from
                // counting twice. A byte going from 100 to 109 counts, from 100 to 108 does not.
                break;
            }
    // Empty pictures count as wholly different, so a render that gave nothing cannot pass as a
    // match.
    return pixels ? static_cast<double>(differ) / pixels : 1;
}

TEST_F(LocatorMovedScene, PlanAndSideShowTheSamePictureOfTheMovedScene)
{
    for (int preset : {LcEntityLocatorInteractive::kPlan, LcEntityLocatorInteractive::kSide}) {
        // The pass for the previous preset left the scene at 1000, so it is put back to the origin
        // each time.
        Place(0);
        const std::vector<unsigned char> here = Render(preset);
        Place(1000);
        const std::vector<unsigned char> moved = Render(preset);
        ASSERT_EQ(here.size(), moved.size());
        // The picture shows the scene: a good part of it differs from an
        // empty render's first pixel.
        size_t covered = 0;
        for (size_t p = 0; p + 4 <= here.size(); p += 4)
            covered += std::memcmp(&here[p], &here[0], 4) != 0;
        // Two blank pictures would agree perfectly, so the scene must first be seen. For 36864
        // bytes the limit is 9216 / 20 = 460 pixels, about 5 % of the picture.
        EXPECT_GT(covered, here.size() / 4 / 20) << preset << ": the scene is in the picture";
        // Of 9216 pixels, 92 may differ (0.00998) and 93 may not (0.01009), which leaves room for
        // rounding at the edges of shapes at the larger coordinates.
        EXPECT_LT(Differing(here, moved), 0.01) << preset;
    }
}
} // namespace

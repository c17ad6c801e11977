// Pictures of the review viewer drawn with the custom render, headless:
// a box with a module material on a plane without one.
#include "custom/CustomRenderScene.h"

#include <gtest/gtest.h>

using customtest::Scene;

TEST(ZurenderCustomRenderPictureTest, ABoxWithARedPlainMaterialIsRed)
{
    const std::string answer = customtest::RunWithModuleElements([] {
        Scene s;
        if (!s.m_ok)
            return std::string("no scene");
        s.SetView(LcNvViewPoint::eLIGHTING_NONE, LcNvViewPoint::eTEXTURED);
        s.Attach();
        if (!s.AddMaterial("Red", 1, 0, 0))
            return std::string("no material");
        ZuglImage image;
        if (!s.Draw(&image))
            return std::string("no picture");
        return Scene::Pixel(image, Scene::kSize / 2, Scene::kSize / 2);
    });
    EXPECT_EQ(answer, "(255 0 0)");
}

namespace
{

// What a command prints on its standard output and error.
std::string Output(const std::string &command)
{
    std::string text;
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return "no pipe";
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    pclose(pipe);
    return text;
}

} // namespace

// Outside the box's mask (where the box changes the viewer's own picture)
// the picture with the module is the viewer's own, pixel for pixel, under
// each lighting: the plane has no module material and is drawn the viewer's
// way, and the module's state changes do not leak into it.
TEST(ZurenderCustomRenderPictureTest, OutsideTheBoxThePictureIsTheViewersOwn)
{
    const std::string answer = customtest::RunWithModuleElements([] {
        ScratchDir dir;
        std::string text;
        for (LcNvViewPoint::Lighting lighting :
             {LcNvViewPoint::eLIGHTING_NONE, LcNvViewPoint::eLIGHTING_HEADLIGHT}) {
            Scene s, bare(0.0, 0);
            if (!s.m_ok || !bare.m_ok)
                return std::string("no scene");
            s.SetView(lighting, LcNvViewPoint::eTEXTURED);
            bare.SetView(lighting, LcNvViewPoint::eTEXTURED);
            ZuglImage own, without_box, with_module;
            if (!s.Draw(&own) || !bare.Draw(&without_box))
                return std::string("no picture");
            s.Attach();
            if (!s.AddMaterial("Red", 1, 0, 0) || !s.Draw(&with_module))
                return std::string("no module picture");
            const std::string a = dir / "own.ppm", b = dir / "module.ppm";
            Scene::WritePPM(a, own, &own, &without_box);
            Scene::WritePPM(b, with_module, &own, &without_box);
            // The box covers some pixels, and the module changes them.
            int covered = 0, changed = 0;
            for (int y = 0; y < Scene::kSize; ++y)
                for (int x = 0; x < Scene::kSize; ++x)
                    if (std::memcmp(own.GetPixel(x, y), without_box.GetPixel(x, y), 3) != 0) {
                        ++covered;
                        changed += std::memcmp(own.GetPixel(x, y), with_module.GetPixel(x, y), 3) != 0;
                    }
            text += std::to_string(covered > 500) + std::to_string(changed > covered / 2) + " AE " +
                    Output("compare -metric AE " + a + " " + b + " null:") + "; ";
        }
        return text;
    });
    EXPECT_EQ(answer, "11 AE 0; 11 AE 0; ");
}

namespace
{

// The number of changes between dark (below 128) and light pixels along
// the centre row of the picture, from the left edge of the box to its right.
int Transitions(const ZuglImage &image, int from, int to)
{
    int count = 0;
    const int y = image.GetHeight() / 2;
    int last = image.GetPixel(from, y)[0] >= 128;
    for (int x = from + 1; x < to; ++x) {
        const int light = image.GetPixel(x, y)[0] >= 128;
        count += light != last;
        last = light;
    }
    return count;
}

} // namespace

// A checkerboard image (ImageMagick's, as a JPEG, which the kit reads) on
// the box through its own texture coordinates: the squares show across it.
TEST(ZurenderCustomRenderPictureTest, ACheckerboardImageShowsItsSquaresOnTheBox)
{
    ScratchDir dir;
    const std::string file = dir / "check.jpg";
    ASSERT_EQ(Output("convert -size 256x256 pattern:checkerboard " + file), "");
    const std::string answer = customtest::RunWithModuleElements([&] {
        Scene s(0.0, 1, 384);
        if (!s.m_ok)
            return std::string("no scene");
        s.SetView(LcNvViewPoint::eLIGHTING_NONE, LcNvViewPoint::eTEXTURED);
        s.Attach();
        if (!s.AddImageMaterial("Check", file))
            return std::string("no material");
        ZuglImage image;
        if (!s.Draw(&image))
            return std::string("no picture");
        // The box's top spans the middle of the picture (about 168 pixels).
        const int n = Transitions(image, 384 / 2 - 70, 384 / 2 + 70);
        return std::string(n >= 4 ? "squares" : "no squares: " + std::to_string(n)) + " " +
               Scene::Pixel(image, 192, 192);
    });
    EXPECT_EQ(answer.substr(0, 7), "squares") << answer;
}

// The same image through a plane texture space, at the origin and a million
// units from it: the space is evaluated relative to the geometry's own
// placement, so the squares keep their precision far away.
TEST(ZurenderCustomRenderPictureTest, APlaneTextureSpaceFarFromTheOriginKeepsTheSquares)
{
    ScratchDir dir;
    const std::string file = dir / "check.jpg";
    ASSERT_EQ(Output("convert -size 256x256 pattern:checkerboard " + file), "");
    for (double offset : {0.0, 1e6}) {
        const std::string answer = customtest::RunWithModuleElements([&] {
            Scene s(offset, 1, 384);
            if (!s.m_ok)
                return std::string("no scene");
            s.SetView(LcNvViewPoint::eLIGHTING_NONE, LcNvViewPoint::eTEXTURED);
            s.Attach();
            if (!s.AddImageMaterial("Check", file) || !s.AddPlaneTextureSpace(1.0))
                return std::string("no material");
            ZuglImage image;
            if (!s.Draw(&image))
                return std::string("no picture");
            const int n = Transitions(image, 384 / 2 - 70, 384 / 2 + 70);
            return std::string(n >= 4 ? "squares" : "no squares: " + std::to_string(n)) + " " +
                   Scene::Pixel(image, 192, 192);
        });
        EXPECT_EQ(answer.substr(0, 7), "squares") << offset << ": " << answer;
    }
}

// The module's background replaces the viewer's clear while materials are
// drawn: a plain blue background fills the corner the plane leaves free;
// without the module the viewer clears in its own colour.
TEST(ZurenderCustomRenderPictureTest, TheModulesBackgroundReplacesTheViewersClear)
{
    const std::string answer = customtest::RunWithModuleElements([] {
        Scene s(0.0, 1, 96);
        if (!s.m_ok)
            return std::string("no scene");
        // Looking past the plane's edge: the top rows show the background.
        s.SetView(LcNvViewPoint::eLIGHTING_NONE, LcNvViewPoint::eTEXTURED);
        _LtEntity *blue = vistreltest::BackgroundEntity(0, 0, 1);
        const int changed = blue && LcOwVistrelElement::DeltaChangeBackground(s.m_kernel.get(), blue);
        if (blue)
            LiEntityDestroy(blue);
        LcNvNavigator *nav = s.m_viewer->GetNavigator();
        LcNvViewPoint vp = nav->GetViewPoint();
        LcNvCamera camera = vp.GetCamera();
        camera.SetPosition(LcLPos3f(0.0, 4.0, 5.0));
        vp.SetCamera(camera);
        nav->SetViewPoint(vp);
        ZuglImage own, module;
        s.Draw(&own);
        s.Attach();
        s.Draw(&module);
        // The bottom rows show the plane's far edge, drawn the viewer's way.
        return std::to_string(changed) + " " + Scene::Pixel(own, 2, 2) + " " + Scene::Pixel(module, 2, 2) +
               " " + Scene::Pixel(own, 48, 93) + Scene::Pixel(module, 48, 93);
    });
    EXPECT_EQ(answer, "1 (0 0 0) (0 0 255) (63 191 127)(63 191 127)");
}

// Giving the box a plane texture space after it was drawn with its own
// coordinates drops its cache, so that the next frame uses the space: four
// images a unit instead of one show more squares.
TEST(ZurenderCustomRenderPictureTest, ANewTextureSpaceTakesEffectAtTheNextFrame)
{
    ScratchDir dir;
    const std::string file = dir / "check.jpg";
    ASSERT_EQ(Output("convert -size 256x256 pattern:checkerboard " + file), "");
    const std::string answer = customtest::RunWithModuleElements([&] {
        Scene s(0.0, 1, 384);
        if (!s.m_ok)
            return std::string("no scene");
        s.SetView(LcNvViewPoint::eLIGHTING_NONE, LcNvViewPoint::eTEXTURED);
        s.Attach();
        if (!s.AddImageMaterial("Check", file))
            return std::string("no material");
        ZuglImage image;
        s.Draw(&image);
        const int before = Transitions(image, 384 / 2 - 70, 384 / 2 + 70);
        if (!s.AddPlaneTextureSpace(0.25))
            return std::string("no texture space");
        s.Draw(&image);
        const int after = Transitions(image, 384 / 2 - 70, 384 / 2 + 70);
        return std::string(after >= 3 * before ? "more" : "not more") + " " + std::to_string(before) + " " +
               std::to_string(after);
    });
    EXPECT_EQ(answer.substr(0, 5), "more ") << answer;
}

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

// The rendered-image export's file formats, one row each, all rendered from
// one view of the kit tests' scene (box, sphere, floor): each file is read
// by an outside tool or the kit's own reader and compared with the picture
// the same view draws into a kit image.
#include "KitTestRun.h"
#include "RoadScene.h"
#include "TkTestCommandOutput.h"

#include "export/ReZodImageExportPlugin.h"
#include "session/ZurenderSession.h"
#include "session/ZurenderStateFacade.h"
#include "export/LcOmImageExportSettings.h"

#include "name/LcOaNameDict.h"
#include "property/LcOaPropertyVector.h"
#include "string/LcUWideString.h"

#include "dr_drivr.h"
#include "ligeom.h"
#include "lidriver.h"
#include "lisesman.h"
#include "liview.h"
#include "sn_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <string>

namespace
{

constexpr int kWidth = 160, kHeight = 120;

LcUWideString Wide(const std::string &text)
{
    LcUWideString wide;
    wide.SetFromUTF8String(text.c_str());
    return wide;
}

LcOaPropertyVector Options(const char *format)
{
    LcOaPropertyVector options;
    options.AddInt32(LcOaNameDict::Find(nullptr, LcOmImageExportSettings::kWidthOption, nullptr), kWidth);
    options.AddInt32(LcOaNameDict::Find(nullptr, LcOmImageExportSettings::kHeightOption, nullptr), kHeight);
    const LcUWideString name = Wide(format);
    options.AddWideString(LcOaNameDict::Find(nullptr, LcOmImageExportSettings::kFormatOption, nullptr),
                          name.GetString());
    return options;
}

std::string Pixels(LtImage image)
{
    std::string rgb;
    for (LtNat32 y = 0; y < image->height; ++y)
        rgb.append(reinterpret_cast<const char *>(image->data + size_t{y} * image->stride),
                   size_t{image->width} * 3);
    return rgb;
}

void SavePpm(const std::string &rgb, const std::string &path)
{
    std::ofstream(path, std::ios::binary) << "P6\n" << kWidth << " " << kHeight << "\n255\n" << rgb;
}

// ImageMagick's count of pixels that differ (beyond fuzz), "" when it
// cannot compare.
std::string Differing(const std::string &a, const std::string &b, const std::string &fuzz = "")
{
    return TkTestCommandOutput("compare -metric AE " + fuzz + " '" + a + "' '" + b + "' null: 2>&1");
}

TEST(ReZodImageExportFormatsTest, EveryFileFormatHoldsTheRenderedView)
{
    ScratchDir dir;
    const std::string text = RunWithModule([&] {
        ZurenderStateFacade facade;
        ZurenderSession session(nullptr, &facade);
        LtReference *list = nullptr;
        for (const RoadMesh &mesh : {RoadBox(), RoadSphere(), RoadFloor()})
            if (_LtPrimitive *primitive = RoadPrimitive(mesh))
                list = LiPrimitiveReferenceAppend(list, LiPrimitiveReferenceCreate(primitive));
        session.SetPrimitives(list);
        RoadCamera road;
        road.width = kWidth;
        road.height = kHeight;
        _LtView *camera = RoadViewCreate(road);
        _LtDriver *imageDriver = LiDriverFindFromName("lidrvimg");
        LtEntity view =
            LiEntityCreateSessionView("room", session.GetLtSession(), imageDriver, nullptr, camera);
        LiViewDestroy(camera);
        if (!view)
            return std::string("no view");
        const LtData m = RlDataNat32(0x170001, LtTypeEnum);
        const LtData w = RlDataNat32(kWidth), h = RlDataNat32(kHeight);
        LiEntitySetVariable(view, 0xB08014, &m);
        LiEntitySetVariable(view, 0xB08015, &w);
        LiEntitySetVariable(view, 0xB08016, &h);
        // The session picture.
        LtImage image = LiImageCreate();
        image->width = kWidth;
        image->height = kHeight;
        LiImageAllocateData(image);
        const LtData target = RlDataPointer(image);
        LiDriverSet(imageDriver);
        LiDriverSetControl(imageDriver, kLiControlDriverImage, &target);
        LtData request[1] = {RlDataNat32(0x840000)};
        std::string out = "session " + std::to_string(LiEntityAction(view, 0xB08001, request)) + "\n";
        const std::string session_rgb = Pixels(image);
        LiImageDestroy(image);
        SavePpm(session_rgb, dir / "session.ppm");

        const char *formats[][2] = {{"lidrvtif", "tif"}, {"lidrvbmp", "bmp"}, {"lidrvtga", "tga"},
                                    {"lidrvps", "ps"},   {"lidrvrli", "rli"}, {"lidrvhdr", "hdr"},
                                    {"lidrvexr", "exr"}};
        for (const auto &[driver, suffix] : formats) {
            ReZodImageExportPlugin plugin;
            plugin.SetSessionView(view);
            LcOaPropertyVector options = Options(driver);
            const LcUWideString name = Wide(dir / (std::string("room.") + suffix));
            out += std::string(suffix) + " " +
                   std::to_string(plugin.Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, nullptr, nullptr,
                                                &name, &options)) +
                   plugin.GetLastError() + "\n";
        }
        // The kit's own readers for its picture file and EXR.
        if (LtImage read = LiImageRead((dir / "room.rli").c_str())) {
            out += "rli read " + std::string(Pixels(read) == session_rgb ? "same" : "differs") + "\n";
            LiImageDestroy(read);
        }
        if (LtImage read = LiImageRead((dir / "room.exr").c_str())) {
            double worst = 0;
            for (LtNat32 y = 0; y < read->height; ++y)
                for (LtNat32 i = 0; i < read->width * 3; ++i) {
                    float v;
                    std::memcpy(&v, read->data + size_t{y} * read->stride + size_t{i} * 4, 4);
                    const unsigned char b =
                        static_cast<unsigned char>(session_rgb[size_t{y} * kWidth * 3 + i]);
                    worst = std::max(worst, std::fabs(v - b / 255.0));
                }
            out += "exr read " + std::to_string(read->width) + "x" + std::to_string(read->height) +
                   " within " + std::string(worst <= 1.0 / 255 ? "a step" : std::to_string(worst)) + "\n";
            LiImageDestroy(read);
        }
        LiEntityDestroy(view);
        return out;
    });
    EXPECT_EQ(text,
              "session 0\ntif 0\nbmp 0\ntga 0\nps 0\nrli 0\nhdr 0\nexr 0\nrli read same\nexr read 160x120 "
              "within a step\n");
    for (const char *suffix : {"tif", "bmp", "tga", "hdr"}) {
        SCOPED_TRACE(suffix);
        const std::string file = dir / (std::string("room.") + suffix);
        EXPECT_EQ(TkTestCommandOutput("identify -format '%w %h' '" + file + "'"), "160 120");
        if (std::string(suffix) != "hdr") {
            EXPECT_EQ(Differing(file, dir / "session.ppm"), "0");
        }
    }
    const std::string info = TkTestCommandOutput("tiffinfo '" + (dir / "room.tif") + "' 2>&1");
    EXPECT_NE(info.find("Bits/Sample: 8"), std::string::npos) << info;
    EXPECT_NE(info.find("Photometric Interpretation: RGB color"), std::string::npos) << info;
    // The HDR values are linear: read as they stand, they are within 1 %.
    ASSERT_EQ(std::system(("convert '" + (dir / "room.hdr") + "' -set colorspace sRGB -depth 8 '" +
                           (dir / "hdr.ppm") + "'")
                              .c_str()),
              0);
    EXPECT_EQ(Differing(dir / "hdr.ppm", dir / "session.ppm", "-fuzz 1%"), "0");
    // Ghostscript's page at one pixel a point is the picture.
    ASSERT_EQ(std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -sOutputFile='" +
                           (dir / "page.ppm") + "' '" + (dir / "room.ps") + "' >/dev/null 2>&1")
                              .c_str()),
              0);
    EXPECT_EQ(Differing(dir / "page.ppm", dir / "session.ppm"), "0");
    const std::string header = TkTestCommandOutput("exrheader '" + (dir / "room.exr") + "'");
    EXPECT_NE(header.find("dataWindow (type box2i): (0 0) - (159 119)"), std::string::npos) << header;
}

} // namespace

// The rendered-image export's file formats, one row each, all rendered from
// one view of the kit tests' scene (box, sphere, floor): each file is read
// by an outside tool or the kit's own reader and compared with the picture
// the same view draws into a kit image.
#include "KitTestRun.h"
#include "RoadScene.h"
#include "TkTestCommandOutput.h"

#include "export/ReZodImageExportPlugin.h"
#include "export/ZurenderExportFormats.h"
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

#include <unistd.h>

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

// The room (box, sphere, floor) in the session, seen by a scan-line session
// view of the test's size through the image driver; null when the kit made
// no view.
LtEntity RoomView(ZurenderSession &session)
{
    LtReference *list = nullptr;
    for (const RoadMesh &mesh : {RoadBox(), RoadSphere(), RoadFloor()})
        if (_LtPrimitive *primitive = RoadPrimitive(mesh))
            list = LiPrimitiveReferenceAppend(list, LiPrimitiveReferenceCreate(primitive));
    session.SetPrimitives(list);
    RoadCamera road;
    road.width = kWidth;
    road.height = kHeight;
    _LtView *camera = RoadViewCreate(road);
    LtEntity view = LiEntityCreateSessionView("room", session.GetLtSession(),
                                              LiDriverFindFromName("lidrvimg"), nullptr, camera);
    LiViewDestroy(camera);
    if (!view)
        return nullptr;
    const LtData m = RlDataNat32(0x170001, LtTypeEnum);
    const LtData w = RlDataNat32(kWidth), h = RlDataNat32(kHeight);
    LiEntitySetVariable(view, 0xB08014, &m);
    LiEntitySetVariable(view, 0xB08015, &w);
    LiEntitySetVariable(view, 0xB08016, &h);
    return view;
}

// The view's picture rendered into a kit image, as RGB rows; the status of
// the render goes to status.
std::string SessionPicture(LtEntity view, LtStatus *status)
{
    _LtDriver *imageDriver = LiDriverFindFromName("lidrvimg");
    LtImage image = LiImageCreate();
    image->width = kWidth;
    image->height = kHeight;
    LiImageAllocateData(image);
    const LtData target = RlDataPointer(image);
    LiDriverSet(imageDriver);
    LiDriverSetControl(imageDriver, kLiControlDriverImage, &target);
    LtData request[1] = {RlDataNat32(0x840000)};
    *status = LiEntityAction(view, 0xB08001, request);
    const std::string rgb = Pixels(image);
    LiImageDestroy(image);
    return rgb;
}

TEST(ReZodImageExportFormatsTest, EveryFileFormatHoldsTheRenderedView)
{
    ScratchDir dir;
    const std::string text = RunWithModule([&] {
        ZurenderStateFacade facade;
        ZurenderSession session(nullptr, &facade);
        LtEntity view = RoomView(session);
        if (!view)
            return std::string("no view");
        LtStatus rendered = 0;
        const std::string session_rgb = SessionPicture(view, &rendered);
        std::string out = "session " + std::to_string(rendered) + "\n";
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

// Both QuickTime VR movies through the export: the panorama of the default
// controls and an object movie of one frame seen from the view's own
// camera, which is the session picture; files ffprobe reads as Motion JPEG.
TEST(ReZodImageExportFormatsTest, BothMoviesAreMadeThroughTheViewsMoviePass)
{
    ScratchDir dir;
    const std::string text = RunWithModule([&] {
        ZurenderStateFacade facade;
        ZurenderSession session(nullptr, &facade);
        LtEntity view = RoomView(session);
        if (!view)
            return std::string("no view");
        LtStatus rendered = 0;
        SavePpm(SessionPicture(view, &rendered), dir / "session.ppm");
        std::string out = "session " + std::to_string(rendered) + "\n";
        // One object frame: pan 180 turns the movie's camera, which looks
        // back at the target, round to the view's own.
        const std::pair<LtNat32, LtData> grid[] = {
            {0x500003, RlDataReal(180, LtTypeFloat)}, {0x500002, RlDataReal(180, LtTypeFloat)},
            {0x500001, RlDataReal(180, LtTypeFloat)}, {0x500004, RlDataNat32(1)},
            {0x500005, RlDataReal(0, LtTypeFloat)},   {0x500006, RlDataReal(0, LtTypeFloat)},
            {0x500007, RlDataReal(0, LtTypeFloat)},   {0x500008, RlDataNat32(1)}};
        for (const auto &[code, value] : grid)
            out += LiControlSet(code, &value) ? "control " + std::to_string(code) + " refused\n" : "";
        const struct
        {
            int format;
            const char *name;
        } movies[] = {{ZurenderExportFormats::ePANORAMIC_MOVIE, "pano.mov"},
                      {ZurenderExportFormats::eOBJECT_MOVIE, "object.mov"},
                      {ZurenderExportFormats::eOBJECT_MOVIE, "missing/object.mov"}};
        for (const auto &movie : movies) {
            ReZodImageExportPlugin plugin;
            plugin.SetSessionView(view);
            std::string told;
            plugin.SetNotifier(
                [&told](int id, const std::string &) { told = " told " + std::to_string(id); });
            plugin.SetFormatIndex(movie.format);
            plugin.SetFileName(dir / movie.name);
            plugin.EditSettings().SetWidth(kWidth);
            plugin.EditSettings().SetHeight(kHeight);
            const LcUWideString name = Wide(dir / movie.name);
            out += std::string(movie.name) + " " +
                   std::to_string(
                       plugin.Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, nullptr, nullptr, &name)) +
                   told + " " + plugin.GetLastError() + "\n";
        }
        LiEntityDestroy(view);
        return out;
    });
    EXPECT_EQ(text, "session 0\npano.mov 0 \nobject.mov 0 \nmissing/object.mov 3 told 8007 cannot write \"" +
                        (dir / "missing/object.mov") + "\": No such file or directory\n");
    const auto probe = [&](const char *name) {
        return TkTestCommandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                   "stream=codec_name,nb_read_frames -of default=noprint_wrappers=1 '" +
                                   (dir / name) + "'");
    };
    EXPECT_EQ(probe("pano.mov"), "codec_name=mjpeg\nnb_read_frames=24\n");
    EXPECT_EQ(probe("object.mov"), "codec_name=mjpeg\nnb_read_frames=1\n");
    // The object frame is the session picture, but for the JPEG coding.
    ASSERT_EQ(TkTestCommandOutput("ffmpeg -v error -y -i '" + (dir / "object.mov") + "' -frames:v 1 '" +
                                  (dir / "frame.png") + "' && identify -format '%w %h' '" +
                                  (dir / "frame.png") + "'"),
              "160 120");
    const std::string differing = Differing(dir / "frame.png", dir / "session.ppm", "-fuzz 5%");
    EXPECT_LT(std::atoi(differing.c_str()), kWidth * kHeight / 100) << differing;
    EXPECT_FALSE(std::ifstream(dir / "missing/object.mov").good());
}

// The view's movie pass hands its movie file to the movie, which closes it:
// the view then forgets it. A file the movie cannot use (a pipe cannot be
// patched) is left open, stays the view's movie file for its caller to
// close, and the movie module's own file control is put back.
TEST(ReZodImageExportFormatsTest, AMovieFileTheMovieCannotUseStaysTheCallers)
{
    ScratchDir dir;
    const std::string text = RunWithModule([&] {
        ZurenderStateFacade facade;
        ZurenderSession session(nullptr, &facade);
        LtEntity view = RoomView(session);
        if (!view)
            return std::string("no view");
        const LtData pano = RlDataNat32(0x500001, LtTypeEnum);
        LiEntitySetVariable(view, 0xB08014, &pano);
        int fds[2];
        if (pipe(fds) != 0)
            return std::string("no pipe");
        FILE *piped = fdopen(fds[1], "w");
        FILE *seekable = std::fopen((dir / "pano.mov").c_str(), "w+b");
        std::string out;
        for (FILE *file : {piped, seekable}) {
            const LtData movie = RlDataPointer(file);
            LiEntitySetVariable(view, 0xB08028, &movie);
            LtData request[1] = {RlDataNat32(0x840000)};
            const LtStatus status = LiEntityAction(view, 0xB08001, request);
            LtData kept{}, control{};
            LiEntityGetVariable(view, 0xB08028, &kept);
            LiControlGet(0x500011, &control);
            out += std::string(file == piped ? "pipe" : "file") + ((status & 2) ? " refused" : " made") +
                   (kept.value.ptr == file ? ", still the view's"
                    : kept.value.ptr       ? ", another"
                                           : ", forgotten") +
                   (control.value.ptr ? ", control holds a file" : "") + "\n";
        }
        std::fclose(piped);
        close(fds[0]);
        LiEntityDestroy(view);
        return out;
    });
    EXPECT_EQ(text, "pipe refused, still the view's\nfile made, forgotten\n");
    EXPECT_GT(std::ifstream(dir / "pano.mov", std::ios::binary | std::ios::ate).tellg(), 1000);
}

} // namespace

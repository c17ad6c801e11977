// The rendered image export over the kit as the module starts it, with the
// dock bar stood in for by FakeZurenderDialog: pictures written through the
// kit's JPEG driver are read back with ImageMagick and libjpeg's tools.
#include "KitTestRun.h"
#include "RoadScene.h"
#include "TkTestCommandOutput.h"
#include "support/FakeZurenderDialog.h"

#include "export/ReZodImageExportPlugin.h"
#include "export/ZurenderBackgroundRenderer.h"
#include "export/ZurenderExportFormats.h"
#include "session/ZurenderSession.h"
#include "session/ZurenderStateFacade.h"

#include "name/LcOaNameDict.h"
#include "property/LcOaPropertyVector.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUWideString.h"

#include "dr_drivr.h"
#include "lidriver.h"
#include "lisesman.h"
#include "ligeom.h"
#include "liview.h"
#include "sn_api.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace
{

using Status = LcOpPluginEnum::ExportStatus;

LcUWideString Wide(const std::string &text)
{
    LcUWideString wide;
    wide.SetFromUTF8String(text.c_str());
    return wide;
}

LcOaPropertyVector Options(int width, int height, const char *format)
{
    LcOaPropertyVector options;
    options.AddInt32(LcOaNameDict::Find(nullptr, LcOmImageExportSettings::kWidthOption, nullptr), width);
    options.AddInt32(LcOaNameDict::Find(nullptr, LcOmImageExportSettings::kHeightOption, nullptr), height);
    const LcUWideString name = Wide(format);
    options.AddWideString(LcOaNameDict::Find(nullptr, LcOmImageExportSettings::kFormatOption, nullptr),
                          name.GetString());
    return options;
}

// The notifications the plug-in gave, one "id text" line each.
struct Notices
{
    std::string lines;
    ReZodImageExportPlugin::Notifier Notifier()
    {
        return [this](int id, const std::string &text) { lines += std::to_string(id) + " " + text + "\n"; };
    }
};

// A background renderer that stops when asked, or never.
struct StubbornRenderer : ZurenderBackgroundRenderer
{
    explicit StubbornRenderer(bool stops) : stops(stops) {}
    bool IsRendererBusy() override { return busy; }
    void RenderCancel() override
    {
        ++cancels;
        busy = !stops;
    }
    bool stops;
    bool busy = true;
    int cancels = 0;
};

// A 640 x 480 kit image: horizontal and vertical ramps with a bright block.
LtImage Picture(LtNat32 width, LtNat32 height)
{
    LtImage image = LiImageCreate();
    if (!image)
        return nullptr;
    image->width = width;
    image->height = height;
    if (LiImageAllocateData(image) != 0) {
        LiImageDestroy(image);
        return nullptr;
    }
    for (LtNat32 y = 0; y < height; ++y)
        for (LtNat32 x = 0; x < width; ++x) {
            unsigned char *p = image->data + size_t{y} * image->stride + size_t{x} * 3;
            const bool block = x > width / 3 && x < width / 2 && y > height / 3 && y < height / 2;
            p[0] = static_cast<unsigned char>(block ? 240 : 255 * x / width);
            p[1] = static_cast<unsigned char>(block ? 230 : 255 * y / height);
            p[2] = static_cast<unsigned char>(block ? 40 : 128);
        }
    return image;
}

// The image as a binary PPM, for ImageMagick's comparison.
void SavePpm(LtImage image, const std::string &path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image->width << " " << image->height << "\n255\n";
    for (LtNat32 y = 0; y < image->height; ++y)
        for (LtNat32 x = 0; x < image->width; ++x)
            out.write(reinterpret_cast<const char *>(image->data + size_t{y} * image->stride + size_t{x} * 3),
                      3);
}

double Psnr(const std::string &a, const std::string &b)
{
    // compare prints the metric on stderr and exits 1 when the images differ.
    const std::string text =
        TkTestCommandOutput("compare -metric PSNR '" + a + "' '" + b + "' null: 2>&1; true");
    return text.empty() ? 0 : std::atof(text.c_str());
}

std::string Describe(const std::string &path)
{
    return TkTestCommandOutput("identify -format '%w %h %Q' '" + path + "' 2>/dev/null") + " / " +
           TkTestCommandOutput("rdjpgcom '" + path + "' 2>/dev/null");
}

TEST(ZurenderExportFormatsTest, TableNamesAndSizes)
{
    struct Driver
    {
        const char *name;
        int index;
    } drivers[] = {{"lidrvjpg", 2},  {"lidrvtif", 1}, {"lidrvwpp", 11}, {"lidrvtga", 0},
                   {"lidrvwin", -1}, {"", -1},        {nullptr, -1},    {"zupvbmp", -1}};
    for (const Driver &d : drivers)
        EXPECT_EQ(ZurenderExportFormats::FindByDriver(d.name), d.index) << (d.name ? d.name : "(null)");

    struct Rename
    {
        const char *name, *extension, *expected;
    } renames[] = {{"room.jpg", ".tif", "room.tif"},
                   {"room", ".tif", "room.tif"},
                   {"/a.b/room", ".jpg", "/a.b/room.jpg"},
                   {"/a/room.tar.jpg", ".bmp", "/a/room.tar.bmp"}};
    for (const Rename &r : renames)
        EXPECT_EQ(ZurenderExportFormats::ReplaceExtension(r.name, r.extension), r.expected) << r.name;

    EXPECT_TRUE(ZurenderExportFormats::IsSizeValid(1, 16384));
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{16385, 10}, std::pair{10, 1 << 30}})
        EXPECT_FALSE(ZurenderExportFormats::IsSizeValid(w, h)) << w << " x " << h;
}

// The kernel's interface: name, bits, version; no file name answers 1, no
// dock bar 4, a format plug-in outside the table 3; the current options
// name the chosen format's driver.
TEST(ReZodImageExportPluginTest, KernelInterfaceAnswers)
{
    // The format stored for the session; one outside the table is JPEG.
    for (auto [stored, index] : {std::pair{5, 5}, std::pair{99, 2}, std::pair{-1, 2}}) {
        LcUSysRegistry::SetInt32("Vistrel", "Export File Type", stored, 11);
        EXPECT_EQ(ReZodImageExportPlugin().GetFormatIndex(), index) << stored;
    }
    LcUSysRegistry::SetInt32("Vistrel", "Export File Type", 2, 11);
    ReZodImageExportPlugin plugin;
    EXPECT_STREQ(plugin.GetName(), "ReZodImageExportPlugin");
    EXPECT_EQ(plugin.GetCapBits(), 0x203u);
    EXPECT_EQ(plugin.GetVersion(), 1);
    const LcUWideString empty;
    EXPECT_EQ(plugin.Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, nullptr, nullptr, &empty), 1);
    // Without the dialog step there is no file, whatever the argument.
    const LcUWideString name = Wide("/nonexistent/x.jpg");
    EXPECT_EQ(plugin.Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, nullptr, nullptr, &name), 1);
    plugin.SetFileName("/nonexistent/chosen.jpg");
    EXPECT_EQ(plugin.Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, nullptr, nullptr, &empty), 4);

    LcOaPropertyVector unknown = Options(64, 48, "zupvbmp");
    EXPECT_EQ(plugin.Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, nullptr, nullptr, &name, &unknown), 3);
    EXPECT_NE(plugin.GetLastError().find("zupvbmp"), std::string::npos) << plugin.GetLastError();

    LcOaPropertyVector tiff = Options(800, 600, "lidrvtif");
    EXPECT_EQ(plugin.Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, nullptr, nullptr, &name, &tiff), 4);
    EXPECT_EQ(plugin.GetFormatIndex(), 1);
    EXPECT_EQ(plugin.GetFileName(), "/nonexistent/x.jpg") << "a script's export keeps the caller's name";
    LcOaPropertyVector current;
    EXPECT_EQ(plugin.GetCurrentOptions(&current), 4);
    LcOmImageExportSettings read(nullptr, 0);
    read.SetFromPropertyVector(&current);
    EXPECT_EQ(std::string(read.GetFormatPlugin()) + " " + std::to_string(read.GetWidth()) + " " +
                  std::to_string(read.GetHeight()),
              "lidrvtif 800 600");
}

// A kit picture written through the JPEG driver: 640 x 480 at quality 85,
// titled, close to the picture; the target is replaced only by a whole
// picture, and no scratch file is left in $TMPDIR.
TEST(ReZodImageExportPluginTest, WritesTheSessionPictureAsJpeg)
{
    ScratchDir dir;
    const std::string text = RunWithModule([&] {
        const std::string scratch = dir / "tmp";
        mkdir(scratch.c_str(), 0700);
        setenv("TMPDIR", scratch.c_str(), 1);
        LtImage image = Picture(640, 480);
        if (!image)
            return std::string("no image");
        SavePpm(image, dir / "picture.ppm");
        Notices notices;
        std::string error;
        const Status status = ReZodImageExportPlugin::WriteImage(
            image, ZurenderExportFormats::eJPEG, dir / "out.jpg", "T", notices.Notifier(), &error);
        // An unwritable target is told and nothing is written.
        std::string unwritable;
        const Status refused =
            ReZodImageExportPlugin::WriteImage(image, ZurenderExportFormats::eJPEG, dir / "missing/out.jpg",
                                               "T", notices.Notifier(), &unwritable);
        // TIFF goes through its own driver.
        std::string none;
        const Status tiff = ReZodImageExportPlugin::WriteImage(
            image, ZurenderExportFormats::eTIFF, dir / "out.tif", "T", notices.Notifier(), &none);
        LiImageDestroy(image);
        std::string left;
        for (const auto &entry : std::filesystem::directory_iterator(scratch))
            left += entry.path().filename().string() + " ";
        return std::to_string(int(status)) + " " + error + "|" + std::to_string(int(refused)) + " " +
               std::to_string(int(tiff)) + " " + none + " tif " +
               std::to_string(int(IsFile(dir / "out.tif"))) + "|" + notices.lines + "|left " + left;
    });
    EXPECT_EQ(text, "0 |3 0  tif 1|8007 " + (dir / "missing/out.jpg") + "\n|left ");
    EXPECT_EQ(Describe(dir / "out.jpg"), "640 480 85 / T\n");
    EXPECT_EQ(TkTestCommandOutput("compare -metric AE '" + (dir / "out.tif") + "' '" + (dir / "picture.ppm") +
                                  "' null: 2>&1"),
              "0");
    const std::string info = TkTestCommandOutput("tiffinfo '" + (dir / "out.tif") + "' 2>&1");
    EXPECT_NE(info.find("Image Width: 640 Image Length: 480"), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: 8"), std::string::npos) << info;
    EXPECT_NE(info.find("Photometric Interpretation: RGB color"), std::string::npos) << info;
    EXPECT_GE(Psnr(dir / "out.jpg", dir / "picture.ppm"), 30.0);
}

// The kit tests' scene (box, sphere, floor) rendered by each render method
// into a 640 x 480 JPEG titled "T" through a session view of the caller's
// own, and into a kit image of the same size by the image driver: the two
// pictures agree, and the scene shows in them.
TEST(ReZodImageExportPluginTest, RendersTheViewThroughTheKit)
{
    ScratchDir dir;
    struct Method
    {
        const char *name;
        LtNat32 id;
    } methods[] = {{"scanline", 0x170001}, {"raytrace", 0x880001}};
    const std::string text = RunWithModule([&] {
        ZurenderStateFacade facade;
        ZurenderSession session(nullptr, &facade);
        // The scene: a box, a sphere and a floor.
        LtReference *list = nullptr;
        for (const RoadMesh &mesh : {RoadBox(), RoadSphere(), RoadFloor()})
            if (_LtPrimitive *primitive = RoadPrimitive(mesh))
                list = LiPrimitiveReferenceAppend(list, LiPrimitiveReferenceCreate(primitive));
        std::string out = "scene " + std::to_string(session.SetPrimitives(list)) + "\n";
        RoadCamera road;
        road.width = 640;
        road.height = 480;
        for (const Method &method : methods) {
            _LtView *camera = RoadViewCreate(road);
            LtEntity view = LiEntityCreateSessionView("export", session.GetLtSession(),
                                                      LiDriverFindFromName("lidrvimg"), nullptr, camera);
            LiViewDestroy(camera);
            if (!view)
                return std::string("no view");
            const LtData m = RlDataNat32(method.id, LtTypeEnum);
            const LtData w = RlDataNat32(640), h = RlDataNat32(480);
            LiEntitySetVariable(view, 0xB08014, &m);
            LiEntitySetVariable(view, 0xB08015, &w);
            LiEntitySetVariable(view, 0xB08016, &h);
            // The session picture: the view rendered into a kit image that
            // the image driver draws into.
            LtImage image = Picture(640, 480);
            _LtDriver *imageDriver = LiDriverFindFromName("lidrvimg");
            const LtData target = RlDataPointer(image);
            LiDriverSet(imageDriver);
            LiDriverSetControl(imageDriver, kLiControlDriverImage, &target);
            LtData request[1] = {RlDataNat32(0x840000)};
            const LtStatus drawn = LiEntityAction(view, 0xB08001, request);
            // The render covers the pattern the image was made with.
            const unsigned char *block = image->data + size_t{200} * image->stride + size_t{250} * 3;
            const bool covered = !(block[0] == 240 && block[1] == 230 && block[2] == 40);
            out += std::string(method.name) + " drawn " + std::to_string(drawn) + " covered " +
                   std::to_string(covered) + " ";
            if (image->data)
                SavePpm(image, dir / (std::string(method.name) + ".ppm"));
            LiImageDestroy(image);

            ReZodImageExportPlugin plugin;
            plugin.SetSessionView(view);
            plugin.SetTitle("T");
            LcOaPropertyVector options = Options(640, 480, "lidrvjpg");
            const LcUWideString name = Wide(dir / (std::string(method.name) + ".jpg"));
            const int status =
                plugin.Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, nullptr, nullptr, &name, &options);
            out += "export " + std::to_string(status) + plugin.GetLastError() + "\n";
            LiEntityDestroy(view);
        }
        return out;
    });
    EXPECT_EQ(text, "scene 0\nscanline drawn 0 covered 1 export 0\nraytrace drawn 0 covered 1 export 0\n");
    for (const Method &method : methods) {
        const std::string jpeg = dir / (std::string(method.name) + ".jpg");
        EXPECT_EQ(Describe(jpeg), "640 480 85 / T\n") << method.name;
        EXPECT_GE(Psnr(jpeg, dir / (std::string(method.name) + ".ppm")), 30.0) << method.name;
        // The scene shows: the picture is no flat background.
        const double spread = std::atof(
            TkTestCommandOutput("identify -format '%[fx:standard_deviation]' '" + jpeg + "'").c_str());
        EXPECT_GT(spread, 0.02) << method.name;
    }
    // The two render methods give one picture of the scene: where it
    // stands out of the black sky they agree within 1 % of the pixels.
    std::string masks[2];
    for (int m = 0; m < 2; ++m) {
        masks[m] = dir / (std::string(methods[m].name) + "-mask.png");
        TkTestCommandOutput("convert '" + (dir / (std::string(methods[m].name) + ".jpg")) +
                            "' -colorspace Gray -threshold 4% '" + masks[m] + "'");
    }
    const int apart = std::atoi(
        TkTestCommandOutput("compare -metric AE '" + masks[0] + "' '" + masks[1] + "' null: 2>&1").c_str());
    EXPECT_LT(apart, 640 * 480 / 100);
    const double covered =
        std::atof(TkTestCommandOutput("convert '" + masks[0] + "' -format '%[fx:mean]' info:").c_str());
    EXPECT_GT(covered, 0.1) << "the scene covers a good part of the picture";
}

// The dock bar's stand-in, counting the renders it is asked to prepare.
struct CountingDockBar : FakeZurenderDialog
{
    CountingDockBar() : FakeZurenderDialog(false) {}
    int SyncSessionForRender(int) override { return ++syncs, 0; }
    void ReleaseSessionGeometry() override { ++releases; }
    int LastRenderCompleted() const override { return completed; }
    int syncs = 0, releases = 0, completed = 1;
};

// With the dock bar stand-in: a view without a kept picture renders at any
// size, between the dock bar's session update and geometry release; a
// background renderer is asked to stop first. One that keeps running, an
// unwritable file, a size out of range or a format without a driver answer
// 3, say why and leave no file.
TEST(ReZodImageExportPluginTest, DockBarExportsRenderOrAnswerWhyNot)
{
    ScratchDir dir;
    const std::string text = RunWithModule([&] {
        const std::string scratch = dir / "tmp";
        mkdir(scratch.c_str(), 0700);
        setenv("TMPDIR", scratch.c_str(), 1);
        ZurenderStateFacade facade;
        ZurenderSession session(nullptr, &facade);
        _LtView *camera = LiViewCreate();
        LtEntity view = LiEntityCreateSessionView("export", session.GetLtSession(),
                                                  LiDriverFindFromName("lidrvjpg"), nullptr, camera);
        LiViewDestroy(camera);
        if (!view)
            return std::string("no view");
        const LtData w = RlDataNat32(640), h = RlDataNat32(480);
        LiEntitySetVariable(view, 0xB08015, &w);
        LiEntitySetVariable(view, 0xB08016, &h);
        std::string out;
        struct Case
        {
            const char *what;
            int width, height, completed;
            bool busy, stops;
            const char *file;
            LtNat32 method;
        } cases[] = {
            {"view size", 640, 480, 1, false, false, "a.jpg", 0x170001},
            {"not completed", 640, 480, 0, false, false, "b.jpg", 0x170001},
            {"renderer stops", 320, 240, 1, true, true, "c.jpg", 0x170001},
            {"renderer keeps running", 320, 240, 1, true, false, "d.jpg", 0x170001},
            {"unwritable", 320, 240, 1, false, false, "missing/f.jpg", 0x170001},
            {"too wide", 20000, 240, 1, false, false, "g.jpg", 0x170001},
            {"tiff", 320, 240, 1, false, false, "h.tif", 0x170001},
            {"printer", 320, 240, 1, false, false, "i.prn", 0x170001},
        };
        for (const Case &c : cases) {
            const LtData m = RlDataNat32(c.method, LtTypeEnum);
            LiEntitySetVariable(view, 0xB08014, &m);
            CountingDockBar bar;
            bar.completed = c.completed;
            StubbornRenderer renderer(c.stops);
            renderer.busy = c.busy;
            Notices notices;
            ReZodImageExportPlugin plugin(&bar);
            plugin.SetSessionView(view);
            plugin.SetBackgroundRenderer(&renderer);
            plugin.SetNotifier(notices.Notifier());
            LcOaPropertyVector options = Options(c.width, c.height,
                                                 std::string(c.file).ends_with(".tif")   ? "lidrvtif"
                                                 : std::string(c.file).ends_with(".prn") ? "lidrvwpp"
                                                                                         : "lidrvjpg");
            const LcUWideString name = Wide(dir / c.file);
            const int status =
                plugin.Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, nullptr, nullptr, &name, &options);
            std::string notice = notices.lines;
            if (const size_t at = notice.find(dir.Path()); at != std::string::npos)
                notice.replace(at, dir.Path().size(), "DIR");
            if (status == 0 && Utf8(plugin.GetSettings().GetLastDirectory().GetString()) != dir.Path())
                out += "last directory not kept ";
            out += std::string(c.what) + ": " + std::to_string(status) + " syncs " +
                   std::to_string(bar.syncs) + " releases " + std::to_string(bar.releases) + " cancels " +
                   std::to_string(renderer.cancels) + " [" + plugin.GetLastError().substr(0, 36) + "] " +
                   notice + "\n";
        }
        LiEntityDestroy(view);
        // Scratch files are gone on every path.
        for (const auto &entry : std::filesystem::directory_iterator(scratch))
            out += "left " + entry.path().filename().string() + "\n";
        return out;
    });
    EXPECT_EQ(
        text,
        "view size: 0 syncs 1 releases 1 cancels 0 [] \n"
        "not completed: 0 syncs 1 releases 1 cancels 0 [] \n"
        "renderer stops: 0 syncs 1 releases 1 cancels 1 [] \n"
        "renderer keeps running: 3 syncs 0 releases 0 cancels 1 [the background renderer is busy and ] \n"
        "unwritable: 3 syncs 1 releases 1 cancels 0 [cannot write \"" +
            (dir / "missing/f.jpg").substr(0, 22) +
            "] 8007 DIR/missing/f.jpg\n\n"
            "too wide: 3 syncs 0 releases 0 cancels 0 [size 20000 x 240 outside 1 to 16384] \n"
            "tiff: 0 syncs 1 releases 1 cancels 0 [] \n"
            "printer: 3 syncs 1 releases 1 cancels 0 [no printer to print on] \n");
    for (auto [file, size] : {std::pair{"a.jpg", "640 480 85 / "}, std::pair{"b.jpg", "640 480 85 / "},
                              std::pair{"c.jpg", "320 240 85 / "}})
        EXPECT_EQ(Describe(dir / file), size) << file;
    EXPECT_EQ(TkTestCommandOutput("identify -format '%w %h %m' '" + (dir / "h.tif") + "'"), "320 240 TIFF");
    for (const char *file : {"d.jpg", "e.jpg", "g.jpg", "i.prn"})
        EXPECT_FALSE(IsFile(dir / file)) << file << ": a failed export leaves no file";
}


// A window view whose render reached no window keeps no picture (the kit
// drops a stored picture no row was written into, so nothing shows junk):
// every export of it renders afresh, at the view's own size too, and asks
// the dock bar to prepare the render. An export of a kept picture without
// rendering needs a view that drew into a window (the program's view).
TEST(ReZodImageExportPluginTest, AViewThatKeptNoPictureRendersEveryExportAfresh)
{
    ScratchDir dir;
    struct Case
    {
        const char *what;
        int width, height, completed;
        const char *file, *format;
    } cases[] = {
        {"own size", 640, 480, 1, "own.jpg", "lidrvjpg"},
        {"own size as tiff", 640, 480, 1, "own.tif", "lidrvtif"},
        {"not completed", 640, 480, 0, "unfinished.jpg", "lidrvjpg"},
        {"other size", 320, 240, 1, "small.jpg", "lidrvjpg"},
        {"epx", 640, 480, 1, "vector.epx", "lidrvepx"},
    };
    const std::string text = RunWithModule([&] {
        const std::string scratch = dir / "tmp";
        mkdir(scratch.c_str(), 0700);
        setenv("TMPDIR", scratch.c_str(), 1);
        ZurenderStateFacade facade;
        ZurenderSession session(nullptr, &facade);
        LtReference *list = nullptr;
        for (const RoadMesh &mesh : {RoadBox(), RoadSphere(), RoadFloor()})
            if (_LtPrimitive *primitive = RoadPrimitive(mesh))
                list = LiPrimitiveReferenceAppend(list, LiPrimitiveReferenceCreate(primitive));
        std::string out = "scene " + std::to_string(session.SetPrimitives(list)) + "\n";
        RoadCamera road;
        road.width = 640;
        road.height = 480;
        _LtView *camera = RoadViewCreate(road);
        LtEntity view = LiEntityCreateSessionView("export", session.GetLtSession(),
                                                  LiDriverFindFromName("lidrvwin"), nullptr, camera);
        LiViewDestroy(camera);
        if (!view)
            return std::string("no view");
        const LtData m = RlDataNat32(0x170001, LtTypeEnum);
        const LtData w = RlDataNat32(640), h = RlDataNat32(480);
        LiEntitySetVariable(view, 0xB08014, &m);
        LiEntitySetVariable(view, 0xB08015, &w);
        LiEntitySetVariable(view, 0xB08016, &h);
        // No window shows the picture (the driver answers so).
        LtData request[1] = {RlDataNat32(0x840000)};
        LiEntityAction(view, 0xB08001, request);
        LtData kept{};
        const bool keeps = LiEntityGetVariable(view, 0xB00011, &kept) == 0 && kept.value.ptr;
        out += keeps ? "a kept picture\n" : "no kept picture\n";
        for (const Case &c : cases) {
            CountingDockBar bar;
            bar.completed = c.completed;
            ReZodImageExportPlugin plugin(&bar);
            plugin.SetSessionView(view);
            plugin.SetTitle("T");
            LcOaPropertyVector options = Options(c.width, c.height, c.format);
            const LcUWideString name = Wide(dir / c.file);
            const int status =
                plugin.Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, nullptr, nullptr, &name, &options);
            out += std::string(c.what) + ": " + std::to_string(status) + " syncs " +
                   std::to_string(bar.syncs) + " releases " + std::to_string(bar.releases) +
                   plugin.GetLastError() + "\n";
        }
        LiEntityDestroy(view);
        return out;
    });
    EXPECT_EQ(text, "scene 0\n"
                    "no kept picture\n"
                    "own size: 0 syncs 1 releases 1\n"
                    "own size as tiff: 0 syncs 1 releases 1\n"
                    "not completed: 0 syncs 1 releases 1\n"
                    "other size: 0 syncs 1 releases 1\n"
                    "epx: 0 syncs 1 releases 1\n");
    EXPECT_EQ(Describe(dir / "own.jpg"), "640 480 85 / T\n");
    EXPECT_EQ(Describe(dir / "small.jpg"), "320 240 85 / T\n");
    EXPECT_EQ(TkTestCommandOutput("identify -format '%w %h' '" + (dir / "own.tif") + "'"), "640 480");
}

} // namespace

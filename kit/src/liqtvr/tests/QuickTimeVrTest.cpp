// The QuickTime VR module over the shipped kit: panoramic and object movies
// rendered through a render hook of the test's own, their atom trees read
// by the tests' reader, fields checked against bytes written here by hand,
// the JPEG samples decoded, and the files read by ffprobe and ffmpeg; the
// controls' ranges, the strip size, and the failures that end a movie.
#include "../../livrml/tests/SceneOutputKit.h"
#include "MovieAtoms.h"
#include "TkTestCommandOutput.h"
#include "liqtvr.h"
#include "lixform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

LI_EXPORT LtTransform LiPrimitiveGetTransform(_LtPrimitive *primitive);
LI_EXPORT LtStatus LiPrimitiveSetTransform(_LtPrimitive *primitive, LtTransform transform);

namespace
{

constexpr LtStatus kRefused = 18;

// What the render hook saw, and the strip colours it paints: strip k (from
// 1) in grey 10 k, so the tiles show where each strip went.
struct HookLog
{
    std::vector<LtNat32> frames;
    LtNat32 count = 0;
    LtNat32 width = 0, height = 0;
    std::vector<double> pans;
    LtNat32 failAt = 0;
};
HookLog g_log;

LtStatus PaintingHook(LtImage image, LtNat32 frame, LtNat32 count)
{
    g_log.frames.push_back(frame);
    g_log.count = count;
    g_log.width = image->width;
    g_log.height = image->height;
    double eye[3], at[3], up[3], fov = 0;
    LtNat32 projection = 0;
    if (LiViewGetPinhole(LiViewGet(), eye, at, up, &projection, &fov) == 0)
        g_log.pans.push_back(std::atan2(eye[0] - at[0], eye[2] - at[2]) * 180 / 3.14159265358979323846);
    if (g_log.failAt && frame == g_log.failAt)
        return 0x40000004;
    const unsigned char grey = static_cast<unsigned char>((10 * frame) % 256);
    for (LtNat32 y = 0; y < image->height; ++y)
        std::memset(image->data + size_t(y) * image->stride, grey, size_t(image->width) * 3);
    return 0;
}

std::vector<unsigned char> Bytes(const std::string &text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Big-endian fields written by hand.
struct Be
{
    std::vector<unsigned char> b;
    Be &N8(uint32_t v)
    {
        b.push_back(static_cast<unsigned char>(v));
        return *this;
    }
    Be &N16(uint32_t v) { return N8(v >> 8).N8(v); }
    Be &N32(uint32_t v) { return N16(v >> 16).N16(v); }
    Be &Code(const char *c)
    {
        b.insert(b.end(), c, c + 4);
        return *this;
    }
    Be &Zero(size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
    Be &Str(const char *s)
    {
        b.insert(b.end(), s, s + std::strlen(s));
        return *this;
    }
};

std::vector<unsigned char> Slice(const std::vector<unsigned char> &b, const MovieAtom *a)
{
    if (!a)
        return {};
    return std::vector<unsigned char>(b.begin() + long(a->start), b.begin() + long(a->start + a->size));
}

// Each atom's size reaches the start of the next one at its level.
void ExpectSiblingsTouch(const MovieAtom &parent, size_t from)
{
    size_t at = from;
    for (const MovieAtom &c : parent.children) {
        EXPECT_EQ(c.start, at) << c.type;
        at = c.start + size_t(c.size);
        ExpectSiblingsTouch(c, c.start + (c.type == "stsd" ? 16 : 8));
    }
}

std::vector<uint32_t> Table(const std::vector<unsigned char> &b, const MovieAtom *a, size_t skip)
{
    std::vector<uint32_t> out;
    if (!a)
        return out;
    const uint32_t count = MovieNat32(b, a->start + skip);
    for (uint32_t i = 0; i < count; ++i)
        out.push_back(MovieNat32(b, a->start + skip + 4 + 4 * i));
    return out;
}

class QuickTimeVrTest : public SceneOutputKit
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SceneOutputKit::SetUp());
        g_log = HookLog{};
        ASSERT_EQ(LiCallBackSet(RL_QTVR_CB_RENDER_HOOK, reinterpret_cast<LtFunc>(PaintingHook)), 0u);
        RoadCamera camera;
        camera.angle = 90;
        ASSERT_NE(CurrentView(camera), nullptr);
        ASSERT_EQ(LiDriverSet(LiDriverFindFromName("lidrvimg")), 0u);
    }
    // Writes the movie by the action into a new file; the action's status
    // and the file's bytes.
    LtStatus Movie(LtNat32 action, const std::string &name, std::vector<unsigned char> *bytes)
    {
        FILE *file = std::fopen(Path(name).c_str(), "w+b");
        EXPECT_NE(file, nullptr);
        const LtData f = RlDataPointer(file);
        EXPECT_EQ(LiControlSet(RL_QTVR_CONTROL_FILE, &f), 0u);
        const LtStatus status = LiExecute(action);
        // The movie closed the file and let go of it.
        LtData held{};
        EXPECT_EQ(LiControlGet(RL_QTVR_CONTROL_FILE, &held), 0u);
        EXPECT_EQ(held.value.ptr, nullptr);
        const std::string text = Read(Path(name));
        *bytes = Bytes(text);
        return status;
    }
    static LtStatus Set(LtNat32 code, const LtData &v) { return LiControlSet(code, &v); }
    static LtData Get(LtNat32 code)
    {
        LtData v{};
        EXPECT_EQ(LiControlGet(code, &v), 0u);
        return v;
    }
    std::string Probe(const std::string &name, const char *entries)
    {
        return TkTestCommandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries " +
                                   std::string(entries) + " -of default=noprint_wrappers=1 '" + Path(name) +
                                   "'");
    }
};

TEST_F(QuickTimeVrTest, DefaultPanoramaLaysOutTilesAndTracks)
{
    std::vector<unsigned char> b;
    ASSERT_EQ(Movie(RL_QTVR_ACTION_PANORAMIC, "pano.mov", &b), 0u);
    // 32 strips of 78 rows, each 792 pixels across (90 degrees at 320).
    ASSERT_EQ(g_log.frames.size(), 32u);
    EXPECT_EQ(g_log.count, 32u);
    EXPECT_EQ(g_log.frames.back(), 32u);
    EXPECT_EQ(g_log.width, 792u);
    EXPECT_EQ(g_log.height, 78u);

    const MovieReader reader(b);
    ASSERT_EQ(reader.Fault(), "");
    const MovieAtom &root = reader.Root();
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[0].type, "mdat");
    EXPECT_EQ(root.children[1].type, "moov");
    ExpectSiblingsTouch(root, 0);
    const MovieAtom &moov = root.children[1];
    ASSERT_EQ(moov.children.size(), 4u);
    EXPECT_EQ(moov.children[0].type, "mvhd");
    EXPECT_EQ(moov.children[1].type, "trak");
    EXPECT_EQ(moov.children[2].type, "trak");
    EXPECT_EQ(moov.children[3].type, "udta");

    // The tiles: sizes, offsets, and a whole JPEG stream at each.
    const MovieAtom &image = moov.children[1], &panorama = moov.children[2];
    const std::vector<uint32_t> sizes = Table(b, image.Find("mdia/minf/stbl/stsz"), 16);
    const std::vector<uint32_t> offsets = Table(b, image.Find("mdia/minf/stbl/stco"), 12);
    ASSERT_EQ(sizes.size(), 24u);
    ASSERT_EQ(offsets.size(), 24u);
    EXPECT_EQ(offsets[0], 8u);
    EXPECT_EQ(offsets[1], 72u + sizes[0]);
    for (size_t i = 1; i + 1 < offsets.size(); ++i)
        EXPECT_EQ(offsets[i + 1], offsets[i] + sizes[i]);
    for (size_t i = 0; i < 24; ++i) {
        ASSERT_LE(offsets[i] + sizes[i], b.size());
        EXPECT_EQ(b[offsets[i]], 0xFF);
        EXPECT_EQ(b[offsets[i] + 1], 0xD8);
        EXPECT_EQ(b[offsets[i] + sizes[i] - 2], 0xFF);
        EXPECT_EQ(b[offsets[i] + sizes[i] - 1], 0xD9);
    }
    EXPECT_EQ(
        root.children[0].size, 8u + 64 + [&] {
            uint64_t total = 0;
            for (uint32_t s : sizes)
                total += s;
            return total;
        }());
    // The panorama header between tile 0 and tile 1, the panorama track's
    // one chunk: default zoom 90 + 0.01 as 16.16.
    const size_t header = 8 + sizes[0];
    EXPECT_EQ(std::vector<unsigned char>(b.begin() + long(header), b.begin() + long(header) + 20),
              (Be().N32(64).Code("pHdr").N32(1).N32(0).N32(0).b));
    EXPECT_EQ(MovieNat32(b, header + 20), uint32_t(std::trunc((90 + 0.01) * 65536)));
    EXPECT_EQ(Table(b, panorama.Find("mdia/minf/stbl/stco"), 12), std::vector<uint32_t>{uint32_t(header)});

    // Headers written by hand (times as the file carries them).
    const uint32_t time = MovieNat32(b, moov.children[0].start + 12);
    const uint32_t now = uint32_t(std::time(nullptr) + 2082844800LL);
    EXPECT_LE(time, now);
    EXPECT_GE(time + 600, now);
    Be mvhd;
    mvhd.N32(108).Code("mvhd").N32(0).N32(time).N32(time).N32(600).N32(7200).N32(0x10000).N16(0x100).Zero(10);
    mvhd.N32(0x10000).N32(0).N32(0).N32(0).N32(0x10000).N32(0).N32(0).N32(0).N32(0x40000000);
    mvhd.Zero(24).N32(3);
    EXPECT_EQ(Slice(b, &moov.children[0]), mvhd.b);
    Be jpeg;
    jpeg.N32(86).Code("jpeg").Zero(6).N16(1).N16(0).N16(0).Code("appl").N32(1023).N32(85 * 1023 / 100);
    jpeg.N16(792).N16(104).N32(72 << 16).N32(72 << 16).N32(0).N16(1).N8(12).Str("Photo - JPEG").Zero(19);
    jpeg.N16(24).N16(0xFFFF);
    EXPECT_EQ(Slice(b, image.Find("mdia/minf/stbl/stsd/jpeg")), jpeg.b);
    Be pano;
    pano.N32(152).Code("pano").Zero(8).N16(0).N16(0).N32(1).N32(0).Zero(24).N32(0).Zero(36);
    pano.N32(0).N32(360 << 16).N32(45 << 16).N32(uint32_t(-45 * 65536)).N32(0).N32(0);
    pano.N32(792).N32(2496).N32(24).N16(0).N16(1).N16(24).N16(24).N32(0).N32(0).N16(0).N16(0).N16(0).N16(8);
    EXPECT_EQ(Slice(b, panorama.Find("mdia/minf/stbl/stsd/pano")), pano.b);
    EXPECT_EQ(Slice(b, moov.Find("udta")),
              (Be().N32(24).Code("udta").N32(12).Code("ctyp").Code("STpn").N32(0).b));

    // Tile 0 holds strips 1 and 2 in their order: its top rows strip 1's
    // grey, its bottom rows strip 2's.
    LtImage tile = LiImageCreate();
    ASSERT_NE(tile, nullptr);
    tile->width = 792;
    tile->height = 104;
    ASSERT_EQ(LiDriverJPGDecompress(b.data() + offsets[0], sizes[0], tile), 0u);
    EXPECT_EQ(tile->width, 792u);
    EXPECT_EQ(tile->height, 104u);
    EXPECT_NEAR(tile->data[size_t(10) * tile->stride + 300], 10, 2);
    EXPECT_NEAR(tile->data[size_t(100) * tile->stride + 300], 20, 2);
    LiImageDestroy(tile);

    // Outside readers.
    EXPECT_EQ(Probe("pano.mov", "stream=codec_name,height,nb_read_frames"),
              "codec_name=mjpeg\nheight=104\nnb_read_frames=24\n");
    EXPECT_EQ(TkTestCommandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                                  Path("pano.mov") + "'"),
              "12.000000\n");
    EXPECT_EQ(TkTestCommandOutput("ffmpeg -v error -y -i '" + Path("pano.mov") + "' -frames:v 1 '" +
                                  Path("first.png") + "' && identify -format '%w %h' '" + Path("first.png") +
                                  "'"),
              "792 104");
}

TEST_F(QuickTimeVrTest, PanoramaTiltsAsFixedPoint)
{
    struct Case
    {
        double fov, tilt;
        uint32_t top, bottom;
    };
    // t 0 with 50 degrees: +-25; with 45: +-22.5; a band wholly above the
    // horizon is moved down to touch it.
    for (const Case &c : {Case{50, 0, 0x00190000, 0xFFE70000}, Case{45, 0, 0x00168000, 0xFFE98000},
                          Case{20, 30, 0x00140000, 0}}) {
        SCOPED_TRACE(c.fov);
        RoadCamera camera;
        camera.angle = c.fov;
        ASSERT_NE(CurrentView(camera), nullptr);
        ASSERT_EQ(Set(RL_QTVR_CONTROL_PANORAMA_TILT, RlDataReal(c.tilt, LtTypeFloat)), 0u);
        std::vector<unsigned char> b;
        ASSERT_EQ(Movie(RL_QTVR_ACTION_PANORAMIC, "tilt.mov", &b), 0u);
        const MovieReader reader(b);
        ASSERT_EQ(reader.Fault(), "");
        const MovieAtom *pano = reader.Root().children.at(1).children.at(2).Find("mdia/minf/stbl/stsd/pano");
        ASSERT_NE(pano, nullptr);
        EXPECT_EQ(MovieNat32(b, pano->start + 100), c.top);
        EXPECT_EQ(MovieNat32(b, pano->start + 104), c.bottom);
    }
}

TEST_F(QuickTimeVrTest, ControlsKeepTheirRanges)
{
    struct Case
    {
        LtNat32 code;
        LtData set;
        LtStatus status;
        LtNat32 stored;
    };
    const Case cases[] = {
        {RL_QTVR_CONTROL_STRIPS, RlDataNat32(30), 0, 24},
        {RL_QTVR_CONTROL_STRIPS, RlDataNat32(5000), 0, 1248},
        {RL_QTVR_CONTROL_STRIPS, RlDataNat32(7), 0, 12},
        {RL_QTVR_CONTROL_PANORAMA_WIDTH, RlDataNat32(5000), 0, 4992},
        {RL_QTVR_CONTROL_PANORAMA_WIDTH, RlDataNat32(30000), 0, 4992},
        {RL_QTVR_CONTROL_PANORAMA_STEP, RlDataNat32(3), 0, 3},
        {RL_QTVR_CONTROL_WINDOW_WIDTH, RlDataNat32(2), 0, 4},
        {RL_QTVR_CONTROL_COLUMNS, RlDataNat32(0), kRefused, 36},
        {RL_QTVR_CONTROL_ZOOM, RlDataNat32(101), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Set(c.code, c.set), c.status);
        EXPECT_EQ(Get(c.code).value.n32, c.stored);
    }
    EXPECT_EQ(Get(RL_QTVR_CONTROL_PANORAMA_WIDTH).value.n32, 6240u);
    // Pan end -30 is 330; pan start -30 (330, above the initial pan 180)
    // is refused.
    EXPECT_EQ(Set(RL_QTVR_CONTROL_PAN_END, RlDataReal(-30, LtTypeFloat)), 0u);
    EXPECT_EQ(Get(RL_QTVR_CONTROL_PAN_END).value.d, 330.0);
    EXPECT_EQ(Set(RL_QTVR_CONTROL_PAN_START, RlDataReal(-30, LtTypeFloat)), kRefused);
    EXPECT_EQ(Get(RL_QTVR_CONTROL_PAN_START).value.d, 0.0);
    EXPECT_EQ(Set(RL_QTVR_CONTROL_TILT_MIN, RlDataReal(std::nan(""), LtTypeFloat)), kRefused);
    EXPECT_EQ(Set(RL_QTVR_CONTROL_TILT_MAX, RlDataReal(-95, LtTypeFloat)), kRefused);
    EXPECT_EQ(Set(0x500018, RlDataNat32(1)), kRefused);
    // The strip size: 90 degrees at 320 across with 32 strips of 2496.
    ASSERT_EQ(Set(RL_QTVR_CONTROL_STRIPS, RlDataNat32(32)), 0u);
    ASSERT_EQ(Set(RL_QTVR_CONTROL_PANORAMA_WIDTH, RlDataNat32(2496)), 0u);
    LtNat32 w = 0, h = 0;
    EXPECT_EQ(LiQuickTimeVRCalcPanoramicMovieStripSize(320, 240, 90, 0, &w, &h), 0u);
    EXPECT_EQ(w, 792u);
    EXPECT_EQ(h, 78u);
    EXPECT_EQ(LiQuickTimeVRCalcPanoramicMovieStripSize(320, 240, 90, 0, nullptr, &h), 2u);
}

TEST_F(QuickTimeVrTest, FilesAMovieCannotUseAnswerTwoUntouched)
{
    // A null file, a pipe and (panoramas) a parallel view.
    const LtData none = RlDataPointer(nullptr);
    ASSERT_EQ(LiControlSet(RL_QTVR_CONTROL_FILE, &none), 0u);
    EXPECT_EQ(LiExecute(RL_QTVR_ACTION_PANORAMIC), 2u);
    EXPECT_EQ(LiExecute(RL_QTVR_ACTION_OBJECT), 2u);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    FILE *pipeFile = fdopen(fds[1], "w");
    EXPECT_EQ(LiQuickTimeVRPanoramicMovie(pipeFile), 2u);
    std::fclose(pipeFile);
    close(fds[0]);
    RoadCamera camera;
    ASSERT_NE(CurrentView(camera, 1), nullptr);
    FILE *file = std::fopen(Path("parallel.mov").c_str(), "w+b");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(LiQuickTimeVRPanoramicMovie(file), 2u);
    // Still open, still empty.
    EXPECT_EQ(std::ftell(file), 0);
    EXPECT_EQ(std::fputc('x', file), 'x');
    std::fclose(file);
    EXPECT_TRUE(g_log.frames.empty());
}

// The kit's message file has the movie module's two diagnostics: a
// panorama of a parallel view and a tilt moved to the horizon, as the
// host's diagnostic output shows them.
TEST_F(QuickTimeVrTest, TheMovieDiagnosticsReadAsTheirTexts)
{
    FILE *messages = std::fopen(ZURTKIT_LIBRARY_DIR "/zurtkit-messages-enu.txt", "rb");
    ASSERT_NE(messages, nullptr);
    LtData kept{};
    ASSERT_EQ(LiControlGet(0x10001, &kept), 0u);
    const LtData m = RlDataPointer(messages);
    ASSERT_EQ(LiControlSet(0x10001, &m), 0u);
    testing::internal::CaptureStdout();
    RoadCamera parallel;
    EXPECT_NE(CurrentView(parallel, 1), nullptr);
    FILE *file = std::fopen(Path("parallel.mov").c_str(), "w+b");
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(LiQuickTimeVRPanoramicMovie(file), 2u);
    std::fclose(file);
    RoadCamera narrow;
    narrow.angle = 20;
    EXPECT_NE(CurrentView(narrow), nullptr);
    EXPECT_EQ(Set(RL_QTVR_CONTROL_PANORAMA_TILT, RlDataReal(30, LtTypeFloat)), 0u);
    std::vector<unsigned char> b;
    EXPECT_EQ(Movie(RL_QTVR_ACTION_PANORAMIC, "tilt.mov", &b), 0u);
    std::fflush(stdout);
    const std::string text = testing::internal::GetCapturedStdout();
    LiControlSet(0x10001, &kept);
    std::fclose(messages);
    EXPECT_NE(text.find("0971: A panoramic movie needs a perspective view: the current view is parallel"),
              std::string::npos)
        << text;
    EXPECT_NE(
        text.find("1189: The panorama's tilt was moved to 10 degrees so that its band touches the horizon "
                  "(tilts stay within 80 degrees)"),
        std::string::npos)
        << text;
}

TEST_F(QuickTimeVrTest, FailedRenderEndsTheMovieWithItsStatus)
{
    g_log.failAt = 3;
    std::vector<unsigned char> b;
    EXPECT_EQ(Movie(RL_QTVR_ACTION_PANORAMIC, "failed.mov", &b) & 0x40000004, 0x40000004u);
    EXPECT_EQ(g_log.frames.size(), 3u);
    // Nothing but what came before: no tile was written.
    EXPECT_TRUE(b.empty());
    g_log = HookLog{};
    g_log.failAt = 5;
    EXPECT_EQ(Movie(RL_QTVR_ACTION_OBJECT, "failed-object.mov", &b) & 0x40000004, 0x40000004u);
    const MovieReader reader(b);
    ASSERT_EQ(reader.Fault(), "atom \"mdat\" at 0 of size 3735928559 leaves its parent");
    EXPECT_EQ(g_log.frames.size(), 5u);
}

TEST_F(QuickTimeVrTest, ObjectMovieTakesTheGridAndItsNavigation)
{
    ASSERT_EQ(Set(RL_QTVR_CONTROL_ROWS, RlDataNat32(1)), 0u);
    ASSERT_EQ(Set(RL_QTVR_CONTROL_RIGHTS, RlDataText("(c) us")), 0u);
    ASSERT_EQ(Set(RL_QTVR_CONTROL_SOURCE, RlDataText("room")), 0u);
    std::vector<unsigned char> b;
    ASSERT_EQ(Movie(RL_QTVR_ACTION_OBJECT, "object.mov", &b), 0u);
    // 36 columns every 10 degrees round the target, one row.
    ASSERT_EQ(g_log.frames.size(), 36u);
    EXPECT_EQ(g_log.count, 36u);
    ASSERT_EQ(g_log.pans.size(), 36u);
    for (size_t i = 1; i < g_log.pans.size(); ++i)
        EXPECT_NEAR(std::remainder(g_log.pans[i] - g_log.pans[i - 1], 360.0), 10.0, 1e-6) << i;
    const MovieReader reader(b);
    ASSERT_EQ(reader.Fault(), "");
    ExpectSiblingsTouch(reader.Root(), 0);
    const MovieAtom &moov = reader.Root().children.at(1);
    const std::vector<uint32_t> sizes = Table(b, moov.Find("trak/mdia/minf/stbl/stsz"), 16);
    const std::vector<uint32_t> offsets = Table(b, moov.Find("trak/mdia/minf/stbl/stco"), 12);
    ASSERT_EQ(sizes.size(), 36u);
    EXPECT_EQ(offsets[0], 8u);
    for (size_t i = 0; i + 1 < offsets.size(); ++i)
        EXPECT_EQ(offsets[i + 1], offsets[i] + sizes[i]);
    // Initial frame: column trunc(180 / 360 * 35) = 17 of row 0.
    const MovieAtom *mvhd = moov.Child("mvhd");
    ASSERT_NE(mvhd, nullptr);
    EXPECT_EQ(MovieNat32(b, mvhd->start + 80), 17u);
    EXPECT_EQ(MovieNat32(b, mvhd->start + 84), 1u);
    Be udta;
    udta.N32(8 + 56 + 12 + 8 + 10 + 8 + 8 + 4).Code("udta");
    udta.N32(56).Code("NAVG").N16(1).N16(36).N16(1).N16(0).N16(1).N16(1).N16(1).N16(0);
    udta.N32(180 << 16)
        .N32(0)
        .N32(360 << 16)
        .N32(uint32_t(-90 * 65536))
        .N32(90 << 16)
        .N32(180 << 16)
        .N32(0)
        .N32(0);
    udta.N32(12).Code("ctyp").Code("stna");
    udta.N32(18).N8(0xA9).Str("cpy").N16(6).N16(0).Str("(c) us");
    udta.N32(16).N8(0xA9).Str("src").N16(4).N16(0).Str("room");
    udta.N32(0);
    EXPECT_EQ(Slice(b, moov.Child("udta")), udta.b);
    EXPECT_EQ(Probe("object.mov", "stream=codec_name,width,height,nb_read_frames"),
              "codec_name=mjpeg\nwidth=320\nheight=240\nnb_read_frames=36\n");
}

TEST_F(QuickTimeVrTest, TruncatedAndCorruptedMoviesAreNamedByTheReader)
{
    std::vector<unsigned char> b;
    ASSERT_EQ(Set(RL_QTVR_CONTROL_ROWS, RlDataNat32(1)), 0u);
    ASSERT_EQ(Set(RL_QTVR_CONTROL_COLUMNS, RlDataNat32(2)), 0u);
    ASSERT_EQ(Movie(RL_QTVR_ACTION_OBJECT, "small.mov", &b), 0u);
    ASSERT_EQ(MovieReader(b).Fault(), "");
    std::vector<unsigned char> cut(b.begin(), b.end() - 3);
    EXPECT_NE(MovieReader(cut).Fault().find("leaves its parent"), std::string::npos);
    std::vector<unsigned char> bad = b;
    // "mdat" shorter than its header.
    bad[0] = bad[1] = bad[2] = 0;
    bad[3] = 4;
    EXPECT_EQ(MovieReader(bad).Fault(), "atom \"mdat\" at 0 of size 4 leaves its parent");
    const std::vector<unsigned char> header(b.begin(), b.begin() + 5);
    EXPECT_EQ(MovieReader(header).Fault(), "atom header cut at 0");
}

} // namespace

namespace
{

// The fuzz target's seeds: a small object movie as the module writes it,
// and that movie cut inside "moov" and with a size that leaves its parent.
// With TK_WRITE_FUZZ_SEEDS set the movie is written anew; every run reads
// each seed back through the reader and pins what it says.
TEST_F(QuickTimeVrTest, FuzzSeedsReadAsTheirNamesSay)
{
    const std::string corpus =
        std::string(ZURTKIT_SCENEOUT_SOURCE_DIR) + "/liqtvr/fuzz/corpus/FuzzMovieAtoms/";
    if (std::getenv("TK_WRITE_FUZZ_SEEDS")) {
        RoadCamera camera;
        camera.width = 32;
        camera.height = 24;
        ASSERT_NE(CurrentView(camera), nullptr);
        ASSERT_EQ(Set(RL_QTVR_CONTROL_ROWS, RlDataNat32(1)), 0u);
        ASSERT_EQ(Set(RL_QTVR_CONTROL_COLUMNS, RlDataNat32(2)), 0u);
        ASSERT_EQ(Set(RL_QTVR_CONTROL_INFORMATION, RlDataText("seed")), 0u);
        std::vector<unsigned char> b;
        ASSERT_EQ(Movie(RL_QTVR_ACTION_OBJECT, "seed.mov", &b), 0u);
        const MovieAtom &moov = MovieReader(b).Root().children.at(1);
        std::vector<unsigned char> cut(b.begin(), b.begin() + long(moov.start + 40));
        std::vector<unsigned char> wide = b;
        wide[moov.start] = 0x7F;
        for (const auto &[name, bytes] :
             {std::pair<const char *, const std::vector<unsigned char> *>{"object", &b},
              {"object-cut-in-moov", &cut},
              {"object-moov-too-long", &wide}}) {
            std::FILE *out = std::fopen((corpus + name).c_str(), "wb");
            ASSERT_NE(out, nullptr);
            std::fwrite(bytes->data(), 1, bytes->size(), out);
            std::fclose(out);
        }
    }
    const auto seed = [&](const char *name) {
        const std::string text = Read(corpus + name);
        return std::vector<unsigned char>(text.begin(), text.end());
    };
    const std::vector<unsigned char> whole = seed("object");
    ASSERT_GT(whole.size(), 200u);
    const MovieReader reader(whole);
    EXPECT_EQ(reader.Fault(), "");
    ASSERT_EQ(reader.Root().children.size(), 2u);
    const MovieAtom &moov = reader.Root().children[1];
    EXPECT_NE(moov.Find("trak/mdia/minf/stbl/stsd/jpeg"), nullptr);
    EXPECT_NE(moov.Find("udta/NAVG"), nullptr);
    EXPECT_NE(MovieReader(seed("object-cut-in-moov")).Fault().find("leaves its parent"), std::string::npos);
    EXPECT_EQ(MovieReader(seed("object-moov-too-long")).Fault(),
              "atom \"moov\" at " + std::to_string(moov.start) + " of size " +
                  std::to_string(uint64_t{MovieNat32(whole, moov.start)} | 0x7F000000u) +
                  " leaves its parent");
}

} // namespace

namespace
{

// A panorama rendered by the kit's scan-line renderer, not the hook: the
// road's box, sphere and floor around the camera; every tile decodes, and
// the tiles differ (the strips saw the scene, not one flat colour).
TEST_F(QuickTimeVrTest, PanoramaRendersTheSceneThroughTheAction)
{
    LiCallBackSet(RL_QTVR_CB_RENDER_HOOK, nullptr);
    for (const RoadMesh &mesh : {RoadBox(), RoadSphere(16, 8), RoadFloor()})
        ASSERT_NE(Keep(RoadPrimitive(mesh)), nullptr);
    Show(made_);
    RoadCamera camera;
    camera.width = 64;
    camera.height = 48;
    camera.from[0] = 0;
    camera.from[1] = 0.8;
    camera.from[2] = 2;
    ASSERT_NE(CurrentView(camera), nullptr);
    ASSERT_EQ(Set(RL_QTVR_CONTROL_STRIPS, RlDataNat32(12)), 0u);
    ASSERT_EQ(Set(RL_QTVR_CONTROL_ACTION, RlDataNat32(0xC0001, LtTypeEnum)), 0u);
    std::vector<unsigned char> b;
    ASSERT_EQ(Movie(RL_QTVR_ACTION_PANORAMIC, "scene.mov", &b), 0u);
    const MovieReader reader(b);
    ASSERT_EQ(reader.Fault(), "");
    const MovieAtom &image = reader.Root().children.at(1).children.at(1);
    const std::vector<uint32_t> sizes = Table(b, image.Find("mdia/minf/stbl/stsz"), 16);
    const std::vector<uint32_t> offsets = Table(b, image.Find("mdia/minf/stbl/stco"), 12);
    ASSERT_EQ(sizes.size(), 24u);
    double least = 1e9, most = -1;
    for (size_t i = 0; i < 24; ++i) {
        LtImage tile = LiImageCreate();
        // 12 strips of 208 rows, 776 across (90 degrees at 64).
        tile->width = 776;
        tile->height = 104;
        ASSERT_EQ(LiDriverJPGDecompress(b.data() + offsets[i], sizes[i], tile), 0u) << i;
        double sum = 0;
        for (LtNat32 y = 0; y < tile->height; ++y)
            for (LtNat32 x = 0; x < tile->width * 3; ++x)
                sum += tile->data[size_t(y) * tile->stride + x];
        const double mean = sum / (tile->width * tile->height * 3.0);
        least = std::min(least, mean);
        most = std::max(most, mean);
        LiImageDestroy(tile);
    }
    EXPECT_GT(most - least, 5.0);
    EXPECT_EQ(Probe("scene.mov", "stream=codec_name,width,height,nb_read_frames"),
              "codec_name=mjpeg\nwidth=776\nheight=104\nnb_read_frames=24\n");
}

} // namespace

namespace
{

// What the hook saw of the kit's first light at each frame.
std::vector<std::array<double, 3>> g_lightAt;
LtStatus LightHook(LtImage image, LtNat32 frame, LtNat32 count)
{
    LtData at{};
    auto *ring = reinterpret_cast<RlGenericReference *>(LiLightListGet());
    if (ring && LiShaderGetArg(static_cast<LtShader>(ring->data), "location", &at) == 0)
        g_lightAt.push_back({at.value.v[0], at.value.v[1], at.value.v[2]});
    return PaintingHook(image, frame, count);
}

// With the lights turning, a point light beside the target goes round it
// with the camera, a quarter turn a frame over four columns; the kit's own
// list and its light are as they were after the movie.
TEST_F(QuickTimeVrTest, LightsTurnWithTheCamera)
{
    g_lightAt.clear();
    ASSERT_EQ(LiCallBackSet(RL_QTVR_CB_RENDER_HOOK, reinterpret_cast<LtFunc>(LightHook)), 0u);
    LtShader light = LiShaderCreate(0x50008, "point");
    ASSERT_NE(light, nullptr);
    const RoadCamera camera;
    LtData where{};
    where.type = LtTypePoint;
    where.value.v[0] = camera.to[0] + 3;
    where.value.v[1] = camera.to[1];
    where.value.v[2] = camera.to[2];
    ASSERT_EQ(LiShaderSetArg(light, "location", &where), 0u);
    RlGenericReference *list = LiGenericReferenceCreate(light);
    ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list)), 0u);
    ASSERT_EQ(Set(RL_QTVR_CONTROL_ROWS, RlDataNat32(1)), 0u);
    ASSERT_EQ(Set(RL_QTVR_CONTROL_COLUMNS, RlDataNat32(4)), 0u);
    ASSERT_EQ(Set(RL_QTVR_CONTROL_LIGHTS_FOLLOW, RlDataNat32(1, LtTypeBoolean)), 0u);
    std::vector<unsigned char> b;
    EXPECT_EQ(Movie(RL_QTVR_ACTION_OBJECT, "lights.mov", &b), 0u);
    EXPECT_EQ(LiLightListGet(), reinterpret_cast<LtShaderReference *>(list));
    LtData after{};
    ASSERT_EQ(LiShaderGetArg(light, "location", &after), 0u);
    EXPECT_EQ(after.value.v[0], camera.to[0] + 3);
    ASSERT_EQ(g_lightAt.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const double x = g_lightAt[i][0] - camera.to[0], y = g_lightAt[i][1] - camera.to[1],
                     z = g_lightAt[i][2] - camera.to[2];
        EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 3.0, 1e-9) << i;
        EXPECT_NEAR(y, 0.0, 1e-6) << i;
        if (i > 0) {
            const double px = g_lightAt[i - 1][0] - camera.to[0], pz = g_lightAt[i - 1][2] - camera.to[2];
            EXPECT_NEAR(
                std::fabs(std::remainder(std::atan2(z, x) - std::atan2(pz, px), 2 * 3.14159265358979323846)),
                3.14159265358979323846 / 2, 1e-6)
                << i;
        }
    }
    LiLightListSet(nullptr);
    LiGenericReferenceDestroy(list, nullptr);
    LiShaderDestroy(light);
}

// The shadow maps the kit made (diagnostic 454 opens each), by light.
std::vector<LtShader> g_shadowsMade;
LtStatus ShadowRecord(LtStatus, LtNat32 message, LtNat32, LtNat32 count, const LtData *arguments)
{
    if (message == 454 && count > 0)
        g_shadowsMade.push_back(static_cast<LtShader>(arguments[0].value.ptr));
    return 0;
}

// A turned light that casts shadows from a map gets its map made again at
// each frame, where it then stands; the source light's map is not made.
TEST_F(QuickTimeVrTest, TurnedShadowLightsRemakeTheirMapsEachFrame)
{
    ASSERT_EQ(LiCallBackSet(RL_QTVR_CB_RENDER_HOOK, reinterpret_cast<LtFunc>(PaintingHook)), 0u);
    ASSERT_EQ(Set(RL_QTVR_CONTROL_ROWS, RlDataNat32(1)), 0u);
    ASSERT_EQ(Set(RL_QTVR_CONTROL_COLUMNS, RlDataNat32(3)), 0u);
    ASSERT_EQ(Set(RL_QTVR_CONTROL_LIGHTS_FOLLOW, RlDataNat32(1, LtTypeBoolean)), 0u);
    Show({Keep(RoadPrimitive(RoadBox())), Keep(RoadPrimitive(RoadFloor()))});
    LtShader light = LiShaderCreate(0x50008, "spot");
    ASSERT_NE(light, nullptr);
    LtData where{};
    where.type = LtTypePoint;
    where.value.v[0] = 0;
    where.value.v[1] = 5;
    where.value.v[2] = 2;
    ASSERT_EQ(LiShaderSetArg(light, "location", &where), 0u);
    const LtData on = RlDataNat32(1, LtTypeBoolean), resolution = RlDataNat32(64, LtTypeInt32);
    ASSERT_EQ(LiShaderSetArg(light, "shadows", &on), 0u);
    ASSERT_EQ(LiShaderSetArg(light, "shadow resolution", &resolution), 0u);
    RlGenericReference *list = LiGenericReferenceCreate(light);
    ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list)), 0u);
    LtData mask{};
    ASSERT_EQ(LiControlGet(0x10003, &mask), 0u);
    // Diagnostic 454 is a trace.
    const LtData traced = RlDataNat32(mask.value.n32 | 0x8000000u);
    ASSERT_EQ(LiControlSet(0x10003, &traced), 0u);
    LtFunc handler = LiCallBackGet(0x10000);
    g_shadowsMade.clear();
    ASSERT_EQ(LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(ShadowRecord)), 0u);
    std::vector<unsigned char> b;
    EXPECT_EQ(Movie(RL_QTVR_ACTION_OBJECT, "shadows.mov", &b), 0u);
    LiCallBackSet(0x10000, handler);
    LiControlSet(0x10003, &mask);
    EXPECT_EQ(g_shadowsMade.size(), 3u);
    for (LtShader made : g_shadowsMade)
        EXPECT_NE(made, light);
    LiLightListSet(nullptr);
    LiGenericReferenceDestroy(list, nullptr);
    LiShaderDestroy(light);
}

// A point, in the hook's camera frame: along the line of sight from the
// target to the eye, across to the right and up.
std::array<double, 3> InCameraFrame(const double *p)
{
    double eye[3], at[3], up[3], fov = 0;
    LtNat32 projection = 0;
    if (LiViewGetPinhole(LiViewGet(), eye, at, up, &projection, &fov) != 0)
        return {0, 0, 0};
    auto unit = [](std::array<double, 3> v) {
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return std::array<double, 3>{v[0] / l, v[1] / l, v[2] / l};
    };
    auto cross = [](const std::array<double, 3> &a, const std::array<double, 3> &b) {
        return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                     a[0] * b[1] - a[1] * b[0]};
    };
    const auto d = unit({eye[0] - at[0], eye[1] - at[1], eye[2] - at[2]});
    const auto r = unit(cross(d, {up[0], up[1], up[2]}));
    const auto u = unit(cross(d, r));
    const double q[3] = {p[0] - at[0], p[1] - at[1], p[2] - at[2]};
    auto dot = [&q](const std::array<double, 3> &v) { return q[0] * v[0] + q[1] * v[1] + q[2] * v[2]; };
    return {dot(d), dot(r), dot(u)};
}

// What the hook saw of the kit's first light's emitter at each frame: the
// emitter, and one of its corners through the emitter's transform, in the
// camera's frame.
struct EmitterSeen
{
    _LtPrimitive *emitter;
    std::array<double, 3> corner;
};
std::vector<EmitterSeen> g_emitters;
LtStatus EmitterHook(LtImage image, LtNat32 frame, LtNat32 count)
{
    auto *ring = reinterpret_cast<RlGenericReference *>(LiLightListGet());
    LtData emitter{};
    if (ring && LiShaderGetArg(static_cast<LtShader>(ring->data), "primitive", &emitter) == 0) {
        auto *p = static_cast<_LtPrimitive *>(emitter.value.ptr);
        const double corner[3] = {0, 3, 0};
        double moved[3] = {corner[0], corner[1], corner[2]};
        if (LtTransform t = p ? LiPrimitiveGetTransform(p) : nullptr)
            LiTransformDoublePoint(moved, corner, t);
        g_emitters.push_back({p, InCameraFrame(moved)});
    }
    return PaintingHook(image, frame, count);
}

// With the lights turning, an area light's emitter is a copy of its own
// that goes round with the camera, so that it stays where the first camera
// saw it: without a transform of its own and with one (the copy then
// takes the source's transform first). After the movie the kit's list and
// the source's emitter are as they were and the copies are gone.
TEST_F(QuickTimeVrTest, AreaLightEmittersTurnWithTheCamera)
{
    ASSERT_EQ(LiCallBackSet(RL_QTVR_CB_RENDER_HOOK, reinterpret_cast<LtFunc>(EmitterHook)), 0u);
    ASSERT_EQ(Set(RL_QTVR_CONTROL_ROWS, RlDataNat32(1)), 0u);
    ASSERT_EQ(Set(RL_QTVR_CONTROL_COLUMNS, RlDataNat32(4)), 0u);
    ASSERT_EQ(Set(RL_QTVR_CONTROL_LIGHTS_FOLLOW, RlDataNat32(1, LtTypeBoolean)), 0u);
    const RoadMesh square{"emitter",
                          {0, 3, 0, 1, 3, 0, 1, 3, 1, 0, 3, 1},
                          {0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0},
                          {4},
                          {0, 1, 2, 3}};
    for (const bool transformed : {false, true}) {
        SCOPED_TRACE(transformed ? "an emitter with a transform" : "an emitter without one");
        g_emitters.clear();
        LtShader light = LiShaderCreate(0x50008, "area");
        ASSERT_NE(light, nullptr);
        _LtPrimitive *emitter = Keep(RoadPrimitive(square));
        ASSERT_NE(emitter, nullptr);
        LtTransform own = nullptr;
        if (transformed) {
            const LtFloat lift[3] = {0.5, 1, 0};
            own = LiTransformCreate();
            ASSERT_EQ(LiTransformTranslate(own, lift), 0u);
            ASSERT_EQ(LiPrimitiveSetTransform(emitter, own), 0u);
        }
        LtData value = RlDataPointer(emitter);
        value.type = LtTypeGenericPtr;
        ASSERT_EQ(LiShaderSetArg(light, "primitive", &value), 0u);
        RlGenericReference *list = LiGenericReferenceCreate(light);
        ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list)), 0u);
        // Where the saved camera sees the corner, through the source's own
        // transform: every frame's camera sees the turned copy there.
        const double corner[3] = {transformed ? 0.5 : 0.0, transformed ? 4.0 : 3.0, 0};
        const std::array<double, 3> expected = InCameraFrame(corner);
        std::vector<unsigned char> b;
        EXPECT_EQ(Movie(RL_QTVR_ACTION_OBJECT, "area.mov", &b), 0u);
        EXPECT_EQ(LiLightListGet(), reinterpret_cast<LtShaderReference *>(list));
        LtData after{};
        ASSERT_EQ(LiShaderGetArg(light, "primitive", &after), 0u);
        EXPECT_EQ(after.value.ptr, emitter);
        EXPECT_EQ(LiPrimitiveGetTransform(emitter), own);
        ASSERT_EQ(g_emitters.size(), 4u);
        for (size_t i = 0; i < g_emitters.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NE(g_emitters[i].emitter, emitter) << "the movie turns a copy";
            EXPECT_NE(g_emitters[i].emitter, nullptr);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(g_emitters[i].corner[k], expected[k], 1e-9) << k;
        }
        LiLightListSet(nullptr);
        LiGenericReferenceDestroy(list, nullptr);
        LiShaderDestroy(light);
        if (own)
            LiTransformDestroy(own);
    }
}

} // namespace

namespace
{

// A full disk fails the movie with 2 rather than answering a movie made.
TEST_F(QuickTimeVrTest, FullDiskFailsTheMovie)
{
    for (LtNat32 action : {RL_QTVR_ACTION_PANORAMIC, RL_QTVR_ACTION_OBJECT}) {
        SCOPED_TRACE(action);
        FILE *full = std::fopen("/dev/full", "w+b");
        ASSERT_NE(full, nullptr);
        const LtData f = RlDataPointer(full);
        ASSERT_EQ(LiControlSet(RL_QTVR_CONTROL_FILE, &f), 0u);
        EXPECT_EQ(LiExecute(action) & 2, 2u);
        LtData held{};
        ASSERT_EQ(LiControlGet(RL_QTVR_CONTROL_FILE, &held), 0u);
        EXPECT_EQ(held.value.ptr, nullptr);
    }
}

} // namespace

// The animation export and its AVI movies: the movie's bytes against the
// layout (and Python's struct), movies read back by ffprobe and ffmpeg, the
// codec choice and its reset, the replacement that keeps an old file when a
// movie fails, the export's statuses with a recording format, its settings
// and options, and the dialog.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "TestQtApplication.h"
#include "TkTestRunProgram.h"
#include "anim/LcOpAnimSequence.h"
#include "anim/LcOpCurrentAnimSequenceFactory.h"
#include "app/LcOmMessageBox.h"
#include "camera/LcNvCamera.h"
#include "export/LcOmAVIFormatPlugin.h"
#include "export/LcOmAnimExportSettings.h"
#include "export/LcOmAnimationExportDialog.h"
#include "export/LcOmAnimationExportPlugin.h"
#include "export/LcOmAviOptionsDialog.h"
#include "export/LcOmAviWriter.h"
#include "frame/LcOmOperationProgress.h"
#include "imageformat/LcOpAnimationFormatPlugin.h"
#include "name/LcOaNameDict.h"
#include "offscreen/LcOmOpenGLRendererFactory.h"
#include "offscreen/OffscreenTestSupport.h"
#include "plugin/LcOpAnimSequenceFactoryPlugin.h"
#include "plugindb/LcOpDB.h"
#include "progress/LcOpProgress.h"
#include "property/LcOaPropertyVector.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"
#include "viewpoint/LcNvViewPoint.h"

namespace
{

constexpr LcUSysRegistry::Mode kUser = LcUSysRegistry::eUser;

LcUWideString Wide(const std::string &text)
{
    LcUWideStringBuffer buffer;
    buffer.SetFromUTF8String(text.c_str());
    return LcUWideString(buffer.GetString());
}

// A file that cannot be opened gives an empty vector, not an error, so callers compare the size or
// the content.
std::vector<unsigned char> ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts a little-endian word together byte by byte, so neither the host's byte order nor alignment
// matters: 04 00 00 00 reads as 4. Each byte is widened before its shift to keep the top one out
// of a sign bit. The caller must make sure that four bytes exist at the offset.
uint32_t Word(const std::vector<unsigned char> &b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

std::string Code(const std::vector<unsigned char> &b, size_t at)
{
    return std::string(reinterpret_cast<const char *>(&b[at]), 4);
}

// What a program printed, with its status.
std::string Output(const std::vector<std::string> &argv, int *status = nullptr)
{
    std::string out;
    const int result = TkTestRunProgram(argv, &out);
    if (status)
        *status = result;
    return out;
}

// Files in folder whose names start with a dot: the writer's temporaries.
int Temporaries(const std::string &folder)
{
    int count = 0;
    // rfind with start 0 can match at the first character only, so this is a starts-with test that
    // adds 0 or 1. The iterator leaves out the "." and ".." entries, which would otherwise count.
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        count += entry.path().filename().string().rfind('.', 0) == 0;
    return count;
}

// A frame of width × height in the writer's layout, each pixel's blue,
// green and red made from its place and the frame's number.
std::vector<unsigned char> Frame(int width, int height, int number)
{
    // The row length includes padding, as in 304 bytes for 101 pixels. Padding bytes stay 0 from
    // the fill, so whole frames can be compared with memcmp.
    const uint32_t row = LcOmAviWriter::RowBytes(width);
    std::vector<unsigned char> pixels(size_t(row) * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char *p = &pixels[size_t(y) * row + size_t(x) * 3];
            // The casts wrap at 256: in row 63 green is 693, stored as 181. The number shifts blue
            // and red, so frames 0 and 1 differ in each pixel, with red at 200 and 199.
            p[0] = static_cast<unsigned char>(x * 7 + number);
            p[1] = static_cast<unsigned char>(y * 11);
            p[2] = static_cast<unsigned char>(200 - number);
        }
    return pixels;
}

// The sequence of the tests' source: the camera turns round the cube, a
// quarter turn a second, so every frame differs and frame 0 is the
// fixture's view.
class OrbitSequence : public LcOpAnimSequence
{
public:
    // The list of times is borrowed and may be null. It belongs to the source that makes the
    // sequence, which must therefore outlive it.
    OrbitSequence(double duration, const LcOpAnonView &start, std::vector<double> *times)
        : m_duration(duration), m_start(start), m_times(times)
    {}
    double GetSequenceDuration() override { return m_duration; }
    LcOpAnonView GetSequenceView(LcOpState *, double time, int restart) override
    {
        // Calls that ask for a restart are left out, so the list holds just the times requested
        // with restart 0.
        if (m_times && !restart)
            m_times->push_back(time);
        LcOpAnonView view = m_start;
        LcNvCamera *camera = view.EditViewPoint()->EditCamera();
        const LcLPos3f from = camera->GetPosition();
        // Rotation about the vertical axis that keeps height and distance. At time 0 the position
        // is unchanged; at time 1 the angle is a quarter turn, and (x, z) becomes (-z, x).
        const double angle = time * M_PI / 2;
        camera->SetPosition(LcLPos3f(float(from[0] * std::cos(angle) - from[2] * std::sin(angle)), from[1],
                                     float(from[0] * std::sin(angle) + from[2] * std::cos(angle))));
        // The camera is aimed after the move, because the direction to the origin depends on where
        // it now stands.
        camera->PointAt(LcLPos3f(0, 0, 0));
        return view;
    }

private:
    double m_duration;
    LcOpAnonView m_start;
    std::vector<double> *m_times;
};

// Stands in the plug-in database as the animation source. Tests set the duration and starting view
// on it before an export and read the requested times from it afterwards.
class OrbitSource : public LcOpAnimSequenceFactoryPlugin
{
public:
    static constexpr const char *kName = "test-orbit";
    OrbitSource() : LcOpAnimSequenceFactoryPlugin(kName, 1) {}
    LcOpAnimSequence *Create(LcOpState *) override
    {
        // Duration and view are passed when the sequence is made, so a change to them affects the
        // next export, not a sequence already running. The sequence writes its times straight into
        // this object.
        return new OrbitSequence(m_duration, m_start, &m_times);
    }
    void Destroy(LcOpAnimSequence *sequence) override { delete sequence; }
    void GetShortName(LcUWideStringBuffer *out, LcOpState *) override { out->SetFromUTF8String("orbit"); }
    // Says yes at once, in contrast to the source for the current animation, which the dialog test
    // meets while no animation is defined.
    int CanCreate(LcOpState *) override { return 1; }
    void GetErrorReason(LcUWideStringBuffer *out) override { out->SetFromUTF8String(""); }

    double m_duration = 1.0;
    LcOpAnonView m_start;
    // Grows over successive exports; a test that needs one export's times alone clears it first.
    std::vector<double> m_times;
};

// A format that records what it is asked and refuses when told to.
class RecordingFormat : public LcOpAnimationFormatPlugin
{
public:
    static constexpr const char *kName = "test-recorder";
    RecordingFormat() : LcOpAnimationFormatPlugin(0, kName, 1) {}
    int BeginOutput(int, int, int, const LcUWideString &) override
    {
        // Logged before the answer is given, so a refused begin leaves its mark too. Each word but
        // the last carries a trailing space, and a whole run reads "begin frame end".
        m_log += "begin ";
        return m_begin;
    }
    int EndOutput() override
    {
        m_log += "end";
        return 1;
    }
    int SaveFrame(const unsigned char *pixels) override
    {
        // A null picture gets its own word, so it cannot pass for a rendered frame.
        m_log += pixels ? "frame " : "none ";
        return 1;
    }
    std::string m_log;
    // Answer of the next BeginOutput; a test sets 0 to have the output refused.
    int m_begin = 1;

protected:
    void IGetFormatName(LcUWideStringBuffer *out) override { out->SetFromUTF8String("Recording"); }
    void IGetFormatSuffix(LcUWideStringBuffer *out) override { out->SetFromUTF8String(".rec"); }
};

// A progress that answers cancelled from the start.
class CancelledProgress : public LcOpProgress
{
public:
    // The 0 here and the 1 from WasCanceled tell the same story, so the export learns of the
    // cancellation whichever of the two it asks.
    int Progress(double) override { return 0; }
    int BeginSubOp(double, const unsigned short *) override { return 0; }
    int EndSubOp(int) override { return 0; }
    int WasCanceled() override { return 1; }
    int ProgressError(int, const unsigned short *, int) override { return 0; }
};

// A scratch folder a plain test holds.
class Scratch : public ScratchFolder
{
public:
    using ScratchFolder::MakeScratch;
    using ScratchFolder::Path;
    using ScratchFolder::RemoveScratch;
    // Gives plain tests the folder that the base keeps to its subclasses. Those tests have no
    // fixture to tidy up after them, so they call RemoveScratch themselves.
    const std::string &Folder() const { return m_dir; }
};

LcOaName *Name(const char *name)
{
    return LcOaNameDict::Find(nullptr, name, nullptr);
}

} // namespace

TEST(AviWriter, AMovieHasTheHeadersFramesAndIndexOfItsLayout)
{
    Scratch scratch;
    ASSERT_TRUE(scratch.MakeScratch("tkavi"));
    const std::string path = scratch.Path("small.avi");
    // 101 pixels a row: 303 bytes, stored in 304.
    const int width = 101, height = 3;
    EXPECT_EQ(LcOmAviWriter::RowBytes(width), 304u);
    LcOmAviWriter writer;
    ASSERT_EQ(writer.Open(path.c_str(), width, height, 4, LcOmAviWriter::kNoHandler, -1), LcOmAviWriter::eOK);
    const auto first = Frame(width, height, 0), second = Frame(width, height, 1);
    ASSERT_EQ(writer.AddFrame(first.data()), LcOmAviWriter::eOK);
    ASSERT_EQ(writer.AddFrame(second.data()), LcOmAviWriter::eOK);
    ASSERT_EQ(writer.Close(), LcOmAviWriter::eOK);

    const auto b = ReadBytes(path);
    const uint32_t frame = 304 * 3;
    // Fixes the layout the offsets below rely on: 224 bytes up to the first frame chunk, two
    // chunks of 8 + 912, an index head of 8 and two entries of 16, 2104 in all. It is an ASSERT
    // because the reads that follow go to fixed places and would run past a shorter vector.
    ASSERT_EQ(b.size(), 224 + 2 * (8 + frame) + 8 + 32);
    EXPECT_EQ(Code(b, 0), "RIFF");
    // A RIFF size leaves out its own code and size field: 2104 - 8 = 2096.
    EXPECT_EQ(Word(b, 4), b.size() - 8);
    EXPECT_EQ(Code(b, 8), "AVI ");
    EXPECT_EQ(Code(b, 12), "LIST");
    // Counted from the list's type code at 20, so the header list ends at 20 + 192 = 212, where
    // the frame list begins.
    EXPECT_EQ(Word(b, 16), 192u);
    EXPECT_EQ(Code(b, 20), "hdrl");
    // The main header: 250000 us a frame, the index flag, two frames.
    EXPECT_EQ(Code(b, 24), "avih");
    EXPECT_EQ(Word(b, 32), 250000u);
    // Bytes a second: 912 a frame at four frames, 3648.
    EXPECT_EQ(Word(b, 36), frame * 4);
    EXPECT_EQ(Word(b, 44), 0x10u);
    EXPECT_EQ(Word(b, 48), 2u);
    EXPECT_EQ(Word(b, 56), 1u);
    EXPECT_EQ(Word(b, 60), frame);
    EXPECT_EQ(Word(b, 64), 101u);
    EXPECT_EQ(Word(b, 68), 3u);
    // The stream: video, no handler, rate 4 over scale 1, two frames.
    EXPECT_EQ(Code(b, 96), "strl");
    EXPECT_EQ(Code(b, 100), "strh");
    EXPECT_EQ(Code(b, 108), "vids");
    EXPECT_EQ(Word(b, 112), 0u);
    EXPECT_EQ(Word(b, 128), 1u);
    EXPECT_EQ(Word(b, 132), 4u);
    EXPECT_EQ(Word(b, 140), 2u);
    EXPECT_EQ(Word(b, 144), frame);
    // Two 16-bit values in one word, the right edge in the low half and the bottom edge in the
    // high half.
    EXPECT_EQ(Word(b, 160), 101u | 3u << 16);
    // The 40-byte bitmap header: one plane of 24 bits, no compression.
    EXPECT_EQ(Code(b, 164), "strf");
    EXPECT_EQ(Word(b, 168), 40u);
    EXPECT_EQ(Word(b, 176), 101u);
    // A positive height in a bitmap header means that rows are stored bottom first, which is how
    // the frames are handed over.
    EXPECT_EQ(Word(b, 180), 3u);
    // Planes in the low half of the word, bits per pixel in the high half.
    EXPECT_EQ(Word(b, 184), 1u | 24u << 16);
    EXPECT_EQ(Word(b, 188), 0u);
    EXPECT_EQ(Word(b, 192), frame);
    // The frames as they were handed over, then the index.
    EXPECT_EQ(Code(b, 212), "LIST");
    // The list counts its four-byte type and both chunks with their heads: 4 + 2 * 920 = 1844.
    EXPECT_EQ(Word(b, 216), 4 + 2 * (8 + frame));
    EXPECT_EQ(Code(b, 220), "movi");
    EXPECT_EQ(Code(b, 224), "00db");
    EXPECT_EQ(Word(b, 228), frame);
    EXPECT_EQ(std::memcmp(&b[232], first.data(), frame), 0);
    EXPECT_EQ(std::memcmp(&b[232 + frame + 8], second.data(), frame), 0);
    const size_t index = 224 + 2 * (8 + frame);
    EXPECT_EQ(Code(b, index), "idx1");
    EXPECT_EQ(Word(b, index + 4), 32u);
    EXPECT_EQ(Code(b, index + 8), "00db");
    EXPECT_EQ(Word(b, index + 12), 0x10u);
    // Index offsets count from the "movi" code at 220, not from the start of the file. The first
    // chunk at 224 is therefore 4, and the second 4 + 8 + 912 = 924.
    EXPECT_EQ(Word(b, index + 16), 4u);
    EXPECT_EQ(Word(b, index + 20), frame);
    EXPECT_EQ(Word(b, index + 32), 4u + 8 + frame);

    // Python's struct reads the bitmap header the same way.
    const std::string script = "import struct,sys\n"
                               "b=open(sys.argv[1],'rb').read()\n"
                               "assert b[164:168]==b'strf'\n"
                               "s,w,h,p,bits,c,size=struct.unpack('<IiiHHII',b[172:196])\n"
                               "print(s,w,h,p,bits,c,size,size//h)\n";
    // Starts at -1 so that the 0 checked below must come from the run itself.
    int status = -1;
    // The format string takes 24 bytes, little-endian and without gaps, and reads the height as
    // signed. The last number is the row length, 912 / 3 = 304, so the padding is confirmed from
    // outside too.
    EXPECT_EQ(Output({"python3", "-c", script, path}, &status), "40 101 3 1 24 0 912 304\n");
    EXPECT_EQ(status, 0);
    scratch.RemoveScratch();
}

TEST(AviWriter, AFailedMovieLeavesTheOldFileAndNoTemporary)
{
    Scratch scratch;
    ASSERT_TRUE(scratch.MakeScratch("tkavi"));
    const std::string path = scratch.Path("kept.avi");
    {
        // The stream lives in its own scope so that the old content is flushed and closed before a
        // writer sees the path.
        std::ofstream old(path, std::ios::binary);
        old << "the old movie";
    }
    const auto pixels = Frame(16, 16, 0);
    // Refused before anything is made: a codec there is none of, a bad
    // size or rate.
    const struct
    {
        int width, height, fps;
        uint32_t handler;
        LcOmAviWriter::Result result;
    } refused[] = {
        {16, 16, 4, 0x44495658 /* XVID */, LcOmAviWriter::eNOCOMPRESSOR},
        {0, 16, 4, LcOmAviWriter::kNoHandler, LcOmAviWriter::eBADFORMAT},
        {16, 16, 0, LcOmAviWriter::kNoHandler, LcOmAviWriter::eBADPARAM},
    };
    for (const auto &c : refused) {
        LcOmAviWriter writer;
        // Each row spoils one argument and keeps the others usable, so the result names its cause.
        // A writer that refused to open is not open, and a frame given to it is a bad parameter
        // rather than a write error.
        EXPECT_EQ(writer.Open(path.c_str(), c.width, c.height, c.fps, c.handler, -1), c.result);
        EXPECT_FALSE(writer.IsOpen());
        EXPECT_EQ(writer.AddFrame(pixels.data()), LcOmAviWriter::eBADPARAM);
    }
    // Past the size limit a frame fails and the movie is dropped.
    LcOmAviWriter::SetSizeLimitForTesting(224 + 3 * (8 + 16 * 48) + 8 + 16 * 3);
    {
        LcOmAviWriter writer;
        ASSERT_EQ(writer.Open(path.c_str(), 16, 16, 4, LcOmAviWriter::kNoHandler, -1), LcOmAviWriter::eOK);
        // While the movie is open its bytes go to one dot file in the target's folder, and the old
        // file stays untouched.
        EXPECT_EQ(Temporaries(scratch.Folder()), 1);
        EXPECT_EQ(writer.AddFrame(pixels.data()), LcOmAviWriter::eOK);
        EXPECT_EQ(writer.AddFrame(pixels.data()), LcOmAviWriter::eOK);
        EXPECT_EQ(writer.AddFrame(pixels.data()), LcOmAviWriter::eOK);
        EXPECT_EQ(writer.AddFrame(pixels.data()), LcOmAviWriter::eFILEWRITE);
        EXPECT_TRUE(writer.IsFailed());
        // Close repeats the earlier failure instead of moving an incomplete movie into place.
        EXPECT_EQ(writer.Close(), LcOmAviWriter::eFILEWRITE);
    }
    // The limit is static and so shared by every writer in the process. Left in place it would
    // fail the larger movies of later tests.
    LcOmAviWriter::SetSizeLimitForTesting(0);
    // A movie abandoned, or destroyed open, replaces nothing either.
    {
        LcOmAviWriter writer;
        ASSERT_EQ(writer.Open(path.c_str(), 16, 16, 4, LcOmAviWriter::kNoHandler, -1), LcOmAviWriter::eOK);
        EXPECT_EQ(writer.AddFrame(pixels.data()), LcOmAviWriter::eOK);
    }
    // Read after both writers are gone, since the second one drops its temporary when it is
    // destroyed without Close.
    const auto kept = ReadBytes(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "the old movie");
    EXPECT_EQ(Temporaries(scratch.Folder()), 0);
    scratch.RemoveScratch();
}

TEST(AviFormat, AStoredCodecTheWriterHasNotFailsAndResetsTheChoice)
{
    Scratch scratch;
    ASSERT_TRUE(scratch.MakeScratch("tkavi"));
    const char *section = LcOmAVIFormatPlugin::kSection;
    ASSERT_EQ(LcUSysRegistry::SetInt32(section, "Flags", 6 | 8, kUser), 1);
    ASSERT_EQ(LcUSysRegistry::SetInt32(section, "Handler", 0x44495658, kUser), 1);
    ASSERT_EQ(LcUSysRegistry::SetInt32(section, "Quality", 5000, kUser), 1);
    // Made after the three values are stored, because it takes its codec from them.
    LcOmAVIFormatPlugin format;
    EXPECT_EQ(format.GetCodec(), 0x44495658u);
    const std::string path = scratch.Path("x.avi");
    EXPECT_EQ(format.BeginOutput(16, 16, 4, Wide(path)), 0);
    // The failed begin stores the uncompressed choice: flags fall from 14 to 6, the handler to 0,
    // the quality to -1. Each fallback differs from the expected value, so a missing entry would
    // show.
    EXPECT_EQ(LcUSysRegistry::GetInt32(section, "Flags", -1, kUser), 6);
    EXPECT_EQ(LcUSysRegistry::GetInt32(section, "Handler", -1, kUser), 0);
    EXPECT_EQ(LcUSysRegistry::GetInt32(section, "Quality", 0, kUser), -1);
    // With no movie open there is nothing to finish, and the answer is 0.
    EXPECT_EQ(format.EndOutput(), 0);

    // The next movie is uncompressed; a handler without the chosen flag is
    // not used either.
    format.SetOptions(6, LcOmAviWriter::kMotionJpeg, 5000);
    EXPECT_EQ(format.GetCodec(), LcOmAviWriter::kNoHandler);
    ASSERT_EQ(format.BeginOutput(16, 16, 4, Wide(path)), 1);
    const auto pixels = Frame(16, 16, 3);
    // A null frame is refused without harming the movie: it is not counted, so the next frame
    // number is 1 after the good frame, and the end still succeeds.
    EXPECT_EQ(format.SaveFrame(nullptr), 0);
    EXPECT_EQ(format.SaveFrame(pixels.data()), 1);
    EXPECT_EQ(format.GetNextFrame(), 1);
    EXPECT_EQ(format.EndOutput(), 1);
    EXPECT_EQ(Output({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                      "stream=codec_name", "-of", "csv=p=0", path}),
              "rawvideo\n");
    LcUWideStringBuffer suffix;
    format.GetFormatSuffix(&suffix);
    EXPECT_EQ(LcUWideString(suffix.GetString()), Wide(".avi"));
    EXPECT_TRUE(format.HasOptions());
    scratch.RemoveScratch();
}

TEST(AviFormat, TheOptionsDialogKeepsItsChoiceAndShowsThePreviewThroughTheCodec)
{
    TestQtApplication();
    const auto pixels = Frame(64, 64, 9);
    LcOmAviOptionsDialog dialog(pixels.data(), 64);
    // The quality's label shows its mnemonic as such: the box is its buddy.
    bool labelled = false;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        if (label->text() == QStringLiteral("&Quality:"))
            labelled = label->buddy() == dialog.GetQualityBox();
    EXPECT_TRUE(labelled);
    dialog.SetChoice(6, 0, -1);
    EXPECT_TRUE(dialog.GetUncompressed()->isChecked());
    EXPECT_FALSE(dialog.GetQualityBox()->isEnabled());
    EXPECT_EQ(dialog.GetFlags(), 6);
    EXPECT_EQ(dialog.GetHandler(), 0u);
    EXPECT_EQ(dialog.GetQuality(), -1);
    // Uncompressed, the preview is the frame itself, top row first.
    ASSERT_EQ(dialog.GetShownPreview().size(), QSize(64, 64));
    // Frames are stored bottom row first, so the picture's top row is frame row 63. Blue is 5 * 7
    // + 9 = 44, green 693 & 255 = 181, red 200 - 9 = 191.
    EXPECT_EQ(dialog.GetShownPreview().pixel(5, 0), qRgb(200 - 9, (63 * 11) & 255, 5 * 7 + 9));

    dialog.GetMotionJpeg()->setChecked(true);
    dialog.GetQualityBox()->setValue(40);
    EXPECT_TRUE(dialog.GetQualityBox()->isEnabled());
    EXPECT_EQ(dialog.GetFlags(), 6 | 8);
    EXPECT_EQ(dialog.GetHandler(), LcOmAviWriter::kMotionJpeg);
    // The box works in percent and the stored quality in hundredths of a percent: 40 becomes 4000
    // here, and 9000 comes back as 90 below.
    EXPECT_EQ(dialog.GetQuality(), 4000);
    // Through the codec the preview is near the frame, not equal to it.
    const QImage &shown = dialog.GetShownPreview();
    ASSERT_EQ(shown.size(), QSize(64, 64));
    // JPEG loses detail, so red may stray up to 24 from 191. The check is meant to catch wrong
    // colours or a wrong picture, not compression noise.
    EXPECT_NEAR(qRed(shown.pixel(32, 32)), 200 - 9, 24);
    dialog.SetChoice(14, LcOmAviWriter::kMotionJpeg, 9000);
    EXPECT_EQ(dialog.GetQualityBox()->value(), 90);
}

TEST(AnimExportSettings, DefaultsOptionsAndTheRetiredFormatName)
{
    const char *section = "Animation Export Test Settings";
    {
        LcOmAnimExportSettings fresh(section, 1);
        EXPECT_EQ(fresh.GetFramesPerSecond(), 6);
        EXPECT_STREQ(fresh.GetSourcePlugin(), "zupcuranim");
        EXPECT_STREQ(fresh.GetRendererPlugin(), "zupopengl");
        EXPECT_STREQ(fresh.GetFormatPlugin(), "zupavi");
        // The default is in the registry before a setter has run, so a new section is filled in
        // simply by being used.
        EXPECT_EQ(LcUSysRegistry::GetInt32(section, "FPS", -1, kUser), 6);
        fresh.SetFramesPerSecond(25);
        fresh.SetSourcePlugin("test-orbit");
    }
    // A section that names the format no plug-in bears reads the AVI writer.
    ASSERT_EQ(LcUSysRegistry::SetString(section, "Format", "zuavi", kUser), 1);
    // A second object on the same section, after the first has gone: rate and source can have
    // reached it through the registry alone.
    LcOmAnimExportSettings again(section, 1);
    EXPECT_EQ(again.GetFramesPerSecond(), 25);
    EXPECT_STREQ(again.GetSourcePlugin(), "test-orbit");
    EXPECT_STREQ(again.GetFormatPlugin(), "zupavi");

    LcOaPropertyVector options;
    // Order matters to the checks below, which read by position: the rate, source and renderer sit
    // at 4, 5 and 6, after the four others.
    ASSERT_EQ(again.GetIntoPropertyVector(&options), 7);
    ASSERT_EQ(options.Size(), 7);
    EXPECT_STREQ(options[4]->GetInternalName(), "export.anim.fps");
    EXPECT_EQ(options.GetSafeInt32(4), 25);
    EXPECT_STREQ(options[5]->GetInternalName(), "export.anim.source");
    EXPECT_STREQ(options[6]->GetInternalName(), "export.image.renderer");
    // Has no section to read from, so the rate of 25 must have come out of the vector; the default
    // would be 6.
    LcOmAnimExportSettings none(nullptr, 0);
    none.SetFromPropertyVector(&options);
    EXPECT_EQ(none.GetFramesPerSecond(), 25);
    EXPECT_STREQ(none.GetSourcePlugin(), "test-orbit");
    EXPECT_STREQ(none.GetRendererPlugin(), "zupopengl");
    // A property of another name is turned down with 0.
    LcOaProperty other(Name("export.anim.loop"));
    EXPECT_EQ(none.SetFromProperty(&other), 0);
}

TEST(AnimExportFrames, AreTakenUpToTheFirstTimePastTheDuration)
{
    // Frame i is taken at i / fps, and the first time past the duration is still included. One
    // second at 4 gives 0 to 1.25, six frames; 2.5 seconds at 2 gives 0 to 3.0, seven; 1.1 at 4
    // stops at 1.25, again six. A duration that is zero, negative, infinite or not a number gives
    // 0, as does a rate of 0.
    const struct
    {
        double duration;
        int fps, frames;
    } cases[] = {
        {1.0, 4, 6}, {2.5, 2, 7},  {1.1, 4, 6}, {0.3, 10, 5},     {1.0, 10000, 10002},
        {0.0, 4, 0}, {-1.0, 4, 0}, {NAN, 4, 0}, {INFINITY, 4, 0}, {1.0, 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LcOmAnimationExportPlugin::FrameCount(c.duration, c.fps), c.frames)
            << c.duration << " at " << c.fps;
}

namespace
{

// Loads a renderer, a source, two formats and the export itself into the plug-in database, then
// runs exports with options spelled out per call. The plain pointers let tests reach into the
// loaded plug-ins; the fixture does not delete them.
class AnimExport : public offscreentest::OffscreenFixture
{
protected:
    void SetUp() override
    {
        OffscreenFixture::SetUp();
        // A failed ASSERT in the base leaves just the base's function, so it has to be looked for
        // here. Going on would copy a view that may not have been set up.
        if (HasFatalFailure())
            return;
        // The fixture's view starts the orbit.
        m_source = new OrbitSource;
        m_source->m_start = m_view;
        m_recorder = new RecordingFormat;
        m_avi = new LcOmAVIFormatPlugin;
        m_export = new LcOmAnimationExportPlugin;
        ASSERT_EQ(LcOpDB::LoadPlugin(new LcOmOpenGLRendererFactory, LcOpDB::eLOAD_DEFAULT), 1);
        ASSERT_EQ(LcOpDB::LoadPlugin(m_source, LcOpDB::eLOAD_DEFAULT), 1);
        // The recorder is loaded before the AVI format, and the dialog test relies on that order:
        // it expects them at positions 0 and 1.
        ASSERT_EQ(LcOpDB::LoadPlugin(m_recorder, LcOpDB::eLOAD_DEFAULT), 1);
        ASSERT_EQ(LcOpDB::LoadPlugin(m_avi, LcOpDB::eLOAD_DEFAULT), 1);
        ASSERT_EQ(LcOpDB::LoadPlugin(m_export, LcOpDB::eLOAD_DEFAULT), 1);
        // The AVI format remembers its codec in the registry, where an earlier test may have left
        // another choice. This starts each test uncompressed.
        m_avi->SetOptions(6, 0, -1);
    }

    // Names each setting the export needs, so that a test does not depend on what is stored. The
    // defaults give a small picture drawn in one pass.
    LcOaPropertyVector Options(int fps, const char *format, const char *source = OrbitSource::kName,
                               int width = 160, int height = 120, int passes = 1)
    {
        LcOaPropertyVector options;
        options.AddInt32(Name(LcOmImageExportSettings::kWidthOption), width);
        options.AddInt32(Name(LcOmImageExportSettings::kHeightOption), height);
        options.AddInt32(Name(LcOmImageExportSettings::kAntiAliasOption), passes);
        options.AddWideString(Name(LcOmImageExportSettings::kFormatOption), Wide(format).GetString());
        options.AddInt32(Name(LcOmAnimExportSettings::kFpsOption), fps);
        options.AddWideString(Name(LcOmAnimExportSettings::kSourceOption), Wide(source).GetString());
        options.AddWideString(Name(LcOmAnimExportSettings::kRendererOption), Wide("zupopengl").GetString());
        return options;
    }
    LcOpPluginEnum::ExportStatus Export(const std::string &path, const LcOaPropertyVector &options,
                                        LcOpProgress *progress = nullptr)
    {
        const LcUWideString name = Wide(path);
        return m_export->Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, m_kernel.get(), progress, &name,
                                &options);
    }
    std::string Probe(const std::string &path, const char *entries)
    {
        // With -count_frames ffprobe reads the whole stream and counts, so nb_read_frames does not
        // rest on the number in the movie's header.
        return Output({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                       entries, "-of", "csv=p=0", path});
    }

    OrbitSource *m_source = nullptr;
    RecordingFormat *m_recorder = nullptr;
    LcOmAVIFormatPlugin *m_avi = nullptr;
    LcOmAnimationExportPlugin *m_export = nullptr;
};

} // namespace

TEST_F(AnimExport, ASecondAtFourFramesASecondIsSixFramesFfmpegReads)
{
    const std::string path = Path("orbit.avi");
    ASSERT_EQ(Export(path, Options(4, "zupavi")), LcOpPluginEnum::eEXPORT_OK);
    // The last time lies past the one-second duration, as FrameCount has it. Quarters are exact in
    // binary, so comparing doubles for equality works here.
    EXPECT_EQ(m_source->m_times, (std::vector<double>{0, 0.25, 0.5, 0.75, 1.0, 1.25}));
    EXPECT_EQ(Probe(path, "stream=codec_name,width,height,r_frame_rate,nb_read_frames"),
              "rawvideo,160,120,4/1,6\n");
    int status = -1;
    // At this log level ffmpeg prints errors only, so an empty output with status 0 means that the
    // whole movie was decoded without complaint.
    EXPECT_EQ(Output({"ffmpeg", "-v", "error", "-i", path, "-f", "null", "-"}, &status), "");
    EXPECT_EQ(status, 0);

    // Frame 0, as ffmpeg takes it out, is the off-screen picture of the
    // view at time 0: neither red and blue swapped nor upside down.
    const std::string png = Path("frame0.png");
    ASSERT_EQ(TkTestRunProgram({"ffmpeg", "-v", "error", "-i", path, "-frames:v", "1", "-y", png}), 0);
    QImage frame(QString::fromStdString(png));
    ASSERT_EQ(frame.size(), QSize(160, 120));
    // The reference is drawn directly, at the same size, with one pass and from the view the orbit
    // starts at.
    auto viewer = MakeViewer(160, 120, 1);
    viewer->SetView(m_kernel.get(), &m_view);
    viewer->GLRender(static_cast<LcOpProgress *>(nullptr));
    double difference = 0;
    int cube = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            const auto rgb = offscreentest::Pixel(*viewer, x, y);
            const QRgb got = frame.pixel(x, y);
            difference +=
                std::abs(qRed(got) - rgb[0]) + std::abs(qGreen(got) - rgb[1]) + std::abs(qBlue(got) - rgb[2]);
            // Counts pixels whose red differs from the background. More than 384 of the 19200 must
            // do so, or two empty pictures could agree and pass.
            cube += rgb[0] != offscreentest::kBackgroundBytes[0];
        }
    EXPECT_GT(cube, 160 * 120 / 50);
    // The mean difference per colour value must stay below 2 of 255, which allows for rounding
    // between the two paths. Over 57600 values that is a total below 115200.
    EXPECT_LT(difference / (160.0 * 120.0 * 3.0), 2.0);
    // The last frame shows the cube from elsewhere.
    const std::string last = Path("frame5.png");
    // The filter counts frames from 0, so 5 is the sixth and last. The comma is escaped because
    // ffmpeg would otherwise take it as the start of another filter. At 1.25 seconds the camera
    // has turned 112.5 degrees.
    ASSERT_EQ(TkTestRunProgram({"ffmpeg", "-v", "error", "-i", path, "-vf", "select=eq(n\\,5)", "-frames:v",
                                "1", "-y", last}),
              0);
    EXPECT_NE(QImage(QString::fromStdString(last)), frame);
}

TEST_F(AnimExport, TheMotionJpegChoiceWritesMjpegFrames)
{
    // Both parts are needed: the handler names the codec, and without the added 8 in the flags it
    // would be ignored.
    m_avi->SetOptions(6 | 8, LcOmAviWriter::kMotionJpeg, 8000);
    const std::string path = Path("orbit-mjpeg.avi");
    ASSERT_EQ(Export(path, Options(4, "zupavi")), LcOpPluginEnum::eEXPORT_OK);
    EXPECT_EQ(Probe(path, "stream=codec_name,width,height,r_frame_rate,nb_read_frames"),
              "mjpeg,160,120,4/1,6\n");
    int status = -1;
    EXPECT_EQ(Output({"ffmpeg", "-v", "error", "-i", path, "-f", "null", "-"}, &status), "");
    EXPECT_EQ(status, 0);
}

TEST_F(AnimExport, StatusesOfCancellingARefusedBeginAndMissingPlugins)
{
    // Cancelled before the first frame: the output was begun and ended.
    CancelledProgress cancelled;
    EXPECT_EQ(Export(Path("a.rec"), Options(4, RecordingFormat::kName), &cancelled),
              LcOpPluginEnum::eEXPORT_CANCELED);
    // Each begin is matched by an end, even when no frame came between, so a format can rely on
    // EndOutput to clean up.
    EXPECT_EQ(m_recorder->m_log, "begin end");
    // A format that refuses to begin: nothing rendered, still ended.
    m_recorder->m_log.clear();
    m_recorder->m_begin = 0;
    // Cleared so that an entry found afterwards must come from the refused export.
    m_source->m_times.clear();
    EXPECT_EQ(Export(Path("b.rec"), Options(4, RecordingFormat::kName)), LcOpPluginEnum::eEXPORT_CANT_OPEN);
    EXPECT_EQ(m_recorder->m_log, "begin end");
    EXPECT_TRUE(m_source->m_times.empty());
    m_recorder->m_begin = 1;
    // A source that names a plug-in of another kind, or none.
    EXPECT_EQ(Export(Path("c.rec"), Options(4, RecordingFormat::kName, "zupavi")),
              LcOpPluginEnum::eEXPORT_FAIL);
    EXPECT_EQ(Export(Path("c.rec"), Options(4, RecordingFormat::kName, "nothing")),
              LcOpPluginEnum::eEXPORT_FAIL);
    // The default format, before a section names another: the AVI writer.
    LcOmAnimExportSettings fresh(nullptr, 0);
    EXPECT_STREQ(fresh.GetFormatPlugin(), "zupavi");
}

TEST_F(AnimExport, OptionsNoMovieCanBeMadeWithAreRefusedBeforeAnythingBegins)
{
    // One value is wrong in each row and the others are usable, so each refusal has a single
    // cause. The highest rate that passes is 10000, which the frame count test accepts, and 10001
    // is the first one refused.
    const struct
    {
        const char *what;
        int fps, width, height, passes;
        double duration;
    } cases[] = {
        {"no frames a second", 0, 160, 120, 1, 1.0},
        {"frames a second below zero", -1, 160, 120, 1, 1.0},
        {"too many frames a second", 10001, 160, 120, 1, 1.0},
        {"no width", 4, 0, 120, 1, 1.0},
        {"wider than the renderer", 4, 2049, 120, 1, 1.0},
        {"passes there are none of", 4, 160, 120, 3, 1.0},
        {"an empty animation", 4, 160, 120, 1, 0.0},
        {"an animation of no length", 4, 160, 120, 1, NAN},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_recorder->m_log.clear();
        // Set before Export, because the sequence receives the duration when it is made.
        m_source->m_duration = c.duration;
        EXPECT_EQ(Export(Path("d.rec"), Options(c.fps, RecordingFormat::kName, OrbitSource::kName, c.width,
                                                c.height, c.passes)),
                  LcOpPluginEnum::eEXPORT_FAIL);
        // An empty log means the options were turned down before BeginOutput. A format that
        // refuses by itself would have logged "begin end".
        EXPECT_EQ(m_recorder->m_log, "");
    }
    // Within the bounds the recorder gets its frames.
    m_source->m_duration = 0.5;
    m_recorder->m_log.clear();
    // Half a second at two frames a second takes times 0, 0.5 and 1.0, the last one past the end:
    // three frames.
    EXPECT_EQ(Export(Path("e.rec"), Options(2, RecordingFormat::kName)), LcOpPluginEnum::eEXPORT_OK);
    EXPECT_EQ(m_recorder->m_log, "begin frame frame frame end");
}

TEST_F(AnimExport, AnExistingMovieSurvivesAFailedExport)
{
    const std::string path = Path("kept.avi");
    {
        std::ofstream old(path, std::ios::binary);
        old << "the old movie";
    }
    // A codec the writer does not have, marked as chosen. The begin fails on it, which the export
    // reports as a file it cannot open, and the stored choice is reset along the way.
    m_avi->SetOptions(6 | 8, 0x44495658, 5000);
    EXPECT_EQ(Export(path, Options(4, "zupavi")), LcOpPluginEnum::eEXPORT_CANT_OPEN);
    const auto kept = ReadBytes(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "the old movie");
    EXPECT_EQ(Temporaries(m_dir), 0);
    // The codec was reset: the next export writes and replaces it.
    EXPECT_EQ(m_avi->GetFlags(), 6);
    ASSERT_EQ(Export(path, Options(4, "zupavi")), LcOpPluginEnum::eEXPORT_OK);
    EXPECT_EQ(Probe(path, "stream=codec_name"), "rawvideo\n");
}

TEST_F(AnimExport, TheDialogListsThePluginsAndStaysOpenWithoutAnAnimation)
{
    TestQtApplication();
    // Loads the source for the current animation, which together with the orbit makes the two
    // entries expected in the list.
    LcOpAnimSequenceFactoryPlugin *current = LcOpCurrentAnimSequenceFactory::LoadPlugin();
    ASSERT_NE(current, nullptr);
    LcOaPropertyVector options = Options(30, "zupavi", "zupcuranim", 300, 200, 4);
    // The settings go in before the dialog is set up, since its controls are filled from them. 30
    // and 300 are not the fixture's usual values, so they can be recognised.
    m_export->EditSettings().SetFromPropertyVector(&options);
    LcOmAnimationExportDialog dialog(m_kernel.get(), m_export);
    // Called by hand because the dialog is not run modally here; OnOK below is called the same
    // way.
    dialog.OnInitDialog();
    auto control = [&](int id) { return LcOmDesktopResourceModule::FindControl(&dialog, id); };
    auto *source = qobject_cast<QComboBox *>(control(LcOmAnimationExportDialog::eSourceCombo));
    auto *renderer = qobject_cast<QComboBox *>(control(LcOmAnimationExportDialog::eRendererCombo));
    auto *format = qobject_cast<QComboBox *>(control(LcOmAnimationExportDialog::eFormatCombo));
    auto *fps = qobject_cast<QLineEdit *>(control(LcOmAnimationExportDialog::eFpsEdit));
    auto *width = qobject_cast<QLineEdit *>(control(LcOmAnimationExportDialog::eWidthEdit));
    ASSERT_TRUE(source && renderer && format && fps && width);
    EXPECT_EQ(source->count(), 2);
    EXPECT_EQ(source->currentText(), QStringLiteral("Current Animation"));
    EXPECT_EQ(renderer->currentText(), QStringLiteral("OpenGL"));
    // Only movie formats, by their format names, in the database's order.
    EXPECT_EQ(format->count(), 2);
    EXPECT_EQ(format->findText(QStringLiteral("Recording")), 0);
    EXPECT_EQ(format->currentIndex(), 1);
    EXPECT_TRUE(control(LcOmAnimationExportDialog::eOptionsButton)->isEnabled());
    EXPECT_EQ(fps->text(), QStringLiteral("30"));
    EXPECT_EQ(width->text(), QStringLiteral("300"));
    // The rate shows once: the arrows beside it show no number of their
    // own, and step from the number typed.
    auto *arrows = qobject_cast<QSpinBox *>(control(LcOmAnimationExportDialog::eFpsSpin));
    ASSERT_NE(arrows, nullptr);
    EXPECT_EQ(arrows->text(), QString());
    fps->setFocus();
    fps->selectAll();
    // The typed digits replace the selected text. The step then gives 41 and not 31, so the arrows
    // start from what stands in the edit and not from the stored 30.
    QTest::keyClicks(fps, QStringLiteral("40"));
    arrows->stepUp();
    EXPECT_EQ(fps->text(), QStringLiteral("41"));
    EXPECT_EQ(arrows->text(), QString());

    // No animation is current: OK shows the source's reason and stays.
    QString shown;
    // The script answers in place of a real message box, which would wait for a user. It holds a
    // reference to a local variable, so it is taken out again right after the call.
    LcOmMessageBox::SetScript([&](const QString &text, unsigned) {
        shown = text;
        return 1;
    });
    EXPECT_EQ(dialog.OnOK(), 0);
    LcOmMessageBox::SetScript({});
    EXPECT_EQ(shown, QStringLiteral("No animation is currently defined."));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The refused OK leaves the settings as they were, although the edit shows 41 by now.
    EXPECT_EQ(m_export->GetSettings().GetFramesPerSecond(), 30);

    // The orbit can: its choices reach the settings.
    source->setCurrentIndex(source->findData(QVariant::fromValue(static_cast<void *>(m_source))));
    ASSERT_GE(source->currentIndex(), 0);
    fps->setText(QStringLiteral("12"));
    format->setCurrentIndex(0);
    EXPECT_EQ(dialog.OnOK(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_STREQ(m_export->GetSettings().GetSourcePlugin(), OrbitSource::kName);
    EXPECT_STREQ(m_export->GetSettings().GetFormatPlugin(), RecordingFormat::kName);
    EXPECT_EQ(m_export->GetSettings().GetFramesPerSecond(), 12);
}

TEST_F(AnimExport, TheOperationProgressTellsHowFarTheExportIsAndEscapeCancelsIt)
{
    TestQtApplication();
    // Input sent while the export runs: Escape cancels it; a click on a
    // button is held back and reaches nothing.
    QPushButton button;
    int clicks = 0;
    // Counts clicks that get through to the button; the count must stay 0 in both cases.
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    const struct
    {
        const char *what;
        bool escape;
        LcOpPluginEnum::ExportStatus status;
        bool whole; // every frame of the orbit written
    } cases[] = {
        {"left to run", false, LcOpPluginEnum::eEXPORT_OK, true},
        {"Escape pressed", true, LcOpPluginEnum::eEXPORT_CANCELED, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_recorder->m_log.clear();
        std::vector<QString> shown;
        // Posted rather than sent: the events wait in the queue until the export itself lets Qt
        // process input. The queue takes ownership of them, hence the plain new. The click is
        // queued ahead of Escape.
        QMouseEvent *press = new QMouseEvent(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2),
                                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent *release = new QMouseEvent(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2),
                                               Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::postEvent(&button, press);
        QCoreApplication::postEvent(&button, release);
        if (c.escape)
            QCoreApplication::postEvent(&button,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        LcOpPluginEnum::ExportStatus status;
        {
            // The inner scope ends the progress before the texts are checked, so the emptying of
            // the pane is already among them.
            LcOmOperationProgress progress(QStringLiteral("Export Animation"),
                                           [&](const QString &text) { shown.push_back(text); });
            status = Export(Path("p.rec"), Options(4, RecordingFormat::kName), &progress);
        }
        EXPECT_EQ(status, c.status);
        // One second at four frames a second, with the frame past the end: six frames.
        const std::string wholeLog = "begin frame frame frame frame frame frame end";
        if (c.whole) {
            EXPECT_EQ(m_recorder->m_log, wholeLog);
        } else {
            // How many frames come before Escape is noticed is left open; it just has to be fewer
            // than a whole run.
            EXPECT_NE(m_recorder->m_log, wholeLog);
        }
        EXPECT_EQ(clicks, 0) << "a click reached the program during the export";
        // The texts rise by whole percents to where the export ended; the
        // pane is emptied after it.
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown.front(), QStringLiteral("Export Animation (0%)"));
        EXPECT_TRUE(shown.back().isEmpty());
        int last = -1;
        // Stops one short of the end, because the last text is the empty one. Writing i + 1 keeps
        // the unsigned size from wrapping, as size - 1 could.
        for (size_t i = 0; i + 1 < shown.size(); ++i) {
            const QString &text = shown[i];
            ASSERT_TRUE(text.startsWith(QStringLiteral("Export Animation (")) &&
                        text.endsWith(QStringLiteral("%)")))
                << text.toStdString();
            // The text in front of the number is 18 characters long and "%)" adds 2, so 20 are
            // taken off. "Export Animation (0%)" has 21 and leaves the single digit 0.
            const int percent = text.mid(18, text.size() - 20).toInt();
            // Strictly rising, so a percentage is not shown twice. Starting from -1 lets the first
            // 0 pass.
            EXPECT_GT(percent, last) << text.toStdString();
            last = percent;
        }
        // 100 must be reached by the complete export and must not be shown by the cancelled one.
        EXPECT_EQ(last == 100, c.whole) << last;
    }
}

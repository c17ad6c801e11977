// The scenery and background editors beside their Qt peers, in the same
// run, with the ratios printed at the end: the basic scenery editor (its
// 40 controls) opened on a box scenery 100 times beside a QDialog of as
// many Qt controls made 100 times; and the background preview of square
// images of 1024, 2048 and 4096 pixels (read and shrunk into the 48-pixel
// box) beside Qt reading the same file and QImage::scaled into the box.
#include "WlBench.h"

#include "Api/LcPrompter.h"
#include "Widgets/LcSceneryEditorBasic.h"
#include "Widgets/LfBackgroundPreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Both preview benchmarks shrink into the same box of kBox by kBox pixels, which keeps their ratio
// meaningful.
constexpr int kOpens = 100, kBox = 48;

// Answers every message with 0 and shows nothing, so that a message box cannot hold up an
// unattended run.
class QuietPrompter : public LcPrompter
{
public:
    int Message(QWidget *, const char *) override { return 0; }
};

// Set by the editor benchmark, then used to size the Qt dialog and in main's printout.
int g_controls = 0;
// Paths of the test images by side length. main fills it before the benchmarks run; its three
// sides must be the same as the Arg values below, because operator[] would hand back an empty path
// for a side that was not made.
std::map<int, std::string> g_images;

void BM_BasicSceneryEditorOpens(benchmark::State &state)
{
    // The number 2 travels in a pointer parameter; there is no object behind it.
    _LtEntity *scenery = LiEntityCreateScenery("bench scenery", reinterpret_cast<void *>(uintptr_t{2}));
    QWidget parent;
    parent.resize(400, 600);
    for (auto _ : state)
        for (int i = 0; i < kOpens; ++i) {
            auto *editor = new LcSceneryEditorBasic;
            // Each opening goes through Create, Init and LFM_SetEntity in that order, and the
            // controls are counted after the last of them.
            editor->Create(LcSceneryEditorBasic::kTemplate, &parent);
            editor->Init();
            editor->LFM_SetEntity(scenery, 1);
            // findChildren searches recursively, so widgets nested inside other controls are
            // counted too.
            g_controls = static_cast<int>(editor->findChildren<QWidget *>().size());
            delete editor;
        }
    state.SetItemsProcessed(state.iterations() * kOpens);
    state.counters["controls"] = g_controls;
    LiEntityDestroy(scenery);
}

void BM_QtDialogOfAsManyControls(benchmark::State &state)
{
    QWidget parent;
    parent.resize(400, 600);
    // 40 stands in when a filter left the editor benchmark out and nothing was counted.
    const int controls = g_controls > 0 ? g_controls : 40;
    for (auto _ : state)
        for (int i = 0; i < kOpens; ++i) {
            auto *dialog = new QDialog(&parent, Qt::Widget);
            for (int c = 0; c < controls; ++c) {
                // With 40 controls this makes 14 check boxes, 13 buttons and 13 labels. The casts
                // give the branches of the conditional one common type.
                QWidget *w =
                    c % 3 == 0   ? static_cast<QWidget *>(new QCheckBox(QStringLiteral("part"), dialog))
                    : c % 3 == 1 ? static_cast<QWidget *>(new QPushButton(QStringLiteral("material"), dialog))
                                 : static_cast<QWidget *>(new QLabel(QStringLiteral("label"), dialog));
                // Rows are placed by hand 20 pixels apart, so the peer pays for no layout; control
                // 39 lands at y = 784.
                w->setGeometry(4, 4 + 20 * c, 200, 18);
            }
            dialog->show();
            delete dialog;
        }
    state.SetItemsProcessed(state.iterations() * kOpens);
}

void BM_BackgroundPreview(benchmark::State &state)
{
    const std::string &path = g_images[static_cast<int>(state.range(0))];
    QImage picture;
    for (auto _ : state)
        if (!LfBackgroundPreview(path, kBox, kBox, picture))
            state.SkipWithError("the preview refused the image");
    // The image's area, for reading the time against its size: 1024 gives 1048576 pixels, and 4096
    // sixteen times as many.
    state.counters["pixels"] = static_cast<double>(state.range(0)) * static_cast<double>(state.range(0));
}

void BM_QImageScaled(benchmark::State &state)
{
    const std::string &path = g_images[static_cast<int>(state.range(0))];
    QImage picture;
    for (auto _ : state) {
        // A new reader for every iteration makes Qt open and decode the file each time, so
        // decoding is part of the peer's time.
        QImageReader reader(QString::fromStdString(path));
        picture = reader.read().scaled(kBox, kBox, Qt::KeepAspectRatio, Qt::FastTransformation);
        // Keeps the compiler from dropping a result that nothing else reads.
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["pixels"] = static_cast<double>(state.range(0)) * static_cast<double>(state.range(0));
}

// The editor comes first because the dialog after it copies its control count.
BENCHMARK(BM_BasicSceneryEditorOpens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtDialogOfAsManyControls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundPreview)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QImageScaled)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);

// A square gradient PNG of side pixels in a scratch folder of the run.
std::string MakeImage(const std::string &folder, int side)
{
    QImage image(side, side, QImage::Format_RGB888);
    // Red grows with x and green with y. The integer division keeps both below 255: for side 1024,
    // x = 512 gives 127 and x = 1023 gives 254.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixelColor(x, y, QColor(x * 255 / side, y * 255 / side, 128));
    const std::string path = folder + "/square-" + std::to_string(side) + ".png";
    image.save(QString::fromStdString(path));
    return path;
}
} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    WlBenchQuietHost host;
    if (!WlBenchStart(host))
        return 1;
    QuietPrompter prompter;
    LcPrompter::Set(&prompter);
    // mkdtemp writes the folder's real name over the X characters, so this has to be a writable
    // array and not a pointer to a literal.
    char scratch[] = "/tmp/wlscenerybench-XXXXXX";
    if (!mkdtemp(scratch))
        return 1;
    // The images are written before any benchmark starts, so encoding them is not timed.
    for (int side : {1024, 2048, 4096})
        g_images[side] = MakeImage(scratch, side);
    benchmark::Initialize(&argc, argv);
    FwBenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    if (t.count("BM_BasicSceneryEditorOpens") && t.count("BM_QtDialogOfAsManyControls"))
        std::printf("basic scenery editor opens (%d controls) / Qt dialogs of as many: %.2f\n", g_controls,
                    t.at("BM_BasicSceneryEditorOpens") / t.at("BM_QtDialogOfAsManyControls"));
    for (int side : {1024, 2048, 4096}) {
        const std::string a = "BM_BackgroundPreview/" + std::to_string(side),
                          b = "BM_QImageScaled/" + std::to_string(side);
        if (t.count(a) && t.count(b))
            std::printf("background preview / Qt read and scaled, %d pixels square: %.2f\n", side,
                        t.at(a) / t.at(b));
    }
    // The files go first because rmdir removes only an empty folder.
    for (const auto &[side, path] : g_images)
        unlink(path.c_str());
    rmdir(scratch);
    // prompter is a local of main, so it is unregistered before it goes out of scope.
    LcPrompter::Set(nullptr);
    WlBenchStop();
    benchmark::Shutdown();
    return 0;
}

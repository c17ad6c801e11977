// The argument controls beside their Qt peers, in the same run, with the
// ratios printed at the end: 200 wheel moves over a 30-row material (each
// move a kit write and a refresh of its row) beside a QSlider driving a
// QDoubleSpinBox in each of 30 rows; and 1,000 numbers typed into the value
// box beside a QLineEdit with a QDoubleValidator.
#include "WlBench.h"

#include "CWidgets/LcCWnd.h"
#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LcShdrThumbEdit.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kRows = 30, kMoves = 200, kTyped = 1000;
// Granite's real arguments that take values from 0 to well above 1.
constexpr unsigned kArguments[] = {3082, 3089, 3094};

// Delivers the event synchronously, so its handling falls inside the timed loop. button is the one
// that changed, none for a move, while buttons are those held afterwards. The fixed height of 7
// lies within a row 20 high.
void Send(QWidget *w, QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPointF p(x, 7);
    QMouseEvent event(type, p, p, button, buttons, {});
    QApplication::sendEvent(w, &event);
}

void BM_ThumbWheelRows(benchmark::State &state)
{
    std::vector<_LtEntity *> materials;
    LcCWnd editor;
    editor.resize(400, 20 * kRows);
    // Each row is owned here and is also a Qt child of editor. Being declared later, the rows are
    // destroyed first and detach themselves, so nothing is deleted twice.
    std::vector<std::unique_ptr<LcShdrThumbEdit>> rows;
    unsigned next = 1;
    for (int i = 0; i < kRows; ++i) {
        // Three consecutive rows share one material, one row for each argument, so 30 rows need 10
        // materials. Row 4 shows argument 3089 of the second material.
        if (i % 3 == 0)
            materials.push_back(LiEntityCreateShader("bench", LiShaderCreateByIndex(0, 3081)));
        rows.push_back(std::make_unique<LcShdrThumbEdit>(1, &editor));
        rows.back()->SetMinMax(0.001, 1e6);
        rows.back()->Initialise(&next, materials.back(), static_cast<unsigned short>(kArguments[i % 3]), 20,
                                0, 20 * i, nullptr, nullptr, 0, 0);
    }
    for (auto _ : state) {
        for (int move = 0; move < kMoves; ++move) {
            // Moves go round the rows: of 200, rows 0 to 19 get seven each and rows 20 to 29 get
            // six.
            LcShdrThumbEdit *row = rows[static_cast<size_t>(move % kRows)].get();
            Send(row, QEvent::MouseButtonPress, 10, Qt::LeftButton, Qt::LeftButton);
            // A drag of 1 to 5 pixels to the right from x 10. The release comes at the same x, so
            // it adds no distance.
            Send(row, QEvent::MouseMove, 11 + move % 5, Qt::NoButton, Qt::LeftButton);
            Send(row, QEvent::MouseButtonRelease, 11 + move % 5, Qt::LeftButton, Qt::NoButton);
            row->Refresh();
        }
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
    // The rows go before the materials they were initialised with, so no row is left with a
    // destroyed one.
    rows.clear();
    for (_LtEntity *m : materials)
        LiEntityDestroy(m);
}

void BM_QtSliderSpinRows(benchmark::State &state)
{
    QWidget editor;
    std::vector<std::unique_ptr<QSlider>> sliders;
    std::vector<std::unique_ptr<QDoubleSpinBox>> boxes;
    for (int i = 0; i < kRows; ++i) {
        sliders.push_back(std::make_unique<QSlider>(Qt::Horizontal, &editor));
        boxes.push_back(std::make_unique<QDoubleSpinBox>(&editor));
        sliders.back()->setRange(0, 1000);
        boxes.back()->setRange(0, 1e6);
        QDoubleSpinBox *box = boxes.back().get();
        // The slider's whole steps become hundredths in the box, so 250 sets 2.5. Naming the box
        // as context ends the connection when the box is destroyed, which happens before its
        // slider goes.
        QObject::connect(sliders.back().get(), &QSlider::valueChanged, box,
                         [box](int v) { box->setValue(v * 0.01); });
    }
    for (auto _ : state) {
        for (int move = 0; move < kMoves; ++move) {
            QSlider *slider = sliders[static_cast<size_t>(move % kRows)].get();
            // The step is 1 to 5 and wraps below 1000, as 998 + 5 gives 3. The value therefore
            // differs each time, which matters because QSlider emits valueChanged only on a
            // change.
            slider->setValue((slider->value() + 1 + move % 5) % 1000);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}

void BM_ValueBoxTyping(benchmark::State &state)
{
    LcCWnd editor;
    LcEdit box(0, &editor);
    box.SetValueType(4);
    box.SetMinMax(-1e6, 1e6);
    for (auto _ : state) {
        for (int i = 0; i < kTyped; ++i) {
            // Emptied first, or the keys would be added to the previous number.
            box.clear();
            // Values run from 0.5 to 976.5, then the last 23 of the 1,000 start again at 0.5.
            // Every one lies inside the range set above, and the Qt benchmark types the same
            // texts.
            QTest::keyClicks(&box, QString::number(i % 977) + ".5");
            QTest::keyClick(&box, Qt::Key_Return);
        }
    }
    state.SetItemsProcessed(state.iterations() * kTyped);
}

void BM_QtLineEditTyping(benchmark::State &state)
{
    QWidget editor;
    QLineEdit box(&editor);
    QDoubleValidator validator(-1e6, 1e6, 6);
    box.setValidator(&validator);
    double last = 0;
    // Parsing on return gives the Qt side a number to produce as well. The signal comes only for
    // text the validator accepts, which one decimal within the range is.
    QObject::connect(&box, &QLineEdit::returnPressed, [&] { last = box.text().toDouble(); });
    for (auto _ : state) {
        for (int i = 0; i < kTyped; ++i) {
            box.clear();
            QTest::keyClicks(&box, QString::number(i % 977) + ".5");
            QTest::keyClick(&box, Qt::Key_Return);
        }
        // Keeps the parsed value observable, so the compiler cannot drop the store.
        benchmark::DoNotOptimize(last);
    }
    state.SetItemsProcessed(state.iterations() * kTyped);
}

// Registered without arguments, so the plain function names are the keys main looks up.
BENCHMARK(BM_ThumbWheelRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtSliderSpinRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueBoxTyping)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtLineEditTyping)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    WlBenchQuietHost host;
    if (!WlBenchStart(host))
        return 1;
    // Takes the benchmark flags out of argv after QApplication has taken its own.
    benchmark::Initialize(&argc, argv);
    FwBenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    // Both times must be present, since a filter on the command line can leave either out and at()
    // would throw for a missing key.
    if (t.count("BM_ThumbWheelRows") && t.count("BM_QtSliderSpinRows"))
        std::printf("wheel rows / Qt slider rows: %.2f\n",
                    t.at("BM_ThumbWheelRows") / t.at("BM_QtSliderSpinRows"));
    if (t.count("BM_ValueBoxTyping") && t.count("BM_QtLineEditTyping"))
        std::printf("value box / Qt line edit: %.2f\n",
                    t.at("BM_ValueBoxTyping") / t.at("BM_QtLineEditTyping"));
    WlBenchStop();
    benchmark::Shutdown();
    return 0;
}

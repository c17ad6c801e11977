// Rows per second of a 1920 x 1080 picture sent through the display driver
// (the framework's colour utilities, then the row into the display store)
// into an application window of that size, beside QPainter::drawImage of
// the same picture into a store of that size; the ratio is printed.
#include "lidrvwin.h"
#include "limemman.h"
#include "lisystem.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

constexpr int kWidth = 1920, kHeight = 1080;

std::vector<unsigned char> Picture()
{
    std::vector<unsigned char> rgb(size_t{kWidth} * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The index is computed in size_t. Each channel keeps the low byte, so pixel (300, 5)
            // holds 44, 5 and 41.
            unsigned char *p = &rgb[(size_t(y) * kWidth + x) * 3];
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = static_cast<unsigned char>(x ^ y);
        }
    return rgb;
}

// Needs the modules installed and the window handed over in main. Lookup and gamma are set before
// the loop, so only the picture itself is timed.
void BM_DriverRows(benchmark::State &state)
{
    const std::vector<unsigned char> rgb = Picture();
    LtDriver driver = LiDriverFindFromName("lidrvwin");
    LiDriverSet(driver);
    const LtData gamma = RlDataReal(1.0);
    LiDriverSetControl(driver, kLiControlDriverGamma, &gamma);
    for (auto _ : state) {
        // The bounds are inclusive: columns 0 to 1919, rows 0 to 1079.
        LiDriverImageBegin(nullptr, 0, kWidth - 1, 0, kHeight - 1);
        for (int y = 0; y < kHeight; ++y)
            LiDriverScanRGBNat8(nullptr, y, &rgb[size_t(y) * kWidth * 3]);
        LiDriverImageEnd(nullptr);
    }
    // An item is one row, so the items per second are rows per second.
    state.SetItemsProcessed(state.iterations() * kHeight);
}

void BM_PainterDrawImage(benchmark::State &state)
{
    const std::vector<unsigned char> rgb = Picture();
    // The QImage wraps the vector's bytes without copying them, so rgb must outlive it. The row
    // length is passed because QImage otherwise assumes rows padded to 4 bytes.
    const QImage source(rgb.data(), kWidth, kHeight, kWidth * 3, QImage::Format_RGB888);
    QImage store(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        // A new painter for each picture puts its begin and end into the timing, along with the
        // conversion from RGB888 to RGB32.
        QPainter painter(&store);
        painter.drawImage(0, 0, source);
    }
    state.SetItemsProcessed(state.iterations() * kHeight);
}

// The reporter finds both benchmarks by parts of these function names, so renaming one means
// changing the match there too.
BENCHMARK(BM_DriverRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PainterDrawImage)->Unit(benchmark::kMillisecond);

// Prints the two rates and their ratio after the run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            // The adjusted time is per iteration in the run's own unit, so this total is in
            // milliseconds here, and the unit factor below turns the rate into rows per second. At
            // 2 ms and 100 iterations: 100 * 1080 * 1000 / 200 = 540000.
            const double seconds = r.GetAdjustedRealTime() * r.iterations;
            const double unit = r.time_unit == benchmark::kMillisecond ? 1e3 : 1e9;
            const double rate = seconds > 0 ? r.iterations * double(kHeight) * unit / seconds : 0;
            if (r.benchmark_name().find("DriverRows") != std::string::npos)
                m_driver = rate;
            else if (r.benchmark_name().find("PainterDrawImage") != std::string::npos)
                m_painter = rate;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // A rate stays 0 when a filter leaves its benchmark out; no ratio is printed then.
        if (m_driver > 0 && m_painter > 0)
            std::printf(
                "display driver %.0f rows/s, QPainter::drawImage %.0f rows/s, ratio driver/painter %.3f\n",
                m_driver, m_painter, m_driver / m_painter);
    }

private:
    double m_driver = 0, m_painter = 0;
};

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. The final 0
    // keeps a value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryDriver);
    LiSystemStart();
    const LtData mode = RlDataNat32(1, LtTypeBitfield);
    // The mode is set once the framework has started and before the window driver is installed and
    // started.
    LiControlSet(kLiControlDriverMode, &mode);
    LiInstallModule(LiEntryDriverWin);
    LiSystemStart();
    QWidget host;
    host.resize(kWidth, kHeight);
    // The driver receives only a pointer to this record, so it and the host widget stay in scope
    // until after LiSystemTerminate.
    LtWinDrvWindow window{};
    window.widget = &host;
    const LtData pointer = RlDataPointer(&window);
    LiDriverSetControl(LiDriverFindFromName("lidrvwin"), RL_WN_CONTROL_WINDOW, &pointer);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    LiSystemTerminate();
    return 0;
}

// The advanced renderer module installed beside the standard renderer over
// the scan-line engine's kit (a W x H perspective view of the plane z = 0
// from 10 above, "lidrvimg" drawing into an image of the view's size).
// The lines a pass sends can be caught whole through the standard
// renderer's scan-line output slot, so shadow-map depths and the
// anti-aliased pass's coverage are read as the doubles the pass made.
#pragma once

#include "StandardRendererFixture.h"
#include "lirenadv.h"

#include <vector>

class AdvancedRendererTest : public StandardRendererTest
{
protected:
    void SetUp() override
    {
        StandardRendererTest::SetUp();
        ASSERT_EQ(LiInstallModule(LiEntryAdvancedRenderer), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        Lines().clear();
        Recorded().clear();
    }

    void TearDown() override
    {
        LiCallBackSet(0xC0001, nullptr);
        StandardRendererTest::TearDown();
    }

    // Lines caught through the output slot, by row; each holds `Values()`
    // doubles.
    static std::vector<std::vector<double>> &Lines()
    {
        static std::vector<std::vector<double>> lines;
        return lines;
    }
    static size_t &Values()
    {
        static size_t values = 0;
        return values;
    }
    static std::vector<int> &Rows()
    {
        static std::vector<int> rows;
        return rows;
    }
    static LtStatus Catch(LtInt32 row, const void *line)
    {
        const auto *d = static_cast<const double *>(line);
        if (Lines().size() <= static_cast<size_t>(row))
            Lines().resize(static_cast<size_t>(row) + 1);
        Lines()[static_cast<size_t>(row)].assign(d, d + Values());
        Rows().push_back(row);
        return 0;
    }
    // Sends every line, `values` doubles each, to Catch instead of the
    // driver.
    static void CatchLines(size_t values)
    {
        Values() = values;
        Lines().clear();
        Rows().clear();
        ASSERT_EQ(LiCallBackSet(0xC0001, reinterpret_cast<LtFunc>(Catch)), 0u);
        ASSERT_EQ(LiSystemUpdate(), 0u);
    }

    // A face of the plane z = height with its corners in pixels of the view
    // of the plane z = 0.
    static std::vector<std::array<double, 3>> FaceAt(const std::vector<std::pair<double, double>> &pixels,
                                                     double height)
    {
        std::vector<std::array<double, 3>> out = Face(pixels);
        for (auto &p : out)
            p[2] = height;
        return out;
    }

    // The world point of the plane z = 0 under the centre of pixel (x, y).
    static std::array<double, 3> Under(int x, int y)
    {
        const double scale = 20.0 / H;
        return {(x + 0.5 - W / 2.0) * scale, (H / 2.0 - y - 0.5) * scale, 0.0};
    }
};

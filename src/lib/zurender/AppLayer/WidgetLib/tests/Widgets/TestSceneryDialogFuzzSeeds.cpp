// The scenery fuzz target's seeds, and cut and damaged forms of them, go
// through the scenery editors and the background preview without a fault;
// the tall and the 16-bit grey images give pictures inside the box.
#include "../../fuzz/SceneryDialogFuzz.h"

#include "WidgetLibTestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
using SceneryDialogFuzzSeeds = WidgetLibTest;

// A file that can't be opened gives an empty vector rather than an error, so a caller that needs
// bytes has to check the size itself.
std::vector<std::uint8_t> Seed(const std::string &name)
{
    std::ifstream in(std::string(WIDGETLIB_FUZZ_CORPUS "/FuzzSceneryDialogs/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

TEST_F(SceneryDialogFuzzSeeds, SeedsAndTheirDamagedFormsAreTakenOrRefused)
{
    int seeds = 0;
    for (const auto &entry :
         std::filesystem::directory_iterator(WIDGETLIB_FUZZ_CORPUS "/FuzzSceneryDialogs")) {
        const std::vector<std::uint8_t> bytes = Seed(entry.path().filename().string());
        ++seeds;
        // About a dozen steps per seed: 120 bytes give a stride of 10 and cuts at 0, 10, ... 120.
        // Below 12 bytes the quotient is 0, and the floor of 1 keeps both loops moving.
        const std::size_t stride = std::max<std::size_t>(1, bytes.size() / 12);
        for (std::size_t cut = 0; cut <= bytes.size(); cut += stride)
            EXPECT_EQ(WlFuzzSceneryDialogs(bytes.data(), cut), 0) << entry.path() << " cut " << cut;
        std::vector<std::uint8_t> damaged = bytes;
        // The flips add up: damaged is not reset between runs, so each run also carries the
        // earlier ones. The first two bytes stay as they are.
        for (std::size_t i = 2; i < damaged.size(); i += stride) {
            damaged[i] = static_cast<std::uint8_t>(damaged[i] ^ 0x5A);
            EXPECT_EQ(WlFuzzSceneryDialogs(damaged.data(), damaged.size()), 0)
                << entry.path() << " byte " << i;
        }
    }
    // A seed added to or removed from the corpus folder needs this number changed too.
    EXPECT_EQ(seeds, 9);
}

TEST_F(SceneryDialogFuzzSeeds, ATallImageAndASixteenBitGreyImageFitTheBoxInGrey)
{
    struct Case
    {
        const char *seed;
        // Scaling 65535 rows down to 48 would leave far less than one pixel of width, so the
        // expected width is held at 1.
        QSize size;
    } cases[] = {{"png-1x65535", QSize(1, 48)}, {"png-grey-16bit", QSize(40, 40)}};
    for (const Case &c : cases) {
        const std::vector<std::uint8_t> bytes = Seed(c.seed);
        ASSERT_GT(bytes.size(), 2u) << c.seed;
        const std::string path = std::string("/tmp/wlseed-") + std::to_string(getpid()) + ".png";
        // The picture starts after the seed's first two bytes. The unnamed stream closes at the
        // end of this statement, so the file is complete before the preview reads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()) + 2,
                   static_cast<std::streamsize>(bytes.size() - 2));
        QImage picture;
        ASSERT_TRUE(LfBackgroundPreview(path, 48, 48, picture)) << c.seed;
        std::filesystem::remove(path);
        EXPECT_EQ(picture.size(), c.size) << c.seed;
        for (int y = 0; y < picture.height(); y += 7) {
            const QColor p = picture.pixelColor(0, y);
            EXPECT_EQ(p.red(), p.green()) << c.seed << " row " << y;
            EXPECT_EQ(p.red(), p.blue()) << c.seed << " row " << y;
        }
    }
}

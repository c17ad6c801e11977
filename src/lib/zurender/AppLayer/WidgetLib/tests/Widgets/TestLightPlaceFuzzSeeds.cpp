// The light-placement fuzz target's seeds, and cut and damaged forms of
// them, drive the views and the locator without a fault and without a
// number that is not finite written into the light.
#include "../../fuzz/LightPlaceFuzz.h"

#include "WidgetLibTestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using LightPlaceFuzzSeeds = WidgetLibTest;

TEST_F(LightPlaceFuzzSeeds, SeedsAndTheirDamagedFormsWriteNoNaN)
{
    int seeds = 0;
    for (const auto &entry :
         std::filesystem::directory_iterator(WIDGETLIB_FUZZ_CORPUS "/FuzzLightPlacement")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        ++seeds;
        for (std::size_t cut = 0; cut <= bytes.size(); cut += 3)
            EXPECT_EQ(WlFuzzLightPlacement(bytes.data(), cut), 0) << entry.path() << " cut " << cut;
        std::vector<std::uint8_t> damaged = bytes;
        for (std::size_t i = 0; i < damaged.size(); i += 3) {
            damaged[i] = static_cast<std::uint8_t>(damaged[i] ^ 0xA5);
            EXPECT_EQ(WlFuzzLightPlacement(damaged.data(), damaged.size()), 0)
                << entry.path() << " byte " << i;
        }
    }
    EXPECT_EQ(seeds, 8);
}

TEST_F(LightPlaceFuzzSeeds, ALightFurtherFromItsTargetThanADoubleHoldsKeepsItsPlace)
{
    // Position and target 1.7e308 either side of the origin: the distance
    // overflows, so a drag in either view would write infinities. Neither
    // view writes.
    std::vector<std::uint8_t> input = {0};
    auto real = [&](double v) {
        const auto *b = reinterpret_cast<const std::uint8_t *>(&v);
        input.insert(input.end(), b, b + 8);
    };
    input.push_back(0);
    real(1.7e308), real(0), real(0);
    input.push_back(1);
    real(-1.7e308), real(0), real(0);
    for (std::uint8_t b : {4, 3, 100, 100, 150, 120, 170, 40, 5, 2, 100, 30, 60, 60})
        input.push_back(b);
    EXPECT_EQ(WlFuzzLightPlacement(input.data(), input.size()), 0);
}

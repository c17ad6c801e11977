// The argument-control fuzz target's seeds, and cut and damaged forms of
// them, leave every shown and written value finite.
#include "../../fuzz/ArgControlFuzz.h"

#include "WidgetLibTestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using ArgControlFuzzSeeds = WidgetLibTest;

// Replays each corpus file through the fuzz entry point, first as shortened prefixes and then with
// its bytes altered, expecting 0 every time.
TEST_F(ArgControlFuzzSeeds, SeedsAndTheirDamagedFormsStayFinite)
{
    int seeds = 0;
    for (const auto &entry : std::filesystem::directory_iterator(WIDGETLIB_FUZZ_CORPUS "/FuzzArgControls")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        ++seeds;
        // Starts with empty input and grows by three bytes, so a 10-byte seed runs at 0, 3, 6 and
        // 9.
        for (std::size_t cut = 0; cut <= bytes.size(); cut += 3)
            EXPECT_EQ(WlFuzzArgControls(bytes.data(), cut), 0) << entry.path() << " cut " << cut;
        std::vector<std::uint8_t> damaged = bytes;
        for (std::size_t i = 0; i < damaged.size(); ++i) {
            // Damage accumulates: at step i, bytes 0 to i are all flipped.
            damaged[i] = static_cast<std::uint8_t>(damaged[i] ^ 0xA5);
            EXPECT_EQ(WlFuzzArgControls(damaged.data(), damaged.size()), 0) << entry.path() << " byte " << i;
        }
    }
    // Keeps an empty corpus folder from passing; adding or removing a seed means changing this
    // count.
    EXPECT_EQ(seeds, 10);
}

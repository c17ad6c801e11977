// The light-records fuzz target's road over its seeds and over hand-made
// records: lights with NaN, infinite or 1e300 positions, a position on its
// target, zero and negative intensities, and studios of 0 and 10,000
// lights. Nothing crashes, a light with a number that is not finite never
// reaches the review, and the others do.
#include "LightPanelsWorld.h"

#include "../../fuzz/LightRecordsFuzz.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace lighttest;

namespace
{
std::vector<uint8_t> Seed(const char *name)
{
    std::ifstream in(std::string(ZURENDER_FUZZ_CORPUS_DIR) + "/FuzzLightRecords/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Put(std::vector<uint8_t> &out, unsigned shader, const double (&pos)[3], const double (&target)[3],
         double intensity)
{
    out.push_back(static_cast<uint8_t>(shader));
    for (double v : {pos[0], pos[1], pos[2], target[0], target[1], target[2], intensity}) {
        uint8_t bytes[8];
        std::memcpy(bytes, &v, 8);
        out.insert(out.end(), bytes, bytes + 8);
    }
}

// The road over a fresh page and dialog of the world's review; its answer.
int Road(RuleWorld &world, const std::vector<uint8_t> &input)
{
    ZurenderLightManager manager;
    manager.SetState(&world.kernel);
    _LtEntity *directory =
        LiEntityCreateDirectory("Empty Lights Entity", reinterpret_cast<_LtEntityMask *>(5));
    manager.SetListDirectory(directory);
    manager.GetList().SetContext(nullptr, nullptr, directory);
    ZurenderEditLightDialog dialog(&world.kernel, nullptr);
    const int answer = lightfuzz::Run(input.data(), input.size(), &world.kernel, &manager, &dialog);
    // The next input starts from an empty review.
    while (const LcOwLightsElement *lights =
               LcOwLightsElement::Get(static_cast<const LcOpState *>(&world.kernel)))
        if (lights->GetNum() == 0 || !LcOwLightsElement::DeltaRemoveLight(&world.kernel, lights->Get(0)))
            break;
    return answer;
}
} // namespace

TEST(LightRecordsSeedsTest, TheSeedsKeepEveryNumberOfTheReviewFinite)
{
    const std::string text = RunLightWorld([](RuleWorld &world, ZurenderRuntime &) {
        std::string out;
        for (const char *seed :
             {"page-lights", "page-nan", "studio-two", "studio-empty", "studio-nan", "dialog-live"}) {
            const std::vector<uint8_t> input = Seed(seed);
            out += std::string(out.empty() ? "" : " ") + seed + "=" +
                   (input.empty() ? std::string("missing") : std::to_string(Road(world, input)));
        }
        return out;
    });
    // NaN and infinite positions and intensities are refused; 1e300, a
    // position on its target and zero or negative intensities are finite
    // and go in. The kit refuses or bounds some numbers itself as they are
    // set (a spot's infinite position), so such a light goes in with the
    // number it kept.
    EXPECT_EQ(text, "page-lights=3 page-nan=2 studio-two=2 studio-empty=0 studio-nan=1 dialog-live=1");
}

TEST(LightRecordsSeedsTest, HandMadeRecordsAndLargeStudios)
{
    const std::string text = RunLightWorld([](RuleWorld &world, ZurenderRuntime &) {
        const double nan = std::numeric_limits<double>::quiet_NaN(),
                     inf = std::numeric_limits<double>::infinity();
        std::string out;
        auto run = [&](const char *name, uint8_t mode, unsigned count,
                       std::initializer_list<std::pair<unsigned, std::array<double, 7>>> records) {
            std::vector<uint8_t> input = {mode, static_cast<uint8_t>(count & 0xFF),
                                          static_cast<uint8_t>(count >> 8)};
            for (const auto &r : records)
                Put(input, r.first, {r.second[0], r.second[1], r.second[2]},
                    {r.second[3], r.second[4], r.second[5]}, r.second[6]);
            out += std::string(out.empty() ? "" : " ") + name + "=" + std::to_string(Road(world, input));
        };
        run("spot-nan-target", 0, 0, {{1, {1, 2, 3, nan, 0, 0, 1}}, {1, {1, 2, 3, 0, 0, 0, 1}}});
        // The sun has no target to take the NaN.
        run("sun-nan-target", 0, 0, {{4, {1, 2, 3, nan, 0, 0, 1}}});
        // The kit bounds an intensity below at 0: the negative infinity
        // goes in as a finite number.
        run("inf-intensity", 0, 0, {{0, {0, 0, 0, 0, 0, 0, inf}}, {0, {0, 0, 0, 0, 0, 0, -inf}}});
        run("on-target", 0, 0, {{0x81, {5, 5, 5, 0, 0, 0, 0}}});
        run("dialog-nan", 2, 0, {{0, {1, 1, 1, 0, 0, 0, 1}}, {0, {nan, 1, 1, 0, 0, 0, 1}}});
        run("dialog-nan-first", 2, 0, {{0, {nan, 1, 1, 0, 0, 0, 1}}, {0, {1, 1, 1, 0, 0, 0, 1}}});
        run("studio-10000", 1, 10000, {{0, {1, 2, 3, 0, 0, 0, 1}}, {2, {0, 0, 1, 0, 0, 0, 2}}});
        run("studio-2000-half-nan", 1, 2000, {{0, {1, 2, 3, 0, 0, 0, 1}}, {2, {0, 0, nan, 0, 0, 0, 2}}});
        return out;
    });
    EXPECT_EQ(text, "spot-nan-target=1 sun-nan-target=1 inf-intensity=1 on-target=1 dialog-nan=1 "
                    "dialog-nan-first=0 studio-10000=10000 "
                    "studio-2000-half-nan=1000");
}

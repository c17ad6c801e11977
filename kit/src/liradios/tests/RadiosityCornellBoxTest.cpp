// The empty Cornell box: its published walls (data/cornell-box.txt) with
// the measured reflectance spectra reduced to linear sRGB, lit by a point
// light inside. Each wall's mean irradiance per channel after the light's
// step and after a solve to 99.9 % is within 1 % of a dense solve of
// H = E + F diag(rho) H over 8 x 8 patches a wall with closed-form factors
// (cornell_box_reference.py, whose figures agree with 12 x 12 patches
// within 0.1 %).
#include "../../lisystem/tests/KitTestFixture.h"
#include "RadiosityBoxScene.h"
#include "rp_entity.h"
#include "rp_state.h"

#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using RadiosityCornellBox = RadiosityBoxScene;

// The quadrilaterals of each surface of the fixture, in metres.
std::map<std::string, std::vector<std::array<RadiosityVec, 4>>> CornellSurfaces()
{
    std::map<std::string, std::vector<std::array<RadiosityVec, 4>>> out;
    std::ifstream in(std::string(ZURTKIT_SOURCE_DIR) + "/src/liradios/tests/data/cornell-box.txt");
    EXPECT_TRUE(in.good());
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "surface") {
            words >> current;
            continue;
        }
        if (first == "reflectance")
            break;
        if (current.empty() || first == "emission")
            continue;
        std::istringstream values(line);
        std::array<RadiosityVec, 4> quad{};
        for (RadiosityVec &corner : quad)
            for (double &c : corner) {
                values >> c;
                c /= 1000.0;
            }
        EXPECT_FALSE(values.fail()) << line;
        out[current].push_back(quad);
    }
    return out;
}

TEST_F(RadiosityCornellBox, EachWallOfTheEmptyBoxMeetsADenseSolvePerChannel)
{
    // The measured spectra in linear sRGB (colormath, D65, 2 degrees).
    const RadiosityVec white{0.739306, 0.737842, 0.739339}, green{0.068618, 0.399148, 0.086383},
        red{0.489096, 0.048806, 0.051674};
    struct Wall
    {
        const char *name;
        RadiosityVec rho, total;
        double direct;
    };
    const Wall walls[] = {{"floor", white, {9.343200, 8.947084, 7.985490}, 3.623833},
                          {"ceiling", white, {19.017770, 18.527308, 17.368840}, 14.073366},
                          {"back", white, {11.519382, 11.068252, 9.986135}, 5.789661},
                          {"right", green, {12.640862, 11.628425, 11.042600}, 5.783107},
                          {"left", red, {11.992799, 12.277124, 11.164451}, 5.829300}};
    const auto surfaces = CornellSurfaces();
    std::vector<LtPrimitive> made;
    for (const Wall &w : walls) {
        ASSERT_EQ(surfaces.count(w.name), 1u) << w.name;
        ASSERT_EQ(surfaces.at(w.name).size(), 1u) << w.name;
        materials_.push_back(Material(w.rho));
        made.push_back(Quad(surfaces.at(w.name)[0]));
        ASSERT_EQ(LiPrimitiveSetMaterial(made.back(), materials_.back()), 0u);
    }
    // The blocks of the fixture are there too (five faces each).
    ASSERT_EQ(surfaces.at("short").size(), 5u);
    ASSERT_EQ(surfaces.at("tall").size(), 5u);
    ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
    ASSERT_NO_FATAL_FAILURE(PointLight({0.278, 0.45, 0.28}, 1.0));
    const LtData exact = RlDataNat32(2, LtTypeEnum), one = RlDataNat32(1, LtTypeNat32),
                 area = RlDataReal(0.5, LtTypeFloat);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_FF_ACCURACY, &exact), 0u);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_MAX_SAMPLES, &one), 0u);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_MIN_SAMPLES, &one), 0u);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_MAX_ELT_AREA, &area), 0u);
    // Each wall's area mean of its copy's corner colours, per channel.
    auto means = [&] {
        std::vector<RadiosityVec> out;
        for (LtPrimitive wall : made) {
            RadiosityVec sum{0, 0, 0};
            double total = 0;
            for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next) {
                if (e->scene != wall)
                    continue;
                LtPrimitive p = e->mesh;
                for (void *q = RlModelFirst(p, LI_PROP_PRIM_POLYS), *first = q; q;) {
                    const double a = RlRadiosityElementArea(p, q);
                    for (void *v : RlRadiosityElementCorners(p, q))
                        for (int c = 0; c < 3; ++c)
                            sum[c] += a * RlModelDoubles(p, v, LI_PROP_VERT_COLOUR)[c] / 3;
                    total += a;
                    q = RlModelNext(p, q, LI_PROP_POLY_NEXT);
                    if (q == first)
                        break;
                }
            }
            for (double &c : sum)
                c = total > 0 ? c / total : 0;
            out.push_back(sum);
        }
        return out;
    };
    ASSERT_EQ(LiExecute(0x60009), 0u);
    const std::vector<RadiosityVec> direct = means();
    const LtData target = RlDataReal(99.9, LtTypeFloat);
    ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
    ASSERT_EQ(LiExecute(0x60007), 0u);
    const std::vector<RadiosityVec> total = means();
    for (size_t i = 0; i < std::size(walls); ++i)
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(direct[i][c], walls[i].direct, 0.01 * walls[i].direct) << walls[i].name << " " << c;
            EXPECT_NEAR(total[i][c], walls[i].total[c], 0.01 * walls[i].total[c])
                << walls[i].name << " " << c;
        }
}

} // namespace
